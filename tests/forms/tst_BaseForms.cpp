/*
 * Qt Test cases for the four base window families: the root window TfrmBase, the list window
 * Tbaseform, the look-up dialog TfrmLookupBase and the edit form Tbaseeditform. initTestCase
 * builds a temporary SQLite database with 300 rows in table t, opens the shared Connection on it
 * and points AppDir at the temporary folder. init then gives each test function its own export
 * folder and clears the recorded dialogs. The cases cover how Enter behaves on each kind of
 * control, whether closing frees or hides a window, and that deleting a window drops unwritten
 * typing. The export cases go through ToolButton4Click and read the workbook back with xlsxRows,
 * checking file naming, full-row output, an empty grid, cancellation and failure.
 */
#include "common/Xlsx.h"
#include "data/Globals.h"
#include "db/Connection.h"
#include "dbui/DataSource.h"
#include "dbui/FieldLink.h"
#include "forms/Base.h"
#include "forms/EditDialogBase.h"
#include "forms/ListWindowBase.h"
#include "forms/LookupBase.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <sqlite3.h>

using namespace db;

namespace {

// A window of the root family that clears its form variable when it closes.
class TfrmProbe;
// Form variable of the root-family probe; FormClose resets it to null, so a test can see that the
// close path ran.
TfrmProbe* frmProbe = nullptr;
class TfrmProbe : public TfrmBase {
public:
    using TfrmBase::TfrmBase;
    // Runs the base close first, so the family's own free-or-hide choice applies, and only then
    // clears the variable.
    void FormClose(CloseAction& action) override {
        TfrmBase::FormClose(action);
        frmProbe = nullptr;
    }
};

// The same probe pattern for the list-window family, cleared through its own variable.
class Tlistprobe;
Tlistprobe* listProbe = nullptr;
class Tlistprobe : public Tbaseform {
public:
    using Tbaseform::Tbaseform;
    void FormClose(CloseAction& action) override {
        Tbaseform::FormClose(action);
        listProbe = nullptr;
    }
};

// Maps a row name of the Enter data table to a widget. Any unmatched name, including "combo box"
// and "drop-down list", falls through to a three-item QComboBox. That combo is editable only for
// "combo box", so "drop-down list" yields a non-editable one.
QWidget* makeControl(const QString& kind, QWidget* parent) {
    if (kind == QLatin1String("line edit")) return new QLineEdit(parent);
    if (kind == QLatin1String("multi-line edit")) return new QPlainTextEdit(parent);
    if (kind == QLatin1String("date editor")) return new QDateEdit(parent);
    if (kind == QLatin1String("button")) return new QPushButton(QStringLiteral("按钮"), parent);
    if (kind == QLatin1String("check box")) return new QCheckBox(QStringLiteral("勾选"), parent);
    if (kind == QLatin1String("grid")) return new grid::DBGrid(parent);
    auto* combo = new QComboBox(parent);
    combo->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    combo->setEditable(kind == QLatin1String("combo box"));
    return combo;
}

// Three controls in a column: the first and last are line edits.
struct Form {
    QWidget* first;
    QWidget* middle;
    QWidget* last;
};

// Installs the layout on host, so all three widgets end up in it. The explicit tab order first,
// middle, last gives Enter-as-move a defined next control.
Form fill(QWidget* host, QWidget* middle) {
    auto* layout = new QVBoxLayout(host);
    auto* first = new QLineEdit(host);
    auto* last = new QLineEdit(host);
    layout->addWidget(first);
    layout->addWidget(middle);
    layout->addWidget(last);
    QWidget::setTabOrder(first, middle);
    QWidget::setTabOrder(middle, last);
    return {first, middle, last};
}

// QTest key clicks and focus checks need the window to be active, so this waits until the window
// manager reports it active.
void activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w->window());
    QVERIFY(QTest::qWaitForWindowActive(w->window()));
}

// Sends Return to whatever holds the focus, so the form's own key handling decides what happens.
void pressEnter() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

} // namespace

// dir lives for the whole run and holds the database and every export folder. n is raised by init,
// so each test function writes into a folder of its own.
class tst_BaseForms : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    Connection conn;
    int n = 0;

    // For example, the third test function run gets "<tmp>/out3".
    QString exportDir() const { return dir.filePath(QStringLiteral("out%1").arg(n)); }

private Q_SLOTS:
    // Puts dialogs into the testing mode whose queued file names and answers, and recorded texts
    // and icons, the cases below use.
    void initTestCase() {
        dialogs::testing::enable();
        const QString path = dir.filePath(QStringLiteral("forms.db"));
        sqlite3* h = nullptr;
        sqlite3_open(path.toUtf8().constData(), &h);
        // The recursive CTE inserts ids 1 to 300 with fName '品' followed by the id and fQty id *
        // 0.5, so id 300 has 150. Id 2's quantity is then set to NULL so an empty number cell can
        // be checked.
        sqlite3_exec(h,
                     "CREATE TABLE t (id INTEGER PRIMARY KEY, fName TEXT(20), fQty DECIMAL(10,2),"
                     " fDate DATETIME, fSecret TEXT(10));"
                     "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 300)"
                     " INSERT INTO t SELECT i, '品' || i, i * 0.5, '2024-03-01 00:00:00', 'x' FROM k;"
                     "UPDATE t SET fQty = NULL WHERE id = 2;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(h);
        conn.open(path, QString());
        // Kept with a trailing slash; the export cases compare QDir::currentPath() plus '/'
        // against it.
        AppDir = dir.path() + QLatin1Char('/');
    }

    void init() {
        ++n;
        QDir().mkpath(exportDir());
        dialogs::testing::clear();
    }

    // --- Enter in a window of the root family ---------------------------------

    void enterOnEachKindOfControl_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("moves");
        QTest::newRow("line edit") << "line edit" << true;
        QTest::newRow("multi-line edit") << "multi-line edit" << true;
        QTest::newRow("combo box") << "combo box" << true;
        QTest::newRow("drop-down list") << "drop-down list" << true;
        QTest::newRow("date editor") << "date editor" << true;
        QTest::newRow("button") << "button" << false;
        QTest::newRow("check box") << "check box" << false;
        QTest::newRow("grid") << "grid" << false;
    }
    // For each kind, Enter either moves focus to the next control or leaves it where it is, and
    // IsEditControlActive must agree with the moves column. A multi-line edit must not gain a
    // newline, and a button must be clicked exactly once. For the other kinds the cast gives null,
    // so the spy is unused.
    void enterOnEachKindOfControl() {
        QFETCH(QString, kind);
        QFETCH(bool, moves);
        TfrmBase w;
        const Form f = fill(&w, makeControl(kind, &w));
        activate(&w);
        f.middle->setFocus();
        QWidget* focused = QApplication::focusWidget();
        // An editable combo passes focus to its inner line edit, so the focused widget may be a
        // child of middle.
        QVERIFY(focused == f.middle || f.middle->isAncestorOf(focused));
        QCOMPARE(w.IsEditControlActive(), moves);
        QSignalSpy clicked(qobject_cast<QPushButton*>(f.middle), &QPushButton::clicked);
        pressEnter();
        if (moves)
            QCOMPARE(QApplication::focusWidget(), f.last);
        else
            QCOMPARE(QApplication::focusWidget(), focused);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(f.middle)) QCOMPARE(memo->toPlainText(), QString());
        if (kind == QLatin1String("button")) QCOMPARE(clicked.count(), 1);
    }

    // From the last control in the tab chain, Enter wraps around to the first.
    void enterWrapsFromTheLastControl() {
        TfrmBase w;
        const Form f = fill(&w, new QCheckBox(&w));
        activate(&w);
        f.last->setFocus();
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), f.first);
    }

    // With the popup open, Enter goes to the popup's focus widget, usually the list view, or to
    // the popup itself. It must take highlighted row 1, close the list and move on to the next
    // control.
    void enterInADroppedDownListTakesTheRowAndMoves() {
        TfrmBase w;
        auto* combo = static_cast<QComboBox*>(makeControl(QStringLiteral("drop-down list"), &w));
        const Form f = fill(&w, combo);
        activate(&w);
        combo->setFocus();
        combo->showPopup();
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QWidget* list = popup->focusWidget() ? popup->focusWidget() : popup;
        combo->view()->setCurrentIndex(combo->model()->index(1, 0)); // the highlighted row
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!combo->view()->isVisible());
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), f.last);
    }

    // Enter inside a cell editor writes the typed text into the field and moves the editor to
    // column 1 without leaving the grid. q.cancel drops the pending edit, so the shared table
    // stays unchanged for later cases.
    void enterInAGridCellEditorMovesToTheNextCell() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select id, fName, fQty from t where id <= 3 order by id"));
        q.open();
        TfrmBase w;
        auto* g = new grid::DBGrid(&w);
        g->setDataSet(&q);
        g->setColumns({{.field = "fName", .caption = "名称"}, {.field = "fQty", .caption = "数量"}});
        const Form f = fill(&w, g);
        activate(&w);
        g->view()->setFocus();
        g->view()->setCurrentIndex(g->model()->index(0, 0));
        g->view()->edit(g->view()->currentIndex());
        auto* editor = qobject_cast<QLineEdit*>(g->activeEditor());
        QVERIFY(editor && QApplication::focusWidget() == editor);
        QVERIFY(w.IsEditControlActive());
        editor->setText(QStringLiteral("新品"));
        pressEnter();
        QCOMPARE(q.fieldByName(QStringLiteral("fName"))->asString(), QStringLiteral("新品"));
        QCOMPARE(g->currentColumn(), 1);
        QVERIFY(g->activeEditor());
        QVERIFY(QApplication::focusWidget() != f.last);
        q.cancel();
    }

    // A list window does not turn Enter into a move: focus stays on the edit and returnPressed
    // fires once. The case relies on Panel1 already having a layout.
    void listWindowNeverSwallowsEnter() {
        Tbaseform w;
        auto* edit = new QLineEdit(w.Panel1);
        w.Panel1->layout()->addWidget(edit);
        auto* next = new QLineEdit(w.Panel1);
        w.Panel1->layout()->addWidget(next);
        activate(&w);
        edit->setFocus();
        QSignalSpy returned(edit, &QLineEdit::returnPressed);
        pressEnter();
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(returned.count(), 1);
    }

    // --- The dialog base ------------------------------------------------------

    void lookupDialogKeys() {
        // Enter moves on from an edit, but on a check box it presses the default button
        // (bitbtnOk). Esc clicks bitbtnClose; a modeless dialog stays visible afterwards.
        TfrmLookupBase w;
        auto* layout = new QVBoxLayout(w.Panel1);
        auto* edit = new QLineEdit(w.Panel1);
        auto* check = new QCheckBox(QStringLiteral("勾选"), w.Panel1);
        auto* other = new QLineEdit(w.Panel1);
        layout->addWidget(edit);
        layout->addWidget(check);
        layout->addWidget(other);
        QSignalSpy ok(w.bitbtnOk, &QPushButton::clicked);
        QSignalSpy cancel(w.bitbtnClose, &QPushButton::clicked);
        activate(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("所有查询条件窗体的基类"));

        edit->setFocus();
        pressEnter(); // an edit takes Enter as a move
        QCOMPARE(QApplication::focusWidget(), check);
        QCOMPARE(ok.count(), 0);
        pressEnter(); // a check box does not: the default button is pressed
        QCOMPARE(ok.count(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(cancel.count(), 1);
        QVERIFY(w.isVisible()); // a modeless dialog's cancel is the derived dialog's to bind

        // Modal: Esc closes with the cancel result, and the dialog is kept.
        w.hide();
        // singleShot(0) fires once exec's event loop is running. Escape goes to the focus widget,
        // or to the dialog when nothing has focus.
        QTimer::singleShot(0, &w, [&] {
            QApplication::setActiveWindow(&w);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
        });
        // Rejected, a second cancel click and a hidden dialog show that the modal Esc path closes
        // without deleting the stack object.
        QCOMPARE(w.exec(), int(QDialog::Rejected));
        QCOMPARE(cancel.count(), 2);
        QVERIFY(!w.isVisible());
    }

    // --- Closing --------------------------------------------------------------

    void closingFreesOrHides() {
        // The root family frees itself on close: the form variable is cleared at once, and the
        // object is gone only after the deferred delete is delivered.
        frmProbe = new TfrmProbe;
        QPointer<TfrmBase> root = frmProbe;
        root->show();
        root->close();
        QCOMPARE(frmProbe, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(root.isNull());

        listProbe = new Tlistprobe;
        QPointer<Tbaseform> list = listProbe;
        list->show();
        // ToolButton9 closes the list window, which frees itself the same way.
        list->ToolButton9->click();
        QCOMPARE(listProbe, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(list.isNull());

        // The look-up dialog only hides on close. It stays alive even after the deferred deletes
        // are processed.
        TfrmLookupBase lookup;
        lookup.show();
        lookup.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!lookup.isVisible()); // hidden, still alive (the stack object)

        // The edit form starts hidden, and SpeedButton2 hides it without freeing it, so it is
        // deleted by hand.
        QPointer<Tbaseeditform> edit = new Tbaseeditform;
        QVERIFY(!edit->isVisible());
        edit->show();
        edit->SpeedButton2->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!edit.isNull() && !edit->isVisible());
        delete edit;
    }

    // A modal window that frees itself on closing outlives exec() until its
    // caller returns to the event loop.
    void modalWindowIsFreedAfterExec() {
        // accept() is posted into exec's loop. After exec returns, the object still exists
        // although its variable is already null, and it is freed once the deferred delete runs.
        frmProbe = new TfrmProbe;
        QPointer<TfrmBase> root = frmProbe;
        QTimer::singleShot(0, root, [&] { root->accept(); });
        QCOMPARE(root->exec(), int(QDialog::Accepted));
        QVERIFY(!root.isNull());
        QCOMPARE(frmProbe, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(root.isNull());
    }

    // A window deleted while a box or a grid cell holds unwritten typing writes
    // nothing: the handlers a write would run belong to the part of the window that
    // is already gone.
    void deletedWindowWritesNoTyping_data() {
        QTest::addColumn<bool>("inGrid");
        QTest::newRow("bound box") << false;
        QTest::newRow("grid cell") << true;
    }
    // Typing "ab" and then deleting the window must never fire the field's onChange, and fName
    // must keep '品1'. The bound-box row binds a QLineEdit through ds; the grid row types into the
    // cell editor. w is deleted before the stack ds and q go out of scope.
    void deletedWindowWritesNoTyping() {
        QFETCH(bool, inGrid);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select id, fName from t where id = 1"));
        q.open();
        DataSource ds(&q);
        int writes = 0;
        q.fieldByName(QStringLiteral("fName"))->onChange = [&writes](Field&) { ++writes; };
        auto* w = new TfrmBase;
        QWidget* typed = nullptr;
        if (inGrid) {
            auto* g = new grid::DBGrid(w);
            g->setDataSet(&q);
            g->setColumns({{.field = "fName", .caption = "名称"}});
            fill(w, g);
            activate(w);
            g->view()->setFocus();
            g->view()->setCurrentIndex(g->model()->index(0, 0));
            g->view()->edit(g->view()->currentIndex());
            typed = g->activeEditor();
        } else {
            auto* box = new QLineEdit(w);
            bind(box, &ds, QStringLiteral("fName"));
            fill(w, box);
            activate(w);
            box->setFocus();
            typed = box;
        }
        QVERIFY(typed && QApplication::focusWidget() == typed);
        QTest::keyClicks(typed, QStringLiteral("ab"));
        delete w;
        QCOMPARE(writes, 0);
        QCOMPARE(q.fieldByName(QStringLiteral("fName"))->asString(), QStringLiteral("品1"));
        q.cancel();
    }

    // --- Excel export ---------------------------------------------------------

    void exportFileName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("without extension") << "单"
                                           << "单.xlsx";
        QTest::newRow("with extension") << "单.xlsx"
                                        << "单.xlsx";
        QTest::newRow("upper case") << "单.XLSX"
                                    << "单.XLSX";
        QTest::newRow("old extension") << "单.xls"
                                       << "单.xls.xlsx";
    }
    // ".xlsx" is appended unless the name already ends in it, in any letter case, so "单.xls"
    // becomes "单.xls.xlsx". The current directory is moved away first, and after the export it
    // must be back at AppDir. Listing hidden files as well checks that no stray file was left, and
    // no message box may appear.
    void exportFileName() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        DataSet q(&conn);
        q.setSql(QStringLiteral("select id, fName from t where id <= 2 order by id"));
        q.open();
        Tbaseform w;
        w.dxDBGrid1->setDataSet(&q);
        dialogs::testing::queueFileName(QDir(exportDir()).filePath(typed));
        QDir::setCurrent(QDir::tempPath());
        w.ToolButton4Click();
        QCOMPARE(QDir(exportDir()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), AppDir);
        QCOMPARE(dialogs::testing::texts(), QStringList());
    }

    // Every row of the data set is written, not only those on screen; hidden columns
    // are left out; numbers and dates keep their types.
    void exportWritesEveryRow() {
        // The window is kept small so only a few rows are on screen, yet all 300 rows plus the
        // header must be written. Entries starting with '#' are the numeric cells as xlsxRows
        // reports them. The hidden fSecret column is left out, and id 2's empty quantity gives no
        // cell, so its row has only three entries.
        DataSet q(&conn);
        q.setSql(QStringLiteral("select * from t order by id"));
        q.open();
        Tbaseform w;
        w.dxDBGrid1->setDataSet(&q);
        w.dxDBGrid1->setColumns({{.field = "id", .caption = "序号"},
                                 {.field = "fName", .caption = "名称"},
                                 {.field = "fQty", .caption = "数量", .displayFormat = "0.00"},
                                 {.field = "fDate", .caption = "日期"},
                                 {.field = "fSecret", .caption = "单价", .visible = false}});
        w.resize(300, 200);
        w.show();
        const QString file = QDir(exportDir()).filePath(QStringLiteral("all.xlsx"));
        dialogs::testing::queueFileName(file);
        w.ToolButton4Click();
        const QList<QStringList> rows = xlsxRows(file);
        QCOMPARE(rows.size(), 301);
        QCOMPARE(rows[0], (QStringList{"序号", "名称", "数量", "日期"}));
        QCOMPARE(rows[1], (QStringList{"#1", "品1", "#0.5", "#45352"}));
        QCOMPARE(rows[2], (QStringList{"#2", "品2", "#45352"})); // an empty quantity stays empty
        QCOMPARE(rows[300], (QStringList{"#300", "品300", "#150", "#45352"}));
    }

    // The typed name "empty" gets ".xlsx" added, and with no data rows only the caption row is
    // written.
    void exportOfAnEmptyGridWritesTheHeader() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select id, fName from t where id < 0"));
        q.open();
        Tbaseform w;
        w.dxDBGrid1->setDataSet(&q);
        w.dxDBGrid1->setColumns({{.field = "id", .caption = "序号"}, {.field = "fName", .caption = "名称"}});
        const QString file = QDir(exportDir()).filePath(QStringLiteral("empty"));
        dialogs::testing::queueFileName(file);
        w.ToolButton4Click();
        QCOMPARE(xlsxRows(file + QStringLiteral(".xlsx")), (QList<QStringList>{{"序号", "名称"}}));
    }

    // An empty queued file name stands for a cancelled save dialog: nothing is written and the
    // current directory is still restored.
    void cancelledExportWritesNothing() {
        Tbaseform w;
        dialogs::testing::queueFileName(QString());
        QDir::setCurrent(QDir::tempPath());
        w.ToolButton4Click();
        QVERIFY(QDir(exportDir()).isEmpty());
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), AppDir);
    }

    // A folder named busy.xlsx with a child inside cannot be overwritten by the file. The export
    // must show an Error box naming the target, leave the folder intact, create no other entry,
    // and restore the current directory.
    void failedExportShowsTheErrorAndKeepsWhatWasThere() {
        DataSet q(&conn);
        q.setSql(QStringLiteral("select id from t where id <= 2"));
        q.open();
        Tbaseform w;
        w.dxDBGrid1->setDataSet(&q);
        // A folder of the target's name cannot be replaced by the file.
        const QString target = QDir(exportDir()).filePath(QStringLiteral("busy.xlsx"));
        QDir().mkpath(target + QStringLiteral("/keep"));
        dialogs::testing::queueFileName(target);
        QDir::setCurrent(QDir::tempPath());
        w.ToolButton4Click();
        QCOMPARE(dialogs::testing::shown().last().icon, dialogs::Icon::Error);
        QVERIFY(dialogs::testing::lastText().contains(target));
        QVERIFY(QFileInfo(target + QStringLiteral("/keep")).isDir());
        QCOMPARE(QDir(exportDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("busy.xlsx")});
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), AppDir);
    }
};

// QTEST_MAIN creates the QApplication that these widget cases need.
QTEST_MAIN(tst_BaseForms)
#include "tst_BaseForms.moc"
