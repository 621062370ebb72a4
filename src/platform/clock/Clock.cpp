/*
 * Answers the current time from a fixed moment while one is valid, otherwise from the system
 * clock.
 */
#include "clock/Clock.h"

namespace sysclock {

namespace {
QDateTime fixedNow;
}

QDateTime now() {
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

QDate today() {
    return now().date();
}

void setFixedNow(const QDateTime& moment) {
    fixedNow = moment;
}

} // namespace sysclock
