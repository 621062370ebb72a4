#include "reports/PeriodSummary.h"

#include <QCheckBox>

namespace {

ReportSetup withSummaryFilters(ReportSetup s) {
    using F = ReportFilter;
    s.filters = F::Dates | F::Customer | F::Salesman | F::Voided;
    s.voidedCaption = QStringLiteral("作废送货单不汇总");
    return s;
}

} // namespace

PeriodSummary::PeriodSummary(ReportSetup setup, SummaryStatement statement, QWidget* parent)
    : ReportWindow(withSummaryFilters(std::move(setup)), parent), statement_(std::move(statement)) {
    if (statement_.nonZero.isEmpty()) return;
    CheckBox2 = new QCheckBox(QStringLiteral("不显求销量为0的货品"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    CheckBox2->setPalette(CheckBox1->palette());
    AddFilterControl(QString(), CheckBox2);
}

void PeriodSummary::BuildReportQuery() {
    ReportQuery q(statement_.select);
    AddFilterConditions(q);
    if (!statement_.named.isEmpty()) q.where(statement_.named);
    q.groupBy(statement_.groupBy, CheckBox2 && CheckBox2->isChecked() ? statement_.nonZero : QString());
    RunReportQuery(q, statement_.orderBy);
}

ReportSetup PeriodSummary::NoteSetup(const QString& formName, const QString& caption,
                                     const QString& templateFile, const QList<db::GridColumn>& keys) {
    using db::FooterKind;
    ReportSetup s;
    s.formName = formName;
    s.caption = caption;
    s.templateFile = templateFile;
    s.columns = keys;
    s.columns << reportColumn(QStringLiteral("famountmoney"), QStringLiteral("金额"), 14,
                              QStringLiteral("0.00"), FooterKind::Sum)
              << reportColumn(QStringLiteral("sl"), QStringLiteral("送货单笔数"), 10, {}, FooterKind::Sum);
    return s;
}

QString PeriodSummary::KeyColumns(const QString& keys, bool named) {
    QStringList out;
    for (const QString& key : keys.split(QLatin1Char(','))) {
        const QString k = key.trimmed();
        out << (named ? QStringLiteral("nullif(%1, '') as %1") : QStringLiteral("nullif(%1, '')")).arg(k);
    }
    return out.join(QStringLiteral(", "));
}

SummaryStatement PeriodSummary::NoteStatement(const QString& keys) {
    return {QStringLiteral("select %1, sum(Fcurrentmoney) as famountmoney, count(*) as sl from tsellout")
                .arg(KeyColumns(keys, true)),
            QString(), KeyColumns(keys, false), QString(), QStringLiteral("order by ") + keys};
}
