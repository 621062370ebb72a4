/*
 * Builds the batch window over delivery notes: a criteria row, a grid over QNotes and a choice of
 * action, and handles the query, ticks and batch run. The query button rebinds and reopens QNotes,
 * then clears the stored tick of every listed note. Ticking writes FCHECK1 to the database
 * straight away. The batch button walks every ticked row, writing a state or deleting the note and
 * its lines in one transaction. It then refreshes the note window's list unless that window is
 * editing, and closes. Open reuses the window held in frmPLCL while one is set.
 */
#include "documents/NoteBatchWindow.h"

#include "clock/Clock.h"
#include "data/ReferenceLists.h"
#include "db/Transaction.h"
#include "documents/NoteForm.h"
#include "documents/NoteKit.h"
#include "documents/NoteStates.h"
#include "forms/Actions.h"
#include "forms/FormSlot.h"
#include "grid/DBGrid.h"
#include "masterdata/FormKit.h"
#include "ui/Dialogs.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Open reads this right after form(frmPLCL).create(owner) and shows the window it points at.
TfrmPLCL* frmPLCL = nullptr;

namespace {

// A note without a number, hand number or customer name is never listed.
const char* const kNotes = "select * from tsellout where rtrim(fNO) like :no escape '\\'"
                           " and rtrim(fHandWorkNO) like :handNo escape '\\'"
                           " and rtrim(fkhmc) like :customer escape '\\'"
                           " and fDate >= :dateFrom and fDate < :dateAfter order by fID";
// The caption of the fifth action button. bitbtnOkClick compares the checked caption with this
// text to choose deletion over a state write, so the caption and the test must stay equal.
const char* const kDeleteAction = "批量删除";
// The batch writes, one statement per listed note (by its row key), all in one
// transaction: a failure leaves every note as it was.
const char* const kTick = "update tsellout set FCHECK1 = :on where id = :id";
// fCancelFlag becomes 1 only for the voided state, so giving a voided note any other state clears
// its void as well.
const char* const kSetState = "update tsellout set Fstate = :state, fCancelFlag = :voided where id = :id";
// Lines are found by the note's fID, the note itself by its row key id. bitbtnOkClick deletes the
// lines first, then the note.
const char* const kDeleteLines = "delete from tselloutsub where fid = :fid";
const char* const kDeleteNote = "delete from tsellout where id = :id";

} // namespace

// QNotes is not opened here, unlike QCustomer, so the grid stays empty until the first query.
TfrmPLCL::TfrmPLCL(QWidget* parent) : TfrmLookupBase(parent) {
    setObjectName(QStringLiteral("frmPLCL"));
    setWindowTitle(QStringLiteral("批量处理"));
    resize(860, 600);

    QCustomer = clientQuery(this, QStringLiteral("QCustomer"), QString::fromUtf8(lookuplists::kCustomers));
    QNotes = clientQuery(this, QStringLiteral("QNotes"), QString::fromUtf8(kNotes), false);

    // The building steps depend on one another. layOutPanel places the criteria layout, DBGrid1
    // and RadioGroup1 made before it. setUpButtons binds BitBtn3, BitBtn1 and BitBtn2, which the
    // criteria and action steps create.
    QGridLayout* criteria = buildCriteria();
    buildNotesGrid();
    buildActionChoice();
    layOutPanel(criteria);
    setUpButtons();

    runGuarded(this, [this] { QCustomer->open(); });
    // Both dates start at today, so a first query without changes lists only today's notes.
    dt1->setDate(sysclock::today());
    dt2->setDate(sysclock::today());
}

QGridLayout* TfrmPLCL::buildCriteria() {
    auto* criteria = new QGridLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, Panel1);
        l->setBuddy(buddy);
        return l;
    };
    edtNO = new QLineEdit(Panel1);
    edtNO->setObjectName(QStringLiteral("edtNO"));
    edtHandNO = new QLineEdit(Panel1);
    edtHandNO->setObjectName(QStringLiteral("edtHandNO"));
    using LC = db::LookupColumn;
    dblkCustomer = new grid::LookupCombo(QCustomer, QStringLiteral("fName"),
                                         {LC{QStringLiteral("fCode"), QStringLiteral("编码"), 10},
                                          LC{QStringLiteral("fName"), QStringLiteral("名称"), 30}},
                                         Panel1);
    dblkCustomer->setObjectName(QStringLiteral("dblkCustomer"));
    // The box starts with no customer chosen, so its text is empty at the first query.
    dblkCustomer->setCurrentIndex(-1);
    dt1 = notekit::datePicker("dt1", Panel1);
    dt2 = notekit::datePicker("dt2", Panel1);
    BitBtn3 = new QPushButton(QStringLiteral("查询"), Panel1);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    criteria->addWidget(label(QStringLiteral("单　　号："), edtNO), 0, 0);
    criteria->addWidget(edtNO, 0, 1);
    criteria->addWidget(label(QStringLiteral("手工单号："), edtHandNO), 0, 2);
    criteria->addWidget(edtHandNO, 0, 3);
    criteria->addWidget(label(QStringLiteral("客户名称："), dblkCustomer), 0, 4);
    criteria->addWidget(dblkCustomer, 0, 5);
    criteria->addWidget(label(QStringLiteral("制单日期："), dt1), 1, 0);
    criteria->addWidget(dt1, 1, 1);
    criteria->addWidget(label(QStringLiteral("至"), dt2), 1, 2);
    criteria->addWidget(dt2, 1, 3);
    criteria->addWidget(BitBtn3, 1, 5, Qt::AlignLeft);
    // Only the customer column grows with the window; the labels and other fields keep their
    // width.
    criteria->setColumnStretch(5, 1);
    return criteria;
}

void TfrmPLCL::buildNotesGrid() {
    DBGrid1 = new grid::DBGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFooterVisible(true);
    DBGrid1->setSortOnHeaderClick(false);
    DBGrid1->setDataSet(QNotes);
    using notekit::column;
    // A check box that posts at once stores each click in the list as it happens, so bitbtnOkClick
    // reads the ticks as the operator sees them.
    db::GridColumn tick = column("FCHECK1", "选择", 4);
    tick.checkBox = true;
    tick.postAtOnce = true;
    db::GridColumn state = column("Fstate", "状态", 8);
    // The footer of the state column counts the listed notes.
    state.footer = db::FooterKind::Count;
    QList<db::GridColumn> columns{tick,
                                  state,
                                  column("fNO", "单号", 14),
                                  column("fDate", "日期", 10, QStringLiteral("yyyy-MM-dd")),
                                  column("fkhmc", "客户", 20),
                                  column("Fsendtype", "送货方式", 10),
                                  column("fShch", "送货车号", 10),
                                  column("fseller", "业务员", 8),
                                  column("fRemarks", "备注", 16),
                                  column("fMaker", "制单人", 8)};
    // Every column after index 0 is read-only, so the tick is the only edit the grid allows.
    for (int i = 1; i < columns.size(); ++i)
        columns[i].readOnly = true;
    DBGrid1->setColumns(columns);
}

void TfrmPLCL::buildActionChoice() {
    RadioGroup1 = new QGroupBox(Panel1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* actions = new QHBoxLayout(RadioGroup1);
    auto* hint = new QLabel(QStringLiteral("注:批处理将调整您所选择的送货单状态!"), RadioGroup1);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    actions->addWidget(hint);
    // The buttons go into Actions in this order, so an index into Actions names a state: 0
    // unprinted, 1 printed, 2 signed back, 3 voided, 4 delete.
    for (const QString& caption : {notestate::Unprinted, notestate::Printed, notestate::SignedBack,
                                   notestate::Voided, QString::fromUtf8(kDeleteAction)}) {
        auto* b = new QRadioButton(caption, RadioGroup1);
        actions->addWidget(b);
        Actions << b;
    }
    // Index 2 is notestate::SignedBack, the choice shown when the window opens.
    Actions[2]->setChecked(true);
    actions->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("全选"), RadioGroup1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("全不选"), RadioGroup1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    actions->addWidget(BitBtn1);
    actions->addWidget(BitBtn2);
}

void TfrmPLCL::layOutPanel(QGridLayout* criteria) {
    auto* panel = new QVBoxLayout(Panel1);
    panel->addLayout(criteria);
    panel->addWidget(DBGrid1, 1);
    panel->addWidget(RadioGroup1);
}

void TfrmPLCL::setUpButtons() {
    // The clear button of the lookup base has no task in this window.
    bitbtnClear->hide();
    bitbtnOk->setText(QStringLiteral("批量处理"));
    // Enter runs the query; the batch itself only runs from its button.
    bitbtnOk->setDefault(false);
    bitbtnOk->setAutoDefault(false);
    BitBtn3->setDefault(true);

    // Each button calls its handler as a member pointer on this window, inside runGuarded, so
    // every handler goes through the same path.
    auto bind = [this](QPushButton* b, void (TfrmPLCL::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); });
    };
    bind(BitBtn3, &TfrmPLCL::BitBtn3Click);
    bind(BitBtn1, &TfrmPLCL::BitBtn1Click);
    bind(BitBtn2, &TfrmPLCL::BitBtn2Click);
    bind(bitbtnOk, &TfrmPLCL::bitbtnOkClick);
}

// With frmPLCL null, a new window owned by owner is created. Otherwise the existing window is
// shown and brought forward, whichever note window asked.
TfrmPLCL* TfrmPLCL::Open(QWidget* owner) {
    if (!frmPLCL) form(frmPLCL).create(owner);
    frmPLCL->show();
    frmPLCL->raise();
    frmPLCL->activateWindow();
    return frmPLCL;
}

// Free is set after the base has run, so closing frees the window whatever action the base chose.
void TfrmPLCL::FormClose(CloseAction& action) {
    TfrmLookupBase::FormClose(action);
    action = CloseAction::Free;
}

void TfrmPLCL::bitbtnCloseClick() {
    close();
}

// The list is closed first so its parameters can be rebound. Number and hand number go through
// notekit::contains, the customer through startsWith. dateAfter is the day after dt2, so with the
// strict less-than in kNotes every note dated dt2 is still listed.
void TfrmPLCL::BitBtn3Click() {
    QNotes->close();
    QNotes->setParam(QStringLiteral("no"), notekit::contains(edtNO->text().trimmed()));
    QNotes->setParam(QStringLiteral("handNo"), notekit::contains(edtHandNO->text().trimmed()));
    QNotes->setParam(QStringLiteral("customer"), notekit::startsWith(dblkCustomer->currentText().trimmed()));
    QNotes->setParam(QStringLiteral("dateFrom"), notekit::dayStart(dt1->date()));
    QNotes->setParam(QStringLiteral("dateAfter"), notekit::dayAfter(dt2->date()));
    QNotes->open();
    // A fresh list starts with nothing ticked. The clearing is written to the listed notes too, so
    // ticks left in the database from earlier work cannot reach a batch.
    tickAll(false);
}

void TfrmPLCL::BitBtn1Click() {
    tickAll(true);
}

void TfrmPLCL::BitBtn2Click() {
    tickAll(false);
}

// Only rows whose stored tick differs from on are written. For example, 5 listed rows with 2
// ticked and tickAll(true) write the other 3; a list that already matches writes nothing and opens
// no transaction.
void TfrmPLCL::tickAll(bool on) {
    requireList();
    // Any edit still open in the grid is ended before the rows are read.
    QNotes->checkBrowseMode();
    const db::Field* id = QNotes->fieldByName(QStringLiteral("id"));
    db::Field* tick = QNotes->fieldByName(QStringLiteral("FCHECK1"));
    std::vector<int> rows;
    for (int row = 0; row < QNotes->recordCount(); ++row)
        if (QNotes->valueAt(row, tick->index()).toBool() != on) rows.push_back(row);
    if (rows.empty()) return;
    db::Connection& c = *QNotes->connection();
    // Every tick write of this call runs in one transaction on the list's own connection.
    db::Connection::Batch batch(c);
    db::Transaction t(c);
    for (const int row : rows)
        c.execute(QString::fromUtf8(kTick), {{QStringLiteral("on"), on ? 1 : 0},
                                             {QStringLiteral("id"), QNotes->valueAt(row, id->index())}});
    t.commit();
    // The rows in the list are updated only after the commit, so the grid never shows a tick that
    // was not written.
    QNotes->setStoredValues(tick, on, rows);
}

// Calls edit on a list that was never opened, so tickAll and bitbtnOkClick stop there with the
// data layer's refusal instead of running on no list.
void TfrmPLCL::requireList() {
    // Before the first query the data layer refuses, as it does any edit of a closed list.
    if (!QNotes->isActive()) QNotes->edit();
}

void TfrmPLCL::bitbtnOkClick() {
    requireList();
    if (QNotes->isEmpty()) {
        dialogs::message(QStringLiteral("对不起,无相应数据!"), this);
        return;
    }
    // Radio buttons sharing one parent are exclusive, so exactly one caption ends up in action.
    QString action;
    for (const QRadioButton* b : Actions)
        if (b->isChecked()) action = b->text();
    QNotes->checkBrowseMode();
    const bool deleting = action == QString::fromUtf8(kDeleteAction);
    // id is the note's row key, used for the note writes. fID is the key its lines carry in
    // tselloutsub.
    const int id = QNotes->fieldByName(QStringLiteral("id"))->index();
    const int noteId = QNotes->fieldByName(QStringLiteral("fID"))->index();
    const int tick = QNotes->fieldByName(QStringLiteral("FCHECK1"))->index();
    db::Connection& c = *QNotes->connection();
    db::Connection::Batch batch(c);
    db::Transaction t(c);
    for (int row = 0; row < QNotes->recordCount(); ++row) {
        // Unticked rows are skipped. With no row ticked, the transaction commits nothing and the
        // window still closes.
        if (!QNotes->valueAt(row, tick).toBool()) continue;
        const QVariant key = QNotes->valueAt(row, id);
        if (deleting) {
            c.execute(QString::fromUtf8(kDeleteLines),
                      {{QStringLiteral("fid"), QNotes->valueAt(row, noteId)}});
            c.execute(QString::fromUtf8(kDeleteNote), {{QStringLiteral("id"), key}});
        } else {
            // The state is written as the checked button's caption. Those captions come from the
            // notestate constants, so the stored state matches the names the note window compares
            // with.
            c.execute(QString::fromUtf8(kSetState),
                      {{QStringLiteral("state"), action},
                       {QStringLiteral("voided"), action == notestate::Voided ? 1 : 0},
                       {QStringLiteral("id"), key}});
        }
    }
    t.commit();
    // A note being entered there is not thrown away by a refresh.
    if (frmCustomerOut && !frmCustomerOut->QMaster->isEditing()) {
        // Requery and last match OpenNotes, landing on the newest note. An empty list is left
        // without moving.
        frmCustomerOut->QMaster->requery();
        if (!frmCustomerOut->QMaster->isEmpty()) frmCustomerOut->QMaster->last();
    }
    // Closes after every batch, which frees the window through FormClose.
    close();
}
