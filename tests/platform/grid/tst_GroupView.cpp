// Rows of a read-only grid grouped by the values of its columns.
#include "db/Connection.h"
#include "grid/DBGrid.h"
#include "grid/GroupView.h"
#include "ui/Dialogs.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <sqlite3.h>

using namespace db;
using grid::DBGrid;
using grid::GroupModel;

namespace {

// Two customers and one without a name; rows in id order are not in group order.
const char* kSchema = R"(
CREATE TABLE t (id INTEGER PRIMARY KEY, fkh TEXT(10), fArea TEXT(10), fQty DECIMAL(10,2));
INSERT INTO t VALUES (1, '乙', '北', 1), (2, '甲', '南', 2), (3, '乙', '南', 4), (4, '甲', '南', 8),
                     (5, NULL, '北', 16), (6, '', '北', 32);
)";

// Column 0 counts the rows of each group in its footer and column 3 sums the quantities. Both
// appear in the tree's footer rows. Over all six rows the sum is 1+2+4+8+16+32 = 63, which
// groups() reads back as "63.00".
QList<GridColumn> columns() {
    return {{.field = "id", .caption = "序号", .footer = FooterKind::Count},
            {.field = "fkh", .caption = "客户"},
            {.field = "fArea", .caption = "区域"},
            {.field = "fQty",
             .caption = "数量",
             .displayFormat = "0.00",
             .footer = FooterKind::Sum,
             .footerFormat = "0.00"}};
}

// The tree as text: a group as its label, a row as its id, a footer as its count and
// sum; nested groups indented.
QStringList tree(const GroupModel& m, const QModelIndex& parent = {}, const QString& indent = {}) {
    // Walks the model depth first. Each group prints its label and then, recursively, its children
    // indented by two more spaces, so the list follows the tree in display order. Footers get the
    // same indent as the rows of their group.
    QStringList out;
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        switch (m.kind(i)) {
        case GroupModel::Kind::Group:
            out << indent + i.data().toString();
            out << tree(m, i, indent + QStringLiteral("  "));
            break;
        case GroupModel::Kind::Row:
            out << indent + i.data().toString();
            break;
        case GroupModel::Kind::Footer:
            // A footer row carries its count in column 0 and its sum in column 3 under the same
            // parent. For rows 5 and 6 the line reads "2 48.00" (16 + 32).
            out << indent + QStringLiteral("%1 %2").arg(i.data().toString(),
                                                        m.index(r, 3, parent).data().toString());
            break;
        }
    }
    return out;
}

} // namespace

// The database file is written once for the whole run, while init() and cleanup() give each test
// function a fresh data set and grid over it.
class tst_GroupView : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Every test shares this connection. Anything a test writes to table t must be removed again,
    // as aRequeryRegroups does, or the expected trees of later tests change.
    Connection conn;
    std::unique_ptr<DataSet> q;
    std::unique_ptr<DBGrid> g;

private Q_SLOTS:
    // The schema and rows are written through plain sqlite3 and that handle is closed before conn
    // opens the same file, so the connection sees the finished table.
    void initTestCase() {
        dialogs::testing::enable();
        const QString path = dir.filePath(QStringLiteral("g.db"));
        sqlite3* h = nullptr;
        sqlite3_open(path.toUtf8().constData(), &h);
        sqlite3_exec(h, kSchema, nullptr, nullptr, nullptr);
        sqlite3_close(h);
        conn.open(path, QString());
    }
    // The data set is opened before the grid is attached. The grid is shown because groups() and
    // the panel test check isVisible(), which is false for a widget that was never shown.
    void init() {
        q = std::make_unique<DataSet>(&conn);
        q->setSql(QStringLiteral("select * from t order by id"));
        q->open();
        g = std::make_unique<DBGrid>();
        g->setDataSet(q.get());
        g->setColumns(columns());
        g->setReadOnly(true);
        g->setRowSelect(true);
        g->setFooterVisible(true);
        g->setGroupPanelVisible(true);
        g->resize(500, 400);
        g->show();
    }
    // The grid goes first because it holds q.get() as a raw pointer; destroying the data set
    // before it would leave the grid pointing at a freed object.
    void cleanup() {
        g.reset();
        q.reset();
    }

    // By customer, the groups come out as the empty name, then 乙, then 甲, and rows 5 (NULL) and 6
    // ('') share the empty group. Each group closes with a footer of its count and sum: 乙 holds
    // rows 1 and 3, so 1 + 4 = 5.00, and 甲 holds rows 2 and 4, so 2 + 8 = 10.00.
    void groups_data() {
        QTest::addColumn<QList<int>>("by");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("one column: values in order, empty first, rows in their order")
            << QList<int>{1}
            << QStringList{"客户:  (2)", "  5",          "  6", "  2 48.00", "客户: 乙 (2)", "  1", "  3",
                           "  2 5.00",   "客户: 甲 (2)", "  2", "  4",       "  2 10.00"};
        // This row groups by area first, then customer. 北 holds rows 1, 5 and 6, so its own footer
        // after the nested ones reads 3 rows and 1 + 16 + 32 = 49.00. 南 holds rows 2, 3 and 4,
        // giving 2 + 4 + 8 = 14.00.
        QTest::newRow("two levels") << QList<int>{2, 1}
                                    << QStringList{"区域: 北 (3)", "  客户:  (2)",   "    5",
                                                   "    6",        "    2 48.00",    "  客户: 乙 (1)",
                                                   "    1",        "    1 1.00",     "  3 49.00",
                                                   "区域: 南 (3)", "  客户: 乙 (1)", "    3",
                                                   "    1 4.00",   "  客户: 甲 (2)", "    2",
                                                   "    4",        "    2 10.00",    "  3 14.00"};
    }
    // Setting group columns swaps the flat view for the tree view. The grand total in column 3's
    // footer stays 63.00 whatever the grouping.
    void groups() {
        QFETCH(QList<int>, by);
        QFETCH(QStringList, shown);
        g->setGroupColumns(by);
        QVERIFY(g->groupView()->isVisible() && !g->view()->isVisible());
        QCOMPARE(tree(*g->groupModel()), shown);
        QCOMPARE(g->footerText(3), QStringLiteral("63.00"));
        // The panel shows a button per grouping column; pressing one ungroups by it.
        auto* chip = g->findChild<QToolButton*>(QStringLiteral("group_fkh"));
        QVERIFY(chip);
        chip->click();
        // Both data rows group by column 1, whose button is named after its field fkh. Removing it
        // leaves {} for the first row, which brings back the flat view, and {2} for the second,
        // which keeps the tree.
        QCOMPARE(g->groupColumns(), by.size() == 1 ? QList<int>{} : QList<int>{2});
        QCOMPARE(g->view()->isVisible(), by.size() == 1);
    }

    void theTreeAndTheDataSetFollowEachOther() {
        g->setGroupColumns({1});
        GroupModel& m = *g->groupModel();
        // Data row 3 is the fourth record in id order, so the data set's recNo becomes 3 and the
        // current id is 4; recNo counts from zero.
        g->groupView()->setCurrentIndex(m.indexOfDataRow(3));
        QCOMPARE(q->recNo(), 3);
        QCOMPARE(q->fieldByName(QStringLiteral("id"))->asInt(), 4);
        // Moving the data set back must move the tree's current index to the item of data row 0.
        q->moveTo(0);
        QCOMPARE(m.dataRow(g->groupView()->currentIndex()), 0);
        // A group's row moves nothing.
        g->groupView()->setCurrentIndex(m.index(0, 0));
        // Index (0, 0) is the first group, the empty customer, so the data set stays on the row
        // selected before.
        QCOMPARE(q->recNo(), 0);
    }

    // After the insert the data set is requeried, and the grouped model must rebuild from it so
    // the new customer 丙 appears as a group of one.
    void aRequeryRegroups() {
        g->setGroupColumns({1});
        conn.execute(QStringLiteral("insert into t values (7, '丙', '北', 64)"));
        q->requery();
        QVERIFY(tree(*g->groupModel()).contains(QStringLiteral("客户: 丙 (1)")));
        // Removes row 7 again so the shared table matches kSchema for the other tests.
        conn.execute(QStringLiteral("delete from t where id = 7"));
    }

    void onlyARowsDoubleClickCounts() {
        g->setGroupColumns({1});
        QSignalSpy spy(g.get(), &DBGrid::rowsDoubleClicked);
        QTreeView* t = g->groupView();
        const GroupModel& m = *g->groupModel();
        // The first double click lands on the centre of the first group's item. processEvents lets
        // anything the click queued arrive before the spy is read.
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(m.index(0, 0)).center());
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        // The second double click targets the item of data row 2, a real row, and must emit
        // exactly once.
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(m.indexOfDataRow(2)).center());
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }

    // The panel takes drops of the type GroupPanel::MimeType, whose payload is a column index as
    // text; "2" is the area column.
    void aHeaderDroppedOnThePanelGroups() {
        auto* panel = g->findChild<grid::GroupPanel*>(QStringLiteral("groupPanel"));
        QVERIFY(panel && panel->isVisible() && panel->acceptDrops());
        QMimeData mime;
        mime.setData(QString::fromLatin1(grid::GroupPanel::MimeType), "2");
        // A drop only follows an accepted drag enter, so the enter event is sent and checked
        // first.
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &drop);
        QCoreApplication::sendEvent(panel, &drop); // the same column again adds nothing
        QCOMPARE(g->groupColumns(), QList<int>{2});
        // Hiding the panel also clears every grouping column and returns to the flat view.
        g->setGroupPanelVisible(false);
        QVERIFY(g->groupColumns().isEmpty() && g->view()->isVisible());
    }
};

QTEST_MAIN(tst_GroupView)
#include "tst_GroupView.moc"
