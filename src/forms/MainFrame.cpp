/*
 * Holds two pieces of file-local state: the function that yields the main window, called again at
 * each mainFrame() so it follows the variable, and the ended flag that endProgram sets and only
 * resetProgramEnded clears. visibleForm returns the first match in Qt's list of top-level widgets.
 */
#include "forms/MainFrame.h"

#include <QApplication>
#include <QWidget>

namespace {

TMainFrame* (*frameSource)() = nullptr;
bool ended = false;

} // namespace

TMainFrame* mainFrame() {
    return frameSource ? frameSource() : nullptr;
}

void setMainFrameSource(TMainFrame* (*source)()) {
    frameSource = source;
}

QWidget* visibleForm(const QString& formName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().compare(formName, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

bool ExistForm(const QString& formName) {
    return visibleForm(formName) != nullptr;
}

void endProgram() {
    ended = true;
    // QCoreApplication::exit(0) only makes a running loop return; the flag covers a loop that has
    // not started yet.
    QCoreApplication::exit(0);
}

bool programEnded() {
    return ended;
}

void resetProgramEnded() {
    ended = false;
}
