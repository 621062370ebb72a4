// The annual twelve-month summaries: a row per product, customer or salesman of
// the year, and the months of the lines that the filters let through.
#include "reports/ReportTest.h"

#include "reports/AnnualSummary.h"

#include <QTest>

namespace {

enum class Annual { Product, Customer, Salesman };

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

struct AnnualFilters {
    int year = 2023;
    QString customer, salesman;
    bool hideVoided = true;
};

// A row as "keys = month:quantity/amount ...", listing only the months that hold a sum.
QString text(const AnnualRow& r) {
    QStringList months;
    for (int m = 0; m < 12; ++m) {
        if (r.qty[m].isNull() && r.amount[m].isNull()) continue;
        months << QStringLiteral("%1:%2/%3").arg(m + 1).arg(r.qty[m].toString(), r.amount[m].toString());
    }
    return r.keys.join(QLatin1Char(':')) + QStringLiteral(" = ") + months.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(Annual)
Q_DECLARE_METATYPE(AnnualFilters)

class TestAnnualSummaries : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = reportsFixture();
        loadFixture(fx->db(), QStringLiteral("reports_summaries"));
    }
    void cleanup() { fx.reset(); }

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
        QTest::newRow("a year without lines") << P << AnnualFilters{2022} << QStringList{};
    }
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
    }
};

QTEST_MAIN(TestAnnualSummaries)
#include "tst_AnnualSummaries.moc"
