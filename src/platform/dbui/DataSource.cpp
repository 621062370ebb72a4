/*
 * Relays a data set's state changes, row moves, field changes, record-update checks and label
 * requests both to the window's handler functions and to this source's own signals, which bound
 * controls listen to. setDataSet cuts the previous data set's connections before making new ones,
 * so only one data set feeds the source at a time.
 */
#include "dbui/DataSource.h"

namespace db {

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent) {
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* ds) {
    // Only the connections kept in links_ are cut, so other receivers of the old data set stay
    // connected; a null data set just disconnects and still emits dataSetChanged.
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    ds_ = ds;
    if (ds) {
        links_ << connect(ds, &DataSet::stateChanged, this, [this] {
            if (onStateChange) onStateChange(*this);
            Q_EMIT stateChanged();
        });
        // A row move and a reset both reach the handlers with a null field, which tells them the
        // whole row may differ.
        auto rowMoved = [this] {
            if (onDataChange) onDataChange(*this, nullptr);
            Q_EMIT dataChanged(nullptr);
        };
        links_ << connect(ds, &DataSet::currentChanged, this, rowMoved);
        links_ << connect(ds, &DataSet::modelReset, this, rowMoved);
        links_ << connect(ds, &DataSet::updatingRecord, this,
                          [this](bool& ok) { Q_EMIT updatingRecord(ok); });
        links_ << connect(ds, &DataSet::labelWanted, this,
                          [this](const Field* f, QString& label) { Q_EMIT labelWanted(f, label); });
        links_ << connect(ds, &DataSet::fieldChanged, this, [this](Field* f) {
            if (onDataChange) onDataChange(*this, f);
            Q_EMIT dataChanged(f);
        });
    }
    Q_EMIT dataSetChanged();
}

bool DataSource::canModify() const {
    if (!ds_ || !ds_->isActive() || ds_->isReadOnly()) return false;
    // A row already being edited allows changes whatever autoEdit says; a browsing data set allows
    // them only when autoEdit lets typing start the edit.
    return ds_->isEditing() || autoEdit;
}

} // namespace db
