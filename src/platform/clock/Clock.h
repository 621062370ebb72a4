#pragma once

#include <QDateTime>

namespace sysclock {

// The program's notion of now. Tests fix it to reach month ends and old dates.
QDateTime now();
QDate today();
void setFixedNow(const QDateTime& moment); // an invalid moment returns to the real clock

} // namespace sysclock
