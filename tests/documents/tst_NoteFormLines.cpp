// The lines of the delivery-note window: products by code, name, picker and barcode,
// the customer's remembered prices, amounts and sums, the line menu and the column
// widths kept in DBConfig.ini.
#include "documents/NoteOptions.h"
#include "documents/NoteTest.h"
#include "masterdata/MasterdataTest.h"
#include "masterdata/ProductPicker.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>

using dialogs::Button;

namespace {

const char* const kLineFields[] = {"fcode", "FNAME", "FSPEC", "FCOLOR", "FUNITS", "fUnitPrice", "fPrePrice"};

// The current line's product columns as text, numbers without trailing zeros.
QStringList lineValues(TfrmCustomerOut* w) {
    QStringList out;
    for (const char* name : kLineFields) {
        const db::Field* f = w->QDetail->fieldByName(QString::fromLatin1(name));
        out << (f->isNull()                           ? QString()
                : f->kind() == db::FieldKind::Decimal ? QString::number(f->asFloat())
                                                      : f->asString());
    }
    return out;
}

db::Field* line(TfrmCustomerOut* w, const char* field) {
    return w->QDetail->fieldByName(QString::fromLatin1(field));
}

// The look-up editor of a column of the current line, open.
grid::LookupCombo* openCell(TfrmCustomerOut* w, const QString& field) {
    grid::DBGrid* g = w->wwDGDetail;
    g->setCurrentColumn(g->columnOf(field));
    g->view()->edit(g->view()->currentIndex());
    return qobject_cast<grid::LookupCombo*>(g->activeEditor());
}

// Types the text into the current line's cell of that column, as the operator does.
void typeCell(TfrmCustomerOut* w, const QString& field, const QString& text) {
    grid::DBGrid* g = w->wwDGDetail;
    g->commitEditor();
    g->setCurrentColumn(g->columnOf(field));
    g->view()->edit(g->view()->currentIndex());
    auto* cell = qobject_cast<QLineEdit*>(g->activeEditor());
    QVERIFY(cell);
    cell->selectAll();
    QTest::keyClicks(cell, text);
    g->commitEditor();
}

// The rows a query returns, one text a row, "NULL" for a value that is not there.
QStringList rowsOf(db::Connection& c, const QString& sql) {
    QStringList out;
    for (const QVariantList& row : c.select(sql).rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class tst_NoteFormLines : public QObject {
    Q_OBJECT
    std::unique_ptr<NoteFixture> fx;

    void company(const QString& assignments) {
        fx->program->db().execute(QStringLiteral("update tCompanyInfo set ") + assignments);
    }
    // The window, active, with a new note for the customer (none when empty).
    TfrmCustomerOut* newNote(const QString& customer) {
        TfrmCustomerOut* w = fx->open();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w)) return nullptr;
        trigger(w, "acNew");
        if (!customer.isEmpty()) type(w->dbedtkhmc, customer);
        return w;
    }
    // The first product found by that text (its name, for instance), chosen in the product
    // picker opened by a double click in the current line's code cell.
    void choose(TfrmCustomerOut* w, const QString& text) {
        grid::LookupCombo* box = openCell(w, QStringLiteral("fcode"));
        QVERIFY(box);
        // Chooses in the picker once it is open (the double click's own events come first).
        QTimer chooser;
        chooser.setInterval(10);
        connect(&chooser, &QTimer::timeout, this, [&chooser, text] {
            QPointer<TfrmProductFilter> p = frmProductFilter;
            if (!p || !p->isVisible()) return;
            chooser.stop();
            p->edtCode->setText(text);
            p->btFilter->click();
            p->btOk->click();
            if (p && p->isVisible()) p->btCancel->click();
        });
        chooser.start();
        QTest::mouseDClick(box->lineEdit(), Qt::LeftButton);
        QVERIFY(!chooser.isActive());
    }
    void scan(TfrmCustomerOut* w, const QString& barcode) {
        w->edt_barcode->setFocus();
        w->edt_barcode->setText(barcode);
        QTest::keyClick(w->edt_barcode, Qt::Key_Return);
    }
    // On a fresh database, the steps on the lines of the locked note 93 as an operator
    // with that price right, then "保存": what the note and the customer's prices hold
    // afterwards, and the messages on the way. The changed line (row, from 0) is stored
    // with that price and amount.
    void editLockedNote(const QString& steps, bool memory, const QString& right, int row,
                        const QVariant& price, double money, QStringList& stored) {
        fx.reset();
        fx = std::make_unique<NoteFixture>(QStringList{QStringLiteral("documents_lines")});
        AppDir = fx->program->dir.path() + QLatin1Char('/');
        company(QStringLiteral("ftag4 = %1").arg(int(memory)));
        db::Connection& c = fx->program->db();
        c.execute(QStringLiteral("update tsellout set flock = 1, fzt1 = '加密' where fID = 93"));
        PriceRightFlag = right;
        dialogs::testing::setHandler(
            [](const dialogs::Box& b) { return b.text == kPrintQuestion ? Button::Cancel : Button::Ok; });
        TfrmCustomerOut* w = fx->open();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(showNote(w, 93));
        grid::DBGrid* g = w->wwDGDetail;
        const bool shown = !right.isEmpty();
        QCOMPARE(g->isColumnVisible(g->columnOf(QStringLiteral("fUnitPrice"))), shown);
        if (steps == QLatin1String("barcode")) {
            scan(w, QStringLiteral("Ab-6903"));
        } else {
            trigger(w, "acModify");
            if (steps == QLatin1String("code") || steps == QLatin1String("picker"))
                trigger(w, "acAddLine");
            else
                w->QDetail->first();
            if (steps == QLatin1String("code") || steps == QLatin1String("product"))
                pick(openCell(w, QStringLiteral("fcode")), QStringLiteral("fCode"),
                     steps == QLatin1String("code") ? QStringLiteral("P1") : QStringLiteral("P3"));
            if (steps == QLatin1String("picker")) choose(w, QStringLiteral("垫片"));
            const QString qty = steps == QLatin1String("code")       ? QStringLiteral("3")
                                : steps == QLatin1String("picker")   ? QStringLiteral("5")
                                : steps == QLatin1String("quantity") ? QStringLiteral("4")
                                                                     : QString();
            if (!qty.isEmpty()) typeCell(w, QStringLiteral("fQty"), qty);
        }
        if (QTest::currentTestFailed()) return;
        trigger(w, "acSave");
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        const std::vector<QVariantList> lines =
            c.select(QStringLiteral("select fUnitPrice, fMoney from tselloutsub where fID = 93 order by id"))
                .rows;
        const QString who = shown ? QStringLiteral("with the right") : QStringLiteral("without the right");
        const bool added = steps != QLatin1String("product") && steps != QLatin1String("quantity");
        QVERIFY2(lines.size() == (added ? 3u : 2u), qPrintable(who));
        const QVariantList& line = lines.at(size_t(row));
        QVERIFY2(
            line.at(0).isNull() == price.isNull() && line.at(0).toDouble() == price.toDouble() &&
                line.at(1).toDouble() == money,
            qPrintable(QStringLiteral("%1: %2 %3").arg(who, line.at(0).toString(), line.at(1).toString())));
        // Stored right, and still out of the operator's sight.
        const db::DataSetModel* m = g->model();
        for (const QString& field : {QStringLiteral("fUnitPrice"), QStringLiteral("fMoney")})
            for (int r = 0; r < m->rowCount(); ++r)
                if (!shown) QVERIFY(m->data(m->index(r, g->columnOf(field))).toString().isEmpty());
        stored =
            rowsOf(c, QStringLiteral("select fcode, FNAME, FSPEC, FCOLOR, FUNITS, fQty, fUnitPrice, fMoney,"
                                     " fPrePrice from tselloutsub where fID = 93 order by id")) +
            rowsOf(c, QStringLiteral("select Fcurrentmoney, famountmoney, fbalancemoney from tsellout"
                                     " where fID = 93")) +
            rowsOf(c, QStringLiteral("select fkhname, fkhcode, fcode, fname, fspec, fcolor, funits,"
                                     " funitprice from tproduct_customprice order by id")) +
            dialogs::testing::texts();
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = std::make_unique<NoteFixture>(QStringList{QStringLiteral("documents_lines")});
        AppDir = fx->program->dir.path() + QLatin1Char('/');
    }
    void cleanup() {
        fx.reset();
        AppDir.clear();
        SelectedRecordId = 0;
        PriceRightFlag.clear();
    }

    // Each way of entering a product copies the values the product has.
    void productEntered_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected"); // code, name, spec, colour, unit, price, cost
        QTest::newRow("code list") << "code"
                                   << "P1" << QStringList{"P1", "螺丝", "M6", "银色", "个", "0.5", "0.3"};
        QTest::newRow("name list") << "name"
                                   << "螺母" << QStringList{"P2", "螺母", "M6", "", "个", "", "0.2"};
        QTest::newRow("code typed") << "typed"
                                    << "p3" << QStringList{"P3", "垫片", "", "", "片", "0.1", ""};
        QTest::newRow("picker") << "picker"
                                << "螺丝" << QStringList{"P1", "螺丝", "M6", "银色", "个", "0.5", "0.3"};
        // The barcode copies no prices; its product need not be active.
        QTest::newRow("barcode") << "barcode"
                                 << " 6902" << QStringList{"P2", "螺母", "M6", "", "个", "", ""};
        QTest::newRow("barcode in other letter case")
            << "barcode"
            << "aB-6903" << QStringList{"P3", "垫片", "", "", "片", "", ""};
        QTest::newRow("barcode of an inactive product")
            << "barcode"
            << "6904" << QStringList{"P4", "旧货", "", "", "个", "", ""};
    }
    void productEntered() {
        QFETCH(QString, how);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        TfrmCustomerOut* w = newNote(QStringLiteral("大润发"));
        QVERIFY(w);
        if (how == QLatin1String("barcode")) {
            scan(w, key);
            QCOMPARE(line(w, "fQty")->asFloat(), 1.0);
        } else {
            trigger(w, "acAddLine");
            if (how == QLatin1String("code")) {
                pick(openCell(w, QStringLiteral("fcode")), QStringLiteral("fCode"), key);
            } else if (how == QLatin1String("name")) {
                pick(openCell(w, QStringLiteral("FNAME")), QStringLiteral("fName"), key);
            } else if (how == QLatin1String("typed")) {
                grid::LookupCombo* box = openCell(w, QStringLiteral("fcode"));
                QVERIFY(box);
                box->setFocus();
                QTest::keyClicks(box->lineEdit(), key);
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            } else {
                choose(w, key);
                // Leaving the cell afterwards keeps the pick.
                w->wwDGDetail->moveToNextColumn();
            }
        }
        QCOMPARE(lineValues(w), expected);
        QVERIFY2(dialogs::testing::shown().isEmpty(), qPrintable(dialogs::testing::lastText()));
    }

    // A product leaves the line's earlier value where it has none.
    void productWithoutValuesKeepsTheLinesOwn() {
        TfrmCustomerOut* w = newNote(QStringLiteral("大润发"));
        QVERIFY(w);
        trigger(w, "acAddLine");
        pick(openCell(w, QStringLiteral("fcode")), QStringLiteral("fCode"), QStringLiteral("P1"));
        line(w, "fUnitPrice")->setValue(0.9);
        pick(openCell(w, QStringLiteral("fcode")), QStringLiteral("fCode"), QStringLiteral("P2"));
        QCOMPARE(lineValues(w), (QStringList{"P2", "螺母", "M6", "银色", "个", "0.9", "0.2"}));
        // The name is taken even when the product has none.
        fx->program->db().execute(QStringLiteral("update tProduct set fName = NULL where fCode = 'P3'"));
        w->QProducts->requery();
        pick(openCell(w, QStringLiteral("fcode")), QStringLiteral("fCode"), QStringLiteral("P3"));
        QVERIFY(line(w, "FNAME")->isNull());
        QCOMPARE(line(w, "FCOLOR")->asString(), QStringLiteral("银色"));
    }

    // Scans add a line or one more of a line, within an edit of the note.
    void barcodeScans_data() {
        QTest::addColumn<QString>("start"); // new, emptyQty, browse, audited
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QVariant>("qty"); // of the P1 line
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("the same barcode twice")
            << "new" << QStringList{"6901", "6901"} << 1 << QVariant(2.0) << QStringList{};
        QTest::newRow("two products")
            << "new" << QStringList{"6901", "6902", "6901"} << 2 << QVariant(2.0) << QStringList{};
        QTest::newRow("onto a line without quantity")
            << "emptyQty" << QStringList{"6901"} << 1 << QVariant(1.0) << QStringList{};
        QTest::newRow("unknown barcode")
            << "new" << QStringList{"123"} << 0 << QVariant() << QStringList{"条码错误!"};
        QTest::newRow("a note not being edited is edited")
            << "browse" << QStringList{"6901"} << 2 << QVariant(1.0) << QStringList{};
        QTest::newRow("an audited note takes none, and says why")
            << "audited" << QStringList{"6901"} << 0 << QVariant() << QStringList{"单据已审核，不能修改"};
        // Without a customer the price rule says so for every scan.
        QTest::newRow("no customer") << "noCustomer" << QStringList{"6901", "6901"} << 1 << QVariant(2.0)
                                     << QStringList{"请先选择客户!", "请先选择客户!"};
    }
    void barcodeScans() {
        QFETCH(QString, start);
        QFETCH(QStringList, scans);
        QFETCH(int, lines);
        QFETCH(QVariant, qty);
        QFETCH(QStringList, messages);
        TfrmCustomerOut* w = nullptr;
        if (start == QLatin1String("browse") || start == QLatin1String("audited")) {
            w = fx->open();
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            QVERIFY(showNote(w, start == QLatin1String("browse") ? 95 : 99));
        } else {
            w = newNote(start == QLatin1String("noCustomer") ? QString() : QStringLiteral("大润发"));
            QVERIFY(w);
        }
        if (start == QLatin1String("emptyQty")) {
            trigger(w, "acAddLine");
            line(w, "fcode")->setValue(QStringLiteral("P1"));
            line(w, "FNAME")->setValue(QStringLiteral("螺丝"));
            w->QDetail->post();
        }
        for (const QString& code : scans)
            scan(w, code);
        QCOMPARE(w->QDetail->recordCount(), lines);
        QCOMPARE(w->QMaster->isEditing(), start != QLatin1String("audited"));
        if (!qty.isNull()) {
            QVERIFY(w->QDetail->locate(QStringLiteral("fcode"), QStringLiteral("P1")));
            QCOMPARE(line(w, "fQty")->asFloat(), qty.toDouble());
        }
        QCOMPARE(dialogs::testing::texts(), messages);
        QVERIFY(w->edt_barcode->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->edt_barcode);
    }

    // The amount follows quantity and price as they are typed into their cells,
    // before the line is posted; money shows two decimals in the grid and the boxes.
    void amountFollowsTypedCells_data() {
        QTest::addColumn<QStringList>("typed"); // column, text, column, text
        QTest::newRow("quantity first") << QStringList{"fQty", "12", "fUnitPrice", "28"};
        QTest::newRow("price first") << QStringList{"fUnitPrice", "28", "fQty", "12"};
    }
    void amountFollowsTypedCells() {
        QFETCH(QStringList, typed);
        TfrmCustomerOut* w = newNote(QStringLiteral("大润发"));
        QVERIFY(w);
        trigger(w, "acAddLine");
        line(w, "FNAME")->setValue(QStringLiteral("螺丝"));
        grid::DBGrid* g = w->wwDGDetail;
        for (int i = 0; i < typed.size(); i += 2) {
            g->setCurrentColumn(g->columnOf(typed[i]));
            g->view()->edit(g->view()->currentIndex());
            auto* cell = qobject_cast<QLineEdit*>(g->activeEditor());
            QVERIFY(cell);
            cell->selectAll();
            QTest::keyClicks(cell, typed[i + 1]);
            g->commitEditor();
        }
        QVERIFY(w->QDetail->isEditing()); // not posted yet
        const int money = g->columnOf(QStringLiteral("fMoney"));
        QCOMPARE(g->model()->displayText(w->QDetail->recNo(), money), QStringLiteral("336.00"));
        w->QDetail->post();
        QCOMPARE(g->model()->displayText(w->QDetail->recNo(), money), QStringLiteral("336.00"));
        setValue(w, "FfreightMoney", 230);
        QCOMPARE(w->dbedtFreightMoney->text(), QStringLiteral("230.00"));
    }

    // An empty barcode box names no product, also when products have an empty or
    // blank barcode stored: Enter adds nothing, says nothing and edits nothing.
    void emptyBarcodeFindsNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("newNote");
        QTest::newRow("empty, new note") << "" << true;
        QTest::newRow("blanks, new note") << "   " << true;
        QTest::newRow("empty, saved note") << "" << false;
    }
    void emptyBarcodeFindsNothing() {
        QFETCH(QString, typed);
        QFETCH(bool, newNote);
        fx->program->db().execute(QStringLiteral("update tProduct set fbarcode = '' where fID = 1"));
        fx->program->db().execute(QStringLiteral("update tProduct set fbarcode = '  ' where fID = 2"));
        TfrmCustomerOut* w = nullptr;
        if (newNote) {
            w = this->newNote(QStringLiteral("大润发"));
        } else {
            w = fx->open();
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            QVERIFY(showNote(w, 95));
        }
        QVERIFY(w);
        const int lines = w->QDetail->recordCount();
        scan(w, typed);
        QCOMPARE(w->QDetail->recordCount(), lines);
        QCOMPARE(w->QMaster->isEditing(), newNote);
        QVERIFY(dialogs::testing::shown().isEmpty());
        QVERIFY(w->edt_barcode->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->edt_barcode);
    }

    // Setting a quantity takes the customer's remembered price when the option is on.
    void customerPrice_data() {
        QTest::addColumn<bool>("memory");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("product"); // name, spec, colour, unit
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("message");
        const QStringList screw{"螺丝", "M6", "银色", "个"};
        QTest::newRow("first remembered row") << true << "华联超市" << screw << QVariant(0.45) << "";
        QTest::newRow("memory off") << false << "华联超市" << screw << QVariant() << "";
        QTest::newRow("another customer") << true << "大润发" << screw << QVariant() << "";
        QTest::newRow("customer name with blanks") << true << " 华联超市 " << screw << QVariant(0.45) << "";
        QTest::newRow("empty specification matches empty")
            << true << "华联超市" << QStringList{"垫片", "", "", "片"} << QVariant(0.08) << "";
        QTest::newRow("no specification matches only 0")
            << true << "华联超市" << QStringList{"螺母", "", "", "个"} << QVariant() << "";
        QTest::newRow("no specification matches 0")
            << true << "华联超市" << QStringList{"螺母", "0", "0", "个"} << QVariant(0.15) << "";
        QTest::newRow("no customer") << true << "" << screw << QVariant() << "请先选择客户!";
        QTest::newRow("no product, option off")
            << false << "华联超市" << QStringList{"", "M6", "", ""} << QVariant() << "请先选择产品!";
    }
    void customerPrice() {
        QFETCH(bool, memory);
        QFETCH(QString, customer);
        QFETCH(QStringList, product);
        QFETCH(QVariant, price);
        QFETCH(QString, message);
        company(QStringLiteral("ftag4 = %1").arg(int(memory)));
        TfrmCustomerOut* w = newNote(QString());
        QVERIFY(w);
        setValue(w, "fkhmc", customer);
        trigger(w, "acAddLine");
        const char* const fields[] = {"FNAME", "FSPEC", "FCOLOR", "FUNITS"};
        for (int i = 0; i < 4; ++i)
            if (!product[i].isEmpty()) line(w, fields[i])->setValue(product[i]);
        line(w, "fQty")->setValue(4);
        QCOMPARE(line(w, "fQty")->asFloat(), 4.0); // the quantity is taken in every case
        QCOMPARE(line(w, "fUnitPrice")->value().isNull(), price.isNull());
        if (!price.isNull()) {
            QCOMPARE(line(w, "fUnitPrice")->asFloat(), price.toDouble());
            QCOMPARE(line(w, "fMoney")->asFloat(), db::roundTo(4 * price.toDouble(), 2));
        }
        QCOMPARE(dialogs::testing::texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }

    void amountsAndSums() {
        TfrmCustomerOut* w = newNote(QStringLiteral("大润发"));
        QVERIFY(w);
        addLine(w, QStringLiteral("螺丝"), 10, 2.5);
        QCOMPARE(line(w, "fMoney")->asFloat(), 25.0);
        // A unit price and a quantity set the amount at once.
        trigger(w, "acAddLine");
        line(w, "FNAME")->setValue(QStringLiteral("螺母"));
        line(w, "fUnitPrice")->setValue(1.333); // two decimals stored
        QCOMPARE(line(w, "fMoney")->asFloat(), 0.0);
        line(w, "fQty")->setValue(3);
        QCOMPARE(line(w, "fMoney")->asFloat(), 3.99);
        w->QDetail->post();
        QCOMPARE(line(w, "fMoney")->asFloat(), 3.99);
        // An amount typed by the operator is replaced when the line is posted.
        w->QDetail->edit();
        line(w, "fMoney")->setValue(100);
        w->QDetail->post();
        QCOMPARE(line(w, "fMoney")->asFloat(), 3.99);
        // Enter in the amount column works it out at once.
        w->QDetail->edit();
        line(w, "fQty")->setValue(4);
        w->wwDGDetail->setCurrentColumn(w->wwDGDetail->columnOf(QStringLiteral("fMoney")));
        w->wwDGDetail->setFocus();
        QTest::keyClick(w->wwDGDetail->view(), Qt::Key_Return);
        QCOMPARE(line(w, "fMoney")->asFloat(), 5.32);
        QVERIFY(w->QDetail->isEditing());

        addLine(w, QStringLiteral("垫片"), 0.5, 0.1);
        QCOMPARE(w->wwDGDetail->footerText(QStringLiteral("fcode")), QStringLiteral("合计："));
        QCOMPARE(w->wwDGDetail->footerText(QStringLiteral("fQty")).toDouble(), 14.5);
        QCOMPARE(w->wwDGDetail->footerText(QStringLiteral("fMoney")), QStringLiteral("30.37"));
    }

    // The save tool button takes no focus: a quantity still in its cell is saved
    // with the line and its amount.
    void saveTakesTheCellBeingTyped() {
        TfrmCustomerOut* w = newNote(QStringLiteral("大润发"));
        QVERIFY(w);
        trigger(w, "acAddLine");
        line(w, "FNAME")->setValue(QStringLiteral("螺丝"));
        line(w, "fUnitPrice")->setValue(2.5);
        grid::DBGrid* g = w->wwDGDetail;
        g->setCurrentColumn(g->columnOf(QStringLiteral("fQty")));
        g->setFocus();
        g->view()->edit(g->view()->currentIndex());
        QWidget* editor = g->activeEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("7"));
        const int fid = value(w, "fID").toInt();
        trigger(w, "acSave");
        QCOMPARE(w->QMaster->state(), db::DataSetState::Browse);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tselloutsub where fID = :f and fQty = 7 "
                                          "and fMoney = 17.5"),
                           {{"f", fid}}),
                 1);
        QCOMPARE(
            fx->count(QStringLiteral("select count(*) from tsellout where fID = :f and Fcurrentmoney = 17.5"),
                      {{"f", fid}}),
            1);
    }

    // An operator without the price right who changes a locked note's lines sees no
    // price or amount, yet the note stores what the same steps store for an operator
    // with the right: each line's price, amount and cost, the note's total and the
    // customer's remembered prices.
    void lockedNoteStoresWhatTheRightStores_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("memory"); // prices taken from the customer's remembered ones
        QTest::addColumn<int>("row");     // the line the steps change, from 0
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<double>("money");
        QTest::newRow("line by code") << "code" << false << 2 << QVariant(0.5) << 1.5;
        QTest::newRow("line by code, remembered price") << "code" << true << 2 << QVariant(0.45) << 1.35;
        QTest::newRow("line by picker") << "picker" << false << 2 << QVariant(0.1) << 0.5;
        QTest::newRow("line by picker, remembered price") << "picker" << true << 2 << QVariant(0.08) << 0.4;
        QTest::newRow("line by barcode") << "barcode" << false << 2 << QVariant() << 0.0;
        QTest::newRow("line by barcode, remembered price")
            << "barcode" << true << 2 << QVariant(0.08) << 0.08;
        QTest::newRow("another product") << "product" << false << 0 << QVariant(0.1) << 0.2;
        QTest::newRow("another product, memory on") << "product" << true << 0 << QVariant(0.1) << 0.2;
        QTest::newRow("another quantity") << "quantity" << false << 0 << QVariant(1.5) << 6.0;
        QTest::newRow("another quantity, memory on") << "quantity" << true << 0 << QVariant(1.5) << 6.0;
    }
    void lockedNoteStoresWhatTheRightStores() {
        QFETCH(QString, steps);
        QFETCH(bool, memory);
        QFETCH(int, row);
        QFETCH(QVariant, price);
        QFETCH(double, money);
        QStringList withRight;
        editLockedNote(steps, memory, QStringLiteral("A"), row, price, money, withRight);
        if (QTest::currentTestFailed()) return;
        QStringList withoutRight;
        editLockedNote(steps, memory, QString(), row, price, money, withoutRight);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(withoutRight, withRight);
    }

    // After "增加" typing goes into the new line's first column, not into the header
    // box that had the focus.
    void addedLineTakesTheTyping() {
        TfrmCustomerOut* w = newNote(QString());
        QVERIFY(w);
        w->dbedtHandWorkNO->setFocus();
        trigger(w, "acAddLine");
        for (const char key : {'P', '1'})
            QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(w->dbedtHandWorkNO->text().isEmpty());
        QCOMPARE(w->wwDGDetail->currentColumn(), w->wwDGDetail->columnOf(QStringLiteral("fcode")));
        auto* box = qobject_cast<grid::LookupCombo*>(w->wwDGDetail->activeEditor());
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("P1"));
    }

    // The line menu works on a note that is not being edited by editing it first.
    void lineMenu_data() {
        QTest::addColumn<int>("note");
        QTest::addColumn<bool>("edits");
        QTest::newRow("browsed note") << 93 << true;
        QTest::newRow("audited note") << 99 << false;
    }
    void lineMenu() {
        QFETCH(int, note);
        QFETCH(bool, edits);
        TfrmCustomerOut* w = fx->open();
        QVERIFY(showNote(w, note));
        const int lines = w->QDetail->recordCount();
        auto* add = w->findChild<QAction*>(QStringLiteral("mnuAddLine"));
        QCOMPARE(add->text(), QStringLiteral("增加一行"));
        add->trigger();
        QCOMPARE(w->QMaster->isEditing(), edits);
        QCOMPARE(w->QDetail->recordCount(), lines + int(edits));
        if (!edits) return;
        w->QDetail->cancel();
        trigger(w, "acCancel"); // answered OK: nothing of the edit is kept
        QCOMPARE(fx->lines(note), lines);
        w->findChild<QAction*>(QStringLiteral("mnuDelLine"))->trigger();
        QVERIFY(w->QMaster->isEditing());
        QCOMPARE(w->QDetail->recordCount(), lines - 1);
        QCOMPARE(fx->lines(note), lines); // held in the line batch until the save
        const QList<QAction*> items = w->Pop_detail->actions();
        QCOMPARE(items.size(), 4);
        QVERIFY(items.last()->text().isEmpty());
        QCOMPARE(items.last()->toolTip(), QStringLiteral("打印模板设置"));
    }

    // Without settings the columns open at their designed widths, all of them in
    // sight in a maximised window at 1366 × 768; the operator's widths persist.
    void columnWidths() {
        TfrmCustomerOut* w = fx->open();
        const QList<int> designed{17, 21, 12, 12, 6, 10, 13, 10, 9, 13};
        for (int c = 0; c < 10; ++c)
            QCOMPARE(w->wwDGDetail->columnWidthChars(c), designed[c]);
        w->setWindowState(Qt::WindowNoState);
        w->resize(1366, 740); // the screen less a task bar
        QTest::qWait(20);
        QTableView* lines = w->wwDGDetail->view();
        const QHeaderView* header = lines->horizontalHeader();
        QCOMPARE(lines->horizontalScrollBar()->value(), 0);
        QVERIFY2(header->sectionViewportPosition(9) + header->sectionSize(9) <= lines->viewport()->width(),
                 qPrintable(QString::number(header->length())));
        w->wwDGDetail->setColumnWidthChars(0, 12);
        w->wwDGDetail->setColumnWidthChars(7, 9);
        w->findChild<QAction*>(QStringLiteral("mnuSaveGrid"))->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("网格配置保存成功!")});
        QSettings ini(AppDir + QStringLiteral("DBConfig.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("A001/DBDETAIL.FCODE")).toInt(), 12);
        QCOMPARE(ini.value(QStringLiteral("A001/DBDETAIL.Fmoney")).toInt(), 9);
        QCOMPARE(ini.value(QStringLiteral("A001/DBDETAIL.Fnotes")).toInt(), 13);
        ini.setValue(QStringLiteral("A001/DBDETAIL.Fnotes"), 44);
        ini.remove(QStringLiteral("A001/DBDETAIL.FSPEC"));
        ini.sync();
        delete fx->w;
        w = fx->open();
        QCOMPARE(w->wwDGDetail->columnWidthChars(0), 12);
        QCOMPARE(w->wwDGDetail->columnWidthChars(2), 12);
        QCOMPARE(w->wwDGDetail->columnWidthChars(7), 9);
        QCOMPARE(w->wwDGDetail->columnWidthChars(9), 44);
    }
};

QTEST_MAIN(tst_NoteFormLines)
#include "tst_NoteFormLines.moc"
