#include "admin/DataFile.h"

#include "app/Globals.h"
#include "clock/Clock.h"
#include "data/DataModule.h"
#include "data/mainmodule.h"
#include "db/Backup.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

// Copies the file in blocks into a temporary file beside the target, then renames it
// over the target.
bool copyOver(const QString& from, const QString& to, QString& reason, const Progress& progress) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return false;
    }
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        reason = target.errorString();
        return false;
    }
    const qint64 total = source.size();
    qint64 done = 0;
    if (progress) progress(0, total);
    QByteArray block;
    while (!(block = source.read(64 * 1024)).isEmpty()) {
        if (target.write(block) != block.size()) {
            reason = target.errorString();
            target.cancelWriting();
            return false;
        }
        done += block.size();
        if (progress) progress(done, total);
    }
    if (source.error() != QFileDevice::NoError) {
        reason = source.errorString();
        target.cancelWriting();
        return false;
    }
    if (!target.commit()) {
        reason = target.errorString();
        return false;
    }
    return true;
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
    const QList<db::Connection*> conns = connections();
    QList<QObject*> roots;
    if (DM) roots << DM;
    if (dmClient) roots << dmClient;
    for (QWidget* w : QApplication::topLevelWidgets())
        roots << w;
    for (QObject* root : std::as_const(roots))
        for (db::DataSet* ds : root->findChildren<db::DataSet*>()) {
            if (!conns.contains(ds->connection())) continue;
            try {
                ds->close();
            } catch (const std::exception&) {
                // A window's close handler may object; its rows go stale, the file is replaced anyway.
            }
        }
    for (db::Connection* c : conns)
        c->close();
}

void reopenConnections() {
    for (db::Connection* c : connections())
        if (!c->isOpen()) openDatabase(*c);
}

RestoreOutcome restoreFrom(const QString& backupFile, QString& reason, QString& reopenError,
                           const Progress& progress) {
    const QString database = databasePath();
    try {
        db::checkDatabaseFile(backupFile, DM->ADOCon->password());
    } catch (const db::Error& e) {
        reason = e.message();
        return RestoreOutcome::Refused;
    }
    closeConnections();
    const bool copied = copyOver(backupFile, database, reason, progress);
    try {
        reopenConnections();
    } catch (const db::Error& e) {
        reopenError = e.message();
    }
    return copied ? RestoreOutcome::Done : RestoreOutcome::CopyFailed;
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
