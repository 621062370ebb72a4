/*
 * Password dialog. Each show() names the current operator and empties the three boxes. "修改" runs
 * btnChangeClick through runGuarded, which requires the new and confirm boxes to agree. It then
 * finds the operator's rows by code, verifies the old password against each stored hash, and
 * writes the hash of the new password into the row that matched.
 */
#include "admin/ChangePasswordDialog.h"

#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "forms/Actions.h"
#include "security/Password.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tfrm_mmsg* frm_mmsg = nullptr;

namespace {

// Passwords are stored as salted hashes: the rows of the code are read and the old
// password is checked against each hash.
const char* const kOperatorSql = "select fid, fPWD from tuser where rtrim(fCode) = :code COLLATE NOCASE";
// Keyed by the fid of the row whose hash matched, so only that row changes even when several rows
// share one code.
const char* const kSetPasswordSql = "update tuser set fPWD = :pwd where fid = :fid";

QLineEdit* passwordBox(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    // Character 42 is '*', used as the mask.
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return e;
}

} // namespace

Tfrm_mmsg::Tfrm_mmsg(QWidget* parent) : QDialog(parent), TClosableWindow(this) {
    setObjectName(QStringLiteral("frm_mmsg"));
    setWindowTitle(QStringLiteral("密码修改"));
    resize(320, 200);
    lblOperator = new QLabel(this);
    lblOperator->setObjectName(QStringLiteral("lblOperator"));
    edtOld = passwordBox("edtOld", this);
    edtNew = passwordBox("edtNew", this);
    edtConfirm = passwordBox("edtConfirm", this);
    btnChange = new QPushButton(QStringLiteral("修改"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->setDefault(true);
    btnLeave = new QPushButton(QStringLiteral("离开"), this);
    btnLeave->setObjectName(QStringLiteral("btnLeave"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("当前操作员:"), lblOperator);
    fields->addRow(QStringLiteral("原密码:"), edtOld);
    fields->addRow(QStringLiteral("新密码:"), edtNew);
    fields->addRow(QStringLiteral("确认新密码:"), edtConfirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnLeave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(btnChange, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { btnChangeClick(); }); });
    connect(btnLeave, &QPushButton::clicked, this, &QWidget::close);
}

void Tfrm_mmsg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only programmatic shows reset the boxes; a window-system show keeps what was typed.
    if (!e->spontaneous()) FormShow();
}

void Tfrm_mmsg::FormShow() {
    lblOperator->setText(CurrentOperatorName.trimmed());
    // Passwords typed at an earlier showing are not kept.
    for (QLineEdit* e : {edtOld, edtNew, edtConfirm})
        e->clear();
    edtOld->setFocus();
}

void Tfrm_mmsg::btnChangeClick() {
    const QString typed = edtNew->text().trimmed();
    // Both boxes are trimmed, so "abc " and "abc" agree, and the trimmed text is what gets hashed.
    // Two empty boxes also agree.
    if (typed != edtConfirm->text().trimmed()) {
        dialogs::message(QStringLiteral("新密码两次不一致!"), this);
        return;
    }
    db::Connection& c = *DM->ADOCon;
    const db::ResultSet rows =
        c.select(QString::fromUtf8(kOperatorSql), {{QStringLiteral("code"), CurrentOperatorCode.trimmed()}});
    // Stays null unless a row verifies; the first matching row wins.
    QVariant fid;
    for (const QVariantList& row : rows.rows)
        if (security::verifyPassword(row.value(1).toString(), edtOld->text().trimmed())) {
            fid = row.value(0);
            break;
        }
    // An unknown code, which yields no rows, and a wrong password give the same message.
    if (fid.isNull()) {
        dialogs::message(QStringLiteral("原密码不对!"), this);
        return;
    }
    c.execute(QString::fromUtf8(kSetPasswordSql),
              {{QStringLiteral("pwd"), security::hashPassword(typed)}, {QStringLiteral("fid"), fid}});
    dialogs::message(QStringLiteral("新密码修改成功!"), this);
}
