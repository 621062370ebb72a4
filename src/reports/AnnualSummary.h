#pragma once

#include "reports/ReportQuery.h"

#include <QVariant>
#include <array>
#include <vector>

// A column of view_cpfh_mx that makes the rows of an annual summary: the field of
// the summary it fills, and whether the month sums are matched on it (a customer
// is summed by name, whatever its code).
struct AnnualKey {
    QString column;
    QString field;
    bool matched = true;
};

// The rows of the three annual summaries: per product (code, name, model, colour
// and unit), per customer (code and name, summed by name) and per salesman.
QList<AnnualKey> annualProductKeys();
QList<AnnualKey> annualCustomerKeys();
QList<AnnualKey> annualSalesmanKeys();

// One row of an annual summary: its keys, right-trimmed (empty for a missing
// value), and for each month the summed quantity and amount, null for a month
// without a matching line.
struct AnnualRow {
    QStringList keys;
    std::array<QVariant, 12> qty;
    std::array<QVariant, 12> amount;
};

// A statement with its bound parameters.
struct Statement {
    QString sql;
    db::Params params;
};

// The statement of one year of delivery-note lines grouped by key and month: every
// key of the year's lines, whatever the filters, with each month's sums over the
// lines that the conditions of `filters` let through.
Statement annualStatement(const QList<AnnualKey>& keys, ReportQuery filters, int year);

// The twelve-month rows of that statement, in the order of their keys: a month
// sums the lines whose matched keys equal the row's, so each line counts in the
// rows of its own keys only. Throws db::Error.
std::vector<AnnualRow> annualRows(db::Connection& c, const QList<AnnualKey>& keys,
                                  const Statement& statement);
