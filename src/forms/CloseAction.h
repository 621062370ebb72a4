#pragma once

class QCloseEvent;
class QWidget;

// What a window's close handler decides: stay open, hide, free the window, or
// minimise it.
enum class CloseAction { None, Hide, Free, Minimize };

// True while a modal window that belongs to the window is open (a preview, a
// question): its event loop runs inside one of the window's handlers and uses what
// the window owns, so the window must not close under it. Assistive technology can
// ask for the close although the modal window blocks input.
bool hasOpenModalChild(const QWidget* window);

// Carries out a close handler's decision on the window's close event.
void applyCloseAction(QWidget* window, QCloseEvent* event, CloseAction action);
