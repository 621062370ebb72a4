#pragma once

#include "app/Globals.h"
#include "common/ProgramFixture.h"
#include "clock/Clock.h"
#include "documents/CustomerOut.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QPointer>
#include <QStringList>
#include <memory>

// A fresh database holding the notes of documents_notes.sql (and any further fixtures),
// the clock at 15 March 2024 10:00, around which those notes are dated, and an operator.
struct NoteFixture {
    std::unique_ptr<ProgramFixture> program;
    QPointer<TfrmCustomerOut> w;

    explicit NoteFixture(const QStringList& fixtures = {}) {
        sysclock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        program = std::make_unique<ProgramFixture>();
        loadFixture(*dmClient->adocnClient, QStringLiteral("documents_notes"));
        for (const QString& f : fixtures)
            loadFixture(*dmClient->adocnClient, f);
        CurrentOperatorName = QStringLiteral("张会计");
        PriceRightFlag.clear();
        dialogs::testing::clear();
    }
    ~NoteFixture() {
        delete w;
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

// Appends a line with a product name and a quantity through the line action.
inline void addLine(TfrmCustomerOut* w, const QString& name, double qty = 1) {
    trigger(w, "acAddLine");
    w->QDetail->fieldByName(QStringLiteral("FNAME"))->setValue(name);
    w->QDetail->fieldByName(QStringLiteral("fQty"))->setValue(qty);
    w->QDetail->post();
}

// Moves the window to the note of that internal id.
inline bool showNote(TfrmCustomerOut* w, int fid) {
    return w->QMaster->locate(QStringLiteral("fID"), fid);
}
