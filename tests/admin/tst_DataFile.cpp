// Backup, restore and "数据库压缩与修复" of the database file.
#include "common/ProgramFixture.h"

#include "admin/BackupWindow.h"
#include "admin/CompanyInfoWindow.h"
#include "admin/CompanyRow.h"
#include "admin/DataFile.h"
#include "admin/RestoreWindow.h"
#include "clock/Clock.h"
#include "db/Backup.h"
#include "db/DataSet.h"
#include "db/Transaction.h"
#include "documents/NoteTest.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// The key that the fixture's database is opened with. Every extra connection, backup and restore
// candidate here is opened with it.
const char* const kKey = "k1";

// Every row of every table, as text: two files hold the same data when these agree.
QStringList dump(db::Connection& c) {
    // Tables come in name order and rows in rowid order, and each row is written as "table|v1|v2…"
    // with NULL shown as "<null>" so it differs from empty text. Two dumps are equal only when
    // every table holds the same rows in the same order.
    QStringList all;
    const db::ResultSet tables = c.select(QStringLiteral(
        "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name"));
    for (const QVariantList& t : tables.rows) {
        const QString name = t.value(0).toString();
        const db::ResultSet rows = c.select(QStringLiteral("select * from \"%1\" order by rowid").arg(name));
        for (const QVariantList& row : rows.rows) {
            QStringList values;
            for (const QVariant& v : row)
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            all << name + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    return all;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY in a void helper returns from the helper only, so the calling test goes on
// after the failure is recorded.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The fixture starts with no salesmen (salesmen() is 0 in the restore tests), so this single row
// shows whether a write landed in a given file.
const char* const kAddSalesman = "insert into tseller (fcode, fname) values ('S9', '新业务员')";

} // namespace

class tst_DataFile : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    QString backupDir;

    // The old fixture is dropped before the new one is built, so that its database file is
    // released first. backupDir is the DataBackup folder under AppDir, which the backup window
    // offers by default.
    void start(const QString& password) {
        fx.reset();
        fx = std::make_unique<ProgramFixture>(false, password);
        AppDir = fx->dir.path() + QLatin1Char('/');
        backupDir = AppDir + QStringLiteral("DataBackup");
        QDir().mkpath(backupDir);
        dialogs::testing::clear();
    }
    QString database() const { return fx->dir.filePath(QStringLiteral("Delivery.pmc")); }
    int salesmen() { return fx->count(QStringLiteral("select count(*) from tseller")); }

    // 恢复数据库 from the menu on `backup`, the restore window's questions answered in
    // turn; the texts of the boxes it showed.
    QStringList restoreFromMenu(const QString& backup, const QList<dialogs::Button>& answers) {
        // A QVERIFY cannot be used in a function that returns a value, so a missing window stops
        // the run with qFatal instead.
        fx->mainWindow().runMenuItem(*menuItemByCaption(QStringLiteral("恢复数据库")));
        if (!Form_DataBak2 || !Form_DataBak2->isVisible()) qFatal("the restore window is not shown");
        Form_DataBak2->Edit1->setText(backup);
        // The records are cleared before the answers are queued, so that the texts returned belong
        // only to the restore.
        dialogs::testing::clear();
        for (const dialogs::Button answer : answers)
            dialogs::testing::queueAnswer(answer);
        Form_DataBak2->btnStart->click();
        return dialogs::testing::texts();
    }

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        // With the clock fixed at 2011-03-05 14:07:30, every backup made here is named
        // DataBak_201135_1407.bak.
        sysclock::setFixedNow(QDateTime(QDate(2011, 3, 5), QTime(14, 7, 30)));
    }
    void init() { start(QString::fromLatin1(kKey)); }
    void cleanup() {
        delete Form_DataBak;
        delete Form_DataBak2;
        fx.reset();
        AppDir.clear();
    }

    void backupFileName_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("name");
        // Month and day are written without leading zeros and hour and minute with two digits
        // each: 2011-03-05 14:07 gives 201135_1407.
        QTest::newRow("single digits")
            << QDateTime(QDate(2011, 3, 5), QTime(14, 7)) << "DataBak_201135_1407.bak";
        // 29 January (2011, 1, 29) and 9 December (2011, 12, 9) both give 2011129, and only the
        // time tells these two rows apart.
        QTest::newRow("29 January") << QDateTime(QDate(2011, 1, 29), QTime(9, 5))
                                    << "DataBak_2011129_0905.bak";
        QTest::newRow("9 December") << QDateTime(QDate(2011, 12, 9), QTime(23, 59))
                                    << "DataBak_2011129_2359.bak";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 10, 10), QTime(0, 0))
                                  << "DataBak_20241010_0000.bak";
    }
    void backupFileName() {
        QFETCH(QDateTime, at);
        QFETCH(QString, name);
        QCOMPARE(datafile::backupFileName(at), name);
    }

    // A second connection holds uncommitted rows and tries to commit while the copy
    // runs: the copy is the committed state, keyed like the database.
    void backupIsTheCommittedDatabaseWhileAnotherConnectionWrites() {
        const QStringList committed = dump(fx->db());
        db::Connection other;
        other.open(database(), QString::fromLatin1(kKey));
        // With a zero busy timeout the commit fails at once instead of waiting while the copy
        // holds the file.
        other.setBusyTimeout(0);
        db::Transaction write(other);
        other.execute(QString::fromUtf8(kAddSalesman));
        bool triedCommit = false;
        const datafile::BackupResult result =
            datafile::backupInto(backupDir, nullptr, [&](qint64 done, qint64 total) {
                QVERIFY(done <= total);
                if (triedCommit) return;
                triedCommit = true;
                try {
                    write.commit();
                } catch (const db::Error&) {
                    // The copy holds the file for reading; the writer waits.
                }
            });
        QCOMPARE(int(result.outcome), int(datafile::Outcome::Done));
        QVERIFY(triedCommit);
        QCOMPARE(result.path, backupDir + QStringLiteral("/DataBak_201135_1407.bak"));
        write.commit(); // still open when the copy held its commit off
        // The committed row is now in the live database, while the copy compared below must lack
        // it.
        QCOMPARE(salesmen(), 1);

        db::Connection copy;
        copy.open(result.path, QString::fromLatin1(kKey));
        QCOMPARE(dump(copy), committed);
        QVERIFY(db::integrityProblems(copy).isEmpty());
        // The copy passes the integrity check and cannot be opened without a key, so it is
        // encrypted with kKey like the database.
        QVERIFY_THROWS_EXCEPTION(db::Error, db::checkDatabaseFile(result.path, QString()));
    }

    void backupAsksBeforeReplacingAnEarlierOne_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("keep it") << int(dialogs::Button::Cancel) << false;
        QTest::newRow("replace it") << int(dialogs::Button::Ok) << true;
    }
    void backupAsksBeforeReplacingAnEarlierOne() {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        const QString earlier = backupDir + QStringLiteral("/DataBak_201135_1407.bak");
        // An earlier backup with the very name that the fixed clock produces.
        writeBytes(earlier, "earlier");
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        const datafile::BackupResult result = datafile::backupInto(backupDir, nullptr);
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("DataBak_201135_1407.bak")));
        // Cancel leaves the earlier file and gives Declined. Ok replaces it and gives Done.
        QCOMPARE(int(result.outcome), int(replaced ? datafile::Outcome::Done : datafile::Outcome::Declined));
        QCOMPARE(bytesOf(earlier) == "earlier", !replaced);
    }

    void backupWindow_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closed");
        // A folder of blanks only is refused and the window stays open. A folder that does not
        // exist fails and the window closes. An empty row keeps the default folder and succeeds.
        QTest::newRow("no folder") << "  "
                                   << "备份路径不能为空!" << false;
        QTest::newRow("missing folder") << "missing"
                                        << "备份失败！" << true;
        QTest::newRow("default folder") << ""
                                        << "备份成功！" << true;
    }
    void backupWindow() {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QFETCH(bool, closed);
        fx->mainWindow().runMenuItem(*menuItemByCaption(QStringLiteral("备份数据库")));
        QVERIFY(Form_DataBak && Form_DataBak->isVisible());
        QCOMPARE(Form_DataBak->Edit1->text(), backupDir);
        if (!folder.isEmpty())
            Form_DataBak->Edit1->setText(folder == QLatin1String("missing") ? AppDir + folder : folder);
        Form_DataBak->btnStart->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{message});
        QCOMPARE(!Form_DataBak->isVisible(), closed);
        // The backup file exists only after a successful backup.
        QCOMPARE(QFile::exists(backupDir + QStringLiteral("/DataBak_201135_1407.bak")),
                 message == "备份成功！");
    }

    void restoreRefusesAFileThatIsNotABackupOfThisInstallation_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notADatabase = QStringLiteral("该文件不是数据库文件，或其密码与当前数据库的不同。");
        const QString notOurs = QStringLiteral("该文件不是本系统的数据库");
        QTest::newRow("not a database") << "text" << notADatabase;
        QTest::newRow("another key") << "other key" << notADatabase;
        QTest::newRow("no key") << "plain" << notADatabase;
        QTest::newRow("missing") << "missing" << QStringLiteral("找不到文件");
        // An empty file and another program's database both lack this program's tables. Only the
        // start of the list of missing tables is matched.
        QTest::newRow("empty file") << "empty" << notOurs + QStringLiteral("：\n缺少数据表 ");
        QTest::newRow("another program's database")
            << "foreign" << notOurs + QStringLiteral("：\n缺少数据表 ");
        QTest::newRow("a table missing") << "drop table tArea" << QStringLiteral("缺少数据表 tArea");
        QTest::newRow("a view missing") << "drop view vCustomer" << QStringLiteral("缺少视图 vCustomer");
        // tseller is rebuilt without its fnotes column.
        QTest::newRow("a column missing")
            << "drop table tseller; create table tseller (fID integer primary key, fcode text, fname text)"
            << QStringLiteral("数据表 tseller 缺少字段 fnotes");
        QTest::newRow("a bill counter missing")
            << "delete from tbilltype where fID = 16"
            << QStringLiteral("数据表 tbilltype 缺少必需的记录（fID = 16）");
        QTest::newRow("a list missing")
            << "delete from trefcode where domain_no = '颜色'"
            << QStringLiteral("数据表 trefcode 缺少必需的记录（domain_no = 颜色）");
        QTest::newRow("no company row")
            << "delete from tCompanyInfo" << QStringLiteral("数据表 tCompanyInfo 中没有记录");
        QTest::newRow("no operator") << "delete from tuser" << QStringLiteral("数据表 tuser 中没有记录");
        QTest::newRow("the database itself")
            << "itself" << QStringLiteral("所选文件就是当前正在使用的数据库文件");
    }
    void restoreRefusesAFileThatIsNotABackupOfThisInstallation() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir elsewhere;
        QString chosen = elsewhere.filePath(QStringLiteral("Delivery.pmc"));
        if (kind == QLatin1String("text")) {
            writeBytes(chosen, "not a database at all");
        } else if (kind == QLatin1String("empty")) {
            writeBytes(chosen, QByteArray());
        } else if (kind == QLatin1String("other key")) {
            // createTestDb writes Delivery.pmc into the given folder, the same path as chosen.
            // This row keys it with another key, and the "plain" row leaves it unkeyed.
            createTestDb(elsewhere.path(), false, QStringLiteral("k2"));
        } else if (kind == QLatin1String("plain")) {
            createTestDb(elsewhere.path(), false);
        } else if (kind == QLatin1String("foreign")) {
            // Keyed with kKey like the database, but holding only a table of its own, so it opens
            // and then fails the schema check.
            writeBytes(chosen, QByteArray());
            db::Connection c;
            c.open(chosen, QString::fromLatin1(kKey));
            c.execute(QStringLiteral("create table notes (id integer primary key, body text)"));
            c.execute(QStringLiteral("insert into notes (body) values ('x')"));
        } else if (kind == QLatin1String("itself")) {
            chosen = database();
        } else if (kind != QLatin1String("missing")) {
            // A backup of this installation with one part of the schema taken away.
            createTestDb(elsewhere.path(), false, QString::fromLatin1(kKey));
            db::Connection c;
            c.open(chosen, QString::fromLatin1(kKey));
            // The row's text may hold several statements separated by ';', and each is run in
            // turn.
            for (const QString& statement : kind.split(QLatin1Char(';')))
                c.execute(statement);
        }
        const QByteArray before = bytesOf(database());
        // A data set opened before the restore must still be active after the refusal.
        db::DataSet* open = DM->Qdepartment;
        open->open();

        fx->mainWindow();
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        fx->main->N10Click();
        QVERIFY(Form_DataBak2 && Form_DataBak2->isVisible());
        Form_DataBak2->Edit1->setText(chosen);
        dialogs::testing::clear();
        dialogs::testing::queueAnswer(dialogs::Button::Yes);
        Form_DataBak2->btnStart->click();
        // Two boxes are shown: the confirmation, answered Yes, and the refusal, which starts with
        // the fixed failure text and contains the row's reason.
        QCOMPARE(dialogs::testing::shown().size(), 2);
        QVERIFY(dialogs::testing::lastText().startsWith(
            QStringLiteral("还原失败！所选文件不是有效的数据库备份文件，当前数据库未作改动。")));
        QVERIFY2(dialogs::testing::lastText().contains(reason), qPrintable(dialogs::testing::lastText()));
        QCOMPARE(bytesOf(database()), before);
        QVERIFY(open->isActive());
        QCOMPARE(salesmen(), 0);
        QVERIFY(QDir(backupDir).isEmpty()); // nothing was replaced, so nothing kept
    }

    // The backup is copied into the open file: connections to it, also of another
    // running copy, read the restored data and write into it, and every open data
    // set shows it. The data before the restore is kept in the backup folder.
    void restoreReplacesTheDataUnderEveryConnection() {
        // This backup is taken before the salesman is added, so after restoring it the count is 0
        // again.
        const datafile::BackupResult backup = datafile::backupInto(backupDir, nullptr);
        QCOMPARE(int(backup.outcome), int(datafile::Outcome::Done));
        fx->db().execute(QString::fromUtf8(kAddSalesman));
        const QStringList beforeRestore = dump(fx->db());
        DM->Qdepartment->open();
        // A pending edit of the company row, which the restore must drop (see the check of
        // fCompanyName below).
        DM->QCompanyInfo->edit();
        DM->QCompanyInfo->fieldByName(QStringLiteral("fCompanyName"))->setValue(QStringLiteral("改到一半"));
        // A data set of some hidden window on the other connection.
        QWidget window;
        // A data set on the client connection, parented to a window that is never shown, which
        // must also show the restored data.
        auto* clientSet = new db::DataSet(dmClient->adocnClient, &window);
        clientSet->setSql(QStringLiteral("select * from tseller"));
        clientSet->open();
        QCOMPARE(clientSet->recordCount(), 1);
        // Another running copy of the program.
        db::Connection other;
        other.open(database(), QString::fromLatin1(kKey));
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from tseller")).toInt(), 1);

        const QStringList texts = restoreFromMenu(backup.path, {dialogs::Button::Yes});
        // The data before the restore is saved under the backup name with "_还原前" added.
        const QString safetyCopy = backupDir + QStringLiteral("/DataBak_201135_1407_还原前.bak");
        QCOMPARE(texts, (QStringList{QStringLiteral("确定要还原上次备份的内容吗？你的操作不可恢复！"),
                                     QStringLiteral("数据还原成功\n还原前的数据已备份到：") +
                                         QDir::toNativeSeparators(safetyCopy)}));
        QVERIFY(!Form_DataBak2->isVisible());
        // Both of the program's connections are open again after the restore.
        QVERIFY(DM->ADOCon->isOpen() && dmClient->adocnClient->isOpen());
        QCOMPARE(salesmen(), 0);
        QCOMPARE(dmClient->adocnClient->scalar(QStringLiteral("select count(*) from tseller")).toInt(), 0);
        QVERIFY(DM->Qdepartment->isActive() && DM->Qdepartment->isEmpty());
        QVERIFY(clientSet->isActive() && clientSet->isEmpty());
        QVERIFY(DM->QCompanyInfo->isActive() && !DM->QCompanyInfo->isEditing());
        QCOMPARE(DM->QCompanyInfo->fieldByName(QStringLiteral("fCompanyName"))->asString(),
                 QStringLiteral("我的公司"));
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from tseller")).toInt(), 0);
        // The other connection can also write into the restored file, and that write is seen
        // through the fixture's connection.
        other.execute(QString::fromUtf8(kAddSalesman));
        QCOMPARE(salesmen(), 1);
        // The restored file keeps the installation's key.
        QVERIFY_THROWS_EXCEPTION(db::Error, db::checkDatabaseFile(database(), QString()));
        db::Connection kept;
        kept.open(safetyCopy, QString::fromLatin1(kKey));
        // The copy kept before the restore holds the added salesman, exactly as the data was
        // before.
        QCOMPARE(dump(kept), beforeRestore);
    }

    // The restore closes this copy's windows first, each with its own question;
    // one that stays open cancels the restore.
    void restoreClosesTheOpenWindowsFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("restored");
        QTest::newRow("kept open") << int(dialogs::Button::Cancel) << false;
        QTest::newRow("closed without saving") << int(dialogs::Button::No) << true;
    }
    void restoreClosesTheOpenWindowsFirst() {
        QFETCH(int, answer);
        QFETCH(bool, restored);
        const datafile::BackupResult backup = datafile::backupInto(backupDir, nullptr);
        fx->db().execute(QString::fromUtf8(kAddSalesman));
        const QByteArray before = bytesOf(database());
        Tfrmmain& main = fx->mainWindow();
        main.runMenuItem(*menuItemByCaption(QStringLiteral("企业信息")));
        QVERIFY(frmBaseCompanyInfo && frmBaseCompanyInfo->isVisible());
        // The company window is in edit mode, so closing it asks whether to save. The salesman
        // window is not asked about, which is why three texts appear: the confirmation, the save
        // question, and the result.
        frmBaseCompanyInfo->editor->btnEdit->click();
        main.runMenuItem(*menuItemByCaption(QStringLiteral("业务员资料")));
        QVERIFY(Tfrmmain::ExistForm(QStringLiteral("bmszform")));

        const QStringList texts =
            restoreFromMenu(backup.path, {dialogs::Button::Yes, dialogs::Button(answer)});
        QCOMPARE(texts.value(1), QStringLiteral("是否保存当前的修改？"));
        QCOMPARE(texts.size(), 3);
        QCOMPARE(Tfrmmain::ExistForm(QStringLiteral("frmBaseCompanyInfo")), !restored);
        QCOMPARE(Form_DataBak2->isVisible(), !restored);
        if (restored) {
            QVERIFY(texts.last().startsWith(QStringLiteral("数据还原成功")));
            QVERIFY(!Tfrmmain::ExistForm(QStringLiteral("bmszform")));
            QCOMPARE(salesmen(), 0);
        } else {
            QCOMPARE(texts.last(), QStringLiteral("还原已取消，当前数据库未作改动。"));
            QCOMPARE(bytesOf(database()), before);
            // When the restore is cancelled, the company window keeps its edit.
            QVERIFY(frmBaseCompanyInfo->editor->isEditing());
        }
        // Deletes the company window in both rows. When it was closed the pointer is expected to
        // be null, and deleting it then does nothing.
        delete frmBaseCompanyInfo;
    }

    // Another copy in the middle of a write keeps the file: the restore waits for
    // it, then gives up and says so, and the file stays as it was.
    void restoreLeavesAFileInUseAsItWas() {
        const datafile::BackupResult backup = datafile::backupInto(backupDir, nullptr);
        db::Connection other;
        other.open(database(), QString::fromLatin1(kKey));
        db::Transaction write(other);
        other.execute(QString::fromUtf8(kAddSalesman));
        // With a zero busy timeout the program's connection gives up at once on the file that the
        // other writer holds.
        DM->ADOCon->setBusyTimeout(0);
        const QByteArray before = bytesOf(database());
        restoreFromMenu(backup.path, {dialogs::Button::Yes});
        QVERIFY2(
            dialogs::testing::lastText().startsWith(QStringLiteral("数据库正被其他程序使用，无法还原！")),
            qPrintable(dialogs::testing::lastText()));
        QCOMPARE(bytesOf(database()), before);
        // Nothing was replaced, so no copy of the data before it is left behind.
        QCOMPARE(QDir(backupDir).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("DataBak_201135_1407.bak")});
        // The other writer's transaction survived the failed restore and can still commit.
        write.commit();
        QCOMPARE(salesmen(), 1);
    }

    // The chosen file goes while the windows close (a removable disk taken out): the
    // restore fails, the file stays as it was, and the message names the copy of the
    // data that was made before.
    void restoreThatFailsNamesTheCopyItMade() {
        const datafile::BackupResult backup = datafile::backupInto(backupDir, nullptr);
        fx->db().execute(QString::fromUtf8(kAddSalesman));
        fx->mainWindow().runMenuItem(*menuItemByCaption(QStringLiteral("企业信息")));
        frmBaseCompanyInfo->editor->btnEdit->click();
        const QString chosen = backupDir + QStringLiteral("/chosen.bak");
        QVERIFY(QFile::copy(backup.path, chosen));
        fx->mainWindow().runMenuItem(*menuItemByCaption(QStringLiteral("恢复数据库")));
        QVERIFY(Form_DataBak2 && Form_DataBak2->isVisible());
        Form_DataBak2->Edit1->setText(chosen);
        dialogs::testing::clear();
        // Every box is answered Yes except the save question. For that one, the chosen file is
        // removed first and then No is answered, so the file vanishes after the restore has been
        // confirmed and before anything is copied.
        dialogs::testing::setHandler([&](const dialogs::Box& box) {
            if (box.text != QStringLiteral("是否保存当前的修改？")) return dialogs::Button::Yes;
            QFile::remove(chosen);
            return dialogs::Button::No;
        });
        Form_DataBak2->btnStart->click();
        // Removes the handler so that later tests go back to queued answers.
        dialogs::testing::setHandler({});
        const QStringList texts = dialogs::testing::texts();

        // The live data still has the added salesman.
        QCOMPARE(salesmen(), 1);
        const QString safetyCopy = backupDir + QStringLiteral("/DataBak_201135_1407_还原前.bak");
        QVERIFY(QFile::exists(safetyCopy));
        QVERIFY2(texts.last().startsWith(QStringLiteral("提示:\n\r\r还原失败！")), qPrintable(texts.last()));
        QVERIFY2(texts.last().contains(QDir::toNativeSeparators(safetyCopy)), qPrintable(texts.last()));
    }

    // A note typed into the note form and not saved, the form minimised: the restore
    // asks as "关闭" asks, and a note kept open cancels it.
    void restoreAsksAboutTheNoteOfAMinimisedNoteForm_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<int>("keptNotes"); // in the copy of the data before the restore
        // Cancel keeps the note and cancels the restore. No discards it. Yes saves it before the
        // restore, so the copy kept before the restore holds one note with its one line.
        QTest::newRow("kept open") << int(dialogs::Button::Cancel) << false << 0;
        QTest::newRow("thrown away") << int(dialogs::Button::No) << true << 0;
        QTest::newRow("saved") << int(dialogs::Button::Yes) << true << 1;
    }
    void restoreAsksAboutTheNoteOfAMinimisedNoteForm() {
        QFETCH(int, answer);
        QFETCH(bool, restored);
        QFETCH(int, keptNotes);
        const datafile::BackupResult backup = datafile::backupInto(backupDir, nullptr);
        Tfrmmain& main = fx->mainWindow();
        main.runMenuItem(*menuItemByCaption(QStringLiteral("送货单")));
        const QPointer<TfrmCustomerOut> note = frmCustomerOut;
        QVERIFY(note);
        trigger(note, "acNew");
        setValue(note, "fkhmc", QStringLiteral("新客户"));
        addLine(note, QStringLiteral("螺丝"), 2, 3);
        // The restore must find and ask about the note even though its form is minimised.
        note->showMinimized();

        const QStringList texts =
            restoreFromMenu(backup.path, {dialogs::Button::Yes, dialogs::Button(answer)});
        // Flushing deferred deletes lets a note form that closed itself go, so the QPointer reads
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(texts.value(1), QStringLiteral("是否保存当前的修改？"));
        QCOMPARE(texts.size(), 3);
        QCOMPARE(!note, restored);
        QVERIFY(Form_DataBak2); // the restore window keeps itself
        QCOMPARE(Form_DataBak2->isVisible(), !restored);
        // The restored backup has no notes, and when the note is kept open nothing is saved, so
        // the count is 0 in every row.
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout")), 0);
        const QString safetyCopy = backupDir + QStringLiteral("/DataBak_201135_1407_还原前.bak");
        QCOMPARE(QFile::exists(safetyCopy), restored);
        if (restored) {
            QVERIFY(texts.last().startsWith(QStringLiteral("数据还原成功")));
            db::Connection kept;
            kept.open(safetyCopy, QString::fromLatin1(kKey));
            QCOMPARE(
                kept.scalar(QStringLiteral("select count(*) from tsellout where fkhmc = '新客户'")).toInt(),
                keptNotes);
            QCOMPARE(kept.scalar(QStringLiteral("select count(*) from tselloutsub")).toInt(), keptNotes);
        } else {
            QCOMPARE(texts.last(), QStringLiteral("还原已取消，当前数据库未作改动。"));
            // The kept note is still minimised and its master data set is still editing.
            QVERIFY(note->isMinimized() && note->QMaster->isEditing());
            delete note;
        }
    }

    // The parameter, backup and restore windows open in the middle of the main window.
    void windowsOpenCentredOnTheMainWindow_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("parameters") << "系统参数设置"
                                    << "系统参数设置";
        QTest::newRow("backup") << "备份数据库"
                                << "数据库备份";
        QTest::newRow("restore") << "恢复数据库"
                                 << "数据库恢复";
    }
    void windowsOpenCentredOnTheMainWindow() {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        Tfrmmain& main = fx->mainWindow();
        // Leaving any maximised state lets the geometry set next take effect.
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(300, 200, 900, 560);
        ProgramFixture::showLoggedIn(main);
        QTRY_VERIFY(main.isVisible() && !QApplication::activeModalWidget());
        // The geometry is set again after the window has been shown, because showing the logged-in
        // window may change it. QTRY_VERIFY first waits until the window is visible and no modal
        // window remains.
        main.setGeometry(300, 200, 900, 560);
        main.runMenuItem(*menuItemByCaption(caption));
        QWidget* w = nullptr;
        // The opened window is found among the visible top-level windows by its title.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &main && top->windowTitle() == title) w = top;
        QVERIFY(w);
        const QPoint off = w->geometry().center() - main.geometry().center();
        // Halves of odd sizes round either way.
        QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        // Closed, the main window moved, and opened again: in its middle again.
        w->close();
        main.setGeometry(40, 30, 1000, 640);
        main.runMenuItem(*menuItemByCaption(caption));
        w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &main && top->windowTitle() == title) w = top;
        QVERIFY(w);
        const QPoint again = w->geometry().center() - main.geometry().center();
        QVERIFY2(qAbs(again.x()) <= 2 && qAbs(again.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(again.x()).arg(again.y())));
        // The backup and restore windows are left for cleanup to delete, while the parameter
        // window is deleted here.
        if (w != Form_DataBak && w != Form_DataBak2) delete w;
    }

    void restoreAnsweredNoTouchesNothing() {
        // Answering No to the confirmation shows only that one box, closes the window, and leaves
        // the connection open.
        QCOMPARE(restoreFromMenu(QStringLiteral("/nonexistent/backup.bak"), {dialogs::Button::No}).size(), 1);
        QVERIFY(!Form_DataBak2->isVisible());
        QVERIFY(DM->ADOCon->isOpen());
    }

    void repairBacksUpChecksAndCompacts() {
        fx->db().execute(QString::fromUtf8(kAddSalesman));
        const QStringList before = dump(fx->db());
        fx->mainWindow();
        // Ok answers the repair's confirmation. The repair then backs up under the fixed-clock
        // name and compacts, and neither the live data nor the backup may differ from the dump
        // taken before.
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        fx->main->N52Click();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("修复完成!"));
        QCOMPARE(dump(fx->db()), before);
        db::Connection copy;
        copy.open(backupDir + QStringLiteral("/DataBak_201135_1407.bak"), QString::fromLatin1(kKey));
        QCOMPARE(dump(copy), before);
    }

    void repairLeavesAFileInUseAsItWas() {
        db::Connection other;
        other.open(database(), QString::fromLatin1(kKey));
        db::Transaction write(other);
        other.execute(QString::fromUtf8(kAddSalesman));
        const QByteArray before = bytesOf(database());
        // With a zero busy timeout the repair gives up at once on the file held by the other
        // writer, reports it with an error icon, and leaves the bytes unchanged.
        DM->ADOCon->setBusyTimeout(0);
        fx->mainWindow();
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        fx->main->N52Click();
        QVERIFY(dialogs::testing::lastText().startsWith(
            QStringLiteral("数据库正被其他程序使用，无法压缩与修复！")));
        QCOMPARE(int(dialogs::testing::shown().last().icon), int(dialogs::Icon::Error));
        QCOMPARE(bytesOf(database()), before);
        // Rolls back the other writer once the repair has given up.
        write.rollback();
    }

    void repairReportsADamagedFileWithItsBackup() {
        // An unkeyed file stores its pages as plain bytes, so they can be damaged in place.
        start(QString()); // a plain file, so its pages can be damaged in place
        const QString page =
            fx->db()
                .scalar(QStringLiteral("select rootpage from sqlite_master where name = 'ix_tuser_fCode'"))
                .toString();
        const int pageSize = fx->db().scalar(QStringLiteral("PRAGMA page_size")).toInt();
        // The connections are closed before the file is rewritten and reopened afterwards, so that
        // none of them keeps the undamaged pages.
        datafile::closeConnections();
        QByteArray bytes = bytesOf(database());
        // SQLite numbers pages from 1, so page n ends at byte n × page size. For example, with
        // rootpage 5 and a page size of 4096, bytes 20440 to 20479, the last 40 bytes of the
        // index's root page, become 0xff.
        const qsizetype end = qsizetype(page.toInt()) * pageSize;
        for (qsizetype i = end - 40; i < end; ++i)
            bytes[i] = char(0xff);
        writeBytes(database(), bytes);
        datafile::reopenConnections();

        fx->mainWindow();
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        fx->main->N52Click();
        const QString text = dialogs::testing::lastText();
        QVERIFY2(text.startsWith(QStringLiteral("数据库文件已损坏，未作压缩！")), qPrintable(text));
        QVERIFY(
            text.contains(QDir::toNativeSeparators(backupDir + QStringLiteral("/DataBak_201135_1407.bak"))));
        // The damaged file is reported together with the backup made first, and it is left exactly
        // as it was, not compacted.
        QCOMPARE(bytesOf(database()), bytes);
    }

    void repairCancelledDoesNothing() {
        fx->mainWindow();
        dialogs::testing::queueAnswer(dialogs::Button::Cancel);
        fx->main->N52Click();
        // Cancelling the confirmation shows only that box, and no backup is made.
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QVERIFY(QDir(backupDir).isEmpty());
    }
};

QTEST_MAIN(tst_DataFile)
#include "tst_DataFile.moc"
