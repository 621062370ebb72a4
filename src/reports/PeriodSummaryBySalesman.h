#pragma once

#include "reports/PeriodSummary.h"

// "送货汇总(按业务员)": the notes of the period counted and summed per salesman; prints through
// report/hzbb_ywy.rmf.
class Tfrmhzbb_ywymc : public PeriodSummary {
    Q_OBJECT
public:
    explicit Tfrmhzbb_ywymc(QWidget* parent = nullptr);
};

extern Tfrmhzbb_ywymc* frmhzbb_ywymc;
