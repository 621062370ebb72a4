/*
 * Draws numbers from the tbilltype counter row of a bill type: each draw opens a transaction,
 * reads the row, computes the next value, writes it back and commits. nextInternalId advances
 * finnumber; makeBillNumber advances foutnumber, restarting at 1 when the stored fdate lies in
 * another month, and composes the text from the prefix or the row's fcode, the year and month, and
 * the sequence. Every error is thrown before the counter is written.
 */
#include "documents/Numbering.h"

#include "db/Transaction.h"

#include <QDateTime>

namespace numbering {

namespace sql {

const char* const kReadCounter =
    "select fcode, finnumber, foutnumber, fdate from tbilltype where fID = :billType";
const char* const kWriteInternalId = "update tbilltype set finnumber = :id where fID = :billType";
const char* const kWriteSequence =
    "update tbilltype set foutnumber = :seq, fdate = :today where fID = :billType";

} // namespace sql

using namespace sql;

namespace {

// The column order of kReadCounter fixes the indexes used below: 0 fcode, 1 finnumber, 2
// foutnumber, 3 fdate; only the first row is used.
db::ResultSet readCounter(db::Connection& c, int billType) {
    db::ResultSet r = c.select(QString::fromUtf8(kReadCounter), {{QStringLiteral("billType"), billType}});
    if (r.rows.empty()) throw db::Error(QStringLiteral("单据类型 %1 的计数器不存在").arg(billType));
    return r;
}

// Covers both an absent value and SQL NULL.
bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace

int nextInternalId(db::Connection& connection, int billType) {
    db::Transaction t(connection);
    const db::ResultSet r = readCounter(connection, billType);
    const QVariant last = r.rows.front().at(1);
    bool ok = !isNull(last);
    // Parsed through its text, so a stored 41 or "41" gives 42; text that is not a number clears
    // ok and leads to the throw, and a null value skips the parse.
    const qint64 id = ok ? last.toString().toLongLong(&ok) + 1 : 0;
    if (!ok) throw db::Error(QStringLiteral("单据类型 %1 的内部编号没有数值").arg(billType));
    // Checked in 64 bits before writing, so the stored counter never goes past what the int result
    // can hold.
    if (id > std::numeric_limits<int>::max()) throw db::Error(QStringLiteral("单据内部编号已用尽"));
    connection.execute(QString::fromUtf8(kWriteInternalId),
                       {{QStringLiteral("id"), id}, {QStringLiteral("billType"), billType}});
    t.commit();
    return int(id);
}

QString composeBillNumber(const QString& prefix, const QDate& day, qint64 sequence) {
    const QString partOne = (prefix + day.toString(QStringLiteral("yyyyMM"))).trimmed();
    const QString partTwo = QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
    return (partOne + partTwo).trimmed();
}

QString makeBillNumber(db::Connection& connection, int billType, const std::optional<QString>& prefix,
                       const QDate& today) {
    db::Transaction t(connection);
    const db::ResultSet r = readCounter(connection, billType);
    const QVariantList& row = r.rows.front();
    // fdate may be text of the form yyyy-MM-dd HH:mm:ss, parsed whole, or hold only yyyy-MM-dd,
    // which goes through the fallback on its first ten characters.
    const QDateTime last =
        QDateTime::fromString(row.at(3).toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDate lastDay =
        last.isValid() ? last.date()
                       : QDate::fromString(row.at(3).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!lastDay.isValid()) throw db::Error(QStringLiteral("单据类型 %1 的取号日期没有数值").arg(billType));
    // Only the month is compared, not the year: the count of one March goes on in
    // the next March when no number was drawn in between.
    qint64 sequence = 1;
    if (lastDay.month() == today.month()) {
        bool ok = !isNull(row.at(2));
        // Example: foutnumber 7 in the same month gives 8; in another month the count is not read
        // and the sequence stays 1.
        sequence = ok ? row.at(2).toString().toLongLong(&ok) + 1 : 0;
        if (!ok) throw db::Error(QStringLiteral("单据类型 %1 的流水号没有数值").arg(billType));
    }
    connection.execute(QString::fromUtf8(kWriteSequence),
                       {{QStringLiteral("seq"), sequence},
                        {QStringLiteral("today"), QDateTime(today, QTime(0, 0))},
                        {QStringLiteral("billType"), billType}});
    t.commit();
    // The sequence is padded to four digits, so 8 gives 0008 while 12345 keeps five.
    return composeBillNumber(prefix ? *prefix : row.at(0).toString(), today, sequence);
}

} // namespace numbering
