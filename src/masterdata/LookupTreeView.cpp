/*
 * Implements a combo box whose popup is a tree view over a QStandardItemModel that fillCodeTree
 * fills from a data set. The node shown is kept in shown_, a persistent index, because the combo
 * box itself only tracks rows of its root level. setList connects the data set's model resets to
 * reload; a user choice or chooseKey moves the data set to the node's key and emits closeUp.
 */
#include "masterdata/LookupTreeView.h"

#include "masterdata/DBTreeList.h"

#include <QTreeView>
#include <functional>

LookupTreeView::LookupTreeView(QWidget* parent) : QComboBox(parent) {
    setModel(&model_);
    auto* tree = new QTreeView(this);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    setView(tree);
    setMaxVisibleItems(15);
    view()->setMinimumWidth(250);
    setCurrentIndex(-1);
    // The popup sets the combo box to the chosen node itself, at any depth; the
    // view's current index is that node when the choice is signalled.
    connect(this, &QComboBox::activated, this, [this] {
        // Column 0 holds the key in its UserRole, so the index is moved there whichever column was
        // clicked.
        shown_ = view()->currentIndex().siblingAtColumn(0);
        finishChoice();
    });
}

void LookupTreeView::setList(db::DataSet* list, const QString& keyField, const QString& parentField,
                             const QString& displayField) {
    // Drops the old list's connections to this box, so a reset of a list no longer shown does not
    // reload it.
    if (list_) disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    keyField_ = keyField;
    parentField_ = parentField;
    displayField_ = displayField;
    connect(list, &db::DataSet::modelReset, this, &LookupTreeView::reload);
    reload();
}

void LookupTreeView::reload() {
    // The key is read before the refill, which may invalidate shown_; setKeyValue then finds the
    // same key in the new tree, or empties the box if it is gone.
    const QVariant key = keyValue();
    if (list_) fillCodeTree(model_, *list_, keyField_, parentField_, {displayField_});
    setKeyValue(key);
}

QModelIndex LookupTreeView::indexOfKey(const QVariant& key) const {
    // Keys are compared as trimmed text, depth first, so a key that occurs twice finds its first
    // node in tree order.
    if (key.isNull() || !key.isValid()) return {};
    const QString k = key.toString().trimmed();
    std::function<QModelIndex(const QModelIndex&)> search = [&](const QModelIndex& parent) {
        for (int r = 0; r < model_.rowCount(parent); ++r) {
            const QModelIndex i = model_.index(r, 0, parent);
            if (i.data(Qt::UserRole).toString().trimmed() == k) return i;
            if (const QModelIndex below = search(i); below.isValid()) return below;
        }
        return QModelIndex();
    };
    return search({});
}

QVariant LookupTreeView::keyValue() const {
    return shown_.isValid() ? shown_.data(Qt::UserRole) : QVariant();
}

void LookupTreeView::showIndex(const QModelIndex& index) {
    shown_ = index;
    // The box shows the current row of its root level: a nested node is made current
    // by rooting the box at its parent for a moment.
    setRootModelIndex(index.parent());
    setCurrentIndex(index.isValid() ? index.row() : -1);
    setRootModelIndex(QModelIndex());
}

void LookupTreeView::setKeyValue(const QVariant& key) {
    showIndex(indexOfKey(key));
}

void LookupTreeView::finishChoice() {
    const QVariant key = keyValue();
    // A null key (empty box) leaves the list where it is, but closeUp is still emitted.
    if (list_ && !key.isNull()) list_->locate(keyField_, key);
    Q_EMIT closeUp();
}

void LookupTreeView::chooseKey(const QVariant& key) {
    setKeyValue(key);
    finishChoice();
}

void LookupTreeView::showPopup() {
    // An unset canDropDown lets the list open; expandAll shows every level so nested nodes can be
    // picked.
    if (canDropDown && !canDropDown()) return;
    static_cast<QTreeView*>(view())->expandAll();
    QComboBox::showPopup();
    // Highlights the shown node in the open tree.
    if (shown_.isValid()) view()->setCurrentIndex(shown_);
}
