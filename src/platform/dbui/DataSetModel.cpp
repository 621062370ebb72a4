/*
 * Qt table model over a DataSet: each grid column shows either one bound field or a row total of
 * several fields, and may be concealed. refreshColumns builds the shown columns from the
 * configured GridColumn list, or from every visible field when that list is empty, and caches per
 * column the field, the summed fields and the concealed flag, which valueAt, data and flags read.
 * The row count is mirrored in rows_ and updated only from the DataSet's reset, insert and remove
 * signals, inside the matching begin/end calls. setData makes the edited row current, puts the
 * DataSet in edit mode, sets the field and, for a postAtOnce column, posts.
 */
#include "dbui/DataSetModel.h"

#include "ui/Dialogs.h"

#include <algorithm>

namespace db {

DataSetModel::DataSetModel(DataSet* ds, QObject* parent) : QAbstractTableModel(parent) {
    setDataSet(ds);
}

// The old DataSet's connections are dropped first, so its signals no longer reach this model once
// another is set.
void DataSetModel::setDataSet(DataSet* ds) {
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    beginResetModel();
    ds_ = ds;
    rows_ = ds ? ds->recordCount() : 0;
    refreshColumns();
    endResetModel();
    if (!ds) return;
    links_ << connect(ds, &DataSet::modelReset, this, [this] {
        beginResetModel();
        rows_ = ds_->recordCount();
        refreshColumns();
        endResetModel();
        Q_EMIT currentRowChanged(ds_->recNo());
    });
    links_ << connect(ds, &DataSet::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        ++rows_;
        endInsertRows();
    });
    links_ << connect(ds, &DataSet::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        --rows_;
        endRemoveRows();
    });
    links_ << connect(ds, &DataSet::rowChanged, this, [this](int row, const QList<int>& fields) {
        // A row outside the mirrored count, or a model without columns, has nothing to redraw.
        if (row < 0 || row >= rows_ || effective_.isEmpty()) return;
        // Only the columns that show a changed field are drawn again.
        int first = 0, last = int(effective_.size()) - 1;
        // An empty field list means the whole row changed. With fields {5} and only column 2
        // showing field 5, first and last both stop at 2 and one cell is redrawn.
        if (!fields.isEmpty()) {
            while (first <= last && !showsAny(first, fields))
                ++first;
            while (last >= first && !showsAny(last, fields))
                --last;
            if (first > last) return;
        }
        Q_EMIT dataChanged(index(row, first), index(row, last));
    });
    links_ << connect(ds, &DataSet::currentChanged, this, [this] { Q_EMIT currentRowChanged(ds_->recNo()); });
}

void DataSetModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    refreshColumns();
    endResetModel();
}

// fields_, sumFields_ and effective_ stay index-aligned per column; in the default branch
// sumFields_ stays empty, which showsAny and the row-sum lookups rely on.
void DataSetModel::refreshColumns() {
    effective_.clear();
    fields_.clear();
    sumFields_.clear();
    concealedColumns_.clear();
    if (columns_.isEmpty()) {
        if (!ds_) return;
        // Each visible field becomes a column, shown as a check box when it is Boolean.
        for (int i = 0; i < ds_->fieldCount(); ++i) {
            Field* f = ds_->field(i);
            if (!f->visible) continue;
            GridColumn c;
            c.field = f->fieldName();
            c.checkBox = f->kind() == FieldKind::Boolean;
            effective_ << c;
            fields_.push_back(f);
        }
        refreshConcealed();
        return;
    }
    effective_ = columns_;
    // A row-sum column gets a null field entry, and its summed field names that the DataSet does
    // not find are left out of the total.
    for (const GridColumn& c : columns_) {
        std::vector<Field*> sum;
        for (const QString& name : c.rowSum)
            if (Field* f = ds_ ? ds_->findField(name) : nullptr) sum.push_back(f);
        fields_.push_back(ds_ && c.rowSum.isEmpty() ? ds_->findField(c.field) : nullptr);
        sumFields_.push_back(std::move(sum));
    }
    refreshConcealed();
}

// Concealment changes what every cell shows, so the whole grid is announced as changed.
void DataSetModel::setConcealedFields(const QStringList& fields) {
    if (fields == concealed_) return;
    concealed_ = fields;
    refreshConcealed();
    if (rows_ > 0 && !effective_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, int(effective_.size()) - 1));
}

// A plain column is concealed when its field is listed, a row-sum column when any of its summed
// fields is; names match without regard to case.
void DataSetModel::refreshConcealed() {
    concealedColumns_.assign(size_t(effective_.size()), false);
    if (concealed_.isEmpty()) return;
    for (int i = 0; i < effective_.size(); ++i) {
        const GridColumn& c = effective_[i];
        bool hidden = c.rowSum.isEmpty() && concealed_.contains(c.field, Qt::CaseInsensitive);
        for (const QString& name : c.rowSum)
            hidden = hidden || concealed_.contains(name, Qt::CaseInsensitive);
        concealedColumns_[size_t(i)] = hidden;
    }
}

// Tests by field index, so only bound fields count.
bool DataSetModel::showsAny(int column, const QList<int>& fields) const {
    auto listed = [&fields](const Field* f) { return f && f->isBound() && fields.contains(f->index()); };
    if (size_t(column) < fields_.size() && listed(fields_[size_t(column)])) return true;
    if (size_t(column) >= sumFields_.size()) return false; // every visible field: no row totals
    return std::any_of(sumFields_[size_t(column)].begin(), sumFields_[size_t(column)].end(), listed);
}

QList<GridColumn> DataSetModel::effectiveColumns() const {
    return effective_;
}

// Returns null for an unbound field, so the callers show and edit nothing in that column.
Field* DataSetModel::fieldAt(int column) const {
    if (column < 0 || column >= int(fields_.size())) return nullptr;
    Field* f = fields_[size_t(column)];
    return f && f->isBound() ? f : nullptr;
}

int DataSetModel::columnOf(const QString& fieldName) const {
    for (int i = 0; i < effective_.size(); ++i)
        if (effective_[i].field.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(effective_.size());
}

QVariant DataSetModel::valueAt(int row, int column) const {
    if (!ds_ || row < 0 || row >= rows_ || isConcealed(column)) return {};
    // Null summed values are skipped; when all are null the total is null, not 0, so an empty row
    // shows no total.
    if (isRowSum(column)) {
        double sum = 0;
        bool any = false;
        for (const Field* f : sumFields_[size_t(column)]) {
            if (!f->isBound()) continue;
            const QVariant v = ds_->valueAt(row, f->index());
            if (v.isNull() || !v.isValid()) continue;
            sum += v.toDouble();
            any = true;
        }
        // shownSum rounds the total: 0.1 + 0.2 is 0.30000000000000004 and becomes 0.3.
        return any ? QVariant(shownSum(sum)) : QVariant();
    }
    const Field* f = fieldAt(column);
    return f ? ds_->valueAt(row, f->index()) : QVariant();
}

QString DataSetModel::displayText(int row, int column) const {
    if (isConcealed(column)) return {};
    // A total is formatted as a float with the column's own format.
    if (isRowSum(column))
        return Field::format(valueAt(row, column), FieldKind::Float, effective_[column].displayFormat);
    const Field* f = fieldAt(column);
    if (!f) return {};
    const GridColumn& c = effective_[column];
    // The column's display format takes precedence over the field's.
    const QString format = c.displayFormat.isEmpty() ? f->displayFormat : c.displayFormat;
    return Field::format(ds_->valueAt(row, f->index()), f->kind(), format);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !ds_ || index.row() >= rows_ || isConcealed(index.column())) return {};
    if (isRowSum(index.column())) {
        const GridColumn& c = effective_[index.column()];
        switch (role) {
        case Qt::DisplayRole:
            return displayText(index.row(), index.column());
        case Qt::EditRole:
            return valueAt(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return int(c.alignment ? c.alignment : Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    const Field* f = fieldAt(index.column());
    if (!f) return {};
    const GridColumn& c = effective_[index.column()];
    const QVariant raw = ds_->valueAt(index.row(), f->index());
    switch (role) {
    case Qt::DisplayRole:
        // A check-box column shows no text, only its check state.
        if (c.checkBox) return {};
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        // An editor gets a date and time as text in the default format, and a decimal or float as
        // a double.
        if (f->kind() == FieldKind::DateTime) return Field::format(raw, f->kind(), {});
        if (f->kind() == FieldKind::Decimal || f->kind() == FieldKind::Float)
            return raw.isNull() ? QVariant() : QVariant(raw.toDouble());
        return raw;
    case Qt::CheckStateRole:
        if (!c.checkBox) return {};
        // Any nonzero stored value reads as checked.
        return raw.toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (c.alignment) return int(c.alignment);
        if (f->kind() == FieldKind::Integer || f->kind() == FieldKind::Float ||
            f->kind() == FieldKind::Decimal)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // A computed column declares no type: its numbers align as stored ones do.
        if (f->kind() == FieldKind::Unknown) {
            switch (raw.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                break;
            }
        }
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= effective_.size()) return {};
    const GridColumn& c = effective_[section];
    // The header is the column's caption, else the field's label, else the field name.
    if (!c.caption.isEmpty()) return c.caption;
    if (const Field* f = fieldAt(section); f && !f->displayLabel.isEmpty()) return f->displayLabel;
    return c.field;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field* f = fieldAt(index.column());
    const GridColumn& c = effective_[index.column()];
    // A cell is editable only when the model, the column, the field and the DataSet all allow it,
    // the cell is not concealed, and either autoEdit is set or the DataSet is already editing.
    if (editable_ && f && !c.readOnly && !f->readOnly && ds_ && !ds_->isReadOnly() &&
        !isConcealed(index.column()) && (autoEdit || ds_->isEditing())) {
        // A check-box column is toggled through its check state, not through an editor.
        fl |= c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return fl;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !ds_) return false;
    Field* f = fieldAt(index.column());
    if (!f || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    QVariant v = value;
    // A check-state edit is stored as a bool, true only for Qt::Checked.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // The order matters: the DataSet must be on the row and in edit mode before the field takes
    // the value, and posting comes last.
    try {
        if (ds_->recNo() != index.row()) ds_->moveTo(index.row());
        if (!ds_->isEditing()) ds_->edit();
        f->setValue(v);
        if (effective_[index.column()].postAtOnce) ds_->post();
    } catch (const Abort&) {
        return false;
    } catch (const Error& e) {
        dialogs::error(e.message());
        return false;
    }
    return true;
}

double shownSum(double sum) {
    // Rounding to 15 significant digits hides binary noise from the addition, and adding 0.0 turns
    // -0.0 into 0.0.
    return QString::number(sum, 'g', 15).toDouble() + 0.0; // + 0.0: no "-0"
}

} // namespace db
