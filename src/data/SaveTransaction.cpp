#include "data/SaveTransaction.h"

#include "db/Connection.h"

void SaveTransaction::begin() {
    if (connection_->inTransaction()) return;
    connection_->beginTrans();
    owned_ = true;
}

void SaveTransaction::commit() {
    if (!owned_) return;
    connection_->commitTrans();
    owned_ = false;
}

void SaveTransaction::rollback() {
    if (!owned_) return;
    owned_ = false;
    if (connection_->inTransaction()) connection_->rollbackTrans();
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
