#pragma once

#include "forms/CloseAction.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
namespace db {
class DataSet;
}
namespace grid {
class DBGrid;
}

// "回单扫描": signs notes back by their number, typed or read by a barcode scanner
// (which types the number and Enter), and lists the operator's sign-backs of the
// chosen day. Closing only hides it.
class Tfrm_hdsm : public QWidget, public TClosableWindow {
    Q_OBJECT
public:
    explicit Tfrm_hdsm(QWidget* parent = nullptr);

    void FormShow();
    void Memo1KeyPress(); // Enter in the number box

    QLabel* Label1; // the note on how scanning works
    QLineEdit* Memo1;
    QDateEdit* DateTimePicker1;
    db::DataSet* Qlist; // this operator's sign-backs of the day
    grid::DBGrid* DBGridEh1;

protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrm_hdsm* frm_hdsm;
