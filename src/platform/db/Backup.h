#pragma once

#include "db/Connection.h"

#include <functional>

namespace db {

// Copies the database open on the connection into a new file through the engine's
// online backup: the copy is one consistent state of the file even while other
// connections (or other programs) write to it, and it is keyed with the
// connection's password. The copy is written beside the target and renamed over it
// only when complete, so a failure leaves an existing target as it was. progress
// sees the pages copied so far and the total. Throws Error.
void backupDatabase(Connection& source, const QString& target,
                    const std::function<void(int done, int total)>& progress = {});

// Replaces the content of the database open on the connection by that of the file,
// through the engine's online backup in the other direction: the connection's file
// stays the same file, written under the engine's write lock, so every connection
// to it (also in other programs) reads the new content next. The file is opened
// with the connection's password. A failure before the last page leaves the
// database as it was; a file held by another connection fails with a busy error
// (isBusyError) after the connection's busy time-out. progress sees the pages
// copied so far and the total. Throws Error.
void restoreDatabase(Connection& target, const QString& source,
                     const std::function<void(int done, int total)>& progress = {});

// Opens the file with the password and runs the engine's integrity check. Throws
// Error when the file is missing, is not a database, holds another key or is damaged.
void checkDatabaseFile(const QString& fileName, const QString& password);

// The integrity check of an open database: empty when it is sound, else the
// engine's findings. Throws Error when the check itself cannot run.
QString integrityProblems(Connection& connection);

// Rewrites the file compactly (VACUUM). Throws Error; the file stays as it was then.
void compactDatabase(Connection& connection);

// Whether the error says another connection holds the file locked.
bool isBusyError(const Error& e);

} // namespace db
