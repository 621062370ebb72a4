#pragma once

#include "reports/ReportWindow.h"

// The statement of a period summary. The rows of the filters are summed twice: per
// key as stored, a quick sort of the texts as they are, then those few sums per key as
// stored text compares, so that spellings that differ only in letter case or trailing
// blanks are one key.
struct SummaryStatement {
    QString keys;   // the key columns "a, b" of the source, as the result names them
    QString sums;   // "select %1, … from …": the sums per stored key, %1 the keys
    QString totals; // "…, …": the result's sums of those per folded key
    QString named;  // a fixed condition on every row of the source; empty for none
    QString nonZero; // the having condition of "不显求销量为0的货品" over the sums; empty: no such box
    QString orderBy; // "order by …"; empty: in the order of the folded keys
};

// The summaries of a period: the lines or notes of the filtered days, summed per
// key. The panel offers the days, the customer, the salesman and whether voided
// notes are summed; a double-click on the grid does nothing.
class PeriodSummary : public ReportWindow {
    Q_OBJECT
public:
    PeriodSummary(ReportSetup setup, SummaryStatement statement, QWidget* parent);

    void BuildReportQuery() override;

    // The setup of a summary of notes (tsellout) per key: the key columns first,
    // then the summed amount famountmoney and the number of notes sl.
    static ReportSetup NoteSetup(const QString& formName, const QString& caption, const QString& templateFile,
                                 const QList<db::GridColumn>& keys);
    static SummaryStatement NoteStatement(const QString& keys);

    QCheckBox* CheckBox2 = nullptr; // "不显求销量为0的货品", when the statement has such a condition

private:
    SummaryStatement statement_;
};
