/*
 * Tests TWebBrowser against two HTML pages written into a temporary directory. It covers
 * navigation by path, file address, web address, address without a scheme and empty input, along
 * with the OnBeforeNavigate hook, which sees each address and may cancel it. It also covers link
 * clicks, GoHome and the isLocalAddress classification. shell::testing records the addresses
 * handed to the desktop instead of opening them, and init clears that record before each case.
 */
#include "ui/Shell.h"
#include "ui/WebBrowser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The embedded browser shows local pages itself and hands web addresses to the
// desktop through the shell, whose requests are recorded here.
class tst_WebBrowser : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // page gives an absolute path inside dir. url gives its file: URL, which is the form
    // LocationURL reports for a local page that was shown.
    QString page(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString url(const char* name) const { return QUrl::fromLocalFile(page(name)).toString(); }
    // On an open failure, QVERIFY returns from write only and leaves the file empty.
    static void write(const QString& path, const QString& html) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(html.toUtf8());
    }

private Q_SLOTS:
    void initTestCase() {
        shell::testing::enable();
        // The directory must exist before the pages are written. home.htm links to next.htm by a
        // relative address, which linkClickGoesThroughTheEvent relies on.
        QVERIFY(dir.isValid());
        write(page("home.htm"),
              QStringLiteral("<html><body><p>首页</p><a href=\"next.htm\">下一页</a></body></html>"));
        write(page("next.htm"), QStringLiteral("<html><body><p>第二页</p></body></html>"));
    }
    void init() { shell::testing::clear(); }

    // Each case starts on home.htm; "shows" is text of the page shown afterwards,
    // "location" the address reported then.
    void navigate_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("handOver");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("requests");
        const QString next = page("next.htm");
        const QString home = url("home.htm");
        QTest::newRow("local path") << next << true << false << "第二页" << url("next.htm") << QStringList{};
        QTest::newRow("file address") << QUrl::fromLocalFile(next).toString() << true << false << "第二页"
                                      << url("next.htm") << QStringList{};
        QTest::newRow("missing file shows the error page")
            << page("gone.htm") << true << false << "无法显示该网页" << page("gone.htm") << QStringList{};
        QTest::newRow("web address goes to the desktop, the page stays")
            << "http://host.test/a" << true << false << "首页" << home
            << QStringList{"open:http://host.test/a"};
        QTest::newRow("address without a scheme is a web address")
            << "www.host.test" << true << false << "首页" << home << QStringList{"open:http://www.host.test"};
        QTest::newRow("web address not handed over")
            << "http://host.test/a" << false << false << "首页" << home << QStringList{};
        QTest::newRow("cancelled") << next << true << true << "首页" << home << QStringList{};
        QTest::newRow("cancelled web address")
            << "http://host.test/a" << true << true << "首页" << home << QStringList{};
        QTest::newRow("empty address") << QString() << true << false << "首页" << home << QStringList{};
    }
    // The hook is installed after home.htm is opened, so seen holds only the tested address. Every
    // row, including the empty and the cancelled ones, expects the hook to be called exactly once.
    void navigate() {
        QFETCH(QString, address);
        QFETCH(bool, handOver);
        QFETCH(bool, cancel);
        QFETCH(QString, shows);
        QFETCH(QString, location);
        QFETCH(QStringList, requests);
        TWebBrowser b;
        b.Navigate(page("home.htm"));
        QStringList seen;
        b.OnBeforeNavigate = [&](const QString& url, bool& c) {
            seen << url;
            c = cancel;
        };
        b.Navigate(address, handOver);
        QCOMPARE(seen, QStringList{address});
        QVERIFY2(b.toPlainText().contains(shows), qPrintable(b.toPlainText()));
        QCOMPARE(b.LocationURL(), location);
        QCOMPARE(shell::testing::requests(), requests);
    }

    // A clicked link is resolved against the page and reported before it is followed.
    void linkClickGoesThroughTheEvent() {
        TWebBrowser b;
        b.Navigate(page("home.htm"));
        QStringList seen;
        b.OnBeforeNavigate = [&](const QString& url, bool&) { seen << url; };
        // Emitting the signal stands for a click. The relative "next.htm" must reach the hook
        // already resolved against home.htm's location.
        Q_EMIT b.anchorClicked(QUrl(QStringLiteral("next.htm")));
        const QString next = url("next.htm");
        QCOMPARE(seen, QStringList{next});
        QCOMPARE(b.LocationURL(), next);
        QVERIFY(b.toPlainText().contains(QStringLiteral("第二页")));

        // GoHome leaves both the location and the shown text empty.
        b.GoHome();
        QVERIFY(b.LocationURL().isEmpty());
        QVERIFY(b.toPlainText().isEmpty());
    }

    void localAddresses_data() {
        // Only file-system paths and file: addresses count as local. Other schemes and bare host
        // names do not.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::newRow("absolute path") << "/srv/web/a.htm" << true;
        QTest::newRow("relative path") << "./web/a.htm" << true;
        QTest::newRow("parent path") << "../web/a.htm" << true;
        QTest::newRow("file address") << "file:///srv/web/a.htm" << true;
        QTest::newRow("web address") << "http://host.test/a.htm" << false;
        QTest::newRow("link code") << "shd:10110" << false;
        QTest::newRow("bare host") << "www.host.test" << false;
    }
    void localAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QCOMPARE(TWebBrowser::isLocalAddress(address), local);
    }
};

QTEST_MAIN(tst_WebBrowser)
#include "tst_WebBrowser.moc"
