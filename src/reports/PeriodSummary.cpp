#include "reports/PeriodSummary.h"

#include <QCheckBox>

namespace {

ReportSetup withSummaryFilters(ReportSetup s) {
    using F = ReportFilter;
    s.filters = F::Dates | F::Customer | F::Salesman | F::Voided;
    s.voidedCaption = QStringLiteral("作废送货单不汇总");
    return s;
}

// The key columns "a, b" in one of their forms ("%1" each key).
QString eachKey(const QString& keys, const QString& form) {
    QStringList out;
    for (const QString& key : keys.split(QLatin1Char(',')))
        out << form.arg(key.trimmed());
    return out.join(QStringLiteral(", "));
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
    const QString& keys = statement_.keys;
    // Grouped first byte by byte, which the engine sorts much faster than without case.
    ReportQuery q(statement_.sums.arg(keys));
    AddFilterConditions(q);
    if (!statement_.named.isEmpty()) q.where(statement_.named);
    q.groupBy(eachKey(keys, QStringLiteral("%1 collate binary")));
    // Each folded key shows the spelling that sorts first, without trailing blanks: the
    // same one at every run.
    q.nest(QStringLiteral("select %1, %2 from (%3)")
               .arg(eachKey(keys, QStringLiteral("min(nullif(rtrim(%1), '')) as %1")), statement_.totals,
                    QStringLiteral("%1")));
    const QString folded = eachKey(keys, foldedKey(QStringLiteral("%1")));
    q.groupBy(folded, CheckBox2 && CheckBox2->isChecked() ? statement_.nonZero : QString());
    // In the order of the grouping, the groups need no sort of their own.
    RunReportQuery(q,
                   statement_.orderBy.isEmpty() ? QStringLiteral("order by ") + folded : statement_.orderBy);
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

SummaryStatement PeriodSummary::NoteStatement(const QString& keys) {
    return {keys,
            QStringLiteral("select %1, sum(Fcurrentmoney) as famountmoney, count(*) as sl from tsellout"),
            QStringLiteral("sum(famountmoney) as famountmoney, sum(sl) as sl"),
            {},
            {},
            {}};
}
