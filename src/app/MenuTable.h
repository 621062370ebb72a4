#pragma once

#include "forms/FormSlot.h"

#include <QString>
#include <vector>

// The items of the main menu, in one table. Each item's caption is also the name
// under which rights are granted, so captions must not change. A window is plugged
// into its item by naming its form variable in the table (see MenuTable.cpp):
//
//     {MenuGroup::Business, "送货单", "N13", OpenKind::Single, "frmCustomerOut", form(frmCustomerOut)},
//
// Items whose window does not exist yet stay in the menu and do nothing.

enum class MenuGroup { System, BaseInfo, Business, Reports, Help };

enum class OpenKind {
    Separator,
    Own,      // the main window's own handler (messages, help, exit, the login)
    Single,   // one visible window of its form name; created without owner
    Kept,     // created once with the main window as owner, shown modelessly
    KeptModal // the same, shown modally
};

struct MenuItemDef {
    MenuGroup group;
    QString caption; // empty for a separator
    QString objectName;
    OpenKind kind;
    QString formName; // single windows: the name ExistForm looks for
    FormSlot window;  // empty until the window exists
};

struct MenuGroupDef {
    MenuGroup group;
    QString caption;
    QString objectName;
};

const std::vector<MenuGroupDef>& menuGroups();
// Every item in menu order, separators included.
const std::vector<MenuItemDef>& menuItems();
// The item of a component name or of a caption; nullptr when there is none.
const MenuItemDef* menuItemByName(const QString& objectName);
const MenuItemDef* menuItemByCaption(const QString& caption);
