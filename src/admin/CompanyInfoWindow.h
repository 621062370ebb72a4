#pragma once

#include "forms/Base.h"

#include <QByteArray>

class CompanyRowEditor;
class QLabel;
class QLineEdit;
class QPushButton;

// "企业资料管理": the firm's names, addresses, numbers, the note-number prefix and
// the logo in the company row. Saving also writes the logo file that printed notes
// show, or removes it when the operator removed the logo.
class TfrmBaseCompanyInfo : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseCompanyInfo(QWidget* parent = nullptr);

    // Grants the right to modify: sets GrantAllRights and copies it.
    virtual void InitRights();
    void FormShow();
    void RefreshControls(); // on every change of the row's editing state
    void btnEditClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnSelectLogoClick(); // 选择图标
    void btnDeleteLogoClick(); // 删除图标
    void btnSaveLogoAsClick(); // 图标另存
    void FormCloseQuery(bool& canClose) override;
    void FormClose(CloseAction& action) override;

    CompanyRowEditor* editor;
    QLabel* imgLogo; // 公司标志
    QPushButton* btnSelectLogo;
    QPushButton* btnDeleteLogo;
    QPushButton* btnSaveLogoAs;
    bool CanModify = false;

    // The edit box of a company column, by the column's name.
    QLineEdit* edit(const QString& column) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showLogo(const QByteArray& bytes);
    void writeLogoFile(bool removed);
    QByteArray shownLogo_;     // the JPEG bytes of the picture shown, empty when none
    bool logoRemoved_ = false; // "删除图标" in this edit of the row
};

extern TfrmBaseCompanyInfo* frmBaseCompanyInfo;
