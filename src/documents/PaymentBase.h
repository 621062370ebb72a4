#pragma once

#include "data/SaveTransaction.h"
#include "db/DataSet.h"
#include "dbui/DataSource.h"
#include "forms/RecordWindow.h"

#include <functional>

class QAction;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

// The base window of money documents that are one table row each, a record window over
// the document query QMaster: the audit action and the enabling of the document
// actions, the header
// panel with number, maker, date and audit data, the internal id and number drawn from
// the counters of BillType, a transaction around every save and delete, and the error
// boxes. A save or delete that finds a transaction of another window open joins it and
// leaves ending it to that window.
//
// A concrete window, in its constructor: sets BillType, gives QMaster its SQL, puts its
// own header controls into HeaderLayout, then calls FormCreate(). It replaces or
// extends the handlers below by overriding them; an extension calls the base handler
// (a before-post handler checks its own fields first, then calls the base one).
class TfrmPaymentBase : public RecordWindow {
    Q_OBJECT
public:
    explicit TfrmPaymentBase(QWidget* parent = nullptr);
    ~TfrmPaymentBase() override;

    // Grants every right: sets GrantAllRights and copies it into the five flags.
    void InitRights() override;

    // Handlers
    virtual void FormCreate();
    virtual void dsMasterStateChange();
    virtual void dsMasterDataChange(db::Field* field);
    virtual void QMasterAfterInsert();
    virtual void QMasterBeforePost();
    virtual void QMasterAfterPost(); // also after a delete
    virtual void QMasterBeforeDelete();
    virtual void QMasterPostError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);
    virtual void QMasterDeleteError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);

    virtual void acConfirmExecute();

    int BillType = 0; // the tbilltype row that numbers this window's documents
    bool CanConfirm = false;

    db::DataSet* QMaster;
    db::DataSource* dsMaster; // automatic editing off: only the actions start editing

    QAction* acConfirm;
    QToolButton* tbtConfirm;
    QToolButton* tbtPrint;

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
    // The current document's value of a column; null when there is none.
    QVariant MasterValue(const QString& fieldName) const { return RecordValue(fieldName); }
    bool HasDocument() const { return HasRecord(); }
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
    // A failed save says "存盘失败!"; an audit's says "操作失败！".
    WriteFailure postFailure() const;
    SaveTransaction transaction_;
    bool dateEditable_ = false;
    bool confirming_ = false; // the post is an audit's
};
