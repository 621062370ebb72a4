/*
 * Builds the per-product annual summary window, which can be filtered by customer and salesman.
 */
#include "reports/AnnualSummaryByProduct.h"

Tfrmhzbb_ndtjcpmc* frmhzbb_ndtjcpmc = nullptr;

namespace {

ReportSetup makeSetup() {
    ReportSetup s;
    s.formName = QStringLiteral("frmhzbb_ndtjcpmc");
    s.caption = QStringLiteral("送货年度统计(货品)");
    s.filters = ReportFilter::Customer | ReportFilter::Salesman;
    s.templateFile = QStringLiteral("hzbbnd_cp.rmf");
    return s;
}

} // namespace

// true shows each month's quantity beside its amount, and fResID is passed as the lines' product
// id column.
Tfrmhzbb_ndtjcpmc::Tfrmhzbb_ndtjcpmc(QWidget* parent)
    : AnnualSummary(makeSetup(), annualProductKeys(), true, parent, QStringLiteral("fResID")) {}
