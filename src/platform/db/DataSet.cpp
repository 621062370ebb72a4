/*
 * Carries the definition side of a data set: in-memory columns, field objects made on demand,
 * named parameters, withheld columns, master/detail links and grouped view updates. Fields are
 * owned in owned_ and found by lower-case name in fieldsByName_; once the data set is open, only
 * fields bound to a column are found. A detail data set copies master field values into parameters
 * of the same name and requeries when any of them changes.
 */
#include "db/DataSet.h"
#include "db/DataSetValues.h"

#include <QRegularExpression>
#include <algorithm>

namespace db {

DataSet::DataSet(Connection* connection, QObject* parent) : QObject(parent), conn_(connection) {}

DataSet::DataSet(InMemory, QObject* parent) : QObject(parent), inMemory_(true) {}

DataSet::~DataSet() = default;

Field* DataSet::declareField(const QString& name, FieldKind kind, int size, int scale) {
    if (isActive()) throw Error(QStringLiteral("数据集已打开，不能增加字段 '%1'").arg(name));
    const QString key = name.toLower();
    // A name is a duplicate only if it was declared; a field that fieldByName made earlier is
    // reused, so handlers already attached to it stay.
    auto it = fieldsByName_.find(key);
    if (it != fieldsByName_.end() &&
        std::find(declared_.begin(), declared_.end(), it->second) != declared_.end())
        throw Error(QStringLiteral("字段 '%1' 重复").arg(name));
    // A field a window reached before (to attach handlers) becomes the column.
    Field* f = it != fieldsByName_.end() ? it->second : newField(name);
    fieldsByName_[key] = f;
    f->kind_ = kind;
    // Size applies only to text and scale only to decimals, with negatives clamped:
    // declareField("amt", Decimal, 10, 2) gives size 0 and scale 2.
    f->size_ = kind == FieldKind::String ? qMax(0, size) : 0;
    f->scale_ = kind == FieldKind::Decimal ? qMax(0, scale) : -1;
    // The index is the position in declared_, so the first declared column is 0.
    f->index_ = int(declared_.size());
    declared_.push_back(f);
    setColumns(declared_); // known before the first open, as the designer lists them
    return f;
}

void DataSet::removeAllRows() {
    if (!isActive()) return;
    // An open edit is cancelled first, before its row disappears with the rest.
    if (isEditing()) cancel();
    clearRows();
    visible_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    // While controls are disabled no reset is sent; enableControls sends one when the count
    // returns to zero.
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
    // The search ignores case, so "ID" and "id" share one entry, which keeps the spelling it was
    // first given.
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
    // A quoted literal is matched whole first, so a colon inside it is not a parameter: in 'a:b' =
    // :x only x is captured, and doubled quotes stay inside the literal.
    static const QRegularExpression re(QStringLiteral("'(?:[^']|'')*'|:([A-Za-z_][A-Za-z0-9_]*)"));
    for (auto it = re.globalMatch(sql_); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty() && !names.contains(m.captured(1), Qt::CaseInsensitive))
            names << m.captured(1);
    }
    return names;
}

void DataSet::setWithheldFields(const QStringList& fields) {
    withheld_ = fields;
    // The list is always stored, but blanking runs only on open data with a non-empty list;
    // emptying the list leaves held rows as they are.
    if (!isActive() || withheld_.isEmpty()) return;
    blankWithheld();
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
}

// --- Fields ------------------------------------------------------------------

Field* DataSet::findField(const QString& name) const {
    auto it = fieldsByName_.find(name.toLower());
    if (it == fieldsByName_.end()) return nullptr;
    // Once open, a field that the query did not bind is not found.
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

// --- Master/detail --------------------------------------------------------------

void DataSet::setMasterSource(DataSet* master) {
    // The previous master's connections are dropped first, so only the new master triggers
    // requeries.
    disconnect(masterConn1_);
    disconnect(masterConn2_);
    disconnect(masterConn3_);
    master_ = master;
    if (!master) return;
    masterConn1_ = connect(master, &DataSet::currentChanged, this, &DataSet::masterChanged);
    masterConn2_ = connect(master, &DataSet::modelReset, this, &DataSet::masterChanged);
    masterConn3_ = connect(master, &DataSet::fieldChanged, this, [this](Field* f) {
        // A null field means the whole master row changed.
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
        // A closed master gives null to each matching parameter.
        const QVariant v = master_->isActive() ? master_->fieldByName(name)->value() : QVariant();
        const QVariant old = param(name);
        // Values are compared in storage form, and nullness is compared on its own, so a change
        // between null and a value counts even when sameValue matches them.
        if (!sameValue(toStorage(v), toStorage(old)) || v.isNull() != old.isNull()) {
            setParam(name, v);
            changed = true;
        }
    }
    // A closed detail only stores the new parameters; its next open uses them.
    if (changed && isActive()) requery();
}

// --- Grouped UI updates ---------------------------------------------------------

void DataSet::enableControls() {
    // Calls nest: two disableControls need two enableControls, and an extra enable at zero does
    // nothing.
    if (disabled_ > 0 && --disabled_ == 0) {
        Q_EMIT modelReset();
        Q_EMIT stateChanged();
        Q_EMIT currentChanged();
    }
}

} // namespace db
