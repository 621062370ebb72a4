/*
 * Company record editor. CompanyRowEditor supplies the data source, the row and the
 * edit/save/cancel buttons. Each kFields entry gets a line edit bound to its column, and the logo
 * label shows fLogo decoded as JPEG. The logo select and delete buttons work only while editing.
 * Every state change of the source redraws the window through RefreshControls. After a save,
 * writeLogoFile makes the logo file in the program folder follow the stored logo, and closing
 * during an edit asks whether to save first.
 */
#include "admin/CompanyInfoWindow.h"

#include "admin/CompanyRow.h"
#include "data/Globals.h"
#include "db/DataSet.h"
#include "dbui/FieldLink.h"
#include "forms/Actions.h"
#include "image/Jpeg.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmBaseCompanyInfo* frmBaseCompanyInfo = nullptr;

namespace {

struct CompanyField {
    const char* caption;
    const char* column;
};
// Each entry's box is named "edt" plus the column, for example "edtfTel", the name edit() looks
// up.
const CompanyField kFields[] = {
    {"公司全称", "fCompanyName"}, {"公司简称", "fShortName"},  {"英文名称", "fEnglishName"},
    {"中文地址", "fAddress"},     {"英文地址", "fEnglishAdd"}, {"主    页", "fHomePage"},
    {"电    话", "fTel"},         {"服务热线", "fMobile"},     {"传    真", "ffax"},
    {"邮    编", "fPostCode"},    {"电子邮箱", "fEmail"},      {"单号标识:", "fXstag"},
};

// Writes the bytes beside the file and renames them over it.
bool writeFile(const QString& path, const QByteArray& bytes, QString& error) {
    // QSaveFile replaces the target only on a successful commit, so a failed open, short write or
    // failed commit leaves the earlier file as it was and puts the reason in error.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        error = f.errorString();
        return false;
    }
    return true;
}

// Sets the current folder back to AppDir when the scope ends, whatever folder the file dialog left
// current. An empty AppDir leaves it alone.
struct BackToProgramFolder {
    ~BackToProgramFolder() {
        if (!AppDir.isEmpty()) QDir::setCurrent(AppDir);
    }
};

QPushButton* logoButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps these buttons from becoming the default button when they get focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmBaseCompanyInfo::TfrmBaseCompanyInfo(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmBaseCompanyInfo"));
    setWindowTitle(QStringLiteral("企业资料管理"));
    setPlacement(Placement::OwnerCenter);
    resize(573, 498);

    editor = new CompanyRowEditor(this);
    auto* upper = new QWidget(this);
    upper->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(upper);
    int row = 0;
    for (const CompanyField& f : kFields) {
        auto* box = new QLineEdit(upper);
        box->setObjectName(QStringLiteral("edt") + QString::fromLatin1(f.column));
        db::bind(box, editor->source, QString::fromLatin1(f.column));
        auto* label = new QLabel(QString::fromUtf8(f.caption), upper);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    }
    imgLogo = new QLabel(upper);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAccessibleName(QStringLiteral("公司标志"));
    imgLogo->setFixedSize(160, 120);
    imgLogo->setFrameShape(QFrame::Box);
    imgLogo->setScaledContents(true);
    btnSelectLogo = logoButton("btnSelectLogo", QStringLiteral("选择图标[&S]"), upper);
    btnDeleteLogo = logoButton("btnDeleteLogo", QStringLiteral("删除图标[&D]"), upper);
    btnSaveLogoAs = logoButton("btnSaveLogoAs", QStringLiteral("图标另存[&O]"), upper);
    // Choosing and deleting a logo stay off until "编辑" enables them.
    btnSelectLogo->setEnabled(false);
    btnDeleteLogo->setEnabled(false);
    auto* logo = new QVBoxLayout;
    logo->addWidget(new QLabel(QStringLiteral("公司标志"), upper));
    logo->addWidget(imgLogo);
    for (QPushButton* b : {btnSelectLogo, btnDeleteLogo, btnSaveLogoAs})
        logo->addWidget(b);
    logo->addStretch(1);
    // After the loop, row is 12, so the logo column spans all twelve field rows beside the boxes.
    grid->addLayout(logo, 0, 2, row, 1);

    auto* hint = new QLabel(QStringLiteral("操作提示:先点击下方的  [编辑]按钮,然后输入公司资料,选择公"
                                           "司图标,最后点击[保存]按钮。"),
                            this);
    hint->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upper, 1);
    layout->addWidget(hint);
    layout->addLayout(editor->buttons);

    // Turns a member handler into a slot that calls it through runGuarded.
    auto guarded = [this](void (TfrmBaseCompanyInfo::*handler)()) {
        return [this, handler] { runGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(editor->btnEdit, &QPushButton::clicked, this, guarded(&TfrmBaseCompanyInfo::btnEditClick));
    connect(editor->btnSave, &QPushButton::clicked, this, guarded(&TfrmBaseCompanyInfo::btnSaveClick));
    connect(editor->btnCancel, &QPushButton::clicked, this, guarded(&TfrmBaseCompanyInfo::btnCancelClick));
    connect(btnSelectLogo, &QPushButton::clicked, this, guarded(&TfrmBaseCompanyInfo::btnSelectLogoClick));
    connect(btnDeleteLogo, &QPushButton::clicked, this, guarded(&TfrmBaseCompanyInfo::btnDeleteLogoClick));
    connect(btnSaveLogoAs, &QPushButton::clicked, this, guarded(&TfrmBaseCompanyInfo::btnSaveLogoAsClick));
    // Any change of edit state (edit, post or cancel) refreshes the buttons and the logo.
    connect(editor->source, &db::DataSource::stateChanged, this, &TfrmBaseCompanyInfo::RefreshControls);
}

void TfrmBaseCompanyInfo::showEvent(QShowEvent* e) {
    TfrmBase::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TfrmBaseCompanyInfo::InitRights() {
    // Every operator gets full rights in this window.
    GrantAllRights = true;
    CanModify = GrantAllRights;
}

void TfrmBaseCompanyInfo::FormShow() {
    InitRights();
    RefreshControls();
}

QLineEdit* TfrmBaseCompanyInfo::edit(const QString& column) const {
    return findChild<QLineEdit*>(QStringLiteral("edt") + column);
}

void TfrmBaseCompanyInfo::RefreshControls() {
    editor->refresh();
    db::DataSet* row = editor->row();
    // Leaving edit mode forgets a pending removal, which is why btnSaveClick copies the flag
    // before Save.
    if (!editor->isEditing()) logoRemoved_ = false;
    // An inactive or empty row shows no logo.
    showLogo(row->isActive() && !row->isEmpty() ? row->fieldByName(QStringLiteral("fLogo"))->asBytes()
                                                : QByteArray());
}

void TfrmBaseCompanyInfo::showLogo(const QByteArray& bytes) {
    // Bytes that do not decode clear both the label and shownLogo_. shownLogo_ therefore only ever
    // holds a picture that decoded, and "图标另存" is enabled only then.
    const QImage picture = bytes.isEmpty() ? QImage() : image::decodeJpeg(bytes);
    if (picture.isNull()) {
        imgLogo->clear();
        shownLogo_.clear();
    } else {
        imgLogo->setPixmap(QPixmap::fromImage(picture));
        shownLogo_ = bytes;
    }
    btnSaveLogoAs->setEnabled(!shownLogo_.isEmpty());
}

void TfrmBaseCompanyInfo::btnEditClick() {
    editor->Edit();
    btnSelectLogo->setEnabled(true);
    btnDeleteLogo->setEnabled(true);
}

void TfrmBaseCompanyInfo::btnSaveClick() {
    // Posting refreshes the window, which forgets the removal.
    const bool removed = logoRemoved_;
    editor->Save();
    btnSelectLogo->setEnabled(false);
    btnDeleteLogo->setEnabled(false);
    writeLogoFile(removed);
}

void TfrmBaseCompanyInfo::writeLogoFile(bool removed) {
    // Printed notes take the logo from this file: it follows the stored logo, and
    // goes when the operator removed the logo here, so no note prints a logo the
    // firm removed. A file put there by hand stays while no logo is stored.
    const QString path = AppDir + QString::fromUtf8(LogoFileName);
    QString error;
    // Three cases: a shown logo is written to the file; no logo after a removal in this edit
    // deletes an existing file; no logo and no removal leaves the file alone.
    if (!shownLogo_.isEmpty()) {
        if (!writeFile(path, shownLogo_, error)) dialogs::error(error, this);
    } else if (removed && QFile::exists(path)) {
        QFile f(path);
        if (!f.remove()) dialogs::error(f.errorString(), this);
    }
}

void TfrmBaseCompanyInfo::btnCancelClick() {
    editor->Cancel();
}

void TfrmBaseCompanyInfo::btnSelectLogoClick() {
    QString chosen;
    {
        // The scope closes right after the dialog, so the program folder is current again before
        // the chosen file is read.
        BackToProgramFolder back;
        chosen = dialogs::openFileName(this, QStringLiteral("选择图片"),
                                       QStringLiteral("图片文件(*.jpg; *.jpeg)|*.jpg;*jpeg"));
    }
    if (chosen.isEmpty()) return;
    QFile f(chosen);
    if (!f.open(QIODevice::ReadOnly)) {
        dialogs::error(f.errorString(), this);
        return;
    }
    const QByteArray bytes = f.readAll();
    // A file that is no picture would replace the stored logo and remove the
    // printed one with nothing to show for it.
    if (image::decodeJpeg(bytes).isNull()) {
        dialogs::error(QStringLiteral("所选文件不是可读的JPEG图片，公司标志未作改动。"), this);
        return;
    }
    // The row enters edit mode before the field is set. showLogo fills shownLogo_, which a later
    // save writes to the file.
    editor->Edit();
    showLogo(bytes);
    editor->row()->fieldByName(QStringLiteral("fLogo"))->setValue(bytes);
    // Choosing a new picture after a delete cancels the pending removal.
    logoRemoved_ = false;
}

void TfrmBaseCompanyInfo::btnDeleteLogoClick() {
    if (!dialogs::warningOkCancel(QStringLiteral("您确定要删除当前图片吗?"), this)) return;
    editor->Edit();
    showLogo({});
    // After the save, shownLogo_ is empty and removed is true, so writeLogoFile deletes the file.
    editor->row()->fieldByName(QStringLiteral("fLogo"))->clear();
    logoRemoved_ = true;
}

void TfrmBaseCompanyInfo::btnSaveLogoAsClick() {
    BackToProgramFolder back;
    const QString file =
        dialogs::saveFileName(this, QStringLiteral("保存图片"), QStringLiteral("图片文件(*.jpg)|*.jpg"),
                              QStringLiteral("LOGO"), QStringLiteral("jpg"));
    // Cancelling the dialog or having no logo shown writes nothing.
    if (file.isEmpty() || shownLogo_.isEmpty()) return;
    if (QFile::exists(file) && !dialogs::warningOkCancel(QStringLiteral("文件已经存在，是否覆盖？"), this))
        return;
    QString error;
    // On failure the QSaveFile reason is dropped and a fixed message is shown instead.
    if (!writeFile(file, shownLogo_, error)) dialogs::error(QStringLiteral("保存文件失败！"), this);
}

void TfrmBaseCompanyInfo::FormCloseQuery(bool& canClose) {
    TfrmBase::FormCloseQuery(canClose);
    if (!editor->isEditing()) return;
    const dialogs::Button answer = dialogs::warningYesNoCancel(QStringLiteral("是否保存当前的修改？"), this);
    if (answer == dialogs::Button::Cancel) {
        canClose = false;
        return;
    }
    // Saving here is the saving of "保存[&S]", logo file included.
    runGuarded(this, [this, answer] {
        // "Yes" saves exactly as "保存" does; "No" drops the edits.
        if (answer == dialogs::Button::Yes)
            btnSaveClick();
        else
            editor->row()->cancel();
    });
    // The window closes only if edit mode actually ended, so a save that did not post keeps it
    // open.
    canClose = !editor->isEditing();
}

void TfrmBaseCompanyInfo::FormClose(CloseAction& action) {
    TfrmBase::FormClose(action);
    // The global is cleared only when it refers to this window.
    if (frmBaseCompanyInfo == this) frmBaseCompanyInfo = nullptr;
}
