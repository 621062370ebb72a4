#pragma once

#include "data/SaveTransaction.h"
#include "db/DataSet.h"
#include "dbui/DataSetModel.h"
#include "dbui/DataSource.h"
#include "forms/Base.h"

#include <exception>
#include <functional>

class QAction;
class QDateEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolBar;
class QToolButton;
namespace grid {
class DBGrid;
}

// The base window of master/detail documents: one header row of QMaster with its
// lines in QDetail, the tool bar of document actions and their enabling, the state
// labels, navigation, new/save/cancel/delete, the close question and the error boxes
// of failed writes. A header and its line batch are written in one transaction on
// the client connection; any failure after that transaction began rolls it back at
// once, keeps the lines pending and puts the header back into inserting or editing,
// so a later save writes the whole document again.
//
// A concrete document window, in its constructor: sets BillType, gives QMaster,
// QDetail and QProducts their SQL (QDetail with the parameter :fID), puts its header
// controls into HeaderLayout and its line columns through SetDetailColumns, then calls
// FormCreate(). It replaces or extends the handlers below by overriding them; an
// extension calls the base handler first.
class TfrmBillBase : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBillBase(QWidget* parent = nullptr);
    ~TfrmBillBase() override;

    // Grants every right: sets GrantAllRights and copies it into the six flags.
    virtual void InitRights();
    // The close question; true when the window may close.
    bool ConfirmSaveChanges();
    // "\n\r" + the client connection's first provider error + " (错误码:" + its native
    // code + ")", or the exception's own text when the connection holds no error.
    QString GetDBErrorText(const std::exception& e) const;
    // The counter draws for this window's BillType; on failure they have shown their
    // box and throw db::Abort.
    int NextInternalId();
    QString MakeBillNumber();

    // Handlers
    virtual void FormCreate();
    void FormCloseQuery(bool& canClose) override;
    virtual void dsMasterStateChange();
    virtual void dsMasterDataChange(db::Field* field);
    virtual void QMasterAfterInsert();
    virtual void QMasterBeforePost();
    virtual void QMasterAfterPost();
    virtual void QMasterBeforeCancel();
    virtual void QMasterAfterCancel();
    virtual void QMasterBeforeDelete() {}
    virtual void QMasterAfterDelete() {}
    virtual void QMasterPostError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);
    virtual void QMasterDeleteError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action);
    virtual void QDetailAfterInsert();
    virtual void QDetailBeforePost();

    virtual void acNewExecute();
    virtual void acModifyExecute();
    virtual void acDeleteExecute();
    virtual void acSaveExecute();
    virtual void acCancelExecute();
    virtual void acFirstExecute();
    virtual void acPriorExecute();
    virtual void acNextExecute();
    virtual void acLastExecute();
    virtual void acAddLineExecute();
    virtual void acDelLineExecute();
    virtual void acExitExecute();
    // No behaviour here; the document windows give them theirs.
    virtual void acFindExecute() {}
    virtual void acPrintExecute() {}
    virtual void acFinishExecute() {}
    virtual void acConfirmExecute() {}
    virtual void acCounteractExecute() {}
    virtual void acplclExecute() {}
    virtual void acqdExecute() {}

    int BillType = 0; // the tbilltype row that numbers this window's documents
    bool CanNew = false;
    bool CanModify = false;
    bool CanDelete = false;
    bool CanPrint = false;
    bool CanConfirm = false;
    bool CanCounteract = false;

    db::DataSet* QMaster;
    db::DataSource* dsMaster; // automatic editing off: only the actions start editing
    db::DataSet* QDetail;     // the line batch: changes stay pending until the header is saved
    db::DataSource* dsDetail;
    db::DataSet* QProducts;
    db::DataSource* dsProducts;

    // Actions of ALToolbar
    QAction* acNew;
    QAction* acModify;
    QAction* acDelete;
    QAction* acFirst;
    QAction* acPrior;
    QAction* acNext;
    QAction* acLast;
    QAction* acConfirm;
    QAction* acCounteract;
    QAction* acplcl;
    QAction* acqd;
    QAction* acAddLine;
    QAction* acDelLine;
    QAction* acSave;
    QAction* acCancel;
    QAction* acPrint;
    QAction* acFinish;
    QAction* acFind;
    QAction* acExit;
    QAction* acBegin;  // hidden, no effect
    QAction* acImport; // hidden, no effect

    QToolBar* ToolBar;
    QToolButton* tbtNew;
    QToolButton* tbtModify;
    QToolButton* tbtDelete;
    QToolButton* tbtFirst;
    QToolButton* tbtPrior;
    QToolButton* tbtNext;
    QToolButton* tbtLast;
    QToolButton* tbtConfirm;
    QToolButton* tbtCounteract;
    QToolButton* tbtplcl;
    QToolButton* tbtqd;
    QToolButton* tbtAddLine;
    QToolButton* tbtDelLine;
    QToolButton* tbtSave;
    QToolButton* tbtCancel;
    QToolButton* tbtPrint;
    QToolButton* tbtFinish;
    QToolButton* tbtFind;
    QToolButton* tbtExit;

    QFrame* pnlTop;
    QLabel* lblBillCaption;
    QLabel* lblNo;
    QLabel* dbtxtNo;
    QLabel* lblSubmit;
    QLabel* lblCancel;
    QLabel* lblCancelInfo;
    QLabel* lblFinish;
    QSplitter* Splitter1;
    QFrame* pnlClient;
    grid::DBGrid* wwDGDetail; // its own footer row is the sum strip under the lines
    QFrame* pnlBottom;
    QLabel* lblDate;
    QDateEdit* dtpDate;
    QLabel* lblMaker;
    QLineEdit* dbedtMaker;

protected:
    // Binds an action to a handler run under runGuarded (the application's default
    // error handling).
    void onTriggered(QAction* action, const std::function<void()>& handler);
    // The lines follow the current header, or keep their rows whatever it does.
    void LinkDetail();
    void UnlinkDetail();
    // Moves to the loaded header with that internal id; false (and no move) when
    // there is none.
    bool LocateDocument(const QVariant& id);
    // The current header's value of a column; null when there is no current header.
    QVariant MasterValue(const QString& fieldName) const;
    bool HasDocument() const; // a current document, saved or being entered
    // The lines grid's columns; the footer shows "合计：" under the first, the sum of
    // fQty and the sum of the amount field.
    void SetDetailColumns(QList<db::GridColumn> columns, const QString& amountField);

    QGridLayout* HeaderLayout; // inside pnlTop, under the caption and number
    QHBoxLayout* BottomLayout; // pnlBottom's row

private:
    void createDataSets();
    void wireDataSetEvents();
    void buildToolBar();
    void createActions();
    void buildTopPanel();
    void buildLinesPanel();
    void buildBottomPanel();
    // After a write that failed past the header row: the header goes back to
    // inserting or editing with the values it had.
    void restoreHeader();

    SaveTransaction transaction_;
    bool postingInsert_ = false;
    bool restoring_ = false;
};
