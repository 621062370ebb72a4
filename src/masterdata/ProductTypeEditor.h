#pragma once

#include "masterdata/CodeTree.h"

// The product types (tProductType). A child's stored parent code is its parent's
// bare code.
class TfrmBaseProductType : public TfrmCodeTree {
    Q_OBJECT
public:
    explicit TfrmBaseProductType(QWidget* parent = nullptr);
    void FormClose(CloseAction& action) override;
};

extern TfrmBaseProductType* frmBaseProductType;
