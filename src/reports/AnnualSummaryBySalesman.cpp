/*
 * Builds the per-salesman annual summary window, which offers the customer as its filter.
 */
#include "reports/AnnualSummaryBySalesman.h"

Tfrmhzbb_ndtjywymc* frmhzbb_ndtjywymc = nullptr;

namespace {

ReportSetup makeSetup() {
    ReportSetup s;
    s.formName = QStringLiteral("frmhzbb_ndtjywymc");
    s.caption = QStringLiteral("送货年度统计(业务员名称)");
    s.filters = ReportFilter::Customer;
    s.templateFile = QStringLiteral("hzbbnd_ywy.rmf");
    return s;
}

} // namespace

// false: the grid shows each month's amount without its quantity.
Tfrmhzbb_ndtjywymc::Tfrmhzbb_ndtjywymc(QWidget* parent)
    : AnnualSummary(makeSetup(), annualSalesmanKeys(), false, parent) {}
