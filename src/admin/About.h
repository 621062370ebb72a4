#pragma once

#include "forms/CloseAction.h"

#include <QDialog>

class QLabel;
class QPushButton;

// "关于": a picture and "关闭". Closing only hides the box.
class TAboutBox : public QDialog, public TClosableWindow {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* Image1;
    QPushButton* OKButton;
};

extern TAboutBox* AboutBox;
