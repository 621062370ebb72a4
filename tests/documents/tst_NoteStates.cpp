// The states of a note: audit, void, sign back, lock and the delete guard on the
// delivery-note window's current note, batch processing of ticked notes, and the
// sign-back by scanning.
#include "app/MenuTable.h"
#include "documents/NoteBatchWindow.h"
#include "documents/NoteOptions.h"
#include "documents/NotePrinting.h"
#include "documents/NoteStates.h"
#include "documents/NoteTest.h"
#include "documents/ReadOnlyNoteView.h"
#include "documents/SignBackScanWindow.h"
#include "grid/DBGrid.h"

#include <QAccessible>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using dialogs::Button;

// Drives the delivery-note window of a fresh NoteFixture through its state actions, the batch
// window it opens and the scanning window reached from the menu, and checks each outcome against
// the rows stored in tsellout and tselloutsub. init builds a new fixture and opens the window
// before every test function, and cleanup drops it and resets the globals DeletePrintedOn and
// PriceRightFlag that some tests set. Message boxes are answered from a queue filled with
// dialogs::testing::queueAnswer before the action that asks, and the texts and icons shown are
// read back afterwards. Each data-driven test pairs a _data slot with the slot of the same name.
class tst_NoteStates : public QObject {
    Q_OBJECT
    std::unique_ptr<NoteFixture> fx;
    // The note window under test; init replaces it, and tests that need it reopened under changed
    // options delete it and assign the fixture's new window.
    TfrmCustomerOut* w = nullptr;

    // Reads one column of a note straight from the database by its fID, so a check sees what was
    // saved rather than what the window's data set holds; column is pasted into the SQL unquoted,
    // so it must be a plain column name.
    QVariant stored(int fid, const char* column) {
        return fx->program->db().scalar(
            QStringLiteral("select %1 from tsellout where fID = :f").arg(QString::fromLatin1(column)),
            {{"f", fid}});
    }
    // Runs setup SQL without parameters; data sets already open do not see the change until
    // requeried, which is why the tests call requery or reopen the window after it.
    void run(const QString& sql) { fx->program->db().execute(sql); }

    // The batch window over the notes of April, owned by the note window.
    TfrmPLCL* batch() {
        // Opens the batch window through the note window's action and takes it from the global
        // frmPLCL, which holds the open batch window.
        trigger(w, "acplcl");
        TfrmPLCL* b = frmPLCL;
        // The two dates bound the query, so only the notes of that range are listed: 201, 202,
        // 204, 206 and 208 in the fixture data.
        b->dt1->setDate(QDate(2024, 4, 1));
        b->dt2->setDate(QDate(2024, 4, 30));
        // BitBtn3 runs the query; until it is pressed the list's data set is not open, as
        // batchBeforeAQueryOrWithoutNotes shows.
        b->BitBtn3->click();
        return b;
    }
    static void tick(TfrmPLCL* b, int fid) {
        // A note that is not in the list fails the calling test; QVERIFY in a helper returns only
        // from the helper, so the caller keeps running after the failure.
        QVERIFY(b->QNotes->locate(QStringLiteral("fID"), fid));
        // Edit, set and post as one record change, which writes the tick of the listed row.
        b->QNotes->edit();
        b->QNotes->fieldByName(QStringLiteral("FCHECK1"))->setValue(true);
        b->QNotes->post();
    }
    static QList<int> listed(db::DataSet* ds) {
        // Collects the fID of each row in list order, so a comparison with a list also checks the
        // order.
        QList<int> ids;
        for (int r = 0; r < ds->recordCount(); ++r)
            ids << ds->valueAt(r, QStringLiteral("fID")).toInt();
        return ids;
    }
    static void choose(TfrmPLCL* b, const QString& action) {
        // Every radio button whose text equals the action is checked; a text that matches no
        // button changes nothing and the preset choice stays.
        for (QRadioButton* r : b->Actions)
            if (r->text() == action) r->setChecked(true);
    }

private Q_SLOTS:
    // Enabled once before the first test; every later test relies on it to queue answers and read
    // back the shown texts.
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        // A new fixture for each test function; batchWritesWhatTheNoteByNoteWalkWrites relies on a
        // fresh one holding the same starting rows.
        fx = std::make_unique<NoteFixture>(QStringList{QStringLiteral("documents_notelist")});
        w = fx->open();
    }
    void cleanup() {
        // The globals outlive the fixture, so a test that set them would otherwise change the next
        // test's window.
        fx.reset();
        DeletePrintedOn = false;
        PriceRightFlag.clear();
    }

    // --- The note window's actions ------------------------------------------------------

    void auditSetsFlagDateAndOperator() {
        // Note 93 starts unaudited, so the audit action is enabled on it.
        QVERIFY(showNote(w, 93));
        QVERIFY(w->acConfirm->isEnabled());
        // The answer is queued before the trigger, since the question is asked inside the action.
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acConfirm");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("你确定要审核当前单据吗?")});
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Warning);
        // Audit writes three columns together: flag 1, the date as stored text at midnight, and
        // the operator's name.
        QCOMPARE(stored(93, "fSubmitFlag").toInt(), 1);
        QCOMPARE(stored(93, "fSubmitDate").toString(), QStringLiteral("2024-03-15 00:00:00"));
        QCOMPARE(stored(93, "fSubmitUser").toString(), QStringLiteral("张会计"));
        // Browse again means the audit was posted, not left as a pending edit, and no override
        // cursor is left behind.
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QVERIFY(!QApplication::overrideCursor());
        // An audited note shows "弃审" on a disabled action, and its label.
        QCOMPARE(w->acConfirm->text(), QStringLiteral("弃审"));
        QVERIFY(!w->acConfirm->isEnabled());
        QVERIFY(!w->lblSubmit->isHidden());
    }

    // Each row is an action answered Cancel on a note where it is enabled: 93 is unaudited, 99
    // audited but not voided.
    void cancelledQuestionsChangeNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("fid");
        QTest::newRow("audit") << "acConfirm" << 93;
        QTest::newRow("void") << "acCounteract" << 99;
        QTest::newRow("sign back") << "acqd" << 99;
    }
    void cancelledQuestionsChangeNothing() {
        QFETCH(QString, action);
        QFETCH(int, fid);
        QVERIFY(showNote(w, fid));
        // State text read before the action, compared with the stored value after it.
        const QString before = w->QMaster->fieldByName(QStringLiteral("Fstate"))->asString();
        QAction* a = w->findChild<QAction*>(action);
        QVERIFY(a->isEnabled());
        dialogs::testing::queueAnswer(Button::Cancel);
        a->trigger();
        // Only the question is shown; nothing follows the cancel.
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QCOMPARE(stored(fid, "Fstate").toString(), before);
        // 99 was audited before the test, so its flag must still be 1; 93 must still be 0.
        QCOMPARE(stored(fid, "fSubmitFlag").toInt(), fid == 99 ? 1 : 0);
        QCOMPARE(stored(fid, "fCancelFlag").toInt(), 0);
    }

    void failedPostsSayOperationFailedAndKeepTheEdit_data() {
        // Both rows act on note 94: the first empties its customer name, the second adds a trigger
        // that aborts any update of fSubmitFlag.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("texts");
        // The window's own check speaks through the failure box; a database refusal has
        // its own box first, and the failure box repeats the engine's words.
        QTest::newRow("no customer name") << "update tsellout set fkhmc = null where fID = 94"
                                          << QStringList{QStringLiteral("你确定要审核当前单据吗?"),
                                                         QStringLiteral("操作失败！\r\n请指定客户！")};
        // The trigger fires on the audit's own write of fSubmitFlag; note that the save box text
        // breaks its line with \n\r while the failure box uses \r\n.
        QTest::newRow("database refusal")
            << "create trigger refuse_audit before update of fSubmitFlag on tsellout"
               " begin select raise(abort, '此单据不能审核'); end"
            << QStringList{QStringLiteral("你确定要审核当前单据吗?"),
                           QStringLiteral("存盘失败!\n\r此单据不能审核 (错误码:1811)"),
                           QStringLiteral("操作失败！\r\n此单据不能审核 (错误码:1811)")};
    }
    void failedPostsSayOperationFailedAndKeepTheEdit() {
        QFETCH(QString, setup);
        QFETCH(QStringList, texts);
        // Setup runs before requery, so the window reads the emptied name, and the trigger is in
        // place before the audit posts.
        run(setup);
        w->QMaster->requery();
        QVERIFY(showNote(w, 94));
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acConfirm");
        QCOMPARE(dialogs::testing::texts(), texts);
        // The last box, the failure box, carries the error icon in both rows.
        QCOMPARE(dialogs::testing::shown().last().icon, dialogs::Icon::Error);
        // The failed post leaves the record in Edit with flag 1 in the window while the table
        // still holds 0.
        QCOMPARE(w->QMaster->state(), db::DataSetState::Edit);
        QCOMPARE(value(w, "fSubmitFlag").toInt(), 1);
        QCOMPARE(stored(94, "fSubmitFlag").toInt(), 0);
        // The failure path leaves no transaction open on the connection.
        QVERIFY(!dmClient->adocnClient->inTransaction());
        QVERIFY(!QApplication::overrideCursor());
    }

    void voidMarksTheNoteAndStaysOnIt() {
        // Note 99 is audited but not voided, so void is enabled and labelled with its icon text.
        QVERIFY(showNote(w, 99));
        QVERIFY(w->acCounteract->isEnabled());
        QCOMPARE(w->acCounteract->iconText(), QStringLiteral("作废"));
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acCounteract");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("你确定要作废当前单据吗?")});
        QCOMPARE(stored(99, "fCancelFlag").toInt(), 1);
        QCOMPARE(stored(99, "fCancelDate").toString(), QStringLiteral("2024-03-15 00:00:00"));
        QCOMPARE(stored(99, "fCancelUser").toString(), QStringLiteral("张会计"));
        // Together the two checks pin an empty, non-null string in fCancelNO.
        QCOMPARE(stored(99, "fCancelNO"), QVariant(QString()));
        QVERIFY(!stored(99, "fCancelNO").isNull());
        // fBeCancel and the state text are written along with the void flag.
        QCOMPARE(stored(99, "fBeCancel").toInt(), 1);
        QCOMPARE(stored(99, "Fstate").toString(), QStringLiteral("已作废"));
        // The window stays on the voided note rather than moving to another.
        QCOMPARE(value(w, "fID").toInt(), 99);
        QVERIFY(!w->acCounteract->isEnabled());
        QVERIFY(!w->lblCancel->isHidden());
        QVERIFY(w->lblCancelInfo->isHidden()); // no note voided it: no words with an empty number
    }

    void signBack_data() {
        // Every row acts on note 94 and ends with state 已签回; only an exact 已签回 is refused with a
        // message naming the note's number, every other state is asked first.
        QTest::addColumn<int>("fid");
        QTest::addColumn<QString>("state"); // before; "-" for none
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("after");
        const QString question = QStringLiteral("你确定要签回当前单据吗?");
        QTest::newRow("signed back") << 94 << QStringLiteral("已签回")
                                     << QStringList{QStringLiteral("单据号:[XS2024030002]已签回")}
                                     << QStringLiteral("已签回");
        QTest::newRow("printed") << 94 << QStringLiteral("已打印") << QStringList{question}
                                 << QStringLiteral("已签回");
        QTest::newRow("voided") << 94 << QStringLiteral("已作废") << QStringList{question}
                                << QStringLiteral("已签回");
        QTest::newRow("no state") << 94 << QStringLiteral("-") << QStringList{question}
                                  << QStringLiteral("已签回");
        // Only the exact text counts as signed back.
        QTest::newRow("signed back with a blank")
            << 94 << QStringLiteral("已签回 ") << QStringList{question} << QStringLiteral("已签回");
    }
    void signBack() {
        QFETCH(int, fid);
        QFETCH(QString, state);
        QFETCH(QStringList, texts);
        QFETCH(QString, after);
        // A "-" row stores null rather than the text, covering a note with no state.
        fx->program->db().execute(
            QStringLiteral("update tsellout set Fstate = :s where fID = :f"),
            {{"s", state == QLatin1String("-") ? QVariant() : QVariant(state)}, {"f", fid}});
        w->QMaster->requery();
        QVERIFY(showNote(w, fid));
        // Queued for every row; the already signed-back row shows only its message, never the
        // question.
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acqd");
        QCOMPARE(dialogs::testing::texts(), texts);
        QCOMPARE(stored(fid, "Fstate").toString(), after);
        QCOMPARE(value(w, "fID").toInt(), fid);
        // Signing back here leaves the scanning columns for a later scan.
        QCOMPARE(stored(fid, "fpostingflag").toInt(), 0);
        QVERIFY(stored(fid, "fpostinguser").isNull());
    }

    void signBackWithoutANoteStartsNone() {
        // Reopens the master on a query no row satisfies, so the window has no current note while
        // the sign-back action stays enabled.
        w->QMaster->close();
        w->QMaster->setSql(QStringLiteral("select * from tsellout where fID < 0"));
        w->QMaster->open();
        const int notes = fx->count(QStringLiteral("select count(*) from tsellout"));
        QVERIFY(w->acqd->isEnabled());
        trigger(w, "acqd");
        // One error box and no question; the master stays in Browse and no row is added or
        // removed.
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout")), notes);
    }

    // The lock buttons, shown to an operator with the price right.
    void lockAndUnlock() {
        // The buttons are checked on a window opened after the right is set.
        delete w;
        PriceRightFlag = QStringLiteral("A");
        w = fx->open();
        QVERIFY(w->Button1->isVisible() && w->Button3->isVisible());
        QCOMPARE(w->Button1->text(), QStringLiteral("加密"));
        QCOMPARE(w->Button3->text(), QStringLiteral("解密"));
        QVERIFY(showNote(w, 95));
        // Lock writes flock 1 and the text into fzt1, which the window's bound label shows at
        // once.
        w->Button1->click();
        QCOMPARE(stored(95, "flock").toInt(), 1);
        QCOMPARE(stored(95, "fzt1").toString(), QStringLiteral("加密"));
        QCOMPARE(w->dbtxtzt1->text(), QStringLiteral("加密"));
        // The operator with the right still sees the locked note's prices.
        QVERIFY(w->wwDGDetail->isColumnVisible(w->wwDGDetail->columnOf(QStringLiteral("fUnitPrice"))));
        // Unlock clears flock and leaves fzt1 as an empty string, not null.
        w->Button3->click();
        QCOMPARE(stored(95, "flock").toInt(), 0);
        QVERIFY(!stored(95, "fzt1").isNull());
        QCOMPARE(stored(95, "fzt1").toString(), QString());
        // Each button reports success in its own box, with no icon.
        QCOMPARE(dialogs::testing::texts(),
                 (QStringList{QStringLiteral("加密成功"), QStringLiteral("解密成功")}));
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::None);
    }

    // With no note in the window, edit, print, lock and unlock cannot start one:
    // disabled, and their steps say there is none. No internal id is drawn.
    void noNoteStartsNoNote_data() {
        // Each row names a control, found as a QAction or else as a push button, with the message
        // its step gives when there is no note; edit gives none.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("message"); // of the step itself
        QTest::newRow("编辑") << "acModify" << QString();
        QTest::newRow("打印") << "acPrint"
                              << "没有可打印的单据!";
        QTest::newRow("加密") << "Button1"
                              << "没有可加密的单据!";
        QTest::newRow("解密") << "Button3"
                              << "没有可解密的单据!";
    }
    void noNoteStartsNoNote() {
        QFETCH(QString, control);
        QFETCH(QString, message);
        // The window is opened after every note and line is deleted, so it starts empty; the price
        // right makes the lock buttons visible.
        delete w;
        run(QStringLiteral("delete from tselloutsub"));
        run(QStringLiteral("delete from tsellout"));
        PriceRightFlag = QStringLiteral("A");
        w = fx->open();
        QVERIFY(w->QMaster->isEmpty());
        // Snapshot of every counter in tbilltype, compared after the attempt: no number may be
        // drawn for a note that is never made.
        const QString counters = fx->program->db()
                                     .scalar(QStringLiteral("select group_concat(finnumber) from tbilltype"))
                                     .toString();
        // Button1 and Button3 are not actions, so they fall to the button branch.
        if (auto* action = w->findChild<QAction*>(control)) {
            QVERIFY(!action->isEnabled());
            action->trigger();
        } else {
            auto* button = w->findChild<QPushButton*>(control);
            QVERIFY(button && button->isVisible() && !button->isEnabled());
            button->click();
        }
        // The disabled control adds no message, as the single expected text shows, so print and
        // lock are called directly to check what the step says with no note; PrintNote must also
        // return false.
        if (control == QLatin1String("acPrint"))
            QVERIFY(!PrintNote(*w->QMaster, *w->QDetail, w));
        else if (control != QLatin1String("acModify"))
            notestate::setLocked(*w->QMaster, control == QLatin1String("Button1"), w);
        // Edit has no message, so it expects none at all.
        QCOMPARE(dialogs::testing::texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(w->QMaster->isEmpty());
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QVERIFY(!w->acSave->isEnabled());
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout")), 0);
        QCOMPARE(fx->program->db()
                     .scalar(QStringLiteral("select group_concat(finnumber) from tbilltype"))
                     .toString(),
                 counters);

        // A new note has something to act on; cancelled, the window has none again.
        trigger(w, "acNew");
        QVERIFY(w->Button1->isEnabled());
        QVERIFY(w->acPrint->isEnabled());
        // Cancelling asks first, so its answer is queued before the trigger.
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acCancel");
        QVERIFY(w->QMaster->isEmpty());
        QVERIFY(!w->Button1->isEnabled() && !w->acPrint->isEnabled() && !w->acModify->isEnabled());
    }

    // Locking a note still being entered saves it first: it is stored as fID 102 with its drawn
    // number, then locked, and the window returns to Browse.
    void lockOfANoteBeingEnteredSavesIt() {
        trigger(w, "acNew");
        setValue(w, "fkhmc", QStringLiteral("某客户"));
        w->Button1->click();
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QCOMPARE(stored(102, "flock").toInt(), 1);
        QCOMPARE(stored(102, "fNO").toString(), QStringLiteral("XS2024030006"));
    }

    // Moving between notes hides the line prices of locked notes from an operator
    // without the price right, and shows them again on unlocked ones.
    void linePricesWhileMovingBetweenNotes_data() {
        // A blank right counts as no right, like an empty one.
        QTest::addColumn<QString>("priceRight");
        QTest::addColumn<bool>("lockedShown");
        QTest::newRow("no right") << "" << false;
        QTest::newRow("blank right") << "  " << false;
        QTest::newRow("right") << "A" << true;
    }
    void linePricesWhileMovingBetweenNotes() {
        QFETCH(QString, priceRight);
        QFETCH(bool, lockedShown);
        // Notes 93 and 95 are locked; 94 stays unlocked.
        run(QStringLiteral("update tsellout set flock = 1, fzt1 = '加密' where fID in (93, 95)"));
        PriceRightFlag = priceRight;
        w->QMaster->requery();
        // Returns 1 or 0 when the price and amount columns agree and -1 when they differ, so one
        // column left behind fails the compare.
        auto shown = [this] {
            const bool price =
                w->wwDGDetail->isColumnVisible(w->wwDGDetail->columnOf(QStringLiteral("fUnitPrice")));
            const bool money =
                w->wwDGDetail->isColumnVisible(w->wwDGDetail->columnOf(QStringLiteral("fMoney")));
            return price == money ? int(price) : -1;
        };
        // The walk covers unlocked to locked (94 to 93, 94 to 95) and locked to unlocked (93 to
        // 94); 94 always shows its prices.
        for (int fid : {94, 93, 94, 95}) {
            QVERIFY(showNote(w, fid));
            QCOMPARE(shown(), fid == 94 ? 1 : int(lockedShown));
        }
        // The other columns stay; no note at all leaves the prices as they were.
        QVERIFY(w->wwDGDetail->isColumnVisible(w->wwDGDetail->columnOf(QStringLiteral("fQty"))));
        w->QMaster->close();
        w->QMaster->setSql(QStringLiteral("select * from tsellout where fID < 0"));
        w->QMaster->open();
        // The last note shown was 95, locked, so the columns keep its setting: hidden without the
        // right, shown with it.
        QCOMPARE(shown(), int(lockedShown));
    }

    // Without the price right, a locked note's line prices and amounts are out of reach:
    // no cell in any role (as views, copies and editors read them), no cell of the
    // accessibility interface and no footer of the note window or of the read-only view
    // has them, and the view, which never writes its lines, does not even hold them or
    // their costs. Another note shows its own again.
    void lockedPricesAreNotHeld_data() {
        // Rows pair the right with note 93's lock; only locked without the right withholds.
        QTest::addColumn<QString>("priceRight");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("shown");
        QTest::newRow("locked, without the right") << "" << true << false;
        QTest::newRow("unlocked, without the right") << "" << false << true;
        QTest::newRow("locked, with the right") << "A" << true << true;
    }
    void lockedPricesAreNotHeld() {
        QFETCH(QString, priceRight);
        QFETCH(bool, locked);
        QFETCH(bool, shown);
        // Gives the lines of 93 and 94 a non-null fPrePrice, so a null in the view can only come
        // from withholding it.
        run(QStringLiteral("update tselloutsub set fPrePrice = 0.75 where fID in (93, 94)"));
        fx->program->db().execute(QStringLiteral("update tsellout set flock = :l where fID = 93"),
                                  {{"l", int(locked)}});
        PriceRightFlag = priceRight;
        w->QMaster->requery();
        // Checks one window's detail grid: held says whether price and amount cells carry data,
        // total is the fMoney footer expected when they do.
        auto check = [](TfrmCustomerOut* f, bool held, const QString& total) {
            QVERIFY(f->QDetail->recordCount() > 0);
            grid::DBGrid* g = f->wwDGDetail;
            const db::DataSetModel* model = g->model();
            QAccessibleInterface* table = QAccessible::queryAccessibleInterface(g->view());
            QVERIFY(table && table->tableInterface());
            // The cells read afresh, as the interface has them after each change of the rows
            // while a screen reader is active (offscreen none ever is).
            QAccessibleTableModelChangeEvent reset(g->view(), QAccessibleTableModelChangeEvent::ModelReset);
            table->tableInterface()->modelChange(&reset);
            for (int r = 0; r < f->QDetail->recordCount(); ++r)
                for (const QString& field : {QStringLiteral("fUnitPrice"), QStringLiteral("fMoney")}) {
                    const int c = g->columnOf(field);
                    const QModelIndex cell = model->index(r, c);
                    // Three reads of the same cell, through the model index, the display text and
                    // the raw value, must all agree with held.
                    QCOMPARE(!model->data(cell).toString().isEmpty(), held);
                    QCOMPARE(!model->displayText(r, c).isEmpty(), held);
                    QCOMPARE(!model->valueAt(r, c).isNull(), held);
                    if (!held) {
                        for (int role : {Qt::EditRole, Qt::ToolTipRole, Qt::StatusTipRole, Qt::WhatsThisRole,
                                         Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole})
                            QVERIFY(model->data(cell, role).toString().isEmpty());
                        // A withheld cell is also not editable, so no editor opens on it.
                        QVERIFY(!(model->flags(cell) & Qt::ItemIsEditable));
                    }
                    QAccessibleInterface* a = table->tableInterface()->cellAt(r, c);
                    QVERIFY(a);
                    QCOMPARE(!a->text(QAccessible::Name).isEmpty(), held);
                    if (!held) QVERIFY(a->text(QAccessible::Description).isEmpty());
                }
            // The amount footer is emptied when withheld, while the quantity footer, 6 for note
            // 93, stays either way.
            QCOMPARE(g->footerText(QStringLiteral("fMoney")), held ? total : QString());
            QCOMPARE(g->footerText(QStringLiteral("fQty")), QStringLiteral("6"));
        };
        for (int fid : {94, 93}) // reached from an unlocked note
            QVERIFY(showNote(w, fid));
        check(w, shown, QStringLiteral("5.00"));

        // The read-only view on note 93, named by its fID as text.
        TfrmQueryCustomerOut* view = TfrmQueryCustomerOut::ShowNote(w, QStringLiteral("93"));
        check(view, shown, QStringLiteral("5.00"));
        // In the view the withheld fields are null in the data set itself, not only blank in the
        // grid.
        for (const char* field : {"fUnitPrice", "fMoney", "fPrePrice"})
            QCOMPARE(view->QDetail->fieldByName(QString::fromLatin1(field))->isNull(), !shown);
        delete view;

        // Back on 94 its own values return: 1.5000 per unit and 1.50 in the amount footer.
        QVERIFY(showNote(w, 94));
        QCOMPARE(w->QDetail->fieldByName(QStringLiteral("fUnitPrice"))->displayText(),
                 QStringLiteral("1.5000"));
        QCOMPARE(
            w->wwDGDetail->model()->displayText(0, w->wwDGDetail->columnOf(QStringLiteral("fUnitPrice"))),
            QStringLiteral("1.5000"));
        QCOMPARE(w->wwDGDetail->footerText(QStringLiteral("fMoney")), QStringLiteral("1.50"));
        // And 93 again behaves as on the first visit.
        QVERIFY(showNote(w, 93));
        check(w, shown, QStringLiteral("5.00"));
    }

    // An operator without the price right may still change a locked note's lines: each
    // amount follows the quantity at its stored price, the prices stay as stored and are
    // remembered as the customer's, and the note's total adds up the stored amounts.
    void editingALockedNoteKeepsItsPrices() {
        // Note 93 locked with no price right, since cleanup leaves the right empty.
        run(QStringLiteral("update tsellout set flock = 1 where fID = 93"));
        w->QMaster->requery();
        QVERIFY(showNote(w, 93));
        trigger(w, "acModify");
        // The first line's quantity becomes 4; the last line is then removed, leaving one line.
        w->QDetail->first();
        w->QDetail->edit();
        w->QDetail->fieldByName(QStringLiteral("fQty"))->setValue(4);
        w->QDetail->post();
        w->QDetail->last();
        trigger(w, "acDelLine");
        trigger(w, "acSave");
        // The only box on save is the print question.
        QCOMPARE(dialogs::testing::texts(), QStringList{kPrintQuestion});
        const db::ResultSet lines = fx->program->db().select(
            QStringLiteral("select fQty, fUnitPrice, fMoney from tselloutsub where fID = 93 order by id"));
        QCOMPARE(lines.rows.size(), size_t(1));
        // 4 at the stored 1.5 gives 6, and with one line left the note's total is 6.0 as well.
        QCOMPARE(lines.rows.front(), (QVariantList{4, 1.5, 6}));
        QCOMPARE(stored(93, "Fcurrentmoney").toDouble(), 6.0);
        // The stored price is remembered for this customer and product in tproduct_customprice.
        QCOMPARE(fx->program->db()
                     .scalar(QStringLiteral("select funitprice from tproduct_customprice"
                                            " where fkhname = '华联超市' and fname = '螺丝'"))
                     .toDouble(),
                 1.5);
        // Still out of sight after the save.
        const db::DataSetModel* model = w->wwDGDetail->model();
        QVERIFY(model->data(model->index(0, w->wwDGDetail->columnOf(QStringLiteral("fMoney")))).isNull());
        QVERIFY(w->wwDGDetail->footerText(QStringLiteral("fMoney")).isEmpty());
    }

    // "删除" of the window: printed notes only when the company's option allows it.
    void deleteGuard_data() {
        // A state with surrounding blanks still counts as printed; only the option lets a printed
        // note be deleted, and every other state may be.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("printedDeletable");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("printed") << "已打印" << false << false;
        QTest::newRow("printed with blanks") << " 已打印 " << false << false;
        QTest::newRow("printed, option on") << "已打印" << true << true;
        QTest::newRow("signed back") << "已签回" << false << true;
        QTest::newRow("voided") << "已作废" << false << true;
        QTest::newRow("no state") << "" << false << true;
    }
    void deleteGuard() {
        QFETCH(QString, state);
        QFETCH(bool, printedDeletable);
        QFETCH(bool, allowed);
        // The option is read when the window opens.
        delete w;
        // The option lives in ftag5 of tCompanyInfo and appears in DeletePrintedOn once the window
        // opens.
        fx->program->db().execute(QStringLiteral("update tCompanyInfo set ftag5 = :on"),
                                  {{"on", printedDeletable}});
        fx->program->db().execute(QStringLiteral("update tsellout set Fstate = :s where fID = 94"),
                                  {{"s", state}});
        w = fx->open();
        QCOMPARE(DeletePrintedOn, printedDeletable);
        QVERIFY(showNote(w, 94));
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acDelete");
        QCOMPARE(dialogs::testing::texts(),
                 QStringList{allowed ? QStringLiteral("您确定要删除当前单据吗?")
                                     : QStringLiteral("已打印单据，不能进行删除!")});
        // The question carries a warning icon, the refusal none.
        QCOMPARE(dialogs::testing::shown().first().icon,
                 allowed ? dialogs::Icon::Warning : dialogs::Icon::None);
        // An allowed delete removes the header and its line; a refused one keeps both.
        QCOMPARE(fx->headers(94), allowed ? 0 : 1);
        QCOMPARE(fx->lines(94), allowed ? 0 : 1);
    }

    // --- Batch processing -----------------------------------------------------------------

    void batchListsNotesWithNumberNameAndHandNumber() {
        // 201 and 206 are ticked beforehand, to show the query clears them.
        run(QStringLiteral("update tsellout set FCHECK1 = 1 where fID in (201, 206)"));
        TfrmPLCL* b = batch();
        QCOMPARE(b->windowTitle(), QStringLiteral("批量处理"));
        QCOMPARE(b->parentWidget(), w);
        QCOMPARE(listed(b->QNotes), (QList<int>{201, 202, 204, 206, 208}));
        // The query clears the ticks of the notes it lists.
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout where FCHECK1 = 1")), 0);
        // The state column footer counts the listed rows: 5.
        QCOMPARE(b->DBGrid1->footerText(QStringLiteral("Fstate")), QStringLiteral("5"));
        // The third action is preselected before any choice.
        QVERIFY(b->Actions[2]->isChecked());
        QCOMPARE(b->Actions[2]->text(), QStringLiteral("已签回"));

        // The number with surrounding blanks, the hand number and the customer text together match
        // only 206.
        b->edtNO->setText(QStringLiteral(" 0400 "));
        b->edtHandNO->setText(QStringLiteral("0006"));
        b->dblkCustomer->setEditText(QStringLiteral("华联"));
        b->BitBtn3->click();
        QCOMPARE(listed(b->QNotes), (QList<int>{206}));
        // With 联 as the customer text nothing is listed.
        b->dblkCustomer->setEditText(QStringLiteral("联"));
        b->BitBtn3->click();
        QVERIFY(b->QNotes->isEmpty());
    }

    void batchTicksAllAndNone() {
        TfrmPLCL* b = batch();
        // BitBtn1 ticks all five listed notes in the table, BitBtn2 clears them.
        b->BitBtn1->click();
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout where FCHECK1 = 1")), 5);
        b->BitBtn2->click();
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout where FCHECK1 = 1")), 0);
    }

    void batchStates_data() {
        // Each radio action writes its own text as the state; only 已作废 sets fCancelFlag.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("cancelFlag");
        QTest::newRow("未打印") << "未打印" << 0;
        QTest::newRow("已打印") << "已打印" << 0;
        QTest::newRow("已签回") << "已签回" << 0;
        QTest::newRow("已作废") << "已作废" << 1;
    }
    void batchStates() {
        QFETCH(QString, action);
        QFETCH(int, cancelFlag);
        // 206 is voided and 201 audited; the batch looks at neither.
        run(QStringLiteral("update tsellout set fCancelFlag = 1, Fstate = '已作废' where fID = 206"));
        TfrmPLCL* b = batch();
        tick(b, 201);
        tick(b, 206);
        choose(b, action);
        b->bitbtnOk->click();
        // No confirmation or message is shown.
        QVERIFY(dialogs::testing::shown().isEmpty());
        for (int fid : {201, 206}) {
            QCOMPARE(stored(fid, "Fstate").toString(), action);
            QCOMPARE(stored(fid, "fCancelFlag").toInt(), cancelFlag);
            // The batch writes no void date, even for 已作废.
            QVERIFY(stored(fid, "fCancelDate").isNull());
        }
        // Unticked notes keep their states.
        QCOMPARE(stored(202, "Fstate").toString(), QStringLiteral("已签回"));
        QCOMPARE(stored(204, "Fstate").toString(), QStringLiteral("未打印"));
        // The note window shows its notes again, at the last one; the batch window is gone.
        QCOMPARE(w->QMaster->recNo(), w->QMaster->recordCount() - 1);
        QVERIFY(showNote(w, 206));
        QCOMPARE(value(w, "Fstate").toString(), action);
        // Delivers deferred deletes, so the closed batch window is destroyed and frmPLCL reads
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmPLCL);
    }

    void batchDeletesTickedNotesWithTheirLines() {
        // Deletes the ticked notes' headers and lines; 206 and 208 stay, and note 203's line is
        // untouched.
        TfrmPLCL* b = batch();
        for (int fid : {201, 202, 204})
            tick(b, fid);
        choose(b, QStringLiteral("批量删除"));
        b->bitbtnOk->click();
        QVERIFY(dialogs::testing::shown().isEmpty());
        for (int fid : {201, 202, 204}) {
            QCOMPARE(fx->headers(fid), 0);
            QCOMPARE(fx->lines(fid), 0);
        }
        QCOMPARE(fx->headers(206), 1);
        QCOMPARE(fx->headers(208), 1);
        QCOMPARE(fx->lines(203), 1);
    }

    void batchDeleteKeepsEveryNoteWhenOneIsRefused() {
        // The trigger refuses only 202, the second of the ticked notes.
        run(QStringLiteral("create trigger refuse_note_delete before delete on tsellout when old.fID = 202"
                           " begin select raise(abort, '此单据不能删除'); end"));
        TfrmPLCL* b = batch();
        for (int fid : {201, 202, 204})
            tick(b, fid);
        choose(b, QStringLiteral("批量删除"));
        b->bitbtnOk->click();
        // The engine's message is shown alone.
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("此单据不能删除")});
        // The batch is one transaction: the notes before the refused one are kept too.
        QCOMPARE(fx->headers(201), 1);
        QCOMPARE(fx->lines(201), 2);
        QCOMPARE(fx->headers(202), 1);
        QCOMPARE(fx->lines(202), 1);
        QCOMPARE(fx->headers(204), 1);
        QVERIFY(!dmClient->adocnClient->inTransaction());
        // The batch window stays open, still listing all five notes.
        QVERIFY(frmPLCL && frmPLCL->isVisible());
        QCOMPARE(b->QNotes->recordCount(), 5);
    }

    // "全选", "全不选" and each action leave the same rows as walking the list note by
    // note through the data set (move, edit, post), as the window once did.
    void batchWritesWhatTheNoteByNoteWalkWrites_data() {
        QTest::addColumn<QString>("button");
        // One row per button or action text, the text serving as both row name and choice.
        for (const char* b : {"全选", "全不选", "未打印", "已打印", "已签回", "已作废", "批量删除"})
            QTest::newRow(b) << QString::fromUtf8(b);
    }
    void batchWritesWhatTheNoteByNoteWalkWrites() {
        QFETCH(QString, button);
        // Snapshot of every row of both tables in id order; it shadows the member of the same
        // name.
        auto stored = [this] {
            QList<QVariantList> rows;
            for (const char* table : {"tsellout", "tselloutsub"})
                for (const QVariantList& r :
                     fx->program->db()
                         .select(QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)))
                         .rows)
                    rows << r;
            return rows;
        };
        // 206 is voided; 201, 204 and 206 are ticked, 202 and 208 not.
        auto listTicked = [this] {
            run(QStringLiteral("update tsellout set fCancelFlag = 1, Fstate = '已作废' where fID = 206"));
            TfrmPLCL* b = batch();
            for (int fid : {201, 204, 206})
                tick(b, fid);
            return b;
        };
        // Ticking buttons touch every row; the other actions touch only ticked ones.
        const bool ticking = button == QStringLiteral("全选") || button == QStringLiteral("全不选");
        TfrmPLCL* b = listTicked();
        db::DataSet* n = b->QNotes;
        // row advances only when the current row stays; after deleteRecord the next note moves
        // into the same row, so row is kept.
        for (int row = 0; row < n->recordCount();) {
            n->moveTo(row);
            if (ticking) {
                n->edit();
                n->fieldByName(QStringLiteral("FCHECK1"))->setValue(button == QStringLiteral("全选"));
                n->post();
                ++row;
            } else if (!n->fieldByName(QStringLiteral("FCHECK1"))->asBoolean()) {
                ++row;
            } else if (button == QStringLiteral("批量删除")) {
                // Lines go by SQL before the header record, so both are gone as the batch delete
                // leaves them.
                run(QStringLiteral("delete from tselloutsub where fid = %1")
                        .arg(n->fieldByName(QStringLiteral("fID"))->asInteger()));
                n->deleteRecord();
            } else {
                n->edit();
                n->fieldByName(QStringLiteral("fCancelFlag"))->setValue(button == QStringLiteral("已作废"));
                n->fieldByName(QStringLiteral("Fstate"))->setValue(button);
                n->post();
                ++row;
            }
        }
        // The walk's result is what the real buttons must produce.
        const QList<QVariantList> expected = stored();

        // A fresh fixture with the same starting rows, then the same ticks and the real button.
        cleanup();
        init();
        b = listTicked();
        if (ticking) {
            (button == QStringLiteral("全选") ? b->BitBtn1 : b->BitBtn2)->click();
            // The list shows what is stored.
            for (int row = 0; row < b->QNotes->recordCount(); ++row)
                QCOMPARE(b->QNotes->valueAt(row, QStringLiteral("FCHECK1")).toBool(),
                         button == QStringLiteral("全选"));
        } else {
            choose(b, button);
            b->bitbtnOk->click();
        }
        // Neither path shows any message.
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(stored(), expected);
    }

    void batchBeforeAQueryOrWithoutNotes() {
        // Without the query, both tick-all and OK report that the data set is not open.
        trigger(w, "acplcl");
        TfrmPLCL* b = frmPLCL;
        b->BitBtn1->click();
        b->bitbtnOk->click();
        QCOMPARE(dialogs::testing::texts(),
                 (QStringList{QStringLiteral("数据集没有打开"), QStringLiteral("数据集没有打开")}));
        dialogs::testing::clear();
        b->BitBtn3->click(); // today: no notes
        b->bitbtnOk->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("对不起,无相应数据!")});
    }

    // A second trigger returns the open window instead of opening another; closing through
    // bitbtnClose destroys it on the next deferred delete, and the action then opens a new one.
    void batchWindowIsOneAtATime() {
        trigger(w, "acplcl");
        TfrmPLCL* b = frmPLCL;
        QVERIFY(b && b->isVisible());
        trigger(w, "acplcl");
        QCOMPARE(frmPLCL, b);
        b->bitbtnClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmPLCL);
        trigger(w, "acplcl");
        QVERIFY(frmPLCL != nullptr);
    }

    // --- Scanning -------------------------------------------------------------------------

    // A voided note is never signed back by scanning: by its flag or by its state.
    void scanningLeavesVoidedNotes_data() {
        // Three ways a note counts as voided: state and flag, flag only (scanned with a leading
        // blank), state only.
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<int>("fid");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("state");
        QTest::newRow("voided") << QString() << 203 << "XS2024040003"
                                << "已作废";
        QTest::newRow("void flag only")
            << "update tsellout set fCancelFlag = 1 where fID = 201" << 201 << " XS2024040001"
            << "已打印";
        QTest::newRow("voided state only")
            << "update tsellout set Fstate = '已作废', fCancelFlag = 0 where fID = 204" << 204
            << "XS2024040004"
            << "已作废";
    }
    void scanningLeavesVoidedNotes() {
        QFETCH(QString, setUp);
        QFETCH(int, fid);
        QFETCH(QString, number);
        QFETCH(QString, state);
        if (!setUp.isEmpty()) run(setUp);
        // Created through its menu entry without a parent; the QPointer becomes null if the window
        // is destroyed.
        QPointer<Tfrm_hdsm> s =
            qobject_cast<Tfrm_hdsm*>(menuItemByCaption(QStringLiteral("回单扫描"))->window.create(nullptr));
        s->show();
        s->Memo1->setText(number);
        // Return in Memo1 submits the number typed into it.
        QTest::keyClick(s->Memo1, Qt::Key_Return);
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("单据已作废")});
        // The input is cleared even when the scan is refused.
        QVERIFY(s->Memo1->text().isEmpty());
        QCOMPARE(stored(fid, "Fstate").toString(), state);
        QCOMPARE(stored(fid, "fpostingflag").toInt(), 0);
        QVERIFY(stored(fid, "fpostinguser").isNull());
        // No note at all is marked as signed back by scanning.
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout where fpostingflag = 1")), 0);
        delete s;
    }

    void scanning() {
        const MenuItemDef* item = menuItemByCaption(QStringLiteral("回单扫描"));
        QVERIFY(item && item->window);
        QPointer<Tfrm_hdsm> s = qobject_cast<Tfrm_hdsm*>(item->window.create(nullptr));
        QVERIFY(s && frm_hdsm == s);
        s->show();
        QCOMPARE(s->windowTitle(), QStringLiteral("回单扫描"));
        // The picker's date is what a scan stores as fpostingdate, so it is changed before
        // scanning.
        QCOMPARE(s->DateTimePicker1->date(), QDate(2024, 3, 15));
        s->DateTimePicker1->setDate(QDate(2024, 4, 20));
        // Operator name with blanks; the stored fpostinguser has them trimmed.
        CurrentOperatorName = QStringLiteral(" 张会计 ");

        // Every scan must clear the input, accepted or not.
        auto scan = [&](const QString& number) {
            s->Memo1->setText(number);
            QTest::keyClick(s->Memo1, Qt::Key_Return);
            QVERIFY(s->Memo1->text().isEmpty());
        };
        // Blanks around the number are ignored.
        scan(QStringLiteral("  XS2024040001 "));
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(stored(201, "Fstate").toString(), QStringLiteral("已签回"));
        QCOMPARE(stored(201, "fpostinguser").toString(), QStringLiteral("张会计"));
        QCOMPARE(stored(201, "fpostingdate").toString(), QStringLiteral("2024-04-20 00:00:00"));
        QCOMPARE(stored(201, "fpostingflag").toInt(), 1);
        // Qlist shows the notes signed back in this window so far.
        QCOMPARE(listed(s->Qlist), QList<int>{201});

        // A second scan, and a number no note has, change nothing.
        scan(QStringLiteral("XS2024040001"));
        scan(QStringLiteral("XS0000"));
        QCOMPARE(dialogs::testing::texts(),
                 (QStringList{QStringLiteral("单号不对或已签回!"), QStringLiteral("单号不对或已签回!")}));
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tsellout where fpostingflag = 1")), 1);

        // A number two notes share signs back both; a note signed back in the note
        // window is still scanned.
        run(QStringLiteral("update tsellout set fNO = 'XS2024040006', Fstate = '已签回' where fID = 208"));
        scan(QStringLiteral("XS2024040006"));
        QCOMPARE(stored(206, "fpostingflag").toInt(), 1);
        QCOMPARE(stored(208, "fpostingflag").toInt(), 1);
        QCOMPARE(listed(s->Qlist), (QList<int>{201, 206, 208}));
        // The number footer counts the three listed notes.
        QCOMPARE(s->DBGridEh1->footerText(QStringLiteral("fNO")), QStringLiteral("3"));

        // Closing only hides the window.
        s->close();
        // The QPointer is still set: close only hid the window, and deleting it clears frm_hdsm.
        QVERIFY(s && !s->isVisible());
        delete s;
        QVERIFY(!frm_hdsm);
    }
};

// Generates main, which creates the application and runs each private slot of the class as a test;
// the moc include supplies the meta-object of a QObject class defined in this .cpp.
QTEST_MAIN(tst_NoteStates)
#include "tst_NoteStates.moc"
