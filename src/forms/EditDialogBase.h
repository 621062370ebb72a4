#pragma once

#include "forms/CloseAction.h"

#include <QDialog>

class QFrame;
class QGroupBox;
class QToolButton;

// Small edit dialog: a group box for the derived dialog's fields, "保存" (bound by
// the derived dialog) and "退出". No key preview; closing hides the dialog. Not
// shown when created: the opener shows it.
class Tbaseeditform : public QDialog, public TClosableWindow {
    Q_OBJECT
public:
    explicit Tbaseeditform(QWidget* parent = nullptr);

    QGroupBox* RzGroupBox1;
    QFrame* RzPanel1;
    QToolButton* SpeedButton1; // "保存"
    QToolButton* SpeedButton2; // "退出"

    virtual void SpeedButton2Click();
    // Before the dialog closes: a dialog that holds unsaved changes asks about them
    // and clears canClose to stay open.
    virtual void FormCloseQuery(bool& canClose);

protected:
    void closeEvent(QCloseEvent* event) override;
    // "退出" (SpeedButton2Click).
    bool ExitWindow() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
