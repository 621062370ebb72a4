/*
 * Builds test database files by copying a template made once per process, and runs SQL fixture
 * files one statement at a time. templateFile keeps one schema-built file per key (demo flag plus
 * the clock's day for demo data, and the password) in a temporary folder held in static storage.
 * createTestDb copies that file to dir/Delivery.pmc. loadFixture lets SQLite's parser find where
 * each statement ends, then runs the statement through the Connection, so a failure can name the
 * fixture and the statement.
 */
#include "TestDb.h"

#include "clock/Clock.h"
#include "db/Connection.h"
#include "mkdb/Schema.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

namespace {

// One template per kind (demo data ends on the clock's day, so that day is part
// of the kind); they live in a folder that disappears with the process.
QString templateFile(bool demo, const QString& password) {
    static std::unique_ptr<QTemporaryDir> folder;
    static QHash<QString, QString> files;
    const QString key =
        demo ? QStringLiteral("demo|%1|%2").arg(sysclock::today().toString(Qt::ISODate), password)
             : QStringLiteral("plain|%1").arg(password);
    if (auto it = files.constFind(key); it != files.constEnd()) return *it;
    if (!folder) folder = std::make_unique<QTemporaryDir>();
    // Files are numbered by how many templates already exist (template0.pmc, then template1.pmc),
    // so each key gets its own file.
    const QString path = folder->filePath(QStringLiteral("template%1.pmc").arg(files.size()));
    schema::createDatabase(path, password, demo);
    files.insert(key, path);
    return path;
}

} // namespace

QString createTestDb(const QString& dir, bool demo, const QString& password) {
    const QString path = QDir(dir).filePath(QStringLiteral("Delivery.pmc"));
    // QFile::copy does not overwrite an existing file, so a database left by an earlier test would
    // make the copy fail.
    QFile::remove(path);
    if (!QFile::copy(templateFile(demo, password), path))
        throw db::Error(QStringLiteral("无法复制测试数据库到 %1").arg(path));
    // Whatever permissions the copy came with, the owner can now read and write it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void loadFixture(db::Connection& c, const QString& name) {
    QFile file(QStringLiteral(TEST_FIXTURES_DIR "/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("找不到测试数据 %1").arg(file.fileName()));
    const QByteArray sql = file.readAll();
    const char* pos = sql.constData();
    const char* const end = pos + sql.size();
    while (pos < end) {
        // The engine finds where the statement ends (strings and comments included).
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // Only the first statement from pos is compiled; tail is set just past its end, which is
        // where the next round starts.
        if (sqlite3_prepare_v2(c.handle(), pos, int(end - pos), &stmt, &tail) != SQLITE_OK)
            throw db::Error(
                QStringLiteral("%1.sql: %2").arg(name, QString::fromUtf8(sqlite3_errmsg(c.handle()))));
        const QString statement = QString::fromUtf8(pos, int(tail - pos)).trimmed();
        sqlite3_finalize(stmt);
        // stmt stays null when only whitespace or comments are left. The tail == pos check stops
        // the loop whenever the parser makes no progress.
        if (!stmt || tail == pos) break; // only blanks and comments remain
        pos = tail;
        try {
            // Running the statement through the connection turns a failure into db::Error. It is
            // then thrown again with the fixture name and the statement text, and it keeps the
            // original native code.
            c.execute(statement);
        } catch (const db::Error& e) {
            throw db::Error(QStringLiteral("%1.sql: %2\n%3").arg(name, e.message(), statement),
                            e.nativeCode());
        }
    }
}
