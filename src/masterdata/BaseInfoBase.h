#pragma once

#include "masterdata/InfoBase.h"

// The layer every concrete record editor derives from: an ordinary top-level window
// over the framework.
class TfrmBaseInfoBase : public TfrmInfoBase {
    Q_OBJECT
public:
    explicit TfrmBaseInfoBase(QWidget* parent = nullptr);
};
