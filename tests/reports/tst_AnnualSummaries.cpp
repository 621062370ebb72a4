// The annual twelve-month summaries: a row per product, customer or salesman of
// the year, and the months of the lines that the filters let through.
#include "reports/ReportTest.h"

#include "app/MenuTable.h"
#include "common/Xlsx.h"
#include "db/MemDataSet.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "reports/AnnualSummary.h"
#include "reports/AnnualSummaryByCustomer.h"
#include "reports/AnnualSummaryByProduct.h"
#include "reports/AnnualSummaryBySalesman.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Selects one of the three summaries: by product, by customer or by salesman.
enum class Annual { Product, Customer, Salesman };

// Maps each summary to the key columns that group its rows. The final empty return is reached only
// for a value outside the enum.
QList<AnnualKey> keysOf(Annual a) {
    switch (a) {
    case Annual::Product:
        return annualProductKeys();
    case Annual::Customer:
        return annualCustomerKeys();
    case Annual::Salesman:
        return annualSalesmanKeys();
    }
    return {};
}

// The defaults are the year 2023, no customer or salesman filter, and voided notes left out. Data
// rows list the fields in declaration order, so AnnualFilters{2023, {}, {}, false} keeps voided
// notes.
struct AnnualFilters {
    int year = 2023;
    QString customer{}, salesman{};
    bool hideVoided = true;
};

// A row as "keys = month:quantity/amount ...", listing only the months that hold a sum.
QString text(const AnnualRow& r) {
    // A month is skipped only when both its quantity and its amount are null, so a month whose
    // sums are zero still appears as "2:0/0". Months are numbered from 1, so qty[0] = 2 and
    // amount[0] = 3 give "1:2/3". A row with no months ends in " = ".
    QStringList months;
    for (int m = 0; m < 12; ++m) {
        if (r.qty[m].isNull() && r.amount[m].isNull()) continue;
        months << QStringLiteral("%1:%2/%3").arg(m + 1).arg(r.qty[m].toString(), r.amount[m].toString());
    }
    return r.keys.join(QLatin1Char(':')) + QStringLiteral(" = ") + months.join(QLatin1Char(' '));
}

// The only message a run that finds no rows may show.
const QString kNoRows = QStringLiteral("对不起,无相应数据!");

// Returns a new window that no one owns yet. The caller keeps it in w, and cleanup deletes it.
AnnualSummary* create(Annual a) {
    switch (a) {
    case Annual::Product:
        return new Tfrmhzbb_ndtjcpmc;
    case Annual::Customer:
        return new Tfrmhzbb_ndtjkhmc;
    case Annual::Salesman:
        return new Tfrmhzbb_ndtjywymc;
    }
    return nullptr;
}

// The title of a grid column as the operator reads it: its band, then its caption.
QString title(const grid::DBGrid* g, int column) {
    // value() gives a default column for an index out of range, so such a title is empty. Without
    // bands the caption alone is the title, for example "1月份". In the banded product grid the band
    // and the caption join, as in "1月份数量".
    const db::GridColumn c = g->columns().value(column);
    return c.band + c.caption;
}

// The rows as the grid shows them: the key columns (frozen, not a month), then every other
// filled cell as "title value".
QStringList shownRows(const AnnualSummary& w) {
    // The text comes from the model's display text, so amounts appear formatted, for example
    // "3.00".
    const grid::DBGrid* g = w.DBGridEh1;
    const db::DataSetModel* m = g->model();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList keys, cells;
        for (int c : g->visibleColumns()) {
            const QString text = m->displayText(r, c);
            // A column is a key when it is frozen and its field is not "n" or "m" followed by
            // digits. Key texts are kept even when empty, so lines without a product show as
            // "::::". Every other column is listed only when its text is not empty.
            if (!QRegularExpression(QStringLiteral("^[nm]\\d+$"))
                     .match(g->columns().value(c).field)
                     .hasMatch() &&
                c < g->frozenColumns())
                keys << text;
            else if (!text.isEmpty())
                cells << title(g, c) + QLatin1Char(' ') + text;
        }
        rows << keys.join(QLatin1Char(':')) + QStringLiteral(" = ") + cells.join(QStringLiteral(", "));
    }
    return rows;
}

// The footers of the columns under the given titles, "title footer".
QStringList footers(const AnnualSummary& w, const QStringList& titles) {
    // The output follows the order of titles. A title that matches no visible column adds nothing,
    // and one that matches several columns adds one entry each.
    const grid::DBGrid* g = w.DBGridEh1;
    QStringList out;
    for (const QString& t : titles)
        for (int c : g->visibleColumns())
            if (title(g, c) == t) out << t + QLatin1Char(' ') + g->footerText(c);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Annual)
Q_DECLARE_METATYPE(AnnualFilters)

class tst_AnnualSummaries : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer becomes null when its window is destroyed elsewhere, and deleting a null pointer
    // in cleanup does nothing.
    QPointer<AnnualSummary> w;

    AnnualSummary& open(Annual a) {
        w = create(a);
        w->show();
        return *w;
    }

    // A null year types f.year as a number. Any other string is typed exactly as given, which lets
    // tests pass " 2024 " or text that is no number. Controls a summary does not have are skipped:
    // the customer summary lacks dblk1 and the salesman summary lacks Edit3. ToolButton6 then runs
    // the query.
    AnnualSummary& run(Annual a, const AnnualFilters& f, const QString& year = {}) {
        open(a);
        w->cb1->setEditText(year.isNull() ? QString::number(f.year) : year);
        if (w->dblk1) w->dblk1->setEditText(f.customer);
        if (w->Edit3) w->Edit3->setText(f.salesman);
        w->CheckBox1->setChecked(f.hideVoided);
        w->ToolButton6->click();
        return *w;
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    // Each test starts from a fresh database holding the report notes plus the summary and annual
    // fixtures, with today fixed at 15 March 2024.
    void init() {
        fx = reportsFixture();
        loadFixture(fx->db(), QStringLiteral("reports_summaries"));
        loadFixture(fx->db(), QStringLiteral("reports_annual"));
    }
    void cleanup() {
        // The window is deleted while the database it reads is still open.
        delete w;
        fx.reset();
    }

    // The expected rows are in text() form and ordered by their keys. The P6 row holds only voided
    // lines, so it keeps its row with empty months unless voided notes are shown, and then it has
    // 6:9/9. In the customer rows, KH01 and KH04 carry one name, so each row sums that name's
    // lines from both codes.
    void months_data() {
        QTest::addColumn<Annual>("annual");
        QTest::addColumn<AnnualFilters>("filters");
        QTest::addColumn<QStringList>("rows");
        const auto P = Annual::Product, C = Annual::Customer, S = Annual::Salesman;
        QTest::newRow("products of 2023: a product of voided notes only keeps its row, months empty")
            << P << AnnualFilters{}
            << QStringList{"P1:螺丝:M6::个 = 1:2/3 12:1/1.5", "P2:螺母:M6::个 = 6:4/2",
                           "P5:胶水:500ml::瓶 = 1:1/33", "P6:垫圈:::个 = "};
        QTest::newRow("products of 2024: the first moment of the year is January's, lines without product")
            << P << AnnualFilters{2024}
            << QStringList{":::: = 3:2/2",
                           "P1:螺丝:M6::个 = 1:5/7.5 3:4/6",
                           "P1:螺丝:M8::个 = 3:1/1.5",
                           "P2:螺母:M6::个 = 3:11/5.5",
                           "P3:垫片:::包 = 3:10/1",
                           "P5:胶水:500ml::瓶 = 3:3/100"};
        QTest::newRow("products of a customer: every product of the year listed")
            << P << AnnualFilters{2023, "华联超市二"}
            << QStringList{"P1:螺丝:M6::个 = 12:1/1.5",
                           "P2:螺母:M6::个 = ", "P5:胶水:500ml::瓶 = ", "P6:垫圈:::个 = "};
        QTest::newRow("products with voided notes")
            << P << AnnualFilters{2023, {}, {}, false}
            << QStringList{"P1:螺丝:M6::个 = 1:2/3 12:1/1.5", "P2:螺母:M6::个 = 6:4/2",
                           "P5:胶水:500ml::瓶 = 1:1/33", "P6:垫圈:::个 = 6:9/9"};
        QTest::newRow("customers: one name under two codes sums that name in both rows")
            << C << AnnualFilters{}
            << QStringList{": = 6:100/150", "KH01:华联超市 = 1:3/36 6:4/2", "KH02:华联超市二店 = 12:1/1.5",
                           "KH03:O'Neil商行 = ", "KH04:华联超市 = 1:3/36 6:4/2"};
        QTest::newRow("customers of a salesman")
            << C << AnnualFilters{2023, {}, "赵"}
            << QStringList{": = ", "KH01:华联超市 = 6:4/2",
                           "KH02:华联超市二店 = ", "KH03:O'Neil商行 = ", "KH04:华联超市 = 6:4/2"};
        // The salesman filter "0" selects the notes that have no salesman.
        QTest::newRow("customers of the notes without salesman")
            << C << AnnualFilters{2023, {}, "0"}
            << QStringList{": = ", "KH01:华联超市 = ", "KH02:华联超市二店 = 12:1/1.5",
                           "KH03:O'Neil商行 = ", "KH04:华联超市 = "};
        QTest::newRow("salesmen: lines without customer never count")
            << S << AnnualFilters{} << QStringList{" = 12:1/1.5", "王五 = 1:3/36", "赵六 = 6:4/2"};
        QTest::newRow("salesmen of a customer")
            << S << AnnualFilters{2023, "华联超市二"} << QStringList{" = 12:1/1.5", "王五 = ", "赵六 = "};
        QTest::newRow("salesmen with voided notes")
            << S << AnnualFilters{2023, {}, {}, false}
            << QStringList{" = 12:1/1.5", "王五 = 1:3/36", "赵六 = 6:13/11"};
        QTest::newRow("deliveries and returns that add up to 0 but for binary remainders")
            << P << AnnualFilters{2025} << QStringList{"P1:螺丝:M6::个 = 2:0/0"};
        QTest::newRow("a year without lines") << P << AnnualFilters{2022} << QStringList{};
        QTest::newRow("products in two letter cases are one")
            << P << AnnualFilters{2026} << QStringList{"P7:Bolt:M6::PCS = 1:1/2 2:2/4"};
        QTest::newRow("customers in two letter cases are one")
            << C << AnnualFilters{2026} << QStringList{"kh09:abc商行 = 1:1/2 2:2/4"};
        QTest::newRow("salesmen in two letter cases are one")
            << S << AnnualFilters{2026} << QStringList{"Tom = 1:1/2 2:2/4"};
        QTest::newRow("products: two letter cases in one month, an empty text and none are one")
            << P << AnnualFilters{2028} << QStringList{"P8:Nut:::pcs = 3:3/3 4:12/12"};
        QTest::newRow("customers: two letter cases in one month, an empty code and none are one")
            << C << AnnualFilters{2028}
            << QStringList{":Abc商行 = 3:3/3 4:12/12", "kh09:ABC商行 = 3:3/3 4:12/12"};
        QTest::newRow("salesmen: two letter cases in one month, an empty name and none are one")
            << S << AnnualFilters{2028} << QStringList{" = 4:12/12", "TOM = 3:3/3"};
    }
    // Builds the filters the way the window does. The customer filter does not apply to the
    // customer summary, the salesman filter does not apply to the salesman summary, and voided
    // notes are excluded with fCancelFlag = 0. The rows from annualStatement must match the
    // expected ones, and so must the rows from the window's single pass.
    void months() {
        QFETCH(Annual, annual);
        QFETCH(AnnualFilters, filters);
        QFETCH(QStringList, rows);
        const FilterColumns match;
        ReportQuery q({});
        if (annual != Annual::Customer) q.match(match.customer, filters.customer);
        if (annual != Annual::Salesman) q.match(match.salesman, filters.salesman);
        if (filters.hideVoided) q.where(QStringLiteral("fCancelFlag = 0"));
        QStringList shown;
        const QList<AnnualKey> keys = keysOf(annual);
        for (const AnnualRow& r : annualRows(fx->db(), keys, annualStatement(keys, q, filters.year)))
            shown << text(r);
        QCOMPARE(shown, rows);

        // The window's pass over the lines, grouped in memory, gives the same rows: for the
        // products also by their id, with lines without id, one id whose lines differ in
        // their texts (P1 in M6 and M8), two products under one id (P3 and P5) and one
        // product's lines under two ids (P2 and P8), one id whose lines differ in letter case
        // (P7); and with every line under one id.
        auto onePass = [&](const QString& id) {
            QStringList t;
            for (const AnnualRow& r : annualRowsInOnePass(fx->db(), keys, q, filters.year, id))
                t << text(r);
            return t;
        };
        QCOMPARE(onePass({}), rows);
        if (annual != Annual::Product) return;
        // The case has no else, so any line whose code is not listed gets a null id. P2 lines get
        // 2 for an even id and 5 for an odd one, P8 lines get 8 or 9, and P3 and P5 share 3. The
        // second update puts every line under 7, and the rows must still come out the same.
        fx->db().execute(
            QStringLiteral("update tselloutsub set fResID = case upper(trim(fcode)) when 'P1' then 1"
                           " when 'P2' then 2 + (id % 2) * 3 when 'P3' then 3 when 'P5' then 3"
                           " when 'P6' then 6 when 'P7' then 7 when 'P8' then 8 + (id % 2) end"));
        QCOMPARE(onePass(QStringLiteral("fResID")), rows);
        fx->db().execute(QStringLiteral("update tselloutsub set fResID = 7"));
        QCOMPARE(onePass(QStringLiteral("fResID")), rows);
    }

    void panelAsItOpens_data() {
        QTest::addColumn<Annual>("annual");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<bool>("salesman");
        QTest::addColumn<int>("frozen");
        QTest::addColumn<QString>("firstTitles");
        QTest::newRow("products") << Annual::Product << "年度汇总(按货品)"
                                  << "送货年度统计(货品)" << true << true << 5
                                  << "货品编号 货品名称 规格 颜色 单位 1月份数量 1月份金额 2月份数量";
        QTest::newRow("customers") << Annual::Customer << "年度汇总(按客户)"
                                   << "送货年度统计(客户名称)" << false << true << 2
                                   << "客户编码 客户名称 1月份 2月份";
        QTest::newRow("salesmen") << Annual::Salesman << "年度汇总(按业务员)"
                                  << "送货年度统计(业务员名称)" << true << false << 2 << "业务员 1月份 2月份";
    }
    // The window is built through the menu table, just as the program opens it. The year list runs
    // from 2011 to 2030, 20 entries, and starts on the fixed today's year. The date, product,
    // vehicle and order filters are absent.
    void panelAsItOpens() {
        QFETCH(Annual, annual);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(bool, customer);
        QFETCH(bool, salesman);
        QFETCH(int, frozen);
        QFETCH(QString, firstTitles);
        const MenuItemDef* item = menuItemByCaption(menu);
        QVERIFY(item && item->window);
        w = qobject_cast<AnnualSummary*>(item->window.create(nullptr));
        QVERIFY(w);
        w->show();
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->cb1->count(), 20);
        QCOMPARE(w->cb1->itemText(0), QStringLiteral("2011"));
        QCOMPARE(w->cb1->itemText(19), QStringLiteral("2030"));
        QCOMPARE(w->cb1->currentText(), QStringLiteral("2024")); // the fixture's today
        QCOMPARE(bool(w->dblk1), customer);
        QCOMPARE(bool(w->Edit3), salesman);
        QVERIFY(!w->dt1 && !w->dblk2 && !w->dblk_ch && !w->Edit4);
        QCOMPARE(w->CheckBox1->text(), QStringLiteral("作废送货单不汇总"));
        QVERIFY(w->CheckBox1->isChecked());
        QVERIFY(w->ToolButton11->isVisible() && w->ToolButton10->isVisible());
        QCOMPARE(w->DBGridEh1->frozenColumns(), frozen);
        QVERIFY(w->DBGridEh1->hasBands() == (annual == Annual::Product));
        QStringList titles;
        for (int c : w->DBGridEh1->visibleColumns())
            titles << title(w->DBGridEh1, c);
        // The count of spaces plus one is how many leading titles are compared. The customer
        // string has 3 spaces, so its first 4 titles are checked.
        QCOMPARE(titles.mid(0, firstTitles.count(QLatin1Char(' ')) + 1).join(QLatin1Char(' ')), firstTitles);
        // The twelve months plus the total make 13 sums. For products each sum has a quantity and
        // an amount, giving 26 columns after the 5 keys. Customers have 2 key columns and salesmen
        // 1.
        QCOMPARE(titles.size(), annual == Annual::Product    ? 5 + 26
                                : annual == Annual::Customer ? 2 + 13
                                                             : 1 + 13);
    }

    // The window shows amounts with two decimals and quantities as stored, and adds a total to
    // each row that has sums. The rows for 2023 reach its last second, and the rows for 2024 start
    // at its first moment.
    void windowRows_data() {
        QTest::addColumn<Annual>("annual");
        QTest::addColumn<AnnualFilters>("filters");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("rows");
        const auto P = Annual::Product, C = Annual::Customer, S = Annual::Salesman;
        QTest::newRow("products of 2023, up to its last second; empty months stay empty")
            << P << AnnualFilters{} << QString()
            << QStringList{"P1:螺丝:M6::个 = 1月份数量 2, 1月份金额 3.00, 12月份数量 1, 12月份金额 1.50, "
                           "合计数量 3, 合计金额 4.50",
                           "P2:螺母:M6::个 = 6月份数量 4, 6月份金额 2.00, 合计数量 4, 合计金额 2.00",
                           "P5:胶水:500ml::瓶 = 1月份数量 1, 1月份金额 33.00, 合计数量 1, 合计金额 33.00",
                           "P6:垫圈:::个 = "};
        QTest::newRow("products of 2024 from its first moment, a year typed with blanks")
            << P << AnnualFilters{} << QStringLiteral(" 2024 ")
            << QStringList{":::: = 3月份数量 2, 3月份金额 2.00, 合计数量 2, 合计金额 2.00",
                           "P1:螺丝:M6::个 = 1月份数量 5, 1月份金额 7.50, 3月份数量 4, 3月份金额 6.00, "
                           "合计数量 9, 合计金额 13.50",
                           "P1:螺丝:M8::个 = 3月份数量 1, 3月份金额 1.50, 合计数量 1, 合计金额 1.50",
                           "P2:螺母:M6::个 = 3月份数量 11, 3月份金额 5.50, 合计数量 11, 合计金额 5.50",
                           "P3:垫片:::包 = 3月份数量 10, 3月份金额 1.00, 合计数量 10, 合计金额 1.00",
                           "P5:胶水:500ml::瓶 = 3月份数量 3, 3月份金额 100.00, 合计数量 3, 合计金额 100.00"};
        QTest::newRow("products of 2025: deliveries and returns that add up to 0 show 0.00")
            << P << AnnualFilters{2025} << QString()
            << QStringList{"P1:螺丝:M6::个 = 2月份数量 0, 2月份金额 0.00, 合计数量 0, 合计金额 0.00"};
        QTest::newRow("customers of 2023: the amounts, a name under two codes in both rows")
            << C << AnnualFilters{} << QString()
            << QStringList{": = 6月份 150.00, 合计 150.00",
                           "KH01:华联超市 = 1月份 36.00, 6月份 2.00, 合计 38.00",
                           "KH02:华联超市二店 = 12月份 1.50, 合计 1.50",
                           "KH03:O'Neil商行 = ", "KH04:华联超市 = 1月份 36.00, 6月份 2.00, 合计 38.00"};
        QTest::newRow("salesmen of 2023 for one customer")
            << S << AnnualFilters{2023, "华联超市二"} << QString()
            << QStringList{" = 12月份 1.50, 合计 1.50", "王五 = ", "赵六 = "};
        QTest::newRow("salesmen of 2025: the returns of a salesman less note")
            << S << AnnualFilters{2025} << QString()
            << QStringList{" = 2月份 -0.45, 合计 -0.45", "王五 = 2月份 0.45, 合计 0.45"};
        QTest::newRow("products of 2027: whole amounts with their decimals, quantities as stored")
            << P << AnnualFilters{2027} << QString()
            << QStringList{
                   "P1:螺丝:M6::个 = 1月份数量 200, 1月份金额 300.00, 合计数量 200, 合计金额 300.00",
                   "P5:胶水:500ml::瓶 = 3月份数量 10, 3月份金额 1234.50, 合计数量 10, 合计金额 1234.50"};
        QTest::newRow("salesmen of 2027") << S << AnnualFilters{2027} << QString()
                                          << QStringList{"王五 = 1月份 300.00, 3月份 1234.50, 合计 1534.50"};
        QTest::newRow("a year without lines") << P << AnnualFilters{2022} << QString() << QStringList{};
        QTest::newRow("a year that is no number")
            << C << AnnualFilters{} << QStringLiteral("二〇二三") << QStringList{};
    }
    void windowRows() {
        QFETCH(Annual, annual);
        QFETCH(AnnualFilters, filters);
        QFETCH(QString, year);
        QFETCH(QStringList, rows);
        run(annual, filters, year);
        QCOMPARE(shownRows(*w), rows);
        // When no rows are found, the only dialog is kNoRows. When rows are found, there is no
        // dialog at all.
        QCOMPARE(dialogs::testing::texts(), rows.isEmpty() ? QStringList{kNoRows} : QStringList{});
    }

    // The footers add the filled cells of each column and count the rows.
    void windowFooters_data() {
        QTest::addColumn<Annual>("annual");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("footers");
        QTest::newRow("products") << Annual::Product << 2023
                                  << QStringList{"货品编号 4",     "1月份数量 3",  "1月份金额 36.00",
                                                 "6月份金额 2.00", "12月份数量 1", "合计数量 8",
                                                 "合计金额 39.50"};
        QTest::newRow("products adding up to 0")
            << Annual::Product << 2025 << QStringList{"2月份数量 0", "2月份金额 0.00", "合计金额 0.00"};
        QTest::newRow("products: money sums with thousands separators, quantities as stored")
            << Annual::Product << 2027
            << QStringList{"1月份数量 200", "1月份金额 300.00", "3月份金额 1,234.50", "合计数量 210",
                           "合计金额 1,534.50"};
        QTest::newRow("customers") << Annual::Customer << 2023
                                   << QStringList{"客户编码 5", "1月份 72.00", "6月份 154.00", "合计 227.50"};
        QTest::newRow("salesmen") << Annual::Salesman << 2023
                                  << QStringList{"1月份 36.00", "6月份 2.00", "12月份 1.50", "合计 39.50"};
        QTest::newRow("salesmen over a thousand")
            << Annual::Salesman << 2027 << QStringList{"1月份 300.00", "3月份 1,234.50", "合计 1,534.50"};
    }
    // Each title is the text of its expected footer before the first space. For example, "1月份数量 3"
    // looks up the column "1月份数量". The footer under the first key column counts the rows, as in
    // "货品编号 4".
    void windowFooters() {
        QFETCH(Annual, annual);
        QFETCH(int, year);
        QFETCH(QStringList, footers);
        QStringList titles;
        for (const QString& f : footers)
            titles << f.section(QLatin1Char(' '), 0, 0);
        run(annual, AnnualFilters{year});
        QCOMPARE(::footers(*w, titles), footers);
    }

    // Quantities and amounts that add up to 0 but for binary remainders are
    // exported as 0, under the month bands.
    void exportOfSumsThatAddUpToZero() {
        // Uses 2025, whose P1 deliveries and returns cancel out in February.
        run(Annual::Product, AnnualFilters{2025});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("year.xlsx"));
        dialogs::testing::queueFileName(file);
        w->ToolButton4->click();
        // The expected rows leave out empty cells. The blank colour and the empty months are
        // missing, so the data row has four key texts and then February's quantity and amount and
        // the two totals.
        const QList<QStringList> rows = xlsxRows(file);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].mid(0, 7),
                 (QStringList{"货品编号", "货品名称", "规格", "颜色", "单位", "1月份", "2月份"}));
        QCOMPARE(rows[0].last(), QStringLiteral("合计"));
        QCOMPARE(rows[1].mid(0, 2), (QStringList{"数量", "金额"}));
        QCOMPARE(rows[2], (QStringList{"P1", "螺丝", "M6", "个", "#0", "#0", "#0", "#0"}));
        // The amounts carry their two decimals, the quantities no format.
        const QList<XlsxCell> cells = xlsxFormattedRows(file).value(2);
        // The cells after the four keys alternate between a quantity without a format and an
        // amount formatted "0.00".
        QCOMPARE(cells.mid(4), (QList<XlsxCell>{{"#0", {}}, {"#0", "0.00"}, {"#0", {}}, {"#0", "0.00"}}));
    }

    // A second run replaces every row of the first.
    void runningAgainReplacesTheRows() {
        // 2023 gives 5 customer rows, 2025 replaces them with two, and 2022 leaves the set empty
        // and shows only kNoRows.
        run(Annual::Customer, AnnualFilters{2023});
        QCOMPARE(w->Qdetail->recordCount(), 5);
        w->cb1->setEditText(QStringLiteral("2025"));
        w->ToolButton6->click();
        QCOMPARE(shownRows(*w), (QStringList{"KH01:华联超市 = 2月份 0.45, 合计 0.45",
                                             "KH02:华联超市二店 = 2月份 -0.45, 合计 -0.45"}));
        w->cb1->setEditText(QStringLiteral("2022"));
        w->ToolButton6->click();
        QVERIFY(w->Qdetail->isEmpty());
        QCOMPARE(dialogs::testing::texts(), QStringList{kNoRows});
    }

    // Edited, added and deleted rows reach the export and the print, never the
    // database.
    void editsReachExportAndPrintOnly() {
        run(Annual::Salesman, AnnualFilters{2023});
        grid::DBGrid* g = w->DBGridEh1;
        db::DataSetModel* m = g->model();
        // The March sum cell of the second row is edited. Its row total becomes 36.00 + 12.50 =
        // 48.50.
        const int march = g->columnOf(QStringLiteral("m3"));
        QVERIFY(m->flags(m->index(1, march)) & Qt::ItemIsEditable);
        QVERIFY(m->setData(m->index(1, march), QStringLiteral("12.5"), Qt::EditRole)); // 王五
        w->Qdetail->first();
        w->Qdetail->deleteRecord(); // the salesman less row
        w->Qdetail->append();
        w->Qdetail->fieldByName(QStringLiteral("Fname"))->setValue(QStringLiteral("孙七"));
        w->Qdetail->fieldByName(QStringLiteral("m12"))->setValue(2);
        // left in editing: the export keeps it first
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("year.xlsx"));
        dialogs::testing::queueFileName(file);
        w->ToolButton4->click();
        QCOMPARE(shownRows(*w),
                 (QStringList{"王五 = 1月份 36.00, 3月份 12.50, 合计 48.50", "赵六 = 6月份 2.00, 合计 2.00",
                              "孙七 = 12月份 2.00, 合计 2.00"}));
        const QList<QStringList> rows = xlsxRows(file);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].mid(0, 3), (QStringList{"业务员", "1月份", "2月份"}));
        QCOMPARE(rows[0].last(), QStringLiteral("合计"));
        // Months left empty are missing from the exported row, so the row is the name, January,
        // March and the total.
        QCOMPARE(rows[1], (QStringList{"王五", "#36", "#12.5", "#48.5"}));
        QCOMPARE(rows[3], (QStringList{"孙七", "#2", "#2"}));

        QStringList printed;
        // AppDir points at the test resources so that the shipped print template is used. The
        // preview handler captures the page texts instead of showing a window. Both are reset
        // right after, so later tests see neither.
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/"); // the shipped templates
        report::testing::setPreviewHandler([&](report::PreviewWindow&) { printed = w->grpt->pageTexts(0); });
        w->ToolButton11->click();
        report::testing::setPreviewHandler(nullptr);
        AppDir.clear();
        // The rows with their empty months empty, then the template's sums.
        const QString page = printed.join(QLatin1Char('|'));
        QVERIFY2(page.contains(
                     QStringLiteral("|王五|36.00||12.50||||||||||赵六||||||2.00|||||||孙七||||||||||||2.00|"
                                    "合计|36.00|0.00|12.50|0.00|0.00|2.00|0.00|0.00|0.00|0.00|0.00|2.00|")),
                 qPrintable(page));
    }

    // The grid's own menu: its filter row narrows the rows and their sums, and its
    // layout is kept beside the program under the window's name.
    void gridMenu() {
        run(Annual::Salesman, AnnualFilters{2023});
        grid::DBGrid* g = w->DBGridEh1;
        auto action = [g](const char* name) {
            return g->popupMenu()->findChild<QAction*>(QString::fromLatin1(name));
        };
        // The filter row takes text as if it were typed. Typing "王" leaves one row, and the footer
        // follows, summing only that row.
        action("acFilterRow")->trigger();
        g->filterEdit(g->columnOf(QStringLiteral("Fname")))->insert(QStringLiteral("王")); // as typed
        QCOMPARE(g->shownRows().size(), size_t(1));
        QCOMPARE(footers(*w, {"合计"}), QStringList{"合计 36.00"});
        action("acClearFilter")->trigger();
        QCOMPARE(g->shownRows().size(), size_t(w->Qdetail->recordCount()));

        action("acSaveLayout")->trigger();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("表格格式保存成功!"));
        // The layout is saved to DBConfig.ini in the working directory, under the group "<window
        // name>.<grid name>", and it must be the only group there.
        QSettings ini(QStringLiteral("DBConfig.ini"), QSettings::IniFormat);
        QCOMPARE(ini.childGroups(), QStringList{"frmhzbb_ndtjywymc.DBGridEh1"});
        QCOMPARE(ini.value(QStringLiteral("frmhzbb_ndtjywymc.DBGridEh1/m1.Visible")).toBool(), true);
    }
};

// QTEST_MAIN supplies main with a QApplication. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(tst_AnnualSummaries)
#include "tst_AnnualSummaries.moc"
