// bench_note_list [--password-stdin] FILE
// Times the note list "送货单列表" on a large file: the window opened as the menu opens
// it; "查询" over the last full month of notes (its handler: the query, the grids over
// the result and the lines of the first note), then the drawing of the window
// offscreen; and the refilters of the state tree on the loaded rows, drawn. The
// handler is compared with the same SQL stepped bare through the SQLite C API, every
// column read. Targets: query with its drawing and every refilter under 0.5 s, the
// handler within 1.5 times the bare SQL.

#include "BareEngine.h"
#include "BenchFile.h"
#include "Timing.h"
#include "app/Startup.h"
#include "data/ClientDataModule.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "documents/NoteKit.h"
#include "documents/NoteListWindow.h"
#include "mkdb/Schema.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr double kRatioLimit = 1.5;
constexpr double kMsLimit = 500;

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const std::optional<BenchFile> file = benchFile(args, "bench_note_list [--password-stdin] FILE");
    if (!file) return 2;

    QTemporaryDir dir;
    if (!enterProgramFolder(dir, *file)) return 1;

    try {
        createDataModules(&app);
        db::Connection& c = *DM->ADOCon;
        // The last full calendar month of the data.
        const QString last = c.scalar(QStringLiteral("SELECT max(fDate) FROM tsellout")).toString();
        if (last.isEmpty()) throw db::Error(QStringLiteral("the file holds no notes"));
        const QDate lastDay = QDate::fromString(last.left(10), QStringLiteral("yyyy-MM-dd"));
        const QDate from = QDate(lastDay.year(), lastDay.month(), 1).addMonths(-1);
        const QDate to = from.addMonths(1).addDays(-1);

        QElapsedTimer t;
        t.start();
        auto* list = new Tfrm_shdlb;
        list->show();
        QCoreApplication::processEvents();
        const double openMs = msSince(t);
        list->dt1->setDate(from);
        list->dt2->setDate(to);

        std::vector<double> query, drawn, engine, refilter;
        qint64 rows = 0, bareRows = 0;
        const db::Params params{{QStringLiteral("customer"), notekit::startsWith({})},
                                {QStringLiteral("orderNo"), notekit::startsWith({})},
                                {QStringLiteral("seller"), notekit::startsWith({})},
                                {QStringLiteral("vehicle"), notekit::startsWith({})},
                                {QStringLiteral("logistics"), notekit::startsWith({})},
                                {QStringLiteral("payMode"), notekit::startsWith({})},
                                {QStringLiteral("dateFrom"), notekit::dayStart(from)},
                                {QStringLiteral("dateAfter"), notekit::dayAfter(to)}};
        stepBare(c.handle(), list->qrkmx->sql(), params, bareRows); // warms the page cache
        const QStringList nodes{QStringLiteral("待签回"), QStringLiteral("已作废"), QStringLiteral("已打印"),
                                QStringLiteral("所有送货单")};
        for (int i = 0; i < kRuns; ++i) {
            engine.push_back(stepBare(c.handle(), list->qrkmx->sql(), params, bareRows));
            t.restart();
            list->ToolButton6Click();
            query.push_back(msSince(t));
            QCoreApplication::processEvents();
            drawn.push_back(msSince(t));
            rows = list->qrkmx->recordCount();
            for (const QString& node : nodes) {
                list->TreeView1->setCurrentItem(
                    list->TreeView1->findItems(node, Qt::MatchExactly | Qt::MatchRecursive).first());
                t.restart();
                list->TreeView1Click();
                QCoreApplication::processEvents();
                refilter.push_back(msSince(t));
            }
        }
        if (rows != bareRows) throw db::Error(QStringLiteral("the list and the bare SQL disagree"));

        const double ratio = median(query) / median(engine);
        const double worstRefilter = *std::max_element(refilter.begin(), refilter.end());
        const bool ok = median(drawn) < kMsLimit && worstRefilter < kMsLimit && ratio <= kRatioLimit;
        std::printf("notes of %s to %s: %lld\n", qPrintable(from.toString(Qt::ISODate)),
                    qPrintable(to.toString(Qt::ISODate)), static_cast<long long>(rows));
        std::printf("open the window:        %.1f ms\n", openMs);
        std::printf("query, bare SQL:        %.1f ms (median of %d)\n", median(engine), kRuns);
        std::printf("query, the list:        %.1f ms (median of %d)\n", median(query), kRuns);
        std::printf("query and drawing:      %.1f ms (median of %d)\n", median(drawn), kRuns);
        std::printf("refilter by the tree:   %.1f ms median, %.1f ms worst\n", median(refilter),
                    worstRefilter);
        std::printf("ratio, query to bare:   %.2f (with the drawing %.2f) %s\n", ratio,
                    median(drawn) / median(engine), ok ? "OK" : "SLOW");
        delete list;
        return ok ? 0 : 3;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
