// bench_save_note [--password-stdin] [--runs N] FOLDER/Delivery.pmc
// One save of a 50-line delivery note through the real note window (offscreen) on a
// large file, against the floor: the same writes done bare through the SQLite C API
// (the two counter draws, then one transaction with the header and the 50 lines).
// Prints medians: the new note, the save of header and lines, the whole save through
// "保存" with its chain, the 30-day re-read a save used to do, and the floor. The
// window's new note plus the save of header and lines, and the whole "保存" with its
// chain in processor time, should each stay within 3 times the floor. A second floor,
// the bare chain, runs every statement of the whole "保存" with its chain bare, so that
// the whole save against it is what the program adds to the engine's work. The whole
// "保存" up to an idle window (the events the window posted processed until none is
// left) should stay within 2 times the bare chain. Every run adds notes to the file.

#include "Timing.h"
#include "app/Startup.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "documents/NoteForm.h"
#include "documents/NoteMemory.h"
#include "documents/Numbering.h"
#include "mkdb/Schema.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kLines = 50;
constexpr double kLimit = 3.0;
// The whole "保存" up to an idle window against the bare chain.
constexpr double kIdleLimit = 2.0;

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
    // Parameters by name, as the program's statements name them.
    Bare& text(const char* name, const QByteArray& v) { return text(at(name), v); }
    Bare& integer(const char* name, qint64 v) { return integer(at(name), v); }
    Bare& real(const char* name, double v) { return real(at(name), v); }
    Bare& textOrNull(const char* name, const QVariant& v) {
        if (v.isNull()) {
            sqlite3_bind_null(stmt_, at(name));
            return *this;
        }
        return text(name, v.toString().toUtf8());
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
    // Runs to the end; the first column of the first row, nothing without a row.
    std::optional<qint64> find() {
        std::optional<qint64> first;
        while (next())
            if (!first) first = sqlite3_column_int64(stmt_, 0);
        return first;
    }
    // Runs to the end; the first column of the first row as a number.
    double runReal() {
        double first = 0;
        if (next()) first = sqlite3_column_double(stmt_, 0);
        while (next()) {
        }
        return first;
    }
    // Steps to the next row; at the end the statement is ready to run again.
    bool next() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        sqlite3_reset(stmt_);
        return false;
    }
    qint64 integerAt(int column) const { return sqlite3_column_int64(stmt_, column); }
    QByteArray textAt(int column) const {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                          sqlite3_column_bytes(stmt_, column));
    }
    // Runs to the end reading every column of every row as its stored type.
    void readAll() {
        while (next()) {
            for (int i = 0, n = sqlite3_column_count(stmt_); i < n; ++i) {
                switch (sqlite3_column_type(stmt_, i)) {
                case SQLITE_INTEGER:
                    sqlite3_column_int64(stmt_, i);
                    break;
                case SQLITE_FLOAT:
                    sqlite3_column_double(stmt_, i);
                    break;
                case SQLITE_TEXT:
                    sqlite3_column_text(stmt_, i);
                    sqlite3_column_bytes(stmt_, i);
                    break;
                case SQLITE_BLOB:
                    sqlite3_column_blob(stmt_, i);
                    sqlite3_column_bytes(stmt_, i);
                    break;
                default:
                    break;
                }
            }
        }
    }

private:
    int at(const char* name) const {
        const int i = sqlite3_bind_parameter_index(stmt_, name);
        if (i == 0) throw db::Error(QStringLiteral("no parameter %1").arg(QString::fromLatin1(name)));
        return i;
    }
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

// The statements one whole "保存" of a new note runs, in the window and in its chain: the
// chain's own from where the program keeps them, those the data set builds as it builds them.
using namespace notememory::sql;
using namespace numbering::sql;

const char* const kNotesOfMonth =
    "select count(*) from tsellout where coalesce(trim(fkhbh), '') = :code collate nocase"
    " and fDate >= :monthStart and fDate < :nextMonth";
const char* const kInsertNote =
    R"(INSERT INTO "tsellout" ("fID","fNO","fHandWorkNO","fOutType","fOutDepot","fDate","fMaker",)"
    R"("fkhbh","fkhmc","Fstate","Fcurrentmoney","flock") VALUES )"
    R"((:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11))";
// Every column of the header, as the data set reads a saved note back.
const QByteArray kNoteColumns =
    R"("id","fID","fSOID","fCustomerID","fNO","fHandWorkNO","fPaySum","fRemain","fOutType",)"
    R"("fOutDepot","fSellDep","fDate","fSubmitFlag","fSubmitDate","fSubmitUser","fCancelFlag",)"
    R"("fCancelDate","fCancelUser","fCancelNO","fBeCancel","fMaker","fShipper","fkhbh","fkhmc",)"
    R"("flxr","flxdh","flxdz","ffax","fseller","fsellercode","fShch","fwlgs","fwldh","fwlfy",)"
    R"("fRemarks","fddh","fisprint","fisback","Fstate","FcostMoney","FfreightMoney",)"
    R"("FdiscountRate","FdiscountMoney","Ftaxmoney","famountmoney","Fcurrentmoney",)"
    R"("fbalancemoney","fpaymode","Fsendtype","fhkqx","fxslb","flock","fzt1","fzt2","fzt3",)"
    R"("fzt4","fzt5","FCHECK1","fpostingflag","fpostingdate","fpostinguser","fSignUser")";
const QByteArray kInsertedNote = "SELECT " + kNoteColumns + R"( FROM "tsellout" WHERE rowid = :rid)";
const QByteArray kSavedNote = "SELECT " + kNoteColumns + R"( FROM "tsellout" WHERE "id" = :k0)";
const char* const kInsertLine =
    R"(INSERT INTO "tSellOutSub" ("fID","fcode","FNAME","FSPEC","FCOLOR","FUNITS","fQty",)"
    R"("fUnitPrice","fMoney") VALUES (:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8))";
const char* const kInsertedLine =
    R"(SELECT "id","fID","fResID","fcode","FNAME","FSPEC","FCOLOR","FUNITS","fQty","fUnitPrice",)"
    R"("fMoney","fddh","fnotes","fPrePrice","fSOQty" FROM "tSellOutSub" WHERE rowid = :rid)";
const char* const kWriteBalance =
    R"(UPDATE "tsellout" SET "famountmoney" = :v0,"fbalancemoney" = :v1 WHERE "id" = :k0)";

constexpr int kNoteType = 2;

struct Customer {
    QByteArray code, name;
};

QByteArray trimmed(const QVariant& v) {
    return v.toString().trimmed().toUtf8();
}

// The internal id a new note draws when it is started, before its save.
qint64 drawInternalId(sqlite3* h) {
    exec(h, "BEGIN IMMEDIATE");
    Bare read(h, kReadCounter);
    read.integer(":billType", kNoteType);
    if (!read.next()) throw db::Error(QStringLiteral("no counter of the notes"));
    const qint64 id = read.integerAt(1) + 1;
    while (read.next()) {
    }
    Bare(h, kWriteInternalId).integer(":id", id).integer(":billType", kNoteType).run();
    exec(h, "COMMIT");
    return id;
}

// Adds the value to the domain's list unless it holds it, in a transaction of its own.
void rememberListValue(sqlite3* h, Bare& holds, Bare& add, const QByteArray& domain,
                       const QByteArray& value) {
    exec(h, "BEGIN IMMEDIATE");
    if (holds.text(":domain", domain).text(":value", value).run() > 0) {
        exec(h, "ROLLBACK");
        return;
    }
    add.text(":domain", domain).text(":value", value).run();
    exec(h, "COMMIT");
}

// The second floor: every statement of one whole "保存" of the note, with its chain, in
// the window's order and transactions, bare through the C API. The internal id is drawn
// before, as "新建" draws it.
double bareChain(sqlite3* h, const std::vector<Product>& products, const Customer& customer,
                 const QByteArray& prefix, double& cpu) {
    const qint64 id = drawInternalId(h);
    const QDate today = QDate::currentDate();
    const QByteArray day = today.toString("yyyy-MM-dd 00:00:00").toUtf8();
    QElapsedTimer t;
    t.start();
    const double cpuStart = cpuMs();
    Bare readCounter(h, kReadCounter), writeSequence(h, kWriteSequence), notesOfMonth(h, kNotesOfMonth),
        insertNote(h, kInsertNote), insertedNote(h, kInsertedNote.constData()), insertLine(h, kInsertLine),
        insertedLine(h, kInsertedLine), savedNote(h, kSavedNote.constData()), listHolds(h, kListHolds),
        addListValue(h, kAddListValue), customerNamed(h, kCustomerNamed), productLike(h, kProductLike),
        noteTotal(h, kNoteTotal), otherNotesTotal(h, kOtherNotesTotal), receiptsTotal(h, kReceiptsTotal),
        writeBalance(h, kWriteBalance), priceRow(h, kPriceRow), setPrice(h, kSetPrice),
        addPrice(h, kAddPrice);

    // The bill number: the month's running number goes on within the month it was drawn in.
    exec(h, "BEGIN IMMEDIATE");
    readCounter.integer(":billType", kNoteType);
    if (!readCounter.next()) throw db::Error(QStringLiteral("no counter of the notes"));
    const QDate lastDay = QDate::fromString(QString::fromUtf8(readCounter.textAt(3).left(10)), "yyyy-MM-dd");
    const qint64 seq = lastDay.month() == today.month() ? readCounter.integerAt(2) + 1 : 1;
    while (readCounter.next()) {
    }
    writeSequence.integer(":seq", seq).text(":today", day).integer(":billType", kNoteType).run();
    exec(h, "COMMIT");
    const QByteArray number = (prefix + today.toString("yyyyMM").toUtf8()).trimmed() +
                              QByteArray::number(seq).rightJustified(4, '0');

    // Header and lines in one transaction, each row read again after its insert.
    exec(h, "BEGIN IMMEDIATE");
    const QDate monthStart(today.year(), today.month(), 1);
    const qint64 ofMonth = notesOfMonth.text(":code", customer.code)
                               .text(":monthStart", monthStart.toString("yyyy-MM-dd").toUtf8())
                               .text(":nextMonth", monthStart.addMonths(1).toString("yyyy-MM-dd").toUtf8())
                               .run();
    const QByteArray handNumber =
        today.toString("yyMM").toUtf8() + QByteArray::number(ofMonth + 1).rightJustified(4, '0');
    std::vector<double> money(kLines);
    double total = 0;
    for (int i = 0; i < kLines; ++i) {
        money[size_t(i)] = db::roundTo((i + 1) * products[size_t(i) % products.size()].price.toDouble(), 2);
        total += money[size_t(i)];
    }
    total = db::roundTo(total, 2);
    insertNote.integer(":v0", id)
        .text(":v1", number)
        .text(":v2", handNumber)
        .text(":v3", "1")
        .integer(":v4", 31)
        .text(":v5", day)
        .text(":v6", QStringLiteral("压力测试").toUtf8())
        .text(":v7", customer.code)
        .text(":v8", customer.name)
        .text(":v9", QStringLiteral("未打印").toUtf8())
        .real(":v10", total)
        .integer(":v11", 0)
        .run();
    const qint64 rowId = sqlite3_last_insert_rowid(h);
    insertedNote.integer(":rid", rowId).readAll();
    for (int i = 0; i < kLines; ++i) {
        const Product& p = products[size_t(i) % products.size()];
        insertLine.integer(":v0", id)
            .textOrNull(":v1", p.code)
            .textOrNull(":v2", p.name)
            .textOrNull(":v3", p.spec)
            .textOrNull(":v4", p.colour)
            .textOrNull(":v5", p.unit)
            .real(":v6", i + 1)
            .real(":v7", p.price.toDouble())
            .real(":v8", money[size_t(i)])
            .run();
        insertedLine.integer(":rid", sqlite3_last_insert_rowid(h)).readAll();
    }
    exec(h, "COMMIT");
    savedNote.integer(":k0", rowId).readAll();

    // The two list values, the customer and the products, each look-up with its own
    // transaction as the chain runs them; the customer and products exist.
    rememberListValue(h, listHolds, addListValue, QStringLiteral("货款期限").toUtf8(), QByteArray());
    rememberListValue(h, listHolds, addListValue, QStringLiteral("销售类别").toUtf8(), QByteArray());
    exec(h, "BEGIN IMMEDIATE");
    if (customerNamed.text(":name", customer.name).run() == 0)
        throw db::Error(QStringLiteral("the customer is not in the file"));
    exec(h, "ROLLBACK");
    exec(h, "BEGIN IMMEDIATE");
    for (int i = 0; i < kLines; ++i) {
        const Product& p = products[size_t(i) % products.size()];
        if (productLike.text(":name", trimmed(p.name))
                .text(":spec", trimmed(p.spec))
                .text(":colour", trimmed(p.colour))
                .text(":unit", trimmed(p.unit))
                .run() == 0)
            throw db::Error(QStringLiteral("a product is not in the file"));
    }
    exec(h, "COMMIT");

    // The balance around the note, written to its header in a transaction of its own.
    const double note = noteTotal.integer(":fid", id).runReal();
    const double others = otherNotesTotal.text(":name", customer.name).integer(":fid", id).runReal();
    const double receipts = receiptsTotal.text(":name", customer.name).runReal();
    const double before = db::roundTo(others - receipts, 2);
    exec(h, "BEGIN IMMEDIATE");
    writeBalance.real(":v0", before).real(":v1", db::roundTo(before + note, 2)).integer(":k0", rowId).run();
    exec(h, "COMMIT");

    // The customer's price of every line, in one transaction.
    exec(h, "BEGIN IMMEDIATE");
    for (int i = 0; i < kLines; ++i) {
        const Product& p = products[size_t(i) % products.size()];
        priceRow.text(":customer", customer.name)
            .text(":name", trimmed(p.name))
            .text(":spec", trimmed(p.spec))
            .text(":colour", trimmed(p.colour))
            .text(":unit", trimmed(p.unit))
            .text(":code", trimmed(p.code));
        if (const std::optional<qint64> row = priceRow.find()) {
            setPrice.real(":price", p.price.toDouble()).integer(":id", *row).run();
        } else {
            addPrice.text(":customer", customer.name)
                .text(":customerCode", customer.code)
                .text(":code", trimmed(p.code))
                .text(":name", trimmed(p.name))
                .text(":spec", trimmed(p.spec))
                .text(":colour", trimmed(p.colour))
                .text(":unit", trimmed(p.unit))
                .real(":price", p.price.toDouble())
                .run();
        }
    }
    exec(h, "COMMIT");
    cpu = cpuMs() - cpuStart;
    return msSince(t);
}

// Processes what the window left for the event loop until it is idle: posted events
// (repaints, layout requests, queued calls), deferred deletes and zero-timers.
void settleWindow() {
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    for (int idle = 0; idle < 2;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Twice idle in a row: a timer that was due only after the first pass ran too.
        idle = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : idle + 1;
    }
}

// The window's work after "保存", out of line so that a profiler can count it alone
// (valgrind --tool=callgrind --toggle-collect='*settleAfterSave*').
[[gnu::noinline]] void settleAfterSave() {
    settleWindow();
}

// "保存" itself, out of line for the same reason (--toggle-collect='*triggerSave*').
[[gnu::noinline]] void triggerSave(QWidget* w);

void trigger(QWidget* w, const char* action) {
    w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

void triggerSave(QWidget* w) {
    trigger(w, "acSave");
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
        settleWindow();
        const int loaded = w.QMaster->recordCount();

        std::vector<double> news, saves, chains, rereads, floors, floorsCpu, newsCpu, chainsCpu, bareChains,
            bareChainsCpu, idlesCpu, wholesCpu, wholes;
        // The floor runs on the window's own connection, as the window's writes do: a write
        // through another connection would empty this one's page cache before each save.
        sqlite3* bare = c.handle();
        const QByteArray customerName = customers.rows.front().at(1).toString().toUtf8();
        const Customer customer{trimmed(customers.rows.front().at(0)), trimmed(customers.rows.front().at(1))};
        // The number's prefix as the window holds it, read before its first save.
        const db::ResultSet company = c.select(QStringLiteral("select fXstag from tCompanyInfo"));
        const QByteArray prefix =
            company.rows.empty() ? QByteArray() : company.rows.front().at(0).toString().toUtf8();
        for (int i = 0; i < runs; ++i) {
            double cpu = 0;
            floors.push_back(bareSave(bare, products, customerName, cpu));
            floorsCpu.push_back(cpu);
            bareChains.push_back(bareChain(bare, products, customer, prefix, cpu));
            bareChainsCpu.push_back(cpu);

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

            // The whole "保存", then the window's work until it is idle again. What entering
            // the lines left for the event loop is done before.
            double start = cpuMs();
            enterNote(w, products, customers.rows.front());
            newsCpu.push_back(cpuMs() - start);
            settleWindow();
            t.restart();
            start = cpuMs();
            triggerSave(&w);
            const double saved = cpuMs();
            chainsCpu.push_back(saved - start);
            chains.push_back(msSince(t));
            settleAfterSave();
            idlesCpu.push_back(cpuMs() - saved);
            wholesCpu.push_back(cpuMs() - start);
            wholes.push_back(msSince(t));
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
        std::printf("  bare chain (every statement of 保存 with its chain, bare): processor time %.1f ms,"
                    " wall %.1f ms\n",
                    median(bareChainsCpu), median(bareChains));
        std::printf("  ratio 保存 with chain / bare chain, processor time: %.2f\n",
                    median(chainsCpu) / median(bareChainsCpu));
        const double idle = median(wholesCpu) / median(bareChainsCpu);
        std::printf("  window's work after 保存 until idle, processor time: %.1f ms\n", median(idlesCpu));
        std::printf("  保存 up to an idle window: processor time %.1f ms, wall %.1f ms\n", median(wholesCpu),
                    median(wholes));
        std::printf(
            "  ratio 保存 up to an idle window / bare chain, processor time: %.2f  %s (target %.0f)\n", idle,
            idle <= kIdleLimit ? "OK" : "SLOW", kIdleLimit);
        return ratio <= kLimit && whole <= kLimit && idle <= kIdleLimit ? 0 : 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
