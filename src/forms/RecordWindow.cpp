/*
 * Builds the window shared by the record editors: twelve actions, each bound to a virtual handler,
 * with Kind choosing captions and hints. Only the first seven get buttons here, in two groups each
 * followed by a separator. The handlers, HasRecord, EnableRecordActions and GetDBErrorText all go
 * through record_, so SetRecord must come before any of them runs. AbandonWrite reads the error
 * text before rolling back, and the destructor empties every handler the derived windows put on
 * the data set and its source.
 */
#include "forms/RecordWindow.h"

#include "data/Globals.h"
#include "data/SaveTransaction.h"
#include "db/DataSet.h"
#include "dbui/DataSource.h"
#include "dbui/FieldLink.h"
#include "forms/Actions.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

RecordWindow::RecordWindow(Kind kind, QWidget* parent) : TfrmBase(parent), kind_(kind) {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->setMovable(false);

    // Row gives "新增", "首条" and so on without hints on new and delete; Document gives "新建", "首张"
    // and so on, with the hints "新建单据" and "删除单据".
    const bool row = kind == Kind::Row;
    using K = QKeySequence;
    acNew = makeAction(this, "acNew", row ? QStringLiteral("新增") : QStringLiteral("新建"),
                       K(Qt::CTRL | Qt::Key_Insert), QStyle::SP_FileIcon,
                       row ? QString() : QStringLiteral("新建单据"));
    acModify = makeAction(this, "acModify", QStringLiteral("编辑"), K(Qt::CTRL | Qt::Key_E),
                          QStyle::SP_FileDialogDetailedView);
    acDelete = makeAction(this, "acDelete", QStringLiteral("删除"), K(Qt::CTRL | Qt::Key_Delete),
                          QStyle::SP_TrashIcon, row ? QString() : QStringLiteral("删除单据"));
    acFirst = makeAction(this, "acFirst", row ? QStringLiteral("首条") : QStringLiteral("首张"),
                         K(Qt::Key_F2), QStyle::SP_MediaSkipBackward);
    acPrior = makeAction(this, "acPrior", row ? QStringLiteral("上条") : QStringLiteral("上张"),
                         K(Qt::Key_F3), QStyle::SP_MediaSeekBackward);
    acNext = makeAction(this, "acNext", row ? QStringLiteral("下条") : QStringLiteral("下张"), K(Qt::Key_F4),
                        QStyle::SP_MediaSeekForward);
    acLast = makeAction(this, "acLast", row ? QStringLiteral("末条") : QStringLiteral("末张"), K(Qt::Key_F5),
                        QStyle::SP_MediaSkipForward);
    acSave = makeAction(this, "acSave", QStringLiteral("保存"), K(Qt::CTRL | Qt::Key_S),
                        QStyle::SP_DialogSaveButton);
    acCancel = makeAction(this, "acCancel", QStringLiteral("取消"), K(Qt::CTRL | Qt::Key_Backspace),
                          QStyle::SP_DialogCancelButton);
    acPrint =
        makeAction(this, "acPrint", QStringLiteral("打印"), K(Qt::CTRL | Qt::Key_P), QStyle::SP_ComputerIcon);
    acFind = makeAction(this, "acFind", QStringLiteral("查找"), K(Qt::CTRL | Qt::Key_F),
                        QStyle::SP_FileDialogContentsView);
    acExit = makeAction(this, "acExit", QStringLiteral("关闭"), K(Qt::CTRL | Qt::Key_Q),
                        QStyle::SP_DialogCloseButton);

    onTriggered(acNew, [this] { acNewExecute(); });
    onTriggered(acModify, [this] { acModifyExecute(); });
    onTriggered(acDelete, [this] { acDeleteExecute(); });
    onTriggered(acFirst, [this] { acFirstExecute(); });
    onTriggered(acPrior, [this] { acPriorExecute(); });
    onTriggered(acNext, [this] { acNextExecute(); });
    onTriggered(acLast, [this] { acLastExecute(); });
    onTriggered(acSave, [this] { acSaveExecute(); });
    onTriggered(acCancel, [this] { acCancelExecute(); });
    onTriggered(acPrint, [this] { acPrintExecute(); });
    onTriggered(acFind, [this] { acFindExecute(); });
    onTriggered(acExit, [this] { acExitExecute(); });

    tbtNew = AddToolButton(acNew, "tbtNew");
    tbtModify = AddToolButton(acModify, "tbtModify");
    tbtDelete = AddToolButton(acDelete, "tbtDelete");
    ToolBar->addSeparator();
    tbtFirst = AddToolButton(acFirst, "tbtFirst");
    tbtPrior = AddToolButton(acPrior, "tbtPrior");
    tbtNext = AddToolButton(acNext, "tbtNext");
    tbtLast = AddToolButton(acLast, "tbtLast");
    ToolBar->addSeparator();
    // The derived window places these among its own.
    tbtSave = tbtCancel = tbtFind = tbtExit = nullptr;

    WindowLayout = new QVBoxLayout(this);
    WindowLayout->setContentsMargins(0, 0, 0, 0);
    WindowLayout->setSpacing(0);
    WindowLayout->addWidget(ToolBar);
}

RecordWindow::~RecordWindow() {
    // The handlers belong to the derived windows, which are gone already; the data
    // set and its source go only with the QObject part of this window.
    if (record_) {
        using Handler = std::function<void(db::DataSet&)> db::DataSet::*;
        // Each entry is a pointer to a std::function member of DataSet; assigning nullptr through
        // it empties that handler, so the data set calls nothing left behind by a derived window.
        for (Handler h : {&db::DataSet::beforeOpen, &db::DataSet::afterOpen, &db::DataSet::beforeClose,
                          &db::DataSet::afterClose, &db::DataSet::beforeInsert, &db::DataSet::afterInsert,
                          &db::DataSet::onNewRecord, &db::DataSet::beforeEdit, &db::DataSet::afterEdit,
                          &db::DataSet::beforePost, &db::DataSet::afterPost, &db::DataSet::beforeCancel,
                          &db::DataSet::afterCancel, &db::DataSet::beforeDelete, &db::DataSet::afterDelete,
                          &db::DataSet::beforeScroll, &db::DataSet::afterScroll})
            record_->*h = nullptr;
        // The two error handlers are emptied as well, outside the loop.
        record_->onPostError = nullptr;
        record_->onDeleteError = nullptr;
    }
    if (source_) {
        source_->onStateChange = nullptr;
        source_->onDataChange = nullptr;
    }
}

// Only stores the two pointers; nothing is opened or connected here.
void RecordWindow::SetRecord(db::DataSet* record, db::DataSource* source) {
    record_ = record;
    source_ = source;
}

bool RecordWindow::HasRecord() const {
    // A closed data set, or an open one with no rows, gives false.
    return record_->isActive() && !record_->isEmpty();
}

QVariant RecordWindow::RecordValue(const QString& fieldName) const {
    // An empty QVariant also comes back for a column name the data set does not have.
    if (!HasRecord()) return {};
    const db::Field* f = record_->findField(fieldName);
    return f ? f->value() : QVariant();
}

void RecordWindow::onTriggered(QAction* action, const std::function<void()>& handler) {
    ::onTriggered(this, action, handler);
}

QToolButton* RecordWindow::AddToolButton(QAction* action, const char* name) {
    return addToolButton(ToolBar, action, name);
}

// Every flag ends true; a derived window that restricts rights overrides this.
void RecordWindow::InitRights() {
    GrantAllRights = true;
    CanNew = GrantAllRights;
    CanModify = GrantAllRights;
    CanDelete = GrantAllRights;
    CanPrint = GrantAllRights;
}

void RecordWindow::EnableRecordActions(bool modifiable, bool deletable, bool printable) {
    const bool editing = record_->isEditing();
    acSave->setEnabled(editing);
    acNew->setEnabled(CanNew && !editing);
    acModify->setEnabled(CanModify && !editing && modifiable);
    acCancel->setEnabled(editing);
    acDelete->setEnabled(CanDelete && deletable);
    acPrint->setEnabled(CanPrint && printable);
    acFind->setEnabled(!editing);
    // Example, not editing on the first of several rows: bof is true, so first and prior are off
    // and next and last are on; on a single row both bof and eof can hold, turning all four off.
    acFirst->setEnabled(!editing && !record_->bof());
    acLast->setEnabled(!editing && !record_->eof());
    // Prior follows First and Next follows Last, so each pair always switches together.
    acPrior->setEnabled(acFirst->isEnabled());
    acNext->setEnabled(acLast->isEnabled());
}

QString RecordWindow::GetDBErrorText(const std::exception* e) const {
    const db::Connection* c = record_->connection();
    // With no exception, an empty error list gives an empty text; otherwise dbErrorText gets a
    // default-constructed std::exception and the connection's errors.
    if (e) return dbErrorText(c, *e);
    return c->errors().isEmpty() ? QString() : dbErrorText(c, std::exception());
}

QLabel* RecordWindow::CreateBillCaption(QWidget* parent) {
    auto* caption = new QLabel(parent);
    caption->setObjectName(QStringLiteral("lblBillCaption"));
    QFont font = caption->font();
    // A pixel size, not a point size, so the caption's height does not follow the screen's
    // resolution.
    font.setPixelSize(24);
    font.setBold(true);
    font.setUnderline(true);
    caption->setFont(font);
    caption->setAlignment(Qt::AlignCenter);
    return caption;
}

QString RecordWindow::AbandonWrite(SaveTransaction& transaction, const std::exception& e,
                                   WriteFailure failure) {
    const QString reason = failure == WriteFailure::SaveDetail ? messageOf(e) : GetDBErrorText(e);
    // The rollback comes second because it clears the connection's error list that GetDBErrorText
    // reads.
    transaction.rollback();
    switch (failure) {
    case WriteFailure::Save:
        dialogs::error(QStringLiteral("存盘失败!") + reason, this);
        break;
    case WriteFailure::Delete:
        dialogs::error(QStringLiteral("删除失败!") + reason, this);
        break;
    case WriteFailure::Operation:
        dialogs::errorWithDetail(QStringLiteral("操作失败！"), reason.trimmed(), this);
        break;
    case WriteFailure::SaveDetail:
        dialogs::errorWithDetail(QStringLiteral("存盘失败！"), reason, this);
        break;
    }
    // The returned reason is untrimmed even for Operation, whose box showed it trimmed.
    return reason;
}

void RecordWindow::acNewExecute() {
    try {
        record_->append();
    } catch (...) {
        // Only a document is cancelled, and only when the failure left it in Insert; a row keeps
        // its state. The exception is rethrown unchanged either way.
        if (kind_ == Kind::Document && record_->state() == db::DataSetState::Insert) record_->cancel();
        throw;
    }
}

void RecordWindow::acModifyExecute() {
    // A master-data editor opens a closed query, and an empty one gets a new row.
    if (kind_ == Kind::Row) {
        // A closed query is opened first for a master-data row; a document with no current record
        // is left as it is.
        if (!record_->isActive()) record_->open();
        record_->edit();
    } else if (HasRecord()) {
        record_->edit();
    }
}

void RecordWindow::acDeleteExecute() {
    // With no current record there is no question and nothing is deleted.
    if (!HasRecord()) return;
    if (dialogs::warningOkCancel(kind_ == Kind::Row ? QStringLiteral("您确定要删除当前记录吗?")
                                                    : QStringLiteral("您确定要删除当前单据吗?"),
                                 this))
        record_->deleteRecord();
}

void RecordWindow::acSaveExecute() {
    // The tool buttons take no focus: a value still being typed is written first. A
    // refused value has been reported; the record stays in editing.
    if (!db::FieldLink::commitAll(this)) throw db::Abort();
    // A save outside editing only commits the boxes and posts nothing.
    if (record_->isEditing()) record_->post();
}

void RecordWindow::acCancelExecute() {
    // Only OK cancels; the edits stay otherwise.
    if (dialogs::warningOkCancel(QStringLiteral("您确定要取消修改吗?"), this)) record_->cancel();
}

void RecordWindow::acFirstExecute() {
    // The moves call the data set directly; EnableRecordActions is what keeps them off while
    // editing or at an end.
    record_->first();
}

void RecordWindow::acPriorExecute() {
    record_->prior();
}

void RecordWindow::acNextExecute() {
    record_->next();
}

void RecordWindow::acLastExecute() {
    record_->last();
}

void RecordWindow::acExitExecute() {
    close();
}

bool RecordWindow::ExitWindow() {
    // As in the list window, isHidden tells whether closeEvent let the window go.
    acExitExecute();
    return isHidden();
}

void RecordWindow::FormCloseQuery(bool& canClose) {
    // canClose then takes the save question's answer, whatever the base handler left in it.
    TfrmBase::FormCloseQuery(canClose);
    canClose = ConfirmSaveChanges();
}

bool RecordWindow::ConfirmSaveChanges() {
    // Hands the edited data set to askSaveChanges, whose answer decides whether the window may
    // close.
    return askSaveChanges(this, record_);
}
