/*
 * Base of the master-data editors and their find dialog. The constructor builds the editable
 * QBaseInfo with its data source and the QIsUnique query, routes QBaseInfo's hooks to the editor's
 * handlers, adds the tool buttons and binds the find dialog to QBaseInfo. Before a post, values
 * still in linked boxes are written, then the subclass checks run; once an edit starts, the stored
 * row is copied so IsUnique can recognise it. TwwLookupDlg shows the data set in a grid and moves
 * to the first-column match of the typed text.
 */
#include "masterdata/InfoBase.h"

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

TfrmInfoBase::TfrmInfoBase(QWidget* parent) : RecordWindow(Kind::Row, parent) {
    setObjectName(QStringLiteral("frmInfoBase"));
    setWindowTitle(QStringLiteral("资料维护的基类"));

    // Order matters: the hooks and the find dialog need QBaseInfo to exist.
    createDataSets();
    wireDataSetEvents();
    buildToolBar();

    wwLookupDlg = new TwwLookupDlg(this);
    wwLookupDlg->setDataSet(QBaseInfo);

    clientLayout = new QVBoxLayout;
    clientLayout->setContentsMargins(4, 4, 4, 4);
    // Subclasses put their content in clientLayout, which takes the remaining height.
    WindowLayout->addLayout(clientLayout, 1);
}

void TfrmInfoBase::createDataSets() {
    // Not read-only, unlike the default of clientQuery: this is the set the editor changes.
    QBaseInfo = clientQuery(this, QStringLiteral("QBaseInfo"), {}, false);
    dsBaseInfo = new db::DataSource(QBaseInfo, this);
    dsBaseInfo->setObjectName(QStringLiteral("dsBaseInfo"));
    dsBaseInfo->autoEdit = false;
    SetRecord(QBaseInfo, dsBaseInfo);
    QIsUnique = clientQuery(this, QStringLiteral("QIsUnique"));
}

void TfrmInfoBase::wireDataSetEvents() {
    QBaseInfo->beforePost = [this](db::DataSet&) {
        // Boxes are committed first, so QBaseInfoBeforePost checks the values just typed; a
        // refused one aborts the post before those checks run.
        UpdateRecord();
        QBaseInfoBeforePost();
    };
    QBaseInfo->afterPost = [this](db::DataSet&) { QBaseInfoAfterPost(); };
    // A delete runs the same after-post handling.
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
        // Names are stored lower-cased, so IsUnique finds them by QIsUnique's field name whatever
        // its case.
        for (const QString& name : ds.fieldNames())
            storedRow_.insert(name.toLower(), ds.fieldByName(name)->value());
    };
    // Text typed but not yet written must not outlive a cancelled edit on screen.
    QBaseInfo->afterCancel = [this](db::DataSet&) {
        for (db::FieldLink* link : findChildren<db::FieldLink*>())
            if (link->source() == dsBaseInfo) link->commit(); // outside editing: shows the field again
    };
    // Every data change refreshes the action states too.
    dsBaseInfo->onStateChange = [this](db::DataSource&) { dsBaseInfoStateChange(); };
    dsBaseInfo->onDataChange = [this](db::DataSource&, db::Field*) { dsBaseInfoDataChange(); };
}

void TfrmInfoBase::buildToolBar() {
    acFilter =
        makeAction(this, "acFilter", QStringLiteral("过滤"), QKeySequence(), QStyle::SP_FileDialogListView);
    acFilter->setVisible(false);
    onTriggered(acFilter, [this] { acFilterExecute(); });
    tbtSave = AddToolButton(acSave, "tbtSave");
    tbtCancel = AddToolButton(acCancel, "tbtCancel");
    tbtFind = AddToolButton(acFind, "tbtFind");
    tbtFilter = AddToolButton(acFilter, "tbtFilter");
    ToolBar->addSeparator();
    tbtExit = AddToolButton(acExit, "tbtExit");
}

void TfrmInfoBase::RequireField(const QString& fieldName, const QString& message) {
    if (!QBaseInfo->fieldByName(fieldName)->asString().isEmpty()) return;
    dialogs::message(message, this);
    throw db::Abort();
}

void TfrmInfoBase::RequireValue(const QString& fieldName, const QString& message) {
    // Unlike RequireField, blanks count as empty here: '  ' passes RequireField and fails this
    // check, which shows the message and aborts the post.
    if (!QBaseInfo->fieldByName(fieldName)->asString().trimmed().isEmpty()) return;
    dialogs::message(message, this);
    throw db::Abort();
}

void TfrmInfoBase::UpdateRecord() {
    // The tool buttons take no focus: a value still being typed is written here, so
    // a save never misses it. A refused value stops the post (its box was shown).
    for (db::FieldLink* link : findChildren<db::FieldLink*>())
        if (link->source() == dsBaseInfo && !link->commit()) throw db::Abort();
}

void TfrmInfoBase::FormCreate() {
    InitRights();
    // Already open: only the action states are refreshed.
    if (QBaseInfo->isActive()) {
        dsBaseInfoStateChange();
        return;
    }
    runGuarded(this, [this] { QBaseInfo->open(); });
    // A failed open still leaves the actions set for the closed list.
    if (!QBaseInfo->isActive()) dsBaseInfoStateChange();
}

void TfrmInfoBase::dsBaseInfoStateChange() {
    EnableRecordActions(true, true, true);
    acFilter->setEnabled(!QBaseInfo->isEditing());
}

void TfrmInfoBase::dsBaseInfoDataChange() {
    dsBaseInfoStateChange();
}

void TfrmInfoBase::acFindExecute() {
    wwLookupDlg->Execute();
}

bool TfrmInfoBase::IsUnique(const QString& paramName, const QString& value) {
    // The value is unique when QIsUnique returns no rows, or, while a row is edited, when every
    // row returned holds the edited row's stored value in the first column. Example: editing a row
    // stored as A01, a result of one row 'a01 ' counts as unique; when inserting, any row makes it
    // not unique.
    QIsUnique->setParam(paramName, value);
    if (QIsUnique->isActive())
        QIsUnique->requery();
    else
        QIsUnique->open();
    QVariant self;
    // The first column names the field whose stored value identifies the edited row; an unknown
    // name leaves self null, so any result row fails.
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

void TfrmInfoBase::QBaseInfoPostError(db::DataSet&, const db::Error& e, db::ErrorAction& action) {
    dialogs::error(QStringLiteral("存盘失败!") + GetDBErrorText(&e), this);
    // Abort stops the post after the message.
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
        // Blank text or no columns leaves the row where it is; otherwise the first column is
        // searched for the trimmed text.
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
    // Without an active data set the dialog is not shown.
    if (!ds_ || !ds_->isActive()) return false;
    const int before = ds_->recNo();
    edtSearch->clear();
    if (exec() == QDialog::Accepted) return true;
    // Cancel returns to the row that was current before, since typing moved the data set.
    if (before >= 0) ds_->moveTo(before);
    return false;
}
