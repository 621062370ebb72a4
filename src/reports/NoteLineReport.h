#pragma once

#include "reports/ReportWindow.h"

// A report of delivery-note lines (view_cpfh_mx): the delivery details and the
// customer statement. Lines without a product name are left out, and the lines
// are listed in the order they were entered.
class NoteLineReport : public ReportWindow {
    Q_OBJECT
public:
    // The filters of the delivery details, the order number matched inside the
    // line's; select names the shown columns of view_cpfh_mx.
    NoteLineReport(ReportSetup setup, const char* select, QWidget* parent);

    void BuildReportQuery() override;

    // A line column as every line report shows it.
    static db::GridColumn Column(const QString& field);

private:
    const char* select_;
};
