#include "masterdata/InfoBase.h"

#include "data/DataModule.h"
#include "data/Globals.h"
#include "dbui/FieldLink.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmInfoBase::TfrmInfoBase(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmInfoBase"));
    setWindowTitle(QStringLiteral("资料维护的基类"));

    QBaseInfo = clientQuery(this, QStringLiteral("QBaseInfo"), {}, false);
    dsBaseInfo = new db::DataSource(QBaseInfo, this);
    dsBaseInfo->setObjectName(QStringLiteral("dsBaseInfo"));
    dsBaseInfo->autoEdit = false;
    QIsUnique = clientQuery(this, QStringLiteral("QIsUnique"));

    QBaseInfo->beforePost = [this](db::DataSet&) {
        UpdateRecord();
        QBaseInfoBeforePost();
    };
    QBaseInfo->afterPost = [this](db::DataSet&) { QBaseInfoAfterPost(); };
    QBaseInfo->afterDelete = [this](db::DataSet&) { QBaseInfoAfterPost(); };
    QBaseInfo->beforeDelete = [this](db::DataSet&) { QBaseInfoBeforeDelete(); };
    QBaseInfo->afterInsert = [this](db::DataSet&) { QBaseInfoAfterInsert(); };
    QBaseInfo->onPostError = [this](db::DataSet& ds, const db::Error& e, db::ErrorAction& a) {
        QBaseInfoPostError(ds, e, a);
    };
    QBaseInfo->onDeleteError = [this](db::DataSet& ds, const db::Error& e, db::ErrorAction& a) {
        QBaseInfoDeleteError(ds, e, a);
    };
    // IsUnique tells the edited row from others by the values it was stored with.
    QBaseInfo->afterEdit = [this](db::DataSet& ds) {
        storedRow_.clear();
        for (const QString& name : ds.fieldNames())
            storedRow_.insert(name.toLower(), ds.fieldByName(name)->value());
    };
    // Text typed but not yet written must not outlive a cancelled edit on screen.
    QBaseInfo->afterCancel = [this](db::DataSet&) {
        for (db::FieldLink* link : findChildren<db::FieldLink*>())
            if (link->source() == dsBaseInfo) link->commit(); // outside editing: shows the field again
    };
    dsBaseInfo->onStateChange = [this](db::DataSource&) { dsBaseInfoStateChange(); };
    dsBaseInfo->onDataChange = [this](db::DataSource&, db::Field*) { dsBaseInfoDataChange(); };

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->setMovable(false);

    acNew = makeAction(this, "acNew", QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                       QStyle::SP_FileIcon);
    acModify = makeAction(this, "acModify", QStringLiteral("编辑"), QKeySequence(Qt::CTRL | Qt::Key_E),
                          QStyle::SP_FileDialogDetailedView);
    acDelete = makeAction(this, "acDelete", QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                          QStyle::SP_TrashIcon);
    acSave = makeAction(this, "acSave", QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        QStyle::SP_DialogSaveButton);
    acCancel = makeAction(this, "acCancel", QStringLiteral("取消"),
                          QKeySequence(Qt::CTRL | Qt::Key_Backspace), QStyle::SP_DialogCancelButton);
    acFirst = makeAction(this, "acFirst", QStringLiteral("首条"), QKeySequence(Qt::Key_F2),
                         QStyle::SP_MediaSkipBackward);
    acPrior = makeAction(this, "acPrior", QStringLiteral("上条"), QKeySequence(Qt::Key_F3),
                         QStyle::SP_MediaSeekBackward);
    acNext = makeAction(this, "acNext", QStringLiteral("下条"), QKeySequence(Qt::Key_F4),
                        QStyle::SP_MediaSeekForward);
    acLast = makeAction(this, "acLast", QStringLiteral("末条"), QKeySequence(Qt::Key_F5),
                        QStyle::SP_MediaSkipForward);
    acFind = makeAction(this, "acFind", QStringLiteral("查找"), QKeySequence(Qt::CTRL | Qt::Key_F),
                        QStyle::SP_FileDialogContentsView);
    acFilter =
        makeAction(this, "acFilter", QStringLiteral("过滤"), QKeySequence(), QStyle::SP_FileDialogListView);
    acPrint = makeAction(this, "acPrint", QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P),
                         QStyle::SP_DialogApplyButton);
    acExit = makeAction(this, "acExit", QStringLiteral("关闭"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                        QStyle::SP_DialogCloseButton);
    acFilter->setVisible(false);

    tbtNew = addToolButton(ToolBar, acNew, "tbtNew");
    tbtModify = addToolButton(ToolBar, acModify, "tbtModify");
    tbtDelete = addToolButton(ToolBar, acDelete, "tbtDelete");
    ToolBar->addSeparator();
    tbtFirst = addToolButton(ToolBar, acFirst, "tbtFirst");
    tbtPrior = addToolButton(ToolBar, acPrior, "tbtPrior");
    tbtNext = addToolButton(ToolBar, acNext, "tbtNext");
    tbtLast = addToolButton(ToolBar, acLast, "tbtLast");
    ToolBar->addSeparator();
    tbtSave = addToolButton(ToolBar, acSave, "tbtSave");
    tbtCancel = addToolButton(ToolBar, acCancel, "tbtCancel");
    tbtFind = addToolButton(ToolBar, acFind, "tbtFind");
    tbtFilter = addToolButton(ToolBar, acFilter, "tbtFilter");
    ToolBar->addSeparator();
    tbtExit = addToolButton(ToolBar, acExit, "tbtExit");

    onTriggered(acNew, [this] { acNewExecute(); });
    onTriggered(acModify, [this] { acModifyExecute(); });
    onTriggered(acDelete, [this] { acDeleteExecute(); });
    onTriggered(acSave, [this] { acSaveExecute(); });
    onTriggered(acCancel, [this] { acCancelExecute(); });
    onTriggered(acFirst, [this] { acFirstExecute(); });
    onTriggered(acPrior, [this] { acPriorExecute(); });
    onTriggered(acNext, [this] { acNextExecute(); });
    onTriggered(acLast, [this] { acLastExecute(); });
    onTriggered(acFind, [this] { acFindExecute(); });
    onTriggered(acFilter, [this] { acFilterExecute(); });
    onTriggered(acExit, [this] { acExitExecute(); });

    wwLookupDlg = new TwwLookupDlg(this);
    wwLookupDlg->setDataSet(QBaseInfo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    clientLayout = new QVBoxLayout;
    clientLayout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(clientLayout, 1);
}

void TfrmInfoBase::onTriggered(QAction* action, const std::function<void()>& handler) {
    ::onTriggered(this, action, handler);
}

void TfrmInfoBase::RequireField(const QString& fieldName, const QString& message) {
    if (!QBaseInfo->fieldByName(fieldName)->asString().isEmpty()) return;
    dialogs::message(message, this);
    throw db::Abort();
}

void TfrmInfoBase::UpdateRecord() {
    // The tool buttons take no focus: a value still being typed is written here, so
    // a save never misses it. A refused value stops the post (its box was shown).
    for (db::FieldLink* link : findChildren<db::FieldLink*>())
        if (link->source() == dsBaseInfo && !link->commit()) throw db::Abort();
}

void TfrmInfoBase::InitRights() {
    GrantAllRights = true;
    CanNew = GrantAllRights;
    CanModify = GrantAllRights;
    CanDelete = GrantAllRights;
    CanPrint = GrantAllRights;
}

void TfrmInfoBase::FormCreate() {
    InitRights();
    if (QBaseInfo->isActive()) {
        dsBaseInfoStateChange();
        return;
    }
    runGuarded(this, [this] { QBaseInfo->open(); });
    if (!QBaseInfo->isActive()) dsBaseInfoStateChange();
}

void TfrmInfoBase::dsBaseInfoStateChange() {
    const bool editing = QBaseInfo->isEditing();
    acSave->setEnabled(editing);
    acNew->setEnabled(CanNew && !editing);
    acModify->setEnabled(CanModify && !editing);
    acCancel->setEnabled(editing);
    acDelete->setEnabled(CanDelete);
    acPrint->setEnabled(CanPrint);
    acFind->setEnabled(!editing);
    acFilter->setEnabled(!editing);
    acFirst->setEnabled(!editing && !QBaseInfo->bof());
    acLast->setEnabled(!editing && !QBaseInfo->eof());
    acPrior->setEnabled(acFirst->isEnabled());
    acNext->setEnabled(acLast->isEnabled());
}

void TfrmInfoBase::dsBaseInfoDataChange() {
    dsBaseInfoStateChange();
}

void TfrmInfoBase::acNewExecute() {
    QBaseInfo->append();
}

void TfrmInfoBase::acModifyExecute() {
    if (!QBaseInfo->isActive()) QBaseInfo->open();
    QBaseInfo->edit();
}

void TfrmInfoBase::acDeleteExecute() {
    if (!QBaseInfo->isActive() || QBaseInfo->recordCount() == 0) return;
    if (dialogs::warningOkCancel(QStringLiteral("您确定要删除当前记录吗?"), this)) QBaseInfo->deleteRecord();
}

void TfrmInfoBase::acSaveExecute() {
    if (QBaseInfo->isEditing()) QBaseInfo->post();
}

void TfrmInfoBase::acCancelExecute() {
    if (dialogs::warningOkCancel(QStringLiteral("您确定要取消修改吗?"), this)) QBaseInfo->cancel();
}

void TfrmInfoBase::acFirstExecute() {
    QBaseInfo->first();
}

void TfrmInfoBase::acPriorExecute() {
    QBaseInfo->prior();
}

void TfrmInfoBase::acNextExecute() {
    QBaseInfo->next();
}

void TfrmInfoBase::acLastExecute() {
    QBaseInfo->last();
}

void TfrmInfoBase::acFindExecute() {
    wwLookupDlg->Execute();
}

void TfrmInfoBase::acExitExecute() {
    close();
}

void TfrmInfoBase::FormCloseQuery(bool& canClose) {
    canClose = ConfirmSaveChanges();
}

bool TfrmInfoBase::ConfirmSaveChanges() {
    return askSaveChanges(this, QBaseInfo);
}

bool TfrmInfoBase::IsUnique(const QString& paramName, const QString& value) {
    QIsUnique->setParam(paramName, value);
    if (QIsUnique->isActive())
        QIsUnique->requery();
    else
        QIsUnique->open();
    QVariant self;
    if (QBaseInfo->state() == db::DataSetState::Edit && QIsUnique->fieldCount() > 0)
        self = storedRow_.value(QIsUnique->field(0)->fieldName().toLower());
    const QString selfText = self.isNull() ? QString() : self.toString().trimmed();
    for (int r = 0; r < QIsUnique->recordCount(); ++r) {
        const QVariant v = QIsUnique->valueAt(r, 0);
        if (self.isNull() || v.isNull() || v.toString().trimmed().compare(selfText, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QString TfrmInfoBase::GetDBErrorText(const std::exception* e) const {
    const QList<db::ProviderError>& errors = dmClient->adocnClient->errors();
    if (!errors.isEmpty())
        return QStringLiteral("\n\r") + errors.first().description + QStringLiteral(" (错误码:") +
               QString::number(errors.first().nativeCode) + QLatin1Char(')');
    if (!e) return {};
    if (const auto* dbError = dynamic_cast<const db::Error*>(e)) return dbError->message();
    return QString::fromUtf8(e->what());
}

void TfrmInfoBase::QBaseInfoPostError(db::DataSet&, const db::Error& e, db::ErrorAction& action) {
    dialogs::error(QStringLiteral("存盘失败!") + GetDBErrorText(&e), this);
    action = db::ErrorAction::Abort;
}

void TfrmInfoBase::QBaseInfoDeleteError(db::DataSet&, const db::Error& e, db::ErrorAction& action) {
    dialogs::error(QStringLiteral("删除失败!") + GetDBErrorText(&e), this);
    action = db::ErrorAction::Abort;
}

// --- Find dialog ---------------------------------------------------------------

TwwLookupDlg::TwwLookupDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("wwLookupDlg"));
    setWindowTitle(QStringLiteral("查找"));
    setMaximumHeight(209);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    auto* label = new QLabel(QStringLiteral("查找："), this);
    label->setBuddy(edtSearch);
    grid = new grid::DBGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    search->addWidget(label);
    search->addWidget(edtSearch, 1);
    layout->addLayout(search);
    layout->addWidget(grid, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(grid, &grid::DBGrid::rowDoubleClicked, this, &QDialog::accept);
    connect(edtSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (ds_ && !columns_.isEmpty() && !text.trimmed().isEmpty())
            ds_->locate(QStringList{columns_.first().field}, QVariantList{text.trimmed()}, true);
    });
}

void TwwLookupDlg::setDataSet(db::DataSet* ds) {
    ds_ = ds;
    grid->setDataSet(ds);
}

void TwwLookupDlg::setColumns(const QList<Column>& columns) {
    columns_ = columns;
    QList<db::GridColumn> shown;
    for (const Column& c : columns) {
        shown << gridColumn(c.field, c.title);
        shown.last().chars = c.chars;
    }
    grid->setColumns(shown);
}

bool TwwLookupDlg::Execute() {
    if (!ds_ || !ds_->isActive()) return false;
    const int before = ds_->recNo();
    edtSearch->clear();
    if (exec() == QDialog::Accepted) return true;
    if (before >= 0) ds_->moveTo(before);
    return false;
}
