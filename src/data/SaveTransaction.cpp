#include "data/SaveTransaction.h"

#include "db/Connection.h"

void SaveTransaction::begin() {
    // One that joined another's transaction has nothing to end, and one the engine
    // rolled back after a failed statement holds nothing: the next save begins its own.
    if (!owned()) held_.emplace(*connection_);
}

void SaveTransaction::commit() {
    if (!held_) return;
    // Raises for a transaction the engine rolled back, also one joined: what this save
    // wrote in it is gone.
    held_->commit();
    held_.reset();
}

void SaveTransaction::rollback() {
    held_.reset();
}

QString messageOf(const std::exception& e) {
    if (const auto* dbe = dynamic_cast<const db::Error*>(&e)) return dbe->message();
    return QString::fromUtf8(e.what());
}

QString dbErrorText(const db::Connection* connection, const std::exception& e) {
    const QList<db::ProviderError>& errors = connection->errors();
    if (errors.isEmpty()) return messageOf(e);
    return QStringLiteral("\n\r") + errors.first().description + QStringLiteral(" (错误码:") +
           QString::number(errors.first().nativeCode) + QLatin1Char(')');
}
