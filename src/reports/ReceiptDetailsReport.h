#pragma once

#include "reports/ReportWindow.h"

// "收款明细": the customer receipts of a period, by customer and settlement method.
// Does not print.
class Tskmxform : public ReportWindow {
    Q_OBJECT
public:
    explicit Tskmxform(QWidget* parent = nullptr);

    void BuildReportQuery() override;
    // Extends the base handler: the main window's tool bar is shown again.
    void FormClose(CloseAction& action) override;

    QComboBox* cb_jsfs; // settlement method
};

extern Tskmxform* skmxform;
