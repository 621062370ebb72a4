#pragma once

#include <QTextBrowser>
#include <functional>

// The embedded browser: shows local HTML pages and reports every navigation before
// it happens (a link click, a page load, an address from the program), with a way
// to cancel it. Web addresses are not shown here: they go to the desktop's web
// browser, and this one keeps its page.
class TWebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);

    // Runs OnBeforeNavigate and, unless it cancels, goes to the address: a local
    // file is shown (a missing one as an error page), any other address is handed
    // to the desktop when handOver is set and dropped otherwise. An empty address
    // changes nothing.
    void Navigate(const QString& address, bool handOver = true);
    // Leaves the page shown for an empty one.
    void GoHome();
    // Pages load at once, so there is never a load to stop.
    bool Busy() const { return false; }
    void Stop() {}
    // The address of the page shown; empty for none.
    QString LocationURL() const { return location_; }

    // The before-navigation event: the target address and the cancel flag.
    std::function<void(const QString& url, bool& cancel)> OnBeforeNavigate;

    // Whether an address names a local file rather than a web address.
    static bool isLocalAddress(const QString& address);

private:
    void showLocal(const QString& address);
    QString location_;
};
