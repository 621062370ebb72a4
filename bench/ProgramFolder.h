#pragma once

#include "settings/Settings.h"
#include "ui/Dialogs.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

// The program opens "Delivery.pmc" in its folder with the password of its settings:
// a temporary folder holds a link of that name to the benchmark's file, and the
// settings. No message box waits for an answer. False (said on stderr) when the link
// cannot be made.
inline bool enterProgramFolder(const QTemporaryDir& dir, const QString& file, const QString& password) {
    if (!QFile::link(QFileInfo(file).absoluteFilePath(), dir.filePath(QStringLiteral("Delivery.pmc")))) {
        std::fputs("cannot link the database file\n", stderr);
        return false;
    }
    QDir::setCurrent(dir.path());
    settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
    settings::setValue(QStringLiteral("Database/Password"), password);
    dialogs::testing::enable();
    return true;
}
