// The summaries of a period: per product (lines) and per customer, salesman and
// vehicle (notes).
#include "reports/ReportTest.h"

#include "common/SqlTextCase.h"
#include "report/DesignerWindow.h"
#include "report/Report.h"
#include "reports/PeriodSummaryByCustomer.h"
#include "reports/PeriodSummaryByProduct.h"
#include "reports/PeriodSummaryBySalesman.h"
#include "reports/PeriodSummaryByVehicle.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Exercises the four period summary windows behind PeriodSummary: one sums note lines per product,
// and three sum whole notes per customer, salesman or vehicle. create() builds the window for a
// Summary value, fieldsOf() names the columns compared for it, and shownRows() reads them as the
// grid displays them, so one data table covers all four. Each test opens a window through open(),
// applies Filters (often from march()), clicks ToolButton6 to query into qrkmx, and compares rows,
// footers, SQL text or a printed page. init lays reports_summaries over the reports fixture, and
// cleanup drops window and fixture.
const QString kNoRows = QStringLiteral("对不起,无相应数据!");

// Selects which summary window a data row is about; it is carried through QTest columns thanks to
// Q_DECLARE_METATYPE below.
enum class Summary { Product, Customer, Salesman, Vehicle };

PeriodSummary* create(Summary s) {
    switch (s) {
    case Summary::Product:
        return new Tfrmhzbb_cpmc;
    case Summary::Customer:
        return new Tfrmhzbb_khmc;
    case Summary::Salesman:
        return new Tfrmhzbb_ywymc;
    case Summary::Vehicle:
        return new Tfrmhzbb_shchmc;
    }
    // Reached only for a value outside the four enumerators.
    return nullptr;
}

// The note summaries end in the amount and the note count sl, e.g. KH01's two notes giving
// "6.50:2". The product summary compares quantity, unit price and amount.
QStringList fieldsOf(Summary s) {
    switch (s) {
    case Summary::Product:
        return {"fcode", "FNAME", "fspec", "FUNITS", "fqty", "funitprice", "fMoney"};
    case Summary::Customer:
        return {"fkhbh", "fkhmc", "famountmoney", "sl"};
    case Summary::Salesman:
        return {"fseller", "famountmoney", "sl"};
    case Summary::Vehicle:
        return {"fshch", "famountmoney", "sl"};
    }
    return {};
}

// The rows as the grid shows them.
QStringList shownRows(const ReportWindow& w, const QStringList& fields) {
    // Cells are trimmed and joined with ':', so an empty key or amount shows as an empty field.
    // For example, ":2.50:2" is the row of the notes without a key.
    QStringList rows;
    const db::DataSetModel* m = w.dxDBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields)
            cells << m->displayText(r, m->columnOf(f)).trimmed();
        rows << cells.join(QLatin1Char(':'));
    }
    return rows;
}

// The first two days of March 2024, with the filters as the window opens.
Filters march(const std::function<void(Filters&)>& change = {}) {
    // The change runs after the dates are set, so it may override them, as the "no notes in the
    // period" row does.
    Filters f;
    f.from = {2024, 3, 1};
    f.to = {2024, 3, 2};
    if (change) change(f);
    return f;
}

} // namespace

// Needed for Summary to be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(Summary)

class tst_PeriodSummaries : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer, so cleanup's delete does nothing once the window has already gone.
    QPointer<PeriodSummary> w;

    PeriodSummary& open(Summary s) {
        w = create(s);
        w->show();
        return *w;
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }

    // A missing template is designed and saved under its own name, then prints.
    void missingTemplateIsSavedUnderItsOwnName() {
        // AppDir points into the fixture's directory for this test only, so the template is
        // missing at first. The handler replaces the interactive designer and saves when
        // ToolButton10 starts a design. AppDir and the handler are restored before any check,
        // because a failing QVERIFY returns at once and would leave them changed for later tests.
        const QString oldAppDir = AppDir;
        AppDir = fx->dir.path() + QLatin1Char('/');
        const QString file = AppDir + QStringLiteral("report/hzbb_kh.rmf");
        QVERIFY(!QFile::exists(file));
        PeriodSummary& s = open(Summary::Customer);
        s.ToolButton6->click();
        bool saved = false;
        report::testing::setDesignHandler([&](report::DesignerWindow& d) { saved = d.save(); });
        s.ToolButton10->click();
        report::testing::setDesignHandler(nullptr);
        AppDir = oldAppDir;
        QVERIFY(saved);
        QVERIFY(QFile::exists(file));
        QCOMPARE(s.grpt->fileName(), file);
    }
    // QtTest runs this before every test, including the one declared above it.
    void init() {
        fx = reportsFixture();
        loadFixture(fx->db(), QStringLiteral("reports_summaries"));
    }
    void cleanup() {
        delete w;
        fx.reset();
    }

    // Notes whose key is stored as an empty text and notes without one form one row.
    void emptyAndMissingKeyFormOneRow_data() {
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("rows");
        // Note fID 2 gets an empty text while another note has no value at all. Both land in the
        // first row, two notes summing 2.50, which sorts before the named keys.
        QTest::newRow("vehicles") << Summary::Vehicle << "fShch"
                                  << QStringList{":2.50:2", "沪A001:5.00:1", "沪B002:1.50:1"};
        QTest::newRow("salesmen") << Summary::Salesman << "fseller"
                                  << QStringList{":2.50:2", "王五:5.00:1", "赵六:1.50:1"};
    }
    void emptyAndMissingKeyFormOneRow() {
        QFETCH(Summary, summary);
        QFETCH(QString, column);
        QFETCH(QStringList, rows);
        fx->db().execute(QStringLiteral("update tsellout set %1 = '' where fID = 2").arg(column));
        PeriodSummary& s = open(summary);
        s.ToolButton6->click();
        QCOMPARE(shownRows(s, fieldsOf(summary)), rows);
    }

    // Expected unit prices are the amount divided by the quantity to four places, e.g. 100.00 /
    // 3.00 = 33.3333.
    void sums_data() {
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<bool>("hideZero");
        QTest::addColumn<QStringList>("rows");
        const auto P = Summary::Product;
        // Ordered by the names' pinyin: 垫片 (dian), 胶水 (jiao), 螺母 (luo mu), 螺丝 (luo si).
        QTest::newRow("products as the window opens: today's named lines of notes with a customer")
            << P << Filters{} << true
            << QStringList{"P3:垫片::包:10.00:0.1000:1.00", "P2:螺母:M6:个:7.00:0.5000:3.50",
                           "P1:螺丝:M6:个:2.00:1.5000:3.00", "P1:螺丝:M8:个:1.00:1.5000:1.50"};
        // The M6 screw quantities of the period sum to a tiny nonzero value, as
        // theScrewsReallyAddUpToAlmostZero checks, and the hide-zero filter must still drop that
        // row.
        QTest::newRow("products whose quantities cancel out are left out")
            << P << march() << true
            << QStringList{"P5:胶水:500ml:瓶:3.00:33.3333:100.00", "P2:螺母:M6:个:4.00:0.5000:2.00"};
        // With the hide-zero box cleared, the screw row shows quantity 0.00 and an empty unit
        // price instead of an amount divided by a near-zero quantity.
        QTest::newRow("products without quantity shown on request, without unit price")
            << P << march() << false
            << QStringList{"P5:胶水:500ml:瓶:3.00:33.3333:100.00", "P2:螺母:M6:个:4.00:0.5000:2.00",
                           "P1:螺丝:M6:个:0.00::0.00"};
        QTest::newRow("products of voided notes too")
            << P << march([](Filters& f) { f.hideVoided = false; }) << true
            << QStringList{"P5:胶水:500ml:瓶:3.00:33.3333:100.00", "P2:螺母:M6:个:18.00:0.5000:9.00"};
        // A negative total from a return alone stays, so only a zero quantity is hidden, never a
        // negative one.
        QTest::newRow("products of a customer, a return alone is not 0")
            << P << march([](Filters& f) { f.customer = "华联超市二"; }) << true
            << QStringList{"P2:螺母:M6:个:4.00:0.5000:2.00", "P1:螺丝:M6:个:-0.30:1.5000:-0.45"};
        QTest::newRow("products of the notes without salesman")
            << P << march([](Filters& f) { f.salesman = "0"; }) << false
            << QStringList{"P2:螺母:M6:个:4.00:0.5000:2.00", "P1:螺丝:M6:个:-0.30:1.5000:-0.45"};

        const auto C = Summary::Customer;
        QTest::newRow("customers as the window opens, the name with a trailing blank the same")
            << C << Filters{} << true
            << QStringList{"KH01:华联超市:6.50:2", "KH02:华联超市二店:1.00:1", "KH03:O'Neil商行:1.50:1"};
        // Rows are kept per code: KH01 and KH04 share a name yet stay apart, and KH04's note
        // without an amount still counts 1.
        QTest::newRow("customers: one name under two codes, a note without amount counted")
            << C << march() << true
            << QStringList{"KH01:华联超市:100.00:1", "KH02:华联超市二店:20.00:1", "KH04:华联超市::1"};
        QTest::newRow("customers with voided notes")
            << C << march([](Filters& f) { f.hideVoided = false; }) << true
            << QStringList{"KH01:华联超市:107.00:2", "KH02:华联超市二店:20.00:1", "KH04:华联超市::1"};
        QTest::newRow("customers of a salesman") << C << march([](Filters& f) { f.salesman = "王"; }) << true
                                                 << QStringList{"KH01:华联超市:100.00:1"};

        // The notes without a salesman form the first row, ahead of the named salesmen.
        QTest::newRow("salesmen, the notes without one in a row of their own")
            << Summary::Salesman << march() << true << QStringList{":20.00:1", "王五:100.00:1", "赵六::1"};
        QTest::newRow("salesmen of a customer")
            << Summary::Salesman << march([](Filters& f) { f.customer = "华联超市二"; }) << true
            << QStringList{":20.00:1"};
        QTest::newRow("vehicles, the notes without one in a row of their own")
            << Summary::Vehicle << march() << true << QStringList{"::1", "沪A001:100.00:1", "沪B002:20.00:1"};
        // An empty result also raises the no-data message that sums() checks for.
        QTest::newRow("no notes in the period") << Summary::Vehicle << march([](Filters& f) {
            f.from = f.to = {2024, 2, 1};
        }) << true << QStringList{};
    }
    void sums() {
        QFETCH(Summary, summary);
        QFETCH(Filters, filters);
        QFETCH(bool, hideZero);
        QFETCH(QStringList, rows);
        PeriodSummary& s = open(summary);
        filters.applyTo(s);
        // Only the product summary has CheckBox2 (see panelAsItOpens), so hideZero is ignored for
        // the other three.
        if (s.CheckBox2) s.CheckBox2->setChecked(hideZero);
        s.ToolButton6->click();
        QCOMPARE(shownRows(s, fieldsOf(summary)), rows);
        QCOMPARE(dialogs::testing::texts(), rows.isEmpty() ? QStringList{kNoRows} : QStringList{});
    }

    // A key written with its ASCII letters in another case or with a trailing blank is
    // one key: one row in the grid and in the print with the template's sums, shown in
    // the spelling that sorts first, without the blank.
    void letterCaseAndTrailingBlanksFormOneRow_data() {
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("printed");
        // The printed text is page 0's texts joined by '|', and it must contain the row followed
        // by the template's sums. For example, 20.00 / 4.00 gives the unit price 5.0000, and each
        // note summary counts three notes under one key.
        QTest::newRow("products") << Summary::Product << "P9:挂钩:M6X20:PCS:4.00:5.0000:20.00"
                                  << "|金额|1|P9|挂钩|M6X20|PCS|4.00|5.0000|20.00|合计|4.00||20.00|";
        QTest::newRow("customers") << Summary::Customer << "HJ05:ABC五金:20.00:3"
                                   << "|送货单笔数|1|HJ05|ABC五金|20.00|3|合计|20.00|3|";
        QTest::newRow("salesmen") << Summary::Salesman << "小LI:20.00:3"
                                  << "|送货单笔数|1|小LI|20.00|3|合计|20.00|3|";
        QTest::newRow("vehicles") << Summary::Vehicle << "沪A123:20.00:3"
                                  << "|送货单笔数|1|沪A123|20.00|3|合计|20.00|3|";
    }
    void letterCaseAndTrailingBlanksFormOneRow() {
        QFETCH(Summary, summary);
        QFETCH(QString, row);
        QFETCH(QString, printed);
        loadFixture(fx->db(), QStringLiteral("reports_letter_case"));
        PeriodSummary& s = open(summary);
        Filters april;
        april.from = {2024, 4, 1};
        april.to = {2024, 4, 2};
        april.applyTo(s);
        s.ToolButton6->click();
        QCOMPARE(shownRows(s, fieldsOf(summary)), QStringList{row});

        QStringList page;
        // The print uses the shipped templates, so AppDir points at the source resources. The
        // preview handler copies page 0's texts instead of showing a preview, and both are reset
        // after the click.
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/"); // the shipped templates
        report::testing::setPreviewHandler([&](report::PreviewWindow&) { page = s.grpt->pageTexts(0); });
        s.ToolButton11->click();
        report::testing::setPreviewHandler(nullptr);
        AppDir.clear();
        const QString text = page.join(QLatin1Char('|'));
        // The page text is the failure message, so a mismatch shows what was actually printed.
        QVERIFY2(text.contains(printed), qPrintable(text));
    }

    // What each summary runs compares, groups and distinguishes its texts without case.
    void statementsIgnoreLetterCase_data() {
        QTest::addColumn<Summary>("summary");
        QTest::newRow("products") << Summary::Product;
        QTest::newRow("customers") << Summary::Customer;
        QTest::newRow("salesmen") << Summary::Salesman;
        QTest::newRow("vehicles") << Summary::Vehicle;
    }
    void statementsIgnoreLetterCase() {
        QFETCH(Summary, summary);
        PeriodSummary& s = open(summary);
        // Customer and salesman filters are set so that their conditions appear in the statement
        // being checked.
        march([](Filters& f) {
            f.customer = "华联";
            f.salesman = "王";
        }).applyTo(s);
        s.ToolButton6->click();
        QVERIFY(s.qrkmx->isActive());
        // Every spot that sqlcase reports as case-sensitive in the executed SQL is listed in the
        // failure message; the list must be empty.
        const QStringList spots = sqlcase::caseSensitiveSpots(s.qrkmx->sql());
        QVERIFY2(spots.isEmpty(), qPrintable(spots.join(QLatin1Char('\n'))));
    }

    void theScrewsReallyAddUpToAlmostZero() {
        // Checks the fixture itself: the non-voided P1 quantities on dates starting with 2024-03-0
        // sum to a value that is not zero yet is below 1e-9. That is the residue the "cancel out"
        // rows of sums_data depend on.
        const double raw = fx->db()
                               .scalar(QStringLiteral("select sum(fqty) from view_cpfh_mx where fcode = 'P1'"
                                                      " and fDate like '2024-03-0%' and fCancelFlag = 0"))
                               .toDouble();
        QVERIFY(raw != 0.0 && qAbs(raw) < 1e-9);
    }

    void footers_data() {
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("footers");
        // Product footers add the shown rows, 3.00 + 4.00 = 7.00 and 100.00 + 2.00 = 102.00, with
        // no unit price total. Customer footers give 100.00 + 20.00 = 120.00 over 3 notes, the one
        // without an amount included.
        QTest::newRow("products") << Summary::Product << QStringList{"fqty", "funitprice", "fMoney"}
                                  << QStringList{"7.00", "", "102.00"};
        QTest::newRow("customers: every note of the period counts")
            << Summary::Customer << QStringList{"famountmoney", "sl"} << QStringList{"120.00", "3"};
    }
    void footers() {
        QFETCH(Summary, summary);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, footers);
        PeriodSummary& s = open(summary);
        march().applyTo(s);
        s.ToolButton6->click();
        QStringList shown;
        for (const QString& f : fields)
            shown << s.dxDBGrid1->footerText(f);
        QCOMPARE(shown, footers);
    }

    // Only the product summary hides its price columns from an operator without
    // the price right.
    void priceColumns_data() {
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("shown");
        QTest::newRow("product amount, with the right") << Summary::Product << "fMoney"
                                                        << "A" << true;
        // An empty PriceRightFlag denies the price right.
        QTest::newRow("product amount, without") << Summary::Product << "fMoney"
                                                 << "" << false;
        QTest::newRow("product unit price, without") << Summary::Product << "funitprice"
                                                     << "" << false;
        QTest::newRow("customer amount, without") << Summary::Customer << "famountmoney"
                                                  << "" << true;
        QTest::newRow("vehicle amount, without") << Summary::Vehicle << "famountmoney"
                                                 << "" << true;
    }
    void priceColumns() {
        QFETCH(Summary, summary);
        QFETCH(QString, field);
        QFETCH(QString, flag);
        QFETCH(bool, shown);
        PriceRightFlag = flag;
        // No query runs here; column visibility is already set as the window opens.
        PeriodSummary& s = open(summary);
        QCOMPARE(s.dxDBGrid1->isColumnVisible(s.dxDBGrid1->columnOf(field)), shown);
    }

    void panelAsItOpens_data() {
        QTest::addColumn<Summary>("summary");
        QTest::addColumn<QString>("caption");
        QTest::newRow("products") << Summary::Product << "送货汇总(按货品)";
        QTest::newRow("customers") << Summary::Customer << "送货汇总(按客户)";
        QTest::newRow("salesmen") << Summary::Salesman << "送货汇总(按业务员)";
        QTest::newRow("vehicles") << Summary::Vehicle << "送货汇总(按车号)";
    }
    // Checks each window as it opens: its title, which filter widgets exist, and the void checkbox
    // checked by default. It also checks that only the product summary has the hide-zero box,
    // checked too, and that both the print and design buttons are visible.
    void panelAsItOpens() {
        QFETCH(Summary, summary);
        QFETCH(QString, caption);
        PeriodSummary& s = open(summary);
        QCOMPARE(s.windowTitle(), caption);
        QVERIFY(s.dt1 && s.dblk1 && s.DBLK_SELLER && s.Edit3);
        // Filters a summary does not use are null pointers rather than hidden widgets, which is
        // why sums() tests CheckBox2 before using it.
        QVERIFY(!s.dblk2 && !s.dblk_ch && !s.Edit4 && !s.cb1 && !s.DBEdit1);
        QCOMPARE(s.CheckBox1->text(), QStringLiteral("作废送货单不汇总"));
        QVERIFY(s.CheckBox1->isChecked());
        QCOMPARE(bool(s.CheckBox2), summary == Summary::Product);
        if (s.CheckBox2) {
            QCOMPARE(s.CheckBox2->text(), QStringLiteral("不显求销量为0的货品"));
            QVERIFY(s.CheckBox2->isChecked());
        }
        QVERIFY(s.ToolButton11->isVisible() && s.ToolButton10->isVisible());
    }
};

QTEST_MAIN(tst_PeriodSummaries)
#include "tst_PeriodSummaries.moc"
