#pragma once

#include <QVariant>

namespace db {

// Two values equal as stored: nulls equal nulls only, texts and bytes compare
// exactly, numbers by value.
inline bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString ||
        a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.typeId() == b.typeId() && a == b;
    return a.toDouble() == b.toDouble();
}

} // namespace db
