#include "grid/LookupCombo.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QWindow>

namespace grid {

LookupCombo::LookupCombo(db::DataSet* list, const QString& keyField, const QList<db::LookupColumn>& columns,
                         QWidget* parent)
    : QComboBox(parent), list_(list), keyField_(keyField), model_(new db::DataSetModel(list, this)),
      popup_(new QTableView) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    QList<db::GridColumn> cols;
    int keyColumn = -1;
    for (const db::LookupColumn& lc : columns) {
        db::GridColumn c;
        c.field = lc.field;
        c.caption = lc.caption;
        c.chars = lc.chars;
        if (lc.field.compare(keyField, Qt::CaseInsensitive) == 0) keyColumn = int(cols.size());
        cols << c;
    }
    if (keyColumn < 0) {
        keyColumn = int(cols.size());
        db::GridColumn c;
        c.field = keyField;
        c.visible = false;
        cols << c;
    }
    model_->setColumns(cols);
    model_->setEditable(false);
    setModel(model_);
    setModelColumn(keyColumn);
    popup_->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup_->setSelectionMode(QAbstractItemView::SingleSelection);
    popup_->verticalHeader()->hide();
    popup_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    popup_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    popup_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setView(popup_);
    container_ = popup_->parentWidget();
    container_->installEventFilter(this);
    const int cw = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < cols.size(); ++i) {
        if (!cols[i].visible)
            popup_->setColumnHidden(i, true);
        else if (cols[i].chars > 0)
            popup_->setColumnWidth(i, cols[i].chars * cw + 6);
    }
    setMaxVisibleItems(12); // drops down with a fixed height
    lineEdit()->installEventFilter(this);
    // Installed after the combo box's own filter on the list, so it sees the keys first.
    popup_->installEventFilter(this);

    // A reset makes the combo box show the list's first row, which is not the value
    // of the box: the text it showed stays. Connected after the box's own handling.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keptText_ = currentText(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        setCurrentIndex(-1);
        setEditText(keptText_);
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        typed_ = true;
        if (typingOpens_ && !open_ && isVisible()) showPopup();
        followText(text);
    });
    // Leaving the box after typing is a close-up of what was typed.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!typed_ || open_ || hasFocus()) return;
        completeTypedText();
        queueCloseUp();
    });
}

void LookupCombo::setTypingOpensList(bool on) {
    typingOpens_ = on;
    // The completer an editable combo box makes for itself fills in the rest of the
    // first matching entry: a typed prefix would become a whole name.
    if (on)
        setCompleter(nullptr);
    else if (!completer()) {
        auto* c = new QCompleter(model(), this);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        c->setCompletionMode(QCompleter::InlineCompletion);
        c->setCompletionColumn(modelColumn());
        setCompleter(c);
    }
}

void LookupCombo::completeTypedText() {
    if (!typed_) return;
    const int row = matchingRow(currentText());
    if (row < 0) return;
    const QString key = list_->valueAt(row, keyField_).toString().trimmed();
    if (key.compare(currentText().trimmed(), Qt::CaseInsensitive) == 0 && key != currentText())
        setEditText(key);
}

int LookupCombo::matchingRow(const QString& text) const {
    const QString wanted = text.trimmed();
    const db::Field* key = list_ && list_->isActive() ? list_->findField(keyField_) : nullptr;
    if (wanted.isEmpty() || !key) return -1;
    int prefix = -1;
    for (int r = 0; r < list_->recordCount(); ++r) {
        const QString k = list_->valueAt(r, key->index()).toString().trimmed();
        if (k.compare(wanted, Qt::CaseInsensitive) == 0) return r;
        if (prefix < 0 && k.startsWith(wanted, Qt::CaseInsensitive)) prefix = r;
    }
    return prefix;
}

void LookupCombo::followText(const QString& text) {
    const int row = matchingRow(text);
    if (row < 0) return;
    popup_->setCurrentIndex(model_->index(row, modelColumn()));
    try {
        list_->moveTo(row);
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
}

void LookupCombo::showPopup() {
    int w = popup_->verticalScrollBar()->sizeHint().width() + 4;
    for (int i = 0; i < model_->columnCount(); ++i)
        if (!popup_->isColumnHidden(i)) w += popup_->columnWidth(i);
    popup_->setMinimumWidth(w);
    open_ = true;
    const QString text = currentText();
    const int selStart = lineEdit()->selectionStart();
    const int selLength = int(lineEdit()->selectedText().size());
    const int cursor = lineEdit()->cursorPosition();
    QComboBox::showPopup();
    // Typing goes on in the box while the list is open: it keeps its text and selection.
    if (lineEdit()->text() != text) lineEdit()->setText(text);
    if (selStart >= 0)
        lineEdit()->setSelection(selStart, selLength);
    else
        lineEdit()->setCursorPosition(cursor);
    // The highlighted row is the one the box shows, not an earlier pick.
    const int row = matchingRow(text);
    popup_->setCurrentIndex(row >= 0 ? model_->index(row, modelColumn()) : QModelIndex());
}

void LookupCombo::hidePopup() {
    const bool wasOpen = open_;
    open_ = false;
    QComboBox::hidePopup();
    if (!wasOpen) return;
    // The list closes before the combo box applies a pick, so the close-up waits for
    // the pick (activated follows at once) or, when the list closed without one, for
    // the event loop.
    // Connected last, so a control bound to the box has stored the pick when the
    // close-up handlers run.
    disconnect(pickLink_);
    pickLink_ = connect(this, &QComboBox::activated, this, [this] { finishCloseUp(true); });
    queueCloseUp();
}

void LookupCombo::queueCloseUp() {
    closeUpPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { finishCloseUp(false); }, Qt::QueuedConnection);
}

void LookupCombo::takeTypedText() {
    if (!typed_ || open_) return;
    closeUpPending_ = true;
    finishCloseUp(false);
}

void LookupCombo::finishCloseUp(bool picked) {
    disconnect(pickLink_);
    if (!closeUpPending_) return;
    closeUpPending_ = false;
    typed_ = false;
    // A list closed by the closing of its window reports nothing: the window's data
    // may no longer be open for changes.
    if (!isVisible()) return;
    const int row = picked ? currentIndex() : matchingRow(currentText());
    if (list_ && row >= 0 && row < list_->recordCount()) {
        try {
            list_->moveTo(row);
        } catch (const db::Error& e) {
            dialogs::error(e.message(), this);
        }
    }
    Q_EMIT closedUp();
}

void LookupCombo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && !typingOpens_) {
        setCurrentIndex(-1);
        clearEditText();
        return;
    }
    QComboBox::keyPressEvent(e);
}

bool LookupCombo::closeByPressOutside(const QMouseEvent* press) {
    if (container_->rect().contains(press->position().toPoint())) return false;
    const QPoint global = press->globalPosition().toPoint();
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    if (rect().contains(mapFromGlobal(global)) &&
        style()->hitTestComplexControl(QStyle::CC_ComboBox, &opt, mapFromGlobal(global), this) ==
            QStyle::SC_ComboBoxArrow)
        return false; // the box closes its list without opening it again
    // Some platforms swallow the press that closes a popup, others replay it: it is
    // always replayed here, and only here.
    container_->setAttribute(Qt::WA_NoMouseReplay);
    hidePopup();
    QWidget* under = QApplication::widgetAt(global);
    QWindow* window = under ? under->window()->windowHandle() : nullptr;
    if (!window) return true;
    // A window that a modal dialog blocks takes no press.
    if (const QWidget* modal = QApplication::activeModalWidget()) {
        const QWidget* w = under->window();
        while (w && w != modal)
            w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (!w) return true;
    }
    // Posted, as a press from the window system: the close-up queued by hidePopup()
    // comes first, so a button pressed here sees the value of the box.
    const QPointF local = window->mapFromGlobal(press->globalPosition());
    QCoreApplication::postEvent(window,
                                new QMouseEvent(QEvent::MouseButtonPress, local, local,
                                                press->globalPosition(), press->button(), press->buttons(),
                                                press->modifiers(), press->pointingDevice()));
    return true;
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && event->type() == QEvent::MouseButtonPress && open_ &&
        closeByPressOutside(static_cast<QMouseEvent*>(event)))
        return true;
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT doubleClicked();
        return true;
    }
    // The open list keeps the keyboard; typing goes on into the box, which moves the list.
    if (watched == popup_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab closes the list without a pick and moves on from the box, as when it is closed.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            hidePopup();
            QCoreApplication::sendEvent(this, event);
            return true;
        }
        const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A box that keeps what is typed is edited on as a text box.
        const bool editing =
            typingOpens_ && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
             key->key() == Qt::Key_Home || key->key() == Qt::Key_End);
        if (printable || editing || key->key() == Qt::Key_Backspace) {
            QCoreApplication::sendEvent(lineEdit(), event);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace grid
