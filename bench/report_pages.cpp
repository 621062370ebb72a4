// Prepares a report of 50,000 rows (1,000 pages of 50 rows) and draws a few of its
// pages, printing the time taken and the memory the process holds. Pages are kept
// as band placements and drawn on demand, so memory grows with the rows, not with
// pictures of pages. Run: QT_QPA_PLATFORM=offscreen build/bench/bench_report_pages
#include "db/Connection.h"
#include "db/DataSet.h"
#include "report/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Must agree with the 50000 written into the SQL of makeDatabase, since the page check in main
// expects 1,000 pages of 50 rows.
constexpr int kRows = 50000;

// Returns the number after key in /proc/self/status, read as kB and divided by 1024, so "VmRSS:
// 204800 kB" gives 200 MB; gives -1 when the file cannot be read or no line starts with key.
double megabytes(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Builds tline in one exec: a recursive CTE counts i from 1 to 50000, fgroup is i / 5000 (G00 to
// G10), and for i = 100 fqty is 100 % 97 = 3 and fmoney is round(3 * 12.3456, 2) = 37.04.
QString makeDatabase(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h,
                 "CREATE TABLE tline (id INTEGER PRIMARY KEY, fname TEXT(50), fgroup TEXT(10), "
                 "fqty DECIMAL(10,2), fprice DECIMAL(10,4), fmoney DECIMAL(18,2));"
                 "INSERT INTO tline (fname, fgroup, fqty, fprice, fmoney) "
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                 "SELECT printf('货品%05d 规格型号', i), printf('G%02d', i / 5000), i % 97, 12.3456, "
                 "round((i % 97) * 12.3456, 2) FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return path;
}

void buildTemplate(report::Report& r) {
    using namespace report;
    r.page() = PageSetup{210, 297, 10, 10, 10, 10}; // 277 mm of height
    Band& head = r.addBand(BandKind::PageHeader, 15);
    head.addMemo({0, 0, 190, 8}, QStringLiteral("基准报表 第[PAGE]页")).font.size = 14;
    Band& cols = r.addBand(BandKind::ColumnHeader, 6);
    // The 246 mm is the 277 mm body less the page header (15), column header (6) and page footer
    // (10); 246 / 4.9 is 50.2, so 50 whole rows fit.
    Band& data = r.addBand(BandKind::MasterData, 4.9); // 246 mm / 4.9 mm = 50 rows a page
    const std::tuple<double, double, const char*, const char*> columns[] = {
        {0, 15, "行", "[LINE]"},
        {15, 75, "名称", "[rows.fname]"},
        {90, 30, "数量", "[rows.fqty:0.00]"},
        {120, 30, "单价", "[rows.fprice:0.0000]"},
        {150, 40, "金额", "[rows.fmoney:#,##0.00]"}};
    // Each tuple makes a header memo and a data memo at the same x and width so they line up; the
    // widths 15+75+30+30+40 fill the 190 mm between the margins.
    for (const auto& [x, w, title, value] : columns) {
        cols.addMemo({x, 0, w, 6}, QString::fromUtf8(title)).frame = FrameAll;
        Object& o = data.addMemo({x, 0, w, 4.9}, QString::fromUtf8(value));
        o.frame = FrameAll;
        o.font.size = 9;
        o.stretch = x == 15; // measured for every row
    }
    Band& foot = r.addBand(BandKind::PageFooter, 10);
    foot.addMemo({0, 2, 190, 6},
                 QStringLiteral("本页合计 [SUM(rows.fmoney):#,##0.00]  第[PAGE]页 共[PAGES]页"));
    r.addBand(BandKind::ReportSummary, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    db::Connection conn;
    conn.open(path, QString());
    db::DataSet rows(&conn);
    rows.setSql(QStringLiteral("select * from tline order by id"));
    QElapsedTimer t;
    t.start();
    rows.open();
    std::printf("data set: %d rows read in %lld ms\n", rows.recordCount(), t.elapsed());

    report::Report r;
    buildTemplate(r);
    r.setDataSet(QStringLiteral("rows"), &rows);
    r.setMainDataSet(QStringLiteral("rows"));
    // VmRSS is read just before and after prepare(), so the printed difference is what the
    // prepared pages hold.
    const double before = megabytes("VmRSS:");
    t.restart();
    r.prepare();
    const qint64 prepareMs = t.elapsed();
    const double after = megabytes("VmRSS:");
    std::printf("prepare: %d pages of %d rows in %lld ms (budget 5000 ms)\n", r.pageCount(), kRows,
                prepareMs);
    std::printf("memory: %.1f MB before, %.1f MB after preparing (+%.1f MB)\n", before, after,
                after - before);

    // Pages are drawn when shown: a preview page at screen size, a print page at 300 dpi.
    const int picks[] = {0, r.pageCount() / 2, r.pageCount() - 1};
    // At 96 dpi the page is 793 by 1122 pixels; at 300 dpi it is 2480 by 3507, with 11811 dots per
    // metre.
    for (double pxPerMm : {96 / 25.4, 300 / 25.4}) {
        QImage page(int(210 * pxPerMm), int(297 * pxPerMm), QImage::Format_RGB32);
        page.setDotsPerMeterX(int(pxPerMm * 1000));
        page.setDotsPerMeterY(int(pxPerMm * 1000));
        t.restart();
        for (int p : picks) {
            // Each picked page is drawn on the same image, so it is filled white first or the
            // previous page would show through; the painter ends with each iteration.
            page.fill(Qt::white);
            QPainter painter(&page);
            r.renderPage(p, painter, pxPerMm);
        }
        // The elapsed time covers all picks, so dividing by their count gives the average per
        // page.
        std::printf("render at %.0f dpi: %.1f ms a page\n", pxPerMm * 25.4,
                    double(t.elapsed()) / std::size(picks));
    }
    // VmHWM is the process's peak resident memory, which includes the 300 dpi image.
    std::printf("memory: %.1f MB now, %.1f MB at the peak\n", megabytes("VmRSS:"), megabytes("VmHWM:"));
    // Passing needs exactly 50000 / 50 = 1000 pages and prepare under 5000 ms; anything else exits
    // with 1.
    const bool ok = r.pageCount() == 1000 && prepareMs < 5000;
    std::printf("%s\n", ok ? "ok" : "TOO SLOW OR WRONG PAGE COUNT");
    return ok ? 0 : 1;
}
