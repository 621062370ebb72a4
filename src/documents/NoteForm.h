#pragma once

#include "documents/BillBase.h"

class QCheckBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
struct FormSlot;
namespace grid {
class LookupCombo;
}
namespace notememory {
struct LineKey;
}

// The delivery-note window "送货单": the notes of the last 30 days over tsellout,
// their lines over tselloutsub, the header fields with their look-up lists, the
// defaults and hand number of a new note, and the choice of the customer; lines by
// product code, name, picker and barcode with the customer's remembered prices and
// the amount rule; the save chain after header and lines are written; printing with
// the default template and the state actions. Opens maximised; the close box only
// minimises it, "关闭" closes it.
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
    // Enter in the barcode box is a scan, not a move to the next control.
    void FormKeyPress(QChar& key) override;
    virtual void FormShow(); // the lines grid's column widths from "DBConfig.ini"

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

    // Printing
    void acPrintExecute() override;  // also the print question ending the save chain
    void acFinishExecute() override; // preview
    virtual void N1Click();          // "选择模板打印"
    virtual void N2Click();          // "打印模板设置", also in the line menu

    // States
    void acConfirmExecute() override;
    void acCounteractExecute() override;
    void acqdExecute() override;
    void acplclExecute() override;
    void acFindExecute() override;
    void acDeleteExecute() override; // printed notes only with DeletePrintedOn
    virtual void Button1Click();     // 加密
    virtual void Button3Click();     // 解密
    // The framework's, then the line prices of a locked note hidden from an operator
    // without the price right.
    void dsMasterStateChange() override;
    void dsMasterDataChange(db::Field* field) override;
    // Shows the lines' prices and amounts, or keeps them and the costs from the operator:
    // 单价 and 金额 hidden, and no cell, footer, copy or editor of the lines grid gives them.
    virtual void ShowLinePrices(bool shown);

    // Lines
    void QDetailBeforePost() override;
    virtual void DBLK_CPCODECloseUp();  // product by code
    virtual void dblk_cpmcCloseUp();    // product by name
    virtual void DBLK_CPCODEDblClick(); // product picker
    virtual void dblk_cpmcDblClick();
    virtual void edt_barcodeKeyPress(QChar& key);
    virtual void QDetailfQtyValidate();
    // The unit price remembered for the note's customer and the line's product.
    virtual void LookupCustomerPrice();
    virtual void QDetailfUnitPriceChange();
    virtual void wwDGDetailKeyPress(QChar& key);
    // Line menu
    virtual void SaveGridConfig();

    // Save chain, after header and lines are written
    void acSaveExecute() override;
    virtual void RememberNewEntries();
    virtual void DeleteBlankLines();
    virtual void RememberProducts();
    virtual void SnapshotBalance();
    // Lines without a unit price are passed over; returns their numbers (from 1).
    virtual QList<int> RememberCustomerPrices();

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
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QLabel* lblBarcode;
    QLineEdit* edt_barcode;
    QMenu* Pop_detail;
    QAction* mnuAddLine;   // "增加一行"
    QAction* mnuDelLine;   // "删除一行"
    QAction* mnuSaveGrid;  // "保存网格配置"
    QAction* mnuTemplates; // no caption: print-template maintenance
    QMenu* pmPrint;        // the print button's drop-down
    QAction* N1;           // "选择模板打印"
    QAction* N2;           // "打印模板设置"

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A look-up box of the header over a list, storing the text of its key column.
    grid::LookupCombo* headerLookup(const char* name, db::DataSet* list, const QString& keyField,
                                    const QList<db::LookupColumn>& columns, const QString& field);
    // Opens a reference-list editor of this window (tag "FH"); an empty slot does nothing.
    void OpenReferenceEditor(const FormSlot& editor);
    // Reads a reference list again after its editor changed it.
    void ReferenceListChanged(const QString& domain);

    // Lines change only while the note is being edited: starts editing it as "编辑"
    // would. False when there is no note or it may not be edited (audited).
    bool EditForLines();
    // fMoney := fQty x fUnitPrice, two decimals; an empty value counts as 0.
    void SetLineAmount();
    // Writes the pending line changes in a transaction of their own.
    void WriteLines();
    // Opens a look-up list, or reads it again when its table changed since it was read
    // (read stamps that moment); an unchanged list is not read again.
    void RefreshList(db::DataSet* list, const QString& table, db::Connection::Stamp& read);
    notememory::LineKey LineKeyAt(int row) const;
    // The product list's current row into the line when the box stored its key there
    // (product by code or by name): the other key always, the rest where present.
    void TakeListedProduct(const char* lineKey, const char* listKey, const char* lineOther,
                           const char* listOther);

private:
    // Building steps of the window, in this order.
    void setupQueries();
    void buildHeaderFields();
    void layOutHeader();
    void wireHeader();
    void buildBarcodeBox();
    void setDisplayFormats();
    void buildLineColumns();
    void wireLines();
    void buildLineMenu();
    void buildPrintMenu();

    void scanBarcode();
    // The customer's name, contact, telephone and address into the note.
    void fillCustomer(const QVariant& name, const QVariant& contact, const QVariant& tel,
                      const QVariant& address);
    bool exiting_ = false;
    // What the customer and product lists' tables were when the lists were read.
    db::Connection::Stamp customersRead_;
    db::Connection::Stamp productsRead_;
};

extern TfrmCustomerOut* frmCustomerOut;
