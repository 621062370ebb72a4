/*
 * A search dialog for an editor: the constructor builds the criteria group and the 清除, 确定 and 取消
 * buttons and opens the tree list. 确定 gets the SQL and parameters from the subclass's BuildSearch,
 * reloads the editor's QBaseInfo with them, then closes the dialog.
 */
#include "masterdata/EditorSearch.h"

#include "db/DataSet.h"
#include "masterdata/FormKit.h"
#include "masterdata/InfoBase.h"
#include "masterdata/LookupTreeView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditorSearch::TfrmEditorSearch(TfrmInfoBase* editor, db::DataSet* treeList, const QString& treeLabel,
                                   const char* treeName, const QString& codeLabel)
    : TfrmDailogBase(editor), editor_(editor), treeList_(treeList) {
    setWindowTitle(QStringLiteral("检索"));
    // The dialog becomes the list's owner, so a list made without an owner is freed with the
    // dialog.
    treeList->setParent(this);

    const SearchCriteria criteria = searchCriteria(this, treeList, treeLabel, treeName, codeLabel);
    lktvTree = criteria.tree;
    edtCode = criteria.edtCode;
    edtName = criteria.edtName;

    btClear = addButton(QStringLiteral("清除[&C]"), "btClear", [this] { btClearClick(); });
    btOk = addButton(QStringLiteral("确定[&O]"), "btOk", [this] { btOkClick(); });
    // Enter presses 确定, the only default button.
    btOk->setDefault(true);
    btCancel = addButton(QStringLiteral("取消"), "btCancel", [this] { btCancelClick(); });
    setCancelButton(btCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btClear);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(criteria.box, 1);
    layout->addLayout(buttons);
    resize(390, 200);

    // FormCreate
    runGuarded(this, [treeList] { treeList->open(); });
}

QString TfrmEditorSearch::chosenTreeCode() const {
    if (lktvTree->currentText().trimmed().isEmpty() || !treeList_->isActive() || treeList_->isEmpty())
        return {};
    // fCode is read from the tree list's current row, trimmed.
    return treeList_->fieldByName(QStringLiteral("fCode"))->asString().trimmed();
}

void TfrmEditorSearch::btOkClick() {
    // A row being edited is saved or dropped only when the operator says so.
    if (!editor_->ConfirmSaveChanges()) return;
    QString sql;
    db::Params params;
    BuildSearch(sql, params);
    db::DataSet* list = editor_->QBaseInfo;
    // Closed before the SQL changes, so the open below runs the new query with every parameter
    // bound.
    list->close();
    list->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        list->setParam(it.key(), it.value());
    list->open();
    close();
}

void TfrmEditorSearch::btClearClick() {
    lktvTree->clearValue();
    edtCode->clear();
    edtName->clear();
}

void TfrmEditorSearch::btCancelClick() {
    close();
}

void TfrmEditorSearch::FormClose(CloseAction&) {}
