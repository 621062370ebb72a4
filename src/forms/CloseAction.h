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

// A window of the program that the main window closes for good before the operator,
// or the data behind every window, changes: a window left open, minimised or only
// hidden would keep the rights and the rows it was opened with.
class TClosableWindow {
public:
    // Closes the window through its own "关闭", with the questions that asks (unsaved
    // changes), then frees it, also where "关闭" or the close box would only hide or
    // minimise it. A window that is hidden already has been closed by its "关闭" and
    // is only freed. False when the window stays open.
    bool CloseForGood();
    // True while CloseForGood runs the window's "关闭": a close handler that would
    // minimise the window lets it close.
    bool ClosingForGood() const { return forGood_; }

protected:
    explicit TClosableWindow(QWidget* window) : window_(window) {}
    ~TClosableWindow() = default;

    // The window's "关闭"; true when the window has closed. Unless a window says
    // otherwise, its "关闭" is its close box.
    virtual bool ExitWindow();

private:
    QWidget* window_;
    bool forGood_ = false;
};
