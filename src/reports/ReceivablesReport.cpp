#include "reports/ReceivablesReport.h"

#include "data/ClientDataModule.h"
#include "db/DataSet.h"
#include "db/Transaction.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QDateEdit>
#include <QHash>
#include <QLayout>
#include <QProgressBar>

Tkhyeform* khyeform = nullptr;

namespace {

// One row per distinct name and opening amount of the chosen customers, with what
// was delivered (lines of notes not cancelled, by the name stored in the note) and
// paid (receipts, by the customer's name) before and within the period, summed
// once per name for the whole run instead of once per customer. The receipts are
// summed per customer id first, so only the customers' names are folded. :after is the day
// after the period; a period that ends before it starts still needs everything
// before its first day. %1 is one of the delivery sums below. Names are matched
// trimmed at both ends and folded to lower case, as the balance of a saved note
// matches them and the customer-name index of the notes holds them: a name stored
// with a leading blank is still the customer's. The folded name ends each row.
const char* const kBalances =
    "with cust as ("
    " select distinct fName as fname, fRemain as fremain from tCustomer"
    " where trim(fName) like :prefix and trim(fName) <> ''),"
    " names as (select distinct lower(trim(fname)) as n from cust),"
    " delivered as (%1),"
    " paid as ("
    " select lower(trim(c.fName)) as n, total(p.before) as before, total(p.within) as within"
    " from (select fCustomerID as id, total(case when fDate < :from then fSum end) as before,"
    " total(case when fDate >= :from and fDate < :after then fSum end) as within"
    " from tPayCustomer where fDate < max(:from, :after) group by fCustomerID) p"
    " join tCustomer c on c.fID = p.id"
    " where lower(trim(c.fName)) in (select n from names) group by 1)"
    " select c.fname, coalesce(d.before, 0) - coalesce(p.before, 0) + coalesce(c.fremain, 0),"
    " coalesce(d.within, 0), coalesce(p.within, 0), lower(trim(c.fname))"
    " from cust c left join delivered d on d.n = lower(trim(c.fname))"
    " left join paid p on p.n = lower(trim(c.fname))"
    " order by c.fname collate pinyin, c.fremain";
// The named customers' notes through the customer-name index.
const char* const kDeliveredToNames =
    "select lower(trim(fkhmc)) as n, total(case when fDate < :from then fMoney end) as before,"
    " total(case when fDate >= :from and fDate < :after then fMoney end) as within"
    " from view_cpfh_mx where fCancelFlag = 0 and fDate < max(:from, :after)"
    " and lower(trim(fkhmc)) in (select n from names) group by 1";
// Every customer's: the lines summed per note in one pass, then the notes per name;
// walking the notes by name instead would read them and their lines all over the file.
const char* const kDeliveredToAll =
    "select lower(trim(h.fkhmc)) as n, total(case when h.fDate < :from then s.m end) as before,"
    " total(case when h.fDate >= :from and h.fDate < :after then s.m end) as within"
    " from (select fID, total(fMoney) as m from tselloutsub group by fID) s"
    " join tsellout h on h.fID = s.fID where h.fCancelFlag = 0 and h.fDate < max(:from, :after) group by 1";
// Every customer's deliveries come from the two passes below instead: none here.
const char* const kNoDeliveries = "select '' as n, 0 as before, 0 as within where 0";
// The two passes, both in note order: the notes (not cancelled) before the period's
// end with their customer name as stored, and the lines of the notes from the first
// to the last of those summed per note. Joined by walking both at once, they read the
// lines once instead of looking up each note's lines, and group the notes by name
// without sorting them; each distinct stored name is folded once, not each note's.
const char* const kNotesBefore =
    "select fID, fDate < :from, fDate >= :from and fDate < :after, fkhmc from tsellout"
    " where fCancelFlag = 0 and fDate < max(:from, :after) and fID is not null order by fID";
const char* const kNoteTotals =
    "select fID, total(fMoney) from tselloutsub where fID >= :first and fID <= :last"
    " group by fID order by fID";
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

namespace {

struct Delivered {
    double before = 0;
    double within = 0;
};

// A note's name as kBalances matches it, lower(trim(name)): spaces dropped at both
// ends and ASCII letters folded, as the engine's functions do.
QByteArray foldedName(const QByteArray& name) {
    qsizetype first = 0, end = name.size();
    while (end > 0 && name.at(end - 1) == ' ')
        --end;
    while (first < end && name.at(first) == ' ')
        ++first;
    QByteArray folded = name.mid(first, end - first);
    for (char& ch : folded)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return folded;
}

// Every customer name's deliveries before and within the period, from kNotesBefore and
// kNoteTotals.
QHash<QByteArray, Delivered> deliveredByName(db::Connection& c, const db::Params& period) {
    struct Note {
        qint64 id;
        int name; // into names
        bool before;
        bool within;
    };
    std::vector<Note> notes;
    QHash<QByteArray, int> names; // each name as stored, numbered as met
    c.each(QString::fromUtf8(kNotesBefore), period, [&](const db::Connection::Row& r) {
        if (r.isNull(3)) return;
        const QByteArrayView text = r.bytes(3);
        // Looked up in place; only a name met for the first time is copied.
        auto it = names.constFind(QByteArray::fromRawData(text.data(), text.size()));
        if (it == names.cend()) it = names.insert(text.toByteArray(), int(names.size()));
        notes.push_back({r.integer(0), *it, r.integer(1) != 0, r.integer(2) != 0});
    });
    std::vector<Delivered> byStoredName(names.size());
    if (!notes.empty()) {
        size_t at = 0;
        c.each(QString::fromUtf8(kNoteTotals),
               {{QStringLiteral("first"), notes.front().id}, {QStringLiteral("last"), notes.back().id}},
               [&](const db::Connection::Row& r) {
                   const qint64 id = r.integer(0);
                   const double total = r.real(1);
                   while (at < notes.size() && notes[at].id < id)
                       ++at;
                   // Every note row of that id counts, as a join would count it.
                   for (size_t k = at; k < notes.size() && notes[k].id == id; ++k) {
                       Delivered& d = byStoredName[size_t(notes[k].name)];
                       if (notes[k].before) d.before += total;
                       if (notes[k].within) d.within += total;
                   }
               });
    }
    QHash<QByteArray, Delivered> byName;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        Delivered& d = byName[foldedName(it.key())];
        d.before += byStoredName[size_t(*it)].before;
        d.within += byStoredName[size_t(*it)].within;
    }
    return byName;
}

} // namespace

void receivables::RollForward(db::Connection& c, const QString& customer, const QDate& from, const QDate& to,
                              db::DataSet& rows, const std::function<void()>& step) {
    rows.close();
    const db::Params params = BalancesParams(customer, from, to);
    db::ResultSet balances;
    if (customer.trimmed().isEmpty()) {
        const QHash<QByteArray, Delivered> delivered = deliveredByName(c, params);
        balances = c.select(QString::fromUtf8(kBalances).arg(QString::fromUtf8(kNoDeliveries)), params);
        for (QVariantList& b : balances.rows) {
            const Delivered d = delivered.value(b.at(4).toString().toUtf8());
            b[1] = b.at(1).toDouble() + d.before;
            b[2] = d.within;
        }
    } else {
        balances = c.select(BalancesSql(false), params);
    }
    db::Connection::Batch batch(c); // one insert statement for every row
    try {
        db::Transaction t(c);
        c.execute(QString::fromUtf8(kClear));
        for (const QVariantList& b : balances.rows) {
            // The amounts have two decimals: rounding drops what binary sums leave over.
            const double opening = db::roundTo(b.at(1).toDouble(), 2),
                         delivered = db::roundTo(b.at(2).toDouble(), 2),
                         received = db::roundTo(b.at(3).toDouble(), 2);
            c.execute(QString::fromUtf8(kInsert),
                      {{QStringLiteral("name"), b.at(0)},
                       {QStringLiteral("opening"), opening},
                       {QStringLiteral("delivered"), delivered},
                       {QStringLiteral("received"), received},
                       {QStringLiteral("closing"), db::roundTo(opening + delivered - received, 2)}});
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
