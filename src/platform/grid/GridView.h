#pragma once

#include "grid/DBGrid.h"

#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace grid {

// The table view inside a grid: keeps hidden columns' widths and leaves the frozen
// columns in place while it scrolls sideways.
class GridView : public QTableView {
public:
    explicit GridView(DBGrid* grid) : QTableView(grid), grid_(grid) {}

    // Follows the header's resizes: hiding a column shrinks it to 0, after which its
    // width until then is kept.
    void columnWidthChanged(int column, int from, int to) {
        if (to == 0 && from > 0) hiddenWidths_[column] = from;
    }

    // A hidden column takes the width for when it is shown again.
    void setWidth(int column, int pixels) {
        if (isColumnHidden(column)) hiddenWidths_[column] = pixels;
        setColumnWidth(column, pixels);
    }
    // The width on screen; a hidden column's the one it had when last shown.
    int lastWidth(int column) const {
        if (!isColumnHidden(column)) return columnWidth(column);
        return hiddenWidths_.value(column, horizontalHeader()->defaultSectionSize());
    }

    QModelIndex nextCell(const QModelIndex& from) const {
        const QList<int> cols = grid_->visibleColumns();
        if (cols.isEmpty() || !from.isValid()) return {};
        const int at = int(cols.indexOf(from.column()));
        if (at >= 0 && at + 1 < cols.size()) return model()->index(from.row(), cols[at + 1]);
        if (from.row() + 1 < model()->rowCount()) return model()->index(from.row() + 1, cols.first());
        return {};
    }

    int frozenWidth() const {
        int w = 0;
        for (int c = 0; c < grid_->frozenCount_ && c < model()->columnCount(); ++c)
            if (!isColumnHidden(c)) w += columnWidth(c);
        return w;
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (index.column() >= grid_->frozenCount_ || grid_->frozenCount_ == 0) {
            QTableView::scrollTo(index, hint);
        } else if (index.isValid()) {
            // Frozen columns never scroll sideways: only bring the row into view.
            const int h = horizontalScrollBar()->value();
            QTableView::scrollTo(index, hint);
            horizontalScrollBar()->setValue(h);
        }
    }

protected:
    // Keeps the focused cell out from under the frozen columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = QTableView::moveCursor(action, modifiers);
        if (grid_->frozenCount_ > 0 && action == MoveLeft && current.column() >= grid_->frozenCount_) {
            const int x = visualRect(current).topLeft().x();
            if (x < frozenWidth())
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth());
        }
        return current;
    }
    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        grid_->updateFrozenGeometry();
    }
    void scrollContentsBy(int dx, int dy) override;

private:
    DBGrid* grid_;
    QHash<int, int> hiddenWidths_; // pixels of hidden columns, for when shown
};

} // namespace grid
