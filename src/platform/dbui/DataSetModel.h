#pragma once

#include "db/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace db {

// What a grid's footer shows under a column.
enum class FooterKind { None, Sum, Count };

// The in-cell editor of a column; Auto picks one from the field's kind.
enum class CellEditor { Auto, Text, Number, Date, Lookup };

// A column of a look-up editor's drop-down list.
struct LookupColumn {
    QString field{};
    QString caption{};
    int chars = 0; // width in characters, 0 = automatic
};

// One column of a grid over a data set. Empty texts take the field's own settings.
// Every member has an initializer, so a designated initializer may leave any out.
struct GridColumn {
    QString field{};
    QString caption{};
    QString displayFormat{};
    int width = 0; // pixels, 0 = automatic
    bool readOnly = false;
    bool checkBox = false;   // a yes/no column shown and edited as a tick
    bool postAtOnce = false; // an edit in this column is posted at once
    Qt::Alignment alignment = {};

    bool visible = true;
    int chars = 0; // width in characters, used when width is 0
    FooterKind footer = FooterKind::None;
    // "0.00", "记录数：0" (the number takes the place of the digits) or a text without
    // digits such as "合计：", shown as it is.
    QString footerFormat{};
    CellEditor editor = CellEditor::Auto;
    QString editorName{}; // objectName of the in-cell editor, so a window finds it
    // A look-up editor whose list drops down as the cell is typed into and which
    // keeps what is typed (LookupCombo::setTypingOpensList).
    bool lookupOpensOnTyping = false;
    // Look-up editor: the rows of lookupList drop down; the chosen row's
    // lookupKeyField is written to the cell and becomes the list's current row.
    DataSet* lookupList = nullptr;
    QString lookupKeyField{};
    QList<LookupColumn> lookupColumns{};
    // A caption over this column and the columns beside it that carry the same
    // one: the grid's header then has two lines, such bands above the columns'
    // own captions.
    QString band{};
    // A row total: each row shows the sum of these fields' values, leaving empty
    // ones out, and stays empty when all are empty. field then only names the
    // column (no field of the data set has that name); it cannot be edited.
    QStringList rowSum{};
};

// A table model that reads a data set's rows in place (nothing is copied) and
// writes edits through its fields, so grids follow the data set's discipline.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* ds = nullptr, QObject* parent = nullptr);

    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return ds_; }
    // Columns to show, in order; an empty list shows every visible field.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    QList<GridColumn> effectiveColumns() const;
    Field* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const;
    // Whether cells may be edited at all (the grid's read-only switch).
    void setEditable(bool on) { editable_ = on; }
    bool isEditable() const { return editable_; }
    // Typing into a cell starts editing the row when the data set is browsing.
    bool autoEdit = true;
    // Fields (any case) whose values the model does not give: their cells, and a row
    // total that adds one of them, are empty in every role and take no edits. The data
    // set still holds and writes them; only what reads the rows through the model
    // (views, footers, copies, editors, the accessibility interface) misses them.
    void setConcealedFields(const QStringList& fields);
    const QStringList& concealedFields() const { return concealed_; }
    bool isConcealed(int column) const {
        return column >= 0 && size_t(column) < concealedColumns_.size() && concealedColumns_[size_t(column)];
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Shown text of any cell, as the grid displays it.
    QString displayText(int row, int column) const;
    // The value of any cell as stored (a row total as a double); null when empty.
    QVariant valueAt(int row, int column) const;
    bool isRowSum(int column) const {
        return column >= 0 && column < effective_.size() && !effective_[column].rowSum.isEmpty();
    }

Q_SIGNALS:
    // The data set's current row, for the grid's selection.
    void currentRowChanged(int row);

private:
    void refreshColumns();
    void refreshConcealed();
    // Whether the column shows one of the fields (by index), alone or in a row total.
    bool showsAny(int column, const QList<int>& fields) const;
    QPointer<DataSet> ds_;
    QList<GridColumn> columns_;
    QList<GridColumn> effective_;
    std::vector<Field*> fields_;
    std::vector<std::vector<Field*>> sumFields_; // per column, the fields of a row total
    QStringList concealed_;
    std::vector<bool> concealedColumns_;
    int rows_ = 0;
    bool editable_ = true;
    QList<QMetaObject::Connection> links_;
};

// A sum as it is shown and exported: rounded to 15 significant digits, which drops
// what the additions of binary fractions leave over (2000000.2999999998 for
// 1000000.1 + 1000000.2) and keeps every digit the values carry.
double shownSum(double sum);

} // namespace db
