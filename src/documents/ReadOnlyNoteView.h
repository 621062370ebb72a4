#pragma once

#include "documents/NoteForm.h"

class QLineEdit;

// "送货单查询": a delivery-note window narrowed to one note, opened by the report
// windows on the note of a row. It never enters a note (new, edit, delete, save,
// cancel and the line actions are hidden); everything else of the note window works
// on the viewed note. One view at a time, shared by the report windows.
class TfrmQueryCustomerOut : public TfrmCustomerOut {
    Q_OBJECT
public:
    explicit TfrmQueryCustomerOut(QWidget* parent = nullptr);
    ~TfrmQueryCustomerOut() override;

    // The report windows' way in: shows the note whose internal id is noteId (text,
    // as a report row holds it) in the open view, or in a new view owned by the
    // report window, in front of the other windows.
    static TfrmQueryCustomerOut* ShowNote(QWidget* reportWindow, const QString& noteId);

    void FormClose(CloseAction& action) override;
    void acNewExecute() override {}
    void acModifyExecute() override {}
    void acDeleteExecute() override {}
    void acSaveExecute() override {}
    void acCancelExecute() override {}
    void acAddLineExecute() override {}
    void acDelLineExecute() override {}
    // Never written from here, the viewed lines do not even hold what may not be shown.
    void ShowLinePrices(bool shown) override;

    QLineEdit* edtID; // hidden: the viewed note's internal id
};

extern TfrmQueryCustomerOut* frmQueryCustomerOut;
