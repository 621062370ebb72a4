#include "common/TestDb.h"
#include "db/Connection.h"
#include "documents/Numbering.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace numbering;

class TestNumbering : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    db::Connection conn;

    void setCounter(const QVariant& seq, const QVariant& date, const QVariant& code = QVariant()) {
        conn.execute(
            QStringLiteral("update tbilltype set foutnumber = :s, fdate = :d, fcode = :c where fID = 2"),
            {{"s", seq}, {"d", date}, {"c", code}});
    }

private Q_SLOTS:
    void init() {
        conn.close();
        QFile::remove(dir.filePath(QStringLiteral("Delivery.pmc")));
        path = createTestDb(dir.path());
        conn.open(path, QString());
    }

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
        QTest::newRow("new month restarts") << QVariant(412) << "2024-02-29 00:00:00" << march << "XS"
                                            << "XS2024030001" << 1;
        QTest::newRow("same month of a later year goes on")
            << QVariant(41) << "2023-03-31 00:00:00" << march << "XS"
            << "XS2024030042" << 42;
        QTest::newRow("five digits") << QVariant(9999) << "2024-03-02 00:00:00" << march << "XS"
                                     << "XS20240310000" << 10000;
        QTest::newRow("empty prefix") << QVariant(0) << "2024-03-02 00:00:00" << march << ""
                                      << "2024030001" << 1;
        QTest::newRow("blank prefix") << QVariant(0) << "2024-03-02 00:00:00" << march << "   "
                                      << "2024030001" << 1;
        QTest::newRow("inner blanks kept") << QVariant(2) << "2024-03-02 00:00:00" << march << " A B "
                                           << "A B 2024030003" << 3;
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
        QCOMPARE(makeBillNumber(conn, 2, prefix, today), expected);
        QCOMPARE(conn.scalar(QStringLiteral("select foutnumber from tbilltype where fID = 2")).toInt(),
                 storedSeq);
        QCOMPARE(conn.scalar(QStringLiteral("select fdate from tbilltype where fID = 2")).toString(),
                 today.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    }

    void receiptsUseTheirOwnPrefix() {
        conn.execute(QStringLiteral(
            "update tbilltype set foutnumber = 4, fdate = '2024-03-01 00:00:00' where fID = 16"));
        QCOMPARE(
            makeBillNumber(conn, 16, std::nullopt, QDate(2024, 3, 9)),
            conn.scalar(QStringLiteral("select fcode from tbilltype where fID = 16")).toString().trimmed() +
                QStringLiteral("2024030005"));
    }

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
        const bool idCase =
            setup.contains(QLatin1String("finnumber")) || setup.startsWith(QLatin1String("delete"));
        if (idCase) QVERIFY_THROWS_EXCEPTION(db::Error, nextInternalId(conn, 2));
        if (!setup.contains(QLatin1String("finnumber")))
            QVERIFY_THROWS_EXCEPTION(db::Error,
                                     makeBillNumber(conn, 2, QStringLiteral("XS"), QDate(2024, 3, 5)));
        QVERIFY(!conn.inTransaction());
    }

    void internalIdsGrow() {
        conn.execute(QStringLiteral("update tbilltype set finnumber = 41 where fID = 2"));
        QCOMPARE(nextInternalId(conn, 2), 42);
        QCOMPARE(nextInternalId(conn, 2), 43);
        QCOMPARE(conn.scalar(QStringLiteral("select finnumber from tbilltype where fID = 2")).toInt(), 43);
    }

    // Two copies of the program drawing at the same moment never get the same number.
    void concurrentDrawsAreDistinct() {
        setCounter(0, todayText());
        QSet<int> ids;
        QSet<QString> numbers;
        std::mutex m;
        auto draw = [&] {
            db::Connection c;
            c.open(path, QString());
            for (int i = 0; i < 500; ++i) {
                const int id = nextInternalId(c, 2);
                const QString no = makeBillNumber(c, 2, QStringLiteral("XS"), QDate::currentDate());
                std::lock_guard<std::mutex> lock(m);
                ids.insert(id);
                numbers.insert(no);
            }
        };
        std::thread a(draw), b(draw);
        a.join();
        b.join();
        QCOMPARE(ids.size(), 1000);
        QCOMPARE(numbers.size(), 1000);
    }

private:
    static QString todayText() {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    }
};

QTEST_GUILESS_MAIN(TestNumbering)
#include "tst_Numbering.moc"
