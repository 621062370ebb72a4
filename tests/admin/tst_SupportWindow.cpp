/*
 * Tests the online support window as the main window opens it from each of its entries. Dialogs
 * and the shell run in testing mode, so each browser launch is recorded as an "open:" request that
 * the tests count and parse. Every test starts from a fresh fixture that holds a supplier name and
 * a chat address whose groupname is "old". The tests check that an open window is reused, that a
 * closed one is forgotten, and what the window shows when no address is set.
 */
#include "common/ProgramFixture.h"

#include "admin/SupportWindow.h"
#include "app/MainWindow.h"
#include "data/Globals.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"
#include "ui/Shell.h"
#include "ui/WebBrowser.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

class tst_SupportWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    Tfrmmain* w = nullptr;

    static QString groupOf(const QString& request) {
        return QUrlQuery(QUrl(request.mid(QStringLiteral("open:").size())))
            .queryItemValue(QStringLiteral("groupname"), QUrl::FullyDecoded);
    }

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        shell::testing::enable();
    }
    void init() {
        fx = std::make_unique<ProgramFixture>();
        settings::setValue(QStringLiteral("Supplier/Name"), QStringLiteral("某某软件"));
        settings::setValue(QStringLiteral("Supplier/SupportChat"),
                           QStringLiteral("http://chat.test/client.php?arg=1&groupname=old"));
        shell::testing::clear();
        w = &fx->mainWindow();
    }
    void cleanup() {
        // The window is deleted and the global nulled before the fixture is reset, so no test
        // inherits a window from the one before.
        delete frm_kfweb;
        frm_kfweb = nullptr;
        w = nullptr;
        fx.reset();
    }

    void entriesOpenTheirGroup_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("group");
        QTest::newRow("技术支持") << "技术支持"
                                  << "技术支持";
        QTest::newRow("售前咨询") << "FlatButton6"
                                  << "售前咨询";
        // The after-sales button opens the technical support group, not a group of its own.
        QTest::newRow("售后支持") << "FlatButton7"
                                  << "技术支持";
        QTest::newRow("link code") << "shd:50130"
                                   << "技术支持";
    }
    void entriesOpenTheirGroup() {
        QFETCH(QString, entry);
        QFETCH(QString, group);
        // An entry starting with "Flat" is a button's object name, one starting with "shd:" is a
        // link navigated in the main window's browser, and anything else is the text of a menu
        // action.
        if (entry.startsWith(QLatin1String("Flat")))
            w->findChild<QPushButton*>(entry)->click();
        else if (entry.startsWith(QLatin1String("shd:")))
            w->WebBrowser1->Navigate(entry);
        else
            w->menuAction(entry)->trigger();
        QVERIFY(frm_kfweb && frm_kfweb->isVisible());
        QCOMPARE(frm_kfweb->parentWidget(), w);
        QCOMPARE(frm_kfweb->windowTitle(), QStringLiteral("某某软件在线客服系统"));
        QCOMPARE(shell::testing::requests().size(), 1);
        QCOMPARE(groupOf(shell::testing::requests().first()), group);
        // Only groupname is replaced: the path and the arg=1 item ahead of it are kept.
        QVERIFY(shell::testing::requests().first().startsWith(
            QStringLiteral("open:http://chat.test/client.php?arg=1&")));
        // Edit3 stays empty when the window is newly shown; the next test shows it filled when the
        // window was already open.
        QVERIFY(w->Edit3->text().isEmpty());
        QVERIFY(frm_kfweb->WebBrowser1->toHtml().contains(QStringLiteral("chat.test")));
    }

    void secondEntryBringsTheOpenWindowBack() {
        w->menuAction(QStringLiteral("技术支持"))->trigger();
        Tfrm_kfweb* first = frm_kfweb;
        w->FlatButton6->click();
        QCOMPARE(frm_kfweb, first);
        QCOMPARE(shell::testing::requests().size(), 1);
        // Not shown anew: the new address waits in Edit3.
        QVERIFY(w->Edit3->text().contains(QStringLiteral("groupname")));
    }

    void closingForgetsTheWindow() {
        w->menuAction(QStringLiteral("技术支持"))->trigger();
        frm_kfweb->close();
        // Closing the window resets the global pointer, so the next entry builds a new window and
        // issues a second request.
        QVERIFY(!frm_kfweb);
        w->menuAction(QStringLiteral("技术支持"))->trigger();
        QVERIFY(frm_kfweb && frm_kfweb->isVisible());
        QCOMPARE(shell::testing::requests().size(), 2);
    }

    // No address set: the window says so and names the setting that holds it.
    void unsetAddressIsExplained() {
        settings::setValue(QStringLiteral("Supplier/SupportChat"), QString());
        w->menuAction(QStringLiteral("技术支持"))->trigger();
        QVERIFY(frm_kfweb && frm_kfweb->isVisible());
        const QString text = frm_kfweb->WebBrowser1->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("在线客服的地址尚未设置")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("[Supplier]")) && text.contains(QStringLiteral("SupportChat")));
        QVERIFY(text.contains(QDir::toNativeSeparators(settings::fileName())));
        QVERIFY(shell::testing::requests().isEmpty());
    }

    void emptyAddressShowsAnEmptyPage() {
        // Built directly instead of through an entry, the window is given no address and shows
        // nothing.
        frm_kfweb = new Tfrm_kfweb(w);
        frm_kfweb->show();
        QVERIFY(frm_kfweb->WebBrowser1->toPlainText().isEmpty());
        QVERIFY(shell::testing::requests().isEmpty());
    }
};

QTEST_MAIN(tst_SupportWindow)
#include "tst_SupportWindow.moc"
