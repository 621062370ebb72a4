/*
 * Drives the report designer window over a fresh Report whose only data set is the detail lines of
 * the fixture note. Tests press the window's actions through trigger(), which finds a QAction by
 * object name, and move the mouse on the canvas through drag(). The undo stack is read after edits
 * to check what was recorded. init() builds the report without a window, each test calls open()
 * once the report holds what it needs, and cleanup() destroys the window before the report it
 * edits.
 */
#include "common/TestDb.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "report/DesignerWindow.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

using namespace report;

class tst_ReportDesigner : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    db::Connection conn;
    db::DataSet detail;
    std::unique_ptr<Report> report;
    // Constructed over *report, so it must be reset before report, as cleanup() does.
    std::unique_ptr<DesignerWindow> w;

    // A failed QVERIFY here records the failure and returns from this helper only; the calling
    // test goes on.
    void trigger(const char* action) {
        QAction* a = w->findChild<QAction*>(QLatin1String(action));
        QVERIFY2(a, action);
        a->trigger();
    }

    // A mouse drag on the canvas, with the button held while moving.
    void drag(const QPointF& from, const QPointF& to) {
        QWidget* c = w->canvas();
        QMouseEvent press(QEvent::MouseButtonPress, from, c->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &press);
        // Four move events follow the press, at a quarter, half, three quarters and all of the
        // way. Each reports the left button held, so the canvas sees a drag, and the last one
        // lands exactly on to.
        for (int i = 1; i <= 4; ++i) {
            const QPointF p = from + (to - from) * i / 4;
            QMouseEvent move(QEvent::MouseMove, p, c->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(c, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, c->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(c, &release);
    }

    // Waits until the window is exposed, so the canvas has its geometry before a test reads
    // rectangles from it or sends input.
    void open() {
        w = std::make_unique<DesignerWindow>(*report);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

private Q_SLOTS:
    void initTestCase() {
        dialogs::testing::enable();
        conn.open(createTestDb(dir.path()), QString());
        loadFixture(conn, QStringLiteral("report_note"));
        detail.setConnection(&conn);
        detail.setSql(QStringLiteral("select * from tselloutsub where fID = 1 order by id"));
        detail.open();
    }

    // Clears dialogs recorded by earlier tests. The new report has a data set but no bands or
    // objects.
    void init() {
        dialogs::testing::clear();
        report = std::make_unique<Report>();
        report->setDataSet(QStringLiteral("Rpt_Detail"), &detail);
        report->setMainDataSet(QStringLiteral("Rpt_Detail"));
    }

    void cleanup() {
        w.reset();
        report.reset();
    }

    // Bands and objects are added from the tool bar, edited in the property panel
    // with fields chosen from the data sets, and every step can be undone.
    void addAndEdit() {
        open();
        trigger("acBand_masterData");
        QVERIFY(report->findBand(BandKind::MasterData));
        trigger("acAddMemo");
        // Adding a memo selects it and puts it in the only band. It gets the name Memo1 and, as
        // the later undo shows, the text 文本.
        Object* o = w->selectedObject();
        QVERIFY(o);
        QCOMPARE(report->bandOf(o)->kind, BandKind::MasterData);
        QCOMPARE(o->name, QStringLiteral("Memo1"));

        auto* text = w->findChild<QPlainTextEdit*>(QStringLiteral("edText"));
        QVERIFY(text->isVisibleTo(w.get()));
        text->clear();
        for (QChar ch : QStringLiteral("名称：")) // typed one character after the other
            text->insertPlainText(ch);
        QCOMPARE(o->text, QStringLiteral("名称："));
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("tvFields"));
        const auto items = tree->findItems(QStringLiteral("FNAME"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        // Activating the field item appends its reference to the typed text.
        emit tree->itemActivated(items.first(), 0);
        QCOMPARE(o->text, QStringLiteral("名称：[Rpt_Detail.FNAME]"));

        // Index 2 of the alignment box gives right alignment.
        w->findChild<QComboBox*>(QStringLiteral("cbAlign"))->setCurrentIndex(2);
        QCOMPARE(o->align, HAlign::Right);
        w->findChild<QDoubleSpinBox*>(QStringLiteral("spFontSize"))->setValue(14);
        QCOMPARE(o->font.size, 14.0);
        w->findChild<QComboBox*>(QStringLiteral("cbFormat"))->setCurrentText(QStringLiteral("0.00"));
        QCOMPARE(o->format, QStringLiteral("0.00"));

        // Clearing and typing the text was one step, the inserted field another.
        QUndoStack* undo = w->undoStack();
        // Seven edits were made: band, memo, text, field, alignment, size and format. The count is
        // checked only as a range around that.
        const int steps = undo->count();
        QVERIFY(steps >= 6 && steps <= 8);
        undo->undo(); // format
        undo->undo(); // font size
        undo->undo(); // alignment
        // The selected object is fetched again after undoing instead of reusing o.
        o = w->selectedObject();
        QCOMPARE(o->align, HAlign::Left);
        QCOMPARE(o->text, QStringLiteral("名称：[Rpt_Detail.FNAME]"));
        undo->undo();
        QCOMPARE(w->selectedObject()->text, QStringLiteral("名称："));
        undo->undo();
        QCOMPARE(w->selectedObject()->text, QStringLiteral("文本"));
        // Undoing the rest removes the memo and the band, leaving an empty report. Redoing
        // everything restores the final state, format included.
        while (undo->canUndo())
            undo->undo();
        QVERIFY(report->isEmpty());
        while (undo->canRedo())
            undo->redo();
        QCOMPARE(report->findObject(QStringLiteral("Memo1"))->format, QStringLiteral("0.00"));
    }

    // Mouse: move an object, resize it by its handle, move it into another band,
    // and change a band's height. Keys: move, resize, delete.
    void mouseAndKeys() {
        // Master data is 20 mm high and holds memo A at x 10, y 5, 30 by 6 mm; the page header is
        // added after it.
        Band& data = report->addBand(BandKind::MasterData, 20);
        report->addBand(BandKind::PageHeader, 20);
        data.addMemo({10, 5, 30, 6}, QStringLiteral("A"), QStringLiteral("A"));
        open();
        DesignCanvas* c = w->canvas();
        // Pixels per millimetre on the canvas: every drag distance below is a length in mm times
        // z.
        const double z = c->zoom();
        Object* o = report->findObject(QStringLiteral("A"));
        const int bi = 1; // the page header sorts before master data

        QRectF r = c->objectRect(bi, 0);
        // Dragging the centre 10 mm right and 2 mm down moves A from (10, 5) to (20, 7) and
        // selects it.
        drag(r.center(), r.center() + QPointF(10 * z, 2 * z));
        QCOMPARE(o->rect.topLeft(), QPointF(20, 7));
        QCOMPARE(w->selection(), (Selection{bi, 0}));

        r = c->objectRect(bi, 0);
        // The bottom-right corner is the resize handle: 5 mm wider and 4 mm taller gives 35 by 10.
        drag(r.bottomRight(), r.bottomRight() + QPointF(5 * z, 4 * z));
        QCOMPARE(o->rect.size(), QSizeF(35, 10));

        c->setFocus();
        // Each arrow press moves by 0.5 mm, so two take x from 20 to 21. Shift+Down grows the
        // height from 10 to 10.5.
        QTest::keyClick(c, Qt::Key_Right);
        QTest::keyClick(c, Qt::Key_Right);
        QTest::keyClick(c, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(o->rect, QRectF(21, 7, 35, 10.5));
        const int steps = w->undoStack()->count();
        w->undoStack()->undo(); // the two moves by key were one step
        // The first undo reverted the resize and this one both key moves, back to (20, 7, 35, 10).
        // Redoing both must give the stack its earlier size.
        w->undoStack()->undo();
        o = report->findObject(QStringLiteral("A"));
        QCOMPARE(o->rect, QRectF(20, 7, 35, 10));
        w->undoStack()->redo();
        w->undoStack()->redo();
        QCOMPARE(w->undoStack()->count(), steps);

        // Dropped over the page header band: it moves there.
        o = report->findObject(QStringLiteral("A"));
        r = c->objectRect(bi, 0);
        // The target is the centre of band 0, the page header. The drag starts 2 pixels inside the
        // object's top-left corner.
        const QPointF target = c->bandArea(0).center();
        drag(r.topLeft() + QPointF(2, 2), target);
        QCOMPARE(report->findBand(BandKind::PageHeader)->objects.size(), size_t(1));
        QVERIFY(report->findBand(BandKind::MasterData)->objects.empty());
        QCOMPARE(w->selection(), (Selection{0, 0}));

        // A band's lower edge drags its height.
        const QRectF area = c->bandArea(1);
        // Dragging the master data band's bottom edge 5 mm down takes its height from 20 to 25.
        drag(QPointF(area.center().x(), area.bottom()), QPointF(area.center().x(), area.bottom() + 5 * z));
        QCOMPARE(report->findBand(BandKind::MasterData)->height, 25.0);

        // Delete removes the selected object; undo brings it back.
        r = c->objectRect(0, 0);
        // A drag of zero length acts as a click that selects the object, now the first one of band
        // 0.
        drag(r.center(), r.center());
        QTest::keyClick(c, Qt::Key_Delete);
        QVERIFY(!report->findObject(QStringLiteral("A")));
        w->undoStack()->undo();
        QVERIFY(report->findObject(QStringLiteral("A")));
    }

    // Saving goes back to the file the template came from; closing with unsaved
    // changes asks first, and the changes stay in the report either way.
    void savesBackAndAsksOnClose() {
        const QString file = dir.filePath(QStringLiteral("design.rmf"));
        report->addBand(BandKind::MasterData, 8)
            .addMemo({0, 0, 40, 6}, QStringLiteral("旧"), QStringLiteral("M"));
        // Saving and then loading the file makes it the report's source. This lets acSave write
        // back to it, and the window opens with nothing changed.
        QVERIFY(report->saveToFile(file));
        QVERIFY(report->loadFromFile(file));
        open();
        QVERIFY(!w->isChanged());
        trigger("acAddLine");
        trigger("acSave");
        // A separate report reads the file to see what acSave wrote.
        Report check;
        QVERIFY(check.loadFromFile(file));
        QVERIFY(check.findObject(QStringLiteral("Line1")));

        trigger("acAddRect");
        // Each queued answer is taken by the save prompt: Cancel keeps the window open, No closes
        // it without saving.
        dialogs::testing::queueAnswer(dialogs::Button::Cancel);
        trigger("acClose");
        QVERIFY(w->isVisible());
        QVERIFY(dialogs::testing::lastText().contains(QStringLiteral("是否保存")));
        dialogs::testing::queueAnswer(dialogs::Button::No);
        trigger("acClose");
        QVERIFY(!w->isVisible());
        // Closing without saving leaves the edit in the report and the window's changed flag set,
        // while the file still lacks Rect1.
        QVERIFY(w->isChanged());
        QVERIFY(report->findObject(QStringLiteral("Rect1")));
        QVERIFY(check.loadFromFile(file));
        QVERIFY(!check.findObject(QStringLiteral("Rect1")));
    }

    void previewFromTheDesigner() {
        report->addBand(BandKind::MasterData, 8).addMemo({0, 0, 40, 6}, QStringLiteral("[Rpt_Detail.FNAME]"));
        open();
        int pages = -1;
        // acPreview opens a modal dialog and returns only after it closes. This zero-delay timer
        // therefore runs inside the dialog's event loop, reads the page count there and closes the
        // dialog through its exit action.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(preview && preview->objectName() == QStringLiteral("frmPreview"));
            pages = report->pageCount();
            preview->findChild<QAction*>(QStringLiteral("acExit"))->trigger();
        });
        trigger("acPreview");
        QCOMPARE(pages, 1);
        QCOMPARE(w->undoStack()->count(), 0); // previewing changed nothing
    }
};

QTEST_MAIN(tst_ReportDesigner)
#include "tst_ReportDesigner.moc"
