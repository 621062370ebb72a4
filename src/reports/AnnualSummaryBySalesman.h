#pragma once

#include "reports/AnnualSummary.h"

// "送货年度统计(业务员名称)": one year of deliveries per salesman and month, the amounts; prints through
// report/hzbbnd_ywy.rmf.
class Tfrmhzbb_ndtjywymc : public AnnualSummary {
    Q_OBJECT
public:
    explicit Tfrmhzbb_ndtjywymc(QWidget* parent = nullptr);
};

extern Tfrmhzbb_ndtjywymc* frmhzbb_ndtjywymc;
