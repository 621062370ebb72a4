/*
 * Tests the crosstab, chart and rich text object kinds. It first runs the crosstab builder and
 * chart drawing on their own, then places both in prepared reports and PDF output. It also checks
 * chart values per band through Layout, saving and loading the new settings, and adding the kinds
 * in the designer. A five-row sales data set opened in initTestCase feeds the crosstab tests, and
 * the shared note data feeds the rest. richText changes a shared row and sets it back at its end.
 */
#include "NoteReportData.h"
#include "common/Pdf.h"
#include "report/Chart.h"
#include "report/Crosstab.h"
#include "report/DesignerWindow.h"
#include "report/Layout.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QUndoStack>

using namespace report;

namespace {

// Pixels of the n-th chart colour in each column of the picture.
std::vector<int> colouredPerColumn(const QImage& img, int n) {
    std::vector<int> out(size_t(img.width()), 0);
    // Alpha is masked off so that only RGB is compared; pixels in any other shade are not counted.
    const QRgb want = chartColor(n).rgb();
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            out[size_t(x)] += (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return out;
}

QImage drawn(ChartType type, const std::vector<double>& values, QSize size = {400, 300}) {
    // The canvas starts white, so only drawn pixels can carry chart colours.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    drawChart(p, QRectF(QPointF(0, 0), QSizeF(size)), type, values, {}, {}, QFont(), Qt::black, 4);
    return img;
}

} // namespace

class tst_ReportKinds : public QObject {
    Q_OBJECT
    NoteReportData data;
    // Filled from a literal select rather than a table.
    db::DataSet sales; // region x month, amounts

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        data.open();
        sales.setConnection(&data.conn);
        // 华东 appears twice under 一月 (10.5 and 1.25), so that cell sums to 11.75. Keys first appear
        // as 华东, 华南, 华北 and 一月, 二月.
        sales.setSql(QStringLiteral("select '华东' as region, '一月' as month, 10.5 as amount union all "
                                    "select '华南', '一月', 4 union all select '华东', '二月', 2 union all "
                                    "select '华东', '一月', 1.25 union all select '华北', '二月', 7"));
        sales.open();
    }

    void init() { dialogs::testing::clear(); }

    // Keys in the order they first appear; sums by row, column and in all.
    void crosstabSums_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("totals");
        QTest::addColumn<QList<QStringList>>("cells");
        // Worked sums: the 华东 row is 11.75 + 2 = 13.75, the 一月 column is 11.75 + 4 = 15.75, the 二月
        // column is 2 + 7 = 9, and the grand total is 24.75. Pairs with no rows show 0.00.
        QTest::newRow("sums") << QStringLiteral("amount") << true
                              << QList<QStringList>{{"地区", "一月", "二月", "合计"},
                                                    {"华东", "11.75", "2.00", "13.75"},
                                                    {"华南", "4.00", "0.00", "4.00"},
                                                    {"华北", "0.00", "7.00", "7.00"},
                                                    {"合计", "15.75", "9.00", "24.75"}};
        // An empty value column counts rows instead, e.g. 华东 has two 一月 rows.
        QTest::newRow("counts without totals")
            << QString() << false
            << QList<QStringList>{
                   {"地区", "一月", "二月"}, {"华东", "2", "1"}, {"华南", "1", "0"}, {"华北", "0", "1"}};
        // A value column the data set lacks gives no row or column keys, only the totals.
        QTest::newRow("unknown column")
            << QStringLiteral("nothing") << true << QList<QStringList>{{"地区", "合计"}, {"合计", "0.00"}};
    }
    void crosstabSums() {
        QFETCH(QString, value);
        QFETCH(bool, totals);
        QFETCH(QList<QStringList>, cells);
        CrosstabSpec spec{QStringLiteral("sales"), QStringLiteral("region"), QStringLiteral("month"), value,
                          totals};
        // Rows 0 to recordCount − 1 cover the whole data set.
        const CrosstabTable t = buildCrosstab(sales, 0, sales.recordCount() - 1, spec);
        // Counts print without decimals, and sums print with two.
        const QString format = value.isEmpty() ? QStringLiteral("0") : QStringLiteral("0.00");
        QCOMPARE(crosstabTexts(t, QStringLiteral("地区"), format, totals), cells);
    }

    // A crosstab that stretches prints every row, its band growing with it.
    void crosstabInReport() {
        Report r;
        r.setDataSet(QStringLiteral("sales"), &sales);
        r.page() = PageSetup{210, 148, 10, 10, 10, 10};
        // The band is only 5 mm high; with stretch set, the crosstab grows to five rows and the
        // band grows with it.
        Object& x = r.addBand(BandKind::ReportTitle, 5)
                        .addObject(ObjectKind::Crosstab, {0, 0, 150, 5}, QStringLiteral("地区"));
        x.crosstab = CrosstabSpec{QStringLiteral("sales"), QStringLiteral("region"), QStringLiteral("month"),
                                  QStringLiteral("amount"), true};
        x.format = QStringLiteral("0.00");
        x.stretch = true;
        // This summary memo must land below the grown crosstab.
        r.addBand(BandKind::ReportSummary, 6).addMemo({0, 0, 100, 6}, QStringLiteral("表尾"));
        r.prepare();
        // pageTexts gives one entry per printed row, with cells separated by tabs.
        const QStringList texts = r.pageTexts(0);
        QCOMPARE(
            texts.mid(0, 5),
            QStringList({QStringLiteral("地区\t一月\t二月\t合计"), QStringLiteral("华东\t11.75\t2.00\t13.75"),
                         QStringLiteral("华南\t4.00\t0.00\t4.00"), QStringLiteral("华北\t0.00\t7.00\t7.00"),
                         QStringLiteral("合计\t15.75\t9.00\t24.75")}));
        const QString pdf = data.dir.filePath(QStringLiteral("crosstab.pdf"));
        QVERIFY(r.exportPdf(pdf));
        const QString text = pdfText(pdf);
        // The spacing between PDF cells varies, so the row is matched with \s+.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("华北\\s+0\\.00\\s+7\\.00\\s+7\\.00"))),
                 qPrintable(text));
        // The footer's memo lies under all five rows, not over them.
        const QStringList lines = text.split(QLatin1Char('\n'));
        // indexOf with a regex needs the whole line to match, hence the .* around the memo text.
        // The memo's line must come after the totals row.
        QVERIFY(lines.indexOf(QRegularExpression(QStringLiteral(".*表尾.*"))) >
                lines.indexOf(QRegularExpression(QStringLiteral("\\s*合计\\s+15\\.75.*"))));
    }

    // Bars grow with their values; slices of a pie take their share of it.
    void chartsDrawValues() {
        // For values 1 and 3, the tallest column of the second colour must be about three times
        // that of the first, within 0.15.
        const QImage bars = drawn(ChartType::Bar, {1, 3});
        const std::vector<int> first = colouredPerColumn(bars, 0), second = colouredPerColumn(bars, 1);
        const int h1 = *std::max_element(first.begin(), first.end());
        const int h2 = *std::max_element(second.begin(), second.end());
        QVERIFY2(h1 > 0 && std::abs(double(h2) / h1 - 3) < 0.15,
                 qPrintable(QStringLiteral("%1 %2").arg(h1).arg(h2)));

        const QImage pie = drawn(ChartType::Pie, {1, 3, -5}, {300, 300});
        auto total = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
        // Slices are compared by area, so the pixel totals for 1 and 3 must also be about 1 : 3,
        // within 0.1.
        const int a = total(colouredPerColumn(pie, 0)), b = total(colouredPerColumn(pie, 1));
        QVERIFY2(a > 0 && std::abs(double(b) / a - 3) < 0.1,
                 qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
        QCOMPARE(total(colouredPerColumn(pie, 2)), 0); // a negative share is no slice

        const QImage line = drawn(ChartType::Line, {1, 3});
        QVERIFY(total(colouredPerColumn(line, 0)) > 0);
        // A line chart draws its one series in the first colour only.
        QCOMPARE(total(colouredPerColumn(line, 1)), 0); // one series, one colour
    }

    // A data-bound chart reads the rows an aggregate in its band would sum: the
    // group's rows in a group footer; typed values without a data set.
    void chartValuesFollowTheBand() {
        Report r;
        data.bind(r);
        r.page() = PageSetup{210, 297, 10, 10, 10, 10};
        // Grouping on FSPEC splits the detail rows into the two groups counted below.
        r.addBand(BandKind::GroupHeader, 0).condition = QStringLiteral("[Rpt_Detail.FSPEC]");
        r.addBand(BandKind::MasterData, 4);
        Object& c = r.addBand(BandKind::GroupFooter, 30).addObject(ObjectKind::Chart, {0, 0, 100, 30});
        // The name is written in lower case here and still has to bind to the Rpt_Detail data set.
        c.chart.dataSet = QStringLiteral("rpt_detail");
        c.chart.valueField = QStringLiteral("fQty");
        c.chart.labelField = QStringLiteral("fcode");
        Object& fixed = r.addBand(BandKind::ReportSummary, 30).addObject(ObjectKind::Chart, {0, 0, 100, 30});
        // Typed values and labels, with no data set behind them.
        fixed.chart.values = {5, 6};
        fixed.chart.labels = {QStringLiteral("甲"), QStringLiteral("乙")};
        r.prepare();
        Layout layout(r);
        QList<std::vector<double>> groups;
        for (int p = 0; p < r.pageCount(); ++p)
            for (const Placed& placed : r.prepared()->pages[size_t(p)].items) {
                // Each placed band gets its own context, which decides the rows chartValues reads.
                const Context ctx = layout.context(*r.prepared(), p, placed);
                if (placed.band->kind == BandKind::GroupFooter) {
                    const auto v = layout.chartValues(c, ctx);
                    groups << v.values;
                    // The first label must be the code of the group's first line. This relies on
                    // each line's quantity equalling the number in its code, e.g. quantity 11
                    // gives P011.
                    QCOMPARE(v.labels.first(),
                             QStringLiteral("P%1").arg(int(v.values.front()), 3, 10, QLatin1Char('0')));
                }
                if (placed.band->kind == BandKind::ReportSummary)
                    QCOMPARE(layout.chartValues(fixed, ctx).labels, fixed.chart.labels);
            }
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].size(), size_t(10));
        QCOMPARE(groups[1].size(), size_t(13));
        QCOMPARE(groups[1].front(), 11.0);
    }

    // Rich text keeps its formatting, escapes the values it shows and stretches.
    void richText() {
        // The remark holds markup characters, which must show as text and not as formatting.
        data.conn.execute(QStringLiteral("update tsellout set fRemarks = 'x<b>y&z' where fID = 1"));
        data.master.requery();
        Report r;
        data.bind(r);
        r.page() = PageSetup{210, 297, 10, 10, 10, 10};
        Band& title = r.addBand(BandKind::ReportTitle, 8);
        Object& rich = title.addObject(ObjectKind::RichText, {0, 0, 40, 8});
        rich.text = QStringLiteral("<p><b>单号 [rpt_master.fNO]</b></p><p>备注 [rpt_master.fRemarks]</p>"
                                   "<p>一段很长的文字，一段很长的文字，一段很长的文字，一段很长的文字。</p>");
        rich.stretch = true;
        title.addMemo({0, 8, 40, 6}, QStringLiteral("标题下"));
        r.prepare();
        // The 8 mm object must stretch past 20 mm, because the long paragraph wraps at a 40 mm
        // width.
        QVERIFY(r.prepared()->pages[0].items[0].height > 20); // four lines and more in 40 mm
        const QStringList texts = r.pageTexts(0);
        // Field values are escaped, so the remark's markup appears literally in the text.
        QVERIFY2(texts.first().contains(QStringLiteral("备注 x<b>y&z")), qPrintable(texts.first()));
        const QString pdf = data.dir.filePath(QStringLiteral("rich.pdf"));
        QVERIFY(r.exportPdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("单号 SH202401-0001")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("x<b>y&z")));
        // Restores the shared remark so later tests see the original row.
        data.conn.execute(QStringLiteral("update tsellout set fRemarks = '货到付款' where fID = 1"));
        data.master.requery();
    }

    // The new kinds survive saving and loading with every setting.
    void roundTrip() {
        Report r;
        Band& b = r.addBand(BandKind::ReportSummary, 50);
        Object& chart = b.addObject(ObjectKind::Chart, {0, 0, 80, 40}, QStringLiteral("[rpt_master.fNO]"));
        // Settings in order: type, data set, value field, label field, typed values and typed
        // labels.
        chart.chart = ChartSpec{ChartType::Pie,
                                QStringLiteral("Rpt_Detail"),
                                QStringLiteral("fMoney"),
                                QStringLiteral("FNAME"),
                                {1.5, -2},
                                {QStringLiteral("甲"), QStringLiteral("乙")}};
        Object& x =
            b.addObject(ObjectKind::Crosstab, {90, 0, 80, 10}, QStringLiteral("地区"), QStringLiteral("X"));
        x.crosstab = CrosstabSpec{
            QStringLiteral("sales"), QStringLiteral("region"), QStringLiteral("month"), {}, false};
        x.stretch = true;
        b.addObject(ObjectKind::RichText, {0, 42, 80, 8}, QStringLiteral("<b>粗</b>")).font.size = 12;
        const QByteArray bytes = r.saveToBytes();
        Report copy;
        QVERIFY(copy.loadFromBytes(bytes));
        // Saving the loaded copy must give the same bytes, so no setting is lost or changed.
        QCOMPARE(copy.saveToBytes(), bytes);
        const Object* c = copy.bands()[0]->objects[0].get();
        QCOMPARE(int(c->chart.type), int(ChartType::Pie));
        QCOMPARE(c->chart.values, (std::vector<double>{1.5, -2}));
        QCOMPARE(c->chart.labelField, QStringLiteral("FNAME"));
        QVERIFY(!copy.findObject(QStringLiteral("x"))->crosstab.totals);
        QCOMPARE(copy.bands()[0]->objects[2]->font.size, 12.0);

        // Damaged settings of the new kinds are refused like any other.
        QVERIFY(!copy.loadFromBytes(QByteArray(bytes).replace("\"pie\"", "\"donut\"")));
        QVERIFY(!copy.loadFromBytes(QByteArray(bytes).replace("-2", "\"x\"")));
        QCOMPARE(dialogs::testing::shown().size(), 2);
    }

    // The designer adds the new kinds and binds a chart to a data set's column.
    void designerBindsAChart() {
        Report r;
        data.bind(r);
        r.addBand(BandKind::ReportSummary, 20);
        DesignerWindow w(r);
        w.show();
        // Selection{0, -1} targets band 0, where the added objects are checked below.
        w.select(Selection{0, -1});
        w.findChild<QAction*>(QStringLiteral("acAddChart"))->trigger();
        Object* o = w.selectedObject();
        QVERIFY(o && o->kind == ObjectKind::Chart);
        // Index 1 of the type list is Line, as the check below expects.
        w.findChild<QComboBox*>(QStringLiteral("cbChartType"))->setCurrentIndex(1);
        w.findChild<QComboBox*>(QStringLiteral("cbSource"))->setCurrentText(QStringLiteral("Rpt_Detail"));
        auto* value = w.findChild<QComboBox*>(QStringLiteral("cbValueField"));
        // The index must be above 0, so fMoney is listed after at least one other entry.
        QVERIFY(value->findText(QStringLiteral("fMoney")) > 0); // the data set's fields are offered
        value->setCurrentText(QStringLiteral("fMoney"));
        o = w.selectedObject();
        QCOMPARE(int(o->chart.type), int(ChartType::Line));
        QCOMPARE(o->chart.dataSet, QStringLiteral("Rpt_Detail"));
        QCOMPARE(o->chart.valueField, QStringLiteral("fMoney"));
        // Undo reverts only the last edit, the value field, while the chart itself stays selected.
        w.undoStack()->undo();
        QVERIFY(w.selectedObject()->chart.valueField.isEmpty());
        for (const char* action : {"acAddCrosstab", "acAddRichText"}) {
            w.select(Selection{0, -1});
            w.findChild<QAction*>(QLatin1String(action))->trigger();
            QVERIFY(w.selectedObject());
        }
        // Objects are appended in order: the chart at 0, the crosstab at 1 and the rich text at 2.
        QCOMPARE(int(r.bands()[0]->objects[1]->kind), int(ObjectKind::Crosstab));
        QCOMPARE(int(r.bands()[0]->objects[2]->kind), int(ObjectKind::RichText));
        // Marks the edits as saved before the window is closed.
        w.undoStack()->setClean();
        w.close();
    }
};

QTEST_MAIN(tst_ReportKinds)
#include "tst_ReportKinds.moc"
