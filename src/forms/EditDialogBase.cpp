/*
 * Builds a small edit dialog by hand, with every control at a fixed position in a 681 x 444
 * window. Only "退出" is connected here: it calls close(). closeEvent then checks for an open modal
 * child, then asks FormCloseQuery, before the dialog's own close handling hides it. ExitWindow
 * sends CloseForGood through the same button and reports success as "now hidden".
 */
#include "forms/EditDialogBase.h"

#include "ui/Fonts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QToolButton>

Tbaseeditform::Tbaseeditform(QWidget* parent) : QDialog(parent), TClosableWindow(this) {
    setWindowTitle(QStringLiteral("baseeditform"));
    setFont(ui::designFont(QStringLiteral("MS Sans Serif"), 11));
    resize(681, 444);

    RzGroupBox1 = new QGroupBox(this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    // Derived dialogs place their fields inside this box; its right edge lies at x 661.
    RzGroupBox1->setGeometry(20, 13, 641, 348);
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFrameShape(QFrame::HLine);
    RzPanel1->setFrameShadow(QFrame::Sunken);
    // The separator spans the full width at y 376, above the buttons at y 396.
    RzPanel1->setGeometry(0, 376, 681, 2);

    const auto makeButton = [this](const char* name, const QString& caption, int x) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(true);
        // Each button is 75 wide, so "保存" at x 490 ends at 565 and "退出" at x 586 ends at 661,
        // aligned with the group box's right edge.
        b->setGeometry(x, 396, 75, 28);
        return b;
    };
    SpeedButton1 = makeButton("SpeedButton1", QStringLiteral("保存"), 490);
    SpeedButton2 = makeButton("SpeedButton2", QStringLiteral("退出"), 586);
    // SpeedButton1 is left unconnected; a derived dialog binds its save.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

void Tbaseeditform::SpeedButton2Click() {
    close();
}

void Tbaseeditform::FormCloseQuery(bool&) {}

void Tbaseeditform::closeEvent(QCloseEvent* event) {
    // While a modal child is open, FormCloseQuery is not even asked.
    bool canClose = !hasOpenModalChild(this);
    if (canClose) FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool Tbaseeditform::ExitWindow() {
    SpeedButton2Click();
    // When FormCloseQuery cleared canClose, the dialog stays visible and this returns false.
    return isHidden();
}

void Tbaseeditform::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Esc does not close the dialog.
    if (event->key() == Qt::Key_Escape) {
        // This skips the dialog handler that would reject on Esc; the plain widget handler ignores
        // the key.
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tbaseeditform::showEvent(QShowEvent* event) {
    // The size is fixed at each show, so a derived dialog can resize itself before it is shown.
    setFixedSize(size()); // fixed dialog border
    QDialog::showEvent(event);
}
