#pragma once

#include <QHeaderView>

namespace grid {

class DBGrid;

// A header of two lines once columns carry bands: a band's caption spans its
// columns on the upper line and their own captions stand on the lower one, while a
// column outside any band has its caption across both. A click on a band's caption
// does nothing; the lower line sorts as usual.
class BandHeader : public QHeaderView {
public:
    BandHeader(DBGrid* grid, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The filter row, when shown, lies along the bottom, under the titles.
    void paintSection(QPainter* p, const QRect& section, int logical) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool onBand(const QPoint& pos) const;
    DBGrid* grid_;
};

} // namespace grid
