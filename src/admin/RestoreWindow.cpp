/*
 * Restores the database from a backup file: the operator picks a file and confirms, then
 * datafile::restoreFrom does the work. It is given one callback that closes the main frame's
 * windows and another that drives the progress bar. Each outcome has its own message. Refused,
 * Cancelled and Busy leave the window open for another try; Failed, Done, or declining the
 * confirmation close it.
 */
#include "admin/RestoreWindow.h"

#include "admin/DataFile.h"
#include "data/Globals.h"
#include "forms/MainFrame.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_DataBak2* Form_DataBak2 = nullptr;

namespace {

const char* const kQuestion = "确定要还原上次备份的内容吗？你的操作不可恢复！";
const char* const kRefused = "还原失败！所选文件不是有效的数据库备份文件，当前数据库未作改动。";
const char* const kCopyFailed = "提示:\n\r\r还原失败！\n\r可能原因:当前数据库没有备份!\n\r请及时备份数据库!";
const char* const kOthersHint = "还原前请先退出其他电脑上正在使用本系统的程序；本程序打开的窗口将先关闭。";
const char* const kCancelled = "还原已取消，当前数据库未作改动。";
const char* const kInUse =
    "数据库正被其他程序使用，无法还原！\r\n请先退出其他电脑上正在使用本系统的程序再试，"
    "当前数据库未作改动。";
const char* const kUnchanged = "当前数据库未作改动。";
const char* const kSafetyCopy = "还原前的数据已备份到：%1";

} // namespace

TForm_DataBak2::TForm_DataBak2(QWidget* parent)
    : TDataCopyForm(QStringLiteral("请选择要恢复的数据库备份文件"), QStringLiteral("开始恢复"), parent) {
    setObjectName(QStringLiteral("Form_DataBak2"));
    setWindowTitle(QStringLiteral("数据库恢复"));
    // Drive letters mean nothing here: the box starts in the default backup folder.
    Edit1->setText(datafile::defaultBackupFolder() + QLatin1Char('/'));
    auto* others = new QLabel(QString::fromUtf8(kOthersHint), this);
    others->setObjectName(QStringLiteral("lblOthers"));
    others->setWordWrap(true);
    // Below the progress bar, above the buttons.
    static_cast<QVBoxLayout*>(layout())->insertWidget(3, others);
    connect(btnChoose, &QPushButton::clicked, this, &TForm_DataBak2::btnChooseClick);
    connect(btnStart, &QPushButton::clicked, this, &TForm_DataBak2::btnStartClick);
}

void TForm_DataBak2::btnChooseClick() {
    const QString file =
        dialogs::openFileName(this, QString(), QString(), datafile::defaultBackupFolder() + QLatin1Char('/'));
    // The connections find the database through the current directory.
    if (!AppDir.isEmpty()) QDir::setCurrent(AppDir);
    // An empty name, as when the file dialog is cancelled, leaves the box unchanged.
    if (!file.isEmpty()) Edit1->setText(file);
}

void TForm_DataBak2::btnStartClick() {
    const QString file = Edit1->text().trimmed();
    if (file.isEmpty()) {
        dialogs::message(QStringLiteral("数据库备份文件不能为空!"), this);
        return;
    }
    // Declining closes the window without a restore.
    if (!dialogs::confirmYesNo(QString::fromUtf8(kQuestion), this)) {
        close();
        return;
    }
    // Windows of this copy would show, or save into, the data being replaced.
    auto closeWindows = [this] {
        TMainFrame* frame = mainFrame();
        // With no main frame there are no windows to close and the callback reports true;
        // otherwise CloseAllWindows gives the answer.
        return !frame || frame->CloseAllWindows(this);
    };
    const datafile::RestoreResult result = datafile::restoreFrom(
        file, closeWindows, [this](qint64 done, qint64 total) { showProgress(done, total); });
    // Refused, Cancelled and Busy return with the window open; Failed and Done break out to
    // close().
    switch (result.outcome) {
    case datafile::RestoreOutcome::Refused:
        // The database was not touched; another file may be chosen.
        dialogs::errorWithDetail(QString::fromUtf8(kRefused), result.reason, this);
        return;
    case datafile::RestoreOutcome::Cancelled:
        dialogs::message(QString::fromUtf8(kCancelled), this);
        return;
    case datafile::RestoreOutcome::Busy:
        dialogs::error(QString::fromUtf8(kInUse), this);
        return;
    case datafile::RestoreOutcome::Failed: {
        QString text = QString::fromUtf8(kCopyFailed) + QStringLiteral("\n") + QString::fromUtf8(kUnchanged);
        // The copy made before the attempt stays, named, where the operator can find it.
        if (!result.safetyCopy.isEmpty())
            text += QStringLiteral("\n") +
                    QString::fromUtf8(kSafetyCopy).arg(QDir::toNativeSeparators(result.safetyCopy));
        dialogs::errorWithDetail(text, result.reason, this);
        break;
    }
    case datafile::RestoreOutcome::Done:
        // The success message always names the safety copy's path.
        dialogs::message(QStringLiteral("数据还原成功\n") +
                             QString::fromUtf8(kSafetyCopy).arg(QDir::toNativeSeparators(result.safetyCopy)),
                         this);
        break;
    }
    close();
}
