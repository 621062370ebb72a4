#include "grid/DBGrid.h"

#include "grid/GroupView.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCompleter>
#include <QDateEdit>
#include <QDrag>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

namespace grid {

namespace {

const QDate kNoDate(1899, 12, 30); // the date editor's "no value"

bool isEnter(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

QChar keyChar(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return QLatin1Char('\r');
    return e->text().isEmpty() ? QChar() : e->text().at(0);
}

QVariant editValue(const QModelIndex& index) {
    return index.data(Qt::EditRole);
}

} // namespace

// --- View ---------------------------------------------------------------------

class GridView : public QTableView {
public:
    explicit GridView(DBGrid* grid) : QTableView(grid), grid_(grid) {}

    // Follows the header's resizes: hiding a column shrinks it to 0, after which its
    // width until then is kept.
    void columnWidthChanged(int column, int from, int to) {
        if (to == 0 && from > 0) hiddenWidths_[column] = from;
    }

    // A hidden column takes the width for when it is shown again.
    void setWidth(int column, int pixels) {
        if (isColumnHidden(column)) hiddenWidths_[column] = pixels;
        setColumnWidth(column, pixels);
    }
    // The width on screen; a hidden column's the one it had when last shown.
    int lastWidth(int column) const {
        if (!isColumnHidden(column)) return columnWidth(column);
        return hiddenWidths_.value(column, horizontalHeader()->defaultSectionSize());
    }

    QModelIndex nextCell(const QModelIndex& from) const {
        const QList<int> cols = grid_->visibleColumns();
        if (cols.isEmpty() || !from.isValid()) return {};
        const int at = int(cols.indexOf(from.column()));
        if (at >= 0 && at + 1 < cols.size()) return model()->index(from.row(), cols[at + 1]);
        if (from.row() + 1 < model()->rowCount()) return model()->index(from.row() + 1, cols.first());
        return {};
    }

    int frozenWidth() const {
        int w = 0;
        for (int c = 0; c < grid_->frozenCount_ && c < model()->columnCount(); ++c)
            if (!isColumnHidden(c)) w += columnWidth(c);
        return w;
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (index.column() >= grid_->frozenCount_ || grid_->frozenCount_ == 0) {
            QTableView::scrollTo(index, hint);
        } else if (index.isValid()) {
            // Frozen columns never scroll sideways: only bring the row into view.
            const int h = horizontalScrollBar()->value();
            QTableView::scrollTo(index, hint);
            horizontalScrollBar()->setValue(h);
        }
    }

protected:
    // Keeps the focused cell out from under the frozen columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = QTableView::moveCursor(action, modifiers);
        if (grid_->frozenCount_ > 0 && action == MoveLeft && current.column() >= grid_->frozenCount_) {
            const int x = visualRect(current).topLeft().x();
            if (x < frozenWidth())
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth());
        }
        return current;
    }
    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        grid_->updateFrozenGeometry();
    }
    void scrollContentsBy(int dx, int dy) override;

private:
    DBGrid* grid_;
    QHash<int, int> hiddenWidths_; // pixels of hidden columns, for when shown
};

// --- Banded header -------------------------------------------------------------

// A header of two lines once columns carry bands: a band's caption spans its
// columns on the upper line and their own captions stand on the lower one, while a
// column outside any band has its caption across both. A click on a band's caption
// does nothing; the lower line sorts as usual.
class BandHeader : public QHeaderView {
public:
    BandHeader(DBGrid* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid) {}

    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        if (grid_->hasBands()) s.setHeight(s.height() * 2);
        s.setHeight(s.height() + grid_->filterRowHeight());
        return s;
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QHeaderView::resizeEvent(e);
        grid_->placeFilterEdits();
    }

    // The filter row, when shown, lies along the bottom, under the titles.
    void paintSection(QPainter* p, const QRect& section, int logical) const override {
        const QRect rect = section.adjusted(0, 0, 0, -grid_->filterRowHeight());
        const QString band = grid_->hasBands() ? grid_->columns().value(logical).band : QString();
        if (band.isEmpty()) {
            QHeaderView::paintSection(p, rect, logical);
            return;
        }
        const int half = rect.height() / 2;
        p->save();
        QHeaderView::paintSection(p, rect.adjusted(0, half, 0, 0), logical);
        p->restore();
        // The caption is drawn over the whole band and clipped to this section, so
        // the band's sections together show it once, centred on the part in sight
        // (not under the frozen columns, not scrolled away).
        int left = rect.left(), right = rect.right();
        for (int c : grid_->bandColumns(logical)) {
            if (isSectionHidden(c)) continue;
            left = qMin(left, sectionViewportPosition(c));
            right = qMax(right, sectionViewportPosition(c) + sectionSize(c) - 1);
        }
        const bool underFrozen = grid_->frozenCount_ > 0 && parentWidget() == grid_->view_;
        left = qMax(left, underFrozen ? grid_->view_->frozenWidth() : 0);
        right = qMin(right, viewport()->width() - 1);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(QPoint(left, rect.top()), QPoint(right, rect.top() + half - 1));
        opt.section = logical;
        opt.text = band;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle; // with its separator at the right
        p->save();
        p->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
        style()->drawControl(QStyle::CE_Header, &opt, p, this);
        p->restore();
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (!onBand(e->position().toPoint())) QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!onBand(e->position().toPoint())) QHeaderView::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!onBand(e->position().toPoint())) QHeaderView::mouseDoubleClickEvent(e);
    }

private:
    bool onBand(const QPoint& pos) const {
        if (!grid_->hasBands() || pos.y() >= (height() - grid_->filterRowHeight()) / 2) return false;
        const int section = logicalIndexAt(pos);
        return section >= 0 && !grid_->columns().value(section).band.isEmpty();
    }
    DBGrid* grid_;
};

// --- Footer -------------------------------------------------------------------

constexpr int kFooterPad = 3; // between a footer cell's border and its text

class FooterBar : public QWidget {
public:
    explicit FooterBar(DBGrid* grid) : QWidget(grid), grid_(grid) {
        setAccessibleName(QStringLiteral("合计"));
    }
    QSize sizeHint() const override {
        return {100, grid_->view_->verticalHeader()->defaultSectionSize() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const GridView* v = grid_->view_;
        const QHeaderView* header = grid_->activeHeader();
        const bool grouped = grid_->isGrouped();
        const int left =
            grouped ? grid_->groupView_->frameWidth()
                    : v->frameWidth() + (v->verticalHeader()->isVisible() ? v->verticalHeader()->width() : 0);
        const int frozenCount = grouped ? 0 : grid_->frozenCount_;
        const int frozenRight = left + (grouped ? 0 : v->frozenWidth());
        const QList<db::GridColumn> cols = grid_->columns();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < cols.size(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const bool frozen = c < frozenCount;
            const int x = left + (frozen ? header->sectionPosition(c) : header->sectionViewportPosition(c));
            const QRect cell(x, 1, header->sectionSize(c), height() - 2);
            p.save();
            p.setClipRect(frozen ? QRect(left, 0, frozenRight - left, height())
                                 : QRect(frozenRight, 0, width() - frozenRight, height()));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            const QString text = grid_->footerText(c);
            if (!text.isEmpty()) {
                p.setPen(palette().color(QPalette::WindowText));
                const Qt::Alignment al =
                    cols[c].footer == db::FooterKind::Sum ? Qt::AlignRight : Qt::AlignLeft;
                // Never cut on the left: a total that lost its leading digits reads as
                // a smaller number.
                const QRect inner = cell.adjusted(kFooterPad, 0, -kFooterPad, 0);
                const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
                p.drawText(inner, int((shown == text ? al : Qt::AlignLeft) | Qt::AlignVCenter), shown);
            }
            p.restore();
        }
    }

    bool event(QEvent* e) override {
        if (e->type() != QEvent::ToolTip) return QWidget::event(e);
        auto* help = static_cast<QHelpEvent*>(e);
        const QHeaderView* header = grid_->activeHeader();
        const int left = grid_->isGrouped()
                             ? grid_->groupView_->frameWidth()
                             : grid_->view_->frameWidth() + (grid_->view_->verticalHeader()->isVisible()
                                                                 ? grid_->view_->verticalHeader()->width()
                                                                 : 0);
        int column = -1;
        const int x = help->pos().x() - left;
        if (!grid_->isGrouped())
            for (int c = 0; c < grid_->frozenCount_ && column < 0; ++c)
                if (!header->isSectionHidden(c) && x >= header->sectionPosition(c) &&
                    x < header->sectionPosition(c) + header->sectionSize(c))
                    column = c;
        if (column < 0) column = header->logicalIndexAt(x);
        if (column >= 0 && grid_->isFooterElided(column))
            QToolTip::showText(help->globalPos(), grid_->footerText(column), this);
        else
            QToolTip::hideText();
        return true;
    }

private:
    DBGrid* grid_;
};

void GridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx) {
        grid_->footer_->update();
        grid_->placeFilterEdits();
    }
}

// --- Cell editors -------------------------------------------------------------

CellDelegate::CellDelegate(DBGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}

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

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    const db::GridColumn c = grid_->columns().value(index.column());
    const db::Field* f = grid_->model_->fieldAt(index.column());
    QWidget* editor = nullptr;
    switch (editorKind(index.column())) {
    case db::CellEditor::Lookup: {
        auto* combo = new LookupCombo(c.lookupList, c.lookupKeyField, c.lookupColumns, parent);
        combo->setTypingOpensList(c.lookupOpensOnTyping);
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
        date->setMinimumDate(kNoDate);
        date->setSpecialValueText(QStringLiteral(" "));
        editor = date;
        break;
    }
    case db::CellEditor::Number: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), edit));
        editor = edit;
        break;
    }
    default: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (f && f->size() > 0) edit->setMaxLength(f->size());
        editor = edit;
        break;
    }
    }
    if (!c.editorName.isEmpty()) editor->setObjectName(c.editorName);
    grid_->editorCreated(editor, index.row());
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant v = editValue(index);
    // Showing the value is no change by the operator.
    const QScopedValueRollback filling(grid_->fillingEditor_, true);
    if (auto* combo = qobject_cast<LookupCombo*>(editor)) {
        combo->setEditText(v.toString());
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        date->setDate(d.isValid() ? d : kNoDate);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(v.typeId() == QMetaType::Double ? db::Field::format(v, db::FieldKind::Float, {})
                                                      : v.toString());
    }
}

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
    if (qobject_cast<QDateEdit*>(editor)) oldText = oldText.left(10);
    if (shown == oldText) return;
    if (!model->setData(index, value.isNull() ? QVariant() : value, Qt::EditRole)) {
        grid_->commitRefused_ = true;
        setEditorData(editor, index);
    }
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (grid_->focusBackground_.isValid() && index.row() == grid_->currentRow()) {
        option->state &= ~QStyle::State_Selected;
        option->backgroundBrush = grid_->focusBackground_;
        if (grid_->focusText_.isValid()) option->palette.setColor(QPalette::Text, grid_->focusText_);
    }
}

// --- Look-up editor -----------------------------------------------------------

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

bool LookupCombo::eventFilter(QObject* watched, QEvent* event) {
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

// --- Grid ---------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent)
    : QWidget(parent), model_(new db::DataSetModel(nullptr, this)), view_(new GridView(this)),
      footer_(new FooterBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    footer_->hide();
    setFocusProxy(view_);

    // Rows inserted or removed by the data set move the view's current index; that
    // move must not be sent back to the data set in the middle of its operation.
    // These run before the view's own handlers, so they are connected first.
    for (auto sig : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
        connect(model_, sig, this, [this] { ++modelChanging_; });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++modelChanging_; });
    view_->setObjectName(QStringLiteral("view"));
    view_->setHorizontalHeader(new BandHeader(this, view_));
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, view_, &GridView::columnWidthChanged);
    // A band's caption moves within it while scrolling: the header is drawn anew.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (hasBands()) view_->horizontalHeader()->viewport()->update();
    });
    view_->setModel(model_);
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, sig, this, [this] { --modelChanging_; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { --modelChanging_; });
    view_->setItemDelegate(new CellDelegate(this, view_));
    view_->setWordWrap(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setTabKeyNavigation(false);
    // Uniform rows: the header never measures 100,000 rows.
    QHeaderView* vh = view_->verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    vh->hide();
    QHeaderView* hh = view_->horizontalHeader();
    hh->setSectionsClickable(true);
    hh->setHighlightSections(false);
    hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    setReadOnly(false);

    connect(hh, &QHeaderView::sectionClicked, this, &DBGrid::headerClicked);
    connect(hh, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (frozen_ && logical < frozenCount_) frozen_->setColumnWidth(logical, size);
        updateFrozenGeometry();
        footer_->update();
    });
    connect(hh, &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(vh, &QHeaderView::geometriesChanged, footer_, qOverload<>(&QWidget::update));
    // The row numbers widen with the number of rows; the frozen columns stay beside them.
    connect(vh, &QHeaderView::geometriesChanged, this, &DBGrid::updateFrozenGeometry);
    connect(model_, &db::DataSetModel::currentRowChanged, this, &DBGrid::syncFromDataSet);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::viewCurrentChanged);
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { Q_EMIT rowDoubleClicked(i.row()); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        invalidateFooter();
        // A requery or a new order keeps the widths the window or the operator set.
        if (columnCount() != appliedColumns_) applyColumnSettings();
        fitFooterWidths();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DBGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::dataChanged, this, &DBGrid::invalidateFooter);
}

DBGrid::~DBGrid() {
    // The children go after this destructor and still signal on their way (the view's
    // headers and selection, the model, an open editor); none may reach the grid then.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // A grid that is a window of its own is hidden by QWidget's destructor, which lays
    // out the view, whose header asks the grid: that is done while the grid is whole.
    // Inside a window nothing is laid out any more (the window's data sets may be gone).
    if (isWindow()) hide();
}

QTableView* DBGrid::view() const {
    return view_;
}

void DBGrid::setDataSet(db::DataSet* ds) {
    for (const auto& c : dataSetLinks_)
        disconnect(c);
    dataSetLinks_.clear();
    model_->setDataSet(ds);
    if (ds) {
        // A post or a move to another row takes what the open cell holds first.
        dataSetLinks_ << connect(ds, &db::DataSet::updatingRecord, this, [this](bool& ok) {
            if (!committing_ && editorEdited_ && !commitEditor()) ok = false;
        });
        // A cancelled row drops what its open cell holds.
        dataSetLinks_ << connect(ds, &db::DataSet::stateChanged, this, [this] {
            if (!committing_ && editorEdited_ && dataSet() && !dataSet()->isEditing()) discardEditor();
        });
    }
    invalidateFooter();
    fitFooterWidths();
    if (ds && ds->isActive()) syncFromDataSet(ds->recNo());
}

void DBGrid::setColumns(const QList<db::GridColumn>& columns) {
    model_->setColumns(columns);
    builtLayout_.clear();
    applyColumnSettings();
    if (filterVisible_) setFilterRowVisible(true); // a box for each new column
    invalidateFooter();
    bool anyFooter = false;
    for (const db::GridColumn& c : columns)
        anyFooter = anyFooter || c.footer != db::FooterKind::None;
    if (anyFooter) setFooterVisible(true);
    fitFooterWidths();
}

int DBGrid::charWidth() const {
    return view_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
}

void DBGrid::applyColumnWidth(int column) {
    const db::GridColumn c = columns().value(column);
    const db::Field* f = model_->fieldAt(column);
    if (c.width > 0)
        view_->setWidth(column, c.width);
    else if (c.chars > 0)
        setColumnWidthChars(column, c.chars);
    else if (f && f->displayWidth > 0)
        view_->setWidth(column, f->displayWidth);
}

void DBGrid::applyColumnSettings() {
    const QList<db::GridColumn> cols = columns();
    appliedColumns_ = int(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        view_->setColumnHidden(i, !cols[i].visible);
        applyColumnWidth(i);
    }
    updateFrozen();
    footer_->update();
}

void DBGrid::setColumnVisible(const QString& fieldName, bool visible) {
    setColumnShown(columnOf(fieldName), visible);
}

bool DBGrid::isColumnVisible(int column) const {
    return column >= 0 && column < columnCount() && !view_->isColumnHidden(column);
}

QList<int> DBGrid::visibleColumns() const {
    QList<int> out;
    const QHeaderView* hh = view_->horizontalHeader();
    for (int v = 0; v < hh->count(); ++v) {
        const int logical = hh->logicalIndex(v);
        if (!view_->isColumnHidden(logical)) out << logical;
    }
    return out;
}

void DBGrid::setColumnWidthChars(int column, int chars) {
    view_->setWidth(column, chars * charWidth() + 6);
}

int DBGrid::columnWidthChars(int column) const {
    // A hidden column has no width on screen: it has the one it had when last shown.
    return qRound(double(view_->lastWidth(column) - 6) / charWidth());
}

void DBGrid::setColumnCaption(int column, const QString& caption) {
    QList<db::GridColumn> cols = model_->columns();
    if (column < 0 || column >= cols.size()) return;
    cols[column].caption = caption;
    const QSignalBlocker block(model_);
    model_->setColumns(cols);
    view_->horizontalHeader()->viewport()->update();
}

bool DBGrid::hasBands() const {
    const QList<db::GridColumn> cols = columns();
    for (int c = 0; c < cols.size(); ++c)
        if (!cols[c].band.isEmpty() && !view_->isColumnHidden(c)) return true;
    return false;
}

QList<int> DBGrid::bandColumns(int column) const {
    const QList<db::GridColumn> cols = columns();
    const QString band = cols.value(column).band;
    if (band.isEmpty()) return {};
    const QHeaderView* hh = view_->horizontalHeader();
    const int at = hh->visualIndex(column);
    // Hidden columns are passed over: the band is what stands side by side on screen.
    int first = at, last = at;
    for (int v = at - 1; v >= 0; --v) {
        const int c = hh->logicalIndex(v);
        if (view_->isColumnHidden(c)) continue;
        if (cols[c].band != band) break;
        first = v;
    }
    for (int v = at + 1; v < hh->count(); ++v) {
        const int c = hh->logicalIndex(v);
        if (view_->isColumnHidden(c)) continue;
        if (cols[c].band != band) break;
        last = v;
    }
    QList<int> out;
    for (int v = first; v <= last; ++v) {
        const int c = hh->logicalIndex(v);
        if (c == column || !view_->isColumnHidden(c)) out << c;
    }
    return out;
}

void DBGrid::setReadOnly(bool on) {
    readOnly_ = on;
    model_->setEditable(!on);
    const auto triggers = on ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
    view_->setEditTriggers(triggers);
    if (frozen_) frozen_->setEditTriggers(triggers);
}

void DBGrid::setRowSelect(bool on) {
    rowSelect_ = on;
    const auto b = on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    view_->setSelectionBehavior(b);
    if (frozen_) frozen_->setSelectionBehavior(b);
}

void DBGrid::setMultiSelect(bool on) {
    multiSelect_ = on;
    const auto m = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    view_->setSelectionMode(m);
    if (frozen_) frozen_->setSelectionMode(m);
}

QList<int> DBGrid::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row())) rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DBGrid::setRowNumbers(bool on) {
    view_->verticalHeader()->setVisible(on);
    updateFrozenGeometry();
    footer_->update();
}

void DBGrid::setHeaderVisible(bool on) {
    view_->horizontalHeader()->setVisible(on);
    if (frozen_) frozen_->horizontalHeader()->setVisible(on);
    updateFrozenGeometry();
}

void DBGrid::setFocusedRowColors(const QColor& background, const QColor& text) {
    focusBackground_ = background;
    focusText_ = text;
    view_->viewport()->update();
}

void DBGrid::setFooterVisible(bool on) {
    footer_->setVisible(on);
}

bool DBGrid::isFooterVisible() const {
    return !footer_->isHidden();
}

int DBGrid::currentRow() const {
    return view_->currentIndex().row();
}

int DBGrid::currentColumn() const {
    return view_->currentIndex().column();
}

void DBGrid::setCurrentColumn(int column) {
    const int row = qMax(0, currentRow());
    if (row >= model_->rowCount() || column < 0 || column >= columnCount()) return;
    view_->selectionModel()->setCurrentIndex(model_->index(row, column),
                                             rowSelect_ ? QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows
                                                        : QItemSelectionModel::ClearAndSelect);
}

// --- Current row: the grid follows the data set and moves it ---------------

void DBGrid::syncFromDataSet(int row) {
    if (syncing_) return;
    const QModelIndex cur = view_->currentIndex();
    if (row < 0 || row >= model_->rowCount()) {
        Q_EMIT currentRowChanged(-1);
        return;
    }
    if (cur.row() != row) {
        int col = cur.isValid() ? cur.column() : -1;
        if (col < 0 || view_->isColumnHidden(col)) col = visibleColumns().value(0, 0);
        const QModelIndex idx = model_->index(row, col);
        syncing_ = true;
        view_->selectionModel()->setCurrentIndex(idx, rowSelect_ ? QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows
                                                                 : QItemSelectionModel::ClearAndSelect);
        syncing_ = false;
        view_->scrollTo(idx);
    }
    if (focusBackground_.isValid()) {
        view_->viewport()->update();
        if (frozen_) frozen_->viewport()->update();
    }
    if (isGrouped()) {
        const QModelIndex at = groupModel_->indexOfDataRow(row);
        if (at.isValid() && groupView_->currentIndex().internalId() != at.internalId()) {
            syncing_ = true;
            groupView_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
            syncing_ = false;
            groupView_->scrollTo(at);
        }
    }
    Q_EMIT currentRowChanged(row);
}

void DBGrid::viewCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (focusBackground_.isValid() && current.row() != previous.row()) {
        view_->viewport()->update();
        if (frozen_) frozen_->viewport()->update();
    }
    db::DataSet* ds = dataSet();
    if (syncing_ || modelChanging_ > 0 || !ds || !ds->isActive() || !current.isValid() ||
        current.row() == ds->recNo())
        return;
    syncing_ = true;
    bool failed = false;
    try {
        ds->moveTo(current.row()); // posts an edited row first
    } catch (const db::Abort&) {
        failed = true;
    } catch (const db::Error& e) {
        failed = true;
        dialogs::error(e.message(), this);
    }
    syncing_ = false;
    if (failed) {
        // Stay on the row that could not be left; the view is mid-update, so later.
        QMetaObject::invokeMethod(
            this, [this] { syncFromDataSet(dataSet() ? dataSet()->recNo() : -1); }, Qt::QueuedConnection);
        return;
    }
    Q_EMIT currentRowChanged(current.row());
}

void DBGrid::headerClicked(int section) {
    db::DataSet* ds = dataSet();
    const db::Field* f = model_->fieldAt(section);
    if (!sortOnClick_ || !ds || !ds->isActive() || !f) return;
    const bool ascending =
        ds->sortField().compare(f->fieldName(), Qt::CaseInsensitive) == 0 ? !ds->sortAscending() : true;
    try {
        ds->setSort(f->fieldName(), ascending);
    } catch (const db::Abort&) {
        return;
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
        return;
    }
    QHeaderView* hh = view_->horizontalHeader();
    hh->setSortIndicatorShown(true);
    hh->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// --- Footer -------------------------------------------------------------------

QString DBGrid::formatFooter(double value, const QString& format) {
    if (format.isEmpty()) return db::Field::format(value, db::FieldKind::Float, {});
    int start = -1;
    for (int i = 0; i < format.size() && start < 0; ++i)
        if (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')) start = i;
    if (start < 0) return format;
    while (start > 0 && (format[start - 1] == QLatin1Char(',') || format[start - 1] == QLatin1Char('.')))
        --start;
    int end = start;
    while (end < format.size() && QStringLiteral("0#.,").contains(format[end]))
        ++end;
    return format.left(start) +
           db::Field::format(value, db::FieldKind::Float, format.mid(start, end - start)) + format.mid(end);
}

void DBGrid::invalidateFooter() {
    footerDirty_ = true;
    footer_->update();
}

void DBGrid::computeFooter() const {
    footerCache_.assign(size_t(columnCount()), QString());
    footerDirty_ = false;
    const std::vector<int> rows = filtered_ ? shownRows() : std::vector<int>();
    for (int c = 0; c < columnCount(); ++c)
        footerCache_[size_t(c)] = footerOver(c, filtered_ ? &rows : nullptr);
}

QString DBGrid::footerOver(int column, const std::vector<int>* rows) const {
    const db::GridColumn col = columns().value(column);
    const db::DataSet* ds = dataSet();
    const int count = rows ? int(rows->size()) : (ds && ds->isActive() ? ds->recordCount() : 0);
    if (col.footer == db::FooterKind::Count)
        return col.footerFormat.isEmpty() ? QString::number(count) : formatFooter(count, col.footerFormat);
    if (col.footer != db::FooterKind::Sum) return {};
    double sum = 0;
    if (const db::Field* f = model_->fieldAt(column); f && f->isWithheld())
        return {}; // not 0: the values are not known
    for (int i = 0; i < count; ++i) {
        const QVariant v = model_->valueAt(rows ? (*rows)[size_t(i)] : i, column);
        if (!v.isNull() && v.isValid()) sum += v.toDouble(); // empty cells are left out
    }
    return formatFooter(db::shownSum(sum), col.footerFormat);
}

int DBGrid::footerTextWidth(int column) const {
    const QString text = footerText(column);
    return text.isEmpty() ? 0 : footer_->fontMetrics().horizontalAdvance(text) + 2 * kFooterPad + 1;
}

void DBGrid::fitFooterWidths() {
    if (footer_->isHidden()) return;
    for (int c = 0; c < columnCount(); ++c) {
        if (view_->isColumnHidden(c)) continue;
        const int needed = footerTextWidth(c);
        if (needed > view_->columnWidth(c)) view_->setColumnWidth(c, needed);
    }
}

bool DBGrid::isFooterElided(int column) const {
    if (column < 0 || column >= columnCount()) return false;
    return footerTextWidth(column) > activeHeader()->sectionSize(column);
}

QString DBGrid::footerText(int column, const std::vector<int>& rows) const {
    return footerOver(column, &rows);
}

QString DBGrid::footerText(int column) const {
    if (footerDirty_ || footerCache_.size() != size_t(columnCount())) computeFooter();
    if (column < 0 || size_t(column) >= footerCache_.size()) return {};
    return footerCache_[size_t(column)];
}

// --- Frozen columns -----------------------------------------------------------

void DBGrid::setFrozenColumns(int count) {
    frozenCount_ = qMax(0, count);
    if (frozenCount_ > 0 && !frozen_) {
        frozen_ = new QTableView(view_);
        frozen_->setObjectName(QStringLiteral("frozenView"));
        frozen_->setModel(model_);
        frozen_->setSelectionModel(view_->selectionModel());
        frozen_->setItemDelegate(new CellDelegate(this, frozen_));
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->verticalHeader()->hide();
        frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
        frozen_->setHorizontalHeader(new BandHeader(this, frozen_));
        frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->horizontalHeader()->setHighlightSections(false);
        frozen_->horizontalHeader()->setSectionsClickable(true);
        frozen_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setWordWrap(false);
        frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        frozen_->setEditTriggers(view_->editTriggers());
        frozen_->setSelectionBehavior(view_->selectionBehavior());
        frozen_->setSelectionMode(view_->selectionMode());
        frozen_->installEventFilter(this);
        frozen_->viewport()->installEventFilter(this);
        view_->viewport()->stackUnder(frozen_);
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, view_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(view_->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::headerClicked);
        connect(frozen_, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) { Q_EMIT rowDoubleClicked(i.row()); });
        if (filterLink_) {
            linkFilter();
            applyFilter();
        }
    }
    if (frozen_) frozen_->setVisible(frozenCount_ > 0);
    updateFrozen();
}

void DBGrid::updateFrozen() {
    if (!frozen_ || frozenCount_ == 0) return;
    for (int c = 0; c < columnCount(); ++c) {
        frozen_->setColumnHidden(c, c >= frozenCount_ || view_->isColumnHidden(c));
        if (c < frozenCount_) frozen_->setColumnWidth(c, view_->columnWidth(c));
    }
    updateFrozenGeometry();
}

void DBGrid::updateFrozenGeometry() {
    placeFilterEdits();
    if (!frozen_ || frozenCount_ == 0) return;
    const int left =
        view_->frameWidth() + (view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0);
    frozen_->setGeometry(left, view_->frameWidth(), view_->frozenWidth(),
                         view_->viewport()->height() + (view_->horizontalHeader()->isVisible()
                                                            ? view_->horizontalHeader()->height()
                                                            : 0));
}

// --- Keyboard -----------------------------------------------------------------

void DBGrid::editorCreated(QWidget* editor, int row) const {
    auto* self = const_cast<DBGrid*>(this);
    editor_ = editor;
    editorRow_ = row;
    editorEdited_ = false;
    editor->installEventFilter(self);
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(self);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        connect(combo->lineEdit(), &QLineEdit::textEdited, self, &DBGrid::editorEdited);
        connect(combo, &QComboBox::activated, self, &DBGrid::editorEdited);
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        connect(date, &QDateEdit::dateChanged, self, &DBGrid::editorEdited);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        connect(edit, &QLineEdit::textEdited, self, &DBGrid::editorEdited);
    }
}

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

void DBGrid::discardEditor() {
    QWidget* editor = activeEditor();
    editorEdited_ = false;
    if (!editor) return;
    Q_EMIT viewOf(editor)->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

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

QAbstractItemView* DBGrid::viewOf(QWidget* editor) const {
    if (!editor || !editor->parentWidget()) return nullptr;
    if (editor->parentWidget() == view_->viewport()) return view_;
    if (frozen_ && editor->parentWidget() == frozen_->viewport()) return frozen_;
    return nullptr;
}

void DBGrid::moveToNextColumn() {
    const QModelIndex cur = view_->currentIndex();
    QWidget* editor = activeEditor();
    commitEditor();
    const QModelIndex next = view_->nextCell(cur);
    if (!next.isValid()) return;
    view_->selectionModel()->setCurrentIndex(next, rowSelect_ ? QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows
                                                              : QItemSelectionModel::ClearAndSelect);
    if (view_->currentIndex() != next) return; // the row could not be left
    view_->scrollTo(next);
    if (editor && (model_->flags(next) & Qt::ItemIsEditable)) {
        if (frozen_ && next.column() < frozenCount_)
            frozen_->edit(next);
        else
            view_->edit(next);
    }
}

bool DBGrid::commitEditor() {
    QWidget* editor = activeEditor();
    if (!editor || committing_) return true;
    const QScopedValueRollback committing(committing_, true);
    commitRefused_ = false;
    QAbstractItemDelegate* d = viewOf(editor)->itemDelegate();
    Q_EMIT d->commitData(editor);
    if (activeEditor() == editor) Q_EMIT d->closeEditor(editor, QAbstractItemDelegate::NoHint);
    editorEdited_ = false;
    return !commitRefused_;
}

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
    if (confirmDelete_ && !dialogs::warningOkCancel(QStringLiteral("您确定要删除当前记录吗?"), this)) return;
    try {
        ds->deleteRecord();
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
}

bool DBGrid::eventFilter(QObject* watched, QEvent* event) {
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
    if (onKeyPress) {
        QChar key = keyChar(ke);
        if (!key.isNull()) {
            onKeyPress(key);
            if (key.isNull()) return true;
        }
    }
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

// --- Grouping -----------------------------------------------------------------

void DBGrid::setGroupPanelVisible(bool on) {
    if (on && !groupPanel_) {
        groupPanel_ = new GroupPanel(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, groupPanel_);
        view_->horizontalHeader()->viewport()->installEventFilter(this);
    }
    if (groupPanel_) groupPanel_->setVisible(on);
    if (!on && isGrouped()) setGroupColumns({});
}

bool DBGrid::isGroupPanelVisible() const {
    return groupPanel_ && !groupPanel_->isHidden();
}

QList<int> DBGrid::groupColumns() const {
    return groupModel_ ? groupModel_->groupColumns() : QList<int>{};
}

bool DBGrid::isGrouped() const {
    return groupModel_ && !groupModel_->groupColumns().isEmpty();
}

QHeaderView* DBGrid::activeHeader() const {
    return isGrouped() ? groupView_->header() : view_->horizontalHeader();
}

void DBGrid::setGroupColumns(const QList<int>& columns) {
    if (!columns.isEmpty() && !groupView_) {
        groupModel_ = new GroupModel(this, this);
        groupView_ = new QTreeView(this);
        groupView_->setObjectName(QStringLiteral("groupView"));
        groupView_->setModel(groupModel_);
        groupView_->setUniformRowHeights(true);
        groupView_->setAllColumnsShowFocus(true);
        groupView_->setSelectionBehavior(QAbstractItemView::SelectRows);
        groupView_->setSelectionMode(QAbstractItemView::SingleSelection);
        groupView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        groupView_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        groupView_->header()->setStretchLastSection(false);
        groupView_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(view_) + 1, groupView_);
        connect(groupView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) { groupCurrentChanged(current); });
        connect(groupView_->header(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
            view_->setColumnWidth(c, w);
            footer_->update();
        });
        connect(groupView_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
                [this] { footer_->update(); });
        connect(model_, &QAbstractItemModel::modelReset, this, [this] {
            if (isGrouped()) regroup();
        });
        groupView_->viewport()->installEventFilter(this);
        groupView_->header()->viewport()->installEventFilter(this);
    }
    if (!groupModel_) return;
    groupModel_->setGroupColumns(columns);
    regroup();
    if (groupPanel_) groupPanel_->refresh();
}

void DBGrid::regroup() {
    const bool grouped = isGrouped();
    groupModel_->rebuild();
    view_->setVisible(!grouped);
    groupView_->setVisible(grouped);
    setFocusProxy(grouped ? static_cast<QWidget*>(groupView_) : view_);
    if (grouped) {
        // The first column also holds the groups' indentation; the table keeps its width.
        const QSignalBlocker block(groupView_->header());
        const int first = visibleColumns().value(0, 0);
        for (int c = 0; c < columnCount(); ++c) {
            groupView_->setColumnHidden(c, view_->isColumnHidden(c));
            groupView_->setColumnWidth(
                c, view_->columnWidth(c) +
                       (c == first ? groupView_->indentation() * int(groupColumns().size() + 1) : 0));
        }
        if (focusBackground_.isValid()) {
            QPalette colours = groupView_->palette();
            colours.setColor(QPalette::Highlight, focusBackground_);
            if (focusText_.isValid()) colours.setColor(QPalette::HighlightedText, focusText_);
            groupView_->setPalette(colours);
        }
        // A group's caption and value run across its row.
        std::function<void(const QModelIndex&)> span = [&](const QModelIndex& parent) {
            for (int r = 0; r < groupModel_->rowCount(parent); ++r) {
                const QModelIndex i = groupModel_->index(r, 0, parent);
                if (groupModel_->kind(i) != GroupModel::Kind::Group) continue;
                groupView_->setFirstColumnSpanned(r, parent, true);
                span(i);
            }
        };
        span({});
        groupView_->expandAll();
        if (const db::DataSet* ds = dataSet(); ds && ds->isActive()) syncFromDataSet(ds->recNo());
    }
    footer_->update();
}

void DBGrid::groupCurrentChanged(const QModelIndex& current) {
    const int row = groupModel_->dataRow(current);
    db::DataSet* ds = dataSet();
    if (syncing_ || row < 0 || !ds || !ds->isActive() || row == ds->recNo()) return;
    syncing_ = true;
    try {
        ds->moveTo(row);
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
    syncing_ = false;
    Q_EMIT currentRowChanged(ds->recNo());
}

bool DBGrid::headerDrag(QObject* watched, QEvent* event) {
    if (!isGroupPanelVisible()) return false;
    QHeaderView* header = nullptr;
    if (watched == view_->horizontalHeader()->viewport())
        header = view_->horizontalHeader();
    else if (groupView_ && watched == groupView_->header()->viewport())
        header = groupView_->header();
    if (!header) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        dragStart_ = me->position().toPoint();
        dragSection_ = me->button() == Qt::LeftButton ? header->logicalIndexAt(dragStart_) : -1;
        return false;
    case QEvent::MouseButtonRelease:
        dragSection_ = -1;
        return false;
    case QEvent::MouseMove: {
        // A header pulled up out of the header row is on its way to the group panel.
        const QPoint at = me->position().toPoint();
        if (dragSection_ < 0 || !(me->buttons() & Qt::LeftButton) || at.y() >= 0 ||
            (at - dragStart_).manhattanLength() < QApplication::startDragDistance())
            return false;
        const int section = dragSection_;
        dragSection_ = -1;
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(GroupPanel::MimeType), QByteArray::number(section));
        auto* drag = new QDrag(header);
        drag->setMimeData(mime);
        drag->setPixmap(header->viewport()->grab(QRect(header->sectionViewportPosition(section), 0,
                                                       header->sectionSize(section), header->height())));
        drag->exec(Qt::MoveAction);
        return true;
    }
    default:
        return false;
    }
}

} // namespace grid
