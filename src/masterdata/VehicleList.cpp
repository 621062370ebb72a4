/*
 * Configures the shared reference-list window for delivery vehicles and clears the global pointer
 * when that same window closes.
 */
#include "masterdata/VehicleList.h"

#include "data/ReferenceLists.h"

Tfrmshch* frmshch = nullptr;

namespace {

const RefListConfig kConfig = {
    "frmshch",
    "送货车号维护",
    "送货车号",
    lookuplists::kVehicles,
    {{"low_value", "送货车号", 117}, {"tag", "序号", 92}},
};

} // namespace

Tfrmshch::Tfrmshch(QWidget* parent) : TfrmRefList(kConfig, parent) {}

void Tfrmshch::FormClose(CloseAction& action) {
    TfrmRefList::FormClose(action);
    if (frmshch == this) frmshch = nullptr;
}
