#pragma once

#include "forms/CloseAction.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The layout the backup and restore windows share: a prompt, a path box with
// "选择", a progress bar, the start button and "取消". Kept by the main window:
// closing only hides it.
class TDataCopyForm : public QWidget, public TClosableWindow {
    Q_OBJECT
public:
    TDataCopyForm(const QString& prompt, const QString& startCaption, QWidget* parent);

    QLabel* Label1;
    QLineEdit* Edit1; // the folder or file
    QPushButton* btnChoose;
    QProgressBar* ProgressBar1;
    QPushButton* btnStart;
    QPushButton* btnCancel;

    // Shows how much of a copy is done.
    void showProgress(qint64 done, qint64 total);
};
