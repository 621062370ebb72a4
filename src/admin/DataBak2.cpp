/*
 * Restore window: the operator picks a backup file and confirms, and the data is restored from it
 * with progress on the shared bar. A refused file leaves the window open for another choice. Every
 * other outcome is reported and closes the window, followed by any error from reopening the
 * connections.
 */
#include "admin/DataBak2.h"

#include "admin/DataFile.h"
#include "app/Globals.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

TForm_DataBak2* Form_DataBak2 = nullptr;

namespace {

const char* const kQuestion = "确定要还原上次备份的内容吗？你的操作不可恢复！";
const char* const kRefused = "还原失败！所选文件不是有效的数据库备份文件，当前数据库未作改动。";
const char* const kCopyFailed = "提示:\n\r\r还原失败！\n\r可能原因:当前数据库没有备份!\n\r请及时备份数据库!";

} // namespace

TForm_DataBak2::TForm_DataBak2(QWidget* parent)
    : TDataCopyForm(QStringLiteral("请选择要恢复的数据库备份文件"), QStringLiteral("开始恢复"), parent) {
    setObjectName(QStringLiteral("Form_DataBak2"));
    setWindowTitle(QStringLiteral("数据库恢复"));
    // Drive letters mean nothing here: the box starts in the default backup folder.
    Edit1->setText(datafile::defaultBackupFolder() + QLatin1Char('/'));
    connect(btnChoose, &QPushButton::clicked, this, &TForm_DataBak2::btnChooseClick);
    connect(btnStart, &QPushButton::clicked, this, &TForm_DataBak2::btnStartClick);
}

void TForm_DataBak2::btnChooseClick() {
    // The dialog opens in the default backup folder; an empty result leaves the box unchanged.
    const QString file =
        dialogs::openFileName(this, QString(), QString(), datafile::defaultBackupFolder() + QLatin1Char('/'));
    // The connections find the database through the current directory.
    if (!AppDir.isEmpty()) QDir::setCurrent(AppDir);
    if (!file.isEmpty()) Edit1->setText(file);
}

void TForm_DataBak2::btnStartClick() {
    const QString file = Edit1->text().trimmed();
    // Only surrounding blanks are trimmed; whether the path exists is not checked here.
    if (file.isEmpty()) {
        dialogs::message(QStringLiteral("数据库备份文件不能为空!"), this);
        return;
    }
    // Answering no closes the window without touching the database.
    if (!dialogs::confirmYesNo(QString::fromUtf8(kQuestion), this)) {
        close();
        return;
    }
    QString reason, reopenError;
    const datafile::RestoreOutcome outcome = datafile::restoreFrom(
        file, reason, reopenError, [this](qint64 done, qint64 total) { showProgress(done, total); });
    if (outcome == datafile::RestoreOutcome::Refused) {
        // The database was not touched; another file may be chosen.
        dialogs::errorWithDetail(QString::fromUtf8(kRefused), reason, this);
        return;
    }
    // Any outcome other than Done or Refused shows the copy-failure text.
    dialogs::message(outcome == datafile::RestoreOutcome::Done ? QStringLiteral("数据还原成功")
                                                               : QString::fromUtf8(kCopyFailed),
                     this);
    if (!reopenError.isEmpty()) dialogs::error(reopenError, this);
    close();
}
