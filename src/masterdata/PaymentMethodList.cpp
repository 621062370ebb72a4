#include "masterdata/PaymentMethodList.h"

Tfrmfkfs* frmfkfs = nullptr;

namespace {

const RefListConfig kConfig = {
    "frmfkfs",
    "付款方式维护",
    "付款方式",
    "Select * from trefcode where domain_no='付款方式' order by tag",
    {{"low_value", "付款方式", 117}, {"tag", "序号", 92}},
};

} // namespace

Tfrmfkfs::Tfrmfkfs(QWidget* parent) : TfrmRefList(kConfig, parent) {}

void Tfrmfkfs::FormClose(CloseAction& action) {
    TfrmRefList::FormClose(action);
    if (frmfkfs == this) frmfkfs = nullptr;
}
