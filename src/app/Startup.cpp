#include "app/Startup.h"

#include "app/MainWindow.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "forms/MainFrame.h"
#include "settings/Settings.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The engine's code for a file it cannot read as a database: a wrong key, a keyed
// file opened without one, or no database at all.
constexpr int kNotADatabase = 26;

} // namespace

QString openFailureText(const db::Error& e) {
    QString text = QStringLiteral("无法打开数据库文件 %1。")
                       .arg(QFileInfo(QString::fromUtf8(DatabaseFileName)).absoluteFilePath());
    if ((e.nativeCode() & 0xff) == kNotADatabase)
        text += QStringLiteral("\n数据库文件有密码时，密码是 %1 中的设置 Database/Password。")
                    .arg(QFileInfo(settings::fileName()).absoluteFilePath());
    return text + QLatin1Char('\n') + e.message();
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

void setUpApplication(QApplication& app) {
    app.setApplicationName(QStringLiteral("delivery"));
    // The title goes into the boxes that show it, not into the application's display
    // name: the window system would append that to every caption.
    dialogs::setProgramTitle(QString::fromUtf8(AppTitle));
    // The standard dialogs and edit menus speak Chinese like the rest of the program.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtTexts);
}

int runProgram(QApplication& app) {
    setUpApplication(app);
    try {
        createDataModules(&app);
    } catch (const db::Error& e) {
        dialogs::error(openFailureText(e));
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
