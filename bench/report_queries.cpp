// bench_report_queries [--password-stdin] FILE
// Runs each report window's own query on a file made by bench_gen_large, for the last
// full calendar year and for its last month: the window's "查询" (our data-set layer,
// the grid attached) against the same statement and parameters stepped through the
// bare SQLite C API. Prints the medians, their ratio, the window's first query (which
// allocates its rows afresh) and the heap its result takes; the layer should stay
// within 1.5 times the bare engine and a first query of a year under 2 s.

#include "BareEngine.h"
#include "BenchFile.h"
#include "Timing.h"
#include "app/Startup.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "db/MemDataSet.h"
#include "grid/DBGrid.h"
#include "mkdb/Schema.h"
#include "reports/AnnualSummary.h"
#include "reports/AnnualSummaryByCustomer.h"
#include "reports/AnnualSummaryByProduct.h"
#include "reports/AnnualSummaryBySalesman.h"
#include "reports/DeliveryDetailsReport.h"
#include "reports/LineStatementReport.h"
#include "reports/NoteStatementReport.h"
#include "reports/PeriodSummaryByCustomer.h"
#include "reports/PeriodSummaryByProduct.h"
#include "reports/PeriodSummaryBySalesman.h"
#include "reports/PeriodSummaryByVehicle.h"
#include "reports/ProfitReport.h"
#include "reports/ReceiptDetailsReport.h"
#include "reports/ReceivablesReport.h"
#include "reports/ReportWindow.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr double kRatioLimit = 1.5;
constexpr double kYearLimitMs = 2000;
// Below this the timer's noise outweighs the layer: a statement of a few rows is fine
// whatever its ratio.
constexpr double kNoiseMs = 1;

double heapMb() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

struct Period {
    const char* name;
    QDate from, to;
    bool year;
};

// The filters of the annual summaries as their windows open: any customer with a
// name, any salesman, voided notes left out.
ReportQuery annualFilters(bool customerBox, bool salesmanBox) {
    const FilterColumns match;
    ReportQuery q({});
    if (customerBox) q.match(match.customer, {});
    if (salesmanBox) q.match(match.salesman, {});
    q.where(QStringLiteral("fCancelFlag = 0"));
    return q;
}

// The same table as one row per key with 24 sums side by side, the other way to
// state it in one statement.
Statement pivotStatement(const QList<AnnualKey>& keys, ReportQuery q, int year) {
    const QString counted = q.takeConditions();
    q.dayRange(QStringLiteral("fDate"), QDate(year, 1, 1), QDate(year, 12, 31));
    QStringList columns, positions;
    for (int i = 0; i < keys.size(); ++i) {
        columns << QStringLiteral("rtrim(%1)").arg(keys[i].column);
        positions << QString::number(i + 1);
    }
    for (int m = 1; m <= 12; ++m)
        for (const char* value : {"fqty", "fMoney"})
            columns << QStringLiteral("sum(case when substr(fDate, 6, 2) = '%1' and %2 then %3 end)")
                           .arg(m, 2, 10, QLatin1Char('0'))
                           .arg(counted, QLatin1String(value));
    q.setSelect(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(" from view_cpfh_mx"));
    q.groupBy(positions.join(QStringLiteral(", ")));
    return {q.sql(QStringLiteral("order by ") + positions.join(QStringLiteral(", "))), q.params()};
}

// The plan of one aggregate query per row and month, estimated from the query of
// the distinct keys and the twelve month queries of the first row.
double perRowAndMonthMs(db::Connection& c, const QList<AnnualKey>& keys, int year, qint64& keyRows) {
    QStringList columns, matches;
    db::Params params{{"a", QStringLiteral("%1-01-01").arg(year)},
                      {"b", QStringLiteral("%1-01-01").arg(year + 1)}};
    for (int i = 0; i < keys.size(); ++i) {
        columns << keys[i].column;
        if (keys[i].matched) matches << QStringLiteral("rtrim(%1) = :k%2").arg(keys[i].column).arg(i);
    }
    const QString rowSql =
        QStringLiteral("select distinct %1 from view_cpfh_mx where fDate >= :a and fDate < :b")
            .arg(columns.join(QStringLiteral(", ")));
    QElapsedTimer t;
    t.start();
    const db::ResultSet rows = c.select(rowSql, params);
    const double rowMs = t.nsecsElapsed() / 1e6;
    keyRows = qint64(rows.rows.size());
    if (rows.rows.empty()) return rowMs;
    for (int i = 0; i < keys.size(); ++i)
        params.insert(QStringLiteral("k%1").arg(i), rows.rows.front()[i].toString().trimmed());
    const QString monthSql =
        QStringLiteral(
            "select sum(fqty), sum(fMoney) from view_cpfh_mx where fCancelFlag = 0 and fDate >= :from"
            " and fDate < :to and fkhmc is not null and %1")
            .arg(matches.join(QStringLiteral(" and ")));
    t.restart();
    for (int m = 1; m <= 12; ++m) {
        params.insert(QStringLiteral("from"), QDate(year, m, 1).toString(Qt::ISODate));
        params.insert(QStringLiteral("to"), QDate(year, m, 1).addMonths(1).toString(Qt::ISODate));
        c.select(monthSql, params);
    }
    return rowMs + t.nsecsElapsed() / 1e6 * double(keyRows);
}

// Each annual summary of the year: its statement and rows against the best bare
// statement of the same table. True when all are within the limits.
bool benchAnnual(db::Connection& c, int year, const QString& only) {
    struct Annual {
        const char* name;
        QList<AnnualKey> keys;
        bool customerBox, salesmanBox;
        std::function<AnnualSummary*()> create;
    };
    const std::vector<Annual> annuals{
        {"annual products", annualProductKeys(), true, true, [] { return new Tfrmhzbb_ndtjcpmc; }},
        {"annual customers", annualCustomerKeys(), false, true, [] { return new Tfrmhzbb_ndtjkhmc; }},
        {"annual salesmen", annualSalesmanKeys(), true, false, [] { return new Tfrmhzbb_ndtjywymc; }}};
    std::printf("\n%-20s %7s %10s %10s %10s %6s %10s %12s\n", "annual summary", "rows", "by month", "pivot",
                "ours ms", "ratio", "first ms", "per row+month");
    bool ok = true;
    for (const Annual& a : annuals) {
        if (!QString::fromLatin1(a.name).contains(only)) continue;
        const ReportQuery filters = annualFilters(a.customerBox, a.salesmanBox);
        // The window's "查询" as it opens, its table filled for the grid.
        std::unique_ptr<AnnualSummary> w(a.create());
        w->FormShow();
        w->cb1->setEditText(QString::number(year));
        double start = cpuMs();
        w->ToolButton6Click();
        const double firstMs = cpuMs() - start;
        qint64 rows = w->Qdetail->recordCount();
        std::vector<double> ours, byMonth, pivot;
        for (int i = 0; i < kRuns; ++i) {
            start = cpuMs();
            w->ToolButton6Click();
            rows = w->Qdetail->recordCount();
            ours.push_back(cpuMs() - start);
            const Statement s = annualStatement(a.keys, filters, year);
            qint64 bareRows = 0;
            start = cpuMs();
            stepBare(c.handle(), s.sql, s.params, bareRows);
            byMonth.push_back(cpuMs() - start);
            const Statement p = pivotStatement(a.keys, filters, year);
            start = cpuMs();
            stepBare(c.handle(), p.sql, p.params, bareRows);
            pivot.push_back(cpuMs() - start);
        }
        qint64 keyRows = 0;
        const double literal = perRowAndMonthMs(c, a.keys, year, keyRows);
        const double best = std::min(median(byMonth), median(pivot));
        const double ratio = median(ours) / best;
        const bool good = ratio <= kRatioLimit && firstMs <= kYearLimitMs && median(ours) <= kYearLimitMs;
        ok = ok && good;
        std::printf("%-20s %7lld %10.1f %10.1f %10.1f %6.2f %10.1f %11.0fs  %s\n", a.name,
                    static_cast<long long>(rows), median(byMonth), median(pivot), median(ours), ratio,
                    firstMs, literal / 1000, good ? "OK" : "SLOW");
    }
    return ok;
}

struct ReportCase {
    const char* name;
    std::function<ReportWindow*()> create;
    bool needsCustomer;
    // Other statements that give the window's rows; the fastest of them and the
    // window's own, stepped bare, is the yardstick.
    std::function<std::vector<Statement>(const Period&)> others = {};
    // The result is a work table that the run fills: only the others give its rows.
    bool workTable = false;
};

// The period as an index range, for the statements written here.
db::Params periodParams(const Period& p) {
    return {{"from", p.from.toString(Qt::ISODate)}, {"after", p.to.addDays(1).toString(Qt::ISODate)}};
}

// The profit view as it stands: a probe of the lines per sum, and each sum again in the profit.
std::vector<Statement> profitThroughTheView(const Period& p) {
    return {{QStringLiteral("select fNO, fkhmc, fDate, FfreightMoney, fje, fcost, fje - fcost - FfreightMoney"
                            " as FLL, \"tSellOut.fID\" from view_djll_fx where fkhmc is not null and"
                            " fDate >= :from and fDate < :after and fCancelFlag = 0 order by fDate"),
             periodParams(p)}};
}

// The balances as the window computes them, and with every customer's deliveries
// found through the name index; over every customer.
std::vector<Statement> balances(const Period& p) {
    const db::Params params = receivables::BalancesParams({}, p.from, p.to);
    return {{receivables::BalancesSql(true), params}, {receivables::BalancesSql(false), params}};
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString only;
    if (const qsizetype at = args.indexOf(QStringLiteral("--only")); at >= 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
        args.remove(at, 2);
    }
    const std::optional<BenchFile> file =
        benchFile(args, "bench_report_queries [--password-stdin] [--only TEXT] FILE");
    if (!file) return 2;

    QTemporaryDir dir;
    if (!enterProgramFolder(dir, *file)) return 1;
    PriceRightFlag = QStringLiteral("A");

    bool ok = true;
    try {
        createDataModules(&app);
        db::Connection& c = *DM->ADOCon;
        const QString last = c.scalar(QStringLiteral("SELECT max(fDate) FROM tsellout")).toString();
        if (last.isEmpty()) throw db::Error(QStringLiteral("the file holds no notes"));
        const int year = last.left(4).toInt() - 1;
        const std::vector<Period> periods{{"year", QDate(year, 1, 1), QDate(year, 12, 31), true},
                                          {"month", QDate(year, 12, 1), QDate(year, 12, 31), false}};
        const QString customer =
            c.scalar(QStringLiteral("SELECT fkhmc FROM tsellout WHERE fDate >= :a AND fDate < :b"
                                    " GROUP BY fkhmc ORDER BY count(*) DESC LIMIT 1"),
                     {{"a", QStringLiteral("%1-01-01").arg(year)},
                      {"b", QStringLiteral("%1-01-01").arg(year + 1)}})
                .toString();

        const std::vector<ReportCase> reports{
            {"Tfhmxform (delivery details)", [] { return new Tfhmxform; }, false},
            {"Tfrmdzd (statement)", [] { return new Tfrmdzd; }, true},
            {"Tfrmyjd (second statement)", [] { return new Tfrmyjd; }, true},
            {"Tfrmhzbb_cpmc (product summary)", [] { return new Tfrmhzbb_cpmc; }, false},
            {"Tfrmhzbb_khmc (customer summary)", [] { return new Tfrmhzbb_khmc; }, false},
            {"Tfrmhzbb_ywymc (salesman summary)", [] { return new Tfrmhzbb_ywymc; }, false},
            {"Tfrmhzbb_shchmc (vehicle summary)", [] { return new Tfrmhzbb_shchmc; }, false},
            {"TFRMLLFX (profit analysis)", [] { return new TFRMLLFX; }, false, profitThroughTheView},
            {"Tkhyeform (receivables)", [] { return new Tkhyeform; }, false, balances, true},
            {"Tskmxform (receipt details)", [] { return new Tskmxform; }, false},
        };

        std::printf("period %d; statements of %s\n", year, qPrintable(customer));
        std::printf("%-34s %-6s %9s %10s %10s %6s %10s %9s\n", "report", "period", "rows", "bare ms",
                    "layer ms", "ratio", "first ms", "heap MB");
        for (const ReportCase& r : reports) {
            if (!QString::fromLatin1(r.name).contains(only)) continue;
            std::unique_ptr<ReportWindow> w(r.create());
            w->FormShow();
            if (r.needsCustomer) w->dblk1->setEditText(customer);
            for (const Period& p : periods) {
                w->dt1->setDate(p.from);
                w->dt2->setDate(p.to);
                w->qrkmx->close();
                const double before = heapMb();
                double start = cpuMs();
                w->ToolButton6Click();
                const double firstMs = cpuMs() - start;
                const double heap = heapMb() - before;
                std::vector<double> layer, engine;
                qint64 rows = 0, bareRows = 0;
                for (int i = 0; i < kRuns; ++i) {
                    start = cpuMs();
                    w->ToolButton6Click();
                    layer.push_back(cpuMs() - start);
                    rows = w->qrkmx->recordCount();
                    std::vector<Statement> bare;
                    if (!r.workTable) bare.push_back({w->qrkmx->sql(), w->qrkmx->params()});
                    if (r.others)
                        for (const Statement& other : r.others(p))
                            bare.push_back(other);
                    double best = 0;
                    for (size_t b = 0; b < bare.size(); ++b) {
                        qint64 n = 0;
                        start = cpuMs();
                        stepBare(w->qrkmx->connection()->handle(), bare[b].sql, bare[b].params, n);
                        const double ms = cpuMs() - start;
                        if (b == 0) bareRows = n;
                        if (n != bareRows) throw db::Error(QStringLiteral("the bare statements disagree"));
                        if (b == 0 || ms < best) best = ms;
                    }
                    engine.push_back(best);
                }
                if (rows != bareRows) throw db::Error(QStringLiteral("the two reads disagree"));
                const double ratio = median(layer) / median(engine);
                const bool good = (ratio <= kRatioLimit || median(layer) - median(engine) < kNoiseMs) &&
                                  (!p.year || firstMs <= kYearLimitMs);
                ok = ok && good;
                std::printf("%-34s %-6s %9lld %10.1f %10.1f %6.2f %10.1f %9.1f  %s\n", r.name, p.name,
                            static_cast<long long>(rows), median(engine), median(layer), ratio, firstMs, heap,
                            good ? "OK" : "SLOW");
            }
        }
        ok = benchAnnual(c, year, only) && ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return ok ? 0 : 3;
}
