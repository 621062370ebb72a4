// The customer and product pickers and the value they hand back.
#include "data/Globals.h"
#include "grid/DBGrid.h"
#include "masterdata/CustomerPicker.h"
#include "masterdata/LookupTreeView.h"
#include "masterdata/MasterdataTest.h"
#include "masterdata/ProductPicker.h"
#include "ui/Dialogs.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs the steps inside the picker's modal loop; a picker still open afterwards is
// cancelled, so the test never hangs. The owner frees a picker that only hid itself,
// as the window that opens one does.
template <class Picker>
int pick(Picker*& variable, const std::function<int(QWidget*)>& open,
         const std::function<void(Picker*)>& steps) {
    // Passed to open as the picker's parent; it is destroyed when pick returns, taking with it a
    // picker that only hid itself.
    QWidget owner;
    // Posted before open, so it runs after open has entered the picker's modal loop; variable is
    // captured by reference because it is the global that holds the open picker, and steps is
    // copied into the lambda.
    QTimer::singleShot(0, qApp, [&variable, steps] {
        // A QPointer, so the check below sees a picker that was deleted during the steps.
        QPointer<Picker> p = variable;
        steps(p);
        if (p && p->isVisible()) p->btCancel->click();
    });
    // Returns open's result, the chosen id; the tests expect 0 after a cancel.
    return open(&owner);
}

} // namespace

class tst_Pickers : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;

    // The table name is spliced into the SQL; only the code is bound as a parameter.
    QVariant id(const QString& table, const QString& code) {
        return fx->db().scalar(QStringLiteral("select fID from %1 where fCode = :c").arg(table),
                               {{"c", code}});
    }
    int customer(const std::function<void(TfrmCustomerFilter*)>& steps) {
        return pick<TfrmCustomerFilter>(frmCustomerFilter, pickCustomer, steps);
    }
    int product(const std::function<void(TfrmProductFilter*)>& steps) {
        return pick<TfrmProductFilter>(frmProductFilter, pickProduct, steps);
    }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        dialogs::testing::clear();
        fx = treesFixture();
    }
    // SelectedRecordId is a global that a pick sets, so it is reset to 0 between tests.
    void cleanup() {
        fx.reset();
        SelectedRecordId = 0;
    }

    void customerSearch_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("listed");
        // A customer without an area code is listed like any other.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << QStringList{"C001", "C002", "C003", "C004", "D005"};
        // Area 001 also covers its sub-areas, so D005 is listed along with C001 and C002.
        QTest::newRow("area with subtree") << "001"
                                           << ""
                                           << "" << QStringList{"C001", "C002", "D005"};
        QTest::newRow("leaf area") << "001-01"
                                   << ""
                                   << "" << QStringList{"C001"};
        QTest::newRow("code inside") << ""
                                     << "05"
                                     << "" << QStringList{"D005"};
        // Spaces around the name are trimmed before matching: " 丰 " searches for 丰.
        QTest::newRow("name inside, trimmed") << ""
                                              << ""
                                              << " 丰 " << QStringList{"C002", "C003"};
    }
    void customerSearch() {
        QFETCH(QString, area);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, listed);
        QStringList found;
        customer([&](TfrmCustomerFilter* p) {
            // The list is empty until the first search.
            QVERIFY(codes(p->QCustomer).isEmpty());
            if (!area.isEmpty()) p->lktvArea->chooseKey(id(QStringLiteral("tArea"), area));
            p->edtCode->setText(code);
            p->edtName->setText(name);
            p->btFilter->click();
            found = sortedCodes(p->QCustomer);
        });
        QCOMPARE(found, listed);
    }

    // Clear empties the area box and closes the customer dataset; the next search, with no area,
    // lists all five customers.
    void clearingTheAreaBoxDropsTheArea() {
        QStringList found;
        customer([&](TfrmCustomerFilter* p) {
            p->lktvArea->chooseKey(id(QStringLiteral("tArea"), QStringLiteral("002")));
            // The tooltip shows the code of the chosen area.
            QCOMPARE(p->lktvArea->toolTip(), QStringLiteral("002"));
            p->btFilter->click();
            QCOMPARE(codes(p->QCustomer), QStringList{"C003"});
            p->btClear->click();
            QVERIFY(p->lktvArea->currentText().isEmpty() && !p->QCustomer->isActive());
            p->btFilter->click();
            found = codes(p->QCustomer);
        });
        QCOMPARE(found.size(), 5);
    }

    void enterSearchesAndDoesNotChoose() {
        // Set before opening to show that the picker resets it to 0.
        SelectedRecordId = 7;
        bool stillOpen = false;
        QStringList found;
        const int chosen = customer([&](TfrmCustomerFilter* p) {
            QCOMPARE(SelectedRecordId, 0);
            QVERIFY(QTest::qWaitForWindowActive(p));
            QCOMPARE(QApplication::focusWidget(), p->edtName);
            p->edtName->insert(QStringLiteral("五金"));
            // Return in the name box runs the search without choosing, so the picker stays open;
            // the helper then cancels it and the result is 0.
            QTest::keyClick(p->edtName, Qt::Key_Return);
            found = sortedCodes(p->QCustomer);
            stillOpen = p->isVisible();
        });
        QCOMPARE(found, (QStringList{"C001", "C003"}));
        QVERIFY(stillOpen);
        QCOMPARE(chosen, 0);
    }

    void okChoosesTheCurrentRow() {
        bool openWithoutRows = false;
        bool closeBoxIgnored = false;
        const int chosen = customer([&](TfrmCustomerFilter* p) {
            // OK with no rows listed does nothing, and the close box is ignored; only OK after a
            // search, on C002 (the one 建材 match), ends the pick.
            p->btOk->click(); // no search yet
            openWithoutRows = p->isVisible();
            p->close();
            closeBoxIgnored = p->isVisible();
            p->edtName->setText(QStringLiteral("建材"));
            p->btFilter->click();
            p->btOk->click();
        });
        QVERIFY(openWithoutRows);
        QVERIFY(closeBoxIgnored);
        QCOMPARE(QVariant(chosen), id(QStringLiteral("tCustomer"), QStringLiteral("C002")));
        // The picker is hidden, not freed, and its variable is clear for the next opening.
        QVERIFY(!frmCustomerFilter);
    }

    void cancelAfterAnEarlierPickReturnsZero() {
        const int first = customer([](TfrmCustomerFilter* p) {
            p->btFilter->click();
            // Double-clicking row 0 chooses it.
            p->DBGrid1->rowDoubleClicked(0);
        });
        QVERIFY(first > 0);
        const int second = customer([](TfrmCustomerFilter* p) {
            p->btFilter->click();
            // Escape cancels; the result and SelectedRecordId are both 0, despite the earlier
            // pick.
            QTest::keyClick(p, Qt::Key_Escape);
        });
        QCOMPARE(second, 0);
        QCOMPARE(SelectedRecordId, 0);
    }

    // The text is matched against name, model, colour, barcode and mnemonic, but not against the
    // product code.
    void productSearch_data() {
        QTest::addColumn<QString>("typeCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        // A product without a type code is listed while no type is chosen.
        QTest::newRow("all empty") << ""
                                   << "" << QStringList{"P001", "P002", "P003", "P004"};
        QTest::newRow("type with subtree") << "001"
                                           << "" << QStringList{"P001", "P002"};
        QTest::newRow("name") << ""
                              << "扳手" << QStringList{"P002"};
        QTest::newRow("model 规格") << ""
                                    << "m4" << QStringList{"P001"};
        QTest::newRow("colour") << ""
                                << "红" << QStringList{"P003"};
        QTest::newRow("barcode") << ""
                                 << "690000" << QStringList{"P001", "P003"};
        QTest::newRow("mnemonic") << ""
                                  << "hdbs" << QStringList{"P002"};
        QTest::newRow("product code is not searched") << ""
                                                      << "P001" << QStringList{};
        // Both conditions apply: type 001 narrows the list, then the mnemonic SZ keeps only P001.
        QTest::newRow("type and text") << "001"
                                       << "SZ" << QStringList{"P001"};
    }
    void productSearch() {
        QFETCH(QString, typeCode);
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        QStringList found;
        product([&](TfrmProductFilter* p) {
            if (!typeCode.isEmpty()) p->lktvTypeCode->chooseKey(id(QStringLiteral("tProductType"), typeCode));
            p->edtCode->setText(text);
            // Return in the text box runs the search.
            QTest::keyClick(p->edtCode, Qt::Key_Return);
            found = codes(p->QProducts);
        });
        QCOMPARE(found, listed);
    }

    // Unlike the customer picker, Clear here empties the inputs but leaves the last list in place,
    // so OK still picks P003.
    void productClearKeepsTheList() {
        QPointer<TfrmProductFilter> picker;
        const int chosen = product([&](TfrmProductFilter* p) {
            picker = p;
            QVERIFY(QTest::qWaitForWindowActive(p));
            QCOMPARE(QApplication::focusWidget(), p->edtCode);
            p->lktvTypeCode->chooseKey(id(QStringLiteral("tProductType"), QStringLiteral("002")));
            p->btFilter->click();
            p->btClear->click();
            QVERIFY(p->edtCode->text().isEmpty() && p->lktvTypeCode->currentText().isEmpty());
            QCOMPARE(codes(p->QProducts), QStringList{"P003"});
            p->btOk->click();
        });
        QCOMPARE(QVariant(chosen), id(QStringLiteral("tProduct"), QStringLiteral("P003")));
        // The product picker frees itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The product picker deletes itself once deferred deletes run, and frmProductFilter is
        // cleared.
        QVERIFY(picker.isNull() && !frmProductFilter);
    }
};

QTEST_MAIN(tst_Pickers)
#include "tst_Pickers.moc"
