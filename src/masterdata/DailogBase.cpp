/*
 * Base behaviour of the master-data dialogs: a fixed-size dialog window centred over its owner,
 * with Esc pressing the set cancel button.
 */
#include "masterdata/DailogBase.h"

#include <QAbstractButton>
#include <QKeyEvent>

TfrmDailogBase::TfrmDailogBase(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmDailogBase"));
    setWindowTitle(QStringLiteral("所有对话框的基类"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setPlacement(Placement::OwnerCenter);
}

void TfrmDailogBase::keyPressEvent(QKeyEvent* event) {
    // Only a plain Esc, and only once a cancel button is set; every other key goes to the base
    // handling.
    if (cancelButton_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelButton_->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmDailogBase::showEvent(QShowEvent* event) {
    // A fixed dialog border: the size the dialog chose is kept.
    setFixedSize(size());
    TfrmBase::showEvent(event);
}
