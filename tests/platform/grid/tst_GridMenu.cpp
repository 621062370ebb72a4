/*
 * Qt Test cases for a data grid's popup menu. They cover the menu items, the filter row and the
 * footers it updates, the filter boxes' place in the header, showing and hiding columns, saving
 * and restoring the layout in an INI file, a save that fails, and printing to PDF. The Window
 * helper builds one widget holding an in-memory table of four rows and a DBGrid with month bands,
 * a frozen name column and a popup menu tied to a layout file. Tests find menu actions by object
 * name and trigger them. Dialogs run in testing mode, enabled once and cleared before each test,
 * so their last text can be compared.
 */
#include "common/Pdf.h"
#include "db/MemDataSet.h"
#include "grid/DBGrid.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace db;
using grid::DBGrid;

namespace {

// Names, then the quantity and amount of two months; the name column is frozen.
const QList<QVariantList> kRows = {{"Apple", 1, 10, QVariant(), QVariant()},
                                   {"banana", QVariant(), QVariant(), 2, 3},
                                   {"Cherry", 2, 2.5, QVariant(), QVariant()},
                                   {"pineapple", 3, 4, 1, 1}};

// Rewrites the whole table between disableControls and enableControls and leaves the cursor on the
// first record. Values are assigned by position, so each row must follow the field order. The
// filter test also calls it to act as a requery.
void fill(MemDataSet& t, const QList<QVariantList>& rows) {
    t.disableControls();
    t.emptyTable();
    for (const QVariantList& row : rows) {
        t.append();
        for (int i = 0; i < row.size(); ++i)
            t.field(i)->setValue(row[i]);
        t.post();
    }
    t.first();
    t.enableControls();
}

// Unbanded columns get 12 characters and banded ones 8, so "Fname" is 12 wide and "n1" under "1月份"
// is 8.
GridColumn column(const char* field, const QString& caption, FooterKind footer, const QString& band = {}) {
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.chars = band.isEmpty() ? 12 : 8;
    c.footer = footer;
    c.band = band;
    return c;
}

// Five columns: the name column counts its rows, and the other four sum their values. Each band
// heads two columns, so menu titles such as "1月份 数量" come from band plus caption.
QList<GridColumn> monthColumns() {
    return {column("Fname", QStringLiteral("名称"), FooterKind::Count),
            column("n1", QStringLiteral("数量"), FooterKind::Sum, QStringLiteral("1月份")),
            column("m1", QStringLiteral("金额"), FooterKind::Sum, QStringLiteral("1月份")),
            column("n2", QStringLiteral("数量"), FooterKind::Sum, QStringLiteral("2月份")),
            column("m2", QStringLiteral("金额"), FooterKind::Sum, QStringLiteral("2月份"))};
}

// A window holding the grid, as a report window does.
struct Window {
    QWidget window;
    MemDataSet table;
    // Created with the window as parent, so Qt deletes it with the window.
    DBGrid* grid;

    // hidden: columns the window hides once it is shown.
    explicit Window(const QString& layoutFile, const QString& name = QStringLiteral("frmMonths"),
                    const QStringList& hidden = {}) {
        // The window name and the grid name together form the settings group of a saved layout,
        // for example "frmMonths.DBGridMonths". A second window name therefore keeps a separate
        // layout.
        window.setObjectName(name);
        table.addField(QStringLiteral("Fname"), FieldKind::String, 100);
        for (const char* f : {"n1", "m1", "n2", "m2"})
            table.addField(QString::fromLatin1(f), FieldKind::Float);
        table.open();
        fill(table, kRows);
        grid = new DBGrid(&window);
        grid->setObjectName(QStringLiteral("DBGridMonths"));
        (new QVBoxLayout(&window))->addWidget(grid);
        grid->setDataSet(&table);
        grid->setColumns(monthColumns());
        // Freezes the name column; shownNames checks that the frozen view hides the same rows as
        // the main view.
        grid->setFrozenColumns(1);
        // Turns the popup menu on and sets the INI file it saves layouts to and restores them
        // from.
        grid->setPopupMenu(true, layoutFile);
        window.resize(700, 300);
        window.show();
        // These columns are hidden only after show(). columnsShowAndHide expects them to be left
        // out of the column menu and to stay hidden after a restore.
        for (const QString& field : hidden)
            grid->setColumnVisible(field, false);
        QCoreApplication::processEvents(); // the layout the window built is kept
    }

    QAction* action(const char* name) const {
        return grid->popupMenu()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // The actions of "显示/隐藏列", as the menu shows them.
    QList<QAction*> columnActions() const {
        // The column list is read after aboutToShow is emitted by hand, so the actions are the
        // ones the menu would offer when it pops up.
        auto* menu = grid->popupMenu()->findChild<QMenu*>(QStringLiteral("menuColumns"));
        Q_EMIT menu->aboutToShow();
        return menu->actions();
    }
    // Matches exact text, band and caption joined by a space; returns null when no action has that
    // title.
    QAction* columnAction(const QString& title) const {
        for (QAction* a : columnActions())
            if (a->text() == title) return a;
        return nullptr;
    }
    // Gives the names of the rows the grid lists as shown, in order. If a listed row is hidden, or
    // the frozen view disagrees with the main view on any record, it returns a one-item message
    // instead, so QCOMPARE fails with a readable reason.
    QStringList shownNames() const {
        QStringList out;
        for (int r : grid->shownRows()) {
            if (grid->view()->isRowHidden(r)) return {QStringLiteral("hidden row listed")};
            out << table.valueAt(r, 0).toString();
        }
        for (int r = 0; r < table.recordCount(); ++r) // the frozen names follow the rows
            if (auto* frozen = grid->findChild<QTableView*>(QStringLiteral("frozenView"));
                frozen->isRowHidden(r) != grid->view()->isRowHidden(r))
                return {QStringLiteral("frozen rows differ")};
        return out;
    }
};

} // namespace

class tst_GridMenu : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    // Dialogs record their text instead of blocking; init clears the record so each test reads
    // only its own message.
    void initTestCase() { dialogs::testing::enable(); }
    void init() { dialogs::testing::clear(); }

    // Separators are skipped, and the visible texts are compared in menu order.
    void menuHasItsItems() {
        Window w(dir.filePath(QStringLiteral("menu.ini")));
        QStringList texts;
        for (QAction* a : w.grid->popupMenu()->actions())
            if (!a->isSeparator()) texts << a->text();
        QCOMPARE(texts, (QStringList{"打印表格", "恢复表格格式", "保存表格格式", "显示/隐藏列",
                                     "显示/隐藏过滤行", "清除过滤条件"}));
    }

    // Expected sums trace the month 1 amounts. All rows give 10 + 2.5 + 4 = 16.5, since banana's
    // is empty. "APP" keeps Apple and pineapple, ignoring case, and gives 14. "an" keeps only
    // banana, whose empty cell sums to 0. "e" with amount "4" keeps only pineapple, because Apple
    // and Cherry fail the amount box. A box of spaces sets no condition.
    void filterRowFiltersAndFootersFollow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount"); // the box of month 1's amount
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("sum"); // of month 1's amounts

        const QStringList all{"Apple", "banana", "Cherry", "pineapple"};
        QTest::newRow("no condition") << ""
                                      << "" << all << "4"
                                      << "16.5";
        QTest::newRow("contains, any case") << "APP"
                                            << "" << QStringList{"Apple", "pineapple"} << "2"
                                            << "14";
        QTest::newRow("only empty cells summed") << "an"
                                                 << "" << QStringList{"banana"} << "1"
                                                 << "0";
        QTest::newRow("numbers as shown") << ""
                                          << "2.5" << QStringList{"Cherry"} << "1"
                                          << "2.5";
        QTest::newRow("every box holds") << "e"
                                         << "4" << QStringList{"pineapple"} << "1"
                                         << "4";
        QTest::newRow("spaces are no condition") << "  "
                                                 << "" << all << "4"
                                                 << "16.5";
        QTest::newRow("nothing matches") << "zz"
                                         << "" << QStringList{} << "0"
                                         << "0";
    }
    // Types into the name box and the month 1 amount box. It checks the shown rows, the count and
    // sum footers, and that the current record moves to the first row left in sight. It then
    // refills the table, and finally clears the filter from the menu, which must empty both boxes
    // and bring back all four rows and the full footers.
    void filterRowFiltersAndFootersFollow() {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QStringList, shown);
        QFETCH(QString, count);
        QFETCH(QString, sum);
        Window w(dir.filePath(QStringLiteral("filter.ini")));
        w.action("acFilterRow")->trigger();
        QVERIFY(w.grid->isFilterRowVisible());
        QLineEdit* nameBox = w.grid->filterEdit(w.grid->columnOf("Fname"));
        QLineEdit* amountBox = w.grid->filterEdit(w.grid->columnOf("m1"));
        QVERIFY(nameBox->isVisible() && amountBox->isVisible());
        QTest::keyClicks(nameBox, name);
        QTest::keyClicks(amountBox, amount);

        QCOMPARE(w.shownNames(), shown);
        QCOMPARE(w.grid->footerText("Fname"), count);
        QCOMPARE(w.grid->footerText("m1"), sum);
        // When nothing matches, no current row is checked.
        if (!shown.isEmpty()) QCOMPARE(w.table.valueAt(w.table.recNo(), 0).toString(), shown.first());

        // A requery is filtered again.
        fill(w.table, kRows);
        // The filter text survives the refill, so the same rows and sum come back.
        QCOMPARE(w.shownNames(), shown);
        QCOMPARE(w.grid->footerText("m1"), sum);

        w.action("acClearFilter")->trigger();
        QVERIFY(nameBox->text().isEmpty() && amountBox->text().isEmpty());
        QCOMPARE(w.shownNames(), (QStringList{"Apple", "banana", "Cherry", "pineapple"}));
        QCOMPARE(w.grid->footerText("Fname"), QStringLiteral("4"));
        QCOMPARE(w.grid->footerText("m1"), QStringLiteral("16.5"));
    }

    // The filter row lives inside the horizontal header. The header grows, each box is a child of
    // the header viewport aligned to its section's x and width below the titles, and hiding the
    // row returns the header to its title height.
    void filterRowLiesUnderTheTitles() {
        Window w(dir.filePath(QStringLiteral("place.ini")));
        QHeaderView* header = w.grid->view()->horizontalHeader();
        const int titles = header->height();
        w.grid->setFilterRowVisible(true);
        // Lets the header relayout before it is measured.
        QCoreApplication::processEvents();
        QVERIFY(header->height() > titles);
        const int c = w.grid->columnOf("m1");
        QLineEdit* box = w.grid->filterEdit(c);
        QCOMPARE(box->parentWidget(), header->viewport());
        QCOMPARE(box->geometry().x(), header->sectionViewportPosition(c));
        QCOMPARE(box->geometry().width(), header->sectionSize(c));
        QVERIFY(box->geometry().top() >= titles);
        w.grid->setFilterRowVisible(false);
        QCoreApplication::processEvents();
        QCOMPARE(header->height(), titles);
        QVERIFY(!box->isVisible());
    }

    // The first window hides n2 as it opens. Its menu offers four columns, and a restore with no
    // saved layout leaves n2 hidden. The second window, under the default name, offers all five.
    void columnsShowAndHide() {
        // A column the window hides as it is shown is not offered.
        Window hiding(dir.filePath(QStringLiteral("columns.ini")), QStringLiteral("frmHiding"), {"n2"});
        QStringList titles;
        for (QAction* a : hiding.columnActions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"名称", "1月份 数量", "1月份 金额", "2月份 金额"}));
        hiding.action("acRestoreLayout")->trigger();
        QVERIFY(!hiding.grid->isColumnVisible(hiding.grid->columnOf("n2")));

        Window w(dir.filePath(QStringLiteral("columns.ini")));
        titles.clear();
        for (QAction* a : w.columnActions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"名称", "1月份 数量", "1月份 金额", "2月份 数量", "2月份 金额"}));

        // A filter on a column that goes out of sight no longer holds.
        w.grid->setFilterRowVisible(true);
        QTest::keyClicks(w.grid->filterEdit(w.grid->columnOf("m1")), QStringLiteral("10"));
        // "10" in month 1's amount box keeps only Apple.
        QCOMPARE(w.shownNames(), QStringList{"Apple"});
        w.grid->setCurrentColumn(w.grid->columnOf("m1"));
        w.columnAction(QStringLiteral("1月份 金额"))->trigger();
        QCOMPARE(w.grid->currentRow(), 0); // the focused row stays with its cell hidden
        QVERIFY(!w.grid->isColumnVisible(w.grid->columnOf("m1")));
        QVERIFY(!w.grid->filterEdit(w.grid->columnOf("m1"))->isVisible());
        // Hiding the filtered column drops its condition, so all four rows show. Showing it again
        // brings "Apple" back alone, because the box keeps its text.
        QCOMPARE(w.shownNames().size(), 4);
        QVERIFY(!w.columnAction(QStringLiteral("1月份 金额"))->isChecked());
        w.columnAction(QStringLiteral("1月份 金额"))->trigger();
        QVERIFY(w.grid->isColumnVisible(w.grid->columnOf("m1")));
        QCOMPARE(w.shownNames(), QStringList{"Apple"});

        // The last shown column cannot be hidden.
        for (const char* t : {"名称", "1月份 数量", "1月份 金额", "2月份 数量"})
            w.columnAction(QString::fromUtf8(t))->trigger();
        // After the other four are hidden, only m2 is left, and its action stays checked but
        // disabled.
        QCOMPARE(w.grid->visibleColumns(), QList<int>{w.grid->columnOf("m2")});
        QAction* last = w.columnAction(QStringLiteral("2月份 金额"));
        QVERIFY(last->isChecked() && !last->isEnabled());
    }

    // Widths are in characters, and column 2 is m1, column 1 is n1. A restore with nothing saved
    // returns the built layout. A saved layout is applied only by acRestoreLayout, never when a
    // window opens. Another window name reads a separate group.
    void layoutIsSavedAndRestored() {
        const QString ini = dir.filePath(QStringLiteral("DBConfig.ini"));
        QList<int> built;
        {
            Window w(ini);
            for (int c = 0; c < w.grid->columnCount(); ++c)
                built << w.grid->columnWidthChars(c);
            // Restoring with nothing saved is the layout the window built.
            w.grid->setColumnWidthChars(2, 30);
            w.columnAction(QStringLiteral("2月份 数量"))->trigger();
            w.action("acRestoreLayout")->trigger();
            QCOMPARE(w.grid->columnWidthChars(2), built[2]);
            QVERIFY(w.grid->isColumnVisible(w.grid->columnOf("n2")));

            w.grid->setColumnWidthChars(2, 30);
            w.columnAction(QStringLiteral("2月份 数量"))->trigger();
            w.action("acSaveLayout")->trigger();
            // The save reports success through a dialog, whose text testing mode records.
            QCOMPARE(dialogs::testing::lastText(), QStringLiteral("表格格式保存成功!"));
        }
        {
            Window w(ini);
            QCOMPARE(w.grid->columnWidthChars(2), built[2]); // a window opens as built
            w.action("acRestoreLayout")->trigger();
            QCOMPARE(w.grid->columnWidthChars(2), 30);
            QVERIFY(!w.grid->isColumnVisible(w.grid->columnOf("n2")));
            QCOMPARE(w.grid->visibleColumns().size(), 4);
        }
        {
            // Each window's grid keeps its own layout.
            Window w(ini, QStringLiteral("frmOther"));
            w.action("acRestoreLayout")->trigger();
            QCOMPARE(w.grid->columnWidthChars(2), built[2]);
            QVERIFY(w.grid->isColumnVisible(w.grid->columnOf("n2")));
        }
        {
            // Values a hand or a fault spoiled are passed over; a file hiding every column
            // is no layout.
            QSettings s(ini, QSettings::IniFormat);
            // Writes bad values into the saved group. "wide" replaces m1's saved 30, n1 gets an
            // oversized width, and every column is marked hidden. The restore must keep all five
            // columns visible and the built widths.
            s.beginGroup(QStringLiteral("frmMonths.DBGridMonths"));
            s.setValue(QStringLiteral("m1.Width"), QStringLiteral("wide"));
            s.setValue(QStringLiteral("n1.Width"), 100000);
            for (const char* f : {"Fname", "n1", "m1", "n2", "m2"})
                s.setValue(QString::fromLatin1(f) + QStringLiteral(".Visible"), false);
            s.sync();
            Window w(ini);
            w.action("acRestoreLayout")->trigger();
            QCOMPARE(w.grid->visibleColumns().size(), 5);
            QCOMPARE(w.grid->columnWidthChars(2), built[2]);
            QCOMPARE(w.grid->columnWidthChars(1), built[1]);
        }
    }

    // /dev/null is a file, so nothing can be written below it. The failure message names the path
    // it could not write.
    void layoutThatCannotBeWrittenSaysSo() {
        Window w(QStringLiteral("/dev/null/DBConfig.ini"));
        w.action("acSaveLayout")->trigger();
        QCOMPARE(dialogs::testing::lastText(),
                 QStringLiteral("表格格式保存失败：无法写入 /dev/null/DBConfig.ini"));
    }

    // Filters names on "e", leaving Apple, Cherry and pineapple, and hides n2 before printing. The
    // expected footer reads 3 rows, n1 1 + 2 + 3 = 6, m1 16.5 and m2 1, with pineapple's hidden n2
    // value absent.
    void printoutShowsTheGridAsShown() {
        Window w(dir.filePath(QStringLiteral("print.ini")));
        w.grid->setFilterRowVisible(true);
        QTest::keyClicks(w.grid->filterEdit(0), QStringLiteral("e"));
        w.columnAction(QStringLiteral("2月份 数量"))->trigger();
        const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
        // The handler gets the preview window and triggers its PDF export. The file name is queued
        // first, so the file dialog returns it.
        report::testing::setPreviewHandler([pdf](report::PreviewWindow& preview) {
            dialogs::testing::queueFileName(pdf);
            preview.findChild<QAction*>(QStringLiteral("acExportPdf"))->trigger();
        });
        w.action("acPrintGrid")->trigger();
        // Clears the handler so later previews are not exported.
        report::testing::setPreviewHandler(nullptr);
        // The bands over their columns, a caption outside them across both lines, the
        // rows in sight and their footer.
        QCOMPARE(pdfText(pdf).simplified(),
                 QStringLiteral(
                     "1月份 2月份 名称 数量 金额 金额 Apple 1 10 Cherry 2 2.5 pineapple 3 4 1 3 6 16.5 1"));
    }
};

// QTEST_MAIN supplies main() and runs the private slots. The moc include is needed because the
// Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(tst_GridMenu)
#include "tst_GridMenu.moc"
