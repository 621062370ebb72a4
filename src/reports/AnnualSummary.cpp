#include "reports/AnnualSummary.h"

#include <QHash>
#include <algorithm>

namespace {

// The year's lines grouped by key and month, each month summed over the lines the
// filters let through (%2); the rows themselves come from every line of the year.
const char* const kSelect = "select %1, cast(substr(fDate, 6, 2) as integer),"
                            " sum(case when %2 then fqty end), sum(case when %2 then fMoney end)"
                            " from view_cpfh_mx";
const char* const kDate = "fDate";
constexpr int kMonths = 12;

struct MonthSums {
    std::array<QVariant, kMonths> qty;
    std::array<QVariant, kMonths> amount;
};

// Adds a sum of the engine to a month; a null sum (no line) leaves it as it is.
void add(QVariant& month, const QVariant& sum) {
    if (sum.isNull()) return;
    month = month.isNull() ? sum.toDouble() : month.toDouble() + sum.toDouble();
}

} // namespace

QList<AnnualKey> annualProductKeys() {
    return {{QStringLiteral("fcode"), QStringLiteral("Fcode")},
            {QStringLiteral("fname"), QStringLiteral("Fname")},
            {QStringLiteral("fspec"), QStringLiteral("fspec")},
            {QStringLiteral("fcolor"), QStringLiteral("fcolor")},
            {QStringLiteral("funits"), QStringLiteral("funits")}};
}

QList<AnnualKey> annualCustomerKeys() {
    return {{QStringLiteral("fkhbh"), QStringLiteral("Fcode"), false},
            {QStringLiteral("fkhmc"), QStringLiteral("Fname")}};
}

QList<AnnualKey> annualSalesmanKeys() {
    return {{QStringLiteral("fseller"), QStringLiteral("Fname")}};
}

Statement annualStatement(const QList<AnnualKey>& keys, ReportQuery filters, int year) {
    const QString counted = filters.takeConditions();
    filters.dayRange(QString::fromLatin1(kDate), QDate(year, 1, 1), QDate(year, 12, 31));
    QStringList columns, positions;
    for (int i = 0; i < keys.size(); ++i) {
        columns << QStringLiteral("rtrim(%1)").arg(keys[i].column);
        positions << QString::number(i + 1);
    }
    positions << QString::number(keys.size() + 1); // the month
    filters.setSelect(QString::fromUtf8(kSelect).arg(columns.join(QStringLiteral(", ")), counted));
    filters.groupBy(positions.join(QStringLiteral(", ")));
    return {filters.sql(QStringLiteral("order by ") + positions.join(QStringLiteral(", "))),
            filters.params()};
}

std::vector<AnnualRow> annualRows(db::Connection& c, const QList<AnnualKey>& keys,
                                  const Statement& statement) {
    const db::ResultSet result = c.select(statement.sql, statement.params);
    const int month = int(keys.size());
    std::vector<AnnualRow> rows;
    QHash<QStringList, int> rowOf;
    QHash<QStringList, MonthSums> sums; // by the matched keys
    MonthSums* current = nullptr;
    const QVariantList* previous = nullptr;
    for (const QVariantList& r : result.rows) {
        // The results come ordered by key: only a change of key looks anything up.
        if (!previous || !std::equal(r.begin(), r.begin() + month, previous->begin())) {
            QStringList key, matched;
            for (int i = 0; i < month; ++i) {
                key << r[i].toString();
                if (keys[i].matched) matched << key.last();
            }
            if (!rowOf.contains(key)) {
                rowOf.insert(key, int(rows.size()));
                rows.push_back({key, {}, {}});
            }
            current = &sums[matched];
        }
        previous = &r;
        const int m = r[month].toInt() - 1;
        if (m < 0 || m >= kMonths) continue;
        add(current->qty[size_t(m)], r[month + 1]);
        add(current->amount[size_t(m)], r[month + 2]);
    }
    for (AnnualRow& row : rows) {
        QStringList matched;
        for (int i = 0; i < month; ++i)
            if (keys[i].matched) matched << row.keys[i];
        const MonthSums& s = sums[matched];
        row.qty = s.qty;
        row.amount = s.amount;
    }
    return rows;
}
