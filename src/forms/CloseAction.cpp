#include "forms/CloseAction.h"

#include "forms/ChildWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

bool hasOpenModalChild(const QWidget* window) {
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
