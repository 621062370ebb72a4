#pragma once

#include "forms/ListWindowBase.h"

class QLineEdit;
namespace db {
class DataSet;
}
namespace grid {
class LookupCombo;
}

// "客户报价表": the prices remembered per customer and product, searched, corrected
// in place (the unit price) and deleted.
class Tkhbjform : public Tbaseform {
    Q_OBJECT
public:
    explicit Tkhbjform(QWidget* parent = nullptr);

    void FormShow();
    void dblk1Change();      // the customer box changed or its list closed
    void ToolButton6Click(); // 查询
    void ToolButton3Click(); // 删除信息
    // The export names its columns as the price list's users know them.
    void ToolButton4Click() override;
    void FormClose(CloseAction& action) override;

    db::DataSet* Qcustomer; // the customers of the customer box
    db::DataSet* Qprice;    // the entries shown
    grid::LookupCombo* dblk1;
    QLineEdit* edtCode;
    QLineEdit* edtName;
    QLineEdit* edtSpec;
    QLineEdit* edtColor;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tkhbjform* khbjform;
