#pragma once

#include "forms/LookupBase.h"

class TWebBrowser;

// The supplier's online support: shows the support address left in the main
// window's Edit3 and opens it in the desktop's web browser. One window at a time.
class Tfrm_kfweb : public TfrmLookupBase {
    Q_OBJECT
public:
    explicit Tfrm_kfweb(QWidget* parent = nullptr);

    void FormShow();
    // Replaces the dialog base's handler: the window is freed and forgotten.
    void FormClose(CloseAction& action) override;

    TWebBrowser* WebBrowser1;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tfrm_kfweb* frm_kfweb;
