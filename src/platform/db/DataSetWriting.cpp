/*
 * Writes a data set's inserted, edited and deleted rows back to one database table and reads rows
 * back from it. writeRow, writeDelete and refreshRecord all follow the same path: writableTable
 * picks the table, resolveKeys chooses key columns, and whereClause builds a match from the row's
 * original values. Updates and deletes run through executeOnOneRow, which rolls back a change that
 * reached several rows unless the keys prove a single row. An insert is read back by its new rowid
 * in refetchInserted. sqlWithRowId adds the rowid to a plain query of a table without keys, so
 * that otherwise identical rows can be told apart. tableFields caches the fields that map to the
 * table, and setColumns clears that cache.
 */
#include "db/DataSet.h"
#include "db/DataSetValues.h"
#include "db/Transaction.h"

#include <QRegularExpression>
#include <algorithm>

namespace db {

namespace {

// Wraps the name in double quotes and doubles any quote inside it, so a"b becomes "a""b". A name
// with spaces or quotes then stays one identifier.
QString quoteId(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

// --- Writing -------------------------------------------------------------------

QString DataSet::deriveUpdateTable() const {
    // Takes the name after the first FROM that is followed by a plain name, case-insensitively,
    // skipping an opening [ or ". For example, "select * from [Orders] o" gives Orders.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+\\[?\"?([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(sql_);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString DataSet::updateTable() const {
    // An explicitly set updateTable_ takes precedence over the name read from the SQL.
    return updateTable_.isEmpty() ? deriveUpdateTable() : updateTable_;
}

// Throws Error when the data set is read-only, when no table name is found, when the table is
// unknown, or when it is a view. Every writer therefore fails before it builds a statement.
const TableInfo& DataSet::writableTable() {
    if (readOnly_) throw Error(QStringLiteral("数据集是只读的"));
    const QString name = updateTable();
    const TableInfo* info = name.isEmpty() ? nullptr : conn_->tableInfo(name);
    if (!info || info->isView) throw Error(QStringLiteral("无法更新：查询 '%1' 没有可写的表").arg(name));
    return *info;
}

// Returns sql_ with "<alias or quoted table>.rowid, " inserted right after the leading SELECT, so
// "select * from T t" becomes "select t.rowid, * from T t". It returns an empty string instead
// when the data set is read-only, has key fields, has no writable table, or when the table has an
// integer key or any primary-key column.
QString DataSet::sqlWithRowId() {
    if (readOnly_ || !keyFields_.isEmpty()) return {};
    const QString name = updateTable();
    const TableInfo* table = name.isEmpty() ? nullptr : conn_->tableInfo(name);
    if (!table || table->isView || !table->integerKey.isEmpty() ||
        std::any_of(table->columns.begin(), table->columns.end(), [](const ColumnInfo& c) { return c.pk; }))
        return {};
    // Only a plain select names one stored row per result row.
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+(?!distinct\\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression grouped(QStringLiteral("\\b(group\\s+by|union|intersect|except)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A DISTINCT, GROUP BY, UNION, INTERSECT or EXCEPT query can merge stored rows, so it gets no
    // rowid.
    const QRegularExpressionMatch start = head.match(sql_);
    if (!start.hasMatch() || grouped.match(sql_).hasMatch()) return {};
    // The table once in the FROM or JOIN list, with or without an alias.
    const QRegularExpression source(QStringLiteral("\\b(?:from|join)\\s+[\\[\"]?%1[\\]\"]?(?![A-Za-z0-9_])(?:"
                                                   "\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_]*))?")
                                        .arg(QRegularExpression::escape(table->name)),
                                    QRegularExpression::CaseInsensitiveOption);
    // The table must be referenced exactly once after FROM or JOIN. With a self-join, a bare rowid
    // would be ambiguous, so nothing is added.
    auto it = source.globalMatch(sql_);
    if (!it.hasNext()) return {};
    const QRegularExpressionMatch m = it.next();
    if (it.hasNext()) return {};
    static const QStringList keywords = {
        QStringLiteral("where"), QStringLiteral("left"),   QStringLiteral("right"),   QStringLiteral("inner"),
        QStringLiteral("outer"), QStringLiteral("cross"),  QStringLiteral("natural"), QStringLiteral("full"),
        QStringLiteral("join"),  QStringLiteral("on"),     QStringLiteral("using"),   QStringLiteral("order"),
        QStringLiteral("limit"), QStringLiteral("having"), QStringLiteral("window")};
    // The optional alias group can capture the next keyword, as in "from T where x", so a captured
    // keyword is cleared and the quoted table name qualifies rowid instead.
    QString alias = m.captured(1);
    if (keywords.contains(alias, Qt::CaseInsensitive)) alias.clear();
    const QString qualifier = alias.isEmpty() ? quoteId(table->name) : alias;
    return sql_.left(start.capturedEnd()) + qualifier + QLatin1String(".rowid, ") +
           sql_.mid(start.capturedEnd());
}

// Fills keys and returns whether they identify at most one row. Explicit keyFields_ come first but
// return false, since they are not known to be unique. Next comes the table's integer key, then
// the full set of primary-key columns. Each is used only when every column in it is bound to a
// field of this data set from the same table and origin name. In all other cases keys is left as
// passed and the result is false.
bool DataSet::resolveKeys(const TableInfo& table, QStringList& keys) const {
    auto bound = [&](const QString& column) {
        for (const Field* f : columns_)
            if (f->tableName_.compare(table.name, Qt::CaseInsensitive) == 0 &&
                f->originName_.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!keyFields_.isEmpty()) {
        keys = keyFields_;
        return false;
    }
    if (!table.integerKey.isEmpty() && bound(table.integerKey)) {
        keys = {table.integerKey};
        return true;
    }
    QStringList pk;
    for (const auto& c : table.columns)
        if (c.pk) pk << c.name;
    if (!pk.isEmpty() && std::all_of(pk.begin(), pk.end(), bound)) {
        keys = pk;
        return true;
    }
    return false;
}

// Joins one term per matching column with AND, numbering parameters k0, k1 and so on into params.
// For an UPDATE, params already holds the v-named values, so the two sets of names never collide.
// For example, keys {id} with an original id of 7 gives "id" = :k0 with k0=7. unique is set only
// when a rowid term is added. Throws when no term remains.
QString DataSet::whereClause(const TableInfo& table, const Row& row, const QStringList& keys, Params& params,
                             bool& unique) const {
    // Matching uses the values as they were read rather than the edited ones, because the database
    // still holds the old values.
    const detail::Cells& vals = row.original ? *row.original : row.values;
    QStringList terms;
    int n = 0;
    // The row id tells equal rows apart; the values still guard against a row id
    // that another row took meanwhile (after a delete, or a compaction).
    if (keys.isEmpty() && rowIdColumn_ >= 0 && rowIdColumn_ < vals.size() && !vals[rowIdColumn_].isNull()) {
        const QString p = QStringLiteral("k%1").arg(n++);
        terms << QStringLiteral("rowid = :") + p;
        params.insert(p, vals[rowIdColumn_].asInteger());
        unique = true;
    }
    for (const Field* f : columns_) {
        // A withheld value is not known: it cannot tell the row.
        if (f->tableName_.compare(table.name, Qt::CaseInsensitive) != 0 || f->originName_.isEmpty() ||
            f->isWithheld())
            continue;
        // Without keys, every Blob and Memo column is left out and every other column is compared.
        // With keys, a field counts when either its origin name or its field name is listed.
        const bool isKey = keys.isEmpty() ? f->kind() != FieldKind::Blob && f->kind() != FieldKind::Memo
                                          : keys.contains(f->originName_, Qt::CaseInsensitive) ||
                                                keys.contains(f->fieldName(), Qt::CaseInsensitive);
        if (!isKey) continue;
        const QVariant v = detail::cellValue(vals[f->index()], atoms_);
        // A null value becomes IS NULL, because = never matches NULL in SQL.
        if (!v.isValid() || v.isNull()) {
            terms << quoteId(f->originName_) + QLatin1String(" IS NULL");
        } else {
            const QString p = QStringLiteral("k%1").arg(n++);
            terms << quoteId(f->originName_) + QLatin1String(" = :") + p;
            params.insert(p, v);
        }
    }
    if (terms.isEmpty())
        throw Error(QStringLiteral("无法更新：表 '%1' 的记录没有可识别的键").arg(table.name));
    return terms.join(QLatin1String(" AND "));
}

// When unique is true the statement runs directly. Otherwise it runs inside a savepoint that is
// rolled back when more than one row changed. For example, two identical key-less rows both match,
// n is 2, and neither row is changed. A result of zero is returned for the caller to report.
int DataSet::executeOnOneRow(const TableInfo& table, const QString& sql, const Params& params, bool unique) {
    if (unique) return conn_->execute(sql, params);
    // The change is undone unless it reached one row. A failed statement's reason stays
    // in the connection's error list for the window that reports it.
    Savepoint oneRow(*conn_);
    const int n = conn_->execute(sql, params);
    if (n > 1) {
        oneRow.rollback();
        throw Error(
            QStringLiteral("表 '%1' 中有 %2 条完全相同的记录，无法只修改或删除其中一条，什么也没有改动。")
                .arg(table.name)
                .arg(n));
    }
    oneRow.release();
    return n;
}

// For an inserted row, only non-null values are written, and the result is the row as read back
// after the INSERT. For an edited row, only values that differ from the original under sameValue
// are written; a row without an original writes all its values. An edited row with nothing changed
// returns nullopt without touching the database. An UPDATE that matches no row throws.
std::optional<detail::Cells> DataSet::writeRow(const Row& row) {
    const TableInfo& table = writableTable();
    QStringList keys;
    bool unique = resolveKeys(table, keys);
    Params params;
    QStringList cols, values;
    int n = 0;
    // cols and values stay parallel: values[i] is the placeholder for cols[i].
    for (const auto& [f, column] : tableFields(table).fields) {
        const QVariant v = detail::cellValue(row.values[f->index()], atoms_);
        if (row.status == RowStatus::Inserted) {
            if (!v.isValid() || v.isNull()) continue;
        } else if (row.original && sameValue(v, detail::cellValue((*row.original)[f->index()], atoms_))) {
            continue;
        }
        const QString p = QStringLiteral("v%1").arg(n++);
        cols << column;
        values << QLatin1Char(':') + p;
        params.insert(p, v);
    }
    // When every value is null, INSERT ... DEFAULT VALUES still creates the row.
    if (row.status == RowStatus::Inserted) {
        const QString sql =
            cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteId(table.name))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteId(table.name), cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
        conn_->execute(sql, params);
        return refetchInserted(table, row, conn_->lastInsertRowId());
    }
    if (cols.isEmpty()) return std::nullopt;
    QStringList sets;
    for (int i = 0; i < cols.size(); ++i)
        sets << cols[i] + QLatin1String(" = ") + values[i];
    // whereClause runs after the SET values have been added, so one params map carries both the
    // v-named and the k-named parameters.
    const QString where = whereClause(table, row, keys, params, unique);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoteId(table.name), sets.join(QLatin1Char(',')), where);
    if (executeOnOneRow(table, sql, params, unique) == 0)
        throw Error(QStringLiteral("找不到要更新的记录，它可能已被其他用户修改或删除"));
    return std::nullopt;
}

// The tableFields_ cache holds Field pointers taken from the old column list, so it is reset here.
void DataSet::setColumns(std::vector<Field*> columns) {
    columns_ = std::move(columns);
    tableFields_.reset();
}

// Rebuilt only for a different table name (compared case-insensitively) or after setColumns. It
// keeps the fields from that table whose origin name is an existing column, each paired with its
// quoted column name.
const DataSet::TableFields& DataSet::tableFields(const TableInfo& table) const {
    if (tableFields_ && tableFields_->table.compare(table.name, Qt::CaseInsensitive) == 0)
        return *tableFields_;
    TableFields t{table.name, {}};
    for (const Field* f : columns_)
        if (f->tableName_.compare(table.name, Qt::CaseInsensitive) == 0 && !f->originName_.isEmpty() &&
            table.column(f->originName_))
            t.fields.emplace_back(f, quoteId(f->originName_));
    return tableFields_.emplace(std::move(t));
}

// Appends each field's index to fieldIndexes in the same order as the returned names, so column k
// of a select belongs to field fieldIndexes[k]. Withheld fields are skipped.
QStringList DataSet::storedColumns(const TableInfo& table, std::vector<int>& fieldIndexes) const {
    QStringList cols;
    for (const auto& [f, column] : tableFields(table).fields)
        if (!f->isWithheld()) {
            cols << column;
            fieldIndexes.push_back(f->index());
        }
    return cols;
}

// Starts from the values as entered and sets the rowid column to the new rowid. It then overwrites
// each non-withheld table column with what the database stored, so values the database filled in
// become visible. If the row is not found, the entered values stay.
detail::Cells DataSet::refetchInserted(const TableInfo& table, const Row& row, qint64 rowId) {
    detail::Cells result = row.values;
    std::vector<int> idx;
    const QStringList cols = storedColumns(table, idx);
    if (cols.isEmpty()) return result;
    if (rowIdColumn_ >= 0 && rowIdColumn_ < result.size())
        result[rowIdColumn_] = detail::Cell::integer(rowId);
    const ResultSet r = conn_->select(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :rid")
                                          .arg(cols.join(QLatin1Char(',')), quoteId(table.name)),
                                      {{QStringLiteral("rid"), rowId}});
    if (!r.rows.empty())
        for (size_t k = 0; k < idx.size(); ++k)
            result[idx[k]] = detail::toCell(r.rows.front().at(int(k)), atoms_);
    return result;
}

void DataSet::refreshRecord() {
    // Does nothing while the data set is inactive, while it is editing, when there is no current
    // row, or when it is held in memory.
    if (!isActive() || isEditing() || cur_ < 0 || inMemory_) return;
    const TableInfo& table = writableTable();
    QStringList keys;
    bool unique = resolveKeys(table, keys);
    Params params;
    const QString where = whereClause(table, takeRow(size_t(currentIndex())), keys, params, unique);
    std::vector<int> idx;
    const QStringList cols = storedColumns(table, idx);
    if (cols.isEmpty()) return;
    const ResultSet r = conn_->select(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                          .arg(cols.join(QLatin1Char(',')), quoteId(table.name), where),
                                      params);
    // A row that no longer matches is dropped from the data set, and listeners are told the
    // current row moved.
    if (r.rows.empty()) {
        dropCurrentRow(); // deleted meanwhile
        notifyCurrent();
        return;
    }
    // Only what was stored differently is told: a row read back as it is held changes
    // nothing on the screen.
    const size_t index = size_t(currentIndex());
    QList<int> changed;
    // Only cells whose stored value differs are replaced and reported. The first returned row is
    // used even when several match.
    for (size_t k = 0; k < idx.size(); ++k) {
        const QVariant stored = r.rows.front().at(int(k));
        if (sameValue(cellValue(index, idx[k]), stored)) continue;
        table_.set(index, idx[k], detail::toCell(stored, atoms_));
        changed << idx[k];
    }
    if (changed.isEmpty() || disabled_) return;
    Q_EMIT rowChanged(cur_, changed);
    Q_EMIT fieldChanged(nullptr);
}

// Deletes through executeOnOneRow, so identical key-less rows are not deleted together. Throws
// when no row matched.
void DataSet::writeDelete(const Row& row) {
    const TableInfo& table = writableTable();
    QStringList keys;
    bool unique = resolveKeys(table, keys);
    Params params;
    const QString where = whereClause(table, row, keys, params, unique);
    if (executeOnOneRow(table, QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteId(table.name), where),
                        params, unique) == 0)
        throw Error(QStringLiteral("找不到要删除的记录，它可能已被其他用户修改或删除"));
}

} // namespace db
