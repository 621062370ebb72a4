#pragma once

#include "db/Connection.h"

#include <type_traits>

namespace db {

// Runs work inside a write transaction of its own: committed when work returns,
// rolled back when it throws. Inside a transaction the caller already holds, work
// simply joins it. Reads made inside hold the write lock, so a look-up followed by an
// insert cannot race another connection doing the same.
template <typename Work> auto atomically(Connection& c, Work work) -> decltype(work()) {
    if (c.inTransaction()) return work();
    c.beginTrans();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            c.commitTrans();
        } else {
            auto result = work();
            c.commitTrans();
            return result;
        }
    } catch (...) {
        c.rollbackTrans();
        throw;
    }
}

} // namespace db
