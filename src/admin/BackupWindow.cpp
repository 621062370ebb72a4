/*
 * Backup window on TDataCopyForm: each show() fills the folder box with the default backup folder,
 * and "选择" replaces it with a chosen directory. "开始备份" hands the folder to datafile::backupInto
 * with a progress callback. The window then reports success or failure and closes, or stays open
 * when the operator declined.
 */
#include "admin/BackupWindow.h"

#include "admin/DataFile.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TForm_DataBak* Form_DataBak = nullptr;

TForm_DataBak::TForm_DataBak(QWidget* parent)
    : TDataCopyForm(QStringLiteral("请选择数据库备份文件的保存路径"), QStringLiteral("开始备份"), parent) {
    setObjectName(QStringLiteral("Form_DataBak"));
    setWindowTitle(QStringLiteral("数据库备份"));
    connect(btnChoose, &QPushButton::clicked, this, &TForm_DataBak::btnChooseClick);
    connect(btnStart, &QPushButton::clicked, this, &TForm_DataBak::btnStartClick);
}

void TForm_DataBak::showEvent(QShowEvent* e) {
    TDataCopyForm::showEvent(e);
    // Spontaneous show events come from the window system, for example restoring a minimized
    // window. Skipping them keeps a folder the operator typed.
    if (!e->spontaneous()) FormShow();
}

void TForm_DataBak::FormShow() {
    Edit1->setText(datafile::defaultBackupFolder());
}

void TForm_DataBak::btnChooseClick() {
    const QString folder =
        dialogs::existingDirectory(this, QStringLiteral("请选择数据库备份文件的保存路径"), Edit1->text());
    if (!folder.isEmpty()) Edit1->setText(folder);
}

void TForm_DataBak::btnStartClick() {
    // Blank text counts as empty, but the untrimmed text is what backupInto receives.
    if (Edit1->text().trimmed().isEmpty()) {
        dialogs::message(QStringLiteral("备份路径不能为空!"), this);
        return;
    }
    const datafile::BackupResult result = datafile::backupInto(
        Edit1->text(), this, [this](qint64 done, qint64 total) { showProgress(done, total); });
    // Declining to replace an earlier backup writes nothing; the window stays for another folder.
    if (result.outcome == datafile::Outcome::Declined) return;
    dialogs::message(result.outcome == datafile::Outcome::Done ? QStringLiteral("备份成功！")
                                                               : QStringLiteral("备份失败！"),
                     this);
    close();
}
