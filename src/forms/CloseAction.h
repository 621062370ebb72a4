#pragma once

class QCloseEvent;
class QWidget;

// What a window's close handler decides: stay open, hide, free the window, or
// minimise it.
enum class CloseAction { None, Hide, Free, Minimize };

// Carries out a close handler's decision on the window's close event.
void applyCloseAction(QWidget* window, QCloseEvent* event, CloseAction action);
