/*
 * Runs the receipt search dialog. The operator fills any of the boxes. OK turns the filled ones
 * into conditions appended to a query of tPayCustomer and reopens the owner window's QMaster with
 * it, so the receipt window browses only the found receipts. The dialog keeps its own customer
 * list to turn the shown code into an id, copies each start amount into the end box, and starts
 * with every box empty. Without an owner, OK does nothing after its amount check.
 */
#include "documents/ReceiptSearchDialog.h"

#include "clock/Clock.h"
#include "db/DataSet.h"
#include "documents/ReceiptForm.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"
#include "masterdata/UpperCase.h"
#include "ui/DateBox.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TfrmLookupPaymentCustomer* frmLookupPaymentCustomer = nullptr;

namespace {

const char* const kCustomers = "select fID,fCode,fName from tCustomer order by fCode";
// fid <> 0 is the base condition, so every filter can be appended as " and ...".
const char* const kSearch = "select * from tPayCustomer where fid <> 0";
const char* const kNumberLike = " and fNO like :no";
const char* const kNumberIs = " and fNO = :no";
const char* const kCustomerIs = " and fCustomerID = :customerId";
const char* const kKindIs = " and fPayType = :payType";
// Stored dates are "yyyy-MM-dd HH:mm:ss" texts: a day runs up to the next day's text.
const char* const kMadeFrom = " and fDate >= :dateFrom";
// :dateAfter is the day after the end box, so with < every time on the end day still falls inside
// the range.
const char* const kMadeTo = " and fDate < :dateAfter";
const char* const kAuditedFrom = " and fSubmitDate >= :submitFrom";
const char* const kAuditedTo = " and fSubmitDate < :submitAfter";
const char* const kMakerIs = " and fMaker = :maker";
const char* const kAuditorIs = " and fSubmitUser = :submitUser";
// Both bounds are used whenever the start amount is filled.
const char* const kAmountRange = " and fSum >= :payFrom and fSum <= :payTo";

QString dayText(const QDate& d) {
    // Matches the leading date part of the stored "yyyy-MM-dd HH:mm:ss" text.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

double amountOf(const QLineEdit* box) {
    // Empty or non-numeric text reads as 0.
    return box->text().trimmed().toDouble();
}

} // namespace

TfrmLookupPaymentCustomer::TfrmLookupPaymentCustomer(TfrmPaymentCustomer* owner)
    : TfrmLookupBase(owner), Owner(owner) {
    setObjectName(QStringLiteral("frmLookupPaymentCustomer"));
    setWindowTitle(QStringLiteral("收款单查询"));
    resize(420, 330);

    QCustomer = clientQuery(this, QStringLiteral("QCustomer"), QString::fromUtf8(kCustomers));

    edtNO = new QLineEdit(Panel1);
    edtNO->setObjectName(QStringLiteral("edtNO"));
    setUpperCase(edtNO);
    lblNOHint = new QLabel(QStringLiteral("(\"%%\")"), Panel1);
    lblNOHint->setObjectName(QStringLiteral("lblNOHint"));
    lblNOHint->setToolTip(QStringLiteral("单号中含有%时按模式查找，否则查找完全相同的单号"));
    using LC = db::LookupColumn;
    lkcbCustomerCode = new grid::LookupCombo(QCustomer, QStringLiteral("fCode"),
                                             {LC{QStringLiteral("fCode"), QStringLiteral("编码"), 10},
                                              LC{QStringLiteral("fName"), QStringLiteral("名称"), 24}},
                                             Panel1);
    lkcbCustomerCode->setObjectName(QStringLiteral("lkcbCustomerCode"));
    wwDBPayCustomer = new QComboBox(Panel1);
    wwDBPayCustomer->setObjectName(QStringLiteral("wwDBPayCustomer"));
    wwDBPayCustomer->addItem(QStringLiteral("收款单"), QStringLiteral("0"));
    wwDBPayCustomer->addItem(QStringLiteral("预收款单"), QStringLiteral("1"));
    // Each date box calls its own handler inside runGuarded whenever its date changes.
    auto date = [this](const char* name, void (TfrmLookupPaymentCustomer::*handler)()) {
        auto* box = new ui::DateBox(Panel1);
        box->setObjectName(QString::fromLatin1(name));
        connect(box, &QDateEdit::dateChanged, this,
                [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); });
        return box;
    };
    edtDateBegin = date("edtDateBegin", &TfrmLookupPaymentCustomer::edtDateBeginDateChange);
    edtDateEnd = date("edtDateEnd", &TfrmLookupPaymentCustomer::edtDateEndDateChange);
    edtSubmitDateBegin = date("edtSubmitDateBegin", &TfrmLookupPaymentCustomer::edtSubmitDateBeginDateChange);
    edtSubmitDateEnd = date("edtSubmitDateEnd", &TfrmLookupPaymentCustomer::edtSubmitDateEndDateChange);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtMaker = edit("edtMaker");
    edtSubmitUser = edit("edtSubmitUser");
    payBegin = edit("payBegin");
    payEnd = edit("payEnd");
    for (QLineEdit* amount : {payBegin, payEnd}) {
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Accepts an optional minus, digits and at most one point, for example "-12.5". A lone "-"
        // or "." also passes and reads as 0 in amountOf.
        amount->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), amount));
    }

    auto* grid = new QGridLayout(Panel1);
    // A box alone, or a pair "from 至 to"; the number box has its hint beside it instead.
    auto row = [&](int r, const QString& caption, QWidget* from, QWidget* to) {
        auto* l = new QLabel(caption, Panel1);
        l->setBuddy(from);
        grid->addWidget(l, r, 0, Qt::AlignRight);
        if (!to) {
            grid->addWidget(from, r, 1, 1, 3);
            return;
        }
        grid->addWidget(from, r, 1);
        // The hint takes columns 2 and 3, with no 至 label.
        if (to == lblNOHint) {
            grid->addWidget(to, r, 2, 1, 2);
            return;
        }
        auto* between = new QLabel(QStringLiteral("至"), Panel1);
        between->setBuddy(to);
        grid->addWidget(between, r, 2);
        grid->addWidget(to, r, 3);
    };
    row(0, QStringLiteral("单　　号："), edtNO, lblNOHint);
    row(1, QStringLiteral("客户编码："), lkcbCustomerCode, nullptr);
    row(2, QStringLiteral("收款类型："), wwDBPayCustomer, nullptr);
    row(3, QStringLiteral("制单日期："), edtDateBegin, edtDateEnd);
    row(4, QStringLiteral("制 单 人："), edtMaker, nullptr);
    row(5, QStringLiteral("审核日期："), edtSubmitDateBegin, edtSubmitDateEnd);
    row(6, QStringLiteral("审 核 人："), edtSubmitUser, nullptr);
    row(7, QStringLiteral("收款总额："), payBegin, payEnd);
    // Only the control columns 1 and 3 stretch, so labels keep their width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(bitbtnOk, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { bitbtnOkClick(); }); });
    connect(bitbtnClear, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { bitbtnClearClick(); }); });
    // Typing a start amount copies it into the end box. Example: start 100 sets the end to 100, so
    // the search asks for exactly 100 until the end box is changed.
    connect(payBegin, &QLineEdit::textChanged, this, [this] { PayBeginChange(); });

    // FormCreate opens the customer list, and then every box is emptied, so the first search has
    // no conditions.
    runGuarded(this, [this] { FormCreate(); });
    bitbtnClearClick();
}

TfrmLookupPaymentCustomer::~TfrmLookupPaymentCustomer() {
    if (frmLookupPaymentCustomer == this) frmLookupPaymentCustomer = nullptr;
}

void TfrmLookupPaymentCustomer::FormCreate() {
    QCustomer->open();
}

// --- Boxes ------------------------------------------------------------------------------------

void TfrmLookupPaymentCustomer::bitbtnClearClick() {
    edtNO->clear();
    // The customer box is editable, so index -1 alone would leave typed text in it. clearEditText
    // removes that text.
    lkcbCustomerCode->setCurrentIndex(-1);
    lkcbCustomerCode->clearEditText();
    // With index -1 the kind box's text is empty, so SearchQuery adds no kind condition.
    wwDBPayCustomer->setCurrentIndex(-1);
    edtMaker->clear();
    edtSubmitUser->clear();
    for (ui::DateBox* box : {edtDateBegin, edtDateEnd, edtSubmitDateBegin, edtSubmitDateEnd})
        box->clear();
    payBegin->clear();
    payEnd->clear();
}

void TfrmLookupPaymentCustomer::edtDateBeginDateChange() {
    // The made-date and audit-date ranges are handled the same way, each start paired with its own
    // end box.
    ui::copyStartDate(edtDateBegin, edtDateEnd);
}

void TfrmLookupPaymentCustomer::edtSubmitDateBeginDateChange() {
    ui::copyStartDate(edtSubmitDateBegin, edtSubmitDateEnd);
}

void TfrmLookupPaymentCustomer::edtDateEndDateChange() {
    // Each end date is checked against its own start date.
    ui::checkEndDate(edtDateBegin, edtDateEnd, this);
}

void TfrmLookupPaymentCustomer::edtSubmitDateEndDateChange() {
    ui::checkEndDate(edtSubmitDateBegin, edtSubmitDateEnd, this);
}

void TfrmLookupPaymentCustomer::PayBeginChange() {
    payEnd->setText(payBegin->text());
}

// --- Search -----------------------------------------------------------------------------------

TfrmLookupPaymentCustomer::Query TfrmLookupPaymentCustomer::SearchQuery() const {
    // q.sql grows by appending conditions in the order of the boxes. q.params maps each parameter
    // name to its value.
    Query q{QString::fromUtf8(kSearch), {}};
    auto add = [&q](const char* condition, std::initializer_list<std::pair<const char*, QVariant>> params) {
        q.sql += QString::fromUtf8(condition);
        for (const auto& [name, value] : params)
            q.params.insert(QString::fromLatin1(name), value);
    };
    const QString number = edtNO->text().trimmed();
    // The trimmed number decides the match. Text containing % is matched with LIKE, as a pattern,
    // and other text must equal fNO. Example: "SK%" finds every number starting with SK.
    if (!edtNO->text().isEmpty())
        add(number.contains(QLatin1Char('%')) ? kNumberLike : kNumberIs, {{"no", number}});
    if (!lkcbCustomerCode->currentText().isEmpty()) {
        // The customer whose code the box shows; a code of no customer finds nothing.
        QVariant id;
        const QString code = lkcbCustomerCode->currentText().trimmed();
        // The first row with a matching code wins. If no code matches, id stays null and is passed
        // as the parameter.
        for (int r = 0; r < QCustomer->recordCount() && id.isNull(); ++r)
            if (QCustomer->valueAt(r, QStringLiteral("fCode"))
                    .toString()
                    .trimmed()
                    .compare(code, Qt::CaseInsensitive) == 0)
                id = QCustomer->valueAt(r, QStringLiteral("fID"));
        add(kCustomerIs, {{"customerId", id}});
    }
    // Passes the item data ("0" or "1"), not the caption.
    if (!wwDBPayCustomer->currentText().isEmpty())
        add(kKindIs, {{"payType", wwDBPayCustomer->currentData()}});
    // An emptied "至" leaves the range open at its end.
    auto range = [&](const ui::DateBox* from, const ui::DateBox* to, const char* fromSql, const char* toSql,
                     const char* fromName, const char* afterName) {
        // An empty start drops the whole range, even when an end date is filled.
        if (from->isEmpty()) return;
        add(fromSql, {{fromName, from->dateText()}});
        // The start passes the box's own text. The end passes the next day's text, so the end day
        // itself is included.
        if (!to->isEmpty()) add(toSql, {{afterName, dayText(to->date().addDays(1))}});
    };
    range(edtDateBegin, edtDateEnd, kMadeFrom, kMadeTo, "dateFrom", "dateAfter");
    if (!edtMaker->text().isEmpty()) add(kMakerIs, {{"maker", edtMaker->text().trimmed()}});
    range(edtSubmitDateBegin, edtSubmitDateEnd, kAuditedFrom, kAuditedTo, "submitFrom", "submitAfter");
    if (!edtSubmitUser->text().isEmpty()) add(kAuditorIs, {{"submitUser", edtSubmitUser->text().trimmed()}});
    // An empty end reads as 0 here. bitbtnOkClick has already refused that case whenever the start
    // is above 0.
    if (!payBegin->text().isEmpty())
        add(kAmountRange, {{"payFrom", amountOf(payBegin)}, {"payTo", amountOf(payEnd)}});
    return q;
}

void TfrmLookupPaymentCustomer::bitbtnOkClick() {
    // Example: start 100 and end 50 shows the error and keeps the dialog open. Two empty boxes
    // read as 0 and 0 and pass.
    if (amountOf(payBegin) > amountOf(payEnd)) {
        dialogs::error(QStringLiteral("不能小于起始金额"), this);
        return;
    }
    if (!Owner) return;
    // A receipt being edited is saved or given up before the list is replaced.
    if (!Owner->ConfirmSaveChanges()) return;
    const Query q = SearchQuery();
    db::DataSet* list = Owner->QMaster;
    // The owner's QMaster is closed, given the new SQL and every parameter, and reopened. The
    // owner's requery after a delete then keeps this filter.
    list->close();
    list->setSql(q.sql);
    for (auto it = q.params.constBegin(); it != q.params.constEnd(); ++it)
        list->setParam(it.key(), it.value());
    list->open();
    // The dialog closes only after a search that went through. The amount error and a declined
    // save leave it open.
    close();
    // The found receipts are shown in the receipt window, behind the main window.
    Owner->raise();
    Owner->activateWindow();
}

void TfrmLookupPaymentCustomer::bitbtnCloseClick() {
    // Closes without touching the owner's list.
    close();
}
