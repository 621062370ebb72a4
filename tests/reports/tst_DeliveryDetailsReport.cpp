// The report window pattern on its fullest member, the delivery details.
#include "reports/ReportTest.h"

#include "documents/ReadOnlyNoteView.h"
#include "masterdata/ProductPicker.h"
#include "reports/DeliveryDetailsReport.h"

#include "grid/GroupView.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>

namespace {

// Exercises the delivery-details report window Tfhmxform against the reports fixture. Each test
// opens a fresh window through open(), sets filters, and clicks ToolButton6 to run the query into
// qrkmx. It then checks rows, footers, column visibility, lookups, or the note view that a
// double-click opens. init builds a new fixture for every test, and cleanup removes the window,
// the shared note view and the fixture. Result rows are compared as note number and product name
// joined by a colon, the two fields named here, in the order the query returns them.
const QStringList kRowFields{QStringLiteral("fNO"), QStringLiteral("FNAME")};
// The message the window shows when a query finds nothing; filters() expects exactly this one
// message on every empty result and no message otherwise.
const QString kNoRows = QStringLiteral("对不起,无相应数据!");

} // namespace

class tst_DeliveryDetailsReport : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer, so cleanup's delete does nothing once the window is already gone, as after the
    // explicit delete in doubleClickOpensTheRowsNote.
    QPointer<Tfhmxform> w;

    void open() {
        w = new Tfhmxform;
        fhmxform = w;
        w->show();
    }

private Q_SLOTS:
    // Turns on the dialogs test mode once for the whole run, so the messages windows raise are
    // recorded for dialogs::testing::texts() and shown() to read.
    void initTestCase() { dialogs::testing::enable(); }
    void init() { fx = reportsFixture(); }
    // The window and the global note view are deleted before the fixture is reset, and
    // SelectedRecordId goes back to 0, so each test starts with no window, no note view and no
    // selected record.
    void cleanup() {
        delete w;
        delete frmQueryCustomerOut;
        fx.reset();
        SelectedRecordId = 0;
    }

    // Each row pairs a Filters value, made by changing one or two fields of the defaults, with the
    // rows the query must return. As the window opens it shows the five non-voided lines of
    // 2024-03-15, the date dt1 starts on. The voided notes XS004 and XS009 come in only when
    // hideVoided is cleared.
    void filters_data() {
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<QStringList>("rows");
        const QStringList today{"XS001:螺丝", "XS003:螺丝", "XS001:螺母", "XS002:垫片", "XS005:螺母"};
        QTest::newRow("as it opens: today's named lines of notes with a customer, not voided")
            << Filters{} << today;
        QTest::newRow("customer at the beginning")
            << with([](Filters& f) { f.customer = "华联超市"; })
            << QStringList{"XS001:螺丝", "XS001:螺母", "XS002:垫片", "XS005:螺母"};
        QTest::newRow("customer with an apostrophe")
            << with([](Filters& f) { f.customer = "O'Neil商行"; }) << QStringList{"XS003:螺丝"};
        QTest::newRow("customer trimmed")
            << with([](Filters& f) { f.customer = " 华联超市二店 "; }) << QStringList{"XS002:垫片"};
        QTest::newRow("vehicle at the beginning")
            << with([](Filters& f) { f.vehicle = "沪A"; }) << QStringList{"XS001:螺丝", "XS001:螺母"};
        // The text "0" in the vehicle, model or salesman box selects the notes with no value
        // there, rather than matching the character.
        QTest::newRow("vehicle 0 is no vehicle")
            << with([](Filters& f) { f.vehicle = "0"; }) << QStringList{"XS002:垫片", "XS005:螺母"};
        QTest::newRow("line order number anywhere inside")
            << with([](Filters& f) { f.orderNumber = "DD-1"; })
            << QStringList{"XS001:螺丝", "XS003:螺丝", "XS002:垫片"};
        // The order number is matched against the line's own order number only, so a note carrying
        // XDD-7 yields no rows.
        QTest::newRow("the note's order number does not count")
            << with([](Filters& f) { f.orderNumber = "XDD-7"; }) << QStringList{};
        // The product name is a prefix match, while the order number above matches anywhere
        // inside. "螺" finds both products starting with it, and "丝" inside a name finds nothing.
        QTest::newRow("product at the beginning only")
            << with([](Filters& f) { f.product = "螺"; })
            << QStringList{"XS001:螺丝", "XS003:螺丝", "XS001:螺母", "XS005:螺母"};
        QTest::newRow("product inside does not match")
            << with([](Filters& f) { f.product = "丝"; }) << QStringList{};
        QTest::newRow("model") << with([](Filters& f) { f.model = "M6"; })
                               << QStringList{"XS001:螺丝", "XS001:螺母", "XS005:螺母"};
        QTest::newRow("model 0 is no model")
            << with([](Filters& f) { f.model = "0"; }) << QStringList{"XS002:垫片"};
        QTest::newRow("salesman") << with([](Filters& f) { f.salesman = "王"; })
                                  << QStringList{"XS001:螺丝", "XS001:螺母"};
        QTest::newRow("salesman 0 is no salesman")
            << with([](Filters& f) { f.salesman = "0"; }) << QStringList{"XS002:垫片", "XS005:螺母"};
        // Both ends are inclusive: 14 to 16 March adds XS006 and XS007 to the five lines of the
        // 15th.
        QTest::newRow("both days included") << with([](Filters& f) {
            f.from = {2024, 3, 14};
            f.to = {2024, 3, 16};
        }) << QStringList{"XS001:螺丝", "XS003:螺丝", "XS001:螺母", "XS002:垫片",
                          "XS005:螺母", "XS006:螺丝", "XS007:螺丝"};
        // A reversed range is not swapped; it returns no rows and so raises the no-data message.
        QTest::newRow("from after to") << with([](Filters& f) {
            f.from = {2024, 3, 16};
            f.to = {2024, 3, 14};
        }) << QStringList{};
        QTest::newRow("audited and not voided") << with([](Filters& f) {
            f.state = "已过帐";
            f.hideVoided = false;
        }) << QStringList{"XS001:螺丝", "XS001:螺母"};
        // This state selects the same note as the printed state below, XS001.
        QTest::newRow("awaiting sign-back is printed")
            << with([](Filters& f) { f.state = "待签回"; }) << QStringList{"XS001:螺丝", "XS001:螺母"};
        QTest::newRow("printed") << with([](Filters& f) { f.state = "已打印"; })
                                 << QStringList{"XS001:螺丝", "XS001:螺母"};
        QTest::newRow("not printed") << with([](Filters& f) { f.state = "未打印"; })
                                     << QStringList{"XS002:垫片"};
        QTest::newRow("signed back") << with([](Filters& f) { f.state = "已签回"; })
                                     << QStringList{"XS003:螺丝"};
        // With hideVoided on, the voided state still lists XS005, a note in that state without the
        // void flag; clearing hideVoided adds XS004.
        QTest::newRow("voided state with voided notes left out: only the flag-less one")
            << with([](Filters& f) { f.state = "已作废"; }) << QStringList{"XS005:螺母"};
        QTest::newRow("voided state with voided notes") << with([](Filters& f) {
            f.state = "已作废";
            f.hideVoided = false;
        }) << QStringList{"XS004:螺丝", "XS005:螺母"};
        // A state text outside the known ones gives the default rows, exactly as an untouched
        // filter does.
        QTest::newRow("a typed state adds no condition")
            << with([](Filters& f) { f.state = "其他"; }) << today;
        QTest::newRow("voided notes too")
            << with([](Filters& f) { f.hideVoided = false; })
            << QStringList{"XS001:螺丝", "XS003:螺丝", "XS001:螺母", "XS002:垫片",
                           "XS004:螺丝", "XS005:螺母", "XS009:螺丝"};
    }
    // Runs one filters_data row on a fresh window; the dialog check also proves that a non-empty
    // result raises no message at all.
    void filters() {
        QFETCH(Filters, filters);
        QFETCH(QStringList, rows);
        open();
        filters.applyTo(*w);
        w->ToolButton6->click();
        QCOMPARE(resultRows(w->qrkmx, kRowFields), rows);
        QCOMPARE(dialogs::testing::texts(), rows.isEmpty() ? QStringList{kNoRows} : QStringList{});
    }

    // A value stored as an empty text is no value: the "0" of a null-safe filter
    // finds it as it finds a missing one.
    void emptyTextCountsAsNoValue_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<Filters>("filters");
        QTest::newRow("vehicle") << "fShch" << with([](Filters& f) { f.vehicle = "0"; });
        QTest::newRow("salesman") << "fseller" << with([](Filters& f) { f.salesman = "0"; });
    }
    void emptyTextCountsAsNoValue() {
        QFETCH(QString, column);
        QFETCH(Filters, filters);
        // %1 takes the column name from the data row, fShch or fseller. Note fID 2 gets an empty
        // text, and the "0" filter must still return XS002 and XS005, the same rows as its
        // filters_data counterpart.
        fx->db().execute(QStringLiteral("update tsellout set %1 = '' where fID = 2").arg(column));
        open();
        filters.applyTo(*w);
        w->ToolButton6->click();
        QCOMPARE(resultRows(w->qrkmx, kRowFields), (QStringList{"XS002:垫片", "XS005:螺母"}));
    }

    // The footers sum the five default lines. Quantities 1.00 + 9.00 + 10.00 per customer give
    // 20.00, and amounts 1.50 + 6.50 + 1.00 give 9.00, matching groupedByCustomer's group sums.
    // The unit price column has no footer.
    void footersSumQuantityAndAmount() {
        open();
        w->ToolButton6->click();
        QCOMPARE(w->dxDBGrid1->footerText(QStringLiteral("fqty")), QStringLiteral("20.00"));
        QCOMPARE(w->dxDBGrid1->footerText(QStringLiteral("fMoney")), QStringLiteral("9.00"));
        QCOMPARE(w->dxDBGrid1->footerText(QStringLiteral("funitprice")), QString());
    }

    // The first query fills five rows. Renaming tselloutsub makes the second query fail, and the
    // window must then leave qrkmx closed rather than keep the old five rows, raising exactly one
    // message with the error icon.
    void aQueryReplacesTheResultAndAFailureLeavesItClosed() {
        open();
        w->ToolButton6->click();
        QCOMPARE(w->qrkmx->recordCount(), 5);
        fx->db().execute(QStringLiteral("alter table tselloutsub rename to tselloutsub_old"));
        w->ToolButton6->click();
        QVERIFY(!w->qrkmx->isActive());
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
    }

    // Return in the date picker dt2 runs the query. After the dataset is closed by hand, Return in
    // Edit4 must not run it again.
    void enterInADatePickerRuns() {
        open();
        QTest::keyClick(w->dt2, Qt::Key_Return);
        QCOMPARE(w->qrkmx->recordCount(), 5);
        w->qrkmx->close();
        QTest::keyClick(w->Edit4, Qt::Key_Return);
        QVERIFY(!w->qrkmx->isActive());
    }

    // PriceRightFlag "A" grants the price right, and a blank denies it.
    void priceColumnsHiddenWithoutTheRight_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("shown");
        QTest::newRow("with the right") << "A" << true;
        QTest::newRow("without") << " " << false;
    }
    // The price right governs only unit price and amount; quantity stays visible and fcolor stays
    // hidden either way.
    void priceColumnsHiddenWithoutTheRight() {
        QFETCH(QString, flag);
        QFETCH(bool, shown);
        PriceRightFlag = flag;
        open();
        w->ToolButton6->click();
        grid::DBGrid* g = w->dxDBGrid1;
        QCOMPARE(g->isColumnVisible(g->columnOf(QStringLiteral("funitprice"))), shown);
        QCOMPARE(g->isColumnVisible(g->columnOf(QStringLiteral("fMoney"))), shown);
        QVERIFY(g->isColumnVisible(g->columnOf(QStringLiteral("fqty"))));
        QVERIFY(!g->isColumnVisible(g->columnOf(QStringLiteral("fcolor"))));
    }

    // Checks the window as it opens: the editing buttons are hidden, the default date, state and
    // void checkbox are set, and no query has run. After a query, Insert and Ctrl+Delete on the
    // read-only grid must leave all five rows and raise no message.
    void theGridShowsAndChangesNothing() {
        open();
        QVERIFY(!w->ToolButton1->isVisible() && !w->ToolButton2->isVisible() && !w->ToolButton3->isVisible());
        QVERIFY(!w->ToolButton5->isVisible() && !w->ToolButton10->isVisible() &&
                !w->ToolButton11->isVisible());
        QCOMPARE(w->dt1->date(), QDate(2024, 3, 15));
        QCOMPARE(w->cb1->currentText(), QStringLiteral("所有"));
        QVERIFY(w->CheckBox1->isChecked());
        QVERIFY(!w->qrkmx->isActive());
        w->ToolButton6->click();
        QVERIFY(w->dxDBGrid1->isReadOnly());
        QTest::keyClick(w->dxDBGrid1->view(), Qt::Key_Insert);
        QTest::keyClick(w->dxDBGrid1->view(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(w->qrkmx->recordCount(), 5);
        QVERIFY(dialogs::testing::texts().isEmpty());
    }

    // Typing a product name fills its code into Edit1 and its model into Edit2. A product without
    // a model leaves Edit2 empty, and a blank name clears both.
    void choosingAProductFillsCodeAndModel() {
        open();
        w->dblk2->setEditText(QStringLiteral("垫片"));
        QCOMPARE(w->Edit1->text(), QStringLiteral("P3"));
        QCOMPARE(w->Edit2->text(), QString());
        w->dblk2->setEditText(QStringLiteral("螺母"));
        QCOMPARE(w->Edit1->text(), QStringLiteral("P2"));
        QCOMPARE(w->Edit2->text(), QStringLiteral("M6"));
        w->dblk2->setEditText(QStringLiteral(" "));
        QCOMPARE(w->Edit1->text(), QString());
        QCOMPARE(w->Edit2->text(), QString());

        // A zero timer fires only once an event loop runs, so this relies on dblk2DblClick waiting
        // in one while the product picker is open. The QPointer lets the cancel run only if OK
        // left the picker alive and visible, so the test cannot hang on an open picker.
        QTimer::singleShot(0, qApp, [] {
            QPointer<TfrmProductFilter> p = frmProductFilter;
            p->edtCode->setText(QStringLiteral("螺丝"));
            p->btFilter->click();
            p->btOk->click();
            if (p && p->isVisible()) p->btCancel->click();
        });
        w->dblk2DblClick();
        QCOMPARE(w->dblk2->currentText(), QStringLiteral("螺丝"));
        QCOMPARE(w->Edit1->text(), QStringLiteral("P1"));
        QCOMPARE(w->Edit2->text(), QStringLiteral("M6"));
    }

    // Only an exact customer name puts its code in the tooltip; the partial "华联" clears it. A
    // salesman code shows that salesman's name in Edit3, and an empty box clears it.
    void customerAndSalesmanBoxes() {
        open();
        w->dblk1->setEditText(QStringLiteral("华联超市二店"));
        QCOMPARE(w->dblk1->toolTip(), QStringLiteral("KH02"));
        w->dblk1->setEditText(QStringLiteral("华联"));
        QCOMPARE(w->dblk1->toolTip(), QString());
        w->DBLK_SELLER->setEditText(QStringLiteral("Y02"));
        QCOMPARE(w->Edit3->text(), QStringLiteral("赵六"));
        w->DBLK_SELLER->setEditText(QString());
        QCOMPARE(w->Edit3->text(), QString());
    }

    // One view, shared, on the note of the double-clicked row; it goes with its window.
    void doubleClickOpensTheRowsNote() {
        // No query has run yet, so this double-click opens the view on an empty master dataset.
        open();
        QWidget* rows = w->dxDBGrid1->view()->viewport();
        QTest::mouseDClick(rows, Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents(); // the double-click is taken after the grid's click
        QVERIFY(frmQueryCustomerOut);
        QPointer<TfrmQueryCustomerOut> view = frmQueryCustomerOut;
        QVERIFY(view->isVisible());
        QCOMPARE(view->parentWidget(), w.data());
        QVERIFY(view->QMaster->isEmpty());
        // Closing only minimises the view, so the next double-click reuses the same object.
        view->close(); // its close box minimises it
        QVERIFY(view->isMinimized());

        w->ToolButton6->click();
        // Row 1 is XS003, the second default row; its note has one line in the view's detail
        // dataset.
        const QRect second = w->dxDBGrid1->view()->visualRect(w->dxDBGrid1->model()->index(1, 0));
        QTest::mouseDClick(rows, Qt::LeftButton, {}, second.center());
        QCoreApplication::processEvents();
        QCOMPARE(view->QMaster->fieldByName(QStringLiteral("fNO"))->asString(), QStringLiteral("XS003"));
        QVERIFY(!view->isMinimized() && view->isVisible());
        QCOMPARE(frmQueryCustomerOut, view.data());
        QCOMPARE(view->QDetail->recordCount(), 1);

        // The view is a child of the window, so deleting the window also clears the view and the
        // global; a new window then gets a new view of its own.
        delete w;
        QVERIFY(!view && !frmQueryCustomerOut);
        open();
        w->ToolButton6->click();
        QTest::mouseDClick(w->dxDBGrid1->view()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
        QVERIFY(frmQueryCustomerOut);
        QCOMPARE(frmQueryCustomerOut->parentWidget(), w.data());
        QCOMPARE(frmQueryCustomerOut->QMaster->fieldByName(QStringLiteral("fNO"))->asString(),
                 QStringLiteral("XS001"));
    }

    // Grouped by customer, each customer's lines end in their own sums; a
    // double-click on a line still opens its note.
    void groupedByCustomer() {
        open();
        w->ToolButton6->click();
        grid::DBGrid* g = w->dxDBGrid1;
        QVERIFY(g->isGroupPanelVisible());
        g->setGroupColumns({g->columnOf(QStringLiteral("fkhmc"))});
        const grid::GroupModel& m = *g->groupModel();
        QStringList groups;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QModelIndex group = m.index(r, 0);
            // The last child of each group is its footer row; its quantity and amount cells are
            // read through the grid's column numbers.
            const QModelIndex footer = m.index(m.rowCount(group) - 1, 0, group);
            groups
                << QStringLiteral("%1 %2 %3")
                       .arg(group.data().toString(),
                            footer.siblingAtColumn(g->columnOf(QStringLiteral("fqty"))).data().toString(),
                            footer.siblingAtColumn(g->columnOf(QStringLiteral("fMoney"))).data().toString());
        }
        // The note whose customer name ends in a blank belongs with the others.
        QCOMPARE(groups, (QStringList{"客户: O'Neil商行 (1) 1.00 1.50", "客户: 华联超市 (3) 9.00 6.50",
                                      "客户: 华联超市二店 (1) 10.00 1.00"}));
        // Grouping leaves the grid footer at the overall total, 9.00.
        QCOMPARE(g->footerText(QStringLiteral("fMoney")), QStringLiteral("9.00"));

        QTreeView* t = g->groupView();
        // Row 2 under group 1, the 华联超市 group that sorts after O'Neil商行, is that group's third
        // line, XS005.
        const QModelIndex xs005 = m.index(2, 0, m.index(1, 0));
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(xs005).center());
        QCoreApplication::processEvents();
        QVERIFY(frmQueryCustomerOut);
        QCOMPARE(frmQueryCustomerOut->QMaster->fieldByName(QStringLiteral("fNO"))->asString(),
                 QStringLiteral("XS005"));
    }
};

QTEST_MAIN(tst_DeliveryDetailsReport)
#include "tst_DeliveryDetailsReport.moc"
