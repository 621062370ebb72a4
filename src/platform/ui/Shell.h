#pragma once

#include <QString>
#include <QStringList>

// Hands files, web pages and programs to the desktop, the way the shell's "open"
// verb does. Tests record the requests instead of starting anything.
namespace shell {

// Opens a web address, a chat link or a local file with the desktop's program for
// it; false when nothing could open it.
bool open(const QString& target);
// Starts a program file without waiting for it; false when it could not start.
bool start(const QString& program);

namespace testing {
// From now on nothing is opened or started: each request is recorded, and succeeds
// when the target is not listed in failing.
void enable();
void setFailing(const QStringList& targets);
QStringList requests(); // "open:<target>" or "start:<program>"
void clear();
} // namespace testing

} // namespace shell
