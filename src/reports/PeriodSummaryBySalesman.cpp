/*
 * Configures PeriodSummary to group by fseller, the field of its single shown column.
 */
#include "reports/PeriodSummaryBySalesman.h"

// Starts null; nothing here sets it.
Tfrmhzbb_ywymc* frmhzbb_ywymc = nullptr;

Tfrmhzbb_ywymc::Tfrmhzbb_ywymc(QWidget* parent)
    : PeriodSummary(NoteSetup(QStringLiteral("frmhzbb_ywymc"), QStringLiteral("送货汇总(按业务员)"),
                              QStringLiteral("hzbb_ywy.rmf"),
                              {reportColumn(QStringLiteral("fseller"), QStringLiteral("业务员"), 12)}),
                    NoteStatement(QStringLiteral("fseller")), parent) {}
