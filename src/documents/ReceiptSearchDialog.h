#pragma once

#include "db/Connection.h"
#include "forms/LookupBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TfrmPaymentCustomer;
namespace db {
class DataSet;
}
namespace grid {
class LookupCombo;
}
namespace ui {
class DateBox;
}

// The receipt search "收款单查询": its criteria replace the receipt window's list by
// the receipts that meet them. A child window of the main window, shown without being
// modal; closing it (also "取消") minimises it there and keeps its entries.
class TfrmLookupPaymentCustomer : public TfrmLookupBase {
    Q_OBJECT
public:
    explicit TfrmLookupPaymentCustomer(TfrmPaymentCustomer* owner);
    ~TfrmLookupPaymentCustomer() override;

    virtual void FormCreate();
    virtual void bitbtnOkClick();
    virtual void bitbtnClearClick();
    void bitbtnCloseClick() override;
    virtual void edtDateBeginDateChange();
    virtual void edtDateEndDateChange();
    virtual void edtSubmitDateBeginDateChange();
    virtual void edtSubmitDateEndDateChange();
    virtual void PayBeginChange();

    // The query of the filled-in boxes, with its parameters.
    struct Query {
        QString sql;
        db::Params params;
    };
    Query SearchQuery() const;

    TfrmPaymentCustomer* Owner; // the receipt window whose list the search replaces
    db::DataSet* QCustomer;
    QLineEdit* edtNO;
    QLabel* lblNOHint;
    grid::LookupCombo* lkcbCustomerCode;
    QComboBox* wwDBPayCustomer;
    ui::DateBox* edtDateBegin;
    ui::DateBox* edtDateEnd;
    QLineEdit* edtMaker;
    ui::DateBox* edtSubmitDateBegin;
    ui::DateBox* edtSubmitDateEnd;
    QLineEdit* edtSubmitUser;
    QLineEdit* payBegin;
    QLineEdit* payEnd;
};

extern TfrmLookupPaymentCustomer* frmLookupPaymentCustomer;
