#pragma once

#include <QKeySequence>
#include <QString>
#include <QStyle>
#include <functional>

class QAction;
class QToolBar;
class QToolButton;
class QWidget;
namespace db {
class DataSet;
}

// Pieces that the tool bars of the editor and document windows share.

// Runs a window's handler the way the application's default error handling does: a
// silent abort shows nothing, any other failure shows its text in the error box.
void runGuarded(QWidget* parent, const std::function<void()>& handler);

// An action of a window, named for findChild, with the caption as its hint unless a
// hint is given; added to the window so that its short-cut works.
QAction* makeAction(QWidget* window, const char* name, const QString& caption, const QKeySequence& key,
                    QStyle::StandardPixmap icon, const QString& hint = {});

// The action's button on a flat tool bar, named for findChild, at least 33 x 36.
QToolButton* addToolButton(QToolBar* bar, QAction* action, const char* name);

// Runs the handler, guarded, whenever the action is triggered.
void onTriggered(QWidget* window, QAction* action, const std::function<void()>& handler);

// The close question of the editor and document windows, "是否保存当前的修改？": Yes
// posts the row, No cancels the edit, Cancel keeps the window open. True when the
// window may close: nothing is being edited (any more). A refused post has told the
// operator why and keeps the window open in editing.
bool askSaveChanges(QWidget* window, db::DataSet* edited);
// The same question about what a window holds unsaved outside an edited row (typed
// boxes, pending changes): asked only while unsaved() is true; Yes runs save, No
// runs drop, each guarded. True when the window may close: nothing is unsaved any
// more (a save that failed keeps the window open with what was typed).
bool askSaveChanges(QWidget* window, const std::function<bool()>& unsaved, const std::function<void()>& save,
                    const std::function<void()>& drop);
