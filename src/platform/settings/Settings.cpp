/*
 * Reads and writes single string values in an INI file that sits beside the program unless
 * setFileName points elsewhere. Each read of an existing file and each write goes through
 * keepPrivate, so the file is brought back to owner-only access.
 */
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace settings {

namespace {
// Empty means the default path. It is shared by every caller in the process.
QString overridePath;

// Other users must not read the database password.
void keepPrivate(const QString& path) {
    QFile f(path);
    if (!f.exists()) return;
    const auto wanted = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Read-back permissions also carry the current-user flags when the caller owns the file, so an
    // owner-only file matches all four flags; anything else is reset to owner read/write.
    if (f.permissions() != (wanted | QFileDevice::ReadUser | QFileDevice::WriteUser))
        f.setPermissions(wanted);
}
} // namespace

QString fileName() {
    if (!overridePath.isEmpty()) return overridePath;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/delivery.ini");
}

void setFileName(const QString& path) {
    overridePath = path;
}

QString value(const QString& key, const QString& fallback) {
    const QString path = fileName();
    // A missing file yields the fallback without QSettings creating anything.
    if (!QFile::exists(path)) return fallback;
    keepPrivate(path);
    QSettings s(path, QSettings::IniFormat);
    return s.value(key, fallback).toString();
}

void setValue(const QString& key, const QString& value) {
    const QString path = fileName();
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(key, value);
        s.sync();
    }
    keepPrivate(path);
}

QString databasePassword() {
    return value(QStringLiteral("Database/Password"));
}

} // namespace settings
