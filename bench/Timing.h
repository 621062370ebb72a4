#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <vector>

// The middle value of the runs of a measurement.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// Processor time of the calling thread: a wait for a core on a shared machine is not
// what the program costs.
inline double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
