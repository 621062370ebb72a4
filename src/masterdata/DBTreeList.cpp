/*
 * fillCodeTree turns a data set's rows into a tree model, linking each row under the row whose key
 * equals its parent key. DBTreeList owns such a model, refills it through rebuild when its data
 * set signals a change, and keeps its current node and the data set's current row in step in both
 * directions. The quiet_ counter is raised around every move the tree makes itself, so the
 * resulting selection or row signal is not taken as a user's choice.
 */
#include "masterdata/DBTreeList.h"

#include "ui/Dialogs.h"

#include <QHash>
#include <functional>

namespace {

// Keys are compared as trimmed text, so 5 and '5 ' meet, and a null key equals an empty one.
QString keyText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

void fillCodeTree(QStandardItemModel& model, db::DataSet& ds, const QString& keyField,
                  const QString& parentField, const QStringList& shownFields) {
    model.removeRows(0, model.rowCount());
    // An inactive set or a missing key or parent field leaves the tree empty.
    if (!ds.isActive()) return;
    const db::Field* key = ds.findField(keyField);
    const db::Field* parent = ds.findField(parentField);
    if (!key || !parent) return;
    std::vector<const db::Field*> shown;
    for (const QString& name : shownFields)
        shown.push_back(ds.findField(name));

    // Items are made first and linked afterwards, so a child listed before its parent
    // still lands under it.
    std::vector<QList<QStandardItem*>> rows;
    QHash<QString, QStandardItem*> byKey;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QList<QStandardItem*> items;
        for (const db::Field* f : shown) {
            auto* item = new QStandardItem(
                f ? db::Field::format(ds.valueAt(r, f->index()), f->kind(), f->displayFormat) : QString());
            item->setEditable(false);
            items << item;
        }
        // Without shown fields one bare item still carries the key.
        if (items.isEmpty()) items << new QStandardItem;
        const QVariant k = ds.valueAt(r, key->index());
        items.first()->setData(k, Qt::UserRole);
        // With duplicate keys the later row wins, so children land under the last of them.
        byKey.insert(keyText(k), items.first());
        rows.push_back(items);
    }
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString k = keyText(ds.valueAt(r, key->index()));
        const QString p = keyText(ds.valueAt(r, parent->index()));
        // A row naming itself as parent, or naming a parent not in the set, becomes a top item.
        QStandardItem* under = p != k ? byKey.value(p) : nullptr;
        // A parent inside the row's own subtree would cut both off: such rows go to the top.
        for (QStandardItem* up = under; up; up = up->parent())
            if (up == rows[size_t(r)].first()) under = nullptr;
        (under ? under : model.invisibleRootItem())->appendRow(rows[size_t(r)]);
    }
}

DBTreeList::DBTreeList(QWidget* parent) : QTreeView(parent) {
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { nodeChosen(current); });
}

void DBTreeList::setDataSet(db::DataSet* ds, const QString& keyField, const QString& parentField,
                            const QList<QPair<QString, QString>>& columns) {
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    keyField_ = keyField;
    parentField_ = parentField;
    fields_.clear();
    QStringList headers;
    for (const auto& [field, caption] : columns) {
        fields_ << field;
        headers << caption;
    }
    model_.setColumnCount(int(fields_.size()));
    model_.setHorizontalHeaderLabels(headers);
    // No rebuild while a row is being edited; the stateChanged on leaving the edit rebuilds the
    // tree.
    auto changed = [this] {
        if (ds_ && !ds_->isEditing()) rebuild();
    };
    connect(ds, &db::DataSet::modelReset, this, changed);
    connect(ds, &db::DataSet::rowRemoved, this, changed);
    connect(ds, &db::DataSet::rowChanged, this, changed);
    connect(ds, &db::DataSet::stateChanged, this, changed);
    connect(ds, &db::DataSet::currentChanged, this, [this] { followDataSet(); });
    rebuild();
}

void DBTreeList::rebuild() {
    if (!ds_) return;
    // Resetting the model changes the current index; quiet_ keeps that from moving the data set,
    // and followDataSet then selects the current row's node.
    ++quiet_;
    fillCodeTree(model_, *ds_, keyField_, parentField_, fields_);
    expandAll();
    --quiet_;
    followDataSet();
}

QModelIndex DBTreeList::indexOfKey(const QVariant& key) const {
    const QString k = keyText(key);
    // Depth-first over all nodes; the first match in pre-order is returned.
    std::function<QModelIndex(const QModelIndex&)> search = [&](const QModelIndex& parent) {
        for (int r = 0; r < model_.rowCount(parent); ++r) {
            const QModelIndex i = model_.index(r, 0, parent);
            if (keyText(i.data(Qt::UserRole)) == k) return i;
            if (const QModelIndex below = search(i); below.isValid()) return below;
        }
        return QModelIndex();
    };
    return search({});
}

int DBTreeList::rowOfKey(const QVariant& key) const {
    const db::Field* f = ds_ ? ds_->findField(keyField_) : nullptr;
    if (!f) return -1;
    const QString k = keyText(key);
    for (int r = 0; r < ds_->recordCount(); ++r)
        if (keyText(ds_->valueAt(r, f->index())) == k) return r;
    return -1;
}

void DBTreeList::followDataSet() {
    // No current row (recNo below 0) or no matching node clears the selection.
    if (!ds_ || quiet_) return;
    const db::Field* f = ds_->findField(keyField_);
    const QModelIndex target =
        f && ds_->recNo() >= 0 ? indexOfKey(ds_->valueAt(ds_->recNo(), f->index())) : QModelIndex();
    if (target == currentIndex()) return;
    ++quiet_;
    if (target.isValid())
        setCurrentIndex(target);
    else
        selectionModel()->clear();
    --quiet_;
}

QVariant DBTreeList::focusedKey() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.siblingAtColumn(0).data(Qt::UserRole) : QVariant();
}

bool DBTreeList::focusedHasChildren() const {
    const QModelIndex i = currentIndex();
    return i.isValid() && model_.hasChildren(i.siblingAtColumn(0));
}

void DBTreeList::selectKey(const QVariant& key) {
    ++quiet_;
    const QModelIndex i = indexOfKey(key);
    if (i.isValid()) setCurrentIndex(i);
    --quiet_;
    if (navigation_ && ds_) {
        const int row = rowOfKey(key);
        if (row >= 0 && row != ds_->recNo()) {
            ++quiet_;
            ds_->moveTo(row);
            --quiet_;
        }
    }
}

// Without quiet_, currentChanged reaches nodeChosen, which moves the row and raises changeNode; a
// key whose node is already current raises nothing.
void DBTreeList::chooseKey(const QVariant& key) {
    const QModelIndex i = indexOfKey(key);
    if (i.isValid()) setCurrentIndex(i);
}

void DBTreeList::nodeChosen(const QModelIndex& current) {
    if (quiet_ || !navigation_ || !ds_ || !current.isValid()) return;
    const int row = rowOfKey(current.siblingAtColumn(0).data(Qt::UserRole));
    if (row < 0) return;
    const db::Field* key = ds_->findField(keyField_);
    previous_ = key && ds_->recNo() >= 0 ? ds_->valueAt(ds_->recNo(), key->index()) : QVariant();
    ++quiet_;
    // Abort is dropped silently and other data errors are shown; changeNode is raised whether or
    // not the move succeeded.
    try {
        ds_->moveTo(row);
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
    --quiet_;
    Q_EMIT changeNode();
}
