#include "settings/Regional.h"

#include "settings/Settings.h"

#include <QFileInfo>
#include <QSettings>

namespace settings::regional {

namespace {
QString key(const QString& name) {
    return QStringLiteral("International/") + name;
}
} // namespace

bool write(const QString& name, const QString& value) {
    const QFileInfo file(fileName());
    // A folder or file the user may not write is left alone, silently.
    if (file.exists() ? !file.isWritable() : !QFileInfo(file.absolutePath()).isWritable()) return false;
    setValue(key(name), value);
    return QSettings(file.absoluteFilePath(), QSettings::IniFormat).status() == QSettings::NoError;
}

QString read(const QString& name, const QString& fallback) {
    return value(key(name), fallback);
}

} // namespace settings::regional
