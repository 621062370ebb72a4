/*
 * Checks how Transaction and Savepoint scopes on a Connection begin, join, end and report failures
 * against a real SQLite file. init gives each test row a new database holding one integer table t,
 * made through the raw sqlite3 API, and reopens conn on it. Helpers count rows, cap the file size
 * so the engine reports SQLITE_FULL and rolls the transaction back by itself, and check the error
 * a lost transaction must raise. Data-driven tests run one body per row, with or without an outer
 * Transaction already open, so joined and owned scopes are compared case by case.
 */
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Transaction.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

using namespace db;

namespace {

// How a scope is left: by commit (release for a savepoint), by simply going out of scope, by an
// exception, or by an explicit rollback.
enum class Ending { Commit, ScopeEnd, Throw, Rollback };

// What follows once the engine has rolled a transaction back on its own.
enum class Next { Commit, Write, Savepoint, NewTransaction };

// Start of the message every step of a transaction the engine already rolled back must raise.
const QString kLost = QStringLiteral("数据库已撤销整个事务，其中的修改都没有写入。");

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Next)

class tst_Transaction : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int fileNo = 0;
    QString path;
    Connection conn;

    int rows() { return conn.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }

    // A disk too small for the next page: an insert that needs one fails with
    // SQLITE_FULL, and the engine rolls the whole transaction back.
    void setPageLimit(int pages) {
        const QByteArray sql = "PRAGMA max_page_count = " + QByteArray::number(pages);
        QCOMPARE(sqlite3_exec(conn.handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Caps the file at the pages it already has: writes that fit in them still work, one that
    // needs a new page fails.
    void fillDisk() { setPageLimit(conn.scalar(QStringLiteral("PRAGMA page_count")).toInt()); }
    void freeDisk() { setPageLimit(1000000); }
    // A 20000-character value needs more room than a capped file has left, so this insert fails
    // once fillDisk is in force.
    void insertBeyondTheDisk() {
        conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (:v)"),
                     {{"v", QString(20000, QLatin1Char('x'))}});
    }

    // The error of a step in a transaction the engine has rolled back: it says so, with
    // the code of the failure that made the engine do it.
    void expectLost(const std::function<void()>& step, int code) {
        try {
            step();
            QFAIL("the step went on as if the transaction were held");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(kLost), qPrintable(e.message()));
            // The low eight bits of an SQLite extended result code are its primary code, so any
            // extended variant of the expected failure passes; conn must also have recorded the
            // same code as its first error.
            QCOMPARE(e.nativeCode() & 0xff, code);
            QCOMPARE(conn.errors().value(0).nativeCode, e.nativeCode());
        }
    }

private Q_SLOTS:
    void init() {
        // Runs before each test row: a new file t1.db, t2.db and so on gets the table directly
        // through sqlite3, so every row starts from an empty table t.
        conn.close();
        path = dir.filePath(QStringLiteral("t%1.db").arg(++fileNo));
        sqlite3* h = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(h, "CREATE TABLE t (v INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        conn.open(path, QString());
    }

    void scopeEnds_data() {
        QTest::addColumn<bool>("outer");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("openAfter");
        QTest::newRow("committed") << false << Ending::Commit << 1 << false;
        QTest::newRow("left uncommitted") << false << Ending::ScopeEnd << 0 << false;
        QTest::newRow("left by an exception") << false << Ending::Throw << 0 << false;
        QTest::newRow("rolled back") << false << Ending::Rollback << 0 << false;
        // Joined: the outer transaction's owner alone ends it.
        QTest::newRow("joined, committed") << true << Ending::Commit << 1 << true;
        // rowsAfter is counted on conn while the outer transaction is still open, so it shows
        // whether the joined scope undid its row, not whether the row reached the file.
        QTest::newRow("joined, left uncommitted") << true << Ending::ScopeEnd << 1 << true;
        QTest::newRow("joined, left by an exception") << true << Ending::Throw << 1 << true;
        QTest::newRow("joined, rolled back") << true << Ending::Rollback << 1 << true;
    }
    void scopeEnds() {
        QFETCH(bool, outer);
        QFETCH(Ending, ending);
        QFETCH(int, rowsAfter);
        QFETCH(bool, openAfter);
        // The outer transaction lives past the try block, so its state can be checked after the
        // inner scope has ended.
        std::optional<Transaction> around;
        if (outer) around.emplace(conn);
        try {
            Transaction t(conn);
            QCOMPARE(t.owned(), !outer);
            QVERIFY(conn.inTransaction());
            conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
            if (ending == Ending::Commit) t.commit();
            if (ending == Ending::Rollback) t.rollback();
            if (ending == Ending::Throw) throw std::runtime_error("stop");
            // After commit or rollback the scope no longer owns anything; a joined scope never
            // owned the transaction to begin with.
            if (ending != Ending::ScopeEnd) QVERIFY(!t.owned());
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(conn.inTransaction(), openAfter);
        QCOMPARE(rows(), rowsAfter);
    }

    // A savepoint undoes only what was written since it: the rows its transaction held
    // before stay, and so does a transaction it did not begin.
    void savepointScopeEnds_data() {
        QTest::addColumn<bool>("outer");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("openAfter");
        // Without an outer transaction the savepoint is outermost: release stores row 2, any other
        // ending leaves the table empty and no transaction open.
        QTest::newRow("released") << false << Ending::Commit << 1 << false;
        QTest::newRow("left unreleased") << false << Ending::ScopeEnd << 0 << false;
        QTest::newRow("left by an exception") << false << Ending::Throw << 0 << false;
        QTest::newRow("rolled back") << false << Ending::Rollback << 0 << false;
        // Row 1 is written by the outer transaction before the savepoint, row 2 inside it: release
        // keeps both, every other ending undoes only row 2.
        QTest::newRow("inside, released") << true << Ending::Commit << 2 << true;
        QTest::newRow("inside, left unreleased") << true << Ending::ScopeEnd << 1 << true;
        QTest::newRow("inside, left by an exception") << true << Ending::Throw << 1 << true;
        QTest::newRow("inside, rolled back") << true << Ending::Rollback << 1 << true;
    }
    void savepointScopeEnds() {
        QFETCH(bool, outer);
        QFETCH(Ending, ending);
        QFETCH(int, rowsAfter);
        QFETCH(bool, openAfter);
        std::optional<Transaction> around;
        if (outer) {
            around.emplace(conn);
            conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
        }
        try {
            Savepoint s(conn);
            QVERIFY(conn.inTransaction());
            conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (2)"));
            if (ending == Ending::Commit) s.release();
            if (ending == Ending::Rollback) s.rollback();
            if (ending == Ending::Throw) throw std::runtime_error("stop");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(conn.inTransaction(), openAfter);
        QCOMPARE(rows(), rowsAfter);
        // Committing the outer transaction must store exactly what the savepoint left, so the
        // count does not change.
        if (around) around->commit();
        QCOMPARE(rows(), rowsAfter);
    }

    // After a failed statement the engine may roll the whole transaction back by itself.
    // Its scope, and one that joined it, then hold nothing: a commit says so, a write
    // that belonged to it is refused rather than stored on its own, and a transaction
    // begun afterwards is a new one that the stale scope's end leaves alone.
    void engineRolledTheTransactionBack_data() {
        QTest::addColumn<bool>("joined");
        QTest::addColumn<Next>("next");
        QTest::newRow("committed") << false << Next::Commit;
        QTest::newRow("written on") << false << Next::Write;
        QTest::newRow("savepoint") << false << Next::Savepoint;
        QTest::newRow("new transaction") << false << Next::NewTransaction;
        QTest::newRow("joined, committed") << true << Next::Commit;
        QTest::newRow("joined, written on") << true << Next::Write;
        QTest::newRow("joined, savepoint") << true << Next::Savepoint;
        QTest::newRow("joined, new transaction") << true << Next::NewTransaction;
    }
    void engineRolledTheTransactionBack() {
        QFETCH(bool, joined);
        QFETCH(Next, next);
        // The row of value 1 still fits in the capped file; only the large insert that follows
        // needs a new page.
        fillDisk();
        std::optional<Transaction> around;
        if (joined) around.emplace(conn);
        // Held in an optional so the stale scope can be destroyed at a chosen moment, even after a
        // new transaction has begun.
        std::optional<Transaction> t(std::in_place, conn);
        conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
        try {
            insertBeyondTheDisk();
            QFAIL("the disk did not fill up");
        } catch (const Error& e) {
            QCOMPARE(e.nativeCode() & 0xff, SQLITE_FULL);
        }
        // SQLITE_FULL made the engine roll the whole transaction back, so conn is out of it and
        // neither scope owns anything any more.
        QVERIFY(!conn.inTransaction());
        QVERIFY(!t->owned());
        if (around) QVERIFY(!around->owned());
        // Lifting the cap makes the steps below fail only because the transaction is gone, not for
        // lack of room.
        freeDisk();

        switch (next) {
        case Next::Commit:
            expectLost([&] { t->commit(); }, SQLITE_FULL);
            if (around) expectLost([&] { around->commit(); }, SQLITE_FULL);
            // Rolling back a lost scope after its failed commit is expected to pass without
            // throwing.
            t->rollback();
            if (around) around->rollback();
            break;
        case Next::Write:
            // Outside a transaction this insert would autocommit; it is refused instead, and the
            // final group_concat shows nothing was stored.
            expectLost([&] { conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (2)")); }, SQLITE_FULL);
            break;
        case Next::Savepoint:
            expectLost([&] { Savepoint s(conn); }, SQLITE_FULL);
            break;
        case Next::NewTransaction: {
            Transaction fresh(conn);
            QVERIFY(fresh.owned());
            conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (2)"));
            // The stale scopes end while the new transaction is open and must leave it running.
            t.reset();
            around.reset();
            QVERIFY(conn.inTransaction());
            fresh.commit();
            break;
        }
        }
        t.reset();
        around.reset();
        QVERIFY(!conn.inTransaction());
        // Value 1 is lost with the rolled back transaction in every row; only the new transaction
        // stores 2, and an empty table yields a null, read as an empty string.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT group_concat(v) FROM t")).toString(),
                 next == Next::NewTransaction ? QStringLiteral("2") : QString());
    }

    // A savepoint in a transaction the engine rolled back has nothing to keep; one that
    // cannot go back ends the whole transaction, and its owner learns that too.
    void savepointOfALostTransaction_data() {
        QTest::addColumn<bool>("outer");
        QTest::addColumn<bool>("full"); // the disk fills up, or the way back is refused
        QTest::addColumn<int>("code");
        QTest::newRow("released after a full disk") << false << true << SQLITE_FULL;
        QTest::newRow("inside, released after a full disk") << true << true << SQLITE_FULL;
        // The denied savepoint rollback is expected to end the outer transaction too and report
        // SQLITE_AUTH to its owner.
        QTest::newRow("inside, no way back") << true << false << SQLITE_AUTH;
    }
    void savepointOfALostTransaction() {
        QFETCH(bool, outer);
        QFETCH(bool, full);
        QFETCH(int, code);
        std::optional<Transaction> around;
        if (outer) {
            around.emplace(conn);
            conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
        }
        {
            Savepoint s(conn);
            conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (2)"));
            if (full) {
                fillDisk();
                QVERIFY_THROWS_EXCEPTION(Error, insertBeyondTheDisk());
                freeDisk();
                expectLost([&] { s.release(); }, code);
            } else {
                sqlite3_set_authorizer(
                    conn.handle(),
                    [](void*, int action, const char* what, const char*, const char*, const char*) {
                        // For SQLITE_SAVEPOINT the authorizer receives the operation name, so only
                        // rolling back to a savepoint is denied; beginning and releasing it still
                        // work.
                        return action == SQLITE_SAVEPOINT && qstrcmp(what, "ROLLBACK") == 0 ? SQLITE_DENY
                                                                                            : SQLITE_OK;
                    },
                    nullptr);
                QVERIFY_THROWS_EXCEPTION(Error, s.rollback());
                sqlite3_set_authorizer(conn.handle(), nullptr, nullptr);
            }
            // Rolling back again after the transaction is already gone is expected not to throw.
            s.rollback();
        }
        QVERIFY(!conn.inTransaction());
        if (around) {
            QVERIFY(!around->owned());
            expectLost([&] { around->commit(); }, code);
            around->rollback();
        }
        QCOMPARE(rows(), 0);
    }

    void failedCommitIsRolledBackAtScopeEnd() {
        conn.execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
        // DEFERRABLE INITIALLY DEFERRED postpones the foreign key check to commit, so the insert
        // of pid 99, which has no parent, succeeds and only commit fails.
        conn.execute(QStringLiteral("CREATE TABLE child (pid INTEGER REFERENCES parent (id)"
                                    " DEFERRABLE INITIALLY DEFERRED)"));
        conn.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        {
            Transaction t(conn);
            conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
            conn.execute(QStringLiteral("INSERT INTO child (pid) VALUES (99)"));
            QVERIFY_THROWS_EXCEPTION(Error, t.commit());
            // A commit refused by a deferred constraint leaves the transaction open and owned; the
            // scope's end then rolls it back, undoing row 1 as well.
            QVERIFY(t.owned());
            QVERIFY(conn.inTransaction());
        }
        QVERIFY(!conn.inTransaction());
        QCOMPARE(rows(), 0);
        conn.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    }

    void readSnapshotHoldsWritersOffFromTheStart() {
        Connection other;
        other.open(path, QString());
        // Makes the blocked commit give up after 100 ms instead of waiting.
        other.setBusyTimeout(100);
        std::optional<Transaction> write;
        {
            // No statement runs in this read transaction, so the commit below is only blocked if
            // the read lock is taken when it begins.
            Transaction read(conn, Transaction::Kind::Read);
            QVERIFY(read.owned());
            // write outlives the read scope so the same transaction can commit again once the
            // reader is gone.
            write.emplace(other);
            other.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
            QVERIFY_THROWS_EXCEPTION(Error, write->commit());
        }
        // With the reader gone the retry succeeds, so the failed commit left the write transaction
        // open.
        write->commit();
        QCOMPARE(rows(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_Transaction)
#include "tst_Transaction.moc"
