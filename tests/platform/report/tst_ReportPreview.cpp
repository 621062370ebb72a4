/*
 * Drives a PreviewWindow over the note report from NoteReportData through its named actions and
 * child widgets. It checks paging, zoom, text search, PDF and Excel export, saving and loading
 * templates, page setup and the path taken when no printer is installed. Each test gets a fresh
 * report and a shown window in init, and cleanup destroys the window before the report it was
 * built from. dialogs::testing is enabled once, so file names can be queued ahead of each dialog
 * and message texts are recorded instead of shown. The exported files are checked by running the
 * external tools pdfinfo and unzip on them.
 */
#include "NoteReportData.h"
#include "common/TestDb.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "mkdb/Schema.h"
#include "report/PreviewWindow.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace report;

namespace {

// Waits at most 30 seconds and returns only standard output, decoded as UTF-8. If the tool cannot
// start or does not finish, the text is empty or cut short, and the caller's contains check fails.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class tst_ReportPreview : public QObject {
    Q_OBJECT
    NoteReportData data;
    // Exported and saved files go into the fixture's own temporary directory, so they last as long
    // as data does.
    QTemporaryDir& dir = data.dir;
    // Declared before w, so when the object is destroyed the window goes first, in the same order
    // as cleanup.
    std::unique_ptr<Report> report;
    std::unique_ptr<PreviewWindow> w;

    // Finds the action by object name among the window's descendants. When the action is missing,
    // QVERIFY2 fails the test with the name as its message and returns from this helper only, so
    // the calling test carries on but is already marked failed.
    void trigger(const char* action) {
        QAction* a = w->findChild<QAction*>(QLatin1String(action));
        QVERIFY2(a, action);
        a->trigger();
    }

private Q_SLOTS:
    // Runs once for the whole run, so the recorder and the opened data are shared by every test.
    void initTestCase() {
        dialogs::testing::enable();
        data.open();
    }

    // Clearing first means shown() and lastText() see only the current test's dialogs. Waiting for
    // exposure makes the window's geometry real before opensAtWholePage measures it.
    void init() {
        dialogs::testing::clear();
        report = data.noteReport();
        QVERIFY(!report->isEmpty());
        w = std::make_unique<PreviewWindow>(*report);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    void cleanup() {
        w.reset();
        report.reset();
    }

    // The window opens fitted to the whole page. The page fits inside the viewport and fills at
    // least one direction to within 40 pixels. Zoom in multiplies the zoom by 1.25 (a fitted 0.8
    // becomes 1.0), and whole page brings back the fitted value to within 0.01.
    void opensAtWholePage() {
        QCOMPARE(w->windowTitle(), QStringLiteral("打印预览 - 标准送货单"));
        QCOMPARE(w->currentPage(), 0);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbPages"))->text().trimmed(),
                 QStringLiteral("共 3 页"));
        const QSize viewport = w->findChild<QScrollArea*>(QStringLiteral("scrollPage"))->viewport()->size();
        const QWidget* page = w->findChild<QWidget*>(QStringLiteral("pageView"));
        QVERIFY(page->width() <= viewport.width() && page->height() <= viewport.height());
        QVERIFY(page->width() >= viewport.width() - 40 || page->height() >= viewport.height() - 40);

        const double whole = w->zoom();
        trigger("acZoomIn");
        QVERIFY(qAbs(w->zoom() - whole * 1.25) < 0.01);
        trigger("acWholePage");
        QVERIFY(qAbs(w->zoom() - whole) < 0.01);
    }

    // Navigation stops at both ends. The spin box counts from 1, so setting it to 2 shows page
    // index 1, and its maximum of 3 equals the page count.
    void navigatesPages() {
        trigger("acNext");
        QCOMPARE(w->currentPage(), 1);
        trigger("acLast");
        QCOMPARE(w->currentPage(), 2);
        trigger("acNext"); // stays on the last page
        QCOMPARE(w->currentPage(), 2);
        trigger("acFirst");
        QCOMPARE(w->currentPage(), 0);
        trigger("acPrior");
        QCOMPARE(w->currentPage(), 0);
        auto* sp = w->findChild<QSpinBox*>(QStringLiteral("spPage"));
        sp->setValue(2);
        QCOMPARE(w->currentPage(), 1);
        QCOMPARE(sp->maximum(), 3);
    }

    // Each find starts after the current page. The first text is found on index 1, the second on
    // index 2, and neither success opens a dialog. A text that is not found leaves the page where
    // it was and is reported in a message naming the text.
    void findsText() {
        auto* ed = w->findChild<QLineEdit*>(QStringLiteral("edFind"));
        ed->setText(QStringLiteral("货品15"));
        trigger("acFind");
        QCOMPARE(w->currentPage(), 1);
        ed->setText(QStringLiteral("叁仟肆佰零捌元陆角"));
        trigger("acFind"); // continues after page 2
        QCOMPARE(w->currentPage(), 2);
        QVERIFY(dialogs::testing::shown().isEmpty());
        ed->setText(QStringLiteral("没有这段文字"));
        trigger("acFind");
        QCOMPARE(w->currentPage(), 2);
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("没有找到“没有这段文字”")));
    }

    // The PDF must have the preview's 3 pages. The Excel shared strings must hold the item text
    // and the amount in words, and exactly two dialogs may be shown.
    void exportsPdfAndExcel() {
        const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
        dialogs::testing::queueFileName(pdf);
        trigger("acExportPdf");
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))));

        const QString xlsx = dir.filePath(QStringLiteral("preview.xlsx"));
        dialogs::testing::queueFileName(xlsx);
        trigger("acExportExcel");
        const QString strings = run(QStringLiteral("unzip"),
                                    {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
        QVERIFY2(strings.contains(QStringLiteral("货品01")), qPrintable(strings.left(300)));
        QVERIFY(strings.contains(QStringLiteral("叁仟肆佰零捌元陆角")));
        QCOMPARE(strings.count(QStringLiteral("朗桥测试商贸有限公司")), 1); // headers once, not per page
        const QString sheet = run(QStringLiteral("unzip"),
                                  {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(sheet.contains(QStringLiteral("<v>3408.6</v>"))); // amounts stay numbers
        QVERIFY(dialogs::testing::shown().size() == 2);           // the two file dialogs only

        // No assertion follows, so this step only requires that a cancelled PDF export returns
        // without failing.
        dialogs::testing::queueFileName(QString()); // cancelled: nothing written
        trigger("acExportPdf");
    }

    // Save appends .rmf to the chosen name, and a fresh Report loaded from that name must give the
    // same bytes. Load replaces the content of the same report in place, resets the view to the
    // first page and keeps the window title. A missing file is reported in a message and leaves
    // the loaded template as it was.
    void savesAndLoadsTemplates() {
        const QString base = dir.filePath(QStringLiteral("copy"));
        dialogs::testing::queueFileName(base);
        trigger("acSave");
        QVERIFY(QFile::exists(base + QStringLiteral(".rmf")));
        Report check;
        QVERIFY(check.loadFromFile(base));
        QCOMPARE(check.saveToBytes(), report->saveToBytes());

        dialogs::testing::queueFileName(QStringLiteral(TEST_SOURCE_DIR "/resources/report/list.rmf"));
        trigger("acLoad");
        QVERIFY(report->findObject(QStringLiteral("ReportTitle")));
        QCOMPARE(report->page().width, 210.0);
        QCOMPARE(w->currentPage(), 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("打印预览 - 标准送货单"));

        dialogs::testing::queueFileName(dir.filePath(QStringLiteral("nothing.rmf")));
        trigger("acLoad");
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("不存在")));
        QVERIFY(report->findObject(QStringLiteral("ReportTitle"))); // kept
    }

    void pageSetupChangesPaper() {
        // The page setup dialog is modal, so its handling is queued to run inside the dialog's own
        // event loop. A QVERIFY failure here returns from the lambda only.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(d && d->objectName() == QStringLiteral("dlgPageSetup"));
            d->findChild<QComboBox*>(QStringLiteral("cbPaper"))->setCurrentIndex(0); // A4
            d->accept();
        });
        trigger("acPageSetup");
        // After A4 is chosen, the page is 210 by 297 and the report takes a single page.
        QCOMPARE(report->page().width, 210.0);
        QCOMPARE(report->page().height, 297.0);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbPages"))->text().trimmed(),
                 QStringLiteral("共 1 页"));
    }

    void printsOrSaysThereIsNoPrinter() {
        // Only a machine without a default printer can exercise this path.
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a printer");
        trigger("acPrint");
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("没有安装打印机")));
        QVERIFY(w->isVisible());
        // Exit hides the window and leaves it with the Rejected result.
        trigger("acExit");
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }
};

// QTEST_MAIN supplies main with a QApplication. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(tst_ReportPreview)
#include "tst_ReportPreview.moc"
