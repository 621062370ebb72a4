#include "data/BomCheck.h"

#include "db/Connection.h"

#include <QSet>

namespace {

const char* const kPartListed = "SELECT 1 FROM tBOM WHERE fParentID = :parent AND fPartID = :part LIMIT 1";
const char* const kPartsOf =
    "SELECT DISTINCT fPartID FROM tBOM WHERE fParentID = :parent AND fPartID IS NOT NULL";

} // namespace

int pBomPartChedk(db::Connection& c, int parentId, int partId) {
    if (!c.scalar(kPartListed, {{"parent", parentId}, {"part", partId}}).isNull()) return BomPartListed;

    // Walk down from the part; each product is expanded once, so a loop already in
    // the data ends the walk instead of running forever.
    QSet<qint64> seen{partId};
    QList<qint64> pending{partId};
    while (!pending.isEmpty()) {
        const qint64 node = pending.takeLast();
        const db::ResultSet parts = c.select(kPartsOf, {{"parent", node}});
        for (const QVariantList& row : parts.rows) {
            const qint64 child = row.value(0).toLongLong();
            if (child == parentId) return BomPartContainsParent;
            if (!seen.contains(child)) {
                seen.insert(child);
                pending << child;
            }
        }
    }
    return BomPartAccepted;
}
