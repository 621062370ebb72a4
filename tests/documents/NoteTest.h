#pragma once

#include "clock/Clock.h"
#include "common/ProgramFixture.h"
#include "data/Globals.h"
#include "documents/NoteForm.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include "grid/DBGrid.h"

#include <QAction>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <memory>

// A fresh database holding the notes of documents_notes.sql (and any further fixtures),
// the clock at 15 March 2024 10:00, around which those notes are dated, and an operator.
// Prints go to the PDF file `printed` in the database's folder, as if to a printer.
struct NoteFixture {
    std::unique_ptr<ProgramFixture> program;
    QPointer<TfrmCustomerOut> w;
    QString printed;

    explicit NoteFixture(const QStringList& fixtures = {}) {
        sysclock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        program = std::make_unique<ProgramFixture>();
        loadFixture(*dmClient->adocnClient, QStringLiteral("documents_notes"));
        for (const QString& f : fixtures)
            loadFixture(*dmClient->adocnClient, f);
        CurrentOperatorName = QStringLiteral("张会计");
        PriceRightFlag.clear();
        printed = program->dir.filePath(QStringLiteral("printed.pdf"));
        report::testing::setPrintFile(printed);
        dialogs::testing::clear();
    }
    ~NoteFixture() {
        delete w;
        report::testing::setPrintFile({});
        program.reset();
        sysclock::setFixedNow(QDateTime());
    }
    NoteFixture(const NoteFixture&) = delete;
    NoteFixture& operator=(const NoteFixture&) = delete;

    // Opens the delivery-note window as the menu does.
    TfrmCustomerOut* open() {
        frmCustomerOut = new TfrmCustomerOut;
        w = frmCustomerOut;
        w->show();
        return w;
    }

    int count(const QString& sql, const db::Params& params = {}) { return program->count(sql, params); }
    int headers(int fid) {
        return count(QStringLiteral("select count(*) from tsellout where fID = :f"), {{"f", fid}});
    }
    int lines(int fid) {
        return count(QStringLiteral("select count(*) from tselloutsub where fID = :f"), {{"f", fid}});
    }
};

inline void trigger(QWidget* w, const char* action) {
    w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

inline QVariant value(TfrmCustomerOut* w, const char* field) {
    return w->QMaster->fieldByName(QString::fromLatin1(field))->value();
}

inline void setValue(TfrmCustomerOut* w, const char* field, const QVariant& v) {
    w->QMaster->fieldByName(QString::fromLatin1(field))->setValue(v);
}

// Appends a line with a product name, a quantity and a unit price through the line action.
inline void addLine(TfrmCustomerOut* w, const QString& name, double qty = 1, double price = 1) {
    trigger(w, "acAddLine");
    w->QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(name);
    w->QDetail->fieldByName(QStringLiteral("fQty"))->setValue(qty);
    w->QDetail->fieldByName(QStringLiteral("fUnitPrice"))->setValue(price);
    w->QDetail->post();
}

// The last question of a save through "保存".
inline const QString kPrintQuestion = QStringLiteral("您确定要打印吗!");

// Moves the window to the note of that internal id.
inline bool showNote(TfrmCustomerOut* w, int fid) {
    return w->QMaster->locate(QStringLiteral("fID"), fid);
}

// Picks the row of a look-up box's list whose column holds the text, as a click on it does.
inline void pick(grid::LookupCombo* box, const QString& column, const QString& text) {
    db::DataSet* list = box->list();
    int row = -1;
    for (int r = 0; r < list->recordCount() && row < 0; ++r)
        if (list->valueAt(r, column).toString() == text) row = r;
    QVERIFY2(row >= 0, qPrintable(text));
    box->showPopup();
    box->view()->setCurrentIndex(box->view()->model()->index(row, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
}
