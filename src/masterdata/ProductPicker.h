#pragma once

#include "masterdata/PickerBase.h"

class LookupTreeView;

// The product picker "产品检索". Callers go through pickProduct.
class TfrmProductFilter : public TfrmPickerBase {
    Q_OBJECT
public:
    explicit TfrmProductFilter(QWidget* parent = nullptr);
    ~TfrmProductFilter() override;

    void btFilterClick() override;
    void btClearClick() override;
    // Extends the root handler (the picker is freed).
    void FormClose(CloseAction& action) override;

    db::DataSet* QProductType;
    db::DataSet* QProducts;
    LookupTreeView* lktvTypeCode;
    QLineEdit* edtCode;
};

extern TfrmProductFilter* frmProductFilter;

// Shows the product picker modally over owner, the way every caller opens it, and
// returns SelectedRecordId: the chosen product's fID, or 0 when none was chosen.
int pickProduct(QWidget* owner);
