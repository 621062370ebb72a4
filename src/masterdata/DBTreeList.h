#pragma once

#include "db/DataSet.h"

#include <QPointer>
#include <QStandardItemModel>
#include <QTreeView>

// Builds a tree of a data set's rows linked by key and parent key: one item per row,
// holding the key in Qt::UserRole; a row whose parent is not in the set is a top item.
// The columns show the given fields (their displayText).
void fillCodeTree(QStandardItemModel& model, db::DataSet& ds, const QString& keyField,
                  const QString& parentField, const QStringList& shownFields);

// A tree over a data set: its current node follows the data set's current row, and
// while navigation is on, choosing a node makes its row the current one and raises
// changeNode. The tree is rebuilt whenever the rows change outside editing.
class DBTreeList : public QTreeView {
    Q_OBJECT
public:
    explicit DBTreeList(QWidget* parent = nullptr);

    // Columns: field names with their header texts.
    void setDataSet(db::DataSet* ds, const QString& keyField, const QString& parentField,
                    const QList<QPair<QString, QString>>& columns);
    db::DataSet* dataSet() const { return ds_; }

    // Off: choosing a node moves neither the data set nor raises changeNode.
    void setNavigation(bool on) { navigation_ = on; }
    bool navigation() const { return navigation_; }

    QVariant focusedKey() const;
    // The node that was current before the last changeNode.
    QVariant previousKey() const { return previous_; }
    bool focusedHasChildren() const;
    // Makes the node of that key current (and its row, while navigation is on),
    // without raising changeNode.
    void selectKey(const QVariant& key);
    // As a user's click: moves to the node of that key and raises changeNode.
    void chooseKey(const QVariant& key);
    void rebuild();

Q_SIGNALS:
    void changeNode();

private:
    QModelIndex indexOfKey(const QVariant& key) const;
    int rowOfKey(const QVariant& key) const;
    void followDataSet();
    void nodeChosen(const QModelIndex& current);

    QStandardItemModel model_;
    QPointer<db::DataSet> ds_;
    QString keyField_, parentField_;
    QStringList fields_;
    QVariant previous_;
    bool navigation_ = true;
    int quiet_ = 0; // > 0 while the tree moves itself
};
