// The note search: its criteria, the date pairs, and what "确定" does to the
// delivery-note window, also while a note is being entered there.
#include "documents/NoteSearchDialog.h"
#include "documents/NoteTest.h"
#include "documents/ReadOnlyNoteView.h"
#include "grid/DBGrid.h"
#include "masterdata/MasterdataTest.h"
#include "ui/DateBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using dialogs::Button;

namespace {

// Collects fID of every row in order; an inactive set gives an empty list.
QList<int> ids(db::DataSet* ds) {
    QList<int> all;
    for (int r = 0; ds->isActive() && r < ds->recordCount(); ++r)
        all << ds->valueAt(r, QStringLiteral("fID")).toInt();
    return all;
}

// Every note of both fixtures, by date and then internal id.
const QList<int> kAll{96, 91, 92, 99, 100, 101, 93, 97, 98, 94, 95, 201, 202, 203, 204, 205, 208, 206, 207};

} // namespace

class tst_NoteSearchDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<NoteFixture> fx;
    TfrmCustomerOut* w = nullptr;

    // "查找" of a note window.
    static TfrmLookupCustomerOut* search(TfrmCustomerOut* window) {
        trigger(window, "acFind");
        return frmLookupCustomerOut;
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        // Each test gets fresh note data from the documents_notelist fixture and a newly opened
        // note window.
        fx = std::make_unique<NoteFixture>(QStringList{QStringLiteral("documents_notelist")});
        w = fx->open();
    }
    void cleanup() { fx.reset(); }

    void criteria_data() {
        // Texts of number, hand number, customer code, warehouse, maker, auditor; then
        // the four dates ("" for an empty box).
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QList<int>>("expected");
        // Six empty texts and four empty dates; with copies this and fills one box.
        const QStringList none(6, QString());
        const QStringList noDates(4, QString());
        auto with = [&](int box, const QString& text) {
            QStringList t = none;
            t[box] = text;
            return t;
        };
        QTest::newRow("all empty") << none << noDates << kAll;
        // Spaces around the text are trimmed and the number must start with it; 2024 occurs inside
        // numbers but not at their start, so the next row finds nothing.
        QTest::newRow("number prefix")
            << with(0, " xs202404 ") << noDates << QList<int>{201, 202, 203, 204, 205, 208, 206};
        QTest::newRow("number only at its start") << with(0, "2024") << noDates << QList<int>{};
        QTest::newRow("hand number") << with(1, "2404") << noDates
                                     << QList<int>{201, 202, 204, 205, 208, 206};
        // 0 matches the notes that have no hand number.
        QTest::newRow("hand number 0 finds missing ones")
            << with(1, "0") << noDates << QList<int>{99, 100, 101, 203};
        QTest::newRow("customer by its id") << with(2, "KH01") << noDates << QList<int>{201, 202, 206, 207};
        QTest::newRow("warehouse") << with(3, "分仓") << noDates << QList<int>{203};
        QTest::newRow("maker") << with(4, "王会计") << noDates << QList<int>{203, 204};
        QTest::newRow("auditor, trimmed") << with(5, " 李审 ") << noDates << QList<int>{201, 204};
        QTest::newRow("one day") << none << QStringList{"2024-04-04", "2024-04-04", "", ""}
                                 << QList<int>{204, 205};
        QTest::newRow("made in a range")
            << none << QStringList{"2024-03-12", "2024-04-02", "", ""} << QList<int>{95, 201, 202};
        QTest::newRow("audited in a range")
            << none << QStringList{"", "", "2024-04-02", "2024-04-05"} << QList<int>{201, 204};
        // Only a start date, because the end box is cleared below after setting the start filled
        // it in.
        QTest::newRow("open end") << none << QStringList{"2024-04-30", "", "", ""} << QList<int>{206, 207};
        QStringList both = with(4, "张会计");
        both[1] = QStringLiteral("2404");
        // Maker and hand number must both match, so the rows are the intersection.
        QTest::newRow("criteria together") << both << noDates << QList<int>{201, 202, 205, 208, 206};
    }
    void criteria() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, dates);
        QFETCH(QList<int>, expected);
        TfrmLookupCustomerOut* s = search(w);
        s->edtNO->setText(texts[0]);
        s->edtHandNO->setText(texts[1]);
        s->lkcbCustomerCode->setEditText(texts[2]);
        s->lkcbStorage->setEditText(texts[3]);
        s->edtMaker->setText(texts[4]);
        s->edtSubmitUser->setText(texts[5]);
        // Same order as the dates column.
        ui::DateBox* boxes[] = {s->edtDateBegin, s->edtDateEnd, s->edtSubmitDateBegin, s->edtSubmitDateEnd};
        for (int i = 0; i < 4; ++i)
            if (!dates[i].isEmpty()) boxes[i]->setDate(QDate::fromString(dates[i], Qt::ISODate));
        // Setting the start copies it into the end box, so an open end has to be cleared
        // afterwards.
        if (dates[0].size() && dates[1].isEmpty()) s->edtDateEnd->clear();
        s->bitbtnOk->click();
        // A valid search raises no message; the last one is printed if it did.
        QVERIFY2(dialogs::testing::shown().isEmpty(), qPrintable(dialogs::testing::lastText()));
        QCOMPARE(ids(w->QMaster), expected);
        QVERIFY(!s->isVisible());
        // The window moves to the first note found.
        if (!expected.isEmpty()) QCOMPARE(value(w, "fID").toInt(), expected.first());
    }

    void datePairs() {
        TfrmLookupCustomerOut* s = search(w);
        QVERIFY(s->edtDateBegin->isEmpty() && s->edtDateEnd->isEmpty());
        s->edtDateBegin->setDate(QDate(2024, 4, 4));
        // A start set on an empty pair fills the end with the same day.
        QCOMPARE(s->edtDateEnd->dateText(), QStringLiteral("2024-04-04"));
        s->edtDateEnd->setDate(QDate(2024, 4, 10));
        // An end before the start is refused with an error, and the end becomes the start date,
        // not the 10 April it held.
        s->edtDateEnd->setDate(QDate(2024, 4, 3));
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("不能小于起始日期！")});
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
        QCOMPARE(s->edtDateEnd->date(), QDate(2024, 4, 4));

        // The audit pair follows the same rules; an empty start checks nothing.
        s->edtSubmitDateEnd->setDate(QDate(2024, 1, 1));
        // A later start pulls the end forward to itself.
        s->edtSubmitDateBegin->setDate(QDate(2024, 4, 2));
        QCOMPARE(s->edtSubmitDateEnd->date(), QDate(2024, 4, 2));
        s->edtSubmitDateEnd->setDate(QDate(2024, 4, 1));
        QCOMPARE(s->edtSubmitDateEnd->date(), QDate(2024, 4, 2));
        // Only the two refusals were shown.
        QCOMPARE(dialogs::testing::texts().size(), 2);
    }

    // A typed to date is checked once it is complete, not at a digit that makes
    // some earlier date on the way, nor at the start from today (15 March) that
    // typing into an empty box makes.
    void typedEndDateIsCheckedWhenComplete_data() {
        QTest::addColumn<bool>("emptyFirst");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QDate>("end");
        const QStringList refused{QStringLiteral("不能小于起始日期！")};
        QTest::newRow("over the start, after it")
            << false << "20240415" << QStringList{} << QDate(2024, 4, 15);
        QTest::newRow("over the start, before it") << false << "20240401" << refused << QDate(2024, 4, 4);
        QTest::newRow("into an empty box, after it")
            << true << "20240415" << QStringList{} << QDate(2024, 4, 15);
        // 15 March is before the 4 April start, so it is refused and the end goes back to 4 April.
        QTest::newRow("into an empty box, today") << true << "20240315" << refused << QDate(2024, 4, 4);
    }
    void typedEndDateIsCheckedWhenComplete() {
        QFETCH(bool, emptyFirst);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QDate, end);
        TfrmLookupCustomerOut* s = search(w);
        s->edtDateBegin->setDate(QDate(2024, 4, 4));
        if (emptyFirst) s->edtDateEnd->clear();
        s->edtDateEnd->setFocus();
        // Typing from the year section fills year, month and day in turn.
        s->edtDateEnd->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(s->edtDateEnd, typed);
        // No check fires while the digits are still being typed.
        QVERIFY2(dialogs::testing::shown().isEmpty(), qPrintable(dialogs::testing::lastText()));
        // Return completes the entry, and only then is the end compared with the start.
        QTest::keyClick(s->edtDateEnd, Qt::Key_Return);
        QCOMPARE(dialogs::testing::texts(), messages);
        QCOMPARE(s->edtDateEnd->date(), end);
    }

    void clearShowsEveryNoteAgainAndCriteriaLastWhileHidden() {
        TfrmLookupCustomerOut* s = search(w);
        s->edtMaker->setText(QStringLiteral("王会计"));
        s->lkcbStorage->setEditText(QStringLiteral("分仓"));
        s->edtSubmitDateBegin->setDate(QDate(2024, 4, 2));
        s->bitbtnOk->click();
        // No note matches maker, warehouse and audit start together.
        QCOMPARE(ids(w->QMaster), QList<int>{});
        // The next "查找" shows the same dialog with its criteria.
        QCOMPARE(search(w), s);
        QCOMPARE(s->edtMaker->text(), QStringLiteral("王会计"));
        // Clear empties every box, the dates included, so the next search finds every note.
        s->bitbtnClear->click();
        QVERIFY(s->edtMaker->text().isEmpty() && s->lkcbStorage->currentText().isEmpty());
        QVERIFY(s->edtSubmitDateBegin->isEmpty() && s->edtSubmitDateEnd->isEmpty());
        s->bitbtnOk->click();
        QCOMPARE(ids(w->QMaster), kAll);
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    void okWhileANoteIsEnteredAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<int>("saved");
        QTest::newRow("cancel keeps the note") << int(Button::Cancel) << false << 0;
        QTest::newRow("no throws it away") << int(Button::No) << true << 0;
        QTest::newRow("yes saves it first") << int(Button::Yes) << true << 1;
    }
    void okWhileANoteIsEnteredAsksFirst() {
        QFETCH(int, answer);
        QFETCH(bool, searched);
        QFETCH(int, saved);
        // The dialog stays open while a note is entered; only "查找" is disabled then.
        TfrmLookupCustomerOut* s = search(w);
        // While a new note is entered the window disables acFind, but the open dialog still works.
        trigger(w, "acNew");
        QVERIFY(!w->acFind->isEnabled());
        type(w->dbedtkhmc, QStringLiteral("某客户"));
        addLine(w, QStringLiteral("螺丝"));
        s->edtMaker->setText(QStringLiteral("王会计"));
        // The answer to the save question that the dialog's OK raises.
        dialogs::testing::queueAnswer(Button(answer));
        s->bitbtnOk->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
        // headers and lines count the stored rows of note 102, the note entered here: one each
        // after Yes, none after No or Cancel.
        QCOMPARE(fx->headers(102), saved);
        QCOMPARE(fx->lines(102), saved);
        if (searched) {
            // The maker 王会计 finds notes 203 and 204, as in criteria.
            QCOMPARE(ids(w->QMaster), (QList<int>{203, 204}));
            QVERIFY(!s->isVisible());
        } else {
            // Cancel leaves the note in insert state with its customer, and the dialog stays open.
            QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
            QCOMPARE(value(w, "fkhmc").toString(), QStringLiteral("某客户"));
            QVERIFY(s->isVisible());
        }
    }

    // The read-only view's "查找" searches for the note window; without one it does nothing.
    void withoutANoteWindowNothingIsSearched() {
        QWidget report;
        // Deleting the note window clears frmCustomerOut, so the dialog has no note window to
        // search.
        delete w;
        QVERIFY(!frmCustomerOut);
        // Opens the read-only view of note 93 with the local widget as parent.
        TfrmQueryCustomerOut* view = TfrmQueryCustomerOut::ShowNote(&report, QStringLiteral("93"));
        TfrmLookupCustomerOut* s = search(view);
        QCOMPARE(s->parentWidget(), view);
        s->bitbtnOk->click();
        QVERIFY(!s->isVisible());
        QVERIFY(dialogs::testing::shown().isEmpty());
        // The view still shows only note 93.
        QCOMPARE(ids(view->QMaster), QList<int>{93});
    }

    void dialogGoesWithItsOwner() {
        QPointer<TfrmLookupCustomerOut> s = search(w);
        QCOMPARE(s->parentWidget(), w);
        QCOMPARE(s->windowTitle(), QStringLiteral("查询"));
        // Close only hides the dialog.
        s->bitbtnClose->click();
        QVERIFY(s && !s->isVisible());
        // Deleting the owner deletes the dialog with it and clears frmLookupCustomerOut.
        delete w;
        QVERIFY(!s);
        QVERIFY(!frmLookupCustomerOut);
    }
};

QTEST_MAIN(tst_NoteSearchDialog)
#include "tst_NoteSearchDialog.moc"
