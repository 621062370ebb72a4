// bench_query_ratio [--password-stdin] FILE
// Measures what our database layer costs over the bare engine: the time to open the
// program's two connections, and one period summary (quantity and amount per
// customer and product over one year of view_cpfh_mx) read through db::DataSet
// against the same statement stepped through the SQLite C API. Prints the medians
// and their ratio; the layer should stay within 1.5 times the bare engine.

#include "BareEngine.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "mkdb/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr double kLimit = 1.5;

const char* const kSummarySql =
    "SELECT fkhbh, fkhmc, fcode, FNAME, fspec, fcolor, FUNITS, sum(fqty) AS fqty, sum(fMoney) AS fmoney, "
    "count(*) AS flines FROM view_cpfh_mx WHERE fDate >= :d1 AND fDate <= :d2 AND fCancelFlag = 0 "
    "GROUP BY fkhbh, fkhmc, fcode, FNAME, fspec, fcolor, FUNITS";

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Period {
    QString from, to;
};

// Our layer: open the data set and read every field of every row.
double throughLayer(db::Connection& c, const Period& p, qint64& rows) {
    QElapsedTimer t;
    t.start();
    db::DataSet ds(&c);
    ds.setReadOnly(true);
    ds.setSql(QString::fromUtf8(kSummarySql));
    ds.setParam(QStringLiteral("d1"), p.from);
    ds.setParam(QStringLiteral("d2"), p.to);
    ds.open();
    double check = 0;
    rows = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const QVariant v = ds.field(i)->value();
            check += v.typeId() == QMetaType::QString ? v.toString().size() : v.toDouble();
        }
        ++rows;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (check < 0) std::puts(""); // keeps the reads
    return ms;
}

// The bare engine: prepare, bind, step, read every column.
double throughEngine(sqlite3* h, const Period& p, qint64& rows) {
    return stepBare(h, QString::fromUtf8(kSummarySql),
                    {{QStringLiteral("d1"), p.from}, {QStringLiteral("d2"), p.to}}, rows);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool passwordFromStdin = args.removeAll(QStringLiteral("--password-stdin")) > 0;
    if (args.size() != 1) {
        std::fputs("usage: bench_query_ratio [--password-stdin] FILE\n", stderr);
        return 2;
    }
    const QString password = passwordFromStdin ? schema::readPasswordLine() : QString();
    const QString file = args.first();

    try {
        // The program opens two connections to the file at start-up.
        std::vector<double> opens;
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            db::Connection a, b;
            a.open(file, password);
            b.open(file, password);
            opens.push_back(t.nsecsElapsed() / 1e6);
        }

        db::Connection c;
        c.open(file, password);
        // The last full calendar year of the data.
        const QString last = c.scalar(QStringLiteral("SELECT max(fDate) FROM tsellout")).toString();
        if (last.isEmpty()) throw db::Error(QStringLiteral("the file holds no notes"));
        const int year = last.left(4).toInt() - 1;
        const Period period{QStringLiteral("%1-01-01").arg(year),
                            QStringLiteral("%1-12-31 23:59:59").arg(year)};

        qint64 layerRows = 0, engineRows = 0;
        throughEngine(c.handle(), period, engineRows); // warm the page cache
        std::vector<double> layer, engine;
        for (int i = 0; i < kRuns; ++i) {
            engine.push_back(throughEngine(c.handle(), period, engineRows));
            layer.push_back(throughLayer(c, period, layerRows));
        }
        if (layerRows != engineRows) throw db::Error(QStringLiteral("the two reads disagree"));

        const double ratio = median(layer) / median(engine);
        std::printf("open two connections: %.1f ms (median of %d)\n", median(opens), kRuns);
        std::printf("summary of %d: %lld rows\n", year, static_cast<long long>(layerRows));
        std::printf("  bare engine: %.1f ms\n", median(engine));
        std::printf("  our layer:   %.1f ms\n", median(layer));
        std::printf("  ratio: %.2f  %s\n", ratio, ratio <= kLimit ? "OK" : "SLOW");
        return ratio <= kLimit ? 0 : 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
