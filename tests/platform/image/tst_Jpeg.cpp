/*
 * Checks the JPEG decoding of the image module on a fixture logo. loadJpegFile reads a file,
 * decodeJpeg accepts only JPEG bytes, and decode also takes formats Qt reads itself. Every failure
 * is expected as a null image. A fuzz pass feeds thousands of damaged copies of the logo to
 * decodeJpeg.
 */
#include "image/Jpeg.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Returns an empty array when the fixture cannot be opened, which the size checks then catch.
QByteArray logoBytes() {
    QFile f(QStringLiteral(TEST_FIXTURES_DIR "/report_logo.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_Jpeg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesThroughLibjpeg() {
        const QImage img = image::loadJpegFile(QStringLiteral(TEST_FIXTURES_DIR "/report_logo.jpg"));
        QCOMPARE(img.size(), QSize(48, 24));
        // The 48 by 24 logo is expected red on its left and blue on its right, sampled on its
        // middle row.
        const QColor left = img.pixelColor(5, 12), right = img.pixelColor(42, 12);
        QVERIFY2(left.red() > 180 && left.blue() < 40, qPrintable(left.name()));
        QVERIFY2(right.blue() > 160 && right.red() < 40, qPrintable(right.name()));
        QCOMPARE(image::decode(logoBytes()).size(), QSize(48, 24));
    }

    void unreadableInput() {
        QVERIFY(image::loadJpegFile(QStringLiteral("/nonexistent/LOGO.jpg")).isNull());
        QVERIFY(image::decodeJpeg(QByteArray("not a picture")).isNull());
        QVERIFY(image::decode(QByteArray()).isNull());
        // Other formats still decode through Qt.
        QImage png(4, 3, QImage::Format_RGB32);
        png.fill(Qt::green);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        QVERIFY(png.save(&buf, "PNG"));
        QCOMPARE(image::decode(buf.data()).size(), QSize(4, 3));
        QVERIFY(image::decodeJpeg(buf.data()).isNull());
    }

    // Damaged JPEG data gives a null or partly drawn picture, never a crash.
    void fuzzDecoder() {
        const QByteArray good = logoBytes();
        QRandomGenerator rng(7);
        for (int i = 0; i < 3000; ++i) {
            QByteArray data = good;
            for (int e = 0; e < 1 + int(rng.bounded(6)) && data.size() > 4; ++e) {
                // Positions start at index 2, so the JPEG start-of-image marker in the first two
                // bytes stays intact. One edit in four cuts the data at that position; the others
                // overwrite one byte with a random value.
                const int at = 2 + int(rng.bounded(data.size() - 2));
                if (rng.bounded(4) == 0)
                    data.truncate(at);
                else
                    data[at] = char(rng.bounded(256));
            }
            const QImage img = image::decodeJpeg(data);
            QVERIFY(img.isNull() || (img.width() <= 20000 && img.height() <= 20000));
        }
    }
};

QTEST_MAIN(tst_Jpeg)
#include "tst_Jpeg.moc"
