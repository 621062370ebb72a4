/*
 * Draws the next internal id and the next bill number from the numbering counters on the client
 * connection's adocnClient, and reads the delivery-note prefix from the company row. When a draw
 * throws, the operator sees an error box with the reason, and the failure then unwinds as
 * db::Abort.
 */
#include "documents/DocumentNumbers.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "documents/Numbering.h"
#include "ui/Dialogs.h"

namespace documents {

namespace {

// A db::Error supplies its own message; any other exception gives its what() text, read as UTF-8.
QString reason(const std::exception& e) {
    if (const auto* dbe = dynamic_cast<const db::Error*>(&e)) return dbe->message();
    return QString::fromUtf8(e.what());
}

} // namespace

int NextInternalId(int billType, QWidget* parent) {
    try {
        return numbering::nextInternalId(*dmClient->adocnClient, billType);
    } catch (const std::exception& e) {
        dialogs::errorWithDetail(QStringLiteral("新增单据失败！"), reason(e), parent);
        throw db::Abort();
    }
}

// Today's date comes from sysclock, so the number follows the program's clock.
QString MakeBillNumber(int billType, const std::optional<QString>& prefix, QWidget* parent) {
    try {
        return numbering::makeBillNumber(*dmClient->adocnClient, billType, prefix, sysclock::today());
    } catch (const std::exception& e) {
        dialogs::errorWithDetail(QStringLiteral("取单据号失败！"), reason(e), parent);
        throw db::Abort();
    }
}

// An empty company table gives an empty prefix instead of an error. The company query is left open
// after the read.
QString NoteNumberPrefix() {
    db::DataSet* company = dmClient->QCompanyInfo;
    if (!company->isActive()) company->open();
    company->first();
    return company->isEmpty() ? QString() : company->fieldByName(QStringLiteral("fXstag"))->asString();
}

} // namespace documents
