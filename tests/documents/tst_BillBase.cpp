// The document framework, driven through the delivery-note window: enabling, save of
// header and lines in one transaction, failures that leave nothing half-written,
// cancel, delete and the close question.
#include "documents/NoteTest.h"
#include "grid/DBGrid.h"
#include "masterdata/MasterdataTest.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using dialogs::Button;

namespace {

// Every action of the tool bar, in a fixed order; a test compares the enabled ones.
const char* const kActions[] = {"acNew",   "acModify",  "acDelete",  "acFirst",      "acPrior",
                                "acNext",  "acLast",    "acConfirm", "acCounteract", "acplcl",
                                "acqd",    "acAddLine", "acDelLine", "acSave",       "acCancel",
                                "acPrint", "acFinish",  "acFind",    "acExit"};

// Walks kActions in its fixed order and keeps the names of the enabled actions, joined by single
// spaces, so a whole tool-bar state compares as one string. Every name in kActions must be an
// action of the window, because the result of findChild is used directly.
QString enabledActions(const QWidget* w) {
    QStringList on;
    for (const char* name : kActions)
        if (w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) on << QString::fromLatin1(name);
    return on.join(QLatin1Char(' '));
}

// A note window whose hand-number count fails, as a database error there would.
class FailingHandNumber : public TfrmCustomerOut {
public:
    // Throwing from the hand-number count makes a save fail at that step. The one test that uses
    // this class expects exactly this message to be shown, no transaction left open, and the new
    // note still being entered.
    void MakeHandNumber() override { throw db::Error(QStringLiteral("统计手工单号失败")); }
};

} // namespace

// Each test gets a fresh NoteFixture from init, with the window already open. cleanup destroys
// that fixture, which deletes the window, resets the print file and the database, and unfixes the
// clock, so nothing carries over between tests or data rows.
class tst_BillBase : public QObject {
    Q_OBJECT
    std::unique_ptr<NoteFixture> fx;
    // Not owned here: the fixture's QPointer owns the window and deletes it. A test that swaps in
    // another window must set this pointer, the fixture's pointer and the global frmCustomerOut
    // together.
    TfrmCustomerOut* w = nullptr;

    // Asked on the connection shared by the window and the fixture; every save, cancel and delete
    // path is checked to end with neither a commit nor a rollback still pending.
    bool inTransaction() { return dmClient->adocnClient->inTransaction(); }

    // A new note for 华联超市 with the given lines, not yet saved.
    void newNote(const QStringList& lines) {
        // Creates the note through the tool bar, then sets the code straight into the field but
        // types the name into its box, as the operator would. addLine gives each line quantity 1
        // and unit price 1, so totals equal the line count.
        trigger(w, "acNew");
        setValue(w, "fkhbh", QStringLiteral("KH01"));
        type(w->dbedtkhmc, QStringLiteral("华联超市"));
        for (const QString& name : lines)
            addLine(w, name);
    }

private Q_SLOTS:
    // Switches the dialogs to test mode: questions and messages are recorded, and answers come
    // from queueAnswer instead of a user.
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        // The extra fixture holds the database-side refusals that the failure tests provoke;
        // emptyListDisablesNavigationAndDeletesNothing drops its trigger refuse_delete before it
        // can empty the notes table.
        fx = std::make_unique<NoteFixture>(QStringList{QStringLiteral("documents_refusals")});
        w = fx->open();
    }
    // Resetting here, not in the destructor of the test object, keeps each data row of a
    // data-driven test on its own database.
    void cleanup() { fx.reset(); }

    // Each row names a step (browse, new or edit), a note id from the fixture, the enabled actions
    // in kActions order, and the caption expected on acConfirm.
    void enabling_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("note");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("auditCaption");
        // Empty: the void labels are hidden; "-": voided by no named note, the words hidden.
        QTest::addColumn<QString>("cancelInfo");
        // While a note is being entered or edited, New, Modify, navigation, audit and Find are all
        // off; Delete, Print, Finish and Exit stay on.
        const QString editing =
            QStringLiteral("acDelete acAddLine acDelLine acSave acCancel acPrint acFinish acExit");
        // A plain note at rest: every action is on except Counteract and the actions that act only
        // while editing.
        QTest::newRow("browse")
            << "browse" << 93
            << "acNew acModify acDelete acFirst acPrior acNext acLast acConfirm acplcl acqd "
               "acPrint acFinish acFind acExit"
            << "审核"
            << "";
        QTest::newRow("new") << "new" << 93 << editing << "审核"
                             << "";
        QTest::newRow("edit") << "edit" << 93 << editing << "审核"
                              << "";
        // Note 99 is audited: the audit action reads 弃审, Counteract is on, and Modify and Delete
        // are off.
        QTest::newRow("audited")
            << "browse" << 99
            << "acNew acFirst acPrior acNext acLast acCounteract acplcl acqd acPrint acFinish "
               "acFind acExit"
            << "弃审"
            << "";
        // Note 100 is voided with no note named: neither Confirm nor Counteract is offered, and
        // the info label stays hidden.
        QTest::newRow("voided")
            << "browse" << 100
            << "acNew acFirst acPrior acNext acLast acplcl acqd acPrint acFinish acFind acExit"
            << "弃审"
            << "-";
        // Note 101 is voided by a counter-document. It behaves like a plain note for Modify and
        // Delete, but the void label shows, and the info label names the counter-document.
        QTest::newRow("voided by a counter-document") << "browse" << 101
                                                      << "acNew acModify acDelete acFirst acPrior acNext "
                                                         "acLast acplcl acqd acPrint acFinish acFind acExit"
                                                      << "审核"
                                                      << "冲销 XS9单";
    }
    void enabling() {
        QFETCH(QString, step);
        QFETCH(int, note);
        QFETCH(QString, enabled);
        QFETCH(QString, auditCaption);
        QFETCH(QString, cancelInfo);
        // Each row starts from its own note, so the states are compared on that note's data, not
        // on whichever note the window opened at.
        QVERIFY(showNote(w, note));
        if (step == QLatin1String("new")) trigger(w, "acNew");
        if (step == QLatin1String("edit")) trigger(w, "acModify");
        QCOMPARE(enabledActions(w), enabled);
        QCOMPARE(w->acConfirm->text(), auditCaption);
        // The void button keeps this caption in every row, whatever state the note is in.
        QCOMPARE(w->tbtCounteract->text(), QStringLiteral("作废"));
        // isVisibleTo asks about visibility relative to the window, so the check holds whether or
        // not the window is on screen.
        QCOMPARE(w->lblSubmit->isVisibleTo(w), auditCaption == QStringLiteral("弃审"));
        QCOMPARE(w->lblCancel->isVisibleTo(w), !cancelInfo.isEmpty());
        if (!cancelInfo.isEmpty()) {
            QCOMPARE(w->lblCancel->text(), QStringLiteral("*已冲销*"));
            // "-" in the data marks a voided note with no counter-document to name.
            const bool named = cancelInfo != QLatin1String("-");
            QCOMPARE(w->lblCancelInfo->isVisibleTo(w), named);
            if (named) QCOMPARE(w->lblCancelInfo->text(), cancelInfo);
        }
        // The detail grid and the customer-name box are writable only in the new and edit rows.
        const bool editing = step != QLatin1String("browse");
        QCOMPARE(w->wwDGDetail->isReadOnly(), !editing);
        QCOMPARE(w->dbedtkhmc->isReadOnly(), !editing);
    }

    // The window opens on the last note, so Next and Last start disabled while First and Prior are
    // enabled, and the two pairs swap after acFirst.
    void navigationFollowsThePosition() {
        // Opened at the last note.
        QCOMPARE(enabledActions(w).contains(QLatin1String("acNext")), false);
        QVERIFY(w->acFirst->isEnabled() && w->acPrior->isEnabled() && !w->acLast->isEnabled());
        trigger(w, "acFirst");
        QVERIFY(!w->acFirst->isEnabled() && !w->acPrior->isEnabled());
        QVERIFY(w->acNext->isEnabled() && w->acLast->isEnabled());
        // The id is kept so that acNext can be shown to move to another note, not merely to leave
        // the enabled states unchanged.
        const QVariant first = value(w, "fID");
        trigger(w, "acNext");
        QVERIFY(value(w, "fID") != first);
        // The lines follow the header.
        QCOMPARE(w->QDetail->recordCount(), fx->lines(value(w, "fID").toInt()));
    }

    // The refusal trigger must go first, otherwise the fixture's database would refuse to empty
    // tsellout. OpenNotes then reloads the empty master.
    void emptyListDisablesNavigationAndDeletesNothing() {
        fx->program->db().execute(QStringLiteral("drop trigger refuse_delete"));
        fx->program->db().execute(QStringLiteral("delete from tsellout"));
        w->OpenNotes();
        // Editing or printing nothing would start a new note.
        QCOMPARE(enabledActions(w), QStringLiteral("acNew acDelete acplcl acqd acFinish acFind acExit"));
        // Delete stays enabled with no notes, but triggering it must neither ask nor report
        // anything.
        trigger(w, "acDelete");
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // The new note takes id 102 as soon as acNew runs. Its number is given only at save and
    // carries the fixed clock's year and month, 202403.
    void saveWritesHeaderAndLinesTogether() {
        newNote({QStringLiteral("螺丝"), QStringLiteral("螺母")});
        QCOMPARE(value(w, "fID").toInt(), 102);
        trigger(w, "acSave");
        // The print question is the only dialog shown; no answer is queued, and prints go to the
        // fixture's PDF file anyway.
        QCOMPARE(dialogs::testing::texts(), QStringList{kPrintQuestion});
        QCOMPARE(fx->headers(102), 1);
        QCOMPARE(fx->lines(102), 2);
        QCOMPARE(
            fx->program->db().scalar(QStringLiteral("select fNO from tsellout where fID = 102")).toString(),
            QStringLiteral("XS2024030006"));
        // Checked before the window state, because a save that leaves its transaction open would
        // also leave the data unconfirmed on the connection.
        QVERIFY(!inTransaction());
        // The window stays on the saved note, whatever row the refresh landed on.
        QVERIFY(!w->QMaster->isEditing());
        QCOMPARE(value(w, "fID").toInt(), 102);
        QCOMPARE(w->QDetail->masterSource(), w->QMaster);
        QCOMPARE(w->QDetail->recordCount(), 2);
        QVERIFY(!w->QDetail->hasPendingUpdates());
        // The footer labels the code column and sums quantities: two lines of quantity 1 give 2.0.
        QCOMPARE(w->wwDGDetail->footerText(QStringLiteral("fcode")), QStringLiteral("合计："));
        QCOMPARE(w->wwDGDetail->footerText(QStringLiteral("fQty")).toDouble(), 2.0);

        // Saved again after a change: same id and number, no second copy of anything.
        trigger(w, "acModify");
        type(w->dbedtddh, QStringLiteral("HT-9"));
        addLine(w, QStringLiteral("垫片"));
        trigger(w, "acSave");
        QCOMPARE(fx->headers(102), 1);
        QCOMPARE(fx->lines(102), 3);
        QCOMPARE(
            fx->program->db().scalar(QStringLiteral("select fNO from tsellout where fID = 102")).toString(),
            QStringLiteral("XS2024030006"));
    }

    // Covers a refusal both while inserting a new note (102) and while editing the stored note 93.
    void refusedLineWriteLeavesNothingAndKeepsTheNote_data() {
        QTest::addColumn<bool>("newNote");
        QTest::newRow("new note") << true;
        QTest::newRow("edited note") << false;
    }
    // A line named 拒收 is refused by the database when the lines are written, after the header
    // write has started.
    void refusedLineWriteLeavesNothingAndKeepsTheNote() {
        QFETCH(bool, newNote);
        int fid = 93;
        if (newNote) {
            this->newNote({QStringLiteral("螺丝"), QStringLiteral("拒收")});
            fid = 102;
        } else {
            QVERIFY(showNote(w, fid));
            trigger(w, "acModify");
            type(w->dbedtddh, QStringLiteral("HT-1"));
            addLine(w, QStringLiteral("拒收"));
        }
        // Taken before the save, so it can show that the failed save added and removed no stored
        // line.
        const int storedLines = fx->lines(fid);
        trigger(w, "acSave");
        // The refusal's text follows the fixed prefix after a carriage return and line feed.
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("存盘失败！\r\n此货品不能送")});

        // Nothing of the note reached the file, and no transaction is left open.
        QVERIFY(!inTransaction());
        // A new note must leave no header behind; an edited note keeps its one stored header, with
        // the edited order number rolled back.
        QCOMPARE(fx->headers(fid), newNote ? 0 : 1);
        QCOMPARE(fx->lines(fid), storedLines);
        QVERIFY(fx->count(QStringLiteral("select count(*) from tsellout where fddh = 'HT-1'")) == 0);
        // The note is still on screen, being entered or edited, its lines pending.
        QCOMPARE(w->QMaster->state(), newNote ? db::DataSetState::Insert : db::DataSetState::Edit);
        QCOMPARE(value(w, "fID").toInt(), fid);
        QCOMPARE(value(w, "fkhmc").toString(), QStringLiteral("华联超市"));
        if (!newNote) QCOMPARE(value(w, "fddh").toString(), QStringLiteral("HT-1"));
        QVERIFY(w->QDetail->hasPendingUpdates());
        QVERIFY(w->acSave->isEnabled() && w->acCancel->isEnabled());

        // Mended, the next save writes header and lines exactly once.
        QVERIFY(w->QDetail->locate(QStringLiteral("FNAME"), QStringLiteral("拒收")));
        w->QDetail->edit();
        w->QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(QStringLiteral("螺栓"));
        w->QDetail->post();
        dialogs::testing::clear();
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(), QStringList{kPrintQuestion});
        QCOMPARE(fx->headers(fid), 1);
        // For a new note both lines are now stored. For note 93 the added line joins the lines it
        // already had.
        QCOMPARE(fx->lines(fid), newNote ? 2 : storedLines + 1);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tselloutsub where FNAME = '螺栓'")), 1);
        if (newNote) // the first attempt consumed its number
            QCOMPARE(fx->program->db()
                         .scalar(QStringLiteral("select fNO from tsellout where fID = 102"))
                         .toString(),
                     QStringLiteral("XS2024030007"));
        else
            QCOMPARE(
                fx->count(QStringLiteral("select count(*) from tsellout where fID = 93 and fddh = 'HT-1'")),
                1);
        QVERIFY(!inTransaction());
    }

    // The customer name 黑名单 is refused when the header is written. The message keeps the
    // provider's text and error code, after a prefix ending in line feed then carriage return,
    // unlike the line refusal.
    void refusedHeaderWriteShowsTheProviderError() {
        trigger(w, "acNew");
        type(w->dbedtkhmc, QStringLiteral("黑名单"));
        addLine(w, QStringLiteral("螺丝"));
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(),
                 QStringList{QStringLiteral("存盘失败!\n\r此客户不能送货 (错误码:1811)")});
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
        QVERIFY(!inTransaction());
        QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
        QCOMPARE(fx->headers(102), 0);
        QCOMPARE(fx->lines(102), 0);
    }

    // The plain window is deleted first, which nulls the fixture's QPointer. The failing subclass
    // is then registered everywhere the plain window was, so the fixture deletes it at cleanup.
    void failureAfterTheTransactionBeganRollsBack() {
        delete w;
        frmCustomerOut = new FailingHandNumber;
        fx->w = frmCustomerOut;
        w = frmCustomerOut;
        newNote({QStringLiteral("螺丝")});
        trigger(w, "acSave");
        // The exception's own message is shown, with no prefix, and it is the only dialog.
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("统计手工单号失败")});
        QVERIFY(!inTransaction());
        QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
        QCOMPARE(fx->headers(102), 0);
        // Rolling back the header write must not discard the lines the operator entered.
        QVERIFY(w->QDetail->hasPendingUpdates());
    }

    // Removing counter row 2 breaks the internal id taken by acNew. Nulling its date breaks the
    // note number taken at save.
    void numberingFailures_data() {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("inserting");
        QTest::newRow("no counter row") << "delete from tbilltype where fID = 2"
                                        << "acNew"
                                        << "新增单据失败！\r\n"
                                        << false;
        QTest::newRow("no date to number from") << "update tbilltype set fdate = null where fID = 2"
                                                << "acSave"
                                                << "取单据号失败！\r\n"
                                                << true;
    }
    // For the save row the note is created before the counter is broken, so acNew still succeeds
    // and the failure comes from the save.
    void numberingFailures() {
        QFETCH(QString, counter);
        QFETCH(QString, step);
        QFETCH(QString, prefix);
        QFETCH(bool, inserting);
        if (step == QLatin1String("acSave")) newNote({QStringLiteral("螺丝")});
        fx->program->db().execute(counter);
        // Counted after the counter change, so the comparison shows that the failing step wrote no
        // header.
        const int notes = fx->count(QStringLiteral("select count(*) from tsellout"));
        trigger(w, step.toLatin1().constData());
        QCOMPARE(dialogs::testing::shown().size(), 1);
        // Only the prefix is fixed; the rest of the message is the error text from the database.
        QVERIFY2(dialogs::testing::lastText().startsWith(prefix), qPrintable(dialogs::testing::lastText()));
        // A header without its internal id is not left open; one without its number stays.
        QCOMPARE(w->QMaster->state(), inserting ? db::DataSetState::Insert : db::DataSetState::Browse);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout")), notes);
        QVERIFY(!inTransaction());
    }

    // Ok confirms the cancel question; Cancel answers it by keeping the note in edit.
    void cancelOfANewNoteStoresNothingAndConsumesItsId_data() {
        QTest::addColumn<Button>("answer");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("OK") << Button::Ok << true;
        QTest::newRow("Cancel keeps the note") << Button::Cancel << false;
    }
    void cancelOfANewNoteStoresNothingAndConsumesItsId() {
        QFETCH(Button, answer);
        QFETCH(bool, cancelled);
        // Starting on note 93 gives the window a stored note to return to once the new one is
        // dropped.
        QVERIFY(showNote(w, 93));
        newNote({QStringLiteral("螺丝")});
        dialogs::testing::queueAnswer(answer);
        trigger(w, "acCancel");
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您确定要取消修改吗?"));
        QCOMPARE(w->QMaster->isEditing(), !cancelled);
        if (!cancelled) return;
        QCOMPARE(fx->headers(102), 0);
        QCOMPARE(fx->lines(102), 0);
        // count() returns the first column as an int, so this reads the internal-id counter
        // itself. It stays at 102, the id of the dropped note, so the next acNew gives 103.
        QCOMPARE(fx->count(QStringLiteral("select finnumber from tbilltype where fID = 2")), 102);
        // The lines follow the header shown again, with nothing of the dropped note pending.
        QCOMPARE(w->QDetail->masterSource(), w->QMaster);
        QCOMPARE(w->QDetail->recordCount(), fx->lines(value(w, "fID").toInt()));
        QVERIFY(!w->QDetail->hasPendingUpdates());
        trigger(w, "acNew");
        QCOMPARE(value(w, "fID").toInt(), 103);
    }

    // Note 94 is not the first row, so the test shows that the delete removes the note shown, not
    // the first row the refresh lands on. Note 93 keeps its header and its two lines.
    void deleteFindsTheNoteAgain() {
        // The refresh lands on the first note; the note shown is the one deleted.
        QVERIFY(showNote(w, 94));
        QVERIFY(w->QMaster->recNo() > 0);
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acDelete");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您确定要删除当前单据吗?")});
        QCOMPARE(fx->headers(94), 0);
        QCOMPARE(fx->lines(94), 0);
        QCOMPARE(fx->headers(93), 1);
        QCOMPARE(fx->lines(93), 2);
        // A locate that fails after the refresh shows the note is gone from the window's data as
        // well.
        QVERIFY(!w->QMaster->locate(QStringLiteral("fID"), 94));
        QVERIFY(!inTransaction());
    }

    // Note 93 is kept by answering Cancel. Note 95 is confirmed, but the database refuses it with
    // error code 1811.
    void deleteAnswers_data() {
        QTest::addColumn<int>("note");
        QTest::addColumn<Button>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("Cancel keeps it") << 93 << Button::Cancel << "";
        QTest::newRow("refused by the database")
            << 95 << Button::Ok << "删除失败!\n\r此单据不能删除 (错误码:1811)";
    }
    void deleteAnswers() {
        QFETCH(int, note);
        QFETCH(Button, answer);
        QFETCH(QString, error);
        QVERIFY(showNote(w, note));
        // Taken before the delete, so the check shows that no line was removed without its header.
        const int lines = fx->lines(note);
        dialogs::testing::queueAnswer(answer);
        trigger(w, "acDelete");
        QCOMPARE(dialogs::testing::lastText(),
                 error.isEmpty() ? QStringLiteral("您确定要删除当前单据吗?") : error);
        // Header and lines stay together.
        QCOMPARE(fx->headers(note), 1);
        QCOMPARE(fx->lines(note), lines);
        // The window stays on the same note, whether the answer kept it or the database refused
        // it.
        QCOMPARE(value(w, "fID").toInt(), note);
        QVERIFY(!inTransaction());
    }

    // Yes saves and closes, No drops and closes, and Cancel keeps the window. An empty customer
    // name makes the save behind Yes fail, so the window stays open.
    void closeQuestion_data() {
        QTest::addColumn<Button>("answer");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("stored");
        QTest::newRow("Yes saves") << Button::Yes << "华联超市" << true << 1;
        QTest::newRow("No drops the note") << Button::No << "华联超市" << true << 0;
        QTest::newRow("Cancel stays") << Button::Cancel << "华联超市" << false << 0;
        QTest::newRow("Yes with a failed save stays") << Button::Yes << "" << false << 0;
    }
    void closeQuestion() {
        QFETCH(Button, answer);
        QFETCH(QString, customer);
        QFETCH(bool, closed);
        QFETCH(int, stored);
        trigger(w, "acNew");
        type(w->dbedtkhmc, customer);
        addLine(w, QStringLiteral("螺丝"));
        // Clears what adding the line reported, so the first recorded text is the close question.
        dialogs::testing::clear(); // what entering the line said
        dialogs::testing::queueAnswer(answer);
        trigger(w, "acExit");
        // Only the first text is compared, because the row with the failed save records its
        // failure messages after the question.
        QCOMPARE(dialogs::testing::texts().first(), QStringLiteral("是否保存当前的修改？"));
        // Runs the pending deleteLater calls, so the fixture's QPointer is already null if the
        // window closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(fx->w.isNull(), closed);
        // Each note here has exactly one line, so stored counts both its header and its line.
        QCOMPARE(fx->headers(102), stored);
        QCOMPARE(fx->lines(102), stored);
        if (!closed) QVERIFY(w->QMaster->isEditing());
        QVERIFY(!inTransaction());
    }

    // With nothing being edited, acExit closes and deletes the window without asking anything.
    void closingWithoutChangesAsksNothing() {
        trigger(w, "acExit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(fx->w.isNull());
        QVERIFY(dialogs::testing::shown().isEmpty());
    }
};

QTEST_MAIN(tst_BillBase)
#include "tst_BillBase.moc"
