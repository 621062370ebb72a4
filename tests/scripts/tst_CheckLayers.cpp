/*
 * Tests the rule that code may include only from its own layer or layers below, in two ways:
 * scripts/check-layers.sh run with bash on a small tree written for each case, and a tree built
 * through cmake/Layers.cmake, where an upward include must fail to compile. writeTree lays down
 * one header per layer and a source that includes it, write adds or overwrites one file, and run
 * starts a process and returns its exit code with stdout and stderr merged. Each includes row gets
 * a fresh temporary tree. The builds rows share the scratch tree that initTestCase configures and
 * builds once, so they depend on that step having passed, and each row deletes its own file
 * afterwards.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

// The layers over a small source tree: scripts/check-layers.sh on a tree written for each
// case, and the build's own layers (cmake/Layers.cmake) compiling one tree case by case.
class tst_CheckLayers : public QObject {
    Q_OBJECT

    struct Run {
        // Exit code of the process, or -1 when it crashed or was killed, so a crash never passes
        // for success or for the expected code 1.
        int exitCode;
        // stdout and stderr together, in the order the process wrote them, because run merges the
        // channels.
        QString output;
    };

    // The path is relative to root. Missing folders are made first and an existing file is
    // overwritten. A file that cannot be opened stops the whole test program through qFatal
    // instead of failing one row.
    static void write(const QString& root, const QString& path, const QString& content) {
        const QString file = root + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the tree");
        f.write(content.toUtf8());
    }

    // One header in each layer (two in the platform's folders, one in the schema library),
    // each with a source that includes it, as the program's files include it.
    static void writeTree(const QString& root) {
        for (const char* header :
             {"src/platform/db/DataSet.h", "src/platform/ui/Dialogs.h", "tools/mkdb/Schema.h",
              "src/data/Globals.h", "src/forms/Base.h", "src/masterdata/InfoBase.h",
              "src/documents/NoteForm.h", "src/reports/ReceivablesReport.h", "src/admin/LoginDialog.h",
              "src/app/MainWindow.h"}) {
            const QString path = QString::fromLatin1(header);
            QString name = path;
            // Only the first matching prefix is removed, so the order matters: src/platform/ is
            // tried before src/, which turns src/platform/db/DataSet.h into db/DataSet.h and
            // tools/mkdb/Schema.h into mkdb/Schema.h, the names the cases include.
            for (const char* prefix : {"src/platform/", "src/", "tools/"})
                if (name.startsWith(QLatin1String(prefix))) {
                    name.remove(0, int(qstrlen(prefix)));
                    break;
                }
            write(root, path, QStringLiteral("#pragma once\n"));
            write(root, path.chopped(1) + QStringLiteral("cpp"),
                  QStringLiteral("#include \"%1\"\n").arg(name));
        }
    }

    // Starts program with the given arguments, waits for it to end, and only then reads its
    // output.
    static Run run(const QString& program, const QStringList& arguments) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        // Two minutes at most. A hang stops the whole test program instead of leaving a partial
        // output to compare.
        if (!p.waitForFinished(120000)) qFatal("%s did not end", qPrintable(program));
        // An exit code means something only after a normal exit, hence -1 otherwise.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }

    // With no root the script starts with no tree argument, which programSources uses for the
    // program's own sources.
    static Run check(const QString& root = QString()) {
        // TEST_SOURCE_DIR is joined to the script path by string-literal concatenation, so it must
        // be defined as a string literal at compile time.
        QStringList arguments{QStringLiteral(TEST_SOURCE_DIR "/scripts/check-layers.sh")};
        if (!root.isEmpty()) arguments << root;
        return run(QStringLiteral("bash"), arguments);
    }

    // A tree of every layer, configured once with the program's own layers, so that each
    // case builds only what it changed.
    QTemporaryDir scratch;

    // Runs cmake --build on the scratch tree's build folder that initTestCase configured, so only
    // files changed since the last build are compiled.
    Run build() {
        return run(QStringLiteral(LAYERS_CMAKE),
                   {QStringLiteral("--build"), scratch.path() + QStringLiteral("/build")});
    }

private slots:
    // The tree, its CMakeLists.txt, the configure step and a first clean build must all succeed
    // before any builds row runs, so a row's failure can come only from the file it adds.
    void initTestCase() {
        QVERIFY(scratch.isValid());
        writeTree(scratch.path());
        // The scratch project's CMakeLists.txt pulls in the program's own cmake/Layers.cmake by
        // absolute path and calls delivery_layers(), so the layers under test are the build's real
        // ones.
        write(scratch.path(), QStringLiteral("CMakeLists.txt"),
              QStringLiteral("cmake_minimum_required(VERSION 3.25)\nproject(layers LANGUAGES CXX)\n"
                             "include(\"" TEST_SOURCE_DIR "/cmake/Layers.cmake\")\ndelivery_layers()\n"));
        // Generator, make program and compiler come from the LAYERS_ macros, so the scratch build
        // uses the tools fixed when this test was compiled.
        const Run configured =
            run(QStringLiteral(LAYERS_CMAKE), {QStringLiteral("-S"), scratch.path(), QStringLiteral("-B"),
                                               scratch.path() + QStringLiteral("/build"),
                                               QStringLiteral("-G"), QStringLiteral(LAYERS_GENERATOR),
                                               QStringLiteral("-DCMAKE_MAKE_PROGRAM=" LAYERS_MAKE_PROGRAM),
                                               QStringLiteral("-DCMAKE_CXX_COMPILER=" LAYERS_CXX_COMPILER)});
        QVERIFY2(configured.exitCode == 0, qPrintable(configured.output));
        // If the first build fails, QVERIFY2 prints its log.
        const Run built = build();
        QVERIFY2(built.exitCode == 0, qPrintable(built.output));
    }

    // Each row gives a file to write into a fresh tree, that file's text, and the one report line
    // expected, relative to the tree's root.
    void includes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault"); // the expected line of the report, empty when clean

        // Includes that name no layer of the tree, such as <QWidget>, are left alone. The
        // angle-bracket form of data/Globals.h is judged like the quoted one.
        QTest::newRow("downward")
            << "src/documents/Note.cpp"
            << "#include \"documents/NoteForm.h\"\n#include \"masterdata/InfoBase.h\"\n"
               "#include \"forms/Base.h\"\n#include \"db/DataSet.h\"\n#include <QWidget>\n"
               "#include <data/Globals.h>\n#include \"mkdb/Schema.h\"\n"
            << "";
        QTest::newRow("app knows all")
            << "src/app/Menu.cpp"
            << "#include \"admin/LoginDialog.h\"\n#include \"reports/ReceivablesReport.h\"\n"
            << "";
        // ui_Base.h and Base.moc lie in no layer folder, so includes of generated files are not
        // reported.
        QTest::newRow("generated") << "src/forms/Base.cpp"
                                   << "#include \"ui_Base.h\"\n#include \"Base.moc\"\n"
                                   << "";
        QTest::newRow("one layer up")
            << "src/masterdata/RefList.cpp"
            << "#include \"masterdata/InfoBase.h\"\n#include \"documents/NoteForm.h\"\n"
            << "src/masterdata/RefList.cpp:2: masterdata includes documents/NoteForm.h";
        // The directive may carry blanks before and after #. The reported line counts the blank
        // second line, which gives 3.
        QTest::newRow("to the top") << "src/data/Module.h"
                                    << "#pragma once\n\n  #  include \"app/MainWindow.h\"\n"
                                    << "src/data/Module.h:3: data includes app/MainWindow.h";
        QTest::newRow("angle brackets") << "src/data/Module.cpp"
                                        << "#include <QString>\n#include <app/MainWindow.h>\n"
                                        << "src/data/Module.cpp:2: data includes app/MainWindow.h";
        // The platform is the lowest layer: even data, right above it, is out of its reach.
        QTest::newRow("platform to data") << "src/platform/grid/Grid.cpp"
                                          << "#include \"data/Globals.h\"\n"
                                          << "src/platform/grid/Grid.cpp:1: platform includes data/Globals.h";
        // A relative include is resolved from the file's own folder: src/reports plus
        // ../admin/LoginDialog.h gives admin/LoginDialog.h, and that is the name the report uses.
        QTest::newRow("relative path") << "src/reports/Sum.cpp"
                                       << "#include \"../admin/LoginDialog.h\"\n"
                                       << "src/reports/Sum.cpp:1: reports includes admin/LoginDialog.h";
        // The layer comes from the first folder under src, so src/documents/sub still counts as
        // documents. The report names the resolved path app/MainWindow.h.
        QTest::newRow("sub-folder")
            << "src/documents/sub/Part.cpp"
            << "#include \"documents/NoteForm.h\"\n#include \"../../app/MainWindow.h\"\n"
            << "src/documents/sub/Part.cpp:2: documents includes app/MainWindow.h";
        // A folder that no layer lists is reported on its own account, even though an include of
        // the platform would be allowed from any layer.
        QTest::newRow("folder in no layer") << "src/extras/Tool.cpp"
                                            << "#include \"db/DataSet.h\"\n"
                                            << "src/extras/Tool.cpp:1: the folder extras is in no layer";
        // The schema library knows only the platform; data and every layer above may use it.
        QTest::newRow("schema downward") << "tools/mkdb/Demo.cpp"
                                         << "#include \"mkdb/Schema.h\"\n#include \"db/DataSet.h\"\n"
                                            "#include \"../mkdb/Schema.h\"\n"
                                         << "";
        // A name relative to the include folders and a relative path that climbs out of src into
        // tools both reach the schema library, which lies below data.
        QTest::newRow("data to schema")
            << "src/data/Module.cpp"
            << "#include \"mkdb/Schema.h\"\n#include \"../../tools/mkdb/Schema.h\"\n"
            << "";
        QTest::newRow("schema upward") << "tools/mkdb/Schema.cpp"
                                       << "#include \"mkdb/Schema.h\"\n#include \"documents/NoteForm.h\"\n"
                                       << "tools/mkdb/Schema.cpp:2: mkdb includes documents/NoteForm.h";
        QTest::newRow("schema to data") << "tools/mkdb/Demo.cpp"
                                        << "#include <data/Globals.h>\n"
                                        << "tools/mkdb/Demo.cpp:1: mkdb includes data/Globals.h";
        QTest::newRow("schema relative upward")
            << "tools/mkdb/Demo.cpp"
            << "#include \"../../src/documents/NoteForm.h\"\n"
            << "tools/mkdb/Demo.cpp:1: mkdb includes documents/NoteForm.h";
        // Three levels up from src/platform/db is the root, so the path resolves to
        // tools/mkdb/Schema.h, which the report gives by its short name.
        QTest::newRow("platform to schema")
            << "src/platform/db/Backup.cpp"
            << "#include \"../../../tools/mkdb/Schema.h\"\n"
            << "src/platform/db/Backup.cpp:1: platform includes mkdb/Schema.h";
    }

    // Every row writes a complete fresh tree in its own temporary folder, so a file from one row
    // never shows up in another row's report.
    void includes() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        writeTree(dir.path());
        write(dir.path(), file, text);
        const Run run = check(dir.path());
        if (fault.isEmpty()) {
            QCOMPARE(run.output, QString());
            QCOMPARE(run.exitCode, 0);
        } else {
            // The script names the file by the root it was given plus the relative path, so the
            // expected line gets this row's folder in front.
            QVERIFY2(run.output.contains(dir.path() + QLatin1Char('/') + fault), qPrintable(run.output));
            // Exactly one newline: the report holds the fault line and nothing else, with no
            // second fault and no summary line.
            QCOMPARE(run.output.count(QLatin1Char('\n')), 1);
            // 1 marks a layer fault, while 0 with empty output marks a tree that keeps its layers.
            QCOMPARE(run.exitCode, 1);
        }
    }

    // What the compiler sees of the layers: an include of a layer above does not compile,
    // and a file in a new folder is compiled or refused, never left out.
    void builds_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault"); // words of the build's refusal, empty when it compiles

        QTest::newRow("downward") << "src/documents/Note.cpp"
                                  << "#include \"documents/NoteForm.h\"\n#include \"masterdata/InfoBase.h\"\n"
                                     "#include \"forms/Base.h\"\n#include <data/Globals.h>\n"
                                     "#include \"mkdb/Schema.h\"\n#include \"db/DataSet.h\"\n"
                                  << "";
        QTest::newRow("app knows all")
            << "src/app/Menu.cpp"
            << "#include \"admin/LoginDialog.h\"\n#include \"reports/ReceivablesReport.h\"\n"
            << "";
        QTest::newRow("schema downward") << "tools/mkdb/Demo.cpp"
                                         << "#include \"mkdb/Schema.h\"\n#include \"ui/Dialogs.h\"\n"
                                         << "";
        QTest::newRow("quoted upward") << "src/data/Module.cpp"
                                       << "#include \"data/Globals.h\"\n#include \"app/MainWindow.h\"\n"
                                       << "app/MainWindow.h";
        QTest::newRow("angle upward") << "src/data/Module.cpp"
                                      << "#include <app/MainWindow.h>\n"
                                      << "app/MainWindow.h";
        QTest::newRow("one layer up") << "src/masterdata/RefList.cpp"
                                      << "#include \"documents/NoteForm.h\"\n"
                                      << "documents/NoteForm.h";
        QTest::newRow("platform to data") << "src/platform/grid/Grid.cpp"
                                          << "#include \"data/Globals.h\"\n"
                                          << "data/Globals.h";
        QTest::newRow("platform to schema") << "src/platform/db/Backup.cpp"
                                            << "#include \"mkdb/Schema.h\"\n"
                                            << "mkdb/Schema.h";
        QTest::newRow("schema upward") << "tools/mkdb/Demo.cpp"
                                       << "#include \"documents/NoteForm.h\"\n"
                                       << "documents/NoteForm.h";
        QTest::newRow("sub-folder downward")
            << "src/documents/sub/Part.cpp"
            << "#include \"documents/NoteForm.h\"\n#include \"forms/Base.h\"\n"
            << "";
        QTest::newRow("sub-folder upward") << "src/documents/sub/Part.cpp"
                                           << "#include \"reports/ReceivablesReport.h\"\n"
                                           << "reports/ReceivablesReport.h";
        QTest::newRow("folder in no layer") << "src/extras/Tool.cpp"
                                            << "#include \"db/DataSet.h\"\n"
                                            << "src/extras/Tool.cpp is in no layer";
    }

    // Unlike includes, these rows add their file to the shared scratch tree and rebuild it
    // incrementally.
    void builds() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, fault);
        write(scratch.path(), file, text);
        // The file is deleted however the row ends, even when a failed QVERIFY2 returns early, so
        // a refused file cannot break the next row's build.
        const auto remove = qScopeGuard([&] { QFile::remove(scratch.path() + QLatin1Char('/') + file); });
        const Run built = build();
        if (fault.isEmpty()) {
            QVERIFY2(built.exitCode == 0, qPrintable(built.output));
        } else {
            QVERIFY2(built.exitCode != 0, qPrintable(built.output));
            // fault is text that must appear in the build output: the refused header's name, or,
            // for a folder outside every layer, the refusal naming the source.
            QVERIFY2(built.output.contains(fault), qPrintable(built.output));
        }
    }

    // The program's own tree keeps to its layers.
    void programSources() {
        // Runs the script with no tree argument, so it checks the sources it lives among. Any
        // fault line shows as the difference from the empty string.
        const Run run = check();
        QCOMPARE(run.output, QString());
        QCOMPARE(run.exitCode, 0);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_CheckLayers)
#include "tst_CheckLayers.moc"
