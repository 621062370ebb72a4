// The save chain of the delivery-note window: remembered list values, customers and
// products, blank lines, the balance snapshot, the customer's prices and the print
// question; and the note total written by every way of saving.
#include "common/Pdf.h"
#include "documents/NoteOptions.h"
#include "documents/NoteTest.h"
#include "masterdata/MasterdataTest.h"

#include <QSignalSpy>
#include <QTest>

using dialogs::Button;

class tst_NoteFormSave : public QObject {
    Q_OBJECT
    std::unique_ptr<NoteFixture> fx;
    TfrmCustomerOut* w = nullptr;

    db::Connection& db() { return fx->program->db(); }
    QVariant stored(const QString& sql, const db::Params& params = {}) { return db().scalar(sql, params); }
    void company(const QString& assignments) {
        db().execute(QStringLiteral("update tCompanyInfo set ") + assignments);
    }
    void open() {
        w = fx->open();
        dialogs::testing::clear();
    }
    // A new note for the customer (by name, and by code when one is given).
    void newNote(const QString& name, const QString& code = {}) {
        trigger(w, "acNew");
        if (!code.isEmpty()) setValue(w, "fkhbh", code);
        type(w->dbedtkhmc, name);
    }
    int priceRows(const QString& customer) {
        return fx->count(QStringLiteral("select count(*) from tproduct_customprice where fkhname = :c"),
                         {{"c", customer}});
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = std::make_unique<NoteFixture>(QStringList{QStringLiteral("documents_lines")});
        // Memories on, blank lines off, unless a test says otherwise.
        company(QStringLiteral("ftag1 = 1, ftag2 = 1, ftag4 = 1, ftag6 = 0"));
    }
    void cleanup() { fx.reset(); }

    // 华联超市 has lines of 5.00 and 1.50 on other notes and receipts of 3.25.
    void balanceSnapshot() {
        open();
        newNote(QStringLiteral("华联超市"), QStringLiteral("KH01"));
        addLine(w, QStringLiteral("螺丝"), 10, 2.5);
        addLine(w, QStringLiteral("扳手"), 1, 12.34);
        dialogs::testing::clear();
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(), QStringList{kPrintQuestion});
        const QVariantList money =
            db().select(QStringLiteral("select famountmoney, Fcurrentmoney, fbalancemoney"
                                       " from tsellout where fID = 102"))
                .rows.front();
        QCOMPARE(money, (QVariantList{3.25, 37.34, 40.59}));
        QCOMPARE(value(w, "Fcurrentmoney").toDouble(), 37.34);
        QVERIFY(!w->QMaster->isEditing());

        // Saved again later, the note's snapshot takes the data of that moment.
        db().execute(QStringLiteral("update tPayCustomer set fSum = 50 where fID = 1"));
        trigger(w, "acModify");
        addLine(w, QStringLiteral("垫片"), 2, 0.5);
        trigger(w, "acSave");
        QCOMPARE(db().select(QStringLiteral("select famountmoney, Fcurrentmoney, fbalancemoney"
                                            " from tsellout where fID = 102"))
                     .rows.front(),
                 (QVariantList{-44.75, 38.34, -6.41}));
    }

    // A customer name typed with blanks around it is the customer's: a note saved under
    // any of its spellings counts in the next note's balance, and it is one customer.
    void balanceOfANameTypedWithBlanks_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("leading blank first") << " 前空客户"
                                             << "前空客户";
        QTest::newRow("leading blank next") << "前空客户"
                                            << " 前空客户";
        QTest::newRow("blanks around both") << "  前空客户 "
                                            << " 前空客户  ";
    }
    void balanceOfANameTypedWithBlanks() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        open();
        newNote(first);
        addLine(w, QStringLiteral("螺丝"), 40, 2.5);
        trigger(w, "acSave");
        newNote(second);
        addLine(w, QStringLiteral("螺母"), 2, 0.5);
        trigger(w, "acSave");
        QCOMPARE(db().select(QStringLiteral("select famountmoney, Fcurrentmoney, fbalancemoney"
                                            " from tsellout where fID = 103"))
                     .rows.front(),
                 (QVariantList{100.0, 1.0, 101.0}));
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tCustomer where trim(fName) = '前空客户'")),
                 1);
    }

    // Every way of writing header and lines stores the note's total.
    void noteTotalByEveryWayOfSaving_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("save") << "save";
        QTest::newRow("close question") << "close";
    }
    void noteTotalByEveryWayOfSaving() {
        QFETCH(QString, how);
        open();
        newNote(QStringLiteral("大润发"));
        addLine(w, QStringLiteral("螺丝"), 10, 2.5);
        addLine(w, QStringLiteral("螺母"), 3, 0.5);
        if (how == QLatin1String("save")) {
            trigger(w, "acSave");
        } else {
            dialogs::testing::queueAnswer(Button::Yes);
            trigger(w, "acExit");
        }
        QCOMPARE(stored(QStringLiteral("select Fcurrentmoney from tsellout where fID = 102")).toDouble(),
                 26.5);
        // The rest of the chain runs only through "保存".
        QCOMPARE(stored(QStringLiteral("select famountmoney from tsellout where fID = 102")).isNull(),
                 how != QLatin1String("save"));
    }

    // Each line's price becomes the customer's price for the product, once.
    void pricesRemembered() {
        company(QStringLiteral("ftag2 = 0"));
        open();
        newNote(QStringLiteral("大润发"), QStringLiteral("KH02"));
        addLine(w, QStringLiteral("螺丝"), 10, 2.5);
        w->QDetail->edit();
        w->QDetail->fieldByName(QStringLiteral("FSPEC"))->setValue(QStringLiteral("M6"));
        w->QDetail->post();
        addLine(w, QStringLiteral("螺母"), 1, 0.6);
        trigger(w, "acSave");
        const QString rows = QStringLiteral(
            "select fkhCODE, fcode, fname, fspec, fcolor, funits, funitprice from tproduct_customprice"
            " where fkhname = '大润发' order by fname");
        // Empty values are remembered empty, never with the line above's.
        const db::ResultSet first = db().select(rows);
        QCOMPARE(first.rows.size(), size_t(2));
        QCOMPARE(first.rows.at(0), (QVariantList{"KH02", "", "螺丝", "M6", "", "", 2.5}));
        QCOMPARE(first.rows.at(1), (QVariantList{"KH02", "", "螺母", "", "", "", 0.6}));

        // Saved again with a new price: the row is updated, not doubled.
        trigger(w, "acModify");
        QVERIFY(w->QDetail->locate(QStringLiteral("FNAME"), QStringLiteral("螺母")));
        w->QDetail->edit();
        w->QDetail->fieldByName(QStringLiteral("fUnitPrice"))->setValue(0.7);
        w->QDetail->post();
        trigger(w, "acSave");
        QCOMPARE(priceRows(QStringLiteral("大润发")), 2);
        QCOMPARE(db().select(rows).rows.at(1).last(), QVariant(0.7));
    }

    void pricesNeedACustomerCode() {
        open();
        company(QStringLiteral("ftag1 = 0"));
        w->LoadNoteOptions();
        newNote(QStringLiteral("大润发"));
        addLine(w, QStringLiteral("螺丝"), 1, 2);
        trigger(w, "acSave");
        QCOMPARE(priceRows(QStringLiteral("大润发")), 0);
    }

    // A line without unit price is passed over by the price memory: the chain goes on
    // to the print question, and the operator is told the note was saved.
    void lineWithoutPriceIsSavedAndSaid() {
        open();
        newNote(QStringLiteral("大润发"), QStringLiteral("KH02"));
        addLine(w, QStringLiteral("螺丝"), 1, 2);
        trigger(w, "acAddLine");
        w->QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(QStringLiteral("螺母"));
        w->QDetail->post();
        addLine(w, QStringLiteral("扳手"), 1, 12);
        trigger(w, "acAddLine");
        w->QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(QStringLiteral("垫片"));
        w->QDetail->post();
        dialogs::testing::clear();
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(),
                 (QStringList{QStringLiteral("送货单已保存。第 2、4 行没有单价，没有记录为客户价格。"),
                              kPrintQuestion}));
        QCOMPARE(priceRows(QStringLiteral("大润发")), 2);
        QCOMPARE(fx->lines(102), 4);
        QVERIFY(!dmClient->adocnClient->inTransaction());
    }

    // A customer typed by name only is added with the next code of area 001.
    void newCustomer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("stored"); // the new customer's code, empty when none is added
        QTest::addColumn<int>("rowid");
        QTest::newRow("name only") << "新客户"
                                   << ""
                                   << "00008" << 8;
        QTest::newRow("typed code") << "新客户"
                                    << " XK1 "
                                    << "XK1" << 0;
        QTest::newRow("known name") << " 大润发 "
                                    << "KH09"
                                    << "" << 0;
    }
    void newCustomer() {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, stored);
        QFETCH(int, rowid);
        open();
        newNote(name, code);
        setValue(w, "flxr", QStringLiteral("李四"));
        addLine(w, QStringLiteral("螺丝"), 1, 2);
        trigger(w, "acSave");
        const int customers = fx->count(QStringLiteral("select count(*) from tCustomer"));
        QCOMPARE(customers, stored.isEmpty() ? 3 : 4);
        if (stored.isEmpty()) {
            QCOMPARE(value(w, "fkhbh").toString(), code);
            return;
        }
        const QVariantList row =
            db().select(QStringLiteral("select fcode, fname, fRelation, fareaid, fareacode,"
                                       " fstatus, frowid from tCustomer where fname = '新客户'"))
                .rows.front();
        QCOMPARE(row, (QVariantList{stored, "新客户", "李四", 1, "001", 1, rowid}));
        QCOMPARE(value(w, "fkhbh").toString(), stored);
        QCOMPARE(this->stored(QStringLiteral("select fkhbh from tsellout where fID = 102")).toString(),
                 stored);
        QVERIFY(w->QCustomer->locate(QStringLiteral("fCode"), stored));
    }

    // New products of the lines are added with the line's code or the next number.
    void newProducts() {
        open();
        newNote(QStringLiteral("大润发"));
        addLine(w, QStringLiteral("螺丝"), 1, 2); // known as 螺丝 M6 银色 个, not as 螺丝 without them
        addLine(w, QStringLiteral("扳手"), 1, 12);
        w->QDetail->edit();
        w->QDetail->fieldByName(QStringLiteral("fcode"))->setValue(QStringLiteral(" BS-1 "));
        w->QDetail->post();
        addLine(w, QStringLiteral("垫片"), 1, 1);
        w->QDetail->edit();
        w->QDetail->fieldByName(QStringLiteral("FUNITS"))->setValue(QStringLiteral("片"));
        w->QDetail->post();
        trigger(w, "acSave");
        const db::ResultSet added =
            db().select(QStringLiteral("select fcode, fname, fspec, fcolor, funitsname, ftypeid, ftypecode, "
                                       "fstatus, frowid from tProduct"
                                       " where fID > 4 order by fID"));
        QCOMPARE(added.rows.size(), size_t(2));
        QCOMPARE(added.rows.at(0), (QVariantList{"00008", "螺丝", "", "", "", 1, "001", 1, 8}));
        QCOMPARE(added.rows.at(1), (QVariantList{" BS-1 ", "扳手", "", "", "", 1, "001", 1, 0}));
        QCOMPARE(stored(QStringLiteral("select fcode from tselloutsub where fID = 102 and FNAME = '螺丝'")),
                 QVariant("00008"));
        QCOMPARE(stored(QStringLiteral("select fcode from tselloutsub where fID = 102 and FNAME = '扳手'")),
                 QVariant("BS-1"));
        QVERIFY(w->QProducts->locate(QStringLiteral("fCode"), QStringLiteral("00008")));
        QCOMPARE(w->QDetail->recNo(), 0);
    }

    void blankLinesRemoved_data() {
        QTest::addColumn<bool>("option");
        QTest::addColumn<int>("lines");
        QTest::newRow("blank lines on") << true << 2;
        QTest::newRow("blank lines off") << false << 4;
    }
    void blankLinesRemoved() {
        QFETCH(bool, option);
        QFETCH(int, lines);
        company(QStringLiteral("ftag2 = 0, ftag6 = %1, frows = 3").arg(int(option)));
        open();
        newNote(QStringLiteral("大润发"), QStringLiteral("KH02"));
        if (!option)
            for (int i = 0; i < 3; ++i) {
                trigger(w, "acAddLine");
                w->QDetail->post();
            }
        // Filled lines among blank ones, a name of blanks counting as none.
        w->QDetail->first();
        w->QDetail->edit();
        w->QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(QStringLiteral("螺丝"));
        w->QDetail->fieldByName(QStringLiteral("fUnitPrice"))->setValue(1);
        w->QDetail->post();
        w->QDetail->next();
        w->QDetail->edit();
        w->QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(QStringLiteral("  "));
        w->QDetail->post();
        addLine(w, QStringLiteral("螺母"), 1, 1);
        trigger(w, "acSave");
        QCOMPARE(fx->lines(102), lines);
        QCOMPARE(w->QDetail->recordCount(), lines);
        if (option) QCOMPARE(dialogs::testing::texts().last(), kPrintQuestion);
    }

    // Typed payment terms and sales categories join their lists, once.
    void listValuesRemembered() {
        open();
        newNote(QStringLiteral("大润发"));
        setValue(w, "fhkqx", QStringLiteral(" 季结 "));
        setValue(w, "fxslb", QStringLiteral("批发"));
        addLine(w, QStringLiteral("螺丝"), 1, 1);
        trigger(w, "acSave");
        trigger(w, "acModify");
        trigger(w, "acSave");
        QCOMPARE(fx->count(QStringLiteral(
                     "select count(*) from trefcode where domain_no = '货款期限' and low_value = '季结'")),
                 1);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from trefcode where domain_no = '销售类别'")), 2);
        // An empty term is a value like any other.
        trigger(w, "acModify");
        setValue(w, "fhkqx", QVariant());
        trigger(w, "acSave");
        QCOMPARE(fx->count(QStringLiteral(
                     "select count(*) from trefcode where domain_no = '货款期限' and low_value = ''")),
                 1);
    }

    // The save ends with one print question: OK prints the note and marks it printed.
    // Customers and products added anywhere since the lists were read are offered after
    // the next save: through the window's own connection (as the master-data editors
    // write), through the program's other connection, or by another copy of the program
    // on the file. A save reads a list again only when its table may have changed.
    void listsOfferWhatWasAddedElsewhere_data() {
        QTest::addColumn<QString>("writer"); // own, other, copy; empty for none
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("customersRead");
        QTest::addColumn<bool>("productsRead");
        const QString customer =
            QStringLiteral("insert into tCustomer (fCode, fName, fStatus) values ('KH9001', '新开客户', 1)");
        const QString product =
            QStringLiteral("insert into tProduct (fCode, fName, fStatus) values ('CP9001', '新到货品', 1)");
        QTest::newRow("customer, own connection") << "own" << customer << true << false;
        QTest::newRow("product, own connection") << "own" << product << false << true;
        QTest::newRow("customer, other connection") << "other" << customer << true << true;
        QTest::newRow("product, another copy") << "copy" << product << true << true;
        QTest::newRow("nothing added") << "" << QString() << false << false;
    }
    void listsOfferWhatWasAddedElsewhere() {
        QFETCH(QString, writer);
        QFETCH(QString, insert);
        QFETCH(bool, customersRead);
        QFETCH(bool, productsRead);
        company(QStringLiteral("ftag1 = 0, ftag2 = 0")); // the save itself adds neither
        open();
        if (writer == QLatin1String("own")) dmClient->adocnClient->execute(insert);
        if (writer == QLatin1String("other")) db().execute(insert);
        if (writer == QLatin1String("copy")) {
            db::Connection copy;
            copy.open(dmClient->adocnClient->fileName(), QString());
            copy.execute(insert);
        }
        QSignalSpy customerReads(w->QCustomer, &db::DataSet::modelReset);
        QSignalSpy productReads(w->QProducts, &db::DataSet::modelReset);
        newNote(QStringLiteral("大润发"), QStringLiteral("KH02"));
        addLine(w, QStringLiteral("螺丝"), 1, 2);
        trigger(w, "acSave");
        QCOMPARE(fx->headers(102), 1);
        QCOMPARE(!customerReads.isEmpty(), customersRead);
        QCOMPARE(!productReads.isEmpty(), productsRead);
        QCOMPARE(w->QCustomer->locate(QStringLiteral("fCode"), QStringLiteral("KH9001")),
                 insert.contains(QLatin1String("KH9001")));
        QCOMPARE(w->QProducts->locate(QStringLiteral("fCode"), QStringLiteral("CP9001")),
                 insert.contains(QLatin1String("CP9001")));
    }

    void printQuestion_data() {
        QTest::addColumn<Button>("answer");
        QTest::newRow("OK") << Button::Ok;
        QTest::newRow("Cancel") << Button::Cancel;
    }
    void printQuestion() {
        QFETCH(Button, answer);
        const bool ok = answer == Button::Ok;
        open();
        newNote(QStringLiteral("大润发"));
        addLine(w, QStringLiteral("螺丝"), 4, 2.5);
        dialogs::testing::clear();
        dialogs::testing::queueAnswer(answer);
        trigger(w, "acSave");
        QCOMPARE(dialogs::testing::texts(), QStringList{kPrintQuestion});
        QCOMPARE(dialogs::testing::shown().first().icon, dialogs::Icon::Warning);
        QCOMPARE(dialogs::testing::shown().first().buttons, dialogs::Button::Ok | dialogs::Button::Cancel);
        QCOMPARE(report::testing::printCount(), ok ? 1 : 0);
        QCOMPARE(stored(QStringLiteral("select Fstate from tsellout where fID = 102")),
                 ok ? QVariant(QStringLiteral("已打印")) : QVariant(QStringLiteral("未打印")));
        QVERIFY(!w->QMaster->isEditing());
        if (!ok) return;
        // The print shows the note as the chain left it, its snapshot included.
        const QString text = pdfText(fx->printed);
        for (const QString& expected : {QStringLiteral("XS2024030006"), QStringLiteral("大润发"),
                                        QStringLiteral("螺丝"), QStringLiteral("10.00")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
    }
};

QTEST_MAIN(tst_NoteFormSave)
#include "tst_NoteFormSave.moc"
