#pragma once

#include "db/DataSet.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace db {

// Connects a data set to the controls that show it. With autoEdit off, typing into a
// bound control never starts editing: only the window's actions do.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);

    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return ds_; }
    bool autoEdit = true;
    // True when bound controls may change values now.
    bool canModify() const;

    // The window's handlers: state changes, and every row move or field change
    // (field is null when the row moved).
    std::function<void(DataSource&)> onStateChange;
    std::function<void(DataSource&, Field*)> onDataChange;

Q_SIGNALS:
    void stateChanged();
    void dataChanged(db::Field* field);
    void dataSetChanged();
    // Relayed from DataSet::updatingRecord and DataSet::labelWanted.
    void updatingRecord(bool& ok);
    void labelWanted(const db::Field* field, QString& label);

private:
    QPointer<DataSet> ds_;
    QList<QMetaObject::Connection> links_;
};

} // namespace db
