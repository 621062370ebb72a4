#include "db/Transaction.h"

namespace db {

Transaction::Transaction(Connection& c, Kind kind) : c_(c) {
    if (c.inTransaction()) return;
    if (kind == Kind::Write) {
        c.beginTrans();
    } else {
        // A deferred transaction takes its snapshot at its first read: read once now.
        c.execute(QStringLiteral("BEGIN"));
        try {
            c.select(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (...) {
            c.rollbackTrans();
            throw;
        }
    }
    owned_ = true;
}

Transaction::~Transaction() {
    rollback();
}

void Transaction::commit() {
    if (!owned_) return;
    c_.commitTrans();
    owned_ = false;
}

void Transaction::rollback() {
    if (!owned_) return;
    owned_ = false;
    c_.rollbackTrans();
}

} // namespace db
