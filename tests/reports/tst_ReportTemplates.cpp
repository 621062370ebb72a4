// The shipped report templates: each names only fields its rows offer and prints
// those rows.
#include "reports/ReportTest.h"

#include "app/MenuTable.h"
#include "data/MainDataModule.h"
#include "db/MemDataSet.h"
#include "report/Layout.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "reports/AnnualSummary.h"
#include "reports/LineStatementReport.h"
#include "reports/NoteStatementReport.h"
#include "reports/ProfitReport.h"

#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

// Every reference of the template to a field of a data set, "set.field".
QStringList references(const report::Report& r) {
    // Matches "[rmdb_set.field" with an optional "SUM(" after the bracket. The field ends at "]",
    // ":" or ")". For example, "[SUM(rmdb_detail.fMoney)]" yields set rmdb_detail and field
    // fMoney. The match ignores case.
    static const QRegularExpression ref(QStringLiteral("\\[(?:SUM\\()?(rmdb_\\w+)\\.([^\\]:)]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    // Walks every object of every band. globalMatch collects all references in one object's text,
    // not just the first.
    for (const auto& band : r.bands())
        for (const auto& o : band->objects)
            for (auto it = ref.globalMatch(o->text); it.hasNext();) {
                const auto m = it.next();
                out << m.captured(1) + QLatin1Char('.') + m.captured(2);
            }
    return out;
}

} // namespace

// check runs one template end to end. It loads the file, binds the rows, company info and filter,
// verifies that each field reference resolves, then prepares the report and looks for the given
// texts on page one.
class tst_ReportTemplates : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;

    // Loads the shipped file over the rows, checks every reference and prints.
    void check(const QString& file, db::DataSet* rows, const QStringList& texts, db::DataSet* filter) {
        report::Report r;
        // Templates are read from the source tree. A template without a master data band fails
        // immediately.
        QVERIFY(r.loadFromFile(QStringLiteral(TEST_SOURCE_DIR "/resources/report/") + file));
        QVERIFY(r.findBand(report::BandKind::MasterData));
        // The rows are registered as rmdb_detail and made the main data set, so the master band
        // prints one entry per row.
        r.setDataSet(QStringLiteral("rmdb_detail"), rows);
        r.setMainDataSet(QStringLiteral("rmdb_detail"));
        // Company info is opened only if needed, since the page check below reads fCompanyName
        // from it.
        if (!dmClient->QCompanyInfo->isActive()) dmClient->QCompanyInfo->open();
        r.setDataSet(QStringLiteral("rmdb_COMPANY"), dmClient->QCompanyInfo);
        r.setDataSet(QStringLiteral("rmdb_filter"), filter);
        const QStringList refs = references(r);
        QVERIFY(!refs.isEmpty());
        for (const QString& ref : refs) {
            // Splits at the first dot, so the set is "rmdb_…" and the field is everything after
            // it. The failure message names the template and the reference.
            const QString set = ref.section(QLatin1Char('.'), 0, 0);
            const QString field = ref.section(QLatin1Char('.'), 1);
            QVERIFY2(r.dataSet(set) && r.dataSet(set)->findField(field), qPrintable(file + ": " + ref));
        }
        r.prepare();
        QVERIFY(r.pageCount() >= 1);
        // Page one's texts are joined with "|" so one contains check covers all of them, and a
        // failure prints the whole page.
        const QString page = r.pageTexts(0).join(QLatin1Char('|'));
        QVERIFY2(
            page.contains(dmClient->QCompanyInfo->fieldByName(QStringLiteral("fCompanyName"))->asString()),
            qPrintable(page));
        for (const QString& t : texts)
            QVERIFY2(page.contains(t), qPrintable(file + ": " + t + " in " + page));
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() { fx = reportsFixture(); }
    void cleanup() { fx.reset(); }

    void statements() {
        Tfrmdzd dzd;
        dzd.show();
        dzd.dblk1->setEditText(QStringLiteral("华联超市"));
        dzd.ToolButton6->click();
        check(QStringLiteral("dzd.rmf"), dzd.qrkmx,
              {"客户：华联超市", "XS005", "螺母", "M6", "0.5000", "9.00", "6.50"}, dzd.Qfilter);

        Tfrmyjd yjd;
        yjd.show();
        yjd.dblk1->setEditText(QStringLiteral("华联超市"));
        yjd.ToolButton6->click();
        // The second statement prints Qprint, which is filled from the query result only by this
        // call.
        yjd.FillStatementPrintRows();
        check(QStringLiteral("yjd.rmf"), yjd.Qprint,
              {"XS001", "XS005", "5.00", "1.50", "客户：华联超市", "期间：2024-03-15 至 2024-03-15"},
              yjd.Qfilter);
    }

    // The statement and the profit hand their templates every column of their rows,
    // also those the grid does not show.
    void templatesSeeEveryColumnOfTheResult() {
        // Lower-cased column names, so a difference only in case between window and view is not a
        // failure.
        auto names = [](db::DataSet& ds) {
            QStringList out;
            for (int i = 0; i < ds.fieldCount(); ++i)
                out << ds.field(i)->fieldName().toLower();
            return out;
        };
        db::DataSet view(DM->ADOCon);
        // "where 0" returns no rows but still yields the view's column list.
        view.setSql(QStringLiteral("select * from view_cpfh_mx where 0"));
        view.open();
        Tfrmdzd dzd;
        dzd.show();
        dzd.dblk1->setEditText(QStringLiteral("华联超市"));
        dzd.ToolButton6->click();
        QCOMPARE(names(*dzd.qrkmx), names(view));
        QVERIFY(dzd.qrkmx->findField(QStringLiteral("fseller")) &&
                dzd.qrkmx->findField(QStringLiteral("fShch")));

        view.close();
        view.setSql(QStringLiteral("select * from view_djll_fx where 0"));
        view.open();
        TFRMLLFX llfx;
        llfx.show();
        llfx.ToolButton6->click();
        // The profit result must carry every column of its view plus one more, fll.
        QCOMPARE(names(*llfx.qrkmx), names(view) << QStringLiteral("fll"));
    }

    // The printed statement names the period its lines were read for; a remark longer
    // than its cell wraps inside its row, which grows with all its cells.
    void statementPeriodAndLongRemark() {
        // Only note XS001 gets a remark too long for its cell.
        fx->db().execute(QStringLiteral("update tsellout set fRemarks = '货到请电话联系收货人，谢谢合作'"
                                        " where fNO = 'XS001'"));
        Tfrmdzd dzd;
        dzd.show();
        dzd.dblk1->setEditText(QStringLiteral("华联超市"));
        dzd.ToolButton6->click();
        // The end date is changed after the query has run. The printout must still name the period
        // the lines were read for.
        dzd.dt2->setDate(QDate(2024, 12, 31)); // after the query: not the printed period
        QStringList printed;
        std::vector<std::pair<int, double>> rows;               // row, height
        // Points the program at the shipped templates for the print. It is cleared afterwards so
        // other tests keep their own setting.
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/"); // the shipped templates
        report::testing::setPreviewHandler([&](report::PreviewWindow&) {
            printed = dzd.grpt->pageTexts(0);
            // Records each master data entry's row and height on the first prepared page.
            for (const report::Placed& p : dzd.grpt->prepared()->pages[0].items)
                if (p.band->kind == report::BandKind::MasterData) rows.emplace_back(p.row, p.height);
        });
        dzd.ToolButton11->click();
        report::testing::setPreviewHandler(nullptr);
        AppDir.clear();
        QVERIFY2(printed.contains(QStringLiteral("期间：2024-03-15 至 2024-03-15")),
                 qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY(!rows.empty());
        int remarked = 0;
        for (const auto& [row, height] : rows) {
            const bool remark =
                dzd.qrkmx->valueAt(row, QStringLiteral("fNO")).toString() == QLatin1String("XS001");
            remarked += remark;
            // Rows without the remark must keep the single-line height of 6.0, while rows of XS001
            // must be taller.
            QVERIFY2(remark ? height > 6 : qFuzzyCompare(height, 6.0), qPrintable(QString::number(height)));
        }
        // Guards against XS001 never being printed, which would let the height checks pass
        // vacuously.
        QVERIFY(remarked > 0);
    }

    void summaries_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("products") << "汇总表(按货品)"
                                  << "hzbb_cp.rmf" << QStringList{"P3", "垫片", "10.00", "0.1000", "3.50"};
        QTest::newRow("customers") << "汇总表(按客户)"
                                   << "hzbb_kh.rmf" << QStringList{"KH03", "O'Neil商行", "1.50", "9.00"};
        QTest::newRow("salesmen") << "汇总表(按业务员)"
                                  << "hzbb_ywy.rmf" << QStringList{"赵六", "王五", "2.50", "9.00"};
        QTest::newRow("vehicles") << "汇总表(按送货车号)"
                                  << "hzbb_shch.rmf" << QStringList{"沪B002", "沪A001", "5.00"};
        QTest::newRow("annual products")
            << "年度汇总(按货品)"
            << "hzbbnd_cp.rmf" << QStringList{"P3", "垫片", "3月份", "10", "3.5", "24"};
        QTest::newRow("annual customers") << "年度汇总(按客户)"
                                          << "hzbbnd_kh.rmf" << QStringList{"KH03", "O'Neil商行", "1.5"};
        QTest::newRow("annual salesmen") << "年度汇总(按业务员)"
                                         << "hzbbnd_ywy.rmf" << QStringList{"赵六", "王五", "6"};
    }
    void summaries() {
        QFETCH(QString, caption);
        QFETCH(QString, file);
        QFETCH(QStringList, texts);
        const MenuItemDef* item = menuItemByCaption(caption);
        // The menu item's window factory builds the window with no parent. The unique_ptr deletes
        // it when the row ends.
        std::unique_ptr<QWidget> window(item->window.create(nullptr));
        auto* w = qobject_cast<ReportWindow*>(window.get());
        w->show();
        w->ToolButton6->click();
        // Annual summaries print their Qdetail data set and show the year. The others print qrkmx
        // and show the period.
        auto* annual = qobject_cast<AnnualSummary*>(w);
        check(file, annual ? annual->Qdetail : w->qrkmx,
              texts << (annual ? QStringLiteral("年度：2024")
                               : QStringLiteral("期间：2024-03-15 至 2024-03-15")),
              w->Qfilter);
    }

    void profit() {
        // The old fixture is dropped before the money fixture is made, so two fixtures never exist
        // at once.
        fx.reset(); // the notes with costs and freight instead
        fx = reportsFixture(QStringLiteral("reports_money"));
        TFRMLLFX llfx;
        llfx.show();
        llfx.ToolButton6->click();
        check(QStringLiteral("LLFX.rmf"), llfx.qrkmx,
              {"XS103", "东方商行", "2024-03-15", "350.00", "368.00", "期间：2024-03-15 至 2024-03-15"},
              llfx.Qfilter);
    }
};

QTEST_MAIN(tst_ReportTemplates)
#include "tst_ReportTemplates.moc"
