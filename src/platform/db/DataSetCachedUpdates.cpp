#include "db/DataSet.h"

#include <algorithm>

namespace db {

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
    // Nothing was pending: the rows and their states are as shown.
    if (written_.empty() && states_.empty() && deleted_.empty()) return;
    // The rows shown are the rows written, in the same places (deleted ones left the
    // views when they were deleted): the views hear only of the values that changed.
    std::vector<std::pair<size_t, QList<int>>> changed;
    for (auto& [i, values] : written_) {
        if (i >= table_.rowCount()) continue;
        QList<int> fields;
        for (int c = 0; c < int(columns_.size()) && c < values.size(); ++c)
            if (!detail::sameCell(table_.at(i, c), values[c], atoms_)) fields << c;
        table_.setRow(i, values);
        if (!fields.isEmpty()) changed.emplace_back(i, std::move(fields));
    }
    written_.clear();
    states_.clear();
    deleted_.clear();
    if (!disabled_ && !changed.empty()) {
        std::vector<int> shownAt(table_.rowCount(), -1);
        for (size_t r = 0; r < visible_.size(); ++r)
            shownAt[size_t(visible_[r])] = int(r);
        for (const auto& [i, fields] : changed)
            if (shownAt[i] >= 0) Q_EMIT rowChanged(shownAt[i], fields);
    }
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

} // namespace db
