#pragma once

#include <QHash>
#include <QList>

namespace db {
class Connection;
}

// Result codes of pBomPartChedk, as the product editor reads them.
enum BomCheckResult { BomPartAccepted = 0, BomPartListed = 1, BomPartContainsParent = 2 };

// Bills of materials held in a window and not written yet: a product's fID with the
// fIDs of all its parts as they will stand once written. They take the place of the
// stored rows of those products.
using HeldBills = QHash<qint64, QList<qint64>>;

// The database's answer to "may partId become a part of parentId?": 1 when parentId
// already lists it, 2 when partId contains parentId directly or through other parts
// (which would close a loop), else 0. Terminates on bills of materials that already
// hold a loop.
int pBomPartChedk(db::Connection& c, int parentId, int partId, const HeldBills& held = {});
