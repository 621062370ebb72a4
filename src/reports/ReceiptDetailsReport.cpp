/*
 * Builds the receipt-details window on ReportWindow. The setup picks the date and customer filters
 * and the shown columns, and the constructor adds a settlement-method box. BuildReportQuery turns
 * all three into conditions over view_skmx and runs the query in name and date order. Closing the
 * window also shows the main frame's second tool bar again.
 */
#include "reports/ReceiptDetailsReport.h"

#include "forms/MainFrame.h"

#include <QComboBox>
#include <QToolBar>

Tskmxform* skmxform = nullptr;

namespace {

// The shown columns only.
const char* const kSelect =
    "select fNO, fName, fDate, fPayMode, fPaySource, fSum, fMaker, fRemarks from view_skmx";
// Names sort with the pinyin collation, and each customer's receipts then run by date.
const char* const kOrder = "order by fname collate pinyin, fdate";

ReportSetup makeSetup() {
    using F = ReportFilter;
    using db::FooterKind;
    ReportSetup s;
    s.formName = QStringLiteral("skmxform");
    s.caption = QStringLiteral("收款明细");
    s.filters = F::Dates | F::Customer;
    s.customerList = ReportSetup::namedCustomerList();
    // The customer text matches the start of fname; with nullAsZero off, receipts without a name
    // never match.
    s.match.customer = {QStringLiteral("fname"), MatchKind::Prefix, false};
    s.match.date = QStringLiteral("fdate");
    s.columns = {
        reportColumn(QStringLiteral("fNO"), QStringLiteral("单号"), 14),
        reportColumn(QStringLiteral("fName"), QStringLiteral("客户"), 24),
        reportColumn(QStringLiteral("fDate"), QStringLiteral("日期"), 11, QStringLiteral("yyyy-MM-dd")),
        reportColumn(QStringLiteral("fPayMode"), QStringLiteral("结算方式"), 10),
        reportColumn(QStringLiteral("fPaySource"), QStringLiteral("单据号码"), 14),
        reportColumn(QStringLiteral("fSum"), QStringLiteral("金额"), 12, QStringLiteral("0.00"),
                     FooterKind::Sum),
        reportColumn(QStringLiteral("fMaker"), QStringLiteral("制单人"), 10),
        reportColumn(QStringLiteral("fRemarks"), QStringLiteral("备注"), 20)};
    return s;
}

} // namespace

Tskmxform::Tskmxform(QWidget* parent) : ReportWindow(makeSetup(), parent) {
    // Offers seven fixed settlement methods; the box's text is matched as a prefix of fpaymode.
    cb_jsfs = AddFilterCombo(QStringLiteral("结算方式："), "cb_jsfs",
                             {QStringLiteral("现金"), QStringLiteral("银行承兑"), QStringLiteral("商业承兑"),
                              QStringLiteral("汇票"), QStringLiteral("电汇"), QStringLiteral("支票"),
                              QStringLiteral("其他")});
}

void Tskmxform::BuildReportQuery() {
    ReportQuery q(QString::fromUtf8(kSelect));
    AddFilterConditions(q);
    // A receipt without a settlement method never matches, not even an empty box.
    q.match({QStringLiteral("fpaymode"), MatchKind::Prefix, false}, FilterText(cb_jsfs));
    RunReportQuery(q, QString::fromUtf8(kOrder));
}

void Tskmxform::FormClose(CloseAction& action) {
    // The base handling runs first; the tool bar is shown only when mainFrame() returns a frame.
    ReportWindow::FormClose(action);
    if (TMainFrame* frame = mainFrame()) frame->showSecondToolBar();
}
