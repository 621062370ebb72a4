/*
 * Runs the extra work after a delivery note is saved. It remembers new list entries, customers and
 * products, drops lines that have no product name, and writes the balance figures into the note.
 * It also stores each line's price for the customer, offers to print, and reloads changed look-up
 * lists. The order in acSaveExecute matters: a customer code or product code assigned while
 * remembering entries is already on the note and its lines when customer prices are stored under
 * that code and each line's key. Line writes go through a transaction, and the data set's cached
 * updates are confirmed only after the commit returns.
 */
#include "documents/NoteForm.h"

#include "db/Transaction.h"
#include "documents/NoteKit.h"
#include "documents/NoteMemory.h"
#include "documents/NoteOptions.h"
#include "grid/LookupCombo.h"
#include "ui/Dialogs.h"

using notekit::hasValue;

void TfrmCustomerOut::acSaveExecute() {
    TfrmBillBase::acSaveExecute();
    // This must come before RememberCustomerPrices, which stores nothing while the note has no
    // customer code.
    RememberNewEntries();
    SnapshotBalance();
    // The returned numbers are 1-based. Example: rows 0 and 2 without a price yield 1 and 3, shown
    // joined as "1、3".
    const QList<int> withoutPrice = RememberCustomerPrices();
    if (!withoutPrice.isEmpty()) {
        QStringList numbers;
        for (int line : withoutPrice)
            numbers << QString::number(line);
        dialogs::message(QStringLiteral("送货单已保存。第 %1 行没有单价，没有记录为客户价格。")
                             .arg(numbers.join(QStringLiteral("、"))),
                         this);
    }
    acPrintExecute(); // asks "您确定要打印吗!" itself
    // Customers and products added anywhere since the lists were read (this chain, an
    // editor, the other connection, another copy of the program) are offered now; a list
    // whose table did not change is not read again: 3,000 products cost more than the save.
    RefreshList(QProducts, QStringLiteral("tProduct"), productsRead_);
    RefreshList(QCustomer, QStringLiteral("tCustomer"), customersRead_);
}

// commitUpdates runs only after the commit returns, so if writing fails the cached changes are
// still held as pending.
void TfrmCustomerOut::WriteLines() {
    db::Transaction t(*QDetail->connection());
    QDetail->writeUpdates();
    t.commit();
    QDetail->commitUpdates();
}

void TfrmCustomerOut::RememberNewEntries() {
    db::Connection& c = *QMaster->connection();
    notememory::rememberListValue(c, QStringLiteral("货款期限"), dblk_hkqx->currentText().trimmed());
    notememory::rememberListValue(c, QStringLiteral("销售类别"), dblk_xslb->currentText().trimmed());
    if (CustomerMemoryOn) {
        auto text = [this](const char* field) {
            return MasterValue(QString::fromLatin1(field)).toString().trimmed();
        };
        // A returned code means the customer was newly remembered under that code. The code is
        // written back onto the note so later steps see it.
        const std::optional<QString> code = notememory::rememberCustomer(
            c, {text("fkhbh"), text("fkhmc"), text("flxr"), text("flxdh"), text("flxdz"), text("ffax")});
        if (code) {
            QMaster->edit();
            QMaster->fieldByName(QStringLiteral("fkhbh"))->setValue(*code);
            QMaster->post();
        }
    }
    // Blank lines go first so they are neither remembered as products nor priced.
    if (AutoBlankLinesOn) DeleteBlankLines();
    if (ProductMemoryOn) RememberProducts();
}

void TfrmCustomerOut::DeleteBlankLines() {
    // Rows are walked from the end so deleting one does not shift the rows still to be visited.
    for (int r = QDetail->recordCount() - 1; r >= 0; --r) {
        if (hasValue(QDetail->valueAt(r, QStringLiteral("FNAME")))) continue;
        QDetail->moveTo(r);
        QDetail->deleteRecord();
    }
    WriteLines();
}

void TfrmCustomerOut::RememberProducts() {
    db::Connection& c = *QDetail->connection();
    // Example: with three lines, where only the second is new, that line gets its new code and the
    // other two are left alone.
    db::Connection::Batch batch(c); // the look-up prepared once for all lines
    try {
        db::Transaction t(c);
        for (int r = 0; r < QDetail->recordCount(); ++r) {
            const std::optional<QString> code = notememory::rememberProduct(
                c, LineKeyAt(r), QDetail->valueAt(r, QStringLiteral("fcode")).toString());
            if (!code) continue;
            QDetail->moveTo(r);
            QDetail->edit();
            QDetail->fieldByName(QStringLiteral("fcode"))->setValue(*code);
            QDetail->post();
        }
        // The new line codes are written in the same transaction as the products they name.
        QDetail->writeUpdates();
        t.commit();
    } catch (...) {
        // The codes given to lines went with the products that were rolled back.
        QDetail->cancelUpdates();
        throw;
    }
    QDetail->commitUpdates();
    // Leaves the cursor on the first line.
    QDetail->first();
}

// The balance before this note is the customer's other notes minus receipts. Example: other notes
// 500 and receipts 200 give 300; with this note at 120, the balance after is 420.
void TfrmCustomerOut::SnapshotBalance() {
    const notememory::Balance b =
        notememory::balance(*QMaster->connection(), MasterValue(QStringLiteral("fkhmc")).toString().trimmed(),
                            MasterValue(QStringLiteral("fID")));
    const double before = db::roundTo(b.otherNotes - b.receipts, 2);
    QMaster->edit();
    QMaster->fieldByName(QStringLiteral("famountmoney"))->setValue(before);
    QMaster->fieldByName(QStringLiteral("Fcurrentmoney"))->setValue(db::roundTo(b.note, 2));
    QMaster->fieldByName(QStringLiteral("fbalancemoney"))->setValue(db::roundTo(before + b.note, 2));
    QMaster->post();
}

QList<int> TfrmCustomerOut::RememberCustomerPrices() {
    QList<int> withoutPrice;
    const QVariant customerCode = MasterValue(QStringLiteral("fkhbh"));
    // Without a customer code nothing is stored, and no lines are reported as missing a price.
    if (!hasValue(customerCode)) return withoutPrice;
    const QString customer = MasterValue(QStringLiteral("fkhmc")).toString().trimmed();
    db::Connection& c = *QDetail->connection();
    db::Connection::Batch batch(c); // the look-up and the write prepared once for all lines
    db::Transaction t(c);
    for (int r = 0; r < QDetail->recordCount(); ++r) {
        const QVariant price = QDetail->valueAt(r, QStringLiteral("fUnitPrice"));
        if (price.isNull()) {
            withoutPrice << r + 1;
            continue;
        }
        notememory::rememberPrice(c, customer, customerCode.toString().trimmed(), LineKeyAt(r),
                                  price.toDouble());
    }
    t.commit();
    // Leaves the cursor on the last line.
    QDetail->last();
    return withoutPrice;
}
