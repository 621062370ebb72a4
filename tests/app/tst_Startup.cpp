#include "app/Globals.h"
#include "app/Startup.h"
#include "common/TestDb.h"
#include "data/DataModule.h"
#include "data/mainmodule.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
    QString oldDir;

    void dropModules() {
        delete dmClient;
        dmClient = nullptr;
        delete DM;
        DM = nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        oldDir = QDir::currentPath();
    }
    void init() { dialogs::testing::clear(); }
    void cleanup() {
        dropModules();
        QDir::setCurrent(oldDir);
    }

    void missingFileEndsTheProgram() {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
        QCOMPARE(runProgram(*qApp), 1);
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("Delivery.pmc")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Delivery.pmc"))));
        QVERIFY(!DM && !dmClient);
    }

    void wrongPasswordFailsAtOpen() {
        QTemporaryDir dir;
        createTestDb(dir.path(), false, QStringLiteral("right"));
        QDir::setCurrent(dir.path());
        settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
        settings::setValue(QStringLiteral("Database/Password"), QStringLiteral("wrong"));
        QVERIFY_THROWS_EXCEPTION(db::Error, createDataModules(qApp));
        QVERIFY(!DM && !dmClient);
        settings::setValue(QStringLiteral("Database/Password"), QStringLiteral("right"));
        createDataModules(qApp);
        QVERIFY(DM && dmClient);
        QCOMPARE(QFile::permissions(settings::fileName()) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    void modulesOpenInOrder() {
        QTemporaryDir dir;
        createTestDb(dir.path());
        QDir::setCurrent(dir.path());
        settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
        createDataModules(qApp);
        QVERIFY(DM->ADOCon->isOpen());
        QVERIFY(dmClient->adocnClient->isOpen());
        QVERIFY(DM->QCompanyInfo->isActive());
        QCOMPARE(DM->QCompanyInfo->recordCount(), 1);
        QVERIFY(!dmClient->QCompanyInfo->isActive());
        QVERIFY(CurrentOperatorCode.isEmpty() && CurrentOperatorName.isEmpty() && PriceRightFlag.isEmpty());
        QCOMPARE(SelectedRecordId, 0);

        // Both connections see one file: a write on one is read by the other.
        dmClient->adocnClient->execute(QStringLiteral("update tCompanyInfo set fCompanyName = :n"),
                                       {{"n", "新公司"}});
        DM->QCompanyInfo->requery();
        QCOMPARE(DM->QCompanyInfo->fieldByName(QStringLiteral("fCompanyName"))->asString(),
                 QStringLiteral("新公司"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_Startup.moc"
