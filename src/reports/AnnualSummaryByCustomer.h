#pragma once

#include "reports/AnnualSummary.h"

// "送货年度统计(客户名称)": one year of deliveries per customer and month, the amounts; prints through
// report/hzbbnd_kh.rmf.
class Tfrmhzbb_ndtjkhmc : public AnnualSummary {
    Q_OBJECT
public:
    explicit Tfrmhzbb_ndtjkhmc(QWidget* parent = nullptr);
};

extern Tfrmhzbb_ndtjkhmc* frmhzbb_ndtjkhmc;
