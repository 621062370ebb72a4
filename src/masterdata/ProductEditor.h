#pragma once

#include "data/SaveTransaction.h"
#include "masterdata/BaseInfoBase.h"

#include <QVariantMap>

class DBTreeList;
class LookupTreeView;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolBar;
namespace grid {
class DBGrid;
class LookupCombo;
} // namespace grid

// The products (tProduct), listed by the product type chosen in the tree on the left
// (with its subtypes) or by the search "检索", with their bill of materials (tBOM) and
// picture (tProductImage). Opens maximised.
//
// Writing a product, in one order whichever way it is saved (tool bar, close
// question): a modified product first writes its pending bill of materials and
// picture; then the required fields are checked; then the product row and the cost
// back-fill into note lines are written in one transaction.
class TfrmBaseProduct : public TfrmBaseInfoBase {
    Q_OBJECT
public:
    explicit TfrmBaseProduct(QWidget* parent = nullptr);
    ~TfrmBaseProduct() override;

    void FormCreate() override;
    void FormClose(CloseAction& action) override;
    void FormKeyPress(QChar& key) override;
    void dsBaseInfoStateChange() override;
    void acNewExecute() override;
    void acFilterExecute() override;
    virtual void acCopyExecute();
    void QBaseInfoAfterInsert() override;
    void QBaseInfoBeforePost() override;
    void QBaseInfoAfterPost() override;
    // Drops what the bill of materials and the picture hold pending with the product.
    virtual void QBaseInfoBeforeCancel();
    void QBaseInfoPostError(db::DataSet& dataSet, const db::Error& e, db::ErrorAction& action) override;
    virtual void dxDBTreeList1ChangeNode();
    virtual bool dxDBLookupTreeView1DropDown();
    virtual void dxDBLookupTreeView1CloseUp();

    // Name and mnemonic boxes
    virtual void DBEdit2KeyPress(QChar& key);
    virtual void DBEdit2Change();
    virtual void DBEdit2Exit();

    // Picture page
    virtual void dsProductImageDataChange();
    virtual void btLoadImageClick();
    virtual void btDeleteImageClick();
    virtual void btSaveImageClick();

    // Bill of materials page
    virtual void acAddLineExecute();
    virtual void acDelLineExecute();
    virtual void acSaveLineExecute();
    virtual void acCancelLineExecute();
    virtual void acCopyBomExecute();
    virtual void QBOMBeforeInsert();
    virtual void QBOMAfterInsert();
    virtual void QBOMBeforePost();
    virtual void QBOMfPartIDValidate(db::Field& field);
    // Writes the pending bill of materials in a transaction of its own; false, after
    // its error box, when that failed (the changes stay pending).
    bool SaveBom();

    QAction* acCopy;
    db::DataSet* QTypeTree;
    db::DataSet* QProductType; // the type box's list
    db::DataSet* QUnits;
    db::DataSet* QProductImage;
    db::DataSource* dsProductImage;
    db::DataSet* QBOM;
    db::DataSet* QPartList;
    DBTreeList* dxDBTreeList1;
    QTabWidget* PageControl1;
    grid::DBGrid* DBGrid1; // the products
    QLineEdit* DBEdit1;    // fCode
    QLineEdit* DBEdit2;    // fName
    QLineEdit* DBEdit19;   // fEnglishName, the mnemonic
    LookupTreeView* dxDBLookupTreeView1;
    grid::LookupCombo* dblkUnits;

    QLabel* Image1;
    QPushButton* btLoadImage;   // 选择图片
    QPushButton* btDeleteImage; // 删除图片
    QPushButton* btSaveImage;   // 图片另存

    QAction* acAddLine;
    QAction* acCopyBom;
    QAction* acDelLine;
    QAction* acSaveLine;
    QAction* acCancelLine;
    QToolBar* ToolBarBom;
    grid::DBGrid* DBGridBom;

private:
    QVariant productId() const;
    void setupBaseInfo();
    void addCopyAction();
    void createLists();
    void createBomQuery();
    void buildTypeTree();
    void buildPages();
    void buildProductGrid();
    void layOutPanes();
    void wireHandlers();
    void buildBomPage(QWidget* page);
    void buildImagePage(QWidget* page);
    void showTypeOfProduct();
    void fillPart(); // the part's code, name, colour, 规格 and unit into the current row
    void commitPost();
    void restoreAfterFailedCommit();

    SaveTransaction transaction_; // the product's write with its cost back-fill
    bool fillingPart_ = false;
    bool restoring_ = false;
    QVariantMap posting_; // the product's values while its write is under way
    bool postingInsert_ = false;
};

extern TfrmBaseProduct* frmBaseProduct;
