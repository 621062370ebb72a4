/*
 * Implements the column store: an Interner that maps each distinct UTF-8 text met during a load to
 * one AtomPool id, Columns that keep cells in their narrowest form and widen when a value does not
 * fit, a Table that applies each row operation to all its columns, and conversions between cells
 * and QVariant. Cells carry only ids of texts and blobs, so cellValue and sameCell need the pool
 * the cells were made with. A row must exist through append or appendRow before set, write or
 * erase reach it.
 */
#include "db/Storage.h"

#include <QHashFunctions>
#include <cmath>
#include <limits>

namespace db::detail {

namespace {

// The smallest 32-bit integer is excluded because the Ints form uses its bit pattern (kNullInt) to
// mark a null, so that value must go to the mixed form.
bool fitsInt(Cell c) {
    const qint64 v = c.asInteger();
    return v > std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

} // namespace

// --- Interner ---------------------------------------------------------------

// A quick hash of a short text: the texts of a result are mostly names and codes.
quint32 quickHash(const char* p, qsizetype n) {
    // The length is mixed into the seed because the last partial word is zero-padded: "ab" and
    // "ab\0" read the same tail bytes but still hash apart.
    quint64 h = 0x9e37'79b9'7f4a'7c15ull ^ quint64(n);
    while (n >= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51'afd7'ed55'8ccdull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        quint64 w = 0;
        std::memcpy(&w, p, size_t(n));
        h = (h ^ w) * 0xc4ce'b9fe'1a85'ec53ull;
    }
    h ^= h >> 29;
    return quint32(h);
}

// Open addressing with linear probing: a slot with id 0 is free, which works because pool ids
// start at 1.
quint32 Interner::intern(AtomPool& pool, const char* p, qsizetype n) {
    // Sorted and grouped results repeat the text of the row above most often.
    if (last_.id && same(last_, p, n)) return last_.id;
    // The table is kept at most three quarters full; on the first call it is empty, so 1*4 > 0
    // grows it to 64 slots, and 64 slots then take 48 texts before doubling.
    const quint32 hash = quickHash(p, n);
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    // The mask needs a power-of-two size, which grow keeps by starting at 64 and doubling.
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    for (; slots_[i].id; i = (i + 1) & mask)
        if (slots_[i].hash == hash && same(slots_[i], p, n)) return (last_ = slots_[i]).id;
    Slot& s = slots_[i];
    s.id = pool.addText(QString::fromUtf8(p, n));
    s.hash = hash;
    // The bytes are copied into bytes_ because the caller's buffer is not kept; same() later
    // compares against this copy at offset and size.
    s.offset = quint32(bytes_.size());
    s.size = quint32(n);
    bytes_.insert(bytes_.end(), p, p + n);
    ++count_;
    return (last_ = s).id;
}

// Slots are placed again by their stored hash, with no rehash of the text, and bytes_ is
// untouched, so every offset stays valid.
void Interner::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot());
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (!s.id) continue;
        size_t i = s.hash & mask;
        while (slots_[i].id)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

// Ids count from 1 and texts may be added after an earlier call, so the cache is grown to the
// pool's size on each call before indexing id - 1; a text is parsed by the first call that reaches
// it and the result kept.
const QDateTime& AtomPool::dateTime(quint32 id, QDateTime (*parse)(const QString&)) const {
    if (dates_.size() < texts_.size()) dates_.resize(texts_.size());
    Date& d = dates_[id - 1];
    if (!d.parsed) {
        d.value = parse(texts_[id - 1]);
        d.parsed = true;
    }
    return d.value;
}

// --- Column -----------------------------------------------------------------

Column::Form Column::formFor(Cell c) {
    // A value the narrow forms cannot hold chooses Mixed: an integer outside the 32-bit range or
    // equal to its minimum, a NaN (which could collide with the kNullReal marker), or a blob.
    switch (c.type) {
    case CellType::Null:
        return Form::Empty;
    case CellType::Text:
        return Form::Texts;
    case CellType::Integer:
        return fitsInt(c) ? Form::Ints : Form::Mixed;
    case CellType::Float:
        return std::isnan(c.asReal()) ? Form::Mixed : Form::Reals;
    default:
        return Form::Mixed;
    }
}

// Adds one element holding the null marker of the present form; an Empty column stores nothing,
// since every row of it is null.
void Column::pushNull() {
    switch (form_) {
    case Form::Texts:
        narrow_.push_back(0);
        break;
    case Form::Ints:
        narrow_.push_back(kNullInt);
        break;
    case Form::Reals:
        wide_.push_back(kNullReal);
        break;
    case Form::Mixed:
        wide_.push_back(0);
        types_.push_back(CellType::Null);
        break;
    default:
        break; // an empty column keeps only its row count
    }
}

// Requires that row r exists and that c fits the present form; Ints casts to quint32 and at()
// casts back through qint32, so -5 is stored as 0xFFFFFFFB and read back as -5.
void Column::write(size_t r, Cell c) {
    switch (form_) {
    case Form::Texts:
        narrow_[r] = c.isNull() ? 0 : c.atomId();
        break;
    case Form::Ints:
        narrow_[r] = c.isNull() ? kNullInt : quint32(c.asInteger());
        break;
    case Form::Reals:
        wide_[r] = c.isNull() ? kNullReal : c.payload;
        break;
    case Form::Mixed:
        wide_[r] = c.isNull() ? 0 : c.payload;
        types_[r] = c.type;
        break;
    default:
        break;
    }
}

// The cells are read through at() before the stores are cleared because at() decodes by the old
// form; every row is then refilled with nulls and only the non-null cells are written. For
// example, Ints [3, null] given a text becomes Mixed with payloads [3, 0] and types [Integer,
// Null].
void Column::widen(Form to) {
    std::vector<Cell> cells;
    if (form_ != Form::Empty) {
        cells.reserve(size_);
        for (size_t r = 0; r < size_; ++r)
            cells.push_back(at(r));
    }
    narrow_.clear();
    wide_.clear();
    types_.clear();
    form_ = to;
    for (size_t r = 0; r < size_; ++r)
        pushNull();
    for (size_t r = 0; r < cells.size(); ++r)
        if (!cells[r].isNull()) write(r, cells[r]);
}

// The row is stored as null and counted first, so that a widen started by set copies the new row
// too.
void Column::append(Cell c) {
    pushNull();
    ++size_;
    if (!c.isNull()) set(size_ - 1, c);
}

// A null never widens, so it is written as the present form's marker; the first non-null value of
// an Empty column chooses that value's form, and once Mixed the column stays Mixed.
void Column::set(size_t r, Cell c) {
    const Form need = formFor(c);
    // Any change of form other than the first leads to the mixed form.
    if (need != Form::Empty && need != form_ && form_ != Form::Mixed)
        widen(form_ == Form::Empty ? need : Form::Mixed);
    write(r, c);
}

// Segments::erase moves every later element down by one, so the cost grows with the rows after r;
// the count drops for an Empty column too.
void Column::erase(size_t r) {
    switch (form_) {
    case Form::Texts:
    case Form::Ints:
        narrow_.erase(r);
        break;
    case Form::Reals:
        wide_.erase(r);
        break;
    case Form::Mixed:
        wide_.erase(r);
        types_.erase(r);
        break;
    default:
        break;
    }
    --size_;
}

// --- Table ------------------------------------------------------------------

size_t Table::appendRow(const Cells& cells) {
    // Missing cells become nulls and cells past the column count are ignored; the index of the new
    // row is returned.
    for (int c = 0; c < columnCount(); ++c)
        columns_[size_t(c)].append(c < cells.size() ? cells[c] : Cell());
    return rows_++;
}

void Table::eraseRow(size_t r) {
    for (Column& c : columns_)
        c.erase(r);
    --rows_;
}

Cells Table::row(size_t r) const {
    Cells cells(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        cells[c] = columns_[size_t(c)].at(r);
    return cells;
}

// Columns past the end of cells keep their values; a null cell given here clears its column's
// value.
void Table::setRow(size_t r, const Cells& cells) {
    for (int c = 0; c < columnCount() && c < cells.size(); ++c)
        columns_[size_t(c)].set(r, cells[c]);
}

// --- Values -----------------------------------------------------------------

QVariant cellValue(Cell c, const AtomPool& atoms) {
    // A null cell gives an invalid QVariant.
    switch (c.type) {
    case CellType::Integer:
        return QVariant(qlonglong(c.asInteger()));
    case CellType::Float:
        return QVariant(c.asReal());
    case CellType::Text:
        return QVariant(atoms.text(c.atomId()));
    case CellType::Blob:
        return QVariant(atoms.blob(c.atomId()));
    default:
        return {};
    }
}

// An integer and a float compare by their value as double, so Integer 2 equals Float 2.0; two
// numbers of the same type compare by their eight payload bytes.
bool sameCell(Cell a, Cell b, const AtomPool& atoms) {
    const auto number = [](Cell c) {
        return c.type == CellType::Integer ? double(c.asInteger()) : c.asReal();
    };
    const auto numeric = [](Cell c) { return c.type == CellType::Integer || c.type == CellType::Float; };
    if (numeric(a) && numeric(b)) return a.type == b.type ? a.payload == b.payload : number(a) == number(b);
    if (a.type != b.type) return false;
    switch (a.type) {
    case CellType::Text:
        // Different ids can hold the same text, because texts are interned per column, so the
        // texts themselves are compared when the ids differ.
        return a.payload == b.payload || atoms.text(a.atomId()) == atoms.text(b.atomId());
    case CellType::Blob:
        return a.payload == b.payload || atoms.blob(a.atomId()) == atoms.blob(b.atomId());
    case CellType::Null:
        return true;
    default:
        return a.payload == b.payload;
    }
}

Cell toCell(const QVariant& v, AtomPool& atoms) {
    // Both an invalid and a null QVariant give a Null cell.
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        // A bool is kept as the integer 1 or 0.
        return Cell::integer(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Cell::integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Cell::real(v.toDouble());
    case QMetaType::QByteArray:
        return Cell::atom(CellType::Blob, atoms.addBlob(v.toByteArray()));
    default:
        // Any other type is kept as its toString() text.
        return Cell::atom(CellType::Text, atoms.addText(v.toString()));
    }
}

} // namespace db::detail
