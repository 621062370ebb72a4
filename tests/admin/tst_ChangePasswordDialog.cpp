// "修改操作员密码": the logged-in operator changes his password and logs in with it.
#include "common/ProgramFixture.h"

#include "admin/ChangePasswordDialog.h"
#include "admin/LoginDialog.h"
#include "grid/DBGrid.h"
#include "security/Password.h"
#include "ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// Each test function, and each data row, runs against a fresh fixture made in init, with two
// operators whose stored hashes both verify the password "old".
class tst_ChangePasswordDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;

    // Logs in through the login dialog as operator 002 with the given password and reports whether
    // the dialog accepted it. The recorded box texts are cleared just before the click, so a
    // failed login's message never mixes into the texts a later check reads.
    bool logsIn(const QString& password) {
        TEnter_F login;
        login.show();
        login.RzEdit2->setEditText(QStringLiteral("002"));
        login.RzEdit1->setText(password);
        dialogs::testing::clear();
        login.RzBitBtn1->click();
        return login.loginAccepted();
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = std::make_unique<ProgramFixture>();
        fx->db().execute(
            QStringLiteral("insert into tuser (fCode, fName, fPWD) values ('002', '张三', :pwd)"),
            {{"pwd", security::hashPassword(QStringLiteral("old"))}});
        // A second row of another operator with the same password must stay as it is.
        fx->db().execute(
            QStringLiteral("insert into tuser (fCode, fName, fPWD) values ('003', '李四', :pwd)"),
            {{"pwd", security::hashPassword(QStringLiteral("old"))}});
        // Both values carry a trailing blank, yet the dialog's label is expected to read "张三"
        // without it and the change must reach the row whose code is '002'.
        CurrentOperatorCode = QStringLiteral("002 ");
        CurrentOperatorName = QStringLiteral("张三 ");
        dialogs::testing::clear();
    }
    // frm_mmsg is a program-wide pointer. It is deleted and nulled here so that the next row
    // builds its own dialog, and the fixture goes only after the window that used its database.
    void cleanup() {
        delete frm_mmsg;
        frm_mmsg = nullptr;
        fx.reset();
    }

    void change_data() {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        // The last column is the password that logs in afterwards. When it is not "old", change
        // also checks that "old" no longer logs in.
        QTest::addColumn<QString>("valid"); // the password that logs in afterwards
        QTest::newRow("confirmation differs") << "old"
                                              << "new"
                                              << "neu"
                                              << "新密码两次不一致!"
                                              << "old";
        QTest::newRow("wrong old password") << "alt"
                                            << "new"
                                            << "new"
                                            << "原密码不对!"
                                            << "old";
        QTest::newRow("changed") << "old"
                                 << "new"
                                 << "new"
                                 << "新密码修改成功!"
                                 << "new";
        // Blanks around each entry are ignored: " old " matches the stored "old", and "new "
        // agrees with " new", so "new" is what logs in afterwards.
        QTest::newRow("blanks do not count") << " old "
                                             << "new "
                                             << " new"
                                             << "新密码修改成功!"
                                             << "new";
        // An empty new password that matches its empty confirmation is accepted, and afterwards
        // the empty password logs in.
        QTest::newRow("to empty") << "old"
                                  << ""
                                  << ""
                                  << "新密码修改成功!"
                                  << "";
    }
    void change() {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, valid);
        frm_mmsg = new Tfrm_mmsg;
        frm_mmsg->show();
        QCOMPARE(frm_mmsg->lblOperator->text(), QStringLiteral("张三"));
        frm_mmsg->edtOld->setText(oldPassword);
        frm_mmsg->edtNew->setText(newPassword);
        frm_mmsg->edtConfirm->setText(confirmation);
        frm_mmsg->btnChange->click();
        // Exactly one message box is shown per attempt, with the row's text.
        QCOMPARE(dialogs::testing::texts(), QStringList{message});
        if (valid != QLatin1String("old")) QVERIFY(!logsIn(QStringLiteral("old")));
        QVERIFY(logsIn(valid));
        // The other operator's hash must still verify "old". This shows that the update touched
        // only the logged-in operator's row, not every row holding the same password.
        QVERIFY(security::verifyPassword(
            fx->db().scalar(QStringLiteral("select fPWD from tuser where fCode = '003'")).toString(),
            QStringLiteral("old")));
    }

    // The window is kept between two runs of the menu item. On the second opening the label is
    // refreshed from CurrentOperatorName and the old-password box is empty again.
    void theMenuKeepsTheWindowAndClearsItsBoxes() {
        Tfrmmain& menu = fx->mainWindow(QStringLiteral("002"), QStringLiteral("张三"));
        const MenuItemDef& item = *menuItemByCaption(QStringLiteral("修改操作员密码"));
        // runMenuItem does not return while the modal window is open, so the checks are posted to
        // the event loop and run while the window is showing. Clicking Leave ends that loop.
        QTimer::singleShot(0, qApp, [] {
            QVERIFY(frm_mmsg && frm_mmsg->isModal());
            frm_mmsg->edtOld->setText(QStringLiteral("old"));
            frm_mmsg->btnLeave->click();
        });
        menu.runMenuItem(item);
        Tfrm_mmsg* first = frm_mmsg;
        QVERIFY(first && !first->isVisible());
        // The name is changed between the two openings, so the label can only read "王五" if it is
        // set on each opening rather than once.
        CurrentOperatorName = QStringLiteral("王五");
        QTimer::singleShot(0, qApp, [first] {
            QCOMPARE(frm_mmsg, first);
            QCOMPARE(first->lblOperator->text(), QStringLiteral("王五"));
            QVERIFY(first->edtOld->text().isEmpty());
            first->btnLeave->click();
        });
        menu.runMenuItem(item);
    }
};

QTEST_MAIN(tst_ChangePasswordDialog)
#include "tst_ChangePasswordDialog.moc"
