#include "reports/PeriodSummaryByProduct.h"

#include "reports/NoteLineReport.h"

Tfrmhzbb_cpmc* frmhzbb_cpmc = nullptr;

namespace {

const char* const kKeys = "fcode, FNAME, fspec, fcolor, FUNITS";
const char* const kSums = "select %1, sum(fqty) as fqty, sum(fMoney) as fMoney from view_cpfh_mx";
// Quantities and amounts are decimals of two places: their sums are rounded to
// them, so that deliveries and returns that cancel out sum to 0 exactly.
const char* const kTotals =
    "round(sum(fqty), 2) as fqty,"
    " case when round(sum(fqty), 2) <> 0 then round(sum(fMoney), 2) / round(sum(fqty), 2) end as funitprice,"
    " round(sum(fMoney), 2) as fMoney";
const char* const kNamed = "rtrim(fname) <> ''";
const char* const kNonZero = "round(sum(fqty), 2) <> 0";
const char* const kOrder = "order by fname collate pinyin, fspec collate pinyin, fcolor collate pinyin";

ReportSetup makeSetup() {
    ReportSetup s;
    s.formName = QStringLiteral("frmhzbb_cpmc");
    s.caption = QStringLiteral("送货汇总(按货品)");
    // The line reports' columns, with the product code in front.
    s.columns = {reportColumn(QStringLiteral("fcode"), QStringLiteral("编码"), 12)};
    for (const char* field : {"FNAME", "fspec", "fcolor", "FUNITS", "fqty", "funitprice", "fMoney"})
        s.columns << NoteLineReport::Column(QString::fromLatin1(field));
    s.priceFields = {QStringLiteral("funitprice"), QStringLiteral("fMoney")};
    s.templateFile = QStringLiteral("hzbb_cp.rmf");
    return s;
}

} // namespace

Tfrmhzbb_cpmc::Tfrmhzbb_cpmc(QWidget* parent)
    : PeriodSummary(makeSetup(),
                    {QString::fromUtf8(kKeys), QString::fromUtf8(kSums), QString::fromUtf8(kTotals),
                     QString::fromUtf8(kNamed), QString::fromUtf8(kNonZero), QString::fromUtf8(kOrder)},
                    parent) {}
