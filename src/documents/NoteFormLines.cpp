/*
 * Handles line entry on the delivery-note form: products picked from a list or a dialog, barcodes
 * scanned, customer prices recalled and line amounts worked out. Every change to a line goes
 * through the detail data set QDetail, and only while the note in QMaster can be edited. A line's
 * product is matched by its trimmed code, and its identity for price memory is a five-part key of
 * code, name, spec, colour and unit. Amounts are always quantity times unit price rounded to two
 * places. They are recomputed before each post, on a price change and on Enter in the amount
 * column.
 */
#include "documents/NoteForm.h"

#include "documents/NoteKit.h"
#include "documents/NoteMemory.h"
#include "documents/NoteOptions.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "masterdata/ProductPicker.h"
#include "ui/Dialogs.h"

#include <QLineEdit>

using notekit::hasValue;

namespace {

// The column order here is the order DBLK_CPCODEDblClick reads by position: 0 code, 1 name, 2
// spec, 3 colour, 4 unit, 5 retail price, 6 cost price.
const char* const kProductById =
    "select fcode, fname, fspec, fcolor, funitsname, fretailprice, fpreprice from tProduct where fid = :id";
// Both sides are trimmed and compared without case. When several products share a barcode, the one
// with the lowest fID wins. The first five columns line up with the by-id query so scanBarcode can
// read them by the same positions.
const char* const kProductByBarcode = "select fcode, fname, fspec, fcolor, funitsname from tProduct"
                                      " where trim(fbarcode) = :barcode collate nocase order by fID limit 1";

// Copies each value that is present into the data set's field of that name; a line
// keeps its earlier value where the product leaves a column empty.
void copyPresent(db::DataSet* to, const QList<std::pair<const char*, QVariant>>& values) {
    for (const auto& [field, v] : values)
        if (hasValue(v)) to->fieldByName(QString::fromLatin1(field))->setValue(v);
}

} // namespace

// Returns true when the note is already being edited. Returns false without editing when changes
// are not allowed, there is no note, or the note is submitted. Otherwise it starts an edit and
// reports whether that edit actually took.
bool TfrmCustomerOut::EditForLines() {
    if (QMaster->isEditing()) return true;
    if (!CanModify || !QMaster->isActive() || QMaster->isEmpty() ||
        MasterValue(QStringLiteral("fSubmitFlag")).toBool())
        return false;
    QMaster->edit();
    return QMaster->isEditing();
}

// Builds the line's identity for price and product memory from five trimmed texts at the given
// row, so stray spaces never make two keys differ.
notememory::LineKey TfrmCustomerOut::LineKeyAt(int row) const {
    auto text = [this, row](const char* field) {
        return QDetail->valueAt(row, QString::fromLatin1(field)).toString().trimmed();
    };
    return {text("fcode"), text("FNAME"), text("FSPEC"), text("FCOLOR"), text("FUNITS")};
}

// Example: quantity 2.5 at unit price 3.333 gives 8.3325, which is stored as 8.33. A null quantity
// or price is read through asFloat.
void TfrmCustomerOut::SetLineAmount() {
    const double qty = QDetail->fieldByName(QStringLiteral("fQty"))->asFloat();
    const double price = QDetail->fieldByName(QStringLiteral("fUnitPrice"))->asFloat();
    QDetail->fieldByName(QStringLiteral("fMoney"))->setValue(db::roundTo(qty * price, 2));
}

// The base class runs its checks first, then the amount is set, so every posted line carries a
// current amount.
void TfrmCustomerOut::QDetailBeforePost() {
    TfrmBillBase::QDetailBeforePost();
    SetLineAmount();
    // Lines entered here carry no product id; a line that does takes its product's cost.
    const QVariant product = QDetail->fieldByName(QStringLiteral("fResID"))->value();
    if (product.isNull() || !QProducts->isActive()) return;
    // A linear scan of the loaded product list by fID. copyPresent keeps the line's earlier cost
    // whenever the product's cost is empty.
    for (int r = 0; r < QProducts->recordCount(); ++r)
        if (QProducts->valueAt(r, QStringLiteral("fID")).toLongLong() == product.toLongLong()) {
            copyPresent(QDetail, {{"fPrePrice", QProducts->valueAt(r, QStringLiteral("fpreprice"))}});
            return;
        }
}

// Shared by the code and name drop-downs. It acts only when the list's current product agrees with
// what the line holds in the matching field. Example: line code "a01" and list code "A01 " match
// once trimmed and compared without case, so the name and the other fields are taken from that
// product.
void TfrmCustomerOut::TakeListedProduct(const char* lineKey, const char* listKey, const char* lineOther,
                                        const char* listOther) {
    // A line must already be in edit and the product list must have rows, or there is no current
    // product to read.
    if (!QDetail->isEditing() || !QProducts->isActive() || QProducts->isEmpty()) return;
    auto product = [this](const char* field) {
        return QProducts->fieldByName(QString::fromLatin1(field))->value();
    };
    const QVariant key = product(listKey);
    if (!hasValue(key)) return;
    if (QDetail->fieldByName(QString::fromLatin1(lineKey))
            ->asString()
            .trimmed()
            .compare(key.toString().trimmed(), Qt::CaseInsensitive) != 0)
        return;
    QDetail->fieldByName(QString::fromLatin1(lineOther))->setValue(product(listOther)); // even without value
    copyPresent(QDetail, {{"FSPEC", product("fSpec")},
                          {"FCOLOR", product("fcolor")},
                          {"FUNITS", product("fUnitsName")},
                          {"fUnitPrice", product("fretailprice")},
                          {"fPrePrice", product("fpreprice")}});
}

void TfrmCustomerOut::DBLK_CPCODECloseUp() {
    TakeListedProduct("fcode", "fCode", "FNAME", "fName");
}

void TfrmCustomerOut::dblk_cpmcCloseUp() {
    TakeListedProduct("FNAME", "fName", "fcode", "fCode");
}

// The picker runs before the edit check, so a pick made while the note is not in edit is dropped.
void TfrmCustomerOut::DBLK_CPCODEDblClick() {
    const int id = pickProduct(this);
    if (!QMaster->isEditing() || id <= 0) return;
    if (!QDetail->isEditing()) QDetail->edit(); // a new line when the note has none
    const db::ResultSet r =
        QDetail->connection()->select(QString::fromUtf8(kProductById), {{QStringLiteral("id"), id}});
    if (r.rows.empty()) return;
    const QVariantList& p = r.rows.front();
    // The indices follow the column order of kProductById.
    copyPresent(QDetail, {{"fcode", p.at(0)},
                          {"FNAME", p.at(1)},
                          {"FSPEC", p.at(2)},
                          {"FCOLOR", p.at(3)},
                          {"FUNITS", p.at(4)},
                          {"fUnitPrice", p.at(5)},
                          {"fPrePrice", p.at(6)}});
    // Updates the grid's open editor so the copied values show without leaving the cell.
    wwDGDetail->refreshEditor();
}

void TfrmCustomerOut::dblk_cpmcDblClick() {
    DBLK_CPCODEDblClick();
}

// Only Enter triggers a scan. Clearing the key keeps Enter from reaching the box. The box is then
// emptied and refocused after the guarded scan, ready for the next code.
void TfrmCustomerOut::edt_barcodeKeyPress(QChar& key) {
    if (key != QLatin1Char('\r')) return;
    key = QChar();
    runGuarded(this, [this] { scanBarcode(); });
    edt_barcode->clear();
    edt_barcode->setFocus();
}

void TfrmCustomerOut::scanBarcode() {
    // An empty box names no product, not the ones without a barcode.
    const QString barcode = edt_barcode->text().trimmed();
    if (barcode.isEmpty()) return;
    // The product is looked up before the note is put into edit, so an unknown barcode leaves the
    // note untouched.
    const db::ResultSet r = QDetail->connection()->select(QString::fromUtf8(kProductByBarcode),
                                                          {{QStringLiteral("barcode"), barcode}});
    if (r.rows.empty()) {
        dialogs::message(QStringLiteral("条码错误!"), this);
        return;
    }
    // A scanned line belongs to an edit of the note, saved or thrown away with it.
    if (!EditForLines()) {
        const bool noNote = !QMaster->isActive() || QMaster->isEmpty();
        dialogs::message(noNote ? QStringLiteral("没有单据，请先新建单据。")
                         : MasterValue(QStringLiteral("fSubmitFlag")).toBool()
                             ? QStringLiteral("单据已审核，不能修改")
                             : QStringLiteral("当前单据不能修改"),
                         this);
        return;
    }
    const QVariantList& p = r.rows.front();
    const QString code = p.at(0).toString().trimmed();
    // Matching is by trimmed code, so repeated scans of one product raise that line's quantity
    // instead of adding lines. Example: a third scan turns quantity 2 into 3.
    for (int row = 0; row < QDetail->recordCount(); ++row) {
        if (QDetail->valueAt(row, QStringLiteral("fcode")).toString().trimmed() != code) continue;
        QDetail->moveTo(row);
        QDetail->edit();
        // A line without quantity counts as none: the scan makes it one.
        db::Field* qty = QDetail->fieldByName(QStringLiteral("fQty"));
        qty->setValue(qty->isNull() ? 1.0 : qty->asFloat() + 1);
        QDetail->post();
        return;
    }
    // No existing line has this code, so a new line is added with quantity 1. Its prices are not
    // set here.
    QDetail->append();
    QDetail->fieldByName(QStringLiteral("fcode"))->setValue(p.at(0));
    QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(p.at(1));
    QDetail->fieldByName(QStringLiteral("FSPEC"))->setValue(p.at(2));
    QDetail->fieldByName(QStringLiteral("FCOLOR"))->setValue(p.at(3));
    QDetail->fieldByName(QStringLiteral("FUNITS"))->setValue(p.at(4));
    QDetail->fieldByName(QStringLiteral("fQty"))->setValue(1);
    QDetail->post();
}

void TfrmCustomerOut::QDetailfQtyValidate() {
    LookupCustomerPrice();
}

// Runs when the quantity is validated. It needs both a customer on the note and a product name on
// the line, and shows a message when either is missing. With price memory off it stops after those
// checks.
void TfrmCustomerOut::LookupCustomerPrice() {
    const QVariant customer = MasterValue(QStringLiteral("fkhmc"));
    if (!hasValue(customer)) {
        dialogs::message(QStringLiteral("请先选择客户!"), this);
        return;
    }
    if (!hasValue(QDetail->fieldByName(QStringLiteral("FNAME"))->value())) {
        dialogs::message(QStringLiteral("请先选择产品!"), this);
        return;
    }
    if (!CustomerPriceMemoryOn) return;
    const std::optional<double> price = notememory::customerPrice(
        *QDetail->connection(), customer.toString().trimmed(), LineKeyAt(QDetail->recNo()));
    // A remembered price replaces the unit price, which then changes the amount through
    // QDetailfUnitPriceChange. Without one, the price typed on the line stays.
    if (price) QDetail->fieldByName(QStringLiteral("fUnitPrice"))->setValue(*price);
}

void TfrmCustomerOut::QDetailfUnitPriceChange() {
    SetLineAmount();
}

// Enter in the amount column recomputes the amount from quantity and price, opening the line for
// edit if it is not already. Any other key, or Enter in any other column, is ignored.
void TfrmCustomerOut::wwDGDetailKeyPress(QChar& key) {
    if (key != QLatin1Char('\r') ||
        wwDGDetail->currentColumn() != wwDGDetail->columnOf(QStringLiteral("fMoney")))
        return;
    if (!QMaster->isEditing() || !QDetail->isActive() || QDetail->isEmpty()) return;
    if (!QDetail->isEditing()) QDetail->edit();
    SetLineAmount();
}
