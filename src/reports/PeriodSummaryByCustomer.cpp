/*
 * Configures PeriodSummary for one row per customer: the shown columns and the NoteStatement
 * grouping both use fkhbh and fkhmc.
 */
#include "reports/PeriodSummaryByCustomer.h"

// Starts null; nothing in this file sets it.
Tfrmhzbb_khmc* frmhzbb_khmc = nullptr;

Tfrmhzbb_khmc::Tfrmhzbb_khmc(QWidget* parent)
    : PeriodSummary(NoteSetup(QStringLiteral("frmhzbb_khmc"), QStringLiteral("送货汇总(按客户)"),
                              QStringLiteral("hzbb_kh.rmf"),
                              {reportColumn(QStringLiteral("fkhbh"), QStringLiteral("客户编号"), 12),
                               reportColumn(QStringLiteral("fkhmc"), QStringLiteral("客户名称"), 24)}),
                    NoteStatement(QStringLiteral("fkhbh, fkhmc")), parent) {}
