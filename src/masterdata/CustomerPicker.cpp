/*
 * Implements the customer picker and pickCustomer, the entry point callers use. pickCustomer
 * creates the picker once, under the owner passed on the first call, shows it modally and returns
 * SelectedRecordId. btFilterClick turns the area, code and name criteria into LIKE patterns for
 * kCustomerSearch. The area is matched by prefix on the code held in the tree box's tooltip, and
 * code and name by contains.
 */
#include "masterdata/CustomerPicker.h"

#include "data/Globals.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"
#include "masterdata/LookupTreeView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCustomerFilter* frmCustomerFilter = nullptr;

namespace {

// A missing area code, code or name counts as empty text, so such customers are
// still listed.
const char* const kCustomerSearch = "select fid, fCode, fAreaCode, fName from vCustomer "
                                    "where rtrim(ifnull(fAreaCode, '')) like :AreaCode "
                                    "and rtrim(ifnull(fCode, '')) like :Code "
                                    "and rtrim(ifnull(fName, '')) like :Name";

} // namespace

TfrmCustomerFilter::TfrmCustomerFilter(QWidget* parent) : TfrmPickerBase(parent) {
    setObjectName(QStringLiteral("frmCustomerFilter"));
    setWindowTitle(QStringLiteral("客户检索"));

    QArea = areaList(this, false);
    QCustomer = clientQuery(this, QStringLiteral("QCustomer"));
    // The picker's result dataset is the customer query.
    QResult = QCustomer;

    const SearchCriteria criteria = customerCriteria(this, QArea, QStringLiteral("客户代码："));
    lktvArea = criteria.tree;
    edtCode = criteria.edtCode;
    edtName = criteria.edtName;
    firstEdit = edtName;

    DBGrid1->setDataSet(QCustomer);
    DBGrid1->setColumns({gridColumn(QStringLiteral("fCode"), QStringLiteral("代码"), 92),
                         gridColumn(QStringLiteral("fAreaCode"), QStringLiteral("地区码"), 94),
                         gridColumn(QStringLiteral("fName"), QStringLiteral("名称"), 211)});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btClear);
    buttons->addWidget(btFilter);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(criteria.box);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(440, 420);

    // QArea is opened only if it is not already open.
    if (!QArea->isActive()) QArea->open();
    connect(lktvArea, &LookupTreeView::closeUp, this, [this] { lktvAreaCloseUp(); });
}

void TfrmCustomerFilter::lktvAreaCloseUp() {
    // The chosen area's code is held as the box's hint until the next choice or search.
    if (!lktvArea->currentText().trimmed().isEmpty())
        lktvArea->setToolTip(QArea->fieldByName(QStringLiteral("fCode"))->asString());
    else
        lktvArea->setToolTip(QString());
}

void TfrmCustomerFilter::btFilterClick() {
    // An area box emptied by typing drops its stale code, so the area pattern becomes "%".
    if (lktvArea->currentText().trimmed().isEmpty()) lktvArea->setToolTip(QString());
    // For example, area code "A01", code "12" and name "" give "A01%", "%12%" and "%". Because the
    // query replaces missing texts with '', empty criteria match every customer.
    runSearch(QString::fromUtf8(kCustomerSearch),
              {{QStringLiteral("AreaCode"), lktvArea->toolTip().trimmed() + QLatin1Char('%')},
               {QStringLiteral("Code"), QLatin1Char('%') + edtCode->text().trimmed() + QLatin1Char('%')},
               {QStringLiteral("Name"), QLatin1Char('%') + edtName->text().trimmed() + QLatin1Char('%')}});
}

void TfrmCustomerFilter::btClearClick() {
    lktvArea->clearValue();
    edtCode->clear();
    edtName->clear();
    // Closing the query empties the result grid.
    QCustomer->close();
}

void TfrmCustomerFilter::FormClose(CloseAction&) {
    // Only the global is cleared, so the next pickCustomer builds a new picker.
    frmCustomerFilter = nullptr;
}

// owner is used only when the picker is first created; later calls reuse the existing one.
int pickCustomer(QWidget* owner) {
    if (!frmCustomerFilter) frmCustomerFilter = new TfrmCustomerFilter(owner);
    frmCustomerFilter->exec();
    return SelectedRecordId;
}

TfrmCustomerFilter::~TfrmCustomerFilter() {
    // Freed with its owner while still stored: the variable must not dangle.
    if (frmCustomerFilter == this) frmCustomerFilter = nullptr;
}
