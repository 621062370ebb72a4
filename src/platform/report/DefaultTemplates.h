#pragma once

#include <QByteArray>

namespace report {

// The delivery-note template that every new database gets as its default
// template (its treportfile row: fType 0, fisdefault set).
QByteArray defaultNoteTemplate();

} // namespace report
