#pragma once

#include "forms/CloseAction.h"

#include <QWidget>

class CompanyRowEditor;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "系统参数设置": the delivery-note options of the company row, and the system
// initialisation that empties the business data. Closing frees the window.
class Tfrm_XTCS : public QWidget, public TClosableWindow {
    Q_OBJECT
public:
    explicit Tfrm_XTCS(QWidget* parent = nullptr);
    ~Tfrm_XTCS() override;

    void btnInitClick(); // 系统初始化

    CompanyRowEditor* editor; // 编辑, 保存, 取消, 退出 on the company row
    QTabWidget* PageControl1;
    QCheckBox* chkftag1; // 开启客户记忆功能
    QCheckBox* chkftag2; // 开启产品记忆功能
    QCheckBox* chkftag3; // 开启单价从基础资料中提取功能
    QCheckBox* chkftag4; // 开启客户单价记忆功能,提取客户单价
    QCheckBox* chkftag5; // 开启已打印单据删除功能
    QCheckBox* chkftag6; // 开启新单自动增加
    QLineEdit* edtfrows; // 行空白行
    QCheckBox* chkfsjxs; // 开启按实际行数打印
    QPushButton* btnInit;

protected:
    void closeEvent(QCloseEvent* e) override;
};

extern Tfrm_XTCS* frm_XTCS;
