/*
 * Implements the second customer statement, which lists the filtered notes and their current
 * amounts in fID order. For printing, PrintRows calls FillStatementPrintRows. That method clears
 * the operator's earlier rows in print_yjdtemp, appends the notes from qrkmx four to a row, and
 * reopens Qprint on the operator's rows. A db::Error there shows a dialog and yields no print
 * rows.
 */
#include "reports/NoteStatementReport.h"

#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "db/DataSet.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

Tfrmyjd* frmyjd = nullptr;

namespace {

const char* const kSelect = "select fNO, Fcurrentmoney from tsellout";
const char* const kOrder = "order by fID";
// Compares trimmed names without case, so each operator's rows stay apart from the others'.
const char* const kDeleteOwnRows = "delete from print_yjdtemp where rtrim(fname) = :name collate nocase";
// Opened only so Qprint can append rows to print_yjdtemp.
const char* const kNoRows = "select * from print_yjdtemp where id=0";
// Read back in the order they were appended, which is the order of the listed notes.
const char* const kOwnRows =
    "select * from print_yjdtemp where rtrim(fname) = :name collate nocase order by id";
constexpr int kNotesPerRow = 4;

ReportSetup makeSetup() {
    using F = ReportFilter;
    using db::FooterKind;
    ReportSetup s;
    s.formName = QStringLiteral("frmyjd");
    s.caption = QStringLiteral("客户对帐单二");
    s.filters = F::Dates | F::Customer | F::Salesman | F::Vehicle | F::OrderNumber | F::State | F::Voided;
    s.match.customer.kind = MatchKind::Exact;
    s.customerRequired = QStringLiteral("月结单客户不能为空");
    s.match.orderNumber = {QStringLiteral("fddh"), MatchKind::Prefix, true};
    s.orderNumberLabel = QStringLiteral("合同号：");
    s.columns = {reportColumn(QStringLiteral("fNO"), QStringLiteral("送货单号"), 16, {}, FooterKind::Count),
                 reportColumn(QStringLiteral("Fcurrentmoney"), QStringLiteral("金额"), 14,
                              QStringLiteral("0.00"), FooterKind::Sum)};
    s.templateFile = QStringLiteral("yjd.rmf");
    s.onClientConnection = true;
    return s;
}

} // namespace

Tfrmyjd::Tfrmyjd(QWidget* parent) : ReportWindow(makeSetup(), parent) {
    // Qprint belongs to the window and uses the same main connection that FillStatementPrintRows
    // deletes through.
    Qprint = new db::DataSet(DM->ADOCon, this);
    Qprint->setObjectName(QStringLiteral("Qprint"));
}

void Tfrmyjd::BuildReportQuery() {
    ReportQuery q(QString::fromUtf8(kSelect));
    AddFilterConditions(q);
    RunReportQuery(q, QString::fromUtf8(kOrder));
}

void Tfrmyjd::FillStatementPrintRows() {
    // Trimmed to match the rtrim applied on the SQL side.
    const QString name = CurrentOperatorName.trimmed();
    DM->ADOCon->execute(QString::fromUtf8(kDeleteOwnRows), {{QStringLiteral("name"), name}});
    Qprint->close();
    Qprint->setSql(QString::fromUtf8(kNoRows));
    Qprint->open();
    // Checked after the deletion, so an unopened list still clears the operator's earlier rows.
    if (!qrkmx->isActive()) throw db::Error(QStringLiteral("数据集没有打开"));
    qrkmx->first();
    while (!qrkmx->eof()) {
        Qprint->append();
        Qprint->fieldByName(QStringLiteral("fname"))->setValue(name);
        // For example, seven notes give two rows: slots 1–4, then 1–3, with fdh4 and fje4 of the
        // last row left unset.
        for (int slot = 1; slot <= kNotesPerRow && !qrkmx->eof(); ++slot) {
            Qprint->fieldByName(QStringLiteral("fdh%1").arg(slot))
                ->setValue(qrkmx->fieldByName(QStringLiteral("fNO"))->value());
            Qprint->fieldByName(QStringLiteral("fje%1").arg(slot))
                ->setValue(qrkmx->fieldByName(QStringLiteral("Fcurrentmoney"))->value());
            qrkmx->next();
        }
        // Each row is posted even when partly filled, and an empty list posts no row at all.
        Qprint->post();
    }
    Qprint->close();
    Qprint->setSql(QString::fromUtf8(kOwnRows));
    Qprint->setParam(QStringLiteral("name"), name);
    Qprint->open();
}

db::DataSet* Tfrmyjd::PrintRows() {
    try {
        FillStatementPrintRows();
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
        return nullptr;
    }
    return Qprint;
}
