#pragma once

#include <QString>

class QApplication;
class QObject;
namespace db {
class Error;
}

// Creates DM and then dmClient, each opening its connection. Throws db::Error when
// the database file cannot be opened; nothing is left half-created then.
void createDataModules(QObject* owner);

// The application's name, title and the translations of the standard dialogs.
void setUpApplication(QApplication& app);

// The text of the box shown when the database file cannot be opened: which file, the
// password setting when the engine could not read the file, then the engine's text.
QString openFailureText(const db::Error& e);

// The program's start-up and message loop; returns the exit code. A database that
// cannot be opened is reported in an error box and ends the program with code 1
// before any main window exists.
int runProgram(QApplication& app);
