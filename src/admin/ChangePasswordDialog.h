#pragma once

#include "forms/CloseAction.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "密码修改": the logged-in operator changes his own password. Kept by the main
// window and shown modally; each showing starts with empty boxes.
class Tfrm_mmsg : public QDialog, public TClosableWindow {
    Q_OBJECT
public:
    explicit Tfrm_mmsg(QWidget* parent = nullptr);

    void FormShow();
    void btnChangeClick(); // 修改

    QLabel* lblOperator;
    QLineEdit* edtOld;
    QLineEdit* edtNew;
    QLineEdit* edtConfirm;
    QPushButton* btnChange;
    QPushButton* btnLeave;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tfrm_mmsg* frm_mmsg;
