#pragma once

#include <QAbstractItemModel>
#include <QFrame>
#include <QList>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace grid {

class DBGrid;

// The rows of a grid grouped by the values of some of its columns: a tree of
// groups (in the order of their values), each holding its subgroups or its rows in
// the data set's order, and after them a footer row with the group's own sums and
// counts. Rebuilt whenever the grid's rows change.
class GroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Kind { Group, Row, Footer };

    GroupModel(DBGrid* grid, QObject* parent);

    // The columns to group by, outermost first; rebuild() applies them.
    void setGroupColumns(const QList<int>& columns);
    const QList<int>& groupColumns() const { return columns_; }
    void rebuild();

    Kind kind(const QModelIndex& index) const;
    // The data set row shown by an index, -1 for a group or footer row.
    int dataRow(const QModelIndex& index) const;
    QModelIndex indexOfDataRow(int row, int column = 0) const;
    // The data set rows of the group an index belongs to (of the index's own group
    // for a group row), in their order.
    const std::vector<int>& groupRows(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        Kind kind = Kind::Group;
        int parent = -1;
        int rowInParent = 0;
        int dataRow = -1; // Row: the data set row
        QString label;    // Group: "caption: value (count)"
        std::vector<int> children;
        std::vector<int> rows; // Group: every data set row under it
    };
    int node(const QModelIndex& index) const;
    void addGroups(int parent, const std::vector<int>& rows, int level);
    int addNode(Node n);
    QString keyText(int row, int column) const;

    DBGrid* grid_;
    QList<int> columns_;
    std::vector<Node> nodes_;        // nodes_[0] is the root
    std::vector<int> nodeOfDataRow_; // data set row -> its Row node
};

// The strip above a grid onto which column headers are dragged to group by them;
// each grouping column shows as a button that takes it out again.
class GroupPanel : public QFrame {
    Q_OBJECT
public:
    explicit GroupPanel(DBGrid* grid);
    void refresh();

    static constexpr const char* MimeType = "application/x-grid-column";

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    DBGrid* grid_;
    QHBoxLayout* layout_;
    QLabel* hint_;
    QList<QWidget*> chips_;
};

} // namespace grid
