#pragma once

#include "data/SaveTransaction.h"
#include "db/DataSet.h"
#include "dbui/DataSetModel.h"
#include "dbui/DataSource.h"
#include "forms/RecordWindow.h"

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

// The base window of master/detail documents, a record window over the header rows of
// QMaster: the header's lines in QDetail, the document actions of its tool bar and
// their enabling, the state labels, the save of header and lines, the delete of a
// whole document and the error boxes of failed writes. A header and its line batch are written in one
// transaction on the client connection; any failure after that transaction began rolls it back at once, keeps
// the lines pending and puts the header back into inserting or editing, so a later save writes the whole
// document again.
//
// A concrete document window, in its constructor: sets BillType, gives QMaster,
// QDetail and QProducts their SQL (QDetail with the parameter :fID), puts its header
// controls into HeaderLayout and its line columns through SetDetailColumns, then calls
// FormCreate(). It replaces or extends the handlers below by overriding them; an
// extension calls the base handler first.
class TfrmBillBase : public RecordWindow {
    Q_OBJECT
public:
    explicit TfrmBillBase(QWidget* parent = nullptr);
    ~TfrmBillBase() override;

    // Grants every right: sets GrantAllRights and copies it into the six flags.
    void InitRights() override;
    // The counter draws for this window's BillType; on failure they have shown their
    // box and throw db::Abort.
    int NextInternalId();
    QString MakeBillNumber();

    // Handlers
    virtual void FormCreate();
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

    void acDeleteExecute() override; // the document with its lines
    void acSaveExecute() override;   // then rereads the saved document
    virtual void acAddLineExecute();
    virtual void acDelLineExecute();
    // No behaviour here; the document windows give them theirs.
    virtual void acFinishExecute() {}
    virtual void acConfirmExecute() {}
    virtual void acCounteractExecute() {}
    virtual void acplclExecute() {}
    virtual void acqdExecute() {}

    int BillType = 0; // the tbilltype row that numbers this window's documents
    bool CanConfirm = false;
    bool CanCounteract = false;

    db::DataSet* QMaster;
    db::DataSource* dsMaster; // automatic editing off: only the actions start editing
    db::DataSet* QDetail;     // the line batch: changes stay pending until the header is saved
    db::DataSource* dsDetail;
    db::DataSet* QProducts;
    db::DataSource* dsProducts;

    // Actions of ALToolbar besides the record window's
    QAction* acConfirm;
    QAction* acCounteract;
    QAction* acplcl;
    QAction* acqd;
    QAction* acAddLine;
    QAction* acDelLine;
    QAction* acFinish;
    QAction* acBegin;  // hidden, no effect
    QAction* acImport; // hidden, no effect

    QToolButton* tbtConfirm;
    QToolButton* tbtCounteract;
    QToolButton* tbtplcl;
    QToolButton* tbtqd;
    QToolButton* tbtAddLine;
    QToolButton* tbtDelLine;
    QToolButton* tbtPrint;
    QToolButton* tbtFinish;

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
    // The lines follow the current header, or keep their rows whatever it does.
    void LinkDetail();
    void UnlinkDetail();
    // Moves to the loaded header with that internal id; false (and no move) when
    // there is none.
    bool LocateDocument(const QVariant& id);
    // The current header's value of a column; null when there is no current header.
    QVariant MasterValue(const QString& fieldName) const { return RecordValue(fieldName); }
    bool HasDocument() const { return HasRecord(); } // a current document, saved or being entered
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
