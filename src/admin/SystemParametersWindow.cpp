/*
 * Builds the system parameter window. It has a tab of delivery-note options, each bound to a field
 * of the company row through the row editor, whose Edit, Save and Cancel buttons each run through
 * runGuarded. It also has a button that empties the business tables. The initialisation runs every
 * delete and the counter reset in one transaction, and commits only when the delivery-note counter
 * row was updated. The global frm_XTCS points at the open window and is cleared on close and on
 * destruction, so a later opening builds a new window.
 */
#include "admin/SystemParametersWindow.h"

#include "admin/CompanyRow.h"
#include "clock/Clock.h"
#include "data/MainDataModule.h"
#include "db/Transaction.h"
#include "dbui/FieldLink.h"
#include "forms/Actions.h"
#include "forms/ChildWindow.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Null whenever no window is open; closeEvent and the destructor both reset it.
Tfrm_XTCS* frm_XTCS = nullptr;

namespace {

const char* const kInitQuestion = "初始化将清空所有数据，真的要初始化吗？";
// The business data, emptied in this order; everything else is kept.
const char* const kClearSql[] = {
    "delete from tsellout",  "delete from tselloutsub",          "delete from tProduct",
    "delete from tCustomer", "delete from tproduct_customprice", "delete from tPayCustomer",
};
// The delivery-note counter starts over; the receipt counter (row 16) goes on.
const char* const kResetCounterSql =
    "update tbilltype set finnumber = 0, foutnumber = 0, fdate = :today where fID = 2";
const char* const kNoCounter = "初始化失败！\r\n找不到送货单的单据计数器，数据未作改动。";

} // namespace

// The window is deleted when it closes (WA_DeleteOnClose), so each opening goes through this
// constructor afresh.
Tfrm_XTCS::Tfrm_XTCS(QWidget* parent) : QWidget(parent, Qt::Window), TClosableWindow(this) {
    setObjectName(QStringLiteral("frm_XTCS"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    setFont(ui::designFont(QStringLiteral("宋体"), 12));
    resize(721, 502);
    setAttribute(Qt::WA_DeleteOnClose);
    centreOnOwner(this);

    // The editor is created before the check boxes because they bind to its source, and its button
    // row is added to the layout below the tabs.
    editor = new CompanyRowEditor(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page, QStringLiteral("送货单参数"));

    // Creates a check box on the page and binds it to the named field of the editor's data source.
    auto check = [&](const char* name, const char* caption, const char* field) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), page);
        c->setObjectName(QString::fromLatin1(name));
        db::bind(c, editor->source, QString::fromLatin1(field));
        return c;
    };
    chkftag1 = check("chkftag1", "开启客户记忆功能", "ftag1");
    chkftag2 = check("chkftag2", "开启产品记忆功能", "ftag2");
    chkftag3 = check("chkftag3", "开启单价从基础资料中提取功能", "ftag3");
    chkftag4 = check("chkftag4", "开启客户单价记忆功能,提取客户单价", "ftag4");
    chkftag5 = check("chkftag5", "开启已打印单据删除功能", "ftag5");
    chkftag6 = check("chkftag6", "开启新单自动增加", "ftag6");
    edtfrows = new QLineEdit(page);
    edtfrows->setObjectName(QStringLiteral("edtfrows"));
    // Only whole numbers from 0 to 999 can be typed.
    edtfrows->setValidator(new QIntValidator(0, 999, edtfrows));
    edtfrows->setMaximumWidth(60);
    db::bind(edtfrows, editor->source, QStringLiteral("frows"));
    auto* rowsLabel = new QLabel(QStringLiteral("行空白行"), page);
    rowsLabel->setBuddy(edtfrows);
    chkfsjxs = check("chkfsjxs", "开启按实际行数打印", "fsjxs");

    // Rows 0 to 4 hold the first five options across three columns. Row 5 reads as one line: the
    // new-note option, the blank-row count, then its label. Row 6 holds the actual-row printing
    // option. Column 3 and the row after the last take the spare space, which keeps everything in
    // the top-left corner.
    auto* options = new QGridLayout(page);
    int r = 0;
    for (QCheckBox* c : {chkftag1, chkftag2, chkftag3, chkftag4, chkftag5})
        options->addWidget(c, r++, 0, 1, 3);
    options->addWidget(chkftag6, r, 0);
    options->addWidget(edtfrows, r, 1);
    options->addWidget(rowsLabel, r++, 2);
    options->addWidget(chkfsjxs, r++, 0, 1, 3);
    options->setColumnStretch(3, 1);
    options->setRowStretch(r, 1);

    auto* note =
        new QLabel(QStringLiteral("注意：系统初始化只适合刚开始使用系统，清空所有数据重新开始。"), this);
    btnInit = new QPushButton(QStringLiteral("系统初始化"), this);
    btnInit->setObjectName(QStringLiteral("btnInit"));
    btnInit->setAutoDefault(false);
    auto* init = new QHBoxLayout;
    init->addWidget(note, 1);
    init->addWidget(btnInit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(editor->buttons);
    layout->addLayout(init);

    // Edit, Save and Cancel each reach the editor only through runGuarded, with this window passed
    // along.
    connect(editor->btnEdit, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { editor->Edit(); }); });
    connect(editor->btnSave, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { editor->Save(); }); });
    connect(editor->btnCancel, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { editor->Cancel(); }); });
    connect(btnInit, &QPushButton::clicked, this, &Tfrm_XTCS::btnInitClick);
}

// Clears the global only if it still points here, so an entry for a newer window survives.
Tfrm_XTCS::~Tfrm_XTCS() {
    if (frm_XTCS == this) frm_XTCS = nullptr;
}

void Tfrm_XTCS::closeEvent(QCloseEvent* e) {
    // Hidden and forgotten: the next opening creates a new window.
    if (frm_XTCS == this) frm_XTCS = nullptr;
    QWidget::closeEvent(e);
}

// Asks first, and a No changes nothing. Then, in one transaction, it empties each table of
// kClearSql in turn and resets the delivery-note counter with today's date. The success message
// appears only after the commit.
void Tfrm_XTCS::btnInitClick() {
    if (!dialogs::question(QString::fromUtf8(kInitQuestion), QStringLiteral("询问"), this)) return;
    db::Connection& c = *DM->ADOCon;
    try {
        db::Transaction t(c);
        for (const char* sql : kClearSql)
            c.execute(QString::fromUtf8(sql));
        // execute returns the number of rows changed, so 0 means no tbilltype row with fID 2
        // exists.
        if (c.execute(QString::fromUtf8(kResetCounterSql), {{QStringLiteral("today"), sysclock::today()}}) ==
            0) {
            // Without its counter the next note could not be numbered: nothing is emptied.
            t.rollback();
            dialogs::error(QString::fromUtf8(kNoCounter), this);
            return;
        }
        t.commit();
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
        return;
    }
    dialogs::message(QStringLiteral("初始化成功!"), this);
}
