// The product editor: type tree, new and copied products, required fields, the cost
// back-fill, the search, the mnemonic code, the picture and the bill of materials.
#include "data/Globals.h"
#include "grid/DBGrid.h"
#include "grid/LookupCombo.h"
#include "masterdata/DBTreeList.h"
#include "masterdata/LookupTreeView.h"
#include "masterdata/MasterdataTest.h"
#include "masterdata/ProductEditor.h"
#include "masterdata/ProductPicker.h"
#include "masterdata/ProductSearch.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <sqlite3.h>

using dialogs::Button;

namespace {

// JPEG fixture whose bytes the picture tests compare with what is stored in tProductImage and with
// what is saved back to disk; the path is joined to TEST_FIXTURES_DIR at compile time by literal
// concatenation.
const QString kLogo = QStringLiteral(TEST_FIXTURES_DIR "/report_logo.jpg");

QByteArray fileBytes(const QString& name) {
    // A file that cannot be opened yields an empty array, so a missing copy compares unequal to
    // the logo's bytes instead of stopping the test.
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Chooses the product of that fID in the product picker once it is shown; 0 cancels.
void pickOnShow(int fid) {
    // A zero-delay timer is needed because the picker is modal: the lambda runs inside the
    // picker's own event loop once acCopyBom has opened it, so frmProductFilter must already point
    // at the shown picker by then.
    QTimer::singleShot(0, qApp, [fid] {
        if (fid == 0) {
            frmProductFilter->btCancel->click();
            return;
        }
        // btFilter is clicked first so QProducts holds the products before locate looks for the
        // fID; btOk then takes whichever row is current.
        frmProductFilter->btFilter->click();
        frmProductFilter->QProducts->locate(QStringLiteral("fid"), fid);
        frmProductFilter->btOk->click();
    });
}

// A press and a release on the widget as the window system delivers them to its
// window, with the event loop running in between as it does for a user.
void clickAsAUser(QWidget* target) {
    // The events go to the top-level QWindow rather than to the widget, so Qt routes them as it
    // routes real input, including to a popup that has grabbed the mouse.
    QWindow* window = target->window()->windowHandle();
    // The point is in the top-level window's coordinates because the press and release are
    // delivered to that window's handle.
    const QPoint at = target->mapTo(target->window(), target->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    // The waits let the events posted by the press run before the release, such as a popup
    // closing, as they would between a user's press and release.
    QTest::qWait(20);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QTest::qWait(20);
}

} // namespace

// Fixture types: 001 (fID 1) with the child 001-01 (2), and 002 (3). Products: P001
// (fID 1, 001-01), P002 (2, 001), P003 (3, 002), P004 (4, no type), P005 (5, ZG),
// A01 (6, zg1), A (7). Bills: 1 holds 2; 3 holds 2 and 4; 7 holds 4.
class tst_ProductEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer, so the delete in cleanup does nothing when a test has already deleted the window
    // and the pointer has become null.
    QPointer<TfrmBaseProduct> w;
    // Holds the files the picture tests write; QTemporaryDir removes the directory when the test
    // object is destroyed.
    QTemporaryDir files;

    // QBaseInfo is the product list of the window; f reads its fields and bom reads fields of the
    // bill dataset QBOM, both by Latin-1 name.
    db::DataSet* q() { return w->QBaseInfo; }
    db::Field* f(const char* name) { return q()->fieldByName(QString::fromLatin1(name)); }
    db::Field* bom(const char* name) { return w->QBOM->fieldByName(QString::fromLatin1(name)); }
    void open() {
        // Sets both the member and the global frmBaseProduct to the new window; init calls this,
        // and the picture test calls it again after deleting the first window.
        w = frmBaseProduct = new TfrmBaseProduct;
        w->show();
    }
    // Shows every product and makes the one of that code current.
    void go(const QString& code) {
        // Replacing the SQL drops the filter set by the type tree, so products of every type are
        // listed, ordered by fID.
        q()->setSql(QStringLiteral("Select * from tProduct order by fID"));
        q()->open();
        // QVERIFY returns from this helper only; the failure is recorded and the calling test
        // carries on from the next line.
        QVERIFY(q()->locate(QStringLiteral("fCode"), code));
    }
    void modify(const QString& code) {
        go(code);
        // Tests that set fields after modify rely on this check that the product really went into
        // Edit.
        w->acModify->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Edit);
    }
    // Reads the bill as the window holds it, pending rows included, and sorts the fIDs so
    // comparisons do not depend on row order.
    QList<int> parts() {
        QList<int> all;
        for (int r = 0; r < w->QBOM->recordCount(); ++r)
            all << w->QBOM->valueAt(r, QStringLiteral("fPartID")).toInt();
        std::sort(all.begin(), all.end());
        return all;
    }
    // Reads tBOM itself, so it shows only what has been written; comparing it with parts() tells
    // pending rows from stored ones.
    QList<int> storedParts(int parent) {
        QList<int> all;
        for (const QVariantList& row :
             fx->db()
                 .select(QStringLiteral("select fPartID from tBOM where fParentID = :p order by fPartID"),
                         {{"p", parent}})
                 .rows)
            all << row.value(0).toInt();
        return all;
    }
    // Adds a part to the bill as the grid does: by its code.
    void addPart(const QString& code) {
        // Setting fCode runs the part check, which throws db::Abort when it refuses the part; the
        // exception is swallowed so the test can read the recorded message and the refused row.
        w->acAddLine->trigger();
        try {
            bom("fCode")->setValue(code);
        } catch (const db::Abort&) {
        }
    }
    // fPrePrice of every tselloutsub line in id order, joined by commas, with "null" for a line
    // without a cost; for example "5,3,null,0,0,0,5".
    QString lineCosts() {
        QStringList all;
        for (const QVariantList& row :
             fx->db().select(QStringLiteral("select fPrePrice from tselloutsub order by id")).rows)
            all << (row.value(0).isNull() ? QStringLiteral("null")
                                          : QString::number(row.value(0).toDouble()));
        return all.join(QLatin1Char(','));
    }

private Q_SLOTS:
    // Enabled once for the whole run, so message boxes are recorded and answered from the queued
    // answers instead of waiting for a user.
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        dialogs::testing::clear();
        // Every test gets a fresh fixture and a fresh window; cleanup deletes the window before it
        // resets the fixture.
        fx = productsFixture();
        open();
    }
    void cleanup() {
        delete w;
        fx.reset();
    }

    // --- Tree, new products and copies ---------------------------------------------------

    void listFollowsTheTypeTree() {
        // The first list holds the products of type 001 and of its child 001-01, so a node lists
        // its subtypes' products too; choosing fID 2 leaves only P001, which is of 001-01.
        QCOMPARE(sortedCodes(q()), (QStringList{"P001", "P002"}));
        w->dxDBTreeList1->chooseKey(2);
        QCOMPARE(sortedCodes(q()), (QStringList{"P001"}));
        w->dxDBTreeList1->chooseKey(3);
        QCOMPARE(sortedCodes(q()), (QStringList{"A", "A01", "P003", "P005"}));
    }

    void newProductStartsWithItsTypeCode() {
        // A new product opens on the first page, with its code started from the tree node's type
        // code, the type's fID in fTypeID and in the type box, and both flags set.
        w->acNew->trigger();
        QCOMPARE(w->PageControl1->currentIndex(), 0);
        QCOMPARE(f("fCode")->asString(), QStringLiteral("001"));
        QCOMPARE(f("fTypeCode")->asString(), QStringLiteral("001"));
        QCOMPARE(f("fTypeID")->asInt(), 1);
        QVERIFY(f("fStatus")->asBoolean() && f("fIsPackage")->asBoolean());
        QCOMPARE(w->dxDBLookupTreeView1->keyValue().toInt(), 1);
    }

    // The copy takes the tree node's type, code and all but the code, barcode, origin,
    // packing factor, picture and bill; it may keep the code of another product.
    void copyTakesTheProductButNotItsCode() {
        go(QStringLiteral("P001"));
        // The copy is an insert whose code, type code and type come from the tree node (001, fID
        // 1), not from P001, while name, English name, spec and price come from P001.
        w->acCopy->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Insert);
        QCOMPARE(f("fCode")->asString(), QStringLiteral("001"));
        QCOMPARE(f("fTypeCode")->asString(), QStringLiteral("001"));
        QCOMPARE(f("fTypeID")->asInt(), 1);
        QCOMPARE(f("fName")->asString(), QStringLiteral("十字螺丝"));
        QCOMPARE(f("fEnglishName")->asString(), QStringLiteral("SZLS"));
        QCOMPARE(f("fSpec")->asString(), QStringLiteral("M4×20"));
        QCOMPARE(f("fRetailPrice")->asFloat(), 12.5);
        QVERIFY(f("fbarcode")->isNull());
        // Typing P001 back into the code box is accepted: codes need not be unique, so two rows
        // end with the code P001.
        type(w->DBEdit1, QStringLiteral("P001"));
        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Browse);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tProduct where fCode = 'P001'")), 2);
        // The saved copy has neither a bill nor a picture.
        QVERIFY(w->QBOM->isEmpty());
        QVERIFY(w->QProductImage->isEmpty());
    }

    // A cleared barcode is stored as no value, and an empty one stored before is
    // mended by the next save of its product.
    void clearedBarcodeIsStoredAsNull_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // null: the box is left alone
        // An empty string clears a stored barcode; three blanks count as cleared too.
        QTest::newRow("cleared") << "6901"
                                 << "";
        QTest::newRow("blanks typed") << "6901"
                                      << "   ";
        // A null typed value leaves the barcode box alone and types a colour instead, so only the
        // save itself can turn the stored "" or "  " into null.
        QTest::newRow("empty stored") << "" << QString();
        QTest::newRow("blanks stored") << "  " << QString();
    }
    void clearedBarcodeIsStoredAsNull() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        // The stored value is written straight into the table before the window reads the product.
        fx->db().execute(QStringLiteral("update tProduct set fbarcode = :b where fCode = 'P001'"),
                         {{"b", stored}});
        modify(QStringLiteral("P001"));
        auto* box = w->findChild<QLineEdit*>(QStringLiteral("DBEdit_fbarcode"));
        QVERIFY(box);
        if (typed.isNull())
            type(w->findChild<QLineEdit*>(QStringLiteral("DBEdit_fColor")), QStringLiteral("黑"));
        else
            type(box, typed);
        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Browse);
        QCOMPARE(fx->count(QStringLiteral(
                     "select count(*) from tProduct where fCode = 'P001' and fbarcode is null")),
                 1);
    }

    // The type box drops down only in editing; choosing fID 3 while editing sets both fTypeCode
    // (002) and fTypeID.
    void typeBoxOpensOnlyWhileEditing() {
        go(QStringLiteral("P001"));
        QVERIFY(!w->dxDBLookupTreeView1DropDown());
        w->acModify->trigger();
        QVERIFY(w->dxDBLookupTreeView1DropDown());
        w->dxDBLookupTreeView1->chooseKey(3);
        QCOMPARE(f("fTypeCode")->asString(), QStringLiteral("002"));
        QCOMPARE(f("fTypeID")->asInt(), 3);
    }

    void requiredFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // Each row clears one required field and expects exactly its own message.
        QTest::newRow("code") << "fCode" << QStringLiteral("产品编号不能为空，请重新输入！");
        QTest::newRow("name") << "fName" << QStringLiteral("产品名称不能为空，请重新输入！");
        QTest::newRow("type") << "fTypeID" << QStringLiteral("产品类别编号不能为空，请重新输入！");
        QTest::newRow("unit") << "fUnitsName" << QStringLiteral("计量单位不能为空，请重新输入！");
    }
    void requiredFields() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        w->acNew->trigger();
        // Every required field is filled first, fTypeID by acNew with 1, so the cleared field is
        // the only reason for the refusal.
        f("fCode")->setValue(QStringLiteral("001X"));
        f("fName")->setValue(QStringLiteral("新品"));
        f("fUnitsName")->setValue(QStringLiteral("包"));
        q()->fieldByName(field)->clear();
        w->acSave->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{message});
        // A refused save stays in Insert and writes no row.
        QCOMPARE(q()->state(), db::DataSetState::Insert);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tProduct where fCode = '001X'")), 0);
    }

    // --- Cost back-fill ----------------------------------------------------------------------

    // Lines: 1 P001 cost 0; 2 P001 (code and 规格 with trailing spaces) cost 3; 3 P001
    // without cost; 4 P001 in another colour; 5 P002 without 规格 and colour; 6 P002
    // in red; 7 P001 in lower case, cost 0.
    void costBackFill_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<QString>("lines");
        QTest::newRow("cost 5") << "P001" << QVariant(5) << "5,3,null,0,0,0,5";
        QTest::newRow("cost 0") << "P001" << QVariant(0) << "0,3,null,0,0,0,0";
        // No cost fills nothing: every line keeps what it had, exactly as a cost of 0 does.
        QTest::newRow("no cost") << "P001" << QVariant() << "0,3,null,0,0,0,0";
        QTest::newRow("no colour matches no colour") << "P002" << QVariant(7.25) << "0,3,null,0,7.25,0,0";
    }
    void costBackFill() {
        QFETCH(QString, code);
        QFETCH(QVariant, cost);
        QFETCH(QString, lines);
        modify(code);
        f("fPrePrice")->setValue(cost);
        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Browse);
        QCOMPARE(lineCosts(), lines);
    }

    // A product whose write fails leaves the note lines as they were, and a back-fill
    // that fails leaves the product as it was.
    void backFillGoesWithTheProduct_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("product refused") << "tProduct"
                                         << "不能修改产品";
        QTest::newRow("back-fill refused") << "tselloutsub"
                                           << "不能回填成本";
    }
    void backFillGoesWithTheProduct() {
        QFETCH(QString, table);
        QFETCH(QString, refusal);
        // An SQLite trigger that aborts every update of the chosen table with the refusal text;
        // the failure box starts with "存盘失败!\n\r" followed by that text.
        fx->db().execute(
            QStringLiteral("create trigger refuse before update on %1 begin select raise(abort, '%2'); end")
                .arg(table, refusal));
        modify(QStringLiteral("P001"));
        f("fPrePrice")->setValue(5);
        w->acSave->trigger();
        // Whichever of the two writes is refused, the other is not kept: the note lines and the
        // product's cost both stay as they were.
        QVERIFY(dialogs::testing::lastText().startsWith(QStringLiteral("存盘失败!\n\r") + refusal));
        QCOMPARE(q()->state(), db::DataSetState::Edit);
        QCOMPARE(lineCosts(), QStringLiteral("0,3,null,0,0,0,0"));
        QCOMPARE(
            fx->count(QStringLiteral("select count(*) from tProduct where fCode = 'P001' and fPrePrice = 5")),
            0);
        // The failed save leaves no transaction open on the client connection, so the next save
        // starts its own.
        QVERIFY(!dmClient->adocnClient->inTransaction());

        fx->db().execute(QStringLiteral("drop trigger refuse"));
        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Browse);
        QCOMPARE(lineCosts(), QStringLiteral("5,3,null,0,0,0,5"));
    }

    // When the commit of the product and its back-fill fails, neither stays and the
    // product is held in editing with what was typed.
    void failedCommitKeepsTheEdit() {
        modify(QStringLiteral("P001"));
        f("fPrePrice")->setValue(5);
        f("fNotes")->setValue(QStringLiteral("新备注"));
        // Another connection reading keeps the commit from taking the file.
        dmClient->adocnClient->setBusyTimeout(0);
        // The reader runs on DM->ADOCon; one sqlite3_step leaves its read in progress until
        // sqlite3_finalize, which comes right after the save so the retry can commit.
        sqlite3_stmt* reader = DM->ADOCon->prepare(QStringLiteral("select fID from tProduct"));
        QCOMPARE(sqlite3_step(reader), SQLITE_ROW);
        w->acSave->trigger();
        sqlite3_finalize(reader);
        QVERIFY(dialogs::testing::lastText().startsWith(QStringLiteral("存盘失败!")));
        QCOMPARE(q()->state(), db::DataSetState::Edit);
        QCOMPARE(f("fNotes")->asString(), QStringLiteral("新备注"));
        QCOMPARE(f("fPrePrice")->asFloat(), 5.0);
        QCOMPARE(lineCosts(), QStringLiteral("0,3,null,0,0,0,0"));
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tProduct where fNotes = '新备注'")), 0);

        // The second save, with the reader gone, writes both the notes and the back-fill.
        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Browse);
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tProduct where fNotes = '新备注'")), 1);
        QCOMPARE(lineCosts(), QStringLiteral("5,3,null,0,0,0,5"));
    }

    // --- Search --------------------------------------------------------------------------------

    void search_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("found");
        // Type 0 means no type is chosen, and empty code and name boxes list every product.
        QTest::newRow("nothing: every product")
            << 0 << ""
            << "" << QStringList{"A", "A01", "P001", "P002", "P003", "P004", "P005"};
        QTest::newRow("code exactly") << 0 << "A"
                                      << "" << QStringList{"A"};
        // The code is matched after trimming and without regard to case, so " a " finds A.
        QTest::newRow("code in lower case") << 0 << " a "
                                            << "" << QStringList{"A"};
        // A % in the code makes it a LIKE pattern: A% finds A and A01.
        QTest::newRow("code as a pattern") << 0 << "A%"
                                           << "" << QStringList{"A", "A01"};
        // A name without % must match whole, so 螺丝 finds nothing, while %螺丝 finds P001's 十字螺丝.
        QTest::newRow("name exactly") << 0 << "" << QStringLiteral("螺丝") << QStringList{};
        QTest::newRow("name as a pattern") << 0 << "" << QStringLiteral("%螺丝") << QStringList{"P001"};
        // Type fID 1 includes its subtype 001-01, so P% finds P001 as well as P002.
        QTest::newRow("type with its subtypes") << 1 << "P%"
                                                << "" << QStringList{"P001", "P002"};
        QTest::newRow("subtype") << 2 << ""
                                 << "" << QStringList{"P001"};
    }
    void search() {
        QFETCH(int, type);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, found);
        w->acFilter->trigger();
        TfrmLookupProduct* dlg = frmLookupProduct;
        // The dialog is not modal, so acFilter returns while it is shown and the test can fill it
        // in.
        QVERIFY(dlg && dlg->isVisible() && !dlg->isModal());
        if (type) dlg->lktvType->chooseKey(type);
        dlg->edtCode->setText(code);
        dlg->edtName->setText(name);
        dlg->btOk->click();
        QVERIFY(!dlg->isVisible());
        QCOMPARE(sortedCodes(q()), found);
        // Hidden only: the criteria stay for the next search.
        w->acFilter->trigger();
        // Triggering acFilter again shows the same dialog with the last criteria still in it.
        QCOMPARE(dlg->edtCode->text(), code);
    }

    // --- Mnemonic -----------------------------------------------------------------------------

    void mnemonicFollowsTheNameAndIsMadeUnique() {
        w->acNew->trigger();
        // The English name set before typing is replaced: the mnemonic follows the name.
        f("fEnglishName")->setValue(QStringLiteral("HAND"));
        type(w->DBEdit2, QStringLiteral("中国"), false);
        // While the name is still being typed, DBEdit19 shows the plain mnemonic ZG.
        QCOMPARE(w->DBEdit19->text(), QStringLiteral("ZG"));
        Q_EMIT w->DBEdit2->editingFinished(); // the focus leaves the name box
        QCOMPARE(f("fName")->asString(), QStringLiteral("中国"));
        // When editing of the name finishes, ZG is taken by P005 and zg1 by A01, so the code
        // becomes ZG2; the lower-case zg1 counts as taken, so the check ignores case.
        QCOMPARE(f("fEnglishName")->asString(), QStringLiteral("ZG2"));
    }

    // The product's own stored code does not count as taken.
    void ownMnemonicIsKept() {
        modify(QStringLiteral("P005"));
        type(w->DBEdit2, QStringLiteral("中国"), false);
        Q_EMIT w->DBEdit2->editingFinished();
        // P005 already holds ZG, and its own stored code does not force a suffix.
        QCOMPARE(f("fEnglishName")->asString(), QStringLiteral("ZG"));
        w->acSave->trigger();
        QCOMPARE(
            fx->count(QStringLiteral("select count(*) from tProduct where fID = 5 and fEnglishName = 'ZG'")),
            1);
    }

    void browsingLeavesTheMnemonic() {
        // Moving from P005 to A01 only browses, so A01's stored lower-case zg1 is shown unchanged.
        go(QStringLiteral("P005"));
        QVERIFY(q()->locate(QStringLiteral("fCode"), QStringLiteral("A01")));
        QCOMPARE(f("fEnglishName")->asString(), QStringLiteral("zg1"));
    }

    void nameBoxRefusesSigns() {
        w->acNew->trigger();
        // The window must be active so the key clicks reach the focused name box.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->DBEdit2->setFocus();
        // The space is refused: the box ends with "ab" and a single box with the hint caption is
        // shown for it.
        QTest::keyClicks(w->DBEdit2, QStringLiteral("a b"));
        QCOMPARE(w->DBEdit2->text(), QStringLiteral("ab"));
        const dialogs::Box box = dialogs::testing::shown().value(0);
        QCOMPARE(box.text, QStringLiteral("不支持该字符！"));
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(dialogs::testing::shown().size(), 1);
    }

    // Freed while the name box holds typing (not closed first): nothing runs on the
    // half-freed window and nothing is stored.
    void freedWhileTypingStoresNothing() {
        // The count taken before the new product is compared after the delete to show nothing was
        // stored.
        const int before = fx->count(QStringLiteral("select count(*) from tProduct"));
        w->acNew->trigger();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->DBEdit2->setFocus();
        QTest::keyClicks(w->DBEdit2, QStringLiteral("ab"));
        // The window is deleted while the name box still holds the typing, without being closed
        // first.
        delete w;
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tProduct")), before);
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // --- Picture --------------------------------------------------------------------------

    void pictureStoredShownAndSavedAgain() {
        go(QStringLiteral("P001"));
        // In Browse both picture buttons are disabled; P001 has no picture yet, so there is
        // nothing to save either.
        QVERIFY(!w->btLoadImage->isEnabled() && !w->btSaveImage->isEnabled());
        w->acModify->trigger();
        QVERIFY(w->btLoadImage->isEnabled());
        // The queued file name answers the file dialog that btLoadImage opens.
        dialogs::testing::queueFileName(kLogo);
        w->btLoadImage->click();
        QVERIFY(!w->Image1->pixmap().isNull());
        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Browse);
        // The blob stored in tProductImage is byte for byte the fixture file.
        QCOMPARE(fx->db()
                     .scalar(QStringLiteral("select fImage from tProductImage where fProductID = 1"))
                     .toByteArray(),
                 fileBytes(kLogo));

        // A new window shows the picture read back from tProductImage and enables saving it.
        delete w;
        open();
        go(QStringLiteral("P001"));
        QVERIFY(!w->Image1->pixmap().isNull());
        QVERIFY(w->btSaveImage->isEnabled());
        const QString copy = files.filePath(QStringLiteral("P001.jpg"));
        // Saving to a path that does not exist yet asks nothing and writes the same bytes.
        dialogs::testing::queueFileName(copy);
        w->btSaveImage->click();
        QCOMPARE(fileBytes(copy), fileBytes(kLogo));

        // An existing file is replaced only after the question.
        QFile::remove(copy);
        QFile other(copy);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("old");
        other.close();
        dialogs::testing::queueFileName(copy);
        // Cancel to the overwrite question leaves the existing file's "old" bytes in place.
        dialogs::testing::queueAnswer(Button::Cancel);
        w->btSaveImage->click();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("文件已经存在，是否覆盖？"));
        QCOMPARE(fileBytes(copy), QByteArray("old"));

        w->acModify->trigger();
        // Ok confirms the deletion, which removes the stored picture at once, before any save.
        dialogs::testing::queueAnswer(Button::Ok);
        w->btDeleteImage->click();
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tProductImage")), 0);
        QVERIFY(w->Image1->pixmap().isNull());
    }

    void damagedPictureRefused() {
        const QString bad = files.filePath(QStringLiteral("bad.jpg"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the first two bytes come from the JPEG and 200 'x' bytes follow, so the file begins
        // like a JPEG but cannot be decoded.
        file.write(fileBytes(kLogo).left(2) + QByteArray(200, 'x'));
        file.close();
        modify(QStringLiteral("P001"));
        dialogs::testing::queueFileName(bad);
        w->btLoadImage->click();
        QVERIFY(dialogs::testing::lastText().startsWith(
            QStringLiteral("图片文件已损坏或不是JPEG格式，不能载入！")));
        // The refused picture leaves the picture dataset out of editing, so the save that follows
        // stores no picture.
        QVERIFY(!w->QProductImage->isEditing());
        w->acSave->trigger();
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tProductImage")), 0);
    }

    // --- Bill of materials ----------------------------------------------------------------------

    void bomEnabledOnlyForAStoredProductBeingModified() {
        go(QStringLiteral("P001"));
        // P001's bill holds P002 (fID 2); in Browse the bill cannot be changed.
        QCOMPARE(parts(), QList<int>{2});
        QVERIFY(!w->acAddLine->isEnabled() && !w->acDelLine->isEnabled() && w->DBGridBom->isReadOnly());
        w->acNew->trigger();
        // While a new product is typed, adding and copying lines are disabled, deleting stays
        // enabled, and the type tree and the product list are disabled.
        QVERIFY(!w->acAddLine->isEnabled() && !w->acCopyBom->isEnabled() && w->acDelLine->isEnabled());
        QVERIFY(!w->dxDBTreeList1->isEnabled() && !w->DBGrid1->isEnabled());
        // Nothing to delete in a new product's empty bill.
        w->acDelLine->trigger();
        QVERIFY(dialogs::testing::shown().isEmpty());
        // Ok answers the question that acCancel asks before dropping the new product.
        dialogs::testing::queueAnswer(Button::Ok);
        w->acCancel->trigger();
        modify(QStringLiteral("P001"));
        QVERIFY(w->acAddLine->isEnabled() && w->acSaveLine->isEnabled() && !w->DBGridBom->isReadOnly());
        w->acAddLine->trigger();
        // A new line starts with quantity 1 and the current product's fID as its parent.
        QCOMPARE(bom("fQty")->asFloat(), 1.0);
        QCOMPARE(bom("fParentID")->asInt(), 1);
    }

    void partCheckMessages_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("message");
        // P001 cannot hold itself; P002 is already in P001's bill; P001 cannot go into P002's bill
        // because P001's bill holds P002.
        QTest::newRow("itself") << "P001"
                                << "P001" << QStringLiteral("不能与父件相同！");
        QTest::newRow("already listed") << "P001"
                                        << "P002" << QStringLiteral("当前子件已经存在！");
        QTest::newRow("a parent of the product") << "P002"
                                                 << "P001" << QStringLiteral("选择的子件是当前产品的父类！");
    }
    void partCheckMessages() {
        QFETCH(QString, product);
        QFETCH(QString, part);
        QFETCH(QString, message);
        modify(product);
        const int before = w->QBOM->recordCount();
        addPart(part);
        QCOMPARE(dialogs::testing::texts(), QStringList{message});
        // The refused part leaves the line with neither a part nor a code.
        QVERIFY(bom("fPartID")->isNull());
        QVERIFY(bom("fCode")->isNull());
        w->acSave->trigger(); // the row without a part is refused, the product not saved
        // The line without a part blocks the product's save with its own message.
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("子产品代码不能为空，请重新选择！"));
        // Ok answers the question acCancelLine asks; afterwards the bill has the rows it had
        // before.
        dialogs::testing::queueAnswer(Button::Ok);
        w->acCancelLine->trigger();
        QCOMPARE(w->QBOM->recordCount(), before);
    }

    // Parts pending in the window count: one batch cannot list a part twice, and a
    // part deleted in it may come back.
    void checkSeesPendingParts() {
        modify(QStringLiteral("P001"));
        addPart(QStringLiteral("P003"));
        // An accepted part fills the line's name from the product, here P003's.
        QCOMPARE(bom("fName")->asString(), QStringLiteral("电线"));
        addPart(QStringLiteral("P003"));
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("当前子件已经存在！")});
        // Deletes the second P003 line, the one that was refused.
        w->acDelLine->trigger(); // the refused row
        QVERIFY(w->QBOM->locate(QStringLiteral("fPartID"), 2));
        w->acDelLine->trigger();
        // P002's line was deleted within the same batch, so P002 may come back; only the earlier
        // refusal was shown.
        addPart(QStringLiteral("P002"));
        QCOMPARE(dialogs::testing::shown().size(), 1);
        QCOMPARE(parts(), (QList<int>{2, 3}));
        // Nothing reaches tBOM before the save.
        QCOMPARE(storedParts(1), QList<int>{2});

        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Browse);
        QCOMPARE(storedParts(1), (QList<int>{2, 3}));
        QCOMPARE(fx->count(QStringLiteral("select count(*) from tBOM where fParentID = 1")), 2);
    }

    void copyBomStopsAtAListedPart() {
        modify(QStringLiteral("A"));
        // Product 3's bill holds 2 and then 4, and A (fID 7) already holds 4, so the copy adds 2
        // and stops at 4 with one message.
        pickOnShow(3); // holds 2, then 4, which A holds already
        w->acCopyBom->trigger();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("当前子件已经存在！")});
        QCOMPARE(parts(), (QList<int>{2, 4}));
        // The copy leaves the bill out of editing, with 2 pending until acSaveLine writes it,
        // quantity 1.
        QVERIFY(!w->QBOM->isEditing());
        QCOMPARE(storedParts(7), QList<int>{4});
        w->acSaveLine->trigger();
        QCOMPARE(storedParts(7), (QList<int>{2, 4}));
        QCOMPARE(fx->db()
                     .scalar(QStringLiteral("select fQty from tBOM where fParentID = 7 and fPartID = 2"))
                     .toDouble(),
                 1.0);
    }

    void copyBomFromNothing_data() {
        QTest::addColumn<int>("source");
        // P002 (fID 2) has no bill of its own; 0 cancels the picker.
        QTest::newRow("an empty bill") << 2;
        QTest::newRow("picker cancelled") << 0;
    }
    void copyBomFromNothing() {
        QFETCH(int, source);
        modify(QStringLiteral("P001"));
        pickOnShow(source);
        w->acCopyBom->trigger();
        // Either way the bill keeps its one part, nothing is pending and no box is shown.
        QCOMPARE(parts(), QList<int>{2});
        QVERIFY(!w->QBOM->hasPendingUpdates());
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    // The close question's "是" writes the bill like "保存"; cancelling the product
    // drops it.
    void productSaveAndCancelCarryTheBill() {
        modify(QStringLiteral("P003"));
        addPart(QStringLiteral("P001"));
        // Ok answers acCancel's question; the added P001 is dropped and P003's stored 2 and 4
        // remain.
        dialogs::testing::queueAnswer(Button::Ok);
        w->acCancel->trigger();
        QVERIFY(!w->QBOM->hasPendingUpdates());
        QCOMPARE(parts(), (QList<int>{2, 4}));

        w->acModify->trigger();
        addPart(QStringLiteral("P001"));
        // Yes to the close question writes the bill; close returns true because the window
        // accepted closing.
        dialogs::testing::queueAnswer(Button::Yes);
        QVERIFY(w->close());
        QCOMPARE(storedParts(3), (QList<int>{1, 2, 4}));
    }

    void failedBomWriteKeepsTheChanges() {
        // The trigger refuses every insert into tBOM.
        fx->db().execute(QStringLiteral(
            "create trigger refuse before insert on tBOM begin select raise(abort, '不能写入'); end"));
        modify(QStringLiteral("P001"));
        addPart(QStringLiteral("P003"));
        w->acSaveLine->trigger();
        // The bill's failure box uses the full-width "！" and "\r\n", the product's uses "!" and
        // "\n\r".
        QVERIFY(dialogs::testing::lastText().startsWith(QStringLiteral("存盘失败！\r\n")));
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("不能写入")));
        QVERIFY(w->QBOM->hasPendingUpdates());
        // The product is not written either while its bill cannot be.
        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Edit);

        fx->db().execute(QStringLiteral("drop trigger refuse"));
        w->acSave->trigger();
        QCOMPARE(q()->state(), db::DataSetState::Browse);
        QCOMPARE(storedParts(1), (QList<int>{2, 3}));
    }

    // The first click on "保存" while the list of a typed part code is open saves what
    // is typed: the click that closes the list also reaches the button under it.
    void saveClickedWhileThePartListIsOpen() {
        modify(QStringLiteral("P001"));
        // The bill's tab is made current so its grid is shown and can take real clicks.
        w->PageControl1->setCurrentWidget(w->DBGridBom->parentWidget());
        QApplication::setActiveWindow(w);
        w->acAddLine->trigger();
        grid::DBGrid* g = w->DBGridBom;
        g->view()->setFocus();
        // The grid's row is the bill's current record, the new line, and edit opens the lookup
        // combo on it.
        g->view()->setCurrentIndex(g->model()->index(w->QBOM->recNo(), 0));
        g->view()->edit(g->view()->currentIndex());
        auto* combo = g->findChild<grid::LookupCombo*>(QStringLiteral("dblkPart"));
        QVERIFY(combo);
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("P003"));
        // Typing the code opens the combo's popup list.
        QVERIFY(QApplication::activePopupWidget());

        clickAsAUser(w->ToolBarBom->widgetForAction(w->acSaveLine));
        // One click both closes the popup and saves: P003 is written, nothing is pending and no
        // box is shown.
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(storedParts(1), (QList<int>{2, 3}));
        QVERIFY(!w->QBOM->hasPendingUpdates());
        QVERIFY(dialogs::testing::shown().isEmpty());
    }
};

QTEST_MAIN(tst_ProductEditor)
#include "tst_ProductEditor.moc"
