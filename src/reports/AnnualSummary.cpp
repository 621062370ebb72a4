#include "reports/AnnualSummary.h"

#include "data/Globals.h"

#include "db/MemDataSet.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// The year's lines grouped by key and month, each month summed over the lines the
// filters let through (%2); the rows themselves come from every line of the year.
const char* const kSelect = "select %1, cast(substr(fDate, 6, 2) as integer),"
                            " sum(case when %2 then fqty end), sum(case when %2 then fMoney end)"
                            " from view_cpfh_mx";
// Each line of the year: its product id (%1, or null), its month, whether the filters
// let it through (%2) and its quantity and amount, then its keys (%3).
const char* const kLines = "select %1, cast(substr(fDate, 6, 2) as integer), case when %2 then 1 else 0 end,"
                           " fqty, fMoney, %3 from view_cpfh_mx";
const char* const kDate = "fDate";
const char* const kNoRows = "对不起,无相应数据!";
// The grids' column layouts, beside the program.
const char* const kGridLayoutFile = "DBConfig.ini";
const char* const kKeyFields[] = {"Fcode", "Fname", "fspec", "fcolor", "funits"};
constexpr int kKeyLength = 100;
constexpr int kMonths = 12;
// Money shows its two decimals; quantities show as stored.
const char* const kMoneyFormat = "0.00";

struct MonthSums {
    std::array<QVariant, kMonths> qty;
    std::array<QVariant, kMonths> amount;
};

// Adds a sum of the engine to a month; a null sum (no line) leaves it as it is. The
// lines hold two decimals: rounding to them drops what binary fractions leave over
// (0.1 + 0.2 - 0.3 is 0, not 5.6e-17), which the export and the print would show.
void add(QVariant& month, const QVariant& sum) {
    if (sum.isNull()) return;
    const double total = (month.isNull() ? 0.0 : month.toDouble()) + sum.toDouble();
    month = std::round(total * 100) / 100 + 0.0; // + 0.0: no "-0"
}

// A key as the engine's grouping compares it: ASCII letters without case. The months
// of one key may come back in different spellings.
QString caseless(QString text) {
    for (QChar& ch : text)
        if (ch.unicode() < 0x80) ch = ch.toLower();
    return text;
}

} // namespace

QList<AnnualKey> annualProductKeys() {
    return {{QStringLiteral("fcode"), QStringLiteral("Fcode"), QStringLiteral("货品编号")},
            {QStringLiteral("fname"), QStringLiteral("Fname"), QStringLiteral("货品名称")},
            {QStringLiteral("fspec"), QStringLiteral("fspec"), QStringLiteral("规格")},
            {QStringLiteral("fcolor"), QStringLiteral("fcolor"), QStringLiteral("颜色")},
            {QStringLiteral("funits"), QStringLiteral("funits"), QStringLiteral("单位")}};
}

QList<AnnualKey> annualCustomerKeys() {
    return {{QStringLiteral("fkhbh"), QStringLiteral("Fcode"), QStringLiteral("客户编码"), false},
            {QStringLiteral("fkhmc"), QStringLiteral("Fname"), QStringLiteral("客户名称")}};
}

QList<AnnualKey> annualSalesmanKeys() {
    return {{QStringLiteral("fseller"), QStringLiteral("Fname"), QStringLiteral("业务员")}};
}

Statement annualStatement(const QList<AnnualKey>& keys, ReportQuery filters, int year) {
    const QString counted = filters.takeConditions();
    filters.dayRange(QString::fromLatin1(kDate), QDate(year, 1, 1), QDate(year, 12, 31));
    QStringList columns, positions;
    for (int i = 0; i < keys.size(); ++i) {
        columns << foldedKey(keys[i].column);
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
            QStringList key, folded, matched;
            for (int i = 0; i < month; ++i) {
                key << r[i].toString();
                folded << caseless(key.last());
                if (keys[i].matched) matched << folded.last();
            }
            if (!rowOf.contains(folded)) {
                rowOf.insert(folded, int(rows.size()));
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
            if (keys[i].matched) matched << caseless(row.keys[i]);
        const MonthSums& s = sums[matched];
        row.qty = s.qty;
        row.amount = s.amount;
    }
    return rows;
}

namespace {

// A text as the engine's rtrim gives it: without trailing blanks.
QByteArrayView rtrimmed(QByteArrayView text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return text.first(n);
}

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Appends a key as the engine's NOCASE compares it: ASCII letters in lower case.
void appendFolded(QByteArray& to, QByteArrayView text) {
    for (const char c : text)
        to.append(folded(c));
}

bool sameFolded(QByteArrayView text, QByteArrayView foldedKey) {
    if (text.size() != foldedKey.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (folded(text[i]) != foldedKey[i]) return false;
    return true;
}

void addLine(MonthSums& s, int month, const db::Connection::Row& r) {
    if (month < 0 || month >= kMonths) return;
    if (!r.isNull(3)) add(s.qty[size_t(month)], r.real(3));
    if (!r.isNull(4)) add(s.amount[size_t(month)], r.real(4));
}

void addSums(MonthSums& to, const MonthSums& from) {
    for (size_t m = 0; m < size_t(kMonths); ++m) {
        add(to.qty[m], from.qty[m]);
        add(to.amount[m], from.amount[m]);
    }
}

// The lines of one row. Its keys are shown as the grouping engine shows them: as
// written on the last line read of the earliest month.
struct Group {
    QByteArray shown; // each key after a zero byte
    int shownMonth = kMonths;
    qint64 shownLine = -1;
    MonthSums sums;

    // Whether the line read as `line` of `month` shows the keys instead.
    bool spelledBy(int month, qint64 line) const {
        return shownLine < 0 || month < shownMonth || (month == shownMonth && line > shownLine);
    }
    void show(QByteArray keys, int month, qint64 line) {
        shown = std::move(keys);
        shownMonth = month;
        shownLine = line;
    }
    void take(const Group& other) {
        if (spelledBy(other.shownMonth, other.shownLine))
            show(other.shown, other.shownMonth, other.shownLine);
        addSums(sums, other.sums);
    }
};

// The lines of one product id while their keys are the same but for letter case.
struct IdGroup {
    QList<QByteArray> keys; // folded
    Group group;
    bool mixed = false;
};

} // namespace

std::vector<AnnualRow> annualRowsInOnePass(db::Connection& c, const QList<AnnualKey>& keys,
                                           ReportQuery filters, int year, const QString& id) {
    const QString counted = filters.takeConditions();
    filters.dayRange(QString::fromLatin1(kDate), QDate(year, 1, 1), QDate(year, 12, 31));
    QStringList columns;
    for (const AnnualKey& k : keys)
        columns << k.column;
    filters.setSelect(QString::fromUtf8(kLines).arg(id.isEmpty() ? QStringLiteral("null") : id, counted,
                                                    columns.join(QStringLiteral(", "))));
    const int n = int(keys.size());
    constexpr int first = 5; // the first key's column
    // By the folded keys, each after a zero byte: an empty key and none are the same.
    QHash<QByteArray, Group> byKeys;
    QHash<qint64, IdGroup> byId;
    QByteArray joined;
    auto keysOf = [&](const db::Connection::Row& r, bool fold) {
        joined.clear();
        for (int i = 0; i < n; ++i) {
            joined.append('\0');
            if (fold)
                appendFolded(joined, rtrimmed(r.bytes(first + i)));
            else
                joined.append(rtrimmed(r.bytes(first + i)));
        }
        return joined;
    };
    qint64 line = 0;
    c.each(filters.sql(), filters.params(), [&](const db::Connection::Row& r) {
        const int month = int(r.integer(1)) - 1;
        const bool counts = r.integer(2) != 0;
        ++line;
        Group* g = nullptr;
        if (!r.isNull(0)) {
            IdGroup& ig = byId[r.integer(0)];
            if (ig.group.shownLine < 0 && !ig.mixed) {
                for (int i = 0; i < n; ++i) {
                    QByteArray k;
                    appendFolded(k, rtrimmed(r.bytes(first + i)));
                    ig.keys << k;
                }
            }
            bool same = !ig.mixed;
            for (int i = 0; i < n && same; ++i)
                same = sameFolded(rtrimmed(r.bytes(first + i)), ig.keys[i]);
            if (same) {
                g = &ig.group;
            } else if (!ig.mixed) {
                // Its lines so far go by their keys, as all its later lines do.
                QByteArray k;
                for (const QByteArray& key : std::as_const(ig.keys))
                    k.append('\0').append(key);
                byKeys[k].take(ig.group);
                ig.mixed = true;
            }
        }
        if (!g) g = &byKeys[keysOf(r, true)];
        if (g->spelledBy(month, line)) g->show(keysOf(r, false), month, line);
        if (counts) addLine(g->sums, month, r);
    });
    for (const IdGroup& ig : std::as_const(byId)) {
        if (ig.mixed) continue;
        QByteArray k;
        for (const QByteArray& key : ig.keys)
            k.append('\0').append(key);
        byKeys[k].take(ig.group);
    }

    // The rows in the order of their keys, as the engine orders them without letter
    // case: by the folded bytes; each month summed over the rows that share the matched
    // keys.
    std::vector<QByteArray> order;
    order.reserve(size_t(byKeys.size()));
    for (auto it = byKeys.cbegin(); it != byKeys.cend(); ++it)
        order.push_back(it.key());
    std::sort(order.begin(), order.end());
    std::vector<AnnualRow> rows;
    std::vector<QByteArray> matchedOf;
    QHash<QByteArray, MonthSums> matchedSums;
    for (const QByteArray& k : order) {
        const Group& g = byKeys[k];
        AnnualRow row;
        const QList<QByteArray> shown = g.shown.split('\0');
        const QList<QByteArray> parts = k.split('\0');
        QByteArray matched;
        for (int i = 0; i < n; ++i) {
            row.keys << QString::fromUtf8(shown.value(i + 1));
            if (keys[i].matched) matched.append('\0').append(parts.value(i + 1));
        }
        addSums(matchedSums[matched], g.sums);
        matchedOf.push_back(matched);
        rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const MonthSums& s = matchedSums[matchedOf[i]];
        rows[i].qty = s.qty;
        rows[i].amount = s.amount;
    }
    return rows;
}

// --- The window ---------------------------------------------------------------------------------

namespace {

QString monthTitle(int month) {
    return QStringLiteral("%1月份").arg(month);
}

db::GridColumn editable(db::GridColumn c) {
    c.readOnly = false;
    return c;
}

// The key columns, each month (its quantity and amount under a band, or its amount
// titled with the month), and the year's total of each row.
QList<db::GridColumn> crosstabColumns(const QList<AnnualKey>& keys, bool quantities) {
    using db::FooterKind;
    QList<db::GridColumn> columns;
    for (const AnnualKey& k : keys) {
        const bool name = k.field == QLatin1String("Fname"); // customer names run long
        columns << editable(
            reportColumn(k.field, k.caption, name ? 20 : 12, {},
                         k.field == QLatin1String("Fcode") ? FooterKind::Count : FooterKind::None));
    }
    QStringList qty, amount;
    for (int m = 1; m <= kMonths; ++m) {
        qty << QStringLiteral("n%1").arg(m);
        amount << QStringLiteral("m%1").arg(m);
        if (quantities) {
            db::GridColumn n =
                editable(reportColumn(qty.last(), QStringLiteral("数量"), 8, {}, FooterKind::Sum));
            db::GridColumn a = editable(reportColumn(amount.last(), QStringLiteral("金额"), 10,
                                                     QString::fromLatin1(kMoneyFormat), FooterKind::Sum));
            n.band = a.band = monthTitle(m);
            columns << n << a;
        } else {
            columns << editable(reportColumn(amount.last(), monthTitle(m), 10,
                                             QString::fromLatin1(kMoneyFormat), FooterKind::Sum));
        }
    }
    db::GridColumn qtyTotal =
        reportColumn(QStringLiteral("nTotal"), QStringLiteral("数量"), 10, {}, FooterKind::Sum);
    db::GridColumn total = reportColumn(QStringLiteral("mTotal"), QStringLiteral("金额"), 12,
                                        QString::fromLatin1(kMoneyFormat), FooterKind::Sum);
    qtyTotal.rowSum = qty;
    total.rowSum = amount;
    if (quantities) {
        qtyTotal.band = total.band = QStringLiteral("合计");
        columns << qtyTotal;
    } else {
        total.caption = QStringLiteral("合计");
    }
    columns << total;
    return columns;
}

ReportSetup withCrosstab(ReportSetup s, const QList<AnnualKey>& keys, bool quantities) {
    s.filters |= ReportFilter::Year | ReportFilter::Voided;
    s.voidedCaption = QStringLiteral("作废送货单不汇总");
    s.columns = crosstabColumns(keys, quantities);
    return s;
}

} // namespace

AnnualSummary::AnnualSummary(ReportSetup setup, QList<AnnualKey> keys, bool quantities, QWidget* parent,
                             QString id)
    : ReportWindow(withCrosstab(std::move(setup), keys, quantities), parent), keys_(std::move(keys)),
      id_(std::move(id)) {
    Qdetail = new db::MemDataSet(this);
    Qdetail->setObjectName(QStringLiteral("Qdetail"));
    for (const char* field : kKeyFields)
        Qdetail->addField(QString::fromLatin1(field), db::FieldKind::String, kKeyLength);
    // The amounts keep their two decimals in a template that gives no format of its own.
    for (const char* kind : {"n", "m"})
        for (int m = 1; m <= kMonths; ++m) {
            db::Field* f = Qdetail->addField(QLatin1String(kind) + QString::number(m), db::FieldKind::Float);
            if (*kind == 'm') f->displayFormat = QString::fromLatin1(kMoneyFormat);
        }
    Qdetail->open();

    DBGridEh1 = dxDBGrid1;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGroupPanelVisible(false);
    DBGridEh1->setDataSet(Qdetail);
    DBGridEh1->setRowSelect(false);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setAllowInsert(true);
    DBGridEh1->setAllowDelete(true);
    // The product's five keys, else two columns: the salesman's name keeps January beside it.
    DBGridEh1->setFrozenColumns(qMax(int(keys_.size()), 2));
    DBGridEh1->setPopupMenu(true, AppDir + QString::fromLatin1(kGridLayoutFile));
}

void AnnualSummary::BuildReportQuery() {
    BuildAnnualCrosstab();
}

void AnnualSummary::BuildAnnualCrosstab() {
    bool number = false;
    const int year = FilterText(cb1).toInt(&number);
    std::vector<AnnualRow> rows;
    // A year that is no number has no lines.
    if (number && year > 0 && year < 10000) {
        ReportQuery filters({});
        AddFilterConditions(filters);
        try {
            rows = annualRowsInOnePass(*ResultConnection(), keys_, filters, year, id_);
        } catch (const db::Error& e) {
            dialogs::error(e.message(), this);
            return;
        }
    }
    if (Qdetail->isEditing()) Qdetail->cancel();
    Qdetail->disableControls();
    Qdetail->emptyTable();
    QList<db::Field*> keys;
    for (const AnnualKey& k : keys_)
        keys << Qdetail->fieldByName(k.field);
    std::array<db::Field*, kMonths> qty, amount;
    for (int m = 0; m < kMonths; ++m) {
        qty[size_t(m)] = Qdetail->fieldByName(QStringLiteral("n%1").arg(m + 1));
        amount[size_t(m)] = Qdetail->fieldByName(QStringLiteral("m%1").arg(m + 1));
    }
    for (const AnnualRow& r : rows) {
        Qdetail->append();
        for (int i = 0; i < keys.size(); ++i)
            if (!r.keys[i].isEmpty()) keys[i]->setValue(r.keys[i]); // a missing key stays null
        for (size_t m = 0; m < size_t(kMonths); ++m) {
            qty[m]->setValue(r.qty[m]);
            amount[m]->setValue(r.amount[m]);
        }
        Qdetail->post();
    }
    Qdetail->first();
    Qdetail->enableControls();
    if (rows.empty()) dialogs::message(QString::fromUtf8(kNoRows), this);
}

void AnnualSummary::ToolButton4Click() {
    Qdetail->checkBrowseMode();
    ReportWindow::ToolButton4Click();
}

db::DataSet* AnnualSummary::PrintRows() {
    Qdetail->checkBrowseMode();
    return Qdetail;
}
