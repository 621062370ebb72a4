#pragma once

#include "masterdata/PickerBase.h"

class LookupTreeView;

// The customer picker "客户检索". Callers go through pickCustomer.
class TfrmCustomerFilter : public TfrmPickerBase {
    Q_OBJECT
public:
    explicit TfrmCustomerFilter(QWidget* parent = nullptr);
    ~TfrmCustomerFilter() override;

    void lktvAreaCloseUp();
    void btFilterClick() override;
    void btClearClick() override;
    // Replaces the root handler: the picker is hidden and stays with its owner.
    void FormClose(CloseAction& action) override;

    db::DataSet* QArea;
    db::DataSet* QCustomer;
    LookupTreeView* lktvArea;
    QLineEdit* edtCode;
    QLineEdit* edtName;
};

extern TfrmCustomerFilter* frmCustomerFilter;

// Shows the customer picker modally over owner, the way every caller opens it, and
// returns SelectedRecordId: the chosen customer's fID, or 0 when none was chosen.
int pickCustomer(QWidget* owner);
