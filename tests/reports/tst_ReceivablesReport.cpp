// The receivables summary: each customer's balance rolled forward over a period.
#include "reports/ReportTest.h"

#include "reports/ReceivablesReport.h"

#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// The fields joined with colons into each row string, so every kMarch entry lists the name and
// then the four sums.
const QStringList kRowFields{QStringLiteral("fname"), QStringLiteral("fqcje"), QStringLiteral("fbqfs"),
                             QStringLiteral("fbqsk"), QStringLiteral("fqmje")};
// Name:opening:delivered:received:closing of March, by name.
// Customers in the pinyin order of their names: 北门 (bei) before 东方 (dong).
const QStringList kMarch{"北门商店:0:0:0:0",       "东方商行:50:30:120:-40", "华联超市:200:1035:150:1085",
                         "华联超市二店:0:50:8:42", "西城五金:90:40:17:113",  "西城五金:100:40:17:123"};

} // namespace

class tst_ReceivablesReport : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer lets cleanup delete the window even in a test that never opened it.
    QPointer<Tkhyeform> w;

    // Also stores the window in the global khyeform.
    void open() {
        w = new Tkhyeform;
        khyeform = w;
        w->show();
    }
    // The customer is typed as edit text, so a prefix or surrounding blanks can be tried;
    // ToolButton6 then runs the roll-forward.
    void run(const QString& customer, const QDate& from, const QDate& to) {
        w->dblk1->setEditText(customer);
        w->dt1->setDate(from);
        w->dt2->setDate(to);
        w->ToolButton6->click();
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    // The fixture is rebuilt before every test and data row, so rows one test inserts never reach
    // the next.
    void init() { fx = reportsFixture(QStringLiteral("reports_money")); }
    void cleanup() {
        delete w;
        fx.reset();
    }

    void balances_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("every customer over March") << "" << QDate(2024, 3, 1) << QDate(2024, 3, 31) << kMarch;
        // The blanks around the text are ignored, and the prefix keeps the last two rows of
        // kMarch.
        QTest::newRow("names beginning with the text")
            << " 西城 " << QDate(2024, 3, 1) << QDate(2024, 3, 31) << kMarch.mid(4);
        // The prefix also takes the second shop, and every movement column is zero, so each
        // opening equals its closing: the balance on 20 March.
        QTest::newRow("a period that starts after it ends: balances at its first day")
            << "华联超市" << QDate(2024, 3, 20) << QDate(2024, 3, 10)
            << QStringList{"华联超市:1080:0:0:1080", "华联超市二店:42:0:0:42"};
        QTest::newRow("every customer, a period that starts after it ends")
            << "" << QDate(2024, 3, 20) << QDate(2024, 3, 10)
            << QStringList{"北门商店:0:0:0:0",       "东方商行:-20:0:0:-20", "华联超市:1080:0:0:1080",
                           "华联超市二店:42:0:0:42", "西城五金:118:0:0:118", "西城五金:128:0:0:128"};
        QTest::newRow("no such customer")
            << "无此客户" << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringList{};
    }
    void balances() {
        QFETCH(QString, customer);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        open();
        // The customer lookup combo must exist under its object name.
        QVERIFY(w->findChild<grid::LookupCombo*>(QStringLiteral("dblk_kh")));
        run(customer, from, to);
        QCOMPARE(resultRows(w->qrkmx, kRowFields), rows);
        // Not even an empty result shows a message.
        QVERIFY(dialogs::testing::texts().isEmpty()); // not even for no rows
        // Every run writes its rows to bill_ysk_tmp, one table row per result row, so the table is
        // empty when the result is.
        QCOMPARE(fx->count(QStringLiteral("select count(*) from bill_ysk_tmp")), rows.size());
    }

    // Notes and receipts reach a customer whose name they spell in other letter case.
    void letterCaseFindsTheCustomer_data() {
        QTest::addColumn<QString>("customer");
        QTest::newRow("every customer") << "";
        QTest::newRow("named") << "abc";
    }
    void letterCaseFindsTheCustomer() {
        QFETCH(QString, customer);
        fx->db().execute(QStringLiteral(
            "insert into tCustomer (fID, fCode, fName, fRemain) values (20, 'KH20', 'ABC商行', 10)"));
        fx->db().execute(QStringLiteral("insert into tsellout (fID, fNO, fkhmc, fDate, fCancelFlag) values"
                                        " (20, 'XS120', 'abc商行', '2024-02-10 10:00:00', 0),"
                                        " (21, 'XS121', 'Abc商行 ', '2024-03-10 10:00:00', 0)"));
        fx->db().execute(QStringLiteral("insert into tselloutsub (id, fID, FNAME, fQty, fUnitPrice, fMoney)"
                                        " values (20, 20, '螺丝', 1, 7, 7), (21, 21, '螺丝', 2, 10, 20)"));
        fx->db().execute(
            QStringLiteral("insert into tPayCustomer (fID, fNO, fPayType, fDate, fCustomerID, fSum)"
                           " values (20, 'SK120', '0', '2024-03-12 09:00:00', 20, 5)"));
        open();
        run(customer, {2024, 3, 1}, {2024, 3, 31});
        // Worked numbers: the opening is the stored 10 plus the February note of 7, giving 17; the
        // March note adds 20; receipt SK120 takes 5 through fCustomerID 20; the closing is 17 + 20
        // − 5 = 32.
        QCOMPARE(resultRows(w->qrkmx, kRowFields).filter(QStringLiteral("ABC")),
                 QStringList{"ABC商行:17:20:5:32"});
    }

    // A customer stored with a leading blank, as older versions wrote a name typed so,
    // is the customer of the notes and receipts under his name whatever blanks surround
    // it, as in the balance of a saved note: one row with all of them.
    void blanksAroundTheName_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("every customer, stored with a leading blank") << ""
                                                                     << " 前空客户";
        QTest::newRow("named, stored with a leading blank") << "前空客户"
                                                            << " 前空客户";
        QTest::newRow("named by its beginning, stored with blanks around") << "前空"
                                                                           << "  前空客户 ";
        QTest::newRow("every customer, stored without blanks") << ""
                                                               << "前空客户";
        QTest::newRow("named, stored without blanks") << "前空客户"
                                                      << "前空客户";
    }
    void blanksAroundTheName() {
        QFETCH(QString, customer);
        QFETCH(QString, stored);
        // The stored name is bound as a parameter, so its blanks reach the table unchanged.
        fx->db().execute(QStringLiteral("insert into tCustomer (fID, fCode, fName, fRemain)"
                                        " values (30, 'KH30', :n, 5)"),
                         {{QStringLiteral("n"), stored}});
        fx->db().execute(QStringLiteral("insert into tsellout (fID, fNO, fkhmc, fDate, fCancelFlag) values"
                                        " (30, 'XS130', ' 前空客户', '2024-02-10 10:00:00', 0),"
                                        " (31, 'XS131', '前空客户', '2024-03-05 10:00:00', 0),"
                                        " (32, 'XS132', ' 前空客户 ', '2024-03-06 10:00:00', 0)"));
        fx->db().execute(QStringLiteral("insert into tselloutsub (id, fID, FNAME, fQty, fUnitPrice, fMoney)"
                                        " values (30, 30, '螺丝', 1, 7, 7), (31, 31, '螺丝', 2, 10, 20),"
                                        " (32, 32, '螺母', 1, 100, 100)"));
        fx->db().execute(
            QStringLiteral("insert into tPayCustomer (fID, fNO, fPayType, fDate, fCustomerID, fSum) values"
                           " (30, 'SK130', '0', '2024-02-20 09:00:00', 30, 3),"
                           " (31, 'SK131', '0', '2024-03-12 09:00:00', 30, 8)"));
        open();
        run(customer, {2024, 3, 1}, {2024, 3, 31});
        // Worked numbers: the opening is 5 + 7 − 3 = 9 from February; 20 + 100 = 120 is delivered
        // in March by the notes with and without blanks; 8 is received; the closing is 9 + 120 − 8
        // = 121, all in one row whatever blanks the stored name has.
        QCOMPARE(resultRows(w->qrkmx, kRowFields).filter(QStringLiteral("前空")),
                 QStringList{"前空客户:9:120:8:121"});
    }

    // The named customers' notes are found through the customer-name index, not by
    // reading every note.
    void namedCustomersNotesThroughTheIndex() {
        // Asks the engine for its plan for the query with a name prefix, without running it.
        const db::ResultSet plan =
            fx->db().select(QStringLiteral("explain query plan ") + receivables::BalancesSql(false),
                            receivables::BalancesParams(QStringLiteral("华联"), {2024, 3, 1}, {2024, 3, 31}));
        QStringList steps;
        // The last column of each plan row holds the text of that step.
        for (const QVariantList& row : plan.rows)
            steps << row.last().toString();
        const QString all = steps.join(QLatin1Char('\n'));
        // The engine names a table "TABLE tsellout AS h" or just "h", by its version.
        const QString notes = QStringLiteral("(TABLE tsellout( AS h)?|h|tsellout)");
        // No step may read the notes table in full.
        QVERIFY2(steps.filter(QRegularExpression(QStringLiteral("^SCAN %1\\b").arg(notes))).isEmpty(),
                 qPrintable(all));
        // At least one step must look up the notes through an ix_tsellout_ index on an expression,
        // which the engine shows as "<expr>=?".
        QVERIFY2(!steps
                      .filter(QRegularExpression(
                          QStringLiteral("^SEARCH %1 USING (COVERING )?INDEX ix_tsellout_\\w+ "
                                         "\\(<expr>=\\?")
                              .arg(notes)))
                      .isEmpty(),
                 qPrintable(all));
    }

    // Every customer's run, which reads all lines and notes in two passes, gives each
    // row the four sums of the customer's name as one query each would.
    void everyCustomerAsFourSumsEach_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("March") << QDate(2024, 3, 1) << QDate(2024, 3, 31);
        QTest::newRow("one day") << QDate(2024, 3, 15) << QDate(2024, 3, 15);
        QTest::newRow("the year") << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("before everything") << QDate(2023, 1, 1) << QDate(2023, 12, 31);
        QTest::newRow("a period that starts after it ends") << QDate(2024, 3, 20) << QDate(2024, 3, 10);
    }
    void everyCustomerAsFourSumsEach() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // A note without customer name, one with an empty name, notes whose lines come
        // before their header, a customer's notes under his name in other letter case,
        // one under his name and a tab (not a space: another name), one under his name
        // after a blank, a header written twice with the same id (both count its lines),
        // and the last note dated before the others.
        fx->db().execute(QStringLiteral(
            "insert into tsellout (fID, fNO, fkhmc, fDate, fCancelFlag) values"
            " (13, 'XS113', null, '2024-03-02', 0), (14, 'XS114', '', '2024-03-03', 0),"
            " (15, 'XS115', 'Ab商行', '2024-03-04', 0), (15, 'XS115B', 'ab商行', '2024-03-06', 0),"
            " (16, 'XS116', 'aB商行 ', '2024-02-04', 0), (18, 'XS118', ' aB商行', '2024-03-05', 0),"
            " (17, 'XS117', 'AB商行' || char(9), '2023-02-05', 0)"));
        // Notes 13 and 14 have lines under a null name and an empty name; note 3 gets lines of 0.1
        // and 0.2, whose sum as a double is just above 0.3.
        fx->db().execute(
            QStringLiteral("insert into tselloutsub (fID, fMoney) values"
                           " (13, 9), (14, 4), (3, 0.1), (3, 0.2), (15, 6), (16, 11), (18, 17), (17, 13)"));
        // Two customers whose names differ only in letter case, with stored balances of 3 and 4.
        fx->db().execute(QStringLiteral("insert into tCustomer (fID, fCode, fName, fRemain) values"
                                        " (21, 'KH21', 'AB商行', 3), (22, 'KH22', 'ab商行', 4)"));
        // The receipt is linked to customer 22 by id, while the reference sums below match
        // receipts by their trimmed name, ignoring case.
        fx->db().execute(
            QStringLiteral("insert into tPayCustomer (fID, fNO, fPayType, fDate, fCustomerID, fSum)"
                           " values (21, 'SK121', '0', '2024-03-12 09:00:00', 22, 2)"));
        open();
        run({}, from, to);
        // The reference sum of lines compares names trimmed and lower-cased and leaves out voided
        // notes.
        const QString lines =
            QStringLiteral("select total(fMoney) from view_cpfh_mx where lower(trim(fkhmc)) = lower(:n)"
                           " and fCancelFlag = 0 and fDate %1");
        // The reference sum of receipts compares trimmed names, with case ignored by the nocase
        // collation.
        const QString receipts = QStringLiteral(
            "select total(fSum) from view_skmx where trim(fName) = :n collate nocase and fDate %1");
        // The period runs up to the day after the to-date, so a time on the last day still counts;
        // when from is after to, the end date is not after from, so "within" matches nothing and
        // every movement is zero.
        const QString before = QStringLiteral("< :from"),
                      within = QStringLiteral(">= :from and fDate < :after");
        QStringList expected;
        // One expected row for each distinct name and stored balance, with blank names skipped, in
        // the window's order of pinyin name and then balance.
        for (const QVariantList& c :
             fx->db()
                 .select(
                     QStringLiteral("select distinct fName, fRemain from tCustomer where rtrim(fName) <> ''"
                                    " order by fName collate pinyin, fRemain"))
                 .rows) {
            // Names are trimmed before they are bound, so a stored leading blank still finds its
            // notes.
            const db::Params p{{"n", c.at(0).toString().trimmed()},
                               {"from", from.toString(Qt::ISODate)},
                               {"after", to.addDays(1).toString(Qt::ISODate)}};
            auto sum = [&](const QString& sql, const QString& when) {
                return fx->db().scalar(sql.arg(when), p).toDouble();
            };
            // The opening is the stored balance plus everything delivered and minus everything
            // received before the from-date.
            const double opening = sum(lines, before) - sum(receipts, before) + c.at(1).toDouble();
            const double delivered = sum(lines, within), received = sum(receipts, within);
            QStringList cells{c.at(0).toString().trimmed()};
            for (double v : {opening, delivered, received, opening + delivered - received})
                cells << QString::number(db::roundTo(v, 2));
            expected << cells.join(QLatin1Char(':'));
        }
        // The window's rows must equal the per-customer queries exactly, order included.
        QCOMPARE(resultRows(w->qrkmx, kRowFields), expected);
    }

    void footers() {
        open();
        run({}, {2024, 3, 1}, {2024, 3, 31});
        const grid::DBGrid* g = w->dxDBGrid1;
        // Worked numbers from kMarch: the openings are 0 + 50 + 200 + 0 + 90 + 100 = 440, the
        // deliveries 1,195, the receipts 312 and the closings 1,323, shown with two decimals and
        // separators.
        QCOMPARE(g->footerText(QStringLiteral("fqcje")), QStringLiteral("440.00"));
        QCOMPARE(g->footerText(QStringLiteral("fbqfs")), QStringLiteral("1,195.00"));
        QCOMPARE(g->footerText(QStringLiteral("fbqsk")), QStringLiteral("312.00"));
        QCOMPARE(g->footerText(QStringLiteral("fqmje")), QStringLiteral("1,323.00"));
    }

    // The bar steps once per customer row while visible, and is hidden after the run.
    void progressBar() {
        open();
        // The bar starts hidden.
        QVERIFY(w->pb1->isHidden());
        QList<int> seen;
        connect(w->pb1, &QProgressBar::valueChanged, this, [&](int v) {
            // Only values set while the bar is shown are recorded, so a reset made while it is
            // hidden does not appear.
            if (w->pb1->isVisible()) seen << v;
        });
        run({}, {2024, 3, 1}, {2024, 3, 31});
        // Six steps for the six March rows.
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 6}));
        QVERIFY(w->pb1->isHidden());
    }

    // A failed run keeps the rows of the last one in the table, shows the error and
    // hides the bar again.
    void failedRunChangesNothing() {
        open();
        run({}, {2024, 3, 1}, {2024, 3, 31});
        // The trigger makes the insert of one customer's row abort with its own message, so the
        // run fails while it writes its rows.
        fx->db().execute(
            QStringLiteral("create trigger refuse before insert on bill_ysk_tmp"
                           " when new.fname = '西城五金' begin select raise(abort, '拒绝写入'); end"));
        run({}, {2024, 2, 1}, {2024, 2, 29});
        // Exactly one message is shown, and it carries the trigger's text.
        QCOMPARE(dialogs::testing::texts().size(), 1);
        QVERIFY(dialogs::testing::texts().first().contains(QStringLiteral("拒绝写入")));
        QVERIFY(w->pb1->isHidden());
        // The result query is left closed after the failure.
        QVERIFY(!w->qrkmx->isActive());
        // Reads bill_ysk_tmp directly on the application's connection: all of the March rows are
        // still there, so the failed run's writes were undone as a whole.
        db::DataSet table(DM->ADOCon);
        table.setSql(QStringLiteral("select * from bill_ysk_tmp order by fname collate pinyin, id"));
        table.open();
        QCOMPARE(resultRows(&table, kRowFields), kMarch);
    }

    // While a run writes its rows, another connection still reads the whole table
    // of the run before it.
    void othersNeverSeeAHalfWrittenTable() {
        open();
        run({}, {2024, 3, 1}, {2024, 3, 31});
        // A second connection to the same database file, opened with the same password.
        db::Connection reader;
        reader.open(DM->ADOCon->fileName(), DM->ADOCon->password());
        const QString names = QStringLiteral(
            "select group_concat(fname, '|') from (select fname from bill_ysk_tmp order by fname, id)");
        // The baseline is the six names left by the March run.
        const QString before = reader.scalar(names).toString();
        QCOMPARE(before.split(QLatin1Char('|')).size(), kMarch.size());
        QStringList seen;
        db::DataSet rows(DM->ADOCon);
        // RollForward calls the callback twice while it writes, and each time the reader must
        // still see the whole earlier table.
        receivables::RollForward(*DM->ADOCon, QStringLiteral("西城"), {2024, 3, 1}, {2024, 3, 31}, rows,
                                 [&] { seen << reader.scalar(names).toString(); });
        QCOMPARE(seen, QStringList(2, before));
        QCOMPARE(resultRows(&rows, kRowFields), kMarch.mid(4));
        // After the run the table holds only the prefix's two rows.
        QCOMPARE(reader.scalar(names).toString(), QStringLiteral("西城五金|西城五金"));
    }

    // Two runs at once on two connections each show their own rows, never the
    // other's. The other connection runs for as long as the window does.
    void concurrentRunsKeepTheirRows() {
        open();
        const QStringList west = kMarch.mid(4);
        const QStringList hualian{"华联超市:1080:0:0:1080", "华联超市二店:42:0:0:42"};
        constexpr int kRuns = 40;
        // Atomic, so the other thread sees the main thread's store and leaves its loop.
        std::atomic<bool> done = false;
        QStringList otherFailures;
        // The other thread works on its own connection and DataSet, and only it touches
        // otherFailures until the join.
        std::thread other([&] {
            try {
                db::Connection c;
                c.open(DM->ADOCon->fileName(), DM->ADOCon->password());
                db::DataSet rows(&c);
                while (!done) {
                    receivables::RollForward(c, QStringLiteral("西城"), {2024, 3, 1}, {2024, 3, 31}, rows);
                    if (resultRows(&rows, kRowFields) != west)
                        otherFailures << resultRows(&rows, kRowFields).join(QLatin1Char('|'));
                }
            } catch (const std::exception& e) {
                // An exception is recorded as a failure instead of ending the process.
                otherFailures << QString::fromUtf8(e.what());
            }
        });
        QStringList ownFailures;
        for (int i = 0; i < kRuns; ++i) {
            // The window uses a reversed period and another prefix, so its rows differ from the
            // other thread's; forty runs overlap many of that thread's runs.
            run(QStringLiteral("华联超市"), {2024, 3, 20}, {2024, 3, 10});
            if (resultRows(w->qrkmx, kRowFields) != hualian)
                ownFailures << resultRows(w->qrkmx, kRowFields).join(QLatin1Char('|'));
        }
        // Stop the loop and join before reading otherFailures, which the thread writes.
        done = true;
        other.join();
        QVERIFY2(ownFailures.isEmpty(), qPrintable(ownFailures.join(QLatin1Char('\n'))));
        QVERIFY2(otherFailures.isEmpty(), qPrintable(otherFailures.join(QLatin1Char('\n'))));
        // None of the window's runs may end in a message.
        QVERIFY(dialogs::testing::texts().isEmpty());
    }
};

QTEST_MAIN(tst_ReceivablesReport)
#include "tst_ReceivablesReport.moc"
