#pragma once

class QMdiArea;
class QWidget;

// The child-window style of the base windows: a window that lives inside the main
// window's client area, in a frame of its own there, and is minimised there when it
// closes. The main window hands over its client area; until it has (a program without
// a main window), a child window is shown as a window of its own.

void setChildWindowArea(QMdiArea* area);

// Shows the window as a child window, restored and active; the first call places it.
void showChildWindow(QWidget* window);

// The frame a child window sits in, or the window itself when it has none: what is
// moved, minimised or freed with it.
QWidget* windowFrame(QWidget* window);

// Minimises a window, or the frame of a child window.
void minimizeWindow(QWidget* window);

// Places a window of its own, each time it is shown, in the middle of its owner's
// window (of the screen when the owner is not shown).
void centreOnOwner(QWidget* window);
