#pragma once

#include "forms/Base.h"

#include <QVariant>
#include <exception>
#include <functional>

class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class SaveTransaction;
namespace db {
class DataSet;
class DataSource;
} // namespace db

// The window that edits one record at a time: the master-data editors, the delivery
// notes and the receipts. It holds the tool bar with the actions they share (new, edit,
// delete, the four moves, save, cancel, find, print, close), what those actions do to
// the edited data set, their enabling, the permission flags, the close question
// "是否保存当前的修改？", and the text and handling of a failed write.
//
// A derived window, in its constructor: makes its edited data set and its data source
// and names them (SetRecord), adds its own actions, then lays the rest of the tool bar
// out (AddToolButton, ToolBar->addSeparator()) after the shared beginning "new, edit,
// delete | first, prior, next, last |", and puts its controls into WindowLayout under
// the tool bar. Its state-change handler calls EnableRecordActions first.
class RecordWindow : public TfrmBase {
    Q_OBJECT
public:
    // What one record is: a master-data row ("新增", "首条", ...) or a document ("新建",
    // "首张", ...). A document whose start failed is never left open: saved, it would
    // lack what its start gives it (its internal id).
    enum class Kind { Row, Document };

    RecordWindow(Kind kind, QWidget* parent);
    ~RecordWindow() override;

    // Grants every right: sets GrantAllRights and copies it into the flags.
    virtual void InitRights();
    // The close question; true when the window may close.
    bool ConfirmSaveChanges();
    // "\n\r" + the connection's first provider error + " (错误码:" + its native code +
    // ")", or the exception's own text when the connection holds no error (none
    // without an exception): the text after "存盘失败!" or "删除失败!".
    QString GetDBErrorText(const std::exception* e) const;
    QString GetDBErrorText(const std::exception& e) const { return GetDBErrorText(&e); }

    // Handlers; a derived window that extends one calls the base handler first.
    void FormCloseQuery(bool& canClose) override;
    virtual void acNewExecute();
    virtual void acModifyExecute();
    virtual void acDeleteExecute(); // asks first
    virtual void acSaveExecute();   // takes what the boxes still hold, then posts
    virtual void acCancelExecute(); // asks first
    virtual void acFirstExecute();
    virtual void acPriorExecute();
    virtual void acNextExecute();
    virtual void acLastExecute();
    virtual void acFindExecute() {}
    virtual void acPrintExecute() {}
    virtual void acExitExecute();

    QAction* acNew;
    QAction* acModify;
    QAction* acDelete;
    QAction* acSave;
    QAction* acCancel;
    QAction* acFirst;
    QAction* acPrior;
    QAction* acNext;
    QAction* acLast;
    QAction* acFind;
    QAction* acPrint;
    QAction* acExit;

    QToolBar* ToolBar;
    QToolButton* tbtNew;
    QToolButton* tbtModify;
    QToolButton* tbtDelete;
    QToolButton* tbtFirst;
    QToolButton* tbtPrior;
    QToolButton* tbtNext;
    QToolButton* tbtLast;
    QToolButton* tbtSave;
    QToolButton* tbtCancel;
    QToolButton* tbtFind;
    QToolButton* tbtExit;

    bool CanNew = false;
    bool CanModify = false;
    bool CanDelete = false;
    bool CanPrint = false;

protected:
    // "关闭" (acExitExecute).
    bool ExitWindow() override;

    void SetRecord(db::DataSet* record, db::DataSource* source);
    db::DataSet* Record() const { return record_; }
    bool HasRecord() const; // a current record, saved or being entered
    // The current record's value of a column; null when there is no current record.
    QVariant RecordValue(const QString& fieldName) const;

    // Binds an action to a handler run under runGuarded (the application's default
    // error handling).
    void onTriggered(QAction* action, const std::function<void()>& handler);
    // The action's button at the end of the tool bar.
    QToolButton* AddToolButton(QAction* action, const char* name);
    // The shared part of the enabling, in editing E: save and cancel = E; new = CanNew
    // and not E; edit = CanModify, not E and modifiable; delete = CanDelete and
    // deletable; print = CanPrint and printable; find = not E; first and prior = not E
    // and not at the beginning; next and last = not E and not at the end.
    void EnableRecordActions(bool modifiable, bool deletable, bool printable);

    // The caption over a document's header (lblBillCaption): large, bold, underlined
    // and centred; the derived window gives it its text.
    QLabel* CreateBillCaption(QWidget* parent);

    // The box that tells of a failed write, with the reason it takes.
    enum class WriteFailure {
        Save,       // "存盘失败!" + GetDBErrorText
        Delete,     // "删除失败!" + GetDBErrorText
        Operation,  // "操作失败！", a line break, GetDBErrorText without its leading break
        SaveDetail, // "存盘失败！", a line break, the exception's own message
    };
    // A write that failed after the transaction began: reads the reason first (the
    // rollback is a statement of its own and clears the connection's error list), rolls
    // the transaction back and shows the box. Returns the reason, for the abort that
    // follows.
    QString AbandonWrite(SaveTransaction& transaction, const std::exception& e,
                         WriteFailure failure = WriteFailure::Save);

    QVBoxLayout* WindowLayout; // the tool bar, then what the derived window adds

private:
    Kind kind_;
    db::DataSet* record_ = nullptr;
    db::DataSource* source_ = nullptr;
};
