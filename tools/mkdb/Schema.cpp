#include "mkdb/Schema.h"

#include "clock/Clock.h"
#include "db/Connection.h"
#include "db/Transaction.h"
#include "security/Password.h"

#include <QFile>
#include <QHash>
#include <iostream>
#include <sqlite3.h>
#include <string>

// The compiled-in schema lives in a static library: its resource must be pulled in
// by name, or the linker drops it.
static void initSchemaResource() {
    Q_INIT_RESOURCE(schema);
}

namespace schema {

namespace {

// The function tree on which rights are granted. Each child's caption is the
// caption of the main-menu item it grants, character for character; objectname is
// the item's component name. Groups carry the top-level menus' names.
struct MenuFunction {
    const char* caption;
    const char* objectName;
};
struct MenuGroup {
    const char* caption;
    const char* objectName;
    std::initializer_list<MenuFunction> functions;
};

const MenuGroup kMenuTree[] = {
    {"系统管理",
     "mnuSystem",
     {{"系统参数设置", "N45"},
      {"备份数据库", "N16"},
      {"恢复数据库", "N10"},
      {"初始化数据库", "N8"},
      {"操作员管理及授权", "N47"},
      {"修改操作员密码", "N48"},
      {"更换操作员", "N17"},
      {"数据库更新", "N50"},
      {"数据库压缩与修复", "N52"},
      {"系统日志", "N49"},
      {"退出系统", "FileExitItem"}}},
    {"基础信息",
     "mnuBaseInfo",
     {{"企业信息", "N14"},
      {"产品类别", "N23"},
      {"产品资料", "N7"},
      {"计量单位", "N11"},
      {"区域资料", "N22"},
      {"客户资料", "N12"},
      {"客户报价", "N34"},
      {"送货车号", "N35"},
      {"物流公司", "N36"},
      {"付款方式", "N37"},
      {"业务员资料", "N20"}}},
    {"业务管理",
     "mnuBusiness",
     {{"送货单", "N13"}, {"收款单", "N2"}, {"送货单列表", "N27"}, {"回单扫描", "N28"}}},
    {"报表管理",
     "mnuReports",
     {{"送货明细表", "N26"},
      {"客户对帐单", "N15"},
      {"客户对帐单2", "N21"},
      {"利润分析", "N1"},
      {"汇总表(按货品)", "N18"},
      {"汇总表(按客户)", "N19"},
      {"汇总表(按业务员)", "N29"},
      {"汇总表(按送货车号)", "N30"},
      {"年度汇总(按货品)", "N31"},
      {"年度汇总(按客户)", "N32"},
      {"年度汇总(按业务员)", "N33"},
      {"应收款汇总表", "N4"},
      {"收款明细表", "N5"}}},
    {"帮助",
     "mnuHelp",
     {{"帮助主题", "N38"}, {"技术支持", "N39"}, {"升级更新", "N40"}, {"关于本系统", "N44"}}},
};

// The two reference lists that no window maintains.
const char* const kColours[] = {"红色", "黄色", "蓝色", "绿色", "黄绿", "白色",
                                "黑色", "灰色", "透明", "米黄", "本色"};
// The note list's tree shows exactly these.
const char* const kDeliveryMethods[] = {"公司配送", "第三方物流配送", "客户自提"};

const char* const kInsertBillType =
    "INSERT INTO tbilltype (fID, fcode, finnumber, foutnumber, fdate) VALUES (:id, :code, 0, 0, :date)";

const char* const kInsertCompany =
    "INSERT INTO tCompanyInfo (id, fCompanyName, fXstag, ftag1, ftag2, ftag3, ftag4, ftag5, ftag6, fsjxs, "
    "frows,"
    " fBeginDate, fCurrentDate, fNatureMoney, fsldot, fdjdot, fjedot)"
    " VALUES (1, :name, :prefix, 1, 1, 1, 1, 0, 0, 0, 5, :date, :date, '人民币', 2, 4, 2)";

const char* const kInsertRefCode =
    "INSERT INTO trefcode (domain_no, low_value, parent_id, tag) VALUES (:domain, :value, '0', :tag)";

const char* const kInsertMenuNode = "INSERT INTO TMENUOBJECT (ID, PARENT_ID, TAG, OBJECTCAPTION, objectname)"
                                    " VALUES (:id, :parent, :tag, :caption, :object)";

const char* const kInsertOperator =
    "INSERT INTO tuser (fid, fCode, fName, fPWD, fFlag, FLOCK) VALUES (1, :code, :name, :pwd, 1, 1)";

// The first operator holds every function of the tree, groups included.
const char* const kGrantAll =
    "INSERT INTO tuseraction (fuserid, ffunctionname, fobjectname)"
    " SELECT :code, rtrim(OBJECTCAPTION), rtrim(objectname) FROM TMENUOBJECT"
    " ORDER BY CASE WHEN PARENT_ID = '0' THEN ID ELSE CAST(PARENT_ID AS INTEGER) END,"
    " PARENT_ID <> '0', TAG";

const char* const kInsertStorage = "INSERT INTO tStorage (fId, fCode, fName) VALUES (31, '01', '总仓')";

QByteArray schemaScript() {
    initSchemaResource();
    QFile f(QStringLiteral(":/mkdb/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw db::Error(QStringLiteral("程序缺少数据库结构脚本"));
    return f.readAll();
}

void runScript(db::Connection& c, const QByteArray& script) {
    char* message = nullptr;
    if (sqlite3_exec(c.handle(), script.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "?");
        sqlite3_free(message);
        throw db::Error(QStringLiteral("建立数据库结构失败：%1").arg(text));
    }
}

// The rows the program expects in every file. Choices: both counters start at 0
// with the creation date, since a counter without a date fails the first bill
// number; the company row has a neutral name, the note prefix "XS", the customer,
// product and price memories on, deleting printed notes off, no blank lines on new
// notes (5 when switched on); warehouse 31, which every new note names, exists.
void insertExpectedRows(db::Connection& c, const QDate& today) {
    const QString date = db::dateTimeText(QDateTime(today, QTime(0, 0)));
    c.execute(kInsertBillType, {{"id", 2}, {"code", QVariant()}, {"date", date}});
    c.execute(kInsertBillType, {{"id", 16}, {"code", QStringLiteral("SK")}, {"date", date}});

    c.execute(kInsertCompany,
              {{"name", QStringLiteral("我的公司")}, {"prefix", QStringLiteral("XS")}, {"date", date}});

    int tag = 0;
    for (const char* colour : kColours)
        c.execute(kInsertRefCode,
                  {{"domain", QStringLiteral("颜色")}, {"value", QString::fromUtf8(colour)}, {"tag", ++tag}});
    tag = 0;
    for (const char* method : kDeliveryMethods)
        c.execute(
            kInsertRefCode,
            {{"domain", QStringLiteral("送货方式")}, {"value", QString::fromUtf8(method)}, {"tag", ++tag}});

    int groupId = 0;
    for (const MenuGroup& group : kMenuTree) {
        ++groupId;
        c.execute(kInsertMenuNode, {{"id", groupId},
                                    {"parent", QStringLiteral("0")},
                                    {"tag", groupId},
                                    {"caption", QString::fromUtf8(group.caption)},
                                    {"object", QString::fromUtf8(group.objectName)}});
        int childTag = 0;
        for (const MenuFunction& fn : group.functions) {
            ++childTag;
            c.execute(kInsertMenuNode, {{"id", groupId * 100 + childTag},
                                        {"parent", QString::number(groupId)},
                                        {"tag", childTag},
                                        {"caption", QString::fromUtf8(fn.caption)},
                                        {"object", QString::fromUtf8(fn.objectName)}});
        }
    }

    const QString code = QStringLiteral("001");
    // The login dialog tells a new operator that the initial password is empty.
    c.execute(
        kInsertOperator,
        {{"code", code}, {"name", QStringLiteral("系统管理员")}, {"pwd", security::hashPassword(QString())}});
    c.execute(kGrantAll, {{"code", code}});

    c.execute(kInsertStorage);
}

// The delivery-note template that notes print with until the operator picks another.
const char* const kInsertDefaultTemplate =
    "INSERT INTO treportfile (fCode, fName, fNotes, fReport, fType, flastdate, fisdefault)"
    " VALUES (:code, :name, :notes, :report, 0, :date, 1)";

// Rows that other parts of the program ship with every new file (for example a
// default print template) are written here, inside the creating transaction.
void insertExtraRows(db::Connection& c, const QDateTime& now) {
    c.execute(kInsertDefaultTemplate, {{"code", QStringLiteral("001")},
                                       {"name", QStringLiteral("标准送货单")},
                                       {"notes", QStringLiteral("241 x 140 毫米连续纸")},
                                       {"report", defaultNoteTemplate()},
                                       {"date", db::dateTimeText(now)}});
}

void writeFile(const QString& fileName, const QString& password, bool demo) {
    db::Connection c;
    c.open(fileName, password);
    // The clock is read once, so the counters, the template and the demo notes
    // agree on the day also when the file is written around midnight.
    const QDateTime now = sysclock::now();
    db::Transaction t(c);
    runScript(c, schemaScript());
    insertExpectedRows(c, now.date());
    insertExtraRows(c, now);
    if (demo) insertDemoData(c, now.date());
    t.commit();
    c.close();
}

// How a file that has lived still shows an expected row: a row with the same values
// in these columns (compared trimmed and without case). A table whose expected rows
// are not listed here needs at least one row, since they may all be edited.
struct ExpectedRowKey {
    const char* table;
    std::initializer_list<const char*> columns;
};
const ExpectedRowKey kExpectedRowKeys[] = {
    {"tbilltype", {"fID"}},
    {"trefcode", {"domain_no"}},
    {"TMENUOBJECT", {"OBJECTCAPTION"}},
    {"tStorage", {"fId"}},
};

QString quotedName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString keyText(const QStringList& columns, const QVariantList& values) {
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i)
        parts << columns.at(i) + QStringLiteral(" = ") + values.value(i).toString().trimmed();
    return parts.join(QStringLiteral(", "));
}

void missingRows(db::Connection& reference, db::Connection& c, const QString& table, QStringList& missing) {
    const QString from = quotedName(table);
    QStringList columns;
    for (const ExpectedRowKey& k : kExpectedRowKeys)
        if (table.compare(QString::fromUtf8(k.table), Qt::CaseInsensitive) == 0)
            for (const char* column : k.columns)
                columns << QString::fromUtf8(column);
    if (columns.isEmpty()) {
        if (c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(from)).toInt() == 0)
            missing << QStringLiteral("数据表 %1 中没有记录").arg(table);
        return;
    }
    QStringList selected, conditions;
    for (const QString& column : std::as_const(columns)) {
        selected << quotedName(column);
        conditions << QStringLiteral("rtrim(%1) = rtrim(:%2) COLLATE NOCASE")
                          .arg(quotedName(column), QStringLiteral("k%1").arg(conditions.size()));
    }
    const db::ResultSet expected = reference.select(
        QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(selected.join(QLatin1Char(',')), from));
    const QString find = QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                             .arg(from, conditions.join(QStringLiteral(" AND ")));
    for (const QVariantList& row : expected.rows) {
        db::Params params;
        for (int i = 0; i < row.size(); ++i)
            params.insert(QStringLiteral("k%1").arg(i), row.at(i));
        if (c.scalar(find, params).isNull())
            missing << QStringLiteral("数据表 %1 缺少必需的记录（%2）").arg(table, keyText(columns, row));
    }
}

} // namespace

QByteArray defaultNoteTemplate() {
    initSchemaResource();
    QFile f(QStringLiteral(":/mkdb/DefaultNoteTemplate.rmf"));
    if (!f.open(QIODevice::ReadOnly)) throw db::Error(QStringLiteral("程序缺少默认送货单模板"));
    return f.readAll().trimmed();
}

QStringList missingParts(db::Connection& c) {
    db::Connection reference;
    reference.open(QStringLiteral(":memory:"), QString());
    // One transaction for speed; the reference is dropped unwritten.
    db::Transaction building(reference);
    runScript(reference, schemaScript());
    insertExpectedRows(reference, sysclock::now().date());

    const QString objects = QStringLiteral("SELECT name, type FROM sqlite_master"
                                           " WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite%'");
    QHash<QString, QString> present; // lower-case name -> type
    for (const QVariantList& row : c.select(objects).rows)
        present.insert(row.value(0).toString().toLower(), row.value(1).toString());

    QStringList missing;
    for (const QVariantList& row : reference.select(objects + QStringLiteral(" ORDER BY type, name")).rows) {
        const QString name = row.value(0).toString();
        const bool view = row.value(1).toString() == QLatin1String("view");
        if (!present.contains(name.toLower())) {
            missing << (view ? QStringLiteral("缺少视图 %1") : QStringLiteral("缺少数据表 %1")).arg(name);
            continue;
        }
        const db::TableInfo* mine = nullptr;
        try {
            mine = c.tableInfo(name);
        } catch (const db::Error& e) {
            missing << QStringLiteral("%1 %2 无法读取：%3")
                           .arg(view ? QStringLiteral("视图") : QStringLiteral("数据表"), name, e.message());
            continue;
        }
        QStringList columns;
        for (const db::ColumnInfo& col : reference.tableInfo(name)->columns)
            if (!mine || !mine->column(col.name)) columns << col.name;
        if (!columns.isEmpty())
            missing << QStringLiteral("%1 %2 缺少字段 %3")
                           .arg(view ? QStringLiteral("视图") : QStringLiteral("数据表"), name,
                                columns.join(QStringLiteral("、")));
        else if (!view &&
                 reference.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(name))).toInt() >
                     0)
            missingRows(reference, c, name, missing);
    }
    return missing;
}

void createDatabase(const QString& fileName, const QString& password, bool demo) {
    if (fileName.trimmed().isEmpty()) throw db::Error(QStringLiteral("没有指定数据库文件名"));
    QFile file(fileName);
    if (file.exists()) throw db::Error(QStringLiteral("文件 %1 已经存在，不会覆盖它").arg(fileName));
    // NewOnly creates the file only if nobody else did in the meantime; the firm's
    // data is readable by its owner only (the engine's journals take the same mode).
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw db::Error(QStringLiteral("无法创建文件 %1：%2").arg(fileName, file.errorString()));
    file.close();
    try {
        writeFile(fileName, password, demo);
    } catch (...) {
        // The connection is closed (and its transaction rolled back) by now.
        QFile::remove(fileName + QStringLiteral("-journal"));
        QFile::remove(fileName);
        throw;
    }
}

QString readPasswordLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return {};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}

} // namespace schema
