#pragma once

#include <QString>

namespace db {
class Connection;
}

// Creates dir/Delivery.pmc from the schema (demo data if demo, keyed if password is set); returns its path.
// The first call of each kind builds a template file in this process, later calls copy it. Throws db::Error.
QString createTestDb(const QString& dir, bool demo = false, const QString& password = QString());

// Runs tests/fixtures/<name>.sql on the connection, one statement after the other.
// Throws db::Error naming the fixture and the statement that failed.
void loadFixture(db::Connection& c, const QString& name);
