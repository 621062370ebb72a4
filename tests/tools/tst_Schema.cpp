/*
 * Checks what the schema library's createDatabase and the mkdb command-line tool produce: tables
 * with their columns and declared types, views, seed rows, the menu tree and first operator, keyed
 * files, demo data whose sums and numbers agree, and the tool's arguments and terminal prompts.
 * initTestCase fixes the clock and opens two shared connections on files made by createTestDb:
 * plain_ on a file without demo data and demo_ on one with it. Most tests only read through these
 * two. Tests that need a new, keyed or broken file make their own in a temporary folder. The
 * helpers in the unnamed namespaces split word lists, compare column names without case, hash
 * query results and read a pseudo-terminal.
 */
#include "common/TestDb.h"

#include "clock/Clock.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "mkdb/Schema.h"
#include "report/Report.h"
#include "security/Password.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Splits on single spaces and drops empty parts, so the wrapped string literals below may leave
// doubled or trailing blanks without producing an empty column name.
QStringList words(const char* list) {
    return QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The columns of tsellout and tselloutsub, which the joined views must also carry.
const char* const kNoteColumns =
    "id fID fSOID fCustomerID fNO fHandWorkNO fPaySum fRemain fOutType fOutDepot fSellDep fDate fSubmitFlag "
    "fSubmitDate fSubmitUser fCancelFlag fCancelDate fCancelUser fCancelNO fBeCancel fMaker fShipper fkhbh "
    "fkhmc "
    "flxr flxdh flxdz ffax fseller fsellercode fShch fwlgs fwldh fwlfy fRemarks fddh fisprint fisback Fstate "
    "FcostMoney FfreightMoney FdiscountRate FdiscountMoney Ftaxmoney famountmoney Fcurrentmoney "
    "fbalancemoney "
    "fpaymode Fsendtype fhkqx fxslb flock fzt1 fzt2 fzt3 fzt4 fzt5 FCHECK1 fpostingflag fpostingdate "
    "fpostinguser "
    "fSignUser";
// id, fID and fddh appear both here and in kNoteColumns. joinedViewsCarryBothTables expects
// exactly these shared names in qualified form in view_cpfh_mx.
const char* const kLineColumns =
    "id fID fResID fcode FNAME FSPEC FCOLOR FUNITS fQty fUnitPrice fMoney fddh fnotes fPrePrice fSOQty";
// Used for the receipt table and also for view_skmx, which must carry every one of these columns
// plus fName.
const char* const kReceiptColumns =
    "fID fNO fPayType fDate fSubmitFlag fSubmitDate fSubmitUser fCustomerID fMustPaySum fCanUseRemain "
    "fPayMode "
    "fPaySource fPaySum fUseRemain fRemain fCashier fMaker fRemarks Fsellercode Fseller fSum";

// The main menu's grantable items, group by group.
const char* const kMenu[][2] = {
    {"系统管理",
     "系统参数设置 备份数据库 恢复数据库 初始化数据库 操作员管理及授权 修改操作员密码 更换操作员 数据库更新 "
     "数据库压缩与修复 系统日志 退出系统"},
    {"基础信息",
     "企业信息 产品类别 产品资料 计量单位 区域资料 客户资料 客户报价 送货车号 物流公司 付款方式 业务员资料"},
    {"业务管理", "送货单 收款单 送货单列表 回单扫描"},
    {"报表管理",
     "送货明细表 客户对帐单 客户对帐单2 利润分析 汇总表(按货品) 汇总表(按客户) 汇总表(按业务员) "
     "汇总表(按送货车号) 年度汇总(按货品) 年度汇总(按客户) 年度汇总(按业务员) 应收款汇总表 收款明细表"},
    {"帮助", "帮助主题 技术支持 升级更新 关于本系统"},
};

// Double quotes make SQLite read a dotted name such as tSellOut.fID as one column name rather than
// as table.column, and the joined views depend on that.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// An unknown table gives an empty list, so a later containsName check fails and names the column
// instead of dereferencing null.
QStringList columnsOf(db::Connection& c, const QString& table) {
    QStringList names;
    const db::TableInfo* info = c.tableInfo(table);
    if (info)
        for (const auto& col : info->columns)
            names << col.name;
    return names;
}

// SQLite column names ignore case, so fid and fID name the same column.
bool containsName(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

// Digest of the rows a query returns, to compare two files' contents.
QByteArray digest(db::Connection& c, const QString& sql) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const db::ResultSet r = c.select(sql);
    for (const auto& row : r.rows)
        for (const QVariant& v : row)
            hash.addData(v.toString().toUtf8() + '\x1f');
    return hash.result();
}

} // namespace

class tst_Schema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tables_data();
    void tables();
    void declaredTypes();
    void views_data();
    void views();
    void joinedViewsCarryBothTables();
    void viewTypesReachDataLayer();
    void noteSumViews();

    void expectedRows();
    void menuTreeMatchesMainMenu();
    void firstOperator();

    void refusesExistingFile();
    void unwritableFolderLeavesNothing();
    void keyedFile_data();
    void keyedFile();

    void demoNotesAddUp();
    void demoCountersAtLastNumbers();
    void demoMasterData();
    void demoTreesFollowTheEditorsRule_data();
    void demoTreesFollowTheEditorsRule();
    void demoIsDeterministic();

    void tool_data();
    void tool();
    void passwordAtTerminal_data();
    void passwordAtTerminal();

private:
    // Declared first, so it is destroyed last, after both connections on files inside it.
    QTemporaryDir dir_;
    db::Connection plain_;
    db::Connection demo_;
    QDate today_; // the files' day: the clock stays put, so midnight cannot fall between two reads
};

void tst_Schema::initTestCase() {
    QVERIFY(dir_.isValid());
    // Freezes the clock at the current moment, so the files created here and today_ agree on the
    // day for the whole run.
    sysclock::setFixedNow(sysclock::now());
    today_ = sysclock::today();
    QDir(dir_.path()).mkpath(QStringLiteral("plain"));
    QDir(dir_.path()).mkpath(QStringLiteral("demo"));
    // The second argument of open is the key; an empty QString opens an unkeyed file.
    plain_.open(createTestDb(dir_.filePath(QStringLiteral("plain"))), QString());
    // The same helper with its second argument set makes the file with demo data, which the demo
    // and view tests read.
    demo_.open(createTestDb(dir_.filePath(QStringLiteral("demo")), true), QString());
}

void tst_Schema::cleanupTestCase() {
    sysclock::setFixedNow(QDateTime());
}

void tst_Schema::tables_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Each row names required columns only. A table may carry more, and names compare without
    // case.
    QTest::newRow("tsellout") << "tsellout" << words(kNoteColumns);
    QTest::newRow("tselloutsub") << "tselloutsub" << words(kLineColumns);
    QTest::newRow("tPayCustomer") << "tPayCustomer" << words(kReceiptColumns);
    QTest::newRow("tAccountC") << "tAccountC" << words("fCustomerID fPaySum fRemain fkpremain");
    QTest::newRow("tCustomer")
        << "tCustomer"
        << words("fID fCode fName fFullName fAreaID fAreaCode fTypeID fAddress fPostCode fTel "
                 "fFax fRelation fMobilePhone fPosition fEmail fTaxAccount fBank fBankAccount "
                 "fCreditMoney fCreditDate fBeginDate fStatus fOriginSum fRemain fMaxPaySum "
                 "fMaxRemain fRate fHomePage fEnglishName fNotes frowid");
    QTest::newRow("tArea") << "tArea" << words("fID fParentID fParentCode fCode fName fNotes");
    QTest::newRow("tProductType") << "tProductType" << words("fID fParentID fParentCode fCode fName fNotes");
    QTest::newRow("tProduct")
        << "tProduct"
        << words("fID fCode fName fSpec fColor fUnitsName fTypeID fTypeCode fEnglishName "
                 "fbarcode fmodel fxs Fstock fmoney fPrePrice fRetailPrice fWholePrice fRefPrice "
                 "fMethodOFPrice fMaxNum fMinNum fMaxSum fMinSum fCurNum fCurSum fInWayNum "
                 "fUsedNum fLevel fStatus fIsPackage fNotes fdcf funitsname2 fcurnum2 fkeycode "
                 "fbasecode fcolorcode frowid");
    QTest::newRow("tBOM") << "tBOM" << words("fParentID fPartID fQty");
    QTest::newRow("tProductImage") << "tProductImage" << words("fProductID fImage");
    QTest::newRow("tProductTechnics") << "tProductTechnics" << words("fProductID fFilePath");
    QTest::newRow("tUnits") << "tUnits" << words("fName fNotes");
    QTest::newRow("tseller") << "tseller" << words("fID fcode fname fnotes");
    QTest::newRow("tproduct_customprice")
        << "tproduct_customprice" << words("id fkhCODE fkhname fcode fname fspec fcolor funits funitprice");
    QTest::newRow("tStorage") << "tStorage" << words("fId fCode fName");
    QTest::newRow("temployee") << "temployee" << words("fID fCode fName");
    QTest::newRow("trefcode") << "trefcode"
                              << words("id domain_no low_value mid_value meaning high_value parent_id tag");
    QTest::newRow("tCompanyInfo")
        << "tCompanyInfo"
        << words(
               "id fCompanyName fShortName fEnglishName fAddress fEnglishAdd fTel ffax fMobile fPostCode "
               "fEmail "
               "fHomePage fXstag fLogo ftag1 ftag2 ftag3 ftag4 ftag5 ftag6 fsjxs frows fAccountID fBeginDate "
               "fCurrentDate fEndDate fNatureMoney fDefaultPrice fIsAutoAlarm fIsAudit fIsMultiMoney "
               "fversion "
               "fWhich fCompanyType fLawMan fTaxAccout fBank fBankAccount fTaxAddRate fTaxRate fStatus "
               "fsldot "
               "fdjdot fjedot ftag7 ftag8 ftag9 ftag10");
    QTest::newRow("tbilltype") << "tbilltype" << words("fID fcode finnumber foutnumber fdate");
    QTest::newRow("treportfile")
        << "treportfile"
        << words("fID fCode fName fReport fSign fType flastdate fisdefault fClass_name "
                 "Freport_sql freport_sqlwhere freprot_param fNotes");
    QTest::newRow("tuser") << "tuser" << words("fid fCode fName fPWD fFlag FLOCK");
    QTest::newRow("tuseraction") << "tuseraction" << words("fid fuserid ffunctionname fobjectname");
    QTest::newRow("TMENUOBJECT") << "TMENUOBJECT" << words("ID PARENT_ID TAG OBJECTCAPTION objectname");
    QTest::newRow("tsyslog") << "tsyslog" << words("ID1 Log_Date User_id User_name up_name obj_name");
    QTest::newRow("bill_ysk_tmp") << "bill_ysk_tmp"
                                  << words("id fcustomerid fcode fname fqcje fbqfs fbqsk fqmje");
    QTest::newRow("print_yjdtemp") << "print_yjdtemp"
                                   << words("id fname fdh1 fdh2 fdh3 fdh4 fje1 fje2 fje3 fje4");
}

void tst_Schema::tables() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    const db::TableInfo* info = plain_.tableInfo(table);
    QVERIFY2(info, qPrintable(table));
    // A view of the same name would also answer tableInfo, so the row checks that this is a real
    // table.
    QVERIFY(!info->isView);
    const QStringList have = columnsOf(plain_, table);
    for (const QString& col : columns)
        QVERIFY2(containsName(have, col), qPrintable(table + "." + col));
}

// Every column declares one of the types the data layer reads; texts compare
// without case; yes/no columns are never null.
void tst_Schema::declaredTypes() {
    // Only these declared types are accepted, and sizes and precision must be digits: TEXT(50) and
    // DECIMAL(18,4) pass, while VARCHAR(50) or a bare DECIMAL fail.
    static const QRegularExpression allowed(QStringLiteral(
        "^(INTEGER|TEXT\\(\\d+\\)|CHAR\\(\\d+\\)|TEXT|BOOLEAN|DATETIME|DECIMAL\\(\\d+,\\d+\\)|CURRENCY|"
        "DOUBLE|BLOB)$"));
    // sqlite_master rows named sqlite% are the engine's own tables, which follow none of these
    // rules.
    const db::ResultSet tables = plain_.select(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
    // A floor on the table count stops the loop from passing on a file with almost no tables.
    QVERIFY(tables.rows.size() >= 25);
    for (const auto& t : tables.rows) {
        const QString table = t.at(0).toString(), sql = t.at(1).toString();
        const db::TableInfo* info = plain_.tableInfo(table);
        for (const auto& col : info->columns) {
            const QString where = table + "." + col.name + " " + col.declType;
            QVERIFY2(allowed.match(col.declType).hasMatch(), qPrintable(where));
            if (col.declType.startsWith(QLatin1String("TEXT")) ||
                col.declType.startsWith(QLatin1String("CHAR"))) {
                // Searches the table's CREATE statement for the column's name, one type word, and
                // COLLATE NOCASE right after it. "fName TEXT(50) COLLATE NOCASE" matches; "fName
                // TEXT(50) NOT NULL COLLATE NOCASE" does not.
                const QRegularExpression nocase(
                    QStringLiteral("\\b%1\\s+\\S+\\s+COLLATE NOCASE").arg(col.name));
                QVERIFY2(nocase.match(sql).hasMatch(), qPrintable(where));
            }
            // Yes/no columns must be NOT NULL with a default, so a new row never holds null there.
            if (col.declType == QLatin1String("BOOLEAN"))
                QVERIFY2(col.notNull && col.hasDefault, qPrintable(where));
        }
    }
}

void tst_Schema::views_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("view_cpfh_mx")
        << "view_cpfh_mx"
        << words("tSellOut.fID tsellout.fid tSellOutSub.fddh tselloutsub.id fID fNO fkhbh "
                 "fkhmc fDate fseller fShch fcode FNAME fspec fcolor FUNITS fqty funitprice "
                 "fMoney fRemarks fnotes fMaker Fsendtype Fstate fpostingdate fpostinguser "
                 "fcancelflag fsubmitflag");
    QTest::newRow("view_skmx") << "view_skmx" << words(kReceiptColumns) + words("fName");
    QTest::newRow("view_djll_fx")
        << "view_djll_fx"
        << words("tSellOut.fID tSellOut.fid View_djcpfx.fid fsl fcost fje fNO fkhmc fDate "
                 "FfreightMoney fShch fddh fseller Fstate fSubmitFlag fCancelFlag");
    QTest::newRow("view_cpinfo") << "view_cpinfo" << words("fcode fname fspec fcolor funits");
    QTest::newRow("view_cpname") << "view_cpname" << words("fname");
    QTest::newRow("view_cpgg") << "view_cpgg" << words("fspec");
    QTest::newRow("view_units") << "view_units" << words("funits");
    QTest::newRow("vCustomer") << "vCustomer" << words("fid fCode fAreaCode fName");
    QTest::newRow("vProduct")
        << "vProduct"
        << words("fID fCode fTypeCode fName fSpec fColor fUnitsName fretailprice fbarcode "
                 "fEnglishName");
    QTest::newRow("vSOWorking") << "vSOWorking" << words("fID fNO fCustomerID");
    QTest::newRow("vStorageManager") << "vStorageManager" << words("fID fCode fName");
    QTest::newRow("VIEW_SHCH") << "VIEW_SHCH" << words("fShch");
}

void tst_Schema::views() {
    QFETCH(QString, view);
    QFETCH(QStringList, columns);
    // Views are read from demo_ because most of them must also return rows.
    const db::TableInfo* info = demo_.tableInfo(view);
    QVERIFY2(info && info->isView, qPrintable(view));
    // The engine renames a repeated column ("fID:1"); a view must not depend on that.
    QSet<QString> seen;
    for (const auto& col : info->columns) {
        QVERIFY2(!col.name.contains(QLatin1Char(':')), qPrintable(view + "." + col.name));
        // Names compare lower-cased, since SQLite treats fid and fID as the same column.
        QVERIFY2(!seen.contains(col.name.toLower()), qPrintable(view + "." + col.name));
        seen.insert(col.name.toLower());
    }
    // Every name is quoted, so qualified names such as tSellOut.fID are selected as single
    // columns.
    QStringList select;
    for (const QString& col : columns)
        select << quoted(col);
    const db::ResultSet r = demo_.select(QStringLiteral("SELECT %1 FROM %2").arg(select.join(", "), view));
    // The result has exactly as many columns as were asked for.
    QCOMPARE(r.columns.size(), columns.size());
    // vSOWorking is the only view that may be empty in the demo data.
    if (view != QLatin1String("vSOWorking")) QVERIFY2(!r.rows.empty(), qPrintable(view));
}

// "Every column of tsellout and tselloutsub": bare, or qualified where both hold it.
void tst_Schema::joinedViewsCarryBothTables() {
    // Column names come from plain_, because the shape of a view does not depend on its data.
    const QStringList mx = columnsOf(plain_, QStringLiteral("view_cpfh_mx"));
    const QStringList header = words(kNoteColumns), line = words(kLineColumns);
    for (const QString& col : header) {
        // A header column that the line table also has, such as fID or fddh, must appear as
        // tSellOut.fID. A column only the header has, such as fkhmc, must appear bare.
        const bool shared = containsName(line, col);
        QVERIFY2(containsName(mx, shared ? "tSellOut." + col : col), qPrintable(col));
    }
    for (const QString& col : line) {
        const bool shared = containsName(header, col);
        QVERIFY2(containsName(mx, shared ? "tSellOutSub." + col : col), qPrintable(col));
    }
    // view_djll_fx must carry every note header column under its bare name.
    const QStringList fx = columnsOf(plain_, QStringLiteral("view_djll_fx"));
    for (const QString& col : header)
        QVERIFY2(containsName(fx, col), qPrintable(col));
    const QStringList sk = columnsOf(plain_, QStringLiteral("view_skmx"));
    for (const QString& col : words(kReceiptColumns))
        QVERIFY2(containsName(sk, col), qPrintable(col));
}

// The data layer takes a column's kind from its declared type, also through views.
void tst_Schema::viewTypesReachDataLayer() {
    // One expected field kind per column. scale is the number of decimals for Decimal fields and
    // -1 for every other kind in this list.
    struct Case {
        const char* sql;
        const char* field;
        db::FieldKind kind;
        int scale;
    };
    const Case cases[] = {
        {"SELECT * FROM view_cpfh_mx", "fDate", db::FieldKind::DateTime, -1},
        {"SELECT * FROM view_cpfh_mx", "fqty", db::FieldKind::Decimal, 2},
        {"SELECT * FROM view_cpfh_mx", "fPrePrice", db::FieldKind::Decimal, 4},
        {"SELECT * FROM view_cpfh_mx", "Fcurrentmoney", db::FieldKind::Float, -1},
        {"SELECT * FROM view_cpfh_mx", "fcancelflag", db::FieldKind::Boolean, -1},
        {"SELECT * FROM view_cpfh_mx", "tsellout.fid", db::FieldKind::Integer, -1},
        {"SELECT * FROM view_cpfh_mx", "tSellOutSub.fddh", db::FieldKind::String, -1},
        {"SELECT * FROM view_djll_fx", "fDate", db::FieldKind::DateTime, -1},
        {"SELECT * FROM view_skmx", "fSum", db::FieldKind::Float, -1},
        {"SELECT * FROM view_skmx", "fPaySum", db::FieldKind::Decimal, 2},
        {"SELECT * FROM vProduct", "fretailprice", db::FieldKind::Decimal, 2},
        {"SELECT * FROM tCustomer", "fCreditMoney", db::FieldKind::Decimal, 4},
        {"SELECT * FROM treportfile", "Freport_sql", db::FieldKind::Memo, -1},
        {"SELECT * FROM treportfile", "fReport", db::FieldKind::Blob, -1},
    };
    // Each case opens its own DataSet on the demo file and looks the field up by the name the
    // query returns, including qualified names such as tsellout.fid.
    for (const Case& k : cases) {
        db::DataSet ds(&demo_);
        ds.setSql(QString::fromUtf8(k.sql));
        ds.open();
        const db::Field* f = ds.fieldByName(QString::fromUtf8(k.field));
        QVERIFY2(f->kind() == k.kind, k.field);
        QCOMPARE(f->scale(), k.scale);
    }
}

void tst_Schema::noteSumViews() {
    // Uses a file of its own, so the fixture's notes stay out of the plain and demo files that
    // other tests read.
    QTemporaryDir dir;
    db::Connection c;
    c.open(createTestDb(dir.path()), QString());
    loadFixture(c, QStringLiteral("schema_note_sums"));

    const db::ResultSet sums =
        c.select(QStringLiteral("SELECT \"tSellOut.fID\", \"View_djcpfx.fid\", fsl, fcost, fje, "
                                "FfreightMoney FROM view_djll_fx ORDER BY fID"));
    // Two notes: 501 with lines and 502 without any. The view still lists 502, with nulls where
    // its line sums would be.
    QCOMPARE(sums.rows.size(), size_t(2));
    const QVariantList& full = sums.rows[0];
    QCOMPARE(full.at(0).toInt(), 501);
    QCOMPARE(full.at(1).toInt(), 501);
    QCOMPARE(full.at(2).toDouble(), 6.0);
    QCOMPARE(full.at(3).toDouble(), 8.8); // the line without a cost price adds nothing
    QCOMPARE(full.at(4).toDouble(), 27.5);
    const QVariantList& empty = sums.rows[1];
    QCOMPARE(empty.at(0).toInt(), 502);
    for (int i = 1; i <= 4; ++i)
        QVERIFY(empty.at(i).isNull());

    // View_djcpfx has a single row, for the note with lines, and its amount 27.5 is the one
    // view_djll_fx shows.
    const db::ResultSet summary = c.select(QStringLiteral("SELECT fid, fsl, fcost, fje FROM View_djcpfx"));
    QCOMPARE(summary.rows.size(), size_t(1));
    QCOMPARE(summary.rows[0].at(3).toDouble(), 27.5);

    // The detail view lists three lines in all, and none of them belongs to note 502.
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM view_cpfh_mx")).toInt(), 3);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM view_cpfh_mx WHERE fID = 502")).toInt(), 0);
}

void tst_Schema::expectedRows() {
    // A fresh file holds only the counter rows 2 and 16, which demoCountersAtLastNumbers uses for
    // tsellout and tPayCustomer.
    const db::ResultSet bills = plain_.select(
        QStringLiteral("SELECT fID, fcode, finnumber, foutnumber, fdate FROM tbilltype ORDER BY fID"));
    QCOMPARE(bills.rows.size(), size_t(2));
    QCOMPARE(bills.rows[0].at(0).toInt(), 2);
    QCOMPARE(bills.rows[1].at(0).toInt(), 16);
    QVERIFY(!bills.rows[1].at(1).toString().trimmed().isEmpty()); // receipt prefix
    // Every counter starts at 0 on both numbers and is dated the creation day at midnight. With
    // the clock fixed, today_ is that same day.
    for (const auto& row : bills.rows) {
        QCOMPARE(row.at(2).toInt(), 0);
        QCOMPARE(row.at(3).toInt(), 0);
        // A counter without a date makes the first bill number fail; with the
        // creation date and sequence 0 the first note of any month gets 0001.
        QCOMPARE(row.at(4).toString(), today_.toString("yyyy-MM-dd") + " 00:00:00");
    }

    // The single company row must carry a name, a fXstag text that demoCountersAtLastNumbers uses
    // as the note number prefix, and a positive frows.
    const db::ResultSet company =
        plain_.select(QStringLiteral("SELECT fCompanyName, fXstag, frows, ftag1, ftag5 FROM tCompanyInfo"));
    QCOMPARE(company.rows.size(), size_t(1));
    QVERIFY(!company.rows[0].at(0).toString().trimmed().isEmpty());
    QVERIFY(!company.rows[0].at(1).toString().trimmed().isEmpty());
    QVERIFY(company.rows[0].at(2).toInt() > 0);

    // Each of the two reference lists needs at least three non-blank top-level entries, those
    // whose parent_id is '0'.
    for (const char* list : {"颜色", "送货方式"}) {
        const int n = plain_
                          .scalar(QStringLiteral("SELECT count(*) FROM trefcode WHERE domain_no = :d AND "
                                                 "trim(low_value) <> '' AND parent_id = '0'"),
                                  {{"d", QString::fromUtf8(list)}})
                          .toInt();
        QVERIFY2(n >= 3, list);
    }
    // One default delivery-note template that the report engine can load.
    const db::ResultSet templates =
        plain_.select(QStringLiteral("SELECT fType, fisdefault, fReport FROM treportfile"));
    // Exactly one template: fType 0, marked as the default.
    QCOMPARE(templates.rows.size(), size_t(1));
    QCOMPARE(templates.rows[0].at(0).toInt(), 0);
    QCOMPARE(templates.rows[0].at(1).toInt(), 1);
    report::Report note;
    // The stored template bytes must load in the report engine and contain an object named
    // COMPANY.
    QVERIFY(note.loadFromBytes(templates.rows[0].at(2).toByteArray()));
    QVERIFY(note.findObject(QStringLiteral("COMPANY")));
    // A fresh file holds no notes.
    QCOMPARE(plain_.scalar(QStringLiteral("SELECT count(*) FROM tsellout")).toInt(), 0);
}

void tst_Schema::menuTreeMatchesMainMenu() {
    // Groups are the rows whose parent is '0', in TAG order. rtrim lets a stored id padded with
    // blanks still match.
    const db::ResultSet groups = plain_.select(QStringLiteral(
        "SELECT ID, OBJECTCAPTION FROM TMENUOBJECT WHERE rtrim(PARENT_ID) = '0' ORDER BY TAG"));
    // There is one row per group in kMenu, in the same order.
    QCOMPARE(groups.rows.size(), std::size(kMenu));
    int total = 0;
    for (size_t g = 0; g < std::size(kMenu); ++g) {
        // Group captions are trimmed before they are compared.
        QCOMPARE(groups.rows[g].at(1).toString().trimmed(), QString::fromUtf8(kMenu[g][0]));
        const db::ResultSet children =
            plain_.select(QStringLiteral("SELECT OBJECTCAPTION, objectname FROM TMENUOBJECT WHERE "
                                         "rtrim(PARENT_ID) = :id ORDER BY TAG"),
                          {{"id", groups.rows[g].at(0).toString()}});
        QStringList captions;
        for (const auto& row : children.rows) {
            captions << row.at(0).toString().trimmed();
            QVERIFY(!row.at(1).toString().trimmed().isEmpty());
        }
        // Children are compared in TAG order with the space-separated list, and each child needs a
        // non-blank object name.
        QCOMPARE(captions, words(kMenu[g][1]));
        total += int(children.rows.size());
    }
    // No child hangs under anything but a group.
    QCOMPARE(plain_.scalar(QStringLiteral("SELECT count(*) FROM TMENUOBJECT WHERE rtrim(PARENT_ID) <> '0'"))
                 .toInt(),
             total);
}

// A fresh file has one operator. The stored fPWD is a value that verifyPassword accepts for the
// empty password and rejects for x, and both fFlag and FLOCK are 1.
void tst_Schema::firstOperator() {
    const db::ResultSet users =
        plain_.select(QStringLiteral("SELECT fCode, fName, fPWD, fFlag, FLOCK FROM tuser"));
    QCOMPARE(users.rows.size(), size_t(1));
    const QVariantList& u = users.rows[0];
    const QString code = u.at(0).toString().trimmed();
    QVERIFY(!code.isEmpty());
    QVERIFY(u.at(2).toString() != QString()); // never the password itself
    QVERIFY(security::verifyPassword(u.at(2).toString(), QString()));
    QVERIFY(!security::verifyPassword(u.at(2).toString(), QStringLiteral("x")));
    QCOMPARE(u.at(3).toInt(), 1);
    QCOMPARE(u.at(4).toInt(), 1);

    // Counts menu items that have no matching tuseraction row for this operator, matched on both
    // caption and object name after trimming. Zero means every item is granted.
    const int missing =
        plain_
            .scalar(QStringLiteral(
                        "SELECT count(*) FROM TMENUOBJECT m WHERE NOT EXISTS (SELECT 1 FROM tuseraction a "
                        "WHERE rtrim(a.fuserid) = :u AND rtrim(a.ffunctionname) = rtrim(m.OBJECTCAPTION) "
                        "AND rtrim(a.fobjectname) = rtrim(m.objectname))"),
                    {{"u", code}})
            .toInt();
    QCOMPARE(missing, 0);
    // The authorization item is granted exactly once, not twice.
    QCOMPARE(plain_
                 .scalar(QStringLiteral("SELECT count(*) FROM tuseraction WHERE rtrim(fuserid) = :u AND "
                                        "rtrim(ffunctionname) = '操作员管理及授权'"),
                         {{"u", code}})
                 .toInt(),
             1);
}

// A file already at the path, even one that is not a database, makes createDatabase throw, and the
// file's bytes stay as they were.
void tst_Schema::refusesExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taken.pmc"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    QVERIFY_THROWS_EXCEPTION(db::Error, schema::createDatabase(path, QString(), false));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("not a database"));
}

void tst_Schema::unwritableFolderLeavesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/Delivery.pmc"));
    // The folder named missing does not exist, so creation fails with db::Error and leaves no
    // partial file at the path.
    QVERIFY_THROWS_EXCEPTION(db::Error, schema::createDatabase(path, QString(), false));
    QVERIFY(!QFile::exists(path));
}

void tst_Schema::keyedFile_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    // The wrong password is a prefix of the right one, so a key that matches only in part must not
    // open the file. The empty password stands for no key.
    QTest::newRow("right password") << "s3cret 密码" << true;
    QTest::newRow("wrong password") << "s3cret" << false;
    QTest::newRow("no password") << "" << false;
}

void tst_Schema::keyedFile() {
    QFETCH(QString, password);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    // The third argument keys the file, with a key that mixes ASCII letters, a blank and non-ASCII
    // characters.
    const QString path = createTestDb(dir.path(), false, QStringLiteral("s3cret 密码"));
    db::Connection c;
    if (opens) {
        c.open(path, password);
        // Reading a table through the connection shows that the file is readable with this key,
        // not merely that open returned.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tbilltype")).toInt(), 2);
    } else {
        // A failed open throws and leaves the connection closed.
        QVERIFY_THROWS_EXCEPTION(db::Error, c.open(path, password));
        QVERIFY(!c.isOpen());
    }
}

void tst_Schema::demoNotesAddUp() {
    // Lines: amount = quantity x unit price, rounded; note total = sum of its lines.
    QCOMPARE(demo_.scalar(QStringLiteral("SELECT count(*) FROM tselloutsub")).toInt() > 500, true);
    // Each line's amount must equal quantity times unit price rounded to two places. The line
    // amounts are also summed per note for the checks below.
    const db::ResultSet lines =
        demo_.select(QStringLiteral("SELECT fID, fQty, fUnitPrice, fMoney FROM tselloutsub"));
    QHash<int, double> totals;
    for (const auto& l : lines.rows) {
        QCOMPARE(l.at(3).toDouble(), db::roundTo(l.at(1).toDouble() * l.at(2).toDouble(), 2));
        totals[l.at(0).toInt()] += l.at(3).toDouble();
    }

    // Notes come in fID order, so delivered, which adds each note's amount after that note is
    // checked, holds only earlier notes at each check.
    const db::ResultSet notes = demo_.select(QStringLiteral(
        "SELECT n.fID, n.fCustomerID, n.fkhbh, n.fkhmc, c.fCode, c.fName, n.famountmoney, n.Fcurrentmoney, "
        "n.fbalancemoney, n.fDate, n.Fstate FROM tsellout n LEFT JOIN tCustomer c ON c.fID = n.fCustomerID "
        "ORDER BY n.fID"));
    const db::ResultSet receipts =
        demo_.select(QStringLiteral("SELECT fCustomerID, fDate, fSum FROM tPayCustomer ORDER BY fID"));
    QHash<qint64, double> delivered;
    QSet<QString> states;
    // Dates are stored as yyyy-MM-dd text, so comparing strings orders them. The range runs from
    // four months before today_ to the end of today_.
    const QString first = today_.addMonths(-4).toString("yyyy-MM-dd");
    const QString last = today_.toString("yyyy-MM-dd") + " 23:59:59";
    for (const auto& n : notes.rows) {
        const int id = n.at(0).toInt();
        QVERIFY2(totals.contains(id), "a note without lines");
        QCOMPARE(n.at(7).toDouble(), db::roundTo(totals.value(id), 2));
        // The code and name stored on the note must equal the customer's code and name.
        QCOMPARE(n.at(2).toString(), n.at(4).toString());
        QCOMPARE(n.at(3).toString(), n.at(5).toString());
        const QString date = n.at(9).toString();
        QVERIFY(date >= first && date <= last);
        // famountmoney is the customer's balance before this note: earlier notes
        // minus the receipts up to its day.
        const qint64 customer = n.at(1).toLongLong();
        // A receipt counts when its fDate text is not after the note's date.
        double paid = 0;
        for (const auto& r : receipts.rows)
            if (r.at(0).toLongLong() == customer && r.at(1).toString() <= date) paid += r.at(2).toDouble();
        // For example, earlier notes of 100.00 and 50.00 and receipts of 30.00 up to this note's
        // day give famountmoney 120.00. A note of 20.00 then gives fbalancemoney 140.00.
        QCOMPARE(n.at(6).toDouble(), db::roundTo(delivered.value(customer) - paid, 2));
        QCOMPARE(n.at(8).toDouble(), db::roundTo(n.at(6).toDouble() + n.at(7).toDouble(), 2));
        delivered[customer] += n.at(7).toDouble();
        states.insert(n.at(10).toString());
    }
    // All three print states must occur among the notes, and no other state may.
    QCOMPARE(states, (QSet<QString>{"未打印", "已打印", "已签回"}));
}

// Each document's number is prefix + yyyyMM + its month's sequence, and the counters
// stand at the last id and sequence given, so the next document continues them.
void tst_Schema::demoCountersAtLastNumbers() {
    // type is the tbilltype row that holds the kind's counter, and prefixSql reads the prefix its
    // numbers begin with.
    struct Kind {
        int type;
        const char* table;
        const char* prefixSql;
    };
    const Kind kinds[] = {{2, "tsellout", "SELECT fXstag FROM tCompanyInfo"},
                          {16, "tPayCustomer", "SELECT fcode FROM tbilltype WHERE fID = 16"}};
    for (const Kind& k : kinds) {
        const QString prefix = demo_.scalar(QString::fromUtf8(k.prefixSql)).toString().trimmed();
        const db::ResultSet docs = demo_.select(
            QStringLiteral("SELECT fID, fNO, fDate FROM %1 ORDER BY fID").arg(QString::fromUtf8(k.table)));
        QVERIFY(docs.rows.size() > 10);
        QHash<QString, int> sequence;
        int expectedId = 0;
        for (const auto& d : docs.rows) {
            // Ids must run 1, 2, 3 and so on with no gap, so expectedId ends at the last id.
            QCOMPARE(d.at(0).toInt(), ++expectedId);
            // The month is the first seven characters of fDate with the dash removed, giving
            // yyyyMM. The third document of a month gets 0003 after the prefix and month, and the
            // next month starts again at 0001.
            const QString month = d.at(2).toString().left(7).remove('-');
            const QString no =
                prefix + month + QStringLiteral("%1").arg(++sequence[month], 4, 10, QLatin1Char('0'));
            QCOMPARE(d.at(1).toString(), no);
        }
        const db::ResultSet counter =
            demo_.select(QStringLiteral("SELECT finnumber, foutnumber, fdate FROM tbilltype WHERE fID = :t"),
                         {{"t", k.type}});
        const auto& lastDoc = docs.rows.back();
        // finnumber must equal the last id, foutnumber the last number's four-digit sequence, and
        // fdate the last document's date.
        QCOMPARE(counter.rows.at(0).at(0).toInt(), expectedId);
        QCOMPARE(counter.rows.at(0).at(1).toInt(), lastDoc.at(1).toString().right(4).toInt());
        QCOMPARE(counter.rows.at(0).at(2).toString(), lastDoc.at(2).toString());
    }
}

void tst_Schema::demoMasterData() {
    // The area and type that customers and products added from notes get (id 1) is
    // "001"; the trees themselves: demoTreesFollowTheEditorsRule.
    for (const char* table : {"tArea", "tProductType"}) {
        // Id 1 has code 001 in both the area table and the product type table.
        QCOMPARE(
            demo_.scalar(QStringLiteral("SELECT fCode FROM %1 WHERE fID = 1").arg(QString::fromUtf8(table)))
                .toString(),
            QStringLiteral("001"));
    }
    QVERIFY(demo_.scalar(QStringLiteral("SELECT count(*) FROM tCustomer")).toInt() >= 25);
    QVERIFY(demo_.scalar(QStringLiteral("SELECT count(*) FROM tProduct")).toInt() >= 50);
    // IS NOT compares nulls as values, so a customer whose area row is missing fails unless its
    // fAreaCode is also null.
    QCOMPARE(
        demo_
            .scalar(QStringLiteral("SELECT count(*) FROM tCustomer c LEFT JOIN tArea a ON a.fID = c.fAreaID "
                                   "WHERE a.fCode IS NOT c.fAreaCode"))
            .toInt(),
        0);
    // Every product's unit name must exist in tUnits.
    QCOMPARE(demo_
                 .scalar(QStringLiteral(
                     "SELECT count(*) FROM tProduct p LEFT JOIN tUnits u ON u.fName = p.fUnitsName "
                     "WHERE u.fName IS NULL"))
                 .toInt(),
             0);
    // Each of these reference lists must have at least one entry.
    for (const char* list : {"送货车号", "快递物流", "付款方式"})
        QVERIFY2(demo_.scalar(QStringLiteral("SELECT count(*) FROM trefcode WHERE domain_no = :d"),
                              {{"d", QString::fromUtf8(list)}})
                         .toInt() > 0,
                 list);
    QVERIFY(demo_.scalar(QStringLiteral("SELECT count(*) FROM tseller")).toInt() > 0);
    // The delivery methods of the notes and of the note form's list are the note
    // list's tree nodes, each of them used.
    const QStringList methods{QStringLiteral("公司配送"), QStringLiteral("第三方物流配送"),
                              QStringLiteral("客户自提")};
    QStringList offered;
    // The delivery-method list, read in tag order, must be exactly the three methods.
    for (const auto& r : demo_
                             .select(QStringLiteral("SELECT low_value FROM trefcode"
                                                    " WHERE domain_no = '送货方式' ORDER BY tag"))
                             .rows)
        offered << r.at(0).toString();
    QCOMPARE(offered, methods);
    QStringList used;
    for (const auto& r : demo_.select(QStringLiteral("SELECT DISTINCT Fsendtype FROM tsellout")).rows)
        used << r.at(0).toString();
    // Both lists are sorted, so the notes must use every method at least once and no other, in any
    // order.
    used.sort();
    QStringList expected = methods;
    expected.sort();
    QCOMPARE(used, expected);
    // Remembered prices are the prices the customers' lines carry.
    QCOMPARE(demo_
                 .scalar(QStringLiteral(
                     "SELECT count(*) FROM tproduct_customprice p WHERE NOT EXISTS (SELECT 1 FROM "
                     "view_cpfh_mx l WHERE l.fkhmc = p.fkhname AND l.fcode = p.fcode AND l.fUnitPrice = "
                     "p.funitprice)"))
                 .toInt(),
             0);
    // The NOT EXISTS check above also passes on an empty table, so at least one remembered price
    // must exist.
    QVERIFY(demo_.scalar(QStringLiteral("SELECT count(*) FROM tproduct_customprice")).toInt() > 0);
}

// Every node as the tree editors make it: a top node has no parent code; a child's
// code begins with what "增加子类" pre-fills, its parent's code and "-", and goes on
// after it; its stored parent code, which "增加同级类" pre-fills in the area tree, is
// the parent's code, followed by "-" in the area tree.
void tst_Schema::demoTreesFollowTheEditorsRule_data() {
    // storedSuffix is what follows the parent's code in a child's fParentCode: "-" in the area
    // tree and nothing in the product-type tree.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("storedSuffix");
    QTest::newRow("地区") << QStringLiteral("tArea") << QStringLiteral("-");
    QTest::newRow("产品类型") << QStringLiteral("tProductType") << QString();
}

void tst_Schema::demoTreesFollowTheEditorsRule() {
    QFETCH(QString, table);
    QFETCH(QString, storedSuffix);
    const db::ResultSet rows =
        demo_.select(QStringLiteral("SELECT c.fCode, c.fParentCode, c.fParentID, p.fCode FROM %1 c "
                                    "LEFT JOIN %1 p ON p.fID = c.fParentID")
                         .arg(table));
    // At least five nodes overall, and at least one child below, so the rule is actually
    // exercised.
    QVERIFY(rows.rows.size() >= 5);
    int children = 0;
    for (const QVariantList& r : rows.rows) {
        const QString code = r.at(0).toString();
        // fParentID 0 marks a top node, whose fParentCode must be empty.
        if (r.at(2).toInt() == 0) {
            QVERIFY2(r.at(1).toString().isEmpty(), qPrintable(code));
            continue;
        }
        ++children;
        // The LEFT JOIN gives null when the stored parent id points at no row.
        QVERIFY2(!r.at(3).isNull(), qPrintable(code));
        const QString parent = r.at(3).toString();
        // With parent code 001, an area child stores 001- and a product-type child stores 001.
        QCOMPARE(r.at(1).toString(), parent + storedSuffix);
        const QString prefix = parent + QLatin1Char('-');
        // The child's own code must begin with 001- and go on after it, as in 001-01; 001- alone
        // fails.
        QVERIFY2(code.startsWith(prefix) && code.size() > prefix.size(), qPrintable(code));
    }
    QVERIFY(children > 0);
}

// Two demo files created one after the other must hold identical lines and receipts. The clock
// stays fixed, so the day cannot differ between the two.
void tst_Schema::demoIsDeterministic() {
    QTemporaryDir dir;
    QByteArray first;
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(QStringLiteral("demo%1.pmc").arg(i));
        schema::createDatabase(path, QString(), true);
        db::Connection c;
        c.open(path, QString());
        // Lines are hashed through view_cpfh_mx ordered by line id and receipts by fID, so the row
        // order cannot vary.
        const QByteArray d =
            digest(c, QStringLiteral("SELECT * FROM view_cpfh_mx ORDER BY \"tSellOutSub.id\"")) +
            digest(c, QStringLiteral("SELECT * FROM tPayCustomer ORDER BY fID"));
        if (i == 0)
            first = d;
        else
            QCOMPARE(d, first);
    }
}

// opensWith is the key to open the new file with: empty for no key, or "-" when the run must fail
// and leave no file.
void tst_Schema::tool_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("opensWith"); // "-" when no new file may exist

    QTest::newRow("plain") << QStringList{} << QByteArray() << 0 << "";
    // A trailing CR LF is stripped from the line read, while blanks inside the password are kept.
    QTest::newRow("password from stdin")
        << QStringList{"--password-stdin"} << QByteArray("pa ss 密\r\n") << 0 << "pa ss 密";
    QTest::newRow("password without newline")
        << QStringList{"--password-stdin"} << QByteArray("abc") << 0 << "abc";
    QTest::newRow("demo") << QStringList{"--demo"} << QByteArray() << 0 << "";
    // A line with nothing on it is an empty password, which is refused with exit code 2.
    QTest::newRow("empty password") << QStringList{"--password-stdin"} << QByteArray("\n") << 2 << "-";
    QTest::newRow("unknown option") << QStringList{"--password=abc"} << QByteArray() << 2 << "-";
    // A second file name is refused, and the check below makes sure other.pmc was not created.
    QTest::newRow("two files") << QStringList{"other.pmc"} << QByteArray() << 2 << "-";
}

void tst_Schema::tool() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, opensWith);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Delivery.pmc"));
    QProcess p;
    // The working folder is the temporary one, so a relative other.pmc would be created there,
    // where the check below looks.
    p.setWorkingDirectory(dir.path());
    // The target path is appended last, after any options.
    p.start(QStringLiteral(TEST_APP_DIR "/delivery-mkdb"), args << path);
    QVERIFY(p.waitForStarted());
    p.write(input);
    // Closing stdin ends the input, so the password abc, which has no newline, is still read.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    // Whatever the exit code, the extra relative file name must never be created.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("other.pmc"))));
    if (opensWith == QLatin1String("-")) {
        QVERIFY(!QFile::exists(path));
        QVERIFY(!p.readAllStandardError().isEmpty());
        return;
    }
    // Readable by its owner only, whatever the umask lets others read.
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The new file must open with the expected key and hold one operator, and it has notes only
    // when --demo was given.
    db::Connection c;
    c.open(path, opensWith);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tuser")).toInt(), 1);
    const int notes = c.scalar(QStringLiteral("SELECT count(*) FROM tsellout")).toInt();
    QCOMPARE(notes > 0, args.contains(QStringLiteral("--demo")));
    c.close();
    // A keyed file must refuse to open without its key.
    if (!opensWith.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(db::Error, c.open(path, QString()));
    }

    // A second run must not touch the file it finds.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A second run on the existing path must exit 1 with a message and leave the file byte for
    // byte as it was.
    QProcess again;
    again.start(QStringLiteral(TEST_APP_DIR "/delivery-mkdb"), {path});
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 1);
    QVERIFY(!again.readAllStandardError().isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

namespace {

// Reads what the terminal shows until `until` appears or the program ends.
QByteArray readTerminal(int master, const QByteArray& until, QByteArray& shown) {
    // Appends to shown, so every call sees the whole transcript so far, and until may already be
    // there from an earlier read.
    char buf[512];
    while (!shown.contains(until)) {
        pollfd pfd{master, POLLIN, 0};
        // Waits up to 30 seconds for output. A timeout or a poll error ends the reading, and the
        // caller's checks then judge whatever was shown.
        if (poll(&pfd, 1, 30000) <= 0) break;
        const ssize_t n = read(master, buf, sizeof buf);
        // Zero bytes or a failed read, as happens once the child has closed its side of the
        // terminal, ends the loop.
        if (n <= 0) break;
        shown.append(buf, n);
    }
    return shown;
}

} // namespace

void tst_Schema::passwordAtTerminal_data() {
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("exitCode");

    // The first answer is always geheim密. The second either repeats it or differs, and a differing
    // answer is refused with exit 2 and no file.
    QTest::newRow("typed twice") << QByteArray("geheim密") << 0;
    QTest::newRow("typed differently") << QByteArray("geheim") << 2;
}

// At a terminal the tool asks for the password, twice, and never shows it.
void tst_Schema::passwordAtTerminal() {
    QFETCH(QByteArray, second);
    QFETCH(int, exitCode);
    const QByteArray password("geheim密");

    QTemporaryDir dir;
    // The path is passed to execl as a local 8-bit string.
    const QByteArray path = dir.filePath(QStringLiteral("Delivery.pmc")).toLocal8Bit();
    const QByteArray tool(TEST_APP_DIR "/delivery-mkdb");
    int master = -1;
    // forkpty gives the child a pseudo-terminal as its stdin and stdout, so the tool sees a
    // terminal, and master is the test's end of it.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    QVERIFY(pid >= 0);
    // In the child, execl replaces the process with the tool. If execl returns, _exit ends the
    // child with 127 without running the test program's exit handlers.
    if (pid == 0) {
        execl(tool.constData(), tool.constData(), "--password-stdin", path.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    QByteArray shown;
    // Types the password only after the first prompt has shown.
    readTerminal(master, QByteArrayLiteral("请输入数据库密码"), shown);
    QVERIFY2(write(master, password + '\n', size_t(password.size() + 1)) > 0, "cannot type");
    readTerminal(master, QByteArrayLiteral("请再输入一次"), shown);
    QVERIFY2(write(master, second + '\n', size_t(second.size() + 1)) > 0, "cannot type");
    // Waits for a byte the tool is not expected to print, so reading goes on until the child
    // closes the terminal or output stops for 30 seconds.
    readTerminal(master, QByteArrayLiteral("\x01"), shown); // to the end
    int status = 0;
    // Reaps the child; its status gives the exit code checked below.
    QCOMPARE(waitpid(pid, &status, 0), pid);
    close(master);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), exitCode);
    // Neither answer may appear in the transcript, as it would if the terminal echoed the typing;
    // both answers begin with geheim.
    QVERIFY2(!shown.contains("geheim"), shown.constData());
    // The file exists only when the two answers matched.
    QCOMPARE(QFile::exists(QString::fromLocal8Bit(path)), exitCode == 0);
    if (exitCode != 0) return;
    db::Connection c;
    // The file must open with the typed password as its key.
    c.open(QString::fromLocal8Bit(path), QString::fromUtf8(password));
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tuser")).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_Schema.moc"
