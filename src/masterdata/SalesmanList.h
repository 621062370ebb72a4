#pragma once

#include "forms/ListWindowBase.h"

class QLineEdit;
class QPushButton;

// "业务员资料": the salesmen of DM's shared query, searched by code and name, added
// and corrected in the dialog "业务员设置".
class Tbmszform : public Tbaseform {
    Q_OBJECT
public:
    explicit Tbmszform(QWidget* parent = nullptr);

    void FormShow();
    void ToolButton1Click(); // 增加
    void ToolButton2Click(); // 修改信息, also a double-click on a row
    void ToolButton3Click(); // 删除信息
    void Button1Click();     // 查询, also Enter in a search box
    void FormClose(CloseAction& action) override;

    QLineEdit* Edit1; // 编码
    QLineEdit* Edit2; // 名称
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tbmszform* bmszform;
