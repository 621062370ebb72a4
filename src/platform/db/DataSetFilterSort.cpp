/*
 * Keeps visible_, the list of table row indices that the views show, in filter and sort order. The
 * table itself is never reordered. Setting a filter or a sort first posts or cancels any edit,
 * then rebuilds the list and resets the views, keeping the current row when it is still visible.
 */
#include "db/DataSet.h"

#include <algorithm>
#include <unordered_map>

namespace db {

namespace {

// Null or invalid values come before anything else. Two non-strings compare as doubles, and if
// either value is a string both compare as text in the locale's order, so 10 against "9" compares
// "10" with "9".
int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
    if (!aText && !bText) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::localeAwareCompare(a.toString(), b.toString());
}

} // namespace

// --- Filter and order ---------------------------------------------------------------

QVariant RecordView::value(const QString& fieldName) const {
    const Field* f = ds_.findField(fieldName);
    if (!f || !f->isBound()) return {};
    return ds_.cellValue(row_, f->index());
}

// Remembers the table index of the current row, filters the rows in table order, sorts them, and
// then looks for that index again. If the row was filtered out, or keepCurrent is false, cur_ is
// left at -1 for the caller to settle.
void DataSet::rebuildVisible(bool keepCurrent) {
    const int currentIndex =
        keepCurrent && cur_ >= 0 && cur_ < int(visible_.size()) ? visible_[size_t(cur_)] : -1;
    visible_.clear();
    visible_.reserve(table_.rowCount());
    for (size_t i = 0; i < table_.rowCount(); ++i)
        if (!filter_ || filter_(RecordView(*this, i))) visible_.push_back(int(i));
    if (!sortField_.isEmpty())
        if (const Field* f = findField(sortField_)) sortVisible(f->index());
    cur_ = -1;
    if (currentIndex >= 0) {
        auto it = std::find(visible_.begin(), visible_.end(), currentIndex);
        if (it != visible_.end()) cur_ = int(it - visible_.begin());
    }
}

void DataSet::sortVisible(int col) {
    // Nulls first, then numbers by value or texts in the locale's order. Each
    // distinct text is ranked once, so rows compare as numbers.
    const detail::Column& column = table_.column(col);
    std::vector<quint32> texts;
    bool numbers = false;
    for (int i : visible_) {
        const detail::Cell c = column.at(size_t(i));
        if (c.type == detail::CellType::Text)
            texts.push_back(c.atomId());
        else if (c.type == detail::CellType::Integer || c.type == detail::CellType::Float)
            numbers = true;
    }
    // Turns a three-way result into the less-than for the chosen direction; descending also puts
    // nulls last.
    auto order = [this](int c) { return sortAscending_ ? c < 0 : c > 0; };
    if (numbers && !texts.empty()) { // a column of mixed values compares them as text
        std::stable_sort(visible_.begin(), visible_.end(), [&](int a, int b) {
            return order(compareValues(cellValue(size_t(a), col), cellValue(size_t(b), col)));
        });
        return;
    }
    // Atom ids are deduplicated and then ordered by their texts. Ids whose texts the locale counts
    // as equal share the rank of the first, so they sort as ties: texts a, b and an equal b rank
    // 0, 1 and 1.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    std::sort(texts.begin(), texts.end(), [this](quint32 a, quint32 b) {
        return QString::localeAwareCompare(atoms_.text(a), atoms_.text(b)) < 0;
    });
    std::unordered_map<quint32, int> rank;
    rank.reserve(texts.size());
    for (size_t k = 0; k < texts.size(); ++k)
        rank[texts[k]] =
            k > 0 && QString::localeAwareCompare(atoms_.text(texts[k - 1]), atoms_.text(texts[k])) == 0
                ? rank[texts[k - 1]]
                : int(k);
    // key is indexed by table row, so it is sized to the whole table; nulls keep 0 there but are
    // ordered by the null check below.
    std::vector<double> key(table_.rowCount());
    for (int i : visible_) {
        const detail::Cell c = column.at(size_t(i));
        if (c.type == detail::CellType::Text)
            key[size_t(i)] = rank[c.atomId()];
        else if (c.type == detail::CellType::Integer)
            key[size_t(i)] = double(c.asInteger());
        else if (c.type == detail::CellType::Float)
            key[size_t(i)] = c.asReal();
    }
    // The sort is stable, so rows with equal keys keep their table order.
    std::stable_sort(visible_.begin(), visible_.end(), [&](int a, int b) {
        const bool xn = column.at(size_t(a)).isNull(), yn = column.at(size_t(b)).isNull();
        if (xn || yn) return order(xn == yn ? 0 : (xn ? -1 : 1));
        const double p = key[size_t(a)], q = key[size_t(b)];
        return order(p < q ? -1 : (p > q ? 1 : 0));
    });
}

void DataSet::setFilter(std::function<bool(const RecordView&)> accept) {
    if (isActive()) checkBrowseMode();
    filter_ = std::move(accept);
    if (!isActive()) return;
    rebuildVisible(true);
    // If the current row was filtered out, the first visible row becomes current.
    if (cur_ < 0) cur_ = visible_.empty() ? -1 : 0;
    bof_ = cur_ <= 0;
    eof_ = visible_.empty();
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
    runHandler(afterScroll);
}

void DataSet::setSort(const QString& fieldName, bool ascending) {
    if (isActive()) checkBrowseMode();
    sortField_ = fieldName;
    sortAscending_ = ascending;
    if (!isActive()) return;
    rebuildVisible(true);
    // The flags bof_ and eof_ are left as they were here.
    if (cur_ < 0) cur_ = visible_.empty() ? -1 : 0;
    if (!disabled_) Q_EMIT modelReset();
    notifyCurrent();
}

} // namespace db
