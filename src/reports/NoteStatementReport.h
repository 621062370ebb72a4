#pragma once

#include "reports/ReportWindow.h"

// "客户对帐单二": the notes of one customer, named exactly, with their amounts;
// prints four notes to a row through the work table print_yjdtemp and
// report/yjd.rmf.
class Tfrmyjd : public ReportWindow {
    Q_OBJECT
public:
    explicit Tfrmyjd(QWidget* parent = nullptr);

    void BuildReportQuery() override;
    // Replaces the operator's print rows by the listed notes, four to a row, and
    // reads them back into Qprint. Throws db::Error.
    virtual void FillStatementPrintRows();

    db::DataSet* Qprint;

protected:
    db::DataSet* PrintRows() override;
};

extern Tfrmyjd* frmyjd;
