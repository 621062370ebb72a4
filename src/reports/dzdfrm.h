#pragma once

#include "reports/NoteLineReport.h"

// "对帐单": every delivered line to one customer, named exactly, over a period;
// prints through report/dzd.rmf.
class Tfrmdzd : public NoteLineReport {
    Q_OBJECT
public:
    explicit Tfrmdzd(QWidget* parent = nullptr);

protected:
    void BuildReportQuery() override;

private:
    QString period_; // of the listed lines, printed by the template's memo "Period"
};

extern Tfrmdzd* frmdzd;
