#pragma once

#include "reports/PeriodSummary.h"

// "送货汇总(按车号)": the notes of the period counted and summed per delivery vehicle; prints through
// report/hzbb_shch.rmf.
class Tfrmhzbb_shchmc : public PeriodSummary {
    Q_OBJECT
public:
    explicit Tfrmhzbb_shchmc(QWidget* parent = nullptr);
};

extern Tfrmhzbb_shchmc* frmhzbb_shchmc;
