#pragma once

#include "dbui/DataSetModel.h"
#include "grid/CellDelegate.h"
#include "grid/LookupCombo.h"

#include <QColor>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <vector>

class QHeaderView;
class QLineEdit;
class QMenu;
class QTableView;
class QTreeView;

namespace grid {

class BandHeader;
class FooterBar;
class GridView;
class GroupModel;
class GroupPanel;

// The data grid of every list, editor, document and report window: a table view
// over a data set (rows read in place, nothing copied) with column captions, bands
// over several columns, widths, display formats, hidden and frozen columns, row
// totals, sorting by a header click, a footer row of sums and counts, in-cell
// editors, a tick column and row numbers.
class DBGrid : public QWidget {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    // --- Data and columns ---------------------------------------------------
    void setDataSet(db::DataSet* ds);
    db::DataSet* dataSet() const { return model_->dataSet(); }
    db::DataSetModel* model() const { return model_; }
    QTableView* view() const;
    // Columns to show, in order; an empty list shows every visible field.
    void setColumns(const QList<db::GridColumn>& columns);
    QList<db::GridColumn> columns() const { return model_->effectiveColumns(); }
    int columnOf(const QString& fieldName) const { return model_->columnOf(fieldName); }
    int columnCount() const { return model_->columnCount(); }
    void setColumnVisible(const QString& fieldName, bool visible);
    bool isColumnVisible(int column) const;
    // Shown columns in their on-screen order.
    QList<int> visibleColumns() const;
    // Widths in characters of the grid's font, as the settings files keep them.
    void setColumnWidthChars(int column, int chars);
    int columnWidthChars(int column) const;
    void setColumnCaption(int column, const QString& caption);
    // Fields whose values the operator may not reach although the data set holds
    // them (DataSetModel::setConcealedFields): their cells, footers, copies, printout,
    // sorting and editors give nothing, and the column menu does not offer them.
    void setConcealedFields(const QStringList& fields);
    // Whether a shown column carries a band (GridColumn::band): the header then
    // has two lines.
    bool hasBands() const;
    // The shown columns under the band of a column, in their on-screen order: the
    // column itself and its shown neighbours with the same band. Empty when the
    // column has none.
    QList<int> bandColumns(int column) const;

    // --- Behaviour ----------------------------------------------------------
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    void setRowSelect(bool on); // the focused row is selected whole
    void setMultiSelect(bool on);
    QList<int> selectedRows() const;
    void setSortOnHeaderClick(bool on) { sortOnClick_ = on; }
    void setRowNumbers(bool on);
    void setHeaderVisible(bool on);
    void setFrozenColumns(int count);
    int frozenColumns() const { return frozenCount_; }
    // Colours of the focused row; invalid colours switch it off.
    void setFocusedRowColors(const QColor& background, const QColor& text);
    // Enter moves to the next column (to the next row's first after the last).
    void setEnterMovesToNextColumn(bool on) { enterNext_ = on; }
    // Insert inserts a row before the focused one; Ctrl+Delete deletes it.
    void setAllowInsert(bool on) { allowInsert_ = on; }
    void setAllowDelete(bool on, bool confirm = true) {
        allowDelete_ = on;
        confirmDelete_ = confirm;
    }

    int currentRow() const;
    int currentColumn() const;
    void setCurrentColumn(int column);
    // Commits an open cell editor and moves to the next column; opens the editor
    // there when one was open. What Enter does in a cell editor of a window whose
    // Enter moves to the next control.
    void moveToNextColumn();
    // Enter as the grid takes it: the cell editor's value is committed, onKeyPress
    // sees '\r' (and may swallow it), then the focus moves to the next column.
    void pressEnter();
    // The cell editor open in the grid, or nullptr.
    QWidget* activeEditor() const;
    // Writes an open cell editor's value into its field and closes the editor; false
    // when the field refused the value. The grid does this itself whenever its data
    // set posts or leaves the row, so a tool button or short-cut that takes no focus
    // still finds what is typed in the cell.
    bool commitEditor();
    // An open cell editor shows its field's value again, after a handler changed it.
    void refreshEditor();

    // --- Footer -------------------------------------------------------------
    void setFooterVisible(bool on);
    bool isFooterVisible() const;
    QString footerText(int column) const;
    QString footerText(const QString& fieldName) const { return footerText(columnOf(fieldName)); }
    // The footer text of a column over some of the data set's rows.
    QString footerText(int column, const std::vector<int>& rows) const;
    // "记录数：0" with 12 gives "记录数：12"; a format without digits is shown as it is.
    static QString formatFooter(double value, const QString& format);
    // Widens each shown column whose footer text is wider than the column, so that a
    // total shows all its digits; runs after every requery and new column set.
    void fitFooterWidths();
    // Whether a column's footer text is wider than the column (the operator narrowed
    // it): the footer then shows its beginning with "…" and the whole in a tool tip.
    bool isFooterElided(int column) const;

    // --- Grouping (read-only grids) -----------------------------------------
    // The group panel above the grid: a column header dragged onto it groups the
    // rows by that column's shown values, in a tree where each group ends in a
    // footer row of its own sums and counts.
    void setGroupPanelVisible(bool on);
    bool isGroupPanelVisible() const;
    // Groups by these columns, outermost first; an empty list shows the table again.
    void setGroupColumns(const QList<int>& columns);
    QList<int> groupColumns() const;
    QTreeView* groupView() const { return groupView_; } // null until the rows are first grouped
    GroupModel* groupModel() const { return groupModel_; }

    // --- Filter row ---------------------------------------------------------
    // A row of boxes under the titles, one per shown column: a row stays in sight
    // when each shown column contains its box's text (any case). Footers sum the
    // rows in sight; a requery filters its rows again.
    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const { return filterVisible_; }
    QLineEdit* filterEdit(int column) const;
    void clearFilter();
    // The data set's rows in sight, in order.
    std::vector<int> shownRows() const;

    // --- Pop-up menu --------------------------------------------------------
    // The grid's own right-click menu: "打印表格" (a printout of the grid as
    // shown, previewed), "恢复表格格式" and "保存表格格式" (the column layout kept
    // in the INI file layoutFile, in a section named after the grid's window and
    // the grid), "显示/隐藏列", "显示/隐藏过滤行" and "清除过滤条件". It offers the
    // columns the window shows once it is up; the others stay hidden.
    void setPopupMenu(bool on, const QString& layoutFile = {});
    QMenu* popupMenu() const { return popupMenu_; }
    void printGrid();
    void saveLayout();
    // The saved layout, or the one the window built when none is saved.
    void restoreLayout();
    // The columns the menu shows and hides.
    QList<int> optionalColumns();
    void setColumnShown(int column, bool shown);

    // Runs for every key typed in the grid or one of its cell editors before the
    // grid acts on it; setting the key to a null character swallows it.
    std::function<void(QChar& key)> onKeyPress;

Q_SIGNALS:
    void rowDoubleClicked(int row);
    // A look-up editor's list closed; its value is already in the cell.
    void lookupCloseUp(int column);
    void editorDoubleClicked(int column);
    void currentRowChanged(int row);
    // A double-click on the rows or the empty space below them, once the grid has
    // taken the click (so the row under the mouse is current).
    void rowsDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class BandHeader;
    friend class CellDelegate;
    friend class FooterBar;
    friend class GridView;
    void applyColumnSettings();
    void applyColumnWidth(int column);
    void syncFromDataSet(int row);
    // Brings the current cell into view once control returns to the event loop.
    void scrollToCurrentLater();
    void viewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void headerClicked(int section);
    void invalidateFooter();
    void computeFooter() const;
    void updateFrozen();
    void updateFrozenGeometry();
    void insertRow();
    void deleteRow();
    void editorCreated(QWidget* editor, int row) const;
    // The operator changed the open editor's value: its row starts editing, as
    // typing into a bound box does.
    void editorEdited();
    void discardEditor();
    QAbstractItemView* viewOf(QWidget* editor) const;
    int charWidth() const;
    QString footerOver(int column, const std::vector<int>* rows) const;
    int footerTextWidth(int column) const; // pixels, padding included; 0 without text
    // The header whose columns the footer follows: the grouped tree's when grouped.
    QHeaderView* activeHeader() const;
    bool isGrouped() const;
    void regroup();
    void groupCurrentChanged(const QModelIndex& current);
    bool headerDrag(QObject* watched, QEvent* event);
    int filterRowHeight() const;
    void placeFilterEdits();
    void applyFilter();
    void linkFilter();
    void fillColumnsMenu();
    void keepBuiltLayout();
    QString layoutSection() const;
    struct ColumnLayout {
        int position = 0; // on-screen order
        int width = 0;    // pixels
        bool shown = true;
    };
    void applyLayout(const std::vector<ColumnLayout>& layout);

    db::DataSetModel* model_;
    GridView* view_;
    QTableView* frozen_ = nullptr;
    FooterBar* footer_;
    int frozenCount_ = 0;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool multiSelect_ = false;
    bool sortOnClick_ = true;
    bool enterNext_ = false;
    bool allowInsert_ = false;
    bool allowDelete_ = false;
    bool confirmDelete_ = true;
    bool syncing_ = false;
    bool scrollPending_ = false;
    int modelChanging_ = 0;
    int appliedColumns_ = -1;
    QColor focusBackground_;
    QColor focusText_;
    mutable std::vector<QString> footerCache_;
    mutable bool footerDirty_ = true;
    mutable QPointer<QWidget> editor_;
    mutable int editorRow_ = -1;
    mutable bool editorEdited_ = false;
    bool fillingEditor_ = false;
    bool committing_ = false;
    bool commitRefused_ = false;
    QList<QMetaObject::Connection> dataSetLinks_;
    GroupPanel* groupPanel_ = nullptr;
    QTreeView* groupView_ = nullptr;
    GroupModel* groupModel_ = nullptr;
    QPoint dragStart_;
    int dragSection_ = -1;
    bool filterVisible_ = false;
    bool filtered_ = false;
    std::vector<QLineEdit*> filterEdits_;
    QMetaObject::Connection filterLink_;
    QMenu* popupMenu_ = nullptr;
    QMenu* columnsMenu_ = nullptr;
    QString layoutFile_;
    std::vector<ColumnLayout> builtLayout_; // empty until the window is up
};

} // namespace grid
