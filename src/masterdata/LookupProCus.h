#pragma once

#include "masterdata/DailogBase.h"

class LookupTreeView;
class QLineEdit;
class QPushButton;
class TfrmInfoBase;
namespace db {
class DataSet;
}

// The customer editor's search "检索": replaces the editor's list by the customers
// of an area (with its subtree) whose code and name contain the typed texts. Shown
// without being modal; closing only hides it, with its entries kept.
class TfrmLookupProCus : public TfrmDailogBase {
    Q_OBJECT
public:
    explicit TfrmLookupProCus(TfrmInfoBase* editor);
    ~TfrmLookupProCus() override;

    virtual void btOkClick();
    virtual void btClearClick();
    virtual void btCancelClick();
    // Replaces the root handler: the dialog is only hidden.
    void FormClose(CloseAction& action) override;

    db::DataSet* QArea;
    LookupTreeView* lktvArea;
    QLineEdit* edtCode;
    QLineEdit* edtName;
    QPushButton* btClear;
    QPushButton* btOk;
    QPushButton* btCancel;

private:
    TfrmInfoBase* editor_;
};

extern TfrmLookupProCus* frmLookupProCus;
