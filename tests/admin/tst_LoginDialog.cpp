/*
 * Exercises the login dialog TEnter_F against a fresh ProgramFixture database for each test. Each
 * test opens the dialog and types an operator code and password into its boxes, or presses keys.
 * It then checks the dialog's visibility and its loginAccepted(), and the globals
 * CurrentOperatorCode, CurrentOperatorName and PriceRightFlag. It also checks the rows written to
 * tsyslog and the message boxes that dialogs::testing recorded instead of showing. init seeds a
 * second operator, 002, with a hashed password and clears the recorded boxes and the globals, so
 * no test sees another test's login. cleanup destroys the dialog before the fixture.
 */
#include "common/ProgramFixture.h"

#include "admin/LoginDialog.h"
#include "data/Globals.h"
#include "grid/DBGrid.h"
#include "security/Password.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

class tst_LoginDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // Recreated by each open(); resetting it destroys the dialog, so a later open() in the same
    // test reads the table contents as they are then.
    std::unique_ptr<TEnter_F> dlg;

    // show() rather than exec() leaves control with the test, which then drives the widgets
    // directly.
    void open() {
        dlg = std::make_unique<TEnter_F>();
        dlg->show();
    }
    // RzBitBtn1 is the button the enterKey rows call 确定; the results are inspected right after the
    // click returns, so the check must complete inside the click.
    void attempt(const QString& code, const QString& password) {
        dlg->RzEdit2->setEditText(code);
        dlg->RzEdit1->setText(password);
        dlg->RzBitBtn1->click();
    }
    // Counts only rows whose up_name is 登录系统, the entry a successful login writes; any other log
    // rows are ignored here.
    int logins() { return fx->count("select count(*) from tsyslog where up_name = '登录系统'"); }

private Q_SLOTS:
    // Runs once for the whole test run; from then on message boxes are recorded instead of
    // blocking, and init empties the record before each test.
    void initTestCase() { dialogs::testing::enable(); }
    // The inserted password is bound as the hash of "secret", never the plain text, and fFlag 0
    // keeps operator 001 the preselected one.
    void init() {
        fx = std::make_unique<ProgramFixture>();
        // A second operator with a password and without the price right.
        fx->db().execute(QStringLiteral("insert into tuser (fCode, fName, fPWD, fFlag, FLOCK)"
                                        " values ('002', '张三', :pwd, 0, 0)"),
                         {{"pwd", security::hashPassword(QStringLiteral("secret"))}});
        dialogs::testing::clear();
        ProgramFixture::startOver();
        // These globals outlive each test, and the login tests compare them with what exactly one
        // login sets, so they start empty.
        CurrentOperatorCode.clear();
        CurrentOperatorName.clear();
        PriceRightFlag.clear();
    }
    void cleanup() {
        dlg.reset();
        fx.reset();
    }

    // Operator 001 carries the set fFlag in the seed data and is preselected with its name; once
    // no row is flagged, both boxes open empty.
    void preselectsTheFlaggedOperator() {
        open();
        QCOMPARE(dlg->RzEdit2->currentText(), QStringLiteral("001"));
        QCOMPARE(dlg->RzEdit3->text(), QStringLiteral("系统管理员"));
        // The dialog is destroyed before the update so that the next open() reads the changed
        // fFlag values.
        dlg.reset();
        fx->db().execute(QStringLiteral("update tuser set fFlag = 0"));
        open();
        QCOMPARE(dlg->RzEdit2->currentText(), QString());
        QCOMPARE(dlg->RzEdit3->text(), QString());
    }

    // Row 1 of the popup list is operator 002, the one init inserts after the seeded 001.
    void choosingFromTheListShowsTheName() {
        open();
        dlg->RzEdit2->showPopup();
        QAbstractItemView* list = dlg->RzEdit2->view();
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(dlg->RzEdit2->currentText(), QStringLiteral("002"));
        QCOMPARE(dlg->RzEdit3->text(), QStringLiteral("张三"));
        // Enter in the list picks the operator; it does not log in.
        QVERIFY(!dlg->loginAccepted());
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // The name box follows the typed code at every change.
    void typingACodeShowsItsName_data() {
        // Rows cover another operator, an unknown code, a code padded with blanks (looked up after
        // trimming) and an emptied box; unknown and empty codes blank the name.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("another operator") << "002"
                                          << "张三";
        QTest::newRow("unknown code") << "009"
                                      << "";
        QTest::newRow("blanks around") << " 001 "
                                       << "系统管理员";
        QTest::newRow("emptied") << ""
                                 << "";
    }
    // The first comparison proves the name box starts filled, so each row shows a real change;
    // selectAll and del empty the edit so that keyClicks types every character of the row.
    void typingACodeShowsItsName() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        open();
        QCOMPARE(dlg->RzEdit3->text(), QStringLiteral("系统管理员"));
        dlg->RzEdit2->lineEdit()->selectAll();
        dlg->RzEdit2->lineEdit()->del();
        QTest::keyClicks(dlg->RzEdit2->lineEdit(), typed);
        QCOMPARE(dlg->RzEdit3->text(), name);
    }

    // 001 logs in with an empty password and gets price right "A"; 002 has none. The second row
    // pads both code and password with blanks, so " 002 " and "  secret " must still match the row
    // and the hash of "secret".
    void login_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("priceRight");
        QTest::newRow("first operator, empty password") << "001"
                                                        << ""
                                                        << "系统管理员"
                                                        << "A";
        QTest::newRow("blanks around code and password") << " 002 "
                                                         << "  secret "
                                                         << "张三"
                                                         << "";
    }
    // A good login shows no box, hides the dialog, stores the trimmed code, and writes exactly one
    // tsyslog row with obj_name 登录 and that code and name.
    void login() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(QString, priceRight);
        open();
        attempt(code, password);
        QVERIFY(dialogs::testing::shown().isEmpty());
        QVERIFY(dlg->loginAccepted());
        QVERIFY(!dlg->isVisible());
        QCOMPARE(CurrentOperatorCode, code.trimmed());
        QCOMPARE(CurrentOperatorName, name);
        QCOMPARE(PriceRightFlag, priceRight);
        QCOMPARE(fx->count("select count(*) from tsyslog where up_name = '登录系统' and obj_name = '登录'"
                           " and User_id = :c and User_name = :n",
                           {{"c", code.trimmed()}, {"n", name}}),
                 1);
    }

    // "Secret" differs from the stored password only in case. In "the hash itself" the empty
    // password is replaced in the test body by 002's stored fPWD, so typing the hash must not log
    // in.
    void wrongPasswordKeepsTheDialog_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "002"
                                        << "Secret";
        QTest::newRow("unknown code") << "003"
                                      << "";
        QTest::newRow("empty code") << ""
                                    << "";
        QTest::newRow("the hash itself") << "002"
                                         << "";
    }
    void wrongPasswordKeepsTheDialog() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        open();
        // The hash is read before the attempt because it replaces the password only for the "the
        // hash itself" row.
        const QString hash =
            fx->db().scalar(QStringLiteral("select fPWD from tuser where fCode = '002'")).toString();
        attempt(code, QTest::currentDataTag() == QByteArray("the hash itself") ? hash : password);
        // Every failure case gives exactly one information box with the same text and caption,
        // whether the code is wrong, unknown or empty.
        QCOMPARE(dialogs::testing::shown().size(), 1);
        const dialogs::Box box = dialogs::testing::shown().first();
        QCOMPARE(box.text, QStringLiteral("密码错误！"));
        QCOMPARE(box.caption, QStringLiteral("信息窗口"));
        QCOMPARE(box.icon, dialogs::Icon::Information);
        QVERIFY(dlg->isVisible());
        // The typed code is left in the box, no operator is set and no login row is written.
        QCOMPARE(dlg->RzEdit2->currentText(), code);
        QVERIFY(CurrentOperatorCode.isEmpty());
        QCOMPARE(logins(), 0);
        // Neither the close box nor Alt+F4 closes it before a login.
        dlg->close();
        QVERIFY(dlg->isVisible());
    }

    // Three wrong attempts give three boxes and keep the dialog. After the fourth, correct one,
    // the total tsyslog count of 1 shows the failures wrote no row at all.
    void failuresBeforeSuccessWriteOneLoginEntry() {
        open();
        for (int i = 0; i < 3; ++i)
            attempt(QStringLiteral("002"), QStringLiteral("wrong"));
        QCOMPARE(dialogs::testing::texts().size(), 3);
        QVERIFY(dlg->isVisible());
        attempt(QStringLiteral("002"), QStringLiteral("secret"));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(logins(), 1);
        QCOMPARE(fx->count("select count(*) from tsyslog"), 1);
    }

    // Enter presses the focused button and logs in from either box, once.
    void enterKey_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("tab");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("password");
        // For example "wrong password" types "x" for the preselected 001, expecting outcome 1: one
        // box, no login row, dialog still visible.
        QTest::addColumn<int>("outcome"); // 0 logged in, 1 "密码错误！", 2 program ended
        QTest::newRow("account box") << "RzEdit2" << false << int(Qt::Key_Return) << "" << 0;
        QTest::newRow("password box") << "RzEdit1" << false << int(Qt::Key_Return) << "" << 0;
        QTest::newRow("password box, keypad Enter") << "RzEdit1" << false << int(Qt::Key_Enter) << "" << 0;
        // One Tab from the account box must land on RzBitBtn1, which the body checks before
        // pressing the key.
        QTest::newRow("first Tab from the account box")
            << "RzEdit2" << true << int(Qt::Key_Return) << "" << 0;
        QTest::newRow("确定") << "RzBitBtn1" << false << int(Qt::Key_Return) << "" << 0;
        QTest::newRow("wrong password") << "RzEdit1" << false << int(Qt::Key_Return) << "x" << 1;
        QTest::newRow("取消") << "RzBitBtn2" << false << int(Qt::Key_Return) << "" << 2;
    }
    // Each row sets the password, focuses the named child, optionally tabs once, then sends the
    // key to whatever holds focus. The dialog stays visible only when the outcome is a failed
    // login.
    void enterKey() {
        QFETCH(QString, focus);
        QFETCH(bool, tab);
        QFETCH(int, key);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        open();
        // The window is activated and awaited first so that QApplication::focusWidget returns the
        // focused child and key clicks reach it.
        QApplication::setActiveWindow(dlg.get());
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        dlg->RzEdit1->setText(password);
        dlg->findChild<QWidget*>(focus)->setFocus();
        if (tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dlg->RzBitBtn1);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(dlg->loginAccepted(), outcome == 0);
        QCOMPARE(logins(), outcome == 0 ? 1 : 0);
        QCOMPARE(dialogs::testing::texts(), outcome == 1 ? QStringList{"密码错误！"} : QStringList());
        QCOMPARE(programEnded(), outcome == 2);
        QCOMPARE(dlg->isVisible(), outcome == 1);
    }

    void cancelAndEscapeEndTheProgram_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    // Both Esc, sent to the dialog itself, and the 取消 button end the program, hide the dialog, set
    // no operator and write no log row.
    void cancelAndEscapeEndTheProgram() {
        QFETCH(bool, escape);
        open();
        if (escape)
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        else
            dlg->RzBitBtn2->click();
        QVERIFY(programEnded());
        QVERIFY(!dlg->isVisible());
        QVERIFY(CurrentOperatorCode.isEmpty());
        QCOMPARE(fx->count("select count(*) from tsyslog"), 0);
    }

    void failedLoginEntryDoesNotStopTheLogin() {
        // Renaming tsyslog makes writing the login entry fail, yet the login must be accepted with
        // no message box.
        fx->db().execute(QStringLiteral("alter table tsyslog rename to tsyslog_old"));
        open();
        attempt(QStringLiteral("001"), QString());
        QVERIFY(dlg->loginAccepted());
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(CurrentOperatorCode, QStringLiteral("001"));
    }
};

// QTEST_MAIN builds the QApplication these widget tests need and runs each private slot, once per
// row of its _data function.
QTEST_MAIN(tst_LoginDialog)
#include "tst_LoginDialog.moc"
