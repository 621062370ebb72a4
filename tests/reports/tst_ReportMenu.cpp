// The report windows opened from the main menu, on the demo database.
#include "app/MainWindow.h"
#include "app/MenuTable.h"
#include "clock/Clock.h"
#include "common/ProgramFixture.h"
#include "common/SqlTextCase.h"
#include "common/Xlsx.h"
#include "data/Globals.h"
#include "db/DataSet.h"
#include "grid/DBGrid.h"
#include "reports/ReportWindow.h"
#include "ui/Dialogs.h"

#include <QDateEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// One main window and one fixture serve every test function here. The main window is built after
// the fixture and destroyed before it. init resets the recorded dialogs and the price flag before
// each test.
class tst_ReportMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // The raw pointer is also published in the global frmmain. cleanupTestCase resets that global
    // right after the window is destroyed, so it never points at a freed window.
    std::unique_ptr<Tfrmmain> main;

private Q_SLOTS:
    void initTestCase() {
        // The testing hooks are switched on before the fixture and main window exist, so every
        // dialog they raise goes through the hooks that init clears.
        dialogs::testing::enable();
        fx = std::make_unique<ProgramFixture>(true);
        main = std::make_unique<Tfrmmain>();
        frmmain = main.get();
    }
    void cleanupTestCase() {
        // The main window goes first, then frmmain is cleared, and only then the fixture.
        main.reset();
        frmmain = nullptr;
        fx.reset();
    }
    void init() {
        dialogs::testing::clear();
        // Each run starts with a non-blank flag, which the price tests treat as holding the price
        // right.
        PriceRightFlag = QStringLiteral("A");
    }

    // Every note line, note or summed group of the last half year, counted apart
    // from the windows' own statements, which keep the texts' case-free comparisons.
    void menuOpensAWindowThatAnswers_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("formName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("oneCustomer");
        QTest::addColumn<QString>("count");
        // Counts one row per note line in the period. A line counts only when its note is not
        // cancelled, has a customer, and the line's product name is not blank after trimming.
        const QString lines = "select count(*) from tselloutsub l join tsellout h on h.fID = l.fID"
                              " where date(h.fDate) between :a and :b and h.fCancelFlag = 0"
                              " and h.fkhmc is not null and trim(coalesce(l.FNAME, '')) <> ''";
        QTest::newRow("delivery details") << "送货明细表"
                                          << "fhmxform"
                                          << "送货明细" << false << lines;
        // The statement keeps the same lines, narrowed to the customer bound to :c. That customer
        // is compared after trimming the stored name.
        QTest::newRow("statement") << "客户对帐单"
                                   << "frmdzd"
                                   << "对帐单" << true << lines + " and trim(h.fkhmc) = :c";
        QTest::newRow("second statement")
            << "客户对帐单2"
            << "frmyjd"
            << "客户对帐单二" << true
            << "select count(*) from tsellout where date(fDate) between :a and :b and fCancelFlag = 0"
               " and trim(fkhmc) = :c";
        // Counts only product groups whose summed quantity is at least 0.005 away from zero. For
        // example, a product shipped +3 and returned -3 sums to 0 and is dropped.
        QTest::newRow("product summary")
            << "汇总表(按货品)"
            << "frmhzbb_cpmc"
            << "送货汇总(按货品)" << false
            << "select count(*) from (select 1 from tselloutsub l join tsellout h on h.fID = l.fID"
               " where date(h.fDate) between :a and :b and h.fCancelFlag = 0 and h.fkhmc is not null"
               " and trim(coalesce(l.FNAME, '')) <> '' group by l.fcode, l.FNAME, l.FSPEC, l.FCOLOR, l.FUNITS"
               " having abs(sum(l.fQty)) >= 0.005)";
        // %1 receives the grouping columns, so the count is the number of distinct groups among
        // the period's non-cancelled notes that have a customer.
        const QString notes =
            "select count(*) from (select 1 from tsellout where date(fDate) between :a and :b"
            " and fCancelFlag = 0 and fkhmc is not null group by %1)";
        QTest::newRow("customer summary") << "汇总表(按客户)"
                                          << "frmhzbb_khmc"
                                          << "送货汇总(按客户)" << false << notes.arg("fkhbh, fkhmc");
        QTest::newRow("salesman summary") << "汇总表(按业务员)"
                                          << "frmhzbb_ywymc"
                                          << "送货汇总(按业务员)" << false << notes.arg("fseller");
        QTest::newRow("vehicle summary") << "汇总表(按送货车号)"
                                         << "frmhzbb_shchmc"
                                         << "送货汇总(按车号)" << false << notes.arg("fShch");
        QTest::newRow("profit analysis")
            << "利润分析"
            << "FRMLLFX"
            << "利润分析" << false
            << "select count(*) from tsellout where date(fDate) between :a and :b and fCancelFlag = 0"
               " and fkhmc is not null";
        // This count has no date condition: it is the number of distinct name and remainder pairs
        // among customers with a non-blank name.
        QTest::newRow("receivables summary")
            << "应收款汇总表"
            << "khyeform"
            << "应收款汇总" << false
            << "select count(*) from (select distinct fName, fRemain from tCustomer where trim(fName) <> '')";
        QTest::newRow("receipt details")
            << "收款明细表"
            << "skmxform"
            << "收款明细" << false
            << "select count(*) from view_skmx where date(fDate) between :a and :b and fName is not null"
               " and fPayMode is not null";
    }
    void menuOpensAWindowThatAnswers() {
        QFETCH(QString, caption);
        QFETCH(QString, formName);
        QFETCH(QString, title);
        QFETCH(bool, oneCustomer);
        QFETCH(QString, count);
        // The window is reached through the menu entry with this caption. A missing entry, or one
        // without a window, fails the test here.
        const MenuItemDef* item = menuItemByCaption(caption);
        QVERIFY(item && item->window);
        main->runMenuItem(*item);
        QPointer<ReportWindow> w = qobject_cast<ReportWindow*>(item->window.current());
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->objectName(), formName);
        QCOMPARE(w->windowTitle(), title);
        // Running the same item a second time must bring back the window already open, not build a
        // second one.
        main->runMenuItem(*item);
        QCOMPARE(item->window.current(), w.data());

        // The period is the six months ending on the program clock's today, in the same form the
        // date editors receive.
        const QDate to = sysclock::today(), from = to.addMonths(-6);
        // Picks the customer with the most notes and trims the name. Only the one-customer rows
        // (the two statements) type it into the customer box.
        const QString customer = fx->db()
                                     .scalar(QStringLiteral("select fkhmc from tsellout group by fkhmc"
                                                            " order by count(*) desc limit 1"))
                                     .toString()
                                     .trimmed();
        w->dt1->setDate(from);
        w->dt2->setDate(to);
        if (oneCustomer) w->dblk1->setEditText(customer);
        // Runs the query with the dates and customer set above. Afterwards the record count is
        // compared with the independent count.
        w->ToolButton6->click();
        // The expected count comes from the fixture's own statement. :a and :b receive ISO dates,
        // and :c receives the customer. Requiring it above zero keeps an empty result from passing
        // as equal.
        const int expected = fx->count(
            count, {{"a", from.toString(Qt::ISODate)}, {"b", to.toString(Qt::ISODate)}, {"c", customer}});
        QVERIFY(expected > 0);
        QCOMPARE(w->qrkmx->recordCount(), expected);
        QVERIFY(dialogs::testing::texts().isEmpty());
        // What the window ran compares and groups its texts without case.
        const QStringList spots = sqlcase::caseSensitiveSpots(w->qrkmx->sql());
        QVERIFY2(spots.isEmpty(), qPrintable(spots.join(QLatin1Char('\n'))));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.xlsx"));
        // The queued name answers the save dialog that the export button raises, so the workbook
        // lands in the temporary directory.
        dialogs::testing::queueFileName(file);
        w->ToolButton4->click();
        const QList<QStringList> rows = xlsxRows(file);
        // Expects one header row plus one row per record. The number of cells in the header row
        // must equal the grid's visible columns.
        QCOMPARE(rows.size(), expected + 1);
        QCOMPARE(rows.first().size(), w->dxDBGrid1->visibleColumns().size());

        w->close();
        // Closing alone leaves the window alive until deferred deletes run. Flushing them lets the
        // QPointer become null, and then the menu item must report no current window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull() && !item->window.current());
    }

    // Opening a window from the menu hides the main window's tool bar; closing the
    // receipt details shows it again.
    void receiptDetailsShowTheToolBarWhenClosed() {
        const MenuItemDef* item = menuItemByCaption(QStringLiteral("收款明细表"));
        // Shown first, so the following isHidden check proves that running the item hid it.
        main->CoolBar1->show();
        main->runMenuItem(*item);
        QVERIFY(main->CoolBar1->isHidden());
        QPointer<QWidget> w = item->window.current();
        // Closing the receipt details window must show the tool bar again.
        w->close();
        QVERIFY(!main->CoolBar1->isHidden());
    }
};

QTEST_MAIN(tst_ReportMenu)
#include "tst_ReportMenu.moc"
