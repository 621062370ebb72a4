/*
 * Draws a Report's bands one under another in screen pixels and turns mouse and key input into
 * edits of band heights and object rectangles, which are kept in millimetres. No geometry is
 * stored: bandCaption, bandArea and objectRect recompute pixel rectangles from report_ and zoom_
 * on each call, and relayout must run after band heights change so the widget's fixed size
 * matches. The selection lives in the DesignerWindow owner. A press records a serialized snapshot
 * of the report and the prior selection; moves then edit the model directly, and the release hands
 * that snapshot to owner_.recordChange so the whole drag is one step. Arrow keys go through
 * owner_.change instead.
 */
#include "report/DesignCanvas.h"

#include "report/DesignUndo.h"
#include "report/Layout.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <cmath>

namespace report {

namespace {

// Pixel sizes of the caption strip, the gap under each band, the outer margin and the square
// resize handle; kSnapMm is both the drag grid and the arrow-key step in millimetres.
constexpr double kCaptionPx = 18;
constexpr double kGapPx = 6;
constexpr double kMarginPx = 10;
constexpr double kHandlePx = 7;
constexpr double kSnapMm = 0.5;

// Rounds to the nearest multiple of 0.5 mm, halves away from zero: 12.3 gives 24.6, then 25, then
// 12.5; 12.25 gives 24.5, then 25, then 12.5.
double snap(double mm) {
    return std::round(mm / kSnapMm) * kSnapMm;
}
} // namespace

DesignCanvas::DesignCanvas(Report& report, DesignerWindow& owner)
    : QWidget(&owner), report_(report), owner_(owner) {
    // StrongFocus lets the canvas take focus by click or Tab, so arrow and Delete keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("模板页面"));
}

void DesignCanvas::relayout() {
    // Uses the same sum as bandCaption so both agree. With bands of 20 mm and 10 mm at zoom 5, the
    // height is 10 + (18+100+6) + (18+50+6) + 10 = 218 px; ceil keeps fractional pixels from being
    // cut off.
    double h = kMarginPx;
    for (const auto& b : report_.bands())
        h += kCaptionPx + b->height * zoom_ + kGapPx;
    const double w = report_.page().contentRect().width() * zoom_ + 2 * kMarginPx;
    setFixedSize(int(std::ceil(w)), int(std::ceil(h + kMarginPx)));
}

QRectF DesignCanvas::bandCaption(int band) const {
    // Sums caption, scaled height and gap for every band above, so each call costs time in
    // proportion to the band index.
    double y = kMarginPx;
    for (int i = 0; i < band; ++i)
        y += kCaptionPx + report_.bands()[size_t(i)]->height * zoom_ + kGapPx;
    return QRectF(kMarginPx, y, report_.page().contentRect().width() * zoom_, kCaptionPx);
}

QRectF DesignCanvas::bandArea(int band) const {
    const QRectF c = bandCaption(band);
    // The area starts right under the caption; band must be a valid index, since it is used
    // without a check.
    return QRectF(c.left(), c.bottom(), c.width(), report_.bands()[size_t(band)]->height * zoom_);
}

QRectF DesignCanvas::objectRect(int band, int object) const {
    const QRectF a = bandArea(band);
    const QRectF& r = report_.bands()[size_t(band)]->objects[size_t(object)]->rect;
    // The object's millimetre rect is relative to its band area's top-left corner, so it is scaled
    // and then offset by that corner.
    return QRectF(a.left() + r.left() * zoom_, a.top() + r.top() * zoom_, r.width() * zoom_,
                  r.height() * zoom_);
}

QRectF DesignCanvas::handle(const QRectF& r) const {
    // A kHandlePx square centred on the bottom-right corner of r.
    return QRectF(r.right() - kHandlePx / 2, r.bottom() - kHandlePx / 2, kHandlePx, kHandlePx);
}

int DesignCanvas::bandAt(double y) const {
    for (int i = 0; i < int(report_.bands().size()); ++i) {
        const QRectF a = bandArea(i);
        // A band's hit range runs from its caption top down through the gap under it, so a gap
        // belongs to the band above. x is not checked; -1 comes back only above the first caption
        // or below the last gap.
        if (y >= bandCaption(i).top() && y < a.bottom() + kGapPx) return i;
    }
    return -1;
}

void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const Selection& sel = owner_.selection();
    Layout layout(report_);
    // Objects are drawn at the device's own resolution and scaled to the zoom, so
    // that point sizes of fonts match the millimetres of the page.
    const double devPxPerMm = logicalDpiY() / 25.4;
    // The painter is scaled by zoom over device pixels per mm, so drawDesign works at the device's
    // own resolution. At 96 dpi, devPxPerMm is about 3.78; at zoom 5 the scale is about 1.32, and
    // a 50 px rect is passed as about 37.8 units that show as 50 px.
    const double scale = zoom_ / devPxPerMm;
    for (int b = 0; b < int(report_.bands().size()); ++b) {
        Band& band = *report_.bands()[size_t(b)];
        const QRectF cap = bandCaption(b), area = bandArea(b);
        // The caption is highlighted only when the band itself is selected, not one of its
        // objects.
        p.fillRect(cap, sel.band == b && sel.object < 0 ? QColor(120, 160, 230) : QColor(200, 200, 200));
        p.setPen(Qt::black);
        QString caption = format::bandCaption(band.kind);
        if (!band.condition.isEmpty()) caption += QStringLiteral("：") + band.condition;
        p.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        p.fillRect(area, Qt::white);
        p.save();
        // Clipping to the band area cuts off objects that reach past the band's height or width;
        // save and restore keep the clip from reaching later captions.
        p.setClipRect(area);
        for (int o = 0; o < int(band.objects.size()); ++o) {
            const QRectF r = objectRect(b, o);
            p.save();
            p.scale(scale, scale);
            layout.drawDesign(*band.objects[size_t(o)], QRectF(r.topLeft() / scale, r.size() / scale), p,
                              devPxPerMm);
            p.restore();
            // A textual object with no frame sides gets a dotted outline, which shows only here,
            // so its extent stays visible while designing.
            if (band.objects[size_t(o)]->frame == 0 && band.objects[size_t(o)]->isTextual()) {
                p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
                p.drawRect(r);
            }
        }
        p.restore();
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
        p.drawLine(area.bottomLeft(), area.bottomRight());
    }
    // The selection indexes are checked against the current bands and objects, because objectRect
    // indexes without checks.
    if (sel.band >= 0 && sel.object >= 0 && sel.band < int(report_.bands().size()) &&
        sel.object < int(report_.bands()[size_t(sel.band)]->objects.size())) {
        const QRectF r = objectRect(sel.band, sel.object);
        p.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 1, 1));
        p.fillRect(handle(r), QColor(0, 90, 220));
    }
}

// Hit tests run in priority order: the selected object's resize handle, then any object, then a
// band's lower edge, then a band's caption or area. A click on none of these leaves an empty
// selection.
void DesignCanvas::mousePressEvent(QMouseEvent* e) {
    setFocus();
    if (e->button() != Qt::LeftButton) return;
    const QPointF pos = e->position();
    drag_ = Drag::None;
    Selection s;
    const Selection cur = owner_.selection();
    // Only the already-selected object's handle starts a resize; other objects must be selected
    // first.
    if (Object* o = owner_.selectedObject(); o && handle(objectRect(cur.band, cur.object)).contains(pos)) {
        s = cur;
        drag_ = Drag::Resize;
    }
    for (int b = 0; drag_ == Drag::None && b < int(report_.bands().size()); ++b) {
        const auto& objects = report_.bands()[size_t(b)]->objects;
        // Objects are walked from last to first, because later ones are drawn on top. The 3 px
        // margin lets zero-width or zero-height lines be grabbed.
        for (int o = int(objects.size()) - 1; o >= 0; --o) {
            if (objectRect(b, o).adjusted(-3, -3, 3, 3).contains(pos)) {
                s = Selection{b, o};
                drag_ = Drag::Move;
                break;
            }
        }
    }
    for (int b = 0; drag_ == Drag::None && b < int(report_.bands().size()); ++b) {
        const QRectF a = bandArea(b);
        // A press within 4 px of a band area's bottom edge starts a height drag. This is checked
        // before plain band selection, so the edge wins over the caption of the next band.
        if (std::fabs(pos.y() - a.bottom()) <= 4 && pos.x() >= a.left() && pos.x() <= a.right()) {
            s = Selection{b, -1};
            drag_ = Drag::BandHeight;
        } else if (bandCaption(b).united(a).contains(pos)) {
            s = Selection{b, -1};
        }
    }
    owner_.select(s);
    // before_ is taken before any drag edits, so the release can record the whole gesture as one
    // change. The selection is read back from the owner, not taken from s.
    before_ = format::write(report_);
    selBefore_ = owner_.selection();
    pressPos_ = pos;
    // Start values are kept, so each move is computed from the press position and snapping does
    // not accumulate drift.
    if (Object* o = owner_.selectedObject()) startRect_ = o->rect;
    if (Band* b = owner_.selectedBand()) startHeight_ = b->height;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (drag_ == Drag::None || !(e->buttons() & Qt::LeftButton)) return;
    // The mouse offset is converted to millimetres. At zoom 5, 12 px to the right is 2.4 mm; a
    // start left of 10 mm gives 12.4, which snaps to 12.5.
    const QPointF d = (e->position() - pressPos_) / zoom_;
    if (drag_ == Drag::Move) {
        if (Object* o = owner_.selectedObject())
            o->rect.moveTopLeft(QPointF(snap(startRect_.left() + d.x()), snap(startRect_.top() + d.y())));
    } else if (drag_ == Drag::Resize) {
        // A resize moves only the bottom-right corner; width and height are clamped at 0 and
        // positions are not clamped.
        if (Object* o = owner_.selectedObject())
            o->rect.setSize(QSizeF(std::max(0.0, snap(startRect_.width() + d.x())),
                                   std::max(0.0, snap(startRect_.height() + d.y()))));
    } else if (drag_ == Drag::BandHeight) {
        if (Band* b = owner_.selectedBand()) b->height = std::max(0.0, snap(startHeight_ + d.y()));
        // The canvas's total height depends on every band height, so the fixed size is recomputed
        // during the drag.
        relayout();
    }
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (drag_ == Drag::None) return;
    if (drag_ == Drag::Move) {
        // Dropped over another band: the object moves into it, where it lies now.
        const Selection s = owner_.selection();
        // The target band is found from where the pointer is released, not from where the object
        // ends up.
        const int target = bandAt(e->position().y());
        if (Object* o = owner_.selectedObject(); o && target >= 0 && target != s.band) {
            // The object's top is taken as an absolute pixel value in its old band, then
            // re-expressed relative to the target band; its left position is unchanged.
            const double absTop = bandArea(s.band).top() + o->rect.top() * zoom_;
            Band& from = *report_.bands()[size_t(s.band)];
            Band& to = *report_.bands()[size_t(target)];
            std::unique_ptr<Object> moved = from.takeObject(o);
            moved->rect.moveTop(std::max(0.0, snap((absTop - bandArea(target).top()) / zoom_)));
            // The moved object is appended, so it becomes the topmost in its new band, and the
            // selection is updated to its new last index.
            to.objects.push_back(std::move(moved));
            owner_.select(Selection{target, int(to.objects.size()) - 1});
        }
    }
    drag_ = Drag::None;
    // Runs for every drag that started, including plain clicks on an object, with the snapshot and
    // selection from the press.
    owner_.recordChange(QStringLiteral("移动或改变大小"), before_, selBefore_);
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
    // The press may have started a drag; cancelling it keeps later moves from shifting the object.
    // The focus then goes to the property panel's text editor, found by its object name.
    drag_ = Drag::None;
    if (Object* o = owner_.selectedObject();
        o && o->kind != ObjectKind::Line && o->kind != ObjectKind::Rectangle)
        if (auto* text = owner_.findChild<QPlainTextEdit*>(QStringLiteral("edText"))) text->setFocus();
}

void DesignCanvas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {
        // Delete is delegated to the owner's action named acDelete, so it goes through the same
        // path as the menu command.
        if (auto* a = owner_.findChild<QAction*>(QStringLiteral("acDelete"))) a->trigger();
        return;
    }
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -kSnapMm;
        break;
    case Qt::Key_Right:
        dx = kSnapMm;
        break;
    case Qt::Key_Up:
        dy = -kSnapMm;
        break;
    case Qt::Key_Down:
        dy = kSnapMm;
        break;
    default:
        // Keys other than the four arrows go to QWidget's default handling.
        QWidget::keyPressEvent(e);
        return;
    }
    // An object takes precedence over a band. With only a band selected, just Up and Down act,
    // changing its height; Left and Right do nothing.
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    if (Object* o = owner_.selectedObject()) {
        owner_.change(resize ? QStringLiteral("改变大小") : QStringLiteral("移动"), resize ? PResize : PMove,
                      [&] {
                          // A resize clamps width and height at 0; a move is unclamped, so
                          // positions can go negative.
                          if (resize)
                              o->rect.setSize(QSizeF(std::max(0.0, o->rect.width() + dx),
                                                     std::max(0.0, o->rect.height() + dy)));
                          else
                              o->rect.translate(dx, dy);
                      });
    } else if (Band* b = owner_.selectedBand(); b && dy != 0) {
        owner_.change(QStringLiteral("改变区域高度"), PBandHeight,
                      [&] { b->height = std::max(0.0, b->height + dy); });
    }
}

} // namespace report
