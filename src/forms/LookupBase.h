#pragma once

#include "forms/Base.h"

class QFrame;
class QPushButton;

// Dialog with a panel for its criteria or content and the buttons "清除", "确定"
// (the default button: Enter on a control that does not take Enter presses it) and
// "取消" (Esc presses it). Closing hides the dialog; it stays with its owner.
class TfrmLookupBase : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLookupBase(QWidget* parent = nullptr);

    QFrame* Panel1;
    QPushButton* bitbtnClear;
    QPushButton* bitbtnOk;
    QPushButton* bitbtnClose;

    // Replaces the root handler: the window is not freed.
    void FormClose(CloseAction& action) override;
    // "取消": in a modal dialog closes it with the cancel result; a modeless derived
    // dialog binds its own handler.
    virtual void bitbtnCloseClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
