/*
 * Builds the customer search dialog from the shared criteria box (area tree, code box and name
 * box) and three buttons, and on OK rewrites the customer editor's list query. The area list is
 * opened once, when the dialog is built. btOkClick asks the editor about unsaved changes, then
 * closes QBaseInfo, gives it new SQL and parameters, reopens it and closes the dialog. The global
 * frmLookupProCus is cleared when the dialog is destroyed.
 */
#include "masterdata/LookupProCus.h"

#include "masterdata/InfoBase.h"
#include "masterdata/LookupTreeView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLookupProCus* frmLookupProCus = nullptr;

namespace {

// A missing code, name or area code counts as empty text.
const char* const kSearch = "select * from tcustomer where rtrim(ifnull(fCode, '')) like :Code "
                            "and rtrim(ifnull(fname, '')) like :Name";
const char* const kAreaCondition = " and ifnull(fAreaCode, '') like :AreaCode";

} // namespace

TfrmLookupProCus::TfrmLookupProCus(TfrmInfoBase* editor) : TfrmDailogBase(editor), editor_(editor) {
    setObjectName(QStringLiteral("frmLookupProCus"));
    setWindowTitle(QStringLiteral("检索"));

    QArea = areaList(this, false);
    const CustomerCriteria criteria = customerCriteria(this, QArea, QStringLiteral("代　　码："));
    lktvArea = criteria.lktvArea;
    edtCode = criteria.edtCode;
    edtName = criteria.edtName;

    btClear = addButton(QStringLiteral("清除[&C]"), "btClear", [this] { btClearClick(); });
    btOk = addButton(QStringLiteral("确定[&O]"), "btOk", [this] { btOkClick(); });
    btOk->setDefault(true);
    btCancel = addButton(QStringLiteral("取消"), "btCancel", [this] { btCancelClick(); });
    setCancelButton(btCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btClear);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(criteria.box, 1);
    layout->addLayout(buttons);
    resize(390, 200);

    // FormCreate
    runGuarded(this, [this] { QArea->open(); });
}

void TfrmLookupProCus::btOkClick() {
    // A customer being edited is saved or dropped only when the operator says so.
    if (!editor_->ConfirmSaveChanges()) return;
    // The area condition is appended only when an area is shown; without it, customers with any
    // area code, a missing one included, match.
    const bool byArea = !lktvArea->currentText().trimmed().isEmpty();
    db::DataSet* list = editor_->QBaseInfo;
    list->close();
    list->setSql(QString::fromUtf8(kSearch) + (byArea ? QString::fromUtf8(kAreaCondition) : QString()));
    // Both texts are wrapped in % so they match anywhere in the trimmed code or name; empty boxes
    // give '%%', which matches every row.
    list->setParam(QStringLiteral("Code"), QLatin1Char('%') + edtCode->text().trimmed() + QLatin1Char('%'));
    list->setParam(QStringLiteral("Name"), QLatin1Char('%') + edtName->text().trimmed() + QLatin1Char('%'));
    // Only a trailing % is added, so the chosen area code and every code that begins with it (its
    // subtree) match; the code is read from QArea's current row.
    if (byArea)
        list->setParam(QStringLiteral("AreaCode"),
                       QArea->fieldByName(QStringLiteral("fCode"))->asString().trimmed() + QLatin1Char('%'));
    list->open();
    // Reached only after the list has reopened; if open throws, the dialog stays up with its
    // entries.
    close();
}

// Clears only the entries; the editor's list stays as the last search left it.
void TfrmLookupProCus::btClearClick() {
    lktvArea->clearValue();
    edtCode->clear();
    edtName->clear();
}

void TfrmLookupProCus::btCancelClick() {
    close();
}

void TfrmLookupProCus::FormClose(CloseAction&) {}

TfrmLookupProCus::~TfrmLookupProCus() {
    // Freed with its owner while still stored: the variable must not dangle.
    if (frmLookupProCus == this) frmLookupProCus = nullptr;
}
