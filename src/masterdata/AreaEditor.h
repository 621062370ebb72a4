#pragma once

#include "masterdata/CodeTree.h"

// The sales areas (tArea). A child's stored parent code is its parent's code and "-".
class TfrmBaseArea : public TfrmCodeTree {
    Q_OBJECT
public:
    explicit TfrmBaseArea(QWidget* parent = nullptr);
    void FormClose(CloseAction& action) override;
};

extern TfrmBaseArea* frmBaseArea;
