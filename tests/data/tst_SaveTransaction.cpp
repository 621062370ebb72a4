#include "data/SaveTransaction.h"
#include "db/Connection.h"
#include "db/Transaction.h"

#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sqlite3.h>

namespace {

// What a window does with its save once the engine has rolled the transaction back.
enum class After { Keeps, Commits, RollsBack };

} // namespace

Q_DECLARE_METATYPE(After)

// A window's save transaction over several saves: each save begins its own, a second
// begin within one save keeps the first, one that joined another window's transaction
// does not keep the next save out of a transaction of its own, and the window's end
// rolls back a save it interrupted.
class tst_SaveTransaction : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int fileNo = 0;
    QString path;
    db::Connection conn;

    int rows() { return conn.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }
    void insert(int v) {
        conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (:v)"), {{QStringLiteral("v"), v}});
    }
    // A row bigger than the page left on a full disk: the engine fails it with
    // SQLITE_FULL and rolls the whole transaction back.
    void insertBig() {
        conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (:v)"),
                     {{QStringLiteral("v"), QString(20000, QLatin1Char('x'))}});
    }
    void setPageLimit(int pages) {
        const QByteArray sql = "PRAGMA max_page_count = " + QByteArray::number(pages);
        QCOMPARE(sqlite3_exec(conn.handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }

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

    void heldAcrossSaves() {
        SaveTransaction save(&conn);
        save.commit(); // none begun: nothing to end
        QVERIFY(!conn.inTransaction());

        save.begin();
        save.begin();
        QVERIFY(save.owned());
        insert(1);
        save.commit();
        QVERIFY(!conn.inTransaction());
        QCOMPARE(rows(), 1);

        db::Transaction anotherWindows(conn);
        save.begin();
        QVERIFY(!save.owned());
        insert(2);
        save.rollback();
        QVERIFY(conn.inTransaction());
        anotherWindows.rollback();

        save.begin();
        QVERIFY(save.owned());
        insert(3);
        save.rollback();
        QVERIFY(!conn.inTransaction());
        QCOMPARE(rows(), 1);

        {
            SaveTransaction interrupted(&conn);
            interrupted.begin();
            insert(4);
        }
        QVERIFY(!conn.inTransaction());
        QCOMPARE(rows(), 1);
    }

    // A save fails on a full disk and the engine rolls its transaction back by itself.
    // The save then holds nothing: its commit says the transaction was undone, and the
    // operator's next save, with or without space freed, stores all its rows in one new
    // transaction or none of them; never some of them, each on its own.
    void saveAfterTheEngineRolledBack_data() {
        QTest::addColumn<bool>("joined"); // the failed save had joined another window's transaction
        QTest::addColumn<After>("after");
        QTest::addColumn<bool>("freed"); // space is freed before the next save
        QTest::newRow("kept, space freed") << false << After::Keeps << true;
        QTest::newRow("kept, still full") << false << After::Keeps << false;
        QTest::newRow("committed, space freed") << false << After::Commits << true;
        QTest::newRow("rolled back, space freed") << false << After::RollsBack << true;
        QTest::newRow("joined, kept, space freed") << true << After::Keeps << true;
        QTest::newRow("joined, committed, still full") << true << After::Commits << false;
        QTest::newRow("joined, rolled back, space freed") << true << After::RollsBack << true;
    }
    void saveAfterTheEngineRolledBack() {
        QFETCH(bool, joined);
        QFETCH(After, after);
        QFETCH(bool, freed);
        setPageLimit(conn.scalar(QStringLiteral("PRAGMA page_count")).toInt());
        std::optional<db::Transaction> anotherWindows;
        if (joined) anotherWindows.emplace(conn);
        SaveTransaction save(&conn);
        save.begin();
        insert(1);
        QVERIFY_THROWS_EXCEPTION(db::Error, insertBig());
        QVERIFY(!conn.inTransaction());
        QVERIFY(!save.owned());

        if (after == After::Commits) {
            try {
                save.commit();
                QFAIL("a save the engine rolled back was committed");
            } catch (const db::Error& e) {
                QVERIFY2(
                    e.message().startsWith(QStringLiteral("数据库已撤销整个事务，其中的修改都没有写入。")),
                    qPrintable(e.message()));
                QCOMPARE(e.nativeCode() & 0xff, SQLITE_FULL);
                // The window's error box shows the connection's first error and its code.
                QCOMPARE(dbErrorText(&conn, e), QStringLiteral("\n\r") + e.message() +
                                                    QStringLiteral(" (错误码:%1)").arg(e.nativeCode()));
            }
            if (anotherWindows) QVERIFY_THROWS_EXCEPTION(db::Error, anotherWindows->commit());
        }
        if (after != After::Keeps) {
            save.rollback();
            if (anotherWindows) anotherWindows->rollback();
        }
        if (freed) setPageLimit(1000000);

        db::Connection reader;
        reader.open(path, QString());
        save.begin();
        QVERIFY(save.owned());
        bool stored = true;
        try {
            insert(2);
            insertBig();
            QVERIFY(freed);
        } catch (const db::Error& e) {
            QVERIFY(!freed);
            QCOMPARE(e.nativeCode() & 0xff, SQLITE_FULL);
            stored = false;
            save.rollback();
        }
        // Nothing of the save is in the file before its commit; the other window's end
        // leaves it alone.
        QCOMPARE(reader.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
        anotherWindows.reset();
        if (stored) save.commit();
        QVERIFY(!conn.inTransaction());
        QCOMPARE(conn.scalar(QStringLiteral("SELECT group_concat(length(v)) FROM t")).toString(),
                 stored ? QStringLiteral("1,20000") : QString());
    }
};

QTEST_GUILESS_MAIN(tst_SaveTransaction)
#include "tst_SaveTransaction.moc"
