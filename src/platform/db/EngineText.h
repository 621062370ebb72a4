#pragma once

#include <QString>

namespace db {

// What the operator reads for a failure of the database engine: for its common codes
// (damaged file, not a database or a wrong password, read-only file or folder, full
// disk, a file it cannot open, a file in use) a Chinese sentence of cause and remedy,
// then the engine's own text on a second line; other codes keep the engine's text.
// opened: the connection had opened the file before it failed (a file that cannot
// be opened then is the engine's temporary file beside it, in the same folder).
QString engineFailureText(int code, const QString& engineText, bool opened);

} // namespace db
