/*
 * Exercises the database layer on a small SQLite schema. Connection opens files, runs statements
 * and turns engine failures into operator messages. DataSet reads a query into rows and edits them
 * through append, edit, post, cancel and delete, either directly or as cached updates, and
 * Transaction wraps the writes. init gives every test function and data row a fresh t.db, built
 * from kSchema in one temporary folder, with the shared conn opened on it. Several cases open a
 * second Connection on the same file, or reach the engine through conn.handle(), so that locks,
 * concurrent changes and refused steps happen.
 */
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Transaction.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sqlite3.h>

using namespace db;

namespace {

// tnote and tline have an autonumbered id. tplain has no key column, so its rows can only be told
// apart by their values. The trigger lets a test make one chosen insert fail with an engine error.
// The view gives a read-only source with a dotted column name.
const char* kSchema = R"(
CREATE TABLE tnote (id INTEGER PRIMARY KEY AUTOINCREMENT, fID INTEGER, fNO TEXT(20) COLLATE NOCASE,
  fDate DATETIME, fSubmitFlag BOOLEAN NOT NULL DEFAULT 0, fTotal DOUBLE);
CREATE TABLE tline (id INTEGER PRIMARY KEY AUTOINCREMENT, fID INTEGER, fName TEXT(50) COLLATE NOCASE,
  fQty DECIMAL(10,2), fPrice DECIMAL(10,4), fMoney DECIMAL(18,2));
CREATE TABLE tplain (fCode TEXT(20) COLLATE NOCASE, fName TEXT(50) COLLATE NOCASE);
CREATE TRIGGER refuse_line BEFORE INSERT ON tline WHEN NEW.fName = 'refused'
  BEGIN SELECT RAISE(ABORT, 'line refused'); END;
CREATE VIEW vnote AS SELECT n.fID AS "tnote.fID", n.fNO, l.fName, l.fMoney FROM tnote n JOIN tline l ON l.fID = n.fID;
)";

// A plain database file with the small schema above.
QString makeDb(const QTemporaryDir& dir, const QString& password = {}) {
    // Creates or opens t.db in the given folder and runs the schema on it. A password is set with
    // sqlite3_key before the schema, so the file is written keyed. A schema failure stops the
    // whole run through qFatal.
    const QString path = dir.filePath(QStringLiteral("t.db"));
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (!password.isEmpty()) sqlite3_key(h, password.toUtf8().constData(), int(password.toUtf8().size()));
    char* err = nullptr;
    if (sqlite3_exec(h, kSchema, nullptr, nullptr, &err) != SQLITE_OK) qFatal("schema: %s", err);
    sqlite3_close(h);
    return path;
}

} // namespace

class tst_DataSet : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    // Shared by the tests and reopened by init. Cases that need a second connection open their
    // own.
    Connection conn;

private Q_SLOTS:
    void init() {
        QFile::remove(dir.filePath(QStringLiteral("t.db")));
        conn.close();
        path = makeDb(dir);
        conn.open(path, QString());
    }

    // Opening a missing file fails without creating it and leaves the connection closed. A keyed
    // file refuses a wrong or absent password, with a native code and a recorded error, and opens
    // with the right one. A file of 4096 x bytes is refused.
    void openFailures() {
        Connection c;
        const QString missing = dir.filePath(QStringLiteral("missing.pmc"));
        QVERIFY_THROWS_EXCEPTION(Error, c.open(missing, QString()));
        QVERIFY(!QFile::exists(missing));
        QVERIFY(!c.isOpen());

        QTemporaryDir keyed;
        const QString secret = makeDb(keyed, QStringLiteral("s3cret"));
        try {
            c.open(secret, QStringLiteral("wrong"));
            QFAIL("a wrong password opened the file");
        } catch (const Error& e) {
            QVERIFY(e.nativeCode() != 0);
            QVERIFY(!c.errors().isEmpty());
        }
        QVERIFY_THROWS_EXCEPTION(Error, c.open(secret, QString()));
        c.open(secret, QStringLiteral("s3cret"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tnote")).toInt(), 0);

        QFile junk(dir.filePath(QStringLiteral("junk.pmc")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(Error, c.open(junk.fileName(), QString()));
    }

    // The engine's common failures reach the operator as a Chinese sentence of cause
    // and remedy, the engine's own text on the next line.
    void engineFailuresSayCauseAndRemedy_data() {
        // kind chooses how the failure is brought about below. cause is the exact first line of
        // the message, and engineText is the start of the second.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("engineText");
        QTest::newRow("missing file") << "missing"
                                      << "无法打开数据库文件。请确认文件存在，并且文件和所在文件夹可以读写。"
                                      << "unable to open database file";
        QTest::newRow("not a database") << "junk"
                                        << "该文件不是本程序的数据库，或数据库密码不对。请确认数据库文件和密"
                                           "码，或用最近的备份恢复数据库。"
                                        << "file is encrypted or is not a database";
        QTest::newRow("damaged") << "damaged"
                                 << "数据库文件已损坏。请用最近的备份恢复数据库。"
                                 << "database disk image is malformed";
        QTest::newRow("read-only") << "readonly"
                                   << "数据库文件或其所在文件夹是只读的，数据没有写入。"
                                      "请让数据库文件和所在文件夹可以写入后再试。"
                                   << "attempt to write a readonly database";
        QTest::newRow("disk full") << "full"
                                   << "磁盘空间已满，数据没有写入。请清理磁盘空间后再试。"
                                   << "database or disk is full";
        QTest::newRow("in use")
            << "busy"
            << "数据库正被其他程序或另一个窗口使用。请稍后再试，或关闭其他正在使用该数据库的程序。"
            << "database is locked";
    }
    // Every branch should end in a throw from the layer, so reaching QFAIL means the failure was
    // not raised. The message is then split at its line break into exactly two lines.
    void engineFailuresSayCauseAndRemedy() {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QFETCH(QString, engineText);
        Connection other;
        const QString junk = dir.filePath(QStringLiteral("junk.pmc"));
        QString message;
        try {
            if (kind == QLatin1String("missing")) {
                Connection c;
                c.open(dir.filePath(QStringLiteral("missing.pmc")), QString());
            } else if (kind == QLatin1String("junk") || kind == QLatin1String("damaged")) {
                // A copy of the fresh file is spoiled in place, so the case's own t.db stays
                // usable. The select after opening makes the engine read what was overwritten.
                QFile::remove(junk);
                QVERIFY(QFile::copy(path, junk));
                QFile f(junk);
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.seek(kind == QLatin1String("junk") ? 0 : 100); // the header, or the first page's body
                f.write(QByteArray(kind == QLatin1String("junk") ? 100 : 400, 'x'));
                f.close();
                Connection c;
                c.open(junk, QString());
                c.select(QStringLiteral("SELECT * FROM tnote"));
            } else if (kind == QLatin1String("readonly")) {
                // query_only makes the connection refuse writes, which the engine reports as a
                // read-only database.
                conn.execute(QStringLiteral("PRAGMA query_only = 1"));
                conn.execute(QStringLiteral("INSERT INTO tnote (fID) VALUES (1)"));
            } else if (kind == QLatin1String("full")) {
                // Caps the file at its present page count. The 20000-character text then needs
                // pages that cannot be added, so the insert fails as a full disk.
                conn.execute(QStringLiteral("PRAGMA max_page_count = %1")
                                 .arg(conn.scalar(QStringLiteral("PRAGMA page_count")).toInt()));
                conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('A', :n)"),
                             {{"n", QString(20000, QLatin1Char('x'))}});
            } else {
                // other takes the write lock with BEGIN IMMEDIATE. With conn's busy timeout at 0,
                // its insert fails at once as locked instead of waiting.
                other.open(path, QString());
                other.execute(QStringLiteral("BEGIN IMMEDIATE"));
                conn.setBusyTimeout(0);
                conn.execute(QStringLiteral("INSERT INTO tnote (fID) VALUES (1)"));
            }
            QFAIL("no failure");
        } catch (const Error& e) {
            message = e.message();
        }
        other.close();
        const QStringList lines = message.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), cause);
        // QVERIFY2 prints the whole message when the second line does not start with the engine's
        // text.
        QVERIFY2(lines.last().startsWith(engineText), qPrintable(message));
    }

    // Walks one row through the whole editing cycle without cached updates, so every post and
    // delete goes straight to the file. A cancelled edit restores the old value. A cancelled
    // append leaves one row. requery shows what the second post wrote.
    void postCancelDeleteRoundTrip() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tnote order by id"));
        q.open();
        QVERIFY(q.isEmpty());
        q.append();
        QCOMPARE(q.state(), DataSetState::Insert);
        q.fieldByName(QStringLiteral("fID"))->setValue(7);
        q.fieldByName(QStringLiteral("fNO"))->setValue(QStringLiteral("XS2024030001"));
        q.fieldByName(QStringLiteral("fDate"))->setValue(QDate(2024, 3, 5));
        q.post();
        QCOMPARE(q.state(), DataSetState::Browse);
        // The autonumber and the column default come back after the insert.
        QVERIFY(q.fieldByName(QStringLiteral("id"))->asInteger() > 0);
        QCOMPARE(q.fieldByName(QStringLiteral("fSubmitFlag"))->value(), QVariant(false));
        // The QDate is stored as text, with a midnight time appended.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fDate FROM tnote")).toString(),
                 QStringLiteral("2024-03-05 00:00:00"));

        q.edit();
        q.fieldByName(QStringLiteral("fNO"))->setValue(QStringLiteral("changed"));
        q.cancel();
        QCOMPARE(q.fieldByName(QStringLiteral("fNO"))->asString(), QStringLiteral("XS2024030001"));
        q.edit();
        q.fieldByName(QStringLiteral("fTotal"))->setValue(12.5);
        q.post();
        q.append();
        q.cancel();
        QCOMPARE(q.recordCount(), 1);
        q.requery();
        QCOMPARE(q.fieldByName(QStringLiteral("fTotal"))->asFloat(), 12.5);
        QCOMPARE(q.fieldByName(QStringLiteral("fNO"))->asString(), QStringLiteral("XS2024030001"));
        q.deleteRecord();
        QVERIFY(q.isEmpty());
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM tnote")).toInt(), 0);
    }

    // A data set opened again on other columns, or on another table, writes those
    // columns, not the ones it wrote before.
    void reopenedOnOtherColumnsWritesThose() {
        // The first open covers fNO. The reopen on fTotal, id and fSubmitFlag must write only
        // those, so the first row keeps a NULL fTotal and the second row a NULL fNO. The second
        // row's later edit is found through the id read back after its insert.
        DataSet q(&conn);
        q.setSql(QStringLiteral("select id, fNO from tnote"));
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("fNO"))->setValue(QStringLiteral("first"));
        q.post();
        q.close();
        q.setSql(QStringLiteral("select fTotal, id, fSubmitFlag from tnote"));
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("fTotal"))->setValue(7.5);
        q.post();
        QVERIFY(q.fieldByName(QStringLiteral("id"))->asInteger() > 0);
        QCOMPARE(q.fieldByName(QStringLiteral("fSubmitFlag"))->value(), QVariant(false));
        q.edit();
        q.fieldByName(QStringLiteral("fTotal"))->setValue(8.5);
        q.post();
        QCOMPARE(conn.select(QStringLiteral("SELECT fNO, fTotal FROM tnote ORDER BY id")).rows,
                 (std::vector<QVariantList>{{QStringLiteral("first"), QVariant()}, {QVariant(), 8.5}}));
        q.close();
        q.setSql(QStringLiteral("select fCode, fName from tplain"));
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("plain"));
        q.post();
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fName FROM tplain")).toString(), QStringLiteral("plain"));
    }

    // tplain has no key, so the edited row is found by the values it was read with: B/two changes
    // and A/one does not. The field name is matched regardless of case (FNAME).
    void tableWithoutKeyUpdatesByOriginalValues() {
        conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('A','one'),('B','two')"));
        DataSet q(&conn);
        q.setSql(QStringLiteral("select fCode, fName from tplain order by fCode"));
        q.open();
        q.next();
        q.edit();
        q.fieldByName(QStringLiteral("FNAME"))->setValue(QStringLiteral("zwei"));
        q.post();
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fName FROM tplain WHERE fCode='B'")).toString(),
                 QStringLiteral("zwei"));
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fName FROM tplain WHERE fCode='A'")).toString(),
                 QStringLiteral("one"));
    }

    // Two equal rows of a table without a key: an edit or delete of one leaves the
    // other as it was, also for a row the data set inserted itself.
    void equalRowsWithoutKeyAreTouchedOneByOne_data() {
        // sql covers select *, named columns in another order, and an aliased table with a where.
        // cached applies through applyUpdates. remove deletes instead of editing. insertedHere
        // makes the data set's own inserted row the duplicate.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("insertedHere");
        const QString all = QStringLiteral("select * from tplain");
        const QString named = QStringLiteral("select fName, fCode from tplain order by fCode");
        const QString aliased =
            QStringLiteral("select p.fCode, p.fName from tplain as p where p.fCode <> 'x'");
        QTest::newRow("edit") << all << false << false << false;
        QTest::newRow("delete") << all << false << true << false;
        QTest::newRow("edit, columns named") << named << false << false << false;
        QTest::newRow("delete, aliased") << aliased << false << true << false;
        QTest::newRow("edit, cached") << all << true << false << false;
        QTest::newRow("delete, cached") << named << true << true << false;
        QTest::newRow("edit of an inserted row") << all << false << false << true;
        QTest::newRow("delete of an inserted row, cached") << aliased << true << true << true;
    }
    // Both ways end with two equal A/one rows and the data set on one of them. Either it inserted
    // that row itself, or conn inserted it and requery read it. After the change exactly one A/one
    // is left. An edit adds A/uno for 3 rows in all, a delete leaves 2, and B/two is untouched.
    void equalRowsWithoutKeyAreTouchedOneByOne() {
        QFETCH(QString, sql);
        QFETCH(bool, cached);
        QFETCH(bool, remove);
        QFETCH(bool, insertedHere);
        conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('B','two'),('A','one')"));
        DataSet q(&conn);
        q.setSql(sql);
        q.setCachedUpdates(cached);
        q.open();
        if (insertedHere) {
            q.append();
            q.fieldByName(QStringLiteral("fCode"))->setValue(QStringLiteral("A"));
            q.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("one"));
            q.post();
            // With cached updates this writes the insert, so the change below meets a row already
            // stored.
            q.applyUpdates(); // the inserted row stays current
        } else {
            conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('A','one')"));
            q.requery();
            QVERIFY(q.locate(QStringLiteral("fCode"), QStringLiteral("A")));
        }
        QCOMPARE(q.fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("A"));
        if (remove) {
            q.deleteRecord();
        } else {
            q.edit();
            q.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("uno"));
            q.post();
        }
        q.applyUpdates();
        const QString count = QStringLiteral("SELECT count(*) FROM tplain WHERE fCode = 'A' AND fName = :n");
        QCOMPARE(conn.scalar(count, {{"n", "one"}}).toInt(), 1);
        QCOMPARE(conn.scalar(count, {{"n", "uno"}}).toInt(), remove ? 0 : 1);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fName FROM tplain WHERE fCode = 'B'")).toString(),
                 QStringLiteral("two"));
        // What the data set shows is what is stored.
        q.requery();
        QCOMPARE(q.recordCount(), remove ? 2 : 3);
    }

    // Where equal rows cannot be told apart, an edit or delete that would change
    // both changes nothing and says why.
    void changesOfSeveralEqualRowsAreRefused_data() {
        // key names a column the data set is told to use as its key although it is not unique. An
        // empty key leaves the data set matching by values, here on a query built with a subquery.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("remove");
        const QString twice =
            QStringLiteral("select * from tplain where fCode in (select fCode from tplain)");
        QTest::newRow("edit by a key that is no key") << "select * from tplain"
                                                      << "fCode" << false;
        QTest::newRow("delete by a key that is no key") << "select * from tplain"
                                                        << "fCode" << true;
        QTest::newRow("edit by values") << twice << "" << false;
        QTest::newRow("delete by values") << twice << "" << true;
    }
    void changesOfSeveralEqualRowsAreRefused() {
        QFETCH(QString, sql);
        QFETCH(QString, key);
        QFETCH(bool, remove);
        // Two identical rows, so the current row matches both, whether by fCode or by all values.
        // The layer refuses the change, with a message containing 相同, leaves no transaction open,
        // and both rows keep fName one.
        conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('A','one'),('A','one')"));
        DataSet q(&conn);
        q.setSql(sql);
        if (!key.isEmpty()) q.setKeyFields({key});
        q.open();
        try {
            if (remove) {
                q.deleteRecord();
            } else {
                q.edit();
                q.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("uno"));
                q.post();
            }
            QFAIL("a change of two rows was written");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("相同")), qPrintable(e.message()));
        }
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM tplain WHERE fName = 'one'")).toInt(), 2);
        QVERIFY(!conn.inTransaction());
    }

    // A change that its key cannot tell to one row is written inside a savepoint. When the
    // engine refuses to open, release or go back to it, or the whole transaction is lost,
    // the post fails with the engine's error and nothing of the change stays to be committed.
    void savepointFailuresAreReported_data() {
        QTest::addColumn<QByteArray>("refused"); // the savepoint step refused, or how it fails
        QTest::addColumn<bool>("outer");         // inside a transaction held open around it
        QTest::addColumn<bool>("twice");         // the key matches two equal rows
        QTest::addColumn<int>("code");           // the engine's primary code; 0: the layer's refusal
        // Whether conn is still inside a transaction after the failed post.
        QTest::addColumn<bool>("openAfter");
        // BEGIN, RELEASE and ROLLBACK are the operation texts the engine hands the authorizer for
        // its SAVEPOINT action. Denying one makes that statement fail with SQLITE_AUTH.
        QTest::newRow("savepoint refused") << QByteArray("BEGIN") << false << false << SQLITE_AUTH << false;
        QTest::newRow("savepoint refused, two rows")
            << QByteArray("BEGIN") << false << true << SQLITE_AUTH << false;
        QTest::newRow("savepoint refused, inside")
            << QByteArray("BEGIN") << true << false << SQLITE_AUTH << true;
        QTest::newRow("release refused") << QByteArray("RELEASE") << false << false << SQLITE_AUTH << false;
        QTest::newRow("release refused, inside")
            << QByteArray("RELEASE") << true << false << SQLITE_AUTH << true;
        QTest::newRow("release waits for a reader")
            << QByteArray("busy") << false << false << SQLITE_BUSY << false;
        // Undoing a savepoint that began the transaction ends the transaction instead.
        QTest::newRow("going back refused, two rows")
            << QByteArray("ROLLBACK") << false << true << 0 << false;
        // No way back to the savepoint inside another's transaction: the whole of it goes.
        QTest::newRow("going back refused, two rows inside")
            << QByteArray("ROLLBACK") << true << true << SQLITE_AUTH << false;
        // The engine rolled the whole transaction back already: its error is the one told.
        QTest::newRow("disk full, inside") << QByteArray("full") << true << false << SQLITE_FULL << false;
    }
    // twice decides whether the key fCode meets one row or two. Either way the post fails, the
    // data set stays in editing, and A/one is unchanged: 2 copies when twice, otherwise 1.
    void savepointFailuresAreReported() {
        QFETCH(QByteArray, refused);
        QFETCH(bool, outer);
        QFETCH(bool, twice);
        QFETCH(int, code);
        QFETCH(bool, openAfter);
        // A text without a size, so that the disk can fill up.
        conn.execute(QStringLiteral("CREATE TABLE tmemo (fCode TEXT(20), fName TEXT)"));
        conn.execute(twice ? QStringLiteral("INSERT INTO tmemo VALUES ('A','one'),('A','one')")
                           : QStringLiteral("INSERT INTO tmemo VALUES ('A','one'),('B','two')"));
        const QString unchanged =
            QStringLiteral("SELECT count(*) FROM tmemo WHERE fCode = 'A' AND fName = 'one'");
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tmemo order by fCode"));
        q.setKeyFields({QStringLiteral("fCode")});
        q.open();
        QString typed = QStringLiteral("uno");
        Connection reader;
        std::optional<Transaction> snapshot;
        // A read transaction held on reader keeps conn's write from completing. The zero busy
        // timeout makes it fail at once with SQLITE_BUSY.
        if (refused == "busy") {
            reader.open(path, QString());
            snapshot.emplace(reader, Transaction::Kind::Read);
            conn.setBusyTimeout(0);
        } else if (refused == "full") {
            conn.execute(QStringLiteral("PRAGMA max_page_count = %1")
                             .arg(conn.scalar(QStringLiteral("PRAGMA page_count")).toInt()));
            typed = QString(20000, QLatin1Char('x'));
        } else {
            // The authorizer gets the QByteArray through its user pointer. It denies a SAVEPOINT
            // action only when the operation text equals it, and allows every other action.
            sqlite3_set_authorizer(
                conn.handle(),
                [](void* step, int action, const char* what, const char*, const char*, const char*) {
                    return action == SQLITE_SAVEPOINT && *static_cast<QByteArray*>(step) == what ? SQLITE_DENY
                                                                                                 : SQLITE_OK;
                },
                &refused);
        }
        std::optional<Transaction> around;
        // Holds a transaction of the test's own around the post.
        if (outer) around.emplace(conn);
        q.edit();
        q.fieldByName(QStringLiteral("fName"))->setValue(typed);
        try {
            q.post();
            QFAIL("the change was posted");
        } catch (const Error& e) {
            if (code == 0) {
                QVERIFY2(e.message().contains(QStringLiteral("相同")), qPrintable(e.message()));
            } else {
                // & 0xff keeps the primary result code of an extended one. The same code must also
                // head conn's recorded errors.
                QCOMPARE(e.nativeCode() & 0xff, code);
                QCOMPARE(conn.errors().value(0).nativeCode & 0xff, code);
            }
        }
        QCOMPARE(q.state(), DataSetState::Edit);
        QCOMPARE(conn.inTransaction(), openAfter);
        // The authorizer is removed and the reader's transaction ended before the outer
        // transaction is committed and the rows counted.
        sqlite3_set_authorizer(conn.handle(), nullptr, nullptr);
        snapshot.reset();
        if (openAfter && around) around->commit();
        QCOMPARE(conn.scalar(unchanged).toInt(), twice ? 2 : 1);
    }

    // fCode is TEXT(20): a longer text is refused when the row is posted, naming the
    // column and its size; the row stays in editing and nothing is stored.
    void textsBeyondTheirSizeAreRefused_data() {
        // typed goes into fCode, a TEXT(20). taken tells whether the post is expected to store it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("taken");
        QTest::newRow("twenty") << QString(20, QLatin1Char('x')) << false << true;
        // Twenty characters fit whatever their width, so twenty CJK characters are taken.
        // Twenty-one of either kind are refused.
        QTest::newRow("twenty Chinese") << QString(20, QChar(0x4E94)) << false << true;
        QTest::newRow("twenty-one") << QString(21, QLatin1Char('x')) << false << false;
        QTest::newRow("twenty-one Chinese, cached") << QString(21, QChar(0x4E94)) << true << false;
        QTest::newRow("five thousand") << QString(5000, QChar(0x4E94)) << false << false;
    }
    // When taken, the post and applyUpdates store the text unchanged. Otherwise the post itself
    // refuses it, with cached updates too. A cancel then leaves the table empty.
    void textsBeyondTheirSizeAreRefused() {
        QFETCH(QString, typed);
        QFETCH(bool, cached);
        QFETCH(bool, taken);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tplain"));
        q.setCachedUpdates(cached);
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("fCode"))->setValue(typed);
        q.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("n"));
        if (taken) {
            q.post();
            q.applyUpdates();
            QCOMPARE(conn.scalar(QStringLiteral("SELECT fCode FROM tplain")).toString(), typed);
            return;
        }
        try {
            q.post();
            QFAIL("a text longer than its column was posted");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("fCode")) &&
                         e.message().contains(QStringLiteral("20")),
                     qPrintable(e.message()));
        }
        QCOMPARE(q.state(), DataSetState::Insert);
        QCOMPARE(q.fieldByName(QStringLiteral("fCode"))->asString(), typed);
        q.cancel();
        q.applyUpdates();
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM tplain")).toInt(), 0);
    }

    // A text stored too long before does not stop a change of another column.
    void storedLongTextDoesNotBlockOtherChanges() {
        // The 30-character code is stored through conn, beyond the column's size.
        conn.execute(QStringLiteral("INSERT INTO tplain VALUES (:c, 'one')"),
                     {{"c", QString(30, QLatin1Char('x'))}});
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tplain"));
        q.open();
        q.edit();
        q.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("uno"));
        q.post();
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fName FROM tplain")).toString(), QStringLiteral("uno"));
    }

    // fQty is DECIMAL(10,2). Halves round away from zero (1.005 to 1.01, -1.005 to -1.01), and
    // smaller remainders round down (2.344 to 2.34).
    void decimalsRoundOnWrite_data() {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("half up") << 1.005 << 1.01;
        QTest::newRow("below half") << 2.344 << 2.34;
        QTest::newRow("negative half") << -1.005 << -1.01;
        QTest::newRow("already round") << 10.2 << 10.2;
    }
    // The text 3.14159 goes into fPrice, a DECIMAL(10,4), and is parsed and rounded to four
    // places: 3.1416.
    void decimalsRoundOnWrite() {
        QFETCH(double, typed);
        QFETCH(double, stored);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tline"));
        q.open();
        q.append();
        q.fieldByName(QStringLiteral("fQty"))->setValue(typed);
        q.fieldByName(QStringLiteral("fPrice"))->setValue(QStringLiteral("3.14159"));
        q.post();
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fQty FROM tline")).toDouble(), stored);
        QCOMPARE(conn.scalar(QStringLiteral("SELECT fPrice FROM tline")).toDouble(), 3.1416);
    }

    // A DECIMAL(10,2) column keeps eight digits before the point.
    void decimalsBeyondTheirDigitsAreRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("largest") << "99999999.99" << true;
        QTest::newRow("negative largest") << "-99999999.99" << true;
        QTest::newRow("nine digits") << "123456789" << false;
        QTest::newRow("negative nine digits") << "-123456789" << false;
        // 99999999.996 rounds up to 100000000.00, nine digits before the point, so it is refused
        // like 123456789.
        QTest::newRow("rounds to nine digits") << "99999999.996" << false;
        QTest::newRow("eighteen digits") << "123456789012345678" << false;
    }
    // The refusal comes at setValue, not at post: setValue throws and the field keeps its earlier
    // value 1.
    void decimalsBeyondTheirDigitsAreRefused() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tline"));
        q.open();
        q.append();
        Field* qty = q.fieldByName(QStringLiteral("fQty"));
        qty->setValue(1);
        if (taken) {
            qty->setValue(typed);
            QCOMPARE(qty->asFloat(), typed.toDouble());
        } else {
            QVERIFY_THROWS_EXCEPTION(Error, qty->setValue(typed));
            QCOMPARE(qty->asFloat(), 1.0);
        }
    }

    // tplain's columns collate NOCASE, so the stored AbC equals abc and matches LIKE AB%. locate
    // also finds it from ABC with a trailing space, given a lower-case field name.
    void textComparesWithoutCase() {
        conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('AbC','x')"));
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM tplain WHERE fCode = :c"), {{"c", "abc"}})
                     .toInt(),
                 1);
        QCOMPARE(
            conn.scalar(QStringLiteral("SELECT count(*) FROM tplain WHERE fCode LIKE :c"), {{"c", "AB%"}})
                .toInt(),
            1);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tplain"));
        q.open();
        QVERIFY(q.locate(QStringLiteral("fcode"), QStringLiteral("ABC ")));
    }

    void iifIsAvailable() {
        // iif takes the else branch for NULL, so the result reads yesno.
        QCOMPARE(conn.scalar(QStringLiteral("SELECT iif(1 > 0, 'yes', 'no') || iif(NULL, 'yes', 'no')"))
                     .toString(),
                 QStringLiteral("yesno"));
    }

    // Chinese names order by their pinyin; the same texts many times over stay in order.
    void pinyinOrdersChineseNames() {
        // Each name is inserted three times, with codes 0, 1 and 2, so distinct gives six names
        // back. Their order follows the first syllable: a, b, d, f, s, z. The comparison with 北京
        // also uses the collation: only the three 阿里 rows sort before it.
        const QStringList names{QStringLiteral("上海商行"), QStringLiteral("东莞五金"),
                                QStringLiteral("中山百货"), QStringLiteral("佛山陶瓷"),
                                QStringLiteral("北京超市"), QStringLiteral("阿里")};
        for (int round = 0; round < 3; ++round)
            for (const QString& n : names)
                conn.execute(QStringLiteral("INSERT INTO tplain (fCode, fName) VALUES (:c, :n)"),
                             {{"c", QStringLiteral("%1").arg(round)}, {"n", n}});
        DataSet q(&conn);
        q.setSql(QStringLiteral("select distinct fName from tplain order by fName collate pinyin"));
        q.open();
        QStringList got;
        for (int r = 0; r < q.recordCount(); ++r)
            got << q.valueAt(r, QStringLiteral("fName")).toString();
        QCOMPARE(got, (QStringList{QStringLiteral("阿里"), QStringLiteral("北京超市"),
                                   QStringLiteral("东莞五金"), QStringLiteral("佛山陶瓷"),
                                   QStringLiteral("上海商行"), QStringLiteral("中山百货")}));
        QCOMPARE(
            conn.scalar(QStringLiteral("select count(*) from tplain where fName < '北京' collate pinyin"))
                .toInt(),
            3);
    }

    // One edit, one delete and one append are held in the data set, and the table still reads
    // keep,drop until applyUpdates writes all three. Afterwards keep has fQty 5, drop is gone, and
    // new has no fQty (shown as -). The new row's id is read back above 2, since the autonumber
    // does not reuse drop's id.
    void cachedUpdatesApplyTogether() {
        conn.execute(QStringLiteral("INSERT INTO tline (fID, fName, fQty) VALUES (1,'keep',1),(1,'drop',2)"));
        DataSet lines(&conn);
        lines.setSql(QStringLiteral("select * from tline where fID = :fID order by id"));
        lines.setParam(QStringLiteral("fID"), 1);
        lines.setCachedUpdates(true);
        lines.open();
        lines.edit();
        lines.fieldByName(QStringLiteral("fQty"))->setValue(5);
        lines.post();
        lines.next();
        lines.deleteRecord();
        lines.append();
        lines.fieldByName(QStringLiteral("fID"))->setValue(1);
        lines.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("new"));
        lines.post();
        QVERIFY(lines.hasPendingUpdates());
        QCOMPARE(conn.scalar(QStringLiteral("SELECT group_concat(fName) FROM tline")).toString(),
                 QStringLiteral("keep,drop"));

        lines.applyUpdates();
        QVERIFY(!lines.hasPendingUpdates());
        QCOMPARE(conn.scalar(QStringLiteral("SELECT group_concat(fName || ':' || ifnull(fQty, '-')) FROM "
                                            "(SELECT * FROM tline ORDER BY id)"))
                     .toString(),
                 QStringLiteral("keep:5,new:-"));
        lines.last();
        QVERIFY(lines.fieldByName(QStringLiteral("id"))->asInteger() > 2);
    }

    // Reading one row again takes what other connections stored and drops a row they
    // deleted; the other rows are not read.
    void refreshRecordReadsOnlyTheCurrentRow() {
        // other changes all three rows behind the data set. refreshRecord on the second row takes
        // B2 and 9.5 for it alone: row 0 still shows A, and the row is not marked modified.
        conn.execute(QStringLiteral("INSERT INTO tnote (fID, fNO) VALUES (1, 'A'), (2, 'B'), (3, 'C')"));
        DataSet notes(&conn);
        notes.setSql(QStringLiteral("select * from tnote order by fID"));
        notes.open();
        Connection other;
        other.open(path, QString());
        other.execute(QStringLiteral("UPDATE tnote SET fNO = fNO || '2', fTotal = 9.5"));
        notes.moveTo(1);
        notes.refreshRecord();
        QCOMPARE(notes.recNo(), 1);
        QCOMPARE(notes.fieldByName(QStringLiteral("fNO"))->asString(), QStringLiteral("B2"));
        QCOMPARE(notes.fieldByName(QStringLiteral("fTotal"))->asFloat(), 9.5);
        QCOMPARE(notes.valueAt(0, QStringLiteral("fNO")).toString(), QStringLiteral("A"));
        QVERIFY(!notes.isModified());

        // Once another connection has deleted the current row, refreshRecord drops it with one
        // rowRemoved. That leaves two rows, with the next one, fID 3, current.
        other.execute(QStringLiteral("DELETE FROM tnote WHERE fID = 2"));
        QSignalSpy removed(&notes, &DataSet::rowRemoved);
        notes.refreshRecord();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(notes.recordCount(), 2);
        QCOMPARE(notes.fieldByName(QStringLiteral("fID"))->asInt(), 3);
    }

    // Statements of a batch are prepared once and reused; a failed run leaves them
    // usable and the connection sound.
    void batchReusesStatements() {
        const QString insert = QStringLiteral("INSERT INTO tline (fID, fName) VALUES (:fid, :name)");
        {
            // Inside the batch three inserts succeed, then a missing :name and the trigger's
            // refusal each throw. The same statement still inserts last afterwards: four rows for
            // fID 7.
            Connection::Batch batch(conn);
            for (int i = 0; i < 3; ++i)
                conn.execute(insert, {{"fid", 7}, {"name", QStringLiteral("n%1").arg(i)}});
            QVERIFY_THROWS_EXCEPTION(Error, conn.execute(insert, {{"fid", 7}}));
            QVERIFY_THROWS_EXCEPTION(Error, conn.execute(insert, {{"fid", 7}, {"name", "refused"}}));
            conn.execute(insert, {{"fid", 7}, {"name", "last"}});
            QCOMPARE(
                conn.select(QStringLiteral("SELECT fName FROM tline WHERE fID = :f ORDER BY id"), {{"f", 7}})
                    .rows.size(),
                size_t(4));
        }
        // After the batch ends the missing parameter is still refused. Nothing of the failed runs
        // was stored: n0,n1,n2,last.
        QVERIFY_THROWS_EXCEPTION(Error, conn.execute(insert, {{"fid", 8}}));
        QCOMPARE(
            conn.scalar(QStringLiteral("SELECT group_concat(fName) FROM tline WHERE fID = 7")).toString(),
            QStringLiteral("n0,n1,n2,last"));
    }

    // Two cached inserts are applied inside a transaction that also inserted into tnote, and the
    // trigger refuses the second. The failure throws with the trigger's message and extended code.
    // Rolling back removes every row, yet both inserts stay pending in the data set.
    void failedBatchKeepsEverythingPending() {
        DataSet lines(&conn);
        lines.setSql(QStringLiteral("select * from tline where fID = :fID order by id"));
        lines.setParam(QStringLiteral("fID"), 1);
        lines.setCachedUpdates(true);
        lines.open();
        for (const char* name : {"first", "refused"}) {
            lines.append();
            lines.fieldByName(QStringLiteral("fName"))->setValue(QString::fromLatin1(name));
            lines.post();
        }
        Transaction save(conn);
        conn.execute(QStringLiteral("INSERT INTO tnote (fID) VALUES (1)"));
        try {
            lines.applyUpdates();
            QFAIL("the trigger did not refuse");
        } catch (const Error& e) {
            QVERIFY(e.message().contains(QStringLiteral("line refused")));
            QCOMPARE(conn.errors().value(0).nativeCode, SQLITE_CONSTRAINT_TRIGGER);
            save.rollback();
        }
        QVERIFY(!conn.inTransaction());
        QCOMPARE(
            conn.scalar(QStringLiteral("SELECT (SELECT count(*) FROM tline) + (SELECT count(*) FROM tnote)"))
                .toInt(),
            0);
        QVERIFY(lines.hasPendingUpdates());
        QCOMPARE(lines.recordCount(), 2);

        // Mending the refused row and applying again writes both lines.
        lines.last();
        // Renaming the refused row and applying again stores both lines.
        lines.edit();
        lines.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("second"));
        lines.post();
        lines.applyUpdates();
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM tline")).toInt(), 2);

        // An append and a delete, held as cached updates, are both dropped by cancelUpdates: two
        // rows, nothing pending.
        lines.append();
        lines.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("thrown away"));
        lines.post();
        lines.first();
        lines.deleteRecord();
        lines.cancelUpdates();
        QCOMPARE(lines.recordCount(), 2);
        QVERIFY(!lines.hasPendingUpdates());
    }

    // A transaction that fails at commit is rolled back: the written rows stay pending.
    void writtenRowsStayPendingUntilCommitted() {
        // writeUpdates writes the cached rows into the caller's transaction without clearing them;
        // commitUpdates clears them after the commit. A rollback in between leaves the insert
        // pending with a NULL id. It is then written again under the next transaction and takes
        // the id that was stored.
        DataSet lines(&conn);
        lines.setSql(QStringLiteral("select * from tline where fID = 1 order by id"));
        lines.setCachedUpdates(true);
        lines.open();
        lines.append();
        lines.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("a"));
        lines.post();
        Transaction failed(conn);
        lines.writeUpdates();
        failed.rollback();
        QVERIFY(lines.hasPendingUpdates());
        QVERIFY(lines.fieldByName(QStringLiteral("id"))->isNull());
        Transaction committed(conn);
        lines.writeUpdates();
        committed.commit();
        lines.commitUpdates();
        QVERIFY(!lines.hasPendingUpdates());
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM tline")).toInt(), 1);
        QCOMPARE(lines.fieldByName(QStringLiteral("id"))->asInteger(),
                 conn.scalar(QStringLiteral("SELECT id FROM tline")).toLongLong());
    }

    // The trigger refuses the fName refused. The handler sees the engine's message and chooses
    // Abort, so post throws Abort and the row stays inserting until cancel drops it.
    void postErrorHandlerAborts() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tline"));
        q.open();
        QString seen;
        q.onPostError = [&](DataSet&, const Error& e, ErrorAction& action) {
            seen = e.message();
            action = ErrorAction::Abort;
        };
        q.append();
        q.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("refused"));
        QVERIFY_THROWS_EXCEPTION(Abort, q.post());
        QCOMPARE(seen, QStringLiteral("line refused"));
        QCOMPARE(q.state(), DataSetState::Insert);
        q.cancel();
        QVERIFY(q.isEmpty());
    }

    void validationRefusalKeepsOldValue() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tplain"));
        Field* code = q.fieldByName(QStringLiteral("fCode")); // before open: handlers survive the open
        // Throws Abort for dup. setValue passes the throw on, and the field keeps ok.
        code->onValidate = [](Field& f) {
            if (f.asString() == QLatin1String("dup")) throw Abort();
        };
        q.open();
        q.append();
        code->setValue(QStringLiteral("ok"));
        QVERIFY_THROWS_EXCEPTION(Abort, code->setValue(QStringLiteral("dup")));
        QCOMPARE(code->asString(), QStringLiteral("ok"));
        QVERIFY_THROWS_EXCEPTION(Error, q.fieldByName(QStringLiteral("nosuch")));
    }

    // Beginning and end flags: set at open and at the ends, cleared by a real move.
    void bofEof() {
        // Two rows, A and B, in code order.
        conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('A','1'),('B','2')"));
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tplain order by fCode"));
        q.open();
        QVERIFY(q.bof() && !q.eof());
        q.next();
        QVERIFY(!q.bof() && !q.eof());
        // next on the last row sets eof but stays on B.
        q.next();
        QVERIFY(q.eof());
        QCOMPARE(q.fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("B"));
        q.prior();
        QVERIFY(!q.bof());
        q.prior();
        QVERIFY(q.bof());
        q.last();
        QVERIFY(q.eof() && !q.bof());
        // An empty result is both bof and eof, with recNo -1 and NULL fields.
        q.setSql(QStringLiteral("select * from tplain where 0"));
        q.open();
        QVERIFY(q.bof() && q.eof() && q.recNo() == -1);
        QVERIFY(q.fieldByName(QStringLiteral("fCode"))->isNull());
    }

    // The detail's :fID comes from the master's current fID, and the detail reads again when the
    // master moves: two lines for note 1, then the single line c for note 2. Without a master
    // source the detail stops following, so it keeps one row after master.first().
    void masterDetailFollowsParameter() {
        conn.execute(QStringLiteral("INSERT INTO tnote (fID) VALUES (1),(2)"));
        conn.execute(QStringLiteral("INSERT INTO tline (fID, fName) VALUES (1,'a'),(1,'b'),(2,'c')"));
        DataSet master(&conn), detail(&conn);
        master.setSql(QStringLiteral("select * from tnote order by fID"));
        detail.setSql(QStringLiteral("select * from tline where fID = :fID order by id"));
        master.open();
        detail.setMasterSource(&master);
        detail.open();
        QCOMPARE(detail.recordCount(), 2);
        master.next();
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.fieldByName(QStringLiteral("fName"))->asString(), QStringLiteral("c"));
        detail.setMasterSource(nullptr);
        master.first();
        QCOMPARE(detail.recordCount(), 1);
    }

    // The filter keeps codes starting with 001: two rows. Sorting by fName descending keeps the
    // current row, b, which is now first. Clearing the filter shows all three again.
    void filterAndSortKeepCurrentRow() {
        conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('001','a'),('001002','b'),('002','c')"));
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from tplain"));
        q.open();
        q.setFilter([](const RecordView& r) {
            return r.string(QStringLiteral("fCode")).startsWith(QLatin1String("001"));
        });
        QCOMPARE(q.recordCount(), 2);
        q.last();
        q.setSort(QStringLiteral("fName"), false);
        QCOMPARE(q.fieldByName(QStringLiteral("fName"))->asString(), QStringLiteral("b"));
        QCOMPARE(q.recNo(), 0);
        q.clearFilter();
        QCOMPARE(q.recordCount(), 3);
    }

    // Whatever mixture of values a column brings, in whatever order, comes back as
    // the engine gave it: the same values of the same types.
    void valuesComeBackAsRead_data() {
        QTest::addColumn<QString>("values"); // SQL expressions, one row each
        QTest::newRow("texts after nulls") << "NULL|'a'|'a'|'b'|NULL|''";
        QTest::newRow("integers of every size") << "1|NULL|5000000000|-2147483648|2147483647|-2147483647";
        QTest::newRow("reals then integers") << "1.5|NULL|2|0.1";
        QTest::newRow("texts then numbers") << "'abcdefgh1'|'abcdefgh2'|7|2.5|NULL|'abcdefgh1'|'ab'";
        QTest::newRow("texts longer than a word")
            << "'客户名称很长的一家公司'|'客户名称很长的一家公司甲'|'客户'";
        QTest::newRow("blob among texts") << "'x'|X'00ff'|NULL|'x'";
        QTest::newRow("only nulls") << "NULL|NULL";
    }
    void valuesComeBackAsRead() {
        QFETCH(QString, values);
        QStringList rows;
        const QStringList exprs = values.split(QLatin1Char('|'));
        // Each expression becomes a SELECT with its index k, joined with UNION ALL and ordered by
        // k. For example, 1.5|NULL|2|0.1 gives SELECT v FROM (SELECT 0 AS k, 1.5 AS v UNION ALL
        // SELECT 1 AS k, NULL AS v ...) ORDER BY k.
        for (int i = 0; i < exprs.size(); ++i)
            rows << QStringLiteral("SELECT %1 AS k, %2 AS v").arg(i).arg(exprs[i]);
        const QString sql =
            QStringLiteral("SELECT v FROM (%1) ORDER BY k").arg(rows.join(QLatin1String(" UNION ALL ")));
        // conn.select is the reference. For each row the data set must give back the same type and
        // value, both through valueAt and through the current row's field.
        const ResultSet expected = conn.select(sql);
        DataSet q(&conn);
        q.setSql(sql);
        q.open();
        QCOMPARE(q.recordCount(), int(expected.rows.size()));
        for (int r = 0; r < q.recordCount(); ++r) {
            const QVariant want = expected.rows[size_t(r)].at(0);
            const QVariant got = q.valueAt(r, 0);
            QCOMPARE(got.typeId(), want.typeId());
            QCOMPARE(got, want);
            q.moveTo(r);
            QCOMPARE(q.fieldByName(QStringLiteral("v"))->value(), want);
        }
    }

    // Rows edited, deleted and sorted in a result longer than the first blocks of
    // its storage keep every other row's values in place.
    void editDeleteAndSortAManyRowResult() {
        // Forty rows, named n00 to n39, with fQty 0 to 39.
        for (int i = 0; i < 40; ++i)
            conn.execute(QStringLiteral("INSERT INTO tline (fID, fName, fQty) VALUES (1, :n, :q)"),
                         {{QStringLiteral("n"), QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0'))},
                          {QStringLiteral("q"), i}});
        DataSet q(&conn);
        q.setSql(QStringLiteral("select id, fName, fQty from tline order by id"));
        q.open();
        Field* name = q.fieldByName(QStringLiteral("fName"));
        Field* qty = q.fieldByName(QStringLiteral("fQty"));
        // Row 20 (n20) is deleted. Row 5 gets 2.25 and a NULL name. The edit of row 6 is
        // cancelled.
        q.moveTo(20);
        q.deleteRecord();
        q.moveTo(5);
        q.edit();
        qty->setValue(2.25); // the column held whole numbers only
        name->clear();
        q.post();
        q.moveTo(6);
        q.edit();
        name->setValue(QStringLiteral("changed"));
        q.cancel();
        auto check = [&] {
            QCOMPARE(q.recordCount(), 39);
            for (int r = 0; r < 39; ++r) {
                // Maps a shown row back to its original index, skipping the deleted n20: r 19 is i
                // 19, and r 20 is i 21.
                const int i = r < 20 ? r : r + 1;
                QCOMPARE(q.valueAt(r, QStringLiteral("fQty")).toDouble(), i == 5 ? 2.25 : double(i));
                QCOMPARE(q.valueAt(r, QStringLiteral("fName")).toString(),
                         i == 5 ? QString() : QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
            }
        };
        check();
        q.requery();
        check();
        // Descending by name puts n39 first and the NULL name last, at 38. Ascending by fQty puts
        // 2.25 between 2 and 3.
        q.setSort(QStringLiteral("fName"), false);
        QCOMPARE(q.valueAt(0, QStringLiteral("fName")).toString(), QStringLiteral("n39"));
        QVERIFY(q.valueAt(38, QStringLiteral("fName")).isNull());
        q.setSort(QStringLiteral("fQty"));
        QCOMPARE(q.valueAt(0, QStringLiteral("fQty")).toDouble(), 0.0);
        QCOMPARE(q.valueAt(1, QStringLiteral("fQty")).toDouble(), 1.0);
        QCOMPARE(q.valueAt(2, QStringLiteral("fQty")).toDouble(), 2.0);
        QCOMPARE(q.valueAt(3, QStringLiteral("fQty")).toDouble(), 2.25);
    }

    // Dates are read from their stored text; the same text read twice gives the
    // same date, and a text that is no date stays text but shows empty.
    void datesReadFromStoredText() {
        // Rows 1 and 2 hold the same text. Row 4 has a date without leading zeros, row 5 a day
        // that February lacks, and row 6 NULL.
        conn.execute(
            QStringLiteral("INSERT INTO tnote (fID, fDate) VALUES (1, '2024-03-05 00:00:00'), "
                           "(2, '2024-03-05 00:00:00'), (3, '2024-03-06 10:20:30'), (4, '2024-3-7'), "
                           "(5, '2024-02-30 00:00:00'), (6, NULL)"));
        DataSet q(&conn);
        q.setSql(QStringLiteral("select fID, fDate from tnote order by fID"));
        q.open();
        Field* date = q.fieldByName(QStringLiteral("fDate"));
        const QList<QDateTime> want = {QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                       QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                       QDateTime(QDate(2024, 3, 6), QTime(10, 20, 30)),
                                       QDateTime(QDate(2024, 3, 7), QTime(0, 0)),
                                       QDateTime(),
                                       QDateTime()};
        // A midnight value shows only its date, and other times show the time as well. The text
        // that is no date, and NULL, both show empty.
        const QStringList shown = {QStringLiteral("2024-03-05"),
                                   QStringLiteral("2024-03-05"),
                                   QStringLiteral("2024-03-06 10:20:30"),
                                   QStringLiteral("2024-03-07"),
                                   QString(),
                                   QString()};
        for (int r = 0; r < want.size(); ++r) {
            q.moveTo(r);
            QCOMPARE(date->asDateTime(), want[r]);
            QCOMPARE(date->displayText(), shown[r]);
        }
        q.moveTo(4);
        // The unreadable date keeps its stored text as the value.
        QCOMPARE(date->value(), QVariant(QStringLiteral("2024-02-30 00:00:00")));
        date->displayFormat = QStringLiteral("yyyy年MM月dd日");
        q.moveTo(2);
        QCOMPARE(date->displayText(), QStringLiteral("2024年03月06日"));
    }

    // vnote joins tnote and tline. Its column alias tnote.fID is found by that dotted name in any
    // case, and fMoney keeps the Decimal kind of its table column. The edit is taken into the row,
    // but post throws.
    void viewsAreReadOnlyAndKeepQualifiedNames() {
        conn.execute(QStringLiteral("INSERT INTO tnote (fID, fNO) VALUES (3,'N3')"));
        conn.execute(QStringLiteral("INSERT INTO tline (fID, fName, fMoney) VALUES (3,'x',1.5)"));
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from vnote"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("TNOTE.FID"))->asInteger(), 3);
        QCOMPARE(q.fieldByName(QStringLiteral("fMoney"))->kind(), FieldKind::Decimal);
        q.edit();
        q.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("y"));
        QVERIFY_THROWS_EXCEPTION(Error, q.post());
    }

    // A failed statement leaves the transaction open. The rollback then removes the insert made
    // before it.
    void transactionRollbackLeavesNothing() {
        Transaction t(conn);
        conn.execute(QStringLiteral("INSERT INTO tnote (fID) VALUES (9)"));
        QVERIFY_THROWS_EXCEPTION(Error, conn.execute(QStringLiteral("INSERT INTO nosuch VALUES (1)")));
        QVERIFY(conn.inTransaction());
        t.rollback();
        QCOMPARE(conn.scalar(QStringLiteral("SELECT count(*) FROM tnote")).toInt(), 0);
    }

    // Withheld columns stay columns without values, whenever they were named, and
    // a post neither overwrites their stored values nor stores a value given to one.
    void withheldFields_data() {
        // when names the point at which setWithheldFields is called: before open, after open, or
        // after open followed by requery.
        QTest::addColumn<QString>("when");
        QTest::newRow("named before the open") << "before";
        QTest::newRow("named on the rows held") << "open";
        QTest::newRow("read again") << "requery";
    }
    void withheldFields() {
        QFETCH(QString, when);
        conn.execute(QStringLiteral("INSERT INTO tline (fID, fName, fQty, fPrice, fMoney) VALUES "
                                    "(1, 'bolt', 2, 12.3456, 24.69), (1, 'nut', 4, 0.5, 2)"));
        DataSet ds(&conn);
        ds.setSql(QStringLiteral("select id, fName, fQty, fPrice, fMoney from tline order by id"));
        // Matched regardless of case.
        const QStringList withheld{QStringLiteral("FPRICE"), QStringLiteral("fmoney")};
        if (when == QLatin1String("before")) ds.setWithheldFields(withheld);
        ds.open();
        if (when != QLatin1String("before")) ds.setWithheldFields(withheld);
        if (when == QLatin1String("requery")) ds.requery();

        // Withheld columns stay in the field list but read NULL on every row.
        QCOMPARE(ds.fieldNames(), QStringList({"id", "fName", "fQty", "fPrice", "fMoney"}));
        for (int r = 0; r < 2; ++r) {
            QVERIFY(ds.valueAt(r, QStringLiteral("fPrice")).isNull());
            QVERIFY(ds.valueAt(r, QStringLiteral("fMoney")).isNull());
            QVERIFY(!ds.valueAt(r, QStringLiteral("fQty")).isNull());
        }
        QVERIFY(ds.fieldByName(QStringLiteral("fMoney"))->isWithheld());
        QVERIFY(!ds.fieldByName(QStringLiteral("fQty"))->isWithheld());
        QCOMPARE(ds.fieldByName(QStringLiteral("fMoney"))->displayText(), QString());

        ds.edit();
        ds.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("screw"));
        // A value given to a withheld field is not kept.
        ds.fieldByName(QStringLiteral("fMoney"))->setValue(99);
        QVERIFY(ds.fieldByName(QStringLiteral("fMoney"))->isNull());
        ds.post();
        ds.append();
        ds.fieldByName(QStringLiteral("fName"))->setValue(QStringLiteral("washer"));
        ds.fieldByName(QStringLiteral("fPrice"))->setValue(7.5);
        ds.post();
        // The post left bolt's stored fPrice and fMoney as they were, and the appended washer got
        // no fPrice.
        const ResultSet stored =
            conn.select(QStringLiteral("select fName, fPrice, fMoney from tline order by id"));
        QCOMPARE(stored.rows.size(), size_t(3));
        QCOMPARE(stored.rows[0], QVariantList({"screw", 12.3456, 24.69}));
        QCOMPARE(stored.rows[2].at(0).toString(), QStringLiteral("washer"));
        QVERIFY(stored.rows[2].at(1).isNull());
        ds.first();
        // refreshRecord does not read the withheld value either.
        ds.refreshRecord();
        QVERIFY(ds.fieldByName(QStringLiteral("fMoney"))->isNull());

        // Without a key a row is found by its values, the withheld ones left out.
        conn.execute(QStringLiteral("INSERT INTO tplain VALUES ('A', 'one')"));
        // With fName withheld, the keyless row is found by fCode alone, and its stored fName one
        // stays.
        DataSet plain(&conn);
        plain.setSql(QStringLiteral("select * from tplain"));
        plain.setWithheldFields({QStringLiteral("fName")});
        plain.open();
        plain.edit();
        plain.fieldByName(QStringLiteral("fCode"))->setValue(QStringLiteral("B"));
        plain.post();
        QCOMPARE(conn.select(QStringLiteral("select fCode, fName from tplain")).rows.front(),
                 QVariantList({"B", "one"}));
    }

    void twoConnectionsShareTheFile() {
        Connection other;
        other.open(path, QString());
        conn.execute(QStringLiteral("INSERT INTO tnote (fID) VALUES (1)"));
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM tnote")).toInt(), 1);

        // A reader's data set holds no lock once opened.
        DataSet reader(&other);
        // The data set opened on other does not keep conn from committing.
        reader.setSql(QStringLiteral("select * from tnote"));
        reader.open();
        Transaction first(conn);
        conn.execute(QStringLiteral("INSERT INTO tnote (fID) VALUES (2)"));
        first.commit();

        // A second writer waits for the lock, then fails with the engine's busy error.
        Transaction held(conn);
        // While conn holds a write transaction, other's Transaction waits out its 200 ms busy
        // timeout and then throws SQLITE_BUSY. The elapsed time is checked as at least 150 ms.
        other.setBusyTimeout(200);
        QElapsedTimer t;
        t.start();
        try {
            Transaction second(other);
            QFAIL("the second writer got the lock");
        } catch (const Error& e) {
            QVERIFY(t.elapsed() >= 150);
            QCOMPARE(e.nativeCode() & 0xff, SQLITE_BUSY);
        }
        // Once conn's transaction is rolled back, other can begin and commit.
        held.rollback();
        Transaction after(other);
        after.commit();
    }
};

QTEST_GUILESS_MAIN(tst_DataSet)
#include "tst_DataSet.moc"
