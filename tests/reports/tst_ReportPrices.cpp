// The unit prices and amounts that a report window hides from an operator without
// the price right reach none of its ways out: footers, the Excel file, the printout
// and the designer's data.
#include "reports/ReportTest.h"

#include "reports/DeliveryDetailsReport.h"
#include "reports/LineStatementReport.h"
#include "reports/PeriodSummaryByProduct.h"

#include "common/Pdf.h"
#include "common/Xlsx.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"

#include <QAction>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Selects which of the three report windows a data row opens. Q_DECLARE_METATYPE below lets it
// serve as a data column.
enum class Window { Details, Statement, ProductSummary };

// The fixture's prices, amounts and their sum as the printout shows them, and as
// the Excel file holds them.
const QStringList kPrinted{"37.2500", "12.5000", "149.00", "25.00", "174.00"};
// The same prices and amounts in the form xlsxRows gives numeric cells, with the "#" mark seen on
// the quantity "#4".
const QStringList kExported{"#37.25", "#12.5", "#149", "#25"};

// Builds and shows a new window of the chosen kind. The caller owns it; the test keeps it in a
// QPointer that cleanup deletes.
ReportWindow* open(Window w) {
    ReportWindow* window = nullptr;
    switch (w) {
    case Window::Details:
        window = new Tfhmxform;
        break;
    case Window::Statement:
        window = new Tfrmdzd;
        break;
    case Window::ProductSummary:
        window = new Tfrmhzbb_cpmc;
        break;
    }
    window->show();
    return window;
}

// Returns the entries of texts that equal some cell of among, in the order of texts. That order
// lets the result compare directly with kExported or with an empty list.
QStringList found(const QStringList& texts, const QStringList& among) {
    QStringList out;
    for (const QString& t : texts)
        if (among.contains(t)) out << t;
    return out;
}

// Same as found, but an entry counts when it occurs anywhere inside text, as with words in
// extracted PDF text.
QStringList foundIn(const QStringList& texts, const QString& text) {
    QStringList out;
    for (const QString& t : texts)
        if (text.contains(t)) out << t;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Window)

class tst_ReportPrices : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // Deleting it in cleanup is harmless when no window was opened, because delete on a null
    // pointer does nothing.
    QPointer<ReportWindow> window;
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        // Each test gets a fresh fixture holding the price fixture's data, and a fixed clock so
        // date defaults do not drift.
        fx = std::make_unique<ProgramFixture>();
        loadFixture(*DM->ADOCon, QStringLiteral("reports_prices"));
        sysclock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        CurrentOperatorName = QStringLiteral("系统管理员");
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/");
        dialogs::testing::clear();
    }
    void cleanup() {
        delete window;
        fx.reset();
    }

    void pricesGoOutOnlyWithTheRight_data() {
        QTest::addColumn<Window>("which");
        QTest::addColumn<bool>("prints");
        QTest::addColumn<QString>("flag");
        const std::pair<const char*, Window> windows[] = {{"delivery details", Window::Details},
                                                          {"statement", Window::Statement},
                                                          {"product summary", Window::ProductSummary}};
        for (const auto& [name, which] : windows) {
            // The delivery details window has no print button. Its rows expect that button hidden
            // and stop after the Excel check.
            const bool prints = which != Window::Details;
            QTest::addRow("%s, with the price right", name) << which << prints << "A";
            // The flag " " is blank only after trimming, so this row checks that whitespace does
            // not count as the price right.
            QTest::addRow("%s, without", name) << which << prints << " ";
        }
    }
    void pricesGoOutOnlyWithTheRight() {
        QFETCH(Window, which);
        QFETCH(bool, prints);
        QFETCH(QString, flag);
        PriceRightFlag = flag;
        const bool right = !flag.trimmed().isEmpty();
        const QStringList expectPrinted = right ? kPrinted : QStringList();
        const QStringList expectExported = right ? kExported : QStringList();
        window = open(which);
        Filters f;
        f.customer = QStringLiteral("宏达五金");
        f.applyTo(*window);
        window->ToolButton6->click();
        // The fixture customer has two lines, quantity 4 and quantity 2.
        QCOMPARE(window->qrkmx->recordCount(), 2);
        QCOMPARE(dialogs::testing::texts(), QStringList());

        grid::DBGrid* g = window->dxDBGrid1;
        QCOMPARE(g->footerText(QStringLiteral("fqty")), QStringLiteral("6.00"));
        // The quantity footer is 6.00 (4 + 2) either way. The money footer shows 174.00 only with
        // the right and is empty without it.
        QCOMPARE(g->footerText(QStringLiteral("fMoney")), right ? QStringLiteral("174.00") : QString());

        const QString xlsx = dir.filePath(QStringLiteral("report.xlsx"));
        dialogs::testing::queueFileName(xlsx);
        window->ToolButton4->click();
        QStringList cells;
        for (const QStringList& row : xlsxRows(xlsx))
            cells << row;
        // The quantity cell must be exported in every case, so an empty workbook cannot pass the
        // price check.
        QVERIFY2(cells.contains(QStringLiteral("#4")), qPrintable(cells.join(' '))); // the quantities stay
        QCOMPARE(found(kExported, cells), expectExported);

        QCOMPARE(window->ToolButton11->isVisible(), prints);
        if (!prints) return;

        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        // The preview hook answers the save dialog with the PDF path and triggers the preview's
        // PDF export. The hook is removed right after the click so later tests do not inherit it.
        report::testing::setPreviewHandler([pdf](report::PreviewWindow& preview) {
            dialogs::testing::queueFileName(pdf);
            preview.findChild<QAction*>(QStringLiteral("acExportPdf"))->trigger();
        });
        window->ToolButton11->click();
        report::testing::setPreviewHandler(nullptr);
        const QString text = pdfText(pdf);
        // The product name and the quantity total must be printed, so the absence of prices is not
        // merely an empty printout.
        QVERIFY2(text.contains(QStringLiteral("螺栓")) && text.contains(QStringLiteral("6.00")),
                 qPrintable(text));
        QCOMPARE(foundIn(kPrinted, text), expectPrinted);

        // The designer's rows: the price fields are there, for the template, and
        // hold a value only with the right.
        QStringList designed;
        // While the designer is up, each row of the designer's rmdb_detail data set is read as
        // three "field=value" strings: quantity, unit price, money.
        report::testing::setDesignHandler([&](report::DesignerWindow&) {
            db::DataSet* rows = window->grpt->dataSet(QStringLiteral("rmdb_detail"));
            for (int r = 0; rows && r < rows->recordCount(); ++r)
                for (const QString& field :
                     {QStringLiteral("fqty"), QStringLiteral("funitprice"), QStringLiteral("fMoney")})
                    designed << field + "=" + rows->valueAt(r, field).toString();
        });
        window->ToolButton10->click();
        report::testing::setDesignHandler(nullptr);
        // With the right, the price fields hold 37.25/149 and 12.5/25. Without it the fields still
        // exist but convert to empty strings.
        const QStringList all =
            right ? QStringList{"fqty=4", "funitprice=37.25", "fMoney=149",
                                "fqty=2", "funitprice=12.5",  "fMoney=25"}
                  : QStringList{"fqty=4", "funitprice=", "fMoney=", "fqty=2", "funitprice=", "fMoney="};
        QStringList expected = all;
        // The product summary puts the quantity-2 line first. Taking mid(3) then mid(0,3) swaps
        // the two triplets of three strings.
        if (which == Window::ProductSummary) // ordered by name: 垫圈 before 螺栓
            expected = all.mid(3) + all.mid(0, 3);
        QCOMPARE(designed, expected);
    }
};

QTEST_MAIN(tst_ReportPrices)
#include "tst_ReportPrices.moc"
