#include "app/main.h"

#include "app/Globals.h"

#include <QCoreApplication>
#include <QLabel>

Tfrmmain* frmmain = nullptr;

Tfrmmain::Tfrmmain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(QStringLiteral("朗桥通送货单管理系统(Ver 8.1 )"));
    resize(1024, 562);
    setCentralWidget(new QLabel(QString::fromUtf8(AppTitle), this));
}

void Tfrmmain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    AppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
}
