#include "data/SaveTransaction.h"
#include "db/Connection.h"
#include "db/Transaction.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

// A window's save transaction over several saves: each save begins its own, a second
// begin within one save keeps the first, one that joined another window's transaction
// does not keep the next save out of a transaction of its own, and the window's end
// rolls back a save it interrupted.
class TestSaveTransaction : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    db::Connection conn;

    int rows() { return conn.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }
    void insert(int v) {
        conn.execute(QStringLiteral("INSERT INTO t (v) VALUES (:v)"), {{QStringLiteral("v"), v}});
    }

private Q_SLOTS:
    void initTestCase() {
        const QString path = dir.filePath(QStringLiteral("t.db"));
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
};

QTEST_GUILESS_MAIN(TestSaveTransaction)
#include "tst_SaveTransaction.moc"
