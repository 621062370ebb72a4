#pragma once

#include "admin/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/TestDb.h"
#include "data/ClientDataModule.h"
#include "data/Globals.h"
#include "data/MainDataModule.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

// A fresh database in a folder of its own that is the current directory, with its
// own settings file and both data modules open, as the program has them after
// start-up. The schema's first operator "001" holds every right.
struct ProgramFixture {
    QTemporaryDir dir;
    QString oldDir = QDir::currentPath();

    // A password keys the file and becomes the installation's database password.
    explicit ProgramFixture(bool demo = false, const QString& password = {}) {
        createTestDb(dir.path(), demo, password);
        QDir::setCurrent(dir.path());
        settings::setFileName(dir.filePath(QStringLiteral("delivery.ini")));
        if (!password.isEmpty()) settings::setValue(QStringLiteral("Database/Password"), password);
        createDataModules(qApp);
    }
    ~ProgramFixture() {
        main.reset();
        frmmain = nullptr;
        delete dmClient;
        dmClient = nullptr;
        delete DM;
        DM = nullptr;
        QDir::setCurrent(oldDir);
    }
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    // Ending the program (or closing the main window) leaves a quit request that makes
    // every later modal loop return at once; a short run of the application loop
    // clears it.
    static void startOver() {
        resetProgramEnded();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // The main window as a login of `user` leaves it: the operator globals set and
    // the menu filtered by the user's rights. It is frmmain while the fixture lives.
    Tfrmmain& mainWindow(const QString& user = QStringLiteral("001"),
                         const QString& name = QStringLiteral("系统管理员")) {
        CurrentOperatorCode = user;
        CurrentOperatorName = name;
        main = std::make_unique<Tfrmmain>();
        frmmain = main.get();
        main->ApplyOperatorRights();
        return *main;
    }
    // Shows the main window; the login it runs the first time is answered with the
    // preselected operator and an empty password.
    static void showLoggedIn(Tfrmmain& window) {
        QTimer::singleShot(0, &window, [] {
            if (auto* login = qobject_cast<TEnter_F*>(QApplication::activeModalWidget()))
                login->RzBitBtn1->click();
        });
        window.show();
    }

    std::unique_ptr<Tfrmmain> main;

    db::Connection& db() { return *DM->ADOCon; }
    int count(const QString& sql, const db::Params& params = {}) { return db().scalar(sql, params).toInt(); }

    // Replaces the rights of an operator by these function names, written as given.
    void setGrants(const QString& user, const QStringList& functions) {
        db().execute(QStringLiteral("delete from tuseraction where rtrim(fuserid) = :u"),
                     {{"u", user.trimmed()}});
        for (const QString& f : functions)
            db().execute(QStringLiteral("insert into tuseraction (fuserid, ffunctionname) values (:u, :f)"),
                         {{"u", user}, {"f", f}});
    }
};
