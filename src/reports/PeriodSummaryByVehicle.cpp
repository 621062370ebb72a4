/*
 * Configures PeriodSummary to group by fshch, the field of its single shown column, printing
 * through hzbb_shch.rmf.
 */
#include "reports/PeriodSummaryByVehicle.h"

// Starts null; nothing here sets it.
Tfrmhzbb_shchmc* frmhzbb_shchmc = nullptr;

Tfrmhzbb_shchmc::Tfrmhzbb_shchmc(QWidget* parent)
    : PeriodSummary(NoteSetup(QStringLiteral("frmhzbb_shchmc"), QStringLiteral("送货汇总(按车号)"),
                              QStringLiteral("hzbb_shch.rmf"),
                              {reportColumn(QStringLiteral("fshch"), QStringLiteral("送号车号"), 12)}),
                    NoteStatement(QStringLiteral("fshch")), parent) {}
