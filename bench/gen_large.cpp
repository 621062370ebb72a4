// bench_gen_large [--password-stdin] [--lines N] FILE
// Writes a new database file of the schema holding three years of a busy firm:
// about 800 customers, 3,000 products, N note lines (1,000,000 by default) on
// about N/4 notes and a receipt a month from each customer who was delivered to,
// for measuring queries on realistic volumes. One transaction, prepared
// statements, a fixed seed.

#include "clock/Clock.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "mkdb/Schema.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// With 20 cities and 30 words, city plus word gives 600 distinct pairs, so customer names stay
// unique beyond 600 only because the index is appended to them.
constexpr int kCustomers = 800;
constexpr int kProducts = 3000;
constexpr int kDefaultLines = 1000000;
// Span of the history: the first day is today less three years plus one day, so the span ends on
// today.
constexpr int kYears = 3;

const char* const kCities[] = {"上海", "苏州", "无锡", "常州", "南京",   "杭州", "宁波",
                               "温州", "绍兴", "嘉兴", "广州", "深圳",   "东莞", "佛山",
                               "厦门", "福州", "北京", "天津", "石家庄", "济南"};
const char* const kWords[] = {"恒达", "宏远", "永盛", "鑫源", "华泰", "金鼎", "顺和", "立新", "瑞丰", "嘉美",
                              "利民", "兴业", "通达", "德胜", "中科", "新民", "东海", "南山", "长江", "万通",
                              "汇丰", "盛世", "广源", "锦程", "天成", "和信", "众诚", "博远", "安泰", "正大"};
const char* const kKinds[] = {"五金商行",     "建材店",     "电器经营部", "机电有限公司",
                              "包装材料公司", "装饰材料店", "工具城",     "物资公司"};
const char* const kGoods[] = {
    "螺丝",   "螺栓",     "螺母",       "垫圈",   "膨胀螺丝", "钢丝钳", "尖嘴钳", "扳手",     "螺丝刀",
    "羊角锤", "卷尺",     "美工刀",     "铜芯线", "护套线",   "网线",   "线管",   "电工胶布", "开关",
    "插座",   "空气开关", "漏电保护器", "排插",   "球泡灯",   "灯管",   "平板灯", "投光灯",   "纸箱",
    "飞机盒", "封箱胶带", "警示胶带",   "双面胶", "缠绕膜",   "气泡膜", "打包带", "手套",     "安全帽",
    "口罩",   "反光背心", "劳保鞋",     "工作服", "焊条",     "砂轮片", "钻头",   "合页",     "拉手",
    "门锁",   "水管",     "阀门",       "弯头",   "生料带"};
const char* const kColours[] = {"红色", "黄色", "蓝色", "绿色", "白色", "黑色", "灰色", "透明", "本色"};
const char* const kUnits[] = {"个", "包", "把", "套", "卷", "米", "箱", "支", "双", "盒", "公斤"};
const char* const kSellers[] = {"张建国", "李晓梅", "王志强", "陈静", "刘洋", "赵敏"};
const char* const kVehicles[] = {"沪B5K273", "沪B7M619", "沪D2H485", "沪A9C362", "沪C3F518", "沪B8Q204"};
// Repeated entries weight the draw: four notes in six are signed back, one in six printed, one in
// six not printed.
const char* const kStates[] = {"已签回", "已签回", "已签回", "已签回", "已打印", "未打印"};
const char* const kSettlements[] = {"电汇", "现金", "支票", "银行承兑"};

// A fixed-seed Mersenne Twister, so one seed always gives the same sequence of draws. between(lo,
// hi) is inclusive at both ends and takes the raw draw modulo hi - lo + 1; between(1, 10) is 1 +
// draw % 10. It needs hi >= lo.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    int between(int lo, int hi) { return lo + int(engine_() % std::uint32_t(hi - lo + 1)); }
    // N comes from the array's type, so the index drawn is always 0 to N - 1.
    template <typename T, size_t N> const T& pick(const T (&items)[N]) {
        return items[size_t(between(0, int(N) - 1))];
    }

private:
    std::mt19937 engine_;
};

// A prepared statement with positional binding of the few types used here.
class Insert {
public:
    // The SQL is prepared once, with length -1 so SQLite reads up to the terminating zero; a
    // failure throws db::Error with the connection's message.
    Insert(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
    }
    ~Insert() { sqlite3_finalize(stmt_); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary QByteArray may die right
    // after the call. Each setter returns *this, so binds chain into run().
    Insert& text(int i, const QByteArray& v) {
        sqlite3_bind_text(stmt_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& integer(int i, qint64 v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Insert& real(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Insert& null(int i) {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    // Expects SQLITE_DONE, since every statement here is an insert; anything else throws.
    // sqlite3_reset keeps the bindings, so a parameter not rebound keeps its last value. The
    // returned rowid becomes the id of areas, products and customers.
    qint64 run() {
        if (sqlite3_step(stmt_) != SQLITE_DONE) fail();
        sqlite3_reset(stmt_);
        return sqlite3_last_insert_rowid(db_);
    }

private:
    // Being [[noreturn]], it can end the constructor and run() without a value after it.
    [[noreturn]] void fail() { throw db::Error(QString::fromUtf8(sqlite3_errmsg(db_))); }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

QByteArray utf8(const char* s) {
    return QByteArray(s);
}
// fDate of notes and receipts is stored as this text, with midnight as the time.
QByteArray dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
}
double round2(double v) {
    return db::roundTo(v, 2);
}

// Running state of a customer during the walk over the days. delivered and received are totals
// since the first day, and their difference is the amount owed on a receipt. thisMonth moves into
// lastMonth at each change of month, and lastMonth is cleared by a payment.
struct Customer {
    qint64 id;
    QByteArray code, name, seller;
    // 20 to 60 product indices, drawn with repeats possible; eight lines in ten are taken from
    // them.
    std::vector<int> usual;
    double delivered = 0;
    double received = 0;
    double thisMonth = 0; // delivered in the running month
    double lastMonth = 0; // delivered last month and not yet paid
};
// Kept in memory so each line copies code, name, spec, colour, unit, price and cost from it.
struct Product {
    qint64 id;
    QByteArray code, name, model, colour, unit;
    double price, cost;
};

// Writes through the connection's raw handle inside the caller's transaction. The order is needed:
// areas come before the customers that take their codes, products before the lines that copy them,
// and the tbilltype counters last, once the final ids are known.
void generate(db::Connection& c, const QDate& today, int lineCount) {
    sqlite3* h = c.handle();
    // With the same today and lineCount, the fixed seed gives the same content.
    Dice dice(19700101);

    Insert area(h, "INSERT INTO tArea (fParentID, fParentCode, fCode, fName) VALUES (?1, ?2, ?3, ?4)");
    // The root area has parent 0 and an empty parent code; its rowid is the parent of every city.
    const qint64 root = area.integer(1, 0).text(2, "").text(3, "001").text(4, utf8("全国")).run();
    std::vector<QByteArray> areaCodes;
    for (int i = 0; i < int(std::size(kCities)); ++i) {
        // City codes are the root's "001" followed by three digits: the first city is "001001" and
        // the twentieth "001020".
        const QByteArray code = "001" + QByteArray::number(i + 1).rightJustified(3, '0');
        area.integer(1, root).text(2, "001").text(3, code).text(4, utf8(kCities[i])).run();
        areaCodes.push_back(code);
    }

    Insert type(h, "INSERT INTO tProductType (fParentID, fParentCode, fCode, fName) VALUES (0, '', ?1, ?2)");
    // Ten types coded "001" to "010". Product i gets type i % 10 + 1 and the same number as its
    // fTypeCode.
    for (int i = 0; i < 10; ++i)
        type.text(1, QByteArray::number(i + 1).rightJustified(3, '0'))
            .text(2, "类别" + QByteArray::number(i + 1))
            .run();

    Insert unit(h, "INSERT INTO tUnits (fName) VALUES (?1)");
    for (const char* u : kUnits)
        unit.text(1, utf8(u)).run();

    Insert product(
        h, "INSERT INTO tProduct (fCode, fName, fSpec, fColor, fUnitsName, fTypeID, fTypeCode, "
           "fPrePrice, fRetailPrice, fStatus, frowid) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10)");
    std::vector<Product> products;
    for (int i = 0; i < kProducts; ++i) {
        Product p;
        // Codes run from 00001 to 03000. The name cycles through the 50 goods and the spec counts
        // the cycles, so product 51 is again "螺丝", with "规格2".
        p.code = QByteArray::number(i + 1).rightJustified(5, '0');
        p.name = utf8(kGoods[i % std::size(kGoods)]);
        p.model = "规格" + QByteArray::number(i / int(std::size(kGoods)) + 1);
        p.colour = utf8(dice.pick(kColours));
        p.unit = utf8(dice.pick(kUnits));
        // Prices run from 0.50 to 500.00 in whole cents. Cost is 60% to 80% of the price, kept to
        // four places: a price of 12.34 with a draw of 75 gives 9.255. Cost goes to fPrePrice and
        // price to fRetailPrice.
        p.price = round2(dice.between(50, 50000) / 100.0);
        p.cost = db::roundTo(p.price * dice.between(60, 80) / 100.0, 4);
        const int t = i % 10 + 1;
        p.id = product.text(1, p.code)
                   .text(2, p.name)
                   .text(3, p.model)
                   .text(4, p.colour)
                   .text(5, p.unit)
                   .integer(6, t)
                   .text(7, QByteArray::number(t).rightJustified(3, '0'))
                   .real(8, p.cost)
                   .real(9, p.price)
                   .integer(10, i + 1)
                   .run();
        products.push_back(std::move(p));
    }

    Insert customer(h, "INSERT INTO tCustomer (fCode, fName, fAreaID, fAreaCode, fStatus, frowid) "
                       "VALUES (?1, ?2, ?3, ?4, 1, 0)");
    std::vector<Customer> customers;
    for (int i = 0; i < kCustomers; ++i) {
        Customer k;
        // Customer i is in city i % 20. The name is city plus word (i / 20) % 30 plus kind (i /
        // 600 + i) % 8; customer 21 gets city 1, word 1 and kind 5.
        const int city = i % int(std::size(kCities));
        k.code = "KH" + QByteArray::number(i + 1).rightJustified(5, '0');
        k.name = utf8(kCities[city]) + utf8(kWords[(i / int(std::size(kCities))) % std::size(kWords)]) +
                 utf8(kKinds[(i / int(std::size(kCities) * std::size(kWords)) + i) % std::size(kKinds)]);
        if (i >= int(std::size(kCities) * std::size(kWords))) k.name += QByteArray::number(i);
        k.seller = utf8(dice.pick(kSellers));
        for (int n = dice.between(20, 60); n > 0; --n)
            k.usual.push_back(dice.between(0, kProducts - 1));
        // fAreaID is city + 2. This matches the rowids only when the root area is row 1 and the
        // cities follow as rows 2 to 21 of an empty table.
        k.id = customer.text(1, k.code)
                   .text(2, k.name)
                   .integer(3, city + 2)
                   .text(4, areaCodes[size_t(city)])
                   .run();
        customers.push_back(std::move(k));
    }

    Insert note(
        h,
        "INSERT INTO tsellout (fID, fCustomerID, fNO, fHandWorkNO, fOutType, fOutDepot, fDate, fSubmitFlag,"
        " fCancelFlag, fMaker, fkhbh, fkhmc, fseller, fShch, Fsendtype, Fstate, fisprint, fisback,"
        " FfreightMoney, famountmoney, Fcurrentmoney, fbalancemoney, flock)"
        " VALUES (?1, ?2, ?3, ?4, '1', 31, ?5, ?6, ?7, '系统管理员', ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
        " 0, ?16, ?17, ?18, 0)");
    Insert receipt(
        h, "INSERT INTO tPayCustomer (fID, fNO, fPayType, fDate, fSubmitFlag, fSubmitDate, fSubmitUser,"
           " fCustomerID, fMustPaySum, fPayMode, fPaySum, fUseRemain, fMaker, fRemarks, Fseller, fSum)"
           " VALUES (?1, ?2, '0', ?3, 1, ?3, '系统管理员', ?4, ?5, ?6, ?7, 0, '系统管理员', ?8, ?9, ?7)");
    Insert line(h,
                "INSERT INTO tselloutsub (fID, fResID, fcode, FNAME, FSPEC, FCOLOR, FUNITS, fQty, fUnitPrice,"
                " fMoney, fPrePrice) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");

    // first lies three years back plus one day, so days counts every day through today inclusive,
    // for example 1096.
    const QDate first = today.addYears(-kYears).addDays(1);
    const int days = int(first.daysTo(today)) + 1;
    // A little more than needed, so the lines are all written before today.
    const double notesPerDay = lineCount / 4.0 / (days * 6.0 / 7.0) * 1.02;
    // noteId and receiptId run over the whole file, while seq and receiptSeq restart each month
    // for the document numbers. A month of -1 makes the first day count as a new month.
    // notesPerDay above divides lines by 4, the mean of 1 to 7 lines, and by the working days. For
    // 1,000,000 lines over 1096 days that is 250,000 / 939.4 × 1.02, about 271 notes a day.
    int lines = 0, noteId = 0, seq = 0, month = -1, receiptId = 0, receiptSeq = 0;
    bool paidThisMonth = false;
    QDate lastDate = first, lastReceipt;
    // Stops at today or once lineCount lines are written; lines also guards the inner loops, so
    // the last note may be cut short.
    for (QDate day = first; day <= today && lines < lineCount; day = day.addDays(1)) {
        // Sundays are skipped before anything else, so a change of month or the payments due on
        // the 15th fall on the next working day.
        if (day.dayOfWeek() == Qt::Sunday) continue;
        // At a new month the numbering restarts, and each customer's thisMonth is added to, not
        // written over, lastMonth.
        if (day.month() != month) {
            month = day.month();
            seq = 0;
            receiptSeq = 0;
            paidThisMonth = false;
            for (Customer& k : customers) {
                k.lastMonth = round2(k.lastMonth + k.thisMonth);
                k.thisMonth = 0;
            }
        }
        // From the middle of the month on, customers pay what they were delivered last month.
        if (day.day() >= 15 && !paidThisMonth) {
            // One payment round a month, on the first working day from the 15th on.
            paidThisMonth = true;
            for (Customer& k : customers) {
                if (k.lastMonth <= 0) continue;
                // Eight customers in ten pay all of lastMonth and the others 60% of it. lastMonth
                // is cleared either way, so the rest stays only in delivered - received: with
                // 1000.00 owed, 600.00 is paid and 400.00 stays owed.
                const double sum = dice.between(1, 10) <= 8 ? k.lastMonth : round2(k.lastMonth * 0.6);
                ++receiptId;
                ++receiptSeq;
                lastReceipt = day;
                // The number is "SK" + yyyyMM + a four-digit monthly sequence. fMustPaySum is the
                // whole balance before this payment, ?7 fills both fPaySum and fSum, and the
                // remark names the previous month.
                receipt.integer(1, receiptId)
                    .text(2, "SK" + day.toString(QStringLiteral("yyyyMM")).toUtf8() +
                                 QByteArray::number(receiptSeq).rightJustified(4, '0'))
                    .text(3, dateText(day))
                    .integer(4, k.id)
                    .real(5, round2(k.delivered - k.received))
                    .text(6, utf8(dice.pick(kSettlements)))
                    .real(7, sum)
                    .text(8, QByteArray::number(day.addMonths(-1).month()) + utf8("月货款"))
                    .text(9, k.seller)
                    .run();
                k.received = round2(k.received + sum);
                k.lastMonth = 0;
            }
        }
        // The day's note count is drawn between 70% and 130% of notesPerDay: 190 to 352 for
        // 271.44.
        const int notes = dice.between(int(notesPerDay * 0.7), int(notesPerDay * 1.3));
        const QByteArray date = dateText(day);
        for (int n = 0; n < notes && lines < lineCount; ++n) {
            // The smaller of two uniform draws favours low indices. Customer i is picked with a
            // chance of (2 × (800 - i) - 1) / 640,000, about 0.25% for the first and 1 in 640,000
            // for the last.
            Customer& k =
                customers[size_t(qMin(dice.between(0, kCustomers - 1), dice.between(0, kCustomers - 1)))];
            ++noteId;
            ++seq;
            lastDate = day;
            double total = 0;
            // 1 to 7 lines, a mean of 4, the figure that notesPerDay assumes.
            const int count = dice.between(1, 7);
            for (int l = 0; l < count && lines < lineCount; ++l, ++lines) {
                // Eight lines in ten take one of the customer's usual products; the rest take any
                // product.
                const int pi = dice.between(1, 10) <= 8
                                   ? k.usual[size_t(dice.between(0, int(k.usual.size()) - 1))]
                                   : dice.between(0, kProducts - 1);
                const Product& p = products[size_t(pi)];
                // Whole quantities from 1 to 50. The money is rounded to cents: 3 × 12.34 = 37.02.
                const double qty = dice.between(1, 50);
                const double money = round2(qty * p.price);
                total += money;
                // The lines carry noteId before the note row exists. The note is inserted after
                // them because its total is known only then.
                line.integer(1, noteId)
                    .integer(2, p.id)
                    .text(3, p.code)
                    .text(4, p.name)
                    .text(5, p.model)
                    .text(6, p.colour)
                    .text(7, p.unit)
                    .real(8, qty)
                    .real(9, p.price)
                    .real(10, money)
                    .real(11, p.cost)
                    .run();
            }
            // Rounded again, because a sum of rounded amounts can gain binary fractions.
            total = round2(total);
            // The state sets the flags. fSubmitFlag and fisback are 1 only when the note is signed
            // back, and fisprint is 0 only when it is not printed. fCancelFlag is 1 for about one
            // note in a hundred.
            const QByteArray state = utf8(dice.pick(kStates));
            // fNO is "XS" + yyyyMM + the monthly sequence. The hand number is yyMM + the note's
            // position within its day, so it repeats across the days of a month: the third note of
            // a day in March 2024 gets "24030003". famountmoney, Fcurrentmoney and fbalancemoney
            // are delivered before the note, the note's total, and their sum.
            note.integer(1, noteId)
                .integer(2, k.id)
                .text(3, "XS" + day.toString(QStringLiteral("yyyyMM")).toUtf8() +
                             QByteArray::number(seq).rightJustified(4, '0'))
                .text(4, day.toString(QStringLiteral("yyMM")).toUtf8() +
                             QByteArray::number(n + 1).rightJustified(4, '0'))
                .text(5, date)
                .integer(6, state == utf8("已签回") ? 1 : 0)
                .integer(7, dice.between(1, 100) == 1 ? 1 : 0)
                .text(8, k.code)
                .text(9, k.name)
                .text(10, k.seller)
                .text(11, utf8(dice.pick(kVehicles)))
                .text(12, utf8("送货上门"))
                .text(13, state)
                .integer(14, state == utf8("未打印") ? 0 : 1)
                .integer(15, state == utf8("已签回") ? 1 : 0)
                .real(16, round2(k.delivered))
                .real(17, total)
                .real(18, round2(k.delivered + total))
                .run();
            // Only after the insert, so the note's own amounts above use the totals before it.
            k.delivered += total;
            k.thisMonth += total;
        }
    }
    // tbilltype holds per-type counters: the row with fID 2 gets the note id, the month's sequence
    // and the last note date, and the row with fID 16 gets the same for receipts.
    const QString counter = QStringLiteral(
        "UPDATE tbilltype SET finnumber = :id, foutnumber = :seq, fdate = :date WHERE fID = :type");
    c.execute(counter,
              {{"id", noteId}, {"seq", seq}, {"date", QString::fromUtf8(dateText(lastDate))}, {"type", 2}});
    // Only when a receipt was written, so a run too short to reach a 15th leaves that row
    // unchanged.
    if (receiptId > 0)
        c.execute(counter, {{"id", receiptId},
                            {"seq", receiptSeq},
                            {"date", QString::fromUtf8(dateText(lastReceipt))},
                            {"type", 16}});
    // The note count can differ from lineCount / 4, and the end date is that of the last note, not
    // today.
    std::printf("%d customers, %d products, %d notes, %d lines, %d receipts, %s to %s\n", kCustomers,
                kProducts, noteId, lines, receiptId, qPrintable(first.toString(Qt::ISODate)),
                qPrintable(lastDate.toString(Qt::ISODate)));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool passwordFromStdin = args.removeAll(QStringLiteral("--password-stdin")) > 0;
    int lineCount = kDefaultLines;
    if (const qsizetype at = args.indexOf(QStringLiteral("--lines")); at >= 0 && at + 1 < args.size()) {
        bool ok = false;
        lineCount = args.at(at + 1).toInt(&ok);
        // 0 marks a bad value, which the check below turns into the usage.
        if (!ok || lineCount < 1) lineCount = 0;
        args.remove(at, 2);
    }
    if (args.size() != 1 || lineCount < 1) {
        std::fputs("usage: bench_gen_large [--password-stdin] [--lines N] FILE\n", stderr);
        return 2;
    }
    // The password is read only after the arguments pass.
    const QString password = passwordFromStdin ? schema::readPasswordLine() : QString();
    try {
        QElapsedTimer timer;
        timer.start();
        schema::createDatabase(args.first(), password, false);
        db::Connection c;
        c.open(args.first(), password);
        // A negative cache_size counts KiB, so the page cache gets about 200,000 KiB for the bulk
        // insert.
        c.execute(QStringLiteral("PRAGMA cache_size = -200000"));
        // Commit comes only after generate returns; an exception skips it.
        db::Transaction t(c);
        generate(c, sysclock::today(), lineCount);
        t.commit();
        // The time covers the schema creation, the generation and the commit.
        std::printf("written in %.1f s\n", timer.elapsed() / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
