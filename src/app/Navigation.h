#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The link codes of the navigation page ("shd:" and five digits) and the addresses
// of the supplier's sites, which are settings of the installation.

enum class SiteLink { None, Video, Help, AfterSales, Chat, Home, Contact };

struct LinkCode {
    QString code;
    QString menuCaption; // the menu item it runs; empty for a site link
    SiteLink site = SiteLink::None;
};

// Every code in the order it is tested.
const std::vector<LinkCode>& linkCodes();
// The codes an address holds (plain substrings, case as written), in test order.
std::vector<LinkCode> linkCodesIn(const QString& address);

namespace supplier {

QString name();                    // Supplier/Name, shown before "在线客服系统"
QString contactLine();             // Supplier/ContactLine, the status bar's last pane
QString homePage();                // Supplier/Host: the supplier's web host, its root page
QString page(const QString& path); // a page on that host, e.g. "/video.asp"
QString forum();                   // Supplier/Forum
QString chatLink();                // Supplier/ChatLink: the instant-messaging chat link
QString templatesPage();           // Supplier/Templates: the page offering further note templates
// Supplier/SupportChat with the query parameter groupname set to the group
// ("售前咨询" or "技术支持"); empty when the setting is.
QString supportChat(const QString& group);

} // namespace supplier

namespace addressbox {

// The address box's entries in order: the four captions with a fixed target, then
// the portal addresses (Web/Portal1..3) that are set.
QStringList entries();
// The target of a trimmed address-box text: a fixed caption's address, otherwise
// the text itself.
QString target(const QString& text);

} // namespace addressbox
