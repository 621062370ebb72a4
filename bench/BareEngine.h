#pragma once

#include "db/Connection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cstdio>
#include <sqlite3.h>

// Steps a statement through the bare SQLite C API, the yardstick of our layer:
// prepare, bind the named parameters as text, step, read every column. Returns
// the milliseconds it took and the number of rows in rows.
inline double stepBare(sqlite3* h, const QString& statement, const db::Params& params, qint64& rows) {
    QElapsedTimer t;
    t.start();
    const QByteArray sql = statement.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw db::Error(QString::fromUtf8(sqlite3_errmsg(h)));
    for (auto it = params.begin(); it != params.end(); ++it) {
        const int at = sqlite3_bind_parameter_index(stmt, (QLatin1Char(':') + it.key()).toUtf8().constData());
        const QByteArray text = it.value().toString().toUtf8();
        if (at > 0) sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    const int n = sqlite3_column_count(stmt);
    double check = 0;
    rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                check += double(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                check += sqlite3_column_double(stmt, i);
                break;
            case SQLITE_TEXT:
                check += sqlite3_column_bytes(stmt, i) + (sqlite3_column_text(stmt, i) ? 0 : 1);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    const double ms = t.nsecsElapsed() / 1e6;
    if (check < 0) std::puts(""); // keeps the reads
    return ms;
}
