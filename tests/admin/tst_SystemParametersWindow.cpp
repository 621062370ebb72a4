// "系统参数设置": the delivery-note options and the system initialisation.
#include "common/ProgramFixture.h"

#include "admin/CompanyRow.h"
#include "admin/SystemParametersWindow.h"
#include "clock/Clock.h"
#include "documents/Numbering.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Emptied by the initialisation.
const char* const kBusiness[] = {"tsellout",  "tselloutsub",          "tProduct",
                                 "tCustomer", "tproduct_customprice", "tPayCustomer"};
// Kept by it.
const char* const kKept[] = {"tArea",       "tProductType", "tseller",      "trefcode", "tuser",
                             "tuseraction", "treportfile",  "tCompanyInfo", "tbilltype"};

} // namespace

// Tests the "系统参数设置" window. One fixture and one window are built per test function, and both are
// torn down after it. Dialog boxes are faked: each box is recorded, and each answer is queued
// before the click that asks.
class tst_SystemParametersWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // The window under test. init also stores it in the global frm_XTCS, and cleanup deletes it
    // through that global, so no test may delete w itself.
    Tfrm_XTCS* w = nullptr;

    // Counts the rows of every business and every kept table, keyed by table name, so a snapshot
    // taken before the initialisation can be compared with one taken after, table by table.
    QMap<QString, int> counts() {
        QMap<QString, int> all;
        for (const char* t : kBusiness)
            all[QString::fromLatin1(t)] =
                fx->count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(t)));
        for (const char* t : kKept)
            all[QString::fromLatin1(t)] =
                fx->count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(t)));
        return all;
    }
    // Reads the in-number, the out-number and the date part (the first ten characters, yyyy-MM-dd)
    // of the bill counter whose fID is `type`. Gives an empty list when that counter row does not
    // exist.
    QVariantList counter(int type) {
        const db::ResultSet r = fx->db().select(
            QStringLiteral(
                "select finnumber, foutnumber, substr(fdate, 1, 10) from tbilltype where fID = :t"),
            {{"t", type}});
        return r.rows.empty() ? QVariantList() : r.rows.front();
    }
    // Reads the named flag column of tCompanyInfo through scalar and converts it to bool. The
    // tests compare it with the check box before and after a save.
    bool option(const char* column) {
        return fx->db()
            .scalar(QStringLiteral("select %1 from tCompanyInfo").arg(QString::fromLatin1(column)))
            .toBool();
    }

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        // The fixed clock makes the counter date written by the initialisation 2024-03-05 and
        // makes the next bill number predictable.
        sysclock::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    void init() {
        fx = std::make_unique<ProgramFixture>(true);
        w = new Tfrm_XTCS;
        // The window's own code reaches itself through this global, and cleanup deletes it through
        // the same pointer.
        frm_XTCS = w;
        w->show();
        // Boxes shown while the window opened are dropped, so each test counts only the boxes its
        // own clicks bring up.
        dialogs::testing::clear();
    }
    void cleanup() {
        delete frm_XTCS;
        frm_XTCS = nullptr;
        fx.reset();
    }

    // Each row gives the answer to the confirmation question, whether the counter of bill type 2
    // exists, and the second box's text. An empty text means no second box is expected.
    void initialisation_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("withCounter");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << int(dialogs::Button::Cancel) << true << "";
        QTest::newRow("done") << int(dialogs::Button::Ok) << true << "初始化成功!";
        QTest::newRow("no note counter") << int(dialogs::Button::Ok) << false
                                         << "初始化失败！\r\n找不到送货单的单据计数器，数据未作改动。";
    }
    void initialisation() {
        QFETCH(int, answer);
        QFETCH(bool, withCounter);
        QFETCH(QString, message);
        // Without counter 2 the initialisation is expected to refuse, say why, and leave every
        // table as it was.
        if (!withCounter) fx->db().execute(QStringLiteral("delete from tbilltype where fID = 2"));
        const QMap<QString, int> before = counts();
        for (const char* t : kBusiness)
            QVERIFY2(before.value(QString::fromLatin1(t)) > 0, t);
        // Counter 16 serves as a control. Whatever the answer, its values must be the same
        // afterwards.
        const QVariantList receipts = counter(16);
        QVERIFY(receipts.value(0).toInt() > 0);
        // Only the success row expects emptied tables. The cancelled row and the failed row both
        // expect the counts from before.
        const bool done = message == QStringLiteral("初始化成功!");

        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->btnInit->click();
        QCOMPARE(dialogs::testing::shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(dialogs::testing::shown().first().text,
                 QStringLiteral("初始化将清空所有数据，真的要初始化吗？"));
        // A cancel leaves only the question. An Ok adds the result box, whose text is checked
        // next.
        QCOMPARE(dialogs::testing::shown().size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty()) QCOMPARE(dialogs::testing::lastText(), message);

        const QMap<QString, int> after = counts();
        for (const char* t : kBusiness)
            QCOMPARE(after.value(QString::fromLatin1(t)), done ? 0 : before.value(QString::fromLatin1(t)));
        for (const char* t : kKept)
            QCOMPARE(after.value(QString::fromLatin1(t)), before.value(QString::fromLatin1(t)));
        QCOMPARE(counter(16), receipts);
        if (!done) return;
        // After a success, counter 2 is reset: the in-number and out-number are both 0, and the
        // date is the fixed today.
        QCOMPARE(counter(2), (QVariantList{0, 0, QStringLiteral("2024-03-05")}));
        // The next note starts the counters afresh.
        QCOMPARE(numbering::nextInternalId(fx->db(), 2), 1);
        // Worked example: the prefix XS, plus year and month 202403 from the fixed 2024-03-05,
        // plus sequence 0001 after the reset, gives XS2024030001.
        QCOMPARE(numbering::makeBillNumber(fx->db(), 2, QStringLiteral("XS"), sysclock::today()),
                 QStringLiteral("XS2024030001"));
    }

    void optionsChangeOnlyAfterEdit() {
        const bool ftag5 = option("ftag5");
        QVERIFY(w->editor->btnEdit->isEnabled());
        QVERIFY(!w->editor->btnSave->isEnabled() && !w->editor->btnCancel->isEnabled());
        // Before "修改" the check box must not take the click: it still shows the stored value, and
        // the row-count edit is read-only.
        w->chkftag5->click();
        QCOMPARE(w->chkftag5->isChecked(), ftag5);
        QVERIFY(w->edtfrows->isReadOnly());

        w->editor->btnEdit->click();
        QVERIFY(!w->editor->btnEdit->isEnabled() && w->editor->btnSave->isEnabled());
        w->chkftag5->click();
        w->edtfrows->selectAll();
        // selectAll followed by insert replaces whatever the edit held with "8", which the save
        // then writes to frows.
        w->edtfrows->insert(QStringLiteral("8"));
        w->editor->btnSave->click();
        // A successful save shows no box and turns the editor back to its browsing state, with
        // "修改" enabled again.
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(option("ftag5"), !ftag5);
        QCOMPARE(fx->count(QStringLiteral("select frows from tCompanyInfo")), 8);
        QVERIFY(w->editor->btnEdit->isEnabled());
    }

    void cancellingAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("editing");
        QTest::newRow("keep editing") << int(dialogs::Button::Cancel) << true;
        QTest::newRow("cancel the edit") << int(dialogs::Button::Ok) << false;
    }
    void cancellingAsksFirst() {
        QFETCH(int, answer);
        QFETCH(bool, editing);
        const bool ftag1 = option("ftag1");
        w->editor->btnEdit->click();
        w->chkftag1->click();
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->editor->btnCancel->click();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您确定要取消修改吗?")});
        QCOMPARE(int(dialogs::testing::shown().first().icon), int(dialogs::Icon::Warning));
        // Cancel at the warning keeps the edit going, with the click still shown. Ok drops the
        // edit and the box shows the stored value again. Either way nothing reaches the table.
        QCOMPARE(w->editor->isEditing(), editing);
        QCOMPARE(w->chkftag1->isChecked(), editing ? !ftag1 : ftag1);
        QCOMPARE(option("ftag1"), ftag1);
        // When the row kept editing, the pending change on the shared company-info data set is
        // dropped here, so it does not outlive this test.
        if (editing) DM->QCompanyInfo->cancel();
    }
};

QTEST_MAIN(tst_SystemParametersWindow)
#include "tst_SystemParametersWindow.moc"
