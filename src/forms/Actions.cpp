/*
 * Shared helpers for window actions and the close question. Every triggered action, and each save
 * or drop step of the question, runs through runGuarded, so a handler's exception never reaches
 * Qt's event loop. makeAction and addToolButton build a named action and its named tool bar
 * button. The data-set form of askSaveChanges wraps isEditing, post and cancel into the callback
 * form.
 */
#include "forms/Actions.h"

#include "db/DataSet.h"
#include "db/Error.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

void runGuarded(QWidget* parent, const std::function<void()>& handler) {
    try {
        // Exceptions of any type other than these three are passed on to the caller.
        handler();
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        dialogs::error(e.message(), parent);
    } catch (const std::exception& e) {
        dialogs::error(QString::fromUtf8(e.what()), parent);
    }
}

QAction* makeAction(QWidget* window, const char* name, const QString& caption, const QKeySequence& key,
                    QStyle::StandardPixmap icon, const QString& hint) {
    auto* a = new QAction(window->style()->standardIcon(icon), caption, window);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setShortcut(key);
    window->addAction(a);
    return a;
}

QToolButton* addToolButton(QToolBar* bar, QAction* action, const char* name) {
    bar->addAction(action);
    // The tool bar created a button for the action; that button is what gets named and sized.
    auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(33, 36);
    return b;
}

void onTriggered(QWidget* window, QAction* action, const std::function<void()>& handler) {
    // The window is the connection's context, so the connection ends when the window is deleted;
    // the handler is copied into the lambda.
    QObject::connect(action, &QAction::triggered, window, [window, handler] { runGuarded(window, handler); });
}

bool askSaveChanges(QWidget* window, db::DataSet* edited) {
    return askSaveChanges(
        window, [edited] { return edited->isEditing(); }, [edited] { edited->post(); },
        [edited] { edited->cancel(); });
}

bool askSaveChanges(QWidget* window, const std::function<bool()>& unsaved, const std::function<void()>& save,
                    const std::function<void()>& drop) {
    // Nothing unsaved means no question and the window may close.
    if (!unsaved()) return true;
    switch (dialogs::warningYesNoCancel(QStringLiteral("是否保存当前的修改？"), window)) {
    case dialogs::Button::Cancel:
        return false;
    case dialogs::Button::Yes:
        // Save runs guarded, so a failure shows its error and falls through to the final check
        // instead of escaping.
        runGuarded(window, save);
        break;
    case dialogs::Button::No:
        runGuarded(window, drop);
        break;
    default:
        // Any other answer lets the window close without saving or dropping.
        return true;
    }
    // The state is checked again after the answer. For example, Yes with a post that is refused
    // leaves isEditing true, so the result is false and the window stays open.
    return !unsaved();
}
