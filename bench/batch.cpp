// bench_batch [--password-stdin] FILE
// Times the batch window "批量处理" on a large file over the notes of the last full
// calendar month: "查询" (its handler, which also clears the listed ticks), "全选",
// "全不选" and the batch "已打印" on every listed note, each against its floor, the
// same work stepped bare through the SQLite C API on the same connection: the query's
// SQL read row by row, and one UPDATE over the month's notes in one transaction.
// Times are the thread's processor time. Targets: the query within 1.5 times its SQL,
// "全选", "全不选" and the batch each under 0.5 s. The notes of the month get their
// states and ticks back at the end.

#include "BareEngine.h"
#include "BenchFile.h"
#include "Timing.h"
#include "app/Startup.h"
#include "data/ClientDataModule.h"
#include "db/DataSet.h"
#include "documents/NoteBatchWindow.h"
#include "documents/NoteKit.h"
#include "mkdb/Schema.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr double kRatioLimit = 1.5;
constexpr double kMsLimit = 500;

const char* const kMonth = "fDate >= :dateFrom and fDate < :dateAfter";

void exec(sqlite3* h, const QString& sql, const db::Params& params) {
    qint64 rows = 0;
    stepBare(h, sql, params, rows);
}

// One bare statement in a transaction of its own; processor milliseconds.
double bareWrite(sqlite3* h, const QString& sql, const db::Params& params) {
    const double start = cpuMs();
    exec(h, QStringLiteral("BEGIN IMMEDIATE"), {});
    exec(h, sql, params);
    exec(h, QStringLiteral("COMMIT"), {});
    return cpuMs() - start;
}

TfrmPLCL* openBatch(const QDate& from, const QDate& to) {
    auto* b = new TfrmPLCL;
    b->show();
    QCoreApplication::processEvents();
    b->dt1->setDate(from);
    b->dt2->setDate(to);
    return b;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const std::optional<BenchFile> file = benchFile(args, "bench_batch [--password-stdin] FILE");
    if (!file) return 2;
    QTemporaryDir dir;
    if (!enterProgramFolder(dir, *file)) return 1;

    try {
        createDataModules(&app);
        db::Connection& c = *dmClient->adocnClient;
        const QString last = c.scalar(QStringLiteral("SELECT max(fDate) FROM tsellout")).toString();
        if (last.isEmpty()) throw db::Error(QStringLiteral("the file holds no notes"));
        const QDate lastDay = QDate::fromString(last.left(10), QStringLiteral("yyyy-MM-dd"));
        const QDate from = QDate(lastDay.year(), lastDay.month(), 1).addMonths(-1);
        const QDate to = from.addMonths(1).addDays(-1);
        const db::Params month{{QStringLiteral("dateFrom"), notekit::dayStart(from)},
                               {QStringLiteral("dateAfter"), notekit::dayAfter(to)}};
        // The month's states and ticks, put back at the end.
        c.execute(QStringLiteral("create temp table bench_batch_saved (id integer primary key, Fstate,"
                                 " fCancelFlag, FCHECK1)"));
        c.execute(QStringLiteral("insert into bench_batch_saved select id, Fstate, fCancelFlag, FCHECK1"
                                 " from tsellout where %1")
                      .arg(QLatin1String(kMonth)),
                  month);

        TfrmPLCL* b = openBatch(from, to);
        const QString sql = b->QNotes->sql();
        db::Params query = month;
        query.insert(QStringLiteral("no"), notekit::contains({}));
        query.insert(QStringLiteral("handNo"), notekit::contains({}));
        query.insert(QStringLiteral("customer"), notekit::startsWith({}));
        const QString listed =
            QStringLiteral("id in (select id from tsellout where rtrim(fNO) like :no escape '\\'"
                           " and rtrim(fHandWorkNO) like :handNo escape '\\'"
                           " and rtrim(fkhmc) like :customer escape '\\' and %1)")
                .arg(QLatin1String(kMonth));
        qint64 rows = 0, bareRows = 0;
        stepBare(c.handle(), sql, query, bareRows); // warms the page cache
        b->BitBtn3Click();

        std::vector<double> bareQuery, ours, tickAll, untickAll, bareTick, batch, bareBatch;
        for (int i = 0; i < kRuns; ++i) {
            double start = cpuMs();
            stepBare(c.handle(), sql, query, bareRows);
            bareQuery.push_back(cpuMs() - start);
            start = cpuMs();
            b->BitBtn3Click();
            ours.push_back(cpuMs() - start);
            rows = b->QNotes->recordCount();

            start = cpuMs();
            b->BitBtn1Click();
            QCoreApplication::processEvents();
            tickAll.push_back(cpuMs() - start);
            start = cpuMs();
            b->BitBtn2Click();
            QCoreApplication::processEvents();
            untickAll.push_back(cpuMs() - start);
            bareTick.push_back(bareWrite(
                c.handle(), QStringLiteral("update tsellout set FCHECK1 = 1 where ") + listed, query));
            bareWrite(c.handle(), QStringLiteral("update tsellout set FCHECK1 = 0 where ") + listed, query);

            // "已打印" on every note of the month; the window closes after it.
            b->BitBtn1Click();
            for (QRadioButton* r : b->Actions)
                r->setChecked(r->text() == QStringLiteral("已打印"));
            start = cpuMs();
            b->bitbtnOkClick();
            batch.push_back(cpuMs() - start);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            bareBatch.push_back(
                bareWrite(c.handle(),
                          QStringLiteral("update tsellout set Fstate = '已打印', fCancelFlag = 0"
                                         " where FCHECK1 = 1 and ") +
                              listed,
                          query));
            b = openBatch(from, to);
            b->BitBtn3Click();
        }
        if (rows != bareRows) throw db::Error(QStringLiteral("the window and the bare SQL disagree"));
        delete b;
        c.execute(QStringLiteral(
            "update tsellout set Fstate = (select s.Fstate from bench_batch_saved s where s.id = "
            "tsellout.id),"
            " fCancelFlag = (select s.fCancelFlag from bench_batch_saved s where s.id = tsellout.id),"
            " FCHECK1 = (select s.FCHECK1 from bench_batch_saved s where s.id = tsellout.id)"
            " where id in (select id from bench_batch_saved)"));
        c.execute(QStringLiteral("drop table bench_batch_saved"));

        const double ratio = median(ours) / median(bareQuery);
        const bool ok = ratio <= kRatioLimit && median(tickAll) < kMsLimit && median(untickAll) < kMsLimit &&
                        median(batch) < kMsLimit;
        std::printf("notes of %s to %s: %lld; processor ms, median of %d\n",
                    qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)),
                    static_cast<long long>(rows), kRuns);
        std::printf("查询:          %8.1f   bare SQL %8.1f   ratio %.2f\n", median(ours), median(bareQuery),
                    ratio);
        std::printf("全选:          %8.1f   one UPDATE %6.1f   ratio %.2f\n", median(tickAll),
                    median(bareTick), median(tickAll) / median(bareTick));
        std::printf("全不选:        %8.1f\n", median(untickAll));
        std::printf("批量 已打印:   %8.1f   one UPDATE %6.1f   ratio %.2f\n", median(batch),
                    median(bareBatch), median(batch) / median(bareBatch));
        std::printf("%s\n", ok ? "OK" : "SLOW");
        return ok ? 0 : 3;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
