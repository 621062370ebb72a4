/*
 * Exercises the report engine end to end: loading templates, laying bands out into pages, drawing
 * and exporting them to PDF, saving to bytes, files, streams and blobs, reporting damaged
 * templates through a dialog, the upper-case money text, the barcode encoders and printing. All
 * tests share one NoteReportData opened in initTestCase; bind() attaches its three data sets to
 * each report under the names the templates use. PDF output is read back through pdfPages and
 * pdfText, and dialogs::testing records each message shown, so tests can count and read them after
 * clear() in init().
 */
#include "NoteReportData.h"
#include "common/Pdf.h"
#include "common/TestDb.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "mkdb/Schema.h"
#include "report/Barcode.h"
#include "report/ChineseMoney.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QBuffer>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

const QString kLogo = QStringLiteral(TEST_FIXTURES_DIR "/report_logo.jpg");

// What the delivery-note windows do before printing: the company name into
// COMPANY (widened and raised when small) and the logo into Picture1.
void fillCompany(Report& r, db::DataSet& company, const QString& logo) {
    // The hook captures r and company by reference, so both must outlive every print of r; the
    // logo path is copied. It is raised per object but looks COMPANY and Picture1 up by name each
    // time rather than using its argument. Small sizes, in the units width() and height() return,
    // are replaced: a width under 150 becomes 350 and a height under 20 becomes 28.
    r.onBeforePrint = [&r, &company, logo](Object&) {
        if (Object* o = r.findObject(QStringLiteral("COMPANY"))) {
            o->setText(company.fieldByName(QStringLiteral("FCOMPANYNAME"))->asString().trimmed());
            if (o->width() < 150) o->setWidth(350);
            if (o->height() < 20) o->setHeight(28);
        }
        // Picture1 gets the logo only when the file exists; otherwise loadPicture is not called.
        if (Object* p = r.findObject(QStringLiteral("Picture1")); p && QFile::exists(logo))
            p->loadPicture(logo);
    };
}

// A template with every kind of object and most settings, built in code.
void buildSample(Report& r) {
    // A 241 by 140 mm page with margins of 8, 6, 8 and 6 mm.
    r.page() = PageSetup{241, 140, 8, 6, 8, 6};
    Band& head = r.addBand(BandKind::PageHeader, 20);
    Object& m = head.addMemo({10, 2, 80, 8}, QStringLiteral("单号：[rpt_master.fNO]"), QStringLiteral("NO"));
    // Family, size and three flags. These, like every setting below, must survive the
    // byte-for-byte round trip in saveAndLoadRoundTrip.
    m.font = FontSpec{QStringLiteral("黑体"), 12, true, true, true};
    m.align = HAlign::Right;
    m.valign = VAlign::Bottom;
    m.frame = FrameLeft | FrameBottom;
    m.frameWidth = 0.5;
    m.color = QColor(QStringLiteral("#123456"));
    m.wordWrap = false;
    m.angle = 90;
    m.format = QStringLiteral("0.00");
    Object& p = head.addObject(ObjectKind::Picture, {100, 0, 20, 10}, {}, QStringLiteral("Picture1"));
    // Loads the 48 by 24 fixture logo; the round trip later checks the picture keeps that size.
    QVERIFY(p.loadPicture(kLogo));
    p.keepAspect = false;
    head.addObject(ObjectKind::Line, {0, 19, 225, 0}).direction = LineDirection::DiagonalUp;
    head.addObject(ObjectKind::Rectangle, {130, 1, 20, 10});
    Object& b = head.addObject(ObjectKind::Barcode, {155, 1, 30, 12}, QStringLiteral("[rpt_master.fNO]"));
    b.barcode = BarcodeType::QrCode;
    head.addObject(ObjectKind::CheckBox, {190, 1, 5, 5}, QStringLiteral("1"));
    Band& group = r.addBand(BandKind::GroupHeader, 6);
    // Groups the detail lines by their FSPEC value.
    group.condition = QStringLiteral("[Rpt_Detail.FSPEC]");
    Band& data = r.addBand(BandKind::MasterData, 6);
    data.addMemo({0, 0, 50, 6}, QStringLiteral("[Rpt_Detail.FNAME]")).stretch = true;
    Band& sum = r.addBand(BandKind::ReportSummary, 8);
    sum.addObject(ObjectKind::Money, {0, 0, 100, 6}, QStringLiteral("[SUM(Rpt_Detail.fMoney)]"));
}

} // namespace

// These references alias members of data, so tests use the fixture's directory, connection and
// company data set by short names.
class tst_ReportEngine : public QObject {
    Q_OBJECT
    NoteReportData data;
    QTemporaryDir& dir = data.dir;
    db::Connection& conn = data.conn;
    db::DataSet& company = data.company;

    void bind(Report& r) { data.bind(r); }

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        data.open();
        // Stops the run at once when the pdftotext program cannot be found on the path.
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
    }

    void init() { dialogs::testing::clear(); }

    // The shipped delivery-note template over a note of 23 lines: 12 lines a page,
    // header and footer on every page; the totals, with the upper-case amount, do
    // not fit under the last 11 lines and start a third page.
    void defaultNoteToPdf() {
        Report r;
        QVERIFY(r.loadFromBytes(schema::defaultNoteTemplate()));
        QVERIFY(r.findObject(QStringLiteral("COMPANY")));
        QVERIFY(r.findObject(QStringLiteral("Picture1")));
        bind(r);
        // fillCompany fills in the company name and the logo through the before-print hook.
        fillCompany(r, company, kLogo);
        const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
        QVERIFY(r.exportPdf(pdf));
        // With REPORT_TEST_KEEP set, the PDF is copied out of the temporary directory, which goes
        // away with the fixture.
        if (qEnvironmentVariableIsSet("REPORT_TEST_KEEP")) QFile::copy(pdf, QStringLiteral("/tmp/note.pdf"));
        QCOMPARE(r.pageCount(), 3);
        QCOMPARE(pdfPages(pdf), 3);
        // Every page repeats the header and footer texts. The line check works out which lines
        // each page holds: page 1 has 1 to 12, page 2 has 13 to 23, and page 3 none, since 25 to
        // 36 are out of range.
        for (int page = 1; page <= 3; ++page) {
            const QString text = pdfText(pdf, page);
            QVERIFY2(text.contains(QStringLiteral("朗桥测试商贸有限公司")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("SH202401-0001")));
            QVERIFY(text.contains(QStringLiteral("华东五金")));
            QVERIFY(text.contains(QStringLiteral("2024-01-15")));
            QVERIFY(text.contains(QStringLiteral("制单人：张三")));
            QVERIFY(text.contains(QStringLiteral("第%1页 共3页").arg(page)));
            QCOMPARE(text.contains(QStringLiteral("单价")), page < 3); // column headers go with lines
            for (int line = 1; line <= 23; ++line)
                QCOMPARE(text.contains(QStringLiteral("货品%1").arg(line, 2, 10, QLatin1Char('0'))),
                         line > (page - 1) * 12 && line <= page * 12);
        }
        const QString first = pdfText(pdf, 1);
        // The first line reads quantity 1.00, unit price 12.3500 and amount 12.35 in that order.
        QVERIFY(first.contains(
            QRegularExpression(QStringLiteral("货品01\\s.*箱\\s+1\\.00\\s+12\\.3500\\s+12\\.35"))));
        const QString last = pdfText(pdf, 3);
        // 3408.60 written out in upper-case money text.
        QVERIFY(last.contains(QStringLiteral("叁仟肆佰零捌元陆角")));
        QVERIFY(last.contains(QStringLiteral("276.00")));
        QVERIFY(last.contains(QStringLiteral("3408.60")));
        QVERIFY(last.contains(QStringLiteral("备注：货到付款")));
        QVERIFY(!first.contains(QStringLiteral("3408.60")));

        // The logo is drawn: the left of Picture1 red, its right blue.
        QImage page(241 * 4, 140 * 4, QImage::Format_RGB32);
        page.fill(Qt::white);
        page.setDotsPerMeterX(4000);
        page.setDotsPerMeterY(4000);
        {
            QPainter painter(&page);
            r.renderPage(0, painter, 4);
        }
        // The left sample sits at x = (8 + 5) × 4 = 52, y = (6 + 7) × 4 = 52, and the right one at
        // x = (8 + 17) × 4 = 100. The test expects both points inside Picture1.
        const QColor left = page.pixelColor(int((8 + 5) * 4), int((6 + 7) * 4));
        const QColor right = page.pixelColor(int((8 + 17) * 4), int((6 + 7) * 4));
        QVERIFY2(left.red() > 150 && left.blue() < 80, qPrintable(left.name()));
        QVERIFY2(right.blue() > 150 && right.red() < 80, qPrintable(right.name()));
    }

    // A layout built in code: groups with their sums, page subtotals, counts,
    // display formats and a header from a data set that is not the main one.
    void layoutBuiltInCode() {
        Report r;
        bind(r);
        r.page() = PageSetup{148, 105, 5, 5, 5, 5}; // 95 mm of height
        Band& head = r.addBand(BandKind::PageHeader, 15);
        // A date takes a display format after the colon; the expected text shows both formats
        // giving 2024年01月15日 and 2024-01-15. "[[" writes a literal bracket, so "[[备注]" prints as
        // "[备注]".
        head.addMemo({0, 0, 138, 7}, QStringLiteral("[rpt_master.fNO] [rpt_master.fDate:yyyy年MM月dd日] "
                                                    "[rpt_master.fDate:yyyy-mm-dd] [[备注]"));
        r.addBand(BandKind::ColumnHeader, 6).addMemo({0, 0, 138, 6}, QStringLiteral("行 名称 金额"));
        Band& gh = r.addBand(BandKind::GroupHeader, 6);
        gh.condition = QStringLiteral("[Rpt_Detail.FSPEC]");
        // [COUNT()] in a group header counts the group's rows: 10 for group A and 13 for group B.
        gh.addMemo({0, 0, 138, 6}, QStringLiteral("组[Rpt_Detail.FSPEC]共[COUNT()]行"));
        Band& data = r.addBand(BandKind::MasterData, 6);
        // [LINE] numbers the detail rows across group breaks, as #11 after group B's header and
        // #23 at the end show.
        data.addMemo({0, 0, 138, 6}, QStringLiteral("#[LINE] [Rpt_Detail.FNAME] [Rpt_Detail.fMoney:0.00]"));
        r.addBand(BandKind::GroupFooter, 6)
            .addMemo({0, 0, 138, 6}, QStringLiteral("组计[SUM(Rpt_Detail.fMoney):#,##0.00]"));
        r.addBand(BandKind::ReportSummary, 6)
            .addMemo({0, 0, 138, 6}, QStringLiteral("总计[SUM(Rpt_Detail.fMoney):#,##0.00] 行数[COUNT()]"));
        // The page footer sums only the rows of its own page and adds [PAGE]/[PAGES] after it.
        r.addBand(BandKind::PageFooter, 8)
            .addMemo({0, 0, 138, 8}, QStringLiteral("小计[SUM(Rpt_Detail.fMoney):0.00] [PAGE]/[PAGES]"));
        // Lays the bands out into pages; 23 rows with headers, group bands and footers in 95 mm of
        // height need at least three pages.
        r.prepare();
        QVERIFY(r.pageCount() >= 3);

        QStringList all;
        double subtotals = 0;
        // Captures the amount of each detail row so the test can add up each page itself.
        const QRegularExpression lineRe(QStringLiteral("^#(\\d+) 货品\\d+ ([\\d.]+)$"));
        for (int p = 0; p < r.pageCount(); ++p) {
            const QStringList texts = r.pageTexts(p);
            all += texts;
            QCOMPARE(texts.first(), QStringLiteral("SH202401-0001 2024年01月15日 2024-01-15 [备注]"));
            double onPage = 0;
            for (const QString& t : texts)
                if (const auto m = lineRe.match(t); m.hasMatch()) onPage += m.captured(2).toDouble();
            // The page footer is the last text of each page. Its subtotal must equal the sum of
            // that page's rows to two decimals, and all subtotals together must equal the grand
            // total 3408.60.
            const QString footer = texts.last();
            QCOMPARE(footer,
                     QStringLiteral("小计%1 %2/%3").arg(onPage, 0, 'f', 2).arg(p + 1).arg(r.pageCount()));
            subtotals += onPage;
        }
        QCOMPARE(QString::number(subtotals, 'f', 2), QStringLiteral("3408.60"));
        QVERIFY(all.contains(QStringLiteral("#1 货品01 12.35")));
        QVERIFY(all.contains(QStringLiteral("#23 货品23 284.05")));
        QVERIFY(all.contains(QStringLiteral("组A共10行")));
        QVERIFY(all.contains(QStringLiteral("组B共13行")));
        // Group A's 10 rows sum to 679.25 and group B's 13 rows to 2,729.35. The summary shows
        // their total 3,408.60 with the thousands separator of its #,##0.00 format.
        QVERIFY(all.contains(QStringLiteral("组计679.25")));
        QVERIFY(all.contains(QStringLiteral("组计2,729.35")));
        QVERIFY(all.contains(QStringLiteral("总计3,408.60 行数23")));
        // Between the rows (page headers and footers aside): group A's footer right
        // after line 10, then group B's header, then line 11.
        QStringList body;
        // Drops page headers (starting SH2024), page footers (小计) and column headers (行 ), so only
        // group and detail texts remain in their order.
        for (const QString& t : all)
            if (!t.startsWith(QStringLiteral("SH2024")) && !t.startsWith(QStringLiteral("小计")) &&
                !t.startsWith(QStringLiteral("行 ")))
                body << t;
        const int a = int(body.indexOf(QStringLiteral("组计679.25")));
        // Around group A's footer the texts run: A's last row, A's footer, B's header, then B's
        // first row.
        QCOMPARE(body.mid(a - 1, 4),
                 QStringList({QStringLiteral("#10 货品10 123.50"), QStringLiteral("组计679.25"),
                              QStringLiteral("组B共13行"), QStringLiteral("#11 货品11 135.85")}));

        // Stretching memos make rows taller, so the same rows need more pages.
        const int before = r.pageCount();
        // The name memo is the only object of the data band. At 20 mm wide and stretching, longer
        // names wrap and make rows taller.
        Object& name = *data.objects.front();
        name.rect.setWidth(20);
        name.stretch = true;
        r.prepare();
        QVERIFY(r.pageCount() > before);
    }

    // The sample's bytes are the reference for every other form: what is loaded from bytes, a file
    // or a stream must save back to the very same bytes.
    void saveAndLoadRoundTrip() {
        Report r;
        buildSample(r);
        const QByteArray bytes = r.saveToBytes();
        // Templates are saved as JSON text carrying "version": 1, the form damagedInput edits.
        QVERIFY(bytes.contains("\"version\": 1"));

        Report copy;
        QVERIFY(copy.loadFromBytes(bytes));
        QCOMPARE(copy.saveToBytes(), bytes);
        const Object* m = copy.findObject(QStringLiteral("no")); // names without regard to case
        QVERIFY(m);
        QCOMPARE(m->font.family, QStringLiteral("黑体"));
        QCOMPARE(m->angle, 90.0);
        QCOMPARE(m->frame, FrameLeft | FrameBottom);
        QCOMPARE(m->color, QColor(QStringLiteral("#123456")));
        QCOMPARE(copy.findObject(QStringLiteral("Picture1"))->picture.size(), QSize(48, 24));
        QCOMPARE(copy.page().width, 241.0);

        // Files: a name without extension gets ".rmf"; a missing file changes nothing.
        const QString base = dir.filePath(QStringLiteral("sample"));
        // Saving to a name without an extension writes base.rmf and makes that the report's file
        // name.
        QVERIFY(r.saveToFile(base));
        QVERIFY(QFile::exists(base + QStringLiteral(".rmf")));
        QCOMPARE(r.fileName(), base + QStringLiteral(".rmf"));
        Report fromFile;
        QVERIFY(fromFile.loadFromFile(base));
        QCOMPARE(fromFile.saveToBytes(), bytes);
        // Loading a missing file fails without a dialog, keeping the content and file name loaded
        // before.
        QVERIFY(!fromFile.loadFromFile(dir.filePath(QStringLiteral("missing"))));
        QCOMPARE(fromFile.saveToBytes(), bytes);
        QCOMPARE(fromFile.fileName(), base + QStringLiteral(".rmf"));
        QVERIFY(dialogs::testing::shown().isEmpty());

        // Streams and blobs, and saving back to the blob the template came from.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QVERIFY(r.saveToStream(buffer));
        buffer.seek(0);
        Report fromStream;
        QVERIFY(fromStream.loadFromStream(buffer));
        QCOMPARE(fromStream.saveToBytes(), bytes);

        // A new row in treportfile whose fReport is never set, so its blob starts empty.
        conn.execute(
            QStringLiteral("INSERT INTO treportfile (fCode, fName, fType) VALUES ('T1', '测试', 0)"));
        db::DataSet store(&conn);
        store.setSql(QStringLiteral("select * from treportfile where fCode = 'T1'"));
        store.open();
        Report fromBlob;
        QVERIFY(!fromBlob.loadFromBlob(*store.fieldByName(QStringLiteral("fReport")))); // empty: no template
        QVERIFY(fromBlob.isEmpty());
        QVERIFY(dialogs::testing::shown().isEmpty());
        // saveToBlob writes the bytes into the row; afterwards the data set is no longer in edit
        // mode.
        r.saveToBlob(*store.fieldByName(QStringLiteral("fReport")));
        QVERIFY(!store.isEditing());
        QVERIFY(fromBlob.loadFromBlob(*store.fieldByName(QStringLiteral("fReport"))));
        fromBlob.findObject(QStringLiteral("NO"))->setText(QStringLiteral("改过"));
        // The report loaded from the blob remembers that row, so saveToSource writes the changed
        // text back to it. The requery then reads the row from the database again.
        QVERIFY(fromBlob.saveToSource());
        store.requery();
        Report check;
        QVERIFY(check.loadFromBytes(store.fieldByName(QStringLiteral("fReport"))->asBytes()));
        QCOMPARE(check.findObject(QStringLiteral("NO"))->text, QStringLiteral("改过"));
    }

    // The before-print event fills COMPANY and gives it room; a name that fits
    // leaves a wide object as it is.
    void beforePrintChangesCompany_data() {
        QTest::addColumn<QSizeF>("size"); // mm
        QTest::addColumn<int>("width");   // screen pixels afterwards
        QTest::addColumn<int>("height");
        // At 20 by 3 mm the object is about 76 by 11 pixels, under both limits in fillCompany, so
        // it grows to 350 by 28. At 120 by 10 mm, about 3.78 pixels per mm gives 454 by 38, above
        // both limits, so it is left as it is.
        QTest::newRow("small") << QSizeF(20, 3) << 350 << 28;
        QTest::newRow("large") << QSizeF(120, 10) << 454 << 38;
    }
    void beforePrintChangesCompany() {
        QFETCH(QSizeF, size);
        QFETCH(int, width);
        QFETCH(int, height);
        Report r;
        bind(r);
        Band& b = r.addBand(BandKind::PageHeader, 30);
        b.addMemo(QRectF(QPointF(0, 0), size), QStringLiteral("公司"), QStringLiteral("COMPANY")).wordWrap =
            false;
        b.addMemo({0, 20, 50, 6}, QStringLiteral("其他"));
        int raised = 0;
        fillCompany(r, company, kLogo);
        // The current hook is copied before it is replaced, so the counting wrapper calls
        // fillCompany's lambda and not itself.
        auto fill = r.onBeforePrint;
        r.onBeforePrint = [&](Object& o) {
            ++raised;
            fill(o);
        };
        const QString pdf = dir.filePath(QStringLiteral("company.pdf"));
        QVERIFY(r.exportPdf(pdf));
        // Two objects are on the page, so the hook is raised at least twice.
        QVERIFY(raised >= 2);
        const Object* o = r.findObject(QStringLiteral("COMPANY"));
        QCOMPARE(o->text, QStringLiteral("朗桥测试商贸有限公司"));
        QCOMPARE(o->width(), width);
        QCOMPARE(o->height(), height);
        QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("朗桥测试商贸有限公司")));
    }

    // Each row edits the shipped template with a plain text replace, so the search strings must
    // match the template's exact JSON layout. The expected reason is a part of the dialog text.
    // The margins row turns the first margin from 8 to 240 on a 241 mm wide page.
    void damagedInput_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        QByteArray good = schema::defaultNoteTemplate();
        QTest::newRow("not a template")
            << QByteArray("PK\x03\x04 binary junk") << QStringLiteral("不是打印模板");
        QTest::newRow("other json") << QByteArray("{\"a\": 1}") << QStringLiteral("不是打印模板");
        QTest::newRow("truncated") << good.left(good.size() / 2) << QStringLiteral("不是打印模板");
        QTest::newRow("newer version")
            << QByteArray(good).replace("\"version\": 1", "\"version\": 2") << QStringLiteral("版本（2）");
        QTest::newRow("huge paper") << QByteArray(good).replace("\"width\": 241", "\"width\": 1e300")
                                    << QStringLiteral("超出范围");
        QTest::newRow("margins eat the page")
            << QByteArray(good).replace("\"margins\": [\n            8", "\"margins\": [\n            240")
            << QStringLiteral("页边距");
        QTest::newRow("font size 0") << QByteArray(good).replace("\"size\": 16", "\"size\": 0")
                                     << QStringLiteral("超出范围");
        QTest::newRow("text of wrong type")
            << QByteArray(good).replace("\"text\": \"送 货 单\"", "\"text\": [1]")
            << QStringLiteral("文字无效");
        QTest::newRow("duplicate band")
            << QByteArray(good).replace("\"kind\": \"columnHeader\"", "\"kind\": \"pageHeader\"")
            << QStringLiteral("区域重复");
        QTest::newRow("unknown object")
            << QByteArray(good).replace("\"kind\": \"money\"", "\"kind\": \"oleObject\"")
            << QStringLiteral("未知的对象");
    }
    // The report holds the sample first, to show that a failed load leaves it empty rather than
    // unchanged. Exactly one dialog must name the reason.
    void damagedInput() {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        Report r;
        buildSample(r);
        QVERIFY(!r.loadFromBytes(data));
        QVERIFY(r.isEmpty());
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QVERIFY2(dialogs::testing::lastText().contains(QStringLiteral("无法读取打印模板")) &&
                     dialogs::testing::lastText().contains(reason),
                 qPrintable(dialogs::testing::lastText()));
        r.prepare(); // an empty report still prints one empty page
        QCOMPARE(r.pageCount(), 1);
    }

    // Mutated templates never crash the loader, and whatever loads also lays out
    // and draws.
    void fuzzLoader() {
        // The fixed seed makes the 1500 mutated templates the same on every run. Each gets 1 to 4
        // edits: a flipped bit, a cut at a random position, up to 39 bytes removed, "9999999"
        // inserted, or a slice of up to 30 bytes copied to another place.
        const QByteArray good = schema::defaultNoteTemplate();
        QRandomGenerator rng(20240115);
        QImage img(120, 70, QImage::Format_RGB32);
        int loaded = 0;
        for (int i = 0; i < 1500; ++i) {
            QByteArray data = good;
            const int edits = 1 + int(rng.bounded(4));
            for (int e = 0; e < edits && !data.isEmpty(); ++e) {
                const int at = int(rng.bounded(data.size()));
                switch (rng.bounded(5)) {
                case 0:
                    data[at] = char(data[at] ^ (1 << rng.bounded(8)));
                    break;
                case 1:
                    data.truncate(at);
                    break;
                case 2:
                    data.remove(at, int(rng.bounded(40)));
                    break;
                case 3:
                    data.insert(at, "9999999");
                    break;
                default:
                    data.insert(at, data.mid(int(rng.bounded(data.size())), 30));
                }
            }
            Report r;
            bind(r);
            // A template that loads is laid out and its last page drawn at half scale into img, so
            // the mutations also reach the layout and drawing code.
            if (r.loadFromBytes(data)) {
                ++loaded;
                r.prepare();
                QVERIFY(r.pageCount() >= 1);
                QPainter painter(&img);
                r.renderPage(r.pageCount() - 1, painter, 0.5);
            }
        }
        QVERIFY(loaded > 10); // the mutations also reach the layout code
        // Each failed load is expected to show a dialog; the assertion allows up to 50 failures
        // without one.
        QVERIFY(dialogs::testing::shown().size() >= 1500 - loaded - 50);
    }

    // A run of zeros inside the number reads as one 零 before the next digit, as in 10.05 and
    // 1005.07, and none is written at the end of a group, as in 101000. Amounts round to the fen,
    // so 2.005 gives 2.01. A negative amount gets 负 unless it rounds to zero, as -0.001 does. 1e12
    // and NaN give an empty string.
    void chineseMoney_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << QStringLiteral("零元整");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("伍分");
        QTest::newRow("0.5") << 0.5 << QStringLiteral("伍角");
        QTest::newRow("10.20") << 10.20 << QStringLiteral("壹拾元贰角");
        QTest::newRow("10.05") << 10.05 << QStringLiteral("壹拾元零伍分");
        QTest::newRow("123.45") << 123.45 << QStringLiteral("壹佰贰拾叁元肆角伍分");
        QTest::newRow("1005.07") << 1005.07 << QStringLiteral("壹仟零伍元零柒分");
        QTest::newRow("101000") << 101000.0 << QStringLiteral("壹拾万壹仟元整");
        QTest::newRow("1000100") << 1000100.0 << QStringLiteral("壹佰万零壹佰元整");
        QTest::newRow("100000001.00") << 100000001.00 << QStringLiteral("壹亿零壹元整");
        QTest::newRow("1234567890.12")
            << 1234567890.12 << QStringLiteral("壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元壹角贰分");
        QTest::newRow("rounded to the fen") << 2.005 << QStringLiteral("贰元零壹分");
        QTest::newRow("negative") << -123.45 << QStringLiteral("负壹佰贰拾叁元肆角伍分");
        QTest::newRow("negative below a fen") << -0.001 << QStringLiteral("零元整");
        QTest::newRow("out of range") << 1e12 << QString();
        QTest::newRow("not a number") << std::nan("") << QString();
    }
    void chineseMoney() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(report::chineseMoney(amount), text);
    }

    void barcodes() {
        // Code 128 B of "ABC": start, three values, check value 1, stop.
        const std::vector<bool> bars = code128Modules(QStringLiteral("ABC"));
        // Each symbol is 11 modules and the stop 13, so five symbols give 68. The check value is
        // (104 + 33×1 + 34×2 + 35×3) mod 103 = 310 mod 103 = 1, with start B as 104 and A, B, C as
        // 33, 34, 35.
        QCOMPARE(int(bars.size()), 5 * 11 + 13);
        const std::vector<bool> check = code128Modules(QStringLiteral("!")); // value 1 alone
        // The check symbol sits just before the 13-module stop. It must match the second symbol of
        // "!", whose value is 1.
        QCOMPARE(std::vector<bool>(bars.end() - 24, bars.end() - 13),
                 std::vector<bool>(check.begin() + 11, check.begin() + 22));
        QCOMPARE(int(code128Modules(QStringLiteral("123456")).size()), 5 * 11 + 13); // code set C: 3 values
        // Characters outside Code 128 give no modules at all.
        QVERIFY(code128Modules(QStringLiteral("货品")).empty());
        const QrMatrix qr = qrEncode(QStringLiteral("送货单 SH202401-0001"));
        // A QR symbol of version v is 4v + 17 modules wide, so the size is at least 21 and size −
        // 17 divides by 4.
        QVERIFY(qr.size >= 21 && (qr.size - 17) % 4 == 0);
        QCOMPARE(int(qr.modules.size()), qr.size * qr.size);
        QVERIFY(qr.modules[0]); // finder pattern corner
    }

    // Printing without a dialog: on a printer given by the caller (a PDF file
    // here), or on the default printer, which a machine without one lacks.
    void printing() {
        Report r;
        bind(r);
        r.addBand(BandKind::MasterData, 6).addMemo({0, 0, 100, 6}, QStringLiteral("[Rpt_Detail.FNAME]"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(pdf);
        // Printing onto a given QPrinter writes its PDF file; the last detail line must appear on
        // page 1.
        QVERIFY(r.print(printer));
        QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("货品23")));
        // The failure path needs a machine without a default printer; on any other machine the
        // rest is skipped.
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a printer");
        // Without a parent widget and without a printer, print fails and its dialog says no
        // printer is installed.
        QVERIFY(!r.print(static_cast<QWidget*>(nullptr)));
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("没有安装打印机")));
    }
};

QTEST_MAIN(tst_ReportEngine)
#include "tst_ReportEngine.moc"
