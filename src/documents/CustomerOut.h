#pragma once

#include "documents/BillBase.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
struct FormSlot;
namespace grid {
class LookupCombo;
}

// The delivery-note window "送货单": the notes of the last 30 days over tsellout,
// their lines over tselloutsub, the header fields with their look-up lists, the
// defaults and hand number of a new note, and the choice of the customer. Opens
// maximised; the close box only minimises it, "关闭" closes it.
class TfrmCustomerOut : public TfrmBillBase {
    Q_OBJECT
public:
    explicit TfrmCustomerOut(QWidget* parent = nullptr);
    ~TfrmCustomerOut() override;

    // Opening, in steps a derived view may extend.
    void FormCreate() override;
    virtual void LoadNoteOptions();
    virtual void OpenLookupLists();
    virtual void OpenNotes(); // the notes of the last 30 days, at the last one

    void FormClose(CloseAction& action) override;
    virtual void FormKeyDown(int key);

    void acNewExecute() override;
    void acExitExecute() override;
    void QMasterAfterInsert() override;
    void QMasterBeforePost() override;
    // The hand number of a new note: YYMM of today + this customer's notes of the
    // month + 1, four digits at least.
    virtual void MakeHandNumber();

    virtual void dblk_khbhCloseUp();
    virtual void dblk_khbhDblClick();
    virtual void FlatButton1Click(); // customer picker
    virtual void FlatButton2Click(); // customer editor
    virtual void DBLK_SELLERCloseUp();
    virtual void BTN_SHCHClick();
    virtual void BTN_WLGSClick();
    virtual void BTN_FKFSClick();
    virtual void Button1Click() {} // 加密
    virtual void Button3Click() {} // 解密

    // Header look-up lists
    db::DataSet* QCustomer;
    db::DataSet* Qseller;
    db::DataSet* QSHCH;
    db::DataSet* Qwlgs;
    db::DataSet* Qfkfs;
    db::DataSet* Qpsfs;
    db::DataSet* QHKQX;
    db::DataSet* QXSLB;
    db::DataSet* QStorage;
    db::DataSet* QStorageManager;
    db::DataSet* QSellOrder;
    // Line look-up lists
    db::DataSet* qcpgg;
    db::DataSet* qcpys;
    db::DataSet* qunits;
    db::DataSet* qcpinfo;
    db::DataSet* qcpname;

    grid::LookupCombo* dblk_khbh;
    QPushButton* FlatButton1;
    QPushButton* FlatButton2;
    QLineEdit* dbedtHandWorkNO;
    QLineEdit* dbedtddh;
    grid::LookupCombo* DBLK_SELLER;
    QLineEdit* dbedtkhmc;
    QLineEdit* dbedtlxr;
    QLineEdit* dbedtlxdh;
    grid::LookupCombo* dblk_psfs;
    QLineEdit* dbedtfax;
    QLineEdit* dbedtlxdz;
    grid::LookupCombo* dblk_shch;
    QPushButton* BTN_SHCH;
    grid::LookupCombo* dblk_fkfs;
    QPushButton* BTN_FKFS;
    grid::LookupCombo* dblk_hkqx;
    grid::LookupCombo* dblk_xslb;
    grid::LookupCombo* dblk_wlgs;
    QPushButton* BTN_WLGS;
    QPlainTextEdit* dbmemRemarks;
    QLineEdit* dbedtwldh;
    QLineEdit* dbedtFreightMoney;
    QLabel* dbtxtState;
    QLabel* dbtxtzt1;
    QCheckBox* chkSjxs; // "按实际行数打印"
    QPushButton* Button1;
    QPushButton* Button3;
    QLabel* lblBarcode;
    QLineEdit* edt_barcode;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A look-up box of the header over a list, storing the text of its key column.
    grid::LookupCombo* headerLookup(const char* name, db::DataSet* list, const QString& keyField,
                                    const QList<db::LookupColumn>& columns, const QString& field);
    // Opens a reference-list editor of this window (tag "FH"); an empty slot does nothing.
    void OpenReferenceEditor(const FormSlot& editor);

private:
    // The customer's name, contact, telephone and address into the note.
    void fillCustomer(const QVariant& name, const QVariant& contact, const QVariant& tel,
                      const QVariant& address);
    bool exiting_ = false;
};

extern TfrmCustomerOut* frmCustomerOut;
