#include "db/DataSet.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace db {

namespace {

FieldKind kindOf(const QString& declType, int& scale, int& size) {
    const QString t = declType.trimmed().toUpper();
    scale = -1;
    size = 0;
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = args.match(t);
    if (t.isEmpty()) return FieldKind::Unknown;
    if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("YESNO"))) return FieldKind::Boolean;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) return FieldKind::DateTime;
    if (t.startsWith(QLatin1String("DECIMAL")) || t.startsWith(QLatin1String("NUMERIC"))) {
        scale = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : 0;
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

bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString ||
        a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.typeId() == b.typeId() && a == b;
    return a.toDouble() == b.toDouble();
}

int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
    if (!aText && !bText) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::localeAwareCompare(a.toString(), b.toString());
}

QString quoteId(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

QVariant RecordView::value(const QString& fieldName) const {
    const Field* f = ds_.findField(fieldName);
    if (!f || !f->isBound()) return {};
    return values_.at(f->index());
}

DataSet::DataSet(Connection* connection, QObject* parent) : QObject(parent), conn_(connection) {}

DataSet::~DataSet() = default;

Field* DataSet::newField(const QString& name) {
    owned_.push_back(std::unique_ptr<Field>(new Field(this, name)));
    return owned_.back().get();
}

void DataSet::setSql(const QString& sql) {
    if (isActive()) close();
    sql_ = sql;
}

void DataSet::setParam(const QString& name, const QVariant& value) {
    for (auto it = params_.begin(); it != params_.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    params_.insert(name, value);
}

QVariant DataSet::param(const QString& name) const {
    for (auto it = params_.constBegin(); it != params_.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

QStringList DataSet::paramNames() const {
    // Parameter names of the SQL text, outside quoted strings.
    QStringList names;
    static const QRegularExpression re(QStringLiteral("'(?:[^']|'')*'|:([A-Za-z_][A-Za-z0-9_]*)"));
    for (auto it = re.globalMatch(sql_); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty() && !names.contains(m.captured(1), Qt::CaseInsensitive))
            names << m.captured(1);
    }
    return names;
}

// --- Open and close --------------------------------------------------------

void DataSet::open() {
    if (isActive()) return;
    if (!conn_) throw Error(QStringLiteral("数据集没有连接"));
    runHandler(beforeOpen);
    Params bound;
    for (const QString& name : paramNames())
        bound.insert(name, param(name));
    StatementGuard stmt(conn_->prepare(sql_));
    conn_->bind(stmt.get(), bound);
    bindFields(stmt.get());
    rows_.clear();
    deleted_.clear();
    const int n = int(columns_.size());
    // Texts repeat down a column (names of a grouped result): a cell equal to the
    // one above shares its string instead of allocating another.
    std::vector<QByteArray> lastText(static_cast<size_t>(n));
    std::vector<QVariant> lastValue(static_cast<size_t>(n));
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        Row row;
        row.values.reserve(n);
        for (int i = 0; i < n; ++i) {
            if (sqlite3_column_type(stmt.get(), i) != SQLITE_TEXT) {
                row.values << Connection::columnValue(stmt.get(), i);
                continue;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
            const int size = sqlite3_column_bytes(stmt.get(), i);
            QByteArray& last = lastText[size_t(i)];
            if (last.size() != size || std::memcmp(last.constData(), text, size_t(size)) != 0) {
                last = QByteArray(text, size);
                lastValue[size_t(i)] = QVariant(QString::fromUtf8(text, size));
            }
            row.values << lastValue[size_t(i)];
        }
        rows_.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        rows_.clear();
        conn_->fail(rc);
    }
    modified_ = false;
    editBackup_.reset();
    state_ = DataSetState::Browse;
    rebuildVisible(false);
    cur_ = visible_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.empty();
    if (!disabled_) Q_EMIT modelReset();
    Q_EMIT stateChanged();
    notifyCurrent();
    runHandler(afterOpen);
    runHandler(afterScroll);
}

void DataSet::bindFields(sqlite3_stmt* stmt) {
    for (Field* f : columns_)
        f->index_ = -1;
    std::vector<Field*> cols;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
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
        f->index_ = i;
        f->kind_ = kindOf(QString::fromUtf8(sqlite3_column_decltype(stmt, i)), f->scale_, f->size_);
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        f->tableName_ = table ? QString::fromUtf8(table) : QString();
        f->originName_ = origin ? QString::fromUtf8(origin) : QString();
        cols.push_back(f);
    }
    columns_ = std::move(cols);
}

void DataSet::close() {
    if (!isActive()) return;
    runHandler(beforeClose);
    rows_.clear();
    deleted_.clear();
    visible_.clear();
    editBackup_.reset();
    modified_ = false;
    cur_ = -1;
    bof_ = eof_ = true;
    state_ = DataSetState::Inactive;
    if (!disabled_) Q_EMIT modelReset();
    Q_EMIT stateChanged();
    runHandler(afterClose);
}

void DataSet::requery() {
    if (isActive()) {
        checkBrowseMode();
        // Close quietly: a requery is not a close to the windows.
        rows_.clear();
        deleted_.clear();
        visible_.clear();
        state_ = DataSetState::Inactive;
    }
    open();
}

// --- Fields ------------------------------------------------------------------

Field* DataSet::findField(const QString& name) const {
    auto it = fieldsByName_.find(name.toLower());
    if (it == fieldsByName_.end()) return nullptr;
    if (isActive() && !it->second->isBound()) return nullptr;
    return it->second;
}

Field* DataSet::fieldByName(const QString& name) {
    auto it = fieldsByName_.find(name.toLower());
    if (it != fieldsByName_.end() && (!isActive() || it->second->isBound())) return it->second;
    if (isActive()) throw Error(QStringLiteral("找不到字段 '%1'").arg(name));
    Field* f = newField(name);
    fieldsByName_[name.toLower()] = f;
    return f;
}

QStringList DataSet::fieldNames() const {
    QStringList names;
    for (const Field* f : columns_)
        names << f->fieldName();
    return names;
}

// --- Position ----------------------------------------------------------------

DataSet::Row* DataSet::currentRow() {
    return cur_ >= 0 && cur_ < int(visible_.size()) ? &rows_[size_t(visible_[size_t(cur_)])] : nullptr;
}

const DataSet::Row* DataSet::currentRow() const {
    return cur_ >= 0 && cur_ < int(visible_.size()) ? &rows_[size_t(visible_[size_t(cur_)])] : nullptr;
}

void DataSet::notifyCurrent() {
    if (disabled_) return;
    Q_EMIT currentChanged();
}

void DataSet::setCurrent(int row, bool fireScroll) {
    if (fireScroll) runHandler(beforeScroll);
    cur_ = row;
    notifyCurrent();
    if (fireScroll) runHandler(afterScroll);
}

void DataSet::scroll(const std::function<void()>& move) {
    if (!isActive()) return;
    checkBrowseMode();
    runHandler(beforeScroll);
    move();
    notifyCurrent();
    runHandler(afterScroll);
}

void DataSet::first() {
    scroll([this] {
        cur_ = visible_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = visible_.empty();
    });
}

void DataSet::last() {
    scroll([this] {
        cur_ = int(visible_.size()) - 1;
        eof_ = true;
        bof_ = visible_.empty();
    });
}

// Moving past either end leaves the row and sets that end's flag.
void DataSet::next() {
    scroll([this] {
        if (cur_ + 1 < int(visible_.size())) {
            ++cur_;
            bof_ = eof_ = false;
        } else {
            eof_ = true;
        }
    });
}

void DataSet::prior() {
    scroll([this] {
        if (cur_ > 0) {
            --cur_;
            bof_ = eof_ = false;
        } else {
            bof_ = true;
        }
    });
}

void DataSet::moveTo(int row) {
    if (!isActive() || row < 0 || row >= int(visible_.size())) return;
    if (row == cur_ && !isEditing()) return;
    scroll([this, row] {
        cur_ = row;
        bof_ = eof_ = false;
    });
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values, bool partialKey) {
    if (!isActive() || fields.size() != values.size()) return false;
    std::vector<int> idx;
    for (const QString& name : fields) {
        const Field* f = findField(name);
        if (!f) throw Error(QStringLiteral("找不到字段 '%1'").arg(name));
        idx.push_back(f->index());
    }
    for (int r = 0; r < int(visible_.size()); ++r) {
        const QVariantList& vals = rows_[size_t(visible_[size_t(r)])].values;
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const QVariant& have = vals.at(idx[k]);
            const QVariant& want = values.at(int(k));
            if (want.typeId() == QMetaType::QString || have.typeId() == QMetaType::QString) {
                const QString h = have.toString().trimmed(), w = want.toString().trimmed();
                match = partialKey ? h.startsWith(w, Qt::CaseInsensitive)
                                   : h.compare(w, Qt::CaseInsensitive) == 0;
                if (match && (have.isNull() != want.isNull()) && !partialKey)
                    match = h.isEmpty() && w.isEmpty();
            } else {
                match = sameValue(have, toStorage(want));
            }
        }
        if (match) {
            if (r != cur_) {
                checkBrowseMode();
                setCurrent(r, true);
            }
            bof_ = eof_ = false;
            notifyCurrent();
            return true;
        }
    }
    return false;
}

QVariant DataSet::valueAt(int row, int column) const {
    if (row < 0 || row >= int(visible_.size()) || column < 0 || column >= int(columns_.size())) return {};
    return rows_[size_t(visible_[size_t(row)])].values.at(column);
}

QVariant DataSet::valueAt(int row, const QString& fieldName) const {
    const Field* f = findField(fieldName);
    return f ? valueAt(row, f->index()) : QVariant();
}

// --- Editing -----------------------------------------------------------------

void DataSet::setState(DataSetState s) {
    if (state_ == s) return;
    state_ = s;
    Q_EMIT stateChanged();
}

void DataSet::emitRowChanged(int row) {
    if (!disabled_) Q_EMIT rowChanged(row);
}

void DataSet::setFieldValue(Field& f, const QVariant& v) {
    if (!isEditing())
        throw Error(QStringLiteral("数据集不在编辑或插入状态，不能修改字段 '%1'").arg(f.fieldName()));
    if (!f.isBound()) throw Error(QStringLiteral("找不到字段 '%1'").arg(f.fieldName()));
    Row* row = currentRow();
    const QVariant stored = f.normalize(v);
    const QVariant old = row->values.at(f.index());
    const bool wasModified = modified_;
    row->values[f.index()] = stored;
    modified_ = true;
    if (f.onValidate) {
        try {
            f.onValidate(f);
        } catch (...) {
            row = currentRow();
            if (row) row->values[f.index()] = old;
            modified_ = wasModified;
            throw;
        }
    }
    if (f.onChange) f.onChange(f);
    if (!disabled_) Q_EMIT fieldChanged(&f);
    emitRowChanged(cur_);
}

void DataSet::startInsert(int at) {
    if (!isActive()) throw Error(QStringLiteral("数据集没有打开"));
    if (readOnly_) throw Error(QStringLiteral("数据集是只读的"));
    checkBrowseMode();
    runHandler(beforeInsert);
    runHandler(beforeScroll);
    Row row;
    for (size_t i = 0; i < columns_.size(); ++i)
        row.values << QVariant();
    rows_.push_back(std::move(row));
    const int rowIndex = int(rows_.size()) - 1;
    at = std::clamp(at, 0, int(visible_.size()));
    visible_.insert(visible_.begin() + at, rowIndex);
    cur_ = at;
    bof_ = eof_ = false;
    editBackup_.reset();
    state_ = DataSetState::Insert;
    if (!disabled_) Q_EMIT rowInserted(at);
    Q_EMIT stateChanged();
    notifyCurrent();
    if (onNewRecord) onNewRecord(*this);
    modified_ = false;
    runHandler(afterInsert);
    runHandler(afterScroll);
}

void DataSet::append() {
    startInsert(int(visible_.size()));
}

void DataSet::insert() {
    startInsert(cur_ < 0 ? 0 : cur_);
}

void DataSet::edit() {
    if (!isActive()) throw Error(QStringLiteral("数据集没有打开"));
    if (isEditing()) return;
    if (visible_.empty()) {
        append();
        return;
    }
    if (readOnly_) throw Error(QStringLiteral("数据集是只读的"));
    runHandler(beforeEdit);
    editBackup_ = *currentRow();
    modified_ = false;
    setState(DataSetState::Edit);
    runHandler(afterEdit);
}

void DataSet::post() {
    if (!isEditing()) return;
    runHandler(beforePost);
    Row* row = currentRow();
    const bool inserting = state_ == DataSetState::Insert;
    if (cached_) {
        if (inserting) {
            row->status = RowStatus::Inserted;
        } else if (row->status == RowStatus::Unchanged && modified_) {
            row->status = RowStatus::Modified;
            row->original = editBackup_->values;
        }
    } else {
        Row pending = *row;
        pending.status = inserting ? RowStatus::Inserted : RowStatus::Modified;
        if (!inserting) pending.original = editBackup_->values;
        for (;;) {
            try {
                if (auto stored = writeRow(pending)) currentRow()->values = *stored;
                break;
            } catch (const Error& e) {
                ErrorAction action = ErrorAction::Fail;
                if (onPostError) onPostError(*this, e, action);
                if (action == ErrorAction::Retry) continue;
                if (action == ErrorAction::Abort) throw Abort();
                throw;
            }
        }
    }
    editBackup_.reset();
    modified_ = false;
    setState(DataSetState::Browse);
    emitRowChanged(cur_);
    runHandler(afterPost);
}

void DataSet::cancel() {
    if (!isEditing()) return;
    runHandler(beforeCancel);
    if (state_ == DataSetState::Insert) {
        dropCurrentRow();
    } else if (editBackup_) {
        *currentRow() = *editBackup_;
        emitRowChanged(cur_);
    }
    editBackup_.reset();
    modified_ = false;
    bof_ = cur_ <= 0;
    eof_ = visible_.empty();
    setState(DataSetState::Browse);
    if (!disabled_) Q_EMIT fieldChanged(nullptr);
    notifyCurrent();
    runHandler(afterCancel);
}

void DataSet::dropCurrentRow() {
    const int rowIndex = visible_[size_t(cur_)];
    visible_.erase(visible_.begin() + cur_);
    rows_.erase(rows_.begin() + rowIndex);
    for (int& v : visible_)
        if (v > rowIndex) --v;
    const int removed = cur_;
    if (cur_ >= int(visible_.size())) cur_ = int(visible_.size()) - 1;
    bof_ = cur_ <= 0;
    eof_ = visible_.empty();
    if (!disabled_) Q_EMIT rowRemoved(removed);
}

void DataSet::checkBrowseMode() {
    if (!isEditing()) return;
    if (modified_)
        post();
    else
        cancel();
}

void DataSet::deleteRecord() {
    if (!isActive()) throw Error(QStringLiteral("数据集没有打开"));
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (visible_.empty()) throw Error(QStringLiteral("数据集是空的，没有可删除的记录"));
    if (readOnly_) throw Error(QStringLiteral("数据集是只读的"));
    runHandler(beforeDelete);
    // A row being edited is deleted by its stored values.
    if (state_ == DataSetState::Edit && editBackup_) *currentRow() = *editBackup_;
    const int rowIndex = visible_[size_t(cur_)];
    Row& row = rows_[size_t(rowIndex)];
    if (cached_) {
        if (row.status != RowStatus::Inserted) {
            Row gone = row;
            if (gone.original) gone.values = *gone.original;
            deleted_.push_back(std::move(gone));
        }
    } else {
        for (;;) {
            try {
                writeDelete(row);
                break;
            } catch (const Error& e) {
                ErrorAction action = ErrorAction::Fail;
                if (onDeleteError) onDeleteError(*this, e, action);
                if (action == ErrorAction::Retry) continue;
                if (action == ErrorAction::Abort) throw Abort();
                throw;
            }
        }
    }
    editBackup_.reset();
    modified_ = false;
    dropCurrentRow();
    setState(DataSetState::Browse);
    notifyCurrent();
    runHandler(afterDelete);
    runHandler(afterScroll);
}

// --- Writing -------------------------------------------------------------------

QString DataSet::deriveUpdateTable() const {
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+\\[?\"?([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(sql_);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString DataSet::updateTable() const {
    return updateTable_.isEmpty() ? deriveUpdateTable() : updateTable_;
}

const TableInfo& DataSet::writableTable() {
    if (readOnly_) throw Error(QStringLiteral("数据集是只读的"));
    const QString name = updateTable();
    const TableInfo* info = name.isEmpty() ? nullptr : conn_->tableInfo(name);
    if (!info || info->isView) throw Error(QStringLiteral("无法更新：查询 '%1' 没有可写的表").arg(name));
    return *info;
}

void DataSet::resolveKeys(const TableInfo& table, QStringList& keys) const {
    auto bound = [&](const QString& column) {
        for (const Field* f : columns_)
            if (f->tableName_.compare(table.name, Qt::CaseInsensitive) == 0 &&
                f->originName_.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!keyFields_.isEmpty()) {
        keys = keyFields_;
        return;
    }
    if (!table.integerKey.isEmpty() && bound(table.integerKey)) {
        keys = {table.integerKey};
        return;
    }
    QStringList pk;
    for (const auto& c : table.columns)
        if (c.pk) pk << c.name;
    if (!pk.isEmpty() && std::all_of(pk.begin(), pk.end(), bound)) keys = pk;
}

QString DataSet::whereClause(const TableInfo& table, const Row& row, const QStringList& keys,
                             Params& params) const {
    const QVariantList& vals = row.original ? *row.original : row.values;
    QStringList terms;
    int n = 0;
    for (const Field* f : columns_) {
        if (f->tableName_.compare(table.name, Qt::CaseInsensitive) != 0 || f->originName_.isEmpty()) continue;
        const bool isKey = keys.isEmpty() ? f->kind() != FieldKind::Blob && f->kind() != FieldKind::Memo
                                          : keys.contains(f->originName_, Qt::CaseInsensitive) ||
                                                keys.contains(f->fieldName(), Qt::CaseInsensitive);
        if (!isKey) continue;
        const QVariant& v = vals.at(f->index());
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

std::optional<QVariantList> DataSet::writeRow(const Row& row) {
    const TableInfo& table = writableTable();
    QStringList keys;
    resolveKeys(table, keys);
    Params params;
    QStringList cols, values;
    int n = 0;
    for (const Field* f : columns_) {
        if (f->tableName_.compare(table.name, Qt::CaseInsensitive) != 0 || f->originName_.isEmpty()) continue;
        if (!table.column(f->originName_)) continue;
        const QVariant& v = row.values.at(f->index());
        if (row.status == RowStatus::Inserted) {
            if (!v.isValid() || v.isNull()) continue;
        } else if (row.original && sameValue(v, row.original->at(f->index()))) {
            continue;
        }
        const QString p = QStringLiteral("v%1").arg(n++);
        cols << quoteId(f->originName_);
        values << QLatin1Char(':') + p;
        params.insert(p, v);
    }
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
    const QString where = whereClause(table, row, keys, params);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoteId(table.name), sets.join(QLatin1Char(',')), where);
    if (conn_->execute(sql, params) == 0)
        throw Error(QStringLiteral("找不到要更新的记录，它可能已被其他用户修改或删除"));
    return std::nullopt;
}

QStringList DataSet::storedColumns(const TableInfo& table, std::vector<int>& fieldIndexes) const {
    QStringList cols;
    for (const Field* f : columns_)
        if (f->tableName_.compare(table.name, Qt::CaseInsensitive) == 0 && table.column(f->originName_)) {
            cols << quoteId(f->originName_);
            fieldIndexes.push_back(f->index());
        }
    return cols;
}

QVariantList DataSet::refetchInserted(const TableInfo& table, const Row& row, qint64 rowId) {
    QVariantList result = row.values;
    std::vector<int> idx;
    const QStringList cols = storedColumns(table, idx);
    if (cols.isEmpty()) return result;
    const ResultSet r = conn_->select(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :rid")
                                          .arg(cols.join(QLatin1Char(',')), quoteId(table.name)),
                                      {{QStringLiteral("rid"), rowId}});
    if (!r.rows.empty())
        for (size_t k = 0; k < idx.size(); ++k)
            result[idx[k]] = r.rows.front().at(int(k));
    return result;
}

void DataSet::refreshRecord() {
    if (!isActive() || isEditing() || cur_ < 0) return;
    const TableInfo& table = writableTable();
    QStringList keys;
    resolveKeys(table, keys);
    Params params;
    const QString where = whereClause(table, *currentRow(), keys, params);
    std::vector<int> idx;
    const QStringList cols = storedColumns(table, idx);
    if (cols.isEmpty()) return;
    const ResultSet r = conn_->select(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                          .arg(cols.join(QLatin1Char(',')), quoteId(table.name), where),
                                      params);
    if (r.rows.empty()) {
        dropCurrentRow(); // deleted meanwhile
    } else {
        Row* row = currentRow();
        for (size_t k = 0; k < idx.size(); ++k)
            row->values[idx[k]] = r.rows.front().at(int(k));
        emitRowChanged(cur_);
        if (!disabled_) Q_EMIT fieldChanged(nullptr);
    }
    notifyCurrent();
}

void DataSet::writeDelete(const Row& row) {
    const TableInfo& table = writableTable();
    QStringList keys;
    resolveKeys(table, keys);
    Params params;
    const QString where = whereClause(table, row, keys, params);
    if (conn_->execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteId(table.name), where), params) ==
        0)
        throw Error(QStringLiteral("找不到要删除的记录，它可能已被其他用户修改或删除"));
}

// --- Cached updates -------------------------------------------------------------

bool DataSet::hasPendingUpdates() const {
    if (!deleted_.empty()) return true;
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const Row& r) { return r.status != RowStatus::Unchanged; });
}

void DataSet::applyUpdates() {
    writeUpdates();
    commitUpdates();
}

void DataSet::writeUpdates() {
    written_.clear();
    if (!cached_ || !isActive()) return;
    checkBrowseMode();
    // Rows of one batch are written by the same few statements.
    Connection::Batch batch(*conn_);
    for (const Row& gone : deleted_)
        writeDelete(gone);
    std::vector<std::pair<size_t, QVariantList>> stored;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].status == RowStatus::Unchanged) continue;
        if (auto values = writeRow(rows_[i])) stored.emplace_back(i, std::move(*values));
    }
    written_ = std::move(stored);
}

void DataSet::commitUpdates() {
    if (!cached_ || !isActive()) return;
    for (auto& [i, values] : written_)
        if (i < rows_.size()) rows_[i].values = std::move(values);
    written_.clear();
    for (Row& r : rows_) {
        r.status = RowStatus::Unchanged;
        r.original.reset();
    }
    deleted_.clear();
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
}

void DataSet::cancelUpdates() {
    if (!isActive()) return;
    if (isEditing()) cancel();
    std::vector<Row> kept;
    for (Row& r : rows_) {
        if (r.status == RowStatus::Inserted) continue;
        if (r.status == RowStatus::Modified && r.original) r.values = *r.original;
        r.status = RowStatus::Unchanged;
        r.original.reset();
        kept.push_back(std::move(r));
    }
    for (Row& r : deleted_) {
        r.status = RowStatus::Unchanged;
        r.original.reset();
        kept.push_back(std::move(r));
    }
    deleted_.clear();
    rows_ = std::move(kept);
    rebuildVisible(false);
    cur_ = visible_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.empty();
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
}

// --- Filter and order ---------------------------------------------------------------

void DataSet::rebuildVisible(bool keepCurrent) {
    const int currentIndex =
        keepCurrent && cur_ >= 0 && cur_ < int(visible_.size()) ? visible_[size_t(cur_)] : -1;
    visible_.clear();
    visible_.reserve(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i)
        if (!filter_ || filter_(RecordView(*this, rows_[size_t(i)].values))) visible_.push_back(i);
    if (!sortField_.isEmpty()) {
        if (const Field* f = findField(sortField_)) {
            const int col = f->index();
            std::stable_sort(visible_.begin(), visible_.end(), [&](int a, int b) {
                const int c = compareValues(rows_[size_t(a)].values.at(col), rows_[size_t(b)].values.at(col));
                return sortAscending_ ? c < 0 : c > 0;
            });
        }
    }
    cur_ = -1;
    if (currentIndex >= 0) {
        auto it = std::find(visible_.begin(), visible_.end(), currentIndex);
        if (it != visible_.end()) cur_ = int(it - visible_.begin());
    }
}

void DataSet::setFilter(std::function<bool(const RecordView&)> accept) {
    if (isActive()) checkBrowseMode();
    filter_ = std::move(accept);
    if (!isActive()) return;
    rebuildVisible(true);
    if (cur_ < 0) cur_ = visible_.empty() ? -1 : 0;
    bof_ = cur_ <= 0;
    eof_ = visible_.empty();
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
    runHandler(afterScroll);
}

void DataSet::setSort(const QString& fieldName, bool ascending) {
    if (isActive()) checkBrowseMode();
    sortField_ = fieldName;
    sortAscending_ = ascending;
    if (!isActive()) return;
    rebuildVisible(true);
    if (cur_ < 0) cur_ = visible_.empty() ? -1 : 0;
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
}

// --- Master/detail --------------------------------------------------------------

void DataSet::setMasterSource(DataSet* master) {
    disconnect(masterConn1_);
    disconnect(masterConn2_);
    disconnect(masterConn3_);
    master_ = master;
    if (!master) return;
    masterConn1_ = connect(master, &DataSet::currentChanged, this, &DataSet::masterChanged);
    masterConn2_ = connect(master, &DataSet::modelReset, this, &DataSet::masterChanged);
    masterConn3_ = connect(master, &DataSet::fieldChanged, this, [this](Field* f) {
        if (!f || paramNames().contains(f->fieldName(), Qt::CaseInsensitive)) masterChanged();
    });
    masterChanged();
}

void DataSet::masterChanged() {
    if (!master_) return;
    bool changed = false;
    for (const QString& name : paramNames()) {
        const Field* f = master_->findField(name);
        if (!f) continue;
        const QVariant v = master_->isActive() ? master_->fieldByName(name)->value() : QVariant();
        const QVariant old = param(name);
        if (!sameValue(toStorage(v), toStorage(old)) || v.isNull() != old.isNull()) {
            setParam(name, v);
            changed = true;
        }
    }
    if (changed && isActive()) requery();
}

void DataSet::enableControls() {
    if (disabled_ > 0 && --disabled_ == 0) {
        Q_EMIT modelReset();
        Q_EMIT stateChanged();
        Q_EMIT currentChanged();
    }
}

} // namespace db
