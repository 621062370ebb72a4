/*
 * Keeps one widget and one field of a data source in step. The constructor wires the source's
 * signals to refresh, read-only and length updates, and the widget's signals to userChanged, which
 * marks the link dirty and starts editing the row. commit then writes the widget's value through
 * the field when the box is left, on a click or pick, or when the data set asks before posting.
 * dirty_ stops refresh from overwriting typed text, and updating_ stops refresh's own writes into
 * the widget from counting as user changes.
 */
#include "dbui/FieldLink.h"

#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace db {

namespace {

// The words of the label whose buddy the control is, as a message quotes them: without
// its mnemonic marker, the colon after it and the blanks that space out short captions
// ("传    真：" is "传真").
QString buddyText(const QWidget* control) {
    if (!control) return {};
    // Takes the first label in the control's window whose buddy is the control; a null control, or
    // one without such a label, gives an empty text.
    for (const QLabel* l : control->window()->findChildren<QLabel*>()) {
        if (l->buddy() != control) continue;
        QString text;
        const QString caption = l->text();
        for (qsizetype i = 0; i < caption.size(); ++i) {
            // A '&' is dropped and the character after it kept, so "&Name" gives "Name" and "&&"
            // gives one '&'; a lone '&' at the end stops the loop.
            if (caption.at(i) == QLatin1Char('&') && ++i == caption.size()) break; // "&&" is one '&'
            text += caption.at(i);
        }
        text = text.trimmed();
        // Both the ASCII colon and the full-width colon are chopped, as many as trail the text.
        while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
            text.chop(1);
        text = text.trimmed();
        // A caption with any character above U+00FF loses every blank, so "传    真" becomes "传真"; a
        // caption without one only has its runs of blanks collapsed to single spaces.
        bool wide = false;
        for (const QChar ch : text)
            wide = wide || ch.unicode() > 0xFF;
        if (wide) {
            text.removeIf([](QChar ch) { return ch.isSpace(); });
            return text;
        }
        return text.simplified();
    }
    return {};
}

} // namespace

FieldLink::FieldLink(QWidget* control, Kind kind, DataSource* source, const QString& fieldName)
    : QObject(control), control_(control), kind_(kind), source_(source), field_(fieldName) {
    control->setProperty("dbField", fieldName);
    connect(source, &DataSource::dataChanged, this, [this](Field* f) {
        // A null field means the row moved, so every link refreshes; otherwise only the links
        // whose field name matches, ignoring case.
        if (!f || f->fieldName().compare(field_, Qt::CaseInsensitive) == 0) refresh();
    });
    // A message about the field names it as the label beside this control does.
    connect(source, &DataSource::labelWanted, this, [this](const Field* f, QString& label) {
        // A label already filled is left alone, so the first link whose control has a buddy label
        // supplies it.
        if (label.isEmpty() && f && f->fieldName().compare(field_, Qt::CaseInsensitive) == 0)
            label = buddyText(control_);
    });
    // A post from a button that takes no focus still stores what is typed here.
    connect(source, &DataSource::updatingRecord, this, [this](bool& ok) {
        // A refused commit clears ok, which the data set receives through the reference.
        if (dirty_ && !commit()) ok = false;
    });
    // Column widths are known once the data set is open, which may be after binding.
    connect(source, &DataSource::stateChanged, this, [this] {
        limitLength();
        updateReadOnly();
        refresh();
    });
    connect(source, &DataSource::dataSetChanged, this, [this] {
        limitLength();
        updateReadOnly();
        refresh();
    });

    switch (kind) {
    case Kind::Edit: {
        auto* e = static_cast<QLineEdit*>(control);
        // textEdited fires only for the user's typing, not for refresh's setText, so loading a
        // value never marks the box dirty.
        connect(e, &QLineEdit::textEdited, this, &FieldLink::userChanged);
        connect(e, &QLineEdit::editingFinished, this, [this] { commit(); });
        limitLength();
        break;
    }
    case Kind::Memo: {
        auto* m = static_cast<QPlainTextEdit*>(control);
        // textChanged also fires for refresh's setPlainText, hence the updating_ guard; the memo
        // has no editingFinished, so its text is written by the focus-out filter.
        connect(m, &QPlainTextEdit::textChanged, this, [this] {
            if (!updating_) userChanged();
        });
        m->installEventFilter(this);
        break;
    }
    case Kind::Check: {
        auto* c = static_cast<QCheckBox*>(control);
        connect(c, &QCheckBox::clicked, this, [this] {
            // A click or pick is written at once, but only when userChanged managed to put the row
            // into editing; otherwise the control was already reloaded.
            if (userChanged()) commit();
        });
        break;
    }
    case Kind::Combo:
    case Kind::LookupCombo: {
        auto* c = static_cast<QComboBox*>(control);
        connect(c, &QComboBox::activated, this, [this] {
            if (userChanged()) commit();
        });
        // An editable combo also takes free typing, marked and committed like a line edit.
        if (c->isEditable()) {
            connect(c->lineEdit(), &QLineEdit::textEdited, this, &FieldLink::userChanged);
            connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this] { commit(); });
        }
        break;
    }
    case Kind::Date: {
        auto* d = static_cast<QDateEdit*>(control);
        // The box's minimum date stands for "no date" and shows blank, never as a
        // date of its own (QDateEdit's default minimum is 1752-09-14).
        if (d->specialValueText().isEmpty()) d->setSpecialValueText(QStringLiteral(" "));
        // dateChanged also fires for refresh's setDate, so updating_ keeps those from marking the
        // link dirty.
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!updating_) userChanged();
        });
        connect(d, &QDateEdit::editingFinished, this, [this] { commit(); });
        break;
    }
    case Kind::Label:
        break;
    }
    // If the data set is not open yet, the stateChanged handler repeats this once it is.
    updateReadOnly();
    refresh();
}

void FieldLink::limitLength() {
    if (kind_ != Kind::Edit) return;
    // Only line edits get a limit, taken from the field's size when it is above zero; a size of 0
    // leaves the box's limit unchanged.
    if (Field* f = field(); f && f->size() > 0)
        static_cast<QLineEdit*>(control_.data())->setMaxLength(f->size());
}

FieldLink* FieldLink::of(const QWidget* control) {
    // Only direct children are searched, so a container does not report the link of a widget
    // inside it.
    return control ? control->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

Field* FieldLink::field() const {
    DataSet* ds = source_ ? source_->dataSet() : nullptr;
    // Looked up by name on every call, so it follows setDataSet and a reopened data set; null when
    // the source, its data set or the field is missing.
    return ds ? ds->findField(field_) : nullptr;
}

bool FieldLink::userChanged() {
    // Marked first, so the refresh that the start of editing causes keeps the typed text.
    dirty_ = true;
    if (startEditing()) return true;
    // On refusal the flag is cleared and the control reloaded, so the rejected keystroke, click or
    // pick disappears.
    dirty_ = false;
    refresh();
    return false;
}

bool FieldLink::startEditing() {
    // updating_ keeps refresh's own writes into the widget from starting an edit.
    if (updating_ || !source_ || !source_->dataSet()) return false;
    DataSet* ds = source_->dataSet();
    if (ds->isEditing()) return true;
    if (!source_->canModify()) return false;
    try {
        // Abort is a silent refusal; any other Error is shown to the user before refusing.
        ds->edit();
    } catch (const Abort&) {
        return false;
    } catch (const Error& e) {
        dialogs::error(e.message());
        return false;
    }
    // The state is checked again rather than assumed, so an edit() that returns without entering
    // editing counts as refused.
    return ds->isEditing();
}

QVariant FieldLink::controlValue() const {
    switch (kind_) {
    case Kind::Edit:
        return static_cast<QLineEdit*>(control_.data())->text();
    case Kind::Memo:
        return static_cast<QPlainTextEdit*>(control_.data())->toPlainText();
    case Kind::Check:
        return static_cast<QCheckBox*>(control_.data())->isChecked();
    case Kind::Combo:
        return static_cast<QComboBox*>(control_.data())->currentText();
    case Kind::LookupCombo: {
        auto* c = static_cast<QComboBox*>(control_.data());
        // A look-up combo gives the chosen item's key, its item data, and null when no item is
        // selected.
        return c->currentIndex() >= 0 ? c->currentData() : QVariant();
    }
    case Kind::Date: {
        const auto* box = static_cast<QDateEdit*>(control_.data());
        const QDate d = box->date();
        // The minimum date is the box's "no date", so it becomes null rather than a stored date.
        return d.isValid() && d != box->minimumDate() ? QVariant(d) : QVariant();
    }
    default:
        return {};
    }
}

bool FieldLink::commitAll(const QObject* root) {
    bool all = true;
    // Every link is committed; a dirty link whose data set is browsing returns false but leaves
    // the result true, as its typing is simply dropped.
    for (FieldLink* link : root->findChildren<FieldLink*>()) {
        // Typing into a box whose data is not being edited is dropped, as on leaving it.
        const bool writable = link->dirty_ && link->source_ && link->source_->dataSet() &&
                              link->source_->dataSet()->isEditing();
        if (!link->commit() && writable) all = false;
    }
    return all;
}

bool FieldLink::commit() {
    // Nothing typed counts as success, so commitAll and updatingRecord pass over the link.
    if (!dirty_ || !control_) return true;
    // Cleared before writing, so a refresh that the write causes through fieldChanged reloads the
    // control with the stored value.
    dirty_ = false;
    Field* f = field();
    // Without a row being edited the typing is discarded and the field's value shown again.
    if (!f || !source_->dataSet()->isEditing()) {
        refresh();
        return false;
    }
    QVariant value = controlValue();
    // A box emptied by the operator holds no value, as one never typed into does.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) value = QVariant();
    try {
        f->setValue(value);
    } catch (const Abort&) {
        refresh();
        return false;
    } catch (const Error& e) {
        dialogs::error(e.message());
        refresh();
        return false;
    }
    return true;
}

void FieldLink::refresh() {
    // A dirty control keeps what the user typed until commit clears the flag.
    if (!control_ || dirty_) return;
    Field* f = field();
    updating_ = true;
    switch (kind_) {
    case Kind::Edit:
        // A line edit and a label show the field's formatted display text, while a memo and a
        // combo get its plain string.
        static_cast<QLineEdit*>(control_.data())->setText(f ? f->displayText() : QString());
        break;
    case Kind::Memo: {
        auto* m = static_cast<QPlainTextEdit*>(control_.data());
        const QString t = f ? f->asString() : QString();
        // Replaced only when it differs, so a refresh that changes nothing keeps the memo's cursor
        // and scroll position.
        if (m->toPlainText() != t) m->setPlainText(t);
        break;
    }
    case Kind::Check:
        static_cast<QCheckBox*>(control_.data())->setChecked(f && f->asBoolean());
        break;
    case Kind::Combo: {
        auto* c = static_cast<QComboBox*>(control_.data());
        const QString t = f ? f->asString() : QString();
        // An editable box shows the text as it is; only a fixed list looks it up.
        if (c->isEditable())
            c->setEditText(t);
        else
            c->setCurrentIndex(c->findText(t));
        break;
    }
    case Kind::LookupCombo: {
        auto* c = static_cast<QComboBox*>(control_.data());
        int found = -1;
        // Keys are compared trimmed and ignoring case, so a stored "a01 " selects the item whose
        // data is "A01"; a null field or no match selects nothing and blanks an editable box's
        // text.
        if (f && !f->isNull())
            for (int i = 0; i < c->count() && found < 0; ++i)
                if (c->itemData(i).toString().trimmed().compare(f->asString().trimmed(),
                                                                Qt::CaseInsensitive) == 0)
                    found = i;
        c->setCurrentIndex(found);
        if (found < 0 && c->isEditable()) c->setEditText(QString());
        break;
    }
    case Kind::Date: {
        auto* d = static_cast<QDateEdit*>(control_.data());
        const QDate date = f ? f->asDate() : QDate();
        // A null or invalid date is shown as the minimum, which the blank special value text
        // hides.
        d->setDate(date.isValid() ? date : d->minimumDate());
        break;
    }
    case Kind::Label:
        static_cast<QLabel*>(control_.data())->setText(f ? f->displayText() : QString());
        break;
    }
    updating_ = false;
}

void FieldLink::updateReadOnly() {
    if (!control_ || !source_) return;
    // Check boxes and labels are not switched; a click on a box whose source may not modify is
    // undone by userChanged.
    const bool ro = !source_->canModify();
    switch (kind_) {
    case Kind::Edit:
        static_cast<QLineEdit*>(control_.data())->setReadOnly(ro);
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit*>(control_.data())->setReadOnly(ro);
        break;
    case Kind::Date:
        static_cast<QDateEdit*>(control_.data())->setReadOnly(ro);
        break;
    case Kind::Combo:
    case Kind::LookupCombo: {
        auto* c = static_cast<QComboBox*>(control_.data());
        // A combo's list stays usable; only an editable combo's typing is locked, and a pick that
        // cannot start editing is undone by userChanged.
        if (c->isEditable()) c->lineEdit()->setReadOnly(ro);
        break;
    }
    default:
        break;
    }
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event) {
    // Installed only on memos, so leaving a memo writes its text; the event still reaches the
    // memo.
    if (event->type() == QEvent::FocusOut) commit();
    return QObject::eventFilter(watched, event);
}

void FieldLink::setLookupList(DataSet* list, const QString& keyField, const QString& displayField) {
    list_ = list;
    listKey_ = keyField;
    listDisplay_ = displayField;
    // The combo is refilled whenever the list data set resets.
    connect(list, &DataSet::modelReset, this, &FieldLink::reloadLookupList);
    reloadLookupList();
}

void FieldLink::reloadLookupList() {
    auto* c = qobject_cast<QComboBox*>(control_.data());
    if (!c || !list_) return;
    // updating_ is held while the items are rebuilt and dropped before refresh, which then selects
    // the field's current key among the new items.
    updating_ = true;
    c->clear();
    // An inactive list, or one without either field, leaves the combo empty; each item shows the
    // display field trimmed and carries the key field's raw value as data.
    if (list_->isActive()) {
        const Field* key = list_->findField(listKey_);
        const Field* shown = list_->findField(listDisplay_);
        for (int r = 0; key && shown && r < list_->recordCount(); ++r)
            c->addItem(list_->valueAt(r, shown->index()).toString().trimmed(),
                       list_->valueAt(r, key->index()));
    }
    updating_ = false;
    refresh();
}

FieldLink* bind(QLineEdit* edit, DataSource* source, const QString& field) {
    // Each link is created as its control's child, so it is destroyed with the control and the
    // caller need not delete it.
    return new FieldLink(edit, FieldLink::Kind::Edit, source, field);
}
FieldLink* bind(QPlainTextEdit* memo, DataSource* source, const QString& field) {
    return new FieldLink(memo, FieldLink::Kind::Memo, source, field);
}
FieldLink* bind(QCheckBox* check, DataSource* source, const QString& field) {
    return new FieldLink(check, FieldLink::Kind::Check, source, field);
}
FieldLink* bind(QComboBox* combo, DataSource* source, const QString& field) {
    return new FieldLink(combo, FieldLink::Kind::Combo, source, field);
}
FieldLink* bind(QDateEdit* date, DataSource* source, const QString& field) {
    return new FieldLink(date, FieldLink::Kind::Date, source, field);
}
FieldLink* bind(QLabel* label, DataSource* source, const QString& field) {
    return new FieldLink(label, FieldLink::Kind::Label, source, field);
}
FieldLink* bindLookup(QComboBox* combo, DataSource* source, const QString& field, DataSet* list,
                      const QString& keyField, const QString& displayField) {
    auto* link = new FieldLink(combo, FieldLink::Kind::LookupCombo, source, field);
    // The link is built and wired first; filling the list afterwards ends in a refresh that
    // selects the field's current key.
    link->setLookupList(list, keyField, displayField);
    return link;
}

} // namespace db
