#pragma once

#include <QMainWindow>

// The main window. This first form only frames the program until its menu lands.
class Tfrmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmmain(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shownOnce_ = false;
};

extern Tfrmmain* frmmain;
