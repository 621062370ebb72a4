/*
 * Draws the footer row and computes its texts. FooterBar paints one framed cell for each column
 * not hidden in the active header, that is the table's or, when grouped, the tree's. It lines the
 * cells up with that header's sections, keeps frozen columns fixed while the others scroll, and
 * shows a tool tip where a text is cut. Its texts come from DBGrid::footerText, which reads a
 * per-column cache. invalidateFooter marks the cache dirty and repaints, and the next read
 * rebuilds it through footerOver: a count or a sum over the filtered rows, or over all records
 * when no filter applies.
 */
#include "grid/GridFooter.h"

#include "grid/GridView.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>

namespace grid {

constexpr int kFooterPad = 3; // between a footer cell's border and its text

FooterBar::FooterBar(DBGrid* grid) : QWidget(grid), grid_(grid) {
    setAccessibleName(QStringLiteral("合计"));
}

QSize FooterBar::sizeHint() const {
    // One table row's height plus 4, so the bar matches the grid's rows.
    return {100, grid_->view_->verticalHeader()->defaultSectionSize() + 4};
}

void FooterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const GridView* v = grid_->view_;
    const QHeaderView* header = grid_->activeHeader();
    const bool grouped = grid_->isGrouped();
    // Cells start where the columns start: past the tree's frame when grouped, else past the
    // table's frame and its row header when that is shown.
    const int left =
        grouped ? grid_->groupView_->frameWidth()
                : v->frameWidth() + (v->verticalHeader()->isVisible() ? v->verticalHeader()->width() : 0);
    const int frozenCount = grouped ? 0 : grid_->frozenCount_;
    const int frozenRight = left + (grouped ? 0 : v->frozenWidth());
    const QList<db::GridColumn> cols = grid_->columns();
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    for (int c = 0; c < cols.size(); ++c) {
        if (header->isSectionHidden(c)) continue;
        const bool frozen = c < frozenCount;
        // Frozen columns keep their fixed header position; the others follow the horizontal
        // scroll.
        const int x = left + (frozen ? header->sectionPosition(c) : header->sectionViewportPosition(c));
        const QRect cell(x, 1, header->sectionSize(c), height() - 2);
        p.save();
        // Scrolled cells are clipped to the right of the frozen part so they never paint over it,
        // and frozen cells stay within it.
        p.setClipRect(frozen ? QRect(left, 0, frozenRight - left, height())
                             : QRect(frozenRight, 0, width() - frozenRight, height()));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString text = grid_->footerText(c);
        if (!text.isEmpty()) {
            p.setPen(palette().color(QPalette::WindowText));
            const Qt::Alignment al = cols[c].footer == db::FooterKind::Sum ? Qt::AlignRight : Qt::AlignLeft;
            // Never cut on the left: a total that lost its leading digits reads as
            // a smaller number.
            const QRect inner = cell.adjusted(kFooterPad, 0, -kFooterPad, 0);
            const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
            p.drawText(inner, int((shown == text ? al : Qt::AlignLeft) | Qt::AlignVCenter), shown);
        }
        p.restore();
    }
}

bool FooterBar::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const QHeaderView* header = grid_->activeHeader();
    const int left =
        grid_->isGrouped()
            ? grid_->groupView_->frameWidth()
            : grid_->view_->frameWidth() +
                  (grid_->view_->verticalHeader()->isVisible() ? grid_->view_->verticalHeader()->width() : 0);
    int column = -1;
    const int x = help->pos().x() - left;
    // Frozen columns overlap scrolled ones in viewport coordinates, so they are matched first by
    // their fixed position.
    if (!grid_->isGrouped())
        for (int c = 0; c < grid_->frozenCount_ && column < 0; ++c)
            if (!header->isSectionHidden(c) && x >= header->sectionPosition(c) &&
                x < header->sectionPosition(c) + header->sectionSize(c))
                column = c;
    if (column < 0) column = header->logicalIndexAt(x);
    // A tip shows only where the text is cut, any other tip is closed, and the event is consumed
    // either way.
    if (column >= 0 && grid_->isFooterElided(column))
        QToolTip::showText(help->globalPos(), grid_->footerText(column), this);
    else
        QToolTip::hideText();
    return true;
}

// --- The grid's footer ----------------------------------------------------------

QString DBGrid::formatFooter(double value, const QString& format) {
    if (format.isEmpty()) return db::Field::format(value, db::FieldKind::Float, {});
    // A format with no 0 or # is returned as a fixed label and the value is dropped. Otherwise the
    // run of placeholders is formatted and the text around it kept: "Total #,##0.00 kg" splits
    // into "Total ", "#,##0.00" and " kg".
    int start = -1;
    for (int i = 0; i < format.size() && start < 0; ++i)
        if (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')) start = i;
    if (start < 0) return format;
    // A separator right before the first placeholder belongs to the pattern: ".00" starts at the
    // dot.
    while (start > 0 && (format[start - 1] == QLatin1Char(',') || format[start - 1] == QLatin1Char('.')))
        --start;
    int end = start;
    while (end < format.size() && QStringLiteral("0#.,").contains(format[end]))
        ++end;
    return format.left(start) +
           db::Field::format(value, db::FieldKind::Float, format.mid(start, end - start)) + format.mid(end);
}

void DBGrid::invalidateFooter() {
    footerDirty_ = true;
    footer_->update();
}

void DBGrid::computeFooter() const {
    // Every column is recomputed at once; the shown rows are collected once and shared by all
    // columns.
    footerCache_.assign(size_t(columnCount()), QString());
    footerDirty_ = false;
    const std::vector<int> rows = filtered_ ? shownRows() : std::vector<int>();
    for (int c = 0; c < columnCount(); ++c)
        footerCache_[size_t(c)] = footerOver(c, filtered_ ? &rows : nullptr);
}

QString DBGrid::footerOver(int column, const std::vector<int>* rows) const {
    const db::GridColumn col = columns().value(column);
    const db::DataSet* ds = dataSet();
    // With rows given, the count is of those rows; otherwise it is of all records, and 0 when the
    // data set is inactive.
    const int count = rows ? int(rows->size()) : (ds && ds->isActive() ? ds->recordCount() : 0);
    if (col.footer == db::FooterKind::Count)
        return col.footerFormat.isEmpty() ? QString::number(count) : formatFooter(count, col.footerFormat);
    if (col.footer != db::FooterKind::Sum) return {};
    double sum = 0;
    if (const db::Field* f = model_->fieldAt(column); (f && f->isWithheld()) || model_->isConcealed(column))
        return {}; // not 0: the values are not known
    for (int i = 0; i < count; ++i) {
        const QVariant v = model_->valueAt(rows ? (*rows)[size_t(i)] : i, column);
        if (!v.isNull() && v.isValid()) sum += v.toDouble(); // empty cells are left out
    }
    return formatFooter(db::shownSum(sum), col.footerFormat);
}

int DBGrid::footerTextWidth(int column) const {
    const QString text = footerText(column);
    // Text plus padding on both sides plus 1 for the border: 50 px of text needs 57 px. Empty text
    // needs 0, so it is never reported as cut.
    return text.isEmpty() ? 0 : footer_->fontMetrics().horizontalAdvance(text) + 2 * kFooterPad + 1;
}

void DBGrid::fitFooterWidths() {
    if (footer_->isHidden()) return;
    for (int c = 0; c < columnCount(); ++c) {
        if (view_->isColumnHidden(c)) continue;
        const int needed = footerTextWidth(c);
        // Columns are only widened here, never narrowed.
        if (needed > view_->columnWidth(c)) view_->setColumnWidth(c, needed);
    }
}

bool DBGrid::isFooterElided(int column) const {
    if (column < 0 || column >= columnCount()) return false;
    return footerTextWidth(column) > activeHeader()->sectionSize(column);
}

QString DBGrid::footerText(int column, const std::vector<int>& rows) const {
    // Computed fresh over the given rows, without touching the cache.
    return footerOver(column, &rows);
}

QString DBGrid::footerText(int column) const {
    // Rebuilt on the first read after invalidation, or when the column count no longer matches the
    // cache.
    if (footerDirty_ || footerCache_.size() != size_t(columnCount())) computeFooter();
    if (column < 0 || size_t(column) >= footerCache_.size()) return {};
    return footerCache_[size_t(column)];
}

void DBGrid::setFooterVisible(bool on) {
    footer_->setVisible(on);
}

bool DBGrid::isFooterVisible() const {
    return !footer_->isHidden();
}

} // namespace grid
