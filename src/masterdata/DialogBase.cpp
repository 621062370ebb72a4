/*
 * Base of the master-data dialogs: a fixed-size window centred over its owner, buttons whose
 * clicks run under runGuarded, and Esc pressing the cancel button.
 */
#include "masterdata/DialogBase.h"

#include "masterdata/FormKit.h"

#include <QKeyEvent>
#include <QPushButton>

TfrmDailogBase::TfrmDailogBase(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmDailogBase"));
    setWindowTitle(QStringLiteral("所有对话框的基类"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setPlacement(Placement::OwnerCenter);
}

QPushButton* TfrmDailogBase::addButton(const QString& caption, const char* name,
                                       const std::function<void()>& handler) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // No button turns default by taking focus; a subclass picks the default with setDefault, as
    // the search does for 确定.
    b->setAutoDefault(false);
    // The handler is captured by value, so the caller's copy may go away.
    connect(b, &QPushButton::clicked, this, [this, handler] { runGuarded(this, handler); });
    return b;
}

void TfrmDailogBase::keyPressEvent(QKeyEvent* event) {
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
