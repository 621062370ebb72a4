/*
 * Exercises the export paths of a prepared note report: HTML, page pictures as JPEG or BMP, CSV,
 * Excel, and the message shown when a file cannot be written. initTestCase opens the shared
 * NoteReportData once and plants a note text that needs quoting and escaping. init then builds a
 * fresh report for every test and adds a chart to its summary band, so objects added by one test
 * never reach the next. Each test writes into the data directory and reads the file back with a
 * reader independent of the exporter: QXmlStreamReader, parseCsv, image decoders or
 * xlsxFormattedRows. Dialogs run in test mode, so their texts are recorded for checking.
 */
#include "NoteReportData.h"
#include "common/Xlsx.h"
#include "image/Jpeg.h"
#include "mkdb/Schema.h"
#include "report/Export.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>

using namespace report;

namespace {

// Returns an empty array when the file cannot be opened, so a missing export shows up as failed
// content checks.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// RFC 4180 fields: quoted fields may hold commas, quotes (doubled) and line ends.
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote, and i skips the second one.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote in an unquoted field only switches mode; text already collected stays in the
            // field.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            // Skips the LF of the CRLF pair.
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace

class tst_ReportExport : public QObject {
    Q_OBJECT
    NoteReportData data;
    std::unique_ptr<Report> report;

    // Every export lands in the data's directory, e.g. path("note.csv").
    QString path(const QString& name) { return data.dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        // Test mode records dialog texts instead of showing them; unwritableFile reads them back.
        dialogs::testing::enable();
        data.open();
        // A note text that CSV has to quote and HTML to escape.
        data.conn.execute(
            QStringLiteral("update tselloutsub set fnotes = 'a,\"b\" <c&d>' where fcode = 'P001'"));
        // Requery so the detail data set shows the changed note before any report is built from
        // it.
        data.detail.requery();
    }

    void init() {
        dialogs::testing::clear();
        // Replacing the unique_ptr frees the previous test's report together with the objects that
        // test added.
        report = data.noteReport();
        QVERIFY(!report->isEmpty());
        // A chart under the totals, drawn into HTML as a picture.
        Band* summary = report->findBand(BandKind::ReportSummary);
        // The chart spans top 13 mm plus height 26 mm, ending at 39 mm, inside the 40 mm band.
        summary->height = 40;
        Object& chart = summary->addObject(ObjectKind::Chart, {0, 13, 80, 26}, QStringLiteral("金额"));
        chart.chart.dataSet = QStringLiteral("Rpt_Detail");
        chart.chart.valueField = QStringLiteral("fMoney");
    }

    // The HTML is well-formed: every page a div, every line of the note as text,
    // the chart an embedded PNG picture.
    void htmlParses() {
        const QString file = path(QStringLiteral("note.html"));
        QVERIFY(report->exportHtml(file));
        // Parsing as XML only succeeds on well-formed markup, so the planted note must come out
        // with <, > and & escaped.
        QXmlStreamReader xml(readAll(file));
        int pages = 0, pictures = 0;
        QString text;
        while (!xml.atEnd()) {
            xml.readNext();
            // Each text node is followed by a newline so text from neighbouring elements cannot
            // run together into a false match.
            if (xml.isCharacters()) text += xml.text().toString() + QLatin1Char('\n');
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("div") &&
                xml.attributes().value(QLatin1String("class")) == QLatin1String("page"))
                ++pages;
            if (xml.name() == QLatin1String("img")) {
                const QString src = xml.attributes().value(QLatin1String("src")).toString();
                QVERIFY(src.startsWith(QLatin1String("data:image/png;base64,")));
                // 22 is the length of the "data:image/png;base64," prefix; the rest is decoded and
                // must load as a PNG.
                const QImage img = QImage::fromData(QByteArray::fromBase64(src.mid(22).toLatin1()), "PNG");
                QVERIFY(!img.isNull());
                ++pictures;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(pages, report->pageCount());
        QCOMPARE(pictures, pages + 1); // the logo on every page, the chart once
        QVERIFY(text.contains(QStringLiteral("SH202401-0001")));
        QVERIFY(text.contains(QStringLiteral("a,\"b\" <c&d>")));
        QVERIFY(text.contains(QStringLiteral("叁仟肆佰零捌元陆角")));
        // Names run from 货品01 to 货品23, with the number padded to two digits with '0'.
        for (int line = 1; line <= 23; ++line)
            QVERIFY(text.contains(QStringLiteral("货品%1").arg(line, 2, 10, QLatin1Char('0'))));
    }

    // One picture a page at 150 dpi, each decoded by its own reader.
    void picturesDecode_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("JPEG") << QStringLiteral("jpg");
        QTest::newRow("BMP") << QStringLiteral("bmp");
    }
    void picturesDecode() {
        QFETCH(QString, suffix);
        const QString file = path(QStringLiteral("page.") + suffix);
        // The suffix picks the exporter; every other suffix goes to BMP.
        const bool ok = suffix == QLatin1String("jpg") ? report->exportJpeg(file) : report->exportBmp(file);
        QVERIFY(ok);
        // Expected pixel size of the 241 mm by 140 mm page at 150 dpi: 241 × 150 / 25.4 = 1423.2
        // rounds to 1423, and 140 × 150 / 25.4 = 826.8 rounds to 827.
        const QSize size(int(std::lround(241 * 150 / 25.4)), int(std::lround(140 * 150 / 25.4)));
        for (int page = 0; page < report->pageCount(); ++page) {
            const QString name = pageFileName(file, page);
            // The first page keeps the given name, and later pages get a 1-based suffix, so page
            // index 1 of page.jpg is page_2.jpg.
            QCOMPARE(name, page == 0 ? file : path(QStringLiteral("page_%1.").arg(page + 1) + suffix));
            const QByteArray bytes = readAll(name);
            const QImage img =
                suffix == QLatin1String("jpg") ? image::decodeJpeg(bytes) : QImage::fromData(bytes, "BMP");
            QVERIFY2(!img.isNull(), qPrintable(name));
            QCOMPARE(img.size(), size);
            // The page is white with black print on it.
            int dark = 0;
            // Only every third pixel in each direction is sampled; more than 100 dark samples show
            // that print is present.
            for (int y = 0; y < img.height(); y += 3)
                for (int x = 0; x < img.width(); x += 3)
                    dark += qGray(img.pixel(x, y)) < 100;
            QVERIFY(dark > 100);
            // Pixel (2, 2) lies in the page margin, so it must be pure white.
            QCOMPARE(qGray(img.pixel(2, 2)), 255);
        }
        // No file may exist for the index one past the last page, so the exporter wrote nothing
        // extra.
        QVERIFY(!QFile::exists(pageFileName(file, report->pageCount())));
    }

    // Each note line is one CSV row holding that line's values as printed, in
    // order; the column header comes once, page footers never.
    void csvRowsEqualData() {
        const QString file = path(QStringLiteral("note.csv"));
        QVERIFY(report->exportCsv(file));
        const QByteArray bytes = readAll(file);
        // The file must start with the UTF-8 byte order mark, which is cut off before decoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = parseCsv(QString::fromUtf8(bytes.mid(3)));
        int headers = 0;
        QList<QStringList> lines; // the non-empty fields of the rows of note lines
        const QRegularExpression code(QStringLiteral("^P\\d{3}$"));
        const QString footer = QStringLiteral("共%1页").arg(report->pageCount());
        for (const QStringList& row : rows) {
            // The header row is recognised by its unit-price column title.
            if (row.contains(QStringLiteral("单价"))) ++headers;
            // Fields are joined so the footer text is found even when it spans several cells.
            QVERIFY(!row.join(QString()).contains(footer));
            QStringList filled = row;
            // Empty fields are dropped so blank spacer columns do not affect the comparison.
            filled.removeAll(QString());
            // A row counts as a note line when one of its fields is a product code such as P001.
            if (!filled.filter(code).isEmpty()) lines << filled;
        }
        QCOMPARE(headers, 1);
        QCOMPARE(lines.size(), data.detail.recordCount());
        for (int i = 0; i < lines.size(); ++i) {
            auto v = [&](const char* f) { return data.detail.valueAt(i, QString::fromLatin1(f)); };
            // Expected values in printed order: line number from 1, then code, name, spec and
            // units, quantity with 2 decimals, unit price with 4, amount with 2, and the note.
            QStringList expected{QString::number(i + 1),
                                 v("fcode").toString(),
                                 v("FNAME").toString(),
                                 v("FSPEC").toString(),
                                 v("FUNITS").toString(),
                                 QString::number(v("fQty").toDouble(), 'f', 2),
                                 QString::number(v("fUnitPrice").toDouble(), 'f', 4),
                                 QString::number(v("fMoney").toDouble(), 'f', 2),
                                 v("fnotes").toString()};
            // Blanks are removed here as well, matching how the rows were filtered.
            expected.removeAll(QString());
            QCOMPARE(lines[i], expected);
        }
        // The first line carries the planted note, which must come back whole after CSV quoting of
        // its comma and quotes.
        QCOMPARE(lines[0].last(), QStringLiteral("a,\"b\" <c&d>"));
    }

    // Excel gets the values as the preview prints them: numbers keep the format of
    // their reference, memo or field, and dates are dates.
    void excelKeepsDisplayFormats() {
        db::Field* price = data.detail.fieldByName(QStringLiteral("fUnitPrice"));
        // The memo bound directly to this field below should take this field-level format.
        price->displayFormat = QStringLiteral("0.000");
        Band* summary = report->findBand(BandKind::ReportSummary);
        // top holds the old height, so the four memos sit in the new 8 mm strip below the chart.
        const double top = summary->height;
        summary->height += 8;
        auto memo = [&](double left, const char* text, const char* format) {
            Object& o = summary->addObject(ObjectKind::Memo, {left, top, 30, 6}, QString::fromLatin1(text));
            o.format = QString::fromLatin1(format);
        };
        memo(0, "[rpt_master.fDate]", "");
        memo(40, "[rpt_master.fDate]", "yyyy-MM-dd HH:mm");
        memo(80, "[SUM(Rpt_Detail.fQty)]", "#,##0.000");
        memo(120, "[Rpt_Detail.fUnitPrice]", "");
        const QString file = path(QStringLiteral("note.xlsx"));
        const bool written = report->exportExcel(file);
        // The format is cleared before QVERIFY so that a failed export cannot leave it on the
        // shared data set for later tests.
        price->displayFormat.clear();
        QVERIFY(written);
        const QList<QList<XlsxCell>> rows = xlsxFormattedRows(file);
        // Returns the first row holding a cell with exactly this text, or an empty list.
        auto rowWith = [&](const QString& text) {
            for (const QList<XlsxCell>& r : rows)
                for (const XlsxCell& c : r)
                    if (c.text == text) return r;
            return QList<XlsxCell>();
        };
        auto numbers = [](QList<XlsxCell> r) {
            // Numeric cells have text starting with '#'; all other cells are removed, so only
            // numbers and their formats are compared.
            r.removeIf([](const XlsxCell& c) { return !c.text.startsWith(QLatin1Char('#')); });
            return r;
        };
        // Line 7: quantity 7, unit price 12.35, amount 86.45; the line number as counted.
        QCOMPARE(numbers(rowWith(QStringLiteral("P007"))),
                 (QList<XlsxCell>{{"#7", ""}, {"#7", "0.00"}, {"#12.35", "0.0000"}, {"#86.45", "0.00"}}));
        // 15 January 2024 is day 45306 of the spreadsheet's calendar.
        QList<XlsxCell> last = numbers(rows.last());
        // A date memo without a format gets yyyy-mm-dd, and a given format is written in lower
        // case. The quantity sum 1 + 2 + … + 23 = 276 keeps its memo's format, and the unformatted
        // price memo takes the field's 0.000.
        QCOMPARE(last, (QList<XlsxCell>{{"#45306", "yyyy-mm-dd"},
                                        {"#45306", "yyyy-mm-dd hh:mm"},
                                        {"#276", "#,##0.000"},
                                        {"#12.35", "0.000"}}));
    }

    // A file that cannot be written says so.
    void unwritableFile_data() {
        QTest::addColumn<int>("format");
        for (int f = 0; f < 4; ++f)
            QTest::newRow(std::array{"html", "csv", "jpeg", "bmp"}[size_t(f)]) << f;
    }
    void unwritableFile() {
        QFETCH(int, format);
        // The folder does not exist, so the file cannot be opened for writing.
        const QString file = path(QStringLiteral("missing-folder/out.x"));
        // Member pointers to the four exporters, indexed by the format column.
        bool (Report::*write[])(const QString&, QWidget*) = {&Report::exportHtml, &Report::exportCsv,
                                                             &Report::exportJpeg, &Report::exportBmp};
        QVERIFY(!((*report).*write[format])(file, nullptr));
        // The failure must be reported through a dialog, which is captured in test mode.
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("无法写入文件")));
    }
};

QTEST_MAIN(tst_ReportExport)
#include "tst_ReportExport.moc"
