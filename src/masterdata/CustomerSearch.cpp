/*
 * Builds the customer search: the constructor passes an unordered area list to the shared search
 * dialog, and BuildSearch turns the criteria into SQL and parameters.
 */
#include "masterdata/CustomerSearch.h"

#include "masterdata/FormKit.h"
#include "masterdata/LookupTreeView.h"

#include <QLineEdit>

TfrmLookupProCus* frmLookupProCus = nullptr;

namespace {

// A missing code, name or area code counts as empty text.
const char* const kSearch = "select * from tcustomer where rtrim(ifnull(fCode, '')) like :Code "
                            "and rtrim(ifnull(fname, '')) like :Name";
const char* const kAreaCondition = " and ifnull(fAreaCode, '') like :AreaCode";

} // namespace

TfrmLookupProCus::TfrmLookupProCus(TfrmInfoBase* editor)
    : TfrmEditorSearch(editor, areaList(nullptr, false), QStringLiteral("地　　区："), "lktvArea",
                       QStringLiteral("代　　码：")) {
    setObjectName(QStringLiteral("frmLookupProCus"));
    QArea = treeList_;
    lktvArea = lktvTree;
}

void TfrmLookupProCus::BuildSearch(QString& sql, db::Params& params) {
    const QString areaCode = chosenTreeCode();
    // Decided by the drop-down text alone: with text shown but a closed or empty area list,
    // areaCode is empty and the pattern % matches every area.
    const bool byArea = !lktvArea->currentText().trimmed().isEmpty();
    sql = QString::fromUtf8(kSearch) + (byArea ? QString::fromUtf8(kAreaCondition) : QString());
    // Code A1 binds %A1%; a blank box binds %%, which matches every row since a missing code reads
    // as empty text.
    params.insert(QStringLiteral("Code"), QLatin1Char('%') + edtCode->text().trimmed() + QLatin1Char('%'));
    params.insert(QStringLiteral("Name"), QLatin1Char('%') + edtName->text().trimmed() + QLatin1Char('%'));
    // Prefix match: area 01 binds 01%, taking 01, 0103 and any code that starts with 01.
    if (byArea) params.insert(QStringLiteral("AreaCode"), areaCode + QLatin1Char('%'));
}

TfrmLookupProCus::~TfrmLookupProCus() {
    // Freed with its owner while still stored: the variable must not dangle.
    if (frmLookupProCus == this) frmLookupProCus = nullptr;
}
