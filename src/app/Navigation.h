#pragma once

#include "data/Supplier.h"

#include <QString>
#include <QStringList>
#include <vector>

// The link codes of the navigation page ("shd:" and five digits) and the entries of
// the address box.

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

namespace addressbox {

// The address box's entries in order: the four captions with a fixed target, then
// the portal addresses (Web/Portal1..3) that are set.
QStringList entries();
// The target of a trimmed address-box text: a fixed caption's address, otherwise
// the text itself.
QString target(const QString& text);

} // namespace addressbox
