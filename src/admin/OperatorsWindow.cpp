/*
 * Runs the operator window: a grid of tuser rows with bound edit boxes, and a tree of TMENUOBJECT
 * groups and functions whose ticks stand for the current operator's rows in tuseraction. Qczy's
 * row events drive the flow. Leaving a row asks about unsaved ticks, and arriving on one loads its
 * grants. Posting checks the code, hashes a typed password and moves grants to a changed code. The
 * post's commit or rollback runs through the shared transaction_. loadedFor_, rightsChanged_ and
 * loadingRights_ keep the tree tied to one operator. Saving grants deletes and rewrites all of
 * them for the operator's trimmed code in one transaction.
 */
#include "admin/OperatorsWindow.h"

#include "data/ClientDataModule.h"
#include "db/DataSet.h"
#include "db/Transaction.h"
#include "dbui/DataSource.h"
#include "dbui/FieldLink.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
#include "security/Password.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Points at the open window; FormClose clears it only when it points at that window.
Tfrmczygl* frmczygl = nullptr;

namespace {

const char* const kOperatorsSql = "select * from tuser order by fCode";
// Top-level groups are the menu objects whose trimmed PARENT_ID is '0'; their ID becomes the
// :parent of kFunctionsSql.
const char* const kGroupsSql =
    "select ID, OBJECTCAPTION from TMENUOBJECT where rtrim(PARENT_ID) = '0' order by TAG";
const char* const kFunctionsSql =
    "select OBJECTCAPTION from TMENUOBJECT where rtrim(PARENT_ID) = :parent collate nocase order by TAG";
// Grants are keyed by the operator's trimmed code, not by fid, so they must follow a code change
// (kMoveGrantsSql).
const char* const kGrantsSql =
    "select ffunctionname from tuseraction where rtrim(fuserid) = :code COLLATE NOCASE";
const char* const kDeleteGrantsSql = "delete from tuseraction where rtrim(fuserid) = :code COLLATE NOCASE";
// When several menu objects share a caption, the one with the lowest ID gives the objectname that
// is stored.
const char* const kObjectNameSql = "select objectname from TMENUOBJECT where rtrim(OBJECTCAPTION) = :caption "
                                   "collate nocase order by ID limit 1";
const char* const kInsertGrantSql =
    "insert into tuseraction (fuserid, ffunctionname, fobjectname) values (:code, :caption, :object)";
// Codes are compared as the login compares them: trimmed and without regard to case.
const char* const kSameCodeSql = "select fid from tuser where rtrim(fCode) = :code COLLATE NOCASE";
// The code as it is in the table before this post, compared with the code being posted.
const char* const kStoredCodeSql = "select rtrim(fCode) from tuser where fid = :fid";
const char* const kMoveGrantsSql =
    "update tuseraction set fuserid = :code where rtrim(fuserid) = :old COLLATE NOCASE";

QToolButton* toolButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true);
    b->setMinimumSize(69, 30);
    return b;
}

// Not auto-default, so giving one of these buttons focus does not make it the dialog's Enter
// button.
QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Captions are compared trimmed, both when grants are loaded and when they are saved.
QString trimmedText(const QTreeWidgetItem* node) {
    return node->text(0).trimmed();
}

} // namespace

// transaction_ works on the client connection, the one Qczy writes through. The base's clear, OK
// and close buttons are hidden; the tool bar's 关闭 closes the window instead.
Tfrmczygl::Tfrmczygl(QWidget* parent) : TfrmLookupBase(parent), transaction_(dmClient->adocnClient) {
    setObjectName(QStringLiteral("frmczygl"));
    setWindowTitle(QStringLiteral("操作员管理及授权"));
    resize(900, 600);
    for (QPushButton* b : {bitbtnClear, bitbtnOk, bitbtnClose})
        b->hide();
    // The query and its data source must exist before the operator pane, which binds the grid and
    // boxes to them.
    createOperatorQuery();
    QWidget* toolBar = buildToolBar();
    QVBoxLayout* operatorPane = buildOperatorPane();
    createRightsTree();
    layOutPanes(toolBar, operatorPane);
    // Wiring comes last because it connects to Qczy, dsczy, edtPwd, tvRights and dbgczy, all
    // created above.
    wireOperatorRows();
    wireButtons();
}

void Tfrmczygl::createOperatorQuery() {
    Qczy = new db::DataSet(dmClient->adocnClient, this);
    Qczy->setObjectName(QStringLiteral("Qczy"));
    Qczy->setSql(QString::fromUtf8(kOperatorsSql));
    // Edits of the current row are written back to tuser.
    Qczy->setUpdateTable(QStringLiteral("tuser"));
    dsczy = new db::DataSource(Qczy, this);
    dsczy->setObjectName(QStringLiteral("dsczy"));
}

QWidget* Tfrmczygl::buildToolBar() {
    auto* toolBar = new QWidget(Panel1);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    tbtSaveRights = toolButton("tbtSaveRights", QStringLiteral("保存权限"), toolBar);
    tbtSetDefault = toolButton("tbtSetDefault", QStringLiteral("设为默认"), toolBar);
    tbtClearDefault = toolButton("tbtClearDefault", QStringLiteral("取消默认"), toolBar);
    tbtClose = toolButton("tbtClose", QStringLiteral("关闭"), toolBar);
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {tbtSaveRights, tbtSetDefault, tbtClearDefault, tbtClose})
        tools->addWidget(b);
    tools->addStretch(1);
    return toolBar;
}

// The operators' grid with the boxes and buttons of the chosen one under it.
QVBoxLayout* Tfrmczygl::buildOperatorPane() {
    dbgczy = new grid::DBGrid(Panel1);
    dbgczy->setObjectName(QStringLiteral("dbgczy"));
    auto column = [](const char* field, const char* caption, bool check) {
        db::GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.checkBox = check;
        return c;
    };
    dbgczy->setDataSet(Qczy);
    dbgczy->setColumns({column("fCode", "编号", false), column("fName", "姓名", false),
                        column("fFlag", "默认", true), column("FLOCK", "单价加密", true)});
    // The grid only selects rows; changes are typed into the boxes below it.
    dbgczy->setReadOnly(true);
    dbgczy->setRowSelect(true);

    edtCode = new QLineEdit(Panel1);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtName = new QLineEdit(Panel1);
    edtName->setObjectName(QStringLiteral("edtName"));
    // Not bound to the data source: typed text is hashed into fPWD by TakeTypedPassword, so the
    // stored hash never shows in the box.
    edtPwd = new QLineEdit(Panel1);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setEchoMode(QLineEdit::Password);
    edtPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    chkLock = new QCheckBox(QStringLiteral("单价加密"), Panel1);
    chkLock->setObjectName(QStringLiteral("chkLock"));
    db::bind(edtCode, dsczy, QStringLiteral("fCode"));
    db::bind(edtName, dsczy, QStringLiteral("fName"));
    db::bind(chkLock, dsczy, QStringLiteral("FLOCK"));
    btnNew = button("btnNew", QStringLiteral("新增"), Panel1);
    btnSave = button("btnSave", QStringLiteral("保存"), Panel1);
    btnDelete = button("btnDelete", QStringLiteral("删除"), Panel1);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("编号:"), edtCode);
    fields->addRow(QStringLiteral("姓名:"), edtName);
    fields->addRow(QStringLiteral("密码:"), edtPwd);
    fields->addRow(QString(), chkLock);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(dbgczy, 1);
    left->addLayout(fields);
    left->addLayout(buttons);
    return left;
}

void Tfrmczygl::createRightsTree() {
    tvRights = new QTreeWidget(Panel1);
    tvRights->setObjectName(QStringLiteral("tvRights"));
    tvRights->setHeaderHidden(true);
    tvRights->setAccessibleName(QStringLiteral("功能列表"));
}

void Tfrmczygl::layOutPanes(QWidget* toolBar, QVBoxLayout* operatorPane) {
    auto* panes = new QHBoxLayout;
    panes->addLayout(operatorPane, 1);
    panes->addWidget(tvRights, 1);
    auto* layout = new QVBoxLayout(Panel1);
    layout->addWidget(toolBar);
    layout->addLayout(panes, 1);
}

void Tfrmczygl::wireOperatorRows() {
    Qczy->beforePost = [this](db::DataSet&) { QczyBeforePost(); };
    Qczy->afterScroll = [this](db::DataSet&) { operatorMoved(); };
    // After a successful post, the transaction opened by a code change is committed. If the commit
    // throws, it is rolled back, Qczy is reloaded so the grid shows what is stored, and the error
    // is rethrown. Clearing the box and hashedPassword_ afterwards means the next edit starts with
    // no pending password.
    Qczy->afterPost = [this](db::DataSet&) {
        try {
            transaction_.commit();
        } catch (...) {
            transaction_.rollback();
            Qczy->requery();
            throw;
        }
        edtPwd->clear();
        hashedPassword_.clear();
    };
    // A failed post rolls back transaction_, which undoes grants already moved to the new code.
    Qczy->onPostError = [this](db::DataSet&, const db::Error&, db::ErrorAction&) { transaction_.rollback(); };
    Qczy->afterCancel = [this](db::DataSet&) {
        edtPwd->clear();
        hashedPassword_.clear();
    };
    // QczyBeforeScroll can refuse the move by throwing db::Abort.
    Qczy->beforeScroll = [this](db::DataSet&) { QczyBeforeScroll(); };
    // Typing a password is a change of the operator like typing into a bound box:
    // it is written when the row is saved or left.
    connect(edtPwd, &QLineEdit::textEdited, this, [this] {
        runGuarded(this, [this] {
            // Edit mode is entered only when there is a row and it is not already being edited.
            if (Qczy->isActive() && !Qczy->isEmpty() && !Qczy->isEditing()) Qczy->edit();
        });
    });
    // Before the data source writes the record, a typed password is hashed into fPWD. A hashing
    // failure is shown, and ok = false stops the update.
    connect(dsczy, &db::DataSource::updatingRecord, this, [this](bool& ok) {
        try {
            TakeTypedPassword();
        } catch (const std::exception& e) {
            dialogs::error(QString::fromUtf8(e.what()), this);
            ok = false;
        }
    });
    // Ticks set by LoadRights are ignored through loadingRights_. Only the user's ticks, and the
    // group states they change, mark the tree as changed.
    connect(tvRights, &QTreeWidget::itemChanged, this, [this] {
        if (!loadingRights_) rightsChanged_ = true;
    });
    // Clearing loadedFor_ forces a reload even for the same operator; LoadRights then drops
    // unsaved ticks without asking.
    connect(dbgczy, &grid::DBGrid::rowDoubleClicked, this, [this] {
        loadedFor_.clear();
        LoadRights();
    });
}

void Tfrmczygl::wireButtons() {
    // Wraps a member handler so that each click runs it through runGuarded with this window, as
    // the password slot above does.
    auto guarded = [this](void (Tfrmczygl::*handler)()) {
        return [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(tbtSaveRights, &QToolButton::clicked, this, guarded(&Tfrmczygl::tbtSaveRightsClick));
    connect(tbtSetDefault, &QToolButton::clicked, this, guarded(&Tfrmczygl::tbtSetDefaultClick));
    connect(tbtClearDefault, &QToolButton::clicked, this, guarded(&Tfrmczygl::tbtClearDefaultClick));
    // Not wrapped: close() goes through FormCloseQuery, which runs its own question under
    // runGuarded.
    connect(tbtClose, &QToolButton::clicked, this, &QWidget::close);
    connect(btnNew, &QPushButton::clicked, this, guarded(&Tfrmczygl::btnNewClick));
    connect(btnSave, &QPushButton::clicked, this, guarded(&Tfrmczygl::btnSaveClick));
    connect(btnDelete, &QPushButton::clicked, this, guarded(&Tfrmczygl::btnDeleteClick));
}

void Tfrmczygl::showEvent(QShowEvent* e) {
    TfrmLookupBase::showEvent(e);
    // Only shows started by the program run FormShow; a spontaneous show, such as a restore from
    // minimized, does not.
    if (!e->spontaneous()) runGuarded(this, [this] { FormShow(); });
}

void Tfrmczygl::FormShow() {
    // The tree is built once and Qczy is opened only if closed. Building first matters because
    // LoadRights returns early while the tree does not exist.
    if (!treeBuilt_) buildTree();
    if (!Qczy->isActive()) Qczy->open();
}

// The single "功能列表" node; null until buildTree has run.
QTreeWidgetItem* Tfrmczygl::root() const {
    return tvRights->topLevelItem(0);
}

void Tfrmczygl::buildTree() {
    db::Connection& c = *dmClient->adocnClient;
    tvRights->clear();
    auto* top = new QTreeWidgetItem(tvRights, {QStringLiteral("功能列表")});
    const db::ResultSet groups = c.select(QString::fromUtf8(kGroupsSql));
    for (const QVariantList& g : groups.rows) {
        auto* group = new QTreeWidgetItem(top, {g.value(1).toString()});
        // ItemIsAutoTristate makes a group's mark follow its functions: all ticked gives checked,
        // some ticked gives partial.
        group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        group->setCheckState(0, Qt::Unchecked);
        // One query per group, with the group's trimmed ID matched against the trimmed PARENT_ID
        // regardless of case.
        const db::ResultSet functions = c.select(
            QString::fromUtf8(kFunctionsSql), {{QStringLiteral("parent"), g.value(0).toString().trimmed()}});
        for (const QVariantList& f : functions.rows) {
            auto* function = new QTreeWidgetItem(group, {f.value(0).toString()});
            function->setFlags(function->flags() | Qt::ItemIsUserCheckable);
            function->setCheckState(0, Qt::Unchecked);
        }
    }
    tvRights->expandAll();
    tvRights->setCurrentItem(top);
    treeBuilt_ = true;
}

QString Tfrmczygl::currentOperatorKey() {
    // A new operator has no grants yet; a stored one is known by its row key.
    if (!Qczy->isActive() || Qczy->isEmpty()) return {};
    // Every inserted row has the key "new", which LoadRights treats as having no grants.
    if (Qczy->state() == db::DataSetState::Insert) return QStringLiteral("new");
    return Qczy->fieldByName(QStringLiteral("fid"))->asString();
}

void Tfrmczygl::operatorMoved() {
    edtPwd->clear();
    // Each move clears the password box. Grants are reloaded only when the tree shows another
    // operator, so re-arriving on the same row keeps unsaved ticks.
    if (currentOperatorKey() != loadedFor_) LoadRights();
}

void Tfrmczygl::LoadRights() {
    if (!treeBuilt_ || !root()) return;
    const QString key = currentOperatorKey();
    QSet<QString> granted;
    // With no row, or an inserted one, the set stays empty and every node is unticked.
    if (!key.isEmpty() && key != QLatin1String("new")) {
        const QString code = Qczy->fieldByName(QStringLiteral("fCode"))->asString().trimmed();
        const db::ResultSet r =
            dmClient->adocnClient->select(QString::fromUtf8(kGrantsSql), {{QStringLiteral("code"), code}});
        for (const QVariantList& row : r.rows)
            granted.insert(row.value(0).toString().trimmed());
    }
    // Groups come before their functions, so the functions' own marks decide.
    loadingRights_ = true;
    for (QTreeWidgetItemIterator it(root()); *it; ++it) {
        // The root node has no check box of its own and is skipped.
        if (*it == root()) continue;
        (*it)->setCheckState(0, granted.contains(trimmedText(*it)) ? Qt::Checked : Qt::Unchecked);
    }
    loadingRights_ = false;
    // Records whose grants the tree now shows; AskSaveRights and operatorMoved compare it with the
    // current key.
    loadedFor_ = key;
    rightsChanged_ = false;
}

void Tfrmczygl::QczyBeforeScroll() {
    // Ticks not yet saved belong to the operator being left.
    if (!AskSaveRights()) throw db::Abort();
}

bool Tfrmczygl::AskSaveRights() {
    // There is no question when nothing changed, or when the tree holds another operator's ticks
    // than the current row, since saving them would write them to the wrong operator.
    if (!rightsChanged_ || currentOperatorKey() != loadedFor_) return true;
    switch (dialogs::warningYesNoCancel(QStringLiteral("权限已修改，是否保存？"), this)) {
    case dialogs::Button::Yes:
        // An exception from the save leaves this function. A scroll is then stopped, and
        // FormCloseQuery keeps the window open.
        tbtSaveRightsClick();
        return true;
    case dialogs::Button::No:
        rightsChanged_ = false;
        return true;
    default:
        return false;
    }
}

void Tfrmczygl::TakeTypedPassword() {
    const QString typed = edtPwd->text().trimmed();
    // Only a non-empty trimmed password, differing from the text already taken and typed while the
    // row is in edit mode, is hashed. Example: typing "abc" hashes once, and a second update with
    // the same "abc" is skipped.
    if (typed.isEmpty() || typed == hashedPassword_ || !Qczy->isEditing()) return;
    Qczy->fieldByName(QStringLiteral("fPWD"))->setValue(security::hashPassword(typed));
    hashedPassword_ = typed;
}

void Tfrmczygl::tbtSaveRightsClick() {
    // With no operator or no tree there is nothing to save.
    if (!Qczy->isActive() || Qczy->isEmpty() || !root()) return;
    // Grants belong to a stored operator: one still being typed is saved first.
    if (Qczy->isEditing()) Qczy->post();
    const QString code = Qczy->fieldByName(QStringLiteral("fCode"))->asString().trimmed();
    db::Connection& c = *dmClient->adocnClient;
    db::Transaction t(c);
    // All existing grants of the code are deleted and only ticked nodes are inserted again, so
    // unticked functions lose their grant. Every statement runs inside t, which is committed at
    // the end.
    c.execute(QString::fromUtf8(kDeleteGrantsSql), {{QStringLiteral("code"), code}});
    for (QTreeWidgetItemIterator it(root()); *it; ++it) {
        // Only fully Checked nodes are written. A partial group is skipped, while a fully ticked
        // group is written along with its functions.
        if (*it == root() || (*it)->checkState(0) != Qt::Checked) continue;
        const QString caption = trimmedText(*it);
        const QVariant object =
            c.scalar(QString::fromUtf8(kObjectNameSql), {{QStringLiteral("caption"), caption}});
        c.execute(QString::fromUtf8(kInsertGrantSql),
                  {{QStringLiteral("code"), code},
                   {QStringLiteral("caption"), caption},
                   {QStringLiteral("object"),
                    object.isNull() ? QVariant() : QVariant(object.toString().trimmed())}});
    }
    t.commit();
    rightsChanged_ = false;
    dialogs::message(QStringLiteral("保存完成!"), this);
}

// The row goes through a normal post, so QczyBeforePost's checks and afterPost's commit apply.
// Only the current operator's fFlag changes.
void Tfrmczygl::setDefault(bool on) {
    if (!Qczy->isActive() || Qczy->isEmpty()) return;
    if (!Qczy->isEditing()) Qczy->edit();
    Qczy->fieldByName(QStringLiteral("fFlag"))->setValue(on);
    Qczy->post();
}

void Tfrmczygl::tbtSetDefaultClick() {
    setDefault(true);
}

void Tfrmczygl::tbtClearDefaultClick() {
    setDefault(false);
}

void Tfrmczygl::btnNewClick() {
    // Appending moves off the current row, so unsaved ticks are asked about first.
    Qczy->append();
    edtCode->setFocus();
}

void Tfrmczygl::btnSaveClick() {
    // Without pending changes nothing is posted.
    if (Qczy->isEditing()) Qczy->post();
}

void Tfrmczygl::btnDeleteClick() {
    if (!Qczy->isActive() || Qczy->isEmpty()) return;
    // An inserted row not yet stored is dropped without a question.
    if (Qczy->state() == db::DataSetState::Insert) {
        Qczy->cancel();
        return;
    }
    const QString name = Qczy->fieldByName(QStringLiteral("fName"))->asString();
    if (!dialogs::question(QStringLiteral("您确认要删除[ %1 ]吗？").arg(name), QStringLiteral("提示"), this))
        return;
    // Pending edits are cancelled before the code is read, so the grants removed are those of the
    // stored code.
    if (Qczy->isEditing()) Qczy->cancel();
    const QString code = Qczy->fieldByName(QStringLiteral("fCode"))->asString().trimmed();
    // The operator and his grants go together or not at all.
    db::Connection& c = *dmClient->adocnClient;
    try {
        db::Transaction t(c);
        Qczy->deleteRecord();
        c.execute(QString::fromUtf8(kDeleteGrantsSql), {{QStringLiteral("code"), code}});
        t.commit();
    } catch (...) {
        // The grid is reloaded to match the database, and the error goes on to runGuarded.
        Qczy->requery();
        throw;
    }
}

void Tfrmczygl::QczyBeforePost() {
    // Text still being typed belongs to the row being posted.
    for (db::FieldLink* link : findChildren<db::FieldLink*>())
        if (link->source() == dsczy && !link->commit()) throw db::Abort();
    const QString code = Qczy->fieldByName(QStringLiteral("fCode"))->asString().trimmed();
    if (code.isEmpty()) {
        dialogs::message(QStringLiteral("操作员编号不能为空!"), this);
        edtCode->setFocus();
        throw db::Abort();
    }
    // Null for a row not yet stored, which has no fid.
    const QVariant self = Qczy->fieldByName(QStringLiteral("fid"))->value();
    const db::ResultSet same =
        dmClient->adocnClient->select(QString::fromUtf8(kSameCodeSql), {{QStringLiteral("code"), code}});
    for (const QVariantList& row : same.rows) {
        // For a new row any match is a duplicate; a stored row may only match itself. Example:
        // editing fid 5 as "a01" finds fid 5 and passes, but an existing fid 7 with "A01 " refuses
        // it.
        if (self.isNull() || row.value(0).toLongLong() != self.toLongLong()) {
            dialogs::message(QStringLiteral("操作员编号[ %1 ]已经存在!").arg(code), this);
            edtCode->setFocus();
            throw db::Abort();
        }
    }
    // The stored password changes only when a new one was typed (taken with the
    // typing of the bound boxes); a new operator without one gets the empty
    // password, as the first operator has.
    if (edtPwd->text().trimmed().isEmpty() && Qczy->state() == db::DataSetState::Insert)
        Qczy->fieldByName(QStringLiteral("fPWD"))->setValue(security::hashPassword(QString()));
    // The grants follow a changed code, in the transaction that writes the row.
    if (self.isNull()) return;
    // Reached only for a stored row; its grants move only if the code really changed.
    db::Connection& c = *dmClient->adocnClient;
    const QString old =
        c.scalar(QString::fromUtf8(kStoredCodeSql), {{QStringLiteral("fid"), self}}).toString();
    if (old.isEmpty() || old == code) return;
    // Begun here and finished by afterPost or onPostError, so the grant move and the row write
    // succeed or fail together. Example: renaming A01 to B02 sets fuserid B02 on every A01 grant.
    transaction_.begin();
    try {
        c.execute(QString::fromUtf8(kMoveGrantsSql),
                  {{QStringLiteral("code"), code}, {QStringLiteral("old"), old}});
    } catch (...) {
        // A failed move rolls back and aborts the post.
        transaction_.rollback();
        throw;
    }
}

void Tfrmczygl::FormCloseQuery(bool& canClose) {
    TfrmLookupBase::FormCloseQuery(canClose);
    if (!canClose) return;
    // The operator being typed first: his grants are saved for him.
    if (!askSaveChanges(this, Qczy)) {
        canClose = false;
        return;
    }
    bool asked = false;
    // Under runGuarded an exception leaves asked false, which keeps the window open.
    runGuarded(this, [this, &asked] { asked = AskSaveRights(); });
    canClose = asked;
}

void Tfrmczygl::FormClose(CloseAction& action) {
    TfrmLookupBase::FormClose(action);
    action = CloseAction::Free;
    // The global is cleared only if it points at this window.
    if (frmczygl == this) frmczygl = nullptr;
}
