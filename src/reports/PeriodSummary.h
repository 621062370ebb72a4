#pragma once

#include "reports/ReportWindow.h"

// The statement of a period summary; the filters of the panel join it between the
// select and the grouping.
struct SummaryStatement {
    QString select;  // "select … from …" with the key columns and the sums
    QString named;   // a fixed condition on every row; empty for none
    QString groupBy; // the key columns
    QString nonZero; // the having condition of "不显求销量为0的货品"; empty: no such box
    QString orderBy; // "order by …"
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
    // The key columns "a, b" as the statement selects (named) or groups them: a key
    // stored as an empty text is the same as none, so both form one row.
    static QString KeyColumns(const QString& keys, bool named);

    QCheckBox* CheckBox2 = nullptr; // "不显求销量为0的货品", when the statement has such a condition

private:
    SummaryStatement statement_;
};
