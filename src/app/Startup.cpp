#include "app/Startup.h"

#include "app/Globals.h"
#include "app/main.h"
#include "data/DataModule.h"
#include "data/mainmodule.h"
#include "ui/Dialogs.h"

#include <QApplication>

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
    try {
        createDataModules(&app);
    } catch (const db::Error& e) {
        dialogs::error(e.message());
        return 1;
    }
    frmmain = new Tfrmmain;
    frmmain->show();
    const int rc = app.exec();
    delete frmmain;
    frmmain = nullptr;
    return rc;
}
