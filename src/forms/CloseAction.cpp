/*
 * Carries out close decisions and closes windows for good. hasOpenModalChild walks up from the
 * active modal widget. applyCloseAction maps a CloseAction onto the close event. CloseForGood runs
 * the window's own exit path with forGood_ set, so its handlers see ClosingForGood, then hides the
 * frame and schedules its deletion.
 */
#include "forms/CloseAction.h"

#include "forms/Actions.h"
#include "forms/ChildWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

bool hasOpenModalChild(const QWidget* window) {
    // For example, a question box opened over a preview that the window owns: at the preview, the
    // parent is the window, so the result is true.
    for (const QWidget* w = QApplication::activeModalWidget(); w && w != window; w = w->parentWidget())
        if (w->parentWidget() == window) return true;
    return false;
}

void applyCloseAction(QWidget* window, QCloseEvent* event, CloseAction action) {
    switch (action) {
    case CloseAction::None:
        event->ignore();
        break;
    case CloseAction::Minimize:
        event->ignore();
        minimizeWindow(window);
        break;
    case CloseAction::Free:
        // Deleted once the close has finished, after the event handlers return.
        window->setAttribute(Qt::WA_DeleteOnClose);
        event->accept();
        break;
    case CloseAction::Hide:
        event->accept();
        break;
    }
}

bool TClosableWindow::ExitWindow() {
    return window_->close();
}

bool TClosableWindow::CloseForGood() {
    // A window that is already hidden skips its exit path and is only freed.
    if (!windowFrame(window_)->isHidden()) {
        const QPointer<QWidget> self(window_);
        bool closed = false;
        forGood_ = true;
        runGuarded(window_, [this, &closed] { closed = ExitWindow(); });
        // The close may have deleted the window (Free with WA_DeleteOnClose); then forGood_
        // belongs to a dead object and must not be touched.
        if (!self) return true;
        forGood_ = false;
        if (!closed) return false;
    }
    // A child window goes with its frame.
    QWidget* frame = windowFrame(window_);
    // Hiding at once makes the frame vanish now; deleteLater takes the window with it as the
    // frame's child.
    frame->hide();
    frame->deleteLater();
    return true;
}
