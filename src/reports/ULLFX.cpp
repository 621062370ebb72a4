#include "reports/ULLFX.h"

TFRMLLFX* FRMLLFX = nullptr;

namespace {

// The shown columns and the note id that a double-click opens: view_djll_fx's rows,
// with its sums worked out the same way in one pass over each note's lines (the
// view probes the lines once per sum, twice more for the profit). The profit is
// empty when the amount, the cost or the freight is, and the footer leaves it out.
const char* const kSelect =
    "select h.fNO, h.fkhmc, h.fDate, h.FfreightMoney, round(sum(l.fMoney), 2) as fje,"
    " round(sum(l.fQty * l.fPrePrice), 4) as fcost,"
    " round(sum(l.fMoney), 2) - round(sum(l.fQty * l.fPrePrice), 4) - h.FfreightMoney as FLL,"
    " h.fID as \"tSellOut.fID\" from tsellout h left join tselloutsub l on l.fID = h.fID";
// Grouped by date first, so that the date index serves the period.
const char* const kOrder = "group by h.fDate, h.id order by h.fDate";

ReportSetup makeSetup() {
    using F = ReportFilter;
    using db::FooterKind;
    ReportSetup s;
    s.formName = QStringLiteral("FRMLLFX");
    s.caption = QStringLiteral("利润分析");
    s.filters = F::Dates | F::Customer | F::Salesman | F::Vehicle | F::OrderNumber | F::State | F::Voided;
    s.match.orderNumber.column = QStringLiteral("h.fddh");
    s.orderNumberLabel = QStringLiteral("合同号：");
    s.vehicleTitle = QStringLiteral("low_value");
    const QString money = QStringLiteral("0.00");
    s.columns = {
        reportColumn(QStringLiteral("fNO"), QStringLiteral("送货单号"), 14),
        reportColumn(QStringLiteral("fkhmc"), QStringLiteral("客户"), 24),
        reportColumn(QStringLiteral("fDate"), QStringLiteral("送货日期"), 11, QStringLiteral("yyyy-MM-dd")),
        reportColumn(QStringLiteral("FfreightMoney"), QStringLiteral("运费"), 10, money, FooterKind::Sum),
        reportColumn(QStringLiteral("fje"), QStringLiteral("销售总额"), 12, QStringLiteral("0.0000"),
                     FooterKind::Sum),
        reportColumn(QStringLiteral("fcost"), QStringLiteral("净成本额"), 12, money, FooterKind::Sum),
        reportColumn(QStringLiteral("FLL"), QStringLiteral("利润"), 12, money, FooterKind::Sum)};
    s.templateFile = QStringLiteral("LLFX.rmf");
    s.opensNoteView = true;
    return s;
}

} // namespace

TFRMLLFX::TFRMLLFX(QWidget* parent) : ReportWindow(makeSetup(), parent) {}

void TFRMLLFX::BuildReportQuery() {
    ReportQuery q(QString::fromUtf8(kSelect));
    AddFilterConditions(q);
    RunReportQuery(q, QString::fromUtf8(kOrder));
}
