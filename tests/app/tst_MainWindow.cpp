/*
 * Drives the program's main window through its menu, its tool buttons, the embedded page and the
 * address box. Each test builds a new ProgramFixture, and most log in through makeWindow. Dialog
 * boxes and shell requests are replaced by test doubles that record each box and each open or
 * start request. Every named menu action that fires is appended to `triggered`, which shows which
 * items a link code ran. Modal windows such as the login are answered by zero-delay timers started
 * before the action that opens them; these fire inside the window's own event loop. cleanup
 * deletes every top-level window a test left behind before the fixture and its connections go.
 */
#include "common/ProgramFixture.h"
#include "documents/NoteTest.h"

#include "admin/About.h"
#include "admin/BackupWindow.h"
#include "admin/ChangePasswordDialog.h"
#include "admin/CompanyInfoWindow.h"
#include "admin/CompanyRow.h"
#include "admin/LoginDialog.h"
#include "admin/RestoreWindow.h"
#include "app/MainWindow.h"
#include "app/MenuTable.h"
#include "data/Globals.h"
#include "documents/NoteBatchWindow.h"
#include "documents/NoteListWindow.h"
#include "documents/NotePrinting.h"
#include "documents/NoteSearchDialog.h"
#include "documents/ReadOnlyNoteView.h"
#include "documents/ReceiptForm.h"
#include "documents/ReceiptSearchDialog.h"
#include "forms/ChildWindow.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerEditor.h"
#include "masterdata/CustomerPicker.h"
#include "masterdata/CustomerSearch.h"
#include "security/Password.h"
#include "ui/Dialogs.h"
#include "ui/Shell.h"
#include "ui/WebBrowser.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {

// The box text expected whenever a link code names an item the current operator has no right to.
const QString kNoRight = QStringLiteral("你没用使用该功能的权限，请与管理员联系!");

// Lists the captions of all non-separator menu items in table order. This is the whole menu as an
// operator with every right sees it.
QStringList itemCaptions() {
    QStringList all;
    for (const MenuItemDef& item : menuItems())
        if (item.kind != OpenKind::Separator) all << item.caption;
    return all;
}

// Works on a copy of `list` and removes every occurrence of each string in `drop`. For example,
// itemCaptions() without {"送货单"} grants everything but that item.
QStringList without(QStringList list, const QStringList& drop) {
    for (const QString& d : drop)
        list.removeAll(d);
    return list;
}

// The windows of the program besides the main window, shown, minimised or hidden.
QStringList programWindows(const QWidget* main) {
    // Windows already closed with deleteLater are deleted here first, so only those still alive
    // are listed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList names;
    // Only Window and Dialog types count, so tooltips and popups are skipped. Hidden windows count
    // too. The names are sorted so the order of creation does not matter.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && (top->windowType() == Qt::Window || top->windowType() == Qt::Dialog))
            names << top->objectName();
    names.sort();
    return names;
}

} // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // Points at the fixture's main window. The fixture owns it and frees it in fx.reset().
    Tfrmmain* w = nullptr;
    QStringList triggered;

    // Logs "001" in without the dialog and builds the main window around it.
    void makeWindow(const QString& user = QStringLiteral("001")) {
        w = &fx->mainWindow(user);
        // Only leaf actions with an object name are connected, not submenu entries, so `triggered`
        // lists the items that were run.
        for (QAction* a : w->MainMenu1->findChildren<QAction*>())
            if (!a->objectName().isEmpty() && !a->menu())
                connect(a, &QAction::triggered, this, [this, a] { triggered << a->text(); });
    }

    // "002", a clerk without the price right who may open the notes and their list.
    void addClerk() {
        // The stored password is the hash of an empty string, so the login dialog accepts "002"
        // without typing a password.
        fx->db().execute(QStringLiteral("insert into tuser (fCode, fName, fPWD, fFlag, FLOCK)"
                                        " values ('002', '录入员', :pwd, 0, 0)"),
                         {{"pwd", security::hashPassword(QString())}});
        // Rights are granted by menu caption, so the clerk sees only these two items.
        fx->setGrants(QStringLiteral("002"), {QStringLiteral("送货单"), QStringLiteral("送货单列表")});
    }

    // "更换操作员" to `user`; true when the login came, that is when every window closed.
    bool changeOperator(const QString& user) {
        bool loginShown = false;
        QTimer answer; // gone with this call, should no login come
        answer.setSingleShot(true);
        connect(&answer, &QTimer::timeout, this, [&loginShown, user] {
            // The timer is started before the trigger, so it fires inside the login dialog's modal
            // loop. Any other modal widget is left alone, and loginShown stays false.
            auto* login = qobject_cast<TEnter_F*>(QApplication::activeModalWidget());
            if (!login) return;
            loginShown = true;
            login->RzEdit2->setEditText(user);
            login->RzBitBtn1->click();
        });
        answer.start(0);
        w->menuAction(QStringLiteral("更换操作员"))->trigger();
        // Windows closed during the change are deleted now, so the callers' QPointers are already
        // null when they check them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return loginShown;
    }

    // "送货单" with a new note typed in (a customer and one line, not saved), minimised.
    TfrmCustomerOut* minimisedUnsavedNote() {
        w->menuAction(QStringLiteral("送货单"))->trigger();
        // The global that the menu item fills in. It stays null if the item opened no form.
        TfrmCustomerOut* note = frmCustomerOut;
        if (!note) return nullptr;
        // acNew starts a note. A customer and one line are typed in but never saved, so closing
        // the form has unsaved work to ask about.
        trigger(note, "acNew");
        setValue(note, "fkhmc", QStringLiteral("新客户"));
        addLine(note, QStringLiteral("螺丝"), 2, 3);
        note->showMinimized();
        return note;
    }

    // Opens a window as the operator would and leaves it minimised or hidden.
    QWidget* openWindow(const QString& how) {
        // Runs a menu item by its UTF-8 caption, as a click in the menu would.
        auto item = [this](const char* caption) { w->menuAction(QString::fromUtf8(caption))->trigger(); };
        // Minimises the frame that windowFrame returns for the window, and passes a null window
        // through untouched.
        auto minimised = [](QWidget* window) {
            if (window) windowFrame(window)->showMinimized();
            return window;
        };
        // Each named case below opens its window the way an operator would. It then returns the
        // window whose disappearance the caller checks, including windows that a close button only
        // hid.
        if (how == QLatin1String("note form")) return minimisedUnsavedNote();
        if (how == QLatin1String("note search")) {
            item("送货单");
            trigger(frmCustomerOut, "acFind");
            frmLookupCustomerOut->bitbtnClose->click(); // only hides it
            minimised(frmCustomerOut);
            return frmLookupCustomerOut;
        }
        if (how == QLatin1String("customer picker")) {
            item("送货单");
            QPointer<QWidget> picker;
            QTimer::singleShot(0, this, [&picker] {
                picker = frmCustomerFilter;
                if (frmCustomerFilter) frmCustomerFilter->btCancel->click(); // only hides it
            });
            pickCustomer(frmCustomerOut);
            minimised(frmCustomerOut);
            return picker;
        }
        if (how == QLatin1String("receipt form")) {
            item("收款单");
            return minimised(frmPaymentCustomer);
        }
        if (how == QLatin1String("receipt search")) {
            item("收款单");
            trigger(frmPaymentCustomer, "acFind");
            frmLookupPaymentCustomer->bitbtnClose->click(); // minimises it in the client area
            minimised(frmPaymentCustomer);
            return frmLookupPaymentCustomer;
        }
        if (how == QLatin1String("customer search")) {
            item("客户资料");
            trigger(frmBaseCustomer, "acFilter");
            minimised(frmLookupProCus);
            minimised(frmBaseCustomer);
            return frmLookupProCus;
        }
        if (how == QLatin1String("batch processing")) {
            item("送货单");
            // The batch window is opened on the note form, and both are minimised.
            TfrmPLCL* batch = TfrmPLCL::Open(frmCustomerOut);
            minimised(frmCustomerOut);
            return minimised(batch);
        }
        if (how == QLatin1String("read-only note view")) {
            item("送货明细表");
            QWidget* report = visibleForm(QStringLiteral("fhmxform"));
            // The note with id "1" is opened read-only from the report window.
            QWidget* view = TfrmQueryCustomerOut::ShowNote(report, QStringLiteral("1"));
            minimised(report);
            return minimised(view);
        }
        if (how == QLatin1String("template choice")) {
            OpenTemplateChoice();
            return minimised(visibleForm(QStringLiteral("frm_printselect")));
        }
        if (how == QLatin1String("template maintenance")) {
            OpenTemplateMaintenance();
            return minimised(visibleForm(QStringLiteral("frm_printDesgin")));
        }
        if (how == QLatin1String("backup")) {
            item("备份数据库");
            Form_DataBak->btnCancel->click();
            return Form_DataBak;
        }
        if (how == QLatin1String("restore")) {
            // The restore item asks first. The queued Ok lets the window open before its cancel
            // button is clicked.
            dialogs::testing::queueAnswer(dialogs::Button::Ok);
            item("恢复数据库");
            Form_DataBak2->btnCancel->click();
            return Form_DataBak2;
        }
        if (how == QLatin1String("password")) {
            // The password dialog is modal, so the click on "btnLeave" is scheduled to run inside
            // its loop. The item returns after the dialog has left.
            QTimer::singleShot(0, this, [] {
                if (frm_mmsg) frm_mmsg->btnLeave->click();
            });
            item("修改操作员密码");
            return frm_mmsg;
        }
        if (how == QLatin1String("about")) {
            item("关于本系统");
            AboutBox->OKButton->click();
            return AboutBox;
        }
        // A menu item whose window is minimised.
        const MenuItemDef* def = menuItemByCaption(how);
        // Fallback for any other menu caption: an unknown caption gives nullptr.
        if (!def) return nullptr;
        // The new window is found by comparing the top-level widgets before and after the item
        // runs. The first visible new one that is not a tooltip is minimised and returned.
        const QWidgetList before = QApplication::topLevelWidgets();
        item(how.toUtf8().constData());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!before.contains(top) && top->isVisible() && top->windowType() != Qt::ToolTip)
                return minimised(top);
        return nullptr;
    }

    QStringList visibleItems() const {
        QStringList shown;
        // Collects the text of each visible, non-separator action under every top-level menu, in
        // menu order. Each top-level action is expected to carry a menu.
        for (QAction* top : w->MainMenu1->actions())
            for (QAction* a : top->menu()->actions())
                if (!a->isSeparator() && a->isVisible()) shown << a->text();
        return shown;
    }

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        shell::testing::enable();
    }
    void init() {
        fx = std::make_unique<ProgramFixture>();
        dialogs::testing::clear();
        shell::testing::clear();
        triggered.clear();
        ProgramFixture::startOver();
    }
    void cleanup() {
        // The about box is deleted and its global cleared first, so the next test's single-window
        // check cannot find a stale pointer.
        delete AboutBox;
        AboutBox = nullptr;
        // Windows a test left open hold data sets on this test's connections.
        QList<QPointer<QWidget>> left;
        // The windows are held in QPointers, so one deleted along with another becomes null, and
        // deleting null does nothing.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && (top->windowType() == Qt::Window || top->windowType() == Qt::Dialog)) left << top;
        for (const QPointer<QWidget>& top : std::as_const(left))
            delete top.data();
        // w is not deleted here: fx.reset() frees the main window together with the fixture.
        w = nullptr;
        fx.reset();
        // The operator globals are cleared so the next login starts from nothing.
        CurrentOperatorCode.clear();
        CurrentOperatorName.clear();
    }

    void menuTableMatchesTheRightsTree() {
        // Rights are granted on the captions of TMENUOBJECT's functions: they must be
        // the menu's captions and component names, group by group, in order.
        const auto rows = fx->db().select(
            QStringLiteral("select f.OBJECTCAPTION, f.objectname, g.TAG from TMENUOBJECT f"
                           " join TMENUOBJECT g on g.ID = cast(f.PARENT_ID as integer) and g.PARENT_ID = '0'"
                           " order by g.TAG, f.TAG"));
        QStringList tree, table;
        for (const QVariantList& r : rows.rows)
            tree << QStringLiteral("%1|%2|%3").arg(r[2].toInt()).arg(r[0].toString(), r[1].toString());
        for (const MenuItemDef& item : menuItems())
            if (item.kind != OpenKind::Separator)
                table
                    << QStringLiteral("%1|%2|%3").arg(int(item.group) + 1).arg(item.caption, item.objectName);
        QCOMPARE(table, tree);
    }

    void rightsShowExactlyTheGrantedItems_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("grants");
        QTest::addColumn<QStringList>("shown");
        // The blank after "送货单" is ignored. The expected list follows menu order, not the order of
        // the grants.
        QTest::newRow("trailing blank in the grant")
            << "002" << QStringList{"送货单 ", "系统日志"} << QStringList{"系统日志", "送货单"};
        // A shorter caption does not grant the longer ones, and a caption with a trailing
        // character matches nothing.
        QTest::newRow("caption is compared whole")
            << "002" << QStringList{"汇总表", "汇总表(按货品)x"} << QStringList{};
        QTest::newRow("one report of four")
            << "002" << QStringList{"汇总表(按货品)"} << QStringList{"汇总表(按货品)"};
        // The blanks around the code are ignored: the grants were set for "002", and " 002 " gets
        // them.
        QTest::newRow("operator code with blanks")
            << " 002 " << QStringList{"退出系统"} << QStringList{"退出系统"};
        QTest::newRow("no grants") << "002" << QStringList{} << QStringList{};
    }
    void rightsShowExactlyTheGrantedItems() {
        QFETCH(QString, user);
        QFETCH(QStringList, grants);
        QFETCH(QStringList, shown);
        fx->setGrants(QStringLiteral("002"), grants);
        makeWindow(user);
        QCOMPARE(visibleItems(), shown);
        // Top-level menus stay, even when empty.
        for (QAction* top : w->MainMenu1->actions())
            QVERIFY(top->isVisible());
    }

    void rightsFollowTheOperatorAfterAChange() {
        makeWindow();
        // The fixture's operator "001" sees every item at first.
        QCOMPARE(visibleItems(), itemCaptions());
        fx->setGrants(QStringLiteral("002"), {QStringLiteral("收款单")});
        CurrentOperatorCode = QStringLiteral("002");
        // With the global operator code changed directly, Button3 applies the rights again, now
        // those of "002".
        w->Button3->click();
        QCOMPARE(visibleItems(), QStringList{QStringLiteral("收款单")});
    }

    void failedRightsQueryKeepsTheMenuAndSaysWhy() {
        makeWindow();
        // With the rights table renamed, the query fails. One error box is expected, and the menu
        // stays complete.
        fx->db().execute(QStringLiteral("alter table tuseraction rename to tuseraction_old"));
        w->ApplyOperatorRights();
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Error);
        QCOMPARE(visibleItems(), itemCaptions());
    }

    void existFormComparesWholeNamesOfVisibleWindows() {
        QWidget productType;
        productType.setObjectName(QStringLiteral("frmBaseProductType"));
        productType.show();
        // The name is compared without regard to case, a mere prefix does not match, and a hidden
        // window does not count as open.
        QVERIFY(Tfrmmain::ExistForm(QStringLiteral("FRMBASEPRODUCTTYPE")));
        QVERIFY(!Tfrmmain::ExistForm(QStringLiteral("frmBaseProduct")));
        productType.hide();
        QVERIFY(!Tfrmmain::ExistForm(QStringLiteral("frmBaseProductType")));
    }

    void singleWindowIsBroughtBackNotOpenedTwice() {
        makeWindow();
        w->CoolBar1->show();
        w->menuAction(QStringLiteral("关于本系统"))->trigger();
        QVERIFY(AboutBox && AboutBox->isVisible());
        QVERIFY(w->CoolBar1->isHidden()); // a new window hides the tool bar
        TAboutBox* first = AboutBox;

        w->CoolBar1->show();
        w->menuAction(QStringLiteral("关于本系统"))->trigger();
        QCOMPARE(AboutBox, first);
        QVERIFY(!w->CoolBar1->isHidden()); // bringing one back leaves it alone

        // A hidden box is not open: the next click makes a new one.
        AboutBox->OKButton->click();
        QVERIFY(!first->isVisible());
        w->menuAction(QStringLiteral("关于本系统"))->trigger();
        QVERIFY(AboutBox && AboutBox->isVisible());
        QVERIFY(AboutBox != first);
    }

    void itemsWithoutAWindowDoNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("single") << int(OpenKind::Single);
        QTest::newRow("kept") << int(OpenKind::Kept);
        QTest::newRow("kept modal") << int(OpenKind::KeptModal);
    }
    void itemsWithoutAWindowDoNothing() {
        QFETCH(int, kind);
        // An item whose window is not plugged in yet: no window, no message.
        const MenuItemDef unplugged{
            MenuGroup::Business, QStringLiteral("未接入"),       QStringLiteral("NTest"),
            OpenKind(kind),      QStringLiteral("frmUnplugged"), {}};
        makeWindow();
        const QWidgetList before = QApplication::topLevelWidgets();
        // No new top-level widget and no box may come out of it.
        w->runMenuItem(unplugged);
        QCOMPARE(QApplication::topLevelWidgets(), before);
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    void messageItems_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("texts");
        const QString repair =
            "压缩数据前将先进行数据备份，修复过程可能会丢失数据,是否继续?(该操作无法还原,请慎重操作！！！)";
        // Each row gives the queued answers and every box text expected, in order. An empty list
        // for "初始化数据库" means that item shows no box at all.
        QTest::newRow("update") << "数据库更新" << QList<int>{}
                                << QStringList{"你现在使用的为当前最新版本，无数据包更新!"};
        QTest::newRow("repair ok") << "数据库压缩与修复" << QList<int>{int(dialogs::Button::Ok)}
                                   << QStringList{repair, "修复完成!"};
        QTest::newRow("repair cancel")
            << "数据库压缩与修复" << QList<int>{int(dialogs::Button::Cancel)} << QStringList{repair};
        // The data it replaces is kept: the question says where (%1, the backup folder).
        QTest::newRow("restore cancel")
            << "恢复数据库" << QList<int>{int(dialogs::Button::Cancel)}
            << QStringList{"恢复数据库后，将会覆盖当前数据库的数据,是否继续?(覆盖前的数据会备份到 %1 "
                           "文件夹,文件名以_还原前.bak结尾,请慎重操作！！！)"};
        QTest::newRow("initialise") << "初始化数据库" << QList<int>{} << QStringList{};
    }
    void messageItems() {
        QFETCH(QString, item);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, texts);
        makeWindow();
        // The repair backs the file up into the program folder's backup folder first.
        AppDir = fx->dir.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(AppDir + QStringLiteral("DataBackup")));
        for (int a : answers)
            dialogs::testing::queueAnswer(dialogs::Button(a));
        w->menuAction(item)->trigger();
        // %1 is filled in with the native form of the backup folder's path, so the expected
        // question matches on any platform.
        for (QString& text : texts)
            text.replace(QStringLiteral("%1"),
                         QDir::toNativeSeparators(AppDir + QStringLiteral("DataBackup")));
        QCOMPARE(dialogs::testing::texts(), texts);
        // The item must not leave a busy cursor behind, whatever the answer.
        QVERIFY(!QApplication::overrideCursor());
    }

    void helpOpensTheHelpFileOrSaysItIsMissing() {
        makeWindow();
        AppDir = fx->dir.path() + QLatin1Char('/');
        const QString file = AppDir + QStringLiteral("帮助.chm");
        w->menuAction(QStringLiteral("帮助主题"))->trigger();
        // The help file is handed to the shell double as "open:<path>", and no box appears.
        QCOMPARE(shell::testing::requests(), QStringList{"open:" + file});
        QVERIFY(dialogs::testing::shown().isEmpty());

        // With that path set to fail, the same request through FlatButton2 ends in one box:
        // caption "注意" and no icon.
        shell::testing::setFailing({file});
        w->FlatButton2->click();
        QCOMPARE(dialogs::testing::shown().size(), 1);
        const dialogs::Box box = dialogs::testing::shown().first();
        QCOMPARE(box.caption, QStringLiteral("注意"));
        QCOMPARE(box.text, QStringLiteral("找不到帮助文件,请到网站下载!"));
        QCOMPARE(box.icon, dialogs::Icon::None);
    }

    void updaterEndsTheProgramWithoutExitEntry() {
        makeWindow();
        w->menuAction(QStringLiteral("升级更新"))->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{"系统自动更新完成后，请重新进入软件!"});
        QCOMPARE(shell::testing::requests(),
                 QStringList{"start:" + QDir(fx->dir.path()).absoluteFilePath("AutoUpgrader.exe")});
        // The updater is started through the shell, and the program ends without writing any log
        // entry.
        QVERIFY(programEnded());
        QCOMPARE(fx->count("select count(*) from tsyslog"), 0);
    }

    void exitQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("entries");
        QTest::newRow("cancel") << int(dialogs::Button::Cancel) << 0;
        QTest::newRow("ok") << int(dialogs::Button::Ok) << 1;
    }
    void exitQuestion() {
        QFETCH(int, answer);
        QFETCH(int, entries);
        makeWindow();
        // Shows the window as after a login, which gives the single "登录系统" entry counted below.
        // The boxes this shows are then cleared.
        ProgramFixture::showLoggedIn(*w);
        dialogs::testing::clear();
        QWidget child;
        child.show();
        w->addChildWindow(&child);
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->menuAction(QStringLiteral("退出系统"))->trigger();
        // The child window is hidden before the question, whatever the answer.
        QVERIFY(!child.isVisible());
        QCOMPARE(dialogs::testing::shown().size(), 1);
        const dialogs::Box box = dialogs::testing::shown().first();
        QCOMPARE(box.caption, QStringLiteral("询问"));
        QCOMPARE(box.text, QStringLiteral("您确定要退出当前系统吗？"));
        QCOMPARE(box.buttons, dialogs::Button::Ok | dialogs::Button::Cancel);
        // Ok closes the main window and logs one exit entry for "001" named "系统管理员". Cancel leaves
        // the window visible and logs nothing more.
        QCOMPARE(w->isVisible(), entries == 0);
        QCOMPARE(fx->count("select count(*) from tsyslog where up_name = '登录系统'"), 1);
        QCOMPARE(fx->count("select count(*) from tsyslog where up_name <> '登录系统'"), entries);
        QCOMPARE(fx->count("select count(*) from tsyslog where up_name = '退出系统' and obj_name = '退出'"
                           " and User_id = '001' and User_name = '系统管理员'"),
                 entries);
    }

    void exitEntryFailureIsReported() {
        makeWindow();
        // Once the log table is renamed, writing the exit entry fails. The second box reports it
        // under the caption "提示".
        fx->db().execute(QStringLiteral("alter table tsyslog rename to tsyslog_old"));
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        w->FlatButton3->click();
        QCOMPARE(dialogs::testing::shown().size(), 2);
        QCOMPARE(dialogs::testing::shown().last().caption, QStringLiteral("提示"));
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您没有正常退出系统，下次注意！"));
    }

    void linkCodeDispatch_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("notGranted");
        QTest::addColumn<QStringList>("run");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("cancelled");
        // A "shd:" code is found anywhere in the address, here after a file path. Any code cancels
        // the navigation.
        QTest::newRow("code behind a path")
            << "file:///c/web/shd:10110" << QStringList{} << QStringList{"送货单"} << QStringList{}
            << QStringList{} << true;
        // The codes run in menu-table order, not in address order: 10120 (送货单列表) runs before
        // 20110.
        QTest::newRow("two codes run in table order")
            << "about:blank?a=shd:20110&b=shd:10120" << QStringList{}
            << QStringList{"送货单列表", "送货明细表"} << QStringList{} << QStringList{} << true;
        QTest::newRow("code without the right") << "shd:10110" << QStringList{"送货单"} << QStringList{}
                                                << QStringList{kNoRight} << QStringList{} << true;
        // The code without the right only shows the message. The other code still runs its item.
        QTest::newRow("one of two without the right")
            << "shd:10110 shd:10120" << QStringList{"送货单"} << QStringList{"送货单列表"}
            << QStringList{kNoRight} << QStringList{} << true;
        // Codes are matched whole: 20201 does not also run the item of 20200, and the next row
        // shows the reverse.
        QTest::newRow("20201 is profit analysis only")
            << "shd:20201" << QStringList{} << QStringList{"利润分析"} << QStringList{} << QStringList{}
            << true;
        QTest::newRow("20200 is the annual salesman summary only")
            << "shd:20200" << QStringList{} << QStringList{"年度汇总(按业务员)"} << QStringList{}
            << QStringList{} << true;
        // Codes written back to back are all found. The supplier pages open through the shell
        // under Supplier/Host, even with every menu right withheld.
        QTest::newRow("supplier pages need no right")
            << "shd:50110shd:70120shd:70110" << itemCaptions() << QStringList{} << QStringList{}
            << QStringList{"open:http://host.test/video.asp", "open:http://host.test/",
                           "open:http://host.test/contact.asp"}
            << true;
        // "shd:1011" has only four digits, so it is no code: nothing runs and the navigation goes
        // ahead.
        QTest::newRow("no code navigates") << "http://host.test/shd:1011" << QStringList{} << QStringList{}
                                           << QStringList{} << QStringList{} << false;
    }
    void linkCodeDispatch() {
        QFETCH(QString, address);
        QFETCH(QStringList, notGranted);
        QFETCH(QStringList, run);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, opened);
        QFETCH(bool, cancelled);
        settings::setValue(QStringLiteral("Supplier/Host"), QStringLiteral("http://host.test/"));
        fx->setGrants(QStringLiteral("001"), without(itemCaptions(), notGranted));
        makeWindow();
        bool cancel = false;
        // cancel is an out-parameter: the window sets it to true when the address held a code.
        w->WebBrowser1BeforeNavigate2(address, cancel);
        QCOMPARE(triggered, run);
        QCOMPARE(dialogs::testing::texts(), messages);
        QCOMPARE(shell::testing::requests(), opened);
        QCOMPARE(cancel, cancelled);
    }

    void pageLinksRunTheirCodes() {
        makeWindow();
        // The page is loaded from the test resources' web/lqt.htm.
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/");
        w->FlatButton1->click();
        QVERIFY(w->WebBrowser1->LocationURL().endsWith(QStringLiteral("web/lqt.htm")));
        const QString html = w->WebBrowser1->toHtml();
        // Every code of the dispatch has a link on the page.
        for (const char* code :
             {"shd:10110", "shd:20201", "shd:30201", "shd:40180", "shd:50140", "shd:70120"})
            QVERIFY2(html.contains(QStringLiteral("href=\"%1\"").arg(QLatin1String(code))), code);
        // A cancelled navigation keeps the page.
        Q_EMIT w->WebBrowser1->anchorClicked(QUrl(QStringLiteral("shd:20202")));
        QCOMPARE(triggered, QStringList{"收款明细表"});
        QVERIFY(w->WebBrowser1->LocationURL().endsWith(QStringLiteral("web/lqt.htm")));
    }

    void typingInTheAddressBoxActsOnCodesAtOnceAndOnWebAddressesOnEnter() {
        makeWindow();
        // keyClicks types one character at a time. The item runs as soon as the text forms a code,
        // without Enter.
        QTest::keyClicks(w->cb1->lineEdit(), QStringLiteral("shd:30170"));
        QCOMPARE(triggered, QStringList{"企业信息"});

        w->cb1->setEditText(QString());
        QTest::keyClicks(w->cb1->lineEdit(), QStringLiteral("http://host.test/a"));
        // A web address is not opened while it is being typed, only on Enter.
        QVERIFY(shell::testing::requests().isEmpty());
        QTest::keyClick(w->cb1->lineEdit(), Qt::Key_Return);
        QCOMPARE(shell::testing::requests(), QStringList{"open:http://host.test/a"});
        // FlatButton4 sends the typed address to the shell once more, giving a second request.
        w->FlatButton4->click();
        QCOMPARE(shell::testing::requests().size(), 2);
    }

    void addressBoxEntriesAndFixedTargets() {
        settings::setValue(QStringLiteral("Supplier/Forum"), QStringLiteral("http://forum.test/"));
        settings::setValue(QStringLiteral("Web/Search2"), QStringLiteral("http://search.test/"));
        settings::setValue(QStringLiteral("Web/Portal1"), QStringLiteral("http://portal1.test/"));
        settings::setValue(QStringLiteral("Web/Portal2"), QStringLiteral("http://portal2.test/"));
        settings::setValue(QStringLiteral("Web/Portal3"), QStringLiteral("http://portal3.test/"));
        makeWindow();
        QStringList entries;
        for (int i = 0; i < w->cb1->count(); ++i)
            entries << w->cb1->itemText(i);
        // Four fixed captions come first, then the three portal settings as they stand. Indexes 1,
        // 3 and 6 are therefore the forum, Web/Search2 and the third portal.
        QCOMPARE(entries, (QStringList{"澄洲软件", "澄洲论坛", "谷歌", "百度", "http://portal1.test/",
                                       "http://portal2.test/", "http://portal3.test/"}));
        for (int i : {1, 3, 6}) {
            w->cb1->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, so the signal is emitted by hand.
            Q_EMIT w->cb1->activated(i);
        }
        QCOMPARE(shell::testing::requests(),
                 (QStringList{"open:http://forum.test/", "open:http://search.test/",
                              "open:http://portal3.test/"}));
    }

    void firstShowingLogsInAndLoadsThePage() {
        // The main window is built directly, not through mainWindow(user), so its first showing
        // brings up the login. The global frmmain must point at it.
        fx->main = std::make_unique<Tfrmmain>();
        w = frmmain = fx->main.get();
        fx->setGrants(QStringLiteral("001"), {QStringLiteral("送货单")});
        bool seen = false;
        // Runs inside the login's modal loop during show(). Clicking RzBitBtn1 with the default
        // entry logs in as "001".
        QTimer::singleShot(0, this, [&] {
            auto* login = qobject_cast<TEnter_F*>(QApplication::activeModalWidget());
            QVERIFY(login);
            seen = true;
            login->RzBitBtn1->click();
        });
        w->show();
        QVERIFY(seen);
        QCOMPARE(CurrentOperatorCode, QStringLiteral("001"));
        QCOMPARE(visibleItems(), QStringList{"送货单"});
        QVERIFY(w->WebBrowser1->LocationURL().endsWith(QStringLiteral("web/lqt.htm")));
        QVERIFY(AppDir.endsWith(QLatin1Char('/')));
        QCOMPARE(fx->count("select count(*) from tsyslog where up_name = '登录系统'"), 1);
    }

    void changingOperatorThenCancelEndsWithoutExitEntry() {
        makeWindow();
        // RzBitBtn2 on the login ends the program. No log entry and no box come from it.
        QTimer::singleShot(0, this, [] {
            auto* login = qobject_cast<TEnter_F*>(QApplication::activeModalWidget());
            QVERIFY(login);
            login->RzBitBtn2->click();
        });
        w->menuAction(QStringLiteral("更换操作员"))->trigger();
        QVERIFY(programEnded());
        QCOMPARE(fx->count("select count(*) from tsyslog"), 0);
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // Windows opened by the previous operator hold his rights: a change of operator
    // closes them first, each with its own question, and one kept open cancels it.
    void changingOperatorClosesTheOpenWindowsFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("changed");
        QTest::newRow("kept open") << int(dialogs::Button::Cancel) << false;
        QTest::newRow("closed without saving") << int(dialogs::Button::No) << true;
    }
    void changingOperatorClosesTheOpenWindowsFirst() {
        QFETCH(int, answer);
        QFETCH(bool, changed);
        // Adds the same clerk as addClerk, but granted only "送货单".
        fx->db().execute(QStringLiteral("insert into tuser (fCode, fName, fPWD, fFlag, FLOCK)"
                                        " values ('002', '录入员', :pwd, 0, 0)"),
                         {{"pwd", security::hashPassword(QString())}});
        fx->setGrants(QStringLiteral("002"), {QStringLiteral("送货单")});
        makeWindow();
        w->menuAction(QStringLiteral("企业信息"))->trigger();
        QVERIFY(frmBaseCompanyInfo && frmBaseCompanyInfo->isVisible());
        // Company info is put in edit mode, so closing it during the change asks whether to save.
        frmBaseCompanyInfo->editor->btnEdit->click();
        w->menuAction(QStringLiteral("客户资料"))->trigger();
        w->menuAction(QStringLiteral("关于本系统"))->trigger();
        QVERIFY(Tfrmmain::ExistForm(QStringLiteral("frmBaseCustomer")) && AboutBox->isVisible());

        bool loginShown = false;
        QTimer::singleShot(0, this, [&] {
            auto* login = qobject_cast<TEnter_F*>(QApplication::activeModalWidget());
            if (!login) return;
            loginShown = true;
            login->RzEdit2->setEditText(QStringLiteral("002"));
            login->RzBitBtn1->click();
        });
        // The single queued answer is for the company-info question. Cancel keeps that window and
        // stops the change; No discards the edit and lets the login come.
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->menuAction(QStringLiteral("更换操作员"))->trigger();
        QCOMPARE(dialogs::testing::texts().value(0), QStringLiteral("是否保存当前的修改？"));
        QCOMPARE(loginShown, changed);
        QCOMPARE(CurrentOperatorCode, changed ? QStringLiteral("002") : QStringLiteral("001"));
        QCOMPARE(Tfrmmain::ExistForm(QStringLiteral("frmBaseCompanyInfo")), !changed);
        if (changed) {
            QVERIFY(!Tfrmmain::ExistForm(QStringLiteral("frmBaseCustomer")));
            QVERIFY(!AboutBox || !AboutBox->isVisible());
            QCOMPARE(visibleItems(), QStringList{QStringLiteral("送货单")});
        } else {
            QVERIFY(frmBaseCompanyInfo->editor->isEditing());
            QCOMPARE(visibleItems(), itemCaptions());
        }
        // Deleting whatever is left. Globals already cleared by the change are null, and deleting
        // null does nothing.
        delete frmBaseCompanyInfo;
        delete frmBaseCustomer;
    }

    // Every window of the previous operator goes, minimised or hidden as it may be:
    // it would act with his rights and show what he was shown.
    void changingOperatorFreesEveryWindow_data() {
        QTest::addColumn<QString>("how");
        // Each row is either a case handled by name in openWindow or a plain menu caption handled
        // by its fallback.
        for (const char* how : {"note form",
                                "note search",
                                "customer picker",
                                "batch processing",
                                "receipt form",
                                "receipt search",
                                "送货单列表",
                                "回单扫描",
                                "送货明细表",
                                "read-only note view",
                                "汇总表(按客户)",
                                "年度汇总(按货品)",
                                "应收款汇总表",
                                "收款明细表",
                                "客户资料",
                                "customer search",
                                "产品资料",
                                "产品类别",
                                "计量单位",
                                "企业信息",
                                "客户报价",
                                "业务员资料",
                                "送货车号",
                                "付款方式",
                                "系统日志",
                                "系统参数设置",
                                "技术支持",
                                "template choice",
                                "template maintenance",
                                "backup",
                                "restore",
                                "password",
                                "about"})
            QTest::newRow(how) << QString::fromUtf8(how);
    }
    void changingOperatorFreesEveryWindow() {
        QFETCH(QString, how);
        addClerk();
        makeWindow();
        // The price-right flag is set as for an operator who holds it, before any window is
        // opened.
        PriceRightFlag = QStringLiteral("A");
        const QPointer<QWidget> window = openWindow(how);
        QVERIFY(window);
        dialogs::testing::clear();
        // The unsaved note is thrown away.
        dialogs::testing::queueAnswer(dialogs::Button::No);
        // True only when every window closed and the login appeared for "002".
        QVERIFY(changeOperator(QStringLiteral("002")));
        QCOMPARE(CurrentOperatorCode, QStringLiteral("002"));
        QVERIFY2(!window, qPrintable(how));
        // No top-level window but the main one survives, not even a hidden one, and every window
        // global is null.
        QCOMPARE(programWindows(w), QStringList{});
        QVERIFY(!frmCustomerOut && !frmLookupCustomerOut && !frmPaymentCustomer && !frmLookupPaymentCustomer);
        QVERIFY(!Form_DataBak && !Form_DataBak2 && !frm_mmsg && !AboutBox && !frmBaseCustomer);
        // The unsaved note was thrown away, so tsellout stays empty.
        QCOMPARE(fx->count("select count(*) from tsellout"), 0);
    }

    // A minimised window with unsaved work asks as its "关闭" asks; one kept open
    // cancels the change of operator.
    void changingOperatorAsksAboutUnsavedWork_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("notes");
        QTest::newRow("note kept open") << "note form" << int(dialogs::Button::Cancel) << false << 0;
        QTest::newRow("note thrown away") << "note form" << int(dialogs::Button::No) << true << 0;
        QTest::newRow("note saved") << "note form" << int(dialogs::Button::Yes) << true << 1;
        QTest::newRow("customer kept open") << "customer" << int(dialogs::Button::Cancel) << false << 0;
        QTest::newRow("customer thrown away") << "customer" << int(dialogs::Button::No) << true << 0;
    }
    void changingOperatorAsksAboutUnsavedWork() {
        QFETCH(QString, window);
        QFETCH(int, answer);
        QFETCH(bool, changed);
        QFETCH(int, notes);
        addClerk();
        makeWindow();
        QPointer<QWidget> edited;
        db::DataSet* record = nullptr; // the window's own
        if (window == QLatin1String("note form")) {
            edited = minimisedUnsavedNote();
            record = frmCustomerOut->QMaster;
        } else {
            w->menuAction(QStringLiteral("客户资料"))->trigger();
            edited = frmBaseCustomer;
            record = frmBaseCustomer->QBaseInfo;
            trigger(edited, "acNew");
            edited->showMinimized();
        }
        QVERIFY(edited && edited->isMinimized());
        // A second, minimised window that has nothing to ask.
        w->menuAction(QStringLiteral("送货单列表"))->trigger();
        const QPointer<QWidget> list = frm_shdlb;
        list->showMinimized();
        dialogs::testing::clear();
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        QCOMPARE(changeOperator(QStringLiteral("002")), changed);
        QCOMPARE(dialogs::testing::texts().value(0), QStringLiteral("是否保存当前的修改？"));
        QCOMPARE(CurrentOperatorCode, changed ? QStringLiteral("002") : QStringLiteral("001"));
        // The QPointer is null exactly when the change went through. Otherwise the window stays
        // minimised with its data set still editing.
        QCOMPARE(!edited, changed);
        if (!changed) QVERIFY(edited->isMinimized() && record->isEditing());
        // Yes saves one note with its single line under the typed customer. The other answers save
        // nothing.
        QCOMPARE(fx->count("select count(*) from tsellout"), notes);
        QCOMPARE(fx->count("select count(*) from tselloutsub"), notes);
        QCOMPARE(fx->count("select count(*) from tsellout where fkhmc = '新客户'"), notes);
        // Either may already be deleted by the change. Deleting a null pointer does nothing.
        delete edited;
        delete list;
    }

    // The note form of an operator with the price right shows "加密" and "解密"; after
    // a change to one without it "送货单" opens a new form without them.
    void noteFormOfTheNextOperatorHasHisRights() {
        addClerk();
        makeWindow();
        PriceRightFlag = QStringLiteral("A");
        w->menuAction(QStringLiteral("送货单"))->trigger();
        const QPointer<TfrmCustomerOut> first = frmCustomerOut;
        QVERIFY(first && !first->Button1->isHidden() && !first->Button3->isHidden());
        first->showMinimized();
        QVERIFY(changeOperator(QStringLiteral("002")));
        // After the change to "002" the flag is empty, so the next note form is built without the
        // two buttons.
        QCOMPARE(PriceRightFlag, QString());
        w->menuAction(QStringLiteral("送货单"))->trigger();
        QVERIFY(frmCustomerOut && frmCustomerOut != first);
        // The first form was deleted by the change, not reused.
        QVERIFY(!first);
        QVERIFY(frmCustomerOut->isVisible() && !frmCustomerOut->isMinimized());
        QVERIFY(frmCustomerOut->Button1->isHidden() && frmCustomerOut->Button3->isHidden());
        delete frmCustomerOut;
    }

    void statusBarShowsClockAndContactLine() {
        settings::setValue(QStringLiteral("Supplier/ContactLine"), QStringLiteral("服务热线：0000-0000000"));
        makeWindow();
        // The format is yyyy年MM月dd日, then the weekday, then HH:mm:ss. 2024-03-05 is a Tuesday
        // (星期二) and 2023-12-31 a Sunday (星期日).
        QCOMPARE(clockText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
                 QStringLiteral("2024年03月05日 星期二 14:07:09"));
        QCOMPARE(clockText(QDateTime(QDate(2023, 12, 31), QTime(0, 0, 0))),
                 QStringLiteral("2023年12月31日 星期日 00:00:00"));
        QCOMPARE(w->RzStatusPane3->text(), QStringLiteral("服务热线：0000-0000000"));
        QVERIFY(w->RzClockStatus1->text().contains(QStringLiteral("星期")));
    }

    void creationWritesTheRegionalDateSettings() {
        makeWindow();
        // Creating the main window writes the short-date format and the negative sign into the
        // settings INI file under International.
        QSettings ini(settings::fileName(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("International/sShortDate")).toString(),
                 QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(ini.value(QStringLiteral("International/sNegativeSign")).toString(), QStringLiteral("-"));
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
