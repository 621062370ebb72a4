#include "db/Backup.h"

#include "db/EngineText.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <sqlite3.h>

namespace db {

namespace {

// Pages copied per step; between steps the progress is reported.
constexpr int kPagesPerStep = 64;

QString engineText(sqlite3* handle, int rc) {
    const int code = handle ? sqlite3_extended_errcode(handle) : rc;
    return engineFailureText(
        code, handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc)),
        handle);
}

// A raw engine connection to the copy, closed on every way out.
struct Target {
    sqlite3* handle = nullptr;
    ~Target() {
        if (handle) sqlite3_close_v2(handle);
    }
};

// Copies every page of the database `from` into `to`, a step at a time, telling
// progress the pages done and the total after each step that copied. Returns the
// last step's result: SQLITE_DONE when the copy is whole. Throws Error when the
// copy cannot begin.
int copyPages(sqlite3* to, sqlite3* from, const std::function<void(int, int)>& progress) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        const int code = sqlite3_extended_errcode(to);
        throw Error(engineText(to, code), code);
    }
    int rc;
    do {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
    } while (rc == SQLITE_OK);
    sqlite3_backup_finish(backup);
    return rc;
}

} // namespace

void backupDatabase(Connection& source, const QString& target,
                    const std::function<void(int, int)>& progress) {
    if (!source.isOpen()) throw Error(QStringLiteral("连接未打开"));
    const QFileInfo info(target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw Error(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(target), temp.errorString()));
    temp.close();

    Target copy;
    int rc = sqlite3_open_v2(QFile::encodeName(temp.fileName()).constData(), &copy.handle,
                             SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) throw Error(engineText(copy.handle, rc), rc);
    if (!source.password().isEmpty()) {
        const QByteArray key = source.password().toUtf8();
        rc = sqlite3_key(copy.handle, key.constData(), int(key.size()));
        if (rc != SQLITE_OK) throw Error(engineText(copy.handle, rc), rc);
    }

    // A read transaction held over all steps keeps other writers from changing the
    // file between two steps (which would make the copy start over, endlessly
    // under steady writing); they wait for it like for any reader.
    Transaction snapshot(source, Transaction::Kind::Read);
    rc = copyPages(copy.handle, source.handle(), progress);
    snapshot.rollback(); // ends the read
    if (rc != SQLITE_DONE) throw Error(engineText(copy.handle, rc), sqlite3_extended_errcode(copy.handle));
    rc = sqlite3_close_v2(copy.handle);
    copy.handle = nullptr;
    if (rc != SQLITE_OK) throw Error(engineText(nullptr, rc), rc);

    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) !=
        0)
        throw Error(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(target)));
    temp.setAutoRemove(false);
}

void restoreDatabase(Connection& target, const QString& source,
                     const std::function<void(int, int)>& progress) {
    if (!target.isOpen()) throw Error(QStringLiteral("连接未打开"));
    if (target.inTransaction()) throw Error(QStringLiteral("事务已经开始"));
    Connection from;
    from.open(source, target.password());
    // The target stays locked from the first step until the backup finishes, so no
    // other connection ever reads a half-copied file; an unfinished backup rolls
    // the target back.
    const int rc = copyPages(target.handle(), from.handle(), progress);
    target.forgetSchema();
    if (rc != SQLITE_DONE) {
        const int code =
            rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? rc : sqlite3_extended_errcode(target.handle());
        throw Error(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? QString::fromUtf8(sqlite3_errstr(rc))
                                                             : engineText(target.handle(), rc),
                    code);
    }
}

void checkDatabaseFile(const QString& fileName, const QString& password) {
    if (!QFileInfo(fileName).isFile())
        throw Error(QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(fileName)));
    // The engine's own words mean nothing to the person who chose the file.
    QString problems;
    try {
        Connection probe;
        probe.open(fileName, password);
        problems = integrityProblems(probe);
    } catch (const Error& e) {
        switch (e.nativeCode() & 0xff) {
        case SQLITE_NOTADB:
            throw Error(QStringLiteral("该文件不是数据库文件，或其密码与当前数据库的不同。"), e.nativeCode());
        case SQLITE_CORRUPT:
            throw Error(QStringLiteral("该数据库文件已损坏。"), e.nativeCode());
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_IOERR:
            throw Error(QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(fileName)),
                        e.nativeCode());
        default:
            throw;
        }
    }
    if (!problems.isEmpty()) throw Error(QStringLiteral("该数据库文件已损坏：\n") + problems, SQLITE_CORRUPT);
}

QString integrityProblems(Connection& connection) {
    const ResultSet r = connection.select(QStringLiteral("PRAGMA integrity_check"));
    QStringList findings;
    for (const QVariantList& row : r.rows)
        findings << row.value(0).toString();
    if (findings == QStringList{QStringLiteral("ok")}) return {};
    return findings.isEmpty() ? QStringLiteral("integrity check gave no answer")
                              : findings.join(QLatin1Char('\n'));
}

void compactDatabase(Connection& connection) {
    connection.execute(QStringLiteral("VACUUM"));
}

bool isBusyError(const Error& e) {
    const int primary = e.nativeCode() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace db
