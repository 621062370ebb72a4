#pragma once

#include "reports/PeriodSummary.h"

// "送货汇总(按货品)": the named lines of the period summed per product, with the
// average unit price; prints through report/hzbb_cp.rmf.
class Tfrmhzbb_cpmc : public PeriodSummary {
    Q_OBJECT
public:
    explicit Tfrmhzbb_cpmc(QWidget* parent = nullptr);
};

extern Tfrmhzbb_cpmc* frmhzbb_cpmc;
