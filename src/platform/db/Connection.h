#pragma once

#include "db/Error.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// Named parameters of a statement, matched to ":name" in the SQL text without
// regard to case.
using Params = QVariantMap;

// Declared shape of one column of a table, read once per connection.
struct ColumnInfo {
    QString name;
    QString declType;
    bool notNull = false;
    bool hasDefault = false;
    int pk = 0; // position in the primary key, 0 when not part of it
};

struct TableInfo {
    QString name;
    bool isView = false;
    std::vector<ColumnInfo> columns;
    QString integerKey;          // the INTEGER PRIMARY KEY column (rowid alias), if any
    QHash<QString, int> indexOf; // lower-case column name -> position in columns
    // The column of that name (any case); a hash look-up, as posts ask for every field.
    const ColumnInfo* column(const QString& name) const;
};

// The rows of a statement, fetched at once.
struct ResultSet {
    QStringList columns;
    std::vector<QVariantList> rows;
};

// One connection to a database file. The file must exist: opening never creates
// one. A non-empty password is the SQLCipher key of the file.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // Throws Error when the file is missing, the password is wrong or the file is
    // not a database; a failed open leaves the connection closed.
    void open(const QString& fileName, const QString& password);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& fileName() const { return fileName_; }
    const QString& password() const { return password_; }

    // Milliseconds a statement waits for another connection's lock before failing.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyTimeout_; }

    // Transactions are begun and ended through a Transaction or Savepoint scope
    // (Transaction.h), which pairs each begin with its end on every path.
    bool inTransaction() const;

    // Runs a statement that returns no rows; returns the number of rows changed.
    int execute(const QString& sql, const Params& params = {});
    // Runs a statement and returns all its rows; the statement is finished before
    // returning, so no read lock is held afterwards.
    ResultSet select(const QString& sql, const Params& params = {});
    // First column of the first row, or a null value when there is none.
    QVariant scalar(const QString& sql, const Params& params = {});
    // The current row of a statement that each() walks, read column by column.
    class Row {
    public:
        bool isNull(int column) const;
        qint64 integer(int column) const;
        double real(int column) const;
        // A text's bytes, valid until the next row.
        QByteArrayView bytes(int column) const;

    private:
        friend class Connection;
        explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}
        sqlite3_stmt* stmt_;
    };
    // Runs a statement and hands its rows one by one to row() without keeping them: a
    // pass over more rows than are worth holding as values.
    void each(const QString& sql, const Params& params, const std::function<void(const Row&)>& row);
    qint64 lastInsertRowId() const;

    // The errors of the last statement that failed on this connection; cleared
    // whenever a new statement starts.
    const QList<ProviderError>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }

    // Column declarations of a table or view, cached; nullptr when it does not exist.
    const TableInfo* tableInfo(const QString& name);
    // Drops the cached declarations, after the file's content was replaced.
    void forgetSchema() { tables_.clear(); }

    sqlite3* handle() const { return db_; }

    // Whether a table may have changed since it was read, for a reader that keeps its
    // rows: a stamp of the table taken before the read differs from one taken later once
    // rows of the table were written through this connection (counted as each row is
    // written, so a rolled-back write counts too) or another connection committed to the
    // file (the engine's data_version: the other connection of this program, another
    // copy of it). Deleting every row of a table in one statement through this
    // connection is not counted: the engine clears the table without row writes.
    struct Stamp {
        int opening = 0;
        qint64 fileVersion = -1;
        quint64 rowsWritten = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp(const QString& table);

    // While a batch is open, execute() and select() prepare each SQL text once and
    // reuse the statement: a batch of rows written by the same few statements pays
    // for their preparation once. Batches nest; the statements are finished when the
    // outermost one ends.
    class Batch {
    public:
        explicit Batch(Connection& c);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Connection& c_;
    };

    // Engine-level helpers shared with the data-set layer. bind() leaves the
    // statement to its owner also when it fails.
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* stmt, const Params& params);
    [[noreturn]] void fail(int rc, const QString& context = {});
    static QVariant columnValue(sqlite3_stmt* stmt, int column);

Q_SIGNALS:
    void opened();
    void aboutToClose();

private:
    friend class StatementUse;
    friend class Transaction;
    friend class Savepoint;

    // A transaction begun by a scope, shared with the scopes that joined it. After some
    // failures of a statement (a full disk, an I/O error, lack of memory) the engine
    // rolls the whole transaction back by itself; its scopes then hold nothing, and
    // learn it here instead of committing a part or writing on in autocommit.
    struct ScopeTransaction {
        bool lost = false;
        ProviderError cause; // the failure after which the engine ended it, when seen
    };
    using ScopeTransactionPtr = std::shared_ptr<ScopeTransaction>;

    // begin takes the write lock at once, so two writers queue up at the start
    // instead of failing at commit.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    // Registers the transaction a scope has just begun: it replaces one that was lost.
    ScopeTransactionPtr beganScope();
    // The scope that began t has ended it.
    void endedScope(const ScopeTransactionPtr& t);
    bool isLost(const ScopeTransaction& t) const;
    // Records that the engine ended the scopes' transaction, when it did.
    void noticeLoss(const ProviderError& cause);
    // Raises the error of a step in a transaction the engine has ended.
    [[noreturn]] void failLost(const ScopeTransaction& t);
    // True while the scopes' transaction is lost and no new one is open: a write now
    // would be stored on its own, outside the transaction its caller believes open.
    bool outsideLostTransaction() const { return scopeTransaction_ && !inTransaction(); }
    void requireOpen();
    // The engine's last failure as this layer words it, without raising it.
    ProviderError engineFailure(int rc, const QString& context = {}) const;
    void registerFunctions();
    static int busyWait(void* self, int attempts);
    static void rowWritten(void* self, int operation, const char* database, const char* table,
                           long long rowId);
    void finishBatchStatements();

    sqlite3* db_ = nullptr;
    QString fileName_;
    QString password_;
    int busyTimeout_ = 15000;
    std::chrono::steady_clock::time_point busySince_;
    QList<ProviderError> errors_;
    QHash<QString, std::shared_ptr<TableInfo>> tables_;
    int batches_ = 0;
    QHash<QString, sqlite3_stmt*> batchStatements_;
    int openings_ = 0;
    // Rows written per table (lower-case name) through this connection since it opened;
    // the counter of the table written last is kept at hand, as a save writes one table's
    // rows in a row.
    std::unordered_map<std::string, quint64> rowsWritten_;
    std::string lastTable_;
    quint64* lastCount_ = nullptr;
    ScopeTransactionPtr scopeTransaction_; // begun by a scope and not yet ended by it
};

// Finishes a prepared statement when it goes out of scope.
class StatementGuard {
public:
    explicit StatementGuard(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementGuard();
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_;
};

// Storage form of a value: dates and times become "yyyy-MM-dd HH:mm:ss" text,
// booleans 0 or 1.
QVariant toStorage(const QVariant& value);
QString dateTimeText(const QDateTime& value);
// Rounds half away from zero to the given number of decimals, the way a typed
// decimal amount is expected to round (1.005 -> 1.01).
double roundTo(double value, int decimals);

} // namespace db
