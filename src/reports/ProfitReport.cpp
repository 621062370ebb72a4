#include "reports/ProfitReport.h"

TFRMLLFX* FRMLLFX = nullptr;

namespace {

// view_djll_fx's rows, every column for the template, with its sums worked out the
// same way in one pass over each note's lines (the view probes the lines once per
// sum, twice more for the profit). The profit is empty when the amount, the cost or
// the freight is, and the footer leaves it out.
const char* const kSelect =
    "select h.fID as fID, h.id as id, h.fID as \"tSellOut.fID\", h.fSOID, h.fCustomerID, h.fNO,"
    " h.fHandWorkNO, h.fPaySum, h.fRemain, h.fOutType, h.fOutDepot, h.fSellDep, h.fDate, h.fSubmitFlag,"
    " h.fSubmitDate, h.fSubmitUser, h.fCancelFlag, h.fCancelDate, h.fCancelUser, h.fCancelNO, h.fBeCancel,"
    " h.fMaker, h.fShipper, h.fkhbh, h.fkhmc, h.flxr, h.flxdh, h.flxdz, h.ffax, h.fseller, h.fsellercode,"
    " h.fShch, h.fwlgs, h.fwldh, h.fwlfy, h.fRemarks, h.fddh, h.fisprint, h.fisback, h.Fstate,"
    " h.FcostMoney, h.FfreightMoney, h.FdiscountRate, h.FdiscountMoney, h.Ftaxmoney, h.famountmoney,"
    " h.Fcurrentmoney, h.fbalancemoney, h.fpaymode, h.Fsendtype, h.fhkqx, h.fxslb, h.flock, h.fzt1,"
    " h.fzt2, h.fzt3, h.fzt4, h.fzt5, h.FCHECK1, h.fpostingflag, h.fpostingdate, h.fpostinguser,"
    " h.fSignUser, min(l.fID) as \"View_djcpfx.fid\", round(sum(l.fQty), 2) as fsl,"
    " round(sum(l.fQty * l.fPrePrice), 4) as fcost, round(sum(l.fMoney), 2) as fje,"
    " round(sum(l.fMoney), 2) - round(sum(l.fQty * l.fPrePrice), 4) - h.FfreightMoney as FLL"
    " from tsellout h left join tselloutsub l on l.fID = h.fID";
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
