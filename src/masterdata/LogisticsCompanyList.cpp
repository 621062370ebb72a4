/*
 * Defines the logistics-company list window as a TfrmRefList driven by a fixed configuration, and
 * clears the global frmwlgs pointer when that window closes.
 */
#include "masterdata/LogisticsCompanyList.h"

#include "data/ReferenceLists.h"

Tfrmwlgs* frmwlgs = nullptr;

namespace {

const RefListConfig kConfig = {
    "frmwlgs",
    "物流公司维护",
    "快递物流",
    lookuplists::kLogistics,
    {{"low_value", "物流公司", 81},
     {"mid_value", "联系人", 89},
     {"meaning", "联系电话", 100},
     {"tag", "序号", 43},
     {"high_value", "货运单查询网址", 293}},
};

} // namespace

Tfrmwlgs::Tfrmwlgs(QWidget* parent) : TfrmRefList(kConfig, parent) {}

void Tfrmwlgs::FormClose(CloseAction& action) {
    TfrmRefList::FormClose(action);
    // The global is cleared only while it still points at this window, so another window stored
    // there is left alone.
    if (frmwlgs == this) frmwlgs = nullptr;
}
