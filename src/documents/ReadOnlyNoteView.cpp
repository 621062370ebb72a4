#include "documents/ReadOnlyNoteView.h"

#include "documents/NoteStates.h"
#include "forms/FormSlot.h"

#include <QAction>
#include <QLineEdit>

TfrmQueryCustomerOut* frmQueryCustomerOut = nullptr;

namespace {

const char* const kOneNote = "select * from tsellout where fID = :id";

} // namespace

TfrmQueryCustomerOut::TfrmQueryCustomerOut(QWidget* parent) : TfrmCustomerOut(parent) {
    setObjectName(QStringLiteral("frmQueryCustomerOut"));
    setWindowTitle(QStringLiteral("送货单查询"));
    for (QAction* a : {acNew, acModify, acDelete, acSave, acCancel, acAddLine, acDelLine})
        a->setVisible(false);
    // The line menu and the barcode box may not start an edit of the viewed note either.
    CanModify = false;
    edtID = new QLineEdit(this);
    edtID->setObjectName(QStringLiteral("edtID"));
    edtID->hide();
}

TfrmQueryCustomerOut::~TfrmQueryCustomerOut() {
    if (frmQueryCustomerOut == this) frmQueryCustomerOut = nullptr;
}

TfrmQueryCustomerOut* TfrmQueryCustomerOut::ShowNote(QWidget* reportWindow, const QString& noteId) {
    if (!frmQueryCustomerOut) form(frmQueryCustomerOut).create(reportWindow);
    TfrmQueryCustomerOut* view = frmQueryCustomerOut;
    const QString id = noteId.trimmed();
    view->QMaster->close();
    view->QMaster->setSql(QString::fromUtf8(kOneNote));
    view->QMaster->setParam(QStringLiteral("id"), id);
    view->QMaster->open();
    view->QDetail->close();
    view->QDetail->open();
    view->edtID->setText(id);
    // Its close box only minimises it: bring it back in the size it had.
    if (view->isMinimized()) view->setWindowState(view->windowState() & ~Qt::WindowMinimized);
    view->show();
    view->raise();
    view->activateWindow();
    return view;
}

void TfrmQueryCustomerOut::ShowLinePrices(bool shown) {
    TfrmCustomerOut::ShowLinePrices(shown);
    const QStringList fields = shown ? QStringList() : notestate::LockedLineFields;
    if (QDetail->withheldFields() == fields) return;
    QDetail->setWithheldFields(fields);
    if (!shown || !QDetail->isActive()) return;
    // The viewed note's lines are read again with their prices; lines read for another
    // note are read anew when they follow this one.
    const QVariant note = MasterValue(QStringLiteral("fID"));
    const QVariant held = QDetail->param(QStringLiteral("fID"));
    if (!note.isNull() && !held.isNull() && note.toLongLong() == held.toLongLong()) QDetail->requery();
}

void TfrmQueryCustomerOut::FormClose(CloseAction& action) {
    // The note window's handler leaves its own variable alone when the view closes.
    TfrmCustomerOut::FormClose(action);
    if (frmQueryCustomerOut == this) frmQueryCustomerOut = nullptr;
}
