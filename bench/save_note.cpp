// bench_save_note [--password-stdin] [--runs N] FOLDER/Delivery.pmc
// One save of a 50-line delivery note through the real note window (offscreen) on a
// large file, against the floor: the same writes done bare through the SQLite C API
// (the two counter draws, then one transaction with the header and the 50 lines).
// Prints medians: the new note, the save of header and lines, the whole save through
// "保存" with its chain, the 30-day re-read a save used to do, and the floor. The
// window's new note plus the save of header and lines, and the whole "保存" with its
// chain in processor time, should each stay within 3 times the floor. Every run adds
// notes to the file.

#include "Timing.h"
#include "app/Startup.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "documents/NoteForm.h"
#include "mkdb/Schema.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kLines = 50;
constexpr double kLimit = 3.0;

// A prepared statement of the floor, finished when it goes.
class Bare {
public:
    Bare(sqlite3* h, const char* sql) : h_(h) {
        if (sqlite3_prepare_v2(h, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
    }
    ~Bare() { sqlite3_finalize(stmt_); }
    Bare& text(int i, const QByteArray& v) {
        sqlite3_bind_text(stmt_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Bare& integer(int i, qint64 v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Bare& real(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    qint64 run() {
        int rc;
        qint64 first = 0;
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW)
            first = sqlite3_column_int64(stmt_, 0);
        if (rc != SQLITE_DONE) fail();
        sqlite3_reset(stmt_);
        return first;
    }

private:
    [[noreturn]] void fail() { throw db::Error(QString::fromUtf8(sqlite3_errmsg(h_))); }
    sqlite3* h_;
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* h, const char* sql) {
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)));
}

// A product of the file for each line: name, specification, colour, unit.
struct Product {
    QVariant code, name, spec, colour, unit, price;
};

// The floor: both counter draws, then header and lines in one transaction.
double bareSave(sqlite3* h, const std::vector<Product>& products, const QByteArray& customer, double& cpu) {
    QElapsedTimer t;
    t.start();
    const double cpuStart = cpuMs();
    qint64 id = 0;
    {
        exec(h, "BEGIN IMMEDIATE");
        Bare read(h, "SELECT finnumber FROM tbilltype WHERE fID = 2");
        id = read.run() + 1;
        Bare write(h, "UPDATE tbilltype SET finnumber = ?1 WHERE fID = 2");
        write.integer(1, id).run();
        exec(h, "COMMIT");
    }
    qint64 seq = 0;
    {
        exec(h, "BEGIN IMMEDIATE");
        Bare read(h, "SELECT foutnumber FROM tbilltype WHERE fID = 2");
        seq = read.run() + 1;
        Bare write(h, "UPDATE tbilltype SET foutnumber = ?1, fdate = ?2 WHERE fID = 2");
        write.integer(1, seq).text(2, QDate::currentDate().toString("yyyy-MM-dd 00:00:00").toUtf8()).run();
        exec(h, "COMMIT");
    }
    exec(h, "BEGIN IMMEDIATE");
    Bare header(
        h, "INSERT INTO tsellout (fID, fNO, fHandWorkNO, fOutType, fOutDepot, fDate, fMaker, fkhbh, fkhmc,"
           " flock, Fcurrentmoney) VALUES (?1, ?2, ?3, '1', 31, ?4, '压力测试', 'KH', ?5, 0, ?6)");
    header.integer(1, id)
        .text(2, QByteArray("BARE") + QByteArray::number(seq))
        .text(3, QByteArray::number(seq))
        .text(4, QDate::currentDate().toString("yyyy-MM-dd 00:00:00").toUtf8())
        .text(5, customer)
        .real(6, 0)
        .run();
    Bare line(h,
              "INSERT INTO tselloutsub (fID, fcode, FNAME, FSPEC, FCOLOR, FUNITS, fQty, fUnitPrice, fMoney)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    for (int i = 0; i < kLines; ++i) {
        const Product& p = products[size_t(i) % products.size()];
        line.integer(1, id)
            .text(2, p.code.toString().toUtf8())
            .text(3, p.name.toString().toUtf8())
            .text(4, p.spec.toString().toUtf8())
            .text(5, p.colour.toString().toUtf8())
            .text(6, p.unit.toString().toUtf8())
            .real(7, i + 1)
            .real(8, p.price.toDouble())
            .real(9, (i + 1) * p.price.toDouble())
            .run();
    }
    exec(h, "COMMIT");
    cpu = cpuMs() - cpuStart;
    return msSince(t);
}

void trigger(QWidget* w, const char* action) {
    w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

// A new note with 50 lines in the window; returns the milliseconds of "新建".
double enterNote(TfrmCustomerOut& w, const std::vector<Product>& products, const QVariantList& customer) {
    QElapsedTimer t;
    t.start();
    trigger(&w, "acNew");
    const double ms = msSince(t);
    w.QMaster->fieldByName(QStringLiteral("fkhbh"))->setValue(customer.at(0));
    w.QMaster->fieldByName(QStringLiteral("fkhmc"))->setValue(customer.at(1));
    for (int i = 0; i < kLines; ++i) {
        const Product& p = products[size_t(i) % products.size()];
        w.acAddLineExecute();
        auto set = [&w](const char* field, const QVariant& v) {
            w.QDetail->fieldByName(QString::fromLatin1(field))->setValue(v);
        };
        set("fcode", p.code);
        set("FNAME", p.name);
        set("FSPEC", p.spec);
        set("FCOLOR", p.colour);
        set("FUNITS", p.unit);
        set("fQty", i + 1);
        set("fUnitPrice", p.price);
        w.QDetail->post();
    }
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool passwordFromStdin = args.removeAll(QStringLiteral("--password-stdin")) > 0;
    int runs = 15;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
        runs = qMax(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    if (args.size() != 1 || QFileInfo(args.first()).fileName() != QString::fromUtf8(DatabaseFileName)) {
        std::fputs("usage: bench_save_note [--password-stdin] [--runs N] FOLDER/Delivery.pmc\n", stderr);
        return 2;
    }
    const QString password = passwordFromStdin ? schema::readPasswordLine() : QString();
    const QFileInfo file(args.first());
    QDir::setCurrent(file.absolutePath());
    settings::setFileName(QDir::temp().filePath(QStringLiteral("bench_save_note.ini")));
    settings::setValue(QStringLiteral("Database/Password"), password);
    dialogs::testing::enable();
    // The print question is answered "取消"; any other box is a failure.
    QStringList failures;
    dialogs::testing::setHandler([&failures](const dialogs::Box& box) {
        if (box.text == QStringLiteral("您确定要打印吗!")) return dialogs::Button::Cancel;
        failures << box.text;
        return dialogs::Button::Ok;
    });

    try {
        createDataModules(&app);
        CurrentOperatorName = QStringLiteral("压力测试");
        db::Connection& c = *dmClient->adocnClient;
        // Fifty products that exist, and a customer with a code.
        std::vector<Product> products;
        for (const QVariantList& r :
             c.select(
                  QStringLiteral("select fCode, fName, fSpec, fColor, fUnitsName, fRetailPrice from tProduct"
                                 " where fStatus <> 0 order by fID limit 50"))
                 .rows)
            products.push_back({r.at(0), r.at(1), r.at(2), r.at(3), r.at(4), r.at(5)});
        const db::ResultSet customers =
            c.select(QStringLiteral("select fCode, fName from tCustomer order by fID limit 1"));
        if (products.empty() || customers.rows.empty())
            throw db::Error(QStringLiteral("the file has no data"));

        TfrmCustomerOut w;
        w.show();
        const int loaded = w.QMaster->recordCount();

        std::vector<double> news, saves, chains, rereads, floors, floorsCpu, newsCpu, chainsCpu;
        // The floor runs on the window's own connection, as the window's writes do: a write
        // through another connection would empty this one's page cache before each save.
        sqlite3* bare = c.handle();
        const QByteArray customerName = customers.rows.front().at(1).toString().toUtf8();
        for (int i = 0; i < runs; ++i) {
            double cpu = 0;
            floors.push_back(bareSave(bare, products, customerName, cpu));
            floorsCpu.push_back(cpu);

            // Header and lines alone: what the save did before its chain.
            news.push_back(enterNote(w, products, customers.rows.front()));
            QElapsedTimer t;
            t.start();
            w.TfrmBillBase::acSaveExecute();
            saves.push_back(msSince(t));
            t.restart();
            w.QMaster->requery();
            rereads.push_back(msSince(t));
            w.QMaster->last();

            // The whole "保存".
            double start = cpuMs();
            enterNote(w, products, customers.rows.front());
            newsCpu.push_back(cpuMs() - start);
            t.restart();
            start = cpuMs();
            trigger(&w, "acSave");
            chainsCpu.push_back(cpuMs() - start);
            chains.push_back(msSince(t));
        }
        if (!failures.isEmpty()) throw db::Error(failures.join(QLatin1Char('\n')));

        const double window = median(news) + median(saves);
        const double ratio = window / median(floors);
        std::printf("notes loaded by the window: %d; median of %d runs\n", loaded, runs);
        std::printf("  floor (two draws, header and %d lines bare): %.1f ms\n", kLines, median(floors));
        std::printf("  window 新建: %.1f ms\n", median(news));
        std::printf("  window save of header and lines: %.1f ms\n", median(saves));
        std::printf("  window 保存 with its chain: %.1f ms\n", median(chains));
        std::printf("  re-read of the loaded notes (before): %.1f ms\n", median(rereads));
        std::printf("  ratio (新建 + save) / floor: %.2f  %s\n", ratio, ratio <= kLimit ? "OK" : "SLOW");
        const double whole = median(chainsCpu) / median(floorsCpu);
        std::printf("  ratio (新建 + 保存 with chain) / floor: %.2f\n",
                    (median(news) + median(chains)) / median(floors));
        std::printf(
            "  processor time: floor %.1f ms, entering 50 lines %.1f ms, 保存 with its chain %.1f ms\n",
            median(floorsCpu), median(newsCpu), median(chainsCpu));
        std::printf("  ratio 保存 with chain / floor, processor time: %.2f  %s\n", whole,
                    whole <= kLimit ? "OK" : "SLOW");
        return ratio <= kLimit && whole <= kLimit ? 0 : 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
