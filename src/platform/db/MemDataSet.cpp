#include "db/MemDataSet.h"

namespace db {

MemDataSet::MemDataSet(QObject* parent) : DataSet(InMemory{}, parent) {}

Field* MemDataSet::addField(const QString& name, FieldKind kind, int size) {
    return declareField(name, kind, size, size);
}

} // namespace db
