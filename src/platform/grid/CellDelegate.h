#pragma once

#include "dbui/DataSetModel.h"

#include <QStyledItemDelegate>

namespace grid {

class DBGrid;

// The in-cell editors of a grid: text, number, date and look-up list, chosen per
// column by GridColumn::editor (or by the field's kind).
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(DBGrid* grid, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Paints the focused row in the grid's focused-row colours.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    db::CellEditor editorKind(int column) const;
    DBGrid* grid_;
};

} // namespace grid
