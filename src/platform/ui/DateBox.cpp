#include "ui/DateBox.h"

#include "clock/Clock.h"
#include "ui/Dialogs.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace ui {

namespace {

const QDate kNoDate(1899, 12, 30); // shown blank; no date a user picks lies before it

} // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kNoDate);
    // The date changes when it is complete: picked, stepped, or typed and then
    // confirmed or left, not at each typed digit, which passes through other dates.
    setKeyboardTracking(false);
    calendarWidget()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this] { seedPending_ = false; });
    // Typing into an empty box starts from today without reporting it; a typed date
    // equal to today is reported when the typing ends, as any other would be.
    connect(this, &QDateEdit::editingFinished, this, [this] {
        if (seedPending_) Q_EMIT dateChanged(date());
    });
}

bool DateBox::isEmpty() const {
    return date() == kNoDate;
}

void DateBox::clear() {
    setDate(kNoDate);
}

QString DateBox::dateText() const {
    return isEmpty() ? QString() : date().toString(QStringLiteral("yyyy-MM-dd"));
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        clear();
        return;
    }
    const bool steps = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    const bool digit = !event->text().isEmpty() && event->text().at(0).isDigit();
    if (isEmpty() && (steps || digit)) {
        if (steps) {
            setDate(sysclock::today());
            setSelectedSection(QDateTimeEdit::YearSection);
            return;
        }
        {
            const QSignalBlocker quiet(this);
            setDate(sysclock::today());
        }
        seedPending_ = true;
        setSelectedSection(QDateTimeEdit::YearSection);
    }
    QDateEdit::keyPressEvent(event);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    // An empty box would open its calendar on the month of the blank date.
    if (watched == calendarWidget() && event->type() == QEvent::Show && isEmpty()) {
        const QDate today = sysclock::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

void copyStartDate(const DateBox* from, DateBox* to) {
    if (!from->isEmpty()) to->setDate(from->date());
}

void checkEndDate(const DateBox* from, DateBox* to, QWidget* parent) {
    if (from->isEmpty() || to->isEmpty() || from->date() <= to->date()) return;
    dialogs::error(QStringLiteral("不能小于起始日期！"), parent);
    to->setDate(from->date());
}

} // namespace ui
