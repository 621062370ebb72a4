#pragma once

#include <QWidget>

namespace grid {

class DBGrid;

// The footer row under a grid: each shown column's sum or count, following the
// columns as they scroll, and the whole text in a tool tip where it is cut.
class FooterBar : public QWidget {
public:
    explicit FooterBar(DBGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    DBGrid* grid_;
};

} // namespace grid
