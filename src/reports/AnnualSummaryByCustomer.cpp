/*
 * Builds the per-customer annual summary window, which offers the salesman as its filter.
 */
#include "reports/AnnualSummaryByCustomer.h"

Tfrmhzbb_ndtjkhmc* frmhzbb_ndtjkhmc = nullptr;

namespace {

ReportSetup makeSetup() {
    ReportSetup s;
    s.formName = QStringLiteral("frmhzbb_ndtjkhmc");
    s.caption = QStringLiteral("送货年度统计(客户名称)");
    s.filters = ReportFilter::Salesman;
    s.templateFile = QStringLiteral("hzbbnd_kh.rmf");
    return s;
}

} // namespace

// false keeps the month quantities out of the grid, so only amounts show.
Tfrmhzbb_ndtjkhmc::Tfrmhzbb_ndtjkhmc(QWidget* parent)
    : AnnualSummary(makeSetup(), annualCustomerKeys(), false, parent) {}
