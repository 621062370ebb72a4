#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// The database file as a whole: backup copies, restore over it, and the check and
// compaction of "数据库压缩与修复". Shared by the backup and restore windows and
// the main window.
namespace datafile {

// Pages or bytes done so far of a total.
using Progress = std::function<void(qint64 done, qint64 total)>;

// "DataBak_" + year, month and day without leading zeros + "_" + hour and minute
// with two digits each + ".bak": DataBak_201135_1407.bak for 5 March 2011, 14:07.
QString backupFileName(const QDateTime& at);
// AppDir + "DataBackup"; the program never creates it.
QString defaultBackupFolder();
// How the copy of the data that a restore replaces ends its name: restoreFrom keeps
// it in the default backup folder, named after the moment with this ending.
QString safetyCopyEnding();
// The file the main connection has open, with its full path.
QString databasePath();

enum class Outcome { Done, Declined, Failed };
struct BackupResult {
    Outcome outcome = Outcome::Failed;
    QString path;  // the backup file
    QString error; // why it failed
};
// Writes a backup of the open database into the folder, named after the current
// moment. An existing file of that name is replaced only when the operator agrees.
BackupResult backupInto(const QString& folder, QWidget* parent, const Progress& progress = {});

// Closes every data set open on the two connections, then the connections.
void closeConnections();
// Opens both connections again, as start-up does. Throws db::Error.
void reopenConnections();

enum class RestoreOutcome { Done, Refused, Cancelled, Busy, Failed };
struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Failed;
    QString reason;     // why the file was refused or the restore failed
    QString safetyCopy; // the copy of the data as it was before the restore, if kept
};
// Replaces the data of the database by that of the chosen backup. The file must
// open with the installation's key, pass the integrity check, hold the program's
// schema and not be the database itself; otherwise it is refused. Then
// mayProceed (the windows close) may cancel; then the data is copied into the
// backup folder (safetyCopyEnding), and the backup is copied into the database file
// through the engine, so every connection to it, also of other running copies,
// reads the restored data; when another program holds the file, that copy is
// removed again. Every data set open on the two connections is read again. Unless
// the outcome is Done, the database file is as it was.
RestoreResult restoreFrom(const QString& backupFile, const std::function<bool()>& mayProceed = {},
                          const Progress& progress = {});

// "数据库压缩与修复" after its question: a backup into the default folder, the
// integrity check, then the compaction; each step reports and stops on failure.
void repairDatabase(QWidget* parent);

} // namespace datafile
