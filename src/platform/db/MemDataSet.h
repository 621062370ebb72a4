#pragma once

#include "db/DataSet.h"

#include <memory>

namespace db {

// A data set whose rows live in memory only: its columns are declared in code,
// rows are appended, edited, sorted, filtered and deleted as in any data set, and
// nothing reaches a database. Grids show it and reports print it like a query.
//
//     MemDataSet t;
//     t.addField("Fname", FieldKind::String, 100);
//     t.addField("n1", FieldKind::Float);
//     t.open();
//     t.append();
//     t.fieldByName("fname")->setValue("螺丝");
//     t.post();
class MemDataSet : public DataSet {
    Q_OBJECT
public:
    explicit MemDataSet(QObject* parent = nullptr);

    // Declares a column while the data set is closed. size is the length of a
    // String column and the decimals of a Decimal one; other kinds ignore it.
    Field* addField(const QString& name, FieldKind kind, int size = 0);
    // Removes every row; the data set stays open with its columns.
    void emptyTable() { removeAllRows(); }

    // An open copy of the columns of a data set (kinds, sizes and display settings)
    // and of the rows it shows, or of its current row only, at the first row.
    // The withheld columns hold nothing (see setWithheldFields).
    static std::unique_ptr<MemDataSet> copyOf(const DataSet& source, const QStringList& withheld,
                                              bool currentRowOnly = false);
};

} // namespace db
