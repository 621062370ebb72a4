#pragma once

#include "reports/ReportWindow.h"

#include <QVariant>
#include <array>
#include <vector>

namespace db {
class MemDataSet;
}

// A column of view_cpfh_mx that makes the rows of an annual summary: the field of
// the summary it fills with the grid's caption, and whether the month sums are
// matched on it (a customer is summed by name, whatever its code).
struct AnnualKey {
    QString column;
    QString field;
    QString caption;
    bool matched = true;
};

// The rows of the three annual summaries: per product (code, name, model, colour
// and unit), per customer (code and name, summed by name) and per salesman, with
// the captions of their columns.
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

// The same rows from one pass over the year's lines, grouped here instead of sorted by
// the engine: by the product id column `id` (when given) as long as the lines of an id
// carry the same keys, by the keys themselves otherwise. Throws db::Error.
std::vector<AnnualRow> annualRowsInOnePass(db::Connection& c, const QList<AnnualKey>& keys,
                                           ReportQuery filters, int year, const QString& id = {});

// The annual twelve-month summaries: a year in place of the days, and in place of
// the result query the in-memory table Qdetail with the row keys (Fcode, Fname,
// fspec, fcolor, funits) and each month's quantity n1…n12 and amount m1…m12. The
// grid shows it with a band per month, its key columns frozen and a total per
// row; the operator may edit, add and delete its rows, which changes only what a
// following print or export shows. The export writes it, the template prints it.
class AnnualSummary : public ReportWindow {
    Q_OBJECT
public:
    // quantities: the grid shows each month's quantity beside its amount.
    // id: the lines' product id column, when the keys name a product.
    AnnualSummary(ReportSetup setup, QList<AnnualKey> keys, bool quantities, QWidget* parent,
                  QString id = {});

    void BuildReportQuery() override; // BuildAnnualCrosstab
    void ToolButton4Click() override; // the export, after the row being edited is kept
    // Replaces Qdetail by the year's rows, or reports that there are none.
    virtual void BuildAnnualCrosstab();

    db::MemDataSet* Qdetail;
    grid::DBGrid* DBGridEh1; // the base window's grid, under the name of the crosstab grid

protected:
    db::DataSet* PrintRows() override;

private:
    QList<AnnualKey> keys_;
    QString id_;
};
