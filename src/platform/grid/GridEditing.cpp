// Editing in a grid: the in-cell editors, committing what they hold, and the keys
// the grid takes (Enter, Insert, Ctrl+Delete).

#include "grid/CellDelegate.h"
#include "grid/GridView.h"
#include "grid/GroupView.h"
#include "grid/LookupCombo.h"
#include "ui/Dialogs.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTreeView>

namespace grid {

namespace {

// setEditorData shows this date for any value that does not parse, and setModelData treats it as
// an empty cell; the editor's minimum date plus its blank special-value text make it appear empty.
const QDate kNoDate(1899, 12, 30); // the date editor's "no value"

// Only Return or keypad Enter counts, alone or with Shift; with Ctrl or Alt held it falls through
// to onKeyPress and the view like any other key.
bool isEnter(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Both Enter keys give '\r', the same character pressEnter hands to onKeyPress. Keys without text,
// such as arrows or function keys, give a null character, which eventFilter never passes on.
QChar keyChar(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return QLatin1Char('\r');
    return e->text().isEmpty() ? QChar() : e->text().at(0);
}

// The same role fills the editors and gives the old value that setModelData compares against.
QVariant editValue(const QModelIndex& index) {
    return index.data(Qt::EditRole);
}

} // namespace
CellDelegate::CellDelegate(DBGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

// The kind is chosen in this order: a column outside the list gives Text, a Lookup without a list
// gives Text, and an explicit kind is used as set. Auto is decided by the field: an Auto column on
// a Decimal field gets Number, on a DateTime field Date, and on anything else (or no field) Text.
db::CellEditor CellDelegate::editorKind(int column) const {
    const QList<db::GridColumn> cols = grid_->columns();
    if (column < 0 || column >= cols.size()) return db::CellEditor::Text;
    const db::GridColumn& c = cols[column];
    if (c.editor == db::CellEditor::Lookup && !c.lookupList) return db::CellEditor::Text;
    if (c.editor != db::CellEditor::Auto) return c.editor;
    const db::Field* f = grid_->model_->fieldAt(column);
    if (!f) return db::CellEditor::Text;
    switch (f->kind()) {
    case db::FieldKind::Integer:
    case db::FieldKind::Float:
    case db::FieldKind::Decimal:
        return db::CellEditor::Number;
    case db::FieldKind::DateTime:
        return db::CellEditor::Date;
    default:
        return db::CellEditor::Text;
    }
}

// Each editor, whatever its kind, is handed to editorCreated, which records it as the grid's open
// editor for this row and watches it for the operator's changes.
QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const db::GridColumn c = grid_->columns().value(index.column());
    const db::Field* f = grid_->model_->fieldAt(index.column());
    QWidget* editor = nullptr;
    switch (editorKind(index.column())) {
    case db::CellEditor::Lookup: {
        auto* combo = new LookupCombo(c.lookupList, c.lookupKeyField, c.lookupColumns, parent);
        combo->setTypingOpensList(c.lookupOpensOnTyping);
        // The column is copied for the lambdas because index is a reference that is gone by the
        // time the list closes.
        const int column = index.column();
        connect(combo, &LookupCombo::closedUp, grid_, [this, combo, column] {
            // The chosen value is in the cell before the window's close-up handler runs.
            Q_EMIT const_cast<CellDelegate*>(this)->commitData(combo);
            Q_EMIT grid_->lookupCloseUp(column);
        });
        connect(combo, &LookupCombo::doubleClicked, grid_,
                [this, column] { Q_EMIT grid_->editorDoubleClicked(column); });
        editor = combo;
        break;
    }
    case db::CellEditor::Date: {
        auto* date = new QDateEdit(parent);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        // Together with the blank special-value text, the minimum date is what an empty cell
        // shows.
        date->setMinimumDate(kNoDate);
        date->setSpecialValueText(QStringLiteral(" "));
        editor = date;
        break;
    }
    case db::CellEditor::Number: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The pattern allows an optional minus, digits and an optional point with digits, so
        // "-3.5", "12." and "" pass, while "1e5" or "1,000" cannot be typed.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), edit));
        editor = edit;
        break;
    }
    default: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // A field size of zero or less leaves the line edit's own length limit.
        if (f && f->size() > 0) edit->setMaxLength(f->size());
        editor = edit;
        break;
    }
    }
    if (!c.editorName.isEmpty()) editor->setObjectName(c.editorName);
    grid_->editorCreated(editor, index.row());
    return editor;
}

// A double is formatted the same way setModelData formats the old value, so an unchanged number
// compares equal and is not written back.
void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant v = editValue(index);
    // Showing the value is no change by the operator.
    const QScopedValueRollback filling(grid_->fillingEditor_, true);
    if (auto* combo = qobject_cast<LookupCombo*>(editor)) {
        combo->setEditText(v.toString());
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        // Only the first ten characters are parsed, so a value carrying a time part still gives
        // its date.
        const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        date->setDate(d.isValid() ? d : kNoDate);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(v.typeId() == QMetaType::Double ? db::Field::format(v, db::FieldKind::Float, {})
                                                      : v.toString());
    }
}

// The editor's text is compared with the cell's current text, and only a difference reaches
// model->setData. When the model refuses, commitRefused_ tells commitEditor, and the editor is
// filled again from the cell.
void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QVariant value;
    QString shown;
    if (auto* combo = qobject_cast<LookupCombo*>(editor)) {
        // Leaving a cell untouched must not put its row into editing; a typed value
        // is then taken as a pick of the row it matches.
        combo->completeTypedText();
        // A refused value has been reported: the box shows the cell's value again, so
        // that closing the editor does not offer it (and report it) a second time.
        if (combo->currentText() != editValue(index).toString() &&
            !model->setData(index, combo->currentText(), Qt::EditRole)) {
            grid_->commitRefused_ = true;
            combo->setEditText(editValue(index).toString());
        }
        combo->takeTypedText();
        return;
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        // A blank date leaves both value and shown empty: an empty cell is then left alone, and a
        // filled cell is cleared with a null value.
        if (date->date() != kNoDate) value = shown = date->date().toString(QStringLiteral("yyyy-MM-dd"));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        value = shown = edit->text();
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Leaving a cell untouched must not put its row into editing.
    const QVariant old = editValue(index);
    QString oldText =
        old.typeId() == QMetaType::Double ? db::Field::format(old, db::FieldKind::Float, {}) : old.toString();
    // Cut to the date part so that a stored time does not make an untouched date look changed.
    if (qobject_cast<QDateEdit*>(editor)) oldText = oldText.left(10);
    if (shown == oldText) return;
    if (!model->setData(index, value.isNull() ? QVariant() : value, Qt::EditRole)) {
        grid_->commitRefused_ = true;
        setEditorData(editor, index);
    }
}

// Only with a valid focus background, and only for the current row: the selected state is cleared
// so the style's selection highlight does not paint over the focus colours.
void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (grid_->focusBackground_.isValid() && index.row() == grid_->currentRow()) {
        option->state &= ~QStyle::State_Selected;
        option->backgroundBrush = grid_->focusBackground_;
        if (grid_->focusText_.isValid()) option->palette.setColor(QPalette::Text, grid_->focusText_);
    }
}

// --- The grid's side: the open editor and the keys ------------------------------

void DBGrid::editorCreated(QWidget* editor, int row) const {
    // createEditor is const, so the grid is reached through const; the members written here are
    // mutable.
    auto* self = const_cast<DBGrid*>(this);
    // editor_ is a QPointer, so it turns null once the view deletes the editor.
    editor_ = editor;
    editorRow_ = row;
    editorEdited_ = false;
    editor->installEventFilter(self);
    // The combo's own line edit receives the keys, so it is filtered too; eventFilter counts it as
    // inside the editor.
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(self);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        connect(combo->lineEdit(), &QLineEdit::textEdited, self, &DBGrid::editorEdited);
        connect(combo, &QComboBox::activated, self, &DBGrid::editorEdited);
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        // dateChanged also fires when setEditorData sets the date, which is why editorEdited
        // checks fillingEditor_.
        connect(date, &QDateEdit::dateChanged, self, &DBGrid::editorEdited);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        connect(edit, &QLineEdit::textEdited, self, &DBGrid::editorEdited);
    }
}

// With autoEdit, the first change the operator makes moves the data set to the editor's row if
// needed and starts editing it. An Abort is dropped silently, and any other Error is shown to the
// operator.
void DBGrid::editorEdited() {
    if (fillingEditor_ || committing_) return;
    editorEdited_ = true;
    db::DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || ds->isEditing() || !model_->autoEdit) return;
    try {
        if (ds->recNo() != editorRow_) ds->moveTo(editorRow_);
        ds->edit();
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
}

// The editor is closed without commitData, so its typed value is lost.
void DBGrid::discardEditor() {
    QWidget* editor = activeEditor();
    editorEdited_ = false;
    if (!editor) return;
    Q_EMIT viewOf(editor)->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// An editor counts as open only while it exists, sits in one of the grid's two views and is
// visible.
QWidget* DBGrid::activeEditor() const {
    QWidget* e = editor_;
    if (!e) return nullptr;
    return viewOf(e) && e->isVisible() ? e : nullptr;
}

void DBGrid::refreshEditor() {
    QWidget* editor = activeEditor();
    if (!editor) return;
    QAbstractItemView* v = viewOf(editor);
    v->itemDelegate()->setEditorData(editor, v->currentIndex());
}

// The view is found by the viewport the editor sits in; an editor anywhere else gives nullptr.
QAbstractItemView* DBGrid::viewOf(QWidget* editor) const {
    if (!editor || !editor->parentWidget()) return nullptr;
    if (editor->parentWidget() == view_->viewport()) return view_;
    if (frozen_ && editor->parentWidget() == frozen_->viewport()) return frozen_;
    return nullptr;
}

void DBGrid::moveToNextColumn() {
    // The current cell is read before committing, because the commit may move it.
    const QModelIndex cur = view_->currentIndex();
    QWidget* editor = activeEditor();
    commitEditor();
    const QModelIndex next = view_->nextCell(cur);
    if (!next.isValid()) return;
    view_->selectionModel()->setCurrentIndex(next, rowSelect_ ? QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows
                                                              : QItemSelectionModel::ClearAndSelect);
    // The data set can refuse to leave the row; the move then stops here.
    if (view_->currentIndex() != next) return; // the row could not be left
    view_->scrollTo(next);
    if (editor && (model_->flags(next) & Qt::ItemIsEditable)) {
        // Frozen columns are edited in the frozen view, which lies over them.
        if (frozen_ && next.column() < frozenCount_)
            frozen_->edit(next);
        else
            view_->edit(next);
    }
}

// True when nothing is open or a commit is already running, because signals raised by the commit
// can re-enter here. commitRefused_ is reset here and set only by setModelData.
bool DBGrid::commitEditor() {
    QWidget* editor = activeEditor();
    if (!editor || committing_) return true;
    const QScopedValueRollback committing(committing_, true);
    commitRefused_ = false;
    QAbstractItemDelegate* d = viewOf(editor)->itemDelegate();
    Q_EMIT d->commitData(editor);
    // commitData may already have closed the editor, so it is closed only if it is still the
    // active one.
    if (activeEditor() == editor) Q_EMIT d->closeEditor(editor, QAbstractItemDelegate::NoHint);
    editorEdited_ = false;
    return !commitRefused_;
}

// The editor stays open here. moveToNextColumn commits again afterwards, and setModelData then
// finds the text unchanged and writes nothing.
void DBGrid::pressEnter() {
    // The typed value is in the field before the window's key handler looks at it.
    if (QWidget* editor = activeEditor()) {
        const QScopedValueRollback committing(committing_, true);
        Q_EMIT viewOf(editor)->itemDelegate()->commitData(editor);
        editorEdited_ = false;
    }
    if (onKeyPress) {
        QChar key(QLatin1Char('\r'));
        onKeyPress(key);
        if (key.isNull()) return;
    }
    moveToNextColumn();
}

void DBGrid::insertRow() {
    db::DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || ds->isReadOnly()) return;
    try {
        ds->insert();
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
}

void DBGrid::deleteRow() {
    db::DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || ds->isReadOnly() || ds->isEmpty()) return;
    // Cancel leaves the row in place.
    if (confirmDelete_ && !dialogs::warningOkCancel(QStringLiteral("您确定要删除当前记录吗?"), this)) return;
    try {
        ds->deleteRecord();
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
}

bool DBGrid::eventFilter(QObject* watched, QEvent* event) {
    // Queued so that the signal comes after the view has handled the click and made the clicked
    // row current. Only the main view's viewport and grouped rows count; the frozen view's
    // viewport does not.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Grouped, only a row's double-click counts: a group's opens or closes it.
        const bool onRows = watched == view_->viewport() ||
                            (groupView_ && watched == groupView_->viewport() &&
                             groupModel_->kind(groupView_->indexAt(at)) == GroupModel::Kind::Row);
        if (onRows)
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT rowsDoubleClicked(); }, Qt::QueuedConnection);
    }
    if (headerDrag(watched, event)) return true;
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    // Anything watched that is not a view or its viewport is the open editor or its combo's line
    // edit.
    const bool inEditor = watched != view_ && watched != view_->viewport() && watched != frozen_ &&
                          (!frozen_ || watched != frozen_->viewport());
    if (isEnter(ke) && enterNext_) {
        // An open drop-down takes Enter as the choice of its row.
        if (auto* combo = qobject_cast<QComboBox*>(inEditor ? editor_.data() : nullptr);
            combo && combo->view()->isVisible())
            return false;
        pressEnter();
        return true;
    }
    // onKeyPress sees the key before any of the grid's own keys and can swallow it by setting it
    // to null.
    if (onKeyPress) {
        QChar key = keyChar(ke);
        if (!key.isNull()) {
            onKeyPress(key);
            if (key.isNull()) return true;
        }
    }
    // Insert and Ctrl+Delete act only on the rows, never inside an editor, and not at all in a
    // read-only grid.
    if (inEditor || readOnly_) return false;
    if (ke->key() == Qt::Key_Insert && ke->modifiers() == Qt::NoModifier && allowInsert_) {
        insertRow();
        return true;
    }
    if (ke->key() == Qt::Key_Delete && ke->modifiers() == Qt::ControlModifier && allowDelete_) {
        deleteRow();
        return true;
    }
    return false;
}

} // namespace grid
