#pragma once

#include "mkdb/Schema.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

// The file a benchmark runs on, with its password.
struct BenchFile {
    QString path; // absolute
    QString password;
};

// Reads "[--password-stdin] FILE" from the arguments left after the bench's own options.
// Prints the usage, or that the file is missing, and gives nothing when they are wrong;
// the password is read from standard input only when they are right.
inline std::optional<BenchFile> benchFile(QStringList args, const char* usage) {
    const bool passwordFromStdin = args.removeAll(QStringLiteral("--password-stdin")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return std::nullopt;
    }
    const QString path = QFileInfo(args.first()).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no such file: %s\n", qPrintable(path));
        return std::nullopt;
    }
    return BenchFile{path, passwordFromStdin ? schema::readPasswordLine() : QString()};
}

// The program opens "Delivery.pmc" in its folder with the password of its settings:
// a temporary folder holds a link of that name to the benchmark's file, and the
// settings. No message box waits for an answer. False (said on stderr) when the link
// cannot be made.
inline bool enterProgramFolder(const QTemporaryDir& dir, const BenchFile& file) {
    if (!QFile::link(file.path, dir.filePath(QStringLiteral("Delivery.pmc")))) {
        std::fputs("cannot link the database file\n", stderr);
        return false;
    }
    QDir::setCurrent(dir.path());
    settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
    settings::setValue(QStringLiteral("Database/Password"), file.password);
    dialogs::testing::enable();
    return true;
}
