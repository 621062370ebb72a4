/*
 * Moves the current row through editing, inserting, posting, cancelling and deleting, keeping a
 * copy of the row being edited so that it can be put back. Typed values go straight into the row
 * table. Posting then takes one of three paths: for an in-memory set it does nothing more, with
 * cached updates it only marks the row's status, and otherwise it writes the row at once. Handlers
 * run before and after each step. Unless notifications are disabled, signals tell views about
 * changed fields, rows and state. Before anything leaves the row, checkBrowseMode asks bound
 * controls for their pending text and then posts the row or cancels it, depending on modified_.
 */
#include "db/DataSet.h"
#include "db/DataSetValues.h"

#include <algorithm>

namespace db {

// --- Editing -----------------------------------------------------------------

void DataSet::setState(DataSetState s) {
    // Setting the state it already has emits nothing, so listeners hear only real transitions.
    if (state_ == s) return;
    state_ = s;
    Q_EMIT stateChanged();
}

void DataSet::emitRowChanged(int row) {
    if (!disabled_) Q_EMIT rowChanged(row);
}

// The field normalizes the value, which is then stored as a cell; a withheld field always stores
// an empty cell. If onValidate throws, the old cell and the earlier modified flag come back before
// the exception goes on, so a rejected value leaves the row as it was.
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
            // The current index is asked for again and checked, so nothing is written back when
            // there is no current row after the validator ran.
            if (currentIndex() >= 0) table_.set(size_t(currentIndex()), f.index(), old);
            modified_ = wasModified;
            throw;
        }
    }
    // onChange runs only for a value that passed validation.
    if (f.onChange) f.onChange(f);
    if (!disabled_) Q_EMIT fieldChanged(&f);
    emitRowChanged(cur_);
}

// The new row goes at the end of the table, but at position at in the visible list. at is clamped
// to 0..visible count: with 4 visible rows, an at of 9 becomes 4, the end. modified_ is cleared
// after onNewRecord, so defaults set there do not count as a change, and checkBrowseMode cancels
// the row if nothing else is typed.
void DataSet::startInsert(int at) {
    if (!isActive()) throw Error(QStringLiteral("数据集没有打开"));
    if (readOnly_) throw Error(QStringLiteral("数据集是只读的"));
    // Only one row can be in edit or insert, so any row still being edited is posted or cancelled
    // first.
    checkBrowseMode();
    runHandler(beforeInsert);
    runHandler(beforeScroll);
    const int rowIndex = int(appendRow());
    at = std::clamp(at, 0, int(visible_.size()));
    visible_.insert(visible_.begin() + at, rowIndex);
    cur_ = at;
    bof_ = eof_ = false;
    // An inserted row has no backup: cancel removes it instead of restoring it.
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
    // With no current row (cur_ of -1) the new row goes at the top.
    startInsert(cur_ < 0 ? 0 : cur_);
}

void DataSet::edit() {
    if (!isActive()) throw Error(QStringLiteral("数据集没有打开"));
    if (isEditing()) return;
    // Editing an empty set appends a new row instead.
    if (visible_.empty()) {
        append();
        return;
    }
    if (readOnly_) throw Error(QStringLiteral("数据集是只读的"));
    runHandler(beforeEdit);
    // The backup holds the values together with the cached status and original, and cancel and
    // deleteRecord put all of them back.
    editBackup_ = takeRow(size_t(currentIndex()));
    modified_ = false;
    setState(DataSetState::Edit);
    runHandler(afterEdit);
}

// updatingRecord lets bound controls push their pending text or refuse with ok set to false, which
// aborts. The second isEditing check covers a listener that already posted or cancelled the row.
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
                // With cached updates only the status changes: a new row becomes Inserted, and an
                // Unchanged row that was modified becomes Modified, with the backup kept as its
                // original. A row that is already Inserted or Modified keeps its status and its
                // first original.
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
                // When writeRow returns values, they replace the row's cells.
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

// Only bound string fields with a positive size and a source table are checked. In edit mode a
// text equal to the backup's is skipped. For example, a field of size 10 holding 12 characters
// throws an error that names 10 and 12.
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
        throw Error(QStringLiteral("“%1”最多只能有 %2 个字符，现在有 %3 个字符，请缩短后再保存。")
                        .arg(f->label())
                        .arg(f->size_)
                        .arg(length));
    }
}

void DataSet::cancel() {
    if (!isEditing()) return;
    runHandler(beforeCancel);
    // An inserted row is removed. An edited row gets its backup back through putRow, which also
    // restores its cached status and original.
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
    // A null field tells listeners that every field may have changed.
    if (!disabled_) Q_EMIT fieldChanged(nullptr);
    notifyCurrent();
    runHandler(afterCancel);
}

// Needs a valid cur_. eraseRow shifts the higher table indices in visible_ down by one. cur_ keeps
// its position, so the next row becomes current, or the last row if the dropped one was last. For
// example, dropping position 2 of 3 leaves cur_ at 1, and dropping the only row leaves cur_ at -1.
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
    // An unmodified row is cancelled; for an inserted row this removes it.
    if (modified_)
        post();
    else
        cancel();
}

// Sets one field on the visible rows given by position and skips positions out of range. The state
// is not changed and the rows are not marked for a cached write. Since many rows may change, views
// get a full reset instead of per-row signals.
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
    // Deleting during an insert only cancels the new row.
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
        // A cached row that was inserted and never written is simply dropped. Any other row is
        // queued with its original values, so the delete finds the row as it is stored.
        if (row.status != RowStatus::Inserted) {
            Row gone = row;
            if (gone.original) gone.values = *gone.original;
            deleted_.push_back(std::move(gone));
        }
    } else {
        // Without caching the row is deleted now, and onDeleteError chooses Retry, Abort or
        // failure just as onPostError does in post.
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

} // namespace db
