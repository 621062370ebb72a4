// "客户报价": the remembered prices, searched, corrected in place and deleted.
#include "common/ProgramFixture.h"

#include "db/DataSet.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerPriceList.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// customer, code, name, spec, colour, unit, price
const char* const kPrices[][7] = {
    {"华联超市", "P01", "螺丝", "M6", "黑色", "盒", "12.5"},
    {"华联超市", "P02", "螺母", nullptr, nullptr, "盒", "3"},
    {"新华联商行", "P01", "螺丝", "M6", "黑色", "盒", "13"},
    {"东方五金", "P03", "垫片", "M8", "白色", "包", "1.2"},
};

} // namespace

// Each test seeds a new ProgramFixture in init, opens its own Tkhbjform through open(), and
// cleanup deletes both, so no row or window carries over into the next test.
class tst_CustomerPriceList : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer, so w turns null once the window deletes itself, as in theMenuOpensOneList;
    // cleanup's delete is then a no-op.
    QPointer<Tkhbjform> w;

    // Also sets the global khbjform, the variable the menu test checks; cleanup resets it to null.
    void open() {
        w = new Tkhbjform;
        khbjform = w;
        w->show();
    }
    // Reads the window's Qprice dataset rather than the grid, as "customer/code" strings in
    // dataset order, so a comparison checks both the filter and the sort, e.g. "东方五金/P03" first on
    // opening.
    QStringList shown() const {
        QStringList all;
        for (int r = 0; r < w->Qprice->recordCount(); ++r)
            all << w->Qprice->valueAt(r, QStringLiteral("fkhname")).toString() + QLatin1Char('/') +
                       w->Qprice->valueAt(r, QStringLiteral("fcode")).toString();
        return all;
    }
    // Queries the table directly, bypassing the window, so it shows what was really written; the
    // value is read by customer and code together.
    double storedPrice(const QString& customer, const QString& code) {
        return fx->db()
            .scalar(QStringLiteral(
                        "select funitprice from tproduct_customprice where fkhname = :k and fcode = :c"),
                    {{"k", customer}, {"c", code}})
            .toDouble();
    }

private Q_SLOTS:
    // Runs once: in test mode, message boxes are recorded and answered from a queue instead of
    // blocking.
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = std::make_unique<ProgramFixture>();
        // Each kPrices row becomes seven named parameters in the order of names; a null entry
        // becomes a null QVariant, so P02 is stored with no spec or colour, which the first search
        // row relies on.
        for (const auto& p : kPrices) {
            db::Params params;
            const char* names[] = {"k", "c", "n", "s", "o", "u", "p"};
            for (int i = 0; i < 7; ++i)
                params[QString::fromLatin1(names[i])] = p[i] ? QVariant(QString::fromUtf8(p[i])) : QVariant();
            fx->db().execute(QStringLiteral("insert into tproduct_customprice"
                                            " (fkhname, fcode, fname, fspec, fcolor, funits, funitprice)"
                                            " values (:k, :c, :n, :s, :o, :u, :p)"),
                             params);
        }
        // Only two customers get tCustomer rows, with codes K1 and K2; 东方五金 has prices but no
        // customer row.
        fx->db().execute(QStringLiteral("insert into tCustomer (fCode, fName) values ('K1', '华联超市')"));
        fx->db().execute(QStringLiteral("insert into tCustomer (fCode, fName) values ('K2', '新华联商行')"));
        // Cleared after seeding, so each test sees only the dialogs its own steps raise.
        dialogs::testing::clear();
    }
    // The window goes first, while the fixture's database still exists.
    void cleanup() {
        delete w;
        khbjform = nullptr;
        fx.reset();
    }

    void opensWithEveryEntryByCustomer() {
        open();
        // On opening, rows within one customer follow the product code (P01 before P02), unlike
        // after a search, where they follow the product name.
        QCOMPARE(shown(), (QStringList{"东方五金/P03", "华联超市/P01", "华联超市/P02", "新华联商行/P01"}));
        // ToolButton1, 2 and 5 are all hidden once the window is shown.
        QVERIFY(!w->ToolButton1->isVisible() && !w->ToolButton2->isVisible() && !w->ToolButton5->isVisible());
    }

    // An empty field puts no condition on its column; rows is the expected shown() result.
    void search_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QStringList>("rows");
        // By customer, then product name in pinyin: 螺母 (luo mu) before 螺丝 (luo si).
        QTest::newRow("all, also without spec or colour")
            << ""
            << ""
            << "" << QStringList{"东方五金/P03", "华联超市/P02", "华联超市/P01", "新华联商行/P01"};
        // The full name 华联超市 keeps only its own two rows, although the other customer's name also
        // contains 华联.
        QTest::newRow("a customer's name inside another's")
            << "华联超市"
            << ""
            << "" << QStringList{"华联超市/P02", "华联超市/P01"};
        // 华联 matches both customers, and the code P01 then drops 华联超市/P02.
        QTest::newRow("part of a name") << "华联"
                                        << "P01"
                                        << "" << QStringList{"华联超市/P01", "新华联商行/P01"};
        QTest::newRow("spec") << ""
                              << ""
                              << "M8" << QStringList{"东方五金/P03"};
    }
    // The customer is typed into dblk1's edit text rather than picked from its list; ToolButton6
    // runs the search.
    void search() {
        QFETCH(QString, customer);
        QFETCH(QString, code);
        QFETCH(QString, spec);
        QFETCH(QStringList, rows);
        open();
        w->dblk1->setEditText(customer);
        w->edtCode->setText(code);
        w->edtSpec->setText(spec);
        w->ToolButton6->click();
        QCOMPARE(shown(), rows);
    }

    void chosenCustomerShowsItsCode() {
        open();
        w->dblk1->setEditText(QStringLiteral("新华联商行"));
        // The tooltip follows the typed name to its tCustomer code and is empty again once the
        // text is cleared.
        QCOMPARE(w->dblk1->toolTip(), QStringLiteral("K2"));
        w->dblk1->setEditText(QString());
        QCOMPARE(w->dblk1->toolTip(), QString());
    }

    // A price typed into the grid is written when the operator moves to another row.
    void priceEditedInPlacePersists() {
        open();
        QTableView* view = w->dxDBGrid1->view();
        // Found by field name, so the test does not depend on column positions.
        const int priceColumn = w->dxDBGrid1->columnOf(QStringLiteral("funitprice"));
        // Row 1 is 华联超市/P01 in the opening order; row 0 is 东方五金/P03.
        const QModelIndex cell = view->model()->index(1, priceColumn);
        QVERIFY(view->model()->flags(cell) & Qt::ItemIsEditable);
        QVERIFY(!(view->model()->flags(view->model()->index(1, 0)) & Qt::ItemIsEditable));
        view->setCurrentIndex(cell);
        QVERIFY(view->model()->setData(cell, 9.75));
        // setData alone has not reached the database yet; the stored price is still 12.5.
        QCOMPARE(storedPrice(QStringLiteral("华联超市"), QStringLiteral("P01")), 12.5);
        // Moving to another row is what writes the edit.
        view->setCurrentIndex(view->model()->index(2, priceColumn));
        QCOMPARE(storedPrice(QStringLiteral("华联超市"), QStringLiteral("P01")), 9.75);
        // The other customer's P01 keeps 13, so the update is keyed by customer and code together,
        // not by code alone.
        QCOMPARE(storedPrice(QStringLiteral("新华联商行"), QStringLiteral("P01")), 13.0);
    }

    void deleting_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("cancel") << int(dialogs::Button::Cancel) << 4;
        QTest::newRow("ok") << int(dialogs::Button::Ok) << 3;
    }
    // On opening, the current row is 东方五金/P03; OK removes it (4 rows down to 3), while Cancel
    // leaves all four.
    void deleting() {
        QFETCH(int, answer);
        QFETCH(int, left);
        open();
        // Queued before the click so the confirmation box raised by ToolButton3 is answered from
        // the queue.
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->ToolButton3->click();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您确认要删除信息吗？"));
        QCOMPARE(dialogs::testing::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tproduct_customprice")), left);
        QCOMPARE(
            fx->count(QStringLiteral("select count(*) from tproduct_customprice where fkhname = '东方五金'")),
            left == 4 ? 1 : 0);
    }

    void exportNamesTheColumnsForItsReaders() {
        open();
        // The save dialog takes this queued file name instead of asking.
        const QString file = fx->dir.filePath(QStringLiteral("报价.xlsx"));
        dialogs::testing::queueFileName(file);
        w->ToolButton4->click();
        QProcess unzip;
        // An .xlsx file is a zip archive; unzip -p prints the shared-strings part, which holds the
        // cell texts, including the column titles. The command must be available on the PATH.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
        QVERIFY(unzip.waitForFinished());
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const char* title : {"客户名称", "产品代码", "品名", "规格", "颜色", "单位", "单价"})
            QVERIFY2(strings.contains(QStringLiteral(">%1<").arg(QString::fromUtf8(title))), title);
        // The export writes its own titles, so the grid's header 编码 is absent from the file even
        // though the grid still shows it.
        QVERIFY(!strings.contains(QStringLiteral(">编码<")));
        // The grid keeps its own titles.
        QCOMPARE(w->dxDBGrid1->view()->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("编码"));
    }

    void theMenuOpensOneList() {
        Tfrmmain& menu = fx->mainWindow();
        // The menu item is looked up by its caption.
        const MenuItemDef& item = *menuItemByCaption(QStringLiteral("客户报价"));
        menu.runMenuItem(item);
        // The menu creates the window and stores it in khbjform; keeping it in w lets cleanup
        // delete it if a later check fails.
        w = khbjform;
        QVERIFY(w && Tfrmmain::ExistForm(QStringLiteral("khbjform")));
        // A second run of the same item reuses the open window instead of making another.
        menu.runMenuItem(item);
        QCOMPARE(khbjform, w.data());
        w->ToolButton9->click();
        // ToolButton9's window is only destroyed when deferred deletes are processed; after that
        // both the QPointer and khbjform are null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull() && !khbjform);
    }
};

QTEST_MAIN(tst_CustomerPriceList)
#include "tst_CustomerPriceList.moc"
