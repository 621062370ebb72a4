#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <bit>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

// How a data set keeps its rows: column by column, each column in the narrowest
// form its values allow (texts as numbers of distinct texts, small integers in
// four bytes, columns without any value in no memory at all), texts held once per
// distinct value and turned into QString only when read. A year of wide detail
// rows then takes a fraction of what a QVariant per cell took.
namespace db::detail {

enum class CellType : quint8 { Null, Integer, Float, Text, Blob };

// The distinct texts and blobs of one data set, numbered from 1; cells hold the
// numbers. They live until the data set's rows go. A text that a date column
// reads is parsed once and kept parsed.
class AtomPool {
public:
    quint32 addText(QString text) {
        texts_.push_back(std::move(text));
        return quint32(texts_.size());
    }
    quint32 addBlob(QByteArray bytes) {
        blobs_.push_back(std::move(bytes));
        return quint32(blobs_.size());
    }
    const QString& text(quint32 id) const { return texts_[id - 1]; }
    const QByteArray& blob(quint32 id) const { return blobs_[id - 1]; }
    const QDateTime& dateTime(quint32 id, QDateTime (*parse)(const QString&)) const;
    void clear() {
        texts_.clear();
        blobs_.clear();
        dates_.clear();
    }

private:
    struct Date {
        QDateTime value;
        bool parsed = false;
    };
    std::vector<QString> texts_;
    std::vector<QByteArray> blobs_;
    mutable std::vector<Date> dates_;
};

// Finds the number of a text already read in the same column while rows load, so
// a customer name repeated on 10,000 lines is stored once. It keeps the UTF-8
// bytes of the column's texts only as long as the load lasts.
class Interner {
public:
    quint32 intern(AtomPool& pool, const char* p, qsizetype n);

private:
    struct Slot {
        quint32 id = 0;
        quint32 hash = 0;
        quint32 offset = 0; // of the text's bytes in bytes_
        quint32 size = 0;
    };
    bool same(const Slot& s, const char* p, qsizetype n) const {
        if (s.size != quint32(n)) return false;
        const char* q = bytes_.data() + s.offset;
        for (; n >= 8; n -= 8, p += 8, q += 8) { // texts are short: no call into the library
            quint64 a, b;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, q, 8);
            if (a != b) return false;
        }
        // An empty text may come without bytes (a null pointer); memcmp must not see it.
        return n == 0 || std::memcmp(p, q, size_t(n)) == 0;
    }
    void grow();
    std::vector<Slot> slots_;
    std::vector<char> bytes_;
    size_t count_ = 0;
    Slot last_;
};

// An array that grows by adding segments of doubling size: no element ever moves,
// so growing costs no copy and touches no more memory than it keeps.
template <typename T> class Segments {
public:
    size_t size() const { return size_; }
    T& operator[](size_t i) {
        size_t at;
        return segs_[segment(i, at)][at];
    }
    const T& operator[](size_t i) const {
        size_t at;
        return segs_[segment(i, at)][at];
    }
    void push_back(T v) {
        size_t at;
        const size_t k = segment(size_, at);
        if (k == segs_.size()) segs_.push_back(std::make_unique_for_overwrite<T[]>(kFirst << k));
        segs_[k][at] = v;
        ++size_;
    }
    void erase(size_t i) {
        for (; i + 1 < size_; ++i)
            (*this)[i] = (*this)[i + 1];
        --size_;
    }
    void clear() {
        segs_.clear();
        size_ = 0;
    }

private:
    static constexpr size_t kFirstBits = 4;
    static constexpr size_t kFirst = size_t(1) << kFirstBits;
    static size_t segment(size_t i, size_t& at) {
        const size_t j = i + kFirst;
        const size_t k = size_t(std::bit_width(j)) - 1 - kFirstBits;
        at = j - (kFirst << k);
        return k;
    }
    std::vector<std::unique_ptr<T[]>> segs_;
    size_t size_ = 0;
};

// One cell as it is kept: a type and eight bytes (integer, double bits or atom id).
struct Cell {
    CellType type = CellType::Null;
    quint64 payload = 0;

    static Cell integer(qint64 v) { return {CellType::Integer, quint64(v)}; }
    static Cell real(double v) { return {CellType::Float, std::bit_cast<quint64>(v)}; }
    static Cell atom(CellType t, quint32 id) { return {t, id}; }
    qint64 asInteger() const { return qint64(payload); }
    double asReal() const { return std::bit_cast<double>(payload); }
    quint32 atomId() const { return quint32(payload); }
    bool isNull() const { return type == CellType::Null; }
};

// The cells of one column. It starts holding nothing and takes the narrowest form
// that fits every value it has been given: only texts (four-byte atom ids), only
// integers that fit 32 bits, only doubles, or any mixture (eight bytes and a tag).
class Column {
public:
    size_t size() const { return size_; }
    Cell at(size_t r) const {
        switch (form_) {
        case Form::Texts: {
            const quint32 id = narrow_[r];
            return id ? Cell::atom(CellType::Text, id) : Cell();
        }
        case Form::Ints: {
            const quint32 v = narrow_[r];
            return v == kNullInt ? Cell() : Cell::integer(qint32(v));
        }
        case Form::Reals: {
            const quint64 bits = wide_[r];
            return bits == kNullReal ? Cell() : Cell{CellType::Float, bits};
        }
        case Form::Mixed:
            return Cell{types_[r], wide_[r]};
        default:
            return {};
        }
    }
    void append(Cell c);
    // The loader's shortcuts for a value of the column's present form.
    void appendText(quint32 id) {
        if (form_ != Form::Texts) return append(Cell::atom(CellType::Text, id));
        narrow_.push_back(id);
        ++size_;
    }
    void appendInteger(qint64 v) {
        if (form_ != Form::Ints || v <= qint64(qint32(kNullInt)) || v > 0x7fff'ffffLL)
            return append(Cell::integer(v));
        narrow_.push_back(quint32(v));
        ++size_;
    }
    void appendReal(double v) {
        const Cell c = Cell::real(v);
        if (form_ != Form::Reals || c.payload == kNullReal || v != v) return append(c);
        wide_.push_back(c.payload);
        ++size_;
    }
    void appendNull() {
        if (form_ != Form::Empty) return append(Cell());
        ++size_;
    }
    void set(size_t r, Cell c);
    void erase(size_t r);

private:
    enum class Form : quint8 { Empty, Texts, Ints, Reals, Mixed };
    static constexpr quint32 kNullInt = 0x8000'0000u; // the smallest 32-bit integer
    // A NaN that no stored value carries: the engine never returns NaN, and a NaN
    // given by the program widens the column to the mixed form.
    static constexpr quint64 kNullReal = 0x7ff4'dead'beef'0001ull;
    static Form formFor(Cell c);
    void widen(Form to);
    void pushNull();              // storage of one more null, in the present form
    void write(size_t r, Cell c); // a value the present form can hold
    Form form_ = Form::Empty;
    size_t size_ = 0;
    Segments<quint32> narrow_; // Texts: atom id, 0 = null; Ints: value, kNullInt = null
    Segments<quint64> wide_;   // Reals: double bits, kNullReal = null; Mixed: payload
    Segments<CellType> types_; // Mixed only
};

// A row taken out of the table: a backup while it is edited, its stored values
// while it is changed, a deleted row waiting to be written. Owns its cells.
class Cells {
public:
    Cells() = default;
    explicit Cells(int n) : cells_(size_t(n)) {}
    int size() const { return int(cells_.size()); }
    const Cell& operator[](int i) const { return cells_[size_t(i)]; }
    Cell& operator[](int i) { return cells_[size_t(i)]; }

private:
    std::vector<Cell> cells_;
};

// The rows of a data set, column by column.
class Table {
public:
    void reset(int columns) {
        columns_.clear();
        columns_.resize(size_t(columns));
        rows_ = 0;
    }
    int columnCount() const { return int(columns_.size()); }
    size_t rowCount() const { return rows_; }
    Column& column(int c) { return columns_[size_t(c)]; }
    const Column& column(int c) const { return columns_[size_t(c)]; }
    Cell at(size_t r, int c) const { return columns_[size_t(c)].at(r); }
    void set(size_t r, int c, Cell v) { columns_[size_t(c)].set(r, v); }
    // A loaded row is complete once every column has its cell.
    void rowLoaded() { ++rows_; }
    size_t appendRow(const Cells& cells);
    void eraseRow(size_t r);
    Cells row(size_t r) const;
    void setRow(size_t r, const Cells& cells);

private:
    std::vector<Column> columns_;
    size_t rows_ = 0;
};

// The value of a cell as the rest of the layer sees it: null, qlonglong, double,
// QString or QByteArray.
QVariant cellValue(Cell c, const AtomPool& atoms);
// The cell of a value already converted to its storage form (see Field::normalize).
Cell toCell(const QVariant& v, AtomPool& atoms);
// Two cells of one pool hold the same value: the same text or bytes, or numbers of equal
// value (the engine keeps a whole decimal as an integer), as sameValue compares them.
bool sameCell(Cell a, Cell b, const AtomPool& atoms);

} // namespace db::detail
