// What a saved note remembers: an entry that differs from a stored one only in letter
// case is the stored one; and, written by two copies of the program at once, no list
// value, customer, product or price is added twice, and no generated code is given twice.
#include "common/TestDb.h"
#include "db/Connection.h"
#include "documents/NoteMemory.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <latch>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <thread>

using namespace notememory;

class tst_NoteMemory : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    db::Connection conn;

    int count(const QString& sql) { return conn.scalar(sql).toInt(); }

private Q_SLOTS:
    void init() {
        conn.close();
        path = createTestDb(dir.path());
        conn.open(path, QString());
    }

    // Each pair differs only in letter case (and a trailing blank in the stored text).
    void letterCaseFindsTheStoredEntry_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("upper stored") << QStringLiteral("ABC五金") << QStringLiteral("abc五金");
        QTest::newRow("lower stored") << QStringLiteral("abc五金") << QStringLiteral("ABC五金");
        QTest::newRow("mixed, stored with a blank")
            << QStringLiteral("Mixed Case ") << QStringLiteral("mIXED cASE");
    }
    void letterCaseFindsTheStoredEntry() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        const LineKey storedLine{stored, stored, stored, stored, stored};
        const LineKey typedLine{typed, typed, typed, typed, typed};

        QVERIFY(rememberListValue(conn, QStringLiteral("货款期限"), stored));
        QVERIFY(!rememberListValue(conn, QStringLiteral("货款期限"), typed));
        QCOMPARE(count(QStringLiteral("select count(*) from trefcode where domain_no = '货款期限'")), 1);

        QVERIFY(rememberCustomer(conn, {QString(), stored, {}, {}, {}, {}}));
        QVERIFY(!rememberCustomer(conn, {QString(), typed, {}, {}, {}, {}}));
        QCOMPARE(count(QStringLiteral("select count(*) from tCustomer")), 1);

        QVERIFY(rememberProduct(conn, storedLine, QString()));
        QVERIFY(!rememberProduct(conn, typedLine, QString()));
        QCOMPARE(count(QStringLiteral("select count(*) from tProduct")), 1);

        rememberPrice(conn, stored, QStringLiteral("K1"), storedLine, 1.5);
        rememberPrice(conn, typed, QStringLiteral("K1"), typedLine, 2.5);
        QCOMPARE(count(QStringLiteral("select count(*) from tproduct_customprice")), 1);
        QCOMPARE(customerPrice(conn, typed, typedLine), std::optional<double>(2.5));

        // The balance finds the customer's other notes and receipts under either spelling.
        conn.execute(QStringLiteral("insert into tsellout (fID, fkhmc) values (1, :n), (2, :t)"),
                     {{QStringLiteral("n"), stored}, {QStringLiteral("t"), typed}});
        conn.execute(QStringLiteral("insert into tselloutsub (fID, fMoney) values (1, 7), (2, 4)"));
        conn.execute(QStringLiteral("insert into tPayCustomer (fID, fCustomerID, fSum)"
                                    " select 1, fID, 3 from tCustomer"));
        const Balance b = balance(conn, typed, 2);
        QCOMPARE(b.otherNotes, 7.0);
        QCOMPARE(b.receipts, 3.0);
        QCOMPARE(b.note, 4.0);
    }

    // A remembered price is written when it differs from the stored one, an empty
    // stored price included, and left untouched when it is the same.
    void priceIsWrittenOnlyWhenItChanges_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("changes");
        QTest::newRow("same") << QVariant(1.5) << 1.5 << 0;
        QTest::newRow("other") << QVariant(1.5) << 2.5 << 1;
        QTest::newRow("zero on empty") << QVariant() << 0.0 << 1;
        QTest::newRow("zero on zero") << QVariant(0.0) << 0.0 << 0;
    }
    void priceIsWrittenOnlyWhenItChanges() {
        QFETCH(QVariant, stored);
        QFETCH(double, price);
        QFETCH(int, changes);
        const LineKey line{QStringLiteral("P1"), QStringLiteral("螺丝"), {}, {}, QStringLiteral("个")};
        rememberPrice(conn, QStringLiteral("客户"), QStringLiteral("K1"), line, 9);
        conn.execute(QStringLiteral("update tproduct_customprice set funitprice = :p"),
                     {{QStringLiteral("p"), stored}});
        const int before = sqlite3_total_changes(conn.handle());
        rememberPrice(conn, QStringLiteral("客户"), QStringLiteral("K1"), line, price);
        QCOMPARE(sqlite3_total_changes(conn.handle()) - before, changes);
        QCOMPARE(conn.scalar(QStringLiteral("select funitprice from tproduct_customprice")).toDouble(),
                 price);
        QCOMPARE(count(QStringLiteral("select count(*) from tproduct_customprice")), 1);
    }

    // The balance counts the notes whose name is the customer's, trimmed at both ends and
    // without letter case, and no other: not a longer name or one ending in another blank
    // character, nor the note being saved.
    void balanceCountsOnlyTheCustomersNotes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("otherNotes");
        QTest::newRow("stored spellings") << QStringLiteral("abc五金") << 275.0;
        QTest::newRow("typed in capitals") << QStringLiteral("ABC五金") << 275.0;
        QTest::newRow("shorter name") << QStringLiteral("abc五") << 32.0;
        QTest::newRow("longer name") << QStringLiteral("ABC五金X") << 4.0;
        QTest::newRow("empty name") << QString() << 0.0;
    }
    void balanceCountsOnlyTheCustomersNotes() {
        QFETCH(QString, name);
        QFETCH(double, otherNotes);
        conn.execute(QStringLiteral(
            "insert into tsellout (fID, fkhmc) values (1, 'abc五金'), (2, 'ABC五金  '), (3, 'abc五金x'),"
            " (4, 'abc五金' || char(9)), (5, ' abc五金'), (6, 'abc五'), (7, 'Abc五金'), (8, null), (9, ''),"
            " (10, '  ABC五金 ')"));
        conn.execute(QStringLiteral("insert into tselloutsub (fID, fMoney) values (1, 1), (2, 0.5), (2, 1.5),"
                                    " (3, 4), (4, 8), (5, 16), (6, 32), (7, 64), (8, 128), (10, 256)"));
        const Balance b = balance(conn, name, 7);
        QCOMPARE(b.otherNotes, otherNotes);
        QCOMPARE(b.note, 64.0);
    }

    // A customer stored with blanks around the name is the note's customer: its receipts
    // count, and the customer memory adds no second one.
    void customerStoredWithBlanks_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // as the note form passes it: trimmed
        QTest::newRow("leading blank") << QStringLiteral(" 前空客户") << QStringLiteral("前空客户");
        QTest::newRow("blanks around") << QStringLiteral("  前空客户  ") << QStringLiteral("前空客户");
        QTest::newRow("trailing blank") << QStringLiteral("前空客户 ") << QStringLiteral("前空客户");
    }
    void customerStoredWithBlanks() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        conn.execute(QStringLiteral("insert into tCustomer (fCode, fName) values ('K1', :n)"),
                     {{QStringLiteral("n"), stored}});
        conn.execute(QStringLiteral("insert into tPayCustomer (fID, fCustomerID, fSum)"
                                    " select 1, fID, 30 from tCustomer"));
        QVERIFY(!rememberCustomer(conn, {QString(), typed, {}, {}, {}, {}}));
        QCOMPARE(count(QStringLiteral("select count(*) from tCustomer")), 1);
        QCOMPARE(balance(conn, typed, 1).receipts, 30.0);
    }

    // Every look-up of the balance and the customer memory is served by an index: the
    // customer's notes and their lines without reading the notes themselves.
    void balanceLooksUpThroughIndexes_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("other notes") << QString::fromUtf8(sql::kOtherNotesTotal);
        QTest::newRow("receipts") << QString::fromUtf8(sql::kReceiptsTotal);
        QTest::newRow("customer") << QString::fromUtf8(sql::kCustomerNamed);
    }
    void balanceLooksUpThroughIndexes() {
        QFETCH(QString, sql);
        const db::ResultSet plan =
            conn.select(QStringLiteral("explain query plan ") + sql,
                        {{QStringLiteral("name"), QStringLiteral("x")}, {QStringLiteral("fid"), 1}});
        QStringList steps;
        for (const QVariantList& row : plan.rows)
            steps << row.last().toString();
        for (const QString& step : steps) {
            QVERIFY2(step.startsWith(QLatin1String("SEARCH")), qPrintable(steps.join(QLatin1Char('\n'))));
            if (step.contains(QLatin1String("tsellout"), Qt::CaseInsensitive))
                QVERIFY2(step.contains(QLatin1String("COVERING INDEX")), qPrintable(step));
        }
    }

    void twoCopiesAddEachEntryOnce() {
        constexpr int kEntries = 40;
        QStringList failures;
        std::mutex m;
        std::latch start(2);
        auto save = [&] {
            try {
                db::Connection c;
                c.setBusyTimeout(std::numeric_limits<int>::max());
                c.open(path, QString());
                start.arrive_and_wait();
                for (int i = 0; i < kEntries; ++i) {
                    const QString n = QString::number(i);
                    rememberListValue(c, QStringLiteral("货款期限"), QStringLiteral("期限") + n);
                    rememberCustomer(c, {QString(), QStringLiteral("客户") + n, {}, {}, {}, {}});
                    const LineKey line{QString(), QStringLiteral("产品") + n, QStringLiteral("M6"), {}, {}};
                    rememberProduct(c, line, QString());
                    rememberPrice(c, QStringLiteral("客户") + n, QStringLiteral("K") + n, line, i);
                }
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(m);
                failures << QString::fromUtf8(e.what());
            }
        };
        std::thread a(save), b(save);
        a.join();
        b.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QCOMPARE(count(QStringLiteral("select count(*) from trefcode where domain_no = '货款期限'")),
                 kEntries);
        QCOMPARE(count(QStringLiteral("select count(*) from tCustomer")), kEntries);
        QCOMPARE(count(QStringLiteral("select count(distinct fcode) from tCustomer")), kEntries);
        QCOMPARE(count(QStringLiteral("select max(frowid) from tCustomer")), kEntries);
        QCOMPARE(count(QStringLiteral("select count(*) from tProduct")), kEntries);
        QCOMPARE(count(QStringLiteral("select count(distinct fcode) from tProduct")), kEntries);
        QCOMPARE(count(QStringLiteral("select count(*) from tproduct_customprice")), kEntries);
    }
};

QTEST_GUILESS_MAIN(tst_NoteMemory)
#include "tst_NoteMemory.moc"
