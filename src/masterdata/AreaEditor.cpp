/*
 * Defines the global form variable frmBaseArea and an area editor that is a code tree set up by
 * kArea: its queries on tArea, captions, messages and layout flags. FormClose runs the tree's
 * handling, then empties the variable.
 */
#include "masterdata/AreaEditor.h"

TfrmBaseArea* frmBaseArea = nullptr;

namespace {

const CodeTreeConfig kArea = {
    "frmBaseArea",
    "地区基础资料",
    "Select * from tArea\nOrder by fCode",
    "select fid from tArea where fcode=:Code",
    "编号",
    "名称",
    "地区编号：",
    "地区名称：",
    "地区编码重复，请重新输入",
    "地区编码不能为空，请重新输入！",
    "地区名称不能为空，请重新输入！",
    /*parentCodeWithDash=*/true,
    /*treeFillsWindow=*/true,
    /*showParentCode=*/false,
};

} // namespace

TfrmBaseArea::TfrmBaseArea(QWidget* parent) : TfrmCodeTree(kArea, parent) {
    // FormCreate runs after the TfrmCodeTree part is built with kArea.
    FormCreate();
}

void TfrmBaseArea::FormClose(CloseAction& action) {
    TfrmCodeTree::FormClose(action);
    // Emptying the variable on close keeps frmBaseArea from pointing at a closed window.
    frmBaseArea = nullptr;
}
