// Typed values kept: a value still being typed in a grid cell when a tool button or a
// short-cut saves, prints or refreshes is the one stored, in every window with an
// editable grid; a look-up box of a filter keeps exactly what is typed.
#include "app/MenuTable.h"
#include "documents/NoteTest.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerPriceList.h"
#include "masterdata/LogisticsCompanyList.h"
#include "masterdata/MasterdataTest.h"
#include "masterdata/PaymentMethodList.h"
#include "masterdata/ProductEditor.h"
#include "masterdata/VehicleList.h"
#include "reports/DeliveryDetailsReport.h"
#include "reports/ReceiptDetailsReport.h"
#include "reports/ReceivablesReport.h"
#include "reports/ReportTest.h"
#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using dialogs::Button;

namespace {

// Opens the cell of that column in the grid's current row and types into it as the
// keyboard does, without leaving it.
void typeInCell(grid::DBGrid* g, const QString& field, const QString& text) {
    // Selects the column, focuses the grid and opens the editor on the current row. A combo editor
    // takes the keys through its line edit. selectAll makes the typed text replace the old value,
    // and the final check proves the editor is still open, so nothing has been committed yet.
    g->setCurrentColumn(g->columnOf(field));
    g->setFocus();
    g->view()->edit(g->view()->currentIndex());
    QWidget* editor = g->activeEditor();
    QVERIFY2(editor, qPrintable(field));
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) edit = combo->lineEdit();
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QVERIFY(g->activeEditor());
}

// Types into a box character by character as the operator does: Latin letters and
// digits as keys, Chinese through the input method.
void typeKeys(QComboBox* box, const QString& text) {
    // Characters below 0x80 are sent as key clicks. Any other character is delivered as a
    // committed QInputMethodEvent string, as an input method would.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent e;
            e.setCommitString(QString(c));
            QCoreApplication::sendEvent(box, &e);
        }
    }
}

// The name may belong to a QAction or to a button; an action found under that name takes
// precedence.
void run(QWidget* w, const QString& name) {
    if (auto* a = w->findChild<QAction*>(name))
        a->trigger();
    else
        w->findChild<QAbstractButton*>(name)->click();
}

} // namespace

class tst_TypedValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() { dialogs::testing::clear(); }
    // Deletes the parentless TfrmBase windows a case left open. Holding them as QPointer means
    // that a window already deleted along with an earlier one is null by its turn, so qDeleteAll
    // does nothing for it.
    void cleanup() {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parent() && qobject_cast<TfrmBase*>(w)) windows << w;
        qDeleteAll(windows);
    }

    void typedCellIsStored_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("check"); // counts 1 when the typed value was stored

        // Gives 1 only when a ZZ222 row exists in the domain and no row of that domain has a NULL
        // low_value, so an added row stored empty fails the check.
        const QString ref = QStringLiteral("select count(*) from trefcode where domain_no = '%1' and "
                                           "low_value = 'ZZ222' and (select count(*) from trefcode where "
                                           "domain_no = '%1' and low_value is null) = 0");
        QTest::newRow("送货车号 增加 保存") << "送货车号" << true << "low_value"
                                            << "ZZ222"
                                            << "ToolButton6" << ref.arg(QStringLiteral("送货车号"));
        QTest::newRow("物流公司 增加 保存") << "快递物流" << true << "low_value"
                                            << "ZZ222"
                                            << "ToolButton6" << ref.arg(QStringLiteral("快递物流"));
        QTest::newRow("付款方式 增加 保存") << "付款方式" << true << "low_value"
                                            << "ZZ222"
                                            << "ToolButton6" << ref.arg(QStringLiteral("付款方式"));
        QTest::newRow("付款方式 改正 保存") << "付款方式" << false << "low_value"
                                            << "ZZ222"
                                            << "ToolButton6" << ref.arg(QStringLiteral("付款方式"));
        QTest::newRow("付款方式 改正 刷新") << "付款方式" << false << "low_value"
                                            << "ZZ222"
                                            << "ToolButton4" << ref.arg(QStringLiteral("付款方式"));

        // Counts BOM lines of parent product 1 that match the condition filled in per row.
        const QString bom = QStringLiteral("select count(*) from tBOM where fParentID = 1 and %1");
        QTest::newRow("BOM 用量 保存BOM")
            << "bom" << false << "fQty"
            << "7"
            << "acSaveLine" << bom.arg(QStringLiteral("fPartID = 2 and fQty = 7"));
        QTest::newRow("BOM 用量 产品保存") << "bom" << false << "fQty"
                                           << "7"
                                           << "acSave" << bom.arg(QStringLiteral("fPartID = 2 and fQty = 7"));
        QTest::newRow("BOM 子产品代码 保存BOM")
            << "bom" << true << "fCode"
            << "P003"
            << "acSaveLine" << bom.arg(QStringLiteral("fPartID = 3 and fQty = 1"));

        // A new note for 大润发 with one line: typed quantity 7 at unit price 2.5 gives 17.5 for the
        // line money and the note total. The note must also be marked printed with an id above
        // 101.
        QTest::newRow("送货单 新单 打印")
            << "note" << true << "fQty"
            << "7"
            << "acPrint"
            << "select count(*) from tselloutsub l join tsellout h on h.fID = l.fID where h.fkhmc = '大润发' "
               "and h.fID > 101 and l.fQty = 7 and l.fMoney = 17.5 and h.Fstate = '已打印' "
               "and h.Fcurrentmoney = 17.5";
        // Note 93's 螺丝 line is retyped to 9, and its money must become 13.5 once the note is
        // printed.
        QTest::newRow("送货单 已存单 打印")
            << "note" << false << "fQty"
            << "9"
            << "acPrint"
            << "select count(*) from tselloutsub l join tsellout h on h.fID = l.fID where h.fID = 93 and "
               "l.FNAME = '螺丝' and l.fQty = 9 and l.fMoney = 13.5 and h.Fstate = '已打印'";
    }
    // Opens one of three window kinds and types into a grid cell without leaving it, then runs the
    // tool button or action. The check query must return 1, the data set must no longer be
    // editing, and the grid must show the typed text. Only the note windows may have shown a box,
    // and only the print question.
    void typedCellIsStored() {
        QFETCH(QString, window);
        QFETCH(bool, newRow);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(QString, check);

        std::unique_ptr<NoteFixture> notes;
        std::unique_ptr<ProgramFixture> fx;
        QWidget* w = nullptr;
        grid::DBGrid* g = nullptr;
        // A new note gets its customer and a line whose name and unit price are set directly. An
        // existing note is opened as 93, put into modify mode and positioned on its 螺丝 line.
        if (window == QLatin1String("note")) {
            notes = std::make_unique<NoteFixture>();
            TfrmCustomerOut* note = notes->open();
            w = note;
            g = note->wwDGDetail;
            if (newRow) {
                trigger(note, "acNew");
                type(note->dbedtkhmc, QStringLiteral("大润发"));
                trigger(note, "acAddLine");
                note->QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(QStringLiteral("螺丝"));
                note->QDetail->fieldByName(QStringLiteral("fUnitPrice"))->setValue(2.5);
            } else {
                QVERIFY(showNote(note, 93));
                trigger(note, "acModify");
                QVERIFY(note->QDetail->locate(QStringLiteral("FNAME"), QStringLiteral("螺丝")));
            }
            // Answers the print confirmation that acPrint asks before printing.
            dialogs::testing::queueAnswer(Button::Ok); // 您确定要打印吗!
        } else if (window == QLatin1String("bom")) {
            fx = productsFixture();
            auto* product = frmBaseProduct = new TfrmBaseProduct;
            product->show();
            w = product;
            g = product->DBGridBom;
            product->QBaseInfo->setSql(QStringLiteral("Select * from tProduct order by fID"));
            product->QBaseInfo->open();
            QVERIFY(product->QBaseInfo->locate(QStringLiteral("fCode"), QStringLiteral("P001")));
            product->acModify->trigger();
            product->PageControl1->setCurrentWidget(product->DBGridBom->parentWidget());
            if (newRow) product->acAddLine->trigger();
        } else {
            fx = productsFixture();
            TfrmRefList* list = nullptr;
            // Each comma expression creates the form through form(...) and then yields the global
            // variable that creation fills.
            if (window == QStringLiteral("快递物流"))
                list = (form(frmwlgs).create(nullptr), frmwlgs);
            else if (window == QStringLiteral("付款方式"))
                list = (form(frmfkfs).create(nullptr), frmfkfs);
            else
                list = (form(frmshch).create(nullptr), frmshch);
            list->show();
            w = list;
            g = list->DBGridEh1;
            // In the new-row cases ToolButton1 adds an empty row, which the typed value must fill.
            if (newRow) list->ToolButton1->click();
        }
        // The check queries run on the client connection, which the fixtures set up for every
        // window kind.
        db::Connection& db = *dmClient->adocnClient;

        typeInCell(g, field, typed);
        run(w, action);
        QCOMPARE(db.scalar(check).toInt(), 1);
        QVERIFY(!g->dataSet()->isEditing());
        QCOMPARE(g->model()->displayText(g->currentRow(), g->columnOf(field)), typed);
        const QStringList boxes = dialogs::testing::texts();
        QVERIFY2(window == QLatin1String("note") ? boxes == QStringList{kPrintQuestion} : boxes.isEmpty(),
                 qPrintable(boxes.join(QLatin1Char('|'))));
    }

    // The list drops down as the operator types, the box keeps exactly the typed
    // text (nothing is completed from the list), and Delete deletes one character.
    void lookupBoxKeepsWhatIsTyped_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed"); // the beginning of a longer entry of the list
        QTest::newRow("送货明细 客户") << "fhmx"
                                       << "dblk1" << QStringLiteral("华联");
        QTest::newRow("送货明细 送货车号") << "fhmx"
                                           << "dblk_ch" << QStringLiteral("沪");
        QTest::newRow("送货明细 品名") << "fhmx"
                                       << "dblk2" << QStringLiteral("螺");
        QTest::newRow("送货明细 业务员") << "fhmx"
                                         << "DBLK_SELLER" << QStringLiteral("Y");
        QTest::newRow("应收款汇总 客户") << "khye"
                                         << "dblk_kh" << QStringLiteral("华联");
        QTest::newRow("收款明细 客户") << "skmx"
                                       << "dblk1" << QStringLiteral("华联");
        QTest::newRow("客户报价表 客户") << "khbj"
                                         << "dblk1" << QStringLiteral("浦");
        QTest::newRow("产品BOM 子产品代码") << "bom"
                                            << "dblkPart" << QStringLiteral("P00");
    }
    // The BOM row types into the LookupCombo cell editor of a freshly added line; the others find
    // the filter box by object name in a report or price-list window.
    void lookupBoxKeepsWhatIsTyped() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        std::unique_ptr<ProgramFixture> fx;
        QPointer<QWidget> w;
        if (window == QLatin1String("khbj") || window == QLatin1String("bom")) {
            fx = productsFixture();
        } else {
            fx = reportsFixture();
        }
        grid::LookupCombo* combo = nullptr;
        if (window == QLatin1String("bom")) {
            auto* product = frmBaseProduct = new TfrmBaseProduct;
            w = product;
            product->show();
            product->QBaseInfo->setSql(QStringLiteral("Select * from tProduct order by fID"));
            product->QBaseInfo->open();
            QVERIFY(product->QBaseInfo->locate(QStringLiteral("fCode"), QStringLiteral("P001")));
            product->acModify->trigger();
            product->PageControl1->setCurrentWidget(product->DBGridBom->parentWidget());
            product->acAddLine->trigger();
            grid::DBGrid* g = product->DBGridBom;
            g->setCurrentColumn(g->columnOf(QStringLiteral("fCode")));
            g->setFocus();
            g->view()->edit(g->view()->currentIndex());
            combo = qobject_cast<grid::LookupCombo*>(g->activeEditor());
        } else {
            if (window == QLatin1String("fhmx")) w = fhmxform = new Tfhmxform;
            if (window == QLatin1String("khye")) w = khyeform = new Tkhyeform;
            if (window == QLatin1String("skmx")) w = skmxform = new Tskmxform;
            if (window == QLatin1String("khbj")) w = khbjform = new Tkhbjform;
            w->show();
            combo = w->findChild<grid::LookupCombo*>(box);
            QVERIFY2(combo, qPrintable(box));
            combo->setFocus();
        }
        QVERIFY(combo);
        QCOMPARE(combo->objectName(), box);
        // The box has the focus in an active window, as when the operator types into it.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        combo->setFocus();
        QVERIFY(combo->lineEdit()->hasFocus());
        // The list must be closed before typing, so that the next check shows that typing itself
        // dropped it down.
        QVERIFY(!combo->view()->isVisible());
        typeKeys(combo, typed);
        QCOMPARE(combo->currentText(), typed);
        QVERIFY(combo->view()->isVisible());
        // With the cursor at the start, Delete removes only the first character, so "华联" must
        // become "联".
        combo->lineEdit()->setCursorPosition(0);
        QTest::keyClick(combo, Qt::Key_Delete);
        QCOMPARE(combo->currentText(), typed.mid(1));
        combo->hidePopup();
        // w is a QPointer, so the window is deleted here and cleanup finds nothing left of it.
        delete w;
    }

    // A prefix typed into a filter box stays a prefix: "沪" lists the notes of both
    // vehicles, not those of the first vehicle the list holds.
    void typedPrefixFiltersByThePrefix() {
        // After 沪 is typed into the vehicle box, ToolButton6 runs the report. The distinct, sorted
        // fShch values of the result must be exactly both 沪 vehicles.
        auto fx = reportsFixture();
        QPointer<Tfhmxform> w = fhmxform = new Tfhmxform;
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->dblk_ch->setFocus();
        typeKeys(w->dblk_ch, QStringLiteral("沪"));
        w->dblk_ch->hidePopup();
        w->ToolButton6->click();
        QStringList vehicles = resultRows(w->qrkmx, {QStringLiteral("fShch")});
        vehicles.removeDuplicates();
        vehicles.sort();
        QCOMPARE(vehicles, (QStringList{QStringLiteral("沪A001"), QStringLiteral("沪B002")}));
        delete w;
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot above in order.
QTEST_MAIN(tst_TypedValues)
#include "tst_TypedValues.moc"
