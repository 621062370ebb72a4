/*
 * Builds and drives an editor for a code tree in which each node's code starts with its parent's
 * code. The constructor loads SQL, captions and messages from a CodeTreeConfig, hides the
 * framework's "新增" and adds three add actions of its own. It then lays a DBTreeList beside a form
 * bound to dsBaseInfo. Each add action appends a row to QBaseInfo, seeds fParentID and
 * fParentCode, and prefills the code prefix. The fCode validator checks that prefix and
 * uniqueness, state changes lock the tree while a row is edited, and deletion refuses a node that
 * has children.
 */
#include "masterdata/CodeTree.h"

#include "dbui/FieldLink.h"
#include "masterdata/DBTreeList.h"
#include "masterdata/UpperCase.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCodeTree::TfrmCodeTree(const CodeTreeConfig& config, QWidget* parent)
    : TfrmBaseInfoBase(parent), config_(config) {
    setObjectName(QString::fromLatin1(config.formName));
    setWindowTitle(QString::fromUtf8(config.caption));

    QBaseInfo->setSql(QString::fromUtf8(config.selectSql));
    QIsUnique->setSql(QString::fromUtf8(config.uniqueSql));
    db::Field* code = QBaseInfo->fieldByName(QStringLiteral("fCode"));
    code->displayLabel = QString::fromUtf8(config.codeTitle);
    // The prefix and uniqueness check runs from fCode's onValidate, so it applies to codes typed
    // in DBEdit1 as well as those set by prefillCode.
    code->onValidate = [this](db::Field& f) { QBaseInfofCodeValidate(f); };
    QBaseInfo->fieldByName(QStringLiteral("fName"))->displayLabel = QString::fromUtf8(config.nameTitle);
    QBaseInfo->fieldByName(QStringLiteral("fNotes"))->displayLabel = QStringLiteral("备注");
    // The lookup dialog reuses the code caption set on the field just above, so both show the same
    // title.
    wwLookupDlg->setColumns({{QStringLiteral("fCode"), 15, code->displayLabel},
                             {QStringLiteral("fName"), 15, QString::fromUtf8(config.nameTitle)}});

    // The framework's "新增" would add a node outside the tree: nodes come from the
    // three actions below.
    acNew->setVisible(false);
    // Each add action borrows acNew's icon and gets its own text-beside-icon tool button; the pair
    // comes back together so std::tie can fill both members in one statement.
    auto makeAdd = [this](const char* name, const QString& caption, const char* buttonName) {
        auto* a = new QAction(acNew->icon(), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(buttonName));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return std::pair{a, b};
    };
    std::tie(acParent, btParent) = makeAdd("acParent", QStringLiteral("增加基类"), "btParent");
    std::tie(acSelf, btSelf) = makeAdd("acSelf", QStringLiteral("增加同级类"), "btSelf");
    std::tie(acChild, btChild) = makeAdd("acChild", QStringLiteral("增加子类"), "btChild");
    onTriggered(acParent, [this] { acParentExecute(); });
    onTriggered(acSelf, [this] { acSelfExecute(); });
    onTriggered(acChild, [this] { acChildExecute(); });

    // The tree is built over QBaseInfo itself, linking rows by fID and fParentID, so it lists the
    // same rows the form edits.
    dxDBTreeList1 = new DBTreeList(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->setDataSet(QBaseInfo, QStringLiteral("fID"), QStringLiteral("fParentID"),
                              {{QStringLiteral("fCode"), code->displayLabel},
                               {QStringLiteral("fName"), QString::fromUtf8(config.nameTitle)}});

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* form = new QFormLayout(Panel2);
    DBEdit1 = new QLineEdit(Panel2);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // Codes are entered in upper case.
    setUpperCase(DBEdit1);
    db::bind(DBEdit1, dsBaseInfo, QStringLiteral("fCode"));
    DBEdit2 = new QLineEdit(Panel2);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    db::bind(DBEdit2, dsBaseInfo, QStringLiteral("fName"));
    DBMemo1 = new QPlainTextEdit(Panel2);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    db::bind(DBMemo1, dsBaseInfo, QStringLiteral("fNotes"));
    // Only the type tree shows the stored parent code, in bold above the code box.
    if (config.showParentCode) {
        DBText1 = new QLabel(Panel2);
        DBText1->setObjectName(QStringLiteral("DBText1"));
        QFont bold = DBText1->font();
        bold.setBold(true);
        DBText1->setFont(bold);
        db::bind(DBText1, dsBaseInfo, QStringLiteral("fParentCode"));
        form->addRow(QStringLiteral("父类代码："), DBText1);
    }
    form->addRow(QString::fromUtf8(config.codeLabel), DBEdit1);
    form->addRow(QString::fromUtf8(config.nameLabel), DBEdit2);
    form->addRow(QStringLiteral("备    注："), DBMemo1);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    auto* adds = new QHBoxLayout;
    adds->addWidget(btParent);
    adds->addWidget(btSelf);
    adds->addWidget(btChild);
    adds->addStretch();
    sideLayout->addLayout(adds);
    sideLayout->addWidget(Panel2, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(dxDBTreeList1);
    splitter->addWidget(side);
    // Index 0 is the tree and 1 the side panel: with treeFillsWindow the tree takes the spare
    // width, otherwise the form does.
    splitter->setStretchFactor(config.treeFillsWindow ? 0 : 1, 1);
    clientLayout->addWidget(splitter, 1);
    resize(720, 460);
}

void TfrmCodeTree::QBaseInfoBeforePost() {
    TfrmBaseInfoBase::QBaseInfoBeforePost();
    // Runs after the base class's checks; the empty-code and empty-name messages come from the
    // config.
    RequireField(QStringLiteral("fCode"), QString::fromUtf8(config_.emptyCode));
    RequireField(QStringLiteral("fName"), QString::fromUtf8(config_.emptyName));
}

// A code must begin with the row's stored fParentCode. Under the dash setting a child of "A01"
// stores "A01-", so "A01-02" passes and "A0102" throws db::Error. A root stores an empty parent
// code, which every code begins with. A duplicate is reported in a dialog before db::Abort stops
// the change.
void TfrmCodeTree::QBaseInfofCodeValidate(db::Field& field) {
    const QString code = field.asString();
    const QString parentCode = QBaseInfo->fieldByName(QStringLiteral("fParentCode"))->asString();
    if (code.left(parentCode.length()) != parentCode)
        throw db::Error(QStringLiteral("子类的代码必须继承父类的代码"));
    if (!IsUnique(QStringLiteral("Code"), code)) {
        dialogs::message(QString::fromUtf8(config_.duplicateCode), this);
        throw db::Abort();
    }
}

void TfrmCodeTree::dsBaseInfoStateChange() {
    TfrmBaseInfoBase::dsBaseInfoStateChange();
    // The three add actions are re-enabled on every state change, after the base class has set its
    // own actions.
    acParent->setEnabled(true);
    acSelf->setEnabled(true);
    acChild->setEnabled(true);
    // While a node is edited the tree neither moves nor follows the operator.
    const bool editing = QBaseInfo->isEditing();
    dxDBTreeList1->setEnabled(!editing);
    dxDBTreeList1->setNavigation(!editing);
}

void TfrmCodeTree::QBaseInfoAfterInsert() {
    DBEdit1->setFocus();
}

void TfrmCodeTree::prefillCode(const QString& code) {
    QBaseInfo->fieldByName(QStringLiteral("fCode"))->setValue(code);
    // Moves the cursor past the prefilled prefix, so the operator types only the node's own part.
    DBEdit1->setCursorPosition(int(DBEdit1->text().length()));
}

// A new root gets parent ID 0 and an empty parent code, so nothing is prefilled and any code
// passes the prefix check.
void TfrmCodeTree::acParentExecute() {
    QBaseInfo->append();
    QBaseInfo->fieldByName(QStringLiteral("fParentID"))->setValue(0);
    QBaseInfo->fieldByName(QStringLiteral("fParentCode"))->setValue(QString());
}

void TfrmCodeTree::acSelfExecute() {
    // The current row's parent ID and code are read before append(), which moves to the new row.
    const qint64 parentId = QBaseInfo->fieldByName(QStringLiteral("fParentID"))->asInteger();
    const QString parentCode = QBaseInfo->fieldByName(QStringLiteral("fParentCode"))->asString();
    QBaseInfo->append();
    QBaseInfo->fieldByName(QStringLiteral("fParentID"))->setValue(parentId);
    QBaseInfo->fieldByName(QStringLiteral("fParentCode"))->setValue(parentCode);
    // Under the dash setting the stored parent code already ends in "-" and is used as it is.
    // Otherwise "-" is added unless the sibling is a root. For example, type-tree parent "A01" is
    // prefilled "A01-", area-tree parent "A01-" is prefilled "A01-", and a root is prefilled "".
    if (config_.parentCodeWithDash || parentCode.isEmpty())
        prefillCode(parentCode);
    else
        prefillCode(parentCode + QLatin1Char('-'));
}

void TfrmCodeTree::acChildExecute() {
    // Without a node there is no parent to add to.
    if (!QBaseInfo->isActive() || QBaseInfo->isEmpty()) return;
    // The current node's ID and code are taken before append() replaces the current row.
    const QVariant id = QBaseInfo->fieldByName(QStringLiteral("fID"))->value();
    const QString code = QBaseInfo->fieldByName(QStringLiteral("fCode"))->asString();
    QBaseInfo->append();
    QBaseInfo->fieldByName(QStringLiteral("fParentID"))->setValue(id);
    // Either way a child of "A01" is prefilled "A01-"; only the stored parent code differs: "A01-"
    // under the dash setting, "A01" otherwise.
    const QString prefix = code + QLatin1Char('-');
    QBaseInfo->fieldByName(QStringLiteral("fParentCode"))
        ->setValue(config_.parentCodeWithDash ? prefix : code);
    prefillCode(prefix);
}

// Both guards apply only when there is a current row; the base class's delete runs only if neither
// throws.
void TfrmCodeTree::acDeleteExecute() {
    if (QBaseInfo->isActive() && !QBaseInfo->isEmpty()) {
        // The row whose code is "001" can only be edited, never deleted.
        if (QBaseInfo->fieldByName(QStringLiteral("fCode"))->asString() == QLatin1String("001"))
            throw db::Error(QStringLiteral("无设置版本这条不能删除,只能修改"));
        // A node with children is refused; its children have to be deleted first.
        if (dxDBTreeList1->focusedHasChildren()) throw db::Error(QStringLiteral("请先删除子类"));
    }
    TfrmBaseInfoBase::acDeleteExecute();
}
