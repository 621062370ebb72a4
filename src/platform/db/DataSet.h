#pragma once

#include "db/Connection.h"
#include "db/Storage.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class DataSet;
class Field;

// The values of one row, as a client-side filter sees them.
class RecordView {
public:
    QVariant value(const QString& fieldName) const;
    QString string(const QString& fieldName) const { return value(fieldName).toString(); }

private:
    friend class DataSet;
    RecordView(const DataSet& ds, size_t row) : ds_(ds), row_(row) {}
    const DataSet& ds_;
    size_t row_;
};

// What a column holds, from its declared type.
enum class FieldKind { Unknown, String, Memo, Integer, Float, Decimal, Boolean, DateTime, Blob };

enum class DataSetState { Inactive, Browse, Edit, Insert };

// What a post or delete error handler decides.
enum class ErrorAction { Fail, Abort, Retry };

// A column of a data set, reached by name. A field object lives as long as its
// data set and keeps its handlers and display settings across re-opens; it reads
// and writes the value of the data set's current row.
class Field {
public:
    const QString& fieldName() const { return name_; }
    FieldKind kind() const { return kind_; }
    int scale() const { return scale_; } // decimals of a decimal column, -1 otherwise
    int size() const { return size_; }   // declared length of a text column, 0 when none
    int index() const { return index_; } // column number, -1 while not bound
    bool isBound() const { return index_ >= 0; }
    bool isWithheld() const; // see DataSet::setWithheldFields
    DataSet& dataSet() const { return *ds_; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const; // null reads as empty text, dates as "yyyy-MM-dd HH:mm:ss"
    qint64 asInteger() const;
    int asInt() const { return int(asInteger()); }
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QDate asDate() const { return asDateTime().date(); }
    QByteArray asBytes() const;
    // The value as shown: display format applied ("0.00", "yyyy-MM-dd", ...).
    QString displayText() const;
    // The name the operator knows the field by, for messages: its displayLabel, else the
    // label of a control or the caption of a grid column that shows it (asked through
    // DataSet::labelWanted), else its name.
    QString label() const;

    // Assigns a value to the current row; the data set must be editing or inserting.
    // Runs onValidate first (which may throw to refuse the value), then onChange.
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }

    // Display settings read by grids and bound controls.
    QString displayLabel;
    QString displayFormat;
    int displayWidth = 0; // pixels, 0 = the grid decides
    bool visible = true;
    bool readOnly = false;
    bool required = false;

    // onValidate sees the field with the new value already in place; throwing
    // (Abort or Error) puts the previous value back and refuses the assignment.
    std::function<void(Field&)> onValidate;
    std::function<void(Field&)> onChange;

    // Converts a value to what this field stores (numbers rounded to the scale,
    // dates as text, booleans as 0/1).
    QVariant normalize(const QVariant& v) const;
    static QString format(const QVariant& stored, FieldKind kind, const QString& displayFormat);

private:
    friend class DataSet;
    Field(DataSet* ds, QString name) : ds_(ds), name_(std::move(name)) {}
    QVariant stored() const; // the current row's cell as kept
    DataSet* ds_;
    QString name_;
    FieldKind kind_ = FieldKind::Unknown;
    int scale_ = -1;
    int size_ = 0;
    int digits_ = 0; // declared digits of a decimal column, 0 when none
    int index_ = -1;
    QString tableName_;  // base table the column comes from, if any
    QString originName_; // its name in that table
};

// A query with named parameters whose rows are all fetched at open, with the
// browse/edit/insert discipline of a data set: append, edit, post, cancel and
// delete write to one update table by its key columns, or, with cached updates,
// are kept until applyUpdates() writes them all.
class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(Connection* connection = nullptr, QObject* parent = nullptr);
    ~DataSet() override;

    // --- Definition -------------------------------------------------------
    void setConnection(Connection* c) { conn_ = c; }
    Connection* connection() const { return conn_; }
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    const Params& params() const { return params_; }
    // Table that posts write to; derived from the first FROM table when empty.
    void setUpdateTable(const QString& table) { updateTable_ = table; }
    QString updateTable() const;
    // Columns that identify a row in the update table; derived from its primary
    // key when empty. A table without one is addressed by the engine's row id,
    // read with each row, together with the row's original values; where the row
    // id cannot be read, by the original values alone. An update or delete that
    // would touch more than one row is refused.
    void setKeyFields(const QStringList& fields) { keyFields_ = fields; }
    void setReadOnly(bool ro) { readOnly_ = ro; }
    bool isReadOnly() const { return readOnly_; }
    void setCachedUpdates(bool on) { cached_ = on; }
    bool cachedUpdates() const { return cached_; }
    // Columns (any case) whose values the data set does not hold: they stay
    // columns, empty in the rows held now and in every row read later, so that
    // nothing shown, summed, exported or printed from the data set carries them.
    // They are not written either: a post leaves them as they are stored, and a
    // value given to one is dropped.
    void setWithheldFields(const QStringList& fields);
    const QStringList& withheldFields() const { return withheld_; }

    // --- Open and close ---------------------------------------------------
    void open();
    void close();
    void requery(); // runs the query again and goes to its first row
    // Reads the current row again from its update table by its key, in place; a row
    // deleted meanwhile leaves the data set. Nothing else is read, and the views hear
    // only of the values that were stored differently.
    void refreshRecord();
    bool isActive() const { return state_ != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }

    // --- Fields -----------------------------------------------------------
    int fieldCount() const { return int(columns_.size()); }
    Field* field(int index) const { return columns_.at(size_t(index)); }
    // The field of that name (any case); throws Error when the open data set has
    // no such column. Before the first open it creates the field, so handlers can
    // be attached in a window's constructor.
    Field* fieldByName(const QString& name);
    Field* findField(const QString& name) const;
    QStringList fieldNames() const;

    // --- Position ---------------------------------------------------------
    int recordCount() const { return int(visible_.size()); }
    bool isEmpty() const { return visible_.empty(); }
    int recNo() const { return cur_; } // 0-based row of the current record, -1 when empty
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    // Moves to the first row whose fields equal the values (text compared without
    // case, trimmed); false and no move when there is none.
    bool locate(const QStringList& fields, const QVariantList& values, bool partialKey = false);
    bool locate(const QString& fieldName, const QVariant& value) {
        return locate(QStringList{fieldName}, QVariantList{value});
    }

    // Value of a column in any visible row, without moving.
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& fieldName) const;

    // --- Editing ----------------------------------------------------------
    DataSetState state() const { return state_; }
    bool isEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    bool isModified() const { return modified_; }
    void append(); // a new row at the end, in insert state
    void insert(); // a new row before the current one
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a modified row, cancels an untouched one; what a move to another row does.
    void checkBrowseMode();
    // Gives a field the same value in the listed visible rows as their stored value,
    // for rows that one statement of the caller has just written: nothing is written,
    // no handler runs, and the views are told once. Not while a row is being edited.
    void setStoredValues(Field* field, const QVariant& value, const std::vector<int>& rows);

    // --- Cached updates ---------------------------------------------------
    bool hasPendingUpdates() const;
    // Writes every pending insert, change and delete; on failure throws and keeps
    // every change pending (the caller rolls its transaction back).
    void applyUpdates();
    // The two halves of applyUpdates, for a caller whose transaction commits in
    // between: the rows stay pending until commitUpdates, so a failed commit (and its
    // rollback) loses nothing. The rows stay where they are: commitUpdates tells the
    // views only of the values that the engine stored differently (a key it gave).
    void writeUpdates();
    void commitUpdates();
    void cancelUpdates(); // throws every pending change away

    // --- Client-side filter and order ---------------------------------------
    void setFilter(std::function<bool(const RecordView&)> accept);
    void clearFilter() { setFilter(nullptr); }
    bool isFiltered() const { return bool(filter_); }
    // Orders the rows by a field; an empty name restores the query's order.
    void setSort(const QString& fieldName, bool ascending = true);
    QString sortField() const { return sortField_; }
    bool sortAscending() const { return sortAscending_; }

    // --- Master/detail ----------------------------------------------------
    // Each parameter named like a field of the master takes that field's value;
    // the data set requeries whenever those values change. nullptr detaches.
    void setMasterSource(DataSet* master);
    DataSet* masterSource() const { return master_; }

    // --- Grouped UI updates -----------------------------------------------
    void disableControls() { ++disabled_; }
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // --- Events (one handler each; a handler may throw Abort to stop) -----
    std::function<void(DataSet&)> beforeOpen, afterOpen, beforeClose, afterClose;
    std::function<void(DataSet&)> beforeInsert, afterInsert, onNewRecord;
    std::function<void(DataSet&)> beforeEdit, afterEdit;
    std::function<void(DataSet&)> beforePost, afterPost;
    std::function<void(DataSet&)> beforeCancel, afterCancel;
    std::function<void(DataSet&)> beforeDelete, afterDelete;
    std::function<void(DataSet&)> beforeScroll, afterScroll;
    std::function<void(DataSet&, const Error&, ErrorAction&)> onPostError, onDeleteError;

protected:
    // An in-memory data set: no connection or SQL; the declared fields are its
    // columns, and its rows live in memory only (posts and deletes write nothing).
    struct InMemory {};
    DataSet(InMemory, QObject* parent);
    // Declares a column of an in-memory data set while it is closed.
    Field* declareField(const QString& name, FieldKind kind, int size, int scale);
    // Removes every row of an in-memory data set; it stays open.
    void removeAllRows();

Q_SIGNALS:
    void stateChanged();
    // A post is about to write the row, or the row is about to be left: bound
    // controls and open grid cells put in what is still typed in them, and clear ok
    // when a typed value is refused (the post or the move then stops).
    void updatingRecord(bool& ok);
    // The current row moved (also after open, requery and filter changes).
    void currentChanged();
    // A value of the current row changed; field is null when the whole row did.
    void fieldChanged(db::Field* field);
    void modelReset();
    // A message names the field: a view that shows it under a label puts that label in
    // (the first one to answer wins).
    void labelWanted(const db::Field* field, QString& label);
    void rowInserted(int row);
    void rowRemoved(int row);
    // Values of a visible row changed: those of the fields whose indexes are listed, or
    // any of them when the list is empty.
    void rowChanged(int row, const QList<int>& fields = {});

private:
    friend class Field;
    friend class RecordView;
    enum class RowStatus : quint8 { Unchanged, Inserted, Modified };
    // What a stored row carries besides its cells, kept only once some row
    // needs it (cached updates), at the same index as the row in table_.
    struct RowState {
        std::unique_ptr<detail::Cells> original; // stored values while modified
        RowStatus status = RowStatus::Unchanged;
    };
    // A row taken out of the table with its state: an edit's backup, a deleted
    // row waiting to be written, a row being written.
    struct Row {
        detail::Cells values;
        std::unique_ptr<detail::Cells> original;
        RowStatus status = RowStatus::Unchanged;

        Row() = default;
        Row(Row&&) noexcept = default;
        Row& operator=(Row&&) noexcept = default;
        Row(const Row& o)
            : values(o.values), original(o.original ? std::make_unique<detail::Cells>(*o.original) : nullptr),
              status(o.status) {}
    };

    // Index in table_ of the current row, -1 when there is none.
    int currentIndex() const {
        return cur_ >= 0 && cur_ < int(visible_.size()) ? visible_[size_t(cur_)] : -1;
    }
    Row takeRow(size_t index) const;
    void putRow(size_t index, const Row& row);
    RowStatus statusOf(size_t index) const {
        return index < states_.size() ? states_[index].status : RowStatus::Unchanged;
    }
    RowState& stateOf(size_t index);
    size_t appendRow();
    void eraseRow(size_t index);
    QVariant cellValue(size_t index, int column) const {
        return detail::cellValue(table_.at(index, column), atoms_);
    }
    int rowIndex(int visibleRow) const { return visible_.at(size_t(visibleRow)); }
    void setState(DataSetState s);
    Field* newField(const QString& name);
    // first: the statement's column that is the data set's first.
    void bindFields(sqlite3_stmt* stmt, int first);
    void rebuildVisible(bool keepCurrent);
    // Shows the rows afresh with the first one current, and tells the views.
    void rebuildAtFirstRow();
    void sortVisible(int column);
    void setCurrent(int row, bool fireScroll);
    void scroll(const std::function<void()>& move);
    void startInsert(int at);
    // Takes the current row out of the data set, writing nothing; the next row becomes
    // current.
    void dropCurrentRow();
    // Writes one row to the update table; returns the stored values of an insert.
    std::optional<detail::Cells> writeRow(const Row& row);
    void writeDelete(const Row& row);
    const TableInfo& writableTable();
    QString deriveUpdateTable() const;
    // True when the keys name one row at most (an integer or primary key).
    bool resolveKeys(const TableInfo& table, QStringList& keys) const;
    // unique is set when the condition names one row at most.
    QString whereClause(const TableInfo& table, const Row& row, const QStringList& keys, Params& params,
                        bool& unique) const;
    detail::Cells refetchInserted(const TableInfo& table, const Row& row, qint64 rowId);
    // The fields that hold columns of the table, with their quoted column names.
    struct TableFields {
        QString table;
        std::vector<std::pair<const Field*, QString>> fields;
    };
    // Built once for a table and a set of columns: a save reads them for every row.
    const TableFields& tableFields(const TableInfo& table) const;
    void setColumns(std::vector<Field*> columns);
    // The quoted columns of the table that this data set holds, and their fields' indexes.
    QStringList storedColumns(const TableInfo& table, std::vector<int>& fieldIndexes) const;
    void loadRows(sqlite3_stmt* stmt, int first);
    // Empties the withheld columns of the rows held.
    void blankWithheld();
    void clearRows();
    // The current row's cell of a bound field; a null cell when there is no row.
    detail::Cell currentCell(const Field& f) const {
        const int index = currentIndex();
        return index >= 0 && f.index_ >= 0 && f.index_ < table_.columnCount()
                   ? table_.at(size_t(index), f.index_)
                   : detail::Cell();
    }
    QStringList paramNames() const;
    void masterChanged();
    void notifyCurrent();
    void emitRowChanged(int row);
    void setFieldValue(Field& f, const QVariant& v);
    // Refuses a text longer than its column declares, of a field given a value in
    // the current edit.
    void checkTextSizes() const;
    // The query with the update table's row id as its first column, when the table
    // has no key and the query lets the row id be read; empty otherwise.
    QString sqlWithRowId();
    // Runs an update or delete of one row; one whose condition is not sure to name
    // a single row is undone and refused when it touched more than one.
    int executeOnOneRow(const TableInfo& table, const QString& sql, const Params& params, bool unique);
    void runHandler(const std::function<void(DataSet&)>& h) {
        if (h) h(*this);
    }

    Connection* conn_ = nullptr;
    QString sql_;
    Params params_;
    QString updateTable_;
    QStringList keyFields_;
    bool readOnly_ = false;
    bool cached_ = false;
    bool inMemory_ = false;
    std::vector<Field*> declared_; // the columns of an in-memory data set
    QStringList withheld_;

    DataSetState state_ = DataSetState::Inactive;
    std::vector<Field*> columns_; // set through setColumns
    mutable std::optional<TableFields> tableFields_;
    std::map<QString, Field*> fieldsByName_; // lower-case name -> field
    std::vector<std::unique_ptr<Field>> owned_;
    detail::Table table_;
    detail::AtomPool atoms_;                                // texts and blobs of the cells
    std::vector<RowState> states_;                          // empty while every row is unchanged
    std::vector<Row> deleted_;                              // pending deletes with cached updates
    std::vector<std::pair<size_t, detail::Cells>> written_; // stored values of written inserts
    std::vector<int> visible_;                              // indexes into table_, in shown order
    int rowIdColumn_ = -1; // column of table_ after the fields holding the row id, -1 when none
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    std::optional<Row> editBackup_;

    std::function<bool(const RecordView&)> filter_;
    QString sortField_;
    bool sortAscending_ = true;

    QPointer<DataSet> master_;
    QMetaObject::Connection masterConn1_, masterConn2_, masterConn3_;
    int disabled_ = 0;
};

} // namespace db
