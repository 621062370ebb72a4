#include "db/Connection.h"
#include "db/Error.h"
#include "db/Transaction.h"

#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

using namespace db;

namespace {

enum class Ending { Commit, ScopeEnd, Throw, Rollback };

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestTransaction : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int fileNo = 0;
    QString path;
    Connection conn;

    int rows() { return conn.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }

private Q_SLOTS:
    void init() {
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
        QTest::newRow("joined, left uncommitted") << true << Ending::ScopeEnd << 1 << true;
        QTest::newRow("joined, left by an exception") << true << Ending::Throw << 1 << true;
        QTest::newRow("joined, rolled back") << true << Ending::Rollback << 1 << true;
    }
    void scopeEnds() {
        QFETCH(bool, outer);
        QFETCH(Ending, ending);
        QFETCH(int, rowsAfter);
        QFETCH(bool, openAfter);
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
        QTest::newRow("released") << false << Ending::Commit << 1 << false;
        QTest::newRow("left unreleased") << false << Ending::ScopeEnd << 0 << false;
        QTest::newRow("left by an exception") << false << Ending::Throw << 0 << false;
        QTest::newRow("rolled back") << false << Ending::Rollback << 0 << false;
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
        if (around) around->commit();
        QCOMPARE(rows(), rowsAfter);
    }

    void failedCommitIsRolledBackAtScopeEnd() {
        conn.execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
        conn.execute(QStringLiteral("CREATE TABLE child (pid INTEGER REFERENCES parent (id)"
                                    " DEFERRABLE INITIALLY DEFERRED)"));
        conn.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        {
            Transaction t(conn);
            conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
            conn.execute(QStringLiteral("INSERT INTO child (pid) VALUES (99)"));
            QVERIFY_THROWS_EXCEPTION(Error, t.commit());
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
        other.setBusyTimeout(100);
        std::optional<Transaction> write;
        {
            Transaction read(conn, Transaction::Kind::Read);
            QVERIFY(read.owned());
            write.emplace(other);
            other.execute(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
            QVERIFY_THROWS_EXCEPTION(Error, write->commit());
        }
        write->commit();
        QCOMPARE(rows(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_Transaction.moc"
