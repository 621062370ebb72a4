/*
 * Tests printing delivery notes. Each test either opens the note window on a note or builds note
 * datasets directly, queues answers for the recorded dialogs, and triggers print, preview or
 * design. It then checks the printed PDF text, the messages shown and the print state stored for
 * the note. init fixes the clock on 15 March 2024 and builds a fresh PrintingFixture. cleanup
 * undoes this in reverse: it deletes the window, clears the price right, drops the fixture and
 * releases the clock. Preview and designer windows are handed to handlers set with
 * testing::setPreviewHandler and testing::setDesignHandler, which act on them from inside the
 * test.
 */
#include "PrintingTest.h"
#include "clock/Clock.h"
#include "data/MainDataModule.h"
#include "documents/NotePrinting.h"
#include "documents/NoteTest.h"
#include "documents/Templates.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace report;

// Lets dialogs::Button be a QTest data column, so refusals can fetch the answer to queue with
// QFETCH.
Q_DECLARE_METATYPE(dialogs::Button)

namespace {

// Image copied into the program folder by the logo tests; TEST_FIXTURES_DIR is joined to the file
// name by literal concatenation.
const QString kLogo = QStringLiteral(TEST_FIXTURES_DIR "/report_logo.jpg");

// A4 upright with 8 mm lines: 40 lines take two pages, each with the sum of its
// own lines at its foot; the totals in figures and words after the last line.
QByteArray pagedTemplate() {
    Report r;
    // Width and height in mm with 10 mm margins. Taking 10 mm from the top and bottom leaves 277
    // mm; the 10 mm header and 8 mm footer leave 259 mm, room for at most 32 lines of 8 mm, so 40
    // lines need a second page.
    r.page() = PageSetup{210, 297, 10, 10, 10, 10};
    // The page header carries the note number onto every page, which fortyLinesOverTwoPages looks
    // for on both pages.
    r.addBand(BandKind::PageHeader, 10).addMemo({0, 0, 190, 8}, QStringLiteral("单号：[rpt_master.fNO]"));
    r.addBand(BandKind::MasterData, 8)
        .addMemo({0, 0, 190, 8}, QStringLiteral("[LINE] [Rpt_Detail.FNAME] [Rpt_Detail.fMoney:0.00]"));
    Band& sum = r.addBand(BandKind::ReportSummary, 16);
    // The grand total in figures appears once, in the summary after the last line.
    sum.addMemo({0, 0, 190, 8}, QStringLiteral("合计：[SUM(Rpt_Detail.fMoney):0.00]"));
    // The Money object renders the same sum as an amount in words, checked on page two only.
    sum.addObject(ObjectKind::Money, {0, 8, 190, 8}, QStringLiteral("[SUM(Rpt_Detail.fMoney)]"));
    // This SUM sits in the page footer, so the test compares it with the amounts it parsed from
    // that page alone.
    r.addBand(BandKind::PageFooter, 8)
        .addMemo({0, 0, 190, 8}, QStringLiteral("本页小计：[SUM(Rpt_Detail.fMoney):0.00]"));
    // The serialized report is what addTemplate stores as a template row.
    return r.saveToBytes();
}

} // namespace

class tst_NotePrinting : public QObject {
    Q_OBJECT
    std::unique_ptr<PrintingFixture> f;
    // Held as a QPointer, so cleanup's delete is a no-op when no window was made or it is already
    // gone.
    QPointer<TfrmCustomerOut> w;

    // The delivery-note window at the note of that internal id; the clock stands on
    // the notes' day, so the window loads them.
    void form(int fid) {
        w = new TfrmCustomerOut;
        w->show();
        QVERIFY(showNote(w, fid));
        // Drops the messages recorded while opening, so each test sees only those raised by its
        // own action.
        dialogs::testing::clear();
    }

private Q_SLOTS:
    // Puts dialogs into test mode: messages are recorded and answered from the queue filled by
    // queueAnswer.
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        // Fixed now for the note dates; cleanup passes a null QDateTime to release it.
        sysclock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        f = std::make_unique<PrintingFixture>();
    }
    void cleanup() {
        delete w;
        // PriceRightFlag is a global set by lockedPricesStayHidden; clearing it stops it reaching
        // the next test.
        PriceRightFlag.clear();
        f.reset();
        sysclock::setFixedNow(QDateTime());
    }

    // "打印" with the shipped default template prints the note's number, customer,
    // every line, the total and the amount in words, and marks the note printed.
    void printsTheNote() {
        form(1);
        // Answers the confirmation question that acPrint asks before printing.
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        trigger(w, "acPrint");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您确定要打印吗!")});
        QCOMPARE(testing::printCount(), 1);
        // Only the printed note changes state; note 2 stays unprinted.
        QCOMPARE(f->state(1), QStringLiteral("已打印"));
        QCOMPARE(f->state(2), QStringLiteral("未打印"));
        // Marking the note printed posts it, so the master set leaves edit mode.
        QVERIFY(!w->QMaster->isEditing());
        QCOMPARE(w->dbtxtState->text(), QStringLiteral("已打印"));
        const QString text = pdfText(f->pdf);
        for (const char* expected :
             {"朗桥测试商贸有限公司", "SH202403-0001", "华东五金", "15.05", "壹拾伍元零伍分"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // Each line reads code, name, spec, unit, quantity, unit price to four places and amount.
        // For example 2.00 × 1.5000 = 3.00, and 3.00 + 3.50 + 8.55 gives the 15.05 total checked
        // above.
        for (const char* line : {"P001\\s+螺丝\\s+M6\\s+盒\\s+2\\.00\\s+1\\.5000\\s+3\\.00",
                                 "P002\\s+螺母\\s+M6\\s+盒\\s+10\\.00\\s+0\\.3500\\s+3\\.50",
                                 "P003\\s+垫片\\s+M8\\s+包\\s+4\\.00\\s+2\\.1375\\s+8\\.55"})
            QVERIFY2(text.contains(QRegularExpression(QString::fromUtf8(line))), line);
    }

    // Whatever stops a print leaves the note as it was and prints nothing.
    void refusals_data() {
        QTest::addColumn<QStringList>("setUp");
        QTest::addColumn<dialogs::Button>("answer");
        QTest::addColumn<QStringList>("messages"); // after the question
        QTest::addColumn<bool>("editing");         // the note afterwards
        // A default template row with no layout in fReport; later rows build on it.
        const QString noLayout = QStringLiteral("insert into treportfile (fCode, fName, fType, fisdefault) "
                                                "values ('000', '新模板', 0, 1)");
        // Cancel at the question: nothing follows the question and nothing is printed.
        QTest::newRow("cancel") << QStringList() << dialogs::Button::Cancel << QStringList() << false;
        QTest::newRow("no default") << QStringList{QStringLiteral("update treportfile set fisdefault = 0")}
                                    << dialogs::Button::Ok
                                    << QStringList{QStringLiteral("没有默认的打印模板")} << false;
        QTest::newRow("default without layout")
            << QStringList{noLayout} << dialogs::Button::Ok
            << QStringList{QStringLiteral("“新模板”没有可打印的内容")} << false;
        // Stores bytes that the template loader cannot read. This gives two messages in turn: the
        // read failure, then the empty-content message.
        QTest::newRow("damaged default")
            << QStringList{noLayout,
                           QStringLiteral("update treportfile set fReport = x'7b22666f726d6174223a' "
                                          "where fCode = '000'")}
            << dialogs::Button::Ok
            << QStringList{QStringLiteral("无法读取打印模板"), QStringLiteral("“新模板”没有可打印的内容")}
            << false;
        // The trigger aborts any change to Fstate, so posting the printed state fails and the note
        // stays in edit mode.
        QTest::newRow("refused post")
            << QStringList{QStringLiteral("create trigger refuse before update of Fstate on tsellout "
                                          "begin select raise(abort, '不许改状态'); end")}
            << dialogs::Button::Ok << QStringList{QStringLiteral("不许改状态")} << true;
    }
    void refusals() {
        QFETCH(QStringList, setUp);
        QFETCH(dialogs::Button, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, editing);
        // Each row's SQL runs before the window opens, so the window loads the changed data.
        for (const QString& sql : setUp)
            f->db().execute(sql);
        form(1);
        dialogs::testing::queueAnswer(answer);
        trigger(w, "acPrint");
        const QStringList shown = dialogs::testing::texts();
        // The question plus each expected message. Each expected message is matched with contains,
        // so the shown text may carry more around it.
        QCOMPARE(shown.size(), messages.size() + 1);
        QCOMPARE(shown.first(), QStringLiteral("您确定要打印吗!"));
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(shown[i + 1].contains(messages[i]), qPrintable(shown[i + 1]));
        QCOMPARE(testing::printCount(), 0);
        // No PDF file is written when the print is stopped.
        QVERIFY(!QFile::exists(f->pdf));
        QCOMPARE(f->state(1), QStringLiteral("未打印"));
        QCOMPARE(w->QMaster->isEditing(), editing);
    }

    // A note still being entered is saved by the print, with its number, and prints
    // with its lines.
    void printingANoteBeingEnteredSavesIt() {
        form(1);
        // Starts a new note in insert state.
        trigger(w, "acNew");
        setValue(w, "fkhmc", QStringLiteral("新客户"));
        // Quantity 3 at 2.5 gives the 7.50 amount looked for in the PDF.
        addLine(w, QStringLiteral("合页"), 3, 2.5);
        QVERIFY(w->acPrint->isEnabled());
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        trigger(w, "acPrint");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您确定要打印吗!")});
        QVERIFY(!w->QMaster->isEditing());
        // The number is assigned during the save that the print triggers.
        const QString number = value(w, "fNO").toString();
        QVERIFY(!number.isEmpty());
        const int fid = value(w, "fID").toInt();
        QCOMPARE(f->state(fid), QStringLiteral("已打印"));
        // The hand number column is filled in as well.
        QVERIFY(!f->scalar(QStringLiteral("select fHandWorkNO from tsellout where fID = :f"), {{"f", fid}})
                     .isEmpty());
        // The single line entered is stored with the note.
        QCOMPARE(f->scalar(QStringLiteral("select count(*) from tselloutsub where fID = :f"), {{"f", fid}}),
                 QStringLiteral("1"));
        const QString text = pdfText(f->pdf);
        for (const QString& expected :
             {number, QStringLiteral("新客户"), QStringLiteral("合页"), QStringLiteral("7.50")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
    }

    // Without any printer the note is not marked printed either.
    void noPrinter() {
        // With the print file cleared, output goes to the system printers; the test only runs
        // where checkPrinter finds none.
        testing::setPrintFile({});
        if (Report::checkPrinter()) QSKIP("this machine has a printer");
        form(1);
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        trigger(w, "acPrint");
        // lastText is used because the printer message comes after the confirmation question.
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("没有安装打印机")));
        QCOMPARE(f->state(1), QStringLiteral("未打印"));
    }

    // The default is the first flagged row in code order (codes compared without
    // case), also among rows of another type.
    void defaultIsSmallestFlaggedCode() {
        // Removes the fixture's default flags so only the three rows below compete.
        f->clearDefaults();
        f->addTemplate(QStringLiteral("B2"), markedTemplate(QStringLiteral("模板B2")), true);
        // The extra argument gives this row another type. Compared without case, b1 sorts before
        // B2, and a0 is not flagged, so b1 is chosen.
        f->addTemplate(QStringLiteral("b1"), markedTemplate(QStringLiteral("模板b1")), true, 1);
        f->addTemplate(QStringLiteral("a0"), markedTemplate(QStringLiteral("模板a0")), false);
        NoteSets note(2);
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        // PrintNote prints from the datasets with no window as parent and returns true once it has
        // printed.
        QVERIFY(PrintNote(note.master, note.detail, nullptr));
        const QString text = pdfText(f->pdf);
        QVERIFY2(text.contains(QStringLiteral("模板b1 SH202403-0002")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("模板B2")));
    }

    // 40 lines run over two pages; each page sums its own lines at its foot.
    void fortyLinesOverTwoPages() {
        f->clearDefaults();
        // Installs the paged template as the only default.
        f->addTemplate(QStringLiteral("P"), pagedTemplate(), true);
        form(2);
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        trigger(w, "acPrint");
        QCOMPARE(testing::printCount(), 1);
        QCOMPARE(pdfPages(f->pdf), 2);
        // Captures a line's number and its amount from lines named 型材N.
        const QRegularExpression lineRe(QStringLiteral("(\\d+) 型材\\d+ ([\\d.]+)"));
        int lines = 0;
        for (int page = 1; page <= 2; ++page) {
            const QString text = pdfText(f->pdf, page);
            QVERIFY(text.contains(QStringLiteral("单号：SH202403-0002")));
            double sum = 0;
            for (auto it = lineRe.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                // The counter runs across both pages, so every number must be one more than the
                // last seen.
                QCOMPARE(m.captured(1).toInt(), ++lines); // in order, none twice
                sum += m.captured(2).toDouble();
            }
            // The page footer must show the sum of exactly the amounts parsed from this page,
            // formatted to two places.
            QVERIFY2(text.contains(QStringLiteral("本页小计：%1").arg(sum, 0, 'f', 2)), qPrintable(text));
            // The grand total 1025.00 and its words appear only on the last page.
            QCOMPARE(text.contains(QStringLiteral("合计：1025.00")), page == 2);
            QCOMPARE(text.contains(QStringLiteral("壹仟零贰拾伍元整")), page == 2);
        }
        QCOMPARE(lines, 40);
    }

    // "预览" changes nothing, also when the operator prints from the preview.
    void previewChangesNothing() {
        form(1);
        bool shown = false;
        // Runs when the preview opens: it checks a line is present, then uses the preview's own
        // print action.
        testing::setPreviewHandler([&](PreviewWindow& w) {
            shown = true;
            QVERIFY(w.find(QStringLiteral("垫片")));
            w.findChild<QAction*>(QStringLiteral("acPrint"))->trigger();
        });
        trigger(w, "acFinish");
        QVERIFY(shown);
        // Unlike acPrint, the preview asks no question.
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(testing::printCount(), 1);
        // The print from the preview counts as one print but leaves the note's state untouched.
        QCOMPARE(f->state(1), QStringLiteral("未打印"));
        QVERIFY(!w->QMaster->isEditing());
    }

    // A locked note's prices are hidden from an operator without the price right on
    // paper, in the preview and in its exports as in the form; the lines still print.
    void lockedPricesStayHidden_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("shown");
        // Only the combination of a locked note and an empty price right hides prices.
        QTest::newRow("locked, without the right") << "" << true << false;
        QTest::newRow("unlocked, without the right") << "" << false << true;
        QTest::newRow("locked, with the right") << "A" << true << true;
    }
    void lockedPricesStayHidden() {
        QFETCH(QString, right);
        QFETCH(bool, locked);
        QFETCH(bool, shown);
        PriceRightFlag = right;
        // Locks or unlocks note 1 and sets its current money so the total has a known value.
        f->db().execute(QStringLiteral("update tsellout set flock = :l, Fcurrentmoney = 15.05 where fID = 1"),
                        {{"l", locked ? 1 : 0}});
        form(1);
        // Unit prices, one amount, the total and its words must all be present exactly when prices
        // are shown.
        const QStringList prices = {QStringLiteral("1.5000"), QStringLiteral("0.3500"),
                                    QStringLiteral("8.55"), QStringLiteral("15.05"),
                                    QStringLiteral("壹拾伍元零伍分")};
        auto check = [&](const QString& text) {
            // The line's name must appear whether prices are hidden or not.
            QVERIFY(text.contains(QStringLiteral("垫片")));
            for (const QString& price : prices)
                QVERIFY2(text.contains(price) == shown, qPrintable(price));
        };

        const QString csv = f->program->dir.filePath(QStringLiteral("preview.csv"));
        testing::setPreviewHandler([&](PreviewWindow& preview) {
            // Queues the file name the export's save dialog will return.
            dialogs::testing::queueFileName(csv);
            preview.findChild<QAction*>(QStringLiteral("acExportCsv"))->trigger();
        });
        trigger(w, "acFinish");
        QFile exported(csv);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        check(QString::fromUtf8(exported.readAll()));

        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        trigger(w, "acPrint");
        QCOMPARE(testing::printCount(), 1);
        check(pdfText(f->pdf));
        // The designer and the template windows see the note through the same binding.
        NoteReport note(DM->QCompanyInfo);
        note.BindNote(w->QMaster, w->QDetail);
        const db::DataSet* lines = note.grpt.dataSet(QString::fromLatin1(rptnames::Detail));
        QCOMPARE(lines->recordCount(), w->QDetail->recordCount());
        // Hidden prices come out as null values in the bound detail set.
        QCOMPARE(lines->valueAt(0, QStringLiteral("fUnitPrice")).isNull(), !shown);
        const db::DataSet* header = note.grpt.dataSet(QString::fromLatin1(rptnames::Master));
        // The bound master set must sit on the same note as the window.
        QCOMPARE(header->valueAt(header->recNo(), QStringLiteral("fNO")).toString(),
                 value(w, "fNO").toString());
        QCOMPARE(header->valueAt(header->recNo(), QStringLiteral("Fcurrentmoney")).isNull(), !shown);
        // The form's own grid shows the prices only where they are shown; the file keeps them.
        const db::DataSetModel* model = w->wwDGDetail->model();
        // Hiding the prices blanks the grid cell; the database sum below still holds 15.05.
        QCOMPARE(model->displayText(0, w->wwDGDetail->columnOf(QStringLiteral("fUnitPrice"))).isEmpty(),
                 !shown);
        QCOMPARE(f->scalar(QStringLiteral("select sum(fMoney) from tselloutsub where fID = 1")),
                 QStringLiteral("15.05"));
    }

    // Before printing COMPANY gets the trimmed company name and room when it is
    // small; Picture1 gets the logo file of the program folder.
    void companyAndLogo_data() {
        QTest::addColumn<QSizeF>("size"); // mm
        QTest::addColumn<QSize>("after"); // screen pixels
        // Small and narrow boxes both reach 350 px wide, while the 120 mm box keeps its 454 px.
        // The 3 mm height grows to 28 px; the 10 mm height stays at 38 px.
        QTest::newRow("small") << QSizeF(20, 3) << QSize(350, 28);
        QTest::newRow("narrow") << QSizeF(30, 10) << QSize(350, 38);
        QTest::newRow("large") << QSizeF(120, 10) << QSize(454, 38);
    }
    void companyAndLogo() {
        QFETCH(QSizeF, size);
        QFETCH(QSize, after);
        // Puts the logo under the name the company window writes, in the program folder.
        QVERIFY(QFile::copy(kLogo, AppDir + QString::fromUtf8(LogoFileName)));
        NoteSets note(1);
        NoteReport printer(DM->QCompanyInfo);
        // A bare report with only the two named objects that binding fills in.
        Band& b = printer.grpt.addBand(BandKind::PageHeader, 30);
        b.addMemo(QRectF(QPointF(0, 0), size), QStringLiteral("公司"), QStringLiteral("COMPANY"));
        b.addObject(ObjectKind::Picture, {0, 12, 20, 10}, {}, QStringLiteral("Picture1"));
        printer.BindNote(&note.master, &note.detail);
        // prepare runs the fill, after which the objects hold their final text, size and picture.
        printer.grpt.prepare();
        const Object* company = printer.grpt.findObject(QStringLiteral("COMPANY"));
        QCOMPARE(company->text, QStringLiteral("朗桥测试商贸有限公司"));
        QCOMPARE(QSize(company->width(), company->height()), after);
        QCOMPARE(printer.grpt.findObject(QStringLiteral("Picture1"))->picture.size(), QSize(48, 24));
    }

    // Only the file the company window writes is printed: a file of another
    // spelling (names differ by case here) may be one the firm has since removed.
    void logoIsTheCompanyWindowsFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("printed");
        QTest::newRow("company window's file") << QString::fromUtf8(LogoFileName) << true;
        QTest::newRow("other spelling") << QStringLiteral("LOGO.jpg") << false;
    }
    void logoIsTheCompanyWindowsFile() {
        QFETCH(QString, file);
        QFETCH(bool, printed);
        // Copies the logo under the row's file name; only the exact LogoFileName spelling is
        // picked up.
        QVERIFY(QFile::copy(kLogo, AppDir + file));
        NoteSets note(1);
        NoteReport printer(DM->QCompanyInfo);
        printer.grpt.addBand(BandKind::PageHeader, 30)
            .addObject(ObjectKind::Picture, {0, 0, 20, 10}, {}, QStringLiteral("Picture1"));
        printer.BindNote(&note.master, &note.detail);
        printer.grpt.prepare();
        QCOMPARE(!printer.grpt.findObject(QStringLiteral("Picture1"))->picture.isNull(), printed);
    }

    // File templates under report/: the preview shows the window's rows, the
    // designer saves back to the file; a missing file shows an empty preview.
    void fileTemplates() {
        // Template files live in the report folder under the program folder.
        QVERIFY(QDir(AppDir).mkpath(QStringLiteral("report")));
        Report layout;
        layout.addBand(BandKind::MasterData, 6)
            .addMemo({0, 0, 100, 6}, QStringLiteral("[rmdb_detail.FNAME]"));
        layout.addBand(BandKind::ReportSummary, 6)
            .addMemo({0, 0, 100, 6}, QStringLiteral("[rmdb_COMPANY.fCompanyName]"));
        QVERIFY(layout.saveToFile(AppDir + QStringLiteral("report/list.rmf")));
        // A template name maps to report/<name>.rmf under AppDir.
        QCOMPARE(TemplateFilePath(QStringLiteral("list")), AppDir + QStringLiteral("report/list.rmf"));
        NoteSets rows(2);
        Report grpt;
        // Binds the rows under the rmdb_ names that the layout's memos use.
        BindTemplateRows(grpt, &rows.detail);
        QStringList found;
        // Returns a preview handler that gathers every page's texts of the given report into
        // found; both are captured by reference.
        auto collect = [&found](Report& r) {
            return [&found, &r](PreviewWindow&) {
                for (int p = 0; p < r.pageCount(); ++p)
                    found += r.pageTexts(p);
            };
        };
        testing::setPreviewHandler(collect(grpt));
        PrintFromTemplate(grpt, QStringLiteral("list"), nullptr);
        // The last of NoteSets(2)'s lines, 型材40, must be among the rendered rows.
        QVERIFY(found.contains(QStringLiteral("型材40")));
        QVERIFY(found.join(QString()).contains(QStringLiteral("朗桥测试商贸有限公司")));

        testing::setDesignHandler([](DesignerWindow& w) {
            // Selects the first object of the first band, the detail name memo.
            w.select(Selection{0, 0});
            w.change(QStringLiteral("改"), 0,
                     [&] { w.selectedObject()->text = QStringLiteral("[rmdb_detail.fcode]"); });
            QVERIFY(w.save());
            w.close();
        });
        // The designer is opened with the file name including its extension and saves back to the
        // same file.
        DesignTemplate(grpt, QStringLiteral("list.rmf"), nullptr);
        Report saved;
        QVERIFY(saved.loadFromFile(AppDir + QStringLiteral("report/list.rmf")));
        QCOMPARE(saved.bands()[0]->objects[0]->text, QStringLiteral("[rmdb_detail.fcode]"));

        Report other;
        BindTemplateRows(other, &rows.detail);
        found.clear();
        dialogs::testing::clear();
        testing::setPreviewHandler(collect(other));
        // A missing file gives an empty preview and no message.
        PrintFromTemplate(other, QStringLiteral("missing"), nullptr);
        QVERIFY(found.join(QString()).isEmpty());
        QVERIFY(dialogs::testing::texts().isEmpty());
    }
};

QTEST_MAIN(tst_NotePrinting)
#include "tst_NotePrinting.moc"
