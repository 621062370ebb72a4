/*
 * Login dialog: the operator picks or types a code from the TUSER list, sees the matching name,
 * and enters a password that is checked against the stored hash. A match sets the current
 * operator's name, code and price flag, writes a login entry and applies rights on the main frame.
 * A mismatch is reported and the dialog closes rejected. Cancel or Escape ends the program.
 * UserLanding and UserExitDate add the login and exit entries to the log data set.
 */
#include "admin/LoginDialog.h"

#include "admin/Artwork.h"
#include "clock/Clock.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "forms/MainFrame.h"
#include "grid/DBGrid.h"
#include "security/Password.h"
#include "ui/Dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Feeds the account combo; RzEdit2CloseUp indexes into QCZY by the combo's row position.
const char* const kOperatorsSql = "SELECT * FROM TUSER ORDER BY FCODE";
// An operator with a nonzero flag is preselected when the dialog shows; if there are several, the
// first row read wins.
const char* const kFlaggedOperatorSql = "select * from tuser where fflag<>0";
// Passwords are stored as salted hashes: the row is found by its code alone and the
// typed password is checked against the hash.
const char* const kOperatorByCodeSql = "select * from tuser where rtrim(fcode) = :code COLLATE NOCASE";

// Appends one row stamped with the current time and the trimmed operator name and code. On any
// failure the half-filled row is cancelled before the error is rethrown, so the shared log set is
// not left appending.
void appendLogEntry(const QString& upName, const QString& objName) {
    db::DataSet* log = DM->LogData;
    if (!log->isActive()) log->open();
    try {
        log->append();
        log->fieldByName(QStringLiteral("Log_Date"))->setValue(sysclock::now());
        log->fieldByName(QStringLiteral("User_name"))->setValue(CurrentOperatorName.trimmed());
        log->fieldByName(QStringLiteral("User_id"))->setValue(CurrentOperatorCode.trimmed());
        log->fieldByName(QStringLiteral("up_name"))->setValue(upName);
        log->fieldByName(QStringLiteral("obj_name"))->setValue(objName);
        log->post();
    } catch (...) {
        if (log->isEditing()) log->cancel();
        throw;
    }
}

QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

} // namespace

void UserLanding() {
    try {
        // Without a data module no entry is written and nothing is reported.
        if (DM) appendLogEntry(QStringLiteral("登录系统"), QStringLiteral("登录"));
    } catch (const std::exception&) {
        // A login goes on without its log entry.
    }
}

void UserExitDate() {
    try {
        // A missing data module counts as a failed write, so the operator still sees the notice.
        if (!DM) throw db::Error(QStringLiteral("no data module"));
        appendLogEntry(QStringLiteral("退出系统"), QStringLiteral("退出"));
    } catch (const std::exception&) {
        dialogs::information(QStringLiteral("您没有正常退出系统，下次注意！"), QStringLiteral("提示"));
    }
}

TEnter_F::TEnter_F(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Enter_F"));
    setWindowTitle(QString::fromUtf8(AppTitle) + QStringLiteral("[用户登录]"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(420, 270);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Set after setFixedSize, so the picture covers the whole dialog; lowered so that the white
    // labels and the boxes draw over it.
    Image1->setGeometry(rect());
    Image1->setPixmap(programPicture(size(), QString()));
    Image1->lower();

    // Both sets run on DM's main connection, or on none when DM is absent.
    QCZY = new db::DataSet(DM ? DM->ADOCon : nullptr, this);
    QCZY->setObjectName(QStringLiteral("QCZY"));
    QCZY->setSql(QString::fromUtf8(kOperatorsSql));
    QCZY->setReadOnly(true);
    Q1 = new db::DataSet(DM ? DM->ADOCon : nullptr, this);
    Q1->setObjectName(QStringLiteral("Q1"));
    Q1->setReadOnly(true);

    RzEdit2 = new grid::LookupCombo(QCZY, QStringLiteral("fCode"),
                                    {{QStringLiteral("fCode"), QStringLiteral("fCode"), 10},
                                     {QStringLiteral("fName"), QStringLiteral("fName"), 10}},
                                    this);
    RzEdit2->setObjectName(QStringLiteral("RzEdit2"));
    RzEdit3 = new QLineEdit(this);
    RzEdit3->setObjectName(QStringLiteral("RzEdit3"));
    RzEdit3->setReadOnly(true);
    // The name box only mirrors the chosen code and is kept out of the Tab order.
    RzEdit3->setFocusPolicy(Qt::ClickFocus);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setEchoMode(QLineEdit::Password);
    RzEdit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // Also out of the Tab order: the password box is reached by a click or by RzEdit2CloseUp
    // moving focus there.
    RzEdit1->setFocusPolicy(Qt::ClickFocus);
    RzBitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    // Enter presses the focused button, and "确定" from the two boxes.
    RzBitBtn1->setDefault(true);

    auto* account = whiteLabel(QStringLiteral("帐户："), this);
    account->setBuddy(RzEdit2);
    auto* password = whiteLabel(QStringLiteral("密码："), this);
    password->setBuddy(RzEdit1);

    auto* grid = new QGridLayout;
    grid->addWidget(account, 0, 0);
    grid->addWidget(RzEdit2, 0, 1);
    grid->addWidget(RzEdit3, 0, 2);
    grid->addWidget(password, 1, 0);
    grid->addWidget(RzEdit1, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 12);
    layout->addWidget(whiteLabel(QStringLiteral("请输入操作员及密码进入系统. 初始密码为空."), this));
    layout->addWidget(whiteLabel(QStringLiteral("如何问题请联系我们或访问我们的网站."), this));
    layout->addStretch(1);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);
    layout->addWidget(whiteLabel(QStringLiteral("下载后首次使用，直接按确定进入系统。"), this));

    connect(RzEdit2, &grid::LookupCombo::closedUp, this, &TEnter_F::RzEdit2CloseUp);
    connect(RzEdit2, &QComboBox::editTextChanged, this, &TEnter_F::ShowOperatorName);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TEnter_F::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TEnter_F::RzBitBtn2Click);
}

void TEnter_F::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only shows that the program asks for reset the boxes; a show caused by the window system,
    // such as a restore, keeps what was typed.
    if (!e->spontaneous()) FormShow();
}

void TEnter_F::FormShow() {
    try {
        // The operator list is opened once and kept; later shows only clear the selection.
        if (!QCZY->isActive()) QCZY->open();
        RzEdit2->setCurrentIndex(-1);
        RzEdit2->setEditText(QString());
        RzEdit3->clear();
        Q1->close();
        Q1->setSql(QString::fromUtf8(kFlaggedOperatorSql));
        Q1->open();
        if (!Q1->isEmpty()) {
            RzEdit2->setEditText(Q1->fieldByName(QStringLiteral("fcode"))->asString());
            RzEdit3->setText(Q1->fieldByName(QStringLiteral("fname"))->asString());
        }
        // Q1 is left closed on both paths, so the login query starts from a closed set.
        Q1->close();
    } catch (const db::Error& e) {
        Q1->close();
        dialogs::error(e.message(), this);
    }
    // Runs after a database error as well, so typing can still start.
    RzEdit2->setFocus();
}

void TEnter_F::RzEdit2CloseUp() {
    // A cleared choice clears the name and leaves focus where it was.
    if (RzEdit2->currentText().trimmed().isEmpty()) {
        RzEdit3->clear();
        return;
    }
    const int row = RzEdit2->currentIndex();
    // The combo's index is used as a row of QCZY. With no selection or an out-of-range index the
    // name stays as it was, and focus moves on regardless.
    if (row >= 0 && row < QCZY->recordCount())
        RzEdit3->setText(QCZY->valueAt(row, QStringLiteral("FNAME")).toString());
    RzEdit1->setFocus();
}

void TEnter_F::ShowOperatorName() {
    // Runs on every text change. The match is exact and case-sensitive on trimmed codes, and an
    // empty or unknown code clears the name.
    const QString code = RzEdit2->currentText().trimmed();
    QString name;
    for (int row = 0; code.size() && QCZY->isActive() && row < QCZY->recordCount(); ++row)
        if (QCZY->valueAt(row, QStringLiteral("FCODE")).toString().trimmed() == code) {
            name = QCZY->valueAt(row, QStringLiteral("FNAME")).toString();
            break;
        }
    RzEdit3->setText(name);
}

void TEnter_F::RzBitBtn1Click() {
    const QString code = RzEdit2->currentText().trimmed();
    const QString password = RzEdit1->text().trimmed();
    bool found = false;
    try {
        Q1->close();
        // The code matches ignoring case and the column's trailing blanks, so several rows can
        // come back; the first whose stored hash accepts the typed password wins.
        Q1->setSql(QString::fromUtf8(kOperatorByCodeSql));
        Q1->setParam(QStringLiteral("code"), code);
        Q1->open();
        for (; !Q1->eof(); Q1->next()) {
            if (security::verifyPassword(Q1->fieldByName(QStringLiteral("fpwd"))->asString(), password)) {
                found = true;
                break;
            }
        }
        // Read before Q1 closes, while the set still stands on the matched row. PriceRightFlag is
        // "A" when fLOCK is true and empty otherwise.
        if (found) {
            CurrentOperatorName = Q1->fieldByName(QStringLiteral("fname"))->asString();
            CurrentOperatorCode = Q1->fieldByName(QStringLiteral("fcode"))->asString();
            PriceRightFlag =
                Q1->fieldByName(QStringLiteral("fLOCK"))->asBoolean() ? QStringLiteral("A") : QString();
        }
        Q1->close();
    } catch (const db::Error& e) {
        Q1->close();
        dialogs::error(e.message(), this);
        return;
    } catch (const std::exception& e) {
        Q1->close();
        dialogs::error(QString::fromUtf8(e.what()), this);
        return;
    }
    if (found) {
        accepted_ = true;
        // UserLanding swallows its own errors, so a failed log entry does not stop the login.
        UserLanding();
        if (TMainFrame* frame = mainFrame()) frame->ApplyOperatorRights();
    } else {
        accepted_ = false;
        dialogs::information(QStringLiteral("密码错误！"), QStringLiteral("信息窗口"), this);
    }
    // Closes after a wrong password too; closeEvent turns a false accepted_ into Rejected.
    close();
}

void TEnter_F::RzBitBtn2Click() {
    // Ends the program at once: no exit question, no exit entry.
    cancelled_ = true;
    endProgram();
    // Calls the base done directly, so this class's done and its FormCloseQuery are bypassed.
    QDialog::done(QDialog::Rejected);
}

void TEnter_F::reject() {
    // Escape therefore ends the program just as "取消" does.
    RzBitBtn2Click();
}

void TEnter_F::done(int result) {
    // FormCloseQuery may veto; the dialog then stays open.
    if (!FormCloseQuery()) return;
    QDialog::done(result);
}

void TEnter_F::closeEvent(QCloseEvent* e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    e->accept();
    // The result comes from accepted_, so a close while accepted_ is false rejects.
    QDialog::done(accepted_ ? QDialog::Accepted : QDialog::Rejected);
}
