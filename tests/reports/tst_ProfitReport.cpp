// The profit analysis: one row per note with its profit, the footers, and the print.
#include "reports/ReportTest.h"

#include "documents/ReadOnlyNoteView.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "reports/ProfitReport.h"

#include <QAction>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// The two fields that resultRows joins with a colon into each row string compared below, so their
// order gives the "note:profit" form.
const QStringList kRowFields{QStringLiteral("fNO"), QStringLiteral("FLL")};

} // namespace

class tst_ProfitReport : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer turns null once the window is destroyed, so cleanup can delete it even in a test
    // that never called open, since deleting null does nothing.
    QPointer<TFRMLLFX> w;

    // Also stores the window in the global FRMLLFX, so the global and w name the same instance for
    // the test.
    void open() {
        w = new TFRMLLFX;
        FRMLLFX = w;
        w->show();
    }

private Q_SLOTS:
    // Turns on the test mode whose captured messages dialogs::testing::texts() returns in the
    // checks below.
    void initTestCase() { dialogs::testing::enable(); }
    void init() { fx = reportsFixture(QStringLiteral("reports_money")); }
    // The note window that a double-click may open is deleted too, and the fixture is reset only
    // after both windows are gone.
    void cleanup() {
        delete w;
        delete frmQueryCustomerOut;
        fx.reset();
    }

    // Rows as "note:profit", in date order; an empty profit where the freight or
    // the cost has no value.
    void profitPerNote_data() {
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<QStringList>("rows");
        // With no filter there are five of today's notes in date order; XS104 is left out as
        // voided, and the "voided notes too" row shows this by adding it.
        const QStringList today{"XS103:18", "XS101:350", "XS102:", "XS106:", "XS112:"};
        QTest::newRow("as it opens: today's notes not voided") << Filters{} << today;
        QTest::newRow("contract number anywhere inside the note's")
            << with([](Filters& f) { f.orderNumber = "HT-"; }) << QStringList{"XS103:18", "XS101:350"};
        // The two contract-number rows split today's five notes: "HT-" keeps the two with a
        // profit, and "0" keeps the other three.
        QTest::newRow("contract number 0 is none")
            << with([](Filters& f) { f.orderNumber = "0"; }) << QStringList{"XS102:", "XS106:", "XS112:"};
        QTest::newRow("customer at the beginning")
            << with([](Filters& f) { f.customer = "华联"; }) << QStringList{"XS101:350", "XS102:", "XS106:"};
        QTest::newRow("voided notes too")
            << with([](Filters& f) { f.hideVoided = false; })
            << QStringList{"XS103:18", "XS101:350", "XS102:", "XS106:", "XS104:45", "XS112:"};
        QTest::newRow("a period") << with([](Filters& f) {
            f.from = {2024, 2, 29};
            f.to = {2024, 3, 1};
        }) << QStringList{"XS105:30", "XS107:10"};
    }
    void profitPerNote() {
        QFETCH(Filters, filters);
        QFETCH(QStringList, rows);
        open();
        filters.applyTo(*w);
        // The filters are applied before ToolButton6 runs the query, so the result reflects them.
        w->ToolButton6->click();
        QCOMPARE(resultRows(w->qrkmx, kRowFields), rows);
    }

    // The profit footer leaves out the rows without a profit, so the footers need
    // not balance; the price right hides nothing here. Money sums show two decimals
    // and thousands separators, each in a column wide enough to show all of it.
    void footers() {
        PriceRightFlag.clear();
        open();
        w->ToolButton6->click();
        const grid::DBGrid* g = w->dxDBGrid1;
        // Worked numbers: 1,110.00 − 652.00 − 65.00 is 393.00, yet the profit footer is 368.00,
        // which is only XS103's 18 plus XS101's 350.
        QCOMPARE(g->footerText(QStringLiteral("FfreightMoney")), QStringLiteral("65.00"));
        QCOMPARE(g->footerText(QStringLiteral("fje")), QStringLiteral("1,110.00"));
        QCOMPARE(g->footerText(QStringLiteral("fcost")), QStringLiteral("652.00"));
        QCOMPARE(g->footerText(QStringLiteral("FLL")), QStringLiteral("368.00"));
        QCOMPARE(g->visibleColumns().size(), 7);
        // Each of the seven visible columns must show its footer whole.
        for (int c : g->visibleColumns())
            QVERIFY(!g->isFooterElided(c));
        QVERIFY(dialogs::testing::texts().isEmpty());
    }

    void emptyResult() {
        open();
        with([](Filters& f) { f.customer = "无此客户"; }).applyTo(*w);
        w->ToolButton6->click();
        // An empty result shows exactly one message and leaves the query with no records.
        QCOMPARE(dialogs::testing::texts(), QStringList{"对不起,无相应数据!"});
        QCOMPARE(w->qrkmx->recordCount(), 0);
    }

    void doubleClickOpensTheRowsNote() {
        open();
        w->ToolButton6->click();
        // Row 1 is the second row in date order, which is XS101 in the unfiltered list above.
        const QRect second = w->dxDBGrid1->view()->visualRect(w->dxDBGrid1->model()->index(1, 0));
        QTest::mouseDClick(w->dxDBGrid1->view()->viewport(), Qt::LeftButton, {}, second.center());
        // Lets posted events run so that the note window exists before it is checked.
        QCoreApplication::processEvents();
        QVERIFY(frmQueryCustomerOut);
        QCOMPARE(frmQueryCustomerOut->QMaster->fieldByName(QStringLiteral("fNO"))->asString(),
                 QStringLiteral("XS101"));
        QCOMPARE(frmQueryCustomerOut->QDetail->recordCount(), 2);
    }

    void printsTheRowsAndTheirSums() {
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/");
        open();
        w->ToolButton6->click();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("llfx.pdf"));
        // Replaces the interactive preview: it queues the PDF path for the file dialog, then
        // triggers the preview's export action.
        report::testing::setPreviewHandler([pdf](report::PreviewWindow& preview) {
            dialogs::testing::queueFileName(pdf);
            preview.findChild<QAction*>(QStringLiteral("acExportPdf"))->trigger();
        });
        w->ToolButton11->click();
        // Reset so that a later print shows the preview again.
        report::testing::setPreviewHandler(nullptr);
        QProcess text;
        // Needs the pdftotext tool on the path; -layout keeps the columns, and "-" writes to
        // standard output.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        // The printed sums carry no thousands separator, unlike the grid's footers.
        for (const char* t : {"利润分析", "XS103", "XS101", "XS102", "XS106", "东方商行", "2024-03-15",
                              "350.00", "18.00", "1110.00", "652.00", "368.00"})
            QVERIFY2(page.contains(QString::fromUtf8(t)), t);
        // The voided note stays out of the print, as it does from the grid.
        QVERIFY(!page.contains(QStringLiteral("XS104")));
        // The print keeps the grid's date order.
        QVERIFY(page.indexOf(QStringLiteral("XS103")) < page.indexOf(QStringLiteral("XS101")));
    }
};

QTEST_MAIN(tst_ProfitReport)
#include "tst_ProfitReport.moc"
