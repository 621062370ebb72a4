#pragma once

// Stored text compares without letter case: the schema declares its text columns
// COLLATE NOCASE, but any function around a column (rtrim, nullif, coalesce, substr,
// …) drops the column's collation. This finds the comparisons, GROUP BYs and
// DISTINCTs of a statement in which such a function's value decides without naming
// NOCASE again and without folding both sides with lower() or upper().

#include <QSet>
#include <QString>
#include <QStringList>

namespace sqlcase {

// The lower-case names of the text columns that the CREATE TABLEs of a script declare.
QSet<QString> textColumns(const QString& schemaScript);
// Those of the program's schema, tools/mkdb/schema.sql.
const QSet<QString>& schemaTextColumns();

// The spots of one statement that compare, group or distinguish text with letter
// case, each as its SQL text; a column name of `text` is a text column, and so is a
// placeholder "%1" of a statement that is put together from parts.
QStringList caseSensitiveSpots(const QString& sql, const QSet<QString>& text = schemaTextColumns());

// The SQL texts of a C++ file: its string literals, adjacent ones joined as the
// compiler joins them. Comments and character literals are skipped.
QStringList cppStrings(const QString& code);
// The statements of an SQL script, without its comments.
QStringList sqlStatements(const QString& script);

} // namespace sqlcase
