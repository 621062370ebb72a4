#pragma once

#include "reports/ReportWindow.h"

#include <functional>

class QProgressBar;

namespace receivables {

// Rolls the balances of the customers whose names begin with `customer` forward
// over the days from..to: what each owed before the period (his opening amount
// fRemain, deliveries and receipts before it), what was delivered and paid within
// it and what he owes at its end. The rows replace those of bill_ysk_tmp in one
// transaction and are read into `rows` (on the same connection), ordered by name,
// before it commits: a run shows its own rows even when another replaces them at
// once. step is called once per row written. Throws db::Error; the table is then
// unchanged and `rows` closed.
void RollForward(db::Connection& c, const QString& customer, const QDate& from, const QDate& to,
                 db::DataSet& rows, const std::function<void()>& step = {});

// One statement of a run's balances: every customer's deliveries summed in one pass
// over the notes, or the named customers' found through the name index; and its
// parameters. A run for every customer gets the same rows faster by reading the
// lines and the notes in two passes in note order (see RollForward).
QString BalancesSql(bool everyCustomer);
db::Params BalancesParams(const QString& customer, const QDate& from, const QDate& to);

} // namespace receivables

// "应收款汇总": each customer's balance at the start of a period, his deliveries
// and receipts within it and his balance at its end. Does not print.
class Tkhyeform : public ReportWindow {
    Q_OBJECT
public:
    explicit Tkhyeform(QWidget* parent = nullptr);

    void BuildReportQuery() override; // RollForwardReceivables
    virtual void RollForwardReceivables();

    QProgressBar* pb1; // shown during a run only
};

extern Tkhyeform* khyeform;
