#include "forms/ChildWindow.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

namespace {
QPointer<QMdiArea> childArea;
}

void setChildWindowArea(QMdiArea* area) {
    childArea = area;
}

QWidget* windowFrame(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        frame && frame->widget() == window)
        return frame;
    return window;
}

void showChildWindow(QWidget* window) {
    auto* frame = qobject_cast<QMdiSubWindow*>(windowFrame(window));
    if (!frame && childArea) {
        frame =
            childArea->addSubWindow(window, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        // The frame goes with its window, never on its own.
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->setObjectName(window->objectName() + QStringLiteral("Frame"));
    }
    if (!frame) {
        if (window->isMinimized()) window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    frame->showNormal();
    window->show();
    frame->mdiArea()->setActiveSubWindow(frame);
    // Asked for from a window in front of the main window: it comes up with its child.
    QWidget* main = frame->window();
    main->raise();
    main->activateWindow();
}

void minimizeWindow(QWidget* window) {
    windowFrame(window)->showMinimized();
}

namespace {

// Centres its window each time the program shows it; the window system's own
// showings (a restore from the task bar) leave it where it is.
class OwnerCentrer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::Show || event->spontaneous()) return false;
        auto* w = static_cast<QWidget*>(watched);
        const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        QRect area = w->screen() ? w->screen()->availableGeometry() : QRect();
        if (owner && owner->isVisible()) area = owner->geometry();
        if (area.isValid() && !w->isMaximized())
            w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
        return false;
    }
};

} // namespace

void centreOnOwner(QWidget* window) {
    window->installEventFilter(new OwnerCentrer(window));
}
