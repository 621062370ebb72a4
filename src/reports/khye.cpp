#include "reports/khye.h"

#include "data/DataModule.h"
#include "db/DataSet.h"
#include "db/Transaction.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QDateEdit>
#include <QLayout>
#include <QProgressBar>

Tkhyeform* khyeform = nullptr;

namespace {

// One row per distinct name and opening amount of the chosen customers, with what
// was delivered (lines of notes not cancelled, by the name stored in the note) and
// paid (receipts, by the customer's name) before and within the period, summed
// once per name for the whole run instead of once per customer. :after is the day
// after the period; a period that ends before it starts still needs everything
// before its first day. %1 is one of the two delivery sums below. Names are matched
// folded to lower case, as the customer-name index of the notes holds them.
const char* const kBalances =
    "with cust as ("
    " select distinct fName as fname, fRemain as fremain from tCustomer"
    " where rtrim(fName) like :prefix and rtrim(fName) <> ''),"
    " names as (select distinct lower(trim(fname)) as n from cust),"
    " delivered as (%1),"
    " paid as ("
    " select lower(rtrim(fName)) as n, total(case when fDate < :from then fSum end) as before,"
    " total(case when fDate >= :from and fDate < :after then fSum end) as within"
    " from view_skmx where fDate < max(:from, :after)"
    " and lower(rtrim(fName)) in (select n from names) group by 1)"
    " select c.fname, coalesce(d.before, 0) - coalesce(p.before, 0) + coalesce(c.fremain, 0),"
    " coalesce(d.within, 0), coalesce(p.within, 0)"
    " from cust c left join delivered d on d.n = lower(trim(c.fname))"
    " left join paid p on p.n = lower(trim(c.fname))"
    " order by c.fname collate pinyin, c.fremain";
// The named customers' notes through the customer-name index.
const char* const kDeliveredToNames =
    "select lower(rtrim(fkhmc)) as n, total(case when fDate < :from then fMoney end) as before,"
    " total(case when fDate >= :from and fDate < :after then fMoney end) as within"
    " from view_cpfh_mx where fCancelFlag = 0 and fDate < max(:from, :after)"
    " and lower(rtrim(fkhmc)) in (select n from names) group by 1";
// Every customer's: the lines summed per note in one pass, then the notes per name;
// walking the notes by name instead would read them and their lines all over the file.
const char* const kDeliveredToAll =
    "select lower(rtrim(h.fkhmc)) as n, total(case when h.fDate < :from then s.m end) as before,"
    " total(case when h.fDate >= :from and h.fDate < :after then s.m end) as within"
    " from (select fID, total(fMoney) as m from tselloutsub group by fID) s"
    " join tsellout h on h.fID = s.fID where h.fCancelFlag = 0 and h.fDate < max(:from, :after) group by 1";
const char* const kClear = "delete from bill_ysk_tmp";
const char* const kInsert = "insert into bill_ysk_tmp (fname, fqcje, fbqfs, fbqsk, fqmje)"
                            " values (:name, :opening, :delivered, :received, :closing)";
const char* const kRows = "select * from bill_ysk_tmp order by fname collate pinyin, id";

ReportSetup makeSetup() {
    using db::FooterKind;
    ReportSetup s;
    s.formName = QStringLiteral("khyeform");
    s.caption = QStringLiteral("应收款汇总");
    s.filters = ReportFilter::Dates | ReportFilter::Customer;
    s.customerBox = QStringLiteral("dblk_kh");
    s.customerList = ReportSetup::namedCustomerList();
    s.customerPicker = false;
    const QString money = QStringLiteral("0.00");
    s.columns = {
        reportColumn(QStringLiteral("fname"), QStringLiteral("客户名称"), 24),
        reportColumn(QStringLiteral("fqcje"), QStringLiteral("上期结欠"), 12, money, FooterKind::Sum),
        reportColumn(QStringLiteral("fbqfs"), QStringLiteral("本期增加"), 12, money, FooterKind::Sum),
        reportColumn(QStringLiteral("fbqsk"), QStringLiteral("本月减少"), 12, money, FooterKind::Sum),
        reportColumn(QStringLiteral("fqmje"), QStringLiteral("月末结余"), 12, money, FooterKind::Sum)};
    return s;
}

} // namespace

QString receivables::BalancesSql(bool everyCustomer) {
    return QString::fromUtf8(kBalances).arg(
        QString::fromUtf8(everyCustomer ? kDeliveredToAll : kDeliveredToNames));
}

db::Params receivables::BalancesParams(const QString& customer, const QDate& from, const QDate& to) {
    const QString day = QStringLiteral("yyyy-MM-dd");
    return {{QStringLiteral("prefix"), customer.trimmed() + QLatin1Char('%')},
            {QStringLiteral("from"), from.toString(day)},
            {QStringLiteral("after"), to.addDays(1).toString(day)}};
}

void receivables::RollForward(db::Connection& c, const QString& customer, const QDate& from, const QDate& to,
                              db::DataSet& rows, const std::function<void()>& step) {
    rows.close();
    const db::ResultSet balances =
        c.select(BalancesSql(customer.trimmed().isEmpty()), BalancesParams(customer, from, to));
    try {
        db::Transaction t(c);
        c.execute(QString::fromUtf8(kClear));
        for (const QVariantList& b : balances.rows) {
            const double opening = b.at(1).toDouble(), delivered = b.at(2).toDouble(),
                         received = b.at(3).toDouble();
            c.execute(QString::fromUtf8(kInsert),
                      {{QStringLiteral("name"), b.at(0)},
                       {QStringLiteral("opening"), opening},
                       {QStringLiteral("delivered"), delivered},
                       {QStringLiteral("received"), received},
                       {QStringLiteral("closing"), opening + delivered - received}});
            if (step) step();
        }
        rows.setSql(QString::fromUtf8(kRows));
        rows.open();
        t.commit();
    } catch (...) {
        rows.close();
        throw;
    }
}

Tkhyeform::Tkhyeform(QWidget* parent) : ReportWindow(makeSetup(), parent) {
    pb1 = new QProgressBar(Panel3);
    pb1->setObjectName(QStringLiteral("pb1"));
    pb1->setRange(0, 100);
    pb1->setTextVisible(false);
    pb1->hide();
    static_cast<QBoxLayout*>(Panel3->layout())->insertWidget(0, pb1);
}

void Tkhyeform::BuildReportQuery() {
    RollForwardReceivables();
}

void Tkhyeform::RollForwardReceivables() {
    pb1->setValue(0);
    pb1->show();
    try {
        receivables::RollForward(*ResultConnection(), FilterText(dblk1), dt1->date(), dt2->date(), *qrkmx,
                                 [this] {
                                     if (pb1->value() >= pb1->maximum()) pb1->setValue(0);
                                     pb1->setValue(pb1->value() + 1);
                                 });
    } catch (const db::Error& e) {
        pb1->hide();
        dialogs::error(e.message(), this);
        return;
    }
    pb1->hide();
}
