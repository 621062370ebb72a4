#include "data/BomCheck.h"

#include "db/Connection.h"

#include <QSet>

namespace {

const char* const kPartsOf =
    "SELECT DISTINCT fPartID FROM tBOM WHERE fParentID = :parent AND fPartID IS NOT NULL";

QList<qint64> partsOf(db::Connection& c, qint64 product, const HeldBills& held) {
    if (const auto it = held.constFind(product); it != held.constEnd()) return *it;
    QList<qint64> parts;
    for (const QVariantList& row : c.select(kPartsOf, {{"parent", product}}).rows)
        parts << row.value(0).toLongLong();
    return parts;
}

} // namespace

int pBomPartChedk(db::Connection& c, int parentId, int partId, const HeldBills& held) {
    if (partsOf(c, parentId, held).contains(partId)) return BomPartListed;

    // Walk down from the part; each product is expanded once, so a loop already in
    // the data ends the walk instead of running forever.
    QSet<qint64> seen{partId};
    QList<qint64> pending{partId};
    while (!pending.isEmpty()) {
        const qint64 node = pending.takeLast();
        for (const qint64 child : partsOf(c, node, held)) {
            if (child == parentId) return BomPartContainsParent;
            if (!seen.contains(child)) {
                seen.insert(child);
                pending << child;
            }
        }
    }
    return BomPartAccepted;
}
