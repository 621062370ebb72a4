// Operators and their grants: the window "操作员管理及授权" and what the menu makes of it.
#include "common/ProgramFixture.h"
#include "masterdata/MasterdataTest.h"

#include "admin/OperatorsWindow.h"
#include "db/DataSet.h"
#include "dbui/FieldLink.h"
#include "grid/DBGrid.h"
#include "security/Password.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

// Drives the operator window Tfrmczygl over a fresh ProgramFixture database per test. The window
// is reached through both w and the global frmczygl, and cleanup deletes it through the global.
// Tests that close the window watch it through QPointer and accept it being either hidden or
// deleted.
class tst_OperatorsWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // Non-owning; the window is deleted in cleanup through frmczygl, which points to the same
    // object.
    Tfrmczygl* w = nullptr;

    // Sets frmczygl as the menu does when it opens the window, as
    // theMenuOpensAFreshModalWindowEachTime observes, so code reaching the window through the
    // global finds this one.
    void open() {
        w = new Tfrmczygl;
        frmczygl = w;
        w->show();
    }
    // Searches the whole tree by exact caption and returns the first match, or nullptr when none
    // matches.
    QTreeWidgetItem* node(const QString& caption) const {
        const QList<QTreeWidgetItem*> found =
            w->tvRights->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A missing caption records a failure naming it.
    void tick(const QString& caption, Qt::CheckState state = Qt::Checked) {
        QTreeWidgetItem* n = node(caption);
        QVERIFY2(n, qPrintable(caption));
        n->setCheckState(0, state);
    }
    // Lists the captions of fully checked items in the iterator's depth-first order; partly
    // checked groups are left out.
    QStringList ticked() const {
        QStringList all;
        for (QTreeWidgetItemIterator it(w->tvRights); *it; ++it)
            if ((*it)->checkState(0) == Qt::Checked) all << (*it)->text(0);
        return all;
    }
    // Reads the stored grants of one operator ordered by fid, so comparisons also fix the order of
    // the stored rows.
    QStringList grants(const QString& code) {
        QStringList all;
        const db::ResultSet r = fx->db().select(
            QStringLiteral("select ffunctionname from tuseraction where fuserid = :c order by fid"),
            {{"c", code}});
        for (const QVariantList& row : r.rows)
            all << row.value(0).toString();
        return all;
    }
    // The hash is stored even for the default empty password. fFlag is not set, so the new
    // operator is not the preselected one.
    void addOperator(const QString& code, const QString& name, const QString& password = {}) {
        fx->db().execute(QStringLiteral("insert into tuser (fCode, fName, fPWD) values (:c, :n, :p)"),
                         {{"c", code}, {"n", name}, {"p", security::hashPassword(password)}});
    }
    // Moves the dataset cursor; the tree is expected to follow it just as it follows a click in
    // the list.
    void goTo(const QString& code) { QVERIFY(w->Qczy->locate(QStringLiteral("fCode"), code)); }
    QString storedHash(const QString& code) {
        return fx->db()
            .scalar(QStringLiteral("select fPWD from tuser where fCode = :c"), {{"c", code}})
            .toString();
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = std::make_unique<ProgramFixture>();
        dialogs::testing::clear();
    }
    void cleanup() {
        delete frmczygl;
        frmczygl = nullptr;
        fx.reset();
    }

    // The root holds five groups, from 系统管理 to an expanded 帮助; the window opens on operator 001,
    // whose items are all checked.
    void opensWithTheTreeOfTheFirstOperator() {
        open();
        QCOMPARE(w->tvRights->topLevelItemCount(), 1);
        QTreeWidgetItem* root = w->tvRights->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("功能列表"));
        QCOMPARE(w->tvRights->currentItem(), root);
        QCOMPARE(root->childCount(), 5);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("系统管理"));
        QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("系统参数设置"));
        QCOMPARE(root->child(4)->text(0), QStringLiteral("帮助"));
        QVERIFY(root->child(4)->isExpanded());
        // "001" holds every function.
        QCOMPARE(w->Qczy->fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("001"));
        QCOMPARE(node(QStringLiteral("系统管理"))->checkState(0), Qt::Checked);
        QCOMPARE(node(QStringLiteral("关于本系统"))->checkState(0), Qt::Checked);
    }

    // A group with some functions ticked grants only those; a whole group is a grant
    // of its own; the menu shows exactly the granted items.
    void grantsOfAPartlyTickedGroupReachTheMenu() {
        // A new operator starts with an empty tree. Ticking 帮助 checks the whole group, while 系统管理
        // becomes only partly checked.
        open();
        w->btnNew->click();
        QVERIFY(ticked().isEmpty());
        type(w->edtCode, QStringLiteral("002"));
        type(w->edtName, QStringLiteral("张三"));
        tick(QStringLiteral("系统参数设置"));
        tick(QStringLiteral("系统日志"));
        tick(QStringLiteral("帮助"));
        QCOMPARE(node(QStringLiteral("系统管理"))->checkState(0), Qt::PartiallyChecked);
        w->tbtSaveRights->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("保存完成!")});
        // The partly ticked 系统管理 is not stored, only its two ticked functions; the fully ticked 帮助
        // is stored itself, followed by each of its four functions.
        QCOMPARE(grants(QStringLiteral("002")), (QStringList{"系统参数设置", "系统日志", "帮助", "帮助主题",
                                                             "技术支持", "升级更新", "关于本系统"}));
        // Each grant row carries an object name beside the caption, here N49 for 系统日志.
        QCOMPARE(fx->db().scalar(QStringLiteral("select fobjectname from tuseraction"
                                                " where fuserid = '002' and ffunctionname = '系统日志'")),
                 QVariant(QStringLiteral("N49")));

        Tfrmmain& menu = fx->mainWindow(QStringLiteral("002"), QStringLiteral("张三"));
        // Every non-separator menu item must be visible exactly when it was granted, either by its
        // own caption or by belonging to the Help group.
        for (const MenuItemDef& item : menuItems()) {
            if (item.kind == OpenKind::Separator) continue;
            const bool granted = item.caption == QStringLiteral("系统参数设置") ||
                                 item.caption == QStringLiteral("系统日志") || item.group == MenuGroup::Help;
            QVERIFY2(menu.menuAction(item.caption)->isVisible() == granted, qPrintable(item.caption));
        }
    }

    // The tree always shows the grants of the operator the list stands on, so saving
    // never hands one operator's grants to another.
    void theTreeFollowsTheOperator() {
        // Moving from 001, who holds 送货单, to 002 must clear the tree. Saving then writes 002's
        // grants only, and moving back and forth reloads each operator's own ticks.
        addOperator(QStringLiteral("002"), QStringLiteral("张三"));
        const QStringList allOf001 = grants(QStringLiteral("001"));
        open();
        QVERIFY(ticked().contains(QStringLiteral("送货单")));
        goTo(QStringLiteral("002"));
        QVERIFY(ticked().isEmpty());
        tick(QStringLiteral("送货单"));
        w->tbtSaveRights->click();
        QCOMPARE(grants(QStringLiteral("002")), QStringList{QStringLiteral("送货单")});
        QCOMPARE(grants(QStringLiteral("001")), allOf001);
        goTo(QStringLiteral("001"));
        QCOMPARE(node(QStringLiteral("收款单"))->checkState(0), Qt::Checked);
        goTo(QStringLiteral("002"));
        QCOMPARE(ticked(), QStringList{QStringLiteral("送货单")});
    }

    void grantsAreRewrittenWhollyOrNotAtAll() {
        // The trigger aborts inserting 系统日志, which 001 still holds after 送货单 is unticked. One
        // error box carries the database message, and 001's grants stay as before, so the removal
        // of the old rows is undone together with the failed insert.
        fx->db().execute(
            QStringLiteral("create trigger refuse before insert on tuseraction"
                           " when new.ffunctionname = '系统日志' begin select raise(abort, 'refused'); end"));
        const QStringList before = grants(QStringLiteral("001"));
        open();
        tick(QStringLiteral("送货单"), Qt::Unchecked);
        w->tbtSaveRights->click();
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(int(dialogs::testing::shown().first().icon), int(dialogs::Icon::Error));
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("refused")));
        QCOMPARE(grants(QStringLiteral("001")), before);
    }

    // " ab " clashes with the stored "AB", so codes are compared trimmed and without regard to
    // case, and the message shows the trimmed code. Retyping one's own code with a trailing blank
    // is not a clash. An empty message means the save is accepted.
    void operatorCodes_data() {
        QTest::addColumn<QString>("editing"); // empty: a new operator
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("new, empty") << ""
                                    << "  "
                                    << "操作员编号不能为空!";
        QTest::newRow("new, taken") << ""
                                    << "001"
                                    << "操作员编号[ 001 ]已经存在!";
        QTest::newRow("new, taken with blanks and other case") << ""
                                                               << " ab "
                                                               << "操作员编号[ ab ]已经存在!";
        QTest::newRow("new, free") << ""
                                   << "003"
                                   << "";
        QTest::newRow("stored, another's code") << "002"
                                                << "001"
                                                << "操作员编号[ 001 ]已经存在!";
        QTest::newRow("stored, own code retyped") << "002"
                                                  << "002 "
                                                  << "";
        QTest::newRow("stored, emptied") << "002"
                                         << ""
                                         << "操作员编号不能为空!";
    }
    void operatorCodes() {
        QFETCH(QString, editing);
        QFETCH(QString, code);
        QFETCH(QString, message);
        addOperator(QStringLiteral("002"), QStringLiteral("张三"));
        addOperator(QStringLiteral("AB"), QStringLiteral("李四"));
        open();
        if (editing.isEmpty())
            w->btnNew->click();
        else
            goTo(editing);
        type(w->edtCode, code);
        type(w->edtName, QStringLiteral("王五"));
        w->btnSave->click();
        // A rejected save leaves the dataset editing. The table holds 3 rows (001, 002, AB), and 4
        // only when a new operator was accepted; editing 002 changes that row rather than adding
        // one.
        QCOMPARE(dialogs::testing::texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w->Qczy->isEditing(), !message.isEmpty());
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuser")),
                 editing.isEmpty() && message.isEmpty() ? 4 : 3);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuser where fName = '王五'")),
                 message.isEmpty() ? 1 : 0);
    }

    // A changed code takes the operator's grants along, in the row's transaction: a
    // refused row write leaves them where they were.
    void changedCodeTakesTheGrants_data() {
        // Grants are set under "002 " and counted with rtrim, so trailing blanks in stored codes
        // do not split an operator from his grants. "row refused" adds a trigger that aborts any
        // update of tuser, so the grants must stay with 002.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("holder");
        QTest::newRow("changed") << "007" << false << "007";
        QTest::newRow("own code retyped") << "002 " << false << "002";
        QTest::newRow("row refused") << "007" << true << "002";
    }
    void changedCodeTakesTheGrants() {
        QFETCH(QString, code);
        QFETCH(bool, refused);
        QFETCH(QString, holder);
        addOperator(QStringLiteral("002"), QStringLiteral("张三"));
        fx->setGrants(QStringLiteral("002 "), {QStringLiteral("送货单"), QStringLiteral("收款单")});
        const QStringList others = grants(QStringLiteral("001"));
        if (refused)
            fx->db().execute(QStringLiteral("create trigger refuse before update on tuser"
                                            " begin select raise(abort, 'refused'); end"));
        open();
        goTo(QStringLiteral("002"));
        type(w->edtCode, code);
        w->btnSave->click();
        // Only the refused save shows a box. Operator 001's grants are untouched in every row, and
        // afterwards neither the fixture's connection nor dmClient's adocnClient is left inside a
        // transaction.
        QCOMPARE(dialogs::testing::shown().size(), refused ? 1 : 0);
        QCOMPARE(
            fx->count(QStringLiteral("select count(*) from tuser where rtrim(fCode) = :c"), {{"c", holder}}),
            1);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuseraction where rtrim(fuserid) = :c"),
                           {{"c", holder}}),
                 2);
        QCOMPARE(grants(QStringLiteral("001")), others);
        QVERIFY(!fx->db().inTransaction());
        QVERIFY(!dmClient->adocnClient->inTransaction());
    }

    void passwordsAreStoredAsHashesOnlyWhenTyped() {
        open();
        QVERIFY(w->edtPwd->text().isEmpty());
        // A new operator without a password gets the empty one.
        w->btnNew->click();
        type(w->edtCode, QStringLiteral("002"));
        w->btnSave->click();
        QVERIFY(security::verifyPassword(storedHash(QStringLiteral("002")), QString()));
        // A new operator with one.
        w->btnNew->click();
        type(w->edtCode, QStringLiteral("003"));
        // The padded " secret " must verify as "secret", so the password is trimmed before
        // hashing; the stored hash never contains the plain text, and the box is emptied after the
        // save.
        w->edtPwd->setText(QStringLiteral(" secret "));
        w->btnSave->click();
        const QString hash = storedHash(QStringLiteral("003"));
        QVERIFY(!hash.contains(QStringLiteral("secret")));
        QVERIFY(security::verifyPassword(hash, QStringLiteral("secret")));
        QVERIFY(w->edtPwd->text().isEmpty());
        // Changing the name keeps the password.
        type(w->edtName, QStringLiteral("赵六"));
        w->btnSave->click();
        QCOMPARE(storedHash(QStringLiteral("003")), hash);
        // Typing a password alone is a change of the operator.
        QTest::keyClicks(w->edtPwd, QStringLiteral("other"));
        QVERIFY(w->Qczy->isEditing());
        w->btnSave->click();
        QVERIFY(security::verifyPassword(storedHash(QStringLiteral("003")), QStringLiteral("other")));
        // The box never shows what was typed for another operator.
        w->edtPwd->setText(QStringLiteral("typed"));
        goTo(QStringLiteral("001"));
        QVERIFY(w->edtPwd->text().isEmpty());
    }

    // A password typed alone counts as a change of the operator: choosing another
    // operator in the list saves it, with the name when that was changed too.
    void typedPasswordIsSavedWhenAnotherOperatorIsChosen_data() {
        QTest::addColumn<QString>("name"); // empty: the name is not changed
        QTest::newRow("password alone") << QString();
        QTest::newRow("password and name") << QStringLiteral("张三丰");
    }
    // The name is typed only for the second row. Making 001 current in the grid must save 002's
    // typed password, and the name only when it was changed, with no box and with the password box
    // emptied.
    void typedPasswordIsSavedWhenAnotherOperatorIsChosen() {
        QFETCH(QString, name);
        addOperator(QStringLiteral("002"), QStringLiteral("张三"), QStringLiteral("old"));
        open();
        goTo(QStringLiteral("002"));
        if (!name.isEmpty()) type(w->edtName, name, false);
        QTest::keyClicks(w->edtPwd, QStringLiteral("new"));
        // A click on the row of 001.
        QTableView* view = w->dbgczy->view();
        view->setCurrentIndex(view->model()->index(0, 0));
        QCOMPARE(w->Qczy->fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("001"));
        QVERIFY(security::verifyPassword(storedHash(QStringLiteral("002")), QStringLiteral("new")));
        QCOMPARE(fx->db().scalar(QStringLiteral("select fName from tuser where fCode = '002'")).toString(),
                 name.isEmpty() ? QStringLiteral("张三") : name);
        QVERIFY(w->edtPwd->text().isEmpty());
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // Ticks not saved when another operator is chosen: asked first; 是 saves them
    // for the operator they were ticked for, 否 drops them, 取消 stays on him.
    void unsavedTicksAskBeforeAnotherOperator_data() {
        // The answer is queued before the question appears. Only 是 stores 送货单 for 002, and only 取消
        // leaves 002 current.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("granted"); // to 002 afterwards
        QTest::addColumn<QString>("current");
        QTest::newRow("是") << int(dialogs::Button::Yes) << QStringList{QStringLiteral("送货单")} << "001";
        QTest::newRow("否") << int(dialogs::Button::No) << QStringList{} << "001";
        QTest::newRow("取消") << int(dialogs::Button::Cancel) << QStringList{} << "002";
    }
    void unsavedTicksAskBeforeAnotherOperator() {
        QFETCH(int, answer);
        QFETCH(QStringList, granted);
        QFETCH(QString, current);
        addOperator(QStringLiteral("002"), QStringLiteral("张三"));
        const QStringList allOf001 = grants(QStringLiteral("001"));
        open();
        goTo(QStringLiteral("002"));
        tick(QStringLiteral("送货单"));
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        QTableView* view = w->dbgczy->view();
        view->setCurrentIndex(view->model()->index(0, 0));
        // The question is asked while still on 002, so 是 saves the ticks for 002 and never for
        // 001.
        QCOMPARE(dialogs::testing::shown().first().text, QStringLiteral("权限已修改，是否保存？"));
        QCOMPARE(grants(QStringLiteral("002")), granted);
        QCOMPARE(grants(QStringLiteral("001")), allOf001);
        // Events are processed before the position is checked; the grid's current row must then
        // agree with the dataset's recNo.
        QCoreApplication::processEvents();
        QCOMPARE(w->Qczy->fieldByName(QStringLiteral("fCode"))->asString(), current);
        QCOMPARE(view->currentIndex().row(), w->Qczy->recNo());
        if (current == QLatin1String("002"))
            QCOMPARE(ticked(), QStringList{QStringLiteral("送货单")});
        else
            QVERIFY(ticked().contains(QStringLiteral("收款单")));
    }

    // Ticks not saved when the window closes, by "关闭", the close box or Esc: asked as
    // when another operator is chosen; 取消 keeps the window open with the ticks.
    void unsavedTicksAskBeforeClosing_data() {
        // Three ways of closing times four cases give twelve rows. In 未改 nothing is ticked, no
        // answer is queued (-1) and no question may be asked.
        QTest::addColumn<int>("how"); // 0 "关闭", 1 the close box, 2 Esc
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("granted"); // to 002 afterwards
        QTest::addColumn<bool>("closed");
        const char* ways[] = {"关闭", "关闭框", "Esc"};
        for (int how = 0; how < 3; ++how) {
            QTest::addRow("%s 是", ways[how])
                << how << true << int(dialogs::Button::Yes) << QStringList{QStringLiteral("送货单")} << true;
            QTest::addRow("%s 否", ways[how])
                << how << true << int(dialogs::Button::No) << QStringList{} << true;
            QTest::addRow("%s 取消", ways[how])
                << how << true << int(dialogs::Button::Cancel) << QStringList{} << false;
            QTest::addRow("%s 未改", ways[how]) << how << false << -1 << QStringList{} << true;
        }
    }
    void unsavedTicksAskBeforeClosing() {
        QFETCH(int, how);
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(QStringList, granted);
        QFETCH(bool, closed);
        addOperator(QStringLiteral("002"), QStringLiteral("张三"));
        w = new Tfrmczygl;
        frmczygl = w;
        // The window may delete itself on closing, which is why it is watched through the QPointer
        // below.
        w->setModal(true); // as the menu opens it
        w->show();
        const QPointer<Tfrmczygl> window = w;
        goTo(QStringLiteral("002"));
        if (changed) tick(QStringLiteral("送货单"));
        if (answer >= 0) dialogs::testing::queueAnswer(dialogs::Button(answer));
        if (how == 0)
            w->tbtClose->click();
        else if (how == 1)
            w->close();
        else
            QTest::keyClick(w->dbgczy->view(), Qt::Key_Escape);
        QCOMPARE(dialogs::testing::texts().value(0),
                 changed ? QStringLiteral("权限已修改，是否保存？") : QString());
        QCOMPARE(grants(QStringLiteral("002")), granted);
        // Runs any pending deleteLater so a window that deletes itself on closing is gone before
        // the check; closed holds when it is either deleted or hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window.isNull() || !window->isVisible(), closed);
        if (closed) return;
        QCOMPARE(w->Qczy->fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("002"));
        QCOMPARE(ticked(), QStringList{QStringLiteral("送货单")});
    }

    // An operator typed or changed and not saved is asked about on closing, as the other
    // editors ask: 是 stores him, 否 drops what was typed, 取消 keeps the window open.
    void typedOperatorAsksBeforeClosing_data() {
        // 新增 rows add operator 003 through btnNew; 修改 rows clear 002's name. Both then type a new
        // name before closing.
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        for (const bool added : {true, false}) {
            const char* what = added ? "新增" : "修改";
            QTest::addRow("%s 是", what) << added << int(dialogs::Button::Yes) << true;
            QTest::addRow("%s 否", what) << added << int(dialogs::Button::No) << true;
            QTest::addRow("%s 取消", what) << added << int(dialogs::Button::Cancel) << false;
        }
    }
    void typedOperatorAsksBeforeClosing() {
        QFETCH(bool, added);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        addOperator(QStringLiteral("002"), QStringLiteral("张三"));
        open();
        const QPointer<Tfrmczygl> window = w;
        if (added) {
            w->btnNew->click();
            QTest::keyClicks(w->edtCode, QStringLiteral("003"));
        } else {
            goTo(QStringLiteral("002"));
            w->edtName->clear();
        }
        QTest::keyClicks(w->edtName, QStringLiteral("lisi"));
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->tbtClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The table holds 001 and 002, plus the new 003 only when it was added and 是 stored it;
        // when the window stays open the typed name is still in its box.
        QCOMPARE(dialogs::testing::texts().value(0), QStringLiteral("是否保存当前的修改？"));
        const bool stored = answer == int(dialogs::Button::Yes);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuser where fName = 'lisi'")), int(stored));
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuser")), 2 + int(added && stored));
        QCOMPARE(window.isNull() || !window->isVisible(), closed);
        if (!closed) QCOMPARE(w->edtName->text(), QStringLiteral("lisi"));
    }

    // Setting the default for 002 leaves 001 flagged too, so two rows are flagged; clearing it
    // removes only 002's flag.
    void defaultFlag() {
        addOperator(QStringLiteral("002"), QStringLiteral("张三"));
        open();
        goTo(QStringLiteral("002"));
        w->tbtSetDefault->click();
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuser where fFlag <> 0")), 2);
        w->tbtClearDefault->click();
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuser where fFlag <> 0 and fCode = '002'")),
                 0);
    }

    // 取消 keeps both operators and 002's two grants; Ok deletes the row together with every grant
    // whose code matches after rtrim.
    void deletingAnOperatorTakesHisGrants_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("operators");
        QTest::addColumn<int>("grants");
        QTest::newRow("cancel") << int(dialogs::Button::Cancel) << 2 << 2;
        QTest::newRow("ok") << int(dialogs::Button::Ok) << 1 << 0;
    }
    void deletingAnOperatorTakesHisGrants() {
        QFETCH(int, answer);
        QFETCH(int, operators);
        QFETCH(int, grants);
        addOperator(QStringLiteral("002"), QStringLiteral("张三"));
        fx->setGrants(QStringLiteral("002 "), {QStringLiteral("送货单"), QStringLiteral("收款单")});
        open();
        goTo(QStringLiteral("002"));
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->btnDelete->click();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您确认要删除[ 张三 ]吗？"));
        QCOMPARE(dialogs::testing::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuser")), operators);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tuseraction where rtrim(fuserid) = '002'")),
                 grants);
    }

    // runMenuItem returns only after the modal window is closed, so the zero-delay timer fires
    // inside it, records the window and clicks 关闭. After deferred deletes both the QPointer and
    // frmczygl must be null, so the second round gets a new window.
    void theMenuOpensAFreshModalWindowEachTime() {
        Tfrmmain& menu = fx->mainWindow();
        for (int round = 0; round < 2; ++round) {
            QPointer<Tfrmczygl> seen;
            QTimer::singleShot(0, qApp, [&] {
                seen = frmczygl;
                if (seen) {
                    QVERIFY(seen->isModal());
                    seen->tbtClose->click();
                }
            });
            menu.runMenuItem(*menuItemByCaption(QStringLiteral("操作员管理及授权")));
            QVERIFY(seen);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!seen && !frmczygl);
        }
    }
};

// QTEST_MAIN builds the QApplication and runs each private slot, once per row of its _data
// function.
QTEST_MAIN(tst_OperatorsWindow)
#include "tst_OperatorsWindow.moc"
