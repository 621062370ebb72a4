#pragma once

namespace db {
class Connection;
}

// Result codes of pBomPartChedk, as the product editor reads them.
enum BomCheckResult { BomPartAccepted = 0, BomPartListed = 1, BomPartContainsParent = 2 };

// The database's answer to "may partId become a part of parentId?": 1 when tBOM
// already lists it under parentId, 2 when partId contains parentId directly or
// through other parts (which would close a loop), else 0. Terminates on bills of
// materials that already hold a loop.
int pBomPartChedk(db::Connection& c, int parentId, int partId);
