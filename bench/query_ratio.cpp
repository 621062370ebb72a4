// bench_query_ratio [--password-stdin] FILE
// Measures what our database layer costs over the bare engine on a file made by
// bench_gen_large: the time to open the program's two connections, then three
// queries over the last full calendar year of view_cpfh_mx, each read through
// db::DataSet (open, then every field of every row) against the same statement
// stepped through the SQLite C API:
//   - a period summary (quantity and amount per customer and product);
//   - the delivery details as their window asks for them (its columns, its
//     filters left empty, the date as an index range, in line order);
//   - the same year of lines with every column (select *).
// Times are the thread's processor time (the machine is shared; waiting for a
// core is not the layer's cost). Prints the medians, their ratio and the heap
// the layer's open result holds; the layer should stay within 1.5 times the
// bare engine.

#include "BareEngine.h"
#include "BenchFile.h"
#include "Timing.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "mkdb/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr double kLimit = 1.5;

struct Query {
    const char* name;
    const char* sql;
};

const Query kQueries[] = {
    {"summary",
     "SELECT fkhbh, fkhmc, fcode, FNAME, fspec, fcolor, FUNITS, sum(fqty) AS fqty, sum(fMoney) AS fmoney, "
     "count(*) AS flines FROM view_cpfh_mx WHERE fDate >= :from AND fDate < :dayAfterTo AND fCancelFlag = 0 "
     "GROUP BY fkhbh, fkhmc, fcode, FNAME, fspec, fcolor, FUNITS"},
    {"details",
     "SELECT \"tSellOut.fID\", fNO, fkhmc, \"tSellOutSub.fddh\", fDate, fseller, fShch, FNAME, fspec, "
     "fcolor, "
     "FUNITS, fqty, funitprice, fMoney, fRemarks, fnotes, fMaker, Fsendtype, Fstate, fpostingdate, "
     "fpostinguser FROM view_cpfh_mx "
     "WHERE rtrim(fkhmc) LIKE :kh AND rtrim(coalesce(fShch, '0')) LIKE :ch "
     "AND rtrim(coalesce(\"tSellOutSub.fddh\", '0')) LIKE :ddh AND rtrim(coalesce(FNAME, '0')) LIKE :pm "
     "AND rtrim(coalesce(fspec, '0')) LIKE :gg AND rtrim(coalesce(fseller, '0')) LIKE :ywy "
     "AND fDate >= :from AND fDate < :dayAfterTo AND rtrim(FNAME) <> '' AND fCancelFlag = 0 "
     "ORDER BY \"tSellOutSub.id\""},
    {"select *",
     "SELECT * FROM view_cpfh_mx WHERE fDate >= :from AND fDate < :dayAfterTo ORDER BY \"tSellOutSub.id\""},
};

// Looks at a value the way a reader would, without converting it.
double weigh(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return double(static_cast<const QString*>(v.constData())->size());
    case QMetaType::Double:
        return *static_cast<const double*>(v.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Bool:
        return *static_cast<const bool*>(v.constData()) ? 1 : 0;
    case QMetaType::QDateTime:
        return static_cast<const QDateTime*>(v.constData())->date().day();
    default:
        return 0;
    }
}

// Bytes the heap hands out, mapped blocks included.
double heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// The filters as the delivery details pass them with every box left empty.
db::Params paramsFor(const QString& from, const QString& dayAfterTo) {
    const QString any = QStringLiteral("%");
    return {{QStringLiteral("from"), from}, {QStringLiteral("dayAfterTo"), dayAfterTo},
            {QStringLiteral("kh"), any},    {QStringLiteral("ch"), any},
            {QStringLiteral("ddh"), any},   {QStringLiteral("pm"), any},
            {QStringLiteral("gg"), any},    {QStringLiteral("ywy"), any}};
}

// Our layer: open the data set and read every field of every row. When held is
// given, it receives the heap the open data set holds.
double throughLayer(db::Connection& c, const char* sql, const db::Params& params, qint64& rows,
                    double* held = nullptr) {
    const double before = heapBytes();
    const double start = cpuMs();
    db::DataSet ds(&c);
    ds.setReadOnly(true);
    ds.setSql(QString::fromUtf8(sql));
    for (auto it = params.begin(); it != params.end(); ++it)
        if (ds.sql().contains(QLatin1Char(':') + it.key())) ds.setParam(it.key(), it.value());
    ds.open();
    double check = 0;
    rows = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        for (int i = 0; i < ds.fieldCount(); ++i)
            check += weigh(ds.field(i)->value());
        ++rows;
    }
    const double ms = cpuMs() - start;
    if (held) *held = heapBytes() - before;
    if (check < 0) std::puts(""); // keeps the reads
    return ms;
}

// The bare engine: prepare, bind, step, read every column.
double throughEngine(sqlite3* h, const char* sql, const db::Params& params, qint64& rows) {
    const double start = cpuMs();
    stepBare(h, QString::fromUtf8(sql), params, rows);
    return cpuMs() - start;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const std::optional<BenchFile> file = benchFile(args, "bench_query_ratio [--password-stdin] FILE");
    if (!file) return 2;

    try {
        // The program opens two connections to the file at start-up.
        std::vector<double> opens;
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            db::Connection a, b;
            a.open(file->path, file->password);
            b.open(file->path, file->password);
            opens.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("open two connections: %.1f ms (median of %d)\n", median(opens), kRuns);

        db::Connection c;
        c.open(file->path, file->password);
        // The last full calendar year of the data.
        const QString last = c.scalar(QStringLiteral("SELECT max(fDate) FROM tsellout")).toString();
        if (last.isEmpty()) throw db::Error(QStringLiteral("the file holds no notes"));
        const int year = last.left(4).toInt() - 1;
        const db::Params params =
            paramsFor(QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-01-01").arg(year + 1));
        std::printf("year %d, medians of %d runs\n", year, kRuns);
        std::printf("%-10s %9s %12s %12s %7s %12s\n", "query", "rows", "engine ms", "layer ms", "ratio",
                    "layer heap");

        bool slow = false;
        for (const Query& q : kQueries) {
            qint64 layerRows = 0, engineRows = 0;
            throughEngine(c.handle(), q.sql, params, engineRows); // warm the page cache
            double held = 0;
            std::vector<double> layer, engine;
            for (int i = 0; i < kRuns; ++i) {
                engine.push_back(throughEngine(c.handle(), q.sql, params, engineRows));
                layer.push_back(throughLayer(c, q.sql, params, layerRows, i == 0 ? &held : nullptr));
            }
            if (layerRows != engineRows) throw db::Error(QStringLiteral("the two reads disagree"));
            const double ratio = median(layer) / median(engine);
            slow = slow || ratio > kLimit;
            std::printf("%-10s %9lld %12.1f %12.1f %7.2f %9.1f MB  %s\n", q.name,
                        static_cast<long long>(layerRows), median(engine), median(layer), ratio,
                        held / (1024.0 * 1024.0), ratio <= kLimit ? "OK" : "SLOW");
            std::fflush(stdout);
        }
        return slow ? 3 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
