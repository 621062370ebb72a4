/*
 * Declares the logistics-company list window and its global pointer, which is cleared on close.
 */
#pragma once

#include "masterdata/RefListBase.h"

// The logistics companies ("快递物流").
class Tfrmwlgs : public TfrmRefList {
    Q_OBJECT
public:
    explicit Tfrmwlgs(QWidget* parent = nullptr);
    void FormClose(CloseAction& action) override;
};

extern Tfrmwlgs* frmwlgs;
