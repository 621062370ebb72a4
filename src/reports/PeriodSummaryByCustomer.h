#pragma once

#include "reports/PeriodSummary.h"

// "送货汇总(按客户)": the notes of the period counted and summed per customer code and name; prints through
// report/hzbb_kh.rmf.
class Tfrmhzbb_khmc : public PeriodSummary {
    Q_OBJECT
public:
    explicit Tfrmhzbb_khmc(QWidget* parent = nullptr);
};

extern Tfrmhzbb_khmc* frmhzbb_khmc;
