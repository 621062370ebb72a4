/*
 * Tests the two counters kept in row fID = 2 of tbilltype, using a database rebuilt before each
 * test. makeBillNumber turns the stored count and date into a prefixed, month-stamped bill number,
 * and nextInternalId hands out ids from finnumber. init closes the shared connection, deletes the
 * old file and opens a new copy, so no test sees another's writes. setCounter then sets the bill
 * counter a case starts from. Further cases check that failed draws leave no transaction open, and
 * that neither two connections drawing at once nor one blocked by another writer ever share or
 * lose a number.
 */
#include "common/TestDb.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "documents/Numbering.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>

using namespace numbering;

class tst_Numbering : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    db::Connection conn;

    // Writes the whole bill counter of row 2 in one statement. code defaults to a null QVariant,
    // so fcode is nulled too; every caller here passes its own prefix instead.
    void setCounter(const QVariant& seq, const QVariant& date, const QVariant& code = QVariant()) {
        conn.execute(
            QStringLiteral("update tbilltype set foutnumber = :s, fdate = :d, fcode = :c where fID = 2"),
            {{"s", seq}, {"d", date}, {"c", code}});
    }

private Q_SLOTS:
    void init() {
        // The connection must be closed before its file can be removed and rebuilt. The 15000 ms
        // busy timeout set below also undoes the 0 left by the blocked-writer test.
        conn.close();
        QFile::remove(dir.filePath(QStringLiteral("Delivery.pmc")));
        path = createTestDb(dir.path());
        conn.setBusyTimeout(15000);
        conn.open(path, QString());
    }

    // Each row gives the stored count and date, the draw date, the prefix, the expected number and
    // the count left stored. A number is the prefix, yyyyMM of the draw date, then the count
    // padded to four digits. For example, count 7 stored on 2024-03-01 and drawn on 2024-03-05
    // gives XS + 202403 + 0008.
    void billNumber_data() {
        QTest::addColumn<QVariant>("lastSeq");
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("storedSeq");
        const QDate march(2024, 3, 5);
        QTest::newRow("same month") << QVariant(7) << "2024-03-01 00:00:00" << march << "XS"
                                    << "XS2024030008" << 8;
        // A stored date in February makes the March draw start again at 1.
        QTest::newRow("new month restarts") << QVariant(412) << "2024-02-29 00:00:00" << march << "XS"
                                            << "XS2024030001" << 1;
        // The expectation treats March 2023 and March 2024 as the same month, so 41 goes on to 42.
        QTest::newRow("same month of a later year goes on")
            << QVariant(41) << "2023-03-31 00:00:00" << march << "XS"
            << "XS2024030042" << 42;
        // Four digits is a minimum width: 9999 + 1 = 10000 keeps all five digits.
        QTest::newRow("five digits") << QVariant(9999) << "2024-03-02 00:00:00" << march << "XS"
                                     << "XS20240310000" << 10000;
        QTest::newRow("empty prefix") << QVariant(0) << "2024-03-02 00:00:00" << march << ""
                                      << "2024030001" << 1;
        // A prefix of only blanks counts as no prefix.
        QTest::newRow("blank prefix") << QVariant(0) << "2024-03-02 00:00:00" << march << "   "
                                      << "2024030001" << 1;
        // Only the leading blank is dropped: " A B " becomes "A B ", whose trailing blank stays
        // before the date.
        QTest::newRow("inner blanks kept") << QVariant(2) << "2024-03-02 00:00:00" << march << " A B "
                                           << "A B 2024030003" << 3;
        // A null count is accepted when the stored month differs, since the count restarts at 1
        // anyway. The stored date here has no time part.
        QTest::newRow("count missing in another month") << QVariant() << "2024-01-02" << march << "XS"
                                                        << "XS2024030001" << 1;
    }
    void billNumber() {
        QFETCH(QVariant, lastSeq);
        QFETCH(QString, lastDate);
        QFETCH(QDate, today);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        QFETCH(int, storedSeq);
        setCounter(lastSeq, lastDate);
        // After the draw, the row must hold the new count, with the draw date written as midnight.
        QCOMPARE(makeBillNumber(conn, 2, prefix, today), expected);
        QCOMPARE(conn.scalar(QStringLiteral("select foutnumber from tbilltype where fID = 2")).toInt(),
                 storedSeq);
        QCOMPARE(conn.scalar(QStringLiteral("select fdate from tbilltype where fID = 2")).toString(),
                 today.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    }

    // With no prefix given, the number starts with the trimmed fcode of the row drawn from. Row
    // 16's count 4 gives 0005.
    void receiptsUseTheirOwnPrefix() {
        conn.execute(QStringLiteral(
            "update tbilltype set foutnumber = 4, fdate = '2024-03-01 00:00:00' where fID = 16"));
        QCOMPARE(
            makeBillNumber(conn, 16, std::nullopt, QDate(2024, 3, 9)),
            conn.scalar(QStringLiteral("select fcode from tbilltype where fID = 16")).toString().trimmed() +
                QStringLiteral("2024030005"));
    }

    // Each row damages the counter one way. finnumber matters only to nextInternalId. A missing
    // date, or a null count in the current month, matters only to makeBillNumber. A deleted row
    // matters to both.
    void failuresWriteNothing_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no counter row") << "delete from tbilltype where fID = 2";
        QTest::newRow("no date") << "update tbilltype set fdate = NULL where fID = 2";
        QTest::newRow("no count in this month")
            << "update tbilltype set foutnumber = NULL, fdate = '2024-03-01' where fID = 2";
        QTest::newRow("no internal id") << "update tbilltype set finnumber = NULL where fID = 2";
    }
    void failuresWriteNothing() {
        QFETCH(QString, setup);
        conn.execute(setup);
        // idCase picks which of the two draws each setup must make throw.
        const bool idCase =
            setup.contains(QLatin1String("finnumber")) || setup.startsWith(QLatin1String("delete"));
        if (idCase) QVERIFY_THROWS_EXCEPTION(db::Error, nextInternalId(conn, 2));
        if (!setup.contains(QLatin1String("finnumber")))
            QVERIFY_THROWS_EXCEPTION(db::Error,
                                     makeBillNumber(conn, 2, QStringLiteral("XS"), QDate(2024, 3, 5)));
        // Whatever failed, no transaction may be left open on the connection.
        QVERIFY(!conn.inTransaction());
    }

    void internalIdsGrow() {
        conn.execute(QStringLiteral("update tbilltype set finnumber = 41 where fID = 2"));
        // finnumber holds the last id handed out: 41 gives 42, then 43, and 43 is what is stored.
        QCOMPARE(nextInternalId(conn, 2), 42);
        QCOMPARE(nextInternalId(conn, 2), 43);
        QCOMPARE(conn.scalar(QStringLiteral("select finnumber from tbilltype where fID = 2")).toInt(), 43);
    }

    // Two copies of the program drawing at the same moment never get the same number
    // and lose none. Each waits for the other's lock as long as it takes, so a slow
    // or busy machine makes the test slower, never wrong.
    void concurrentDrawsAreDistinct() {
        // The count is set to 0 in the current month because the threads draw with today's date.
        // 1000 draws then leave exactly 1000 stored.
        setCounter(0, todayText());
        QSet<int> ids;
        QSet<QString> numbers;
        QStringList failures;
        std::mutex m;
        // Each thread opens its own connection, as a separate copy of the program would.
        // Exceptions are caught and collected under the mutex, because an exception leaving a
        // std::thread function ends the process.
        auto draw = [&] {
            try {
                db::Connection c;
                // The largest timeout makes each draw wait for the other's lock rather than fail.
                c.setBusyTimeout(std::numeric_limits<int>::max());
                c.open(path, QString());
                for (int i = 0; i < 500; ++i) {
                    const int id = nextInternalId(c, 2);
                    const QString no = makeBillNumber(c, 2, QStringLiteral("XS"), QDate::currentDate());
                    // Both threads share the sets and the failure list, so every insert holds the
                    // mutex.
                    std::lock_guard<std::mutex> lock(m);
                    ids.insert(id);
                    numbers.insert(no);
                }
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(m);
                failures << QString::fromUtf8(e.what());
            }
        };
        std::thread a(draw), b(draw);
        a.join();
        b.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // 1000 distinct ids and numbers from 2 × 500 draws means none was handed out twice. With
        // 1000 distinct values, a minimum of 1 and a maximum of 1000 show none was skipped.
        QCOMPARE(ids.size(), 1000);
        QCOMPARE(numbers.size(), 1000);
        QCOMPARE(*std::min_element(ids.begin(), ids.end()), 1);
        QCOMPARE(*std::max_element(ids.begin(), ids.end()), 1000);
        QCOMPARE(conn.scalar(QStringLiteral("select finnumber from tbilltype where fID = 2")).toInt(), 1000);
        QCOMPARE(conn.scalar(QStringLiteral("select foutnumber from tbilltype where fID = 2")).toInt(), 1000);
    }

    // A draw that cannot get the write lock fails with the engine's error and leaves
    // the counter and the connection as they were.
    void drawBlockedByAnotherWriterWritesNothing() {
        conn.execute(QStringLiteral("update tbilltype set finnumber = 41 where fID = 2"));
        // A second connection opens a transaction and holds it while conn draws.
        db::Connection other;
        other.open(path, QString());
        db::Transaction otherWrite(other);
        // With no busy wait, conn fails at once on the lock instead of waiting for the rollback
        // below.
        conn.setBusyTimeout(0);
        QVERIFY_THROWS_EXCEPTION(db::Error, nextInternalId(conn, 2));
        QVERIFY(!conn.inTransaction());
        otherWrite.rollback();
        // The failed draw used up nothing: 41 still goes on to 42.
        QCOMPARE(nextInternalId(conn, 2), 42);
    }

private:
    // The same format the numbering code stores in fdate, as billNumber checks.
    static QString todayText() {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    }
};

// Runs without a GUI application object, since only the database and threads are used.
QTEST_GUILESS_MAIN(tst_Numbering)
#include "tst_Numbering.moc"
