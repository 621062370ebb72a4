#pragma once

#include <QString>

class QWidget;

// What the windows ask of the program's main window, which sits above every area and
// knows them all. The main window implements this and tells mainFrame() where to
// find it, so that no window includes it.
class TMainFrame {
public:
    // Shows exactly the menu items the logged-in operator holds rights for.
    virtual void ApplyOperatorRights() = 0;
    // Closes every window but the main window and `except` for good, shown,
    // minimised or hidden, each through its own "关闭" and question; false as soon as
    // one stays open.
    virtual bool CloseAllWindows(QWidget* except = nullptr) = 0;
    // The address typed for the support window, trimmed; the box is emptied.
    virtual QString takeSupportAddress() = 0;
    // Shows the second tool bar, hidden at start.
    virtual void showSecondToolBar() = 0;

protected:
    ~TMainFrame() = default;
};

// The program's main window, or nullptr when there is none (a window on its own).
TMainFrame* mainFrame();
// The main window's variable, read at each call of mainFrame().
void setMainFrameSource(TMainFrame* (*source)());

// The visible window of the program with this form name, compared whole and without
// regard to case; nullptr when there is none.
QWidget* visibleForm(const QString& formName);
bool ExistForm(const QString& formName);

// Ends the program without the exit question: ends the message loop, and keeps it
// from starting when the login is cancelled while the main window is first shown.
void endProgram();
bool programEnded();
// Lets tests start over after a cancelled login.
void resetProgramEnded();
