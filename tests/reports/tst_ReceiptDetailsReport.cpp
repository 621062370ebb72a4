// The receipt details: receipts by customer, date range and settlement method.
#include "reports/ReportTest.h"

#include "documents/ReadOnlyNoteView.h"
#include "reports/ReceiptDetailsReport.h"

#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

// The defaults give the window's opening state, which the first data row uses: no text in either
// box and 2024-03-15 as both dates.
struct ReceiptFilters {
    QString customer, settlement;
    QDate from{2024, 3, 15}, to{2024, 3, 15};
};

} // namespace

// Lets the struct serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ReceiptFilters)

class tst_ReceiptDetailsReport : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    QPointer<Tskmxform> w;

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = reportsFixture(QStringLiteral("reports_money"));
        w = new Tskmxform;
        // Also stores the window in the global skmxform, so the global and w name the same
        // instance.
        skmxform = w;
        w->show();
    }
    void cleanup() {
        delete w;
        fx.reset();
    }

    // Receipt numbers in the window's order: by customer name, then date. Receipts
    // without a customer name or a settlement method never match.
    void receipts_data() {
        QTest::addColumn<ReceiptFilters>("filters");
        QTest::addColumn<QStringList>("rows");
        const QDate march1(2024, 3, 1), march31(2024, 3, 31);
        QTest::newRow("as it opens: today's") << ReceiptFilters{} << QStringList{"SK103", "SK109"};
        QTest::newRow("March, both days included")
            << ReceiptFilters{{}, {}, march1, march31}
            << QStringList{"SK103", "SK104", "SK102", "SK109", "SK106"};
        QTest::newRow("settlement at the beginning")
            << ReceiptFilters{{}, "汇票", march1, march31} << QStringList{"SK102", "SK109", "SK106"};
        // Blanks around the customer text do not stop the match, and the wider period picks up
        // receipts outside March.
        QTest::newRow("customer at the beginning") << ReceiptFilters{" 华联 ", {}, {2024, 2, 1}, {2024, 4, 1}}
                                                   << QStringList{"SK101", "SK102", "SK105"};
        QTest::newRow("customer and settlement")
            << ReceiptFilters{"东方商行", "电汇", march1, march31} << QStringList{"SK104"};
        // Against the March row only SK104 drops out, so a to-date of 30 March misses a receipt
        // that 31 March includes: the to-date counts as a whole day.
        QTest::newRow("to-day before the receipt") << ReceiptFilters{{}, {}, march1, {2024, 3, 30}}
                                                   << QStringList{"SK103", "SK102", "SK109", "SK106"};
    }
    void receipts() {
        QFETCH(ReceiptFilters, filters);
        QFETCH(QStringList, rows);
        // The texts are typed as edit text rather than chosen from the lists, so any prefix can be
        // tried.
        w->dblk1->setEditText(filters.customer);
        w->cb_jsfs->setEditText(filters.settlement);
        w->dt1->setDate(filters.from);
        w->dt2->setDate(filters.to);
        w->ToolButton6->click();
        QCOMPARE(resultRows(w->qrkmx, {QStringLiteral("fNO")}), rows);
        // A run that finds rows shows no message.
        QVERIFY(dialogs::testing::texts().isEmpty());
    }

    void footerAndColumns() {
        QCOMPARE(w->cb_jsfs->currentText(), QString());
        w->dt1->setDate({2024, 3, 1});
        w->dt2->setDate({2024, 3, 31});
        w->ToolButton6->click();
        // The footer sums the receipts of all five March rows.
        QCOMPARE(w->dxDBGrid1->footerText(QStringLiteral("fSum")), QStringLiteral("287.00"));
        QCOMPARE(w->dxDBGrid1->visibleColumns().size(), 8);
        // The settlement list holds seven entries, yet starts with no text shown.
        QCOMPARE(w->cb_jsfs->count(), 7);
        // isVisibleTo judges against the window, so the two buttons are hidden within it and not
        // merely unshown.
        QVERIFY(!w->ToolButton11->isVisibleTo(w) && !w->ToolButton10->isVisibleTo(w));
    }

    // A receipt is no note: a double-click opens nothing.
    void doubleClickOpensNothing() {
        w->ToolButton6->click();
        // The point (4, 4) lies in the first row, at the top left of the viewport.
        QTest::mouseDClick(w->dxDBGrid1->view()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
        QVERIFY(!frmQueryCustomerOut);
    }

    // Unlike the receivables window, a period that starts after it ends finds nothing here and
    // shows the same message as an empty result.
    void fromAfterTo() {
        w->dt1->setDate({2024, 3, 16});
        w->dt2->setDate({2024, 3, 14});
        w->ToolButton6->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{"对不起,无相应数据!"});
        QCOMPARE(w->qrkmx->recordCount(), 0);
    }
};

QTEST_MAIN(tst_ReceiptDetailsReport)
#include "tst_ReceiptDetailsReport.moc"
