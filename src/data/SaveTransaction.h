#pragma once

#include "db/Transaction.h"

#include <QString>
#include <exception>
#include <optional>

// The transaction of one save or delete on a shared connection, held by a window
// across the data set's events: begun before the post, committed after it, rolled
// back on failure, and at the latest when the window goes. When another window
// already holds a transaction open there, the write joins it and this object neither
// commits nor rolls back: only the window that began a transaction ends it. When the
// engine has rolled the transaction back by itself after a failed statement, the save
// holds nothing: its commit raises, and the next begin() begins a new transaction.
class SaveTransaction {
public:
    explicit SaveTransaction(db::Connection* connection) : connection_(connection) {}

    void begin();    // begins one unless this or another holds one open already
    void commit();   // commits the one begun here; a failed commit leaves it to rollback()
    void rollback(); // rolls back the one begun here
    bool owned() const { return held_ && held_->owned(); }

private:
    db::Connection* connection_;
    std::optional<db::Transaction> held_;
};

// The text that follows "存盘失败!" or "删除失败!": "\n\r" + the connection's first
// provider error + " (错误码:" + its native code + ")", or the exception's own text
// when the connection holds no error.
QString dbErrorText(const db::Connection* connection, const std::exception& e);

// An exception's message as the error boxes show it.
QString messageOf(const std::exception& e);
