#include "db/Transaction.h"

#include <atomic>
#include <sqlite3.h>

namespace db {

Transaction::Transaction(Connection& c, Kind kind) : c_(c) {
    if (c.inTransaction()) {
        held_ = c.scopeTransaction_;
        return;
    }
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
    held_ = c.beganScope();
    owned_ = true;
}

Transaction::~Transaction() {
    rollback();
}

bool Transaction::owned() const {
    return owned_ && !c_.isLost(*held_);
}

void Transaction::commit() {
    if (held_ && c_.isLost(*held_)) {
        // Nothing of it is left to commit or to roll back.
        if (owned_) c_.endedScope(held_);
        owned_ = false;
        c_.failLost(*held_);
    }
    if (!owned_) return;
    c_.commitTrans();
    owned_ = false;
    c_.endedScope(held_);
}

void Transaction::rollback() {
    if (!owned_) return;
    owned_ = false;
    // Once the engine has ended the transaction begun here, another may be open.
    if (!c_.isLost(*held_)) c_.rollbackTrans();
    c_.endedScope(held_);
}

namespace {

// Each savepoint has a name of its own, so that a release or rollback reaches its own
// savepoint also when one opened after it was left behind.
std::atomic<quint64> savepointsMade{0};

} // namespace

Savepoint::Savepoint(Connection& c) : c_(c), name_("scope_" + QByteArray::number(++savepointsMade)) {
    beganTransaction_ = !c.inTransaction();
    c_.errors_.clear();
    if (c_.outsideLostTransaction()) c_.failLost(*c_.scopeTransaction_);
    if (const int rc = run("SAVEPOINT ", name_); rc != SQLITE_OK) c_.fail(rc);
    held_ = beganTransaction_ ? c_.beganScope() : c_.scopeTransaction_;
    active_ = true;
}

Savepoint::~Savepoint() {
    if (!active_) return;
    if (std::optional<ProviderError> failure = undo()) c_.errors_.append(*failure);
}

void Savepoint::release() {
    if (!active_) return;
    c_.errors_.clear();
    if (held_ && c_.isLost(*held_)) {
        undo();
        c_.failLost(*held_);
    }
    if (const int rc = run("RELEASE ", name_); rc != SQLITE_OK) c_.fail(rc);
    active_ = false;
    if (beganTransaction_) c_.endedScope(held_);
}

void Savepoint::rollback() {
    if (!active_) return;
    // Unlike a new statement, a successful rollback keeps the error list: it holds the
    // reason of the failure that is being undone.
    if (std::optional<ProviderError> failure = undo()) {
        c_.errors_ = {*failure};
        throw Error(failure->description, failure->nativeCode);
    }
}

// Straight through the engine: execute() would clear the error list, which holds the
// reason of a failure that is being undone.
int Savepoint::run(const char* statement, const QByteArray& name) {
    const QByteArray sql = statement + name;
    return sqlite3_exec(c_.handle(), sql.constData(), nullptr, nullptr, nullptr);
}

std::optional<ProviderError> Savepoint::undo() {
    active_ = false;
    // A failed statement may have made the engine roll the whole transaction back, and
    // the savepoint with it: nothing written since it is left, and a transaction open
    // now is another's.
    if (!c_.inTransaction() || (held_ && c_.isLost(*held_))) {
        if (beganTransaction_) c_.endedScope(held_);
        return std::nullopt;
    }
    if (beganTransaction_) {
        c_.endedScope(held_);
        // Going back and releasing would end this transaction too; a rollback waits for
        // no lock.
        if (const int rc = run("ROLLBACK"); rc != SQLITE_OK) return c_.engineFailure(rc);
        return std::nullopt;
    }
    if (const int rc = run("ROLLBACK TO ", name_); rc != SQLITE_OK) {
        const ProviderError failure = c_.engineFailure(rc);
        // Part of the write may be in the transaction: none of it may be committed now,
        // and its owner learns why it holds nothing.
        run("ROLLBACK");
        c_.noticeLoss(failure);
        return failure;
    }
    if (const int rc = run("RELEASE ", name_); rc != SQLITE_OK) return c_.engineFailure(rc);
    return std::nullopt;
}

} // namespace db
