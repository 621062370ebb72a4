// The note list: its filters and their match kinds, the state tree, the grids and
// their footers, the hidden prices; and the read-only note view of the report windows.
#include "app/MenuTable.h"
#include "dbui/DataSetModel.h"
#include "documents/NoteBatchWindow.h"
#include "documents/NoteListWindow.h"
#include "documents/NoteSearchDialog.h"
#include "documents/NoteTest.h"
#include "documents/ReadOnlyNoteView.h"
#include "grid/DBGrid.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Reads the fNO field of every record, in row order. An inactive data set gives an empty list
// without reading any rows, so a query that never ran compares equal to an empty expectation.
QStringList numbers(db::DataSet* ds) {
    QStringList all;
    if (!ds->isActive()) return all;
    for (int r = 0; r < ds->recordCount(); ++r)
        all << ds->valueAt(r, QStringLiteral("fNO")).toString();
    return all;
}

// Lists header captions only for the columns visibleColumns reports, in that order. A column the
// grid hides, such as a withheld price, is left out of the list.
QStringList shownCaptions(const grid::DBGrid* g) {
    QStringList all;
    for (int c : g->visibleColumns())
        all << g->model()->headerData(c, Qt::Horizontal).toString();
    return all;
}

// Searches the whole tree, nested items included, for an exact text match and returns the first
// hit. With no match it returns null, which the caller checks.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// init runs before every test slot and builds a fresh NoteFixture. cleanup deletes the list window
// first, then drops the fixture it reads from.
class tst_NoteListWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<NoteFixture> fx;
    // A QPointer turns null when the window destroys itself after close. The close tests rely on
    // that, and the delete in cleanup then gets a null pointer.
    QPointer<Tfrm_shdlb> list;

    // The list as the menu opens it, over April 2024.
    Tfrm_shdlb* open() {
        // Opens the window through the menu table's factory, the same entry
        // opensEmptyWithTodaysDates checks.
        const MenuItemDef* item = menuItemByCaption(QStringLiteral("送货单列表"));
        list = qobject_cast<Tfrm_shdlb*>(item->window.create(nullptr));
        list->show();
        // The dates are set after show, over whatever the window starts with. The query tests
        // therefore run over April 1 to 30, both ends included.
        list->dt1->setDate(QDate(2024, 4, 1));
        list->dt2->setDate(QDate(2024, 4, 30));
        return list;
    }
    // Makes the node current before clicking its centre, so a handler that reads currentItem sees
    // it. A failed QVERIFY2 here returns only from this helper, with the test already marked
    // failed.
    void click(const QString& text) {
        QTreeWidgetItem* item = node(list->TreeView1, text);
        QVERIFY2(item, qPrintable(text));
        list->TreeView1->setCurrentItem(item);
        // visualItemRect is in viewport coordinates, which is why the click goes to the viewport
        // and not the tree widget.
        const QRect r = list->TreeView1->visualItemRect(item);
        QTest::mouseClick(list->TreeView1->viewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    // Switches dialogs into the mode whose texts and shown lists the tests read, and whose answers
    // queueAnswer supplies.
    void initTestCase() { dialogs::testing::enable(); }
    void init() { fx = std::make_unique<NoteFixture>(QStringList{QStringLiteral("documents_notelist")}); }
    void cleanup() {
        delete list;
        fx.reset();
    }

    void opensEmptyWithTodaysDates() {
        const MenuItemDef* item = menuItemByCaption(QStringLiteral("送货单列表"));
        QVERIFY(item && item->window);
        list = qobject_cast<Tfrm_shdlb*>(item->window.create(nullptr));
        // The created window must also be the one held in frm_shdlb.
        QVERIFY(list && frm_shdlb == list);
        list->show();
        QCOMPARE(list->windowTitle(), QStringLiteral("送货单列表"));
        // Both date boxes open on the same single day, so the starting range covers one day.
        QCOMPARE(list->dt1->date(), QDate(2024, 3, 15));
        QCOMPARE(list->dt2->date(), QDate(2024, 3, 15));
        // Opening runs no note query: qrkmx stays inactive until a search. Qseller and qgys,
        // however, are already active.
        QVERIFY(!list->qrkmx->isActive());
        QVERIFY(list->dblk1->currentText().isEmpty());
        QVERIFY(list->Qseller->isActive() && list->qgys->isActive());
        // The second top-level node starts expanded.
        QVERIFY(list->TreeView1->topLevelItem(1)->isExpanded());
        for (QToolButton* hidden :
             {list->ToolButton1, list->ToolButton2, list->ToolButton3, list->ToolButton5})
            QVERIFY(hidden->isHidden());
        QCOMPARE(list->ToolButton11->text(), QStringLiteral("打   印"));
        QCOMPARE(list->ToolButton10->text(), QStringLiteral(" 打印设置"));
        // frm_shdlb must be null only after the deferred deletes are flushed. Closing therefore
        // has to end in the window's destruction.
        list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frm_shdlb);
    }

    void filters_data() {
        // Each row fills the six boxes in the order noted. The with lambda copies the all-empty
        // list and sets just one box, so a row tests one filter at a time.
        QTest::addColumn<QStringList>("boxes"); // customer, order, salesman, vehicle, logistics, payment
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        const QStringList none(6, QString());
        auto with = [&](int box, const QString& text) {
            QStringList b = none;
            b[box] = text;
            return b;
        };
        const QDate d1(2024, 4, 1), d30(2024, 4, 30);
        // Every note of the range with a customer name; missing values do not matter.
        QTest::newRow("all empty") << none << d1 << d30
                                   << QStringList{"XS2024040001", "XS2024040002", "XS2024040003",
                                                  "XS2024040004", "XS2024040006", "XS2024040008"};
        // The blanks around the text are dropped and the customer name must begin with it. " 大润发 "
        // keeps notes 0003 and 0004.
        QTest::newRow("customer prefix")
            << with(0, " 大润发 ") << d1 << d30 << QStringList{"XS2024040003", "XS2024040004"};
        // A match inside the name is not enough. The empty result also brings up the no-data
        // message that filters checks.
        QTest::newRow("customer inside the name") << with(0, "润发") << d1 << d30 << QStringList{};
        // Lower-case "ht" must still find the order numbers, so this filter ignores letter case.
        QTest::newRow("order number, any case")
            << with(1, "ht") << d1 << d30 << QStringList{"XS2024040001", "XS2024040004", "XS2024040006"};
        // The text 0 picks the notes that have no order number, not ones containing a 0. The
        // salesman and logistics rows below follow the same rule.
        QTest::newRow("order 0 finds missing ones")
            << with(1, "0") << d1 << d30 << QStringList{"XS2024040002", "XS2024040003", "XS2024040008"};
        QTest::newRow("salesman 0") << with(2, "0") << d1 << d30 << QStringList{"XS2024040002"};
        QTest::newRow("vehicle") << with(3, "沪A") << d1 << d30
                                 << QStringList{"XS2024040001", "XS2024040004", "XS2024040006"};
        QTest::newRow("logistics 0") << with(4, "0") << d1 << d30
                                     << QStringList{"XS2024040002", "XS2024040008"};
        QTest::newRow("payment") << with(5, "月结") << d1 << d30 << QStringList{"XS2024040003"};
        // "%" is taken literally, not as a wildcard, so no note matches.
        QTest::newRow("a wildcard is a character") << with(1, "%") << d1 << d30 << QStringList{};
        // From and to on the same last day still return that day's note, so the upper bound is
        // inclusive.
        QTest::newRow("last day, both ends included") << none << d30 << d30 << QStringList{"XS2024040006"};
        QTest::newRow("first day") << none << d1 << d1 << QStringList{"XS2024040001"};
    }
    // Fills every box and both dates, then runs the query with ToolButton6. An empty result must
    // raise exactly the no-data message; a result with rows must raise no message at all.
    void filters() {
        QFETCH(QStringList, boxes);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        open();
        list->dt1->setDate(from);
        list->dt2->setDate(to);
        list->dblk1->setEditText(boxes[0]);
        list->Edit4->setText(boxes[1]);
        list->DBLK_SELLER->setEditText(boxes[2]);
        list->DBLK_SHCH->setEditText(boxes[3]);
        list->DBLK_WLGS->setEditText(boxes[4]);
        list->DBLK_FKFS->setEditText(boxes[5]);
        list->ToolButton6->click();
        QCOMPARE(numbers(list->qrkmx), expected);
        QCOMPARE(dialogs::testing::texts(),
                 expected.isEmpty() ? QStringList{QStringLiteral("对不起,无相应数据!")} : QStringList());
    }

    // Return in the end date runs the same query as ToolButton6. Over April that gives the six
    // notes of the "all empty" row.
    void enterInADateRunsTheQuery() {
        open();
        QTest::keyClick(list->dt2, Qt::Key_Return);
        QCOMPARE(list->qrkmx->recordCount(), 6);
    }

    void stateTree_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"XS2024040001", "XS2024040002", "XS2024040003",
                              "XS2024040004", "XS2024040006", "XS2024040008"};
        QTest::newRow("所有送货单") << "所有送货单" << all;
        QTest::newRow("送货单状态") << "送货单状态" << all;
        QTest::newRow("待签回") << "待签回" << QStringList{"XS2024040001", "XS2024040006"};
        QTest::newRow("已签回") << "已签回" << QStringList{"XS2024040002"};
        QTest::newRow("已作废") << "已作废" << QStringList{"XS2024040003"};
        QTest::newRow("公司配送") << "公司配送"
                                  << QStringList{"XS2024040001", "XS2024040004", "XS2024040006"};
        QTest::newRow("第三方物流配送") << "第三方物流配送" << QStringList{"XS2024040003"};
        QTest::newRow("客户自提") << "客户自提" << QStringList{"XS2024040002"};
        // A note without a state was never printed.
        QTest::newRow("未打印") << "未打印" << QStringList{"XS2024040004", "XS2024040008"};
        // Every state but "未打印".
        QTest::newRow("已打印") << "已打印"
                                << QStringList{"XS2024040001", "XS2024040002", "XS2024040003",
                                               "XS2024040006"};
    }
    // The node click narrows the rows the query already fetched. The Fstate footer counts the rows
    // left, e.g. "2" for 待签回. A new query brings back all six while the node stays current.
    void stateTree() {
        QFETCH(QString, node);
        QFETCH(QStringList, expected);
        open();
        list->ToolButton6->click();
        click(node);
        QCOMPARE(numbers(list->qrkmx), expected);
        QCOMPARE(list->DBGridEh1->footerText(QStringLiteral("Fstate")), QString::number(expected.size()));
        // The next query shows the whole result again, the node staying selected.
        list->ToolButton6->click();
        QCOMPARE(list->qrkmx->recordCount(), 6);
        QCOMPARE(list->TreeView1->currentItem()->text(0), node);
    }

    void footersFollowTheFilterAndTheSelectedNote() {
        // With "A" the line amounts are held; pricesNeedTheRight shows that a blank right nulls
        // them.
        PriceRightFlag = QStringLiteral("A"); // the lines' amounts are held
        open();
        list->ToolButton6->click();
        // Over all six notes the footers show freight 15.00 and total 285.50. The line footers
        // cover only the lines of the current note.
        QCOMPARE(list->DBGridEh1->footerText(QStringLiteral("FfreightMoney")), QStringLiteral("15.00"));
        QCOMPARE(list->DBGridEh1->footerText(QStringLiteral("Fcurrentmoney")), QStringLiteral("285.50"));
        QCOMPARE(list->DBGridEh2->footerText(QStringLiteral("fMoney")), QStringLiteral("100.00"));
        QCOMPARE(list->DBGridEh2->footerText(QStringLiteral("fQty")), QStringLiteral("120"));

        // A click on another note's row: its lines and their sums.
        QTableView* notes = list->DBGridEh1->view();
        // The cell at row 1, column 1 is the second note. Clicking it moves qrkmx to fID 202, and
        // Qdetail reloads that note's single line, so the line footers fall to 50.50 and 1.
        const QRect second = notes->visualRect(notes->model()->index(1, 1));
        QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(list->qrkmx->fieldByName(QStringLiteral("fID"))->asInt(), 202);
        QCOMPARE(list->Qdetail->recordCount(), 1);
        QCOMPARE(list->DBGridEh2->footerText(QStringLiteral("fMoney")), QStringLiteral("50.50"));
        QCOMPARE(list->DBGridEh2->footerText(QStringLiteral("fSOQty")), QStringLiteral("1"));

        // The tree filter also narrows the note footers: the two 待签回 notes total 170.00, against
        // 285.50 for all six.
        click(QStringLiteral("待签回"));
        QCOMPARE(list->DBGridEh1->footerText(QStringLiteral("Fcurrentmoney")), QStringLiteral("170.00"));
    }

    void pricesNeedTheRight_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("shown");
        // A single blank is a right that hides the prices.
        QTest::newRow("without") << " " << false;
        QTest::newRow("with") << "A" << true;
    }
    void pricesNeedTheRight() {
        QFETCH(QString, right);
        QFETCH(bool, shown);
        // The right is set before open so the window is built under it.
        PriceRightFlag = right;
        open();
        const QStringList lines = shownCaptions(list->DBGridEh2);
        QCOMPARE(lines.contains(QStringLiteral("单价")), shown);
        QCOMPARE(lines.contains(QStringLiteral("金额")), shown);
        // Quantity, freight and the note total stay visible whatever the right.
        QVERIFY(lines.contains(QStringLiteral("数量")));
        const QStringList notes = shownCaptions(list->DBGridEh1);
        QVERIFY(notes.contains(QStringLiteral("运费")));
        QVERIFY(notes.contains(QStringLiteral("总金额")));

        // Hidden, the values are not even held: nothing reading the grid's cells (the
        // accessibility interface, a copy) finds them.
        list->ToolButton6->click();
        QVERIFY(list->Qdetail->recordCount() > 0);
        const db::DataSetModel* model = list->DBGridEh2->model();
        for (const QString& field : {QStringLiteral("fUnitPrice"), QStringLiteral("fMoney")}) {
            // Reads the cell through the model, the way an accessibility client or a copy would.
            // Without the right, the field itself must be null, not just hidden in the grid.
            const QString text = model->data(model->index(0, list->DBGridEh2->columnOf(field))).toString();
            QCOMPARE(!text.isEmpty(), shown);
            QCOMPARE(list->Qdetail->fieldByName(field)->isNull(), !shown);
        }
        // The note total footer stays 285.50 with or without the right.
        QCOMPARE(list->DBGridEh1->footerText(QStringLiteral("Fcurrentmoney")), QStringLiteral("285.50"));
    }

    // Typing a full customer name puts that customer's code, KH02, in the box's tooltip. Clearing
    // the text clears the tooltip.
    void customerHintAndPicker() {
        open();
        list->dblk1->setEditText(QStringLiteral("大润发"));
        QCOMPARE(list->dblk1->toolTip(), QStringLiteral("KH02"));
        list->dblk1->setEditText(QString());
        QCOMPARE(list->dblk1->toolTip(), QString());
    }

    void printsTheNotesLeftByTheTreeThroughItsTemplate() {
        // AppDir points at the test resources, so the template resolves to report/shdlb.rmf
        // beneath it. It is cleared at the end because it is global.
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/");
        open();
        list->ToolButton6->click();
        click(QStringLiteral("待签回"));
        bool previewed = false;
        // The handler stands in for the interactive preview. It is reset right after the click so
        // later tests see no handler.
        report::testing::setPreviewHandler([&](report::PreviewWindow&) { previewed = true; });
        list->ToolButton11->click();
        report::testing::setPreviewHandler(nullptr);
        QVERIFY2(previewed, qPrintable(dialogs::testing::texts().join("/")));
        QCOMPARE(list->grpt->fileName(), AppDir + QStringLiteral("report/shdlb.rmf"));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        // The PDF is turned into text by pdftotext -layout, written to standard output ("-"), with
        // up to 30 seconds allowed.
        QVERIFY(list->grpt->exportPdf(pdf));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Only the notes 待签回 left are printed: 0001 and 0006, total 170.00, count 2. The
        // signed-back 0002 must be absent.
        for (const char* shown :
             {"送货单列表", "XS2024040001", "XS2024040006", "华联超市", "170.00", "共 2 张"})
            QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
        QVERIFY(!text.contains(QStringLiteral("XS2024040002")));
        // The company of the main data module heads the list.
        const QString company =
            DM->QCompanyInfo->fieldByName(QStringLiteral("fCompanyName"))->asString().trimmed();
        QVERIFY(!company.isEmpty() && text.contains(company));

        bool designed = false;
        // The designer is closed inside the handler so the button click returns.
        report::testing::setDesignHandler([&](report::DesignerWindow& w) {
            designed = true;
            w.close();
        });
        list->ToolButton10->click();
        report::testing::setDesignHandler(nullptr);
        QVERIFY(designed);
        QVERIFY(dialogs::testing::shown().isEmpty());
        AppDir.clear();
    }

    // Assistive technology can ask for the close past the modal block; the list must
    // stay while the preview or the designer still works on its report.
    void staysOpenWhileItsPreviewOrDesignerIsOpen_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("preview") << "ToolButton11";
        QTest::newRow("designer") << "ToolButton10";
    }
    // A zero-interval timer fires inside the modal loop the button starts. The callback tries to
    // close the list and flushes deletes, then closes the modal window so click() returns.
    void staysOpenWhileItsPreviewOrDesignerIsOpen() {
        QFETCH(QString, button);
        AppDir = QStringLiteral(TEST_SOURCE_DIR "/resources/");
        open();
        list->ToolButton6->click();
        bool sawModal = false, closed = true;
        QTimer whileOpen;
        whileOpen.setSingleShot(true);
        connect(&whileOpen, &QTimer::timeout, [&] {
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            sawModal = modal;
            // close() returns false when the window refuses; the list and frm_shdlb must survive
            // that.
            closed = list->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (modal) modal->close();
        });
        whileOpen.start(0);
        list->findChild<QToolButton*>(button)->click();
        QVERIFY(sawModal);
        QVERIFY(!closed);
        QVERIFY(list && frm_shdlb == list);
        // Once the modal window is gone, close succeeds, and the flushed delete clears both
        // pointers.
        QVERIFY(list->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!list && !frm_shdlb);
        AppDir.clear();
    }

    // --- The read-only note view ----------------------------------------------------------

    void viewShowsOneNoteAndEntersNone() {
        QWidget report;
        // The ID arrives with blanks, yet edtID shows "201", and the view registers itself in
        // frmQueryCustomerOut as a child of the report widget.
        TfrmQueryCustomerOut* v = TfrmQueryCustomerOut::ShowNote(&report, QStringLiteral(" 201 "));
        QVERIFY(v && frmQueryCustomerOut == v);
        QCOMPARE(v->windowTitle(), QStringLiteral("送货单查询"));
        QCOMPARE(v->parentWidget(), &report);
        QVERIFY(v->isVisible());
        QCOMPARE(numbers(v->QMaster), QStringList{"XS2024040001"});
        QCOMPARE(v->QDetail->recordCount(), 2);
        QCOMPARE(v->edtID->text(), QStringLiteral("201"));
        // All seven editing actions are hidden. Triggering acNew and acModify anyway must leave
        // QMaster in Browse.
        for (const char* action :
             {"acNew", "acModify", "acDelete", "acSave", "acCancel", "acAddLine", "acDelLine"})
            QVERIFY2(!v->findChild<QAction*>(QString::fromLatin1(action))->isVisible(), action);
        trigger(v, "acNew");
        trigger(v, "acModify");
        QCOMPARE(v->QMaster->state(), db::DataSetState::Browse);
        // Nor do the line menu and the barcode box start an edit.
        fx->program->db().execute(QStringLiteral(
            "insert into tProduct (fcode, fname, fbarcode, fstatus) values ('P9', '扳手', '690001', 1)"));
        v->findChild<QAction*>(QStringLiteral("mnuAddLine"))->trigger();
        v->findChild<QAction*>(QStringLiteral("mnuDelLine"))->trigger();
        v->edt_barcode->setFocus();
        v->edt_barcode->setText(QStringLiteral("690001"));
        QTest::keyClick(v->edt_barcode, Qt::Key_Return);
        QCOMPARE(v->QMaster->state(), db::DataSetState::Browse);
        QCOMPARE(v->QDetail->recordCount(), 2);
        QVERIFY(!v->QDetail->hasPendingUpdates());
        QVERIFY(dialogs::testing::shown().isEmpty());

        // The state actions and printing work on the viewed note.
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        trigger(v, "acqd");
        // The state change is written to tsellout for note 201, and the view still shows that note
        // afterwards.
        QCOMPARE(fx->program->db().scalar(QStringLiteral("select Fstate from tsellout where fID = 201")),
                 QVariant(QStringLiteral("已签回")));
        QCOMPARE(numbers(v->QMaster), QStringList{"XS2024040001"});
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        trigger(v, "acPrint");
        // Printing once sets the state to 已打印.
        QCOMPARE(report::testing::printCount(), 1);
        QCOMPARE(fx->program->db().scalar(QStringLiteral("select Fstate from tsellout where fID = 201")),
                 QVariant(QStringLiteral("已打印")));
        QCOMPARE(dialogs::testing::texts(),
                 (QStringList{QStringLiteral("你确定要签回当前单据吗?"), QStringLiteral("您确定要打印吗!")}));

        // A second row's note comes up in the same view.
        QCOMPARE(TfrmQueryCustomerOut::ShowNote(&report, QStringLiteral("202")), v);
        QCOMPARE(numbers(v->QMaster), QStringList{"XS2024040002"});
        QCOMPARE(v->QDetail->recordCount(), 1);
        QVERIFY(!frmCustomerOut);
    }

    // Deleting the parent report widget destroys the view as its child and clears
    // frmQueryCustomerOut as well.
    void viewGoesWithItsReportWindow() {
        auto* report = new QWidget;
        QPointer<TfrmQueryCustomerOut> v = TfrmQueryCustomerOut::ShowNote(report, QStringLiteral("201"));
        delete report;
        QVERIFY(!v);
        QVERIFY(!frmQueryCustomerOut);
    }

    void closingTheViewLeavesTheNoteWindowAlone() {
        // fx->open gives the editable note window. acExit on the view must leave frmCustomerOut
        // pointing at it.
        TfrmCustomerOut* w = fx->open();
        QWidget report;
        QPointer<TfrmQueryCustomerOut> v = TfrmQueryCustomerOut::ShowNote(&report, QStringLiteral("201"));
        trigger(v, "acExit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!v);
        QVERIFY(!frmQueryCustomerOut);
        QCOMPARE(frmCustomerOut, w);
        // The note window's batch processing and search work on.
        trigger(w, "acplcl");
        // After the view is gone, the note window's batch window and search dialog still open as
        // its children.
        QCOMPARE(frmPLCL->parentWidget(), w);
        frmPLCL->close();
        trigger(w, "acFind");
        QVERIFY(frmLookupCustomerOut && frmLookupCustomerOut->isVisible());
        QCOMPARE(frmLookupCustomerOut->parentWidget(), w);
    }
};

// QTEST_MAIN builds a QApplication, which the widgets, mouse clicks and modal loops here need.
QTEST_MAIN(tst_NoteListWindow)
#include "tst_NoteListWindow.moc"
