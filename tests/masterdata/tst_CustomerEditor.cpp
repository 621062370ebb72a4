// The customer editor and its search dialog.
#include "dbui/FieldLink.h"
#include "masterdata/CustomerEditor.h"
#include "masterdata/CustomerSearch.h"
#include "masterdata/DBTreeList.h"
#include "masterdata/LookupTreeView.h"
#include "masterdata/MasterdataTest.h"
#include "ui/Dialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using dialogs::Button;

// Exercises TfrmBaseCustomer, its area tree and area drop-down, and the modeless search dialog
// TfrmLookupProCus. Each function gets a fresh trees fixture and a newly shown editor.
class tst_CustomerEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    QPointer<TfrmBaseCustomer> w;

    db::DataSet* q() { return w->QBaseInfo; }
    // Bound boxes are named "DBEdit_" followed by their field, e.g. DBEdit_fTel. A field with no
    // box gives a null pointer.
    QLineEdit* edit(const char* field) {
        return w->findChild<QLineEdit*>(QStringLiteral("DBEdit_") + QString::fromLatin1(field));
    }
    // Area ids are read from the table rather than written into the tests, because tree keys and
    // fAreaID hold ids, not codes.
    QVariant areaId(const QString& code) {
        return fx->db().scalar(QStringLiteral("select fID from tArea where fCode = :c"), {{"c", code}});
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        dialogs::testing::clear();
        fx = treesFixture();
        // Sets the global as well; closingClearsBothVariables expects it to be reset when the
        // editor closes.
        w = frmBaseCustomer = new TfrmBaseCustomer;
        w->show();
    }
    void cleanup() {
        delete w;
        fx.reset();
    }

    // On open all five fixture customers are listed, the search dialog already exists as the
    // editor's child, and the area tree has two top-level rows.
    void opensWithEveryCustomer() {
        QCOMPARE(sortedCodes(q()), (QStringList{"C001", "C002", "C003", "C004", "D005"}));
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QVERIFY(w->acFilter->isVisible());
        QVERIFY(frmLookupProCus && frmLookupProCus->parent() == w);
        QCOMPARE(w->dxDBTreeList1->model()->rowCount(), 2);
    }

    // Action states by record state. Browsing on the first record leaves acFirst and acPrior off;
    // editing or inserting enables only save, cancel and delete.
    void enabling_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("browse") << QString() << QStringList{"acNew",    "acModify", "acDelete", "acFind",
                                                            "acFilter", "acNext",   "acLast"}
                                << QStringList{"acSave", "acCancel", "acFirst", "acPrior"};
        QTest::newRow("edit") << "acModify" << QStringList{"acSave", "acCancel", "acDelete"}
                              << QStringList{"acNew",   "acModify", "acFind", "acFilter",
                                             "acFirst", "acPrior",  "acNext", "acLast"};
        QTest::newRow("insert") << "acNew" << QStringList{"acSave", "acCancel", "acDelete"}
                                << QStringList{"acNew",   "acModify", "acFind", "acFilter",
                                               "acFirst", "acPrior",  "acNext", "acLast"};
    }
    void enabling() {
        QFETCH(QString, action);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        // An empty action column is the browse row, so nothing is triggered.
        if (!action.isEmpty()) w->findChild<QAction*>(action)->trigger();
        for (const QString& a : enabled)
            QVERIFY2(w->findChild<QAction*>(a)->isEnabled(), qPrintable(a));
        for (const QString& a : disabled)
            QVERIFY2(!w->findChild<QAction*>(a)->isEnabled(), qPrintable(a));
        // Bound boxes take typing only while a customer is edited.
        QCOMPARE(edit("fRemain")->isReadOnly(), action.isEmpty());
    }

    // Choosing area 001-02 narrows the list to its one customer. Starting from page 2 checks that
    // acNew switches back to the first page.
    void newSaveModifyDelete() {
        w->dxDBTreeList1->chooseKey(areaId(QStringLiteral("001-02")));
        QCOMPARE(sortedCodes(q()), QStringList{"C002"});
        w->PageControl1->setCurrentIndex(2);
        w->acNew->trigger();
        // A new customer is active and belongs to the area chosen in the tree.
        QCOMPARE(q()->fieldByName(QStringLiteral("fAreaID"))->value(), areaId(QStringLiteral("001-02")));
        QCOMPARE(q()->fieldByName(QStringLiteral("fAreaCode"))->asString(), QStringLiteral("001-02"));
        // The checked box is what gives the saved row fStatus = 1 in the count below.
        QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("DBCheckBox1"))->isChecked());
        QCOMPARE(w->PageControl1->currentIndex(), 0);
        QCOMPARE(w->dxDBLookupTreeView1->currentText(), QStringLiteral("001-02_江苏"));
        // The code box upper-cases what is typed, so "c009" is stored as "C009".
        type(edit("fCode"), QStringLiteral("c009"));
        QCOMPARE(edit("fCode")->text(), QStringLiteral("C009"));
        type(edit("fName"), QStringLiteral("苏州新店"));
        w->acSave->trigger();
        QVERIFY(dialogs::testing::shown().isEmpty());
        // fAreaID 3 is the expected id of area 001-02 in this fixture.
        QCOMPARE(fx->count(QStringLiteral(
                     "select count(*) from tCustomer where fCode = 'C009' and fName = '苏州新店' "
                     "and fAreaID = 3 and fAreaCode = '001-02' and fStatus = 1")),
                 1);

        w->acModify->trigger();
        // Left uncommitted, so the save has to take the number from the box itself.
        type(edit("fTel"), QStringLiteral("0512-1234"), false);
        w->acSave->trigger();
        QCOMPARE(
            fx->db().scalar(QStringLiteral("select fTel from tCustomer where fCode = 'C009'")).toString(),
            QStringLiteral("0512-1234"));

        // An Ok answer is queued for the delete confirmation before the delete is triggered.
        dialogs::testing::queueAnswer(Button::Ok);
        w->acDelete->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您确定要删除当前记录吗?")});
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tCustomer where fCode = 'C009'")), 0);
    }

    // The duplicate check runs on leaving the code box, ignores letter case and empties the field
    // on a clash. The record being edited is not counted against its own code.
    void duplicateCode() {
        w->acNew->trigger();
        type(edit("fCode"), QStringLiteral("C002"));
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("供应商编码重复，请重新输入")});
        QCOMPARE(q()->fieldByName(QStringLiteral("fCode"))->asString(), QString());
        w->acCancel->trigger();

        // A code stored in other letter case (a customer added from a note) is taken.
        dialogs::testing::clear();
        // Written straight to the table, so only a check that reads the table sees this code.
        fx->db().execute(QStringLiteral("insert into tCustomer (fCode, fName) values ('kh09', '小写')"));
        w->acNew->trigger();
        type(edit("fCode"), QStringLiteral("KH09"));
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("供应商编码重复，请重新输入")});
        QCOMPARE(q()->fieldByName(QStringLiteral("fCode"))->asString(), QString());
        w->acCancel->trigger();

        // Retyping a customer's own code is no duplicate.
        dialogs::testing::clear();
        QVERIFY(q()->locate(QStringLiteral("fCode"), QStringLiteral("C001")));
        w->acModify->trigger();
        type(edit("fCode"), QStringLiteral("C001"));
        w->acSave->trigger();
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    void requiredFields_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("no code") << ""
                                 << "某店" << QStringLiteral("客户编号不能为空，请重新输入！");
        QTest::newRow("no name") << "C010"
                                 << "" << QStringLiteral("客户名称不能为空，请重新输入！");
    }
    void requiredFields() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, text);
        w->acNew->trigger();
        if (!code.isEmpty()) type(edit("fCode"), code);
        if (!name.isEmpty()) type(edit("fName"), name);
        w->acSave->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{text});
        QCOMPARE(q()->state(), db::DataSetState::Insert);
    }

    // A node lists its own customers and those of its descendants: 001 gives C001, C002 and D005,
    // while 001-01 gives only C001. Choosing 002-01 first makes each row's node a change of focus.
    void treeListsTheSubtree_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("001") << "001" << QStringList{"C001", "C002", "D005"};
        QTest::newRow("001-01") << "001-01" << QStringList{"C001"};
        QTest::newRow("002") << "002" << QStringList{"C003"};
    }
    void treeListsTheSubtree() {
        QFETCH(QString, node);
        QFETCH(QStringList, listed);
        w->dxDBTreeList1->chooseKey(areaId(QStringLiteral("002-01")));
        w->dxDBTreeList1->chooseKey(areaId(node));
        QCOMPARE(sortedCodes(q()), listed);
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // Moving to another area while a customer is edited asks before the edit goes.
    void nodeChangeWhileEditingAsks_data() {
        QTest::addColumn<Button>("answer");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("tel");
        // Cancel keeps the edit and the tree on 001-01. No drops the edit and moves to 002. Yes
        // saves the telephone "021-1" and then moves.
        QTest::newRow("Cancel") << Button::Cancel << true << "001-01"
                                << "";
        QTest::newRow("No") << Button::No << false << "002"
                            << "";
        QTest::newRow("Yes") << Button::Yes << false << "002"
                             << "021-1";
    }
    void nodeChangeWhileEditingAsks() {
        QFETCH(Button, answer);
        QFETCH(bool, editing);
        QFETCH(QString, node);
        QFETCH(QString, tel);
        w->dxDBTreeList1->chooseKey(areaId(QStringLiteral("001-01")));
        w->acModify->trigger();
        // Committed to the data set, so the change is pending there but not yet in the table when
        // the node changes.
        type(edit("fTel"), QStringLiteral("021-1"));
        dialogs::testing::queueAnswer(answer);
        w->dxDBTreeList1->chooseKey(areaId(QStringLiteral("002")));
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
        QCOMPARE(q()->isEditing(), editing);
        QCOMPARE(w->QTypeTree->fieldByName(QStringLiteral("fCode"))->asString(), node);
        QCOMPARE(w->dxDBTreeList1->focusedKey(), areaId(node));
        // ifnull maps a null fTel to "", so the rows that do not save compare with an empty
        // string.
        QCOMPARE(fx->db()
                     .scalar(QStringLiteral("select ifnull(fTel, '') from tCustomer where fCode = 'C001'"))
                     .toString(),
                 tel);
        if (editing) QCOMPARE(edit("fTel")->text(), QStringLiteral("021-1"));
    }

    // In browse the drop-down does not open. While editing, choosing an area in it writes both
    // fAreaID and fAreaCode.
    void areaDropDownOnlyWhileEditing() {
        w->dxDBLookupTreeView1->showPopup();
        QVERIFY(!w->dxDBLookupTreeView1->view()->isVisible());
        w->dxDBLookupTreeView1->hidePopup();

        QVERIFY(q()->locate(QStringLiteral("fCode"), QStringLiteral("C001")));
        w->acModify->trigger();
        w->dxDBLookupTreeView1->chooseKey(areaId(QStringLiteral("002-01")));
        QCOMPARE(q()->fieldByName(QStringLiteral("fAreaID"))->value(), areaId(QStringLiteral("002-01")));
        QCOMPARE(q()->fieldByName(QStringLiteral("fAreaCode"))->asString(), QStringLiteral("002-01"));
        w->acSave->trigger();
        QCOMPARE(fx->db()
                     .scalar(QStringLiteral("select fAreaCode from tCustomer where fCode = 'C001'"))
                     .toString(),
                 QStringLiteral("002-01"));
    }

    // Code and name match anywhere inside the value ("00" matches all five), an area includes its
    // subtree, and the conditions combine: area 001 with code "C" drops D005.
    void search_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("everything") << ""
                                    << ""
                                    << "" << QStringList{"C001", "C002", "C003", "C004", "D005"};
        QTest::newRow("area with subtree") << "001"
                                           << ""
                                           << "" << QStringList{"C001", "C002", "D005"};
        QTest::newRow("code inside") << ""
                                     << "00"
                                     << "" << QStringList{"C001", "C002", "C003", "C004", "D005"};
        QTest::newRow("code and area") << "001"
                                       << "C"
                                       << "" << QStringList{"C001", "C002"};
        QTest::newRow("name inside") << ""
                                     << ""
                                     << "五金" << QStringList{"C001", "C003"};
    }
    void search() {
        QFETCH(QString, area);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, listed);
        w->acFilter->trigger();
        TfrmLookupProCus* dlg = frmLookupProCus;
        QVERIFY(dlg->isVisible() && !dlg->isModal());
        if (!area.isEmpty()) dlg->lktvArea->chooseKey(areaId(area));
        dlg->edtCode->setText(code);
        dlg->edtName->setText(name);
        // OK runs the search and hides the dialog but keeps its entries.
        dlg->btOk->click();
        QCOMPARE(sortedCodes(q()), listed);
        QVERIFY(!dlg->isVisible());
        // The entries stay for the next search; "清除" drops the area condition.
        QCOMPARE(dlg->edtName->text(), name);
        dlg->btClear->click();
        dlg->btOk->click();
        QCOMPARE(sortedCodes(q()).size(), 5);
    }

    // The search is modeless: a customer edited meanwhile is not dropped unasked.
    void searchWhileEditingAsks() {
        w->acFilter->trigger();
        w->acModify->trigger();
        type(edit("fTel"), QStringLiteral("021-1"));
        // Cancel keeps the pending edit; the search is not applied and the dialog stays open.
        dialogs::testing::queueAnswer(Button::Cancel);
        frmLookupProCus->btOk->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
        QVERIFY(q()->isEditing());
        QVERIFY(frmLookupProCus->isVisible());
        QCOMPARE(edit("fTel")->text(), QStringLiteral("021-1"));
    }

    // acExit sends the window to deferred deletion. Flushing DeferredDelete events completes it,
    // so the QPointer reads null and both globals are expected to be cleared.
    void closingClearsBothVariables() {
        w->acExit->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        QVERIFY(!frmBaseCustomer && !frmLookupProCus);
    }
};

QTEST_MAIN(tst_CustomerEditor)
#include "tst_CustomerEditor.moc"
