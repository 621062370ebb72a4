#pragma once

#include "db/Connection.h"
#include "masterdata/DialogBase.h"

class LookupTreeView;
class QLineEdit;
class QPushButton;
class TfrmInfoBase;
namespace db {
class DataSet;
}

// The search "检索" of an editor over a code tree: a tree drop-down and the boxes for
// code and name. "确定" replaces the editor's list by the rows that meet the criteria,
// after the editor's close question for a row being edited. Shown without being
// modal; closing only hides it, with its entries kept.
class TfrmEditorSearch : public TfrmDailogBase {
    Q_OBJECT
public:
    // treeList lists the tree as fID, fParentID, fCode and fCodeName.
    TfrmEditorSearch(TfrmInfoBase* editor, db::DataSet* treeList, const QString& treeLabel,
                     const char* treeName, const QString& codeLabel);

    virtual void btOkClick();
    virtual void btClearClick();
    virtual void btCancelClick();
    // Replaces the root handler: the dialog is only hidden.
    void FormClose(CloseAction& action) override;

    LookupTreeView* lktvTree;
    QLineEdit* edtCode;
    QLineEdit* edtName;
    QPushButton* btClear;
    QPushButton* btOk;
    QPushButton* btCancel;

protected:
    // The editor's new list: its SQL and bound parameters, from the criteria.
    virtual void BuildSearch(QString& sql, db::Params& params) = 0;
    // The code of the tree node chosen in the drop-down, empty when none is.
    QString chosenTreeCode() const;

    TfrmInfoBase* editor_;
    db::DataSet* treeList_;
};
