#pragma once

#include "reports/AnnualSummary.h"

// "送货年度统计(货品)": one year of deliveries per product and month, quantity and amount; prints through
// report/hzbbnd_cp.rmf.
class Tfrmhzbb_ndtjcpmc : public AnnualSummary {
    Q_OBJECT
public:
    explicit Tfrmhzbb_ndtjcpmc(QWidget* parent = nullptr);
};

extern Tfrmhzbb_ndtjcpmc* frmhzbb_ndtjcpmc;
