/*
 * Converts between the values a data set holds in its cells and what a field shows, accepts and
 * returns. Each accessor reads the field's current cell from the data set. value and the as-
 * methods first try a direct path for common pairs of cell type and field kind, then fall back to
 * converting the stored QVariant. format turns a stored value into display text by kind and an
 * optional number or date format. normalize turns input into the stored form for the field's kind
 * and throws Error for text that is not a valid number or date. Dates are read first in the fixed
 * stored form, then against a list of looser formats.
 */
#include "db/DataSet.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace db {

namespace {

// Returns -1 on any non-digit, which makes the QDate or QTime built from the result invalid; for
// example, "12a4" gives -1. Callers check the length first, so digits never reads past the end.
int digits(QStringView s, qsizetype at, int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[at + i].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored form "yyyy-MM-dd HH:mm:ss" (or its date alone), read without the
// general parser: a date column of a large result is read once per row.
bool parseStored(QStringView t, QDate& date, QTime& time) {
    // Only lengths 10 and 19 with dashes at positions 4 and 7 qualify. The separator checks come
    // before any call to digits.
    if ((t.size() != 10 && t.size() != 19) || t[4] != u'-' || t[7] != u'-') return false;
    date = QDate(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
    if (!date.isValid()) return false;
    time = QTime(0, 0);
    if (t.size() == 10) return true;
    if (t[10] != u' ' || t[13] != u':' || t[16] != u':') return false;
    time = QTime(digits(t, 11, 2), digits(t, 14, 2), digits(t, 17, 2));
    return time.isValid();
}

// Tries the stored form first. Otherwise it tries the trimmed text against each format in order,
// first as a date-time and then as a date alone at midnight. Returns an invalid QDateTime when no
// format fits.
QDateTime parseDateTime(const QString& text) {
    QDate date;
    QTime time;
    if (parseStored(text, date, time)) return QDateTime(date, time);
    const QString t = text.trimmed();
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",   "yyyy-MM-dd",
                                    "yyyy-M-d H:m:s",      "yyyy-M-d",           "yyyy/M/d",
                                    "yyyy/M/d H:m:s",      "yyyy-MM-ddTHH:mm:ss"};
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return {};
}

// Plain decimal text without exponent or trailing zeros.
QString plainNumber(double v) {
    // No more than the 15 significant digits a double holds: the next ones are the
    // binary remainder of a decimal fraction (2000000.6 is 2000000.6000000001).
    const double magnitude = std::fabs(v);
    // whole is the number of integer digits (1 below 1), and the decimals are 15 minus it, clamped
    // to 0..10. For example, 2000000.6 has 7 whole digits, so 8 decimals give "2000000.60000000",
    // which is trimmed to "2000000.6". A value of 0 takes the below-1 branch, so log10 is never
    // applied to it.
    const int whole = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    QString s = QString::number(v, 'f', std::clamp(15 - whole, 0, 10));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // Rounding a tiny negative value can leave "-0", which is shown as 0.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

// Numeric display formats of the kind "0.00", "#,##0.0000", "0".
QString formatNumber(double v, const QString& format) {
    // The number of decimals is the count of 0 or # characters directly after the dot. "#,##0.00"
    // gives 2, so 1234567.891 becomes "1234567.89" and then "1,234,567.89". The sign is removed
    // before grouping so that "-123" does not become "-,123".
    const int dot = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1;
             i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i)
            ++decimals;
    QString s = QString::number(roundTo(v, decimals), 'f', decimals);
    if (format.contains(QLatin1Char(','))) {
        const bool neg = s.startsWith(QLatin1Char('-'));
        if (neg) s.remove(0, 1);
        int intEnd = s.indexOf(QLatin1Char('.'));
        if (intEnd < 0) intEnd = s.size();
        for (int i = intEnd - 3; i > 0; i -= 3)
            s.insert(i, QLatin1Char(','));
        if (neg) s.prepend(QLatin1Char('-'));
    }
    // A result with no nonzero digit, such as "-0.00", loses its minus sign.
    if (s.startsWith(QLatin1String("-")) && s.count(QRegularExpression(QStringLiteral("[1-9]"))) == 0)
        s.remove(0, 1);
    return s;
}

// Converts a format that uses mm for months, nn for minutes and hh for hours. mm must become MM
// before nn becomes mm; in the other order, the new minutes would turn into months.
QString dateFormatToQt(QString f) {
    if (f.contains(QLatin1String("MM"))) return f; // already in this library's notation
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    f.replace(QLatin1String("nn"), QLatin1String("mm"));
    f.replace(QLatin1String("hh"), QLatin1String("HH"));
    return f;
}

} // namespace

// Null gives empty text. Numbers use the display format when there is one, otherwise whole-number
// text for Integer and plainNumber for the others. A date that cannot be read shows empty, and a
// time of midnight shows the date alone. Dates are built as UTC, so no local time-zone rule
// applies to them. Kinds without their own case apply the display format to double or integer
// values only.
QString Field::format(const QVariant& stored, FieldKind kind, const QString& displayFormat) {
    if (!stored.isValid() || stored.isNull()) return {};
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Decimal: {
        const double v = stored.toDouble();
        if (!displayFormat.isEmpty()) return formatNumber(v, displayFormat);
        return kind == FieldKind::Integer ? QString::number(stored.toLongLong()) : plainNumber(v);
    }
    case FieldKind::Boolean:
        return stored.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::DateTime: {
        const QString text = stored.toString();
        QDate date;
        QTime time;
        if (!parseStored(text, date, time)) {
            const QDateTime dt = parseDateTime(text);
            if (!dt.isValid()) return {}; // not a date: shown empty, not as a number
            date = dt.date();
            time = dt.time();
        }
        if (!displayFormat.isEmpty())
            return QDateTime(date, time, Qt::UTC).toString(dateFormatToQt(displayFormat));
        if (time == QTime(0, 0)) return date.toString(QStringLiteral("yyyy-MM-dd"));
        if (text.size() == 19 && text[10] == u' ') return text; // already in this form
        return QDateTime(date, time, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldKind::Blob:
        return QStringLiteral("(BLOB)");
    default:
        if (!displayFormat.isEmpty() &&
            (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong))
            return formatNumber(stored.toDouble(), displayFormat);
        if (stored.typeId() == QMetaType::Double) return plainNumber(stored.toDouble());
        return stored.toString();
    }
}

// Boolean always returns 0 or 1. Null gives 0, and text gives 1 only for "true", "1" or "是" after
// trimming and lowercasing. For other kinds, null and blank text become null.
QVariant Field::normalize(const QVariant& input) const {
    const QVariant v = toStorage(input);
    const bool null = !v.isValid() || v.isNull();
    if (kind_ == FieldKind::Boolean) {
        if (null) return 0;
        if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed().toLower();
            return (t == QLatin1String("true") || t == QLatin1String("1") || t == QStringLiteral("是")) ? 1
                                                                                                        : 0;
        }
        return v.toDouble() != 0.0 ? 1 : 0;
    }
    if (null) return {};
    const bool isText = v.typeId() == QMetaType::QString;
    switch (kind_) {
    case FieldKind::String:
    case FieldKind::Memo:
        return v.toString();
    case FieldKind::Integer: {
        if (isText && v.toString().trimmed().isEmpty()) return {};
        bool ok = false;
        qint64 n = isText ? v.toString().trimmed().toLongLong(&ok) : 0;
        if (!isText || !ok) {
            const double d = isText ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
            if (!ok) throw Error(QStringLiteral("'%1' 不是有效的整数").arg(v.toString()));
            n = qint64(std::llround(d));
        }
        return QVariant(qlonglong(n));
    }
    case FieldKind::Float:
    case FieldKind::Decimal: {
        if (isText && v.toString().trimmed().isEmpty()) return {};
        bool ok = false;
        double d = isText ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) throw Error(QStringLiteral("'%1' 不是有效的数值").arg(v.toString()));
        // The value is rounded to scale_, then the number of whole digits is digits_ minus scale_.
        // With digits 5 and scale 2 that leaves 3, so 999.99 passes, while 1000 and 999.995 (which
        // rounds to 1000.00) throw.
        if (kind_ == FieldKind::Decimal) {
            d = roundTo(d, scale_);
            // Beyond its declared digits a value would be kept with its last digits lost.
            const int whole = digits_ - qMax(0, scale_);
            if (digits_ > 0 && whole >= 0 && std::fabs(d) >= std::pow(10.0, whole))
                throw Error(
                    QStringLiteral("'%1' 超出允许的范围（整数部分最多 %2 位）").arg(v.toString()).arg(whole));
        }
        return d;
    }
    case FieldKind::DateTime: {
        if (isText && v.toString().trimmed().isEmpty()) return {};
        const QDateTime dt = parseDateTime(v.toString());
        if (!dt.isValid()) throw Error(QStringLiteral("'%1' 不是有效的日期").arg(v.toString()));
        return dateTimeText(dt);
    }
    case FieldKind::Blob:
        return v.toByteArray();
    default:
        return v;
    }
}

// Each break leaves the direct path for the general conversion below. Date text is parsed once per
// distinct text through atoms_.dateTime, and text that cannot be read as a date is returned
// unchanged.
QVariant Field::value() const {
    const detail::Cell cell = ds_->currentCell(*this);
    // The common pairs of stored type and field kind, without a detour through QVariant.
    switch (cell.type) {
    case detail::CellType::Null:
        return {};
    case detail::CellType::Text:
        if (kind_ == FieldKind::String || kind_ == FieldKind::Memo || kind_ == FieldKind::Unknown)
            return ds_->atoms_.text(cell.atomId());
        if (kind_ == FieldKind::DateTime) {
            const QDateTime& dt = ds_->atoms_.dateTime(cell.atomId(), parseDateTime);
            return dt.isValid() ? QVariant(dt) : QVariant(ds_->atoms_.text(cell.atomId()));
        }
        break;
    case detail::CellType::Float:
        if (kind_ == FieldKind::Float || kind_ == FieldKind::Decimal || kind_ == FieldKind::Unknown)
            return cell.asReal();
        break;
    case detail::CellType::Integer:
        if (kind_ == FieldKind::Integer || kind_ == FieldKind::Unknown) return qlonglong(cell.asInteger());
        if (kind_ == FieldKind::Float || kind_ == FieldKind::Decimal) return double(cell.asInteger());
        if (kind_ == FieldKind::Boolean) return cell.asInteger() != 0;
        break;
    default:
        break;
    }
    const QVariant v = detail::cellValue(cell, ds_->atoms_);
    switch (kind_) {
    case FieldKind::Integer:
        return QVariant(qlonglong(v.toLongLong()));
    case FieldKind::Float:
    case FieldKind::Decimal:
        return v.toDouble();
    case FieldKind::Boolean:
        return v.toLongLong() != 0;
    case FieldKind::DateTime: {
        const QDateTime dt = parseDateTime(v.toString());
        return dt.isValid() ? QVariant(dt) : v;
    }
    default:
        return v;
    }
}

// Uses displayLabel first, then whatever a directly connected labelWanted handler writes into
// shown through the reference, and finally name_.
QString Field::label() const {
    if (!displayLabel.isEmpty()) return displayLabel;
    QString shown;
    Q_EMIT ds_->labelWanted(this, shown);
    return shown.isEmpty() ? name_ : shown;
}

// The field name is matched case-insensitively against the data set's withheld list.
bool Field::isWithheld() const {
    return ds_->withheldFields().contains(name_, Qt::CaseInsensitive);
}

bool Field::isNull() const {
    return ds_->currentCell(*this).isNull();
}

QVariant Field::stored() const {
    return detail::cellValue(ds_->currentCell(*this), ds_->atoms_);
}

// A text cell of a kind that is not converted is returned straight from atoms_. Dates and numbers
// go through format without a display format.
QString Field::asString() const {
    const detail::Cell cell = ds_->currentCell(*this);
    if (cell.isNull()) return {};
    if (cell.type == detail::CellType::Text && kind_ != FieldKind::DateTime && kind_ != FieldKind::Boolean &&
        kind_ != FieldKind::Integer && kind_ != FieldKind::Float && kind_ != FieldKind::Decimal)
        return ds_->atoms_.text(cell.atomId());
    const QVariant stored = detail::cellValue(cell, ds_->atoms_);
    switch (kind_) {
    case FieldKind::DateTime:
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Decimal:
        return format(stored, kind_, {});
    case FieldKind::Boolean:
        return stored.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    default:
        if (stored.typeId() == QMetaType::Double) return plainNumber(stored.toDouble());
        return stored.toString();
    }
}

// Returns 0 for null, and a double is rounded to the nearest integer. Text must be a whole integer
// after trimming: "12.5" throws here, while normalize would accept it.
qint64 Field::asInteger() const {
    if (isNull()) return 0;
    const QVariant v = stored();
    if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw Error(QStringLiteral("'%1' 不是有效的整数").arg(v.toString()));
        return n;
    }
    return v.toLongLong();
}

double Field::asFloat() const {
    if (isNull()) return 0.0;
    const QVariant v = stored();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok) throw Error(QStringLiteral("'%1' 不是有效的数值").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

// Only "true" or "1" text counts as true. Unlike normalize, "是" reads as false here.
bool Field::asBoolean() const {
    if (isNull()) return false;
    const QVariant v = stored();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    return v.toDouble() != 0.0;
}

// A text cell uses the cached date parse. Text that is not a date gives an invalid QDateTime.
QDateTime Field::asDateTime() const {
    const detail::Cell cell = ds_->currentCell(*this);
    if (cell.isNull()) return {};
    if (cell.type == detail::CellType::Text) return ds_->atoms_.dateTime(cell.atomId(), parseDateTime);
    return parseDateTime(detail::cellValue(cell, ds_->atoms_).toString());
}

QByteArray Field::asBytes() const {
    if (isNull()) return {};
    return stored().toByteArray();
}

// Unlike asString, this applies the field's own displayFormat.
QString Field::displayText() const {
    if (isNull()) return {};
    return format(stored(), kind_, displayFormat);
}

void Field::setValue(const QVariant& v) {
    ds_->setFieldValue(*this, v);
}

} // namespace db
