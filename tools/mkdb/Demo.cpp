/*
 * Fills tables that must already exist with a fixed demo data set. This includes reading the
 * company info row and bill type 16 for the bill number prefixes. First come the area and product
 * type trees, the lookup lists, the products and the customers. Then it simulates every working
 * day from four months before today up to today: receipts settle last month's deliveries, and
 * delivery notes with their lines follow. Finally it writes each customer's remembered prices and
 * moves the bill counters. All random values come from one Dice with a fixed seed, consumed in a
 * fixed order, so adding, removing or reordering a draw changes everything after it. Balances kept
 * per customer tie each note and receipt to the amounts inserted before it.
 */
#include "mkdb/Schema.h"

#include "db/Connection.h"

#include <QHash>
#include <QMap>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// A small trading firm near Shanghai that delivers hardware, electrical supplies,
// packaging and protective wear to about thirty customers in three regions. The
// notes cover the four months up to today; every number follows the rules the note
// and receipt windows apply, so the reports add up.

namespace schema {

namespace {

// One tree entry; a child's code is its parent's code, a "-", then its own part.
struct Node {
    const char* code;
    const char* name;
};

// Parents must come before their children, because insertTree looks up the parent's id among the
// rows it has already inserted.
const Node kAreas[] = {{"001", "华东"},    {"001-01", "上海"}, {"001-02", "江苏"}, {"001-03", "浙江"},
                       {"002", "华南"},    {"002-01", "广东"}, {"002-02", "福建"}, {"003", "华北"},
                       {"003-01", "北京"}, {"003-02", "天津"}, {"003-03", "河北"}};

// Same parent-first order; "004" has no children, so its products hang on a top-level type.
const Node kProductTypes[] = {{"001", "五金工具"},    {"001-01", "紧固件"},   {"001-02", "手动工具"},
                              {"002", "电工电料"},    {"002-01", "电线电缆"}, {"002-02", "开关插座"},
                              {"002-03", "照明灯具"}, {"003", "包装材料"},    {"003-01", "纸箱"},
                              {"003-02", "胶带薄膜"}, {"004", "劳保用品"}};

const char* const kUnits[] = {"个", "包", "把", "套",   "卷", "米", "箱", "支",
                              "双", "盒", "件", "公斤", "台", "桶", "张"};

struct Seller {
    const char* code;
    const char* name;
};
// Customer setup picks sellers by index: 0 and 1 alternate for the home region, 2 serves "002"
// areas and 3 the remaining far areas.
const Seller kSellers[] = {{"001", "张建国"}, {"002", "李晓梅"}, {"003", "王志强"}, {"004", "陈静"}};

// area must be a leaf code present in both kAreas and kCities; the city found for it is used
// without a check.
struct Customer {
    const char* area;
    const char* name;
    const char* street;
    const char* contact;
};

// List order fixes each customer's code, KH0001 upwards, and each customer's index in the price
// map.
const Customer kCustomers[] = {
    {"001-01", "上海浦江五金商行", "闵行区浦江镇江月路1288号", "吴先生"},
    {"001-01", "上海恒丰建材有限公司", "宝山区沪太路3365号", "周经理"},
    {"001-01", "上海新民电器经营部", "普陀区真北路958号", "钱女士"},
    {"001-01", "上海松江宏远工贸有限公司", "松江区九亭镇沪亭北路218号", "孙经理"},
    {"001-02", "苏州金鼎装饰材料店", "吴中区木渎镇金山路56号", "郑先生"},
    {"001-02", "南京华泰机电设备有限公司", "江宁区天元东路408号", "冯经理"},
    {"001-02", "无锡顺和五金店", "惠山区堰桥镇锡澄路122号", "蒋先生"},
    {"001-02", "常州武进立新电器商行", "武进区湖塘镇花园街66号", "沈女士"},
    {"001-03", "杭州宏达包装材料有限公司", "余杭区良渚街道好运街19号", "韩经理"},
    {"001-03", "宁波东海工具商行", "鄞州区首南街道天童南路77号", "杨先生"},
    {"001-03", "温州瑞丰电气有限公司", "乐清市柳市镇长虹路203号", "朱经理"},
    {"001-03", "绍兴柯桥恒信纺织辅料店", "柯桥区华舍街道蜀阜路31号", "秦女士"},
    {"002-01", "广州穗丰五金批发部", "白云区石井大道288号", "何先生"},
    {"002-01", "深圳南山鑫源电子有限公司", "南山区西丽街道留仙大道1601号", "吕经理"},
    {"002-01", "东莞长安永盛包装厂", "长安镇霄边大道88号", "施先生"},
    {"002-01", "佛山顺德嘉美装饰", "顺德区乐从镇河滨路45号", "张女士"},
    {"002-01", "中山小榄华艺灯饰店", "小榄镇升平中路12号", "孔先生"},
    {"002-02", "厦门鹭江建材商行", "湖里区金尚路569号", "曹先生"},
    {"002-02", "福州闽兴机电经营部", "仓山区金山大道318号", "严经理"},
    {"002-02", "泉州晋江德胜五金店", "晋江市青阳街道世纪大道73号", "华先生"},
    {"003-01", "北京京华五金机电有限公司", "丰台区南四环西路186号", "金经理"},
    {"003-01", "北京朝阳利民建材店", "朝阳区十八里店乡周庄村路9号", "魏先生"},
    {"003-01", "北京海淀中科仪器经营部", "海淀区上地信息路26号", "陶女士"},
    {"003-02", "天津津南通达物资公司", "津南区咸水沽镇津沽路170号", "姜经理"},
    {"003-02", "天津海河五金商店", "河东区十一经路82号", "戚先生"},
    {"003-02", "天津滨海新港包装材料公司", "滨海新区新港二号路35号", "谢经理"},
    {"003-03", "石家庄华北工具城", "裕华区槐安东路139号", "邹先生"},
    {"003-03", "保定冀中五金批发部", "竞秀区朝阳北大街1055号", "喻先生"},
    {"003-03", "唐山丰润建安材料店", "丰润区曹雪芹西道21号", "柏经理"},
    {"003-03", "廊坊安次兴业装饰材料店", "安次区永兴路66号", "水女士"},
};

// City prefix of addresses and telephone area code, by leaf area.
struct City {
    const char* area;
    const char* city;
    const char* phone;
};
// One entry per leaf area of kAreas; its phone code starts each customer's telephone number.
const City kCities[] = {{"001-01", "上海市", "021"},  {"001-02", "江苏省", "0512"},
                        {"001-03", "浙江省", "0571"}, {"002-01", "广东省", "020"},
                        {"002-02", "福建省", "0592"}, {"003-01", "北京市", "010"},
                        {"003-02", "天津市", "022"},  {"003-03", "河北省", "0311"}};

// price is the retail price; the cost, the wholesale price and each customer's price are all
// derived from it. mnemonic is stored in fEnglishName, and type must be a code in kProductTypes.
struct Product {
    const char* type;
    const char* name;
    const char* model;
    const char* colour;
    const char* unit;
    double price;
    const char* mnemonic;
};

// List order fixes the product codes, 00001 upwards, and the product index used in note lines and
// price keys.
const Product kProducts[] = {
    {"001-01", "十字盘头螺丝", "M4×20 100个", "本色", "包", 12.00, "SZPTLS"},
    {"001-01", "十字沉头螺丝", "M5×30 100个", "本色", "包", 15.00, "SZCTLS"},
    {"001-01", "六角螺栓", "M8×40 50个", "本色", "包", 28.00, "LJLS"},
    {"001-01", "六角螺栓", "M10×50 50个", "本色", "包", 36.00, "LJLS1"},
    {"001-01", "膨胀螺丝", "M8×80 50个", "本色", "包", 32.00, "PZLS"},
    {"001-01", "膨胀螺丝", "M10×100 50个", "本色", "包", 45.00, "PZLS1"},
    {"001-01", "六角螺母", "M8 100个", "本色", "包", 9.50, "LJLM"},
    {"001-01", "平垫圈", "M8 200个", "本色", "包", 6.00, "PDQ"},
    {"001-01", "自攻螺丝", "ST4.2×25 200个", "黑色", "包", 10.00, "ZGLS"},
    {"001-01", "不锈钢螺丝", "M6×30 100个", "本色", "包", 22.00, "BXGLS"},
    {"001-02", "钢丝钳", "8寸", "红色", "把", 25.00, "GSQ"},
    {"001-02", "尖嘴钳", "6寸", "红色", "把", 18.00, "JZQ"},
    {"001-02", "活动扳手", "10寸", "本色", "把", 22.00, "HDBS"},
    {"001-02", "十字螺丝刀", "6×150mm", "黄色", "把", 8.50, "SZLSD"},
    {"001-02", "一字螺丝刀", "6×150mm", "黄色", "把", 8.50, "YZLSD"},
    {"001-02", "羊角锤", "0.5kg", "黑色", "把", 26.00, "YJC"},
    {"001-02", "钢卷尺", "5m", "黄色", "个", 12.00, "GJC"},
    {"001-02", "美工刀", "18mm", "黄色", "把", 6.50, "MGD"},
    {"001-02", "内六角扳手", "9件套", "黑色", "套", 35.00, "NLJBS"},
    {"002-01", "BV铜芯线", "1.5平方 100米", "红色", "卷", 168.00, "BVTXX"},
    {"002-01", "BV铜芯线", "2.5平方 100米", "红色", "卷", 265.00, "BVTXX1"},
    {"002-01", "BV铜芯线", "2.5平方 100米", "蓝色", "卷", 265.00, "BVTXX2"},
    {"002-01", "BV铜芯线", "2.5平方 100米", "黄绿", "卷", 265.00, "BVTXX3"},
    {"002-01", "BV铜芯线", "4平方 100米", "红色", "卷", 420.00, "BVTXX4"},
    {"002-01", "RVV护套线", "3×1.5平方", "白色", "米", 4.80, "RVVHTX"},
    {"002-01", "RVV护套线", "3×2.5平方", "白色", "米", 7.20, "RVVHTX1"},
    {"002-01", "超五类网线", "305米", "灰色", "箱", 380.00, "CWLWX"},
    {"002-01", "PVC线管", "Φ20", "白色", "米", 2.20, "PVCXG"},
    {"002-01", "PVC线管", "Φ25", "白色", "米", 3.10, "PVCXG1"},
    {"002-01", "电工胶布", "18mm×10m", "黑色", "卷", 2.50, "DGJB"},
    {"002-02", "一开单控开关", "86型", "白色", "个", 9.80, "YKDKKG"},
    {"002-02", "二开单控开关", "86型", "白色", "个", 13.50, "EKDKKG"},
    {"002-02", "五孔插座", "86型", "白色", "个", 11.00, "WKCZ"},
    {"002-02", "五孔插座带开关", "86型", "白色", "个", 14.50, "WKCZDKG"},
    {"002-02", "空气开关", "C16 1P", "白色", "个", 18.00, "KQKG"},
    {"002-02", "空气开关", "C32 2P", "白色", "个", 42.00, "KQKG1"},
    {"002-02", "漏电保护器", "C40 2P", "白色", "个", 68.00, "LDBHQ"},
    {"002-02", "排插", "3米 6位", "白色", "个", 39.00, "PC"},
    {"002-03", "LED球泡灯", "9W", "白色", "个", 8.00, "LEDQPD"},
    {"002-03", "LED球泡灯", "15W", "白色", "个", 12.00, "LEDQPD1"},
    {"002-03", "LED灯管", "T8 1.2米 18W", "白色", "支", 16.00, "LEDDG"},
    {"002-03", "LED平板灯", "600×600 48W", "白色", "套", 128.00, "LEDPBD"},
    {"002-03", "LED投光灯", "100W", "黑色", "个", 158.00, "LEDTGD"},
    {"003-01", "五层瓦楞纸箱", "60×40×40cm", "本色", "个", 6.80, "WCWLZX"},
    {"003-01", "三层瓦楞纸箱", "40×30×30cm", "本色", "个", 3.20, "SCWLZX"},
    {"003-01", "三层瓦楞纸箱", "30×20×20cm", "本色", "个", 2.10, "SCWLZX1"},
    {"003-01", "飞机盒", "25×18×6cm", "白色", "个", 1.50, "FJH"},
    {"003-02", "封箱胶带", "4.5cm×100m", "透明", "卷", 4.50, "FXJD"},
    {"003-02", "封箱胶带", "4.5cm×100m", "米黄", "卷", 4.50, "FXJD1"},
    {"003-02", "警示胶带", "4.8cm×33m", "黄色", "卷", 6.00, "JSJD"},
    {"003-02", "双面胶", "2.4cm×10m", "白色", "卷", 2.80, "SMJ"},
    {"003-02", "缠绕膜", "50cm 2.5kg", "透明", "卷", 28.00, "CRM"},
    {"003-02", "气泡膜", "1.2m×50m", "透明", "卷", 65.00, "QPM"},
    {"003-02", "PP打包带", "16mm", "白色", "公斤", 9.50, "PPDBD"},
    {"004", "棉纱手套", "600g", "白色", "双", 2.20, "MSST"},
    {"004", "丁腈防滑手套", "均码", "蓝色", "双", 5.50, "DJFHST"},
    {"004", "安全帽", "ABS", "黄色", "个", 18.00, "AQM"},
    {"004", "防尘口罩", "20只", "白色", "盒", 45.00, "FCKZ"},
    {"004", "反光背心", "均码", "黄色", "件", 12.00, "FGBX"},
    {"004", "劳保鞋", "42码", "黑色", "双", 85.00, "LBX"},
    {"004", "帆布工作服", "L", "灰色", "套", 68.00, "FBGZF"},
    {"004", "电焊面罩", "头戴式", "黑色", "个", 25.00, "DHMZ"},
};

// Vehicles are picked only for notes the firm delivers itself.
const char* const kVehicles[] = {"沪B5K273", "沪B7M619", "沪D2H485", "沪A9C362"};

struct Carrier {
    const char* name;
    const char* contact;
    const char* phone;
    const char* tracking;
};
// contact, phone and tracking go to mid_value, meaning and high_value of the reference rows.
const Carrier kCarriers[] = {
    {"恒远物流", "林先生", "021-57713366", "http://track.example.com/hengyuan?no="},
    {"安捷货运", "方女士", "021-64582210", "http://track.example.com/anjie?no="},
    {"联程快运", "邓先生", "021-39905178", "http://track.example.com/liancheng?no="}};

// The first payment method is special: customers given it get a drawn term, while every other
// method gets the third term.
const char* const kPaymentMethods[] = {"月结", "现金", "转账", "货到付款"};
const char* const kPaymentTerms[] = {"月结30天", "月结60天", "现结"};
const char* const kSalesCategories[] = {"批发", "工程", "零售"};
// Settlement mode of a receipt. One entry, matched by name in the receipt loop, also gets a
// numbered source text.
const char* const kSettlements[] = {"电汇", "现金", "支票", "银行承兑"};
const char* const kRemarks[] = {"请上午送达", "货到请电话联系收货人", "仓库后门卸货", "随货附发票"};

// Stored as maker of every note and receipt, and as submit and posting user wherever those are
// set.
const char* const kOperator = "系统管理员";

// mt19937 is specified exactly; the distributions of the standard library are not,
// so numbers are drawn from its raw output to keep the data the same everywhere.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    // Inclusive range; each call uses exactly one engine output. For example, between(88, 100) is
    // 88 plus the output modulo 13. It needs hi >= lo.
    int between(int lo, int hi) { return lo + int(engine_() % std::uint32_t(hi - lo + 1)); }
    // True for percent out of the 100 equally likely values 1 to 100, so 0 never passes and 100
    // always does.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // N is deduced from the built-in array's type, so this takes arrays only, never pointers or
    // containers.
    template <typename T, size_t N> const T& pick(const T (&items)[N]) {
        return items[size_t(between(0, int(N) - 1))];
    }

private:
    std::mt19937 engine_;
};

QString text(const char* s) {
    return QString::fromUtf8(s);
}
// Every date is stored as the day at midnight, in db::dateTimeText's format.
QString dateText(const QDate& d) {
    return db::dateTimeText(QDateTime(d, QTime(0, 0)));
}
// The prefix, then the four-digit year and two-digit month, then seq zero-padded to four digits:
// seq 7 ends in 0007. A seq above 9999 just makes the number longer.
QString billNumber(const QString& prefix, const QDate& d, int seq) {
    return prefix + d.toString(QStringLiteral("yyyyMM")) +
           QStringLiteral("%1").arg(seq, 4, 10, QLatin1Char('0'));
}

// %1 is replaced by the tree's table name before the statement runs.
const char* const kInsertNode =
    "INSERT INTO %1 (fParentID, fParentCode, fCode, fName) VALUES (:pid, :pcode, :code, :name)";

const char* const kInsertUnit = "INSERT INTO tUnits (fName) VALUES (:name)";

const char* const kInsertSeller = "INSERT INTO tseller (fcode, fname) VALUES (:code, :name)";

const char* const kInsertEmployee = "INSERT INTO temployee (fCode, fName) VALUES (:code, :name)";

// parent_id is always '0'; tag numbers the entries within a domain.
const char* const kInsertRef =
    "INSERT INTO trefcode (domain_no, low_value, mid_value, meaning, high_value, parent_id, tag)"
    " VALUES (:domain, :value, :mid, :meaning, :high, '0', :tag)";

// :name fills both fName and fFullName. Customers start active, with zero opening sum and remain.
const char* const kInsertCustomer = "INSERT INTO tCustomer (fCode, fName, fFullName, fAreaID, fAreaCode, "
                                    "fAddress, fTel, fRelation, fMobilePhone,"
                                    " fBeginDate, fStatus, fOriginSum, fRemain, frowid)"
                                    " VALUES (:code, :name, :name, :areaId, :areaCode, :address, :tel, "
                                    ":contact, :mobile, :begin, 1, 0, 0, 0)";

// Both the drawn cost and the mnemonic are stored here, in fPrePrice and fEnglishName.
const char* const kInsertProduct = "INSERT INTO tProduct (fCode, fName, fSpec, fColor, fUnitsName, fTypeID, "
                                   "fTypeCode, fEnglishName, fPrePrice,"
                                   " fRetailPrice, fWholePrice, fStatus, fIsPackage, frowid)"
                                   " VALUES (:code, :name, :model, :colour, :unit, :typeId, :typeCode, "
                                   ":mnemonic, :cost, :retail, :whole, 1, 0, :rowid)";

// :freight fills both fwlfy and FfreightMoney. :before, :total and :after fill famountmoney,
// Fcurrentmoney and fbalancemoney. Out type, depot and lock are fixed.
const char* const kInsertNote =
    "INSERT INTO tsellout (fID, fCustomerID, fNO, fHandWorkNO, fOutType, fOutDepot, fDate, fSubmitFlag, "
    "fSubmitDate,"
    " fSubmitUser, fMaker, fkhbh, fkhmc, flxr, flxdh, flxdz, fseller, fsellercode, fShch, fwlgs, fwldh, "
    "fwlfy,"
    " fRemarks, fddh, fisprint, fisback, Fstate, FfreightMoney, famountmoney, Fcurrentmoney, fbalancemoney,"
    " fpaymode, Fsendtype, fhkqx, fxslb, flock, fpostingflag, fpostingdate, fpostinguser)"
    " VALUES (:fid, :customerId, :no, :hand, '1', 31, :date, :submitted, :submitDate, :submitUser, :maker, "
    ":code,"
    " :name, :contact, :tel, :address, :seller, :sellerCode, :vehicle, :carrier, :waybill, :freight, "
    ":remarks,"
    " :order, :printed, :back, :state, :freight, :before, :total, :after, :paymode, :sendtype, :term, "
    ":category, 0,"
    " :posted, :postDate, :postUser)";

// A line belongs to the note whose fID it repeats; product name, spec, colour and unit are copied
// into the line.
const char* const kInsertLine =
    "INSERT INTO tselloutsub (fID, fResID, fcode, FNAME, FSPEC, FCOLOR, FUNITS, fQty, fUnitPrice, fMoney, "
    "fddh,"
    " fPrePrice)"
    " VALUES (:fid, :productId, :code, :name, :model, :colour, :unit, :qty, :price, :money, :order, :cost)";

// :date fills fDate and fSubmitDate, :maker fills fSubmitUser and fMaker, and :sum fills fPaySum
// and fSum, so every receipt is stored as already submitted.
const char* const kInsertReceipt =
    "INSERT INTO tPayCustomer (fID, fNO, fPayType, fDate, fSubmitFlag, fSubmitDate, fSubmitUser, fCustomerID,"
    " fMustPaySum, fPayMode, fPaySource, fPaySum, fUseRemain, fMaker, fRemarks, Fsellercode, Fseller, fSum)"
    " VALUES (:fid, :no, '0', :date, 1, :date, :maker, :customerId, :due, :mode, :source, :sum, 0, :maker, "
    ":remarks,"
    " :sellerCode, :seller, :sum)";

// Keyed by customer code and product code, with names and details copied alongside.
const char* const kInsertPrice =
    "INSERT INTO tproduct_customprice (fkhCODE, fkhname, fcode, fname, fspec, fcolor, funits, funitprice)"
    " VALUES (:customerCode, :customerName, :code, :name, :model, :colour, :unit, :price)";

// Note numbers take the company's tag as prefix; receipt numbers take the code of bill type 16.
// Both are trimmed when read.
const char* const kNotePrefix = "SELECT fXstag FROM tCompanyInfo ORDER BY id LIMIT 1";
const char* const kReceiptPrefix = "SELECT fcode FROM tbilltype WHERE fID = 16";

// finnumber receives the last id, and foutnumber the last sequence within its month.
const char* const kUpdateCounter =
    "UPDATE tbilltype SET finnumber = :id, foutnumber = :seq, fdate = :date WHERE fID = :type";

// delivered minus received is the customer's open balance. thisMonth moves into lastMonth when a
// new month starts, and a receipt settles lastMonth.
struct CustomerRow {
    qint64 id;
    QString code, name, address, tel, contact;
    const Seller* seller;
    bool far;        // outside the home region: goes by carrier
    double discount; // price level agreed with the firm
    const char* paymode;
    const char* term;
    std::vector<int> usual; // products the customer usually orders
    double delivered = 0;   // all notes so far
    double received = 0;    // all receipts so far
    double thisMonth = 0;   // deliveries of the running month
    double lastMonth = 0;   // deliveries of earlier months still to be settled
};

// id is the database row id, p points into kProducts, and cost is the drawn purchase price.
struct ProductRow {
    qint64 id;
    QString code;
    const Product* p;
    double cost;
};

// Rows as the tree editors write them: a child's code is its parent's code, "-" and
// its own part; the area tree stores the parent code with the "-", the type tree
// without it.
qint64 insertTree(db::Connection& c, const QString& table, const Node* nodes, size_t count,
                  bool parentCodeWithDash, QHash<QString, qint64>& ids) {
    // The parent is the code up to the last "-". For "001-01" that gives "001", whose recorded id
    // becomes fParentID; the area tree stores "001-" as the parent code, the type tree "001". A
    // top-level "001" has no dash, so it gets parent id 0 and an empty parent code. A parent not
    // yet inserted would also yield id 0.
    for (size_t i = 0; i < count; ++i) {
        const QString code = text(nodes[i].code);
        const qsizetype dash = code.lastIndexOf(QLatin1Char('-'));
        const QString parent = dash > 0 ? code.left(dash) : QString();
        c.execute(QString::fromLatin1(kInsertNode).arg(table),
                  {{"pid", parent.isEmpty() ? 0 : ids.value(parent)},
                   {"pcode", parentCodeWithDash && !parent.isEmpty() ? parent + QLatin1Char('-') : parent},
                   {"code", code},
                   {"name", text(nodes[i].name)}});
        // Recorded so that later children can find their parent's id.
        ids.insert(code, c.lastInsertRowId());
    }
    return qint64(count);
}

double quantityFor(Dice& dice, const Product& p) {
    const QString unit = text(p.unit);
    if (unit == QStringLiteral("米")) return dice.between(2, 30) * 10;
    if (p.price < 5) return dice.between(2, 20) * 25;
    if (p.price < 20) return dice.between(1, 20) * 5;
    if (p.price < 100) return dice.between(1, 20);
    return dice.between(1, 6);
}

} // namespace

// Dates depend only on today, and all other values on the fixed seed, so the same today always
// yields the same data.
void insertDemoData(db::Connection& c, const QDate& today) {
    Dice dice(20240611);

    QHash<QString, qint64> areaIds, typeIds;
    // Trees go first: customers and products look up their area and type ids in these maps.
    insertTree(c, QStringLiteral("tArea"), kAreas, std::size(kAreas), true, areaIds);
    insertTree(c, QStringLiteral("tProductType"), kProductTypes, std::size(kProductTypes), false, typeIds);

    for (const char* unit : kUnits)
        c.execute(kInsertUnit, {{"name", text(unit)}});
    for (const Seller& s : kSellers)
        c.execute(kInsertSeller, {{"code", text(s.code)}, {"name", text(s.name)}});
    c.execute(kInsertEmployee, {{"code", QStringLiteral("01")}, {"name", QStringLiteral("赵刚")}});
    c.execute(kInsertEmployee, {{"code", QStringLiteral("02")}, {"name", QStringLiteral("孙丽")}});

    // A null pointer becomes a NULL column value.
    auto addRef = [&](const char* domain, const char* value, int tag, const char* mid = nullptr,
                      const char* meaning = nullptr, const char* high = nullptr) {
        c.execute(kInsertRef, {{"domain", text(domain)},
                               {"value", text(value)},
                               {"mid", mid ? QVariant(text(mid)) : QVariant()},
                               {"meaning", meaning ? QVariant(text(meaning)) : QVariant()},
                               {"high", high ? QVariant(text(high)) : QVariant()},
                               {"tag", tag}});
    };
    // Tags restart at 1 in each domain.
    int tag = 0;
    for (const char* v : kVehicles)
        addRef("送货车号", v, ++tag);
    tag = 0;
    for (const Carrier& k : kCarriers)
        addRef("快递物流", k.name, ++tag, k.contact, k.phone, k.tracking);
    tag = 0;
    for (const char* v : kPaymentMethods)
        addRef("付款方式", v, ++tag);
    tag = 0;
    for (const char* v : kPaymentTerms)
        addRef("货款期限", v, ++tag);
    tag = 0;
    for (const char* v : kSalesCategories)
        addRef("销售类别", v, ++tag);

    // For today on the 15th of a month, first is the 16th four months earlier; the day loop runs
    // from first to today inclusive.
    const QDate first = today.addMonths(-4).addDays(1);
    const QString notePrefix = c.scalar(kNotePrefix).toString().trimmed();
    const QString receiptPrefix = c.scalar(kReceiptPrefix).toString().trimmed();

    std::vector<ProductRow> products;
    int rowid = 0;
    for (const Product& p : kProducts) {
        ++rowid;
        const QString code = QStringLiteral("%1").arg(rowid, 5, 10, QLatin1Char('0'));
        // Cost is 62 to 78 percent of the retail price, rounded to 4 places. For 12.00 and a draw
        // of 70 it is 8.4, and the wholesale price is 10.8.
        const double cost = db::roundTo(p.price * dice.between(62, 78) / 100.0, 4);
        c.execute(kInsertProduct, {{"code", code},
                                   {"name", text(p.name)},
                                   {"model", text(p.model)},
                                   {"colour", text(p.colour)},
                                   {"unit", text(p.unit)},
                                   {"typeId", typeIds.value(text(p.type))},
                                   {"typeCode", text(p.type)},
                                   {"mnemonic", text(p.mnemonic)},
                                   {"cost", cost},
                                   {"retail", p.price},
                                   {"whole", db::roundTo(p.price * 0.9, 2)},
                                   {"rowid", rowid}});
        // Pushed in kProducts order, so a product's index here matches its index in kProducts.
        products.push_back({c.lastInsertRowId(), code, &p, cost});
    }

    std::vector<CustomerRow> customers;
    int number = 0;
    for (const Customer& k : kCustomers) {
        ++number;
        const City* city = nullptr;
        for (const City& ci : kCities)
            if (qstrcmp(ci.area, k.area) == 0) city = &ci;
        CustomerRow row;
        row.code = QStringLiteral("KH%1").arg(number, 4, 10, QLatin1Char('0'));
        row.name = text(k.name);
        row.address = text(city->city) + text(k.street);
        // The city's phone code, a dash and eight digits from 52000000 to 68999999.
        row.tel = text(city->phone) + QLatin1Char('-') + QString::number(dice.between(52000000, 68999999));
        row.contact = text(k.contact);
        // Customers outside the "001" region are far. Home customers alternate sellers by number:
        // odd numbers, starting with the first customer, get kSellers[1], even numbers
        // kSellers[0].
        row.far = QByteArray(k.area).left(3) != "001";
        row.seller = row.far ? (QByteArray(k.area).left(3) == "002" ? &kSellers[2] : &kSellers[3])
                             : &kSellers[number % 2];
        row.discount = dice.between(88, 100) / 100.0;
        // 75 percent take the first method outright, and the rest pick from all four, which can
        // land on it again: 75 + 25/4 = 81.25 percent in all.
        row.paymode = dice.chance(75) ? kPaymentMethods[0] : dice.pick(kPaymentMethods);
        row.term =
            qstrcmp(row.paymode, kPaymentMethods[0]) == 0 ? dice.pick(kPaymentTerms) : kPaymentTerms[2];
        // Six to fourteen draws; repeats are possible, so a customer may have fewer distinct usual
        // products.
        const int usual = dice.between(6, 14);
        for (int i = 0; i < usual; ++i)
            row.usual.push_back(dice.between(0, int(products.size()) - 1));
        // "13" and nine more digits make an eleven-digit mobile number.
        const QString mobile = QStringLiteral("13%1").arg(dice.between(100000000, 999999999));
        c.execute(kInsertCustomer, {{"code", row.code},
                                    {"name", row.name},
                                    {"areaId", areaIds.value(text(k.area))},
                                    {"areaCode", text(k.area)},
                                    {"address", row.address},
                                    {"tel", row.tel},
                                    {"contact", row.contact},
                                    {"mobile", mobile},
                                    {"begin", dateText(first)}});
        row.id = c.lastInsertRowId();
        customers.push_back(std::move(row));
    }

    // Remembered prices: the first price a customer got for a product stays his.
    QMap<QPair<int, int>, double> prices;
    // Counts notes per customer per month, keyed by customer code plus yyMM, to number the
    // hand-written note numbers.
    QHash<QString, int> handCount; // customer code + month -> notes
    // Ids run over the whole period, while the sequences restart with each month; month tracks the
    // month whose deliveries are in thisMonth.
    int noteId = 0, noteSeq = 0, receiptId = 0, receiptSeq = 0, month = first.month();
    QDate lastNote, lastReceipt;
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        // Sundays are quiet, except that today always has work in hand.
        if (day.dayOfWeek() == Qt::Sunday && day != today) continue;

        // On the first simulated day of a new month, each customer's deliveries move into
        // lastMonth, added to whatever was left there unpaid.
        if (day.month() != month) {
            month = day.month();
            for (CustomerRow& k : customers) {
                k.lastMonth = db::roundTo(k.lastMonth + k.thisMonth, 2);
                k.thisMonth = 0;
            }
        }

        // Receipts: around the middle of a month most customers settle last month.
        if (day.day() >= 8 && day.day() <= 20)
            for (CustomerRow& k : customers) {
                // Between the 8th and the 20th, each customer with something to settle has a 12
                // percent chance per day to pay.
                if (k.lastMonth <= 0 || !dice.chance(12)) continue;
                double sum = k.lastMonth;
                // 30 percent of receipts are partial: lastMonth 1234.56 with a draw of 80 pays
                // floor(987.648) = 987, and never less than 1. lastMonth is cleared anyway, so the
                // rest remains only in delivered minus received.
                if (dice.chance(30)) sum = qMax(1.0, std::floor(sum * dice.between(50, 90) / 100.0));
                k.lastMonth = 0;
                // The receipt sequence restarts when this receipt falls in another month than the
                // previous one.
                if (lastReceipt.isValid() && lastReceipt.month() != day.month()) receiptSeq = 0;
                ++receiptId;
                ++receiptSeq;
                lastReceipt = day;
                const char* mode = dice.pick(kSettlements);
                const QVariant source =
                    qstrcmp(mode, "支票") == 0
                        ? QVariant(QStringLiteral("支票%1").arg(dice.between(10000000, 99999999)))
                        : QVariant();
                // The due amount is the open balance before this receipt, and the remark names the
                // previous month's number.
                c.execute(kInsertReceipt,
                          {{"fid", receiptId},
                           {"no", billNumber(receiptPrefix, day, receiptSeq)},
                           {"date", dateText(day)},
                           {"maker", text(kOperator)},
                           {"customerId", k.id},
                           {"due", db::roundTo(k.delivered - k.received, 2)},
                           {"mode", text(mode)},
                           {"source", source},
                           {"sum", sum},
                           {"remarks", QStringLiteral("%1月货款").arg(day.addMonths(-1).month())},
                           {"sellerCode", text(k.seller->code)},
                           {"seller", text(k.seller->name)}});
                k.received = db::roundTo(k.received + sum, 2);
            }

        // Saturdays get 0 to 2 notes and weekdays 1 to 5; Sundays were skipped above, except
        // today.
        int notes = day.dayOfWeek() == Qt::Saturday ? dice.between(0, 2) : dice.between(1, 5);
        if (day == today) notes = qMax(notes, 1);
        for (int n = 0; n < notes; ++n) {
            // A few customers order far more often than the rest.
            const int ci =
                qMin(dice.between(0, int(customers.size()) - 1), dice.between(0, int(customers.size()) - 1));
            CustomerRow& k = customers[size_t(ci)];
            // The note sequence restarts with each month, shared across all customers.
            if (lastNote.isValid() && lastNote.month() != day.month()) noteSeq = 0;
            ++noteId;
            ++noteSeq;
            lastNote = day;
            // The hand number is yyMM plus this customer's zero-padded count of notes that month,
            // so the third note ends in 0003.
            const QString handKey = k.code + day.toString(QStringLiteral("yyMM"));
            const int hand = ++handCount[handKey];
            // About 30 percent of notes carry an order number, PO plus yyMMdd plus two digits,
            // which is repeated on each of the note's lines.
            const QString order = dice.chance(30) ? QStringLiteral("PO%1%2")
                                                        .arg(day.toString(QStringLiteral("yyMMdd")))
                                                        .arg(dice.between(10, 99))
                                                  : QString();

            double total = 0;
            // Up to seven draws. A product already on the note is skipped, so a note may have
            // fewer lines, but never none, since the first draw is always new.
            const int lines = dice.between(1, 7);
            QList<int> used;
            for (int l = 0; l < lines; ++l) {
                // 80 percent of lines come from the customer's usual products.
                const int pi = dice.chance(80) ? k.usual[size_t(dice.between(0, int(k.usual.size()) - 1))]
                                               : dice.between(0, int(products.size()) - 1);
                if (used.contains(pi)) continue;
                used << pi;
                const ProductRow& pr = products[size_t(pi)];
                const QPair<int, int> key(ci, pi);
                // The first sale of a product to a customer fixes its price: 265.00 at discount
                // 0.93 gives 246.45, reused for every later note of that pair.
                if (!prices.contains(key)) prices.insert(key, db::roundTo(pr.p->price * k.discount, 2));
                const double price = prices.value(key);
                const double qty = quantityFor(dice, *pr.p);
                // Each line is rounded to cents, and the note total is the rounded sum of those
                // rounded amounts.
                const double money = db::roundTo(qty * price, 2);
                total += money;
                c.execute(kInsertLine, {{"fid", noteId},
                                        {"productId", pr.id},
                                        {"code", pr.code},
                                        {"name", text(pr.p->name)},
                                        {"model", text(pr.p->model)},
                                        {"colour", text(pr.p->colour)},
                                        {"unit", text(pr.p->unit)},
                                        {"qty", qty},
                                        {"price", price},
                                        {"money", money},
                                        {"order", order.isEmpty() ? QVariant() : QVariant(order)},
                                        {"cost", pr.cost}});
            }
            total = db::roundTo(total, 2);

            // Older notes have come back signed; the last days' are printed or not yet.
            const int age = int(day.daysTo(today));
            QString state;
            if (age > 7)
                state = dice.chance(90) ? QStringLiteral("已签回") : QStringLiteral("已打印");
            else if (age > 1)
                state = dice.chance(70) ? QStringLiteral("已打印") : QStringLiteral("已签回");
            else
                state = dice.chance(50) ? QStringLiteral("未打印") : QStringLiteral("已打印");
            // The last note entered today is always left unprinted.
            if (day == today && n == notes - 1) state = QStringLiteral("未打印"); // just entered
            const bool back = state == QStringLiteral("已签回");
            // A signed-back note was returned 2 to 6 days after its date, but never later than
            // today.
            const QDate backDay = back ? qMin(day.addDays(dice.between(2, 6)), today) : QDate();
            // 60 percent of signed-back notes are also marked posted, on the day they came back.
            const bool scanned = back && dice.chance(60);

            // Far customers always go by carrier. Local notes are 10 percent customer pickup, and
            // otherwise travel on one of the firm's vehicles.
            const bool byCarrier = k.far;
            const bool pickup = !byCarrier && dice.chance(10);
            const Carrier* carrier = byCarrier ? &dice.pick(kCarriers) : nullptr;
            const QString sendType = byCarrier ? QStringLiteral("第三方物流配送")
                                     : pickup  ? QStringLiteral("客户自提")
                                               : QStringLiteral("公司配送");
            const QVariant vehicle = byCarrier || pickup ? QVariant() : QVariant(text(dice.pick(kVehicles)));
            // Carrier freight is 60 to 300 in steps of 10; other notes have zero freight.
            const QVariant freight = byCarrier ? QVariant(double(dice.between(6, 30) * 10)) : QVariant(0.0);
            const QVariant remark = dice.chance(15) ? QVariant(text(dice.pick(kRemarks))) : QVariant();

            // The balance before this note; after is that balance plus the note's total.
            const double before = db::roundTo(k.delivered - k.received, 2);
            // The waybill is a nine-digit and a three-digit number joined into twelve digits. The
            // sales category is always the first one.
            c.execute(kInsertNote,
                      {{"fid", noteId},
                       {"customerId", k.id},
                       {"no", billNumber(notePrefix, day, noteSeq)},
                       {"hand", day.toString(QStringLiteral("yyMM")) +
                                    QStringLiteral("%1").arg(hand, 4, 10, QLatin1Char('0'))},
                       {"date", dateText(day)},
                       {"submitted", back ? 1 : 0},
                       {"submitDate", back ? QVariant(dateText(backDay)) : QVariant()},
                       {"submitUser", back ? QVariant(text(kOperator)) : QVariant()},
                       {"maker", text(kOperator)},
                       {"code", k.code},
                       {"name", k.name},
                       {"contact", k.contact},
                       {"tel", k.tel},
                       {"address", k.address},
                       {"seller", text(k.seller->name)},
                       {"sellerCode", text(k.seller->code)},
                       {"vehicle", vehicle},
                       {"carrier", carrier ? QVariant(text(carrier->name)) : QVariant()},
                       {"waybill", carrier ? QVariant(QString::number(dice.between(100000000, 999999999)) +
                                                      QString::number(dice.between(100, 999)))
                                           : QVariant()},
                       {"freight", freight},
                       {"remarks", remark},
                       {"order", order.isEmpty() ? QVariant() : QVariant(order)},
                       {"printed", state == QStringLiteral("未打印") ? 0 : 1},
                       {"back", back ? 1 : 0},
                       {"state", state},
                       {"before", before},
                       {"total", total},
                       {"after", db::roundTo(before + total, 2)},
                       {"paymode", text(k.paymode)},
                       {"sendtype", sendType},
                       {"term", text(k.term)},
                       {"category", text(kSalesCategories[0])},
                       {"posted", scanned ? 1 : 0},
                       {"postDate", scanned ? QVariant(dateText(backDay)) : QVariant()},
                       {"postUser", scanned ? QVariant(text(kOperator)) : QVariant()}});
            // Updated only after the insert, so the next note's before, and the next receipt's due
            // and settled amount, include this note.
            k.delivered = db::roundTo(k.delivered + total, 2);
            k.thisMonth = db::roundTo(k.thisMonth + total, 2);
        }
    }

    // QMap iterates in key order, customer index then product index, so the price rows are always
    // written in the same order.
    for (auto it = prices.cbegin(); it != prices.cend(); ++it) {
        const CustomerRow& k = customers[size_t(it.key().first)];
        const ProductRow& pr = products[size_t(it.key().second)];
        c.execute(kInsertPrice, {{"customerCode", k.code},
                                 {"customerName", k.name},
                                 {"code", pr.code},
                                 {"name", text(pr.p->name)},
                                 {"model", text(pr.p->model)},
                                 {"colour", text(pr.p->colour)},
                                 {"unit", text(pr.p->unit)},
                                 {"price", it.value()}});
    }

    // The counters stand where the last note and receipt left them.
    if (noteId > 0)
        c.execute(kUpdateCounter,
                  {{"id", noteId}, {"seq", noteSeq}, {"date", dateText(lastNote)}, {"type", 2}});
    // Each counter moves only if at least one bill of its kind was written; type 2 is the notes,
    // type 16 the receipts.
    if (receiptId > 0)
        c.execute(kUpdateCounter,
                  {{"id", receiptId}, {"seq", receiptSeq}, {"date", dateText(lastReceipt)}, {"type", 16}});
}

} // namespace schema
