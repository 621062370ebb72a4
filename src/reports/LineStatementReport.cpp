/*
 * Sets up the customer statement window over every column of view_cpfh_mx, with an exactly matched
 * customer that must be given and a product picker.
 */
#include "reports/LineStatementReport.h"

Tfrmdzd* frmdzd = nullptr;

namespace {

// Every column of the lines: a template may print any of them, shown or not.
const char* const kSelect = "select * from view_cpfh_mx";

ReportSetup makeSetup() {
    ReportSetup s;
    s.formName = QStringLiteral("frmdzd");
    s.caption = QStringLiteral("对帐单");
    s.match.customer.kind = MatchKind::Exact;
    s.customerRequired = QStringLiteral("对帐单客户不能为空");
    // Each product-list entry is a field, its caption and a width.
    s.productList = {{QStringLiteral("fname"), QStringLiteral("名称"), 20},
                     {QStringLiteral("fspec"), QStringLiteral("规格"), 12},
                     {QStringLiteral("fcode"), QStringLiteral("编码"), 12}};
    s.vehicleTitle = QStringLiteral("low_value");
    // Only these eleven line columns appear in the grid, and the template can still print any
    // other column of the select.
    for (const char* field : {"fNO", "tSellOutSub.fddh", "fDate", "FNAME", "fspec", "fcolor", "FUNITS",
                              "fqty", "funitprice", "fMoney", "fRemarks"})
        s.columns << NoteLineReport::Column(QString::fromLatin1(field));
    s.templateFile = QStringLiteral("dzd.rmf");
    return s;
}

} // namespace

Tfrmdzd::Tfrmdzd(QWidget* parent) : NoteLineReport(makeSetup(), kSelect, parent) {}
