#pragma once

#include "db/DataSet.h"

#include <QComboBox>
#include <QPointer>
#include <QStandardItemModel>
#include <functional>

// A read-only drop-down whose list is a data set's rows shown as a tree (key, parent
// key, shown text); parent nodes may be chosen too. Choosing a node makes its row the
// list's current row.
class LookupTreeView : public QComboBox {
    Q_OBJECT
public:
    explicit LookupTreeView(QWidget* parent = nullptr);

    void setList(db::DataSet* list, const QString& keyField, const QString& parentField,
                 const QString& displayField);
    void reload();

    // Key of the node shown, null while the box is empty.
    QVariant keyValue() const;
    // Shows the node of that key without raising closeUp; empty when there is none.
    void setKeyValue(const QVariant& key);
    void clearValue() { setKeyValue(QVariant()); }
    // As the user does: shows the node of that key, moves the list to it, raises closeUp.
    void chooseKey(const QVariant& key);

    // Asked before the list drops down; false keeps it closed.
    std::function<bool()> canDropDown;

    void showPopup() override;

Q_SIGNALS:
    // The user chose a node from the list.
    void closeUp();

private:
    QModelIndex indexOfKey(const QVariant& key) const;
    void showIndex(const QModelIndex& index);
    void finishChoice();

    QStandardItemModel model_;
    QPointer<db::DataSet> list_;
    QString keyField_, parentField_, displayField_;
    QPersistentModelIndex shown_;
};
