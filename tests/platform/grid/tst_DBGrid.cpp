/*
 * Tests DBGrid together with its DataSetModel, footer row, banded headers, frozen columns,
 * LookupCombo cell editor and xlsx export, over SQLite tables and in-memory MemDataSet tables. For
 * each test function init writes kSchema into a fresh database file. openT wraps a DataSet over
 * table t in a chosen order, and monthTable builds a three-row MemDataSet for the band and
 * row-total tests. Each test hands a data set to a grid with setDataSet, sets its columns with
 * setColumns, and then drives it through the data set, the model, or simulated keys and mouse
 * clicks on the shown widget. Painted and cellsOf compare what the viewport repainted with the
 * cells that should change, and settle runs pending events before such checks.
 */
#include "common/Xlsx.h"
#include "db/Connection.h"
#include "db/MemDataSet.h"
#include "grid/DBGrid.h"
#include "grid/GridExport.h"
#include "grid/LookupCombo.h"
#include "ui/Dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

using namespace db;
using grid::DBGrid;

namespace {

// Four rows in id order: B, A, C and one whose every value is NULL. fQty sums to 1.5 + 5 = 6.5,
// fMoney to 10.25 + 2.5 = 12.75, and the count is 4. fCode is declared TEXT(10). tproduct gives
// the two-row lookup list P1, P2.
const char* kSchema = R"(
CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, fCode TEXT(10) COLLATE NOCASE,
  fQty DECIMAL(10,2), fMoney DECIMAL(18,2), fDate DATETIME, fOn BOOLEAN NOT NULL DEFAULT 0);
INSERT INTO t (fCode, fQty, fMoney, fDate) VALUES ('B', 1.5, 10.25, '2024-03-01 00:00:00');
INSERT INTO t (fCode, fQty, fMoney, fDate) VALUES ('A', NULL, 2.5, '2024-03-02 00:00:00');
INSERT INTO t (fCode, fQty, fMoney, fDate) VALUES ('C', 5, NULL, NULL);
INSERT INTO t (fCode, fQty, fMoney, fDate) VALUES (NULL, NULL, NULL, NULL);
CREATE TABLE tproduct (fCode TEXT(10), fName TEXT(20));
INSERT INTO tproduct VALUES ('P1', '螺丝'), ('P2', '螺母');
)";

// fCode counts rows into its footer text, fQty and fMoney sum, and fDate has no footer kind, so
// its footer text is empty; fMoney's sum has no footerFormat and prints in plain form.
QList<GridColumn> lineColumns() {
    return {
        {.field = "fCode", .caption = "代码", .footer = FooterKind::Count, .footerFormat = "记录数：0"},
        {.field = "fQty",
         .caption = "数量",
         .displayFormat = "0.00",
         .footer = FooterKind::Sum,
         .footerFormat = "0.00"},
        {.field = "fMoney", .caption = "金额", .displayFormat = "0.0000", .footer = FooterKind::Sum},
        {.field = "fDate", .caption = "日期"},
    };
}

// Two months of a twelve-month table in memory: a name, then the quantity and
// amount of each month.
std::unique_ptr<MemDataSet> monthTable() {
    // Fname is a string field of width 100; the four Float fields are each month's quantity n and
    // amount m.
    auto t = std::make_unique<MemDataSet>();
    t->addField(QStringLiteral("Fname"), FieldKind::String, 100);
    for (const char* f : {"n1", "m1", "n2", "m2"})
        t->addField(QString::fromLatin1(f), FieldKind::Float);
    t->open();
    // Values by field position. Row A has amounts 10 and empty, for a total of 10; row B has only
    // empty values, so its total stays empty; row C has 2.5 and 0.25, for 2.75.
    const QList<QVariantList> rows = {{"A", 1, 10, QVariant(), QVariant()},
                                      {"B", QVariant(), QVariant(), QVariant(), QVariant()},
                                      {"C", 2, 2.5, 1, 0.25}};
    for (const QVariantList& row : rows) {
        t->append();
        // Sets the values by position, which matches the order in which the fields were added.
        for (int i = 0; i < row.size(); ++i)
            t->field(i)->setValue(row[i]);
        t->post();
    }
    return t;
}

// The months under bands, and a row total of the amounts.
QList<GridColumn> monthColumns() {
    // Fname counts its rows in the footer; the month columns follow and take column indexes 1 to
    // 4.
    QList<GridColumn> cols = {{.field = "Fname", .caption = "名称", .footer = FooterKind::Count}};
    for (int m = 1; m <= 2; ++m) {
        // Both columns of a month carry this band text, so they stand under one caption.
        const QString band = QStringLiteral("%1月份").arg(m);
        cols << GridColumn{.field = QStringLiteral("n%1").arg(m),
                           .caption = "数量",
                           .footer = FooterKind::Sum,
                           .band = band}
             << GridColumn{.field = QStringLiteral("m%1").arg(m),
                           .caption = "金额",
                           .footer = FooterKind::Sum,
                           .band = band};
    }
    // total is no field of the table: rowSum makes it a computed column adding m1 and m2 of each
    // row, and its footer sums those totals, 10 + 2.75 = 12.75.
    cols << GridColumn{.field = "total",
                       .caption = "合计",
                       .displayFormat = "0.00",
                       .footer = FooterKind::Sum,
                       .footerFormat = "0.00",
                       .rowSum = {"m1", "m2"}};
    return cols;
}

// What a widget draws from the moment it is watched.
class Painted : public QObject {
public:
    // The filter is installed in the constructor, so only paints after construction are collected.
    explicit Painted(QWidget* w) { w->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Each paint's region is added, so region becomes the union of everything repainted since
        // the watch began.
        if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
        // Returning false lets every event go on to the widget, so painting is watched without
        // being changed.
        return false;
    }
};

// Lets the event loop do what is pending: repaints, layouts, queued calls.
void settle() {
    // Several passes let events that were posted while earlier ones ran be handled as well.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The cells of some columns in some rows, as the view shows them.
QRegion cellsOf(const DBGrid& g, const QList<int>& rows, const QList<int>& columns) {
    QRegion cells;
    for (int r : rows)
        for (int c : columns)
            cells += g.view()->visualRect(g.model()->index(r, c));
    return cells;
}

} // namespace

class tst_DBGrid : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by every test function and reopened on a new database file in each init.
    Connection conn;
    int n = 0;

    // order is pasted into the SQL text as given, so it may name several columns or a direction.
    std::unique_ptr<DataSet> openT(const QString& order = QStringLiteral("id")) {
        auto q = std::make_unique<DataSet>(&conn);
        q->setSql(QStringLiteral("select * from t order by ") + order);
        q->open();
        return q;
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }

    void init() {
        conn.close();
        // Each test function opens a file of its own, g1.db, g2.db and so on, so no rows carry
        // over between tests.
        const QString path = dir.filePath(QStringLiteral("g%1.db").arg(++n));
        sqlite3* h = nullptr;
        sqlite3_open(path.toUtf8().constData(), &h);
        // The whole schema, tables and rows, runs in one sqlite3_exec call before Connection opens
        // the file.
        sqlite3_exec(h, kSchema, nullptr, nullptr, nullptr);
        sqlite3_close(h);
        conn.open(path, QString());
        // Clears recorded dialog texts so lastText and texts only see what the current test
        // produced.
        dialogs::testing::clear();
    }

    void footerFormats_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // A 0 inside text is replaced by the number, giving 12 after the label.
        QTest::newRow("count") << 12.0 << "记录数：0"
                               << "记录数：12";
        // A format with no digit placeholder shows only its text, whatever the value.
        QTest::newRow("text only") << 3.0 << "合计："
                                   << "合计：";
        QTest::newRow("money") << 1234.5 << "0.00"
                               << "1234.50";
        QTest::newRow("price") << 2.0 << "0.0000"
                               << "2.0000";
        // #,##0.00 groups thousands with commas and rounds to two places: 1234567.891 becomes
        // 1,234,567.89.
        QTest::newRow("grouped") << 1234567.891 << "#,##0.00"
                                 << "1,234,567.89";
        // An empty format prints the value in its shortest plain form, 2.5 rather than 2.50.
        QTest::newRow("default") << 2.5 << ""
                                 << "2.5";
        // Text after the placeholder stays as a suffix.
        QTest::newRow("suffix") << 3.0 << "0 张"
                                << "3 张";
    }
    void footerFormats() {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        // formatFooter is static, so the formats are checked without a grid or data.
        QCOMPARE(DBGrid::formatFooter(value, format), text);
    }

    // Sums leave empty cells out; the count counts rows; both follow edits and filters.
    void footerFollowsTheRows() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        QVERIFY(g.isFooterVisible());
        // All four rows are counted, including the one whose every value is NULL.
        QCOMPARE(g.footerText(QStringLiteral("fCode")), QStringLiteral("记录数：4"));
        // Sums skip NULLs: fQty is 1.5 + 5 = 6.50 in the 0.00 format.
        QCOMPARE(g.footerText(QStringLiteral("fQty")), QStringLiteral("6.50"));
        QCOMPARE(g.footerText(QStringLiteral("fMoney")), QStringLiteral("12.75"));
        QCOMPARE(g.footerText(QStringLiteral("fDate")), QString());

        // Row 3 is the all-NULL row; giving it quantity 1 raises the sum to 7.50 already before
        // the post.
        q->moveTo(3);
        q->edit();
        q->fieldByName(QStringLiteral("fQty"))->setValue(1);
        QCOMPARE(g.footerText(QStringLiteral("fQty")), QStringLiteral("7.50"));
        q->post();
        q->append();
        q->fieldByName(QStringLiteral("fQty"))->setValue(2);
        q->post();
        QCOMPARE(g.footerText(QStringLiteral("fCode")), QStringLiteral("记录数：5"));
        // The appended row with quantity 2 gives five rows and 7.5 + 2 = 9.50.
        QCOMPARE(g.footerText(QStringLiteral("fQty")), QStringLiteral("9.50"));

        // Only row C passes the filter, so the count drops to 1 and the sum to 5.00.
        q->setFilter(
            [](const RecordView& r) { return r.string(QStringLiteral("fCode")) == QLatin1String("C"); });
        QCOMPARE(g.footerText(QStringLiteral("fCode")), QStringLiteral("记录数：1"));
        QCOMPARE(g.footerText(QStringLiteral("fQty")), QStringLiteral("5.00"));

        // A hidden column keeps its place but shows no footer cell.
        g.setColumnVisible(QStringLiteral("fMoney"), false);
        QVERIFY(!g.isColumnVisible(g.columnOf(QStringLiteral("fMoney"))));
        QCOMPARE(g.visibleColumns(), (QList<int>{0, 1, 3}));
    }

    // Too long a text in a grid is refused naming the column as its caption does.
    void tooLongTextNamesItsColumn() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        q->edit();
        // Eleven characters against fCode's TEXT(10); the message names the column by its caption.
        q->fieldByName(QStringLiteral("fCode"))->setValue(QStringLiteral("ABCDEFGHIJK"));
        QString message;
        try {
            q->post();
        } catch (const Error& e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("“代码”最多只能有 10 个字符，现在有 11 个字符，请缩短后再保存。"));
    }

    // A total wider than its column widens the column after each requery; one the
    // operator narrowed again is cut on the right, never on the left.
    void footerKeepsLeadingDigits() {
        MemDataSet t;
        t.addField(QStringLiteral("fje"), FieldKind::Float);
        t.open();
        // 36000000 + 973998.29 = 36973998.29, which the footer format shows as 36,973,998.29.
        for (double v : {36000000.0, 973998.29}) {
            t.append();
            t.field(0)->setValue(v);
            t.post();
        }
        DBGrid g;
        g.setDataSet(&t);
        // chars 4 makes the column far narrower than the total, so the grid has to widen it.
        g.setColumns({{.field = "fje",
                       .displayFormat = "0.0000",
                       .chars = 4,
                       .footer = FooterKind::Sum,
                       .footerFormat = "#,##0.00"}});
        const QString total = QStringLiteral("36,973,998.29");
        QCOMPARE(g.footerText(0), total);
        // The column has been widened past the width of the total's text, so the footer is not
        // cut.
        QVERIFY(g.view()->columnWidth(0) > g.fontMetrics().horizontalAdvance(total));
        QVERIFY(!g.isFooterElided(0));

        // Narrowing the column back to 4 characters, as an operator would, cuts the total.
        g.setColumnWidthChars(0, 4);
        QVERIFY(g.isFooterElided(0));
        // Sorting reads the rows anew, and the column is widened again after that.
        t.setSort(QStringLiteral("fje"), false); // the rows read anew
        QVERIFY(!g.isFooterElided(0));
        QVERIFY(g.view()->columnWidth(0) > g.fontMetrics().horizontalAdvance(total));
    }

    void cellsShowDisplayFormats() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        // Row 0 is B: 1.5 in 0.00, 10.25 in 0.0000, and the date without its time.
        QCOMPARE(g.model()->index(0, 1).data().toString(), QStringLiteral("1.50"));
        QCOMPARE(g.model()->index(0, 2).data().toString(), QStringLiteral("10.2500"));
        QCOMPARE(g.model()->index(0, 3).data().toString(), QStringLiteral("2024-03-01"));
        // Row 1 is A with a NULL quantity, shown empty rather than 0.00.
        QCOMPARE(g.model()->index(1, 1).data().toString(), QString());
        QCOMPARE(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("数量"));
        // Vertical headers number rows from 1, so row index 2 shows 3.
        QCOMPARE(g.model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
        g.setColumnWidthChars(0, 17);
        QCOMPARE(g.columnWidthChars(0), 17);
        // A width set through the grid must survive both a requery and a new sort order.
        q->requery(); // widths set by the window survive a requery and a new order
        q->setSort(QStringLiteral("fCode"));
        QCOMPARE(g.columnWidthChars(0), 17);
        // A hidden column keeps its last width, also one set while it is hidden.
        g.setColumnVisible(QStringLiteral("fCode"), false);
        QCOMPARE(g.columnWidthChars(0), 17);
        // A width set while the column is hidden is kept and shown once it is visible again.
        g.setColumnWidthChars(0, 21);
        QCOMPARE(g.columnWidthChars(0), 21);
        g.setColumnVisible(QStringLiteral("fCode"), true);
        QCOMPARE(g.columnWidthChars(0), 21);
    }

    // Numbers align right whether stored or computed; text stays left.
    void numbersAlignRight_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("alignment");
        const int right = int(Qt::AlignRight | Qt::AlignVCenter),
                  left = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("stored decimal") << "fMoney" << right;
        QTest::newRow("computed sum") << "qty" << right;
        QTest::newRow("computed count") << "lines" << right;
        QTest::newRow("computed quotient") << "price" << right;
        QTest::newRow("computed text") << "label" << left;
        QTest::newRow("stored text") << "fCode" << left;
    }
    void numbersAlignRight() {
        QFETCH(QString, field);
        QFETCH(int, alignment);
        DataSet q(&conn);
        // The grouped query gives one row for B, with a sum, a count, a quotient and a joined
        // text, whose types come from expressions rather than declared columns.
        q.setSql(QStringLiteral("select fCode, fMoney, sum(fQty) as qty, count(*) as lines,"
                                " sum(fMoney) / 3.0 as price, fCode || '号' as label"
                                " from t where fCode = 'B' group by fCode"));
        q.open();
        DBGrid g;
        // No setColumns: the grid makes a column for each field of the query, and columnOf finds
        // them by name.
        g.setDataSet(&q);
        const int c = g.columnOf(field);
        QCOMPARE(g.model()->index(0, c).data(Qt::TextAlignmentRole).toInt(), alignment);
    }

    void headerClickSorts() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        g.resize(500, 300);
        g.show();
        QHeaderView* hh = g.view()->horizontalHeader();
        const auto clickHeader = [&](int section) {
            // Clicks 5 pixels into the section, at half the header's height.
            QTest::mouseClick(hh->viewport(), Qt::LeftButton, {},
                              QPoint(hh->sectionViewportPosition(section) + 5, hh->height() / 2));
        };
        clickHeader(0);
        QCOMPARE(q->sortField(), QStringLiteral("fCode"));
        QVERIFY(q->sortAscending());
        // In ascending order the row with no code comes first, so A is row 1.
        QCOMPARE(g.model()->index(1, 0).data().toString(), QStringLiteral("A"));
        clickHeader(0);
        QVERIFY(!q->sortAscending());
        // A second click on the same header reverses the order, putting C first, and the header's
        // sort indicator follows.
        QCOMPARE(g.model()->index(0, 0).data().toString(), QStringLiteral("C"));
        QCOMPARE(hh->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // The grid's focused row and the data set's current row move together.
    void currentRowFollowsTheDataSet() {
        auto q = openT();
        DBGrid g;
        g.setRowSelect(true);
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        // Moving the data set moves the grid's current row.
        q->moveTo(2);
        QCOMPARE(g.currentRow(), 2);
        // Moving the grid's current index moves the data set, and with row select on the whole row
        // is selected.
        g.view()->setCurrentIndex(g.model()->index(1, 0));
        QCOMPARE(q->recNo(), 1);
        QCOMPARE(g.selectedRows(), QList<int>{1});

        // A row whose post is refused keeps the focus.
        q->fieldByName(QStringLiteral("fQty"))->onValidate = [](Field& f) {
            if (f.asFloat() < 0) {
                dialogs::message(QStringLiteral("数量不能为负"));
                throw Abort();
            }
        };
        // Refuses a post whose code is X, after showing its message.
        q->beforePost = [](DataSet& ds) {
            if (ds.fieldByName(QStringLiteral("fCode"))->asString() == QLatin1String("X")) {
                dialogs::message(QStringLiteral("代码不对"));
                throw Abort();
            }
        };
        q->edit();
        q->fieldByName(QStringLiteral("fCode"))->setValue(QStringLiteral("X"));
        // Moving to row 3 posts the edited row 1 first; the refusal keeps the data set on row 1.
        g.view()->setCurrentIndex(g.model()->index(3, 0));
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("代码不对"));
        QCOMPARE(q->recNo(), 1);
        // QTRY_COMPARE waits, so the grid may return to row 1 only once the event loop has run.
        QTRY_COMPARE(g.currentRow(), 1);
    }

    void tickColumnIsWrittenAtOnce() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        // postAtOnce makes a tick write through to the table without a separate post; fCode is
        // readOnly, so its cells lack ItemIsEditable.
        g.setColumns({{.field = "fOn", .caption = "选择", .checkBox = true, .postAtOnce = true},
                      {.field = "fCode", .caption = "代码", .readOnly = true}});
        // Row 2 is C, whose fOn is then checked in the table.
        const QModelIndex tick = g.model()->index(2, 0);
        QVERIFY(g.model()->flags(tick) & Qt::ItemIsUserCheckable);
        QVERIFY(!(g.model()->flags(g.model()->index(2, 1)) & Qt::ItemIsEditable));
        QVERIFY(g.model()->setData(tick, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(q->state(), DataSetState::Browse);
        QCOMPARE(conn.scalar(QStringLiteral("select fOn from t where fCode = 'C'")).toInt(), 1);
    }

    // Enter commits the cell and moves to the next column, then to the next row.
    void enterMovesToTheNextColumn() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        // fMoney, column 2, is hidden, so Enter from fQty goes to fDate, column 3.
        g.setColumnVisible(QStringLiteral("fMoney"), false);
        g.setEnterMovesToNextColumn(true);
        QList<double> seenQty; // what the window's handler sees at Enter
        // The handler records fQty each time Enter arrives; it sees 3.46, so the cell's value is
        // already committed when the handler runs.
        g.onKeyPress = [&](QChar& key) {
            if (key == QLatin1Char('\r')) seenQty << q->fieldByName(QStringLiteral("fQty"))->asFloat();
        };
        g.resize(500, 300);
        g.show();
        // The grid is made the active window and the view gets focus, so the simulated keys reach
        // the view.
        QApplication::setActiveWindow(&g);
        g.view()->setFocus();
        g.view()->setCurrentIndex(g.model()->index(0, 1));
        QTest::keyClick(g.view(), Qt::Key_F2); // open the editor
        auto* editor = qobject_cast<QLineEdit*>(g.activeEditor());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("3.456"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The field holds 3.46 from the typed 3.456.
        QCOMPARE(q->fieldByName(QStringLiteral("fQty"))->asFloat(), 3.46);
        QCOMPARE(g.currentColumn(), 3); // the hidden column is passed over
        // An editor opens at once on the next column.
        QVERIFY(g.activeEditor());
        QCOMPARE(seenQty, QList<double>{3.46});
        // Enter on the last visible column moves to the first column of the next row and posts row
        // 0, so the table holds 3.46 for B.
        QTest::keyClick(g.activeEditor(), Qt::Key_Return);
        QCOMPARE(g.currentRow(), 1);
        QCOMPARE(g.currentColumn(), 0);
        QCOMPARE(q->recNo(), 1);
        QCOMPARE(conn.scalar(QStringLiteral("select fQty from t where fCode = 'B'")).toDouble(), 3.46);
    }

    void lookupEditorWritesTheKeyAndMovesTheList() {
        auto q = openT();
        DataSet products(&conn);
        products.setSql(QStringLiteral("select fCode, fName from tproduct order by fCode"));
        products.open();
        DBGrid g;
        g.setDataSet(q.get());
        // editorName names the LookupCombo so findChild can reach it; lookupKeyField is the list
        // field whose value goes into fCode.
        g.setColumns({{.field = "fCode",
                       .caption = "产品代码",
                       .editor = CellEditor::Lookup,
                       .editorName = "DBLK_CPCODE",
                       .lookupList = &products,
                       .lookupKeyField = "fCode",
                       .lookupColumns = {{"fCode", "代码", 15}, {"fName", "名称", 20}}},
                      {.field = "fQty", .caption = "数量"}});
        QSignalSpy closeUp(&g, &DBGrid::lookupCloseUp);
        g.resize(500, 300);
        g.show();
        QApplication::setActiveWindow(&g);
        g.view()->setFocus();
        g.view()->setCurrentIndex(g.model()->index(0, 0));
        // Opens the cell editor, which creates the named combo.
        g.view()->edit(g.view()->currentIndex());
        auto* combo = g.findChild<grid::LookupCombo*>(QStringLiteral("DBLK_CPCODE"));
        QVERIFY(combo);
        // The combo lists the two tproduct rows.
        QCOMPARE(combo->count(), 2);
        // A pick as the list makes it: the list closes first, then the row is applied.
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // Row 1 of the list is P2.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        // For a pick the close-up signal has already come once when Return returns.
        QCOMPARE(closeUp.count(), 1);
        // Closed without a pick: the close-up still comes, once the loop runs.
        combo->showPopup();
        // Escape closes without a pick; its close-up comes only later, so QTRY_COMPARE waits for
        // it.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_COMPARE(closeUp.count(), 2);
        // The earlier pick stays: fCode is P2, the product list sits on row 1, and the grid row is
        // still being edited.
        QCOMPARE(q->fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("P2"));
        QCOMPARE(products.recNo(), 1);
        QVERIFY(q->isEditing());
    }

    // A value the field refuses is reported once: the cell editor shows the field's
    // value again, so closing it does not offer the refused value a second time.
    void refusedLookupValueIsReportedOnce_data() {
        QTest::addColumn<bool>("picked"); // from the list, or typed and confirmed with Enter
        QTest::newRow("picked") << true;
        QTest::newRow("typed") << false;
    }
    void refusedLookupValueIsReportedOnce() {
        QFETCH(bool, picked);
        auto q = openT();
        // Only P2 is refused, with an error message; any other code passes.
        q->fieldByName(QStringLiteral("fCode"))->onValidate = [](Field& f) {
            if (f.asString() != QLatin1String("P2")) return;
            dialogs::error(QStringLiteral("当前子件已经存在！"));
            throw Abort();
        };
        DataSet products(&conn);
        products.setSql(QStringLiteral("select fCode, fName from tproduct order by fCode"));
        products.open();
        DBGrid g;
        g.setDataSet(q.get());
        g.setEnterMovesToNextColumn(true);
        g.setColumns({{.field = "fCode",
                       .caption = "产品代码",
                       .editor = CellEditor::Lookup,
                       .editorName = "DBLK_CPCODE",
                       .lookupList = &products,
                       .lookupKeyField = "fCode",
                       .lookupColumns = {{"fCode", "代码", 15}, {"fName", "名称", 20}}},
                      {.field = "fQty", .caption = "数量"}});
        g.resize(500, 300);
        g.show();
        QApplication::setActiveWindow(&g);
        g.view()->setFocus();
        g.view()->setCurrentIndex(g.model()->index(0, 0));
        g.view()->edit(g.view()->currentIndex());
        auto* combo = g.findChild<grid::LookupCombo*>(QStringLiteral("DBLK_CPCODE"));
        QVERIFY(combo);
        // P2 is either picked from the open list or typed into the line edit and confirmed with
        // Return.
        if (picked) {
            combo->showPopup();
            QAbstractItemView* list = combo->view();
            list->setCurrentIndex(list->model()->index(1, 0));
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), QStringLiteral("P2"));
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        }
        // The short waits let queued close-up and commit work run.
        QTest::qWait(20);
        // Closing the editor must not offer P2 a second time, so exactly one message is recorded
        // and fCode stays B.
        g.commitEditor();
        QTest::qWait(20);
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("当前子件已经存在！")});
        QCOMPARE(q->fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("B"));
    }

    void typingGoesOnWhileTheListIsOpen_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("a key of the list") << "p2"
                                           << "p2" << 1;
        // Text that goes beyond a key still leaves P2 highlighted.
        QTest::newRow("more than a key") << "P2x"
                                         << "P2x" << 1;
        // -1: no row of the list is highlighted.
        QTest::newRow("no key of the list") << "ZZ9"
                                            << "ZZ9" << -1;
    }

    // A box whose list drops down at the first key: the later keys reach the box, not
    // the list, so the box shows all that was typed and the list follows it.
    void typingGoesOnWhileTheListIsOpen() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, highlighted);
        DataSet products(&conn);
        products.setSql(QStringLiteral("select fCode, fName from tproduct order by fCode"));
        products.open();
        grid::LookupCombo combo(&products, QStringLiteral("fCode"),
                                {{"fCode", "代码", 15}, {"fName", "名称", 20}});
        combo.setCurrentIndex(-1);
        combo.show();
        QApplication::setActiveWindow(&combo);
        combo.setFocus();
        // The first character goes to the line edit before the list is opened.
        QTest::keyClicks(combo.lineEdit(), typed.left(1));
        combo.showPopup();
        // The later keys are sent to the open list view, and the box must still receive them.
        QTest::keyClicks(combo.view(), typed.mid(1));
        QCOMPARE(combo.currentText(), shown);
        QCOMPARE(combo.view()->currentIndex().row(), highlighted);
        // Backspace sent to the list removes the last typed character from the box.
        QTest::keyClick(combo.view(), Qt::Key_Backspace);
        QCOMPARE(combo.currentText(), shown.chopped(1));
    }

    // The press that closes an open list also reaches what it is on, as everywhere
    // else in the program: a tool button under it is clicked at once. A press on the
    // box's own arrow only closes the list.
    void closingPressReachesWhatItIsOn_data() {
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<int>("clicks");
        QTest::newRow("button") << true << 1;
        QTest::newRow("arrow") << false << 0;
    }
    void closingPressReachesWhatItIsOn() {
        QFETCH(bool, onButton);
        QFETCH(int, clicks);
        DataSet products(&conn);
        products.setSql(QStringLiteral("select fCode, fName from tproduct order by fCode"));
        products.open();
        QWidget window;
        auto* combo = new grid::LookupCombo(&products, QStringLiteral("fCode"),
                                            {{"fCode", "代码", 15}, {"fName", "名称", 20}}, &window);
        // With this on, typing P2 drops the list down, as the isVisible check after the keys
        // confirms.
        combo->setTypingOpensList(true);
        combo->setCurrentIndex(-1);
        combo->setGeometry(10, 10, 160, 24);
        auto* button = new QToolButton(&window);
        button->setText(QStringLiteral("保存"));
        button->setGeometry(10, 250, 80, 30);
        // The spies count clicks on the tool button and close-ups of the combo, for the press and
        // release below.
        QSignalSpy clicked(button, &QToolButton::clicked);
        QSignalSpy closedUp(combo, &grid::LookupCombo::closedUp);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("P2"));
        QVERIFY(combo->view()->isVisible());

        // The arrow's rect is taken from the style for an editable combo, in combo coordinates,
        // and then mapped to the window.
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = true;
        const QRect arrow =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
        const QPoint at = onButton ? button->geometry().center() : combo->mapTo(&window, arrow.center());
        // Press and release go to the window handle in window coordinates, with waits so the popup
        // can close between them.
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        QVERIFY(!combo->view()->isVisible());
        QCOMPARE(clicked.count(), clicks);
        // Either way the list closed once and the typed text stays.
        QCOMPARE(closedUp.count(), 1);
        QCOMPARE(combo->currentText(), QStringLiteral("P2"));
    }

    void keyboardInsertAndDelete() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        g.setAllowInsert(true);
        g.setAllowDelete(true);
        g.show();
        g.view()->setFocus();
        q->moveTo(1);
        // Insert inserts at the current row, 1, rather than appending at the end.
        QTest::keyClick(g.view(), Qt::Key_Insert);
        QCOMPARE(q->state(), DataSetState::Insert);
        QCOMPARE(q->recNo(), 1);
        QCOMPARE(g.currentRow(), 1);
        q->cancel();
        QCOMPARE(q->recordCount(), 4);

        // The queued answer replies to the delete question; Cancel keeps all four rows, and Ok
        // then removes one from the table as well.
        dialogs::testing::queueAnswer(dialogs::Button::Cancel);
        QTest::keyClick(g.view(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您确定要删除当前记录吗?"));
        QCOMPARE(q->recordCount(), 4);
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        QTest::keyClick(g.view(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(q->recordCount(), 3);
        QCOMPARE(conn.scalar(QStringLiteral("select count(*) from t")).toInt(), 3);

        // A read-only grid ignores Insert and the data set stays in Browse.
        g.setReadOnly(true);
        QTest::keyClick(g.view(), Qt::Key_Insert);
        QCOMPARE(q->state(), DataSetState::Browse);
    }

    void frozenColumnsStayInTheirOwnView() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        // Two frozen columns: the frozen view shows 0 and 1, hides 2 and 3, and shares the main
        // view's selection model.
        g.setFrozenColumns(2);
        g.resize(200, 200);
        g.show();
        auto* frozen = g.findChild<QTableView*>(QStringLiteral("frozenView"));
        QVERIFY(frozen && frozen->isVisible());
        QVERIFY(!frozen->isColumnHidden(0) && !frozen->isColumnHidden(1));
        QVERIFY(frozen->isColumnHidden(2) && frozen->isColumnHidden(3));
        QCOMPARE(frozen->selectionModel(), g.view()->selectionModel());
        // Scrolled fully right, frozen column 0 still starts at position 0.
        g.view()->horizontalScrollBar()->setValue(g.view()->horizontalScrollBar()->maximum());
        QCOMPARE(frozen->horizontalHeader()->sectionViewportPosition(0), 0);
    }

    void frozenColumnsStayBesideTheRowNumbers() {
        auto q = openT();
        // The data set is closed so the grid is first shown with no rows and opened afterwards.
        q->close();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        g.setRowNumbers(true);
        g.setFrozenColumns(2);
        g.resize(300, 200);
        g.show();
        // The row numbers widen once there are rows; the frozen columns move with them.
        q->open();
        QCoreApplication::processEvents();
        auto* frozen = g.findChild<QTableView*>(QStringLiteral("frozenView"));
        QVERIFY(g.view()->verticalHeader()->width() > 0);
        // The frozen view starts just past the main view's frame and the widened row-number
        // header.
        QCOMPARE(frozen->x(), g.view()->frameWidth() + g.view()->verticalHeader()->width());
    }

    // A row total adds the filled cells of its row and stays empty when none is;
    // it follows edits, and its footer adds the totals.
    void rowTotalsLeaveEmptyCellsOut() {
        auto t = monthTable();
        DBGrid g;
        g.setDataSet(t.get());
        g.setColumns(monthColumns());
        const int total = g.columnOf(QStringLiteral("total"));
        // Fname, n1, m1, n2, m2, total: the total is column 5, and it cannot be edited.
        QCOMPARE(total, 5);
        QCOMPARE(g.model()->displayText(0, total), QStringLiteral("10.00"));
        QCOMPARE(g.model()->displayText(1, total), QString());
        QCOMPARE(g.model()->displayText(2, total), QStringLiteral("2.75"));
        QVERIFY(!(g.model()->flags(g.model()->index(0, total)) & Qt::ItemIsEditable));
        // m1 sums 10 + 2.5 = 12.5 with no format; m2 holds only 0.25.
        QCOMPARE(g.footerText(QStringLiteral("m1")), QStringLiteral("12.5"));
        QCOMPARE(g.footerText(QStringLiteral("m2")), QStringLiteral("0.25"));
        QCOMPARE(g.footerText(total), QStringLiteral("12.75"));

        // Row 1 is B; giving it m2 = 1 makes its total 1.00 and the footer 12.75 + 1 = 13.75.
        t->moveTo(1);
        t->edit();
        t->fieldByName(QStringLiteral("m2"))->setValue(1);
        t->post();
        QCOMPARE(g.model()->displayText(1, total), QStringLiteral("1.00"));
        QCOMPARE(g.footerText(total), QStringLiteral("13.75"));
    }

    // Sums show the digits of their values, not what binary fractions leave over:
    // 1000000.1 + 1000000.2 is 2000000.2999999998 in floating point.
    void sumsShowTheDigitsOfTheirValues() {
        MemDataSet t;
        t.addField(QStringLiteral("a"), FieldKind::Float);
        t.addField(QStringLiteral("b"), FieldKind::Float);
        t.open();
        // Each row totals to 1000000.3; column a sums to 2000000.3 and the totals to 2000000.6.
        for (const auto& [a, b] : {std::pair{1000000.1, 0.2}, std::pair{1000000.2, 0.1}}) {
            t.append();
            t.field(0)->setValue(a);
            t.field(1)->setValue(b);
            t.post();
        }
        DBGrid g;
        g.setDataSet(&t);
        g.setColumns({{.field = "a", .footer = FooterKind::Sum},
                      {.field = "total", .footer = FooterKind::Sum, .rowSum = {"a", "b"}}});
        QCOMPARE(g.model()->displayText(0, 1), QStringLiteral("1000000.3"));
        // valueAt gives the rounded value as well, not just the display text.
        QCOMPARE(g.model()->valueAt(1, 1), QVariant(1000000.3));
        QCOMPARE(g.footerText(0), QStringLiteral("2000000.3"));
        QCOMPARE(g.footerText(1), QStringLiteral("2000000.6"));
    }

    // Neighbouring columns with the same band stand under one caption; the header
    // takes a second line for it, in the frozen columns too, and a click on a band
    // does not sort.
    void bandsSpanTheirNeighbours() {
        auto t = monthTable();
        DBGrid plain;
        plain.setDataSet(t.get());
        // The same columns without bands, whose header height is the single-line reference.
        QList<GridColumn> unbanded = monthColumns();
        for (GridColumn& c : unbanded)
            c.band.clear();
        plain.setColumns(unbanded);
        DBGrid g;
        g.setDataSet(t.get());
        g.setColumns(monthColumns());
        g.setFrozenColumns(1);
        g.resize(600, 300);
        g.show();
        QVERIFY(g.hasBands() && !plain.hasBands());
        // Columns 1 and 2 form the first month's band, and 3 and 4 the second's; Fname and total
        // belong to none.
        QCOMPARE(g.bandColumns(1), (QList<int>{1, 2}));
        QCOMPARE(g.bandColumns(4), (QList<int>{3, 4}));
        QVERIFY(g.bandColumns(0).isEmpty() && g.bandColumns(5).isEmpty());
        QHeaderView* hh = g.view()->horizontalHeader();
        // The band line doubles the header's height.
        QCOMPARE(hh->sizeHint().height(), 2 * plain.view()->horizontalHeader()->sizeHint().height());
        auto* frozen = g.findChild<QTableView*>(QStringLiteral("frozenView"));
        QCoreApplication::processEvents();
        // The frozen view's header takes the same height as the main one.
        QCOMPARE(frozen->horizontalHeader()->height(), hh->height());

        g.setColumnVisible(QStringLiteral("m1"), false);
        // Hiding m1 leaves n1 alone in its band.
        QCOMPARE(g.bandColumns(1), QList<int>{1});
        g.setColumnVisible(QStringLiteral("m1"), true);
        // The same caption apart is another band.
        QList<GridColumn> apart = monthColumns();
        // The order becomes Fname, n1, n2, m2, m1, total: n1 and m1 are apart, so each forms a
        // band of its own, while n2 and m2 still share one.
        apart.move(2, 4);
        g.setColumns(apart);
        QCOMPARE(g.bandColumns(1), QList<int>{1});
        QCOMPARE(g.bandColumns(2), (QList<int>{2, 3}));

        g.setColumns(monthColumns());
        QCoreApplication::processEvents();
        const int x = hh->sectionViewportPosition(1) + 5;
        // The top quarter of the header is the band line, where a click leaves the sort empty; the
        // lower quarter is n1's caption, where a click sorts by n1.
        QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, QPoint(x, hh->height() / 4));
        QVERIFY(t->sortField().isEmpty());
        QTest::mouseClick(hh->viewport(), Qt::LeftButton, {}, QPoint(x, hh->height() * 3 / 4));
        QCOMPARE(t->sortField(), QStringLiteral("n1"));
    }

    // The export writes the bands over their columns' captions, the captions of the
    // other columns over both title rows, and the row totals as numbers.
    void exportWritesBandsAndTotals() {
        auto t = monthTable();
        DBGrid g;
        g.setDataSet(t.get());
        g.setColumns(monthColumns());
        const QString file = dir.filePath(QStringLiteral("months.xlsx"));
        grid::exportToXlsx(g, file);
        const QList<QStringList> rows = xlsxRows(file);
        // Two title rows and three data rows.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], (QStringList{"名称", "1月份", "2月份", "合计"}));
        QCOMPARE(rows[1], (QStringList{"数量", "金额", "数量", "金额"}));
        // Numeric cells come back with a leading #, text without; empty cells are left out, so A
        // shows n1, m1 and its total 10.
        QCOMPARE(rows[2], (QStringList{"A", "#1", "#10", "#10"}));
        // Row B holds only empty values, so only its name appears.
        QCOMPARE(rows[3], QStringList{"B"});
        QCOMPARE(rows[4], (QStringList{"C", "#2", "#2.5", "#1", "#0.25", "#2.75"}));
        const QString sheet = xlsxPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        // Name and total span both title rows; each month band spans its two columns.
        for (const char* merged : {"A1:A2", "B1:C1", "D1:E1", "F1:F2"})
            QVERIFY2(sheet.contains(QStringLiteral("<mergeCell ref=\"%1\"/>").arg(QLatin1String(merged))),
                     merged);
    }

    // Concealed fields stay in the data set, which writes them, but nothing that reads
    // the rows through the grid gets them: no cell in any role, the accessibility
    // interface, footer, export, sorting, editor or column menu. Named again, they show.
    void concealedFieldsGiveNothing() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        g.resize(500, 300);
        g.show();
        // The upper-case FMONEY still conceals fMoney, so names are matched regardless of case.
        g.setConcealedFields({QStringLiteral("FMONEY")});
        const DataSetModel* m = g.model();
        const int money = g.columnOf(QStringLiteral("fMoney"));
        QVERIFY(m->isConcealed(money) && !m->isConcealed(g.columnOf(QStringLiteral("fQty"))));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(g.view());
        QVERIFY(table && table->tableInterface());
        auto cellsEmpty = [&] {
            for (int r = 0; r < m->rowCount(); ++r) {
                const QModelIndex cell = m->index(r, money);
                // Every role below Qt::UserRole must be empty, not only the display text.
                for (int role = 0; role < Qt::UserRole; ++role)
                    if (m->data(cell, role).isValid()) return false;
                if (!m->displayText(r, money).isEmpty() || !m->valueAt(r, money).isNull()) return false;
                // The accessibility interface must give no cell text either.
                if (!table->tableInterface()->cellAt(r, money)->text(QAccessible::Name).isEmpty())
                    return false;
            }
            return true;
        };
        QVERIFY(cellsEmpty());
        QCOMPARE(g.footerText(money), QString());
        // Other columns and their footers are unaffected.
        QCOMPARE(g.footerText(QStringLiteral("fQty")), QStringLiteral("6.50"));
        QCOMPARE(g.model()->index(0, g.columnOf(QStringLiteral("fQty"))).data().toString(),
                 QStringLiteral("1.50"));

        // Not edited in the grid, yet written as the data set holds it.
        QVERIFY(!(m->flags(m->index(0, money)) & Qt::ItemIsEditable));
        QVERIFY(!g.model()->setData(g.model()->index(0, money), 99, Qt::EditRole));
        q->moveTo(0);
        q->edit();
        // The data set itself can still write fMoney.
        q->fieldByName(QStringLiteral("fMoney"))->setValue(11);
        q->post();
        QCOMPARE(conn.scalar(QStringLiteral("select fMoney from t where fCode = 'B'")).toDouble(), 11.0);
        QVERIFY(cellsEmpty());
        QCOMPARE(g.footerText(money), QString());

        // Its order would tell the values: a click on its title does not sort.
        QHeaderView* hh = g.view()->horizontalHeader();
        QTest::mouseClick(hh->viewport(), Qt::LeftButton, {},
                          QPoint(hh->sectionViewportPosition(money) + 5, hh->height() / 2));
        // No sort is made, and the column is not offered in the column menu.
        QVERIFY(q->sortField().isEmpty());
        QVERIFY(!g.optionalColumns().contains(money));
        const QString file = dir.filePath(QStringLiteral("concealed.xlsx"));
        grid::exportToXlsx(g, file);
        const QList<QStringList> rows = xlsxRows(file);
        // The caption stays in the export, while no data cell holds the money values 11 or 2.5.
        QCOMPARE(rows.value(0), (QStringList{"代码", "数量", "金额", "日期"}));
        for (const QStringList& row : rows.mid(1))
            for (const QString& cell : row)
                QVERIFY2(!cell.contains(QStringLiteral("11")) && !cell.contains(QStringLiteral("2.5")),
                         qPrintable(row.join(QLatin1Char(','))));

        g.setConcealedFields({});
        // Unconcealed, 11 shows in the 0.0000 format again, and the footer is 11 + 2.5 = 13.5.
        QCOMPARE(m->displayText(0, money), QStringLiteral("11.0000"));
        QCOMPARE(table->tableInterface()->cellAt(0, money)->text(QAccessible::Name),
                 QStringLiteral("11.0000"));
        QCOMPARE(g.footerText(money), QStringLiteral("13.5"));
    }

    // A row total that adds a concealed field is concealed with it.
    void rowTotalOfAConcealedField() {
        auto t = monthTable();
        DBGrid g;
        g.setDataSet(t.get());
        g.setColumns(monthColumns());
        // Concealing m2 conceals total, which adds m2, but not m1.
        g.setConcealedFields({QStringLiteral("m2")});
        const int total = g.columnOf(QStringLiteral("total"));
        QVERIFY(g.model()->isConcealed(total));
        QVERIFY(!g.model()->isConcealed(g.columnOf(QStringLiteral("m1"))));
        QCOMPARE(g.model()->displayText(2, total), QString());
        QCOMPARE(g.footerText(total), QString());
        QCOMPARE(g.footerText(QStringLiteral("m1")), QStringLiteral("12.5"));
    }

    // Rows written from a cache stay where they are: the grid keeps its current cell and
    // draws again only the cells whose values the engine stored differently (the key it
    // gave, a column's default).
    void writtenRowsDrawOnlyWhatTheEngineChanged_data() {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("key not shown") << QStringList{"fCode", "fQty"} << QStringList{};
        QTest::newRow("key shown") << QStringList{"id", "fCode", "fQty"} << QStringList{"id"};
        // fOn is not set by the test, so the value shown for it comes from the column's default.
        QTest::newRow("default shown") << QStringList{"fCode", "fOn", "fQty"} << QStringList{"fOn"};
    }
    void writtenRowsDrawOnlyWhatTheEngineChanged() {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, changed);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        // Cached updates keep the posts in memory until applyUpdates writes them.
        q.setCachedUpdates(true);
        q.open();
        DBGrid g;
        g.setDataSet(&q);
        QList<GridColumn> columns;
        for (const QString& field : shown)
            columns << GridColumn{.field = field,
                                  .footer =
                                      field == QLatin1String("fQty") ? FooterKind::Sum : FooterKind::None};
        g.setColumns(columns);
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Three new rows at positions 4, 5 and 6, after the four schema rows.
        for (int i = 1; i <= 3; ++i) {
            q.append();
            q.fieldByName(QStringLiteral("fCode"))->setValue(QStringLiteral("N%1").arg(i));
            q.fieldByName(QStringLiteral("fQty"))->setValue(i + 0.5);
            q.post();
        }
        const int qty = g.columnOf(QStringLiteral("fQty"));
        g.setCurrentColumn(qty);
        settle();
        const QString footer = g.footerText(qty);
        // Painting is recorded only from here, so only what applyUpdates causes counts.
        Painted painted(g.view()->viewport());

        q.applyUpdates();
        settle();
        // The current row stays on the last new row, 6, and the current column on fQty.
        QCOMPARE(g.currentRow(), 6);
        QCOMPARE(g.currentColumn(), qty);
        QCOMPARE(g.footerText(qty), footer);
        QList<int> changedColumns;
        for (const QString& field : changed)
            changedColumns << g.columnOf(field);
        // Everything repainted must lie within the changed columns' cells of rows 4 to 6; with
        // nothing changed, nothing may be repainted.
        QVERIFY(painted.region.subtracted(cellsOf(g, {4, 5, 6}, changedColumns)).isEmpty());
        // The new rows are the only ones with ids above 4, the last id of the schema rows.
        const db::ResultSet stored =
            conn.select(QStringLiteral("select id, fOn from t where id > 4 order by id"));
        for (int r = 4; r <= 6; ++r) {
            const QVariantList& row = stored.rows.at(size_t(r - 4));
            if (shown.contains(QLatin1String("id")))
                QCOMPARE(g.model()->displayText(r, g.columnOf(QStringLiteral("id"))), row.at(0).toString());
            if (shown.contains(QLatin1String("fOn")))
                QCOMPARE(g.model()->displayText(r, g.columnOf(QStringLiteral("fOn"))),
                         QStringLiteral("False"));
        }
    }

    // A shown grid follows the data set's current row at once and scrolls to it when
    // the data set's work is done: a walk over the rows that ends where it began does
    // not scroll or draw the rows again.
    void aWalkOverTheRowsScrollsWhereItEnds_data() {
        QTest::addColumn<QList<int>>("walk");
        QTest::addColumn<bool>("scrolls");
        // 4 + 67 = 71 rows, so the walk that ends on 70 ends on the last row, where the grid was
        // already scrolled.
        QTest::newRow("there and back") << QList<int>{0, 35, 70} << false;
        QTest::newRow("to the first row") << QList<int>{35, 0} << true;
    }
    void aWalkOverTheRowsScrollsWhereItEnds() {
        QFETCH(QList<int>, walk);
        QFETCH(bool, scrolls);
        // 67 more rows make the list taller than the 300-pixel grid, so it has something to
        // scroll.
        for (int i = 0; i < 67; ++i)
            conn.execute(QStringLiteral("INSERT INTO t (fCode) VALUES (:c)"),
                         {{"c", QStringLiteral("R%1").arg(i)}});
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Moving to the last row scrolls the grid to the bottom.
        q->last();
        settle();
        const int bottom = g.view()->verticalScrollBar()->value();
        QVERIFY(bottom > 0);
        Painted painted(g.view()->viewport());

        // Each move updates currentRow at once, before any event runs.
        for (int row : walk) {
            q->moveTo(row);
            QCOMPARE(g.currentRow(), row);
        }
        settle();
        const int end = walk.last();
        QVERIFY(g.view()->viewport()->rect().contains(g.view()->visualRect(g.model()->index(end, 0))));
        QCOMPARE(g.view()->verticalScrollBar()->value() != bottom, scrolls);
        // Nothing may be repainted beyond the cells of the end row.
        if (!scrolls) QVERIFY(painted.region.subtracted(cellsOf(g, {end}, {0, 1, 2, 3})).isEmpty());
    }

    void focusedRowColours() {
        auto q = openT();
        DBGrid g;
        g.setDataSet(q.get());
        g.setColumns(lineColumns());
        g.setRowSelect(true);
        // The focused row gets the yellow background and red text.
        g.setFocusedRowColors(QColor(255, 255, 128), Qt::red);
        q->moveTo(1);
        QStyleOptionViewItem opt;
        // The view's delegate is a CellDelegate; initStyleOption shows the colours chosen for a
        // row without painting it.
        auto* d = static_cast<grid::CellDelegate*>(g.view()->itemDelegate());
        d->initStyleOption(&opt, g.model()->index(1, 0));
        QCOMPARE(opt.backgroundBrush.color(), QColor(255, 255, 128));
        QCOMPARE(opt.palette.color(QPalette::Text), QColor(Qt::red));
        QStyleOptionViewItem other;
        d->initStyleOption(&other, g.model()->index(2, 0));
        // Other rows get no background brush.
        QVERIFY(other.backgroundBrush.style() == Qt::NoBrush);
    }
};

// QTEST_MAIN supplies main, which runs every private slot of the class as a test.
QTEST_MAIN(tst_DBGrid)
#include "tst_DBGrid.moc"
