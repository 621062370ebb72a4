#include "common/ProgramFixture.h"

#include "admin/About.h"
#include "admin/CompanyInfoWindow.h"
#include "admin/CompanyRow.h"
#include "admin/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/MenuTable.h"
#include "data/Globals.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerEditor.h"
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

const QString kNoRight = QStringLiteral("你没用使用该功能的权限，请与管理员联系!");

QStringList itemCaptions() {
    QStringList all;
    for (const MenuItemDef& item : menuItems())
        if (item.kind != OpenKind::Separator) all << item.caption;
    return all;
}

QStringList without(QStringList list, const QStringList& drop) {
    for (const QString& d : drop)
        list.removeAll(d);
    return list;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    Tfrmmain* w = nullptr;
    QStringList triggered;

    // Logs "001" in without the dialog and builds the main window around it.
    void makeWindow(const QString& user = QStringLiteral("001")) {
        w = &fx->mainWindow(user);
        for (QAction* a : w->MainMenu1->findChildren<QAction*>())
            if (!a->objectName().isEmpty() && !a->menu())
                connect(a, &QAction::triggered, this, [this, a] { triggered << a->text(); });
    }

    QStringList visibleItems() const {
        QStringList shown;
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
        delete AboutBox;
        AboutBox = nullptr;
        w = nullptr;
        fx.reset();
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
        QTest::newRow("trailing blank in the grant")
            << "002" << QStringList{"送货单 ", "系统日志"} << QStringList{"系统日志", "送货单"};
        QTest::newRow("caption is compared whole")
            << "002" << QStringList{"汇总表", "汇总表(按货品)x"} << QStringList{};
        QTest::newRow("one report of four")
            << "002" << QStringList{"汇总表(按货品)"} << QStringList{"汇总表(按货品)"};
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
        QCOMPARE(visibleItems(), itemCaptions());
        fx->setGrants(QStringLiteral("002"), {QStringLiteral("收款单")});
        CurrentOperatorCode = QStringLiteral("002");
        w->Button3->click();
        QCOMPARE(visibleItems(), QStringList{QStringLiteral("收款单")});
    }

    void failedRightsQueryKeepsTheMenuAndSaysWhy() {
        makeWindow();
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
        QTest::newRow("update") << "数据库更新" << QList<int>{}
                                << QStringList{"你现在使用的为当前最新版本，无数据包更新!"};
        QTest::newRow("repair ok") << "数据库压缩与修复" << QList<int>{int(dialogs::Button::Ok)}
                                   << QStringList{repair, "修复完成!"};
        QTest::newRow("repair cancel")
            << "数据库压缩与修复" << QList<int>{int(dialogs::Button::Cancel)} << QStringList{repair};
        QTest::newRow("restore cancel")
            << "恢复数据库" << QList<int>{int(dialogs::Button::Cancel)}
            << QStringList{
                   "恢复数据库后，将会覆盖当前数据库的数据,是否继续?(该操作无法还原,请慎重操作！！！)"};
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
        QCOMPARE(dialogs::testing::texts(), texts);
        QVERIFY(!QApplication::overrideCursor());
    }

    void helpOpensTheHelpFileOrSaysItIsMissing() {
        makeWindow();
        AppDir = fx->dir.path() + QLatin1Char('/');
        const QString file = AppDir + QStringLiteral("帮助.chm");
        w->menuAction(QStringLiteral("帮助主题"))->trigger();
        QCOMPARE(shell::testing::requests(), QStringList{"open:" + file});
        QVERIFY(dialogs::testing::shown().isEmpty());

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
        ProgramFixture::showLoggedIn(*w);
        dialogs::testing::clear();
        QWidget child;
        child.show();
        w->addChildWindow(&child);
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->menuAction(QStringLiteral("退出系统"))->trigger();
        QVERIFY(!child.isVisible());
        QCOMPARE(dialogs::testing::shown().size(), 1);
        const dialogs::Box box = dialogs::testing::shown().first();
        QCOMPARE(box.caption, QStringLiteral("询问"));
        QCOMPARE(box.text, QStringLiteral("您确定要退出当前系统吗？"));
        QCOMPARE(box.buttons, dialogs::Button::Ok | dialogs::Button::Cancel);
        QCOMPARE(w->isVisible(), entries == 0);
        QCOMPARE(fx->count("select count(*) from tsyslog where up_name = '登录系统'"), 1);
        QCOMPARE(fx->count("select count(*) from tsyslog where up_name <> '登录系统'"), entries);
        QCOMPARE(fx->count("select count(*) from tsyslog where up_name = '退出系统' and obj_name = '退出'"
                           " and User_id = '001' and User_name = '系统管理员'"),
                 entries);
    }

    void exitEntryFailureIsReported() {
        makeWindow();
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
        QTest::newRow("code behind a path")
            << "file:///c/web/shd:10110" << QStringList{} << QStringList{"送货单"} << QStringList{}
            << QStringList{} << true;
        QTest::newRow("two codes run in table order")
            << "about:blank?a=shd:20110&b=shd:10120" << QStringList{}
            << QStringList{"送货单列表", "送货明细表"} << QStringList{} << QStringList{} << true;
        QTest::newRow("code without the right") << "shd:10110" << QStringList{"送货单"} << QStringList{}
                                                << QStringList{kNoRight} << QStringList{} << true;
        QTest::newRow("one of two without the right")
            << "shd:10110 shd:10120" << QStringList{"送货单"} << QStringList{"送货单列表"}
            << QStringList{kNoRight} << QStringList{} << true;
        QTest::newRow("20201 is profit analysis only")
            << "shd:20201" << QStringList{} << QStringList{"利润分析"} << QStringList{} << QStringList{}
            << true;
        QTest::newRow("20200 is the annual salesman summary only")
            << "shd:20200" << QStringList{} << QStringList{"年度汇总(按业务员)"} << QStringList{}
            << QStringList{} << true;
        QTest::newRow("supplier pages need no right")
            << "shd:50110shd:70120shd:70110" << itemCaptions() << QStringList{} << QStringList{}
            << QStringList{"open:http://host.test/video.asp", "open:http://host.test/",
                           "open:http://host.test/contact.asp"}
            << true;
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
        w->WebBrowser1BeforeNavigate2(address, cancel);
        QCOMPARE(triggered, run);
        QCOMPARE(dialogs::testing::texts(), messages);
        QCOMPARE(shell::testing::requests(), opened);
        QCOMPARE(cancel, cancelled);
    }

    void pageLinksRunTheirCodes() {
        makeWindow();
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
        QTest::keyClicks(w->cb1->lineEdit(), QStringLiteral("shd:30170"));
        QCOMPARE(triggered, QStringList{"企业信息"});

        w->cb1->setEditText(QString());
        QTest::keyClicks(w->cb1->lineEdit(), QStringLiteral("http://host.test/a"));
        QVERIFY(shell::testing::requests().isEmpty());
        QTest::keyClick(w->cb1->lineEdit(), Qt::Key_Return);
        QCOMPARE(shell::testing::requests(), QStringList{"open:http://host.test/a"});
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
        QCOMPARE(entries, (QStringList{"澄洲软件", "澄洲论坛", "谷歌", "百度", "http://portal1.test/",
                                       "http://portal2.test/", "http://portal3.test/"}));
        for (int i : {1, 3, 6}) {
            w->cb1->setCurrentIndex(i);
            Q_EMIT w->cb1->activated(i);
        }
        QCOMPARE(shell::testing::requests(),
                 (QStringList{"open:http://forum.test/", "open:http://search.test/",
                              "open:http://portal3.test/"}));
    }

    void firstShowingLogsInAndLoadsThePage() {
        fx->main = std::make_unique<Tfrmmain>();
        w = frmmain = fx->main.get();
        fx->setGrants(QStringLiteral("001"), {QStringLiteral("送货单")});
        bool seen = false;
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
        fx->db().execute(QStringLiteral("insert into tuser (fCode, fName, fPWD, fFlag, FLOCK)"
                                        " values ('002', '录入员', :pwd, 0, 0)"),
                         {{"pwd", security::hashPassword(QString())}});
        fx->setGrants(QStringLiteral("002"), {QStringLiteral("送货单")});
        makeWindow();
        w->menuAction(QStringLiteral("企业信息"))->trigger();
        QVERIFY(frmBaseCompanyInfo && frmBaseCompanyInfo->isVisible());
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
        delete frmBaseCompanyInfo;
        delete frmBaseCustomer;
    }

    void statusBarShowsClockAndContactLine() {
        settings::setValue(QStringLiteral("Supplier/ContactLine"), QStringLiteral("服务热线：0000-0000000"));
        makeWindow();
        QCOMPARE(clockText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
                 QStringLiteral("2024年03月05日 星期二 14:07:09"));
        QCOMPARE(clockText(QDateTime(QDate(2023, 12, 31), QTime(0, 0, 0))),
                 QStringLiteral("2023年12月31日 星期日 00:00:00"));
        QCOMPARE(w->RzStatusPane3->text(), QStringLiteral("服务热线：0000-0000000"));
        QVERIFY(w->RzClockStatus1->text().contains(QStringLiteral("星期")));
    }

    void creationWritesTheRegionalDateSettings() {
        makeWindow();
        QSettings ini(settings::fileName(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("International/sShortDate")).toString(),
                 QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(ini.value(QStringLiteral("International/sNegativeSign")).toString(), QStringLiteral("-"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
