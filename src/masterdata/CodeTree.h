#pragma once

#include "masterdata/BaseInfoBase.h"

class DBTreeList;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QToolButton;

// What tells the area tree from the product-type tree.
struct CodeTreeConfig {
    const char* formName;
    const char* caption;
    const char* selectSql; // the edited query
    const char* uniqueSql; // one row per node with the code :Code
    const char* codeTitle;
    const char* nameTitle;
    const char* codeLabel;
    const char* nameLabel;
    const char* duplicateCode;
    const char* emptyCode;
    const char* emptyName;
    // Area tree: a child stores its parent's code followed by "-" as its parent code,
    // so its own code must continue with the "-"; the type tree stores the bare code.
    bool parentCodeWithDash;
    // Area tree: the tree fills the window; type tree: it sits on the left.
    bool treeFillsWindow;
    // Type tree: the current row's parent code is shown.
    bool showParentCode;
};

// An editor of a code tree in which a child's code begins with its parent's code,
// so that lists select a node with its subtree by a prefix match. New nodes come from
// "增加基类", "增加同级类" and "增加子类" only.
class TfrmCodeTree : public TfrmBaseInfoBase {
    Q_OBJECT
public:
    TfrmCodeTree(const CodeTreeConfig& config, QWidget* parent);

    void QBaseInfoBeforePost() override;
    virtual void QBaseInfofCodeValidate(db::Field& field);
    void dsBaseInfoStateChange() override;
    virtual void acParentExecute();
    virtual void acSelfExecute();
    virtual void acChildExecute();
    void QBaseInfoAfterInsert() override;
    void acDeleteExecute() override;

    DBTreeList* dxDBTreeList1;
    QAction* acParent;
    QAction* acSelf;
    QAction* acChild;
    QToolButton* btParent;
    QToolButton* btSelf;
    QToolButton* btChild;
    QWidget* Panel2;
    QLineEdit* DBEdit1; // code
    QLineEdit* DBEdit2; // name
    QPlainTextEdit* DBMemo1;
    QLabel* DBText1 = nullptr; // parent code, type tree only

private:
    void prefillCode(const QString& code);
    const CodeTreeConfig& config_;
};
