#pragma once

#include <QString>

// The user's regional settings, kept in the "International" section of the settings
// file. The program itself always writes and compares dates as "yyyy-MM-dd" text;
// these values only tell other tools of the installation which formats it uses.
namespace settings::regional {

// Writes one value; false, and nothing written, when the store cannot be written.
bool write(const QString& name, const QString& value);
QString read(const QString& name, const QString& fallback = {});

} // namespace settings::regional
