// "企业信息": the company row, its logo and the logo file printed notes take.
#include "common/ProgramFixture.h"
#include "masterdata/MasterdataTest.h"

#include "admin/CompanyInfoWindow.h"
#include "admin/CompanyRow.h"
#include "db/DataSet.h"
#include "dbui/FieldLink.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// A readable JPEG that serves as both the logo stored in the table and the file the operator
// chooses.
const QString kLogo = QStringLiteral(TEST_FIXTURES_DIR "/report_logo.jpg");

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one. Tests that care whether the file exists check that with QFile::exists.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_CompanyInfoWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fx;
    // A QPointer becomes null once the window deletes itself (closingWhileEditing checks this),
    // and deleting a null pointer in cleanup does nothing.
    QPointer<TfrmBaseCompanyInfo> w;

    // The logo file that printed notes take, inside AppDir. init points AppDir at the fixture's
    // temporary folder.
    QString logoFile() const { return AppDir + QString::fromUtf8(LogoFileName); }
    QByteArray storedLogo() {
        return fx->db().scalar(QStringLiteral("select fLogo from tCompanyInfo")).toByteArray();
    }
    // Writes the logo straight into the table, then requeries the program's company data set so
    // that the window sees it when it opens.
    void storeLogo() {
        fx->db().execute(QStringLiteral("update tCompanyInfo set fLogo = :l"), {{"l", bytesOf(kLogo)}});
        DM->QCompanyInfo->requery();
    }
    // Also sets the program-wide frmBaseCompanyInfo, which closingWhileEditing expects to be
    // cleared once the window goes.
    void open() {
        w = new TfrmBaseCompanyInfo;
        frmBaseCompanyInfo = w;
        w->show();
    }
    // A null pixmap means that no picture is shown.
    bool showsPicture() const { return !w->imgLogo->pixmap().isNull(); }

private Q_SLOTS:
    void initTestCase() { dialogs::testing::enable(); }
    void init() {
        fx = std::make_unique<ProgramFixture>();
        // The trailing slash lets logoFile append the file name directly.
        AppDir = fx->dir.path() + QLatin1Char('/');
        dialogs::testing::clear();
    }
    // The window is deleted before the fixture, so it never outlives the database it reads. AppDir
    // is cleared so that no later test uses a removed folder.
    void cleanup() {
        delete w;
        frmBaseCompanyInfo = nullptr;
        fx.reset();
        AppDir.clear();
    }

    void boxesAreReadOnlyUntilEdit() {
        open();
        QLineEdit* name = w->edit(QStringLiteral("fCompanyName"));
        QVERIFY(name && name->isReadOnly());
        QVERIFY(!w->btnSelectLogo->isEnabled() && !w->btnDeleteLogo->isEnabled());
        QVERIFY(!w->btnSaveLogoAs->isEnabled());
        w->editor->btnEdit->click();
        QVERIFY(!name->isReadOnly());
        QVERIFY(w->btnSelectLogo->isEnabled() && w->btnDeleteLogo->isEnabled());
        name->selectAll();
        // The new name is still in the box, not yet committed, when Save is pressed, so the save
        // must take pending text.
        name->insert(QStringLiteral("新公司")); // still in the box when "保存[&S]" is pressed
        type(w->edit(QStringLiteral("fXstag")), QStringLiteral("SH"));
        w->editor->btnSave->click();
        QVERIFY(dialogs::testing::shown().isEmpty());
        QCOMPARE(
            fx->db().scalar(QStringLiteral("select fCompanyName || fXstag from tCompanyInfo")).toString(),
            QStringLiteral("新公司SH"));
        // After saving, the boxes and the logo buttons return to read-only or disabled.
        QVERIFY(name->isReadOnly() && !w->btnSelectLogo->isEnabled());
    }

    // The logo file follows the stored logo, and goes only when the operator removed
    // the logo in the window: a save that never touched the picture leaves it.
    void savingWritesOrRemovesTheLogoFile_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fileAfter"); // "earlier", "logo" or "" for none
        // With no stored logo and the picture left alone, the earlier file stays byte for byte.
        QTest::newRow("no logo, picture untouched") << false << ""
                                                    << "earlier";
        // A confirmed removal deletes the file even though no logo was stored.
        QTest::newRow("no logo, removed") << false << "remove"
                                          << "";
        QTest::newRow("logo chosen") << false << "choose"
                                     << "logo";
        QTest::newRow("logo kept") << true << ""
                                   << "logo";
        QTest::newRow("logo removed") << true << "remove"
                                      << "";
        // A removal followed by a choice ends with the chosen logo, because the later action wins.
        QTest::newRow("removed, then chosen") << true << "remove choose"
                                              << "logo";
    }
    void savingWritesOrRemovesTheLogoFile() {
        QFETCH(bool, stored);
        QFETCH(QString, action);
        QFETCH(QString, fileAfter);
        if (stored) storeLogo();
        // These bytes differ from kLogo's, so the checks can tell whether the file kept its
        // earlier contents or was rewritten.
        const QByteArray earlier("an earlier logo");
        QFile old(logoFile());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(earlier);
        old.close();
        open();
        QCOMPARE(showsPicture(), stored);
        w->editor->btnEdit->click();
        if (action.contains(QLatin1String("remove"))) {
            // The queued Ok answers the removal's confirmation box.
            dialogs::testing::queueAnswer(dialogs::Button::Ok);
            w->btnDeleteLogo->click();
            QVERIFY(!showsPicture());
        }
        if (action.contains(QLatin1String("choose"))) {
            dialogs::testing::queueFileName(kLogo);
            w->btnSelectLogo->click();
            QVERIFY(showsPicture());
        }
        w->editor->btnSave->click();
        // A row that ends with "logo" needs the file and the stored value to equal kLogo and
        // Save-as to be enabled. Any other row needs an empty stored value and a disabled Save-as.
        const bool logo = fileAfter == QLatin1String("logo");
        QCOMPARE(QFile::exists(logoFile()), !fileAfter.isEmpty());
        // A file that survives without being a logo must still hold the earlier bytes.
        if (!fileAfter.isEmpty()) QCOMPARE(bytesOf(logoFile()), logo ? bytesOf(kLogo) : earlier);
        QCOMPARE(storedLogo(), logo ? bytesOf(kLogo) : QByteArray());
        QCOMPARE(w->btnSaveLogoAs->isEnabled(), logo);
    }

    // A removal that was cancelled does not carry over to the next save.
    void aCancelledRemovalLeavesTheFileAtTheNextSave() {
        QFile old(logoFile());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier logo");
        old.close();
        open();
        w->editor->btnEdit->click();
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        w->btnDeleteLogo->click();
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        // The second queued Ok is for the box that cancelling shows. After the cancel the window
        // must have left edit mode.
        w->editor->btnCancel->click();
        QVERIFY(!w->editor->isEditing());
        w->editor->btnEdit->click();
        // A save that never touches the picture must not carry out the removal that was cancelled.
        w->editor->btnSave->click();
        QCOMPARE(bytesOf(logoFile()), QByteArray("an earlier logo"));
    }

    // Three contents that cannot be read as a picture: plain text, an empty file, and only the
    // first 20 bytes of a real JPEG.
    void anUnreadablePictureLeavesTheLogo_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("not a picture");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("jpeg header only") << bytesOf(kLogo).left(20);
    }
    void anUnreadablePictureLeavesTheLogo() {
        QFETCH(QByteArray, content);
        storeLogo();
        const QString chosen = fx->dir.path() + QStringLiteral("/damaged.jpg");
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        open();
        w->editor->btnEdit->click();
        dialogs::testing::queueFileName(chosen);
        w->btnSelectLogo->click();
        // The operator is told that the logo was not changed. The stored logo stays on screen and
        // is saved, and the save writes the logo file from it even though no file existed before.
        QCOMPARE(dialogs::testing::lastText(),
                 QStringLiteral("所选文件不是可读的JPEG图片，公司标志未作改动。"));
        QVERIFY(showsPicture());
        w->editor->btnSave->click();
        QCOMPARE(storedLogo(), bytesOf(kLogo));
        QCOMPARE(bytesOf(logoFile()), bytesOf(kLogo));
    }

    void cancellingARemovalBringsTheLogoBack() {
        storeLogo();
        open();
        w->editor->btnEdit->click();
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        w->btnDeleteLogo->click();
        QCOMPARE(dialogs::testing::lastText(), QStringLiteral("您确定要删除当前图片吗?"));
        QVERIFY(!showsPicture());
        dialogs::testing::queueAnswer(dialogs::Button::Ok);
        // Cancelling brings the picture back from the stored value, which the removal never
        // changed.
        w->editor->btnCancel->click();
        QVERIFY(showsPicture());
        QCOMPARE(storedLogo(), bytesOf(kLogo));
    }

    // These are the answers to the "save?" box shown on close. Cancel keeps the window and its
    // edit. No closes it and discards the edit. Yes closes it and saves.
    void closingWhileEditing_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("stored");
        QTest::newRow("cancel") << int(dialogs::Button::Cancel) << true << "我的公司";
        QTest::newRow("no") << int(dialogs::Button::No) << false << "我的公司";
        QTest::newRow("yes") << int(dialogs::Button::Yes) << false << "改名公司";
    }
    void closingWhileEditing() {
        QFETCH(int, answer);
        QFETCH(bool, open);
        QFETCH(QString, stored);
        this->open();
        w->editor->btnEdit->click();
        QLineEdit* name = w->edit(QStringLiteral("fCompanyName"));
        type(name, QStringLiteral("改名公司"));
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->close();
        QCOMPARE(dialogs::testing::texts(), QStringList{QStringLiteral("是否保存当前的修改？")});
        // Flushing deferred deletes lets a window that scheduled its own deletion actually go, so
        // that w is null when it has closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!w.isNull() && w->isVisible(), open);
        if (open) QCOMPARE(name->text(), QStringLiteral("改名公司"));
        QCOMPARE(fx->db().scalar(QStringLiteral("select fCompanyName from tCompanyInfo")).toString(), stored);
        QCOMPARE(frmBaseCompanyInfo == nullptr, !open);
        // After Cancel the company data set is still in edit mode, so that edit is dropped before
        // cleanup.
        if (open) DM->QCompanyInfo->cancel();
    }

    void savingTheLogoUnderAnotherName_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << int(dialogs::Button::Ok) << true;
        QTest::newRow("existing, replaced") << true << int(dialogs::Button::Ok) << true;
        // Answering Cancel to the overwrite question leaves the existing one-byte file unchanged.
        QTest::newRow("existing, kept") << true << int(dialogs::Button::Cancel) << false;
    }
    void savingTheLogoUnderAnotherName() {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, written);
        storeLogo();
        open();
        const QString target = fx->dir.filePath(QStringLiteral("copy.jpg"));
        if (exists) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        dialogs::testing::queueFileName(target);
        // This answer is for the overwrite question. For a new file no question is shown and the
        // answer goes unused.
        dialogs::testing::queueAnswer(dialogs::Button(answer));
        w->btnSaveLogoAs->click();
        QCOMPARE(dialogs::testing::texts().contains(QStringLiteral("文件已经存在，是否覆盖？")), exists);
        QCOMPARE(bytesOf(target) == bytesOf(kLogo), written);
    }
};

QTEST_MAIN(tst_CompanyInfoWindow)
#include "tst_CompanyInfoWindow.moc"
