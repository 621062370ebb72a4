#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// scripts/check-layers.sh over a small source tree written for each case.
class tst_CheckLayers : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode;
        QString errors;
    };

    // A tree with one header in each layer (and in two platform folders), plus the
    // file under test; runs the check over it.
    static Run check(const QString& file, const QString& text) {
        QTemporaryDir dir;
        const QString src = dir.path() + QStringLiteral("/src");
        auto write = [&src](const QString& path, const QString& content) {
            QDir().mkpath(QFileInfo(src + QLatin1Char('/') + path).path());
            QFile f(src + QLatin1Char('/') + path);
            if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the tree");
            f.write(content.toUtf8());
        };
        for (const char* header : {"platform/db/DataSet.h", "platform/ui/Dialogs.h", "data/Globals.h",
                                   "forms/Base.h", "masterdata/InfoBase.h", "documents/NoteForm.h",
                                   "reports/ReceivablesReport.h", "admin/LoginDialog.h", "app/MainWindow.h"})
            write(QString::fromLatin1(header), QStringLiteral("#pragma once\n#include <QString>\n"));
        write(file, text);
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(TEST_SOURCE_DIR "/scripts/check-layers.sh"), src});
        if (!p.waitForFinished(30000)) qFatal("the check did not end");
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void includes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault"); // the expected line of the report, empty when clean

        QTest::newRow("downward")
            << "documents/Note.cpp"
            << "#include \"documents/NoteForm.h\"\n#include \"masterdata/InfoBase.h\"\n"
               "#include \"forms/Base.h\"\n#include \"db/DataSet.h\"\n#include <QWidget>\n"
            << "";
        QTest::newRow("app knows all")
            << "app/Menu.cpp"
            << "#include \"admin/LoginDialog.h\"\n#include \"reports/ReceivablesReport.h\"\n"
            << "";
        QTest::newRow("generated") << "forms/Base.cpp"
                                   << "#include \"ui_Base.h\"\n#include \"Base.moc\"\n"
                                   << "";
        QTest::newRow("one layer up")
            << "masterdata/RefList.cpp"
            << "#include \"masterdata/InfoBase.h\"\n#include \"documents/NoteForm.h\"\n"
            << "masterdata/RefList.cpp:2: masterdata includes documents/NoteForm.h";
        QTest::newRow("to the top") << "data/Module.h"
                                    << "#pragma once\n\n  #  include \"app/MainWindow.h\"\n"
                                    << "data/Module.h:3: data includes app/MainWindow.h";
        QTest::newRow("platform to data") << "platform/grid/Grid.cpp"
                                          << "#include \"data/Globals.h\"\n"
                                          << "platform/grid/Grid.cpp:1: platform includes data/Globals.h";
        QTest::newRow("relative path") << "reports/Sum.cpp"
                                       << "#include \"../admin/LoginDialog.h\"\n"
                                       << "reports/Sum.cpp:1: reports includes admin/LoginDialog.h";
        QTest::newRow("folder in no layer") << "extras/Tool.cpp"
                                            << "#include \"db/DataSet.h\"\n"
                                            << "extras/Tool.cpp:1: the folder extras is in no layer";
    }

    void includes() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, fault);
        const Run run = check(file, text);
        if (fault.isEmpty()) {
            QCOMPARE(run.errors, QString());
            QCOMPARE(run.exitCode, 0);
        } else {
            QVERIFY2(run.errors.contains(QStringLiteral("/src/") + fault), qPrintable(run.errors));
            QCOMPARE(run.errors.count(QLatin1Char('\n')), 1);
            QCOMPARE(run.exitCode, 1);
        }
    }

    // The program's own tree keeps to its layers.
    void programSources() {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(TEST_SOURCE_DIR "/scripts/check-layers.sh")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_CheckLayers)
#include "tst_CheckLayers.moc"
