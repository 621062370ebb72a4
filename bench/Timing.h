#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

// The middle value of the runs of a measurement.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}
