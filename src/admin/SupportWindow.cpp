/*
 * Shows the supplier's online support in a TWebBrowser and hands the support address to the
 * desktop shell. FormShow runs on each show started by the program and takes the address from the
 * main frame. With no address, the browser goes home, and a page of setup instructions appears if
 * no SupportChat address is configured. FormClose stops the browser and forgets the window.
 */
#include "admin/SupportWindow.h"

#include "data/Supplier.h"
#include "forms/MainFrame.h"
#include "settings/Settings.h"
#include "ui/Shell.h"
#include "ui/WebBrowser.h"

#include <QDir>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Tfrm_kfweb* frm_kfweb = nullptr;

namespace {

// The web chat runs in the desktop's browser; this page says so and links to it.
QString supportPage(const QString& address) {
    // The address is HTML-escaped before it goes into both the link target and the link text.
    const QString a = address.toHtmlEscaped();
    return QStringLiteral("<html><body style=\"font-family: '宋体'; font-size: 14px;\">"
                          "<h3>在线客服</h3>"
                          "<p>在线客服页面已在您的浏览器中打开。如果没有打开，请点击下面的地址：</p>"
                          "<p><a href=\"%1\">%1</a></p></body></html>")
        .arg(a);
}

// Without a support address in the settings there is nothing to open: say where it goes.
QString noAddressPage() {
    return QStringLiteral("<html><body style=\"font-family: '宋体'; font-size: 14px;\">"
                          "<h3>在线客服</h3>"
                          "<p>在线客服的地址尚未设置。</p>"
                          "<p>请在设置文件 %1 的 [Supplier] 段中填写 SupportChat "
                          "（在线客服页面的地址），然后重新打开本窗口。</p></body></html>")
        .arg(QDir::toNativeSeparators(settings::fileName()).toHtmlEscaped());
}

} // namespace

Tfrm_kfweb::Tfrm_kfweb(QWidget* parent) : TfrmLookupBase(parent) {
    setObjectName(QStringLiteral("frm_kfweb"));
    setWindowTitle(supplier::name() + QStringLiteral("在线客服系统"));
    for (QPushButton* b : {bitbtnClear, bitbtnOk, bitbtnClose})
        b->hide();
    // No margins and no frame, so the browser fills the whole window.
    layout()->setContentsMargins(0, 0, 0, 0);
    Panel1->setFrameShape(QFrame::NoFrame);
    WebBrowser1 = new TWebBrowser(Panel1);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    auto* l = new QVBoxLayout(Panel1);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(WebBrowser1);
    resize(853, 606);
}

void Tfrm_kfweb::showEvent(QShowEvent* e) {
    TfrmLookupBase::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tfrm_kfweb::FormShow() {
    TMainFrame* frame = mainFrame();
    // Without a main frame the address is empty.
    const QString address = frame ? frame->takeSupportAddress() : QString();
    if (address.isEmpty()) {
        WebBrowser1->GoHome();
        // The instructions replace the home page only when no support-chat address is set for
        // "技术支持".
        if (supplier::supportChat(QStringLiteral("技术支持")).isEmpty())
            WebBrowser1->setHtml(noAddressPage());
        return;
    }
    WebBrowser1->setHtml(supportPage(address));
    // What the desktop makes of the address is not checked.
    shell::open(address);
}

void Tfrm_kfweb::FormClose(CloseAction& action) {
    if (WebBrowser1->Busy()) WebBrowser1->Stop();
    WebBrowser1->GoHome();
    // The global is cleared on every close.
    frm_kfweb = nullptr;
    action = CloseAction::Free;
}
