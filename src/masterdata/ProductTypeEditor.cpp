/*
 * Sets up the shared code-tree editor for tProductType through kProductType: its list query,
 * duplicate-code query, captions and error messages. The constructor runs FormCreate once the base
 * exists, and closing clears frmBaseProductType.
 */
#include "masterdata/ProductTypeEditor.h"

TfrmBaseProductType* frmBaseProductType = nullptr;

namespace {

const CodeTreeConfig kProductType = {
    "frmBaseProductType",
    "产品类型基础资料",
    "Select * from tProductType\nOrder by fCode",
    "select fid from tProductType where fcode =:code",
    "类型代码",
    "类型名称",
    "类型代码：",
    "类型名称：",
    "产品类别编码重复，请重新输入",
    "产品类别编号不能为空，请重新输入！",
    "产品类别名称不能为空，请重新输入！",
    /*parentCodeWithDash=*/false,
    /*treeFillsWindow=*/false,
    /*showParentCode=*/true,
};

} // namespace

TfrmBaseProductType::TfrmBaseProductType(QWidget* parent) : TfrmCodeTree(kProductType, parent) {
    FormCreate();
}

void TfrmBaseProductType::FormClose(CloseAction& action) {
    TfrmCodeTree::FormClose(action);
    frmBaseProductType = nullptr;
}
