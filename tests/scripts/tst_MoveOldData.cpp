/*
 * Runs scripts/move-old-data.sh on an old program folder inside a build tree and a target folder,
 * and checks that the data files are copied into the target only when the target holds no database
 * yet; the old copies stay. Each row writes a fresh old folder with data files and a program file
 * named delivery. It then sets up the target as missing, empty or holding a current database, runs
 * the script, and compares file contents. write makes parent folders before writing, and read
 * gives back "<missing>" for a file it cannot open.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// scripts/move-old-data.sh: the firm's files of a program folder inside the build tree
// move into the program's folder outside it, once.
class tst_MoveOldData : public QObject {
    Q_OBJECT

    static void write(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        f.write(content);
    }

    // Returning a marker instead of an empty array makes a missing file show up plainly in a
    // failed QCOMPARE, distinct from an empty one.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void move_data() {
        QTest::addColumn<QString>("home"); // below the temporary folder
        QTest::addColumn<bool>("homeHasDatabase");
        QTest::addColumn<bool>("moved");

        // user/delivery is never created beforehand, so the script must make the target folder and
        // its parent user itself.
        QTest::newRow("no folder yet") << "user/delivery" << false << true;
        QTest::newRow("empty folder") << "delivery" << false << true;
        QTest::newRow("folder with a database") << "delivery" << true << false;
    }

    void move() {
        QFETCH(QString, home);
        QFETCH(bool, homeHasDatabase);
        QFETCH(bool, moved);

        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("build/app"));
        const QString target = dir.filePath(home);
        const QStringList files{QStringLiteral("Delivery.pmc"),
                                QStringLiteral("delivery.ini"),
                                QStringLiteral("LOGO.JPG"),
                                QStringLiteral("DBConfig.ini"),
                                QStringLiteral("DataBackup/DataBak_2026121_930.bak"),
                                QStringLiteral("report/shdlb.rmf")};
        for (const QString& f : files)
            write(old + QLatin1Char('/') + f, "old " + f.toUtf8());
        write(old + QStringLiteral("/delivery"), "program");
        // Only the user/delivery row skips this, which gives the "no folder yet" case. The other
        // rows start with an existing, empty delivery folder.
        if (target != dir.filePath(QStringLiteral("user/delivery"))) QDir().mkpath(target);
        // A database already in the target marks the folder as in use, so nothing may be moved
        // over it.
        if (homeHasDatabase) write(target + QStringLiteral("/Delivery.pmc"), "current");

        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral(TEST_SOURCE_DIR "/scripts/move-old-data.sh"), old, target});
        QVERIFY(p.waitForFinished(30000));
        // A nonzero exit fails the row and shows the script's error output.
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

        // When nothing is moved, Delivery.pmc is skipped here because it is the current file,
        // which is checked below.
        for (const QString& f : files) {
            const QString at = target + QLatin1Char('/') + f;
            if (moved)
                QCOMPARE(read(at), "old " + f.toUtf8());
            else if (f != QLatin1String("Delivery.pmc"))
                QVERIFY2(!QFile::exists(at), qPrintable(f));
        }
        // The program itself comes from the installation, not from the old folder.
        QVERIFY(!QFile::exists(target + QStringLiteral("/delivery")));
        if (!moved) {
            QCOMPARE(read(target + QStringLiteral("/Delivery.pmc")), QByteArray("current"));
            return;
        }
        // The moved database must carry neither group nor other read permission.
        QCOMPARE(QFile::permissions(target + QStringLiteral("/Delivery.pmc")) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // The old files stay.
        QCOMPARE(read(old + QStringLiteral("/Delivery.pmc")), QByteArray("old Delivery.pmc"));
    }
};

QTEST_GUILESS_MAIN(tst_MoveOldData)
#include "tst_MoveOldData.moc"
