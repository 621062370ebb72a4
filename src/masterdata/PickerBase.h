#pragma once

#include "db/DataSet.h"
#include "masterdata/DialogBase.h"

class QLineEdit;
class QPushButton;
namespace grid {
class DBGrid;
}

// What the customer and product pickers share: the choice is handed back in
// SelectedRecordId (0 from the moment the picker is shown, the chosen row's fid on
// "确定"); Enter in a text box searches; only "确定" with a row and "取消" close it.
class TfrmPickerBase : public TfrmDailogBase {
    Q_OBJECT
public:
    explicit TfrmPickerBase(QWidget* parent = nullptr);

    virtual void FormShow();
    virtual void btFilterClick() = 0;
    virtual void btClearClick() = 0;
    virtual void btOkClick();
    virtual void btCancelClick();
    void FormCloseQuery(bool& canClose) override;
    // Enter in a text box runs the search instead of moving on.
    void FormKeyPress(QChar& key) override;

    QPushButton* btClear;
    QPushButton* btFilter;
    QPushButton* btOk;
    QPushButton* btCancel;
    grid::DBGrid* DBGrid1;

protected:
    // The result list and the box that takes the focus when shown.
    db::DataSet* QResult = nullptr;
    QLineEdit* firstEdit = nullptr;
    // Reruns the result list with the given SQL and parameters.
    void runSearch(const QString& sql, const db::Params& params);
    void showEvent(QShowEvent* event) override;

private:
    bool canClose_ = false;
};
