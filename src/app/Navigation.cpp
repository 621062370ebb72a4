/*
 * Builds, once, the navigation page's link codes and the address box's entries. The table starts
 * with the codes that run a menu item by caption, followed by six site links with no caption.
 * linkCodesIn tests every code as a plain substring in that order. The addressbox functions turn
 * four fixed captions into addresses, taken from the supplier's pages or from settings, and add
 * the portal settings that are not blank.
 */
#include "app/Navigation.h"

#include "settings/Settings.h"

namespace {

// Every code is "shd:" plus five digits, so no code is a substring of another.
std::vector<LinkCode> buildCodes() {
    std::vector<LinkCode> codes;
    const char* const menuCodes[][2] = {
        {"shd:10110", "送货单"},
        {"shd:10120", "送货单列表"},
        {"shd:10130", "回单扫描"},
        {"shd:10140", "收款单"},
        {"shd:20110", "送货明细表"},
        {"shd:20120", "客户对帐单"},
        {"shd:20130", "客户对帐单2"},
        {"shd:20140", "汇总表(按货品)"},
        {"shd:20150", "汇总表(按客户)"},
        {"shd:20160", "汇总表(按业务员)"},
        {"shd:20170", "汇总表(按送货车号)"},
        {"shd:20180", "年度汇总(按货品)"},
        {"shd:20190", "年度汇总(按客户)"},
        {"shd:20200", "年度汇总(按业务员)"},
        {"shd:20201", "利润分析"},
        {"shd:20202", "收款明细表"},
        {"shd:20203", "应收款汇总表"},
        {"shd:30110", "产品类别"},
        {"shd:30120", "产品资料"},
        {"shd:30130", "区域资料"},
        {"shd:30140", "客户资料"},
        {"shd:30150", "业务员资料"},
        {"shd:30160", "计量单位"},
        {"shd:30170", "企业信息"},
        {"shd:30180", "客户报价"},
        {"shd:30190", "送货车号"},
        {"shd:30200", "物流公司"},
        {"shd:30201", "付款方式"},
        {"shd:40110", "系统参数设置"},
        {"shd:40120", "操作员管理及授权"},
        {"shd:40130", "修改操作员密码"},
        {"shd:40140", "系统日志"},
        {"shd:40150", "备份数据库"},
        {"shd:40160", "恢复数据库"},
        {"shd:40170", "数据库压缩与修复"},
        {"shd:40180", "升级更新"},
    };
    for (const auto& c : menuCodes)
        codes.push_back({QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), SiteLink::None});
    codes.push_back({QStringLiteral("shd:50110"), {}, SiteLink::Video});
    codes.push_back({QStringLiteral("shd:50120"), {}, SiteLink::Help});
    codes.push_back({QStringLiteral("shd:50130"), {}, SiteLink::AfterSales});
    codes.push_back({QStringLiteral("shd:50140"), {}, SiteLink::Chat});
    codes.push_back({QStringLiteral("shd:70110"), {}, SiteLink::Home});
    codes.push_back({QStringLiteral("shd:70120"), {}, SiteLink::Contact});
    return codes;
}

// Trimmed, so a setting of only spaces counts as unset.
QString setting(const char* key) {
    return settings::value(QString::fromLatin1(key)).trimmed();
}

} // namespace

const std::vector<LinkCode>& linkCodes() {
    static const std::vector<LinkCode> codes = buildCodes();
    return codes;
}

// An address holding "shd:20120" yields only the 客户对帐单 code. An address holding several codes
// yields all of them, in table order.
std::vector<LinkCode> linkCodesIn(const QString& address) {
    std::vector<LinkCode> found;
    for (const LinkCode& c : linkCodes())
        if (address.contains(c.code, Qt::CaseSensitive)) found.push_back(c);
    return found;
}

namespace addressbox {

namespace {
struct Fixed {
    const char* caption;
    QString (*address)();
};
// Each address is fetched when target is called, so a changed setting applies without a restart.
const Fixed kFixed[] = {
    {"澄洲软件", &supplier::homePage},
    {"澄洲论坛", &supplier::forum},
    {"谷歌", [] { return setting("Web/Search1"); }},
    {"百度", [] { return setting("Web/Search2"); }},
};
} // namespace

// The fixed captions always come first; a portal setting that is empty after trimming is left out.
QStringList entries() {
    QStringList list;
    for (const Fixed& f : kFixed)
        list << QString::fromUtf8(f.caption);
    for (const char* key : {"Web/Portal1", "Web/Portal2", "Web/Portal3"}) {
        const QString portal = setting(key);
        if (!portal.isEmpty()) list << portal;
    }
    return list;
}

// The text must match a caption exactly. "百度", for example, gives Web/Search2's current value,
// which may be empty.
QString target(const QString& text) {
    for (const Fixed& f : kFixed)
        if (text == QString::fromUtf8(f.caption)) return f.address();
    return text;
}

} // namespace addressbox
