// "业务员资料" and its dialog "业务员设置".
#include "common/ProgramFixture.h"

#include "db/DataSet.h"
#include "grid/DBGrid.h"
#include "masterdata/SalesmanEditDialog.h"
#include "masterdata/SalesmanList.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

// Qt Test cases for the salesman list window and the modal dialog it opens for adding and editing,
// run on a fresh ProgramFixture per test function and data row. Each case is checked in three
// places: the tseller rows in the database, the rows held by the shared data set DM->Qdepartment,
// and the boxes recorded by dialogs::testing.
class tst_SalesmanList : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // QPointer turns null when the window is deleted elsewhere, which search() relies on after
    // closing it.
    QPointer<Tbmszform> w;

    // Besides showing the window, sets the global bmszform by hand. The menu path keeps that same
    // global pointing at its one open list (see theMenuOpensOneList), and cleanup clears it.
    void open() {
        w = new Tbmszform;
        bmszform = w;
        w->show();
    }
    // Runs the steps inside the dialog that the action opens modally, then leaves it.
    void inDialog(QToolButton* action, const std::function<void(Tbmszeditform&)>& steps) {
        // Set only inside the timer callback. If the click opens no modal dialog, click() returns
        // before the event loop has run the callback, and the check after it fails.
        bool ran = false;
        // click() below blocks in the dialog's modal event loop. A zero-delay timer queued before
        // it therefore fires inside that loop, while the dialog is the active modal widget.
        QTimer::singleShot(0, qApp, [&] {
            auto* dialog = qobject_cast<Tbmszeditform*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            steps(*dialog);
            ran = true;
            dialog->SpeedButton2->click();
        });
        action->click();
        QVERIFY(ran);
    }
    static void fill(Tbmszeditform& d, const QString& code, const QString& name, const QString& notes) {
        d.FlatEdit1->setText(code);
        d.FlatEdit2->setText(name);
        d.FlatMemo1->setPlainText(notes);
    }
    // Reads every tseller row in fID order as code/name/notes. A NULL code or name shows as
    // <null>, so it can be told from an empty text, while a NULL note shows empty. Example: a row
    // saved from " 02 ", " 张三 ", "华东 " reads 02/张三/华东.
    QStringList stored() {
        QStringList all;
        const db::ResultSet r =
            fx->db().select(QStringLiteral("select ifnull(fcode, '<null>'), ifnull(fname, '<null>'), "
                                           "ifnull(fnotes, '') from tseller order by fID"));
        for (const QVariantList& row : r.rows)
            all << row.value(0).toString() + QLatin1Char('/') + row.value(1).toString() + QLatin1Char('/') +
                       row.value(2).toString();
        return all;
    }
    // Lists the fcode of each row the shared data set holds, in its own order, so the window's
    // filtering and sorting are seen. toString turns a NULL code into "", so NULL and empty codes
    // both read "".
    QStringList shownCodes() const {
        QStringList all;
        db::DataSet* q = DM->Qdepartment;
        for (int r = 0; r < q->recordCount(); ++r)
            all << q->valueAt(r, QStringLiteral("fcode")).toString();
        return all;
    }
    // Inserts without going through the window. The QVariant parameters let search() store a NULL
    // code or name, and fnotes is left to its column default.
    void addSalesman(const QVariant& code, const QVariant& name) {
        fx->db().execute(QStringLiteral("insert into tseller (fcode, fname) values (:c, :n)"),
                         {{"c", code}, {"n", name}});
    }

private Q_SLOTS:
    // Switched on once for the run. The tests then read the boxes the program raised through
    // shown() and texts(), and answer them with queueAnswer.
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = std::make_unique<ProgramFixture>();
        dialogs::testing::clear();
    }
    void cleanup() {
        // Deleting a null QPointer does nothing. This covers tests that never opened a window and
        // tests whose window already deleted itself.
        delete w;
        bmszform = nullptr;
        fx.reset();
    }

    // Adds twice in one dialog session. After each save the three boxes are emptied and focus
    // returns to the code box. Texts are trimmed on save, so " 02 ", " 张三 ", "华东 " are stored as
    // 02/张三/华东. The empty notes of the second row read back empty, both rows reach the shared data
    // set, and no box is raised.
    void addingTwoInARow() {
        open();
        inDialog(w->ToolButton1, [](Tbmszeditform& d) {
            QVERIFY(d.SpeedButton1->isVisible() && !d.editbutton->isVisible());
            fill(d, QStringLiteral(" 02 "), QStringLiteral(" 张三 "), QStringLiteral("华东 "));
            d.SpeedButton1->click();
            QVERIFY(d.FlatEdit1->text().isEmpty() && d.FlatEdit2->text().isEmpty() &&
                    d.FlatMemo1->toPlainText().isEmpty());
            QCOMPARE(d.focusWidget(), d.FlatEdit1);
            fill(d, QStringLiteral("01"), QStringLiteral("李四"), QString());
            d.SpeedButton1->click();
        });
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(stored(), (QStringList{"02/张三/华东", "01/李四/"}));
        QCOMPARE(DM->Qdepartment->recordCount(), 2);
    }

    // A salesman is never stored without a name, added or corrected; blanks are none.
    void aNameIsRequired_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("name");
        QTest::newRow("增加 空格") << false << QStringLiteral("  ");
        QTest::newRow("修改 空") << true << QString();
        QTest::newRow("修改 空格") << true << QStringLiteral("  ");
    }
    void aNameIsRequired() {
        QFETCH(bool, editing);
        QFETCH(QString, name);
        // The only row, so it is the current one when the edit action opens it.
        if (editing) addSalesman(QStringLiteral("03"), QStringLiteral("张三"));
        open();
        inDialog(editing ? w->ToolButton2 : w->ToolButton1, [&](Tbmszeditform& d) {
            fill(d, QStringLiteral("03"), name, QStringLiteral("备注"));
            dialogs::testing::queueAnswer(dialogs::Button::Cancel);
            (editing ? d.editbutton : d.SpeedButton1)->click();
            // After the refusal, the code and notes stay as typed and focus moves to the name box.
            QCOMPARE(d.FlatEdit1->text(), QStringLiteral("03"));
            QCOMPARE(d.FlatMemo1->toPlainText(), QStringLiteral("备注"));
            QCOMPARE(d.focusWidget(), d.FlatEdit2);
        });
        QCOMPARE(dialogs::testing::shown().size(), 1);
        const dialogs::Box box = dialogs::testing::shown().first();
        QCOMPARE(box.text, QStringLiteral("名称不能为空，请名称。"));
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(int(box.icon), int(dialogs::Icon::Information));
        // Adding stores nothing; editing leaves the old row 03/张三/ as it was.
        QCOMPARE(stored(), editing ? QStringList{QStringLiteral("03/张三/")} : QStringList{});
        QVERIFY(!DM->Qdepartment->isEditing());
    }

    void editingKeepsTheCodeAndLeavesNothingHalfDone() {
        addSalesman(QStringLiteral("01"), QStringLiteral("张三"));
        addSalesman(QStringLiteral("02"), QStringLiteral("李四"));
        open();
        // Makes the second row current, since the edit action opens the current row.
        QVERIFY(DM->Qdepartment->locate(QStringLiteral("fcode"), QStringLiteral("02")));
        inDialog(w->ToolButton2, [](Tbmszeditform& d) {
            QVERIFY(d.editbutton->isVisible() && !d.SpeedButton1->isVisible());
            QVERIFY(!d.FlatEdit1->isEnabled());
            QCOMPARE(d.FlatEdit2->text(), QStringLiteral("李四"));
            d.FlatMemo1->setPlainText(QStringLiteral("新备注"));
            // The first save writes the new notes. The second, in the same session, writes the
            // changed name, so a save does not end editing. The result is 02/王五/新备注, with 01
            // untouched.
            d.editbutton->click();
            d.FlatEdit2->setText(QStringLiteral("王五"));
            d.editbutton->click();
        });
        QCOMPARE(stored(), (QStringList{"01/张三/", "02/王五/新备注"}));
        // Leaving without saving puts nothing half-edited on the shared list.
        inDialog(w->ToolButton2, [](Tbmszeditform& d) { d.FlatEdit2->setText(QStringLiteral("丢弃")); });
        QVERIFY(!DM->Qdepartment->isEditing());
        QCOMPARE(stored(), (QStringList{"01/张三/", "02/王五/新备注"}));
    }

    // Leaving the dialog with typed boxes not yet saved asks: 是 saves as "保存" does,
    // 否 drops them, 取消 keeps the dialog open with them. Nothing typed, nothing asked.
    void leavingAsksAboutWhatWasTyped_data() {
        // editing chooses between the edit action on row 01 and the add action. answer is a
        // dialogs::Button stored as int. rows is the stored result expected, and closed tells
        // whether the dialog ends up closed.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("closeBox"); // the close box instead of "退出"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("closed");
        using dialogs::Button;
        const QStringList before{QStringLiteral("01/张三/")};
        for (bool closeBox : {false, true}) {
            const char* way = closeBox ? "关闭框" : "退出";
            QTest::addRow("增加 %s 是", way)
                << false << closeBox << int(Button::Yes) << QStringList{"01/张三/", "05/Wang/HB"} << true;
            QTest::addRow("增加 %s 否", way) << false << closeBox << int(Button::No) << before << true;
            QTest::addRow("增加 %s 取消", way) << false << closeBox << int(Button::Cancel) << before << false;
            // Editing appends Wang to the loaded name 张三 and HB to the empty notes, so 是 stores
            // 01/张三Wang/HB in place of the old row.
            QTest::addRow("修改 %s 是", way)
                << true << closeBox << int(Button::Yes) << QStringList{"01/张三Wang/HB"} << true;
            QTest::addRow("修改 %s 否", way) << true << closeBox << int(Button::No) << before << true;
            QTest::addRow("修改 %s 取消", way) << true << closeBox << int(Button::Cancel) << before << false;
        }
    }
    void leavingAsksAboutWhatWasTyped() {
        QFETCH(bool, editing);
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        QFETCH(QStringList, rows);
        QFETCH(bool, closed);
        addSalesman(QStringLiteral("01"), QStringLiteral("张三"));
        open();
        bool ran = false;
        QTimer::singleShot(0, qApp, [&] {
            auto* d = qobject_cast<Tbmszeditform*>(QApplication::activeModalWidget());
            QVERIFY(d);
            ran = true;
            if (!editing) QTest::keyClicks(d->FlatEdit1, QStringLiteral("05"));
            d->FlatEdit2->setFocus();
            // Moves the cursor to the end without selecting, so the Wang typed next is appended to
            // the loaded name instead of replacing it.
            d->FlatEdit2->end(false);
            QTest::keyClicks(d->FlatEdit2, QStringLiteral("Wang"));
            QTest::keyClicks(d->FlatMemo1, QStringLiteral("HB"));
            // Queued before leaving, because the question comes up during close() or the click.
            dialogs::testing::queueAnswer(dialogs::Button(answer));
            if (closeBox)
                d->close();
            else
                d->SpeedButton2->click();
            QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
            QCOMPARE(stored(), rows);
            QCOMPARE(d->isVisible(), !closed);
            if (closed) return;
            // After 取消 the typed text is still in the box: 张三Wang when editing, Wang when adding.
            QCOMPARE(d->FlatEdit2->text(), editing ? QStringLiteral("张三Wang") : QStringLiteral("Wang"));
            // Asked again, and dropped.
            dialogs::testing::queueAnswer(dialogs::Button::No);
            // Leaving a second time asks again; 否 closes the dialog and the rows stay as expected.
            d->SpeedButton2->click();
            QVERIFY(!d->isVisible());
        });
        if (editing) {
            QVERIFY(DM->Qdepartment->locate(QStringLiteral("fcode"), QStringLiteral("01")));
            w->ToolButton2->click();
        } else {
            w->ToolButton1->click();
        }
        QVERIFY(ran);
        // Whatever the answer, the shared data set ends up browsing.
        QVERIFY(!DM->Qdepartment->isEditing());
        QCOMPARE(stored(), rows);
    }

    // What a save wrote is not asked about again, nor what only the opener filled in.
    void leavingAfterASaveAsksNothing() {
        addSalesman(QStringLiteral("01"), QStringLiteral("张三"));
        open();
        inDialog(w->ToolButton1, [](Tbmszeditform& d) {
            // Only a name is typed, so the added row has an empty code and no notes: /Wang/.
            QTest::keyClicks(d.FlatEdit2, QStringLiteral("Wang"));
            d.SpeedButton1->click();
        });
        QVERIFY(DM->Qdepartment->locate(QStringLiteral("fcode"), QStringLiteral("01")));
        inDialog(w->ToolButton2, [](Tbmszeditform& d) {
            QTest::keyClicks(d.FlatMemo1, QStringLiteral("HB"));
            d.editbutton->click();
        });
        // Opening on a row fills its boxes, and that alone raises no question on leaving.
        inDialog(w->ToolButton2, [](Tbmszeditform&) {});
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(stored(), (QStringList{"01/张三/HB", "/Wang/"}));
    }

    void enterMovesOnAlsoInTheNotes() {
        // Built on its own, without the list window, since only its key handling is checked.
        Tbmszeditform d;
        d.show();
        d.FlatMemo1->setFocus();
        QTest::keyClick(d.FlatMemo1, Qt::Key_Return);
        QVERIFY(d.FlatMemo1->toPlainText().isEmpty());
        QVERIFY(d.focusWidget() != d.FlatMemo1);
    }

    void search_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");
        // search() seeds five rows: 02 李四, 01 张三, 12 王五, a NULL code with 赵三, and an empty code
        // with a NULL name. With both boxes empty all five show, the NULL and empty codes first,
        // each as "".
        QTest::newRow("everyone, also without code or name") << ""
                                                             << "" << QStringList{"", "", "01", "02", "12"};
        QTest::newRow("code contains 2") << "2"
                                         << "" << QStringList{"02", "12"};
        // Name contains 三 matches 赵三 (NULL code, shown "") and 张三 (01). The row whose name is NULL
        // does not match.
        QTest::newRow("name contains 三") << ""
                                          << "三" << QStringList{"", "01"};
        // Code contains 1 matches 01 and 12, and name contains 张 matches only 张三, so just 01 is
        // left.
        QTest::newRow("both") << "1"
                              << "张" << QStringList{"01"};
    }
    void search() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, codes);
        addSalesman(QStringLiteral("02"), QStringLiteral("李四"));
        addSalesman(QStringLiteral("01"), QStringLiteral("张三"));
        addSalesman(QStringLiteral("12"), QStringLiteral("王五"));
        addSalesman(QVariant(), QStringLiteral("赵三"));
        addSalesman(QStringLiteral(""), QVariant());
        open();
        w->Edit1->setText(code);
        w->Edit2->setText(name);
        QTest::keyClick(w->Edit2, Qt::Key_Return);
        QCOMPARE(shownCodes(), codes);
        // The list keeps the search when the window is opened again.
        w->close();
        // close() leaves the window to delete itself later. Delivering the deferred deletes now
        // lets the check see w null and bmszform cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull() && !bmszform);
        open();
        QCOMPARE(shownCodes(), codes);
    }

    void deletingOneOfTwoAlikeKeepsTheOther_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("cancel") << int(dialogs::Button::Cancel) << 2;
        QTest::newRow("ok") << int(dialogs::Button::Ok) << 1;
    }
    // Two rows with the same code and name. The delete action removes only the current one, from
    // the database and from the shared data set alike.
    void deletingOneOfTwoAlikeKeepsTheOther() {
        QFETCH(int, answer);
        QFETCH(int, left);
        addSalesman(QStringLiteral("01"), QStringLiteral("张三"));
        addSalesman(QStringLiteral("01"), QStringLiteral("张三"));
        open();
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->ToolButton3->click();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您确认要删除[ 张三 ]区域信息吗？"));
        QCOMPARE(dialogs::testing::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(stored().size(), left);
        QCOMPARE(DM->Qdepartment->recordCount(), left);
    }

    void theMenuOpensOneList() {
        Tfrmmain& menu = fx->mainWindow();
        const MenuItemDef& item = *menuItemByCaption(QStringLiteral("业务员资料"));
        menu.runMenuItem(item);
        w = bmszform;
        QVERIFY(w && Tfrmmain::ExistForm(QStringLiteral("bmszform")));
        QVERIFY(!w->ToolButton6->isVisible() && !w->ToolButton5->isVisible());
        menu.runMenuItem(item);
        // Running the item a second time keeps the same window instead of opening another.
        QCOMPARE(bmszform, w.data());
    }
};

QTEST_MAIN(tst_SalesmanList)
#include "tst_SalesmanList.moc"
