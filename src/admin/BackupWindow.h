#pragma once

#include "admin/DataCopyForm.h"

// "数据库备份": writes a copy of the database into a chosen folder under a name
// made from the date and time.
class TForm_DataBak : public TDataCopyForm {
    Q_OBJECT
public:
    explicit TForm_DataBak(QWidget* parent = nullptr);

    void FormShow();
    void btnChooseClick();
    void btnStartClick(); // 开始备份

protected:
    void showEvent(QShowEvent* e) override;
};

extern TForm_DataBak* Form_DataBak;
