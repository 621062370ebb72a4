#pragma once

#include "data/SaveTransaction.h"
#include "forms/LookupBase.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace grid {
class DBGrid;
}

// "操作员管理及授权": the operators of tuser, edited in place, and the functions
// granted to the current operator, ticked on a tree of TMENUOBJECT. The tree always
// shows the grants of the operator the list stands on, so what "保存权限" writes
// belongs to that operator.
class Tfrmczygl : public TfrmLookupBase {
    Q_OBJECT
public:
    explicit Tfrmczygl(QWidget* parent = nullptr);

    void FormShow();
    void LoadRights();           // the current operator's grants into the tree
    void tbtSaveRightsClick();   // 保存权限
    void tbtSetDefaultClick();   // 设为默认
    void tbtClearDefaultClick(); // 取消默认
    void btnNewClick();          // 新增
    void btnSaveClick();         // 保存
    void btnDeleteClick();       // 删除
    // Ticks not yet saved are asked about, as when another operator is chosen; a
    // cancelled answer or a failed save keeps the window open.
    void FormCloseQuery(bool& canClose) override;
    // Replaces the dialog base's handler: the window is freed and forgotten.
    void FormClose(CloseAction& action) override;

    db::DataSet* Qczy; // every operator, by code, on the client connection
    db::DataSource* dsczy;
    grid::DBGrid* dbgczy;
    QLineEdit* edtCode;
    QLineEdit* edtName;
    QLineEdit* edtPwd; // empty unless a new password is typed
    QCheckBox* chkLock;
    QPushButton* btnNew;
    QPushButton* btnSave;
    QPushButton* btnDelete;
    QTreeWidget* tvRights;
    QToolButton* tbtSaveRights;
    QToolButton* tbtSetDefault;
    QToolButton* tbtClearDefault;
    QToolButton* tbtClose;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void createOperatorQuery();
    QWidget* buildToolBar();
    QVBoxLayout* buildOperatorPane();
    void createRightsTree();
    void layOutPanes(QWidget* toolBar, QVBoxLayout* operatorPane);
    void wireOperatorRows();
    void wireButtons();
    void buildTree();
    void QczyBeforePost();
    // Asks whether ticks not yet saved are saved before the list leaves their operator.
    void QczyBeforeScroll();
    // The question "权限已修改，是否保存？" when the tree holds ticks not yet saved for
    // the current operator: 是 saves them, 否 drops them; false for 取消.
    bool AskSaveRights();
    // A typed password into the row being edited, so that it counts as a change.
    void TakeTypedPassword();
    void operatorMoved();
    QString currentOperatorKey();
    void setDefault(bool on);
    QTreeWidgetItem* root() const;
    // Open from a changed code's grants until its row is written.
    SaveTransaction transaction_;
    QString loadedFor_; // which operator the tree shows
    bool treeBuilt_ = false;
    bool loadingRights_ = false;
    bool rightsChanged_ = false; // ticks changed since the tree was loaded or saved
    QString hashedPassword_;     // the typed password already in the row
};

extern Tfrmczygl* frmczygl;
