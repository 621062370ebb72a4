// The shipped report templates: each names only fields its rows offer and prints
// those rows.
#include "reports/ReportTest.h"

#include "app/MenuTable.h"
#include "report/Report.h"
#include "reports/ULLFX.h"
#include "reports/dzdfrm.h"
#include "reports/yjdfrm.h"

#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

// Stand-ins for the rows of the windows that fill these templates, with the
// columns those windows hand them.
QString annualSql(const QString& keys) {
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        for (const char* kind : {"n", "m"})
            months << QStringLiteral(
                          "sum(case when cast(substr(fDate, 6, 2) as integer) = %1 then %2 end) as %3")
                          .arg(QString::number(m), QLatin1String(*kind == 'n' ? "fqty" : "fmoney"),
                               QLatin1String(kind) + QString::number(m));
    return QStringLiteral("select %1, %2 from view_cpfh_mx group by 1, 2, 3, 4, 5")
        .arg(keys, months.join(", "));
}

// Every reference of the template to a field of a data set, "set.field".
QStringList references(const report::Report& r) {
    static const QRegularExpression ref(QStringLiteral("\\[(?:SUM\\()?(rmdb_\\w+)\\.([^\\]:)]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const auto& band : r.bands())
        for (const auto& o : band->objects)
            for (auto it = ref.globalMatch(o->text); it.hasNext();) {
                const auto m = it.next();
                out << m.captured(1) + QLatin1Char('.') + m.captured(2);
            }
    return out;
}

} // namespace

class TestReportTemplates : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;

    // Loads the shipped file over the rows, checks every reference and prints.
    void check(const QString& file, db::DataSet* rows, const QStringList& texts) {
        report::Report r;
        QVERIFY(r.loadFromFile(QStringLiteral(TEST_SOURCE_DIR "/resources/report/") + file));
        QVERIFY(r.findBand(report::BandKind::MasterData));
        r.setDataSet(QStringLiteral("rmdb_detail"), rows);
        r.setMainDataSet(QStringLiteral("rmdb_detail"));
        if (!dmClient->QCompanyInfo->isActive()) dmClient->QCompanyInfo->open();
        r.setDataSet(QStringLiteral("rmdb_COMPANY"), dmClient->QCompanyInfo);
        const QStringList refs = references(r);
        QVERIFY(!refs.isEmpty());
        for (const QString& ref : refs) {
            const QString set = ref.section(QLatin1Char('.'), 0, 0);
            const QString field = ref.section(QLatin1Char('.'), 1);
            QVERIFY2(r.dataSet(set) && r.dataSet(set)->findField(field), qPrintable(file + ": " + ref));
        }
        r.prepare();
        QVERIFY(r.pageCount() >= 1);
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
              {"客户：华联超市", "XS005", "螺母", "M6", "0.5000", "9.00", "6.50"});

        Tfrmyjd yjd;
        yjd.show();
        yjd.dblk1->setEditText(QStringLiteral("华联超市"));
        yjd.ToolButton6->click();
        yjd.FillStatementPrintRows();
        check(QStringLiteral("yjd.rmf"), yjd.Qprint, {"XS001", "XS005", "5.00", "1.50"});
    }

    void periodSummaries_data() {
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
    }
    void periodSummaries() {
        QFETCH(QString, caption);
        QFETCH(QString, file);
        QFETCH(QStringList, texts);
        const MenuItemDef* item = menuItemByCaption(caption);
        std::unique_ptr<QWidget> window(item->window.create(nullptr));
        auto* w = qobject_cast<ReportWindow*>(window.get());
        w->show();
        w->ToolButton6->click();
        check(file, w->qrkmx, texts);
    }

    void profit() {
        fx.reset(); // the notes with costs and freight instead
        fx = reportsFixture(QStringLiteral("reports_money"));
        TFRMLLFX llfx;
        llfx.show();
        llfx.ToolButton6->click();
        check(QStringLiteral("LLFX.rmf"), llfx.qrkmx,
              {"XS103", "东方商行", "2024-03-15", "350.00", "368.00"});
    }

    void othersOverTheirColumns_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("annual products")
            << "hzbbnd_cp.rmf" << annualSql("fcode as Fcode, fname as Fname, fspec, fcolor, funits")
            << QStringList{"P1", "螺丝", "3月份"};
        QTest::newRow("annual customers")
            << "hzbbnd_kh.rmf"
            << annualSql("fkhbh as Fcode, fkhmc as Fname, null as fspec, null as fcolor, null as funits")
            << QStringList{"KH02", "华联超市二店"};
        QTest::newRow("annual salesmen")
            << "hzbbnd_ywy.rmf"
            << annualSql("null as Fcode, fseller as Fname, null as fspec, null as fcolor, null as funits")
            << QStringList{"赵六"};
    }
    void othersOverTheirColumns() {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(QStringList, texts);
        db::DataSet rows(DM->ADOCon);
        rows.setSql(sql);
        rows.open();
        check(file, &rows, texts);
    }
};

QTEST_MAIN(TestReportTemplates)
#include "tst_ReportTemplates.moc"
