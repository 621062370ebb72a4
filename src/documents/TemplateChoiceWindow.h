#pragma once

#include "documents/TemplateWindow.h"

// "送货单打印": previews the note that is current in the delivery-note window with
// any stored template, and makes a template the default.
class Tfrm_printselect : public TfrmTemplateWindow {
    Q_OBJECT
public:
    explicit Tfrm_printselect(QWidget* parent = nullptr);

    void btnPrintClick(); // "打印": the preview, from which the operator prints
    void btnMoreClick();  // "更多送货单格式": the supplier's page of further templates

    QPushButton* btnPrint;
    QPushButton* btnMore;
};
