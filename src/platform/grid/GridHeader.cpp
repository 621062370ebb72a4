/*
 * Draws a header that turns into two title lines when the grid has bands, with the filter row's
 * strip kept along the bottom. BandHeader sizes itself from DBGrid::hasBands and filterRowHeight
 * and re-places the filter edits whenever it is resized. Each band section draws its own caption
 * in the lower half. In the upper half it draws the band caption across the whole run that
 * DBGrid::bandColumns returns, clipped to its own width. Presses, releases and double clicks on a
 * band caption are swallowed, so they neither sort nor resize. The DBGrid half answers band
 * questions and sorts the data set when a header is clicked.
 */
#include "grid/GridHeader.h"

#include "grid/GridView.h"
#include "ui/Dialogs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace grid {

BandHeader::BandHeader(DBGrid* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid) {}

QSize BandHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    // Bands double the title height, and the filter strip is added below. Example: 24 px titles
    // with bands and a 26 px filter row give 74.
    if (grid_->hasBands()) s.setHeight(s.height() * 2);
    s.setHeight(s.height() + grid_->filterRowHeight());
    return s;
}

void BandHeader::resizeEvent(QResizeEvent* e) {
    QHeaderView::resizeEvent(e);
    grid_->placeFilterEdits();
}

void BandHeader::paintSection(QPainter* p, const QRect& section, int logical) const {
    const QRect rect = section.adjusted(0, 0, 0, -grid_->filterRowHeight());
    const QString band = grid_->hasBands() ? grid_->columns().value(logical).band : QString();
    if (band.isEmpty()) {
        QHeaderView::paintSection(p, rect, logical);
        return;
    }
    const int half = rect.height() / 2;
    p->save();
    // The column's own caption takes the lower half.
    QHeaderView::paintSection(p, rect.adjusted(0, half, 0, 0), logical);
    p->restore();
    // The caption is drawn over the whole band and clipped to this section, so
    // the band's sections together show it once, centred on the part in sight
    // (not under the frozen columns, not scrolled away).
    int left = rect.left(), right = rect.right();
    // The caption rectangle is widened to cover every shown column of the band, in viewport
    // coordinates.
    for (int c : grid_->bandColumns(logical)) {
        if (isSectionHidden(c)) continue;
        left = qMin(left, sectionViewportPosition(c));
        right = qMax(right, sectionViewportPosition(c) + sectionSize(c) - 1);
    }
    // Only the table's own header has frozen columns over it; there the caption begins right of
    // them.
    const bool underFrozen = grid_->frozenCount_ > 0 && parentWidget() == grid_->view_;
    left = qMax(left, underFrozen ? grid_->view_->frozenWidth() : 0);
    right = qMin(right, viewport()->width() - 1);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = QRect(QPoint(left, rect.top()), QPoint(right, rect.top() + half - 1));
    opt.section = logical;
    opt.text = band;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle; // with its separator at the right
    p->save();
    // Each section paints only its own slice of the shared caption.
    p->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
    style()->drawControl(QStyle::CE_Header, &opt, p, this);
    p->restore();
}

void BandHeader::mousePressEvent(QMouseEvent* e) {
    if (!onBand(e->position().toPoint())) QHeaderView::mousePressEvent(e);
}

void BandHeader::mouseReleaseEvent(QMouseEvent* e) {
    if (!onBand(e->position().toPoint())) QHeaderView::mouseReleaseEvent(e);
}

void BandHeader::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!onBand(e->position().toPoint())) QHeaderView::mouseDoubleClickEvent(e);
}

bool BandHeader::onBand(const QPoint& pos) const {
    // The band line is the upper half of the title area above the filter strip: with a height of
    // 74 and a 26 px filter row, that means y below 24.
    if (!grid_->hasBands() || pos.y() >= (height() - grid_->filterRowHeight()) / 2) return false;
    const int section = logicalIndexAt(pos);
    // A column outside any band has its caption on both lines, so clicks there pass through.
    return section >= 0 && !grid_->columns().value(section).band.isEmpty();
}

// --- The grid's header ----------------------------------------------------------

bool DBGrid::hasBands() const {
    const QList<db::GridColumn> cols = columns();
    for (int c = 0; c < cols.size(); ++c)
        if (!cols[c].band.isEmpty() && !view_->isColumnHidden(c)) return true;
    return false;
}

QList<int> DBGrid::bandColumns(int column) const {
    const QList<db::GridColumn> cols = columns();
    const QString band = cols.value(column).band;
    if (band.isEmpty()) return {};
    const QHeaderView* hh = view_->horizontalHeader();
    const int at = hh->visualIndex(column);
    // Hidden columns are passed over: the band is what stands side by side on screen.
    int first = at, last = at;
    for (int v = at - 1; v >= 0; --v) {
        const int c = hh->logicalIndex(v);
        if (view_->isColumnHidden(c)) continue;
        if (cols[c].band != band) break;
        first = v;
    }
    for (int v = at + 1; v < hh->count(); ++v) {
        const int c = hh->logicalIndex(v);
        if (view_->isColumnHidden(c)) continue;
        if (cols[c].band != band) break;
        last = v;
    }
    QList<int> out;
    // The column itself is kept even when hidden; other hidden columns inside the run are not.
    for (int v = first; v <= last; ++v) {
        const int c = hh->logicalIndex(v);
        if (c == column || !view_->isColumnHidden(c)) out << c;
    }
    return out;
}

void DBGrid::headerClicked(int section) {
    db::DataSet* ds = dataSet();
    const db::Field* f = model_->fieldAt(section);
    // The order of concealed values would tell them.
    if (!sortOnClick_ || !ds || !ds->isActive() || !f || model_->isConcealed(section)) return;
    const bool ascending =
        ds->sortField().compare(f->fieldName(), Qt::CaseInsensitive) == 0 ? !ds->sortAscending() : true;
    try {
        ds->setSort(f->fieldName(), ascending);
    } catch (const db::Abort&) {
        return;
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
        return;
    }
    QHeaderView* hh = view_->horizontalHeader();
    hh->setSortIndicatorShown(true);
    hh->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void DBGrid::setHeaderVisible(bool on) {
    view_->horizontalHeader()->setVisible(on);
    // The frozen view's header follows the table's, and its geometry is then refitted.
    if (frozen_) frozen_->horizontalHeader()->setVisible(on);
    updateFrozenGeometry();
}

} // namespace grid
