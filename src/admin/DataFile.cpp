#include "admin/DataFile.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "db/Backup.h"
#include "db/DataSet.h"
#include "mkdb/Schema.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace datafile {

namespace {

const char* const kOverwriteQuestion = "备份文件%1已经存在，是否覆盖？";
const char* const kRepairBackupFailed = "备份失败！数据库未作压缩与修复。";
const char* const kDamaged = "数据库文件已损坏，未作压缩！\r\n修复前的备份文件：%1\r\n%2";
const char* const kInUse = "数据库正被其他程序使用，无法压缩与修复！\r\n请先退出其他电脑上正在使用本系统的程"
                           "序再试，数据库未作改动。";
const char* const kRepairFailed = "修复失败！数据库未作改动。";

QList<db::Connection*> connections() {
    QList<db::Connection*> all;
    if (DM) all << DM->ADOCon;
    if (dmClient) all << dmClient->adocnClient;
    return all;
}

// Every data set on the two connections, open or not: those of the data modules and
// of every window, shown or hidden. Held by pointers that know when a set is gone:
// what one set does when it closes or rereads may free another.
QList<QPointer<db::DataSet>> dataSetsOnConnections() {
    const QList<db::Connection*> conns = connections();
    QList<QObject*> roots;
    if (DM) roots << DM;
    if (dmClient) roots << dmClient;
    for (QWidget* w : QApplication::topLevelWidgets())
        roots << w;
    QList<QPointer<db::DataSet>> sets;
    for (QObject* root : std::as_const(roots))
        for (db::DataSet* ds : root->findChildren<db::DataSet*>())
            if (conns.contains(ds->connection())) sets << ds;
    return sets;
}

const char* const kSafetyCopySuffix = "_还原前";

// A name in the backup folder that no earlier file has: the backup's name with a
// suffix, numbered when the same minute saw another restore.
QString safetyCopyPath() {
    const QDir folder(defaultBackupFolder());
    const QString base =
        QFileInfo(backupFileName(sysclock::now())).completeBaseName() + QString::fromUtf8(kSafetyCopySuffix);
    QString path = folder.filePath(base + QStringLiteral(".bak"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(base + QStringLiteral("(%1).bak").arg(n));
    return path;
}

// Why the file cannot be restored over the database; empty when it can.
QString refusal(const QString& backupFile, const QString& database) {
    try {
        db::checkDatabaseFile(backupFile, DM->ADOCon->password());
    } catch (const db::Error& e) {
        return e.message();
    }
    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(database).canonicalFilePath())
        return QStringLiteral("所选文件就是当前正在使用的数据库文件。");
    try {
        db::Connection probe;
        probe.open(backupFile, DM->ADOCon->password());
        const QStringList missing = schema::missingParts(probe);
        if (missing.isEmpty()) return {};
        // The first few say enough.
        constexpr int kShown = 8;
        QStringList shown = missing.mid(0, kShown);
        if (missing.size() > kShown) shown << QStringLiteral("……（共 %1 处）").arg(missing.size());
        return QStringLiteral("该文件不是本系统的数据库：\n") + shown.join(QLatin1Char('\n'));
    } catch (const db::Error& e) {
        return e.message();
    }
}

// Reads every data set open on the two connections again, so that no window, shown
// or hidden, keeps rows of the data that was replaced. Pending edits of the old data
// are dropped; a set that cannot be read again is closed.
void rereadDataSets() {
    // Those open now: one that opens during the rereads reads the new data anyway.
    QList<QPointer<db::DataSet>> sets = dataSetsOnConnections();
    sets.removeIf([](const QPointer<db::DataSet>& ds) { return !ds->isActive(); });
    for (const QPointer<db::DataSet>& ds : std::as_const(sets)) {
        if (!ds || !ds->isActive()) continue;
        try {
            if (ds->cachedUpdates()) ds->cancelUpdates();
            if (ds->isEditing()) ds->cancel();
            ds->requery();
        } catch (const std::exception&) {
            if (ds) ds->close();
        }
    }
}

} // namespace

QString backupFileName(const QDateTime& at) {
    const QDate d = at.date();
    return QStringLiteral("DataBak_%1%2%3_%4.bak")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(at.time().toString(QStringLiteral("HHmm")));
}

QString defaultBackupFolder() {
    return AppDir + QStringLiteral("DataBackup");
}

QString safetyCopyEnding() {
    return QString::fromUtf8(kSafetyCopySuffix) + QStringLiteral(".bak");
}

QString databasePath() {
    return QFileInfo(DM->ADOCon->fileName()).absoluteFilePath();
}

BackupResult backupInto(const QString& folder, QWidget* parent, const Progress& progress) {
    BackupResult result;
    result.path = QDir(folder.trimmed()).filePath(backupFileName(sysclock::now()));
    if (QFileInfo::exists(result.path) &&
        !dialogs::warningOkCancel(
            QString::fromUtf8(kOverwriteQuestion).arg(QDir::toNativeSeparators(result.path)), parent)) {
        result.outcome = Outcome::Declined;
        return result;
    }
    try {
        db::backupDatabase(*DM->ADOCon, result.path, progress);
        result.outcome = Outcome::Done;
    } catch (const db::Error& e) {
        result.error = e.message();
    }
    return result;
}

void closeConnections() {
    for (const QPointer<db::DataSet>& ds : dataSetsOnConnections()) {
        if (!ds) continue;
        try {
            ds->close();
        } catch (const std::exception&) {
            // A window's close handler may object; its rows go stale, the file is replaced anyway.
        }
    }
    for (db::Connection* c : connections())
        c->close();
}

void reopenConnections() {
    for (db::Connection* c : connections())
        if (!c->isOpen()) openDatabase(*c);
}

RestoreResult restoreFrom(const QString& backupFile, const std::function<bool()>& mayProceed,
                          const Progress& progress) {
    RestoreResult result;
    const QString database = databasePath();
    result.reason = refusal(backupFile, database);
    if (!result.reason.isEmpty()) {
        result.outcome = RestoreOutcome::Refused;
        return result;
    }
    if (mayProceed && !mayProceed()) {
        result.outcome = RestoreOutcome::Cancelled;
        return result;
    }
    // A wrong choice can be undone from this copy. The folder is made for it: the
    // copy matters more than the folder's absence.
    result.safetyCopy = safetyCopyPath();
    try {
        QDir().mkpath(defaultBackupFolder());
        db::backupDatabase(*DM->ADOCon, result.safetyCopy);
    } catch (const db::Error& e) {
        result.reason = QStringLiteral("无法保存还原前的数据 %1：%2")
                            .arg(QDir::toNativeSeparators(result.safetyCopy), e.message());
        result.safetyCopy.clear();
        result.outcome = db::isBusyError(e) ? RestoreOutcome::Busy : RestoreOutcome::Failed;
        return result;
    }
    try {
        db::restoreDatabase(*DM->ADOCon, backupFile, [&](int done, int total) {
            if (progress) progress(done, total);
        });
    } catch (const db::Error& e) {
        result.reason = e.message();
        result.outcome = db::isBusyError(e) ? RestoreOutcome::Busy : RestoreOutcome::Failed;
        if (result.outcome == RestoreOutcome::Busy) {
            // The engine never got hold of the file: it is as it was, and a copy of
            // it would only lie in the backup folder unexplained.
            QFile::remove(result.safetyCopy);
            result.safetyCopy.clear();
        }
        return result;
    }
    for (db::Connection* c : connections())
        c->forgetSchema();
    rereadDataSets();
    result.outcome = RestoreOutcome::Done;
    return result;
}

void repairDatabase(QWidget* parent) {
    const BackupResult backup = backupInto(defaultBackupFolder(), parent);
    if (backup.outcome == Outcome::Declined) return;
    if (backup.outcome == Outcome::Failed) {
        dialogs::errorWithDetail(QString::fromUtf8(kRepairBackupFailed), backup.error, parent);
        return;
    }
    db::Connection& c = *DM->ADOCon;
    try {
        QString problems;
        try {
            problems = db::integrityProblems(c);
        } catch (const db::Error& e) {
            if (db::isBusyError(e)) throw;
            problems = e.message(); // a check that cannot read the file found damage
        }
        if (!problems.isEmpty()) {
            dialogs::error(QString::fromUtf8(kDamaged).arg(QDir::toNativeSeparators(backup.path), problems),
                           parent);
            return;
        }
        db::compactDatabase(c);
    } catch (const db::Error& e) {
        if (db::isBusyError(e))
            dialogs::error(QString::fromUtf8(kInUse), parent);
        else
            dialogs::errorWithDetail(QString::fromUtf8(kRepairFailed), e.message(), parent);
        return;
    }
    dialogs::message(QStringLiteral("修复完成!"), parent);
}

} // namespace datafile
