/*
 * Reads the supplier addresses from the installation settings, each one trimmed, and builds host
 * pages and chat links from them. An unset setting gives an empty text, and page() and
 * supportChat() build nothing from an empty base.
 */
#include "data/Supplier.h"

#include "settings/Settings.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

QString setting(const char* key) {
    return settings::value(QString::fromLatin1(key)).trimmed();
}

} // namespace

namespace supplier {

QString name() {
    return setting("Supplier/Name");
}

QString contactLine() {
    return setting("Supplier/ContactLine");
}

QString templatesPage() {
    return setting("Supplier/Templates");
}

QString homePage() {
    return page(QStringLiteral("/"));
}

QString page(const QString& path) {
    QString host = setting("Supplier/Host");
    if (host.isEmpty()) return {};
    // Trailing slashes are dropped so that a path starting with "/" gives a single slash: host
    // "h//" with "/video.asp" gives "h/video.asp".
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + path;
}

QString forum() {
    return setting("Supplier/Forum");
}

QString chatLink() {
    return setting("Supplier/ChatLink");
}

QString supportChat(const QString& group) {
    const QString base = setting("Supplier/SupportChat");
    if (base.isEmpty()) return {};
    QUrl url(base);
    QUrlQuery query(url);
    // Any groupname already present in the setting is removed first, so the result carries only
    // the requested group.
    query.removeAllQueryItems(QStringLiteral("groupname"));
    query.addQueryItem(QStringLiteral("groupname"), group);
    url.setQuery(query);
    return url.toString();
}

} // namespace supplier
