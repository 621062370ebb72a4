/*
 * Checks what happens when the program starts: a database file that cannot be opened ends the
 * program with one error box, dialog captions carry only the program's own title, a wrong password
 * fails when the modules are opened, and both data modules open on the same file. The tests share
 * the global modules DM and dmClient, the process's current directory and the dialog recorder.
 * initTestCase turns recording on and saves the directory. init clears the recorded boxes. cleanup
 * deletes both modules and restores the directory, so each test starts with no modules open.
 */
#include "app/Startup.h"
#include "common/TestDb.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class tst_Startup : public QObject {
    Q_OBJECT
    QString oldDir;

    // Deletes both global modules and nulls the pointers, so a later test that finds them null
    // knows its own run created or dropped them.
    void dropModules() {
        delete dmClient;
        dmClient = nullptr;
        delete DM;
        DM = nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        // Switched on once, before any test, so the boxes the program raises are recorded for
        // shown() and lastText().
        dialogs::testing::enable();
        // Saved because each test changes into its temporary folder, where the program looks for
        // Delivery.pmc.
        oldDir = QDir::currentPath();
    }
    // Cleared per test so that a count of 1 in shown() counts only this test's box.
    void init() { dialogs::testing::clear(); }
    void cleanup() {
        dropModules();
        QDir::setCurrent(oldDir);
    }

    // The box names the file in Chinese first and keeps the engine's text; when the
    // engine cannot read the file, it says where the password is set.
    void unopenableFileEndsTheProgram_data() {
        // A null password means no file is created; in the other rows the file is keyed with
        // "right" and the setting holds the password tried, with "" meaning none.
        QTest::addColumn<QString>("filePassword"); // no file when null
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("engineText");
        QTest::newRow("missing file") << QString() << ""
                                      << "unable to open database file";
        QTest::newRow("wrong password") << "right"
                                        << "wrong"
                                        << "file is encrypted or is not a database";
        QTest::newRow("keyed file, no password") << "right"
                                                 << ""
                                                 << "file is encrypted or is not a database";
    }
    void unopenableFileEndsTheProgram() {
        QFETCH(QString, filePassword);
        QFETCH(QString, setting);
        QFETCH(QString, engineText);
        QTemporaryDir dir;
        // Only the two keyed rows create a file; the "missing file" row leaves the folder empty.
        if (!filePassword.isNull()) createTestDb(dir.path(), false, filePassword);
        QDir::setCurrent(dir.path());
        settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
        settings::setValue(QStringLiteral("Database/Password"), setting);
        // runProgram returns 1 when the database cannot be opened, after showing exactly one error
        // box.
        QCOMPARE(runProgram(*qApp), 1);
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
        QCOMPARE(dialogs::testing::shown().first().caption, QString::fromUtf8(AppTitle));
        // The box text is checked line by line: the file name first, the engine's message last.
        const QStringList lines = dialogs::testing::lastText().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(),
                 QStringLiteral("无法打开数据库文件 %1。").arg(dir.filePath(QStringLiteral("Delivery.pmc"))));
        QVERIFY2(lines.last().startsWith(engineText), qPrintable(lines.last()));
        // Before the engine's text, its cause and remedy in Chinese.
        QCOMPARE(lines.size(), filePassword.isNull() ? 3 : 4);
        QVERIFY2(lines.at(lines.size() - 2)
                     .startsWith(filePassword.isNull() ? QStringLiteral("无法打开数据库文件。")
                                                       : QStringLiteral("该文件不是本程序的数据库")),
                 qPrintable(lines.at(lines.size() - 2)));
        if (!filePassword.isNull())
            QCOMPARE(lines.at(1), QStringLiteral("数据库文件有密码时，密码是 %1 中的设置 Database/Password。")
                                      .arg(dir.filePath(QStringLiteral("delivery.ini"))));
        // The failed open must not leave behind an empty database file under that name.
        if (filePassword.isNull()) QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Delivery.pmc"))));
        // Neither module may remain after the failure.
        QVERIFY(!DM && !dmClient);
    }

    // Captions are the program's own: no application name is appended to them.
    void captionsCarryNoProgramNameTwice() {
        // setUpApplication must leave the display name equal to the application name, so that no
        // second name is added to the caption.
        setUpApplication(*qApp);
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        dialogs::message(QStringLiteral("x"));
        QCOMPARE(dialogs::testing::shown().last().caption, QString::fromUtf8(AppTitle));
    }

    void wrongPasswordFailsAtOpen() {
        QTemporaryDir dir;
        createTestDb(dir.path(), false, QStringLiteral("right"));
        QDir::setCurrent(dir.path());
        settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
        settings::setValue(QStringLiteral("Database/Password"), QStringLiteral("wrong"));
        // A wrong password must fail while the modules are created, throwing db::Error and
        // creating neither module.
        QVERIFY_THROWS_EXCEPTION(db::Error, createDataModules(qApp));
        QVERIFY(!DM && !dmClient);
        settings::setValue(QStringLiteral("Database/Password"), QStringLiteral("right"));
        createDataModules(qApp);
        QVERIFY(DM && dmClient);
        // After a successful open, neither the group nor others may read the settings file that
        // holds the password.
        QCOMPARE(QFile::permissions(settings::fileName()) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    void modulesOpenInOrder() {
        QTemporaryDir dir;
        createTestDb(dir.path());
        QDir::setCurrent(dir.path());
        settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
        createDataModules(qApp);
        // After createDataModules, both connections are open, and only the main module's company
        // query is active, with the schema's single row.
        QVERIFY(DM->ADOCon->isOpen());
        QVERIFY(dmClient->adocnClient->isOpen());
        QVERIFY(DM->QCompanyInfo->isActive());
        QCOMPARE(DM->QCompanyInfo->recordCount(), 1);
        QVERIFY(!dmClient->QCompanyInfo->isActive());
        // Start-up leaves the operator globals empty and SelectedRecordId at 0 until someone logs
        // in.
        QVERIFY(CurrentOperatorCode.isEmpty() && CurrentOperatorName.isEmpty() && PriceRightFlag.isEmpty());
        QCOMPARE(SelectedRecordId, 0);

        // Both connections see one file: a write on one is read by the other.
        dmClient->adocnClient->execute(QStringLiteral("update tCompanyInfo set fCompanyName = :n"),
                                       {{"n", "新公司"}});
        // The active query still holds the rows it read before the update; requery reads them
        // again through the other connection.
        DM->QCompanyInfo->requery();
        QCOMPARE(DM->QCompanyInfo->fieldByName(QStringLiteral("fCompanyName"))->asString(),
                 QStringLiteral("新公司"));
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
