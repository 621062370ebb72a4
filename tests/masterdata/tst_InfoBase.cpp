// The record-editor framework, driven through the area editor.
#include "data/Globals.h"
#include "dbui/FieldLink.h"
#include "grid/DBGrid.h"
#include "masterdata/AreaEditor.h"
#include "masterdata/DBTreeList.h"
#include "masterdata/MasterdataTest.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using dialogs::Button;

namespace {

// The actions of the table of enabling rules, in a fixed order. The area editor hides
// "新增" and "过滤", and a hidden action counts as disabled.
const char* const kActions[] = {"acModify", "acDelete", "acSave", "acCancel", "acFirst",
                                "acPrior",  "acNext",   "acLast", "acFind",   "acPrint"};

// Walks kActions in their fixed order and joins the names of the enabled ones with single spaces,
// so every expected string in the data must list names in that order, e.g. "acModify acDelete
// acNext acLast acFind acPrint". Each name must exist as a child QAction of w.
QString enabledActions(const QWidget* w) {
    QStringList on;
    for (const char* name : kActions)
        if (w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) on << QString::fromLatin1(name);
    return on.join(QLatin1Char(' '));
}

} // namespace

// Each test gets a new TfrmBaseArea over the tree fixture, stored both in the global frmBaseArea
// and in w.
class tst_InfoBase : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer because several tests close the editor, which then deletes itself; cleanup's
    // delete is then a no-op.
    QPointer<TfrmBaseArea> w;

    // Looks the action up by object name and triggers it, as a toolbar button or menu entry would.
    void trigger(const char* action) { w->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    db::DataSet* q() { return w->QBaseInfo; }
    // Counts tArea rows in the database, not in the dataset; the default "1=1" counts all of them,
    // and a condition is appended as raw SQL.
    int areas(const QString& where = QStringLiteral("1=1")) {
        return fx->count(QStringLiteral("select count(*) from tArea where ") + where);
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    // Dialog records are cleared before the fixture and the editor are built, so the records only
    // hold what the test itself causes.
    void init() {
        dialogs::testing::clear();
        fx = treesFixture();
        frmBaseArea = new TfrmBaseArea;
        w = frmBaseArea;
        w->show();
    }
    void cleanup() {
        delete w;
        fx.reset();
    }

    void rightsAreGranted() {
        QVERIFY(GrantAllRights);
        // All four rights flags are set.
        QVERIFY(w->CanNew && w->CanModify && w->CanDelete && w->CanPrint);
        // Ctrl+Insert is bound to acNew.
        QCOMPARE(w->findChild<QAction*>("acNew")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
        // The save tool button is driven by the acSave action.
        QCOMPARE(w->findChild<QToolButton*>("tbtSave")->defaultAction(), w->acSave);
    }

    // Each step is an action name run in order; enabled is the enabledActions string expected
    // afterwards.
    void enablingFollowsStateAndPosition_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("enabled");
        const QString browseAtFirst = QStringLiteral("acModify acDelete acNext acLast acFind acPrint");
        const QString browseInside =
            QStringLiteral("acModify acDelete acFirst acPrior acNext acLast acFind acPrint");
        const QString editing = QStringLiteral("acDelete acSave acCancel acPrint");
        QTest::newRow("opened") << QStringList{} << browseAtFirst;
        QTest::newRow("moved forward") << QStringList{"acNext"} << browseInside;
        // After stepping back onto row 0, First and Prior are still enabled; only the next Prior,
        // which cannot move any further, turns them off, as the following row shows.
        QTest::newRow("back on the first row") << QStringList{"acNext", "acPrior"} << browseInside;
        QTest::newRow("one more step back") << QStringList{"acNext", "acPrior", "acPrior"} << browseAtFirst;
        QTest::newRow("on the last row")
            << QStringList{"acLast"} << QStringLiteral("acModify acDelete acFirst acPrior acFind acPrint");
        // While editing, navigation, Modify and Find are off, and Save and Cancel are on.
        QTest::newRow("editing") << QStringList{"acModify"} << editing;
        // acParent starts a new record and gives the same set as editing.
        QTest::newRow("inserting") << QStringList{"acParent"} << editing;
        // Saving returns to browsing on the row it was made on, which is not the first row.
        QTest::newRow("saved") << QStringList{"acNext", "acModify", "acSave"} << browseInside;
    }
    void enablingFollowsStateAndPosition() {
        QFETCH(QStringList, steps);
        QFETCH(QString, enabled);
        for (const QString& s : steps)
            trigger(s.toLatin1().constData());
        QCOMPARE(enabledActions(w), enabled);
        // The tree's own add actions stay usable in every state.
        QVERIFY(w->acParent->isEnabled() && w->acSelf->isEnabled() && w->acChild->isEnabled());
        // The tree is enabled exactly when the dataset is not being edited.
        QCOMPARE(w->dxDBTreeList1->isEnabled(), !q()->isEditing());
    }

    // With every area deleted and the dataset requeried, Modify and Delete stay enabled, but
    // Delete then asks nothing.
    void emptyTableDeletesNothing() {
        fx->db().execute(QStringLiteral("delete from tArea"));
        q()->requery();
        QCOMPARE(enabledActions(w), QStringLiteral("acModify acDelete acFind acPrint"));
        trigger("acDelete");
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<Button>("answer");
        QTest::addColumn<int>("left");
        // The tree fixture holds five areas; OK removes 001-02 and leaves four.
        QTest::newRow("OK deletes") << Button::Ok << 4;
        QTest::newRow("Cancel keeps") << Button::Cancel << 5;
    }
    void deleteAsksFirst() {
        QFETCH(Button, answer);
        QFETCH(int, left);
        // 001-02 is made current so that this row, not the first one, is the one deleted.
        QVERIFY(q()->locate(QStringLiteral("fCode"), QStringLiteral("001-02")));
        dialogs::testing::queueAnswer(answer);
        trigger("acDelete");
        // Exactly one dialog, the confirmation, with no error after it.
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您确定要删除当前记录吗?")});
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Warning);
        QCOMPARE(areas(), left);
        // The dataset and the database must agree on what is left.
        QCOMPARE(q()->recordCount(), left);
    }

    void cancelAsksFirst_data() {
        QTest::addColumn<Button>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editing");
        // OK restores the stored name 华东 in the edit box and in the field; Cancel keeps the typed
        // 东部 and stays in edit mode.
        QTest::newRow("OK restores") << Button::Ok << QStringLiteral("华东") << false;
        QTest::newRow("Cancel keeps editing") << Button::Cancel << QStringLiteral("东部") << true;
    }
    void cancelAsksFirst() {
        QFETCH(Button, answer);
        QFETCH(QString, name);
        QFETCH(bool, editing);
        // On opening, the current row is area 001, whose stored name is 华东, as closeAsksToSave's
        // query also shows.
        trigger("acModify");
        type(w->DBEdit2, QStringLiteral("东部"), false);
        dialogs::testing::queueAnswer(answer);
        trigger("acCancel");
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您确定要取消修改吗?"));
        QCOMPARE(q()->isEditing(), editing);
        QCOMPARE(w->DBEdit2->text(), name);
        if (!editing) QCOMPARE(q()->fieldByName("fName")->asString(), name);
    }

    // stays means the editor is still open and visible afterwards; stored is area 001's name in
    // the database after the close.
    void closeAsksToSave_data() {
        QTest::addColumn<Button>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Cancel stays editing") << Button::Cancel << QStringLiteral("东部") << true << "华东";
        QTest::newRow("No discards") << Button::No << QStringLiteral("东部") << false << "华东";
        QTest::newRow("Yes saves") << Button::Yes << QStringLiteral("东部") << false << "东部";
        // Yes with an empty name fails the name check, shows its message after the question, and
        // keeps the editor open in edit mode.
        QTest::newRow("Yes with the name empty stays") << Button::Yes << QString() << true << "华东";
    }
    void closeAsksToSave() {
        QFETCH(Button, answer);
        QFETCH(QString, name);
        QFETCH(bool, stays);
        QFETCH(QString, stored);
        trigger("acModify");
        type(w->DBEdit2, name, false);
        dialogs::testing::queueAnswer(answer);
        // Closing while editing raises the save question before anything else.
        w->close();
        QCOMPARE(dialogs::testing::texts().first(), QStringLiteral("是否保存当前的修改？"));
        if (name.isEmpty())
            QCOMPARE(dialogs::testing::lastText(), QStringLiteral("地区名称不能为空，请重新输入！"));
        // A closing editor is only destroyed once deferred deletes run, so w can be checked only
        // after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!w.isNull() && w->isVisible(), stays);
        if (stays) QVERIFY(q()->isEditing());
        QCOMPARE(fx->db().scalar(QStringLiteral("select fName from tArea where fCode = '001'")).toString(),
                 stored);
        // Once the editor is gone, the global frmBaseArea is cleared as well.
        if (!stays) QVERIFY(!frmBaseArea);
    }

    void closingUneditedAsksNothing() {
        // Without an edit, exit asks no question.
        w->acExit->trigger();
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        QVERIFY(!frmBaseArea);
    }

    // The uniqueness check counts every row with the code but the one being edited.
    void ownCodeIsNoDuplicate() {
        QVERIFY(q()->locate(QStringLiteral("fCode"), QStringLiteral("001-01")));
        trigger("acModify");
        // Typing the row's own code back raises no duplicate message.
        type(w->DBEdit1, QStringLiteral("001-01"));
        type(w->DBEdit2, QStringLiteral("上海市"));
        trigger("acSave");
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(areas(QStringLiteral("fCode = '001-01' and fName = '上海市'")), 1);

        trigger("acModify");
        // 001-02 belongs to another row, so the message appears as soon as the code is typed,
        // before any save, and both the field and the edit box fall back to 001-01.
        type(w->DBEdit1, QStringLiteral("001-02"));
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("地区编码重复，请重新输入")});
        QCOMPARE(q()->fieldByName("fCode")->asString(), QStringLiteral("001-01"));
        QCOMPARE(w->DBEdit1->text(), QStringLiteral("001-01"));
    }

    void databaseRefusalShowsProviderError_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        // The expected text is a prefix for the operation, the pair "\n\r", the database's
        // message, and the code in brackets.
        QTest::newRow("save") << "BEFORE UPDATE"
                              << "acSave" << QStringLiteral("存盘失败!\n\r不许改 (错误码:1811)");
        QTest::newRow("delete") << "BEFORE DELETE"
                                << "acDelete" << QStringLiteral("删除失败!\n\r不许改 (错误码:1811)");
    }
    void databaseRefusalShowsProviderError() {
        QFETCH(QString, trigger);
        QFETCH(QString, action);
        QFETCH(QString, text);
        // A SQLite trigger that aborts the given operation on tArea with its own message, so the
        // save or delete is refused by the database itself.
        fx->db().execute(
            QStringLiteral("CREATE TRIGGER refuse %1 ON tArea BEGIN SELECT RAISE(ABORT, '不许改'); END")
                .arg(trigger));
        QVERIFY(q()->locate(QStringLiteral("fCode"), QStringLiteral("001-02")));
        // Saving needs an edit first; deleting acts on the current row as it is.
        const bool saving = action == QLatin1String("acSave");
        if (saving) {
            this->trigger("acModify");
            type(w->DBEdit2, QStringLiteral("苏南"));
        }
        // this-> is needed because the fetched QString named trigger hides the member function.
        this->trigger(action.toLatin1().constData());
        QCOMPARE(dialogs::testing::lastText(), text);
        QCOMPARE(dialogs::testing::shown().last().icon, dialogs::Icon::Error);
        // The data stays as it was: still editing after a refused save, still there
        // after a refused delete.
        QCOMPARE(q()->isEditing(), saving);
        // All five rows remain in the dataset, 001-02 stays current, and its stored name is still
        // 江苏.
        QCOMPARE(q()->recordCount(), 5);
        QCOMPARE(q()->fieldByName("fCode")->asString(), QStringLiteral("001-02"));
        QCOMPARE(areas(QStringLiteral("fName = '江苏'")), 1);
    }

    void errorWithoutProviderErrorShowsItsOwnText() {
        const db::Error e(QStringLiteral("找不到要更新的记录"));
        // With the connection's error list emptied, GetDBErrorText falls back to the error's own
        // text, and a null error gives an empty string.
        dmClient->adocnClient->clearErrors();
        QCOMPARE(w->GetDBErrorText(&e), QStringLiteral("找不到要更新的记录"));
        QCOMPARE(w->GetDBErrorText(nullptr), QString());
    }

    void findMakesTheChosenRowCurrent() {
        // The lookup dialog already exists as a child of the editor before Find is used.
        auto* dlg = w->findChild<QDialog*>(QStringLiteral("wwLookupDlg"));
        QVERIFY(dlg);
        // Posted before the trigger, so it runs once the dialog's modal loop has started inside
        // acFind.
        QTimer::singleShot(0, dlg, [dlg] {
            auto* search = dlg->findChild<QLineEdit*>(QStringLiteral("edtSearch"));
            QTest::keyClicks(search, QStringLiteral("002-"));
            dlg->accept();
        });
        trigger("acFind");
        // Accepting after typing "002-" makes 002-01 current.
        QCOMPARE(q()->fieldByName("fCode")->asString(), QStringLiteral("002-01"));

        QTimer::singleShot(0, dlg, [dlg] {
            QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("edtSearch")), QStringLiteral("001"));
            dlg->reject();
        });
        trigger("acFind");
        // A rejected search leaves the current row as it was, even though text was typed.
        QCOMPARE(q()->fieldByName("fCode")->asString(), QStringLiteral("002-01"));
    }
};

QTEST_MAIN(tst_InfoBase)
#include "tst_InfoBase.moc"
