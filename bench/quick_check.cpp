// bench_quick_check [--password-stdin] FILE
// Times the engine's quick check (PRAGMA quick_check) of a whole file, as a check
// at start-up would run it on a fresh connection: the median of 5 runs, each on a
// new connection, as wall time and as this thread's processor time. The first run
// also shows what a file not yet in the system's cache costs.

#include "BenchFile.h"
#include "Timing.h"

#include "db/Connection.h"
#include "mkdb/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRuns = 5;
// What a check at every start may cost.
constexpr double kBudgetMs = 500;

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const std::optional<BenchFile> file = benchFile(args, "bench_quick_check [--password-stdin] FILE");
    if (!file) return 2;
    try {
        std::vector<double> wall, cpu;
        QString answer;
        for (int i = 0; i < kRuns; ++i) {
            db::Connection c;
            c.open(file->path, file->password);
            QElapsedTimer t;
            t.start();
            const double cpuStart = cpuMs();
            answer = c.scalar(QStringLiteral("PRAGMA quick_check")).toString();
            cpu.push_back(cpuMs() - cpuStart);
            wall.push_back(msSince(t));
            std::printf("run %d: %.0f ms wall, %.0f ms processor\n", i + 1, wall.back(), cpu.back());
        }
        const double m = median(wall);
        std::printf("quick_check: %s; median %.0f ms wall, %.0f ms processor (budget %.0f ms): %s\n",
                    qPrintable(answer), m, median(cpu), kBudgetMs, m < kBudgetMs ? "OK" : "SLOW");
        return m < kBudgetMs ? 0 : 3;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
