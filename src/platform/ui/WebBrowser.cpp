#include "ui/WebBrowser.h"

#include "ui/Shell.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

TWebBrowser::TWebBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Every link goes through Navigate, so the before-navigation event sees it.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QUrl target = url.isRelative() && source().isValid() ? source().resolved(url) : url;
        Navigate(target.toString());
    });
}

bool TWebBrowser::isLocalAddress(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return true;
    // A drive letter ("C:\...") is one letter, a URL scheme at least two.
    if (scheme.match(address).hasMatch()) return false;
    return QFileInfo(address).isAbsolute() || address.startsWith(QLatin1String("./")) ||
           address.startsWith(QLatin1String("../")) || QFileInfo(address).isFile();
}

void TWebBrowser::Navigate(const QString& address, bool handOver) {
    bool cancel = false;
    if (OnBeforeNavigate) OnBeforeNavigate(address, cancel);
    if (cancel || address.isEmpty()) return;
    if (isLocalAddress(address)) {
        showLocal(address);
        return;
    }
    if (!handOver) return;
    // Text without a scheme ("www.host.com") is taken as a web address.
    const QUrl url = QUrl::fromUserInput(address);
    if (url.isValid()) shell::open(url.toString());
}

void TWebBrowser::showLocal(const QString& address) {
    QUrl url = address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                   ? QUrl(address)
                   : QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath());
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile()) {
        // The browser's own error page; the address stays the one asked for.
        clear();
        setHtml(QStringLiteral("<html><body><h3>无法显示该网页</h3><p>找不到文件：%1</p></body></html>")
                    .arg(path.toHtmlEscaped()));
        location_ = address;
        return;
    }
    setSource(url);
    location_ = url.toString();
}

void TWebBrowser::GoHome() {
    clear();
    location_.clear();
}
