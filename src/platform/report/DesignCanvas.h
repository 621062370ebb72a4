#pragma once

#include "report/Report.h"

#include <QWidget>

namespace report {

class DesignerWindow;

// What the designer has selected: a band, or an object in it (indexes).
struct Selection {
    int band = -1;
    int object = -1;
    bool operator==(const Selection&) const = default;
};
// The page as the designer draws it: bands one under another, each under a strip
// with its name, and their objects. Mouse: click selects, dragging an object
// moves it (into another band too), dragging its corner handle or a band's lower
// edge resizes. Keys: arrows move by 0.5 mm, Shift+arrows resize, Delete deletes.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    DesignCanvas(Report& report, DesignerWindow& owner);

    double zoom() const { return zoom_; } // screen pixels per mm
    QRectF bandArea(int band) const;      // where a band's objects lie, in pixels
    QRectF bandCaption(int band) const;
    QRectF objectRect(int band, int object) const;
    void relayout();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    int bandAt(double y) const;
    QRectF handle(const QRectF& r) const;

    Report& report_;
    DesignerWindow& owner_;
    double zoom_ = kPixelsPerMm * 1.25;
    Drag drag_ = Drag::None;
    QPointF pressPos_;
    QRectF startRect_;
    double startHeight_ = 0;
    QByteArray before_;
    Selection selBefore_;
};

} // namespace report
