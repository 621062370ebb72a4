/*
 * Declares the payment-method list window and its global pointer, which is cleared on close.
 */
#pragma once

#include "masterdata/RefListBase.h"

// The payment methods ("付款方式").
class Tfrmfkfs : public TfrmRefList {
    Q_OBJECT
public:
    explicit Tfrmfkfs(QWidget* parent = nullptr);
    void FormClose(CloseAction& action) override;
};

extern Tfrmfkfs* frmfkfs;
