// Mnemonic codes from product names by the GBK positions of their characters.
#include "masterdata/Mnemonic.h"

#include <QTest>

// Case names and the first section's comment give the meaning of each row; the expected codes are
// the checked result.
class tst_Mnemonic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Letters and digits are kept and upper-cased, and each Chinese character gives its pinyin
    // initial; a space, a hyphen, a full-width sign or a character outside GBK ends the code
    // there.
    void makeMnemonic_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mnemonic");
        QTest::newRow("两个汉字") << QStringLiteral("中国") << "ZG";
        QTest::newRow("螺丝") << QStringLiteral("螺丝") << "LS";
        QTest::newRow("letter after") << QStringLiteral("钢管A") << "GGA";
        QTest::newRow("letters and digits first") << QStringLiteral("M8螺栓") << "M8LS";
        QTest::newRow("letter inside") << QStringLiteral("红色T恤") << "HSTX";
        QTest::newRow("lower case") << QStringLiteral("ab12") << "AB12";
        QTest::newRow("space ends it") << QStringLiteral("AB CD") << "AB";
        QTest::newRow("hyphen ends it") << QStringLiteral("PVC管-20") << "PVCG";
        QTest::newRow("full-width sign ends it") << QStringLiteral("螺丝（大）") << "LS";
        // A character that has no initial in the table gives nothing.
        QTest::newRow("second-level character") << QStringLiteral("亍") << "";
        QTest::newRow("first of the table") << QStringLiteral("啊") << "A";
        QTest::newRow("last of the table") << QStringLiteral("座") << "Z";
        // The emoji ends the scan, so the B after it is dropped: "A", not "AB".
        QTest::newRow("outside GBK") << QStringLiteral("A\U0001F600B") << "A";
        QTest::newRow("trailing sign") << QStringLiteral("A-") << "A";
        QTest::newRow("empty") << QString() << "";
    }
    void makeMnemonic() {
        QFETCH(QString, name);
        QFETCH(QString, mnemonic);
        QCOMPARE(MakeMnemonic(name), mnemonic);
    }

    // The gaps of the table: the values between X and Y, and the letters I, U, V.
    void initialsAtTheRangeEnds_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("initial");
        QTest::newRow("before A") << 0xB0A0 << "";
        QTest::newRow("end of X") << 0xD188 << "X";
        QTest::newRow("gap after X") << 0xD189 << "";
        QTest::newRow("gap before Y") << 0xD1B8 << "";
        QTest::newRow("start of Y") << 0xD1B9 << "Y";
        QTest::newRow("after Z") << 0xD7FA << "";
        // The boundary value belongs to J, not to H.
        QTest::newRow("end of H, start of J") << 0xBBF7 << "J";
    }
    // The high byte is value >> 8 and the low byte comes from the truncating cast, e.g. 0xD1B9
    // gives 0xD1 and 0xB9, which yield 'Y'.
    void initialsAtTheRangeEnds() {
        QFETCH(int, value);
        QFETCH(QString, initial);
        const QChar c =
            PinyinInitial(static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value));
        // A null QChar means no initial and is compared as an empty string.
        QCOMPARE(c.isNull() ? QString() : QString(c), initial);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_Mnemonic)
#include "tst_Mnemonic.moc"
