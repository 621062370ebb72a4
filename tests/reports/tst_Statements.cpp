// The two customer statements: one customer named exactly, and the second one's
// print rows of four notes each.
#include "reports/ReportTest.h"

#include "reports/LineStatementReport.h"
#include "reports/NoteStatementReport.h"

#include "documents/ReadOnlyNoteView.h"
#include "report/PreviewWindow.h"

#include <QAction>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The message expected when a statement query finds no rows.
const QString kNoRows = QStringLiteral("对不起,无相应数据!");

// Filters holding only a customer name and, optionally, an order number. All other fields keep
// their defaults.
Filters customer(const QString& name, const QString& orderNumber = {}) {
    Filters f;
    f.customer = name;
    f.orderNumber = orderNumber;
    return f;
}

// Presses "打   印" and saves the preview as a PDF file; returns the file's text.
QString printToPdf(ReportWindow& w, const QString& pdf) {
    // The preview hook answers the save dialog with the PDF path and triggers the export. The hook
    // is removed once the print button returns.
    report::testing::setPreviewHandler([pdf](report::PreviewWindow& preview) {
        dialogs::testing::queueFileName(pdf);
        preview.findChild<QAction*>(QStringLiteral("acExportPdf"))->trigger();
    });
    w.ToolButton11->click();
    report::testing::setPreviewHandler(nullptr);
    QProcess text;
    // pdftotext writes the layout-preserving text to standard output ("-"), with up to 30 seconds
    // allowed. If the process produces no output, the returned text is empty and every contains
    // check fails.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

class tst_Statements : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // Each test opens at most one window of each kind. cleanup deletes them, which is a no-op for
    // one never opened.
    QPointer<Tfrmdzd> dzd;
    QPointer<Tfrmyjd> yjd;

    Tfrmdzd& openDzd() {
        dzd = new Tfrmdzd;
        dzd->show();
        return *dzd;
    }
    Tfrmyjd& openYjd() {
        yjd = new Tfrmyjd;
        yjd->show();
        return *yjd;
    }
    // The print rows of an operator, each as its note numbers joined by ",".
    QStringList printRows(const QString& operatorName) {
        QStringList rows;
        const db::ResultSet r = fx->db().select(
            QStringLiteral(
                "select fdh1, fdh2, fdh3, fdh4, fje1, fje4 from print_yjdtemp where fname = :n order by id"),
            {{"n", operatorName}});
        for (const QVariantList& row : r.rows) {
            QStringList notes;
            for (int i = 0; i < 4; ++i)
                if (!row.at(i).isNull()) notes << row.at(i).toString();
            rows << notes.join(QLatin1Char(','));
        }
        return rows;
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() { fx = reportsFixture(); }
    void cleanup() {
        delete dzd;
        delete yjd;
        fx.reset();
    }

    void statementLines_data() {
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<QStringList>("rows");
        // Result rows are compared as "note:product".
        QTest::newRow("the whole name, trailing blanks of the note ignored")
            << customer("华联超市") << QStringList{"XS001:螺丝", "XS001:螺母", "XS005:螺母"};
        // A name prefix matches no customer, so the result is empty and kNoRows is shown.
        QTest::newRow("the beginning of a name is no customer") << customer("华联") << QStringList{};
        QTest::newRow("an apostrophe") << customer("O'Neil商行") << QStringList{"XS003:螺丝"};
        QTest::newRow("letters in another case") << customer("o'NEIL商行") << QStringList{"XS003:螺丝"};
        QTest::newRow("order number anywhere inside the line's")
            << customer("O'Neil商行", "1002") << QStringList{"XS003:螺丝"};
    }
    void statementLines() {
        QFETCH(Filters, filters);
        QFETCH(QStringList, rows);
        Tfrmdzd& w = openDzd();
        filters.applyTo(w);
        w.ToolButton6->click();
        QCOMPARE(resultRows(w.qrkmx, {QStringLiteral("fNO"), QStringLiteral("FNAME")}), rows);
        // kNoRows must appear exactly when the result is empty, and no dialog at all otherwise.
        QCOMPARE(dialogs::testing::texts(), rows.isEmpty() ? QStringList{kNoRows} : QStringList{});
    }

    // A note whose customer name was stored with a leading blank, as older versions
    // wrote a name typed so, is the customer's, as in the balance of a saved note.
    void blanksAroundTheNotesName_data() {
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("rows");
        const QStringList lines{"XS001:螺丝", "XS001:螺母", "XS005:螺母", "XS010:垫片"};
        const QStringList notes{"XS001", "XS005", "XS010"};
        QTest::newRow("statement, leading blank") << false << " 华联超市" << lines;
        QTest::newRow("statement, blanks around") << false << "  华联超市 " << lines;
        QTest::newRow("second statement, leading blank") << true << " 华联超市" << notes;
        QTest::newRow("second statement, blanks around") << true << "  华联超市 " << notes;
    }
    void blanksAroundTheNotesName() {
        QFETCH(bool, second);
        QFETCH(QString, stored);
        QFETCH(QStringList, rows);
        // Adds note XS010, whose stored customer name carries blanks, with one 垫片 line. Typing the
        // bare name must still find it.
        fx->db().execute(
            QStringLiteral("insert into tsellout (fID, fNO, fkhmc, fDate, fCancelFlag, Fcurrentmoney)"
                           " values (10, 'XS010', :n, '2024-03-15 14:00:00', 0, 2)"),
            {{QStringLiteral("n"), stored}});
        fx->db().execute(QStringLiteral("insert into tselloutsub (id, fID, FNAME, fQty, fUnitPrice, fMoney)"
                                        " values (20, 10, '垫片', 20, 0.1, 2)"));
        // The cast gives both branches the common type ReportWindow&.
        ReportWindow& w = second ? static_cast<ReportWindow&>(openYjd()) : openDzd();
        customer(QStringLiteral("华联超市")).applyTo(w);
        w.ToolButton6->click();
        // The second statement lists notes, so only note numbers are compared.
        QCOMPARE(resultRows(w.qrkmx, second ? QStringList{QStringLiteral("fNO")}
                                            : QStringList{QStringLiteral("fNO"), QStringLiteral("FNAME")}),
                 rows);
    }

    void aCustomerIsRequired_data() {
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("statement") << false << "对帐单客户不能为空";
        QTest::newRow("second statement") << true << "月结单客户不能为空";
    }
    void aCustomerIsRequired() {
        QFETCH(bool, second);
        QFETCH(QString, message);
        ReportWindow& w = second ? static_cast<ReportWindow&>(openYjd()) : openDzd();
        // A valid query runs first, so the blank-customer attempt has a previous result that must
        // stay untouched.
        customer("华联超市").applyTo(w);
        w.ToolButton6->click();
        const int rows = w.qrkmx->recordCount();
        QVERIFY(rows > 0);
        // A name of blanks alone counts as no customer.
        customer("  ").applyTo(w);
        w.ToolButton6->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{message});
        QCOMPARE(w.qrkmx->recordCount(), rows);
    }

    void statementFootersAndPrices_data() {
        QTest::addColumn<QString>("flag");
        QTest::newRow("with the price right") << "A";
        QTest::newRow("without") << "";
    }
    void statementFootersAndPrices() {
        QFETCH(QString, flag);
        PriceRightFlag = flag;
        Tfrmdzd& w = openDzd();
        customer("华联超市").applyTo(w);
        w.ToolButton6->click();
        grid::DBGrid* g = w.dxDBGrid1;
        // The quantity total is 9.00 regardless of the price right.
        QCOMPARE(g->footerText(QStringLiteral("fqty")), QStringLiteral("9.00"));
        // The unit price and money columns are visible exactly when the flag is non-empty.
        QCOMPARE(g->isColumnVisible(g->columnOf(QStringLiteral("funitprice"))), !flag.isEmpty());
        QCOMPARE(g->isColumnVisible(g->columnOf(QStringLiteral("fMoney"))), !flag.isEmpty());
        QVERIFY(w.ToolButton11->isVisible() && w.ToolButton10->isVisible());
    }

    void secondStatementNotes_data() {
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("sum");
        QTest::newRow("exact customer, in creation order")
            << customer("华联超市") << QStringList{"XS001", "XS005"} << "2"
            << "6.50";
        QTest::newRow("letters in another case") << customer("o'NEIL商行") << QStringList{"XS003"} << "1"
                                                 << "1.50";
        // The order number must match at the start. In the next row, "D-2" occurs inside "DD-2"
        // but does not match.
        QTest::newRow("order number at the beginning")
            << customer("华联超市", "DD-2") << QStringList{"XS005"} << "1"
            << "1.50";
        QTest::newRow("order number inside does not match")
            << customer("华联超市", "D-2") << QStringList{} << "0"
            << "0.00";
        // Three days with voided notes shown. This yields six notes with a money total of 20.00.
        Filters all = customer("华联超市");
        all.from = {2024, 3, 14};
        all.to = {2024, 3, 16};
        all.hideVoided = false;
        QTest::newRow("three days with voided notes")
            << all << QStringList{"XS001", "XS004", "XS005", "XS006", "XS007", "XS009"} << "6"
            << "20.00";
    }
    void secondStatementNotes() {
        QFETCH(Filters, filters);
        QFETCH(QStringList, notes);
        QFETCH(QString, count);
        QFETCH(QString, sum);
        Tfrmyjd& w = openYjd();
        // The second statement must query through the client connection of dmClient.
        QCOMPARE(w.qrkmx->connection(), dmClient->adocnClient);
        filters.applyTo(w);
        w.ToolButton6->click();
        QCOMPARE(resultRows(w.qrkmx, {QStringLiteral("fNO")}), notes);
        // The note footer shows the count of notes, and the money footer shows their sum.
        QCOMPARE(w.dxDBGrid1->footerText(QStringLiteral("fNO")), count);
        QCOMPARE(w.dxDBGrid1->footerText(QStringLiteral("Fcurrentmoney")), sum);
    }

    void printRowsHoldFourNotes_data() {
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("hideVoided");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("four notes, one full row")
            << QDate(2024, 3, 16) << true << QStringList{"XS001,XS005,XS006,XS007"};
        QTest::newRow("five notes, the second row holds one")
            << QDate(2024, 3, 15) << false << QStringList{"XS001,XS004,XS005,XS006", "XS009"};
        QTest::newRow("six notes") << QDate(2024, 3, 16) << false
                                   << QStringList{"XS001,XS004,XS005,XS006", "XS007,XS009"};
    }
    void printRowsHoldFourNotes() {
        QFETCH(QDate, to);
        QFETCH(bool, hideVoided);
        QFETCH(QStringList, rows);
        // A row belonging to another operator must survive the fills below.
        fx->db().execute(QStringLiteral("insert into print_yjdtemp (fname, fdh1) values ('别人', 'XS999')"));
        Tfrmyjd& w = openYjd();
        Filters f = customer("华联超市");
        f.from = {2024, 3, 14};
        f.to = to;
        f.hideVoided = hideVoided;
        f.applyTo(w);
        w.ToolButton6->click();
        // Twice: every fill replaces the operator's rows.
        w.FillStatementPrintRows();
        w.FillStatementPrintRows();
        QCOMPARE(printRows(QStringLiteral("系统管理员")), rows);
        QCOMPARE(printRows(QStringLiteral("别人")), QStringList{"XS999"});
        // Qprint must hold as many rows as were stored for the operator.
        QCOMPARE(resultRows(w.Qprint, {QStringLiteral("fdh1")}).size(), rows.size());
        // After filling, the result's cursor stands on its last record.
        QCOMPARE(w.qrkmx->recNo(), w.qrkmx->recordCount() - 1);
    }

    void printoutHoldsTheRows_data() {
        QTest::addColumn<bool>("second");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("statement") << false << QStringList{"对帐单", "客户：华联超市", "XS001", "XS005",
                                                           "螺母",   "0.5000",         "6.50"};
        QTest::newRow("second statement")
            << true << QStringList{"客户对帐单", "XS001", "XS005", "5.00", "1.50"};
    }
    void printoutHoldsTheRows() {
        QFETCH(bool, second);
        QFETCH(QStringList, texts);
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/");
        ReportWindow& w = second ? static_cast<ReportWindow&>(openYjd()) : openDzd();
        customer("华联超市").applyTo(w);
        w.ToolButton6->click();
        QTemporaryDir dir;
        const QString text = printToPdf(w, dir.filePath(QStringLiteral("report.pdf")));
        for (const QString& t : texts)
            QVERIFY2(text.contains(t), qPrintable(t + " in " + text));
        // XS004 is voided, and voided notes are hidden by default.
        QVERIFY(!text.contains(QStringLiteral("XS004"))); // voided, not listed
    }

    void onlyTheStatementOpensNotes() {
        for (ReportWindow* w :
             {static_cast<ReportWindow*>(&openDzd()), static_cast<ReportWindow*>(&openYjd())}) {
            customer("华联超市").applyTo(*w);
            w->ToolButton6->click();
            // A double-click near the grid's top-left corner hits the first row. processEvents
            // lets any window it opens appear before the check.
            QTest::mouseDClick(w->dxDBGrid1->view()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
            QCoreApplication::processEvents();
            // Only the first statement sets frmQueryCustomerOut, which is the read-only note view.
            QCOMPARE(bool(frmQueryCustomerOut), w == dzd.data());
            delete frmQueryCustomerOut;
        }
    }

    void designOpensTheTemplateOverThePrintRows() {
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/");
        Tfrmyjd& w = openYjd();
        customer("华联超市").applyTo(w);
        w.ToolButton6->click();
        int rows = -1;
        QString file;
        report::testing::setDesignHandler([&](report::DesignerWindow&) {
            // The count is taken only when the designer's rmdb_detail is Qprint itself, otherwise
            // -1. This proves the template is opened over the print rows.
            rows = w.grpt->dataSet(QStringLiteral("rmdb_detail")) == w.Qprint ? w.Qprint->recordCount() : -1;
            file = w.grpt->fileName();
        });
        w.ToolButton10->click();
        report::testing::setDesignHandler(nullptr);
        QCOMPARE(rows, 1);
        QVERIFY2(file.endsWith(QStringLiteral("/report/yjd.rmf")), qPrintable(file));
        // Opening the designer also fills the print rows: two notes fit in one row.
        QCOMPARE(printRows(QStringLiteral("系统管理员")), QStringList{"XS001,XS005"});
    }

    void printBeforeAnyQueryPrintsNothing() {
        // A stale print row for the operator. Printing before any query must clear it, show one
        // error dialog, and open no preview.
        fx->db().execute(
            QStringLiteral("insert into print_yjdtemp (fname, fdh1) values ('系统管理员', 'XS998')"));
        Tfrmyjd& w = openYjd();
        bool previewed = false;
        report::testing::setPreviewHandler([&](report::PreviewWindow&) { previewed = true; });
        w.ToolButton11->click();
        report::testing::setPreviewHandler(nullptr);
        QVERIFY(!previewed);
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
        QVERIFY(printRows(QStringLiteral("系统管理员")).isEmpty());
    }
};

QTEST_MAIN(tst_Statements)
#include "tst_Statements.moc"
