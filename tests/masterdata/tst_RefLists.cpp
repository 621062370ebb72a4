// The units editor, the three reference-list editors and the refresh of the
// delivery-note form's lists when an editor it opened closes.
#include "app/MainWindow.h"
#include "app/MenuTable.h"
#include "data/Globals.h"
#include "documents/NoteTest.h"
#include "grid/DBGrid.h"
#include "masterdata/LogisticsCompanyList.h"
#include "masterdata/MasterdataTest.h"
#include "masterdata/PaymentMethodList.h"
#include "masterdata/UnitsEditor.h"
#include "masterdata/VehicleList.h"
#include "ui/Dialogs.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using dialogs::Button;

namespace {

TfrmRefList* createList(const QString& domain, QWidget* owner = nullptr) {
    // Maps a list name to its editor: 快递物流 to frmwlgs, 付款方式 to frmfkfs and any other name to
    // frmshch; the comma operator creates the form, then returns the global it set.
    if (domain == QStringLiteral("快递物流")) return form(frmwlgs).create(owner), frmwlgs;
    if (domain == QStringLiteral("付款方式")) return form(frmfkfs).create(owner), frmfkfs;
    return form(frmshch).create(owner), frmshch;
}

// low_value of every row in dataset order, used to check the order after a refresh.
QStringList lowValues(db::DataSet* ds) {
    QStringList all;
    for (int r = 0; r < ds->recordCount(); ++r)
        all << ds->valueAt(r, QStringLiteral("low_value")).toString();
    return all;
}

void close(QWidget* w) {
    w->close();
    // Delivers pending deferred deletes, so a window that deletes itself on closing is gone when
    // this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_RefLists : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;

    // The where text is spliced into the SQL after the domain condition; the default 1=1 counts
    // every row of the domain.
    int refRows(const QString& domain, const QString& where = QStringLiteral("1=1")) {
        return fx->count(QStringLiteral("select count(*) from trefcode where domain_no = :d and ") + where,
                         {{"d", domain}});
    }
    void addDomains() {
        // The three list names shared by the data functions that run once for each list.
        QTest::addColumn<QString>("domain");
        QTest::newRow("物流公司") << QStringLiteral("快递物流");
        QTest::newRow("付款方式") << QStringLiteral("付款方式");
        QTest::newRow("送货车号") << QStringLiteral("送货车号");
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() { dialogs::testing::clear(); }
    void cleanup() {
        // LookupCallerTag is cleared so a tag left by a failed test does not reach the next one.
        LookupCallerTag.clear();
        QList<QPointer<QWidget>> windows;
        // Only parentless TfrmBase windows are deleted; editors owned by another window go with
        // their owner.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parent() && qobject_cast<TfrmBase*>(w)) windows << w;
        // The QPointers turn null for any window already deleted, and deleting null does nothing.
        qDeleteAll(windows);
        fx.reset();
    }

    // --- Units ---------------------------------------------------------------------

    void unitNeedsANameButNeedNotBeUnique() {
        // Each test builds its own fixture, and cleanup resets it.
        fx = productsFixture();
        QPointer<TfrmBaseUnits> w = frmBaseUnits = new TfrmBaseUnits;
        w->show();
        QVERIFY(w->DBEdit1->isReadOnly() && w->DBMemo1->isReadOnly());

        w->acNew->trigger();
        QVERIFY(!w->DBEdit1->isReadOnly() && !w->DBMemo1->isReadOnly());
        w->acSave->trigger();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("单位名称不能为空，请重新输入！"));
        // A unit without a name is refused and stays in Insert.
        QCOMPARE(w->QBaseInfo->state(), db::DataSetState::Insert);
        // Blanks are no name either.
        dialogs::testing::clear();
        type(w->DBEdit1, QStringLiteral("  "));
        w->acSave->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("单位名称不能为空，请重新输入！")});
        QCOMPARE(w->QBaseInfo->state(), db::DataSetState::Insert);
        // No unit whose trimmed name is empty has been written.
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tUnits where trim(fName) = ''")), 0);

        type(w->DBEdit1, QStringLiteral("包"));
        w->DBMemo1->setPlainText(QStringLiteral("小包"));
        w->acSave->trigger();
        QCOMPARE(w->QBaseInfo->state(), db::DataSetState::Browse);
        // A second unit named 包 is accepted, so two rows carry that name.
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tUnits where fName = '包'")), 2);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tUnits where fNotes = '小包'")), 1);
        // After the save both boxes turn read-only again.
        QVERIFY(w->DBEdit1->isReadOnly());
    }

    // --- Reference lists -------------------------------------------------------------

    void newRowGetsItsListName_data() { addDomains(); }
    void newRowGetsItsListName() {
        QFETCH(QString, domain);
        fx = productsFixture();
        TfrmRefList* w = createList(domain);
        w->show();
        const int before = w->QMaster->recordCount();
        // The grid's first footer shows the number of rows.
        QCOMPARE(w->DBGridEh1->footerText(0), QString::number(before));

        // ToolButton1 adds a row with the list's name in domain_no and no value or tag;
        // ToolButton6 saves it.
        w->ToolButton1->click();
        QCOMPARE(w->QMaster->fieldByName(QStringLiteral("domain_no"))->asString(), domain);
        QVERIFY(w->QMaster->fieldByName(QStringLiteral("low_value"))->isNull());
        QVERIFY(w->QMaster->fieldByName(QStringLiteral("tag"))->isNull());
        w->QMaster->fieldByName(QStringLiteral("low_value"))->setValue(QStringLiteral("新值"));
        w->ToolButton6->click();
        QVERIFY(!w->QMaster->isEditing());
        QCOMPARE(refRows(domain, QStringLiteral("low_value = '新值'")), 1);
        // The footer counts the saved row.
        QCOMPARE(w->DBGridEh1->footerText(0), QString::number(before + 1));
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    void deleteNamesTheValue() {
        fx = productsFixture();
        TfrmRefList* w = createList(QStringLiteral("付款方式"));
        w->show();
        QVERIFY(w->QMaster->locate(QStringLiteral("low_value"), QStringLiteral("现金")));

        // ToolButton3 asks first, naming the value; Cancel keeps the row.
        dialogs::testing::queueAnswer(Button::Cancel);
        w->ToolButton3->click();
        const dialogs::Box box = dialogs::testing::shown().last();
        QCOMPARE(box.text, QStringLiteral("您确认要删除[ 现金 ]基本信息吗？"));
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(box.icon, dialogs::Icon::Question);
        QCOMPARE(refRows(QStringLiteral("付款方式"), QStringLiteral("low_value = '现金'")), 1);

        dialogs::testing::queueAnswer(Button::Ok);
        w->ToolButton3->click();
        QCOMPARE(refRows(QStringLiteral("付款方式"), QStringLiteral("low_value = '现金'")), 0);
        // Two rows of the list remain after the delete.
        QCOMPARE(refRows(QStringLiteral("付款方式")), 2);
    }

    // Nothing to save and nothing to delete ask nothing and change nothing.
    void saveAndDeleteWithNothingToDo() {
        fx = productsFixture();
        TfrmRefList* w = createList(QStringLiteral("快递物流"));
        w->show();
        // The fixture has no 快递物流 rows, so there is nothing to save or to delete.
        QVERIFY(w->QMaster->isEmpty());
        w->ToolButton6->click();
        w->ToolButton3->click();
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(refRows(QStringLiteral("快递物流")), 0);
    }

    void refreshOrdersByTag() {
        fx = productsFixture();
        TfrmRefList* w = createList(QStringLiteral("付款方式"));
        w->show();
        fx->db().execute(QStringLiteral(
            "insert into trefcode (domain_no, low_value, tag) values ('付款方式', '支票', 0)"));
        // A row inserted straight into the table is not seen until the refresh.
        QCOMPARE(w->QMaster->recordCount(), 3);
        w->ToolButton4->click();
        // After ToolButton4, the new row with tag 0 comes second, so the list is ordered by tag,
        // not by value.
        QCOMPARE(lowValues(w->QMaster), (QStringList{"月结", "支票", "转账", "现金"}));
    }

    // Closing with a row being typed asks as the record windows do: 是 saves the row,
    // 否 drops it, 取消 keeps the window open with the row as typed.
    void closingAsksAboutTheRowBeingTyped_data() {
        QTest::addColumn<bool>("escape"); // Esc instead of "关闭"
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("closed");
        // Esc and ToolButton9 (关闭) ask the same question; each answer is tried with both, but
        // Cancel only with 关闭.
        QTest::newRow("关闭 是") << false << int(Button::Yes) << 1 << true;
        QTest::newRow("Esc 是") << true << int(Button::Yes) << 1 << true;
        QTest::newRow("关闭 否") << false << int(Button::No) << 0 << true;
        QTest::newRow("Esc 否") << true << int(Button::No) << 0 << true;
        QTest::newRow("关闭 取消") << false << int(Button::Cancel) << 0 << false;
    }
    void closingAsksAboutTheRowBeingTyped() {
        QFETCH(bool, escape);
        QFETCH(int, answer);
        QFETCH(int, stored);
        QFETCH(bool, closed);
        fx = productsFixture();
        QPointer<TfrmRefList> w = createList(QStringLiteral("送货车号"));
        w->show();
        const int before = refRows(QStringLiteral("送货车号"));
        w->ToolButton1->click();
        grid::DBGrid* g = w->DBGridEh1;
        g->setFocus();
        // The editor is opened on the new row's current cell so the value is typed as a user would
        // type it.
        g->view()->edit(g->view()->currentIndex());
        QVERIFY(g->activeEditor());
        QTest::keyClicks(g->activeEditor(), QStringLiteral("B54321"));

        dialogs::testing::queueAnswer(Button(answer));
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->ToolButton9->click();
        // Each answer follows exactly one question.
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
        QCOMPARE(refRows(QStringLiteral("送货车号"), QStringLiteral("low_value = 'B54321'")), stored);
        QCOMPARE(refRows(QStringLiteral("送货车号")), before + stored);
        // Deferred deletes are delivered so a closed window is gone before w is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.isNull(), closed);
        if (closed) return;
        // Cancel keeps the row in editing and the editor open with the typed value.
        QVERIFY(w->isVisible() && w->QMaster->isEditing());
        auto* editor = qobject_cast<QLineEdit*>(g->activeEditor());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("B54321"));
    }

    // Esc takes back the typed text, then the new row that holds nothing, then closes
    // the window: nothing is asked and no row without a value is stored.
    void escDropsANewRowThatHoldsNothing_data() { addDomains(); }
    void escDropsANewRowThatHoldsNothing() {
        QFETCH(QString, domain);
        fx = productsFixture();
        QPointer<TfrmRefList> w = createList(domain);
        w->show();
        const int before = refRows(domain);
        w->ToolButton1->click();
        grid::DBGrid* g = w->DBGridEh1;
        g->setFocus();
        g->view()->edit(g->view()->currentIndex());
        QVERIFY(g->activeEditor());
        QTest::keyClicks(g->activeEditor(), QStringLiteral("B54321"));

        // The first Esc only closes the editor; the row is still being inserted.
        QTest::keyClick(g->activeEditor(), Qt::Key_Escape);
        QVERIFY(!g->activeEditor());
        QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
        // The second Esc drops the new row and leaves the window open.
        QTest::keyClick(g->view(), Qt::Key_Escape);
        QVERIFY(!w.isNull() && w->isVisible());
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QCOMPARE(w->QMaster->recordCount(), before);
        // The third Esc closes the window.
        QTest::keyClick(g->view(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(refRows(domain), before);
        // No row with an empty or blank value was stored.
        QCOMPARE(refRows(domain, QStringLiteral("trim(ifnull(low_value, '')) = ''")), 0);
    }

    // A row whose value is empty or blank is refused by every save: "保存", the move to
    // another row and 是 on closing. It stays in editing until 否 drops it.
    void rowWithoutValueIsRefused_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Each list name goes with the title its message begins with.
        const QList<std::pair<QString, QString>> lists{
            {QStringLiteral("快递物流"), QStringLiteral("物流公司")},
            {QStringLiteral("付款方式"), QStringLiteral("付款方式")},
            {QStringLiteral("送货车号"), QStringLiteral("送货车号")}};
        for (const auto& [domain, title] : lists) {
            const QString message = title + QStringLiteral("不能为空，请重新输入！");
            // Each list gets one row with no value and one with three blanks, both refused with
            // the same message.
            QTest::addRow("%s 空", qPrintable(title)) << domain << QString() << message;
            QTest::addRow("%s 空格", qPrintable(title)) << domain << QStringLiteral("   ") << message;
        }
    }
    void rowWithoutValueIsRefused() {
        QFETCH(QString, domain);
        QFETCH(QString, value);
        QFETCH(QString, message);
        fx = productsFixture();
        QPointer<TfrmRefList> w = createList(domain);
        w->show();
        const int before = refRows(domain);
        w->ToolButton1->click();
        // The tag is set so the row holds something besides its empty value.
        w->QMaster->fieldByName(QStringLiteral("tag"))->setValue(7);
        if (!value.isNull()) w->QMaster->fieldByName(QStringLiteral("low_value"))->setValue(value);

        w->ToolButton6->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{message});
        QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);

        // A move to another row needs a row to move to; 快递物流 has none in this fixture.
        if (before > 0) {
            QTableView* view = w->DBGridEh1->view();
            view->setCurrentIndex(view->model()->index(0, 0));
            // The move is refused with the same message, so two are recorded and the row stays in
            // Insert.
            QCOMPARE(dialogs::testing::texts(), (QStringList{message, message}));
            QCOMPARE(w->QMaster->state(), db::DataSetState::Insert);
        }

        dialogs::testing::clear();
        dialogs::testing::queueAnswer(Button::Yes);
        w->ToolButton9->click();
        // Yes to the close question tries the save, which is refused, so the window stays open and
        // editing.
        QCOMPARE(dialogs::testing::texts(), (QStringList{QStringLiteral("是否保存当前的修改？"), message}));
        QVERIFY(!w.isNull() && w->QMaster->isEditing());
        QCOMPARE(refRows(domain), before);

        // No drops the row and lets the window close, with no row added.
        dialogs::testing::queueAnswer(Button::No);
        w->ToolButton9->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        QCOMPARE(refRows(domain), before);
    }

    // A stored value cleared or blanked is refused as a new empty one is.
    void storedValueCannotBeEmptied() {
        fx = productsFixture();
        TfrmRefList* w = createList(QStringLiteral("付款方式"));
        w->show();
        QVERIFY(w->QMaster->locate(QStringLiteral("low_value"), QStringLiteral("现金")));
        w->QMaster->edit();
        // A single space counts as no value.
        w->QMaster->fieldByName(QStringLiteral("low_value"))->setValue(QStringLiteral(" "));
        w->ToolButton6->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("付款方式不能为空，请重新输入！")});
        QCOMPARE(w->QMaster->state(), db::DataSetState::Edit);
        QCOMPARE(refRows(QStringLiteral("付款方式"), QStringLiteral("low_value = '现金'")), 1);
    }

    // The delivery-note form's buttons open the editors of its lists; closing one of
    // them refreshes that list of the form, an editor opened from the menu does not.
    void noteFormListRefreshedByItsEditor_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("menuItem");
        // Each row gives the note form's button, the list's domain, the name of the note form's
        // dataset for it and the menu caption that opens the same editor.
        QTest::newRow("物流公司") << "BTN_WLGS" << QStringLiteral("快递物流") << "Qwlgs"
                                  << QStringLiteral("物流公司");
        QTest::newRow("付款方式") << "BTN_FKFS" << QStringLiteral("付款方式") << "Qfkfs"
                                  << QStringLiteral("付款方式");
        QTest::newRow("送货车号") << "BTN_SHCH" << QStringLiteral("送货车号") << "QSHCH"
                                  << QStringLiteral("送货车号");
    }
    void noteFormListRefreshedByItsEditor() {
        QFETCH(QString, button);
        QFETCH(QString, domain);
        QFETCH(QString, list);
        QFETCH(QString, menuItem);
        NoteFixture notes;
        TfrmCustomerOut* note = notes.open();
        // The note form's dataset is found by its object name.
        db::DataSet* noteList = note->findChild<db::DataSet*>(list);
        const int before = noteList->recordCount();
        auto addRow = [](TfrmRefList* editor, const QString& value) {
            editor->ToolButton1->click();
            editor->QMaster->fieldByName(QStringLiteral("low_value"))->setValue(value);
            editor->ToolButton6->click();
        };

        // From the menu: the tag stays empty and the note form's list as it was.
        Tfrmmain& mainWindow = notes.program->mainWindow();
        const MenuItemDef* item = menuItemByCaption(menuItem);
        // item->window.current() yields the editor the menu item opened, owned by the main window.
        mainWindow.runMenuItem(*item);
        QPointer<TfrmRefList> fromMenu = qobject_cast<TfrmRefList*>(item->window.current());
        QVERIFY(fromMenu && fromMenu->parent() == &mainWindow);
        addRow(fromMenu, QStringLiteral("甲"));
        close(fromMenu);
        // Closing the editor opened from the menu leaves the note form's list as it was.
        QCOMPARE(noteList->recordCount(), before);

        note->findChild<QPushButton*>(button)->click();
        // While the editor opened from the note form is shown, LookupCallerTag holds "FH".
        QCOMPARE(LookupCallerTag, QStringLiteral("FH"));
        QPointer<TfrmRefList> editor = qobject_cast<TfrmRefList*>(item->window.current());
        QVERIFY(editor && editor->isVisible() && editor->parent() == note);
        addRow(editor, QStringLiteral("乙"));
        close(editor);
        QVERIFY(editor.isNull() && !item->window.current());
        // Closing it reloads the note form's list, which then holds both rows added, 甲 and 乙.
        QCOMPARE(noteList->recordCount(), before + 2);
        // The tag is cleared when the editor closes.
        QVERIFY(LookupCallerTag.isEmpty());
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // An editor that the note form owns goes with the form, and its variable with it.
    void editorGoesWithTheNoteForm() {
        NoteFixture notes;
        TfrmCustomerOut* note = notes.open();
        note->BTN_SHCH->click();
        // The note form's button sets frmshch to an editor it owns.
        QVERIFY(frmshch && frmshch->parent() == note);
        delete notes.w;
        // Deleting the note form deletes the editor with it, and frmshch reads null afterwards.
        QVERIFY(!frmshch);
    }
};

QTEST_MAIN(tst_RefLists)
#include "tst_RefLists.moc"
