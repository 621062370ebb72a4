/*
 * Builds the main menu's groups and items once, through function-local statics on the first call,
 * and finds items by component name or by caption. buildItems lists the items in menu order, and
 * each separator is a blank item retagged with its group. Each item carries its group, caption,
 * component name, how it opens, the form name for single windows, and its form slot. Both look-ups
 * scan the table in order and skip separators, which have an empty caption and name.
 */
#include "app/MenuTable.h"

#include "admin/About.h"
#include "admin/BackupWindow.h"
#include "admin/ChangePasswordDialog.h"
#include "admin/CompanyInfoWindow.h"
#include "admin/OperatorsWindow.h"
#include "admin/RestoreWindow.h"
#include "admin/SupportWindow.h"
#include "admin/SystemLogWindow.h"
#include "admin/SystemParametersWindow.h"
#include "documents/NoteForm.h"
#include "documents/NoteListWindow.h"
#include "documents/ReceiptForm.h"
#include "documents/SignBackScanWindow.h"
#include "masterdata/AreaEditor.h"
#include "masterdata/CustomerEditor.h"
#include "masterdata/CustomerPriceList.h"
#include "masterdata/LogisticsCompanyList.h"
#include "masterdata/PaymentMethodList.h"
#include "masterdata/ProductEditor.h"
#include "masterdata/ProductTypeEditor.h"
#include "masterdata/SalesmanList.h"
#include "masterdata/UnitsEditor.h"
#include "masterdata/VehicleList.h"
#include "reports/AnnualSummaryByCustomer.h"
#include "reports/AnnualSummaryByProduct.h"
#include "reports/AnnualSummaryBySalesman.h"
#include "reports/DeliveryDetailsReport.h"
#include "reports/LineStatementReport.h"
#include "reports/NoteStatementReport.h"
#include "reports/PeriodSummaryByCustomer.h"
#include "reports/PeriodSummaryByProduct.h"
#include "reports/PeriodSummaryBySalesman.h"
#include "reports/PeriodSummaryByVehicle.h"
#include "reports/ProfitReport.h"
#include "reports/ReceiptDetailsReport.h"
#include "reports/ReceivablesReport.h"

namespace {

using G = MenuGroup;
using K = OpenKind;

// Own items get no form slot; the main window declares handlers under their component names. Only
// Single items get a form name, because only they are looked up by name among the visible windows.
std::vector<MenuItemDef> buildItems() {
    // The group given here is always replaced by sep. Only the empty caption, the empty name and
    // the Separator kind matter.
    const MenuItemDef separator{G::System, {}, {}, K::Separator, {}, {}};
    // Copies the blank separator and sets its group, so each separator belongs to the submenu it
    // sits in.
    auto sep = [&](G g) {
        MenuItemDef s = separator;
        s.group = g;
        return s;
    };
    // The order of this list is the menu order within each group. The navigation link codes name
    // items by these captions too, so a caption has to match there word for word.
    return {
        {G::System, "系统参数设置", "N45", K::Kept, {}, form(frm_XTCS)},
        sep(G::System),
        {G::System, "备份数据库", "N16", K::Kept, {}, form(Form_DataBak)},
        {G::System, "恢复数据库", "N10", K::Kept, {}, form(Form_DataBak2)}, // after a question
        {G::System, "初始化数据库", "N8", K::Own, {}, {}},                  // no action
        sep(G::System),
        {G::System, "操作员管理及授权", "N47", K::KeptModal, {}, form(frmczygl)},
        {G::System, "修改操作员密码", "N48", K::KeptModal, {}, form(frm_mmsg)},
        {G::System, "更换操作员", "N17", K::Own, {}, {}},
        sep(G::System),
        {G::System, "数据库更新", "N50", K::Own, {}, {}},
        {G::System, "数据库压缩与修复", "N52", K::Own, {}, {}},
        sep(G::System),
        {G::System, "系统日志", "N49", K::Kept, {}, form(frmlog)},
        sep(G::System),
        {G::System, "退出系统", "FileExitItem", K::Own, {}, {}},

        {G::BaseInfo, "企业信息", "N14", K::Single, "frmBaseCompanyInfo", form(frmBaseCompanyInfo)},
        {G::BaseInfo, "产品类别", "N23", K::Single, "frmBaseProductType", form(frmBaseProductType)},
        {G::BaseInfo, "产品资料", "N7", K::Single, "frmBaseProduct", form(frmBaseProduct)},
        {G::BaseInfo, "计量单位", "N11", K::Single, "frmBaseUnits", form(frmBaseUnits)},
        {G::BaseInfo, "区域资料", "N22", K::Single, "frmBaseArea", form(frmBaseArea)},
        {G::BaseInfo, "客户资料", "N12", K::Single, "frmBaseCustomer", form(frmBaseCustomer)},
        {G::BaseInfo, "客户报价", "N34", K::Single, "khbjform", form(khbjform)},
        {G::BaseInfo, "送货车号", "N35", K::Kept, {}, form(frmshch)},
        {G::BaseInfo, "物流公司", "N36", K::Kept, {}, form(frmwlgs)},
        {G::BaseInfo, "付款方式", "N37", K::Kept, {}, form(frmfkfs)},
        {G::BaseInfo, "业务员资料", "N20", K::Single, "bmszform", form(bmszform)},

        {G::Business, "送货单", "N13", K::Single, "frmCustomerOut", form(frmCustomerOut)},
        {G::Business, "收款单", "N2", K::Single, "frmPaymentCustomer", form(frmPaymentCustomer)},
        {G::Business, "送货单列表", "N27", K::Single, "frm_shdlb", form(frm_shdlb)},
        {G::Business, "回单扫描", "N28", K::Single, "frm_hdsm", form(frm_hdsm)},

        {G::Reports, "送货明细表", "N26", K::Single, "fhmxform", form(fhmxform)},
        {G::Reports, "客户对帐单", "N15", K::Single, "frmdzd", form(frmdzd)},
        {G::Reports, "客户对帐单2", "N21", K::Single, "frmyjd", form(frmyjd)},
        {G::Reports, "利润分析", "N1", K::Single, "FRMLLFX", form(FRMLLFX)},
        {G::Reports, "汇总表(按货品)", "N18", K::Single, "frmhzbb_cpmc", form(frmhzbb_cpmc)},
        {G::Reports, "汇总表(按客户)", "N19", K::Single, "frmhzbb_khmc", form(frmhzbb_khmc)},
        {G::Reports, "汇总表(按业务员)", "N29", K::Single, "frmhzbb_ywymc", form(frmhzbb_ywymc)},
        {G::Reports, "汇总表(按送货车号)", "N30", K::Single, "frmhzbb_shchmc", form(frmhzbb_shchmc)},
        {G::Reports, "年度汇总(按货品)", "N31", K::Single, "frmhzbb_ndtjcpmc", form(frmhzbb_ndtjcpmc)},
        {G::Reports, "年度汇总(按客户)", "N32", K::Single, "frmhzbb_ndtjkhmc", form(frmhzbb_ndtjkhmc)},
        {G::Reports, "年度汇总(按业务员)", "N33", K::Single, "frmhzbb_ndtjywymc", form(frmhzbb_ndtjywymc)},
        {G::Reports, "应收款汇总表", "N4", K::Single, "khyeform", form(khyeform)},
        {G::Reports, "收款明细表", "N5", K::Single, "skmxform", form(skmxform)},

        {G::Help, "帮助主题", "N38", K::Own, {}, {}},
        {G::Help, "技术支持", "N39", K::Kept, {}, form(frm_kfweb)}, // after the address is put in Edit3
        {G::Help, "升级更新", "N40", K::Own, {}, {}},
        sep(G::Help),
        {G::Help, "关于本系统", "N44", K::Single, "AboutBox", form(AboutBox)},
    };
}

} // namespace

// Built on the first call and kept for the program's life, one entry per MenuGroup in enum order.
// "&" marks the Qt mnemonic letter of a top-level menu.
const std::vector<MenuGroupDef>& menuGroups() {
    static const std::vector<MenuGroupDef> groups = {
        {G::System, QStringLiteral("系统管理(&S)"), QStringLiteral("mnuSystem")},
        {G::BaseInfo, QStringLiteral("基础信息(&B)"), QStringLiteral("mnuBaseInfo")},
        {G::Business, QStringLiteral("业务管理(&J)"), QStringLiteral("mnuBusiness")},
        {G::Reports, QStringLiteral("报表管理[R]"), QStringLiteral("mnuReports")},
        {G::Help, QStringLiteral("帮助(&H)"), QStringLiteral("mnuHelp")},
    };
    return groups;
}

// The static makes buildItems run once. The vector is never changed afterwards, so pointers
// returned by the look-ups stay valid until the program ends.
const std::vector<MenuItemDef>& menuItems() {
    static const std::vector<MenuItemDef> items = buildItems();
    return items;
}

// Returns the first match. Separators are skipped, so an empty name never yields a separator.
const MenuItemDef* menuItemByName(const QString& objectName) {
    for (const MenuItemDef& item : menuItems())
        if (item.kind != OpenKind::Separator && item.objectName == objectName) return &item;
    return nullptr;
}

// Captions are compared whole and with case. For example, "送货单" yields the N13 item and never
// "送货单列表".
const MenuItemDef* menuItemByCaption(const QString& caption) {
    for (const MenuItemDef& item : menuItems())
        if (item.kind != OpenKind::Separator && item.caption == caption) return &item;
    return nullptr;
}
