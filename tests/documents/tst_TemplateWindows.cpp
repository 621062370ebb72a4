/*
 * Drives the template maintenance window (Tfrm_printDesgin) and the template choice window
 * (Tfrm_printselect) through their buttons, then checks the results in the fixture's database, in
 * the recorded dialog texts and in the recorded shell requests. Each test gets a fresh
 * PrintingFixture and a fixed clock in init(). cleanup() deletes every open template window and
 * the note window before it drops the fixture, so each test starts with no windows. The helpers
 * open a window through its open function and then find it among the visible top-level widgets by
 * object name. Dialog answers and file names are queued before the click that will ask for them,
 * and the texts shown are compared afterwards.
 */
#include "PrintingTest.h"
#include "clock/Clock.h"
#include "documents/NoteForm.h"
#include "documents/NotePrinting.h"
#include "documents/TemplateChoiceWindow.h"
#include "documents/TemplateDesignWindow.h"
#include "grid/DBGrid.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "settings/Settings.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace report;

// Registers dialogs::Button with the meta-type system so it can serve as a QTest data column and
// be read back with QFETCH.
Q_DECLARE_METATYPE(dialogs::Button)

namespace {

// Calls the opener, then returns the first visible top-level widget whose objectName matches, cast
// to W, or nullptr if none matches. The search runs after open(), so a window that open() only
// raised is found the same way as a new one, and oneWindowOfEachKind relies on that.
template <typename W> W* openWindow(void (*open)(), const char* name) {
    open();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name)) return qobject_cast<W*>(w);
    return nullptr;
}

// Returns the maintenance window that OpenTemplateMaintenance leaves visible.
Tfrm_printDesgin* maintenance() {
    return openWindow<Tfrm_printDesgin>(&OpenTemplateMaintenance, "frm_printDesgin");
}

// Returns the choice window that OpenTemplateChoice leaves visible.
Tfrm_printselect* choice() {
    return openWindow<Tfrm_printselect>(&OpenTemplateChoice, "frm_printselect");
}

// Finds the push button by object name anywhere below w and clicks it. QAbstractButton::click
// emits its signals at once, so the button's handler has run by the time this returns.
void click(QWidget* w, const char* button) {
    w->findChild<QPushButton*>(QLatin1String(button))->click();
}

// Reads the fReport column of the row with that code through the fixture's database, as raw bytes.
QByteArray stored(PrintingFixture& f, const QString& code) {
    return f.db()
        .scalar(QStringLiteral("select fReport from treportfile where fCode = :c"), {{"c", code}})
        .toByteArray();
}

// The template of bytes as the engine writes it, so that bytes of equal templates compare equal.
QByteArray normalised(const QByteArray& bytes) {
    // Loads the bytes into a Report and saves them again, so two inputs holding the same template
    // give identical output even if their bytes differ.
    Report r;
    r.loadFromBytes(bytes);
    return r.saveToBytes();
}

// An unopenable or missing file gives an empty array rather than an error.
QByteArray fileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each private slot is one test; QTest calls init() before and cleanup() after each one, and once
// per data row for the tests that have a _data table.
class tst_TemplateWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<PrintingFixture> f;

    // QApplication::topLevelWidgets returns a list, so deleting windows inside the loop does not
    // disturb it. Deleting frmCustomerOut when no test created it is harmless when it is null, and
    // previewFollowsTheNoteWindow shows that it becomes null once deleted.
    void closeAll() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmTemplateWindow*>(w)) delete w;
        delete frmCustomerOut;
    }

private Q_SLOTS:
    void initTestCase() {
        // From here on, message boxes and file dialogs are recorded and answered from the queues
        // the tests fill, instead of waiting for a user.
        dialogs::testing::enable();
        // Shell opens are recorded as requests, as moreTemplates reads them, instead of being
        // carried out.
        shell::testing::enable();
    }
    void init() {
        // A fixed now makes the stored flastdate values predictable: new and rename store the day
        // with time 00:00:00, while import stores the full time, 10:30:00.
        sysclock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
        f = std::make_unique<PrintingFixture>();
    }
    void cleanup() {
        // Windows go before the fixture is reset, and the clock is then set back with a null
        // QDateTime.
        closeAll();
        f.reset();
        sysclock::setFixedNow(QDateTime());
    }

    // A second request brings the open window forward; a closed one is freed.
    void oneWindowOfEachKind() {
        // A QPointer turns null when the window is deleted, which lets the test see the window
        // being freed after btnClose.
        QPointer<Tfrm_printDesgin> first = maintenance();
        QVERIFY(first);
        // The second request returns the very same object, not a second window.
        QCOMPARE(maintenance(), first.data());
        QPointer<Tfrm_printselect> other = choice();
        QVERIFY(other);
        QCOMPARE(first->windowTitle(), QStringLiteral("自定义打印模板"));
        QCOMPARE(other->windowTitle(), QStringLiteral("送货单打印"));
        // Both input panels start hidden.
        QVERIFY(first->pnlNew->isHidden() && first->pnlRename->isHidden());
        // The fixture starts with one template (code 001 in the later tests), and the grid's
        // fourth column marks it as the default.
        QCOMPARE(first->DBGrid1->dataSet()->recordCount(), 1);
        QCOMPARE(first->DBGrid1->model()->data(first->DBGrid1->model()->index(0, 3)).toString(),
                 QStringLiteral("√"));
        click(first, "btnClose");
        // QTRY_VERIFY keeps processing events until the condition holds, so the deferred deletion
        // that closing causes gets to run.
        QTRY_VERIFY(!first);
        // Once the old window is freed, asking again opens a new one.
        QVERIFY(maintenance());
    }

    // Codes and names are trimmed, and codes are compared without regard to case, against stored
    // codes that are trimmed too. So " 007" clashes with the stored "007  " and "x7" clashes with
    // "X7", while " T9 " with " 二等分 " is stored as T9 / 二等分.
    void newTemplate_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << QStringLiteral("  ") << QStringLiteral("名")
                                 << QStringLiteral("请输入报表模板编号!");
        QTest::newRow("no name") << QStringLiteral("T9") << QStringLiteral(" ")
                                 << QStringLiteral("请输入报表模板名称!");
        QTest::newRow("code stored with blanks")
            << QStringLiteral(" 007") << QStringLiteral("名") << QStringLiteral("报表编号重复!");
        QTest::newRow("code in other case")
            << QStringLiteral("x7") << QStringLiteral("名") << QStringLiteral("报表编号重复!");
        QTest::newRow("new") << QStringLiteral(" T9 ") << QStringLiteral(" 二等分 ") << QString();
    }
    void newTemplate() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Together with the shipped template these make three rows, and every refused row leaves
        // the count at three.
        f->addTemplate(QStringLiteral("007  "), {}, false);
        f->addTemplate(QStringLiteral("X7"), {}, false);
        Tfrm_printDesgin* w = maintenance();
        // A code typed before btnNew is still there when the panel opens.
        w->edtCode->setText(code);
        click(w, "btnNew");
        QVERIFY(w->pnlNew->isVisible());
        QCOMPARE(w->edtCode->text(), code); // kept
        w->edtName->setText(name);
        w->edtNotes->setText(QStringLiteral(" 说明 "));
        click(w, "btnSave");
        const int rows = f->db().scalar(QStringLiteral("select count(*) from treportfile")).toInt();
        if (!message.isEmpty()) {
            QCOMPARE(dialogs::testing::texts(), QStringList{message});
            // A refusal stores nothing and keeps the panel open for correction.
            QCOMPARE(rows, 3);
            QVERIFY(w->pnlNew->isVisible());
            return;
        }
        QVERIFY(dialogs::testing::texts().isEmpty());
        QCOMPARE(rows, 4);
        const db::ResultSet r =
            f->db().select(QStringLiteral("select fName, fNotes, flastdate, fisdefault, fType, fReport from "
                                          "treportfile where fCode = 'T9'"));
        QCOMPARE(r.rows.size(), size_t(1));
        QCOMPARE(r.rows[0][0].toString(), QStringLiteral("二等分"));
        QCOMPARE(r.rows[0][1].toString(), QStringLiteral("说明"));
        // The date is stored with time zero, the template is not the default, fType is 0, and
        // fReport is null, because a new template has no layout until it is designed or imported.
        QCOMPARE(r.rows[0][2].toString(), QStringLiteral("2024-03-15 00:00:00"));
        QCOMPARE(r.rows[0][3].toInt(), 0);
        QCOMPARE(r.rows[0][4].toInt(), 0);
        QVERIFY(r.rows[0][5].isNull());
        QVERIFY(w->pnlNew->isHidden());
        QVERIFY(w->edtName->text().isEmpty() && w->edtNotes->text().isEmpty());
        // The grid's data set is reloaded at once, so the new row shows without reopening the
        // window.
        QCOMPARE(w->QTemplates->recordCount(), 4); // shown at once
    }

    void rename() {
        // The stored name has blanks on both sides, which the rename panel removes when it fills
        // itself.
        f->addTemplate(QStringLiteral("T2"), {}, false, 0, QStringLiteral(" 旧名 "));
        Tfrm_printDesgin* w = maintenance();
        QVERIFY(w->QTemplates->locate(QStringLiteral("fCode"), QStringLiteral("T2")));
        click(w, "btnRename");
        QVERIFY(w->pnlRename->isVisible());
        QCOMPARE(w->edtNewName->text(), QStringLiteral("旧名"));
        w->edtNewName->setText(QStringLiteral("  "));
        click(w, "btnRenameOk");
        // A blank new name is refused with the same message as a blank name in the new-template
        // panel, and the panel stays open.
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("请输入报表模板名称!")});
        QVERIFY(w->pnlRename->isVisible());
        w->edtNewName->setText(QStringLiteral(" 三等分 "));
        click(w, "btnRenameOk");
        QVERIFY(w->pnlRename->isHidden());
        // Both the trimmed name and the day with zero time are written by the one rename.
        QCOMPARE(
            f->scalar(QStringLiteral("select fName || '|' || flastdate from treportfile where fCode = 'T2'")),
            QStringLiteral("三等分|2024-03-15 00:00:00"));
        click(w, "btnRename");
        // Cancel hides the panel without asking anything.
        click(w, "btnRenameCancel");
        QVERIFY(w->pnlRename->isHidden());
    }

    // Closing the maintenance window with a new template or a new name typed and not
    // yet stored asks: 是 stores it as its panel's button does, 否 drops it, 取消 keeps
    // the window open with what was typed.
    void closingAsksAboutATypedTemplate_data() {
        QTest::addColumn<bool>("renaming");
        QTest::addColumn<QString>("way");
        QTest::addColumn<dialogs::Button>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("closed");
        // Two panels times three ways of closing times three answers gives 18 rows, named for
        // example "新建 关闭 是". With 是 the new template T9 is stored next to T2, or T2 gets the name
        // Third; with 否 or 取消 only the untouched T2 row remains.
        for (bool renaming : {false, true})
            for (const char* way : {"关闭", "关闭框", "全部关闭"}) {
                const char* panel = renaming ? "改名" : "新建";
                const QString kept = QStringLiteral("T2 旧名");
                const QString saved =
                    renaming ? QStringLiteral("T2 Third") : QStringLiteral("T2 旧名|T9 Half");
                QTest::addRow("%s %s 是", panel, way)
                    << renaming << QString::fromUtf8(way) << dialogs::Button::Yes << saved << true;
                QTest::addRow("%s %s 否", panel, way)
                    << renaming << QString::fromUtf8(way) << dialogs::Button::No << kept << true;
                QTest::addRow("%s %s 取消", panel, way)
                    << renaming << QString::fromUtf8(way) << dialogs::Button::Cancel << kept << false;
            }
    }
    void closingAsksAboutATypedTemplate() {
        QFETCH(bool, renaming);
        QFETCH(QString, way);
        QFETCH(dialogs::Button, answer);
        QFETCH(QString, stored);
        QFETCH(bool, closed);
        // Only T2 is left, so the expected row strings are exact and the shipped template does not
        // appear in them.
        f->db().execute(QStringLiteral("delete from treportfile"));
        f->addTemplate(QStringLiteral("T2"), {}, false, 0, QStringLiteral("旧名"));
        QPointer<Tfrm_printDesgin> w = maintenance();
        QVERIFY(w->QTemplates->locate(QStringLiteral("fCode"), QStringLiteral("T2")));
        QLineEdit* typed = renaming ? w->edtNewName : w->edtName;
        if (renaming) {
            click(w, "btnRename");
            // selectAll makes the key clicks replace the prefilled name. keyClicks goes through
            // key events, so the text counts as typed by the user, which setText would not.
            typed->selectAll();
            QTest::keyClicks(typed, QStringLiteral("Third"));
        } else {
            click(w, "btnNew");
            QTest::keyClicks(w->edtCode, QStringLiteral("T9"));
            QTest::keyClicks(typed, QStringLiteral("Half"));
        }

        // The answer must be queued before closing, because the question is asked during the
        // close.
        dialogs::testing::queueAnswer(answer);
        if (way == QStringLiteral("关闭"))
            click(w, "btnClose");
        else if (way == QStringLiteral("关闭框"))
            w->close();
        else
            QCOMPARE(w->CloseForGood(), closed);
        // Exactly one question is asked, whichever way the window is closed.
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
        QStringList rows;
        for (const QVariantList& row :
             f->db()
                 .select(QStringLiteral("select fCode || ' ' || fName from treportfile order by fCode"))
                 .rows)
            rows << row.value(0).toString();
        QCOMPARE(rows.join(QLatin1Char('|')), stored);
        // Deletions posted by a close run only when deferred-delete events are sent, so this makes
        // w null for every row that closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.isNull(), closed);
        if (closed) return;
        // On 取消 the window and its panel stay as they were, with the typed text intact.
        QVERIFY(w->isVisible() && typed->isVisible());
        QCOMPARE(typed->text(), renaming ? QStringLiteral("Third") : QStringLiteral("Half"));
    }

    // A panel opened and left as it was holds nothing to ask about.
    void closingWithAnUntouchedPanelAsksNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("新建模板") << QStringLiteral("btnNew");
        QTest::newRow("模板改名") << QStringLiteral("btnRename");
    }
    void closingWithAnUntouchedPanelAsksNothing() {
        QFETCH(QString, button);
        QPointer<Tfrm_printDesgin> w = maintenance();
        // The temporary from qPrintable lives until the end of this full expression, which covers
        // the whole click.
        click(w, qPrintable(button));
        // An opened but untouched panel does not count as a typed template, so no question is
        // asked.
        click(w, "btnClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        QVERIFY(dialogs::testing::texts().isEmpty());
    }

    // Export one template, import it into another, export that again: the same
    // template every time, the import dated now.
    void importExportRoundTrip() {
        f->addTemplate(QStringLiteral("T2"), {}, false);
        Tfrm_printDesgin* w = maintenance();
        // a has no extension and b has one: export appends .rmf to a, as the checks below show,
        // and writes b as given.
        const QString a = f->program->dir.filePath(QStringLiteral("a")),
                      b = f->program->dir.filePath(QStringLiteral("b.rmf"));
        dialogs::testing::queueFileName(a);
        click(w, "btnExport"); // the shipped template, first in the list
        QVERIFY(QFile::exists(a + QStringLiteral(".rmf")));
        // Both sides go through normalised, because the stored template and the exported file need
        // not be byte-identical.
        QCOMPARE(normalised(fileBytes(a + QStringLiteral(".rmf"))),
                 normalised(stored(*f, QStringLiteral("001"))));

        // Import writes into the current row, so T2 is selected first.
        QVERIFY(w->QTemplates->locate(QStringLiteral("fCode"), QStringLiteral("T2")));
        dialogs::testing::queueFileName(a + QStringLiteral(".rmf"));
        click(w, "btnImport");
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("导入成功!"));
        QCOMPARE(normalised(stored(*f, QStringLiteral("T2"))), normalised(stored(*f, QStringLiteral("001"))));
        // Import stamps the full current time, unlike new and rename, which store the day only.
        QCOMPARE(f->scalar(QStringLiteral("select flastdate from treportfile where fCode = 'T2'")),
                 QStringLiteral("2024-03-15 10:30:00"));

        dialogs::testing::queueFileName(b);
        click(w, "btnExport");
        // These raw bytes, compared without normalising, show that a template which has been
        // through import exports exactly as its source did.
        QCOMPARE(fileBytes(b), fileBytes(a + QStringLiteral(".rmf")));
    }

    void importRefusals_data() {
        QTest::addColumn<QString>("file"); // "" cancels the dialog
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // A cancelled dialog or a missing file fails silently; a damaged or foreign file shows an
        // error containing the message.
        QTest::newRow("cancelled") << QString() << QByteArray() << QString();
        QTest::newRow("missing file") << QStringLiteral("missing.rmf") << QByteArray() << QString();
        QTest::newRow("damaged file")
            << QStringLiteral("damaged.rmf") << QByteArray("{\"format\": \"delivery-report")
            << QStringLiteral("无法读取打印模板");
        QTest::newRow("not a template")
            << QStringLiteral("picture.rmf") << QByteArray("\xFF\xD8\xFF\xE0 junk")
            << QStringLiteral("无法读取打印模板");
    }
    void importRefusals() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QByteArray before = stored(*f, QStringLiteral("001"));
        QString path;
        if (!file.isEmpty()) {
            path = f->program->dir.filePath(file);
            // With no content no file is written, so "missing file" points at a path that does not
            // exist.
            if (!content.isEmpty()) {
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(content);
            }
        }
        Tfrm_printDesgin* w = maintenance();
        dialogs::testing::queueFileName(path);
        click(w, "btnImport");
        // A refused import leaves the template it would have overwritten untouched.
        QCOMPARE(stored(*f, QStringLiteral("001")), before);
        QVERIFY(!dialogs::testing::texts().contains(QStringLiteral("导入成功!")));
        if (message.isEmpty())
            QVERIFY(dialogs::testing::texts().isEmpty());
        else
            QVERIFY(dialogs::testing::lastText().contains(message));
        QVERIFY(w->isVisible()); // and the window still works
        click(w, "btnPreview");
    }

    void exportCancelledWritesNothing() {
        Tfrm_printDesgin* w = maintenance();
        // Files in the program directory are counted before and after, so any file written by the
        // export would show up.
        const int files = int(QDir(f->program->dir.path()).entryList(QDir::Files).size());
        dialogs::testing::queueFileName(QString());
        click(w, "btnExport");
        QCOMPARE(int(QDir(f->program->dir.path()).entryList(QDir::Files).size()), files);
    }

    void deleteAsks() {
        Tfrm_printDesgin* w = maintenance();
        // Cancel to the confirmation keeps the row.
        dialogs::testing::queueAnswer(dialogs::Button::Cancel);
        click(w, "btnDelete");
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("您真的要删除吗!")});
        QCOMPARE(w->QTemplates->recordCount(), 1);
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        click(w, "btnDelete");
        QCOMPARE(f->scalar(QStringLiteral("select count(*) from treportfile")), QStringLiteral("0"));
        // The recorded dialogs are cleared so that shown().last() below belongs to the third
        // delete.
        dialogs::testing::clear();
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        click(w, "btnDelete"); // on an empty list: the data layer's words
        QCOMPARE(dialogs::testing::shown().last().icon, dialogs::Icon::Error);
    }

    // Only flags of type 0 are cleared; the two writes stand or fall together.
    void setDefault() {
        // X1 is added as a default with fourth argument 1 and X3 with 2, while X2 uses the call's
        // default. X1 keeps its flag through both clicks because it is not of type 0.
        f->addTemplate(QStringLiteral("X1"), {}, true, 1);
        f->addTemplate(QStringLiteral("X2"), {}, false);
        f->addTemplate(QStringLiteral("X3"), {}, false, 2);
        Tfrm_printselect* w = choice();
        // Ordering the subquery by fCode gives group_concat a fixed order, for example "001=0 X1=1
        // X2=1 X3=0".
        auto flags = [&] {
            return f->scalar(QStringLiteral("select group_concat(fCode || '=' || fisdefault, ' ') from "
                                            "(select * from treportfile order by fCode)"));
        };
        QVERIFY(w->QTemplates->locate(QStringLiteral("fCode"), QStringLiteral("X2")));
        click(w, "btnDefault");
        // Setting X2 cleared the shipped 001 but left X1 as it was.
        QCOMPARE(flags(), QStringLiteral("001=0 X1=1 X2=1 X3=0"));
        // After the write the current row is still X2, and its computed default mark has been
        // refreshed.
        QCOMPARE(w->QTemplates->fieldByName(QStringLiteral("fCode"))->asString(), QStringLiteral("X2"));
        QCOMPARE(w->QTemplates->fieldByName(QStringLiteral("fDefaultMark"))->asString(), QStringLiteral("√"));
        QVERIFY(w->QTemplates->locate(QStringLiteral("fCode"), QStringLiteral("X3")));
        click(w, "btnDefault");
        // Setting X3 clears X2 even though X3 itself is of type 2.
        QCOMPARE(flags(), QStringLiteral("001=0 X1=1 X2=0 X3=1"));

        // The trigger aborts only the write that sets 001 to nonzero. The clearing write, which
        // sets X3 to 0, passes it, so if the two writes were not joined X3 would end up at 0.
        f->db().execute(QStringLiteral("create trigger refuse before update of fisdefault on treportfile "
                                       "when new.fisdefault <> 0 and new.fCode = '001' "
                                       "begin select raise(abort, '不许设为默认'); end"));
        QVERIFY(w->QTemplates->locate(QStringLiteral("fCode"), QStringLiteral("001")));
        click(w, "btnDefault");
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("不许设为默认")));
        // The flags are exactly as before, so the clearing write was rolled back along with the
        // refused one.
        QCOMPARE(flags(), QStringLiteral("001=0 X1=1 X2=0 X3=1"));
        QVERIFY(!f->db().inTransaction());
        // The failure leaves neither an open transaction nor a data set stuck in edit mode.
        QVERIFY(!w->QTemplates->isEditing());
    }

    // The designer's changes are stored only on OK to the confirmation.
    void designConfirmation_data() {
        QTest::addColumn<dialogs::Button>("answer");
        QTest::newRow("OK") << dialogs::Button::Ok;
        QTest::newRow("Cancel") << dialogs::Button::Cancel;
    }
    void designConfirmation() {
        QFETCH(dialogs::Button, answer);
        const QByteArray before = stored(*f, QStringLiteral("001"));
        Tfrm_printDesgin* w = maintenance();
        bool designed = false;
        // The handler runs in place of the interactive designer. It checks that the designer's own
        // save action is disabled and that the title names the template, adds a memo inside an
        // undoable change, and closes; the maintenance window then asks the confirmation.
        testing::setDesignHandler([&](DesignerWindow& d) {
            designed = true;
            QVERIFY(!d.findChild<QAction*>(QStringLiteral("acSave"))->isEnabled()); // the window stores it
            QVERIFY(d.windowTitle().contains(QStringLiteral("标准送货单")));
            // With the selection set to Selection{0, -1}, selectedBand() gives the band that the
            // memo goes into.
            d.select(Selection{0, -1});
            d.change(QStringLiteral("改"), 0, [&] {
                d.selectedBand()->addMemo({0, 0, 30, 6}, QStringLiteral("设计过"));
            });
            d.close();
        });
        dialogs::testing::queueAnswer(answer);
        click(w, "btnDesign");
        QVERIFY(designed);
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("再次确认，是否保存修改?")});
        const QByteArray after = stored(*f, QStringLiteral("001"));
        // On Cancel the stored bytes are identical; on OK they differ and contain the memo text.
        QCOMPARE(after == before, answer == dialogs::Button::Cancel);
        QCOMPARE(after.contains("设计过"), answer == dialogs::Button::Ok);
    }

    // The preview shows the note that is current in the delivery-note window at
    // that moment, and empty data sets once that window is closed.
    void previewFollowsTheNoteWindow() {
        // The template windows read the current master row of frmCustomerOut at the moment they
        // print or preview.
        frmCustomerOut = new TfrmCustomerOut;
        frmCustomerOut->show();
        QVERIFY(frmCustomerOut->QMaster->locate(QStringLiteral("fID"), 1));
        Tfrm_printselect* w = choice();
        QStringList found;
        Report* shown = nullptr; // the report of the window that previews
        // The handler searches every page of the report in `shown` for four marker texts and
        // collects the ones found. `shown` is set before each click to the report of the window
        // that previews.
        testing::setPreviewHandler([&](PreviewWindow&) {
            QString all;
            for (int p = 0; p < shown->pageCount(); ++p)
                all += shown->pageTexts(p).join(QLatin1Char('\n'));
            for (const char* text : {"SH202403-0001", "SH202403-0002", "型材40", "送 货 单"})
                if (all.contains(QString::fromUtf8(text))) found << QString::fromUtf8(text);
        });
        shown = &w->note.grpt;
        click(w, "btnPrint");
        // Note 1 gives its number and the title but not the item, which belongs to note 2.
        QCOMPARE(found, QStringList({QStringLiteral("SH202403-0001"), QStringLiteral("送 货 单")}));
        found.clear();
        QVERIFY(frmCustomerOut->QMaster->locate(QStringLiteral("fID"), 2));
        Tfrm_printDesgin* m = maintenance();
        // The maintenance window's preview uses its own report object but follows the same current
        // note, which is now note 2.
        shown = &m->note.grpt;
        click(m, "btnPreview");
        QCOMPARE(found, QStringList({QStringLiteral("SH202403-0002"), QStringLiteral("型材40"),
                                     QStringLiteral("送 货 单")}));
        found.clear();
        delete frmCustomerOut;
        // The pointer is guarded, so it is null once the window is deleted.
        QVERIFY(!frmCustomerOut);
        shown = &w->note.grpt;
        click(w, "btnPrint");
        // With no note window open only the fixed title remains.
        QCOMPARE(found, QStringList{QStringLiteral("送 货 单")});
        // Note 1's state still reads 未打印 after these previews.
        QCOMPARE(f->state(1), QStringLiteral("未打印"));
    }

    // The print button's drop-down and the line menu of the note window open them.
    void openedFromTheNoteWindow() {
        frmCustomerOut = new TfrmCustomerOut;
        frmCustomerOut->show();
        // Returns every visible top-level widget with that name, so the counts below show that
        // exactly one window of each kind opened.
        auto shown = [](const char* name) {
            QList<QWidget*> found;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String(name)) found << w;
            return found;
        };
        // The drop-down of the print tool button holds two actions: the first opens the choice
        // window and the second opens the maintenance window.
        QMenu* menu = frmCustomerOut->tbtPrint->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("选择模板打印"));
        QCOMPARE(menu->actions()[1]->text(), QStringLiteral("打印模板设置"));
        menu->actions()[0]->trigger();
        QCOMPARE(shown("frm_printselect").size(), 1);
        menu->actions()[1]->trigger();
        const QList<QWidget*> maintenance = shown("frm_printDesgin");
        QCOMPARE(maintenance.size(), 1);
        frmCustomerOut->mnuTemplates->trigger();
        // The line menu's item brings forward the maintenance window that is already open instead
        // of opening a second one.
        QCOMPARE(shown("frm_printDesgin"), maintenance);
        // No dialog is shown anywhere along the way.
        QVERIFY(dialogs::testing::shown().isEmpty());
    }

    void moreTemplates() {
        Tfrm_printselect* w = choice();
        shell::testing::clear();
        // btnMore opens the address stored under Supplier/Templates through the shell, and with no
        // address stored nothing is requested.
        click(w, "btnMore");
        QVERIFY(shell::testing::requests().isEmpty()); // no address set: nothing to open
        settings::setValue(QStringLiteral("Supplier/Templates"),
                           QStringLiteral("http://example.com/moban.asp"));
        click(w, "btnMore");
        // The shell records the request as "open:" followed by the address.
        QCOMPARE(shell::testing::requests(),
                 QStringList{QStringLiteral("open:http://example.com/moban.asp")});
    }
};

// QTEST_MAIN creates the QApplication these widgets need and runs the slots. The moc include is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_TemplateWindows)
#include "tst_TemplateWindows.moc"
