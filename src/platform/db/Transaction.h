#pragma once

#include "db/Connection.h"

#include <QByteArray>
#include <optional>

namespace db {

// A transaction held for a scope: begun when made, rolled back when the scope ends
// without commit(), also when it ends by an exception. Begun while the connection
// already holds a transaction open (an outer step, another window's save), it joins
// that one and leaves ending it to its owner: commit() and rollback() then do nothing.
// After some failures of a statement (a full disk, an I/O error) the engine rolls the
// whole transaction back by itself: the scope then holds nothing, commit() raises
// that the transaction was undone, also in a scope that joined it, and rollback() has
// nothing to do. Until the scope that began it ends or a new transaction begins, the
// connection refuses writes, so that none is stored on its own.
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
    // to be rolled back by rollback() or at the end of the scope, unless the engine
    // has rolled it back already.
    void commit();
    // Rolls back the transaction begun here at once, before the scope ends.
    void rollback();
    // True while the transaction begun here is neither committed nor rolled back, by
    // this scope or by the engine; false for one that joined an outer transaction.
    bool owned() const;

private:
    Connection& c_;
    // The transaction begun or joined here; none for one begun outside the scopes.
    Connection::ScopeTransactionPtr held_;
    bool owned_ = false;
};

// A savepoint held for a scope, inside the connection's transaction or beginning one
// of its own: release() keeps what was written since it, rollback() or the end of the
// scope without release() undoes that. Every step raises the engine's refusal. When the
// engine cannot go back to the savepoint, the whole transaction is rolled back, so that
// no half of a write is left for a later commit; when the engine has already rolled the
// whole transaction back after a failed statement, there is nothing left to undo, and
// release() raises that the transaction was undone. A savepoint is not begun while the
// transaction its caller believes open is lost: it would hold a transaction of its own.
//
//     db::Savepoint s(c);
//     c.execute(...);
//     s.release();
class Savepoint {
public:
    explicit Savepoint(Connection& c);
    // Undoes an unreleased savepoint. Raising here would hide the error that ended the
    // scope, so a failure to undo is added to the connection's error list after it.
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // Keeps what was written since the savepoint; for one that began the transaction
    // this commits. A failed release throws and leaves the savepoint to be undone.
    void release();
    // Undoes what was written since the savepoint and ends it.
    void rollback();

private:
    int run(const char* statement, const QByteArray& name = {});
    std::optional<ProviderError> undo();

    Connection& c_;
    QByteArray name_;
    Connection::ScopeTransactionPtr held_; // the transaction the savepoint is in
    bool active_ = false;
    bool beganTransaction_ = false;
};

} // namespace db
