/*
 * Builds the shared header of a payment document window and ties its single master data set to one
 * transaction: saving or deleting begins it in beforePost or beforeDelete, afterPost and
 * afterDelete commit it, and post or delete errors hand it to AbandonWrite and abort. The header
 * panel pnlTop holds caption, number, dates and people, and exposes HeaderLayout for the derived
 * window's own rows. dsMasterStateChange recomputes which actions and boxes are usable from the
 * editing state and the audit flag whenever the source's state or data changes. Auditing is an
 * edit of three columns followed by a post, so it takes the same save path, with failures reported
 * as an operation.
 */
#include "documents/PaymentBase.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "dbui/FieldLink.h"
#include "documents/DocumentNumbers.h"
#include "forms/Actions.h"
#include "ui/DateBox.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A date box that shows nothing for a missing date.
QDateEdit* dateBox(const char* name, QWidget* parent) {
    auto* d = new ui::DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

QLabel* label(const char* name, const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

} // namespace

// The steps keep this order because the events, the tool buttons' enabling and the bound controls
// all use QMaster and dsMaster, which must exist first.
TfrmPaymentBase::TfrmPaymentBase(QWidget* parent)
    : RecordWindow(Kind::Document, parent), transaction_(dmClient->adocnClient) {
    setObjectName(QStringLiteral("frmPaymentBase"));
    setWindowTitle(QStringLiteral("往来款单据的基类"));
    createDataSet();
    wireDataSetEvents();
    buildToolBar();
    createHeaderControls();
    layOutHeader();

    WindowLayout->addWidget(pnlTop, 1);
}

void TfrmPaymentBase::createDataSet() {
    QMaster = new db::DataSet(dmClient->adocnClient, this);
    QMaster->setObjectName(QStringLiteral("QMaster"));
    dsMaster = new db::DataSource(QMaster, this);
    dsMaster->setObjectName(QStringLiteral("dsMaster"));
    dsMaster->autoEdit = false;
    SetRecord(QMaster, dsMaster);
}

void TfrmPaymentBase::wireDataSetEvents() {
    QMaster->afterInsert = [this](db::DataSet&) { QMasterAfterInsert(); };
    QMaster->beforePost = [this](db::DataSet&) { QMasterBeforePost(); };
    QMaster->afterPost = [this](db::DataSet&) { QMasterAfterPost(); };
    // A delete also ends in QMasterAfterPost, so the transaction begun in QMasterBeforeDelete is
    // committed like a save's.
    QMaster->afterDelete = [this](db::DataSet&) { QMasterAfterPost(); };
    QMaster->beforeDelete = [this](db::DataSet&) { QMasterBeforeDelete(); };
    QMaster->onPostError = [this](db::DataSet& ds, const db::Error& e, db::ErrorAction& a) {
        QMasterPostError(ds, e, a);
    };
    QMaster->onDeleteError = [this](db::DataSet& ds, const db::Error& e, db::ErrorAction& a) {
        QMasterDeleteError(ds, e, a);
    };
    dsMaster->onStateChange = [this](db::DataSource&) { dsMasterStateChange(); };
    dsMaster->onDataChange = [this](db::DataSource&, db::Field* f) { dsMasterDataChange(f); };
}

// Audit between the moves and saving.
void TfrmPaymentBase::buildToolBar() {
    acConfirm =
        makeAction(this, "acConfirm", QStringLiteral("审核"), QKeySequence(), QStyle::SP_DialogApplyButton);
    onTriggered(acConfirm, [this] { acConfirmExecute(); });
    tbtConfirm = AddToolButton(acConfirm, "tbtConfirm");
    ToolBar->addSeparator();
    tbtSave = AddToolButton(acSave, "tbtSave");
    tbtCancel = AddToolButton(acCancel, "tbtCancel");
    tbtPrint = AddToolButton(acPrint, "tbtPrint");
    tbtFind = AddToolButton(acFind, "tbtFind");
    ToolBar->addSeparator();
    tbtExit = AddToolButton(acExit, "tbtExit");
}

void TfrmPaymentBase::createHeaderControls() {
    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFrameShape(QFrame::StyledPanel);

    lblBillCaption = CreateBillCaption(pnlTop);
    lblSubmit = new QLabel(QStringLiteral("*已审核*"), pnlTop);
    lblSubmit->setObjectName(QStringLiteral("lblSubmit"));
    lblSubmit->setStyleSheet(QStringLiteral("color: blue;"));

    dbtxtNo = new QLabel(pnlTop);
    dbtxtNo->setObjectName(QStringLiteral("dbtxtNo"));
    dbtxtNo->setMinimumWidth(140);
    db::bind(dbtxtNo, dsMaster, QStringLiteral("fNO"));
    lblNo = label("lblNo", QStringLiteral("单号："), dbtxtNo, pnlTop);

    wwPKDate = dateBox("wwPKDate", pnlTop);
    db::bind(wwPKDate, dsMaster, QStringLiteral("fDate"));
    lblDate = label("lblDate", QStringLiteral("制单日期："), wwPKDate, pnlTop);
    wwPKSubmitDate = dateBox("wwPKSubmitDate", pnlTop);
    db::bind(wwPKSubmitDate, dsMaster, QStringLiteral("fSubmitDate"));
    lblSubmitDate = label("lblSubmitDate", QStringLiteral("审核日期："), wwPKSubmitDate, pnlTop);
    wwDBEdtMaker = new QLineEdit(pnlTop);
    wwDBEdtMaker->setObjectName(QStringLiteral("wwDBEdtMaker"));
    db::bind(wwDBEdtMaker, dsMaster, QStringLiteral("fMaker"));
    lblMaker = label("lblMaker", QStringLiteral("制 单 人："), wwDBEdtMaker, pnlTop);
    wwDBEdtSubmitUser = new QLineEdit(pnlTop);
    wwDBEdtSubmitUser->setObjectName(QStringLiteral("wwDBEdtSubmitUser"));
    db::bind(wwDBEdtSubmitUser, dsMaster, QStringLiteral("fSubmitUser"));
    lblSubmitUser = label("lblSubmitUser", QStringLiteral("审 核 人："), wwDBEdtSubmitUser, pnlTop);
    // The bound boxes set themselves writable while editing; the dates are then put back.
    connect(dsMaster, &db::DataSource::stateChanged, this, &TfrmPaymentBase::lockDates);
    // Also rerun when the source is pointed at another data set.
    connect(dsMaster, &db::DataSource::dataSetChanged, this, &TfrmPaymentBase::lockDates);
}

// The caption and number over the derived window's rows, then the dates and the people.
void TfrmPaymentBase::layOutHeader() {
    auto* captionRow = new QHBoxLayout;
    captionRow->addStretch(1);
    captionRow->addWidget(lblBillCaption);
    captionRow->addStretch(1);
    captionRow->addWidget(lblSubmit);
    auto* numberRow = new QHBoxLayout;
    numberRow->addStretch(1);
    numberRow->addWidget(lblNo);
    numberRow->addWidget(dbtxtNo);
    HeaderLayout = new QGridLayout;
    HeaderLayout->setColumnStretch(1, 1);
    HeaderLayout->setColumnStretch(3, 1);
    auto* line = new QFrame(pnlTop);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* audit = new QGridLayout;
    audit->addWidget(lblDate, 0, 0, Qt::AlignRight);
    audit->addWidget(wwPKDate, 0, 1);
    audit->addWidget(lblSubmitDate, 0, 2, Qt::AlignRight);
    audit->addWidget(wwPKSubmitDate, 0, 3);
    audit->addWidget(lblMaker, 1, 0, Qt::AlignRight);
    audit->addWidget(wwDBEdtMaker, 1, 1);
    audit->addWidget(lblSubmitUser, 1, 2, Qt::AlignRight);
    audit->addWidget(wwDBEdtSubmitUser, 1, 3);
    audit->setColumnStretch(1, 1);
    audit->setColumnStretch(3, 1);
    auto* top = new QVBoxLayout(pnlTop);
    top->addLayout(captionRow);
    top->addLayout(numberRow);
    top->addLayout(HeaderLayout);
    top->addWidget(line);
    top->addLayout(audit);
    top->addStretch(1);
}

TfrmPaymentBase::~TfrmPaymentBase() {
    // A window closed in the middle of a save leaves nothing half-written.
    transaction_.rollback();
}

// true only stops lockDates from locking wwPKDate; it does not itself make the box writable.
void TfrmPaymentBase::setDateEditable(bool on) {
    dateEditable_ = on;
    lockDates();
}

void TfrmPaymentBase::lockDates() {
    wwPKSubmitDate->setReadOnly(true);
    if (!dateEditable_) wwPKDate->setReadOnly(true);
}

// --- Rights and creation ------------------------------------------------------------------

void TfrmPaymentBase::InitRights() {
    RecordWindow::InitRights();
    // Auditing is allowed exactly when all rights are granted.
    CanConfirm = GrantAllRights;
}

void TfrmPaymentBase::FormCreate() {
    InitRights();
    if (QMaster->isActive())
        dsMasterStateChange();
    else
        QMaster->open();
    // Either branch ends here, so the actions and boxes match the data set even when opening
    // raised no state change.
    dsMasterStateChange();
}

// --- Enabling -------------------------------------------------------------------------------

void TfrmPaymentBase::dsMasterStateChange() {
    const bool editing = QMaster->isEditing();
    const bool audited = MasterValue(QStringLiteral("fSubmitFlag")).toBool();
    // Editing and auditing need a document to act on.
    const bool document = HasDocument();

    // Example: once fSubmitFlag is true both first arguments become false and acConfirm goes off;
    // an unaudited saved document outside editing gets acConfirm when CanConfirm holds.
    EnableRecordActions(!audited && document, !audited, true);
    acConfirm->setEnabled(CanConfirm && !audited && !editing && document);

    // The audit date, auditor and the "*已审核*" mark appear only on an audited document.
    for (QWidget* w : {static_cast<QWidget*>(lblSubmitDate), static_cast<QWidget*>(lblSubmitUser),
                       static_cast<QWidget*>(wwDBEdtSubmitUser), static_cast<QWidget*>(wwPKSubmitDate),
                       static_cast<QWidget*>(lblSubmit)})
        w->setVisible(audited);

    // Only widgets whose parent is pnlTop and that are bound to dsMaster are touched; line and
    // text boxes follow editing, while the date boxes are left to lockDates.
    for (QWidget* w : pnlTop->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const db::FieldLink* link = db::FieldLink::of(w);
        if (!link || link->source() != dsMaster) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(!editing);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setReadOnly(!editing);
        if (auto* memo = qobject_cast<QTextEdit*>(w)) memo->setReadOnly(!editing);
    }
}

void TfrmPaymentBase::dsMasterDataChange(db::Field*) {
    // Any field change recomputes the enabling, so setting fSubmitFlag during an audit updates the
    // actions at once.
    dsMasterStateChange();
}

// --- Document events --------------------------------------------------------------------------

void TfrmPaymentBase::QMasterAfterInsert() {
    // fID is drawn as soon as a row is inserted, while fNO is drawn only when an inserted row is
    // posted.
    QMaster->fieldByName(QStringLiteral("fID"))->setValue(documents::NextInternalId(BillType, this));
    QMaster->fieldByName(QStringLiteral("fPayType"))->setValue(QStringLiteral("0"));
    QMaster->fieldByName(QStringLiteral("fUseRemain"))->setValue(false);
    QMaster->fieldByName(QStringLiteral("fMaker"))->setValue(CurrentOperatorName);
    QMaster->fieldByName(QStringLiteral("fDate"))->setValue(QDateTime(sysclock::today(), QTime(0, 0)));
}

void TfrmPaymentBase::QMasterBeforePost() {
    // The bill number is drawn before transaction_ begins, so its own draw is committed first;
    // posting an existing document keeps its number.
    if (QMaster->state() == db::DataSetState::Insert)
        QMaster->fieldByName(QStringLiteral("fNO"))
            ->setValue(documents::MakeBillNumber(BillType, std::nullopt, this));
    transaction_.begin();
}

void TfrmPaymentBase::QMasterBeforeDelete() {
    transaction_.begin();
}

void TfrmPaymentBase::QMasterAfterPost() {
    try {
        transaction_.commit();
    } catch (const std::exception& e) {
        AbandonWrite(transaction_, e, postFailure());
        // Nothing of it reached the file: the window shows what is stored.
        const QVariant id = MasterValue(QStringLiteral("fID"));
        // fID is read first because requery loses the row; the requery drops the posted values the
        // data set still held.
        QMaster->requery();
        if (!id.isNull()) QMaster->locate(QStringLiteral("fID"), id);
        // db::Abort tells callers such as acConfirmExecute that the failure has already been
        // shown.
        throw db::Abort();
    }
}

void TfrmPaymentBase::QMasterPostError(db::DataSet&, const db::Error& e, db::ErrorAction& action) {
    AbandonWrite(transaction_, e, postFailure());
    action = db::ErrorAction::Abort;
}

RecordWindow::WriteFailure TfrmPaymentBase::postFailure() const {
    // confirming_ is true only while acConfirmExecute runs, so a failed audit reads as an
    // operation failure and an ordinary save as a save failure.
    return confirming_ ? WriteFailure::Operation : WriteFailure::Save;
}

void TfrmPaymentBase::QMasterDeleteError(db::DataSet&, const db::Error& e, db::ErrorAction& action) {
    AbandonWrite(transaction_, e, WriteFailure::Delete);
    action = db::ErrorAction::Abort;
}

// --- Actions --------------------------------------------------------------------------------------

void TfrmPaymentBase::acConfirmExecute() {
    // Returns quietly when there is no document or it is already audited.
    if (!HasDocument() || MasterValue(QStringLiteral("fSubmitFlag")).toBool()) return;
    if (!dialogs::warningOkCancel(QStringLiteral("你确定要审核当前单据吗?"), this)) return;
    // Puts confirming_ back to its previous value on every exit, including through the catches
    // below.
    const QScopedValueRollback confirming(confirming_, true);
    try {
        // Created inside the try, so the cursor is restored before any error box.
        dialogs::BusyCursor busy;
        QMaster->edit();
        QMaster->fieldByName(QStringLiteral("fSubmitFlag"))->setValue(true);
        QMaster->fieldByName(QStringLiteral("fSubmitDate"))
            ->setValue(QDateTime(sysclock::today(), QTime(0, 0)));
        QMaster->fieldByName(QStringLiteral("fSubmitUser"))->setValue(CurrentOperatorName);
        QMaster->post();
    } catch (const db::Abort&) {
        // The save has said why already; the document stays in editing.
    } catch (const std::exception& e) {
        dialogs::errorWithDetail(QStringLiteral("操作失败！"), messageOf(e), this);
    }
}
