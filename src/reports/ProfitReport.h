#pragma once

#include "reports/ReportWindow.h"

// "利润分析": one row per delivery note with its sales total, cost, freight and the
// profit that remains, ordered by date; prints through report/LLFX.rmf.
class TFRMLLFX : public ReportWindow {
    Q_OBJECT
public:
    explicit TFRMLLFX(QWidget* parent = nullptr);

    void BuildReportQuery() override;
};

extern TFRMLLFX* FRMLLFX;
