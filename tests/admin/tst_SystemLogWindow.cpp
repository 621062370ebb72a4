/*
 * Tests the system log viewer: querying by operator and day range, picking operators, clearing and
 * exporting the log, and the save prompt when the viewer closes with an edited row. Each test gets
 * a fresh fixture seeded with four operators and seven log entries, then a shown viewer held in
 * both w and the global frmlog. The clock is pinned so the viewer's "today" is d5, and dialogs run
 * in testing mode, so answers and file names are queued ahead and the prompts shown are read back.
 */
#include "common/ProgramFixture.h"

#include "admin/LoginDialog.h"
#include "admin/SystemLogWindow.h"
#include "app/MainWindow.h"
#include "clock/Clock.h"
#include "data/Globals.h"
#include "db/DataSet.h"
#include "grid/DBGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Operators whose codes begin with one another, and entries around two days.
const char* const kOperators[][2] = {{"1", "一号"}, {"10", "十号"}, {"11", "十一号"}, {"2", "二号"}};
// IDs are assigned 1 to 7 in this order. Entries 2 and 6 sit exactly at midnight and entry 4 one
// second before it, testing both ends of a day; entry 7's code "001" does not start with "1".
const char* const kEntries[][2] = {
    {"1", "2024-03-04 23:59:59"},   {"1", "2024-03-05 00:00:00"}, {"10", "2024-03-05 12:00:00"},
    {"11", "2024-03-05 23:59:59"},  {"2", "2024-03-05 08:00:00"}, {"1", "2024-03-06 00:00:00"},
    {"001", "2024-03-05 09:00:00"},
};

} // namespace

class tst_SystemLogWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    Tfrmlog* w = nullptr;

    // Reads ID1 of every row of Qlog in row order; the tests compare the list exactly, so order
    // matters.
    QList<int> shownIds() const {
        QList<int> ids;
        for (int r = 0; r < w->Qlog->recordCount(); ++r)
            ids << w->Qlog->valueAt(r, QStringLiteral("ID1")).toInt();
        return ids;
    }
    // Sets the name and calls the change handler directly; the handler puts the matching
    // operator's code in the tooltip, or leaves it empty for no name.
    void chooseOperator(const QString& name) {
        w->dblk_czy->setEditText(name);
        w->dblk_czyChange();
    }

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        // Pinned once for the whole run, so the viewer opens on d5.
        sysclock::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    void init() {
        fx = std::make_unique<ProgramFixture>();
        for (const auto& o : kOperators)
            fx->db().execute(QStringLiteral("insert into tuser (fCode, fName) values (:c, :n)"),
                             {{"c", QString::fromUtf8(o[0])}, {"n", QString::fromUtf8(o[1])}});
        int id = 0;
        for (const auto& e : kEntries)
            fx->db().execute(
                QStringLiteral("insert into tsyslog (ID1, Log_Date, User_id, User_name, up_name, obj_name)"
                               " values (:id, :d, :u, 'x', '登录系统', '登录')"),
                {{"id", ++id}, {"d", QString::fromUtf8(e[1])}, {"u", QString::fromUtf8(e[0])}});
        dialogs::testing::clear();
        w = new Tfrmlog;
        // The viewer also goes in the global frmlog, which cleanup deletes and the menu test
        // checks.
        frmlog = w;
        w->show();
    }
    void cleanup() {
        delete frmlog;
        frmlog = nullptr;
        fx.reset();
    }

    void query_data() {
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("ids");
        const QDate d4(2024, 3, 4), d5(2024, 3, 5), d6(2024, 3, 6);
        // Code "1" matches every code starting with it, so d5 alone gives entries 2, 3 and 4:
        // entry 1 is the day before, entry 6 is the midnight after, and entry 7's "001" lacks the
        // prefix.
        QTest::newRow("code prefix 1 takes 10 and 11") << "一号" << d5 << d5 << QList<int>{2, 3, 4};
        QTest::newRow("code 10 alone") << "十号" << d4 << d6 << QList<int>{3};
        // With no operator every code counts: d5 holds entries 2, 3, 4, 5 and 7, including the one
        // at 00:00:00 and the one at 23:59:59.
        QTest::newRow("no operator, one day, both ends") << "" << d5 << d5 << QList<int>{2, 3, 4, 5, 7};
        // The end day is included, so entry 6 at midnight starting d6 is in.
        QTest::newRow("range over three days") << "一号" << d4 << d6 << QList<int>{1, 2, 3, 4, 6};
        QTest::newRow("start after end") << "" << d6 << d4 << QList<int>{};
    }
    void query() {
        QFETCH(QString, operatorName);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, ids);
        chooseOperator(operatorName);
        w->dt1->setDate(from);
        w->dt2->setDate(to);
        // ToolButton6 runs the query; the grid footer under ID1 then shows the row count.
        w->ToolButton6->click();
        QCOMPARE(shownIds(), ids);
        QCOMPARE(w->dxDBGrid1->footerText(QStringLiteral("ID1")),
                 QStringLiteral("记录数：%1").arg(ids.size()));
    }

    void showingStartsOnTodayWithAnEmptyGrid() {
        QCOMPARE(w->dt1->date(), QDate(2024, 3, 5));
        QCOMPARE(w->dt2->date(), QDate(2024, 3, 5));
        // Showing runs no query, so the dataset stays inactive until a query or a clearing.
        QVERIFY(!w->Qlog->isActive());
        QCOMPARE(w->dblk_czy->currentText(), QString());
        QCOMPARE(w->dblk_czy->toolTip(), QString());
        QVERIFY(!w->ToolButton1->isVisible() && !w->ToolButton2->isVisible() && !w->ToolButton5->isVisible());
        QVERIFY(w->ToolButton6->isVisible() && w->ToolButton3->isVisible() && w->ToolButton4->isVisible());
    }

    void emptyingTheOperatorListsEveryone() {
        chooseOperator(QStringLiteral("二号"));
        QCOMPARE(w->dblk_czy->toolTip(), QStringLiteral("2"));
        chooseOperator(QString());
        QCOMPARE(w->dblk_czy->toolTip(), QString());
        w->ToolButton6->click();
        // An empty name clears the code, so the query covers every operator: the five entries of
        // d5.
        QCOMPARE(w->Qlog->recordCount(), 5);
    }

    // Two operators of one name: the row picked from the list is the one queried.
    void pickingOneOfTwoNamesakes() {
        for (const char* code : {"010", "020"})
            fx->db().execute(QStringLiteral("insert into tuser (fCode, fName) values (:c, '张三')"),
                             {{"c", QString::fromLatin1(code)}});
        w->Quser->requery();
        // The index of the first 张三 in the list plus one is taken as the second namesake, which
        // the next check confirms holds code 020; it is -1 when Quser is empty.
        const int second =
            w->Quser->recordCount() > 0 ? w->dblk_czy->findText(QStringLiteral("张三")) + 1 : -1;
        QCOMPARE(w->Quser->valueAt(second, QStringLiteral("fcode")).toString(), QStringLiteral("020"));
        w->dblk_czy->showPopup();
        w->dblk_czy->setCurrentIndex(second);
        w->dblk_czy->hidePopup();
        // Emitting activated with the row, as a pick from the popup does, sets the tooltip to that
        // row's code.
        Q_EMIT w->dblk_czy->activated(second);
        QCOMPARE(w->dblk_czy->toolTip(), QStringLiteral("020"));
        // Entering the same name again afterwards keeps 020 instead of falling back to the first
        // row named 张三.
        w->dblk_czy->setEditText(QStringLiteral("张三"));
        w->dblk_czyChange();
        QCOMPARE(w->dblk_czy->toolTip(), QStringLiteral("020"));
    }

    void clearing_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // Cancel keeps all seven rows and the five shown; Ok empties both the table and the grid.
        QTest::newRow("cancel") << int(dialogs::Button::Cancel) << 7;
        QTest::newRow("ok") << int(dialogs::Button::Ok) << 0;
    }
    void clearing() {
        QFETCH(int, answer);
        QFETCH(int, left);
        w->ToolButton6->click();
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->ToolButton3->click();
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(dialogs::testing::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您确认要清空操作登录信息吗？"));
        QCOMPARE(fx->count("select count(*) from tsyslog"), left);
        QCOMPARE(w->Qlog->recordCount(), left == 0 ? 0 : 5);
        // Entries go on being written after a clearing.
        CurrentOperatorCode = QStringLiteral("001");
        UserExitDate();
        QCOMPARE(fx->count("select count(*) from tsyslog"), left + 1);
    }

    void clearingBeforeAQueryShowsTheWholeLog() {
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        w->ToolButton3->click();
        // Clearing with no query run still activates the dataset, which then shows the empty log.
        QVERIFY(w->Qlog->isActive());
        QCOMPARE(w->Qlog->recordCount(), 0);
    }

    void exportWritesTheFile() {
        w->ToolButton6->click();
        const QString file = fx->dir.filePath(QStringLiteral("日志"));
        dialogs::testing::queueFileName(file);
        w->ToolButton4->click();
        // The file is looked for under the name Tbaseform::excelFileName derives from the chosen
        // one.
        QVERIFY(QFile::exists(Tbaseform::excelFileName(file)));
    }

    // An entry corrected in the grid and not yet written when the viewer closes is
    // asked about: 是 writes it, 否 drops it, 取消 keeps the viewer open with it.
    void closingAsksAboutACorrectedEntry_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("closed");
        using dialogs::Button;
        // Three ways to close, ToolButton9, the window's own close and CloseForGood, each crossed
        // with the three answers.
        for (const char* way : {"关闭", "关闭框", "全部关闭"}) {
            QTest::addRow("%s 是", way)
                << QString::fromUtf8(way) << int(Button::Yes) << QStringLiteral("fixed") << true;
            QTest::addRow("%s 否", way)
                << QString::fromUtf8(way) << int(Button::No) << QStringLiteral("登录系统") << true;
            QTest::addRow("%s 取消", way)
                << QString::fromUtf8(way) << int(Button::Cancel) << QStringLiteral("登录系统") << false;
        }
    }
    void closingAsksAboutACorrectedEntry() {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(bool, closed);
        chooseOperator(QStringLiteral("二号"));
        w->ToolButton6->click();
        QCOMPARE(shownIds(), QList<int>{5});
        grid::DBGrid* g = w->dxDBGrid1;
        QTableView* view = g->view();
        // Only entry 5 is shown, so row 0 is that entry; its up_name cell gets an editor, Ctrl+A
        // selects the text and typing replaces it with "fixed".
        view->setCurrentIndex(view->model()->index(0, g->columnOf(QStringLiteral("up_name"))));
        g->setFocus();
        view->edit(view->currentIndex());
        QVERIFY(g->activeEditor());
        QTest::keyClick(g->activeEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(g->activeEditor(), QStringLiteral("fixed"));

        // A guarded pointer, since a closing viewer is deleted later and w would then dangle.
        const QPointer<Tfrmlog> viewer(w);
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        if (way == QStringLiteral("关闭"))
            w->ToolButton9->click();
        else if (way == QStringLiteral("关闭框"))
            w->close();
        else
            QCOMPARE(w->CloseForGood(), closed);
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
        QCOMPARE(fx->db().scalar(QStringLiteral("select up_name from tsyslog where ID1 = 5")).toString(),
                 stored);
        // Deferred deletions run here, so a closed viewer is gone before the guard is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(viewer.isNull(), closed);
        if (closed) {
            // The viewer no longer exists; w is cleared so nothing uses it.
            w = nullptr;
            return;
        }
        QVERIFY(w->isVisible() && w->Qlog->isEditing());
        // If no line editor is active once the prompt returns, the edited value is read from the
        // dataset field instead.
        auto* editor = qobject_cast<QLineEdit*>(g->activeEditor());
        QCOMPARE(editor ? editor->text() : w->Qlog->fieldByName(QStringLiteral("up_name"))->asString(),
                 QStringLiteral("fixed"));
    }

    void menuKeepsOneViewer() {
        // The viewer made by init is removed, so the menu has to create its own.
        delete frmlog;
        frmlog = nullptr;
        Tfrmmain& main = fx->mainWindow();
        main.menuAction(QStringLiteral("系统日志"))->trigger();
        QVERIFY(frmlog && frmlog->isVisible());
        QCOMPARE(frmlog->parentWidget(), &main);
        Tfrmlog* first = frmlog;
        main.menuAction(QStringLiteral("系统日志"))->trigger();
        QCOMPARE(frmlog, first);
        first->ToolButton9->click();
        QVERIFY(!frmlog);
    }
};

QTEST_MAIN(tst_SystemLogWindow)
#include "tst_SystemLogWindow.moc"
