#pragma once

#include <QString>

namespace db {
class Connection;
}

// Creates dir/Delivery.pmc from the schema (with the demo data when demo is set,
// keyed when password is not empty) and returns its path. The first call of each kind
// builds a template file in this process; later calls copy it. Throws db::Error.
QString createTestDb(const QString& dir, bool demo = false, const QString& password = QString());

// Runs tests/fixtures/<name>.sql on the connection, one statement after the other.
// Throws db::Error naming the fixture and the failing statement.
void loadFixture(db::Connection& c, const QString& name);
