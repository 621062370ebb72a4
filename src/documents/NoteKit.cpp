/*
 * Small helpers shared by the note windows. They build LIKE patterns that treat "%", "_" and
 * backslash in user text literally, give day bounds as text in the stored date format, make a date
 * picker and a grid column description, and test whether a value counts as present.
 */
#include "documents/NoteKit.h"

#include <QDateEdit>

namespace notekit {

namespace {

// Puts a backslash before each backslash, "%" and "_". Example: "50%_a" becomes "50\%\_a", and
// startsWith then gives "50\%\_a%".
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

QString startsWith(const QString& text) {
    return escaped(text) + QLatin1Char('%');
}

QString contains(const QString& text) {
    return QLatin1Char('%') + escaped(text) + QLatin1Char('%');
}

QString dayStart(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The exclusive upper bound: choosing the same day for both ends gives that day's start up to the
// next day's start.
QString dayAfter(const QDate& day) {
    return day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

QDateEdit* datePicker(const char* name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

db::GridColumn column(const char* field, const char* caption, int chars, const QString& format) {
    db::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.chars = chars;
    c.displayFormat = format;
    return c;
}

bool hasValue(const QVariant& v) {
    // Example: a value of only spaces counts as absent, while 0 counts as present because it reads
    // as "0".
    return !v.isNull() && !v.toString().trimmed().isEmpty();
}

} // namespace notekit
