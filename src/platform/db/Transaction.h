#pragma once

#include "db/Connection.h"

namespace db {

// A transaction held for a scope: begun when made, rolled back when the scope ends
// without commit(), also when it ends by an exception. Begun while the connection
// already holds a transaction open (an outer step, another window's save), it joins
// that one and leaves ending it to its owner: commit() and rollback() then do nothing.
//
//     db::Transaction t(c);
//     c.execute(...);
//     t.commit();
class Transaction {
public:
    enum class Kind {
        // Takes the write lock at once: reads made inside hold it, so a look-up
        // followed by an insert cannot race another connection doing the same.
        Write,
        // A snapshot of the file that other writers wait for until it ends.
        Read,
    };

    explicit Transaction(Connection& c, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits the transaction begun here. A failed commit throws and leaves it open,
    // to be rolled back by rollback() or at the end of the scope.
    void commit();
    // Rolls back the transaction begun here at once, before the scope ends.
    void rollback();
    // True while the transaction begun here is neither committed nor rolled back;
    // false for one that joined an outer transaction.
    bool owned() const { return owned_; }

private:
    Connection& c_;
    bool owned_ = false;
};

} // namespace db
