// The delivery-note window: opening, options, new-note defaults, the hand number and
// the choice of customer and salesman.
#include "app/MenuTable.h"
#include "documents/NoteOptions.h"
#include "documents/NoteTest.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerEditor.h"
#include "masterdata/CustomerPicker.h"
#include "masterdata/MasterdataTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using dialogs::Button;

namespace {

// Reads fNO from every loaded row and sorts them, so the comparison does not depend on the order
// in which the master loads.
QStringList loadedNumbers(db::DataSet* ds) {
    QStringList all;
    for (int r = 0; r < ds->recordCount(); ++r)
        all << ds->valueAt(r, QStringLiteral("fNO")).toString();
    all.sort();
    return all;
}

} // namespace

// Each test builds its own fixture in init, without the refusal fixture, and opens the window
// itself, so it can change the company settings first.
class tst_NoteForm : public QObject {
    Q_OBJECT
    std::unique_ptr<NoteFixture> fx;

    // The statement has no where clause, so the assignments apply to every company row. Rows pass
    // them as ready-made SQL.
    void company(const QString& assignments) {
        fx->program->db().execute(QStringLiteral("update tCompanyInfo set ") + assignments);
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() { fx = std::make_unique<NoteFixture>(); }
    void cleanup() {
        fx.reset();
        // SelectedRecordId is a global, reset here so that a value left by one test does not reach
        // the next.
        SelectedRecordId = 0;
    }

    // The window is created by the menu item's factory. That factory must also set the global
    // frmCustomerOut, and the pointer is handed to the fixture so that the fixture deletes the
    // window.
    void opensTheNotesOfTheLast30Days() {
        // Opened through the menu item's slot, as the main window does.
        const MenuItemDef* item = menuItemByCaption(QStringLiteral("送货单"));
        QVERIFY(item && item->window);
        fx->w = qobject_cast<TfrmCustomerOut*>(item->window.create(nullptr));
        QVERIFY(fx->w && frmCustomerOut == fx->w);
        TfrmCustomerOut* w = fx->w;
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("送货单"));
        QVERIFY(w->isMaximized());
        // 14 February is 30 days before 15 March and is loaded; the day before is not.
        QCOMPARE(loadedNumbers(w->QMaster),
                 (QStringList{"XS2024020031", "XS2024020032", "XS2024020033", "XS2024020034", "XS2024030001",
                              "XS2024030002", "XS2024030003", "XS2024030004", "XS2024030005"}));
        // The window opens on the last loaded row, and the detail holds that note's stored lines.
        QCOMPARE(w->QMaster->recNo(), w->QMaster->recordCount() - 1);
        QCOMPARE(w->QDetail->recordCount(), fx->lines(value(w, "fID").toInt()));
        QCOMPARE(w->lblBillCaption->text(), QStringLiteral("送货单"));
    }

    // A signed-back locked note shows its state and its lock mark as two words.
    void stateAndLockMarkStandApart() {
        // The update sets every note, so whichever note the window opens on shows both words.
        fx->program->db().execute(
            QStringLiteral("update tsellout set Fstate = '已签回', flock = 1, fzt1 = '加密'"));
        TfrmCustomerOut* w = fx->open();
        QCOMPARE(w->dbtxtState->text(), QStringLiteral("已签回"));
        QCOMPARE(w->dbtxtzt1->text(), QStringLiteral("加密"));
        // Measured from the right edge of the state label to the left edge of the lock label, the
        // gap must be at least the width of one space in the window's font.
        const int gap = w->dbtxtzt1->x() - (w->dbtxtState->x() + w->dbtxtState->width());
        QVERIFY2(gap >= w->fontMetrics().horizontalAdvance(QLatin1Char(' ')),
                 qPrintable(QString::number(gap)));
    }

    // The first five flags come from ftag1, ftag2, ftag4, ftag5 and ftag6 in that order, and the
    // print box from fsjxs. frows gives the blank-line count, and priceRight is the text put into
    // the price-right global.
    void optionsAreReadWhenTheWindowIsCreated_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("priceRight");
        QTest::addColumn<QList<bool>>("options"); // the five flags, then the print box
        QTest::addColumn<int>("blankLines");
        QTest::addColumn<bool>("lockButtons");
        QTest::newRow("all off")
            << "ftag1 = 0, ftag2 = 0, ftag4 = 0, ftag5 = 0, ftag6 = 0, fsjxs = 0, frows = 0"
            << "" << QList<bool>{false, false, false, false, false, false} << 0 << false;
        QTest::newRow("all on")
            << "ftag1 = 1, ftag2 = 1, ftag4 = 1, ftag5 = 1, ftag6 = 1, fsjxs = 1, frows = 7"
            << " A " << QList<bool>{true, true, true, true, true, true} << 7 << true;
        QTest::newRow("mixed")
            << "ftag1 = 1, ftag2 = 0, ftag4 = 0, ftag5 = 1, ftag6 = 0, fsjxs = 0, frows = 3"
            << "a" << QList<bool>{true, false, false, true, false, false} << 3 << false;
    }
    // The settings and the price right are written before the window is created, because they are
    // read then: the globals and the window's boxes reflect them once it exists.
    void optionsAreReadWhenTheWindowIsCreated() {
        QFETCH(QString, settings);
        QFETCH(QString, priceRight);
        QFETCH(QList<bool>, options);
        QFETCH(int, blankLines);
        QFETCH(bool, lockButtons);
        company(settings);
        PriceRightFlag = priceRight;
        TfrmCustomerOut* w = fx->open();
        QCOMPARE((QList<bool>{CustomerMemoryOn, ProductMemoryOn, CustomerPriceMemoryOn, DeletePrintedOn,
                              AutoBlankLinesOn, w->chkSjxs->isChecked()}),
                 options);
        QCOMPARE(AutoBlankLineCount, blankLines);
        // In the data, only the all-on row, whose price right is " A " with blanks around it,
        // shows the two lock buttons.
        QCOMPARE(w->Button1->isVisible(), lockButtons);
        QCOMPARE(w->Button3->isVisible(), lockButtons);
    }

    // Blank lines appear only when ftag6 is on, so a count of 5 with the flag off gives none, and
    // the flag on with a count of 0 also gives none.
    void newNoteDefaults_data() {
        QTest::addColumn<bool>("blankLinesOn");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lines");
        QTest::newRow("no blank lines") << false << 5 << 0;
        QTest::newRow("three blank lines") << true << 3 << 3;
        QTest::newRow("switched on with none") << true << 0 << 0;
    }
    // Checks the defaults acNew gives a new note: id 102, the fixture's operator as maker, and the
    // fixed clock's day with its time cut to midnight.
    void newNoteDefaults() {
        QFETCH(bool, blankLinesOn);
        QFETCH(int, count);
        QFETCH(int, lines);
        company(QStringLiteral("ftag6 = %1, frows = %2").arg(int(blankLinesOn)).arg(count));
        TfrmCustomerOut* w = fx->open();
        trigger(w, "acNew");
        QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
        QCOMPARE(value(w, "fID").toInt(), 102);
        QCOMPARE(value(w, "fMaker").toString(), QStringLiteral("张会计"));
        QCOMPARE(w->QMaster->fieldByName(QStringLiteral("fDate"))->asDateTime(),
                 QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        QCOMPARE(value(w, "fOutType").toString(), QStringLiteral("1"));
        QCOMPARE(value(w, "fOutDepot").toInt(), 31);
        QCOMPARE(value(w, "FLOcK").toInt(), 0);
        QCOMPARE(value(w, "Fstate").toString(), QStringLiteral("未打印"));
        QCOMPARE(w->QDetail->recordCount(), lines);
        // Every blank line carries the new header's id and a zero amount, and the detail is
        // positioned on the first of them.
        for (int r = 0; r < lines; ++r) {
            QCOMPARE(w->QDetail->valueAt(r, QStringLiteral("fID")).toInt(), 102);
            QCOMPARE(w->QDetail->valueAt(r, QStringLiteral("fMoney")).toDouble(), 0.0);
        }
        if (lines) QCOMPARE(w->QDetail->recNo(), 0);
        // Blank lines live in the line batch until the note is saved.
        QCOMPARE(fx->lines(102), 0);
    }

    // The expected hand number is the two-digit year, the month and a four-digit sequence. For
    // example, 24030003 is year 24, month 03 and the third note of that customer this month.
    void handNumber_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("date"); // the note's date when changed, else empty
        QTest::addColumn<QString>("expected");
        // Earlier months, last year's March and other customers do not count; a code
        // with blanks around it counts as the same customer.
        QTest::newRow("third of the month") << "KH01"
                                            << ""
                                            << "24030003";
        QTest::newRow("another customer") << "KH02"
                                          << ""
                                          << "24030002";
        QTest::newRow("first of the month") << "KH09"
                                            << ""
                                            << "24030001";
        QTest::newRow("no code counts among no codes") << ""
                                                       << ""
                                                       << "24030003";
        QTest::newRow("today's month, whatever the note's date") << "KH02"
                                                                 << "2024-02-01"
                                                                 << "24030002";
    }
    // The text typed into the hand-number box of a new note does not survive the save: the stored
    // value is the generated one.
    void handNumber() {
        QFETCH(QString, code);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        TfrmCustomerOut* w = fx->open();
        trigger(w, "acNew");
        // An empty code leaves fkhbh unset, so the note counts among the notes that have no code.
        if (!code.isEmpty()) setValue(w, "fkhbh", code);
        type(w->dbedtkhmc, QStringLiteral("某客户"));
        type(w->dbedtHandWorkNO, QStringLiteral("手写的"));
        if (!date.isEmpty()) setValue(w, "fDate", date);
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(), QStringList{kPrintQuestion});
        QCOMPARE(fx->program->db()
                     .scalar(QStringLiteral("select fHandWorkNO from tsellout where fID = 102"))
                     .toString(),
                 expected);
    }

    // Re-saving note 95 must keep both its stored hand number and its note number rather than
    // drawing new ones.
    void existingNoteKeepsItsHandNumber() {
        TfrmCustomerOut* w = fx->open();
        QVERIFY(showNote(w, 95));
        trigger(w, "acModify");
        type(w->dbedtddh, QStringLiteral("HT-5"));
        trigger(w, "acSave");
        QCOMPARE(value(w, "fHandWorkNO").toString(), QStringLiteral("24030001"));
        QCOMPARE(value(w, "fNO").toString(), QStringLiteral("XS2024030003"));
        // The operator may change it while editing.
        trigger(w, "acModify");
        type(w->dbedtHandWorkNO, QStringLiteral("H-1"));
        trigger(w, "acSave");
        QCOMPARE(fx->program->db()
                     .scalar(QStringLiteral("select fHandWorkNO from tsellout where fID = 95"))
                     .toString(),
                 QStringLiteral("H-1"));
    }

    // One box is a line edit and the other a memo; both are bound to a header column.
    void saveTakesWhatIsStillBeingTyped_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::newRow("order number") << "dbedtddh"
                                      << "fddh";
        QTest::newRow("remarks") << "dbmemRemarks"
                                 << "fRemarks";
    }

    // The focus stays in the box: the tool button that saves takes none.
    void saveTakesWhatIsStillBeingTyped() {
        // The window is made active so that setFocus and the typed keys actually reach the box.
        QFETCH(QString, box);
        QFETCH(QString, column);
        TfrmCustomerOut* w = fx->open();
        QApplication::setActiveWindow(w);
        QVERIFY(showNote(w, 95));
        trigger(w, "acModify");
        auto* control = w->findChild<QWidget*>(box);
        QVERIFY(control);
        control->setFocus();
        QTest::keyClicks(control, QStringLiteral("HT-9"));
        trigger(w, "acSave");
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        // endsWith, because the keys are added to whatever text the box already held.
        QVERIFY(fx->program->db()
                    .scalar(QStringLiteral("select %1 from tsellout where fID = 95").arg(column))
                    .toString()
                    .endsWith(QStringLiteral("HT-9")));
    }

    // The name is missing although the code is set. The check runs before any number or
    // transaction is taken, and it reports in two messages.
    void saveNeedsACustomerName() {
        TfrmCustomerOut* w = fx->open();
        trigger(w, "acNew");
        setValue(w, "fkhbh", QStringLiteral("KH01"));
        addLine(w, QStringLiteral("螺丝"));
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(),
                 (QStringList{QStringLiteral("请先选择客户!"), QStringLiteral("请指定客户！")}));
        QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
        QCOMPARE(fx->headers(102), 0);
        // Neither a number nor a transaction was started.
        QCOMPARE(fx->count(QStringLiteral("select foutnumber from tbilltype where fID = 2")), 5);
        QVERIFY(value(w, "fNO").isNull());
        QVERIFY(!dmClient->adocnClient->inTransaction());
    }

    // The expected list holds name, contact, telephone and address. Later picks overwrite earlier
    // ones, except for a customer with no name, which leaves the earlier values in place.
    void customerByCode_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("expected"); // name, contact, telephone, address
        QTest::newRow("fills the customer")
            << true << QStringList{"KH01"} << QStringList{"华联超市", "张三", "021-1234", "上海路1号"};
        QTest::newRow("one without contact clears it")
            << true << QStringList{"KH01", "KH02"} << QStringList{"大润发", "", "", "南京路2号"};
        QTest::newRow("one without name fills nothing")
            << true << QStringList{"KH01", "KH03"}
            << QStringList{"华联超市", "张三", "021-1234", "上海路1号"};
        // While browsing, note 95 keeps the values it was stored with, whatever is picked.
        QTest::newRow("browsing changes nothing")
            << false << QStringList{"KH01"} << QStringList{"大润发", "", "", ""};
    }
    // Codes are picked in order through the look-up list, as a click would pick them. While
    // browsing, the pick is refused silently, with no dialog, unlike the salesman box.
    void customerByCode() {
        QFETCH(bool, editing);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, expected);
        TfrmCustomerOut* w = fx->open();
        QVERIFY(showNote(w, 95));
        if (editing) trigger(w, "acModify");
        for (const QString& code : codes)
            pick(w->dblk_khbh, QStringLiteral("fCode"), code);
        QCOMPARE((QStringList{value(w, "fkhmc").toString(), value(w, "flxr").toString(),
                              value(w, "flxdh").toString(), value(w, "flxdz").toString()}),
                 expected);
        QCOMPARE(value(w, "fkhbh").toString(), editing ? codes.last() : QStringLiteral("KH02"));
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    void customerPicker_data() {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    // The filter window runs its own event loop inside the click, so the single-shot timer is what
    // drives it. A failed QVERIFY there only leaves the lambda.
    void customerPicker() {
        QFETCH(bool, choose);
        TfrmCustomerOut* w = fx->open();
        QVERIFY(showNote(w, 93));
        trigger(w, "acModify");
        QTimer::singleShot(0, qApp, [choose] {
            QPointer<TfrmCustomerFilter> p = frmCustomerFilter;
            QVERIFY(p && p->isVisible());
            if (choose) {
                p->edtName->setText(QStringLiteral("大润发"));
                p->btFilter->click();
                p->btOk->click();
            }
            // Cancel is pressed whenever the filter window is still open, covering both the
            // cancelled row and a choice that did not close it.
            if (p && p->isVisible()) p->btCancel->click();
        });
        w->FlatButton1->click();
        QCOMPARE(value(w, "fkhbh").toString(), choose ? QStringLiteral("KH02") : QStringLiteral("KH01"));
        QCOMPARE(value(w, "fkhmc").toString(),
                 choose ? QStringLiteral("大润发") : QStringLiteral("华联超市"));
        QCOMPARE(value(w, "flxdz").toString(), choose ? QStringLiteral("南京路2号") : QString());
        // The contact stays empty either way, because the picker does not fill it.
        QVERIFY(value(w, "flxr").isNull());
    }

    void customerPickerOnlyWhileEditing() {
        TfrmCustomerOut* w = fx->open();
        // While browsing, the button must not create the filter window, so its global stays null.
        w->FlatButton1->click();
        QVERIFY(!frmCustomerFilter);
    }

    // A second click must reuse the open editor rather than create another. The fixture does not
    // own the editor, so the test deletes it itself.
    void customerEditorOpensOnce() {
        TfrmCustomerOut* w = fx->open();
        w->FlatButton2->click();
        QPointer<TfrmBaseCustomer> editor = frmBaseCustomer;
        QVERIFY(editor && editor->isVisible() && !editor->isMaximized());
        w->FlatButton2->click();
        QCOMPARE(frmBaseCustomer, editor.data());
        delete editor;
    }

    // Picking while browsing is refused with a message, and the column stays null. Once editing,
    // the pick stores the salesman's name but not a salesman code.
    void salesman() {
        TfrmCustomerOut* w = fx->open();
        QVERIFY(showNote(w, 95));
        // Not being edited: the value is refused, in words the operator knows.
        pick(w->DBLK_SELLER, QStringLiteral("fName"), QStringLiteral("赵六"));
        QCOMPARE(dialogs::testing::texts(),
                 QStringList{QStringLiteral("当前单据不在编辑状态，不能修改业务员。")});
        QVERIFY(value(w, "fseller").isNull());
        trigger(w, "acModify");
        pick(w->DBLK_SELLER, QStringLiteral("fName"), QStringLiteral("赵六"));
        QCOMPARE(value(w, "fseller").toString(), QStringLiteral("赵六"));
        QVERIFY(value(w, "fsellercode").isNull());
        // Delete empties the box and the column.
        QTest::keyClick(w->DBLK_SELLER, Qt::Key_Delete);
        QVERIFY(value(w, "fseller").isNull());
        QCOMPARE(w->DBLK_SELLER->currentText(), QString());
    }

    // The close box only minimises: the window survives the deferred deletes. acExit then deletes
    // it and clears the global pointer.
    void closeBoxOnlyMinimises() {
        TfrmCustomerOut* w = fx->open();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(fx->w);
        QVERIFY(w->isMinimized());
        trigger(w, "acExit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fx->w);
        QVERIFY(!frmCustomerOut);
    }

    // Dropping the view makes opening fail. The window reports it once and then deletes itself
    // through the event loop, which QTRY_VERIFY waits for.
    void openingFailureClosesTheWindow() {
        fx->program->db().execute(QStringLiteral("drop view vStorageManager"));
        fx->open();
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QVERIFY2(dialogs::testing::lastText().startsWith(QStringLiteral("连接数据表失败!\r\n")),
                 qPrintable(dialogs::testing::lastText()));
        QTRY_VERIFY(!fx->w);
    }

    // The fixture is reset first, so only the demo database built by ProgramFixture with true is
    // open. The window is owned by this test, which deletes it at the end.
    void createBrowseAndDeleteOnTheDemoDatabase() {
        fx.reset();
        ProgramFixture demo(true);
        QPointer<TfrmCustomerOut> w = new TfrmCustomerOut;
        w->show();
        QVERIFY(!w->QMaster->isEmpty());
        const int notes = demo.count(QStringLiteral("select count(*) from tsellout"));

        trigger(w, "acNew");
        const int fid = value(w, "fID").toInt();
        // The first customer and the first product in the demo lists are used, since no fixture of
        // this test defines them.
        pick(w->dblk_khbh, QStringLiteral("fCode"),
             w->QCustomer->valueAt(0, QStringLiteral("fCode")).toString());
        addLine(w, w->QProducts->valueAt(0, QStringLiteral("fName")).toString(), 3);
        dialogs::testing::queueAnswer(Button::Cancel); // not printed: a printed note is kept
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(), QStringList{kPrintQuestion});
        QCOMPARE(demo.count(QStringLiteral("select count(*) from tsellout")), notes + 1);
        QCOMPARE(value(w, "fID").toInt(), fid);
        QCOMPARE(w->QDetail->recordCount(), 1);

        // Moving away and then locating the note again shows that the delete acts on a note the
        // window refound, not only on the one just saved.
        trigger(w, "acFirst");
        QVERIFY(value(w, "fID").toInt() != fid);
        QVERIFY(w->QMaster->locate(QStringLiteral("fID"), fid));
        dialogs::testing::queueAnswer(Button::Ok);
        trigger(w, "acDelete");
        QCOMPARE(demo.count(QStringLiteral("select count(*) from tsellout")), notes);
        QCOMPARE(demo.count(QStringLiteral("select count(*) from tselloutsub where fID = :f"), {{"f", fid}}),
                 0);
        delete w;
    }

    // Throwing an edit away shows the question and nothing else, wherever the focus
    // was and whatever list was dropped down when the window closed or cancelled.
    void discardingAnEditIsQuiet_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("box"); // dropped down when the operator discards the edit
        QTest::addColumn<QString>("question");
        QTest::newRow("close, salesman list open") << "acExit"
                                                   << "DBLK_SELLER"
                                                   << "是否保存当前的修改？";
        QTest::newRow("close, customer list open") << "acExit"
                                                   << "dblk_khbh"
                                                   << "是否保存当前的修改？";
        QTest::newRow("cancel, salesman list open") << "acCancel"
                                                    << "DBLK_SELLER"
                                                    << "您确定要取消修改吗?";
        QTest::newRow("close, no list open") << "acExit"
                                             << ""
                                             << "是否保存当前的修改？";
    }
    void discardingAnEditIsQuiet() {
        QFETCH(QString, action);
        QFETCH(QString, box);
        QFETCH(QString, question);
        TfrmCustomerOut* w = fx->open();
        // The window must be active and the order-number box focused, so that the typed keys and
        // F4 reach their widgets.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(showNote(w, 95));
        trigger(w, "acModify");
        w->dbedtddh->setFocus();
        QTest::keyClicks(w->dbedtddh, "HT-9");
        if (!box.isEmpty()) {
            auto* combo = w->findChild<grid::LookupCombo*>(box);
            combo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(combo, Qt::Key_F4);
            QTRY_VERIFY(combo->view()->isVisible());
        }
        // No to the close question and Ok to the cancel question both discard the edit.
        dialogs::testing::queueAnswer(action == QLatin1String("acExit") ? Button::No : Button::Ok);
        trigger(w, action.toLatin1().constData());
        // The short wait lets the focus and popup events queued by the discard run before the
        // recorded texts are compared.
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(dialogs::testing::texts(), QStringList{question});
        // A null stored order number shows that the typed HT-9 was not saved by the discard.
        QCOMPARE(fx->program->db().scalar(QStringLiteral("select fddh from tsellout where fID = 95")),
                 QVariant());
        if (action == QLatin1String("acCancel")) QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
    }

    // A look-up box shows exactly the value of its column: empty for none, a value
    // not in the list as it was typed.
    void lookupBoxesShowTheirColumn() {
        // The three boxes of a new note start empty. Values that are not in their lists are set
        // through the fields and must be shown as they are.
        TfrmCustomerOut* w = fx->open();
        trigger(w, "acNew");
        for (grid::LookupCombo* box : {w->dblk_shch, w->dblk_hkqx, w->dblk_xslb})
            QCOMPARE(box->currentText(), QString());
        type(w->dbedtkhmc, QStringLiteral("某客户"));
        setValue(w, "fhkqx", QStringLiteral("季结"));
        setValue(w, "fShch", QStringLiteral("沪A9C362"));
        QCOMPARE(w->dblk_hkqx->currentText(), QStringLiteral("季结"));
        QCOMPARE(w->dblk_shch->currentText(), QStringLiteral("沪A9C362"));
        trigger(w, "acSave");
        QCOMPARE(w->dblk_hkqx->currentText(), QStringLiteral("季结"));
        QCOMPARE(w->dblk_shch->currentText(), QStringLiteral("沪A9C362"));
        QCOMPARE(w->dblk_xslb->currentText(), QString());
        QVERIFY(value(w, "fxslb").isNull());
        // A requery of the lists changes nothing shown.
        trigger(w, "acNew");
        QCOMPARE(w->dblk_hkqx->currentText(), QString());
        trigger(w, "acCancel");
        QCOMPARE(w->dblk_hkqx->currentText(), QStringLiteral("季结"));
    }

    // Typing into the customer box moves its list to the typed code, so Enter, the
    // list's close and leaving the box all take that customer.
    void typedCustomerCodeIsTaken_data() {
        // Enter in the open list, Escape on it, and moving focus to another box are the three ways
        // the typed code must be taken.
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter in the open list") << "enter";
        QTest::newRow("list closed without a pick") << "escape";
        QTest::newRow("leaving the box") << "leave";
    }
    void typedCustomerCodeIsTaken() {
        QFETCH(QString, how);
        TfrmCustomerOut* w = fx->open();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(showNote(w, 93));
        trigger(w, "acModify");
        w->dblk_khbh->setFocus(Qt::MouseFocusReason);
        // The list is dropped down only for the Enter and Escape rows; the leave row just moves
        // the focus.
        if (how != QLatin1String("leave")) {
            w->dblk_khbh->showPopup();
            QTRY_VERIFY(w->dblk_khbh->view()->isVisible());
        }
        w->dblk_khbh->lineEdit()->selectAll();
        QTest::keyClicks(w->dblk_khbh->lineEdit(), "KH02");
        if (how == QLatin1String("enter"))
            QTest::keyClick(w->dblk_khbh->view(), Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(w->dblk_khbh->view(), Qt::Key_Escape);
        else
            w->dbedtddh->setFocus(Qt::TabFocusReason);
        // Retried, because the customer may be taken on an event that comes after the key or the
        // focus change.
        QTRY_COMPARE(value(w, "fkhmc").toString(), QStringLiteral("大润发"));
        QCOMPARE(value(w, "fkhbh").toString(), QStringLiteral("KH02"));
        QCOMPARE(value(w, "flxdz").toString(), QStringLiteral("南京路2号"));
        QVERIFY(value(w, "flxr").isNull());
        QVERIFY2(dialogs::testing::shown().isEmpty(), qPrintable(dialogs::testing::lastText()));
    }

    // Tab goes from box to box in the header's order, past the boxes it skips, and
    // never drops a list down; a list opened by key closes on Tab, which moves on.
    void tabMovesThroughTheHeader_data() {
        // The key that opens each non-empty list on the way, with its modifiers; 0 means the lists
        // stay closed.
        QTest::addColumn<int>("opener"); // key that drops the lists down on the way; 0 for none
        QTest::addColumn<int>("modifiers");
        QTest::newRow("lists closed") << 0 << int(Qt::NoModifier);
        QTest::newRow("lists opened by F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("lists opened by Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }
    void tabMovesThroughTheHeader() {
        QFETCH(int, opener);
        QFETCH(int, modifiers);
        TfrmCustomerOut* w = fx->open();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(showNote(w, 93));
        trigger(w, "acModify");
        QList<QWidget*> order;
        // The header's expected Tab order, skipping the boxes Tab passes over.
        order << w->dblk_khbh << w->dbedtHandWorkNO << w->dbedtddh << w->DBLK_SELLER << w->dblk_psfs
              << w->dblk_shch << w->dblk_fkfs << w->dblk_hkqx << w->dblk_xslb << w->dblk_wlgs
              << w->dbmemRemarks << w->dbedtwldh;
        // In an editable combo the focus sits on its line edit, so the combo itself is reported
        // instead.
        auto focused = [] {
            QWidget* f = QApplication::focusWidget();
            return f && qobject_cast<QComboBox*>(f->parentWidget()) ? f->parentWidget() : f;
        };
        auto anyListOpen = [&] {
            for (QWidget* box : order)
                if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->view()->isVisible())
                    return true;
            return false;
        };
        // While a list is open it holds the keyboard, so the key goes to its view; the short wait
        // lets the focus move settle.
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
            QWidget* f = QApplication::focusWidget();
            if (auto* combo = qobject_cast<QComboBox*>(focused()); combo && combo->view()->isVisible())
                f = combo->view();
            QTest::keyClick(f, key, mods);
            QTest::qWait(10);
        };
        // Only the look-up and hand-number columns are collected, so the test can show that
        // passing through them changed none.
        auto headerValues = [w] {
            QStringList values;
            for (const char* f : {"fkhbh", "fseller", "Fsendtype", "fShch", "fpaymode", "fhkqx", "fxslb",
                                  "fwlgs", "fHandWorkNO"})
                values << value(w, f).toString();
            return values;
        };
        const QStringList before = headerValues();
        w->dblk_khbh->setFocus(Qt::TabFocusReason);
        // Going forward, each box must have the focus with no list open. Then, in the opener rows,
        // its list is dropped down before Tab moves on.
        for (int i = 0; i < order.size(); ++i) {
            QTest::qWait(10);
            QVERIFY2(focused() == order[i], qPrintable(order[i]->objectName()));
            QVERIFY2(!anyListOpen(), qPrintable(order[i]->objectName()));
            if (i + 1 == order.size()) break;
            // An empty list does not drop down.
            if (auto* combo = qobject_cast<QComboBox*>(order[i]); combo && opener && combo->count() > 0) {
                press(Qt::Key(opener), Qt::KeyboardModifiers(modifiers));
                QTRY_VERIFY2(combo->view()->isVisible(), qPrintable(combo->objectName()));
            }
            press(Qt::Key_Tab);
        }
        // Going back with Backtab from the second-to-last box must reach each box in reverse order
        // with no list opened.
        for (int i = order.size() - 2; i >= 0; --i) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(focused() == order[i], qPrintable(order[i]->objectName()));
            QVERIFY(!anyListOpen());
        }
        // Passing through, also past an open list, left each box's value as it was.
        QCOMPARE(headerValues(), before);
        QVERIFY2(dialogs::testing::shown().isEmpty(), qPrintable(dialogs::testing::lastText()));
    }

    // Too long a text is refused naming the field as the window shows it: the label of
    // its header box or the caption of its line column, never the column's own name.
    void tooLongTextNamesWhatTheOperatorSees_data() {
        // Each row gives the column, whether it belongs to a line, its maximum length and the
        // label or caption the operator sees.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("line");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("label");
        QTest::newRow("customer name") << "fkhmc" << false << 50 << "客户名称";
        QTest::newRow("fax") << "ffax" << false << 50 << "传真";
        QTest::newRow("address") << "flxdz" << false << 250 << "地址";
        QTest::newRow("product name") << "FNAME" << true << 50 << "产品名称";
        QTest::newRow("line notes") << "fnotes" << true << 200 << "备注";
    }
    void tooLongTextNamesWhatTheOperatorSees() {
        QFETCH(QString, field);
        QFETCH(bool, line);
        QFETCH(int, size);
        QFETCH(QString, label);
        TfrmCustomerOut* w = fx->open();
        trigger(w, "acNew");
        setValue(w, "fkhmc", QStringLiteral("大润发"));
        trigger(w, "acAddLine");
        db::DataSet* ds = line ? w->QDetail : w->QMaster;
        // One character more than allowed: 51 characters for a limit of 50.
        ds->fieldByName(field)->setValue(QString(size + 1, QChar(0x4E00)));
        dialogs::testing::clear();
        QString message;
        // A line is refused when it is posted, by a db::Error caught here. A header field is
        // refused by the save, which reports it through a dialog.
        try {
            if (line) w->QDetail->post();
            trigger(w, "acSave");
        } catch (const db::Error& e) {
            message = e.message();
        }
        if (!line) message = dialogs::testing::texts().join(QLatin1Char('\n'));
        const QString expected =
            QStringLiteral("“%1”最多只能有 %2 个字符，现在有 %3 个字符，请缩短后再保存。")
                .arg(label)
                .arg(size)
                .arg(size + 1);
        QVERIFY2(message.contains(expected), qPrintable(message));
        // The message must not contain the column's own name.
        QVERIFY(!message.contains(field));
        QCOMPARE(fx->headers(102), 0);
    }

    // F9 pressed while another box has the focus empties the barcode box and moves the focus into
    // it.
    void f9EmptiesAndFocusesTheBarcodeBox() {
        TfrmCustomerOut* w = fx->open();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->edt_barcode->setText(QStringLiteral("690123"));
        w->dbedtddh->setFocus();
        QTest::keyClick(w->dbedtddh, Qt::Key_F9);
        QVERIFY(w->edt_barcode->text().isEmpty());
        QVERIFY(w->edt_barcode->hasFocus());
    }
};

QTEST_MAIN(tst_NoteForm)
#include "tst_NoteForm.moc"
