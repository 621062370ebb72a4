#pragma once

#include "reports/NoteLineReport.h"

// "对帐单": every delivered line to one customer, named exactly, over a period;
// prints through report/dzd.rmf.
class Tfrmdzd : public NoteLineReport {
    Q_OBJECT
public:
    explicit Tfrmdzd(QWidget* parent = nullptr);
};

extern Tfrmdzd* frmdzd;
