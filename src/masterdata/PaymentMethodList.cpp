/*
 * Defines the payment-method list window from a two-column configuration and clears the global
 * frmfkfs pointer when that window closes.
 */
#include "masterdata/PaymentMethodList.h"

#include "data/ReferenceLists.h"

Tfrmfkfs* frmfkfs = nullptr;

namespace {

const RefListConfig kConfig = {
    "frmfkfs",
    "付款方式维护",
    "付款方式",
    lookuplists::kPaymentMethods,
    {{"low_value", "付款方式", 117}, {"tag", "序号", 92}},
};

} // namespace

Tfrmfkfs::Tfrmfkfs(QWidget* parent) : TfrmRefList(kConfig, parent) {}

void Tfrmfkfs::FormClose(CloseAction& action) {
    TfrmRefList::FormClose(action);
    if (frmfkfs == this) frmfkfs = nullptr;
}
