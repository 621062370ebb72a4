#pragma once

#include "data/SaveTransaction.h"
#include "db/DataSet.h"
#include "dbui/DataSource.h"
#include "forms/Base.h"

#include <functional>

class QAction;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

// The base window of money documents that are one table row each: the document query
// QMaster, the tool bar of document actions and their enabling, audit, the header
// panel with number, maker, date and audit data, the internal id and number drawn from
// the counters of BillType, a transaction around every save and delete, and the error
// boxes. A save or delete that finds a transaction of another window open joins it and
// leaves ending it to that window.
//
// A concrete window, in its constructor: sets BillType, gives QMaster its SQL, puts its
// own header controls into HeaderLayout, then calls FormCreate(). It replaces or
// extends the handlers below by overriding them; an extension calls the base handler
// (a before-post handler checks its own fields first, then calls the base one).
class TfrmPaymentBase : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPaymentBase(QWidget* parent = nullptr);
    ~TfrmPaymentBase() override;

    // Grants every right: sets GrantAllRights and copies it into the five flags.
    virtual void InitRights();
    // The close question; true when the window may close.
    bool ConfirmSaveChanges();
    QString GetDBErrorText(const std::exception& e) const;

    // Handlers
    virtual void FormCreate();
    void FormCloseQuery(bool& canClose) override;
    virtual void dsMasterStateChange();
    virtual void dsMasterDataChange(db::Field* field);
    virtual void QMasterAfterInsert();
    virtual void QMasterBeforePost();
    virtual void QMasterAfterPost(); // also after a delete
    virtual void QMasterBeforeDelete();
    virtual void QMasterPostError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);
    virtual void QMasterDeleteError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);

    virtual void acNewExecute();
    virtual void acModifyExecute();
    virtual void acDeleteExecute();
    virtual void acSaveExecute();
    virtual void acCancelExecute();
    virtual void acFirstExecute();
    virtual void acPriorExecute();
    virtual void acNextExecute();
    virtual void acLastExecute();
    virtual void acConfirmExecute();
    virtual void acExitExecute();
    // No behaviour here; the document window gives them theirs.
    virtual void acFindExecute() {}
    virtual void acPrintExecute() {}

    int BillType = 0; // the tbilltype row that numbers this window's documents
    bool CanNew = false;
    bool CanModify = false;
    bool CanDelete = false;
    bool CanPrint = false;
    bool CanConfirm = false;

    db::DataSet* QMaster;
    db::DataSource* dsMaster; // automatic editing off: only the actions start editing

    QAction* acNew;
    QAction* acModify;
    QAction* acDelete;
    QAction* acSave;
    QAction* acCancel;
    QAction* acFirst;
    QAction* acPrior;
    QAction* acNext;
    QAction* acLast;
    QAction* acConfirm;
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
    QToolButton* tbtConfirm;
    QToolButton* tbtSave;
    QToolButton* tbtCancel;
    QToolButton* tbtPrint;
    QToolButton* tbtFind;
    QToolButton* tbtExit;

    QFrame* pnlTop;
    QLabel* lblSubmit;
    QLabel* lblBillCaption;
    QLabel* lblNo;
    QLabel* dbtxtNo;
    QLabel* lblDate;
    QDateEdit* wwPKDate; // read-only unless the derived window frees it (DateEditable)
    QLabel* lblSubmitDate;
    QDateEdit* wwPKSubmitDate;
    QLabel* lblMaker;
    QLineEdit* wwDBEdtMaker;
    QLabel* lblSubmitUser;
    QLineEdit* wwDBEdtSubmitUser;

protected:
    // Binds an action to a handler run under runGuarded.
    void onTriggered(QAction* action, const std::function<void()>& handler);
    // The current document's value of a column; null when there is none.
    QVariant MasterValue(const QString& fieldName) const;
    bool HasDocument() const;
    // Lets the operator change the document date while editing.
    void setDateEditable(bool on);

    QGridLayout* HeaderLayout; // the derived window's rows, between the number and the dates

private:
    void createDataSet();
    void wireDataSetEvents();
    void buildToolBar();
    void createHeaderControls();
    void layOutHeader();
    void lockDates();
    // "存盘失败!" with the reason; an audit's failure is "操作失败！" instead.
    void showPostFailure(const QString& reason);
    SaveTransaction transaction_;
    bool dateEditable_ = false;
    bool confirming_ = false; // the post is an audit's
};
