#pragma once

#include <QDate>
#include <QString>

namespace db {
class Connection;
}

namespace schema {

// Writes a new database file with every table, index, view and expected row of the
// program; a non-empty password keys the file, an empty one leaves it plain. With
// demo the file also holds a small business ending at sysclock::today(). Refuses an
// existing file. Everything is written in one transaction and a failure removes the
// half-written file. Throws db::Error (or std::runtime_error from the password
// hash) with a message for the user.
void createDatabase(const QString& fileName, const QString& password, bool demo);

// The demo business of createDatabase, written on an open connection inside the
// caller's transaction. Ends on today; the same day gives the same data.
void insertDemoData(db::Connection& c, const QDate& today);

// What the open file lacks of the program's schema, compared with a file this tool
// would write: its tables and views, their columns and its expected rows, one
// Chinese line each; empty when it lacks nothing. Columns, rows and tables beyond
// those are allowed. Throws db::Error when the file cannot be read.
QStringList missingParts(db::Connection& c);

// The delivery-note template that every new database gets as its default template
// (its treportfile row: fType 0, fisdefault set). Made in the designer for notes on
// continuous forms of 241 x 140 mm: company name in COMPANY, logo in Picture1,
// header from rpt_master, lines from Rpt_Detail, totals in figures and in upper case.
QByteArray defaultNoteTemplate();

// The password given on the first line of standard input (a trailing CR dropped);
// empty when there is none. Passwords never travel on the command line.
QString readPasswordLine();

} // namespace schema
