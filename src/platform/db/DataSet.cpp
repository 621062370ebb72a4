#include "db/DataSet.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <unordered_map>

namespace db {

namespace {

FieldKind kindOf(const QString& declType, int& scale, int& size, int& digits) {
    const QString t = declType.trimmed().toUpper();
    scale = -1;
    size = 0;
    digits = 0;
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
    return ds_.cellValue(row_, f->index());
}

DataSet::DataSet(Connection* connection, QObject* parent) : QObject(parent), conn_(connection) {}

DataSet::DataSet(InMemory, QObject* parent) : QObject(parent), inMemory_(true) {}

DataSet::~DataSet() = default;

Field* DataSet::declareField(const QString& name, FieldKind kind, int size, int scale) {
    if (isActive()) throw Error(QStringLiteral("数据集已打开，不能增加字段 '%1'").arg(name));
    const QString key = name.toLower();
    auto it = fieldsByName_.find(key);
    if (it != fieldsByName_.end() &&
        std::find(declared_.begin(), declared_.end(), it->second) != declared_.end())
        throw Error(QStringLiteral("字段 '%1' 重复").arg(name));
    // A field a window reached before (to attach handlers) becomes the column.
    Field* f = it != fieldsByName_.end() ? it->second : newField(name);
    fieldsByName_[key] = f;
    f->kind_ = kind;
    f->size_ = kind == FieldKind::String ? qMax(0, size) : 0;
    f->scale_ = kind == FieldKind::Decimal ? qMax(0, scale) : -1;
    f->index_ = int(declared_.size());
    declared_.push_back(f);
    columns_ = declared_; // known before the first open, as the designer lists them
    return f;
}

void DataSet::removeAllRows() {
    if (!isActive()) return;
    if (isEditing()) cancel();
    clearRows();
    visible_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
}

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
    if (!conn_ && !inMemory_) throw Error(QStringLiteral("数据集没有连接"));
    runHandler(beforeOpen);
    if (inMemory_) {
        columns_ = declared_;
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
        const int first = keyed.isEmpty() ? 0 : 1;
        bindFields(stmt.get(), first);
        if (first) rowIdColumn_ = int(columns_.size());
        loadRows(stmt.get(), first);
    }
    modified_ = false;
    editBackup_.reset();
    state_ = DataSetState::Browse;
    rebuildAtFirstRow();
    Q_EMIT stateChanged();
    notifyCurrent();
    runHandler(afterOpen);
    runHandler(afterScroll);
}

void DataSet::clearRows() {
    table_.reset(int(columns_.size()) + (rowIdColumn_ >= 0 ? 1 : 0));
    atoms_.clear();
    states_.clear();
    deleted_.clear();
    written_.clear();
    editBackup_.reset();
}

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
    if (rc != SQLITE_DONE) {
        clearRows();
        conn_->fail(rc);
    }
    blankWithheld();
}

void DataSet::setWithheldFields(const QStringList& fields) {
    withheld_ = fields;
    if (!isActive() || withheld_.isEmpty()) return;
    blankWithheld();
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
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

DataSet::Row DataSet::takeRow(size_t index) const {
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
    if (row.status == RowStatus::Unchanged && !row.original && index >= states_.size()) return;
    RowState& st = stateOf(index);
    st.original = row.original ? std::make_unique<detail::Cells>(*row.original) : nullptr;
    st.status = row.status;
}

DataSet::RowState& DataSet::stateOf(size_t index) {
    if (states_.size() < table_.rowCount()) states_.resize(table_.rowCount());
    return states_[index];
}

size_t DataSet::appendRow() {
    const size_t index = table_.appendRow(detail::Cells());
    if (!states_.empty()) states_.emplace_back();
    return index;
}

void DataSet::eraseRow(size_t index) {
    table_.eraseRow(index);
    if (index < states_.size()) states_.erase(states_.begin() + qsizetype(index));
    for (int& v : visible_)
        if (v > int(index)) --v;
}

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

void DataSet::rebuildAtFirstRow() {
    rebuildVisible(false);
    cur_ = visible_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.empty();
    if (!disabled_) Q_EMIT modelReset();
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
        const size_t index = size_t(visible_[size_t(r)]);
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const QVariant have = cellValue(index, idx[k]);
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
    return cellValue(size_t(visible_[size_t(row)]), column);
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
    const detail::Cell stored = f.isWithheld() ? detail::Cell() : detail::toCell(f.normalize(v), atoms_);
    const size_t index = size_t(currentIndex());
    const detail::Cell old = table_.at(index, f.index());
    const bool wasModified = modified_;
    table_.set(index, f.index(), stored);
    modified_ = true;
    if (f.onValidate) {
        try {
            f.onValidate(f);
        } catch (...) {
            if (currentIndex() >= 0) table_.set(size_t(currentIndex()), f.index(), old);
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
    const int rowIndex = int(appendRow());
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
    editBackup_ = takeRow(size_t(currentIndex()));
    modified_ = false;
    setState(DataSetState::Edit);
    runHandler(afterEdit);
}

void DataSet::post() {
    if (!isEditing()) return;
    bool ok = true;
    Q_EMIT updatingRecord(ok);
    if (!ok) throw Abort();
    if (!isEditing()) return;
    runHandler(beforePost);
    const size_t index = size_t(currentIndex());
    const bool inserting = state_ == DataSetState::Insert;
    if (inMemory_) {
        // The row is already where it is kept.
    } else {
        for (;;) {
            try {
                checkTextSizes();
                if (cached_) {
                    if (inserting) {
                        stateOf(index).status = RowStatus::Inserted;
                    } else if (statusOf(index) == RowStatus::Unchanged && modified_) {
                        RowState& st = stateOf(index);
                        st.status = RowStatus::Modified;
                        st.original = std::make_unique<detail::Cells>(editBackup_->values);
                    }
                    break;
                }
                Row pending = takeRow(index);
                pending.status = inserting ? RowStatus::Inserted : RowStatus::Modified;
                if (!inserting) pending.original = std::make_unique<detail::Cells>(editBackup_->values);
                if (auto stored = writeRow(pending)) table_.setRow(index, *stored);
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

void DataSet::checkTextSizes() const {
    const int index = currentIndex();
    if (index < 0) return;
    for (const Field* f : columns_) {
        if (f->kind_ != FieldKind::String || f->size_ <= 0 || f->tableName_.isEmpty() || !f->isBound())
            continue;
        const detail::Cell cell = table_.at(size_t(index), f->index_);
        if (cell.type != detail::CellType::Text) continue;
        // A stored value is not the operator's to answer for; only one given now.
        if (state_ == DataSetState::Edit && editBackup_ &&
            sameValue(detail::cellValue(cell, atoms_),
                      detail::cellValue(editBackup_->values[f->index_], atoms_)))
            continue;
        const qsizetype length = atoms_.text(cell.atomId()).size();
        if (length <= f->size_) continue;
        const QString name = f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel;
        throw Error(QStringLiteral("“%1”最多只能有 %2 个字符，现在有 %3 个字符，请缩短后再保存。")
                        .arg(name)
                        .arg(f->size_)
                        .arg(length));
    }
}

void DataSet::cancel() {
    if (!isEditing()) return;
    runHandler(beforeCancel);
    if (state_ == DataSetState::Insert) {
        dropCurrentRow();
    } else if (editBackup_) {
        putRow(size_t(currentIndex()), *editBackup_);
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
    eraseRow(size_t(rowIndex));
    const int removed = cur_;
    if (cur_ >= int(visible_.size())) cur_ = int(visible_.size()) - 1;
    bof_ = cur_ <= 0;
    eof_ = visible_.empty();
    if (!disabled_) Q_EMIT rowRemoved(removed);
}

void DataSet::checkBrowseMode() {
    if (!isEditing()) return;
    // What is still typed in a bound control decides whether the row was changed.
    bool ok = true;
    Q_EMIT updatingRecord(ok);
    if (!ok) throw Abort();
    if (!isEditing()) return;
    if (modified_)
        post();
    else
        cancel();
}

void DataSet::setStoredValues(Field* field, const QVariant& value, const std::vector<int>& rows) {
    if (!isActive()) throw Error(QStringLiteral("数据集没有打开"));
    if (isEditing())
        throw Error(QStringLiteral("数据集正在编辑，不能成批修改字段 '%1'").arg(field->fieldName()));
    if (!field->isBound()) throw Error(QStringLiteral("找不到字段 '%1'").arg(field->fieldName()));
    const detail::Cell stored =
        field->isWithheld() ? detail::Cell() : detail::toCell(field->normalize(value), atoms_);
    for (const int row : rows) {
        if (row < 0 || row >= int(visible_.size())) continue;
        const size_t index = size_t(visible_[size_t(row)]);
        table_.set(index, field->index(), stored);
        // A row with pending cached changes keeps the value as stored too.
        if (index < states_.size() && states_[index].original)
            (*states_[index].original)[field->index()] = stored;
    }
    if (disabled_) return;
    Q_EMIT modelReset();
    Q_EMIT fieldChanged(nullptr);
    Q_EMIT currentChanged();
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
    if (state_ == DataSetState::Edit && editBackup_) putRow(size_t(currentIndex()), *editBackup_);
    const int rowIndex = visible_[size_t(cur_)];
    const Row row = takeRow(size_t(rowIndex));
    if (inMemory_) {
        // Nothing to write.
    } else if (cached_) {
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
    const QRegularExpressionMatch start = head.match(sql_);
    if (!start.hasMatch() || grouped.match(sql_).hasMatch()) return {};
    // The table once in the FROM or JOIN list, with or without an alias.
    const QRegularExpression source(QStringLiteral("\\b(?:from|join)\\s+[\\[\"]?%1[\\]\"]?(?![A-Za-z0-9_])(?:"
                                                   "\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_]*))?")
                                        .arg(QRegularExpression::escape(table->name)),
                                    QRegularExpression::CaseInsensitiveOption);
    auto it = source.globalMatch(sql_);
    if (!it.hasNext()) return {};
    const QRegularExpressionMatch m = it.next();
    if (it.hasNext()) return {};
    static const QStringList keywords = {
        QStringLiteral("where"), QStringLiteral("left"),   QStringLiteral("right"),   QStringLiteral("inner"),
        QStringLiteral("outer"), QStringLiteral("cross"),  QStringLiteral("natural"), QStringLiteral("full"),
        QStringLiteral("join"),  QStringLiteral("on"),     QStringLiteral("using"),   QStringLiteral("order"),
        QStringLiteral("limit"), QStringLiteral("having"), QStringLiteral("window")};
    QString alias = m.captured(1);
    if (keywords.contains(alias, Qt::CaseInsensitive)) alias.clear();
    const QString qualifier = alias.isEmpty() ? quoteId(table->name) : alias;
    return sql_.left(start.capturedEnd()) + qualifier + QLatin1String(".rowid, ") +
           sql_.mid(start.capturedEnd());
}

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

QString DataSet::whereClause(const TableInfo& table, const Row& row, const QStringList& keys, Params& params,
                             bool& unique) const {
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
        const bool isKey = keys.isEmpty() ? f->kind() != FieldKind::Blob && f->kind() != FieldKind::Memo
                                          : keys.contains(f->originName_, Qt::CaseInsensitive) ||
                                                keys.contains(f->fieldName(), Qt::CaseInsensitive);
        if (!isKey) continue;
        const QVariant v = detail::cellValue(vals[f->index()], atoms_);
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

int DataSet::executeOnOneRow(const TableInfo& table, const QString& sql, const Params& params, bool unique) {
    if (unique) return conn_->execute(sql, params);
    // Straight through the engine: the connection's error list keeps the reason of a
    // failed statement for the window that reports it.
    sqlite3* h = conn_->handle();
    auto run = [h](const char* statement) { sqlite3_exec(h, statement, nullptr, nullptr, nullptr); };
    run("SAVEPOINT dataset_one_row");
    int n = 0;
    try {
        n = conn_->execute(sql, params);
    } catch (...) {
        run("ROLLBACK TO dataset_one_row");
        run("RELEASE dataset_one_row");
        throw;
    }
    if (n > 1) {
        run("ROLLBACK TO dataset_one_row");
        run("RELEASE dataset_one_row");
        throw Error(
            QStringLiteral("表 '%1' 中有 %2 条完全相同的记录，无法只修改或删除其中一条，什么也没有改动。")
                .arg(table.name)
                .arg(n));
    }
    run("RELEASE dataset_one_row");
    return n;
}

std::optional<detail::Cells> DataSet::writeRow(const Row& row) {
    const TableInfo& table = writableTable();
    QStringList keys;
    bool unique = resolveKeys(table, keys);
    Params params;
    QStringList cols, values;
    int n = 0;
    for (const Field* f : columns_) {
        if (f->tableName_.compare(table.name, Qt::CaseInsensitive) != 0 || f->originName_.isEmpty()) continue;
        if (!table.column(f->originName_)) continue;
        const QVariant v = detail::cellValue(row.values[f->index()], atoms_);
        if (row.status == RowStatus::Inserted) {
            if (!v.isValid() || v.isNull()) continue;
        } else if (row.original && sameValue(v, detail::cellValue((*row.original)[f->index()], atoms_))) {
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
    const QString where = whereClause(table, row, keys, params, unique);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoteId(table.name), sets.join(QLatin1Char(',')), where);
    if (executeOnOneRow(table, sql, params, unique) == 0)
        throw Error(QStringLiteral("找不到要更新的记录，它可能已被其他用户修改或删除"));
    return std::nullopt;
}

QStringList DataSet::storedColumns(const TableInfo& table, std::vector<int>& fieldIndexes) const {
    QStringList cols;
    for (const Field* f : columns_)
        if (f->tableName_.compare(table.name, Qt::CaseInsensitive) == 0 && table.column(f->originName_) &&
            !f->isWithheld()) {
            cols << quoteId(f->originName_);
            fieldIndexes.push_back(f->index());
        }
    return cols;
}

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
    if (r.rows.empty()) {
        dropCurrentRow(); // deleted meanwhile
    } else {
        const size_t index = size_t(currentIndex());
        for (size_t k = 0; k < idx.size(); ++k)
            table_.set(index, idx[k], detail::toCell(r.rows.front().at(int(k)), atoms_));
        emitRowChanged(cur_);
        if (!disabled_) Q_EMIT fieldChanged(nullptr);
    }
    notifyCurrent();
}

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

// --- Cached updates -------------------------------------------------------------

bool DataSet::hasPendingUpdates() const {
    if (!deleted_.empty()) return true;
    return std::any_of(states_.begin(), states_.end(),
                       [](const RowState& r) { return r.status != RowStatus::Unchanged; });
}

void DataSet::applyUpdates() {
    writeUpdates();
    commitUpdates();
}

void DataSet::writeUpdates() {
    written_.clear();
    if (!cached_ || !isActive() || inMemory_) return;
    checkBrowseMode();
    // Rows of one batch are written by the same few statements.
    Connection::Batch batch(*conn_);
    for (const Row& gone : deleted_)
        writeDelete(gone);
    std::vector<std::pair<size_t, detail::Cells>> stored;
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].status == RowStatus::Unchanged) continue;
        if (auto values = writeRow(takeRow(i))) stored.emplace_back(i, std::move(*values));
    }
    written_ = std::move(stored);
}

void DataSet::commitUpdates() {
    if (!cached_ || !isActive()) return;
    for (auto& [i, values] : written_)
        if (i < table_.rowCount()) table_.setRow(i, values);
    written_.clear();
    states_.clear();
    deleted_.clear();
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
}

void DataSet::cancelUpdates() {
    if (!isActive()) return;
    if (isEditing()) cancel();
    // Inserted rows go, changed rows get their stored values back and deleted
    // rows return at the end.
    for (size_t i = states_.size(); i-- > 0;) {
        const RowState& st = states_[i];
        if (st.status == RowStatus::Inserted)
            eraseRow(i);
        else if (st.status == RowStatus::Modified && st.original)
            table_.setRow(i, *st.original);
    }
    states_.clear();
    for (const Row& r : deleted_)
        table_.appendRow(r.values);
    deleted_.clear();
    rebuildAtFirstRow();
    notifyCurrent();
}

// --- Filter and order ---------------------------------------------------------------

void DataSet::rebuildVisible(bool keepCurrent) {
    const int currentIndex =
        keepCurrent && cur_ >= 0 && cur_ < int(visible_.size()) ? visible_[size_t(cur_)] : -1;
    visible_.clear();
    visible_.reserve(table_.rowCount());
    for (size_t i = 0; i < table_.rowCount(); ++i)
        if (!filter_ || filter_(RecordView(*this, i))) visible_.push_back(int(i));
    if (!sortField_.isEmpty())
        if (const Field* f = findField(sortField_)) sortVisible(f->index());
    cur_ = -1;
    if (currentIndex >= 0) {
        auto it = std::find(visible_.begin(), visible_.end(), currentIndex);
        if (it != visible_.end()) cur_ = int(it - visible_.begin());
    }
}

void DataSet::sortVisible(int col) {
    // Nulls first, then numbers by value or texts in the locale's order. Each
    // distinct text is ranked once, so rows compare as numbers.
    const detail::Column& column = table_.column(col);
    std::vector<quint32> texts;
    bool numbers = false;
    for (int i : visible_) {
        const detail::Cell c = column.at(size_t(i));
        if (c.type == detail::CellType::Text)
            texts.push_back(c.atomId());
        else if (c.type == detail::CellType::Integer || c.type == detail::CellType::Float)
            numbers = true;
    }
    auto order = [this](int c) { return sortAscending_ ? c < 0 : c > 0; };
    if (numbers && !texts.empty()) { // a column of mixed values compares them as text
        std::stable_sort(visible_.begin(), visible_.end(), [&](int a, int b) {
            return order(compareValues(cellValue(size_t(a), col), cellValue(size_t(b), col)));
        });
        return;
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    std::sort(texts.begin(), texts.end(), [this](quint32 a, quint32 b) {
        return QString::localeAwareCompare(atoms_.text(a), atoms_.text(b)) < 0;
    });
    std::unordered_map<quint32, int> rank;
    rank.reserve(texts.size());
    for (size_t k = 0; k < texts.size(); ++k)
        rank[texts[k]] =
            k > 0 && QString::localeAwareCompare(atoms_.text(texts[k - 1]), atoms_.text(texts[k])) == 0
                ? rank[texts[k - 1]]
                : int(k);
    std::vector<double> key(table_.rowCount());
    for (int i : visible_) {
        const detail::Cell c = column.at(size_t(i));
        if (c.type == detail::CellType::Text)
            key[size_t(i)] = rank[c.atomId()];
        else if (c.type == detail::CellType::Integer)
            key[size_t(i)] = double(c.asInteger());
        else if (c.type == detail::CellType::Float)
            key[size_t(i)] = c.asReal();
    }
    std::stable_sort(visible_.begin(), visible_.end(), [&](int a, int b) {
        const bool xn = column.at(size_t(a)).isNull(), yn = column.at(size_t(b)).isNull();
        if (xn || yn) return order(xn == yn ? 0 : (xn ? -1 : 1));
        const double p = key[size_t(a)], q = key[size_t(b)];
        return order(p < q ? -1 : (p > q ? 1 : 0));
    });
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
