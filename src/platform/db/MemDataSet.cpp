/*
 * Builds data sets held only in memory. The constructor puts the data set in its in-memory mode,
 * addField declares columns, and copyOf copies a source's columns before opening and then copies
 * its rows through the usual append, setValue and post sequence.
 */
#include "db/MemDataSet.h"

namespace db {

MemDataSet::MemDataSet(QObject* parent) : DataSet(InMemory{}, parent) {}

Field* MemDataSet::addField(const QString& name, FieldKind kind, int size) {
    return declareField(name, kind, size, size);
}

std::unique_ptr<MemDataSet> MemDataSet::copyOf(const DataSet& source, const QStringList& withheld,
                                               bool currentRowOnly) {
    auto copy = std::make_unique<MemDataSet>();
    std::vector<std::pair<int, Field*>> columns; // source column, copied field
    for (int i = 0; i < source.fieldCount(); ++i) {
        const Field* from = source.field(i);
        // A second column of one name is reachable by position only: not copied.
        if (copy->findField(from->fieldName())) continue;
        Field* to = copy->addField(from->fieldName(), from->kind(),
                                   from->kind() == FieldKind::Decimal ? from->scale() : from->size());
        to->displayLabel = from->displayLabel;
        to->displayFormat = from->displayFormat;
        to->displayWidth = from->displayWidth;
        to->visible = from->visible;
        columns.emplace_back(i, to);
    }
    copy->setWithheldFields(withheld);
    copy->open();
    if (!source.isActive()) return copy;
    // With currentRowOnly, first and last are both recNo(). A negative recNo is raised to 0 for
    // first but stays negative for last, so no row is copied.
    const int first = currentRowOnly ? source.recNo() : 0;
    const int last = currentRowOnly ? source.recNo() : source.recordCount() - 1;
    for (int r = std::max(first, 0); r <= last; ++r) {
        copy->append();
        for (const auto& [column, field] : columns)
            field->setValue(source.valueAt(r, column));
        copy->post();
    }
    copy->first();
    return copy;
}

} // namespace db
