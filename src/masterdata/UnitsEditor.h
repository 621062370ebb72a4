#pragma once

#include "masterdata/BaseInfoBase.h"

class QLineEdit;
class QPlainTextEdit;
namespace grid {
class DBGrid;
}

// The units of measure (tUnits): a list of names on the left, the name and its
// notes on the right. Products keep their unit by its name.
class TfrmBaseUnits : public TfrmBaseInfoBase {
    Q_OBJECT
public:
    explicit TfrmBaseUnits(QWidget* parent = nullptr);

    void QBaseInfoBeforePost() override;
    void QBaseInfoAfterInsert() override;
    void FormClose(CloseAction& action) override;

    grid::DBGrid* DBGrid1;
    QLineEdit* DBEdit1;      // fName
    QPlainTextEdit* DBMemo1; // fNotes
};

extern TfrmBaseUnits* frmBaseUnits;
