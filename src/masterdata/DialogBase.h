#pragma once

#include "forms/Base.h"

#include <functional>

class QAbstractButton;
class QPushButton;

// The small dialogs of the master data (pickers, searches): fixed dialog border,
// centred over the owner window, a top-level window of its own.
class TfrmDailogBase : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmDailogBase(QWidget* parent = nullptr);

protected:
    // A push button of the dialog whose click runs the handler under runGuarded.
    QPushButton* addButton(const QString& caption, const char* name, const std::function<void()>& handler);
    // The button that Esc presses.
    void setCancelButton(QAbstractButton* button) { cancelButton_ = button; }

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAbstractButton* cancelButton_ = nullptr;
};
