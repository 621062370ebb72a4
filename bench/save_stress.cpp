// bench_save_stress [--workers N] [--seconds S] FOLDER
// Proof that saving survives crashes and concurrency. Writes a new database file into
// FOLDER (which must not hold one), then starts N worker processes (this program with
// --worker) that each save notes of 1 to 30 lines through the real delivery-note
// window (offscreen) into that one file, customers and products partly new, so the
// save chain adds customers, products, list values and prices at the same moments.
// Every few hundred milliseconds one worker is killed with SIGKILL and started again.
// A worker appends each note it saved to FOLDER/worker-N.txt. At the end the file is
// checked: integrity, no two notes with one fID or fNO, every note with lines and a
// total equal to their sum, every reported note present as reported, and no customer,
// product, list value or price remembered twice. Exits 1 when a check fails.

#include "app/Startup.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "db/Connection.h"
#include "documents/NoteForm.h"
#include "mkdb/Schema.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// The worker loop tests for this file's presence before each note, and runStress creates it only
// after the kill phase. So a worker that sees it stops between notes, never in the middle of a
// save.
const char* const kStopFile = "stop";

// Names that workers type; a third of them are not in the file at the start.
const char* const kCustomers[] = {"华联超市", "大润发",   "新华书店", "恒达五金", "宏远建材", "永盛电器",
                                  "鑫源商行", "华泰物资", "金鼎机电", "顺和包装", "立新工具", "瑞丰装饰"};
// The first kKnownProducts (12) are seeded by prepareFile and the last six are only typed by
// workers. Likewise customers 8 to 11 exist only as typed names.
const char* const kProducts[] = {"螺丝", "螺栓", "螺母",   "垫圈", "扳手", "卷尺", "开关", "插座", "灯管",
                                 "纸箱", "胶带", "缠绕膜", "手套", "钻头", "合页", "门锁", "水管", "阀门"};
// Typed into fhkqx through pick(4), which covers exactly these four entries.
const char* const kTerms[] = {"月结30天", "现结", "季结", "月结60天"};
constexpr int kKnownCustomers = 8;
constexpr int kKnownProducts = 12;

// Zero-padded five-digit code from a zero-based index: i = 0 gives "00001" and i = 7 gives
// "00008". Seeded products use the same format in their own table.
QString customerCode(int i) {
    return QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

// Both a worker and checkFile build the report path here, so they always agree: worker 2 writes
// and is read back from FOLDER/worker-2.txt.
QString workerReport(const QString& folder, int worker) {
    return QDir(folder).filePath(QStringLiteral("worker-%1.txt").arg(worker));
}

// --- The file at the start -------------------------------------------------------------

void prepareFile(const QString& path) {
    // The schema is created first, then a separate Connection opens the new file to set company
    // flags and seed rows before any worker starts.
    schema::createDatabase(path, QString(), false);
    db::Connection c;
    c.open(path, QString());
    c.execute(QStringLiteral("update tCompanyInfo set ftag1 = 1, ftag2 = 1, ftag4 = 1, ftag6 = 0"));
    // Seeded customers get codes 00001 to 00008, rowids 1 to 8, area 1/'001' and status 1.
    for (int i = 0; i < kKnownCustomers; ++i)
        c.execute(QStringLiteral("insert into tCustomer (fCode, fName, fAreaID, fAreaCode, fStatus, frowid)"
                                 " values (:code, :name, 1, '001', 1, :row)"),
                  {{"code", customerCode(i)}, {"name", QString::fromUtf8(kCustomers[i])}, {"row", i + 1}});
    // Seeded products have empty spec and color and unit '个', the same unit workers type. A
    // worker's line for a known product therefore agrees with the seeded row on every column the
    // later duplicate check groups by. Retail price is 1.5 + i, for example 1.5 for the first and
    // 12.5 for the twelfth.
    for (int i = 0; i < kKnownProducts; ++i)
        c.execute(
            QStringLiteral("insert into tProduct (fCode, fName, fSpec, fColor, fUnitsName, fRetailPrice,"
                           " fStatus, frowid) values (:code, :name, '', '', '个', :price, 1, :row)"),
            {{"code", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
             {"name", QString::fromUtf8(kProducts[i])},
             {"price", 1.5 + i},
             {"row", i + 1}});
}

// --- A worker ----------------------------------------------------------------------------

void trigger(QWidget* w, const char* action) {
    // Finds the QAction by object name among the window's children and triggers it, so the worker
    // goes through the same action a menu or shortcut would.
    w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

int runWorker(QApplication& app, const QString& folder, int worker) {
    // The current folder and the settings file are set before createDataModules runs, so that call
    // already sees them.
    QDir::setCurrent(folder);
    settings::setFileName(QDir(folder).filePath(QStringLiteral("delivery.ini")));
    dialogs::testing::enable();
    QStringList errors;
    // In test mode every message box goes to this handler. The print prompt is answered Cancel so
    // nothing prints, and the discard prompt is answered Ok so acCancel throws the note away. Any
    // other text is recorded and echoed to stderr, then answered Ok.
    dialogs::testing::setHandler([&errors](const dialogs::Box& box) {
        if (box.text == QStringLiteral("您确定要打印吗!")) return dialogs::Button::Cancel;
        if (box.text == QStringLiteral("您确定要取消修改吗?")) return dialogs::Button::Ok;
        errors << box.text;
        std::fprintf(stderr, "worker: %s\n", qPrintable(box.text));
        return dialogs::Button::Ok;
    });
    QFile report(workerReport(folder, worker));
    // Append mode lets a worker restarted after SIGKILL keep the lines its killed predecessor
    // wrote. Failing to open the report ends the worker with 1.
    if (!report.open(QIODevice::Append)) return 1;
    createDataModules(&app);
    // Each worker saves under its own operator name, for example worker 0 as "压力0".
    CurrentOperatorName = QStringLiteral("压力%1").arg(worker);
    TfrmCustomerOut w;
    w.show();
    // Seeded from random_device, so each restarted process takes a different sequence.
    std::mt19937 dice(std::random_device{}());
    // Returns 0..n-1, so 1 + pick(30) gives 1 to 30 lines.
    auto pick = [&dice](int n) { return int(dice() % unsigned(n)); };
    // A kill can land anywhere in this loop, including after a save but before its report line.
    // Notes in the file can therefore outnumber reported ones, and checkFile only requires each
    // reported note to be present.
    while (!QFile::exists(QDir(folder).filePath(QString::fromLatin1(kStopFile)))) {
        errors.clear();
        trigger(&w, "acNew");
        // If acNew left the master out of edit mode, nothing is typed and the loop tries again.
        if (!w.QMaster->isEditing()) continue;
        // A known customer is picked with its code; a new one is typed by name only.
        const int customer = pick(int(std::size(kCustomers)));
        // An index below 8 sets the known code. A higher one, for example 10 ("顺和包装"), is typed by
        // name only, so the save chain must add that customer.
        if (customer < kKnownCustomers)
            w.QMaster->fieldByName(QStringLiteral("fkhbh"))->setValue(customerCode(customer));
        w.QMaster->fieldByName(QStringLiteral("fkhmc"))->setValue(QString::fromUtf8(kCustomers[customer]));
        w.QMaster->fieldByName(QStringLiteral("fhkqx"))->setValue(QString::fromUtf8(kTerms[pick(4)]));
        const int lines = 1 + pick(30);
        for (int i = 0; i < lines; ++i) {
            // Each line is appended, filled and posted before the next. Quantity is 1 to 20 and
            // unit price 0.5 to 20.0 in steps of 0.5; pick(40) = 3 gives 2.0.
            w.acAddLineExecute();
            auto set = [&w](const char* field, const QVariant& v) {
                w.QDetail->fieldByName(QString::fromLatin1(field))->setValue(v);
            };
            set("FNAME", QString::fromUtf8(kProducts[pick(int(std::size(kProducts)))]));
            set("FUNITS", QStringLiteral("个"));
            set("fQty", 1 + pick(20));
            set("fUnitPrice", 0.5 * (1 + pick(40)));
            w.QDetail->post();
        }
        trigger(&w, "acSave");
        // Still editing after acSave means the save was refused. The note is cancelled and never
        // reported.
        if (w.QMaster->isEditing()) {
            trigger(&w, "acCancel"); // refused: thrown away, as an operator would
            continue;
        }
        // Saved: header and lines are in the file, whatever the chain after them said.
        double total = 0;
        // The total sums fMoney over the window's detail rows after the save. checkFile compares
        // it with the stored Fcurrentmoney within 0.005.
        for (int r = 0; r < w.QDetail->recordCount(); ++r)
            total += w.QDetail->valueAt(r, QStringLiteral("fMoney")).toDouble();
        // Report line: fID, fNO, line count and total to two decimals, tab separated, for example
        // "17\t<fNO>\t3\t42.50\n".
        const QByteArray line = QStringLiteral("%1\t%2\t%3\t%4\n")
                                    .arg(w.QMaster->fieldByName(QStringLiteral("fID"))->asString(),
                                         w.QMaster->fieldByName(QStringLiteral("fNO"))->asString())
                                    .arg(w.QDetail->recordCount())
                                    .arg(total, 0, 'f', 2)
                                    .toUtf8();
        report.write(line);
        // Flush and fsync finish before the next note starts, so a line once written stays on disk
        // across a later SIGKILL.
        report.flush();
        ::fsync(report.handle());
    }
    return 0;
}

// --- The checks ---------------------------------------------------------------------------

struct Checks {
    // Shared connection for all checks; failed counts the expectations that did not hold.
    db::Connection& c;
    int failed = 0;
    void expect(bool ok, const QString& what) {
        // Prints the label padded to 58 columns, then "ok" or "FAILED".
        std::printf("  %-58s %s\n", qPrintable(what), ok ? "ok" : "FAILED");
        if (!ok) ++failed;
    }
    // Returns the first column of the first row as an int, which is what each count(*) query
    // yields.
    int count(const char* sql) { return c.scalar(QString::fromUtf8(sql)).toInt(); }
};

// Runs after every worker has stopped. It compares the workers' reports with the shared file,
// prints a summary and one line per check, and returns 1 if any check failed.
int checkFile(const QString& folder, int workers, int kills, double seconds) {
    db::Connection c;
    c.open(QDir(folder).filePath(QString::fromUtf8(DatabaseFileName)), QString());
    Checks k{c};
    const int notes = k.count("select count(*) from tsellout");
    int reported = 0, missing = 0;
    for (int i = 0; i < workers; ++i) {
        QFile f(workerReport(folder, i));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QList<QByteArray> p = raw.split('\t');
            // Pieces that do not split into exactly four fields are skipped, for example the empty
            // piece after the final newline.
            if (p.size() != 4) continue;
            ++reported;
            // fID and fNO must both match the same row. The query returns that note's line count
            // and its stored Fcurrentmoney.
            const db::ResultSet r = c.select(
                QStringLiteral(
                    "select (select count(*) from tselloutsub l where l.fID = h.fID), h.Fcurrentmoney"
                    " from tsellout h where h.fID = :id and h.fNO = :no"),
                {{"id", QString::fromUtf8(p[0]).toInt()}, {"no", QString::fromUtf8(p[1])}});
            // A reported note counts as missing when there is not exactly one match, the line
            // count differs, or the money is off by more than 0.005. For example, a report of
            // 42.50 passes against 42.504 and fails against 42.51.
            if (r.rows.size() != 1 || r.rows.front().at(0).toInt() != p[2].toInt() ||
                qAbs(r.rows.front().at(1).toDouble() - p[3].toDouble()) > 0.005)
                ++missing;
        }
    }
    // Rate is reported notes over elapsed seconds: 600 notes in 120 s prints 5.0.
    std::printf("%d workers, %.0f s: %d notes reported saved, %d notes in the file, %d kills survived,"
                " %.1f saves per second\n",
                workers, seconds, reported, notes, kills, reported / seconds);
    // SQLite's integrity_check returns the single row "ok" when it finds no problems.
    k.expect(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok"),
             QStringLiteral("PRAGMA integrity_check"));
    // Counts values that occur more than once, so 0 means every fID is unique; the fNO check works
    // the same way.
    k.expect(k.count("select count(*) from (select fID from tsellout group by fID having count(*) > 1)") == 0,
             QStringLiteral("no two notes share fID"));
    k.expect(k.count("select count(*) from (select fNO from tsellout group by fNO having count(*) > 1)") == 0,
             QStringLiteral("no two notes share fNO"));
    k.expect(k.count("select count(*) from tsellout h"
                     " where not exists (select 1 from tselloutsub l where l.fID = h.fID)") == 0,
             QStringLiteral("every note has its lines"));
    // A null Fcurrentmoney fails too, and coalesce makes a note without lines sum to 0.
    k.expect(k.count("select count(*) from tsellout h where h.Fcurrentmoney is null or abs(h.Fcurrentmoney -"
                     " (select coalesce(sum(fMoney), 0) from tselloutsub l where l.fID = h.fID)) > 0.005") ==
                 0,
             QStringLiteral("every note's Fcurrentmoney is the sum of its lines"));
    k.expect(missing == 0, QStringLiteral("every reported note is in the file (%1 missing)").arg(missing));
    // Names are compared after rtrim, so "大润发 " and "大润发" count as one name; codes are compared
    // exactly.
    k.expect(
        k.count("select count(*) from (select rtrim(fName) from tCustomer group by rtrim(fName)"
                " having count(*) > 1)") == 0 &&
            k.count(
                "select count(*) from (select fCode from tCustomer group by fCode having count(*) > 1)") == 0,
        QStringLiteral("no customer added twice, no customer code given twice"));
    // A product is the trimmed name together with spec, color and unit.
    k.expect(
        k.count("select count(*) from (select 1 from tProduct group by rtrim(fName), fSpec, fColor,"
                " fUnitsName having count(*) > 1)") == 0 &&
            k.count("select count(*) from (select fCode from tProduct group by fCode having count(*) > 1)") ==
                0,
        QStringLiteral("no product added twice, no product code given twice"));
    // List values are compared per domain_no, trimmed on both sides.
    k.expect(k.count("select count(*) from (select 1 from trefcode group by domain_no, trim(low_value)"
                     " having count(*) > 1)") == 0,
             QStringLiteral("no list value added twice"));
    // A remembered price is keyed by the right-trimmed customer name and the product columns.
    k.expect(
        k.count("select count(*) from (select 1 from tproduct_customprice group by rtrim(fkhname), fcode,"
                " fname, fspec, fcolor, funits having count(*) > 1)") == 0,
        QStringLiteral("no price remembered twice"));
    // A run with no reported notes or no kills proves nothing, so it fails.
    k.expect(reported > 0 && kills > 0, QStringLiteral("notes were saved and workers were killed"));
    return k.failed == 0 ? 0 : 1;
}

// --- The run ------------------------------------------------------------------------------

int runStress(const QString& program, const QString& folder, int workers, int seconds) {
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QString::fromUtf8(DatabaseFileName));
    // An existing database ends the run with 2, so rows from an earlier run cannot mix into this
    // one's checks.
    if (QFile::exists(file)) {
        std::fprintf(stderr, "%s exists already\n", qPrintable(file));
        return 2;
    }
    prepareFile(file);
    // Slot i always holds worker i, so a restarted worker keeps the same index and report file.
    std::vector<std::unique_ptr<QProcess>> running;
    auto start = [&](int i) {
        auto p = std::make_unique<QProcess>();
        // Workers' stderr, including the dialog texts they log, appears on this console.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, {QStringLiteral("--worker"), QString::number(i), folder});
        // Each worker has started or failed before the next one is launched.
        p->waitForStarted();
        return p;
    };
    for (int i = 0; i < workers; ++i)
        running.push_back(start(i));
    std::mt19937 dice(std::random_device{}());
    QElapsedTimer clock;
    clock.start();
    int kills = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        // Each round sleeps 200 to 1499 ms; dice() % 1300 = 800 gives 1000 ms.
        QThread::msleep(200 + dice() % 1300);
        // Uniform over all slots, so the same worker can be hit several times in a row.
        const int victim = int(dice() % unsigned(workers));
        running[size_t(victim)]->kill(); // SIGKILL
        // The killed process is reaped before its replacement starts under the same index, so two
        // processes never append to one report at once.
        running[size_t(victim)]->waitForFinished();
        ++kills;
        running[size_t(victim)] = start(victim);
    }
    // Creating the empty file is the signal the workers poll for.
    QFile stop(QDir(folder).filePath(QString::fromLatin1(kStopFile)));
    stop.open(QIODevice::WriteOnly);
    stop.close();
    // Each worker gets up to 120 s to finish its current note; one still running after that is
    // killed.
    for (auto& p : running)
        if (!p->waitForFinished(120000)) p->kill();
    // Elapsed time includes the shutdown wait, so the rate covers the whole run.
    return checkFile(folder, workers, kills, clock.elapsed() / 1000.0);
}

} // namespace

int main(int argc, char* argv[]) {
    // Set before QApplication is built, because the platform plugin is chosen at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Removes a found option and its value so that only FOLDER remains. A missing option, or one
    // without a value, yields the fallback. indexOf matches whole strings, so "--worker" never
    // matches "--workers".
    auto option = [&args](const char* name, int fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        if (at < 0 || at + 1 >= args.size()) return fallback;
        const int v = args.at(at + 1).toInt();
        args.remove(at, 2);
        return v;
    };
    try {
        // -1 means this process is the controller, not a worker.
        const int worker = option("--worker", -1);
        // Floors apply: --workers 1 becomes 2, and --seconds 3 becomes 5.
        const int workers = qMax(2, option("--workers", 3));
        const int seconds = qMax(5, option("--seconds", 120));
        if (args.size() != 1) {
            std::fputs("usage: bench_save_stress [--workers N] [--seconds S] FOLDER\n", stderr);
            return 2;
        }
        const QString folder = QDir(args.first()).absolutePath();
        // The same executable is both controller and worker; applicationFilePath below relaunches
        // this binary.
        if (worker >= 0) return runWorker(app, folder, worker);
        return runStress(QCoreApplication::applicationFilePath(), folder, workers, seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
