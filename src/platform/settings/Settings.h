#pragma once

#include <QString>

// The settings of an installation: one INI file beside the program ("delivery.ini"),
// readable by its owner only. Holds what differs between installations and must
// not live in code: the database password, the supplier's addresses.
namespace settings {

// Path of the settings file; defaults to delivery.ini in the program's folder.
QString fileName();
void setFileName(const QString& path);

// A value by "Group/Key"; the fallback when the file or the key is missing.
QString value(const QString& key, const QString& fallback = {});
// Writes a value (used by set-up tools and tests); the file is kept private.
void setValue(const QString& key, const QString& value);

// The database password, used as the SQLCipher key; empty means a plain file.
QString databasePassword();

} // namespace settings
