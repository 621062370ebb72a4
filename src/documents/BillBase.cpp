/*
 * Implements the document window base: it creates the header, lines and product data sets on the
 * client connection, wires their events to the virtual handlers, lays out the tool bar, the header
 * panel, the lines grid and the bottom panel, and runs saves and deletes in one SaveTransaction. A
 * save runs beforePost (numbers a new header, unlinks the lines, begins the transaction), then the
 * post, then afterPost (writes the pending lines, commits, accepts them). A failure rolls back,
 * restores the header through restoreHeader and aborts. The restoring_ flag keeps afterInsert from
 * drawing new ids while a header is put back, and postingInsert_ records whether the failed post
 * was an insert.
 */
#include "documents/BillBase.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "dbui/FieldLink.h"
#include "documents/DocumentNumbers.h"
#include "forms/Actions.h"
#include "grid/DBGrid.h"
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
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The lines of a document go with its header, in the header's transaction.
const char* const kDeleteLines = "delete from tselloutsub where trim(fid) = trim(:fid)";

} // namespace

TfrmBillBase::TfrmBillBase(QWidget* parent)
    : RecordWindow(Kind::Document, parent), transaction_(dmClient->adocnClient) {
    setObjectName(QStringLiteral("frmBillBase"));
    setWindowTitle(QStringLiteral("所有单据管理的基类"));
    // The data sets must exist before events are wired and before the panels bind controls to
    // dsMaster and give QDetail to the grid, so this order is required.
    createDataSets();
    wireDataSetEvents();
    buildToolBar();
    buildTopPanel();
    buildLinesPanel();
    buildBottomPanel();

    // Splitter1 holds both the top panel and the lines panel, so it is added once both exist; its
    // stretch of 1 gives it the spare height while the bottom panel keeps its own.
    WindowLayout->addWidget(Splitter1, 1);
    WindowLayout->addWidget(pnlBottom);
}

void TfrmBillBase::createDataSets() {
    db::Connection* conn = dmClient->adocnClient;
    QMaster = new db::DataSet(conn, this);
    QMaster->setObjectName(QStringLiteral("QMaster"));
    dsMaster = new db::DataSource(QMaster, this);
    dsMaster->setObjectName(QStringLiteral("dsMaster"));
    dsMaster->autoEdit = false;
    // Registers the header pair with RecordWindow as this window's record.
    SetRecord(QMaster, dsMaster);
    QDetail = new db::DataSet(conn, this);
    QDetail->setObjectName(QStringLiteral("QDetail"));
    // Cached updates keep line changes inside the data set until writeUpdates in QMasterAfterPost;
    // commitUpdates or cancelUpdates then ends them.
    QDetail->setCachedUpdates(true);
    dsDetail = new db::DataSource(QDetail, this);
    dsDetail->setObjectName(QStringLiteral("dsDetail"));
    QProducts = new db::DataSet(conn, this);
    QProducts->setObjectName(QStringLiteral("QProducts"));
    // The product list is only read; it cannot be posted through this set.
    QProducts->setReadOnly(true);
    dsProducts = new db::DataSource(QProducts, this);
    dsProducts->setObjectName(QStringLiteral("dsProducts"));
}

void TfrmBillBase::wireDataSetEvents() {
    QMaster->afterInsert = [this](db::DataSet&) {
        // While restoreHeader re-appends a failed new header, the insert must not draw a fresh
        // internal id or reset the maker and date, because the saved values are written back right
        // afterwards.
        if (!restoring_) QMasterAfterInsert();
    };
    QMaster->beforePost = [this](db::DataSet& ds) {
        // Recorded before the post changes the state, so that restoreHeader later knows whether to
        // append again or to edit.
        postingInsert_ = ds.state() == db::DataSetState::Insert;
        try {
            QMasterBeforePost();
        } catch (...) {
            // Nothing of this post may stay in a transaction that other work would join.
            transaction_.rollback();
            // Rethrown so that the post itself fails.
            throw;
        }
    };
    QMaster->afterPost = [this](db::DataSet&) { QMasterAfterPost(); };
    QMaster->beforeCancel = [this](db::DataSet&) { QMasterBeforeCancel(); };
    QMaster->afterCancel = [this](db::DataSet&) { QMasterAfterCancel(); };
    QMaster->beforeDelete = [this](db::DataSet&) { QMasterBeforeDelete(); };
    QMaster->afterDelete = [this](db::DataSet&) { QMasterAfterDelete(); };
    QMaster->onPostError = [this](db::DataSet& ds, const db::Error& e, db::ErrorAction& a) {
        QMasterPostError(ds, e, a);
    };
    QMaster->onDeleteError = [this](db::DataSet& ds, const db::Error& e, db::ErrorAction& a) {
        QMasterDeleteError(ds, e, a);
    };
    QDetail->afterInsert = [this](db::DataSet&) { QDetailAfterInsert(); };
    QDetail->beforePost = [this](db::DataSet&) { QDetailBeforePost(); };
    // State changes and data changes both rerun the same enabling, since the submitted and
    // cancelled flags change with the current row.
    dsMaster->onStateChange = [this](db::DataSource&) { dsMasterStateChange(); };
    dsMaster->onDataChange = [this](db::DataSource&, db::Field* f) { dsMasterDataChange(f); };
}

// The document actions between the moves and saving.
void TfrmBillBase::buildToolBar() {
    createActions();
    tbtConfirm = AddToolButton(acConfirm, "tbtConfirm");
    tbtCounteract = AddToolButton(acCounteract, "tbtCounteract");
    tbtplcl = AddToolButton(acplcl, "tbtplcl");
    tbtqd = AddToolButton(acqd, "tbtqd");
    tbtAddLine = AddToolButton(acAddLine, "tbtAddLine");
    tbtDelLine = AddToolButton(acDelLine, "tbtDelLine");
    ToolBar->addSeparator();
    tbtSave = AddToolButton(acSave, "tbtSave");
    tbtCancel = AddToolButton(acCancel, "tbtCancel");
    tbtPrint = AddToolButton(acPrint, "tbtPrint");
    tbtFinish = AddToolButton(acFinish, "tbtFinish");
    tbtFind = AddToolButton(acFind, "tbtFind");
    ToolBar->addSeparator();
    tbtExit = AddToolButton(acExit, "tbtExit");

    // Only the document actions are connected here; acSave, acCancel, acPrint, acFind and acExit
    // come from RecordWindow and are not connected in this file.
    onTriggered(acConfirm, [this] { acConfirmExecute(); });
    onTriggered(acCounteract, [this] { acCounteractExecute(); });
    onTriggered(acplcl, [this] { acplclExecute(); });
    onTriggered(acqd, [this] { acqdExecute(); });
    onTriggered(acAddLine, [this] { acAddLineExecute(); });
    onTriggered(acDelLine, [this] { acDelLineExecute(); });
    onTriggered(acFinish, [this] { acFinishExecute(); });
}

// Actions with an optional hint before their short-cut.
void TfrmBillBase::createActions() {
    auto action = [this](const char* name, const QString& caption, const QString& hint,
                         const QKeySequence& key, QStyle::StandardPixmap icon) {
        return makeAction(this, name, caption, key, icon, hint);
    };
    using K = QKeySequence;
    acConfirm = action("acConfirm", QStringLiteral("审核"), {}, K(), QStyle::SP_DialogApplyButton);
    acCounteract = action("acCounteract", QStringLiteral("冲销"), {}, K(), QStyle::SP_DialogDiscardButton);
    // Tool buttons show the icon text 作废, while the action's text 冲销 stays for other places that
    // show it.
    acCounteract->setIconText(QStringLiteral("作废"));
    acplcl = action("acplcl", QStringLiteral("批量处理"), {}, K(), QStyle::SP_FileDialogListView);
    acqd = action("acqd", QStringLiteral("签回"), {}, K(), QStyle::SP_DialogYesButton);
    acAddLine = action("acAddLine", QStringLiteral("增加"), QStringLiteral("增加明细"),
                       K(Qt::CTRL | Qt::Key_I), QStyle::SP_FileDialogNewFolder);
    acDelLine = action("acDelLine", QStringLiteral("删除"), QStringLiteral("删除明细"),
                       K(Qt::CTRL | Qt::Key_D), QStyle::SP_DialogNoButton);
    acFinish = action("acFinish", QStringLiteral("预览"), {}, K(), QStyle::SP_FileDialogContentsView);
    acBegin = action("acBegin", QString(), {}, K(), QStyle::SP_CustomBase);
    acImport = action("acImport", QString(), {}, K(), QStyle::SP_CustomBase);
    // acBegin and acImport exist so subclasses can refer to them, but they are hidden and are not
    // connected in this file.
    acBegin->setVisible(false);
    acImport->setVisible(false);
}

// The caption, number and state labels, then the document's fields.
void TfrmBillBase::buildTopPanel() {
    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(pnlTop);
    lblBillCaption = CreateBillCaption(pnlTop);
    top->addWidget(lblBillCaption);

    auto* numberRow = new QHBoxLayout;
    lblNo = new QLabel(QStringLiteral("单号："), pnlTop);
    lblNo->setObjectName(QStringLiteral("lblNo"));
    dbtxtNo = new QLabel(pnlTop);
    dbtxtNo->setObjectName(QStringLiteral("dbtxtNo"));
    dbtxtNo->setMinimumWidth(140);
    // Selectable so the number can be copied; a label cannot be edited.
    dbtxtNo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A new header gets fNO only when it is posted, so this label is empty while a new document is
    // being entered.
    db::bind(dbtxtNo, dsMaster, QStringLiteral("fNO"));
    auto stateLabel = [this](const char* name, const QString& text, const char* colour) {
        auto* l = new QLabel(text, pnlTop);
        l->setObjectName(QString::fromLatin1(name));
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
        // Every state label starts hidden; dsMasterStateChange shows the ones that match the
        // current header.
        l->hide();
        return l;
    };
    lblSubmit = stateLabel("lblSubmit", QStringLiteral("*已审核*"), "blue");
    lblCancel = stateLabel("lblCancel", QStringLiteral("*已冲销*"), "red");
    // Their texts are set in dsMasterStateChange, which keeps lblFinish hidden.
    lblCancelInfo = stateLabel("lblCancelInfo", QString(), "red");
    lblFinish = stateLabel("lblFinish", QString(), "red");
    numberRow->addWidget(lblNo);
    numberRow->addWidget(dbtxtNo);
    numberRow->addWidget(lblSubmit);
    numberRow->addWidget(lblCancel);
    numberRow->addWidget(lblCancelInfo);
    numberRow->addWidget(lblFinish);
    numberRow->addStretch(1);
    top->addLayout(numberRow);
    HeaderLayout = new QGridLayout;
    HeaderLayout->setHorizontalSpacing(6);
    HeaderLayout->setVerticalSpacing(4);
    top->addLayout(HeaderLayout);
}

void TfrmBillBase::buildLinesPanel() {
    pnlClient = new QFrame(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    wwDGDetail = new grid::DBGrid(pnlClient);
    wwDGDetail->setObjectName(QStringLiteral("wwDGDetail"));
    wwDGDetail->setDataSet(QDetail);
    // Sorting by header click is off, so the lines keep the data set's order.
    wwDGDetail->setSortOnHeaderClick(false);
    wwDGDetail->setEnterMovesToNextColumn(true);
    wwDGDetail->setAllowInsert(true);
    wwDGDetail->setAllowDelete(true);
    // The footer row carries the totals set up by SetDetailColumns.
    wwDGDetail->setFooterVisible(true);
    client->addWidget(wwDGDetail);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(pnlTop);
    Splitter1->addWidget(pnlClient);
    Splitter1->setStretchFactor(1, 1);
    // Dragging the splitter cannot collapse either panel to nothing.
    Splitter1->setChildrenCollapsible(false);
}

// The date and the maker.
void TfrmBillBase::buildBottomPanel() {
    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    BottomLayout = new QHBoxLayout(pnlBottom);
    lblDate = new QLabel(QStringLiteral("制单日期："), pnlBottom);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    dtpDate = new ui::DateBox(pnlBottom);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    lblDate->setBuddy(dtpDate);
    db::bind(dtpDate, dsMaster, QStringLiteral("fDate"));
    lblMaker = new QLabel(QStringLiteral("制 单 人："), pnlBottom);
    lblMaker->setObjectName(QStringLiteral("lblMaker"));
    dbedtMaker = new QLineEdit(pnlBottom);
    dbedtMaker->setObjectName(QStringLiteral("dbedtMaker"));
    // The maker is filled in by QMasterAfterInsert and cannot be typed into or focused; the pair
    // is hidden here, and a subclass may show it.
    dbedtMaker->setReadOnly(true);
    dbedtMaker->setFocusPolicy(Qt::NoFocus);
    lblMaker->setBuddy(dbedtMaker);
    db::bind(dbedtMaker, dsMaster, QStringLiteral("fMaker"));
    lblMaker->hide();
    dbedtMaker->hide();
    BottomLayout->addWidget(lblDate);
    BottomLayout->addWidget(dtpDate);
    BottomLayout->addSpacing(20);
    BottomLayout->addWidget(lblMaker);
    BottomLayout->addWidget(dbedtMaker);
}

TfrmBillBase::~TfrmBillBase() {
    // A window closed in the middle of a save leaves nothing half-written.
    transaction_.rollback();
}

// --- Rights, creation, numbering ------------------------------------------------------

void TfrmBillBase::InitRights() {
    // The base rights come first; confirm and counteract then follow GrantAllRights, so both stay
    // false unless it is set.
    RecordWindow::InitRights();
    CanConfirm = GrantAllRights;
    CanCounteract = GrantAllRights;
}

void TfrmBillBase::FormCreate() {
    // Rights come first because the enabling in dsMasterStateChange reads CanConfirm and
    // CanCounteract.
    InitRights();
    // A set the subclass already opened gets its enabling at once; an unopened set that has SQL is
    // opened instead. A set with no SQL stays closed.
    if (QMaster->isActive())
        dsMasterStateChange();
    else if (!QMaster->sql().isEmpty())
        QMaster->open();
    if (!QDetail->isActive() && !QDetail->sql().isEmpty()) QDetail->open();
    // This last call covers every case above, so the enabling can run twice in a row.
    dsMasterStateChange();
}

int TfrmBillBase::NextInternalId() {
    // The id comes from the counter of this window's BillType, so BillType must be set before the
    // first insert.
    return documents::NextInternalId(BillType, this);
}

QString TfrmBillBase::MakeBillNumber() {
    QString prefix;
    // The prefix read is caught here so that its box names the number draw; db::Abort then stops
    // the post in progress.
    try {
        prefix = documents::NoteNumberPrefix();
    } catch (const db::Error& e) {
        dialogs::errorWithDetail(QStringLiteral("取单据号失败！"), e.message(), this);
        throw db::Abort();
    }
    return documents::MakeBillNumber(BillType, prefix, this);
}

// --- Helpers ----------------------------------------------------------------------------

void TfrmBillBase::LinkDetail() {
    // Does nothing when the lines are already linked to QMaster.
    if (QDetail->masterSource() != QMaster) QDetail->setMasterSource(QMaster);
}

void TfrmBillBase::UnlinkDetail() {
    // Detaching lets an insert or a save move QMaster without QDetail following it.
    QDetail->setMasterSource(nullptr);
}

bool TfrmBillBase::LocateDocument(const QVariant& id) {
    // A null id or a closed set returns false before locate is tried.
    if (id.isNull() || !QMaster->isActive()) return false;
    return QMaster->locate(QStringLiteral("fID"), id);
}

void TfrmBillBase::SetDetailColumns(QList<db::GridColumn> columns, const QString& amountField) {
    // Only the first column gets the count under "合计：". Both fQty and the amount field get sums,
    // and the amount is formatted 0.00. Matching ignores case, and the first column wins: if
    // column 0 is fQty, it shows the count rather than a sum. If amountField is fQty, the fQty
    // branch matches first and its sum has no format.
    for (int i = 0; i < columns.size(); ++i) {
        db::GridColumn& c = columns[i];
        if (i == 0) {
            c.footer = db::FooterKind::Count;
            c.footerFormat = QStringLiteral("合计：");
        } else if (c.field.compare(QLatin1String("fQty"), Qt::CaseInsensitive) == 0) {
            c.footer = db::FooterKind::Sum;
        } else if (c.field.compare(amountField, Qt::CaseInsensitive) == 0) {
            c.footer = db::FooterKind::Sum;
            c.footerFormat = QStringLiteral("0.00");
        }
    }
    wwDGDetail->setColumns(columns);
}

// --- Enabling -----------------------------------------------------------------------------

void TfrmBillBase::dsMasterStateChange() {
    const bool editing = QMaster->isEditing();
    const bool submitted = MasterValue(QStringLiteral("fSubmitFlag")).toBool();
    const bool cancelled = MasterValue(QStringLiteral("fCancelFlag")).toBool();
    // Editing or printing with no document would start a new one.
    const bool document = HasDocument();

    // Example: a submitted document gives the flags false, false, true; a new window with no
    // document gives false, true, false.
    EnableRecordActions(!submitted && document, !submitted, document);
    acAddLine->setEnabled(editing);
    acDelLine->setEnabled(editing);
    wwDGDetail->setReadOnly(!editing);

    // Confirm needs the right, a header with an fID that is neither submitted nor cancelled, and
    // no edit in progress. A new header already has an fID from afterInsert, so it is the editing
    // state that keeps confirm off while the header is entered.
    acConfirm->setEnabled(CanConfirm && !submitted && !MasterValue(QStringLiteral("fID")).isNull() &&
                          !cancelled && !editing);
    // Counteract applies only to submitted notes that are not yet cancelled.
    acCounteract->setEnabled(CanCounteract && submitted && !cancelled);
    acplcl->setEnabled(!editing);
    acqd->setEnabled(!editing);

    // Once the note is submitted, the same action reads 弃審; the subclass's acConfirmExecute
    // decides what it does.
    acConfirm->setText(submitted ? QStringLiteral("弃审") : QStringLiteral("审核"));

    lblSubmit->setVisible(submitted);
    lblCancel->setVisible(cancelled);
    lblCancel->setText(QStringLiteral("*已冲销*"));
    // The words name the other note; without its number there is nothing to say.
    const QString counterNo = MasterValue(QStringLiteral("fCancelNO")).toString().trimmed();
    lblCancelInfo->setVisible(cancelled && !counterNo.isEmpty());
    // Example: a cancelled note with fCancelNO "X1" shows "被 X1单 冲销" when fBeCancel is true, and
    // "冲销 X1单" otherwise.
    lblCancelInfo->setText(counterNo.isEmpty() ? QString()
                           : MasterValue(QStringLiteral("fBeCancel")).toBool()
                               ? QStringLiteral("被 ") + counterNo + QStringLiteral("单 冲销")
                               : QStringLiteral("冲销 ") + counterNo + QStringLiteral("单"));
    lblFinish->setVisible(false);

    // Plain bound edit boxes and memos of the header follow the editing state; look-up
    // boxes need not, since nothing changes a header that is not being edited.
    for (QWidget* w : pnlTop->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!db::FieldLink::of(w)) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(!editing);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setReadOnly(!editing);
    }
}

void TfrmBillBase::dsMasterDataChange(db::Field*) {
    // Every field change reruns the full enabling, so a changed fSubmitFlag or fCancelFlag updates
    // the labels and actions at once.
    dsMasterStateChange();
}

// --- Header events ------------------------------------------------------------------------

void TfrmBillBase::QMasterAfterInsert() {
    // Each new header draws its internal id when it is inserted, before any post, so a cancelled
    // insert has still drawn one.
    QMaster->fieldByName(QStringLiteral("fID"))->setValue(NextInternalId());
    QMaster->fieldByName(QStringLiteral("fMaker"))->setValue(CurrentOperatorName);
    // The date is today at midnight taken from sysclock, not the current time.
    QMaster->fieldByName(QStringLiteral("fDate"))->setValue(QDateTime(sysclock::today(), QTime(0, 0)));
    // The lines being entered stay with the new header instead of following it.
    UnlinkDetail();
}

void TfrmBillBase::QMasterBeforePost() {
    // Only a new header gets a number, and it gets it at post time.
    if (QMaster->state() == db::DataSetState::Insert)
        QMaster->fieldByName(QStringLiteral("fNO"))->setValue(MakeBillNumber());
    // The lines are detached before the transaction begins, so the post cannot carry them to
    // another header. Beginning last means a failed number draw leaves nothing open.
    UnlinkDetail();
    transaction_.begin();
}

void TfrmBillBase::QMasterAfterPost() {
    try {
        // The order matters: pending lines are written inside the transaction and committed
        // together with the header. They are marked as written only after the commit, so a failed
        // commit leaves them pending for the next save.
        QDetail->writeUpdates();
        transaction_.commit();
        QDetail->commitUpdates();
    } catch (const std::exception& e) {
        // The error text is taken before restoreHeader rereads the header, and the abort then
        // carries that text to the action.
        const QString text = AbandonWrite(transaction_, e, WriteFailure::SaveDetail);
        restoreHeader();
        throw db::Abort(text);
    }
    // Reached only on success: the lines follow the header again and show the saved rows.
    LinkDetail();
}

void TfrmBillBase::restoreHeader() {
    // The integer row key is left out of the kept values, so a re-appended header does not carry
    // the old row's key. Without a table description nothing is left out.
    const db::TableInfo* table = QMaster->connection()->tableInfo(QMaster->updateTable());
    const QString rowKey = table ? table->integerKey : QString();
    QList<std::pair<QString, QVariant>> values;
    for (const QString& name : QMaster->fieldNames())
        if (name.compare(rowKey, Qt::CaseInsensitive) != 0)
            values.append({name, QMaster->fieldByName(name)->value()});
    // Read before the requery, which moves the cursor.
    const QVariant id = MasterValue(QStringLiteral("fID"));
    const bool inserting = postingInsert_;

    // The rolled-back row is gone from the file (a new header) or holds its old values
    // (an edited one): reread, then hold the values in a new or edited row again.
    restoring_ = true;
    try {
        QMaster->requery();
        // A new header is appended again and an edited one is located and edited. If the edited
        // header is gone from the file, its kept values are dropped.
        if (inserting) {
            QMaster->append();
        } else if (LocateDocument(id)) {
            QMaster->edit();
        } else {
            restoring_ = false;
            return;
        }
        // fID is among the kept values unless it is the row key, so the restored header keeps its
        // internal id; restoring_ keeps afterInsert from replacing it.
        for (const auto& [name, value] : values)
            QMaster->fieldByName(name)->setValue(value);
    } catch (...) {
        // The flag is cleared on every exit path, so later inserts draw ids again.
        restoring_ = false;
        throw;
    }
    restoring_ = false;
}

void TfrmBillBase::QMasterBeforeCancel() {
    // Pending line changes are dropped before the header cancel, so nothing typed is kept for the
    // next save.
    QDetail->cancelUpdates();
}

void TfrmBillBase::QMasterAfterCancel() {
    // The lines follow the header again. A transaction this window began is rolled back; one it
    // joined is left to its owner.
    LinkDetail();
    transaction_.rollback();
}

void TfrmBillBase::QMasterPostError(db::DataSet&, const db::Error& e, db::ErrorAction&) {
    // Aborted with the engine's words, for an action that reports its own failure too.
    throw db::Abort(AbandonWrite(transaction_, e).trimmed());
}

void TfrmBillBase::QMasterDeleteError(db::DataSet&, const db::Error& e, db::ErrorAction& action) {
    AbandonWrite(transaction_, e, WriteFailure::Delete);
    // Unlike the post error, this handler sets Abort rather than throwing, so the data set
    // abandons the delete itself.
    action = db::ErrorAction::Abort;
}

// --- Line events --------------------------------------------------------------------------

void TfrmBillBase::QDetailAfterInsert() {
    // The new line starts at its first column that takes typing.
    const QList<int> shown = wwDGDetail->visibleColumns();
    const int row = wwDGDetail->currentRow();
    // The first visible column whose cell in the current row is editable gets the cursor; if none
    // is editable, the first visible column does. Example: visible columns 0 (read-only) and 2
    // (editable) put the cursor in column 2.
    for (int column : shown) {
        if (wwDGDetail->model()->flags(wwDGDetail->model()->index(row, column)) & Qt::ItemIsEditable) {
            wwDGDetail->setCurrentColumn(column);
            return;
        }
    }
    if (!shown.isEmpty()) wwDGDetail->setCurrentColumn(shown.first());
}

void TfrmBillBase::QDetailBeforePost() {
    // Each line takes the header's fID before it is stored, which links lines to headers by
    // internal id; kDeleteLines matches lines on the same value.
    QDetail->fieldByName(QStringLiteral("fID"))->setValue(MasterValue(QStringLiteral("fID")));
}

// --- Actions ------------------------------------------------------------------------------

void TfrmBillBase::acDeleteExecute() {
    // Nothing happens when the set is closed or empty.
    if (!QMaster->isActive() || QMaster->isEmpty()) return;
    if (!dialogs::warningOkCancel(QStringLiteral("您确定要删除当前单据吗?"), this)) return;
    // The refresh posts or cancels a header being edited and may land anywhere: the
    // document is found again by its internal id.
    const QVariant id = MasterValue(QStringLiteral("fID"));
    QMaster->requery();
    // If the document is no longer there after the reread, nothing is deleted.
    if (!LocateDocument(id)) return;

    // The lines are deleted first, then the header, in one transaction; trim on both sides matches
    // ids stored with padding. On failure, rollback ends only a transaction begun here.
    transaction_.begin();
    try {
        QMaster->connection()->execute(QString::fromUtf8(kDeleteLines), {{QStringLiteral("fid"), id}});
        QMaster->deleteRecord();
        transaction_.commit();
    } catch (...) {
        transaction_.rollback();
        throw;
    }
}

void TfrmBillBase::acSaveExecute() {
    RecordWindow::acSaveExecute();
    // Only the saved document is read again; the other loaded rows stay as they are.
    QMaster->refreshRecord();
}

void TfrmBillBase::acAddLineExecute() {
    // The enabling keeps acAddLine on only while the header is being edited, so new lines are
    // always entered under an editable header.
    QDetail->append();
    // What is typed next belongs to the new line, not to the box that had the focus.
    wwDGDetail->setFocus();
}

void TfrmBillBase::acDelLineExecute() {
    // In the cached set the delete stays pending; the line leaves the file at the header's next
    // save.
    if (QDetail->isActive() && !QDetail->isEmpty()) QDetail->deleteRecord();
}
