/*
 * Groups the grid's rows into a tree by the trimmed shown text of chosen columns, one level per
 * column, and offers a panel where columns are dropped to be grouped by. rebuild stores every node
 * in one flat vector: node 0 is the root, and each QModelIndex carries its node's position there
 * as its internal id. Row nodes pass data through to the grid's model, while group and footer
 * nodes supply a bold label or per-group totals. The panel's chips and drops change the grid's
 * grouping columns.
 */
#include "grid/GroupView.h"

#include "grid/DBGrid.h"

#include <QBrush>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <algorithm>
#include <numeric>

namespace grid {

GroupModel::GroupModel(DBGrid* grid, QObject* parent) : QAbstractItemModel(parent), grid_(grid) {
    // Node 0 is the root, so an invalid index, which node() maps to 0, always finds it.
    nodes_.emplace_back();
}

void GroupModel::setGroupColumns(const QList<int>& columns) {
    // Only stores the columns; they take effect on the next rebuild.
    columns_ = columns;
}

void GroupModel::rebuild() {
    beginResetModel();
    nodes_.assign(1, Node{});
    const db::DataSet* ds = grid_->dataSet();
    const int rows = ds && ds->isActive() ? ds->recordCount() : 0;
    // Every data row starts unplaced at -1, so with no grouping columns indexOfDataRow returns an
    // invalid index for each row.
    nodeOfDataRow_.assign(size_t(rows), -1);
    if (!columns_.isEmpty() && rows > 0) {
        std::vector<int> all(static_cast<size_t>(rows));
        std::iota(all.begin(), all.end(), 0);
        addGroups(0, all, 0);
    }
    endResetModel();
}

int GroupModel::addNode(Node n) {
    const int id = int(nodes_.size());
    // A node's id is its position in nodes_, and its row is the number of siblings added before
    // it: a parent that already has 2 children gives the new node rowInParent 2.
    n.rowInParent = int(nodes_[size_t(n.parent)].children.size());
    nodes_[size_t(n.parent)].children.push_back(id);
    nodes_.push_back(std::move(n));
    return id;
}

QString GroupModel::keyText(int row, int column) const {
    return grid_->model()->displayText(row, column).trimmed();
}

// Rows with the same trimmed text form one group, kept in first-seen order. Groups are then stably
// sorted by the value of their first row, with nulls first. For example, texts "B", "A", "B" give
// B{0,2} and A{1}, which are then sorted to A, then B.
void GroupModel::addGroups(int parent, const std::vector<int>& rows, int level) {
    const int column = columns_[level];
    // Rows of one shown value make one group; groups follow their values' order.
    std::vector<std::pair<QString, std::vector<int>>> groups;
    QHash<QString, size_t> byKey;
    for (int r : rows) {
        const QString key = keyText(r, column);
        auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            it = byKey.insert(key, groups.size());
            groups.push_back({key, {}});
        }
        groups[*it].second.push_back(r);
    }
    const db::Field* field = grid_->model()->fieldAt(column);
    // Without a field every value is null, so the comparator always returns false and the groups
    // stay in first-seen order.
    auto value = [&](int row) { return field ? grid_->model()->valueAt(row, column) : QVariant(); };
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        const QVariant va = value(a.second.front()), vb = value(b.second.front());
        if (va.isNull() || vb.isNull()) return va.isNull() && !vb.isNull();
        return QVariant::compare(va, vb) == QPartialOrdering::Less;
    });
    const QString caption = grid_->model()->headerData(column, Qt::Horizontal).toString();
    for (auto& [key, members] : groups) {
        Node g;
        g.kind = Kind::Group;
        g.parent = parent;
        // For example "City: Paris (3)": the column caption, the key, and the member count.
        g.label = QStringLiteral("%1: %2 (%3)").arg(caption, key).arg(members.size());
        g.rows = members;
        const int id = addNode(std::move(g));
        if (level + 1 < columns_.size()) {
            addGroups(id, nodes_[size_t(id)].rows, level + 1);
        } else {
            for (int r : nodes_[size_t(id)].rows) {
                Node row;
                row.kind = Kind::Row;
                row.parent = id;
                row.dataRow = r;
                nodeOfDataRow_[size_t(r)] = addNode(std::move(row));
            }
        }
        // Each group's footer is added last, after its subgroups or rows.
        Node footer;
        footer.kind = Kind::Footer;
        footer.parent = id;
        addNode(std::move(footer));
    }
}

int GroupModel::node(const QModelIndex& index) const {
    return index.isValid() ? int(index.internalId()) : 0;
}

GroupModel::Kind GroupModel::kind(const QModelIndex& index) const {
    return nodes_[size_t(node(index))].kind;
}

int GroupModel::dataRow(const QModelIndex& index) const {
    return nodes_[size_t(node(index))].dataRow;
}

QModelIndex GroupModel::indexOfDataRow(int row, int column) const {
    if (row < 0 || size_t(row) >= nodeOfDataRow_.size() || nodeOfDataRow_[size_t(row)] < 0) return {};
    const int n = nodeOfDataRow_[size_t(row)];
    return createIndex(nodes_[size_t(n)].rowInParent, column, quintptr(n));
}

const std::vector<int>& GroupModel::groupRows(const QModelIndex& index) const {
    const Node& n = nodes_[size_t(node(index))];
    // A group gives its own rows; a row or footer gives its parent group's rows; a node with no
    // parent gives its own.
    return n.kind == Kind::Group || n.parent < 0 ? n.rows : nodes_[size_t(n.parent)].rows;
}

QModelIndex GroupModel::index(int row, int column, const QModelIndex& parent) const {
    const Node& p = nodes_[size_t(node(parent))];
    if (row < 0 || size_t(row) >= p.children.size() || column < 0 || column >= columnCount()) return {};
    return createIndex(row, column, quintptr(p.children[size_t(row)]));
}

QModelIndex GroupModel::parent(const QModelIndex& child) const {
    const int p = child.isValid() ? nodes_[size_t(node(child))].parent : -1;
    // Top-level nodes, whose parent is the root, get an invalid parent, as Qt's models expect.
    if (p <= 0) return {};
    return createIndex(nodes_[size_t(p)].rowInParent, 0, quintptr(p));
}

int GroupModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, following Qt's tree convention.
    if (parent.column() > 0) return 0;
    return int(nodes_[size_t(node(parent))].children.size());
}

int GroupModel::columnCount(const QModelIndex&) const {
    return grid_->model()->columnCount();
}

QVariant GroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node& n = nodes_[size_t(node(index))];
    const int column = index.column();
    if (n.kind == Kind::Row) return grid_->model()->data(grid_->model()->index(n.dataRow, column), role);
    // Group labels and the subtotal label go in the first visible column, or in column 0 if none
    // is visible.
    const int labelColumn = grid_->visibleColumns().value(0, 0);
    const db::FooterKind footer = grid_->columns().value(column).footer;
    if (n.kind == Kind::Group) {
        if (column == labelColumn && role == Qt::DisplayRole) return n.label;
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        // A column with a footer kind shows that footer computed over the enclosing group's rows
        // only.
        if (footer != db::FooterKind::None) return grid_->footerText(column, nodes_[size_t(n.parent)].rows);
        return column == labelColumn ? QStringLiteral("小计") : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(footer == db::FooterKind::Sum ? Qt::AlignRight | Qt::AlignVCenter
                                                                 : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return QBrush(QColor(236, 236, 236));
    default:
        return {};
    }
}

QVariant GroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return grid_->model()->headerData(section, orientation, role);
}

Qt::ItemFlags GroupModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// --- Panel --------------------------------------------------------------------

GroupPanel::GroupPanel(DBGrid* grid) : QFrame(grid), grid_(grid) {
    setObjectName(QStringLiteral("groupPanel"));
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(QStringLiteral("分组"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(4, 2, 4, 2);
    hint_ = new QLabel(QStringLiteral("拖动列标题到这里，按该列分组"), this);
    hint_->setEnabled(false);
    layout_->addWidget(hint_);
    layout_->addStretch(1);
}

void GroupPanel::refresh() {
    // Every refresh rebuilds the chips from the grid's current grouping columns.
    qDeleteAll(chips_);
    chips_.clear();
    const QList<int> columns = grid_->groupColumns();
    hint_->setVisible(columns.isEmpty());
    for (int column : columns) {
        auto* chip = new QToolButton(this);
        chip->setText(grid_->model()->headerData(column, Qt::Horizontal).toString() + QStringLiteral(" ×"));
        chip->setToolTip(QStringLiteral("取消按该列分组"));
        chip->setObjectName(QStringLiteral("group_") + grid_->columns().value(column).field);
        // The column is captured by value, and the list is read when the chip is clicked, so other
        // columns' changes in between are kept.
        connect(chip, &QToolButton::clicked, grid_, [this, column] {
            QList<int> rest = grid_->groupColumns();
            rest.removeAll(column);
            grid_->setGroupColumns(rest);
        });
        // count() - 1 places each chip just before the trailing stretch, after the hint and any
        // earlier chips.
        layout_->insertWidget(layout_->count() - 1, chip);
        chips_ << chip;
    }
}

void GroupPanel::dragEnterEvent(QDragEnterEvent* e) {
    // Only drags that carry MimeType data are accepted.
    if (e->mimeData()->hasFormat(QString::fromLatin1(MimeType))) e->acceptProposedAction();
}

void GroupPanel::dropEvent(QDropEvent* e) {
    bool ok = false;
    // The payload is a column number as text; a payload that does not parse is ignored, and a
    // column already grouped is not added twice.
    const int column = e->mimeData()->data(QString::fromLatin1(MimeType)).toInt(&ok);
    if (!ok) return;
    QList<int> columns = grid_->groupColumns();
    if (!columns.contains(column)) grid_->setGroupColumns(columns << column);
    e->acceptProposedAction();
}

} // namespace grid
