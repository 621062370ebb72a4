// The area and product-type trees: the same editor with two forms of parent code.
#include "dbui/FieldLink.h"
#include "masterdata/AreaEditor.h"
#include "masterdata/DBTreeList.h"
#include "masterdata/MasterdataTest.h"
#include "masterdata/ProductTypeEditor.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using dialogs::Button;

namespace {

struct Kind {
    QString table;
    QString duplicate;
    QString emptyCode;
    QString emptyName;
};

// Maps the data column "kind" to its Kind. Only "area" is matched by name, so any other string,
// "type" included, yields the product-type table and its messages.
Kind kindOf(const QString& name) {
    if (name == QLatin1String("area"))
        return {QStringLiteral("tArea"), QStringLiteral("地区编码重复，请重新输入"),
                QStringLiteral("地区编码不能为空，请重新输入！"),
                QStringLiteral("地区名称不能为空，请重新输入！")};
    return {QStringLiteral("tProductType"), QStringLiteral("产品类别编码重复，请重新输入"),
            QStringLiteral("产品类别编号不能为空，请重新输入！"),
            QStringLiteral("产品类别名称不能为空，请重新输入！")};
}

} // namespace

// Drives TfrmCodeTree through its actions against a fresh database for each test function. init
// loads the trees fixture, open() builds the editor for the row's kind, and cleanup deletes the
// window before dropping the fixture, so the editor is gone before its database is.
class tst_CodeTree : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer reads null once the window is deleted elsewhere, so the delete in cleanup then
    // does nothing instead of deleting twice.
    QPointer<TfrmCodeTree> w;
    Kind kind;

    // The editor's bound data set; every check on the current record goes through it.
    db::DataSet* q() { return w->QBaseInfo; }
    QString code() { return q()->fieldByName(QStringLiteral("fCode"))->asString(); }
    // Must run before q(), code(), go() or stored(), which all read w or kind. It also sets the
    // form's global variable along with the local pointer.
    void open(const QString& name) {
        kind = kindOf(name);
        if (name == QLatin1String("area"))
            w = frmBaseArea = new TfrmBaseArea;
        else
            w = frmBaseProductType = new TfrmBaseProductType;
        w->show();
    }
    // A failed locate marks the test failed but returns only from go(), so the calling test
    // carries on from there.
    void go(const QString& code) { QVERIFY(q()->locate(QStringLiteral("fCode"), code)); }
    // Reads the row straight from the table, past the editor's data set, as [fParentID,
    // fParentCode, fName]. An empty list means no row has that code, which the delete checks rely
    // on.
    QVariantList stored(const QString& code) {
        const auto r = fx->db().select(
            QStringLiteral("select fParentID, fParentCode, fName from %1 where fCode = :c").arg(kind.table),
            {{"c", code}});
        return r.rows.empty() ? QVariantList{} : r.rows.front();
    }

    // The shared first column of every data table. Slots fetch it into a local named kind, which
    // hides the member of the same name, hence this->kind in those slots.
    void addKinds() { QTest::addColumn<QString>("kind"); }

private Q_SLOTS:
    // Dialogs are recorded instead of blocking for the whole run; init clears the record before
    // each function.
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        dialogs::testing::clear();
        fx = treesFixture();
    }
    void cleanup() {
        delete w;
        fx.reset();
    }

    // The stored parent code of a child of 001 differs by kind: the area tree keeps the prefix
    // with its dash ("001-"), the type tree the parent's bare code ("001").
    void newSaveModifyDelete_data() {
        addKinds();
        QTest::addColumn<QString>("parentCode");
        QTest::newRow("area") << "area"
                              << "001-";
        QTest::newRow("type") << "type"
                              << "001";
    }
    void newSaveModifyDelete() {
        QFETCH(QString, kind);
        QFETCH(QString, parentCode);
        open(kind);
        // acNew stays hidden here; new nodes come only from acChild, acSelf and acParent.
        QVERIFY(!w->acNew->isVisible());
        go(QStringLiteral("001"));
        // Adding a child of 001 prefills the code box with the parent's code plus a dash and
        // disables the tree until the record leaves insert mode.
        w->acChild->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Insert);
        QCOMPARE(w->DBEdit1->text(), QStringLiteral("001-"));
        QVERIFY(!w->dxDBTreeList1->isEnabled());
        // The parent-code label is checked only on a form that has one.
        if (w->DBText1) QCOMPARE(w->DBText1->text(), parentCode);
        type(w->DBEdit1, QStringLiteral("001-03"));
        // Saving while the name box still has the focus keeps the typed name.
        type(w->DBEdit2, QStringLiteral("浙江"), false);
        w->acSave->trigger();
        QVERIFY(dialogs::testing::shown().isEmpty());
        // The expected row is parent id 1 (node 001 in this fixture), the kind's own form of
        // parent code, and the name typed before the save.
        QCOMPARE(stored(QStringLiteral("001-03")), (QVariantList{1, parentCode, QStringLiteral("浙江")}));
        // The new node hangs under its parent and is the current one.
        QVERIFY(w->dxDBTreeList1->isEnabled());
        // After the save the tree is enabled again, and its focused key matches the saved record's
        // fID.
        QCOMPARE(w->dxDBTreeList1->currentIndex().parent().data().toString(), QStringLiteral("001"));
        QCOMPARE(w->dxDBTreeList1->focusedKey(), q()->fieldByName(QStringLiteral("fID"))->value());

        w->acModify->trigger();
        type(w->DBEdit2, QStringLiteral("浙江省"));
        w->acSave->trigger();
        QCOMPARE(stored(QStringLiteral("001-03")).value(2).toString(), QStringLiteral("浙江省"));

        // No answer is queued before this delete, yet the row is expected to go once the single
        // confirmation has been shown.
        w->acDelete->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您确定要删除当前记录吗?")});
        QVERIFY(stored(QStringLiteral("001-03")).isEmpty());
    }

    // Choosing a key in the tree moves the data set to that record; once editing starts, tree
    // navigation is switched off.
    void treeMovesTheCurrentRow() {
        open(QStringLiteral("area"));
        const QVariant id = fx->db().scalar(QStringLiteral("select fID from tArea where fCode = '002-01'"));
        w->dxDBTreeList1->chooseKey(id);
        QCOMPARE(code(), QStringLiteral("002-01"));
        w->acModify->trigger();
        // While editing the tree neither moves nor follows.
        QVERIFY(!w->dxDBTreeList1->navigation());
    }

    // For a child of 001 the area kind requires the typed code to start with "001-", dash
    // included. The type kind also accepts the bare "001", so "0019" passes only there, and a code
    // under 002 fails for both.
    void childCodeMustContinueTheParentCode_data() {
        addKinds();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("area, with the dash") << "area"
                                             << "001-09" << true;
        QTest::newRow("area, without the dash") << "area"
                                                << "0019" << false;
        QTest::newRow("area, another parent") << "area"
                                              << "002-09" << false;
        QTest::newRow("type, with the dash") << "type"
                                             << "001-09" << true;
        QTest::newRow("type, without the dash") << "type"
                                                << "0019" << true;
        QTest::newRow("type, another parent") << "type"
                                              << "002-09" << false;
    }
    void childCodeMustContinueTheParentCode() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        open(kind);
        go(QStringLiteral("001"));
        w->acChild->trigger();
        type(w->DBEdit1, typed);
        if (accepted) {
            QVERIFY(dialogs::testing::shown().isEmpty());
            QCOMPARE(code(), typed);
        } else {
            QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("子类的代码必须继承父类的代码")});
            QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
            QCOMPARE(code(), QStringLiteral("001-"));
        }
    }

    // acSelf adds a sibling of the current node, taking its parent's prefix and parent fields.
    // From 001-01 both kinds prefill "001-", but the type tree stores parent code "001"; from the
    // top-level 002 everything is empty with parent id 0.
    void siblingTakesTheParentsPrefix_data() {
        addKinds();
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("prefilled");
        QTest::addColumn<QString>("parentCode");
        QTest::addColumn<int>("parentId");
        QTest::newRow("area child") << "area"
                                    << "001-01"
                                    << "001-"
                                    << "001-" << 1;
        QTest::newRow("area top") << "area"
                                  << "002"
                                  << ""
                                  << "" << 0;
        QTest::newRow("type child") << "type"
                                    << "001-01"
                                    << "001-"
                                    << "001" << 1;
        QTest::newRow("type top") << "type"
                                  << "002"
                                  << ""
                                  << "" << 0;
    }
    void siblingTakesTheParentsPrefix() {
        QFETCH(QString, kind);
        QFETCH(QString, from);
        QFETCH(QString, prefilled);
        QFETCH(QString, parentCode);
        QFETCH(int, parentId);
        open(kind);
        go(from);
        w->acSelf->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Insert);
        QCOMPARE(w->DBEdit1->text(), prefilled);
        QCOMPARE(q()->fieldByName(QStringLiteral("fParentCode"))->asString(), parentCode);
        QCOMPARE(q()->fieldByName(QStringLiteral("fParentID"))->asInt(), parentId);
    }

    // acParent starts a top-level node: empty code, parent id 0, and a parent code that is an
    // empty string rather than null.
    void topNodeHasNoParent() {
        open(QStringLiteral("type"));
        go(QStringLiteral("001-01"));
        w->acParent->trigger();
        QCOMPARE(w->DBEdit1->text(), QString());
        QCOMPARE(q()->fieldByName(QStringLiteral("fParentID"))->asInt(), 0);
        QVERIFY(!q()->fieldByName(QStringLiteral("fParentCode"))->isNull());
        QCOMPARE(q()->fieldByName(QStringLiteral("fParentCode"))->asString(), QString());
    }

    void prefilledDuplicateLeavesTheCodeEmpty_data() {
        addKinds();
        QTest::newRow("area") << "area";
        QTest::newRow("type") << "type";
    }
    // The row inserted here already holds "002-", the code a child of 002 is prefilled with.
    // acChild must therefore report the kind's duplicate message, stay in insert mode and leave
    // the code empty.
    void prefilledDuplicateLeavesTheCodeEmpty() {
        QFETCH(QString, kind);
        open(kind);
        // Written straight to the table after the editor opened, so the duplicate check has to
        // read the table to see it.
        fx->db().execute(QStringLiteral("insert into %1 (fParentID, fParentCode, fCode, fName) "
                                        "values (4, '', '002-', '残留')")
                             .arg(this->kind.table));
        go(QStringLiteral("002"));
        w->acChild->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{this->kind.duplicate});
        QCOMPARE(q()->state(), db::DataSetState::Insert);
        QCOMPARE(code(), QString());
    }

    // A code stored in other letter case (by an import or a note) is taken.
    void codeInOtherCaseIsADuplicate_data() {
        addKinds();
        QTest::newRow("area") << "area";
        QTest::newRow("type") << "type";
    }
    void codeInOtherCaseIsADuplicate() {
        QFETCH(QString, kind);
        open(kind);
        fx->db().execute(QStringLiteral("insert into %1 (fParentID, fParentCode, fCode, fName) "
                                        "values (1, '001-', '001-ab', '小写')")
                             .arg(this->kind.table));
        go(QStringLiteral("001"));
        w->acChild->trigger();
        type(w->DBEdit1, QStringLiteral("001-AB"));
        QCOMPARE(dialogs::testing::texts(), QStringList{this->kind.duplicate});
        // The typed "001-AB" is not kept in the field, because "001-ab" already exists in another
        // case.
        QVERIFY(code().compare(QStringLiteral("001-ab"), Qt::CaseInsensitive) != 0);
    }

    void deleteGuards_data() {
        addKinds();
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("deleted");
        // Three guards per kind: node 001 may only be modified, a node with children cannot go
        // before them, and only a leaf reaches the confirmation and is removed. The node with
        // children is 002 for areas and 001-01 for types, once the rows below are added.
        for (const char* k : {"area", "type"}) {
            QTest::addRow("%s, 001", k)
                << k << "001" << QStringLiteral("无设置版本这条不能删除,只能修改") << false;
            QTest::addRow("%s, with children", k)
                << k << (QString::fromLatin1(k) == "area" ? "002" : "001-01")
                << QStringLiteral("请先删除子类") << false;
            QTest::addRow("%s, leaf", k)
                << k << "002-01" << QStringLiteral("您确定要删除当前记录吗?") << true;
        }
    }
    void deleteGuards() {
        QFETCH(QString, kind);
        QFETCH(QString, node);
        QFETCH(QString, text);
        QFETCH(bool, deleted);
        open(kind);
        // Parent ids 3 and 2 are taken as the ids of 002 and 001-01 in the type fixture. The
        // requery lets go() find the new rows.
        if (kind == QLatin1String("type")) {
            // Give the type tree a leaf 002-01 and a node 001-01 with a child.
            fx->db().execute(
                QStringLiteral("insert into tProductType (fParentID, fParentCode, fCode, fName) "
                               "values (3, '002', '002-01', '照明'), (2, '001-01', '001-01-1', '螺丝')"));
            q()->requery();
        }
        go(node);
        w->acDelete->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{text});
        QCOMPARE(stored(node).isEmpty(), deleted);
    }

    // Each row leaves out one field. A missing code is reported with the code message, a missing
    // name with the name message, and the record stays in insert mode.
    void requiredFields_data() {
        addKinds();
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("codeMissing");
        QTest::newRow("area, no code") << "area"
                                       << ""
                                       << "西部" << true;
        QTest::newRow("area, no name") << "area"
                                       << "009"
                                       << "" << false;
        QTest::newRow("type, no code") << "type"
                                       << ""
                                       << "文具" << true;
        QTest::newRow("type, no name") << "type"
                                       << "009"
                                       << "" << false;
    }
    void requiredFields() {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, codeMissing);
        open(kind);
        w->acParent->trigger();
        if (!code.isEmpty()) type(w->DBEdit1, code);
        if (!name.isEmpty()) type(w->DBEdit2, name);
        w->acSave->trigger();
        QCOMPARE(dialogs::testing::texts(),
                 QStringList{codeMissing ? this->kind.emptyCode : this->kind.emptyName});
        QCOMPARE(q()->state(), db::DataSetState::Insert);
    }

    // The name check rejects only an empty name: a single space saves and returns the data set to
    // browse.
    void blankNamePasses() {
        open(QStringLiteral("area"));
        w->acParent->trigger();
        type(w->DBEdit1, QStringLiteral("009"));
        type(w->DBEdit2, QStringLiteral(" "));
        w->acSave->trigger();
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(q()->state(), db::DataSetState::Browse);
    }
};

QTEST_MAIN(tst_CodeTree)
#include "tst_CodeTree.moc"
