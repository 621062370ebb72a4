// A grid over its data set: the columns it shows, their widths, and the current
// row, which the grid follows and moves.

#include "grid/GridFooter.h"
#include "grid/GridView.h"
#include "grid/GroupView.h"
#include "ui/Dialogs.h"

#include <QTreeView>

namespace grid {

// Drops the signal links to the previous data set before binding the model to the new one, so the
// grid never reacts to a data set it no longer shows; with a null data set only the footer is
// reset.
void DBGrid::setDataSet(db::DataSet* ds) {
    for (const auto& c : dataSetLinks_)
        disconnect(c);
    dataSetLinks_.clear();
    model_->setDataSet(ds);
    if (ds) {
        // A post or a move to another row takes what the open cell holds first.
        dataSetLinks_ << connect(ds, &db::DataSet::updatingRecord, this, [this](bool& ok) {
            // ok is only ever lowered here, never raised, so a refusal set by another handler
            // stands, and a failed commit vetoes the post or move.
            if (!committing_ && editorEdited_ && !commitEditor()) ok = false;
        });
        // A message about a field names it by its column's caption.
        dataSetLinks_ << connect(
            ds, &db::DataSet::labelWanted, this, [this](const db::Field* f, QString& label) {
                // A label that is already filled in is kept. Otherwise the first column with a
                // caption whose field matches wins, ignoring case, so field "NAME" takes the
                // caption of a column bound to "name".
                if (!label.isEmpty() || !f) return;
                for (const db::GridColumn& c : columns())
                    if (!c.caption.isEmpty() && c.field.compare(f->fieldName(), Qt::CaseInsensitive) == 0) {
                        label = c.caption;
                        return;
                    }
            });
        // A cancelled row drops what its open cell holds.
        dataSetLinks_ << connect(ds, &db::DataSet::stateChanged, this, [this] {
            // Runs on every state change. The editor is dropped only when the data set has left
            // editing while the open editor holds an edit, as after a cancel.
            if (!committing_ && editorEdited_ && dataSet() && !dataSet()->isEditing()) discardEditor();
        });
    }
    invalidateFooter();
    fitFooterWidths();
    // Puts the current cell on the row the newly bound data set is already at.
    if (ds && ds->isActive()) syncFromDataSet(ds->recNo());
}

void DBGrid::setColumns(const QList<db::GridColumn>& columns) {
    model_->setColumns(columns);
    builtLayout_.clear();
    applyColumnSettings();
    if (filterVisible_) setFilterRowVisible(true); // a box for each new column
    invalidateFooter();
    bool anyFooter = false;
    for (const db::GridColumn& c : columns)
        anyFooter = anyFooter || c.footer != db::FooterKind::None;
    // The footer is shown as soon as any column asks for one. It is never hidden here when none
    // does.
    if (anyFooter) setFooterVisible(true);
    fitFooterWidths();
}

int DBGrid::charWidth() const {
    // Character widths are measured by the digit '0' in the view's font.
    return view_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

void DBGrid::applyColumnWidth(int column) {
    const db::GridColumn c = columns().value(column);
    const db::Field* f = model_->fieldAt(column);
    // Precedence: an explicit pixel width, then a width in characters, then the field's display
    // width. With none of these set, the column keeps whatever width it has.
    if (c.width > 0)
        view_->setWidth(column, c.width);
    else if (c.chars > 0)
        setColumnWidthChars(column, c.chars);
    else if (f && f->displayWidth > 0)
        view_->setWidth(column, f->displayWidth);
}

void DBGrid::applyColumnSettings() {
    const QList<db::GridColumn> cols = columns();
    // Records how many columns the visibility and width settings have been applied to.
    appliedColumns_ = int(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        view_->setColumnHidden(i, !cols[i].visible);
        applyColumnWidth(i);
    }
    updateFrozen();
    footer_->update();
}

void DBGrid::setColumnVisible(const QString& fieldName, bool visible) {
    setColumnShown(columnOf(fieldName), visible);
}

bool DBGrid::isColumnVisible(int column) const {
    return column >= 0 && column < columnCount() && !view_->isColumnHidden(column);
}

QList<int> DBGrid::visibleColumns() const {
    QList<int> out;
    const QHeaderView* hh = view_->horizontalHeader();
    // Walks the header in visual order, so the logical indices come out in the order the user sees
    // them after moving columns.
    for (int v = 0; v < hh->count(); ++v) {
        const int logical = hh->logicalIndex(v);
        if (!view_->isColumnHidden(logical)) out << logical;
    }
    return out;
}

void DBGrid::setColumnWidthChars(int column, int chars) {
    // Six pixels of padding on top of the characters: 10 chars at 7 px each gives 76 px.
    view_->setWidth(column, chars * charWidth() + 6);
}

int DBGrid::columnWidthChars(int column) const {
    // A hidden column has no width on screen: it has the one it had when last shown.
    return qRound(double(view_->lastWidth(column) - 6) / charWidth());
}

void DBGrid::setColumnCaption(int column, const QString& caption) {
    QList<db::GridColumn> cols = model_->columns();
    if (column < 0 || column >= cols.size()) return;
    cols[column].caption = caption;
    // With the model's signals blocked, replacing the columns announces nothing, so the header is
    // repainted by hand below.
    const QSignalBlocker block(model_);
    model_->setColumns(cols);
    view_->horizontalHeader()->viewport()->update();
}

void DBGrid::setConcealedFields(const QStringList& fields) {
    // An unchanged list returns early, so an open editor is not dropped and the footer is not
    // recomputed for nothing.
    if (fields == model_->concealedFields()) return;
    model_->setConcealedFields(fields);
    // An open editor would go on showing the value it was given.
    if (QWidget* editor = activeEditor();
        editor && model_->isConcealed(viewOf(editor)->currentIndex().column()))
        discardEditor();
    invalidateFooter();
}

QList<int> DBGrid::selectedRows() const {
    QList<int> rows;
    // selectedIndexes yields one entry per cell, so each row is kept once and the result is sorted
    // ascending.
    for (const QModelIndex& i : view_->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row())) rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int DBGrid::currentRow() const {
    return view_->currentIndex().row();
}

int DBGrid::currentColumn() const {
    return view_->currentIndex().column();
}

void DBGrid::setCurrentColumn(int column) {
    // With no current row (-1), row 0 is used. Nothing happens on an empty model or an
    // out-of-range column.
    const int row = qMax(0, currentRow());
    if (row >= model_->rowCount() || column < 0 || column >= columnCount()) return;
    view_->selectionModel()->setCurrentIndex(model_->index(row, column),
                                             rowSelect_ ? QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows
                                                        : QItemSelectionModel::ClearAndSelect);
}

// --- Current row: the grid follows the data set and moves it ---------------

void DBGrid::syncFromDataSet(int row) {
    // Re-entry is cut off: setting the current index below fires viewCurrentChanged, which must
    // not move the data set back.
    if (syncing_) return;
    const QModelIndex cur = view_->currentIndex();
    // A row outside the model leaves the view where it is and reports -1.
    if (row < 0 || row >= model_->rowCount()) {
        Q_EMIT currentRowChanged(-1);
        return;
    }
    if (cur.row() != row) {
        int col = cur.isValid() ? cur.column() : -1;
        // Keeps the column the user is on unless it is hidden or there is none; then the first
        // visible column is used, or 0 if no column is visible.
        if (col < 0 || view_->isColumnHidden(col)) col = visibleColumns().value(0, 0);
        const QModelIndex idx = model_->index(row, col);
        // A grid on the screen scrolls to the data set's row once the data set's work is
        // done: a walk over the rows that ends where it began scrolls (and draws) nothing.
        const bool later = view_->isVisible();
        QList<QAbstractItemView*> views;
        if (later)
            for (QAbstractItemView* v :
                 {static_cast<QAbstractItemView*>(view_), static_cast<QAbstractItemView*>(frozen_)})
                if (v && v->isVisible() && v->hasAutoScroll()) views << v;
        // Auto-scroll is switched off so setting the current index does not scroll at once; it is
        // restored right after.
        for (QAbstractItemView* v : views)
            v->setAutoScroll(false);
        syncing_ = true;
        view_->selectionModel()->setCurrentIndex(idx, rowSelect_ ? QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows
                                                                 : QItemSelectionModel::ClearAndSelect);
        syncing_ = false;
        for (QAbstractItemView* v : views)
            v->setAutoScroll(true);
        if (later)
            scrollToCurrentLater();
        else
            view_->scrollTo(idx);
    }
    // A focus background is painted per row, so both viewports need a repaint whenever the row
    // changes.
    if (focusBackground_.isValid()) {
        view_->viewport()->update();
        if (frozen_) frozen_->viewport()->update();
    }
    if (isGrouped()) {
        const QModelIndex at = groupModel_->indexOfDataRow(row);
        // Internal ids are compared, so a group view already on that node is left alone.
        if (at.isValid() && groupView_->currentIndex().internalId() != at.internalId()) {
            syncing_ = true;
            groupView_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
            syncing_ = false;
            groupView_->scrollTo(at);
        }
    }
    Q_EMIT currentRowChanged(row);
}

void DBGrid::scrollToCurrentLater() {
    // Any number of calls before the queued call runs cost one scroll, and it scrolls to the
    // current index as it is when it runs.
    if (scrollPending_) return;
    scrollPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollPending_ = false;
            if (const QModelIndex cur = view_->currentIndex(); cur.isValid()) view_->scrollTo(cur);
        },
        Qt::QueuedConnection);
}

void DBGrid::viewCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (focusBackground_.isValid() && current.row() != previous.row()) {
        view_->viewport()->update();
        if (frozen_) frozen_->viewport()->update();
    }
    db::DataSet* ds = dataSet();
    // Ignores changes made by the grid itself, changes during a model update, an inactive data
    // set, and a row the data set is already on.
    if (syncing_ || modelChanging_ > 0 || !ds || !ds->isActive() || !current.isValid() ||
        current.row() == ds->recNo())
        return;
    syncing_ = true;
    bool failed = false;
    try {
        ds->moveTo(current.row()); // posts an edited row first
    } catch (const db::Abort&) {
        failed = true;
    } catch (const db::Error& e) {
        failed = true;
        dialogs::error(e.message(), this);
    }
    syncing_ = false;
    if (failed) {
        // Stay on the row that could not be left; the view is mid-update, so later.
        QMetaObject::invokeMethod(
            this, [this] { syncFromDataSet(dataSet() ? dataSet()->recNo() : -1); }, Qt::QueuedConnection);
        return;
    }
    // Reported only after the data set has really moved.
    Q_EMIT currentRowChanged(current.row());
}

} // namespace grid
