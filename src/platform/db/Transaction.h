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
//
// A window whose save spans a data set's events holds one as a member, made empty:
// begin() in the before-post event, commit() after the post, rollback() on failure;
// the window's end rolls back a save it interrupted.
class Transaction {
public:
    enum class Kind {
        // Takes the write lock at once: reads made inside hold it, so a look-up
        // followed by an insert cannot race another connection doing the same.
        Write,
        // A snapshot of the file that other writers wait for until it ends.
        Read,
    };

    Transaction() = default; // holds none until begin()
    explicit Transaction(Connection& c, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Begins one on the connection, unless this holds one begun here already or the
    // connection holds another open (which it joins).
    void begin(Connection& c, Kind kind = Kind::Write);
    // Commits the transaction begun here. A failed commit throws and leaves it open,
    // to be rolled back by rollback() or at the end of the scope.
    void commit();
    // Rolls back the transaction begun here at once, before the scope ends.
    void rollback();
    // True while the transaction begun here is neither committed nor rolled back;
    // false for one that joined an outer transaction.
    bool owned() const { return owned_; }

private:
    Connection* c_ = nullptr;
    bool owned_ = false;
};

} // namespace db
