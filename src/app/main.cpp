#include "app/Startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Every window shows the program's icon; the desktop matches them to its entry.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/delivery.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("delivery"));
    return runProgram(app);
}
