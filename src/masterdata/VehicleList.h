/*
 * A reference-list window for delivery vehicles, reachable through one global pointer.
 */
#pragma once

#include "masterdata/RefListBase.h"

// The delivery vehicles ("送货车号").
class Tfrmshch : public TfrmRefList {
    Q_OBJECT
public:
    explicit Tfrmshch(QWidget* parent = nullptr);
    void FormClose(CloseAction& action) override;
};

extern Tfrmshch* frmshch;
