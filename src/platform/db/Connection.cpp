/*
 * Wraps one engine connection: open keys the file and proves it readable, installs a
 * one-millisecond busy wait and a per-table row-write counter, and registers iif and the PINYIN
 * collation on each new handle. Statements are prepared per call, or cached by their text while a
 * Batch is alive, bound by parameter name after toStorage conversion, and read into QVariants or
 * streamed through Row. Each engine failure is turned into user text by engineFailureText, left in
 * errors_ and thrown as Error. One scope transaction at a time is tracked; a failure, close or a
 * newer scope can mark it lost, and failLost then reports the whole transaction as undone. Table
 * descriptions are dropped on close and the write counters on open.
 */
#include "db/Connection.h"

#include "db/EngineText.h"

#include <QCollator>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <thread>

namespace db {

// indexOf is keyed by lower-cased names, so lookups ignore case; an unknown name gives nullptr.
const ColumnInfo* TableInfo::column(const QString& name) const {
    const auto it = indexOf.constFind(name.toLower());
    return it == indexOf.constEnd() ? nullptr : &columns[size_t(*it)];
}

// Fixed-width text that sorts in time order; milliseconds are dropped, so two moments within one
// second store the same text.
QString dateTimeText(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Invalid or null becomes an empty QVariant, which bind turns into NULL; a bool becomes 1 or 0, a
// date becomes the text of its midnight, and every other type passes unchanged.
QVariant toStorage(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return dateTimeText(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    default:
        return value;
    }
}

// Rounds halves away from zero; infinities, NaN and negative decimals come back unchanged.
// Example: 1.005 at 2 decimals scales to 100.49999..., prints as 100.5, std::round gives 101, and
// dividing by 100 returns 1.01.
double roundTo(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0) return value;
    const double scale = std::pow(10.0, decimals);
    // Printing the scaled value with 15 significant digits removes the binary
    // noise (1.005 * 100 = 100.49999...), so halves round as they were typed.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value * scale);
    return std::round(std::strtod(buf, nullptr)) / scale;
}

namespace {

// iif(condition, a, b): the conditional of the SQL texts, absent from this engine.
void iifFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // True means non-NULL and numerically non-zero; a text argument counts by the number the
    // engine reads from it, so 'abc' chooses the third argument. The chosen argument is returned
    // with its own type.
    const bool cond = sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_double(argv[0]) != 0.0;
    sqlite3_result_value(ctx, argv[cond ? 1 : 2]);
}

// The collation PINYIN: Chinese text in the order of its pinyin, as a Chinese reader
// looks names up. A text's collation key is made once and kept, so a sort of many
// rows over few distinct names compares keys instead of asking the collator again.
class PinyinCollation {
public:
    // The collator follows the rules of the Chinese locale of China; its sort keys decide the
    // order.
    PinyinCollation() : collator_(QLocale(QLocale::Chinese, QLocale::China)) {}

    // Returns negative, zero or positive, as the engine expects of a collation.
    int compare(int n1, const void* p1, int n2, const void* p2) {
        // Copies (shared, cheap): making the second key may rehash the cache.
        const QCollatorSortKey a = key(n1, p1);
        return a.compare(key(n2, p2));
    }

    // The engine's callback: self is the object handed over in registerFunctions.
    static int compare(void* self, int n1, const void* p1, int n2, const void* p2) {
        return static_cast<PinyinCollation*>(self)->compare(n1, p1, n2, p2);
    }
    // Run by the engine when the collation is replaced or the handle closes; deletes the object
    // made in registerFunctions.
    static void destroy(void* self) { delete static_cast<PinyinCollation*>(self); }

private:
    QCollatorSortKey key(int n, const void* p) {
        // fromRawData only wraps the engine's bytes, so a cache hit costs no allocation; those
        // bytes are valid just during this comparison.
        const QByteArray text = QByteArray::fromRawData(static_cast<const char*>(p), n);
        auto it = keys_.constFind(text);
        if (it != keys_.constEnd()) return *it;
        // The cache is emptied whole, not trimmed: memory stays bounded, and keys for texts still
        // in use are simply made again.
        if (keys_.size() >= kMaxKeys) keys_.clear(); // a long scan of distinct texts
        // A deep copy for the cache, since the wrapped bytes belong to the engine and may be
        // reused after the comparison.
        QByteArray owned(text.constData(), text.size());
        // insert returns an iterator to the stored key, which is returned by value.
        return *keys_.insert(owned, collator_.sortKey(QString::fromUtf8(owned)));
    }

    // At this many entries the next new text clears the cache.
    static constexpr qsizetype kMaxKeys = 200000;
    QCollator collator_;
    // Keyed by the UTF-8 bytes the engine passes, so texts equal byte for byte share one key.
    QHash<QByteArray, QCollatorSortKey> keys_;
};

} // namespace

// opened tells whether a handle was already open, which changes what CANTOPEN means. A known cause
// returns a Chinese explanation followed by the engine text on its own line; any other code
// returns the engine text alone.
QString engineFailureText(int code, const QString& engineText, bool opened) {
    QString cause;
    // Extended codes carry the primary code in the low byte: SQLITE_IOERR_WRITE, 778, gives 778 &
    // 0xff = 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
        cause = QStringLiteral("数据库文件已损坏。请用最近的备份恢复数据库。");
        break;
    case SQLITE_NOTADB:
        cause = QStringLiteral("该文件不是本程序的数据库，或数据库密码不对。请确认数据库文件和密码，"
                               "或用最近的备份恢复数据库。");
        break;
    case SQLITE_READONLY:
        cause = QStringLiteral("数据库文件或其所在文件夹是只读的，数据没有写入。请让数据库文件和所在文件夹"
                               "可以写入后再试。");
        break;
    case SQLITE_FULL:
        cause = QStringLiteral("磁盘空间已满，数据没有写入。请清理磁盘空间后再试。");
        break;
    case SQLITE_CANTOPEN:
        // Once a handle is open, the file itself was already reachable, so the failure is taken as
        // coming from files the engine makes beside it.
        cause = opened ? QStringLiteral("无法在数据库所在的文件夹中建立临时文件，数据没有写入。"
                                        "请让该文件夹可以写入后再试。")
                       : QStringLiteral("无法打开数据库文件。请确认文件存在，并且文件和所在文件夹可以读写。");
        break;
    case SQLITE_PERM:
    case SQLITE_IOERR:
        cause = QStringLiteral("读写数据库文件时出错。请确认磁盘正常，文件和所在文件夹可以读写，"
                               "并且磁盘有剩余空间。");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        cause = QStringLiteral("数据库正被其他程序或另一个窗口使用。请稍后再试，或关闭其他正在使用"
                               "该数据库的程序。");
        break;
    default:
        return engineText;
    }
    // An empty engine text leaves the explanation alone, with no trailing line break.
    return engineText.isEmpty() ? cause : cause + QLatin1Char('\n') + engineText;
}

Connection::Connection(QObject* parent) : QObject(parent) {}

// close emits aboutToClose and rolls back an open transaction before the handle goes.
Connection::~Connection() {
    close();
}

// Any previous database is closed first. On every failure the handle is closed, errors_ holds that
// single failure and Error is thrown before db_ is set, so the connection stays closed.
void Connection::open(const QString& fileName, const QString& password) {
    close();
    errors_.clear();
    sqlite3* handle = nullptr;
    const QByteArray path = fileName.toUtf8();
    int rc =
        sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The engine can return a handle even when opening fails; its extended code is then preferred
    // over rc.
    auto failOpen = [&](int code, const QString& engineText) {
        const int native = handle ? sqlite3_extended_errcode(handle) : code;
        const QString text = engineFailureText(native, engineText, false);
        errors_ = {ProviderError{text, native}};
        if (handle) sqlite3_close_v2(handle);
        throw Error(text, native);
    };
    if (rc != SQLITE_OK)
        failOpen(rc, QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_errstr(rc)), fileName));
    if (!password.isEmpty()) {
        const QByteArray key = password.toUtf8();
        // The key is applied right after opening, before anything reads the file.
        rc = sqlite3_key(handle, key.constData(), key.size());
        if (rc != SQLITE_OK) failOpen(rc, QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    // Replaces the engine's default lock wait with busyWait, and counts rows written per table
    // through rowWritten.
    sqlite3_busy_handler(handle, &Connection::busyWait, this);
    sqlite3_update_hook(handle, &Connection::rowWritten, this);
    // Errors then carry extended codes; code that needs the primary code masks with 0xff.
    sqlite3_extended_result_codes(handle, 1);
    // Reading the schema proves the key: a wrong password or a damaged file fails
    // here and not at the first query of some window.
    rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        failOpen(rc, QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_errmsg(handle)), fileName));
    sqlite3_exec(handle, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
    db_ = handle;
    fileName_ = fileName;
    password_ = password;
    // openings_ counts successful opens, so a Stamp taken before a reopen differs from one taken
    // after it.
    ++openings_;
    // The counts and the cached counter pointer belong to the previous file; a lastCount_ left
    // pointing into the cleared counts would be used by rowWritten.
    rowsWritten_.clear();
    lastTable_.clear();
    lastCount_ = nullptr;
    // Functions and collations belong to the handle, so each open registers them anew.
    registerFunctions();
    Q_EMIT opened();
}

void Connection::close() {
    if (!db_) return;
    Q_EMIT aboutToClose();
    // Cached batch statements are finalized while the handle still exists; after aboutToClose, so
    // listeners can still use the connection.
    finishBatchStatements();
    if (inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // An owner still holding the scope must learn that its work was rolled back.
    if (scopeTransaction_) scopeTransaction_->lost = true;
    scopeTransaction_.reset();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // Table descriptions describe the closed file.
    tables_.clear();
}

// Update-hook callback, run for each row inserted, updated or deleted. Consecutive writes to one
// table reuse the cached counter and skip the lookup; the count key is lower-cased to match
// stamp's lookup, while lastTable_ keeps the engine's spelling.
void Connection::rowWritten(void* self, int, const char*, const char* table, long long) {
    auto* c = static_cast<Connection*>(self);
    if (!c->lastCount_ || c->lastTable_ != table) {
        c->lastTable_ = table;
        std::string key = c->lastTable_;
        for (char& ch : key)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
        c->lastCount_ = &c->rowsWritten_[key];
    }
    ++*c->lastCount_;
}

// Records which opening this is, how many rows this connection wrote to the table, and
// data_version, which changes when another connection commits to the file; comparing two stamps
// shows whether either kind of change happened in between. A closed connection gives a default
// Stamp.
Connection::Stamp Connection::stamp(const QString& table) {
    Stamp s;
    if (!db_) return s;
    s.opening = openings_;
    const auto it = rowsWritten_.find(table.toLower().toStdString());
    // A table not written since opening leaves rowsWritten at its default.
    if (it != rowsWritten_.end()) s.rowsWritten = it->second;
    sqlite3_stmt* stmt = prepare(QStringLiteral("PRAGMA data_version"));
    // The guard finalizes the statement on every exit, also when fail throws.
    const StatementGuard guard(stmt);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) fail(rc);
    s.fileVersion = sqlite3_column_int64(stmt, 0);
    return s;
}

// busyWait reads it at every retry, so a change applies to the next wait already.
void Connection::setBusyTimeout(int ms) {
    busyTimeout_ = ms;
}

// The engine's own wait sleeps ever longer between tries, up to 100 ms, while a
// connection that ends one short write transaction and begins the next holds the
// lock again within microseconds: the waiter kept missing the gaps and could wait
// out its whole time-out. Trying every millisecond lets it in at the first gap.
int Connection::busyWait(void* self, int attempts) {
    // Returns 0 to give up, after which the statement fails with a busy code, and 1 to try again;
    // attempts is 0 on the first call of each wait, which starts the clock. Example: a 5000 ms
    // time-out allows at most about 5000 one-millisecond retries.
    auto* c = static_cast<Connection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0) c->busySince_ = now;
    if (now - c->busySince_ >= std::chrono::milliseconds(c->busyTimeout_)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

void Connection::registerFunctions() {
    // iif takes exactly three arguments and is declared deterministic.
    sqlite3_create_function_v2(db_, "iif", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, iifFunction,
                               nullptr, nullptr, nullptr);
    // The engine owns the collation object from here and deletes it through destroy.
    sqlite3_create_collation_v2(db_, "PINYIN", SQLITE_UTF8, new PinyinCollation, PinyinCollation::compare,
                                PinyinCollation::destroy);
}

// Uses the handle's latest error while open, else only rc; context is appended in parentheses.
ProviderError Connection::engineFailure(int rc, const QString& context) const {
    const int native = db_ ? sqlite3_extended_errcode(db_) : rc;
    QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty()) text += QStringLiteral(" (%1)").arg(context);
    return {engineFailureText(native, text, db_ != nullptr), native};
}

// Never returns. A failure inside a scope transaction may mark that scope lost first, and errors_
// then holds this failure alone.
void Connection::fail(int rc, const QString& context) {
    const ProviderError failure = engineFailure(rc, context);
    noticeLoss(failure);
    errors_ = {failure};
    throw Error(failure.description, failure.nativeCode);
}

void Connection::requireOpen() {
    if (db_) return;
    errors_ = {ProviderError{QStringLiteral("连接未打开"), 0}};
    throw Error(QStringLiteral("连接未打开"));
}

// Only the first statement of the text is compiled; the rest is ignored. Text with nothing but
// spaces or comments compiles to no statement and is refused.
sqlite3_stmt* Connection::prepare(const QString& sql) {
    requireOpen();
    errors_.clear();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    if (!stmt) throw Error(QStringLiteral("空的SQL语句"));
    return stmt;
}

// Every parameter the statement names needs a value in params; extra entries are ignored, and a
// '?' parameter without a name is refused.
void Connection::bind(sqlite3_stmt* stmt, const Params& params) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        if (!raw) throw Error(QStringLiteral("SQL语句含有未命名的参数"));
        // Skipping the prefix character lets :qty, @qty and $qty all look up qty.
        const QString name = QString::fromUtf8(raw + 1);
        // Mostly spelt as in the statement; any case is taken too.
        auto it = params.constFind(name);
        if (it == params.constEnd())
            for (it = params.constBegin(); it != params.constEnd(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) break;
        if (it == params.constEnd()) {
            errors_ = {ProviderError{QStringLiteral("参数 %1 没有值").arg(name), 0}};
            throw Error(errors_.first().description);
        }
        // Dates reach the engine as text and bools as 1 or 0.
        const QVariant v = toStorage(it.value());
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(stmt, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes the engine copy the bytes, which die at the end of this
                // case.
                rc = sqlite3_bind_blob(stmt, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Every other type, QString and the texts from toStorage among them, is bound as
                // its toString() text in UTF-8.
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK) fail(rc);
    }
}

// Follows the type stored in this row's value, not the declared column type, so one column can
// give different types on different rows; NULL gives an invalid QVariant.
QVariant Connection::columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return {};
    }
}

StatementGuard::~StatementGuard() {
    if (stmt_) sqlite3_finalize(stmt_);
}

// A statement for one run: prepared now, or taken from the open batch and made ready
// for its next run afterwards.
class StatementUse {
public:
    // Outside a Batch the statement lives for one use. Inside one it is cached by its exact SQL
    // text, so texts differing only in spacing are prepared separately, and it is reset with its
    // bindings cleared after each use.
    StatementUse(Connection& c, const QString& sql) {
        if (c.batches_ == 0) {
            stmt_ = c.prepare(sql);
            // Checked only after preparing, since only the compiled statement tells whether it
            // writes.
            refuseOutsideLostTransaction(c);
            return;
        }
        if (auto it = c.batchStatements_.constFind(sql); it != c.batchStatements_.constEnd()) {
            // A cache hit clears stale errors as prepare would.
            c.errors_.clear();
            stmt_ = *it;
        } else {
            stmt_ = c.prepare(sql);
            c.batchStatements_.insert(sql, stmt_);
        }
        cached_ = true;
        refuseOutsideLostTransaction(c);
    }
    ~StatementUse() {
        if (!cached_) {
            sqlite3_finalize(stmt_);
        } else {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    // Read-only statements always pass. A freshly prepared statement is finalized here because the
    // throw leaves the constructor, so the destructor never runs; a cached one stays in the batch
    // for finishBatchStatements.
    void refuseOutsideLostTransaction(Connection& c) {
        if (!c.outsideLostTransaction() || sqlite3_stmt_readonly(stmt_)) return;
        if (!cached_) sqlite3_finalize(stmt_);
        c.failLost(*c.scopeTransaction_);
    }

    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;
};

// Batches nest by count; only the end of the outermost one finalizes the cached statements.
Connection::Batch::Batch(Connection& c) : c_(c) {
    ++c_.batches_;
}

Connection::Batch::~Batch() {
    if (--c_.batches_ == 0) c_.finishBatchStatements();
}

// close also calls this, so cached statements never outlive the handle.
void Connection::finishBatchStatements() {
    for (sqlite3_stmt* stmt : std::as_const(batchStatements_))
        sqlite3_finalize(stmt);
    batchStatements_.clear();
}

// Runs to the end, discarding any rows. Returns sqlite3_changes: the rows changed by the latest
// INSERT, UPDATE or DELETE on this handle, which after other statements can be an earlier count.
int Connection::execute(const QString& sql, const Params& params) {
    StatementUse stmt(*this, sql);
    bind(stmt.get(), params);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(rc);
    return sqlite3_changes(db_);
}

// Reads every row into memory; the column names come from the statement even when no row matches.
ResultSet Connection::select(const QString& sql, const Params& params) {
    StatementUse stmt(*this, sql);
    bind(stmt.get(), params);
    ResultSet result;
    const int n = sqlite3_column_count(stmt.get());
    for (int i = 0; i < n; ++i)
        result.columns << QString::fromUtf8(sqlite3_column_name(stmt.get(), i));
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(stmt.get(), i);
        result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) fail(rc);
    return result;
}

// An empty result and a NULL first value both give an invalid QVariant, so the two cannot be told
// apart.
QVariant Connection::scalar(const QString& sql, const Params& params) {
    ResultSet r = select(sql, params);
    if (r.rows.empty() || r.rows.front().isEmpty()) return {};
    return r.rows.front().first();
}

// Streams rows without copying them: the Row reads the statement's current row and is meaningful
// only during the callback's call. A throwing callback leaves through StatementUse, which still
// finalizes or resets the statement.
void Connection::each(const QString& sql, const Params& params, const std::function<void(const Row&)>& row) {
    StatementUse stmt(*this, sql);
    bind(stmt.get(), params);
    const Row current(stmt.get());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        row(current);
    if (rc != SQLITE_DONE) fail(rc);
}

bool Connection::Row::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 Connection::Row::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Connection::Row::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

// The text bytes stay in the engine's memory until the next step; NULL gives an empty view, and a
// number comes as the engine's text form of it.
QByteArrayView Connection::Row::bytes(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt_, column) : 0);
}

// 0 also when nothing was inserted yet.
qint64 Connection::lastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

void Connection::beginTrans() {
    requireOpen();
    if (inTransaction()) throw Error(QStringLiteral("事务已经开始"));
    errors_.clear();
    // Straight through the engine: a new transaction is a unit of work of its own,
    // which may begin while the scope of a lost one, whose writes are refused, is open.
    if (const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail(rc);
}

void Connection::commitTrans() {
    // Goes through execute, so a failing commit raises Error and can mark the tracked scope lost.
    execute(QStringLiteral("COMMIT"));
}

void Connection::rollbackTrans() {
    if (!inTransaction()) return;
    // A failed statement may already have ended the transaction; that is fine.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Autocommit off means a transaction is open; a closed connection answers false.
bool Connection::inTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

Connection::ScopeTransactionPtr Connection::beganScope() {
    // A transaction can begin only when the engine holds none: the one the scopes
    // still held was lost.
    if (scopeTransaction_) scopeTransaction_->lost = true;
    // Shared with the owner, so the connection can mark it lost even after replacing or dropping
    // it.
    scopeTransaction_ = std::make_shared<ScopeTransaction>();
    return scopeTransaction_;
}

// Ending an older scope that was already replaced leaves the tracking unchanged.
void Connection::endedScope(const ScopeTransactionPtr& t) {
    if (scopeTransaction_ == t) scopeTransaction_.reset();
}

bool Connection::isLost(const ScopeTransaction& t) const {
    // The tracked scope also counts as lost when the engine no longer holds a transaction, as
    // after a failure the engine rolled back on its own.
    return t.lost || (&t == scopeTransaction_.get() && !inTransaction());
}

void Connection::noticeLoss(const ProviderError& cause) {
    // A scope already marked keeps its first cause.
    if (!outsideLostTransaction() || scopeTransaction_->lost) return;
    scopeTransaction_->lost = true;
    scopeTransaction_->cause = cause;
}

// Never returns; when a cause was recorded its text follows on a new line and its code is thrown,
// otherwise the code is 0.
void Connection::failLost(const ScopeTransaction& t) {
    ProviderError lost{QStringLiteral("数据库已撤销整个事务，其中的修改都没有写入。"), 0};
    if (!t.cause.description.isEmpty()) {
        lost.description += QLatin1Char('\n') + t.cause.description;
        lost.nativeCode = t.cause.nativeCode;
    }
    errors_ = {lost};
    throw Error(lost.description, lost.nativeCode);
}

// Any spelling of the name finds the same cached entry until close. A name that is neither table
// nor view gives nullptr and is not cached, so one created later is found.
const TableInfo* Connection::tableInfo(const QString& name) {
    const QString key = name.toLower();
    if (auto it = tables_.constFind(key); it != tables_.constEnd()) return it->get();
    const QVariant type = scalar(
        QStringLiteral(
            "SELECT type FROM sqlite_master WHERE name = :n COLLATE NOCASE AND type IN ('table','view')"),
        {{QStringLiteral("n"), name}});
    if (type.isNull()) return nullptr;
    // Entries are held by shared_ptr, so the returned pointers stay valid while tables_ grows,
    // until close clears it.
    auto info = std::make_shared<TableInfo>();
    info->isView = type.toString() == QLatin1String("view");
    // PRAGMA cannot take parameters; the name was just found in sqlite_master.
    QString quoted = name;
    // Doubling the quote keeps a name containing a double quote inside one quoted identifier.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    const ResultSet cols = select(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    int pkCount = 0;
    for (const auto& row : cols.rows) {
        ColumnInfo c;
        c.name = row.value(1).toString();
        c.declType = row.value(2).toString();
        c.notNull = row.value(3).toInt() != 0;
        // dflt_value is NULL exactly when the column has no default.
        c.hasDefault = !row.value(4).isNull();
        // pk is the column's 1-based position in the primary key, 0 for other columns.
        c.pk = row.value(5).toInt();
        if (c.pk) ++pkCount;
        info->indexOf.insert(c.name.toLower(), int(info->columns.size()));
        info->columns.push_back(c);
    }
    // Only a single-column key declared exactly INTEGER is the rowid alias; INT, or a key of
    // several columns, leaves integerKey empty.
    if (pkCount == 1)
        for (const auto& c : info->columns)
            if (c.pk && c.declType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                info->integerKey = c.name;
    // Keeps the name as the caller spelt it, not as sqlite_master stores it.
    info->name = name;
    tables_.insert(key, info);
    return info.get();
}

} // namespace db
