/*
 * Opens a data set, either by running its SQL through SQLite or, for an in-memory set, from the
 * declared columns with no rows. In the SQL case parameters are bound by name, result columns are
 * matched to fields, and every row is loaded into a column store that holds each distinct text of
 * a column once. When sqlWithRowId gives a query, its first result column is the row id, kept in
 * an extra column after the fields. The row helpers at the end keep states_, the cached status of
 * each row, aligned with table rows as rows are added and erased.
 */
#include "db/DataSet.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace db {

namespace {

// Derives the kind from the declared type by substring checks, where the first match wins. For
// example, DATETIME is DateTime, BIGINT is Integer, VARCHAR(40) is String of size 40, TEXT without
// a size is Memo, DECIMAL(10,2) is Decimal with 10 digits and scale 2, NUMERIC(8) has scale 0 and
// MONEY has scale 4. An empty type, as for an expression column, is Unknown.
FieldKind kindOf(const QString& declType, int& scale, int& size, int& digits) {
    const QString t = declType.trimmed().toUpper();
    scale = -1;
    size = 0;
    digits = 0;
    // Captures the first number in parentheses and an optional second one.
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = args.match(t);
    if (t.isEmpty()) return FieldKind::Unknown;
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("YESNO"))) return FieldKind::Boolean;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) return FieldKind::DateTime;
    if (t.startsWith(QLatin1String("DECIMAL")) || t.startsWith(QLatin1String("NUMERIC"))) {
        scale = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
        digits = m.hasMatch() ? m.captured(1).toInt() : 0;
        return FieldKind::Decimal;
    }
    if (t.startsWith(QLatin1String("CURRENCY")) || t.startsWith(QLatin1String("MONEY"))) {
        scale = 4;
        return FieldKind::Decimal;
    }
    if (t.contains(QLatin1String("INT"))) return FieldKind::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("DOUB")) ||
        t.contains(QLatin1String("FLOA")))
        return FieldKind::Float;
    if (t.contains(QLatin1String("BLOB"))) return FieldKind::Blob;
    if (t.contains(QLatin1String("MEMO"))) return FieldKind::Memo;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("CLOB"))) {
        if (m.hasMatch()) {
            size = m.captured(1).toInt();
            return FieldKind::String;
        }
        return FieldKind::Memo;
    }
    return FieldKind::Unknown;
}

} // namespace

// --- Open and close --------------------------------------------------------

void DataSet::open() {
    if (isActive()) return;
    if (!conn_ && !inMemory_) throw Error(QStringLiteral("数据集没有连接"));
    runHandler(beforeOpen);
    if (inMemory_) {
        // Fields are numbered in their declared order.
        setColumns(declared_);
        for (size_t i = 0; i < columns_.size(); ++i)
            columns_[i]->index_ = int(i);
        clearRows();
    } else {
        Params bound;
        for (const QString& name : paramNames())
            bound.insert(name, param(name));
        rowIdColumn_ = -1;
        const QString keyed = sqlWithRowId();
        StatementGuard stmt(conn_->prepare(keyed.isEmpty() ? sql_ : keyed));
        conn_->bind(stmt.get(), bound);
        // first of 1 skips the row id when fields are matched to result columns.
        const int first = keyed.isEmpty() ? 0 : 1;
        bindFields(stmt.get(), first);
        // The row id column sits after the last field, so field indexes stay equal to table
        // columns, and clearRows inside loadRows makes room for the extra column.
        if (first) rowIdColumn_ = int(columns_.size());
        loadRows(stmt.get(), first);
    }
    modified_ = false;
    editBackup_.reset();
    state_ = DataSetState::Browse;
    // Builds the visible list and makes the first row current.
    rebuildAtFirstRow();
    Q_EMIT stateChanged();
    notifyCurrent();
    runHandler(afterOpen);
    runHandler(afterScroll);
}

void DataSet::close() {
    if (!isActive()) return;
    runHandler(beforeClose);
    clearRows();
    visible_.clear();
    modified_ = false;
    cur_ = -1;
    bof_ = eof_ = true;
    state_ = DataSetState::Inactive;
    if (!disabled_) Q_EMIT modelReset();
    Q_EMIT stateChanged();
    runHandler(afterClose);
}

void DataSet::requery() {
    // An in-memory set has nothing to run again.
    if (isActive() && inMemory_) {
        // Nothing to run again: the rows stay and the first becomes current.
        checkBrowseMode();
        rebuildAtFirstRow();
        notifyCurrent();
        runHandler(afterScroll);
        return;
    }
    if (isActive()) {
        checkBrowseMode();
        // Close quietly: a requery is not a close to the windows.
        clearRows();
        visible_.clear();
        state_ = DataSetState::Inactive;
    }
    open();
}

// All fields are first unbound, then result columns are matched by lower-cased name. An unbound
// field of that name is reused, and an unknown name gets a new registered field. A repeated name
// takes an unbound, unregistered field of the same name, or else a new field that is not
// registered. Fields missing from the result keep index -1.
void DataSet::bindFields(sqlite3_stmt* stmt, int first) {
    for (Field* f : columns_)
        f->index_ = -1;
    std::vector<Field*> cols;
    const int n = sqlite3_column_count(stmt);
    for (int i = first; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const QString key = name.toLower();
        Field* f = nullptr;
        if (auto it = fieldsByName_.find(key); it != fieldsByName_.end() && it->second->index_ < 0) {
            f = it->second;
        } else if (it == fieldsByName_.end()) {
            f = newField(name);
            fieldsByName_[key] = f;
        } else {
            // A second column of the same name stays reachable by position only.
            f = nullptr;
            for (Field* old : columns_)
                if (old->index_ < 0 && old->fieldName() == name && fieldsByName_.at(key) != old) f = old;
            if (!f) f = newField(name);
        }
        f->index_ = i - first;
        f->kind_ =
            kindOf(QString::fromUtf8(sqlite3_column_decltype(stmt, i)), f->scale_, f->size_, f->digits_);
        // SQLite gives no table or origin for an expression column, so those names stay empty and
        // checkTextSizes skips such fields.
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        f->tableName_ = table ? QString::fromUtf8(table) : QString();
        f->originName_ = origin ? QString::fromUtf8(origin) : QString();
        cols.push_back(f);
    }
    setColumns(std::move(cols));
}

// Each row id is read from result column 0 and stored as null when it is not an integer. Each cell
// is stored by its SQLite storage type, and each column has its own text interner.
void DataSet::loadRows(sqlite3_stmt* stmt, int first) {
    clearRows();
    const int n = int(columns_.size());
    // Texts repeat down a column (names, dates, states): each distinct text of a
    // column is stored once.
    std::vector<detail::Interner> texts(static_cast<size_t>(n));
    // The values are read through sqlite3_column_value: one call into the engine
    // (and one lock of the connection) per cell instead of three. Such a value
    // may be read like this only while no other thread uses the connection; a
    // data set is only ever used from the thread that owns it.
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rowIdColumn_ >= 0) {
            sqlite3_value* id = sqlite3_column_value(stmt, 0);
            if (sqlite3_value_type(id) == SQLITE_INTEGER)
                table_.column(rowIdColumn_).appendInteger(sqlite3_value_int64(id));
            else
                table_.column(rowIdColumn_).appendNull();
        }
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = sqlite3_column_value(stmt, i + first);
            detail::Column& column = table_.column(i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_TEXT: {
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
                column.appendText(texts[size_t(i)].intern(atoms_, text, sqlite3_value_bytes(v)));
                break;
            }
            case SQLITE_INTEGER:
                column.appendInteger(sqlite3_value_int64(v));
                break;
            case SQLITE_FLOAT:
                column.appendReal(sqlite3_value_double(v));
                break;
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const char*>(sqlite3_value_blob(v));
                column.append(detail::Cell::atom(detail::CellType::Blob,
                                                 atoms_.addBlob(QByteArray(blob, sqlite3_value_bytes(v)))));
                break;
            }
            default:
                column.appendNull();
            }
        }
        table_.rowLoaded();
    }
    // On an error the part already loaded is dropped before the connection is given the result
    // code.
    if (rc != SQLITE_DONE) {
        clearRows();
        conn_->fail(rc);
    }
    // Withheld columns are replaced by nulls after loading.
    blankWithheld();
}

void DataSet::clearRows() {
    // The table width is the field count plus one when there is a row id column. Cached states,
    // deletes, written values and the backup all go with the rows.
    table_.reset(int(columns_.size()) + (rowIdColumn_ >= 0 ? 1 : 0));
    atoms_.clear();
    states_.clear();
    deleted_.clear();
    written_.clear();
    editBackup_.reset();
}

void DataSet::blankWithheld() {
    for (const Field* f : columns_) {
        if (f->index_ < 0 || f->index_ >= table_.columnCount() || !f->isWithheld()) continue;
        detail::Column empty;
        for (size_t r = 0; r < table_.rowCount(); ++r)
            empty.appendNull();
        table_.column(f->index_) = std::move(empty);
    }
}

// --- Rows held ---------------------------------------------------------------

DataSet::Row DataSet::takeRow(size_t index) const {
    // A row past the end of states_ counts as Unchanged, with no original.
    Row row;
    row.values = table_.row(index);
    if (index < states_.size()) {
        const RowState& st = states_[index];
        if (st.original) row.original = std::make_unique<detail::Cells>(*st.original);
        row.status = st.status;
    }
    return row;
}

void DataSet::putRow(size_t index, const Row& row) {
    table_.setRow(index, row.values);
    // A plain row does not make states_ grow.
    if (row.status == RowStatus::Unchanged && !row.original && index >= states_.size()) return;
    RowState& st = stateOf(index);
    st.original = row.original ? std::make_unique<detail::Cells>(*row.original) : nullptr;
    st.status = row.status;
}

DataSet::RowState& DataSet::stateOf(size_t index) {
    // states_ grows to the table's row count on first use and stays empty until then.
    if (states_.size() < table_.rowCount()) states_.resize(table_.rowCount());
    return states_[index];
}

size_t DataSet::appendRow() {
    const size_t index = table_.appendRow(detail::Cells());
    // Once states_ has entries, it grows with the table so indexes stay aligned.
    if (!states_.empty()) states_.emplace_back();
    return index;
}

// Entries in visible_ above index shift down by one. An entry equal to index is left as it is, so
// the caller removes it first or rebuilds the list.
void DataSet::eraseRow(size_t index) {
    table_.eraseRow(index);
    if (index < states_.size()) states_.erase(states_.begin() + qsizetype(index));
    for (int& v : visible_)
        if (v > int(index)) --v;
}

} // namespace db
