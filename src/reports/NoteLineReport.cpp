/*
 * Implements the shared delivery-line report. The constructor forces the line filters onto any
 * setup. BuildReportQuery joins the subclass's select to the panel's conditions, drops unnamed
 * products and orders the lines by line id. Column gives both subclasses one definition per line
 * field.
 */
#include "reports/NoteLineReport.h"

namespace {

// rtrim makes a name of blanks count as empty, so lines with such a name are dropped too.
const char* const kNamedProducts = "rtrim(fname) <> ''";
// Quoted because the view exposes the line id under the dotted name tSellOutSub.id.
const char* const kOrder = "order by \"tSellOutSub.id\"";

// Overwrites the filters, the order-number match, the price fields and the note-view flag whatever
// the caller set, and passes every other setup field through.
ReportSetup withLineFilters(ReportSetup s) {
    using F = ReportFilter;
    s.filters = F::Dates | F::Customer | F::Product | F::Salesman | F::Vehicle | F::OrderNumber | F::State |
                F::Voided;
    // An order number matches anywhere inside the quoted tSellOutSub.fddh column.
    s.match.orderNumber = {QStringLiteral("\"tSellOutSub.fddh\""), MatchKind::Contains, true};
    s.priceFields = {QStringLiteral("funitprice"), QStringLiteral("fMoney")};
    s.opensNoteView = true;
    return s;
}

} // namespace

NoteLineReport::NoteLineReport(ReportSetup setup, const char* select, QWidget* parent)
    : ReportWindow(withLineFilters(std::move(setup)), parent), select_(select) {}

// The named-product condition comes after the panel's filters, and the ordering is handed to
// RunReportQuery last.
void NoteLineReport::BuildReportQuery() {
    ReportQuery q(QString::fromUtf8(select_));
    AddFilterConditions(q);
    q.where(QString::fromUtf8(kNamedProducts));
    RunReportQuery(q, QString::fromUtf8(kOrder));
}

db::GridColumn NoteLineReport::Column(const QString& field) {
    using db::FooterKind;
    // Built once, on the first call, and shared by every line report.
    static const QList<db::GridColumn> columns{
        reportColumn(QStringLiteral("fNO"), QStringLiteral("送货单号"), 14),
        reportColumn(QStringLiteral("fkhmc"), QStringLiteral("客户"), 24),
        reportColumn(QStringLiteral("tSellOutSub.fddh"), QStringLiteral("订单号"), 12),
        reportColumn(QStringLiteral("fDate"), QStringLiteral("日期"), 11, QStringLiteral("yyyy-MM-dd")),
        reportColumn(QStringLiteral("fseller"), QStringLiteral("业务员"), 8),
        reportColumn(QStringLiteral("fShch"), QStringLiteral("送货车号"), 10),
        reportColumn(QStringLiteral("FNAME"), QStringLiteral("名称"), 18),
        reportColumn(QStringLiteral("fspec"), QStringLiteral("规格"), 14),
        hiddenColumn(QStringLiteral("fcolor"), QStringLiteral("颜色")),
        reportColumn(QStringLiteral("FUNITS"), QStringLiteral("单位"), 6),
        reportColumn(QStringLiteral("fqty"), QStringLiteral("数量"), 10, QStringLiteral("0.00"),
                     FooterKind::Sum),
        reportColumn(QStringLiteral("funitprice"), QStringLiteral("单价"), 10, QStringLiteral("0.0000")),
        reportColumn(QStringLiteral("fMoney"), QStringLiteral("金额"), 12, QStringLiteral("0.00"),
                     FooterKind::Sum),
        reportColumn(QStringLiteral("fRemarks"), QStringLiteral("备注"), 16),
        reportColumn(QStringLiteral("fnotes"), QStringLiteral("备注2"), 16),
        reportColumn(QStringLiteral("fMaker"), QStringLiteral("制单人"), 8),
        reportColumn(QStringLiteral("Fsendtype"), QStringLiteral("配送方式"), 10),
        reportColumn(QStringLiteral("Fstate"), QStringLiteral("状态"), 8),
        reportColumn(QStringLiteral("fpostingdate"), QStringLiteral("签回日期"), 19),
        reportColumn(QStringLiteral("fpostinguser"), QStringLiteral("签回人"), 8)};
    // Linear search by exact, case-sensitive field name. An unlisted field, such as tSellOut.fID,
    // falls back to a plain reportColumn with the field as its own caption.
    for (const db::GridColumn& c : columns)
        if (c.field == field) return c;
    return reportColumn(field, field);
}
