// The editors opened from the main menu, and the pickers, on the demo database.
#include "app/MainWindow.h"
#include "common/ProgramFixture.h"
#include "data/Globals.h"
#include "masterdata/AreaEditor.h"
#include "masterdata/CustomerEditor.h"
#include "masterdata/CustomerPicker.h"
#include "masterdata/DBTreeList.h"
#include "masterdata/ProductPicker.h"
#include "masterdata/ProductTypeEditor.h"
#include "masterdata/RefListBase.h"
#include "ui/Dialogs.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Each test builds the fixture, sets the operator code to "001", then builds a main window and
// stores it in the global frmmain; cleanup undoes these steps in reverse order.
class tst_MasterdataMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // Owns the main window; the reference-list editors are its children.
    std::unique_ptr<Tfrmmain> w;

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = std::make_unique<ProgramFixture>(true);
        dialogs::testing::clear();
        CurrentOperatorCode = QStringLiteral("001");
        w = std::make_unique<Tfrmmain>();
        frmmain = w.get();
    }
    void cleanup() {
        w.reset();
        frmmain = nullptr;
        fx.reset();
        CurrentOperatorCode.clear();
    }

    void menuOpensOneWindow_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("formName");
        // A rows value of -1 only checks that the list is not empty; any other value is the exact
        // record count.
        QTest::addColumn<int>("rows");
        QTest::newRow("产品类别") << QStringLiteral("产品类别") << "frmBaseProductType" << 11;
        QTest::newRow("区域资料") << QStringLiteral("区域资料") << "frmBaseArea" << 11;
        QTest::newRow("客户资料") << QStringLiteral("客户资料") << "frmBaseCustomer" << 30;
        QTest::newRow("产品资料") << QStringLiteral("产品资料") << "frmBaseProduct" << -1;
        QTest::newRow("计量单位") << QStringLiteral("计量单位") << "frmBaseUnits" << -1;
    }
    void menuOpensOneWindow() {
        QFETCH(QString, caption);
        QFETCH(QString, formName);
        QFETCH(int, rows);
        const MenuItemDef* item = menuItemByCaption(caption);
        QVERIFY(item && item->window);
        // Opens the form; item->window then tracks it and ExistForm finds it by its object name.
        w->runMenuItem(*item);
        QVERIFY(Tfrmmain::ExistForm(formName));
        // A QPointer, so the editor's later deletion can be observed.
        QPointer<TfrmInfoBase> editor = qobject_cast<TfrmInfoBase*>(item->window.current());
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), formName);
        if (rows < 0)
            QVERIFY(editor->QBaseInfo->recordCount() > 0);
        else
            QCOMPARE(editor->QBaseInfo->recordCount(), rows);
        // Only the customer and product editors open maximized.
        QCOMPARE(bool(editor->windowState() & Qt::WindowMaximized),
                 formName == QLatin1String("frmBaseCustomer") || formName == QLatin1String("frmBaseProduct"));

        // Running the item again reuses the open editor.
        w->runMenuItem(*item);
        QCOMPARE(item->window.current(), editor.data());
        editor->acExit->trigger();
        // acExit closes without a question; once deferred deletes run, the editor is gone and the
        // menu item no longer tracks it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull() && !item->window.current());
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // The reference-list editors belong to the main window; a closed one is gone and
    // the next opening makes a new one.
    void referenceListsKeptByTheMainWindow_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("送货车号") << QStringLiteral("送货车号") << QStringLiteral("送货车号维护");
        QTest::newRow("物流公司") << QStringLiteral("物流公司") << QStringLiteral("物流公司维护");
        QTest::newRow("付款方式") << QStringLiteral("付款方式") << QStringLiteral("付款方式维护");
    }
    void referenceListsKeptByTheMainWindow() {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        const MenuItemDef* item = menuItemByCaption(caption);
        QVERIFY(item && item->window);
        w->runMenuItem(*item);
        QPointer<TfrmRefList> editor = qobject_cast<TfrmRefList*>(item->window.current());
        // The editor is visible, has rows, and its parent is the main window.
        QVERIFY(editor && editor->isVisible() && editor->parent() == w.get());
        QCOMPARE(editor->windowTitle(), title);
        QVERIFY(editor->QMaster->recordCount() > 0);
        w->runMenuItem(*item);
        QCOMPARE(item->window.current(), editor.data());

        // Closing with ToolButton9 destroys the editor once deferred deletes run, so the next menu
        // run builds a new one.
        editor->ToolButton9->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull() && !item->window.current());
        w->runMenuItem(*item);
        QVERIFY(item->window.current() && item->window.current()->isVisible());
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    void pickersOnTheDemoData() {
        // Posted before the modal pick, so it runs inside the picker's loop: it searches with
        // empty fields and takes the first row.
        QTimer::singleShot(0, qApp, [] {
            frmCustomerFilter->btFilter->click();
            frmCustomerFilter->btOk->click();
        });
        const int customer = pickCustomer(w.get());
        // fx->count supplies the single value of the query here, the id of vCustomer's first row.
        QCOMPARE(customer, fx->count(QStringLiteral("select fid from vCustomer limit 1")));
        QTimer::singleShot(0, qApp, [] {
            frmProductFilter->btFilter->click();
            frmProductFilter->btOk->click();
        });
        const int product = pickProduct(w.get());
        // Products are compared with the first row ordered by code and then name, the order in
        // which the picker lists them.
        QCOMPARE(product,
                 fx->count(QStringLiteral("select fID from vProduct order by fcode, fname limit 1")));
        QVERIFY(product > 0);
    }
};

QTEST_MAIN(tst_MasterdataMenu)
#include "tst_MasterdataMenu.moc"
