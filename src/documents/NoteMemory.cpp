#include "documents/NoteMemory.h"

#include "db/Transaction.h"

namespace notememory {

namespace sql {

// Texts match trimmed and without letter case. The names that an index serves are
// folded with lower() on both sides, the form of the index; the rest name NOCASE. A
// customer's name is trimmed at both ends: typed with a leading blank it is still his.
const char* const kListHolds = "select count(*) from trefcode where trim(domain_no) = :domain collate nocase"
                               " and trim(low_value) = :value collate nocase";
const char* const kAddListValue = "insert into trefcode (domain_no, low_value) values (:domain, :value)";
const char* const kCustomerNamed = "select count(*) from tCustomer where lower(trim(fname)) = lower(:name)";
// A product column without value matches an empty line value: products entered in the
// product editor may leave them empty either way. Every column is folded as the index
// on the whole key holds it.
const char* const kProductLike = "select count(*) from tProduct where lower(rtrim(fname)) = lower(:name)"
                                 " and lower(coalesce(trim(fspec), '')) = lower(:spec)"
                                 " and lower(coalesce(trim(fcolor), '')) = lower(:colour)"
                                 " and lower(coalesce(trim(funitsname), '')) = lower(:unit)";
const char* const kPriceRow =
    "select id from tproduct_customprice where lower(rtrim(fkhname)) = lower(:customer)"
    " and lower(trim(coalesce(fname, '0'))) = lower(:name)"
    " and lower(trim(coalesce(fspec, '0'))) = lower(:spec)"
    " and lower(trim(coalesce(fcolor, '0'))) = lower(:colour)"
    " and lower(trim(coalesce(funits, '0'))) = lower(:unit)"
    " and trim(coalesce(fcode, '0')) = :code collate nocase order by id limit 1";
// A price that stays as it was writes nothing: most saves repeat the remembered prices.
const char* const kSetPrice =
    "update tproduct_customprice set funitprice = :price where id = :id and funitprice is not :price";
const char* const kAddPrice =
    "insert into tproduct_customprice (fkhNAME, fkhCODE, fCODE, fname, fspec, fcolor, funits, funitprice)"
    " values (:customer, :customerCode, :code, :name, :spec, :colour, :unit, :price)";

const char* const kNoteTotal = "select coalesce(sum(fmoney), 0) from tselloutsub where fID = :fid";
// The customer's note ids from the index on (lower(trim(fkhmc)), fID, fkhmc) alone (the
// name as stored makes it cover the statement), their lines from the line index alone.
const char* const kOtherNotesTotal =
    "select coalesce(sum(l.fMoney), 0) from tsellout h join tselloutsub l on l.fID = h.fID"
    " where lower(trim(h.fkhmc)) = lower(:name) and h.fID <> :fid";
// The receipts view names each receipt by its customer; going to the customers by name
// first finds the receipts through their customer index instead of reading them all.
const char* const kReceiptsTotal =
    "select coalesce(sum(p.fSum), 0) from tCustomer c join tPayCustomer p on p.fCustomerID = c.fID"
    " where lower(trim(c.fName)) = lower(:name)";

} // namespace sql

using namespace sql;

namespace {

const char* const kLastCustomerRow = "select max(frowid) from tCustomer where trim(fareacode) = '001'";
const char* const kAddCustomer =
    "insert into tCustomer (fcode, fname, fRelation, ftel, faddress, ffax, fareaid, fareacode, fstatus, "
    "frowid)"
    " values (:code, :name, :contact, :tel, :address, :fax, 1, '001', 1, :rowid)";

const char* const kLastProductRow = "select max(frowid) from tProduct";
const char* const kAddProduct =
    "insert into tProduct (fcode, fname, fspec, fcolor, funitsname, ftypeid, ftypecode, fstatus, frowid)"
    " values (:code, :name, :spec, :colour, :unit, 1, '001', 1, :rowid)";

const char* const kPriceOf =
    "select funitprice from tproduct_customprice where lower(rtrim(fkhname)) = lower(:customer)"
    " and lower(trim(coalesce(fname, '0'))) = lower(:name)"
    " and lower(trim(coalesce(fspec, '0'))) = lower(:spec)"
    " and lower(trim(coalesce(fcolor, '0'))) = lower(:colour)"
    " and lower(trim(coalesce(funits, '0'))) = lower(:unit)"
    " order by id limit 1";

db::Params lineParams(const LineKey& line) {
    return {{QStringLiteral("code"), line.code},
            {QStringLiteral("name"), line.name},
            {QStringLiteral("spec"), line.spec},
            {QStringLiteral("colour"), line.colour},
            {QStringLiteral("unit"), line.unit}};
}

} // namespace

QString runningCode(qint64 number) {
    return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

bool rememberListValue(db::Connection& c, const QString& domain, const QString& value) {
    const db::Params p{{QStringLiteral("domain"), domain}, {QStringLiteral("value"), value}};
    db::Transaction t(c);
    if (c.scalar(QString::fromUtf8(kListHolds), p).toInt() > 0) return false;
    c.execute(QString::fromUtf8(kAddListValue), p);
    t.commit();
    return true;
}

std::optional<QString> rememberCustomer(db::Connection& c, const Customer& customer) {
    db::Transaction t(c);
    if (c.scalar(QString::fromUtf8(kCustomerNamed), {{QStringLiteral("name"), customer.name}}).toInt() > 0)
        return std::nullopt;
    qint64 row = 0;
    QString code = customer.code;
    if (code.isEmpty()) {
        row = c.scalar(QString::fromUtf8(kLastCustomerRow)).toLongLong() + 1;
        code = runningCode(row);
    }
    c.execute(QString::fromUtf8(kAddCustomer), {{QStringLiteral("code"), code},
                                                {QStringLiteral("name"), customer.name},
                                                {QStringLiteral("contact"), customer.contact},
                                                {QStringLiteral("tel"), customer.tel},
                                                {QStringLiteral("address"), customer.address},
                                                {QStringLiteral("fax"), customer.fax},
                                                {QStringLiteral("rowid"), row}});
    t.commit();
    return code;
}

std::optional<QString> rememberProduct(db::Connection& c, const LineKey& line, const QString& enteredCode) {
    db::Params p = lineParams(line);
    db::Transaction t(c);
    if (c.scalar(QString::fromUtf8(kProductLike), p).toInt() > 0) return std::nullopt;
    qint64 row = 0;
    QString code = enteredCode;
    if (line.code.isEmpty()) {
        row = c.scalar(QString::fromUtf8(kLastProductRow)).toLongLong() + 1;
        code = runningCode(row);
    }
    p.insert(QStringLiteral("code"), code);
    p.insert(QStringLiteral("rowid"), row);
    c.execute(QString::fromUtf8(kAddProduct), p);
    t.commit();
    return code.trimmed();
}

std::optional<double> customerPrice(db::Connection& c, const QString& customerName, const LineKey& line) {
    db::Params p = lineParams(line);
    p.remove(QStringLiteral("code"));
    p.insert(QStringLiteral("customer"), customerName);
    const db::ResultSet r = c.select(QString::fromUtf8(kPriceOf), p);
    if (r.rows.empty()) return std::nullopt;
    return r.rows.front().at(0).toDouble();
}

void rememberPrice(db::Connection& c, const QString& customerName, const QString& customerCode,
                   const LineKey& line, double price) {
    db::Params p = lineParams(line);
    p.insert(QStringLiteral("customer"), customerName);
    db::Transaction t(c);
    const QVariant id = c.scalar(QString::fromUtf8(kPriceRow), p);
    if (!id.isNull()) {
        c.execute(QString::fromUtf8(kSetPrice),
                  {{QStringLiteral("price"), price}, {QStringLiteral("id"), id}});
    } else {
        p.insert(QStringLiteral("customerCode"), customerCode);
        p.insert(QStringLiteral("price"), price);
        c.execute(QString::fromUtf8(kAddPrice), p);
    }
    t.commit();
}

Balance balance(db::Connection& c, const QString& customerName, const QVariant& noteId) {
    const db::Params name{{QStringLiteral("name"), customerName}};
    Balance b;
    b.note = c.scalar(QString::fromUtf8(kNoteTotal), {{QStringLiteral("fid"), noteId}}).toDouble();
    b.otherNotes = c.scalar(QString::fromUtf8(kOtherNotesTotal),
                            {{QStringLiteral("name"), customerName}, {QStringLiteral("fid"), noteId}})
                       .toDouble();
    b.receipts = c.scalar(QString::fromUtf8(kReceiptsTotal), name).toDouble();
    return b;
}

} // namespace notememory
