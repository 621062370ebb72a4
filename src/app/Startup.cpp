#include "app/Startup.h"

#include "app/Globals.h"
#include "app/main.h"
#include "data/DataModule.h"
#include "data/mainmodule.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
bool ended = false;
} // namespace

void endProgram() {
    ended = true;
    QCoreApplication::exit(0);
}

bool programEnded() {
    return ended;
}

void resetProgramEnded() {
    ended = false;
}

void createDataModules(QObject* owner) {
    auto* dm = new TDM(owner);
    try {
        dmClient = new TdmClient(owner);
    } catch (...) {
        delete dm;
        throw;
    }
    DM = dm;
}

int runProgram(QApplication& app) {
    app.setApplicationName(QStringLiteral("delivery"));
    app.setApplicationDisplayName(QString::fromUtf8(AppTitle));
    // The standard dialogs and edit menus speak Chinese like the rest of the program.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtTexts);
    try {
        createDataModules(&app);
    } catch (const db::Error& e) {
        dialogs::error(e.message());
        return 1;
    }
    frmmain = new Tfrmmain;
    // Showing the main window runs the login; a cancelled login ends the program.
    frmmain->show();
    const int rc = programEnded() ? 0 : app.exec();
    delete frmmain;
    frmmain = nullptr;
    return rc;
}
