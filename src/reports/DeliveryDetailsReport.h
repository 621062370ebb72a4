#pragma once

#include "reports/NoteLineReport.h"

// "送货明细": one row per delivery-note line of the filtered notes. Does not print.
class Tfhmxform : public NoteLineReport {
    Q_OBJECT
public:
    explicit Tfhmxform(QWidget* parent = nullptr);
};

extern Tfhmxform* fhmxform;
