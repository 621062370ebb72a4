#pragma once

#include "forms/LookupBase.h"

class QLineEdit;
namespace db {
class DataSet;
}
namespace grid {
class LookupCombo;
}
namespace ui {
class DateBox;
}

// The note search "查询": chooses which notes the delivery-note window shows, by
// number, hand number, customer, warehouse, dates of making and audit, maker and
// auditor. Shown without being modal; "确定" and "取消" only hide it, so the criteria
// stay as they were left until the window that owns it is freed.
class TfrmLookupCustomerOut : public TfrmLookupBase {
    Q_OBJECT
public:
    explicit TfrmLookupCustomerOut(QWidget* parent = nullptr);

    // Shows the search, created first with the asking note window as owner.
    static TfrmLookupCustomerOut* Open(QWidget* owner);

    void FormCreate();
    void bitbtnOkClick();
    void bitbtnCloseClick() override;
    void bitbtnClearClick();
    void edtDateBeginDateChange();
    void edtDateEndDateChange();
    void edtSubmitDateBeginDateChange();
    void edtSubmitDateEndDateChange();

    db::DataSet* QCustomer;
    db::DataSet* QStorage;
    QLineEdit* edtNO;
    QLineEdit* edtHandNO;
    grid::LookupCombo* lkcbCustomerCode; // shows the code; the customer's fID is looked up
    grid::LookupCombo* lkcbStorage;      // shows the name; the warehouse's fId is looked up
    ui::DateBox* edtDateBegin;
    ui::DateBox* edtDateEnd;
    ui::DateBox* edtSubmitDateBegin;
    ui::DateBox* edtSubmitDateEnd;
    QLineEdit* edtMaker;
    QLineEdit* edtSubmitUser;

private:
    // The fID of the list row whose column holds the box's text; -1 when none does.
    static QVariant chosenId(grid::LookupCombo* box, const QString& shownField, const QString& idField);
};

extern TfrmLookupCustomerOut* frmLookupCustomerOut;
