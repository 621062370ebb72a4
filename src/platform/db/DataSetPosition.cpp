/*
 * Moves the current row over visible_ and keeps the bof_ and eof_ flags. Each move goes through
 * scroll, which posts or cancels an edit first, runs the scroll handlers around the move and
 * signals the new current row. locate searches the visible rows in order and moves to the first
 * match.
 */
#include "db/DataSet.h"
#include "db/DataSetValues.h"

namespace db {

// --- Position ----------------------------------------------------------------

void DataSet::notifyCurrent() {
    if (disabled_) return;
    Q_EMIT currentChanged();
}

// Unlike scroll, this neither posts nor cancels an edit and leaves the flags alone.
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
    // bof_ is set even when there are no rows.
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
    // An out-of-range row is ignored. Moving to the same row while editing still goes through
    // scroll, so the edit is posted or cancelled.
    if (!isActive() || row < 0 || row >= int(visible_.size())) return;
    if (row == cur_ && !isEditing()) return;
    scroll([this, row] {
        cur_ = row;
        bof_ = eof_ = false;
    });
}

// Returns false when the field and value counts differ, and throws for an unknown field. Strings
// are trimmed and compared without case, and partialKey matches by prefix, so "ab" finds "Abc ".
// Other values are converted to storage form and compared by value.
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
            // The flags are cleared even when the match is already the current row.
            bof_ = eof_ = false;
            notifyCurrent();
            return true;
        }
    }
    return false;
}

QVariant DataSet::valueAt(int row, int column) const {
    // An out-of-range row or column gives an invalid QVariant.
    if (row < 0 || row >= int(visible_.size()) || column < 0 || column >= int(columns_.size())) return {};
    return cellValue(size_t(visible_[size_t(row)]), column);
}

QVariant DataSet::valueAt(int row, const QString& fieldName) const {
    const Field* f = findField(fieldName);
    return f ? valueAt(row, f->index()) : QVariant();
}

} // namespace db
