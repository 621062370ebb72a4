#include "forms/Base.h"

#include "forms/ChildWindow.h"

#include "grid/DBGrid.h"
#include "ui/Fonts.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>

namespace {

QChar keyChar(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return e->modifiers() & (Qt::ControlModifier | Qt::AltModifier) ? QChar() : QChar(QLatin1Char('\r'));
    return e->text().isEmpty() ? QChar() : e->text().at(0);
}

// Whether a control belongs to the window: it sits inside it (a child window sits
// inside the main window too), or in the dropped-down list of a combo box that does.
bool isInside(const QWidget* w, const QWidget* window) {
    while (w) {
        if (w == window) return true;
        if (w->isWindow() && (w->windowType() != Qt::Popup || !w->parentWidget())) return false;
        w = w->parentWidget();
    }
    return false;
}

} // namespace

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent, Qt::Window), TClosableWindow(this) {
    setWindowTitle(QStringLiteral("所有窗体的基类"));
    resize(544, 375);
    setFont(ui::designFont(QStringLiteral("宋体"), 13));
    qApp->installEventFilter(this); // key preview
}

TfrmBase::~TfrmBase() {
    // A window deleted while shown hides here, while its controls are whole, and
    // they lose the focus without writing what they hold: the handlers a write
    // would run belong to the derived window, which is gone already.
    if (isVisible()) {
        tearingDown_ = true;
        hide();
    }
    qApp->removeEventFilter(this);
}

QWidget* TfrmBase::ActiveControl() const {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        for (QWidget* p = popup->parentWidget(); p; p = p->parentWidget())
            if (auto* combo = qobject_cast<QComboBox*>(p)) return isInside(combo, this) ? combo : nullptr;
    }
    return focusWidget();
}

bool TfrmBase::IsEditControlActive() {
    const QWidget* w = ActiveControl();
    if (!w) return false;
    // Grid cell editors are line edits, combo boxes and date editors themselves.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

void TfrmBase::SelectNextControl() {
    QWidget* w = ActiveControl();
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view()->isVisible()) {
        // The highlighted row is taken as a click on it takes it: the list closes,
        // then the row becomes current and the box reports the pick.
        const QModelIndex i = combo->view()->currentIndex();
        combo->hidePopup();
        if (i.isValid()) {
            combo->setCurrentIndex(i.row());
            Q_EMIT combo->activated(i.row());
        }
    }
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        auto* grid = qobject_cast<grid::DBGrid*>(p);
        if (!grid) continue;
        if (QWidget* editor = grid->activeEditor(); editor && (editor == w || editor->isAncestorOf(w))) {
            grid->pressEnter();
            return;
        }
        break;
    }
    focusNextPrevChild(true);
}

void TfrmBase::FormKeyPress(QChar& key) {
    if (key == QLatin1Char('\r') && IsEditControlActive()) {
        key = QChar();
        SelectNextControl();
    }
}

void TfrmBase::FormCloseQuery(bool&) {}

void TfrmBase::FormClose(CloseAction& action) {
    action = CloseAction::Free;
}

bool TfrmBase::belongsHere(const QWidget* w) const {
    return isInside(w, this);
}

bool TfrmBase::eventFilter(QObject* watched, QEvent* event) {
    if (tearingDown_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) &&
        watched->isWidgetType() && watched != this && belongsHere(static_cast<QWidget*>(watched)))
        return true;
    // Every event of the program passes here: leave all but keys at once.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    QWidget* popup = QApplication::activePopupWidget();
    // A dropped-down list takes Enter while the key is still a shortcut candidate.
    const bool listEnter = event->type() == QEvent::ShortcutOverride && popup &&
                           keyChar(static_cast<QKeyEvent*>(event)) == QLatin1Char('\r');
    if ((event->type() != QEvent::KeyPress && !listEnter) || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    // Only the first delivery: a key its control ignores travels on to the parents.
    QWidget* first =
        popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
    if (w != first || !belongsHere(w)) return false;
    QChar key = keyChar(static_cast<QKeyEvent*>(event));
    if (key.isNull()) return false;
    FormKeyPress(key);
    if (!key.isNull()) return false;
    event->accept();
    return true;
}

CloseAction TfrmBase::defaultCloseAction() const {
    // What closing does when no handler decides otherwise.
    return windowFrame(const_cast<TfrmBase*>(this)) != this ? CloseAction::Minimize : CloseAction::Hide;
}

bool TfrmBase::finishClose() {
    bool canClose = true;
    FormCloseQuery(canClose);
    return canClose;
}

void TfrmBase::closeEvent(QCloseEvent* event) {
    if (hasOpenModalChild(this) || !finishClose()) {
        event->ignore();
        return;
    }
    CloseAction action = defaultCloseAction();
    FormClose(action);
    // Closing for good, a child window does not stay minimised.
    if (action == CloseAction::Minimize && ClosingForGood()) action = CloseAction::Hide;
    if (action == CloseAction::Free && inExec_) {
        // exec() is still on the stack: free the window once it has returned.
        freeAfterExec_ = true;
        event->accept();
        return;
    }
    applyCloseAction(this, event, action);
}

void TfrmBase::done(int result) {
    // A modal result closes the window through the same handlers as the close box.
    if (closing_) return QDialog::done(result);
    if (!finishClose()) return;
    CloseAction action = defaultCloseAction();
    FormClose(action);
    if (action == CloseAction::None) return;
    if (action == CloseAction::Minimize) {
        minimizeWindow(this);
        return;
    }
    closing_ = true;
    QDialog::done(result);
    closing_ = false;
    if (action == CloseAction::Free) {
        if (inExec_)
            freeAfterExec_ = true;
        else
            deleteLater();
    }
}

int TfrmBase::exec() {
    inExec_ = true;
    freeAfterExec_ = false;
    const QPointer<TfrmBase> self(this);
    const int result = QDialog::exec();
    if (!self) return result;
    inExec_ = false;
    if (freeAfterExec_) deleteLater();
    return result;
}

void TfrmBase::keyPressEvent(QKeyEvent* event) {
    // Esc closes nothing here; the dialog base gives it to its cancel button.
    if (event->key() == Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmBase::showEvent(QShowEvent* event) {
    // A child window is placed by the main window's client area.
    if (!placed_ && !isMaximized() && isWindow()) {
        placed_ = true;
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        QRect area = screen() ? screen()->availableGeometry() : QRect();
        if (placement_ == Placement::OwnerCenter && owner && owner->isVisible()) area = owner->geometry();
        if (placement_ != Placement::AsDesigned && area.isValid())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}
