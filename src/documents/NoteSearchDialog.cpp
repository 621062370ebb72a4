/*
 * A query dialog that builds a filtered statement over tsellout from its boxes and reopens the
 * delivery-note window's QMaster with it. The constructor creates the customer and storage
 * lookups, the text and date boxes, lays them out and connects the buttons and date changes;
 * FormCreate then opens the lookups and empties both combos. Open keeps one dialog in the global
 * frmLookupCustomerOut and brings it to the front. On OK, once the note window has settled any
 * pending changes, each filled box appends one condition and binds its parameter. The dialog hides
 * rather than closes, so its entries remain for the next Open.
 */
#include "documents/NoteSearchDialog.h"

#include "documents/NoteForm.h"
#include "documents/NoteKit.h"
#include "forms/Actions.h"
#include "forms/FormSlot.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"
#include "ui/DateBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Null until the first Open creates the dialog; later calls reuse it.
TfrmLookupCustomerOut* frmLookupCustomerOut = nullptr;

namespace {

const char* const kCustomers = "select fID, fCode, fName from tCustomer";
const char* const kStorages = "select fId, fCode, fName from tStorage order by fCode";

// Both patterns are always bound, with backslash as their escape character; a note without hand
// number compares as '0' instead of dropping out as null.
const char* const kNotes = "select * from tsellout where fID >= 0"
                           " and rtrim(fNO) like :no escape '\\'"
                           " and ifnull(fHandWorkNO, '0') like :handNo escape '\\'";
// The fragments below are appended only when their box has a value; each names the parameter that
// bitbtnOkClick inserts for it.
const char* const kByCustomer = " and fCustomerID = :customerId";
const char* const kByStorage = " and fOutDepot = :storageId";
const char* const kMadeFrom = " and fDate >= :dateFrom";
// Compared with <, and bound to notekit::dayAfter of the end date, so notes made during the end
// day itself fall inside the range.
const char* const kMadeUntil = " and fDate < :dateAfter";
const char* const kAuditedFrom = " and fSubmitDate >= :submitFrom";
const char* const kAuditedUntil = " and fSubmitDate < :submitAfter";
const char* const kByMaker = " and fMaker = :maker";
const char* const kBySubmitUser = " and fSubmitUser = :submitUser";
// fID orders notes of the same date, so the row order does not change between queries.
const char* const kOrder = " order by fDate, fID";

} // namespace

TfrmLookupCustomerOut::TfrmLookupCustomerOut(QWidget* parent) : TfrmLookupBase(parent) {
    setObjectName(QStringLiteral("frmLookupCustomerOut"));
    setWindowTitle(QStringLiteral("查询"));

    QCustomer = clientQuery(this, QStringLiteral("QCustomer"), QString::fromUtf8(kCustomers));
    QStorage = clientQuery(this, QStringLiteral("QStorage"), QString::fromUtf8(kStorages));

    // Both helpers create a child of Panel1 and give it an object name.
    auto text = [this](const char* name) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto date = [this](const char* name) {
        auto* d = new ui::DateBox(Panel1);
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };
    using LC = db::LookupColumn;
    edtNO = text("edtNO");
    edtHandNO = text("edtHandNO");
    // The box shows and returns fCode; chosenId maps that text back to the customer's fID.
    lkcbCustomerCode = new grid::LookupCombo(QCustomer, QStringLiteral("fCode"),
                                             {LC{QStringLiteral("fCode"), QStringLiteral("编码"), 10},
                                              LC{QStringLiteral("fName"), QStringLiteral("名称"), 24}},
                                             Panel1);
    lkcbCustomerCode->setObjectName(QStringLiteral("lkcbCustomerCode"));
    // Keyed by fName, so chosenId finds the storage by its name, not its code.
    lkcbStorage = new grid::LookupCombo(QStorage, QStringLiteral("fName"),
                                        {LC{QStringLiteral("fName"), QStringLiteral("名称"), 16},
                                         LC{QStringLiteral("fCode"), QStringLiteral("编码"), 8}},
                                        Panel1);
    lkcbStorage->setObjectName(QStringLiteral("lkcbStorage"));
    edtDateBegin = date("edtDateBegin");
    edtDateEnd = date("edtDateEnd");
    edtSubmitDateBegin = date("edtSubmitDateBegin");
    edtSubmitDateEnd = date("edtSubmitDateEnd");
    edtMaker = text("edtMaker");
    edtSubmitUser = text("edtSubmitUser");

    auto* form = new QFormLayout(Panel1);
    // Lays two boxes on one row with a "至" label between them; the label's buddy is the end box.
    auto pair = [this](QWidget* from, QWidget* to) {
        auto* row = new QHBoxLayout;
        row->addWidget(from, 1);
        auto* l = new QLabel(QStringLiteral("至"), Panel1);
        l->setBuddy(to);
        row->addWidget(l);
        row->addWidget(to, 1);
        return row;
    };
    form->addRow(QStringLiteral("单　　号："), edtNO);
    form->addRow(QStringLiteral("手工单号："), edtHandNO);
    form->addRow(QStringLiteral("客户编码："), lkcbCustomerCode);
    form->addRow(QStringLiteral("出货仓库："), lkcbStorage);
    form->addRow(QStringLiteral("制单日期："), pair(edtDateBegin, edtDateEnd));
    form->addRow(QStringLiteral("审核日期："), pair(edtSubmitDateBegin, edtSubmitDateEnd));
    form->addRow(QStringLiteral("制 单 人："), edtMaker);
    form->addRow(QStringLiteral("审 核 人："), edtSubmitUser);
    resize(420, 330);

    // Only OK runs through runGuarded, so a failing query is reported rather than leaving the
    // handler by an exception.
    connect(bitbtnOk, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { bitbtnOkClick(); }); });
    connect(bitbtnClear, &QPushButton::clicked, this, [this] { bitbtnClearClick(); });
    connect(edtDateBegin, &QDateEdit::dateChanged, this, [this] { edtDateBeginDateChange(); });
    connect(edtDateEnd, &QDateEdit::dateChanged, this, [this] { edtDateEndDateChange(); });
    connect(edtSubmitDateBegin, &QDateEdit::dateChanged, this, [this] { edtSubmitDateBeginDateChange(); });
    connect(edtSubmitDateEnd, &QDateEdit::dateChanged, this, [this] { edtSubmitDateEndDateChange(); });

    // Called last because it opens the lookup queries and resets the combos, which must exist by
    // then.
    FormCreate();
}

TfrmLookupCustomerOut* TfrmLookupCustomerOut::Open(QWidget* owner) {
    // Created only when the global is null; a dialog that was hidden is shown again with its
    // earlier entries.
    if (!frmLookupCustomerOut) form(frmLookupCustomerOut).create(owner);
    frmLookupCustomerOut->show();
    frmLookupCustomerOut->raise();
    frmLookupCustomerOut->activateWindow();
    return frmLookupCustomerOut;
}

void TfrmLookupCustomerOut::FormCreate() {
    runGuarded(this, [this] {
        QCustomer->open();
        QStorage->open();
    });
    // Both combos start with no row and no text, so no customer or storage filter is preset.
    for (grid::LookupCombo* box : {lkcbCustomerCode, lkcbStorage}) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

// Scans the list rows one by one and returns the id of the first row whose shown field, trimmed,
// equals the trimmed box text. When no row matches it returns -1, so typed text that names no row
// still adds its condition instead of silently dropping it.
QVariant TfrmLookupCustomerOut::chosenId(grid::LookupCombo* box, const QString& shownField,
                                         const QString& idField) {
    const QString shown = box->currentText().trimmed();
    db::DataSet* list = box->list();
    for (int row = 0; list && row < list->recordCount(); ++row)
        if (list->valueAt(row, shownField).toString().trimmed() == shown) return list->valueAt(row, idField);
    return -1;
}

void TfrmLookupCustomerOut::bitbtnOkClick() {
    // Without a delivery-note window there is nothing to show the notes in.
    if (!frmCustomerOut) {
        hide();
        return;
    }
    // A note being entered there is saved or thrown away only when the operator says so.
    if (!frmCustomerOut->ConfirmSaveChanges()) return;

    QString sql = QString::fromUtf8(kNotes);
    // Both prefix patterns are bound on every query, even when their boxes are empty.
    db::Params params{{QStringLiteral("no"), notekit::startsWith(edtNO->text().trimmed())},
                      {QStringLiteral("handNo"), notekit::startsWith(edtHandNO->text().trimmed())}};
    if (!lkcbCustomerCode->currentText().isEmpty()) {
        sql += QString::fromUtf8(kByCustomer);
        params.insert(QStringLiteral("customerId"),
                      chosenId(lkcbCustomerCode, QStringLiteral("fCode"), QStringLiteral("fID")));
    }
    if (!lkcbStorage->currentText().isEmpty()) {
        sql += QString::fromUtf8(kByStorage);
        params.insert(QStringLiteral("storageId"),
                      chosenId(lkcbStorage, QStringLiteral("fName"), QStringLiteral("fId")));
    }
    // An emptied "至" leaves the range open at its end.
    auto range = [&](const ui::DateBox* from, const ui::DateBox* to, const char* fromSql,
                     const char* untilSql, const QString& fromName, const QString& untilName) {
        if (from->isEmpty()) return;
        sql += QString::fromUtf8(fromSql);
        params.insert(fromName, notekit::dayStart(from->date()));
        if (to->isEmpty()) return;
        sql += QString::fromUtf8(untilSql);
        params.insert(untilName, notekit::dayAfter(to->date()));
    };
    range(edtDateBegin, edtDateEnd, kMadeFrom, kMadeUntil, QStringLiteral("dateFrom"),
          QStringLiteral("dateAfter"));
    range(edtSubmitDateBegin, edtSubmitDateEnd, kAuditedFrom, kAuditedUntil, QStringLiteral("submitFrom"),
          QStringLiteral("submitAfter"));
    // The maker must equal the trimmed text exactly; no pattern is used here.
    if (!edtMaker->text().isEmpty()) {
        sql += QString::fromUtf8(kByMaker);
        params.insert(QStringLiteral("maker"), edtMaker->text().trimmed());
    }
    if (!edtSubmitUser->text().isEmpty()) {
        sql += QString::fromUtf8(kBySubmitUser);
        params.insert(QStringLiteral("submitUser"), edtSubmitUser->text().trimmed());
    }
    sql += QString::fromUtf8(kOrder);

    // The note window's data set is closed before its statement changes, and the parameters are
    // set only after setSql. If open fails, hide is never reached and the dialog stays up for
    // another try.
    db::DataSet* notes = frmCustomerOut->QMaster;
    notes->close();
    notes->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        notes->setParam(it.key(), it.value());
    notes->open();
    hide();
}

// Hiding keeps the entries for the next Open.
void TfrmLookupCustomerOut::bitbtnCloseClick() {
    hide();
}

// Empties every box and both combos; no query runs until OK.
void TfrmLookupCustomerOut::bitbtnClearClick() {
    for (QLineEdit* e : {edtNO, edtHandNO, edtMaker, edtSubmitUser})
        e->clear();
    for (grid::LookupCombo* box : {lkcbCustomerCode, lkcbStorage}) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
    for (ui::DateBox* d : {edtDateBegin, edtDateEnd, edtSubmitDateBegin, edtSubmitDateEnd})
        d->clear();
}

// Hands the new start date to the end box through ui::copyStartDate.
void TfrmLookupCustomerOut::edtDateBeginDateChange() {
    ui::copyStartDate(edtDateBegin, edtDateEnd);
}

// Checks the end date against the start, with this dialog as parent of any message.
void TfrmLookupCustomerOut::edtDateEndDateChange() {
    ui::checkEndDate(edtDateBegin, edtDateEnd, this);
}

// Same handling for the audit dates as for the making dates.
void TfrmLookupCustomerOut::edtSubmitDateBeginDateChange() {
    ui::copyStartDate(edtSubmitDateBegin, edtSubmitDateEnd);
}

// Checks the audit end date against its start.
void TfrmLookupCustomerOut::edtSubmitDateEndDateChange() {
    ui::checkEndDate(edtSubmitDateBegin, edtSubmitDateEnd, this);
}
