// What a saved note remembers, written by two copies of the program at once: no list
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
#include <thread>

using namespace notememory;

class TestNoteMemory : public QObject {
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

QTEST_GUILESS_MAIN(TestNoteMemory)
#include "tst_NoteMemory.moc"
