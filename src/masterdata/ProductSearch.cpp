/*
 * Builds the product editor's search over tProduct. TfrmEditorSearch supplies the type tree and
 * the code and name boxes. BuildSearch turns whichever of them are filled into and-joined
 * conditions with named parameters.
 */
#include "masterdata/ProductSearch.h"

#include "masterdata/FormKit.h"

#include <QLineEdit>

TfrmLookupProduct* frmLookupProduct = nullptr;

namespace {

const char* const kProducts = "Select * from tProduct";
// A missing type code, code or name counts as empty text.
const char* const kTypeCondition = "ifnull(fTypeCode, '') like :TypeCode";
const char* const kCodeEquals = "rtrim(ifnull(fCode, '')) = :Code collate nocase";
const char* const kCodeLike = "rtrim(ifnull(fCode, '')) like :Code";
const char* const kNameEquals = "rtrim(ifnull(fName, '')) = :Name collate nocase";
const char* const kNameLike = "rtrim(ifnull(fName, '')) like :Name";

} // namespace

TfrmLookupProduct::TfrmLookupProduct(TfrmInfoBase* editor)
    : TfrmEditorSearch(editor, productTypeList(nullptr), QStringLiteral("类　　别："), "lktvType",
                       QStringLiteral("代　　码：")) {
    setObjectName(QStringLiteral("frmLookupProduct"));
    // QProductType and lktvType are the base's tree list and tree, under this form's own names.
    QProductType = treeList_;
    lktvType = lktvTree;
}

// Example: type "01", code "a01" and name "%bolt%" give "Select * from tProduct where" followed by
// the type, code-equality and name-like conditions joined by "and", with TypeCode "01%". The
// equality ignores case and trailing blanks in the stored code. With nothing filled, no where
// clause is added and the whole table is returned.
void TfrmLookupProduct::BuildSearch(QString& sql, db::Params& params) {
    QStringList conditions;
    const QString typeCode = chosenTreeCode();
    if (!typeCode.isEmpty()) {
        conditions << QString::fromUtf8(kTypeCondition);
        params.insert(QStringLiteral("TypeCode"), typeCode + QLatin1Char('%'));
    }
    // Typed text is a pattern only when it holds "%".
    auto byText = [&](const QLineEdit* box, const char* equals, const char* like, const QString& param) {
        const QString text = box->text().trimmed();
        if (text.isEmpty()) return;
        conditions << QString::fromUtf8(text.contains(QLatin1Char('%')) ? like : equals);
        params.insert(param, text);
    };
    byText(edtCode, kCodeEquals, kCodeLike, QStringLiteral("Code"));
    byText(edtName, kNameEquals, kNameLike, QStringLiteral("Name"));
    sql = QString::fromUtf8(kProducts);
    if (!conditions.isEmpty()) sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

TfrmLookupProduct::~TfrmLookupProduct() {
    if (frmLookupProduct == this) frmLookupProduct = nullptr;
}
