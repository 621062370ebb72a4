#pragma once

#include "forms/LookupBase.h"

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
namespace db {
class DataSet;
}
namespace grid {
class DBGrid;
class LookupCombo;
} // namespace grid

// "批量处理": lists notes by number, hand number, customer and date, lets the operator
// tick them (the tick is stored in the note at once) and gives every ticked note a
// state, voids or deletes them. Opened without being modal by the note windows;
// closing frees it.
class TfrmPLCL : public TfrmLookupBase {
    Q_OBJECT
public:
    explicit TfrmPLCL(QWidget* parent = nullptr);

    // Shows the open batch window, or creates one owned by the asking note window.
    static TfrmPLCL* Open(QWidget* owner);

    void BitBtn3Click();  // 查询
    void BitBtn1Click();  // 全选
    void BitBtn2Click();  // 全不选
    void bitbtnOkClick(); // 批量处理
    void bitbtnCloseClick() override;
    void FormClose(CloseAction& action) override;

    db::DataSet* QCustomer;
    db::DataSet* QNotes; // the listed notes; ticks and batches are written in one transaction each
    QLineEdit* edtNO;
    QLineEdit* edtHandNO;
    grid::LookupCombo* dblkCustomer;
    QDateEdit* dt1;
    QDateEdit* dt2;
    QPushButton* BitBtn3;
    grid::DBGrid* DBGrid1;
    QGroupBox* RadioGroup1;
    QList<QRadioButton*> Actions; // 未打印, 已打印, 已签回, 已作废, 批量删除
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

private:
    // Building steps of the window, in this order.
    QGridLayout* buildCriteria();
    void buildNotesGrid();
    void buildActionChoice();
    void layOutPanel(QGridLayout* criteria);
    void setUpButtons();

    void tickAll(bool on);
    void requireList();
};

extern TfrmPLCL* frmPLCL;
