#pragma once

#include "db/DataSet.h"
#include "dbui/DataSource.h"
#include "forms/Base.h"
#include "masterdata/FormKit.h"

#include <QDialog>
#include <QVariantMap>
#include <exception>
#include <functional>

class QAction;
class QLineEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TwwLookupDlg;
namespace grid {
class DBGrid;
}

// The record editor: one edited query QBaseInfo with the actions new, modify, delete,
// save, cancel, navigate, find and close, the permission flags and the uniqueness
// check. A concrete editor, in its constructor:
//   1. gives QBaseInfo and QIsUnique their SQL, its fields their titles and
//      onValidate handlers, and wwLookupDlg its columns;
//   2. puts its controls into clientLayout (bound to dsBaseInfo);
//   3. calls FormCreate() last.
// It replaces or extends the handlers below by overriding them; an extension calls the
// base handler first. QBaseInfo's own event members belong to the framework (its
// afterEdit keeps the stored row for IsUnique, afterCancel clears typed text from the
// bound controls): editors override the handlers.
class TfrmInfoBase : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmInfoBase(QWidget* parent = nullptr);

    // Grants every right: sets GrantAllRights and copies it into the flags.
    virtual void InitRights();
    // The close question; true when the window may close.
    bool ConfirmSaveChanges();
    // True when QIsUnique, run with the parameter set to the value, finds no row but
    // the row being edited: a row whose first column equals the edited row's stored
    // value of that column is the row itself (retyping its own code is no duplicate).
    bool IsUnique(const QString& paramName, const QString& value);
    // "\n\r" + the client connection's first provider error + " (错误码:" + its native
    // code + ")", or the exception's own text when the connection holds no error.
    QString GetDBErrorText(const std::exception* e) const;

    // Handlers
    virtual void FormCreate();
    void FormCloseQuery(bool& canClose) override;
    virtual void dsBaseInfoStateChange();
    virtual void dsBaseInfoDataChange();
    virtual void acNewExecute();
    virtual void acModifyExecute();
    virtual void acDeleteExecute();
    virtual void acSaveExecute();
    virtual void acCancelExecute();
    virtual void acFirstExecute();
    virtual void acPriorExecute();
    virtual void acNextExecute();
    virtual void acLastExecute();
    virtual void acFindExecute();
    virtual void acFilterExecute() {}
    virtual void acExitExecute();
    virtual void QBaseInfoBeforePost() {}
    virtual void QBaseInfoAfterPost() {} // also after a delete
    virtual void QBaseInfoBeforeDelete() {}
    virtual void QBaseInfoAfterInsert() {}
    virtual void QBaseInfoPostError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);
    virtual void QBaseInfoDeleteError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);

    // Actions of ALToolbar and their tool buttons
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
    QAction* acFilter;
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
    QToolButton* tbtFilter;
    QToolButton* tbtExit;

    db::DataSet* QBaseInfo;
    db::DataSource* dsBaseInfo; // automatic editing off: only the actions start editing
    db::DataSet* QIsUnique;
    TwwLookupDlg* wwLookupDlg;

    QString BaseSelect; // the editor's own base SELECT, to which it appends its filters
    bool CanNew = false;
    bool CanModify = false;
    bool CanDelete = false;
    bool CanPrint = false;

protected:
    // A required field of the before-post handler: when the field's text is empty,
    // shows the message in a plain box and stops the post silently.
    void RequireField(const QString& fieldName, const QString& message);
    // Binds an action to a handler run under runGuarded.
    void onTriggered(QAction* action, const std::function<void()>& handler);
    // The area below the tool bar that the editor fills.
    QVBoxLayout* clientLayout;

private:
    // Writes what the bound controls hold but have not written yet; runs before
    // every post.
    void UpdateRecord();
    QVariantMap storedRow_; // the edited row's values when editing began
};

// The find dialog of an editor: lists its data set's rows in the given columns; the
// row chosen becomes the data set's current row (Cancel returns to the row before).
// Typing in the search box moves to the first row whose first column begins with it.
class TwwLookupDlg : public QDialog {
    Q_OBJECT
public:
    explicit TwwLookupDlg(QWidget* owner);

    struct Column {
        QString field;
        int chars;
        QString title;
    };
    void setDataSet(db::DataSet* ds);
    void setColumns(const QList<Column>& columns);

    // Shows the dialog modally; true when a row was chosen.
    bool Execute();

    QLineEdit* edtSearch;
    grid::DBGrid* grid;

private:
    db::DataSet* ds_ = nullptr;
    QList<Column> columns_;
};
