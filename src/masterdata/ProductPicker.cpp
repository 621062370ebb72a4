/*
 * A modal product picker. A type tree and a text box feed a LIKE search on vProduct, whose rows
 * fill the grid, and pickProduct returns SelectedRecordId after the dialog closes. One instance is
 * kept in frmProductFilter: pickProduct creates it on first need and later calls reuse it.
 * FormClose and the destructor reset that variable, so the next call builds a new dialog. The
 * filter, clear, OK and cancel buttons and the grid belong to TfrmPickerBase and are placed into
 * this window's layouts here.
 */
#include "masterdata/ProductPicker.h"

#include "data/Globals.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"
#include "masterdata/LookupTreeView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmProductFilter* frmProductFilter = nullptr;

namespace {

// The product code is not searched. A missing type code, name, 规格 (model),
// colour, barcode or mnemonic counts as empty text.
const char* const kProductSearch =
    "select fid, fCode, fTypeCode, fName, fSpec, fColor, fUnitsName, fretailprice, fbarcode from vProduct "
    "where rtrim(ifnull(fTypeCode, '')) like :TypeCode "
    "and (ifnull(fName, '') like :Text or rtrim(ifnull(fSpec, '')) like :Text "
    "or rtrim(ifnull(fColor, '')) like :Text or rtrim(ifnull(fbarcode, '')) like :Text "
    "or rtrim(ifnull(fenglishname, '')) like :Text) "
    "order by fcode, fname";

} // namespace

TfrmProductFilter::TfrmProductFilter(QWidget* parent) : TfrmPickerBase(parent) {
    setObjectName(QStringLiteral("frmProductFilter"));
    setWindowTitle(QStringLiteral("产品检索"));

    QProductType = productTypeList(this);
    QProducts = clientQuery(this, QStringLiteral("QProducts"));
    // QResult and QProducts name the same dataset, the one the grid is bound to below.
    QResult = QProducts;

    auto* criteria = new QGroupBox(QStringLiteral("检索条件"), this);
    auto* form = new QGridLayout(criteria);
    lktvTypeCode = new LookupTreeView(criteria);
    lktvTypeCode->setObjectName(QStringLiteral("lktvTypeCode"));
    edtCode = new QLineEdit(criteria);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    auto* typeLabel = new QLabel(QStringLiteral("类　　别："), criteria);
    typeLabel->setBuddy(lktvTypeCode);
    auto* textLabel = new QLabel(QStringLiteral("检索内容："), criteria);
    textLabel->setBuddy(edtCode);
    auto* hint =
        new QLabel(QStringLiteral("[检索内容可输入: 代码、名称、规格、颜色、助记码、条形码]"), criteria);
    hint->setStyleSheet(QStringLiteral("color: blue;"));
    form->addWidget(typeLabel, 0, 0);
    form->addWidget(lktvTypeCode, 0, 1);
    // btFilter, btClear and DBGrid1 are TfrmPickerBase members; the constructor lays them out
    // beside the criteria.
    form->addWidget(btFilter, 0, 2);
    form->addWidget(textLabel, 1, 0);
    form->addWidget(edtCode, 1, 1);
    form->addWidget(btClear, 1, 2);
    form->addWidget(hint, 2, 0, 1, 3);
    firstEdit = edtCode;

    DBGrid1->setDataSet(QProducts);
    // fTypeCode stays in the column list but hidden; the search still selects it.
    db::GridColumn type = gridColumn(QStringLiteral("fTypeCode"));
    type.visible = false;
    DBGrid1->setColumns({gridColumn(QStringLiteral("fCode"), QStringLiteral("产品代码"), 91), type,
                         gridColumn(QStringLiteral("fName"), QStringLiteral("产品名称"), 160),
                         gridColumn(QStringLiteral("fSpec"), QStringLiteral("规格"), 86),
                         gridColumn(QStringLiteral("fColor"), QStringLiteral("颜色"), 74),
                         gridColumn(QStringLiteral("fUnitsName"), QStringLiteral("单位"), 90),
                         gridColumn(QStringLiteral("fbarcode"), QStringLiteral("条形码"), 82),
                         gridColumn(QStringLiteral("fretailprice"), QStringLiteral("预设单价"))});
    DBGrid1->view()->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: olive; color: white; }"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(criteria);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(760, 460);

    // The type list may already be open, so it is opened only when needed, and before setList
    // hands it to the tree.
    if (!QProductType->isActive()) QProductType->open();
    lktvTypeCode->setList(QProductType, QStringLiteral("fID"), QStringLiteral("fParentID"),
                          QStringLiteral("fCodeName"));
}

// Both parameters are patterns. The type code becomes a prefix: type "01" gives "01%" and also
// matches codes starting with 01, such as "0102". An empty tree gives "%", which matches any type,
// even a missing one. The text is wrapped on both sides, so "red" gives "%red%"; an empty box
// gives "%%" and keeps all rows of the chosen type.
void TfrmProductFilter::btFilterClick() {
    // When the tree shows any text, the code is read from the current row of QProductType, the
    // dataset the tree was given.
    const QString typeCode = lktvTypeCode->currentText().trimmed().isEmpty()
                                 ? QString()
                                 : QProductType->fieldByName(QStringLiteral("fCode"))->asString().trimmed();
    runSearch(QString::fromUtf8(kProductSearch),
              {{QStringLiteral("TypeCode"), typeCode + QLatin1Char('%')},
               {QStringLiteral("Text"), QLatin1Char('%') + edtCode->text().trimmed() + QLatin1Char('%')}});
}

void TfrmProductFilter::btClearClick() {
    lktvTypeCode->clearValue();
    edtCode->clear();
}

// The base handler runs first; clearing frmProductFilter makes the next pickProduct build a new
// dialog instead of reusing this one.
void TfrmProductFilter::FormClose(CloseAction& action) {
    TfrmPickerBase::FormClose(action);
    frmProductFilter = nullptr;
}

int pickProduct(QWidget* owner) {
    // The dialog is created on the first call with owner as its parent. Later calls reuse the
    // stored dialog and ignore owner until the variable is cleared.
    if (!frmProductFilter) frmProductFilter = new TfrmProductFilter(owner);
    frmProductFilter->exec();
    return SelectedRecordId;
}

TfrmProductFilter::~TfrmProductFilter() {
    // Freed with its owner while still stored: the variable must not dangle.
    if (frmProductFilter == this) frmProductFilter = nullptr;
}
