// The receipt window and its framework: new receipts and their numbers, the required
// customer, audit, the transaction of a save or delete, the search dialog inside the
// main window, and the printed receipt.
#include "clock/Clock.h"
#include "common/ProgramFixture.h"
#include "data/Globals.h"
#include "db/Transaction.h"
#include "documents/NoteTest.h"
#include "documents/ReceiptForm.h"
#include "documents/ReceiptSearchDialog.h"
#include "forms/ChildWindow.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerPicker.h"
#include "report/PreviewWindow.h"
#include "ui/DateBox.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

using dialogs::Button;

namespace {

// Object names of the window's actions. enabledActions reports them in this order, so the expected
// strings in enabling_data follow it.
const char* const kActions[] = {"acNew",     "acModify", "acDelete", "acFirst", "acPrior", "acNext", "acLast",
                                "acConfirm", "acSave",   "acCancel", "acPrint", "acFind",  "acExit"};

// Returns the enabled actions' names joined by blanks, so a test compares the whole state as one
// string, e.g. "acDelete acSave acCancel acPrint acExit" while editing.
QString enabledActions(const QWidget* w) {
    QStringList on;
    for (const char* name : kActions)
        if (w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) on << QString::fromLatin1(name);
    return on.join(QLatin1Char(' '));
}

// Reads a field from the window's master data set, not from any widget.
QVariant value(TfrmPaymentCustomer* w, const char* field) {
    return w->QMaster->fieldByName(QString::fromLatin1(field))->value();
}

// Writes a field of the master data set directly, without typing into a box.
void setValue(TfrmPaymentCustomer* w, const char* field, const QVariant& v) {
    w->QMaster->fieldByName(QString::fromLatin1(field))->setValue(v);
}

// Chooses an entry of a plain combo box as the operator does.
void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. It is
    // emitted by hand so the window's handler for the choice runs.
    Q_EMIT box->activated(i);
}

// A date typed into a box and left.
void enterDate(QDateEdit* box, const QDate& date) {
    box->setDate(date);
    // setDate does not emit editingFinished, so it is emitted by hand to run what the dialog does
    // when a date box is left.
    Q_EMIT box->editingFinished();
}

// The internal ids of the loaded receipts, in the list's order.
QList<int> ids(db::DataSet* ds) {
    QList<int> all;
    // Walks the records by row index rather than moving the current record.
    for (int r = 0; r < ds->recordCount(); ++r)
        all << ds->valueAt(r, QStringLiteral("fID")).toInt();
    return all;
}

// Extracts the PDF's text with an external extractor in layout mode, writing to standard output
// ("-"). If the tool fails or runs past 30 s, the result is empty, the tests' contains checks
// fail, and the text shown explains why.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test gets a new program fixture with the receipt data loaded, a fixed clock and recorded
// dialogs. cleanup deletes the window and the fixture again.
class tst_ReceiptForm : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer turns null once the window is destroyed, e.g. after acExit, so cleanup's delete
    // then does nothing.
    QPointer<TfrmPaymentCustomer> w;

    // The program's client connection, which the window writes on. Tests check that no transaction
    // stays open on it.
    db::Connection& client() { return *dmClient->adocnClient; }
    int count(const QString& sql, const db::Params& params = {}) { return fx->count(sql, params); }
    // Reads one column of a receipt from the table rather than from the window, so it shows what
    // was written. column is pasted into the SQL, so only fixed column names are passed.
    QVariant stored(int fid, const char* column) {
        return fx->db().scalar(
            QStringLiteral("select %1 from tPayCustomer where fID = :f").arg(QLatin1String(column)),
            {{"f", fid}});
    }
    // Sets the global frmPaymentCustomer as well as w; later tests compare the two.
    TfrmPaymentCustomer* open() {
        frmPaymentCustomer = new TfrmPaymentCustomer;
        w = frmPaymentCustomer;
        w->show();
        return w;
    }
    // Makes the receipt with that fID current. Returns false when the loaded list does not contain
    // it.
    bool showReceipt(int fid) { return w->QMaster->locate(QStringLiteral("fID"), fid); }

private Q_SLOTS:
    // For the whole run, dialogs are recorded instead of shown, and answered from the queue that
    // queueAnswer fills.
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        // The fixed time drives every date check: new receipts are dated 2024-03-15, audits are
        // stamped 2024-03-15 00:00:00, and numbers are built from 202403.
        sysclock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        fx = std::make_unique<ProgramFixture>();
        // Loads receipts 10 to 14 and a receipt counter in row 16 of tbilltype standing at 3,
        // which is why the first new number ends in 0004.
        loadFixture(client(), QStringLiteral("documents_receipts"));
        // Becomes the maker of new receipts, and in audit the auditor.
        CurrentOperatorName = QStringLiteral("张会计");
        // Each test starts with no recorded texts and no queued answers.
        dialogs::testing::clear();
    }
    void cleanup() {
        // The window is deleted before the fixture whose data it shows. The clock is then reset so
        // no later test inherits the fixed time.
        delete w;
        fx.reset();
        sysclock::setFixedNow(QDateTime());
    }

    // Each row gives the step taken on the opened window and the receipt shown (0 for none). It
    // also gives the enabled actions in kActions order and whether the audit fields show. Receipt
    // 11 is not audited; receipt 12 is.
    void enabling_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("receipt");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("audited");
        QTest::newRow("not audited")
            << "browse" << 11
            << "acNew acModify acDelete acFirst acPrior acNext acLast acConfirm acPrint acFind acExit"
            << false;
        QTest::newRow("audited") << "browse" << 12
                                 << "acNew acFirst acPrior acNext acLast acPrint acFind acExit" << true;
        QTest::newRow("editing") << "edit" << 11 << "acDelete acSave acCancel acPrint acExit" << false;
        QTest::newRow("new") << "new" << 11 << "acDelete acSave acCancel acPrint acExit" << false;
        QTest::newRow("no receipt") << "empty" << 0 << "acNew acDelete acPrint acFind acExit" << false;
    }
    void enabling() {
        QFETCH(QString, step);
        QFETCH(int, receipt);
        QFETCH(QString, enabled);
        QFETCH(bool, audited);
        if (step == QLatin1String("empty")) {
            // The fixture's trigger that refuses deletes has to go before the table can be
            // emptied.
            fx->db().execute(QStringLiteral("drop trigger refuse_receipt_delete"));
            fx->db().execute(QStringLiteral("delete from tPayCustomer"));
        }
        open();
        if (receipt) QVERIFY(showReceipt(receipt));
        if (step == QLatin1String("edit")) trigger(w, "acModify");
        if (step == QLatin1String("new")) trigger(w, "acNew");
        QCOMPARE(enabledActions(w), enabled);
        // isVisibleTo checks visibility relative to the window, whether or not the window itself
        // is on screen.
        for (QWidget* auditData :
             {static_cast<QWidget*>(w->lblSubmit), static_cast<QWidget*>(w->lblSubmitDate),
              static_cast<QWidget*>(w->wwPKSubmitDate), static_cast<QWidget*>(w->lblSubmitUser),
              static_cast<QWidget*>(w->wwDBEdtSubmitUser)})
            QCOMPARE(auditData->isVisibleTo(w), audited);
        // The audit fields show the stored auditor of receipt 12.
        if (audited) QCOMPARE(w->wwDBEdtSubmitUser->text(), QStringLiteral("李经理"));
        // Maker, amount and date are editable only while editing or adding. The audit date and the
        // customer name never are.
        const bool editing = step == QLatin1String("edit") || step == QLatin1String("new");
        QCOMPARE(w->wwDBEdtMaker->isReadOnly(), !editing);
        QCOMPARE(w->dbedtSum->isReadOnly(), !editing);
        QCOMPARE(w->wwPKDate->isReadOnly(), !editing);
        QVERIFY(w->wwPKSubmitDate->isReadOnly());
        QVERIFY(w->dbedtCustomerName->isReadOnly());
        // Edit and audit do nothing without a receipt, whatever calls them.
        if (step == QLatin1String("empty")) {
            // The execute methods are called directly, bypassing the disabled actions, so the
            // methods themselves must check that a receipt is there.
            w->acModifyExecute();
            w->acConfirmExecute();
            QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
            QVERIFY(dialogs::testing::shown().isEmpty());
        }
    }

    void newReceiptGetsDefaultsAndItsNumberAtTheFirstSave() {
        open();
        trigger(w, "acNew");
        // 15 is the id after the fixture's 14. The number stays null until the first save draws
        // it.
        QCOMPARE(value(w, "fID").toInt(), 15);
        QCOMPARE(value(w, "fPayType").toString(), QStringLiteral("0"));
        QCOMPARE(w->wwDBComboPayType->currentText(), QStringLiteral("收款单"));
        QCOMPARE(value(w, "fUseRemain").toInt(), 0);
        QCOMPARE(value(w, "fMaker").toString(), QStringLiteral("张会计"));
        QCOMPARE(w->QMaster->fieldByName(QStringLiteral("fDate"))->asDate(), QDate(2024, 3, 15));
        QVERIFY(value(w, "fNO").isNull());

        // Picks by the customer code column; the name box follows the chosen customer.
        pick(w->wwDBLookupCombo1, QStringLiteral("fCode"), QStringLiteral("KH02"));
        QCOMPARE(value(w, "fCustomerID").toInt(), 2);
        QCOMPARE(w->dbedtCustomerName->text(), QStringLiteral("大润发"));
        setValue(w, "fSum", 640);
        trigger(w, "acSave");
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        // Row 16's count goes from 3 to 4 and the date is March 2024, which gives prefix, 202403
        // and 0004.
        QCOMPARE(value(w, "fNO").toString(), QStringLiteral("SK2024030004"));
        QCOMPARE(stored(15, "fNO").toString(), QStringLiteral("SK2024030004"));
        QCOMPARE(stored(15, "fCustomerID").toInt(), 2);
        QCOMPARE(stored(15, "fSum").toDouble(), 640.0);
        QVERIFY(!client().inTransaction());
        // The boxes show what is stored: the chosen customer, the amount with its decimals.
        QCOMPARE(w->wwDBLookupCombo1->currentText(), QStringLiteral("KH02"));
        QCOMPARE(w->dbedtCustomerName->text(), QStringLiteral("大润发"));
        QCOMPARE(w->dbedtSum->text(), QStringLiteral("640.00"));

        // Saved again after an edit, it keeps its id and number.
        trigger(w, "acModify");
        setValue(w, "fSum", 650);
        trigger(w, "acSave");
        QCOMPARE(stored(15, "fNO").toString(), QStringLiteral("SK2024030004"));
        QCOMPARE(stored(15, "fSum").toDouble(), 650.0);
        // Still one row with fID 15: the second save updated the row rather than inserting
        // another.
        QCOMPARE(count(QStringLiteral("select count(*) from tPayCustomer where fID = 15")), 1);

        // A cancelled new receipt leaves its id used.
        trigger(w, "acNew");
        // Answers the confirmation the cancel asks for.
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acCancel");
        trigger(w, "acNew");
        // 17, not 16: the cancelled receipt used 16 when acNew drew it. Ids are drawn at acNew and
        // not given back.
        QCOMPARE(value(w, "fID").toInt(), 17);
        // count returns the selected value here. The counter stays at 4, so numbers are drawn only
        // on save.
        QCOMPARE(count(QStringLiteral("select foutnumber from tbilltype where fID = 16")), 4);
        QVERIFY(dialogs::testing::texts() == QStringList{QStringLiteral("您确定要取消修改吗?")});
    }

    // After a save the customer box shows the stored customer, however it was chosen.
    void savedReceiptShowsItsCustomer_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("picked") << false;
        QTest::newRow("typed") << true;
    }
    void savedReceiptShowsItsCustomer() {
        QFETCH(bool, typed);
        open();
        // Keyboard events reach the focus widget only in an active window, so the window is
        // activated and awaited first.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(showReceipt(11));
        trigger(w, "acNew");
        grid::LookupCombo* box = w->wwDBLookupCombo1;
        if (typed) {
            box->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), QStringLiteral("KH02"));
            // If typing dropped the list down, Return must go to the list to choose the entry;
            // otherwise it goes to the line edit.
            QTest::keyClick(box->view()->isVisible() ? static_cast<QWidget*>(box->view()) : box->lineEdit(),
                            Qt::Key_Return);
            QCoreApplication::processEvents();
        } else {
            pick(box, QStringLiteral("fCode"), QStringLiteral("KH02"));
        }
        QCOMPARE(value(w, "fCustomerID").toInt(), 2);
        w->dbedtSum->setFocus();
        // The amount is typed into the box, as an operator would, rather than set on the field.
        // After the save the box shows it as "300.00".
        QTest::keyClicks(w->dbedtSum, QStringLiteral("300"));
        trigger(w, "acSave");
        QCoreApplication::processEvents();
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QCOMPARE(box->currentText(), QStringLiteral("KH02"));
        QCOMPARE(w->dbedtCustomerName->text(), QStringLiteral("大润发"));
        QCOMPARE(w->dbedtSum->text(), QStringLiteral("300.00"));
    }

    // Each row names a box by object name, the text typed into it, the column it fills and the
    // value expected in the table.
    void saveTakesWhatIsStillBeingTyped_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("amount") << "dbedtSum"
                                << "-100.5"
                                << "fSum" << QVariant(-100.5);
        QTest::newRow("document number") << "dbedtPaySource"
                                         << "ZP001"
                                         << "fPaySource" << QVariant("ZP001");
        QTest::newRow("remarks") << "dbreRemarks"
                                 << "Sept. 9"
                                 << "fRemarks" << QVariant("Sept. 9");
    }

    // The focus stays in the box: the tool button that saves takes none.
    void saveTakesWhatIsStillBeingTyped() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        open();
        QApplication::setActiveWindow(w);
        trigger(w, "acNew");
        pick(w->wwDBLookupCombo1, QStringLiteral("fCode"), QStringLiteral("KH02"));
        auto* control = w->findChild<QWidget*>(box);
        QVERIFY(control);
        control->setFocus();
        // The focus is still in the box when acSave runs, so the save itself has to take the typed
        // text.
        QTest::keyClicks(control, typed);
        trigger(w, "acSave");
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        // 15 is the new receipt's id.
        const QVariant got = stored(15, qPrintable(column));
        // Amounts are compared as numbers, text columns as strings.
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(got.toDouble(), expected.toDouble());
        else
            QCOMPARE(got.toString(), expected.toString());
    }

    // "12abc" is refused as a number: a message names it, the receipt stays in Insert, and no row
    // 15 is written.
    void refusedTypingIsNotSaved() {
        open();
        QApplication::setActiveWindow(w);
        trigger(w, "acNew");
        pick(w->wwDBLookupCombo1, QStringLiteral("fCode"), QStringLiteral("KH02"));
        w->dbedtSum->setFocus();
        QTest::keyClicks(w->dbedtSum, QStringLiteral("12abc"));
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("'12abc' 不是有效的数值")});
        QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
        QCOMPARE(count(QStringLiteral("select count(*) from tPayCustomer where fID = 15")), 0);
    }

    // Saving without a customer is refused with a message before anything is written.
    void customerIsRequired() {
        open();
        trigger(w, "acNew");
        setValue(w, "fSum", 100);
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("请指定客户！")});
        QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
        QCOMPARE(count(QStringLiteral("select count(*) from tPayCustomer where fID = 15")), 0);
        // Refused before a number was drawn or a transaction begun.
        QCOMPARE(count(QStringLiteral("select foutnumber from tbilltype where fID = 16")), 3);
        QVERIFY(!client().inTransaction());
    }

    void audit_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(Button::Ok);
        QTest::newRow("cancel") << int(Button::Cancel);
    }
    void audit() {
        QFETCH(int, answer);
        // Cancel must leave the receipt exactly as it was.
        const bool ok = Button(answer) == Button::Ok;
        // The audit stores the current operator's name as the auditor, so the name is set before
        // the window opens.
        CurrentOperatorName = QStringLiteral("李经理");
        open();
        QVERIFY(showReceipt(11));
        dialogs::testing::queueAnswer(Button(answer));
        trigger(w, "acConfirm");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("你确定要审核当前单据吗?")});
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        // OK stores flag 1, the auditor and the fixed day at midnight. Cancel stores none of them.
        QCOMPARE(stored(11, "fSubmitFlag").toInt(), ok ? 1 : 0);
        QCOMPARE(stored(11, "fSubmitUser").toString(), ok ? QStringLiteral("李经理") : QString());
        QCOMPARE(stored(11, "fSubmitDate").toString(),
                 ok ? QStringLiteral("2024-03-15 00:00:00") : QString());
        // The audit leaves the receipt number unchanged.
        QCOMPARE(stored(11, "fNO").toString(), QStringLiteral("SK2024030001"));
        QCOMPARE(w->lblSubmit->isVisibleTo(w), ok);
        // Audited is final: nothing edits, deletes or audits it again.
        for (const char* action : {"acModify", "acDelete", "acConfirm"})
            QCOMPARE(w->findChild<QAction*>(QString::fromLatin1(action))->isEnabled(), !ok);
        QVERIFY(!client().inTransaction());
    }

    // Two ways an audit fails: the receipt has lost its customer, or a database trigger aborts any
    // update that sets the audit flag, with its own message. Each message follows the same failure
    // prefix.
    void failedAuditStaysInEditing_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        QTest::newRow("no customer") << "update tPayCustomer set fCustomerID = null where fID = 11"
                                     << "操作失败！\r\n请指定客户！";
        QTest::newRow("refused by the database")
            << "CREATE TRIGGER refuse_audit BEFORE UPDATE ON tPayCustomer WHEN NEW.fSubmitFlag <> 0"
               " BEGIN SELECT RAISE(ABORT, '本月已结帐'); END"
            << "操作失败！\r\n本月已结帐";
    }
    void failedAuditStaysInEditing() {
        QFETCH(QString, setup);
        QFETCH(QString, text);
        // Changes the data, or adds the trigger, before the window loads the receipt.
        fx->db().execute(setup);
        open();
        QVERIFY(showReceipt(11));
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acConfirm");
        QVERIFY2(dialogs::testing::lastText().startsWith(text), qPrintable(dialogs::testing::lastText()));
        QVERIFY(!client().inTransaction());
        // After the failure the window stays in Edit with the flag set in memory. The stored flag
        // is still 0, and no override cursor is left.
        QCOMPARE(w->QMaster->state(), db::DataSetState::Edit);
        QCOMPARE(value(w, "fSubmitFlag").toInt(), 1);
        QCOMPARE(stored(11, "fSubmitFlag").toInt(), 0);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // A write refused by the database rolls back the transaction it began and keeps the receipt.
    void refusedWrites_data() {
        // The database refuses receipt 14 both ways: a negative amount on save, and any delete
        // through its trigger. Each message carries the database's text followed by an error code.
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("text");
        QTest::newRow("save") << false << "存盘失败!\n\r收款金额不能为负 (错误码:";
        QTest::newRow("delete") << true << "删除失败!\n\r此收款单不能删除 (错误码:";
    }
    void refusedWrites() {
        QFETCH(bool, remove);
        QFETCH(QString, text);
        open();
        QVERIFY(showReceipt(14));
        if (remove) {
            dialogs::testing::queueAnswer(Button::Ok);
            trigger(w, "acDelete");
        } else {
            trigger(w, "acModify");
            setValue(w, "fSum", -5);
            trigger(w, "acSave");
        }
        QVERIFY2(dialogs::testing::lastText().startsWith(text), qPrintable(dialogs::testing::lastText()));
        QVERIFY(!client().inTransaction());
        // A refused save keeps the edit open; a refused delete goes back to browsing the same
        // receipt.
        QCOMPARE(w->QMaster->state(), remove ? db::DataSetState::Browse : db::DataSetState::Edit);
        QCOMPARE(value(w, "fID").toInt(), 14);
        // The stored amount is unchanged either way.
        QCOMPARE(stored(14, "fSum").toDouble(), 1500.0);
    }

    // A save or audit whose commit fails (another connection reading holds the file) is
    // rolled back and told; the window shows the receipt as stored.
    void failedCommit_data() {
        QTest::addColumn<bool>("audit");
        QTest::addColumn<QString>("text");
        QTest::newRow("save") << false << "存盘失败!\n\r";
        QTest::newRow("audit") << true << "操作失败！\r\n";
    }
    void failedCommit() {
        QFETCH(bool, audit);
        QFETCH(QString, text);
        open();
        QVERIFY(showReceipt(11));
        // With no busy wait, the commit fails at once instead of waiting for the reader.
        client().setBusyTimeout(0);
        // A statement stepped to its first row keeps reading the table until it is finalized,
        // which makes the commit fail.
        sqlite3_stmt* reader = DM->ADOCon->prepare(QStringLiteral("select fID from tPayCustomer"));
        QCOMPARE(sqlite3_step(reader), SQLITE_ROW);
        if (audit) {
            dialogs::testing::queueAnswer(Button::Ok);
            trigger(w, "acConfirm");
        } else {
            trigger(w, "acModify");
            setValue(w, "fSum", 99);
            trigger(w, "acSave");
        }
        // The statement is finalized only after the action, so the read is held through the whole
        // save or audit.
        sqlite3_finalize(reader);
        const QString shown = dialogs::testing::lastText();
        // The message must carry detail after the prefix.
        QVERIFY2(shown.startsWith(text) && shown.size() > text.size(), qPrintable(shown));
        QVERIFY(!client().inTransaction());
        // The window returns to Browse and shows the stored values, amount 1500 and flag 0, not
        // the 99 or the audit it tried.
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QCOMPARE(value(w, "fID").toInt(), 11);
        QCOMPARE(value(w, "fSum").toDouble(), 1500.0);
        QCOMPARE(value(w, "fSubmitFlag").toInt(), 0);
        QCOMPARE(stored(11, "fSum").toDouble(), 1500.0);
        QCOMPARE(stored(11, "fSubmitFlag").toInt(), 0);
    }

    // A save or delete inside a transaction that another window holds open joins it and
    // leaves committing or rolling it back to that window.
    void writesJoinAnotherWindowsTransaction_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("save") << false;
        QTest::newRow("delete") << true;
    }
    void writesJoinAnotherWindowsTransaction() {
        QFETCH(bool, remove);
        open();
        QVERIFY(showReceipt(11));
        // Opens a transaction on the client connection before the window writes.
        db::Transaction anotherWindows(client());
        if (remove) {
            dialogs::testing::queueAnswer(Button::Ok);
            trigger(w, "acDelete");
        } else {
            trigger(w, "acModify");
            setValue(w, "fSum", 99);
            trigger(w, "acSave");
        }
        // Only the delete asks for confirmation, and neither write shows a failure.
        QVERIFY(dialogs::testing::texts().size() == (remove ? 1 : 0));
        // The window left the transaction open. Rolling it back undoes the write, so the stored
        // amount is 1500 again.
        QVERIFY(client().inTransaction());
        anotherWindows.rollback();
        QCOMPARE(stored(11, "fSum").toDouble(), 1500.0);
    }

    void deleteAsksAndRereadsTheList_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("left");
        // OK removes receipt 11 and the list is read again from the table. Cancel keeps all five.
        QTest::newRow("OK") << int(Button::Ok) << QList<int>{10, 12, 13, 14};
        QTest::newRow("cancel") << int(Button::Cancel) << QList<int>{10, 11, 12, 13, 14};
    }
    void deleteAsksAndRereadsTheList() {
        QFETCH(int, answer);
        QFETCH(QList<int>, left);
        open();
        QVERIFY(showReceipt(11));
        dialogs::testing::queueAnswer(Button(answer));
        trigger(w, "acDelete");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您确定要删除当前单据吗?")});
        QCOMPARE(ids(w->QMaster), left);
        // The table and the list read again agree on the count.
        QCOMPARE(count(QStringLiteral("select count(*) from tPayCustomer")), left.size());
        QVERIFY(!client().inTransaction());
    }

    void discountNoteClearsThePaidAmount() {
        open();
        QVERIFY(showReceipt(11));
        trigger(w, "acModify");
        setValue(w, "fPaySum", 50);
        // Choosing the discount kind sets fPayType to "1" and clears the paid amount of 50.
        // Choosing the receipt kind again does not bring the 50 back.
        choose(w->wwDBComboPayType, QStringLiteral("折扣单"));
        QCOMPARE(value(w, "fPayType").toString(), QStringLiteral("1"));
        QCOMPARE(value(w, "fPaySum").toDouble(), 0.0);
        choose(w->wwDBComboPayType, QStringLiteral("收款单"));
        QCOMPARE(value(w, "fPayType").toString(), QStringLiteral("0"));
        QCOMPARE(value(w, "fPaySum").toDouble(), 0.0);
    }

    void customerAndSalesmanChangeOnlyWhileEditing() {
        open();
        QVERIFY(showReceipt(11));
        QCOMPARE(w->wwDBLookupCombo1->currentText(), QStringLiteral("KH01"));
        QCOMPARE(w->dbedtCustomerName->text(), QStringLiteral("华联超市"));
        // In Browse the pick changes neither the field nor the box, and a double click opens no
        // picker.
        pick(w->wwDBLookupCombo1, QStringLiteral("fCode"), QStringLiteral("KH03"));
        QCOMPARE(value(w, "fCustomerID").toInt(), 1);
        QCOMPARE(w->wwDBLookupCombo1->currentText(), QStringLiteral("KH01"));
        w->wwDBLookupCombo1DblClick();
        QVERIFY(!frmCustomerFilter);

        trigger(w, "acModify");
        // While editing, the pick sets the customer and the name box follows.
        pick(w->wwDBLookupCombo1, QStringLiteral("fCode"), QStringLiteral("KH03"));
        QCOMPARE(value(w, "fCustomerID").toInt(), 3);
        QCOMPARE(w->dbedtCustomerName->text(), QStringLiteral("新华书店"));
        // Typing drops the list down; Enter takes the customer typed, a code of none keeps the customer.
        grid::LookupCombo* box = w->wwDBLookupCombo1;
        // KH02 is chosen with Return from the dropped list. KH99 matches no customer, so that list
        // is closed without a choice and KH02 stays.
        for (const char* typed : {"KH02", "KH99"}) {
            box->lineEdit()->setText(QString::fromLatin1(typed));
            // setText does not emit textEdited, which marks typing, so it is emitted by hand to
            // drop the list down.
            Q_EMIT box->lineEdit()->textEdited(box->lineEdit()->text());
            QVERIFY(box->view()->isVisible());
            if (QLatin1String(typed) == QLatin1String("KH02"))
                QTest::keyClick(box->view(), Qt::Key_Return);
            else
                box->hidePopup();
            QCoreApplication::processEvents();
        }
        QCOMPARE(value(w, "fCustomerID").toInt(), 2);
        QCOMPARE(box->currentText(), QStringLiteral("KH02"));
        QCOMPARE(w->dbedtCustomerName->text(), QStringLiteral("大润发"));
        // Picking a salesman by name fills both the name field and the code field.
        pick(w->dblk_ywy, QStringLiteral("fName"), QStringLiteral("赵六"));
        QCOMPARE(value(w, "Fseller").toString(), QStringLiteral("赵六"));
        QCOMPARE(value(w, "Fsellercode").toString(), QStringLiteral("Y02"));
    }

    void customerPicker_data() {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void customerPicker() {
        QFETCH(bool, chosen);
        open();
        QVERIFY(showReceipt(11));
        trigger(w, "acModify");
        // The double click below does not return until the picker closes, so this runs queued
        // inside the picker's event loop. When chosen, it filters by name and confirms. Then any
        // picker still open is cancelled, which is all the cancelled case does.
        QTimer::singleShot(0, qApp, [chosen] {
            QPointer<TfrmCustomerFilter> p = frmCustomerFilter;
            QVERIFY(p && p->isVisible());
            if (chosen) {
                p->edtName->setText(QStringLiteral("大润发"));
                p->btFilter->click();
                p->btOk->click();
            }
            if (p && p->isVisible()) p->btCancel->click();
        });
        QTest::mouseDClick(w->wwDBLookupCombo1->lineEdit(), Qt::LeftButton);
        // A cancelled picker leaves customer 1 and its name.
        QCOMPARE(value(w, "fCustomerID").toInt(), chosen ? 2 : 1);
        QCOMPARE(w->dbedtCustomerName->text(),
                 chosen ? QStringLiteral("大润发") : QStringLiteral("华联超市"));
    }

    // Each row fills search boxes, keyed by object name, and lists the receipt ids expected. A
    // number matches exactly unless it holds %, so SK202403 finds nothing. Date and amount ranges
    // include both ends. A begin date alone covers that single day, because the end date takes the
    // begin date's value, as searchRanges shows.
    void search_data() {
        QTest::addColumn<QVariantMap>("entries"); // box name -> text or date
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("all boxes empty") << QVariantMap{} << QList<int>{10, 11, 12, 13, 14};
        QTest::newRow("number, exactly") << QVariantMap{{"edtNO", "SK2024030003"}} << QList<int>{13};
        QTest::newRow("number with a pattern")
            << QVariantMap{{"edtNO", "SK2024030003%"}} << QList<int>{13, 14};
        QTest::newRow("number of no receipt") << QVariantMap{{"edtNO", "SK202403"}} << QList<int>{};
        QTest::newRow("customer") << QVariantMap{{"lkcbCustomerCode", "KH01"}} << QList<int>{11, 13};
        QTest::newRow("code of no customer") << QVariantMap{{"lkcbCustomerCode", "KH99"}} << QList<int>{};
        QTest::newRow("kind") << QVariantMap{{"wwDBPayCustomer", "预收款单"}} << QList<int>{12};
        QTest::newRow("made, both days included")
            << QVariantMap{{"edtDateBegin", QDate(2024, 3, 5)}, {"edtDateEnd", QDate(2024, 3, 10)}}
            << QList<int>{12, 13, 14};
        QTest::newRow("audited on one day")
            << QVariantMap{{"edtSubmitDateBegin", QDate(2024, 3, 12)}} << QList<int>{13};
        QTest::newRow("maker and auditor")
            << QVariantMap{{"edtMaker", "张会计"}, {"edtSubmitUser", "李经理"}} << QList<int>{13};
        QTest::newRow("amount, both ends included")
            << QVariantMap{{"payBegin", "800.5"}, {"payEnd", "1500"}} << QList<int>{11, 13, 14};
    }
    void search() {
        QFETCH(QVariantMap, entries);
        QFETCH(QList<int>, found);
        open();
        trigger(w, "acFind");
        TfrmLookupPaymentCustomer* d = frmLookupPaymentCustomer;
        QVERIFY(d && d->isVisible());
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            QWidget* box = d->findChild<QWidget*>(it.key());
            // Each box is filled by its kind. The lookup box is tried before the plain combo box,
            // so it gets edit text rather than a list index.
            if (auto* date = qobject_cast<QDateEdit*>(box))
                enterDate(date, it.value().toDate());
            else if (auto* lookup = qobject_cast<grid::LookupCombo*>(box))
                lookup->setEditText(it.value().toString());
            else if (auto* combo = qobject_cast<QComboBox*>(box))
                combo->setCurrentIndex(combo->findText(it.value().toString()));
            else
                qobject_cast<QLineEdit*>(box)->setText(it.value().toString());
        }
        // OK runs the search, shows no message and hides the dialog.
        d->bitbtnOk->click();
        QVERIFY(dialogs::testing::shown().isEmpty());
        QList<int> all = ids(w->QMaster);
        // Sorted, because the test checks only which receipts were found, not their order.
        std::sort(all.begin(), all.end());
        QCOMPARE(all, found);
        QVERIFY(!d->isVisible());
        // The window moves among the receipts found.
        QCOMPARE(w->acLast->isEnabled(), !found.isEmpty());
    }

    void searchRanges() {
        open();
        trigger(w, "acFind");
        TfrmLookupPaymentCustomer* d = frmLookupPaymentCustomer;
        // A begin date copies into the end date. An end before the begin is refused with a
        // message, and the end goes back to the begin.
        enterDate(d->edtDateBegin, QDate(2024, 3, 10));
        QCOMPARE(d->edtDateEnd->date(), QDate(2024, 3, 10));
        enterDate(d->edtDateEnd, QDate(2024, 3, 1));
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("不能小于起始日期！")});
        QCOMPARE(d->edtDateEnd->date(), QDate(2024, 3, 10));

        dialogs::testing::clear();
        // The amount end copies the begin too, but a lower end is refused only when OK is clicked.
        // The dialog stays open and the list is unchanged.
        d->payBegin->setText(QStringLiteral("2000"));
        QCOMPARE(d->payEnd->text(), QStringLiteral("2000"));
        d->payEnd->setText(QStringLiteral("100"));
        d->bitbtnOk->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("不能小于起始金额")});
        QVERIFY(d->isVisible());
        QCOMPARE(ids(w->QMaster), (QList<int>{10, 11, 12, 13, 14}));

        // Clear empties every box and asks nothing: the only message recorded is the amount one.
        d->bitbtnClear->click();
        for (QLineEdit* box : {d->edtNO, d->edtMaker, d->edtSubmitUser, d->payBegin, d->payEnd})
            QVERIFY(box->text().isEmpty());
        for (QDateEdit* box : {d->edtDateBegin, d->edtDateEnd, d->edtSubmitDateBegin, d->edtSubmitDateEnd})
            QVERIFY(box->text().trimmed().isEmpty());
        QVERIFY(d->wwDBPayCustomer->currentText().isEmpty());
        QCOMPARE(dialogs::testing::shown().size(), 1);
    }

    // A receipt being edited is saved or given up before a search replaces the list.
    void searchAsksAboutAnEdit() {
        open();
        trigger(w, "acFind");
        QVERIFY(showReceipt(11));
        trigger(w, "acModify");
        setValue(w, "fSum", 1600);
        // Cancel at the save prompt stops the search and keeps the edit.
        dialogs::testing::queueAnswer(Button::Cancel);
        frmLookupPaymentCustomer->bitbtnOk->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
        QCOMPARE(w->QMaster->state(), db::DataSetState::Edit);
        // Yes saves the edit; the search with empty boxes then loads all five receipts.
        dialogs::testing::queueAnswer(Button::Yes);
        frmLookupPaymentCustomer->bitbtnOk->click();
        QCOMPARE(stored(11, "fSum").toDouble(), 1600.0);
        QCOMPARE(w->QMaster->recordCount(), 5);
    }

    // The receipt window stands in front of the main window: the search comes up
    // in front of it, and the receipt window with the found receipts after "确定".
    void searchAndItsResultComeToTheFront() {
        // Uses the real main window. The search dialog lives in its child area, so the main window
        // becomes active with it, and the receipt window comes back after OK. QTRY waits because
        // activation arrives through events.
        Tfrmmain& main = fx->mainWindow();
        ProgramFixture::showLoggedIn(main);
        main.runMenuItem(*menuItemByCaption(QStringLiteral("收款单")));
        w = frmPaymentCustomer;
        QVERIFY(w);
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(w));
        trigger(w, "acFind");
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&main));
        frmLookupPaymentCustomer->bitbtnOk->click();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(w));
    }

    void searchIsAChildWindowOfTheMainWindow() {
        Tfrmmain& main = fx->mainWindow();
        ProgramFixture::showLoggedIn(main);
        // Running the menu entry a second time reuses the same receipt window.
        main.runMenuItem(*menuItemByCaption(QStringLiteral("收款单")));
        w = frmPaymentCustomer;
        QVERIFY(w && w->isVisible() && w->isWindow());
        main.runMenuItem(*menuItemByCaption(QStringLiteral("收款单")));
        QCOMPARE(frmPaymentCustomer, w.data());

        trigger(w, "acFind");
        QPointer<TfrmLookupPaymentCustomer> d = frmLookupPaymentCustomer;
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->window(), static_cast<QWidget*>(&main));
        // The dialog sits in a frame inside the main window's child area, not in a window of its
        // own.
        QWidget* frame = windowFrame(d);
        QVERIFY(frame != d && main.ChildArea->subWindowList().contains(frame));
        d->edtNO->setText(QStringLiteral("SK2024030001"));
        // Enter moves on inside the child window as in any other.
        QApplication::setActiveWindow(&main);
        // Focus needs an active window. Return then moves focus to the customer code box.
        d->edtNO->setFocus();
        QCOMPARE(QApplication::focusWidget(), d->edtNO);
        QTest::keyClick(d->edtNO, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->lkcbCustomerCode));

        // Cancel only minimizes the frame. The dialog and its typed number survive for the next
        // acFind, and the list is untouched.
        d->bitbtnClose->click(); // "取消"
        QVERIFY(frame->isMinimized());
        QCOMPARE(ids(w->QMaster), (QList<int>{10, 11, 12, 13, 14}));
        trigger(w, "acFind");
        QCOMPARE(frmLookupPaymentCustomer, d.data());
        QVERIFY(!frame->isMinimized() && d->isVisible());
        QCOMPARE(d->edtNO->text(), QStringLiteral("SK2024030001"));
        // OK also minimizes the frame, after loading only receipt 11.
        d->bitbtnOk->click();
        QVERIFY(frame->isMinimized());
        QCOMPARE(ids(w->QMaster), QList<int>{11});

        // Closing the receipt window frees its search dialog with it.
        trigger(w, "acExit");
        // The window is destroyed later through events, so QTRY waits for the pointer to turn
        // null. The dialog, both globals and the child frames go with it.
        QTRY_VERIFY(!w);
        QVERIFY(!d && !frmLookupPaymentCustomer && !frmPaymentCustomer);
        QVERIFY(main.ChildArea->subWindowList().isEmpty());
    }

    // Each row gives the receipt printed, its kind as the printout names it, texts that must
    // appear, and another receipt's number that must not, which shows only the current receipt is
    // printed.
    void printout_data() {
        QTest::addColumn<int>("receipt");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("other"); // another receipt's number
        QTest::newRow("收款单") << 11 << "收款单"
                                << QStringList{"SK2024030001", "KH01",    "华联超市",   "电汇",
                                               "DH-778",       "1500.00", "2024-03-01", "张会计"}
                                << "SK2024030002";
        QTest::newRow("折扣单") << 12 << "折扣单" << QStringList{"SK2024030002", "KH02",       "大润发",
                                                                 "200.00",       "2024-03-05", "李经理"}
                                << "SK2024030001";
    }
    void printout() {
        QFETCH(int, receipt);
        QFETCH(QString, kind);
        QFETCH(QStringList, shown);
        QFETCH(QString, other);
        open();
        QVERIFY(showReceipt(receipt));
        const QString pdf = fx->dir.filePath(QStringLiteral("receipt.pdf"));
        // acPrint returns only after the preview closes, so this runs queued inside the preview's
        // event loop. It answers the file dialog with the PDF path, exports, and closes the
        // preview.
        QTimer::singleShot(0, qApp, [pdf] {
            auto* preview = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
            QVERIFY(preview);
            dialogs::testing::queueFileName(pdf);
            preview->findChild<QAction*>(QStringLiteral("acExportPdf"))->trigger();
            preview->close();
        });
        trigger(w, "acPrint");
        // The PDF has been written by the time acPrint returns.
        const QString text = pdfText(pdf);
        // The patterns allow blanks between the title's characters and around the labels, so
        // spacing in the extracted layout does not matter.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("收\\s*款\\s*单\\s+单号："))),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("收款类型：\\s+") + kind)),
                 qPrintable(text));
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + QLatin1Char('\n') + text));
        QVERIFY2(!text.contains(other), qPrintable(text));
    }
};

// A full widget application, since the tests show windows and dialogs.
QTEST_MAIN(tst_ReceiptForm)
#include "tst_ReceiptForm.moc"
