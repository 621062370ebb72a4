#pragma once

#include "documents/TemplateWindow.h"

class QFrame;
class QLineEdit;

// "自定义打印模板": creates, renames, deletes, imports, exports, designs and
// previews the templates of treportfile and makes one the default.
class Tfrm_printDesgin : public TfrmTemplateWindow {
    Q_OBJECT
public:
    explicit Tfrm_printDesgin(QWidget* parent = nullptr);

    void btnNewClick();          // "新建模板": shows the entry panel
    void btnSaveClick();         // "保存模板": checks and appends a template without layout
    void btnCancelNewClick();    // "取消新增"
    void btnDeleteClick();       // "删除模板"
    void btnImportClick();       // "导入模板": the selected template from a file
    void btnExportClick();       // "导出模板": the selected template to a .rmf file
    void btnRenameClick();       // "模板改名": shows the rename panel
    void btnRenameOkClick();     // "确定"
    void btnRenameCancelClick(); // "取消"
    void btnDesignClick();       // "设计模板": the designer, then the confirmation
    void btnPreviewClick();      // "打印预览"
    // A new template or a new name typed in its panel and not yet stored is asked
    // about; 是 stores it as the panel's button does.
    void FormCloseQuery(bool& canClose) override;

    QPushButton *btnNew, *btnDelete, *btnImport, *btnExport, *btnRename, *btnDesign, *btnPreview;
    // Entry panel
    QFrame* pnlNew;
    QLineEdit* edtCode;
    QLineEdit* edtName;
    QLineEdit* edtNotes;
    QPushButton *btnSave, *btnCancelNew;
    // Rename panel "修改打印模板名称"
    QFrame* pnlRename;
    QLineEdit* edtNewName;
    QPushButton *btnRenameOk, *btnRenameCancel;

private:
    // True while a panel is open with a box typed in since it was opened.
    bool TypedNew() const;
    bool TypedName() const;
};
