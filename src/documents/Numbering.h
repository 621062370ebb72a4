#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QString>
#include <optional>

// The counters of table tbilltype: one row per document type (2 delivery notes,
// 16 receipts). Each draw reads and writes its row inside a write transaction of
// its own, so copies of the program sharing the file never draw the same number.
namespace numbering {

// The next internal document id of that type. Throws db::Error when the row is
// missing or its counter holds no number.
int nextInternalId(db::Connection& connection, int billType);

// The next bill number of that type for the day: prefix + yyyy + MM + the monthly
// sequence, at least four digits. Without a prefix the counter row's own fcode is
// used (receipts). Throws db::Error when the row, its date or its count is missing.
QString makeBillNumber(db::Connection& connection, int billType, const std::optional<QString>& prefix,
                       const QDate& today);

// The statements of the draws, for measuring them bare.
namespace sql {
extern const char* const kReadCounter;
extern const char* const kWriteInternalId;
extern const char* const kWriteSequence;
} // namespace sql

// Composes a bill number; leading blanks of the prefix are dropped, inner ones kept.
QString composeBillNumber(const QString& prefix, const QDate& day, qint64 sequence);

} // namespace numbering
