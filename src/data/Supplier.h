#pragma once

#include <QString>

// The addresses of the supplier's sites, which are settings of the installation.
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
