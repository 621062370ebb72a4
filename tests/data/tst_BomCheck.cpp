/*
 * Tests pBomPartChedk against the bom_tree fixture, loaded into a fresh database. Each data row
 * gives a product, a candidate part, bills held in a window, and the expected result. The row
 * names describe the cases: 1 for a part the product already has, 2 for a part that holds the
 * product at some depth or through a loop, and 0 otherwise. Bills held in a window replace the
 * stored bill of the same product.
 */
#include "common/TestDb.h"

#include "data/BomCheck.h"
#include "db/Connection.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_BomCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();

private:
    QTemporaryDir dir_;
    db::Connection c_;
};

void tst_BomCheck::initTestCase() {
    QVERIFY(dir_.isValid());
    // The database is created and filled once, so every data row reads the same fixture rows.
    c_.open(createTestDb(dir_.path()), QString());
    loadFixture(c_, QStringLiteral("bom_tree"));
}

// Fixture: 1 holds 2 and 3, 2 holds 4, 4 holds 5; a loop 6 <-> 7; 8 holds 6.
void tst_BomCheck::check_data() {
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("held"); // bills held in a window: "1=2 9;4=" (4 holds nothing)
    QTest::addColumn<int>("result");
    QTest::newRow("already a part") << 1 << 2 << QString() << 1;
    QTest::newRow("already a part, second row") << 1 << 3 << QString() << 1;
    QTest::newRow("part holds the product directly") << 2 << 1 << QString() << 2;
    QTest::newRow("part holds the product three levels down") << 5 << 1 << QString() << 2;
    QTest::newRow("part holds the product two levels down") << 4 << 1 << QString() << 2;
    QTest::newRow("unrelated product") << 1 << 9 << QString() << 0;
    QTest::newRow("sibling") << 3 << 2 << QString() << 0;
    QTest::newRow("grandchild of the product") << 1 << 4 << QString() << 0;
    QTest::newRow("product without a bill") << 9 << 10 << QString() << 0;
    QTest::newRow("loop: already a part") << 6 << 7 << QString() << 1;
    QTest::newRow("loop: walking the loop finds nothing") << 9 << 6 << QString() << 0;
    QTest::newRow("loop: part reaches the product through the loop") << 7 << 8 << QString() << 2;
    QTest::newRow("loop: product inside the loop") << 6 << 8 << QString() << 2;
    QTest::newRow("held: a part added in the window") << 1 << 9 << "1=2 3 9" << 1;
    QTest::newRow("held: a stored part deleted in the window") << 1 << 2 << "1=3" << 0;
    QTest::newRow("held: a part replaced in the window") << 1 << 3 << "1=2 4" << 0;
    // The held bill makes 9 hold 1, so adding 9 under 1 would close a loop; this yields 2 even
    // though no stored bill links them.
    QTest::newRow("held: a loop through a bill held elsewhere") << 1 << 9 << "9=1" << 2;
    QTest::newRow("held: a stored path cut in the window") << 5 << 1 << "2=" << 0;
}

void tst_BomCheck::check() {
    QFETCH(int, parent);
    QFETCH(int, part);
    QFETCH(QString, held);
    QFETCH(int, result);
    HeldBills bills;
    // "1=2 9;4=" gives bills[1] = {2, 9} and bills[4] = {}. operator[] creates the entry even when
    // no parts follow, and an empty held bill hides the stored one, as the "2=" row relies on.
    for (const QString& bill : held.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QList<qint64>& parts = bills[bill.section(QLatin1Char('='), 0, 0).toLongLong()];
        for (const QString& p : bill.section(QLatin1Char('='), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            parts << p.toLongLong();
    }
    QCOMPARE(pBomPartChedk(c_, parent, part, bills), result);
}

QTEST_GUILESS_MAIN(tst_BomCheck)
#include "tst_BomCheck.moc"
