/*
 * Builds and runs the product master-data editor: a type tree on the left filters the product
 * list, tabbed pages edit the current product, a bill-of-materials grid lists its parts and a
 * picture page shows its JPEG image. The constructor builds data sets and widgets in a fixed order
 * and calls FormCreate last, which opens the lists and loads the current type's products. Posting
 * saves pending BOM lines and the picture of a product being edited, checks required fields, keeps
 * a copy of the row and back-fills costs inside transaction_; the after-post handler commits it
 * and, if the commit fails, rereads the list and restores the typed values.
 */
#include "masterdata/ProductEditor.h"

#include "data/BomCheck.h"
#include "data/ClientDataModule.h"
#include "data/MainDataModule.h"
#include "db/Transaction.h"
#include "dbui/FieldLink.h"
#include "grid/DBGrid.h"
#include "image/Jpeg.h"
#include "masterdata/DBTreeList.h"
#include "masterdata/LookupTreeView.h"
#include "masterdata/Mnemonic.h"
#include "masterdata/ProductPicker.h"
#include "masterdata/ProductSearch.h"
#include "masterdata/UpperCase.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

TfrmBaseProduct* frmBaseProduct = nullptr;

namespace {

const char* const kProducts = "Select * from tProduct";
// Appended to BaseSelect: the products of a type and of its subtypes.
const char* const kTypeFilter = " where fTypeCode like :TypeCode";
const char* const kTypeTree = "Select fID, fParentID, fCode, fName from tProductType order by fCode";
const char* const kUnits = "Select * from tUnits";
const char* const kImage = "Select * from tProductImage where fProductID = :fID";
// The parts of the current product with what the grid shows of each part.
const char* const kBom =
    "select tBOM.fParentID, tBOM.fPartID, tBOM.fQty, vProduct.fCode, vProduct.fName, "
    "vProduct.fColor, vProduct.fSpec, vProduct.fUnitsName "
    "from tBOM left join vProduct on vProduct.fID = tBOM.fPartID where tBOM.fParentID = :fID";
const char* const kPartList =
    "select fID, fCode, fName, fColor, fSpec, fUnitsName from vProduct order by fCode";
// Reads another product's stored parts for acCopyBomExecute; lines cached in this window are not
// seen.
const char* const kBomOf = "select fPartID, fQty from tBOM where fParentID = :id";
// The product's own row does not count: an unchanged name keeps its code.
const char* const kMnemonicTaken = "select 1 from tProduct where rtrim(fEnglishName) = :Code collate nocase "
                                   "and (:ID is null or fID <> :ID) limit 1";
// Matches lines on trimmed, case-insensitive code, name, spec and colour, with missing values
// counted as empty text, and fills only lines whose cost is still exactly 0.
const char* const kCostBackFill = "update tselloutsub set fPrePrice = :Cost "
                                  "where rtrim(ifnull(fcode, '')) = :Code collate nocase and "
                                  "rtrim(ifnull(fname, '')) = :Name collate nocase "
                                  "and rtrim(ifnull(fspec, '')) = :Spec collate nocase and "
                                  "rtrim(ifnull(fcolor, '')) = :Color collate nocase "
                                  "and fPrePrice = 0";

// Copied by "复制", in this order. The type comes from the tree node, as for a new
// product, so that its id and code name one type.
const char* const kCopiedFields[] = {"fName",      "fEnglishName", "fSpec",     "fColor",      "fUnitsName",
                                     "flevel",     "fRetailPrice", "fPrePrice", "fWholePrice", "fRefPrice",
                                     "fMinNum",    "fMaxNum",      "fMinSum",   "fMaxSum",     "fStatus",
                                     "fIsPackage", "fNotes"};

struct Required {
    const char* field;
    const char* message;
};
// Checked in this order by QBaseInfoBeforePost; the first empty field stops the post with its
// message.
const Required kRequired[] = {
    {"fCode", "产品编号不能为空，请重新输入！"},       {"fName", "产品名称不能为空，请重新输入！"},
    {"fTypeID", "产品类别编号不能为空，请重新输入！"}, {"fUnitsName", "计量单位不能为空，请重新输入！"},
    {"fStatus", "状态不能为空，请重新输入！"},         {"fIsPackage", "是否组装不能为空，请重新输入！"},
};

// Signs the name box refuses.
const QString kRefusedKeys = QStringLiteral(" <>`|");

} // namespace

// transaction_ works on the product query's own connection, so the cost back-fill and the product
// write are committed or undone together.
TfrmBaseProduct::TfrmBaseProduct(QWidget* parent)
    : TfrmBaseInfoBase(parent), transaction_(QBaseInfo->connection()) {
    setObjectName(QStringLiteral("frmBaseProduct"));
    setWindowTitle(QStringLiteral("产品基础资料"));
    // The steps run in dependency order: createLists and createBomQuery make the data sets that
    // the tree, the pages and the grids bind to, wireHandlers needs DBEdit2 from buildPages, and
    // layOutPanes needs every pane.
    setupBaseInfo();
    addCopyAction();
    createLists();
    createBomQuery();
    buildTypeTree();
    buildPages();
    buildProductGrid();
    layOutPanes();
    wireHandlers();
    FormCreate();
}

void TfrmBaseProduct::setupBaseInfo() {
    QBaseInfo->setSql(QString::fromUtf8(kProducts));
    // Cancelling a product also drops its pending BOM lines and picture edit; the destructor
    // unhooks this.
    QBaseInfo->beforeCancel = [this](db::DataSet&) { QBaseInfoBeforeCancel(); };
    wwLookupDlg->setColumns({{QStringLiteral("fCode"), 15, QStringLiteral("存货代码")},
                             {QStringLiteral("fName"), 25, QStringLiteral("存货名称")}});
    // The base keeps the filter action hidden; this editor shows it because acFilterExecute opens
    // its search window.
    acFilter->setVisible(true);
}

// "复制" drops down from the new button.
void TfrmBaseProduct::addCopyAction() {
    acCopy = makeAction(this, "acCopy", QStringLiteral("复制"), QKeySequence(Qt::CTRL | Qt::Key_L),
                        QStyle::SP_FileDialogNewFolder);
    onTriggered(acCopy, [this] { acCopyExecute(); });
    auto* newMenu = new QMenu(tbtNew);
    newMenu->addAction(acCopy);
    tbtNew->setMenu(newMenu);
    // MenuButtonPopup keeps a click on the button itself as New and opens the copy menu only from
    // its arrow.
    tbtNew->setPopupMode(QToolButton::MenuButtonPopup);
}

void TfrmBaseProduct::createLists() {
    QTypeTree = clientQuery(this, QStringLiteral("QTypeTree"), QString::fromUtf8(kTypeTree));
    QProductType = productTypeList(this);
    QUnits = clientQuery(this, QStringLiteral("QUnits"), QString::fromUtf8(kUnits));
    QPartList = clientQuery(this, QStringLiteral("QPartList"), QString::fromUtf8(kPartList));
    QProductImage = clientQuery(this, QStringLiteral("QProductImage"), QString::fromUtf8(kImage), false);
    // As a detail of QBaseInfo, the picture query follows the current product.
    QProductImage->setMasterSource(QBaseInfo);
    // A failed picture write is reported with the database's text and aborted.
    QProductImage->onPostError = [this](db::DataSet&, const db::Error& e, db::ErrorAction& action) {
        dialogs::error(QStringLiteral("存盘失败!") + GetDBErrorText(&e), this);
        action = db::ErrorAction::Abort;
    };
    dsProductImage = new db::DataSource(QProductImage, this);
    dsProductImage->setObjectName(QStringLiteral("dsProductImage"));
    // Every change of the picture row or its fields redraws the picture; the destructor clears
    // this hook.
    dsProductImage->onDataChange = [this](db::DataSource&, db::Field*) { dsProductImageDataChange(); };
}

// The parts of an assembled product, written with the product.
void TfrmBaseProduct::createBomQuery() {
    QBOM = clientQuery(this, QStringLiteral("QBOM"), QString::fromUtf8(kBom), false);
    // Cached updates keep added, changed and deleted lines in memory until SaveBom writes them in
    // one transaction, or a cancel throws them away.
    QBOM->setCachedUpdates(true);
    QBOM->setMasterSource(QBaseInfo);
    QBOM->beforeInsert = [this](db::DataSet&) { QBOMBeforeInsert(); };
    QBOM->afterInsert = [this](db::DataSet&) { QBOMAfterInsert(); };
    QBOM->beforePost = [this](db::DataSet&) { QBOMBeforePost(); };
    db::Field* part = QBOM->fieldByName(QStringLiteral("fPartID"));
    // fPartID is checked by QBOMfPartIDValidate; once accepted, its change copies the part's code,
    // name, colour, spec and unit into the line through fillPart.
    part->onValidate = [this](db::Field& f) { QBOMfPartIDValidate(f); };
    part->onChange = [this](db::Field&) { fillPart(); };
    // A part code typed or chosen in the grid names the part.
    QBOM->fieldByName(QStringLiteral("fCode"))->onValidate = [this](db::Field& f) {
        // fillPart writes fCode itself; returning here stops that write from looking the part up
        // again.
        if (fillingPart_) return;
        const QString code = f.asString().trimmed();
        // An empty code is refused without a message.
        if (code.isEmpty()) throw db::Abort();
        auto sameCode = [&](int row) {
            return QPartList->valueAt(row, QStringLiteral("fCode"))
                       .toString()
                       .trimmed()
                       .compare(code, Qt::CaseInsensitive) == 0;
        };
        // The row chosen in the drop-down is the list's current one; codes need not be unique.
        int row = QPartList->recNo() >= 0 && sameCode(QPartList->recNo()) ? QPartList->recNo() : -1;
        // Without a matching current row, the first part in list order with that code is taken,
        // comparing trimmed and case-insensitively.
        for (int r = 0; row < 0 && r < QPartList->recordCount(); ++r)
            if (sameCode(r)) row = r;
        if (row < 0) {
            dialogs::message(QStringLiteral("没有这个产品代码，请重新选择！"), this);
            throw db::Abort();
        }
        // Setting fPartID runs its validation and then fillPart, which rewrites fCode as the list
        // stores it.
        QBOM->fieldByName(QStringLiteral("fPartID"))
            ->setValue(QPartList->valueAt(row, QStringLiteral("fID")));
    };
}

void TfrmBaseProduct::buildTypeTree() {
    dxDBTreeList1 = new DBTreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->setDataSet(QTypeTree, QStringLiteral("fID"), QStringLiteral("fParentID"),
                              {{QStringLiteral("fCode"), QStringLiteral("类别代码")},
                               {QStringLiteral("fName"), QStringLiteral("类别名称")}});
    connect(dxDBTreeList1, &DBTreeList::changeNode, this,
            [this] { runGuarded(this, [this] { dxDBTreeList1ChangeNode(); }); });
}

void TfrmBaseProduct::buildProductGrid() {
    DBGrid1 = new grid::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(QBaseInfo);
    DBGrid1->setColumns({gridColumn(QStringLiteral("fCode"), QStringLiteral("产品代码")),
                         gridColumn(QStringLiteral("fName"), QStringLiteral("产品名称")),
                         gridColumn(QStringLiteral("fSpec"), QStringLiteral("规格")),
                         gridColumn(QStringLiteral("fColor"), QStringLiteral("颜色")),
                         gridColumn(QStringLiteral("fUnitsName"), QStringLiteral("单位")),
                         gridColumn(QStringLiteral("fRetailPrice"), QStringLiteral("单价")),
                         gridColumn(QStringLiteral("fbarcode"), QStringLiteral("条形码")),
                         gridColumn(QStringLiteral("fxs"), QStringLiteral("系数"))});
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
}

void TfrmBaseProduct::layOutPanes() {
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(PageControl1);
    right->addWidget(DBGrid1);
    // Extra height goes to the product grid rather than the pages.
    right->setStretchFactor(1, 1);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(dxDBTreeList1);
    splitter->addWidget(right);
    // Extra width goes to the right-hand side; the tree keeps its width.
    splitter->setStretchFactor(1, 1);
    clientLayout->addWidget(splitter, 1);
    resize(1000, 680);
    setWindowState(Qt::WindowMaximized);
}

void TfrmBaseProduct::wireHandlers() {
    // Runs on a change of the whole row (no field given) or of fTypeCode, the only product field
    // the type box depends on.
    connect(dsBaseInfo, &db::DataSource::dataChanged, this, [this](db::Field* f) {
        if (!f || f->fieldName().compare(QLatin1String("fTypeCode"), Qt::CaseInsensitive) == 0)
            showTypeOfProduct();
    });
    // Each change of the name text recomputes the mnemonic; leaving the box makes it unique in
    // DBEdit2Exit.
    connect(DBEdit2, &QLineEdit::textChanged, this,
            [this] { runGuarded(this, [this] { DBEdit2Change(); }); });
    // Connected after the box's field link, so the name is in the field when this runs.
    connect(DBEdit2, &QLineEdit::editingFinished, this,
            [this] { runGuarded(this, [this] { DBEdit2Exit(); }); });
}

TfrmBaseProduct::~TfrmBaseProduct() {
    // Unhooks the handlers that capture this, so neither data set calls into this window while the
    // rest of it is torn down.
    QBaseInfo->beforeCancel = nullptr;
    dsProductImage->onDataChange = nullptr;
}

void TfrmBaseProduct::buildPages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Boxes given a name keep the names other code refers to (DBEdit1, DBEdit2, DBEdit19); the
    // others are named after their field, and each is bound to that field of dsBaseInfo.
    auto edit = [this](QWidget* page, const char* field, const char* name = nullptr) {
        auto* e = new QLineEdit(page);
        e->setObjectName(name ? QString::fromLatin1(name)
                              : QStringLiteral("DBEdit_") + QString::fromLatin1(field));
        db::bind(e, dsBaseInfo, QString::fromLatin1(field));
        return e;
    };

    auto* page1 = new QWidget(PageControl1);
    auto* left = new QFormLayout;
    auto* middle = new QFormLayout;
    DBEdit1 = edit(page1, "fCode", "DBEdit1");
    setUpperCase(DBEdit1);
    left->addRow(QStringLiteral("产品代码："), DBEdit1);
    dxDBLookupTreeView1 = new LookupTreeView(page1);
    dxDBLookupTreeView1->setObjectName(QStringLiteral("dxDBLookupTreeView1"));
    // The type box drops down only while the product is being edited.
    dxDBLookupTreeView1->canDropDown = [this] { return dxDBLookupTreeView1DropDown(); };
    connect(dxDBLookupTreeView1, &LookupTreeView::closeUp, this,
            [this] { runGuarded(this, [this] { dxDBLookupTreeView1CloseUp(); }); });
    left->addRow(QStringLiteral("产品类别："), dxDBLookupTreeView1);
    DBEdit2 = edit(page1, "fName", "DBEdit2");
    left->addRow(QStringLiteral("产品名称："), DBEdit2);
    DBEdit19 = edit(page1, "fEnglishName", "DBEdit19");
    setUpperCase(DBEdit19);
    left->addRow(QStringLiteral("助记码："), DBEdit19);
    left->addRow(QStringLiteral("规    格："), edit(page1, "fSpec"));
    left->addRow(QStringLiteral("颜    色："), edit(page1, "fColor"));
    middle->addRow(QStringLiteral("包装系数："), edit(page1, "fxs"));
    middle->addRow(QStringLiteral("产    地："), edit(page1, "fmodel"));
    middle->addRow(QStringLiteral("条形码："), edit(page1, "fbarcode"));
    // The unit box offers QUnits' names and stores the chosen name itself in fUnitsName.
    dblkUnits = new grid::LookupCombo(QUnits, QStringLiteral("fName"),
                                      {{QStringLiteral("fName"), QStringLiteral("单位名称"), 10}}, page1);
    dblkUnits->setObjectName(QStringLiteral("dblkUnits"));
    db::bind(dblkUnits, dsBaseInfo, QStringLiteral("fUnitsName"));
    middle->addRow(QStringLiteral("计量单位："), dblkUnits);
    // Retail and cost price appear on both the first and the second page, bound to the same
    // fields, hence the numbered names.
    middle->addRow(QStringLiteral("零售价："), edit(page1, "fRetailPrice", "DBEdit_fRetailPrice1"));
    middle->addRow(QStringLiteral("成 本 价："), edit(page1, "fPrePrice", "DBEdit_fPrePrice1"));
    auto* notes = new QPlainTextEdit(page1);
    notes->setObjectName(QStringLiteral("DBMemo_fNotes"));
    db::bind(notes, dsBaseInfo, QStringLiteral("fNotes"));
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(middle, 1);
    auto* notesForm = new QFormLayout;
    notesForm->addRow(QStringLiteral("备  注："), notes);
    auto* page1Layout = new QVBoxLayout(page1);
    page1Layout->addLayout(columns);
    page1Layout->addLayout(notesForm, 1);
    PageControl1->addTab(page1, QStringLiteral("基础资料1"));

    auto* page2 = new QWidget(PageControl1);
    auto* form2 = new QFormLayout(page2);
    form2->addRow(QStringLiteral("零 售 价："), edit(page2, "fRetailPrice", "DBEdit_fRetailPrice2"));
    form2->addRow(QStringLiteral("成 本 价："), edit(page2, "fPrePrice", "DBEdit_fPrePrice2"));
    form2->addRow(QStringLiteral("批 发 价："), edit(page2, "fWholePrice"));
    form2->addRow(QStringLiteral("参 考 价："), edit(page2, "fRefPrice"));
    auto* status = new QCheckBox(QStringLiteral("启用"), page2);
    status->setObjectName(QStringLiteral("DBCheckBox1"));
    db::bind(status, dsBaseInfo, QStringLiteral("fStatus"));
    form2->addRow(QStringLiteral("状    态："), status);
    PageControl1->addTab(page2, QStringLiteral("基础资料2"));

    auto* page3 = new QWidget(PageControl1);
    buildBomPage(page3);
    PageControl1->addTab(page3, QStringLiteral("产品BOM"));

    auto* page4 = new QWidget(PageControl1);
    buildImagePage(page4);
    PageControl1->addTab(page4, QStringLiteral("产品图样"));
}

void TfrmBaseProduct::buildBomPage(QWidget* page) {
    ToolBarBom = new QToolBar(page);
    ToolBarBom->setObjectName(QStringLiteral("ToolBarBom"));
    ToolBarBom->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBarBom->setMovable(false);
    auto action = [this](const char* name, const QString& caption, const QString& hint,
                         QStyle::StandardPixmap icon, void (TfrmBaseProduct::*handler)()) {
        QAction* a = makeAction(this, name, caption, QKeySequence(), icon, hint);
        onTriggered(a, [this, handler] { (this->*handler)(); });
        ToolBarBom->addAction(a);
        return a;
    };
    acAddLine = action("acAddLine", QStringLiteral("增加"), QStringLiteral("增加子件"), QStyle::SP_FileIcon,
                       &TfrmBaseProduct::acAddLineExecute);
    acCopyBom = action("acCopyBom", QStringLiteral("复制"), QStringLiteral("复制BOM"),
                       QStyle::SP_FileDialogNewFolder, &TfrmBaseProduct::acCopyBomExecute);
    acDelLine = action("acDelLine", QStringLiteral("删除"), QStringLiteral("删除子件"), QStyle::SP_TrashIcon,
                       &TfrmBaseProduct::acDelLineExecute);
    ToolBarBom->addSeparator();
    acSaveLine = action("acSaveLine", QStringLiteral("保存"), QStringLiteral("保存BOM"),
                        QStyle::SP_DialogSaveButton, &TfrmBaseProduct::acSaveLineExecute);
    acCancelLine = action("acCancelLine", QStringLiteral("取消"), {}, QStyle::SP_DialogCancelButton,
                          &TfrmBaseProduct::acCancelLineExecute);

    DBGridBom = new grid::DBGrid(page);
    DBGridBom->setObjectName(QStringLiteral("DBGridBom"));
    DBGridBom->setDataSet(QBOM);
    auto column = [](const char* field, const char* caption, int chars, bool readOnly) {
        db::GridColumn c = gridColumn(QString::fromLatin1(field), QString::fromUtf8(caption));
        c.chars = chars;
        c.readOnly = readOnly;
        return c;
    };
    db::GridColumn code = column("fCode", "子产品代码", 12, false);
    // The code cell edits through a drop-down over QPartList keyed by fCode, which opens as soon
    // as the user types.
    code.editor = db::CellEditor::Lookup;
    code.editorName = QStringLiteral("dblkPart");
    code.lookupOpensOnTyping = true;
    code.lookupList = QPartList;
    code.lookupKeyField = QStringLiteral("fCode");
    code.lookupColumns = {{QStringLiteral("fCode"), QStringLiteral("编码"), 12},
                          {QStringLiteral("fName"), QStringLiteral("名称"), 20},
                          {QStringLiteral("fColor"), QStringLiteral("颜色"), 8},
                          {QStringLiteral("fSpec"), QStringLiteral("规格"), 10},
                          {QStringLiteral("fUnitsName"), QStringLiteral("单位"), 6}};
    // Only code and quantity are editable; the other columns are filled by fillPart from the part
    // list.
    DBGridBom->setColumns({code, column("fName", "名称", 23, true), column("fColor", "颜色", 10, true),
                           column("fQty", "用量", 9, false), column("fSpec", "规格", 10, true),
                           column("fUnitsName", "单位", 10, true)});
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ToolBarBom);
    layout->addWidget(DBGridBom, 1);
}

void TfrmBaseProduct::buildImagePage(QWidget* page) {
    Image1 = new QLabel(page);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(240, 180);
    Image1->setFrameShape(QFrame::StyledPanel);
    auto button = [this, page](const QString& caption, const char* name, void (TfrmBaseProduct::*handler)()) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this,
                [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); });
        return b;
    };
    btLoadImage = button(QStringLiteral("选择图片[&S]"), "btLoadImage", &TfrmBaseProduct::btLoadImageClick);
    btDeleteImage =
        button(QStringLiteral("删除图片[&D]"), "btDeleteImage", &TfrmBaseProduct::btDeleteImageClick);
    btSaveImage = button(QStringLiteral("图片另存[&O]"), "btSaveImage", &TfrmBaseProduct::btSaveImageClick);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btLoadImage);
    buttons->addWidget(btDeleteImage);
    buttons->addWidget(btSaveImage);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(Image1, 1);
    layout->addLayout(buttons);
}

// --- Opening and closing ---------------------------------------------------------------

void TfrmBaseProduct::FormCreate() {
    runGuarded(this, [this] { QTypeTree->open(); });
    TfrmBaseInfoBase::FormCreate();
    // BaseSelect is set after the base FormCreate has run; each node change appends the type
    // filter to it.
    BaseSelect = QString::fromUtf8(kProducts);
    runGuarded(this, [this] {
        // Lists that are already open are left as they are.
        for (db::DataSet* ds : {QBOM, QProductType, QUnits, QProductImage, QPartList})
            if (!ds->isActive()) ds->open();
    });
    dxDBLookupTreeView1->setList(QProductType, QStringLiteral("fID"), QStringLiteral("fParentID"),
                                 QStringLiteral("fCodeName"));
    // The type box shows the current product's type once its list is attached.
    showTypeOfProduct();
    // Loads the products of the tree's current node, only when the tree could be opened.
    if (QTypeTree->isActive()) runGuarded(this, [this] { dxDBTreeList1ChangeNode(); });
    // The search window is made once and kept in the global frmLookupProduct; FormClose clears
    // that pointer.
    if (!frmLookupProduct) frmLookupProduct = new TfrmLookupProduct(this);
}

void TfrmBaseProduct::FormClose(CloseAction& action) {
    TfrmBaseInfoBase::FormClose(action);
    frmBaseProduct = nullptr;
    frmLookupProduct = nullptr;
}

// Null when no product row is open; callers also take a null fID of the edited row as a product
// not yet stored.
QVariant TfrmBaseProduct::productId() const {
    if (!QBaseInfo->isActive() || QBaseInfo->isEmpty()) return {};
    return QBaseInfo->fieldByName(QStringLiteral("fID"))->value();
}

// --- Enabling, tree and type box ---------------------------------------------------------

void TfrmBaseProduct::dsBaseInfoStateChange() {
    TfrmBaseInfoBase::dsBaseInfoStateChange();
    const bool editing = QBaseInfo->isEditing();
    // The bill of materials and the picture belong to a product already stored.
    const bool stored = editing && !productId().isNull();
    // Copying starts a new row, so it is offered only outside editing and only where new rows are
    // allowed.
    acCopy->setEnabled(CanNew && !editing);
    for (QAction* a : {acAddLine, acCopyBom, acSaveLine, acCancelLine})
        a->setEnabled(stored);
    // Deleting a line needs only editing; for a new product there are no lines to find.
    acDelLine->setEnabled(editing);
    DBGridBom->setReadOnly(!stored);
    btLoadImage->setEnabled(stored);
    btDeleteImage->setEnabled(stored);
    // The tree and the product list are locked during an edit so the current product cannot change
    // under it.
    dxDBTreeList1->setEnabled(!editing);
    dxDBTreeList1->setNavigation(!editing);
    DBGrid1->setEnabled(!editing);
}

void TfrmBaseProduct::dxDBTreeList1ChangeNode() {
    // An edit in progress is not dropped unasked: refusing keeps the previous node.
    if (!ConfirmSaveChanges()) {
        dxDBTreeList1->selectKey(dxDBTreeList1->previousKey());
        return;
    }
    // The SQL is rebuilt from BaseSelect each time, so the type filter is never appended twice.
    QBaseInfo->setSql(BaseSelect + QString::fromUtf8(kTypeFilter));
    // A type code such as 01 gives 01%, matching that type and every subtype whose code starts
    // with it; an empty tree gives %, matching every product with a type code.
    QBaseInfo->setParam(QStringLiteral("TypeCode"),
                        QTypeTree->isEmpty()
                            ? QStringLiteral("%")
                            : QTypeTree->fieldByName(QStringLiteral("fCode"))->asString().trimmed() +
                                  QLatin1Char('%'));
    QBaseInfo->open();
}

bool TfrmBaseProduct::dxDBLookupTreeView1DropDown() {
    return QBaseInfo->isEditing();
}

void TfrmBaseProduct::dxDBLookupTreeView1CloseUp() {
    // The box lists the type list, whose current row is the chosen type. The type id
    // follows the code, so that both always name the same type.
    if (QBaseInfo->isEditing() && !dxDBLookupTreeView1->keyValue().isNull()) {
        // Reads the type list's current row, to which the box moved the list when the node was
        // chosen, since the box's key is not null.
        QBaseInfo->fieldByName(QStringLiteral("fTypeCode"))
            ->setValue(QProductType->fieldByName(QStringLiteral("fCode"))->value());
        QBaseInfo->fieldByName(QStringLiteral("fTypeID"))
            ->setValue(QProductType->fieldByName(QStringLiteral("fID"))->value());
    }
    // Run in every case, so the box always ends up showing the row's stored type.
    showTypeOfProduct();
}

void TfrmBaseProduct::showTypeOfProduct() {
    const QString code = QBaseInfo->isActive() && !QBaseInfo->isEmpty()
                             ? QBaseInfo->fieldByName(QStringLiteral("fTypeCode"))->asString().trimmed()
                             : QString();
    QVariant key;
    // Codes are compared trimmed and case-insensitively and the first matching type wins; an empty
    // code or no match leaves key null and empties the box.
    for (int r = 0; !code.isEmpty() && key.isNull() && r < QProductType->recordCount(); ++r)
        if (QProductType->valueAt(r, QStringLiteral("fCode"))
                .toString()
                .trimmed()
                .compare(code, Qt::CaseInsensitive) == 0)
            key = QProductType->valueAt(r, QStringLiteral("fID"));
    dxDBLookupTreeView1->setKeyValue(key);
}

// --- New, copy, cancel, search -------------------------------------------------------------

void TfrmBaseProduct::acNewExecute() {
    // The first page is shown before inserting so DBEdit1 is visible when it takes the focus.
    PageControl1->setCurrentIndex(0);
    TfrmBaseInfoBase::acNewExecute();
    DBEdit1->setFocus();
}

void TfrmBaseProduct::QBaseInfoAfterInsert() {
    // With a closed or empty tree the new product gets no type and no code.
    if (QTypeTree->isActive() && !QTypeTree->isEmpty()) {
        const QVariant code = QTypeTree->fieldByName(QStringLiteral("fCode"))->value();
        QBaseInfo->fieldByName(QStringLiteral("fTypeID"))
            ->setValue(QTypeTree->fieldByName(QStringLiteral("fID"))->value());
        QBaseInfo->fieldByName(QStringLiteral("fTypeCode"))->setValue(code);
        // A new code starts with its type's code.
        QBaseInfo->fieldByName(QStringLiteral("fCode"))->setValue(code);
    }
    // New products start enabled and marked as assembled.
    QBaseInfo->fieldByName(QStringLiteral("fStatus"))->setValue(true);
    QBaseInfo->fieldByName(QStringLiteral("fIsPackage"))->setValue(true);
    PageControl1->setCurrentIndex(0);
    DBEdit1->setCursorPosition(0);
}

void TfrmBaseProduct::acCopyExecute() {
    // Values are read before acNewExecute moves to a new row and written into it afterwards; fCode
    // is not copied, so the copy keeps the type code that QBaseInfoAfterInsert gave it.
    if (!QBaseInfo->isActive() || QBaseInfo->isEmpty()) return;
    QList<std::pair<db::Field*, QVariant>> values;
    for (const char* name : kCopiedFields) {
        db::Field* f = QBaseInfo->fieldByName(QString::fromLatin1(name));
        values.append({f, f->value()});
    }
    acNewExecute();
    for (const auto& [field, value] : values)
        field->setValue(value);
}

void TfrmBaseProduct::QBaseInfoBeforeCancel() {
    // The line being edited is cancelled first, then every cached BOM change and any unposted
    // picture edit.
    QBOM->cancel();
    QBOM->cancelUpdates();
    QProductImage->cancel();
}

void TfrmBaseProduct::acFilterExecute() {
    // Showing the search window again keeps its earlier entries.
    frmLookupProduct->show();
    frmLookupProduct->raise();
}

// --- Writing a product ------------------------------------------------------------------------

void TfrmBaseProduct::QBaseInfoBeforePost() {
    TfrmBaseInfoBase::QBaseInfoBeforePost();
    // A cleared barcode is no barcode: kept as null, also where '' was stored before.
    db::Field* barcode = QBaseInfo->fieldByName(QStringLiteral("fbarcode"));
    if (!barcode->isNull() && barcode->asString().trimmed().isEmpty()) barcode->clear();
    // Only a stored product in Edit state saves its BOM and picture first, and a failed BOM save
    // stops the product's post; a new product has neither, since both need its id.
    if (QBaseInfo->state() == db::DataSetState::Edit) {
        if (!SaveBom()) throw db::Abort();
        if (QProductImage->isEditing()) QProductImage->post();
    }
    for (const Required& r : kRequired)
        RequireField(QString::fromLatin1(r.field), QString::fromUtf8(r.message));

    // The insert flag and every field value are kept so that a failed commit can rebuild the row
    // in restoreAfterFailedCommit.
    postingInsert_ = QBaseInfo->state() == db::DataSetState::Insert;
    posting_.clear();
    for (const QString& name : QBaseInfo->fieldNames())
        posting_.insert(name, QBaseInfo->fieldByName(name)->value());

    // The cost of the product fills the note lines of this product that have none yet;
    // that change is written with the product or not at all.
    const db::Field* cost = QBaseInfo->fieldByName(QStringLiteral("fPrePrice"));
    // A missing or zero cost has nothing to fill, so no transaction is begun.
    if (cost->isNull() || cost->asFloat() == 0) return;
    auto text = [this](const char* field) {
        return QBaseInfo->fieldByName(QString::fromLatin1(field))->asString().trimmed();
    };
    db::Connection* c = QBaseInfo->connection();
    // The transaction stays open past this handler: the product is written inside it and
    // QBaseInfoAfterPost commits it.
    transaction_.begin();
    try {
        c->execute(QString::fromUtf8(kCostBackFill), {{QStringLiteral("Cost"), cost->asFloat()},
                                                      {QStringLiteral("Code"), text("fCode")},
                                                      {QStringLiteral("Name"), text("fName")},
                                                      {QStringLiteral("Spec"), text("fSpec")},
                                                      {QStringLiteral("Color"), text("fColor")}});
    } catch (const db::Error& e) {
        // After AbandonWrite has dealt with the transaction and the error, the post is aborted.
        AbandonWrite(transaction_, e);
        throw db::Abort();
    }
}

void TfrmBaseProduct::QBaseInfoPostError(db::DataSet&, const db::Error& e, db::ErrorAction& action) {
    // A failed product write is handled like a failed back-fill, through the same transaction.
    AbandonWrite(transaction_, e);
    action = db::ErrorAction::Abort;
}

void TfrmBaseProduct::QBaseInfoAfterPost() {
    // A failed commit throws after the typed row is restored, so the part list is then not
    // requeried.
    commitPost();
    // New and changed products can be chosen as parts at once.
    if (QPartList->isActive()) QPartList->requery();
}

void TfrmBaseProduct::commitPost() {
    try {
        transaction_.commit();
    } catch (const db::Error& e) {
        AbandonWrite(transaction_, e);
        restoreAfterFailedCommit();
        throw db::Abort();
    }
}

void TfrmBaseProduct::restoreAfterFailedCommit() {
    // The rolled-back row is gone from the file (a new product) or holds its old
    // values: reread, then hold the typed values in a new or edited row again.
    const QVariant id = posting_.value(QStringLiteral("fID"));
    // The requery shows what the database holds after the rollback.
    QBaseInfo->requery();
    if (postingInsert_) {
        QBaseInfo->append();
    } else {
        // If no row has that fID any more, nothing is restored.
        if (!QBaseInfo->locate(QStringLiteral("fID"), id)) return;
        QBaseInfo->edit();
    }
    // restoring_ stops DBEdit2Change from recomputing the mnemonic while fName is written back, so
    // the typed mnemonic is kept.
    restoring_ = true;
    try {
        for (auto it = posting_.cbegin(); it != posting_.cend(); ++it)
            if (it.key().compare(QLatin1String("fID"), Qt::CaseInsensitive) != 0)
                QBaseInfo->fieldByName(it.key())->setValue(it.value());
    } catch (...) {
        // The flag is reset on every exit, also when a setValue throws.
        restoring_ = false;
        throw;
    }
    restoring_ = false;
}

// --- Name and mnemonic -------------------------------------------------------------------------

void TfrmBaseProduct::FormKeyPress(QChar& key) {
    TfrmBaseInfoBase::FormKeyPress(key);
    // The base handler may already have cleared the key; only a key still alive in the name box is
    // checked.
    if (!key.isNull() && ActiveControl() == DBEdit2) DBEdit2KeyPress(key);
}

void TfrmBaseProduct::DBEdit2KeyPress(QChar& key) {
    if (!kRefusedKeys.contains(key)) return;
    key = QChar();
    dialogs::information(QStringLiteral("不支持该字符！"), QStringLiteral("提示"), this);
    DBEdit2->setFocus();
}

void TfrmBaseProduct::DBEdit2Change() {
    // Outside editing the text change comes from showing a row, not from typing, so the stored
    // mnemonic is left alone.
    if (restoring_ || !QBaseInfo->isEditing()) return;
    // Example: typing 钢管A sets the mnemonic to GGA, keystroke by keystroke.
    QBaseInfo->fieldByName(QStringLiteral("fEnglishName"))->setValue(MakeMnemonic(DBEdit2->text()));
}

void TfrmBaseProduct::DBEdit2Exit() {
    if (!QBaseInfo->isEditing()) return;
    // Starts from the box's text and tries base, base1, base2 and so on until no other product
    // uses it; with GG and GG1 taken, the result is GG2.
    const QString base = DBEdit19->text();
    QString code = base;
    try {
        // A new product has a null id, so the query's null branch makes every product count.
        const QVariant id = productId();
        for (int n = 1; !DM->ADOCon
                             ->scalar(QString::fromUtf8(kMnemonicTaken),
                                      {{QStringLiteral("Code"), code}, {QStringLiteral("ID"), id}})
                             .isNull();
             ++n)
            code = base + QString::number(n);
    } catch (const db::Error&) {
        // A failing look-up keeps the code found so far.
    }
    db::Field* mnemonic = QBaseInfo->fieldByName(QStringLiteral("fEnglishName"));
    // Written only when it differs, so an unchanged code causes no field change.
    if (code != mnemonic->asString()) mnemonic->setValue(code);
}

// --- Picture -------------------------------------------------------------------------------------

void TfrmBaseProduct::dsProductImageDataChange() {
    // Runs on every picture row or field change; an empty or undecodable picture blanks the label
    // and disables saving.
    const QByteArray bytes = QProductImage->isActive() && !QProductImage->isEmpty()
                                 ? QProductImage->fieldByName(QStringLiteral("fImage"))->asBytes()
                                 : QByteArray();
    const QImage picture = bytes.isEmpty() ? QImage() : image::decodeJpeg(bytes);
    if (picture.isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(picture).scaled(Image1->size(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation));
    btSaveImage->setEnabled(!picture.isNull());
}

void TfrmBaseProduct::btLoadImageClick() {
    const QVariant id = productId();
    // Only a stored product being edited can take a picture, since the picture row needs its fID.
    if (!QBaseInfo->isEditing() || id.isNull()) return;
    const QString fileName = dialogs::openFileName(this, QStringLiteral("选择图片"),
                                                   QStringLiteral("图片文件(*.jpg; *.jpeg)|*.jpg;*jpeg"));
    if (fileName.isEmpty()) return;
    QFile file(fileName);
    // An unreadable file gives empty bytes, which fail the decode check below just like a non-JPEG
    // file.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Only a picture that can be shown again is stored.
    if (image::decodeJpeg(bytes).isNull()) {
        dialogs::error(QStringLiteral("图片文件已损坏或不是JPEG格式，不能载入！\n") + fileName, this);
        return;
    }
    // The first load appends the picture row for this product; later loads edit the current row.
    if (!QProductImage->isEditing()) {
        if (QProductImage->isEmpty()) {
            QProductImage->append();
            QProductImage->fieldByName(QStringLiteral("fProductID"))->setValue(id);
        } else {
            QProductImage->edit();
        }
    }
    // The picture is written with the product, in QBaseInfoBeforePost.
    QProductImage->fieldByName(QStringLiteral("fImage"))->setValue(bytes);
}

void TfrmBaseProduct::btDeleteImageClick() {
    if (!QProductImage->isActive() || QProductImage->isEmpty()) return;
    if (dialogs::warningOkCancel(QStringLiteral("您确定要删除当前图片吗?"), this))
        QProductImage->deleteRecord();
}

void TfrmBaseProduct::btSaveImageClick() {
    if (!QProductImage->isActive() || QProductImage->isEmpty()) return;
    const QByteArray bytes = QProductImage->fieldByName(QStringLiteral("fImage"))->asBytes();
    // Bytes that do not decode are not offered for saving, as the disabled save button already
    // shows.
    if (image::decodeJpeg(bytes).isNull()) return;
    const QString fileName = dialogs::saveFileName(
        this, QStringLiteral("保存图片"), QStringLiteral("图片文件(*.jpg)|*.jpg"),
        QBaseInfo->fieldByName(QStringLiteral("fCode"))->asString().trimmed(), QStringLiteral("jpg"));
    if (fileName.isEmpty()) return;
    if (QFile::exists(fileName) &&
        !dialogs::warningOkCancel(QStringLiteral("文件已经存在，是否覆盖？"), this))
        return;
    // The stored JPEG bytes are the picture: they are written as they are.
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        dialogs::error(QStringLiteral("保存文件失败！"), this);
}

// --- Bill of materials ------------------------------------------------------------------------

void TfrmBaseProduct::acAddLineExecute() {
    // QBOMBeforeInsert refuses a product without an id; QBOMAfterInsert fills in the parent and a
    // quantity of 1.
    QBOM->append();
}

void TfrmBaseProduct::acDelLineExecute() {
    if (QBOM->isActive() && !QBOM->isEmpty()) QBOM->deleteRecord();
}

void TfrmBaseProduct::acSaveLineExecute() {
    SaveBom();
}

void TfrmBaseProduct::acCancelLineExecute() {
    if (!dialogs::warningOkCancel(QStringLiteral("您确定要取消BOM的修改吗?"), this)) return;
    // cancel drops the line being edited, cancelUpdates every change cached since the last save.
    QBOM->cancel();
    QBOM->cancelUpdates();
}

bool TfrmBaseProduct::SaveBom() {
    // The busy cursor sits in an optional so it can be dropped before the error dialog, which then
    // shows the normal cursor.
    std::optional<dialogs::BusyCursor> busy(std::in_place);
    try {
        // A line still being edited is posted first; its checks may abort, which counts as a
        // failed save.
        QBOM->checkBrowseMode();
        if (!QBOM->hasPendingUpdates()) return true;
        // The cached changes are written and committed first; only then does commitUpdates mark
        // them as no longer pending, so a failed write or commit leaves them cached for another
        // try.
        db::Transaction t(*QBOM->connection());
        QBOM->writeUpdates();
        t.commit();
        QBOM->commitUpdates();
        return true;
    } catch (const db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        const QString detail = messageOf(e);
        busy.reset();
        dialogs::errorWithDetail(QStringLiteral("存盘失败！"), detail, this);
        return false;
    }
}

void TfrmBaseProduct::acCopyBomExecute() {
    // A result of 0 or less means that no product was chosen.
    const int source = pickProduct(this);
    if (source <= 0) return;
    const db::ResultSet rows =
        QBOM->connection()->select(QString::fromUtf8(kBomOf), {{QStringLiteral("id"), source}});
    // Each stored part becomes a new cached line, checked like a typed one: the product itself, a
    // part already listed or a part that contains this product is refused.
    for (const QVariantList& row : rows.rows) {
        QBOM->append();
        try {
            QBOM->fieldByName(QStringLiteral("fPartID"))->setValue(row.value(0));
        } catch (...) {
            // The refused part has told the operator why; the rows before it stay.
            QBOM->cancel();
            throw;
        }
        QBOM->fieldByName(QStringLiteral("fQty"))->setValue(row.value(1));
    }
    // The last appended line is posted into the cache; nothing reaches the database before
    // SaveBom.
    if (QBOM->isEditing()) QBOM->post();
}

void TfrmBaseProduct::QBOMBeforeInsert() {
    // A product not yet stored has no id, so no lines can be added to it.
    if (productId().isNull()) throw db::Abort();
}

void TfrmBaseProduct::QBOMAfterInsert() {
    QBOM->fieldByName(QStringLiteral("fParentID"))->setValue(productId());
    QBOM->fieldByName(QStringLiteral("fQty"))->setValue(1);
}

void TfrmBaseProduct::QBOMBeforePost() {
    // A line whose code was never accepted has no part id and cannot be posted.
    if (!QBOM->fieldByName(QStringLiteral("fPartID"))->isNull()) return;
    dialogs::message(QStringLiteral("子产品代码不能为空，请重新选择！"), this);
    throw db::Abort();
}

void TfrmBaseProduct::QBOMfPartIDValidate(db::Field& field) {
    // Clearing the part is accepted here; QBOMBeforePost refuses the line later.
    if (field.isNull()) return;
    const qint64 parent = productId().toLongLong();
    const qint64 part = field.asInteger();
    if (part == parent) {
        dialogs::error(QStringLiteral("不能与父件相同！"), this);
        throw db::Abort();
    }
    // The check sees the product's parts as this window holds them, pending ones included.
    QList<qint64> held;
    // Every other line's part counts and the current line is left out, so choosing its own part
    // again is no duplicate; with parts 5 and 7 held and the line of 7 current, held is {5}.
    for (int r = 0; r < QBOM->recordCount(); ++r) {
        const QVariant v = QBOM->valueAt(r, QStringLiteral("fPartID"));
        if (r != QBOM->recNo() && !v.isNull()) held << v.toLongLong();
    }
    // Any result other than the two refusals below accepts the part.
    int result = BomPartAccepted;
    try {
        // The check gets the held parts keyed by this product's id along with the parent and the
        // part.
        result = pBomPartChedk(*QBOM->connection(), int(parent), int(part), {{parent, held}});
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
        throw db::Abort();
    }
    if (result == BomPartListed) {
        dialogs::error(QStringLiteral("当前子件已经存在！"), this);
        throw db::Abort();
    }
    if (result == BomPartContainsParent) {
        dialogs::error(QStringLiteral("选择的子件是当前产品的父类！"), this);
        throw db::Abort();
    }
}

void TfrmBaseProduct::fillPart() {
    const QVariant part = QBOM->fieldByName(QStringLiteral("fPartID"))->value();
    // A part id that is null or missing from the list blanks the shown columns.
    int row = -1;
    for (int r = 0; row < 0 && !part.isNull() && r < QPartList->recordCount(); ++r)
        if (QPartList->valueAt(r, QStringLiteral("fID")).toLongLong() == part.toLongLong()) row = r;
    // fillingPart_ stops fCode's validation from looking the part up again while fCode is written.
    fillingPart_ = true;
    try {
        for (const char* name : {"fCode", "fName", "fColor", "fSpec", "fUnitsName"}) {
            const QString field = QString::fromLatin1(name);
            QBOM->fieldByName(field)->setValue(row < 0 ? QVariant() : QPartList->valueAt(row, field));
        }
    } catch (...) {
        // The flag is reset on every exit, also when a setValue throws.
        fillingPart_ = false;
        throw;
    }
    fillingPart_ = false;
}
