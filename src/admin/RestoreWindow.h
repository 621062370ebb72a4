#pragma once

#include "admin/DataCopyForm.h"

// "数据库恢复": replaces the database file by a chosen backup, with both connections
// closed meanwhile.
class TForm_DataBak2 : public TDataCopyForm {
    Q_OBJECT
public:
    explicit TForm_DataBak2(QWidget* parent = nullptr);

    void btnChooseClick();
    void btnStartClick(); // 开始恢复
};

extern TForm_DataBak2* Form_DataBak2;
