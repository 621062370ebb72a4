/*
 * Maintains treportfile's templates through the QTemplates data set of the shared template window.
 * Two hidden panels below the list take a new template and a new name; their buttons show them,
 * and a successful store or a cancel hides them again. Every change to the selected row goes
 * through PostSelected, which edits, applies the given setter and posts, and cancels the edit if
 * anything throws. Closing asks the base window first. If a panel then holds typed text, it asks
 * whether to store it; storing runs that panel's own handler.
 */
#include "documents/TemplateDesignWindow.h"

#include "clock/Clock.h"
#include "data/ClientDataModule.h"
#include "db/DataSet.h"
#include "dbui/DataSetModel.h"
#include "documents/Templates.h"
#include "forms/Actions.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Codes are compared trimmed and without regard to case, as the column keeps them.
const char* const kCodeExists = "select count(*) from treportfile where rtrim(fCode) = :code collate nocase";

QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton* panelButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Turned off so the button never becomes the default button that Enter presses while a panel
    // box has focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

Tfrm_printDesgin::Tfrm_printDesgin(QWidget* parent)
    : TfrmTemplateWindow(dmClient->QCompanyInfo, true, parent) {
    setObjectName(QStringLiteral("frm_printDesgin"));
    setWindowTitle(QStringLiteral("自定义打印模板"));
    resize(680, 460);
    SetUp(QStringLiteral("通用打印模板设置"), QStringLiteral("设置为默认后，默认将使用相应的模版打印"),
          {Column("fCode", QStringLiteral("编码"), 8), Column("fName", QStringLiteral("打印模板名称"), 20),
           Column("fNotes", QStringLiteral("备注"), 24),
           Column("fDefaultMark", QStringLiteral("默认"), 4, true)});
    btnNew = AddButton("btnNew", QStringLiteral("新建模板"));
    btnDelete = AddButton("btnDelete", QStringLiteral("删除模板"));
    btnDefault = AddButton("btnDefault", QStringLiteral("设为默认"));
    btnImport = AddButton("btnImport", QStringLiteral("导入模板"));
    btnExport = AddButton("btnExport", QStringLiteral("导出模板"));
    btnRename = AddButton("btnRename", QStringLiteral("模板改名"));
    btnDesign = AddButton("btnDesign", QStringLiteral("设计模板"));
    btnPreview = AddButton("btnPreview", QStringLiteral("打印预览"));
    ButtonBox->addStretch(1);
    btnClose = AddButton("btnClose", QStringLiteral("关闭(&C)"));

    pnlNew = new QFrame(this);
    pnlNew->setObjectName(QStringLiteral("pnlNew"));
    pnlNew->setFrameShape(QFrame::StyledPanel);
    edtCode = lineEdit("edtCode", pnlNew);
    edtName = lineEdit("edtName", pnlNew);
    edtNotes = lineEdit("edtNotes", pnlNew);
    btnSave = panelButton("btnSave", QStringLiteral("保存模板"), pnlNew);
    btnCancelNew = panelButton("btnCancelNew", QStringLiteral("取消新增"), pnlNew);
    auto* newForm = new QFormLayout;
    newForm->addRow(QStringLiteral("报表模板编号:"), edtCode);
    newForm->addRow(QStringLiteral("报表模板名称:"), edtName);
    newForm->addRow(QStringLiteral("报表模板说明:"), edtNotes);
    auto* newButtons = new QHBoxLayout;
    newButtons->addStretch(1);
    newButtons->addWidget(btnSave);
    newButtons->addWidget(btnCancelNew);
    auto* newLayout = new QVBoxLayout(pnlNew);
    newLayout->addLayout(newForm);
    newLayout->addLayout(newButtons);

    pnlRename = new QFrame(this);
    pnlRename->setObjectName(QStringLiteral("pnlRename"));
    pnlRename->setFrameShape(QFrame::StyledPanel);
    auto* renameCaption = new QLabel(QStringLiteral("修改打印模板名称"), pnlRename);
    QFont bold = renameCaption->font();
    bold.setBold(true);
    renameCaption->setFont(bold);
    edtNewName = lineEdit("edtNewName", pnlRename);
    auto* renameLabel = new QLabel(QStringLiteral("请输入新的模板名称"), pnlRename);
    renameLabel->setBuddy(edtNewName);
    btnRenameOk = panelButton("btnRenameOk", QStringLiteral("确定"), pnlRename);
    btnRenameCancel = panelButton("btnRenameCancel", QStringLiteral("取消"), pnlRename);
    auto* renameRow = new QHBoxLayout;
    renameRow->addWidget(renameLabel);
    renameRow->addWidget(edtNewName, 1);
    renameRow->addWidget(btnRenameOk);
    renameRow->addWidget(btnRenameCancel);
    auto* renameLayout = new QVBoxLayout(pnlRename);
    renameLayout->addWidget(renameCaption);
    renameLayout->addLayout(renameRow);

    // Both panels sit below the list in MainLayout and stay hidden until their buttons show them.
    MainLayout->addWidget(pnlNew);
    MainLayout->addWidget(pnlRename);
    pnlNew->hide();
    pnlRename->hide();

    // Each entry pairs a button with its member handler.
    const std::pair<QPushButton*, void (Tfrm_printDesgin::*)()> handlers[] = {
        {btnNew, &Tfrm_printDesgin::btnNewClick},
        {btnSave, &Tfrm_printDesgin::btnSaveClick},
        {btnCancelNew, &Tfrm_printDesgin::btnCancelNewClick},
        {btnDelete, &Tfrm_printDesgin::btnDeleteClick},
        {btnDefault, &Tfrm_printDesgin::SetDefaultClick},
        {btnImport, &Tfrm_printDesgin::btnImportClick},
        {btnExport, &Tfrm_printDesgin::btnExportClick},
        {btnRename, &Tfrm_printDesgin::btnRenameClick},
        {btnRenameOk, &Tfrm_printDesgin::btnRenameOkClick},
        {btnRenameCancel, &Tfrm_printDesgin::btnRenameCancelClick},
        {btnDesign, &Tfrm_printDesgin::btnDesignClick},
        {btnPreview, &Tfrm_printDesgin::btnPreviewClick}};
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

// The code box keeps its previous text. All three modified flags are reset, so TypedNew counts
// only typing done after this opening.
void Tfrm_printDesgin::btnNewClick() {
    edtName->clear();
    edtNotes->clear();
    for (QLineEdit* e : {edtCode, edtName, edtNotes})
        e->setModified(false);
    pnlNew->show();
    edtName->setFocus();
}

// The checks run in order: code, name, then duplicate code. Each refusal shows a message and
// returns with the panel still open.
void Tfrm_printDesgin::btnSaveClick() {
    runGuarded(this, [this] {
        const QString code = edtCode->text().trimmed();
        const QString name = edtName->text().trimmed();
        if (code.isEmpty()) {
            dialogs::message(QStringLiteral("请输入报表模板编号!"), this);
            edtCode->setFocus();
            return;
        }
        if (name.isEmpty()) {
            dialogs::message(QStringLiteral("请输入报表模板名称!"), this);
            edtName->setFocus();
            return;
        }
        // The trimmed code is counted with the query's rtrim and nocase rules, so an existing "a1
        // " blocks a new "A1".
        if (dmClient->adocnClient->scalar(QString::fromLatin1(kCodeExists), {{"code", code}}).toInt() > 0) {
            dialogs::message(QStringLiteral("报表编号重复!"), this);
            return;
        }
        // If any field assignment or the post throws, the pending insert is cancelled and the
        // error rethrown. The hide below is then skipped, so the panel stays open with its text.
        QTemplates->append();
        try {
            QTemplates->fieldByName(QStringLiteral("fCode"))->setValue(code);
            QTemplates->fieldByName(QStringLiteral("fName"))->setValue(name);
            QTemplates->fieldByName(QStringLiteral("fNotes"))->setValue(edtNotes->text().trimmed());
            // Stored as midnight of today, the same as a rename does.
            QTemplates->fieldByName(QStringLiteral("flastdate"))
                ->setValue(QDateTime(sysclock::today(), QTime(0, 0)));
            QTemplates->fieldByName(QStringLiteral("fisdefault"))->setValue(false);
            // fType 0 puts the row among those that kClearDefaults resets when another template
            // becomes the default.
            QTemplates->fieldByName(QStringLiteral("fType"))->setValue(0);
            QTemplates->post();
        } catch (...) {
            if (QTemplates->isEditing()) QTemplates->cancel();
            throw;
        }
        // Reached only after a successful post; edtCode keeps its text for the next new template.
        pnlNew->hide();
        edtName->clear();
        edtNotes->clear();
    });
}

void Tfrm_printDesgin::btnCancelNewClick() {
    pnlNew->hide();
}

void Tfrm_printDesgin::btnDeleteClick() {
    runGuarded(this, [this] {
        if (!dialogs::warningOkCancel(QStringLiteral("您真的要删除吗!"), this)) return;
        QTemplates->deleteRecord();
    });
}

void Tfrm_printDesgin::btnImportClick() {
    runGuarded(this, [this] {
        // An empty file name means the dialog was cancelled, and nothing changes.
        const QString file = dialogs::openFileName(this, QStringLiteral("导入模板"), QString());
        if (file.isEmpty()) return;
        // A file that fails to load stops the import before the selected row is touched.
        if (!note.grpt.loadFromFile(file, this)) return;
        // The file goes through note.grpt, so the stored bytes are the report's own saved form.
        // The time is now() rather than midnight, unlike save and rename.
        const QByteArray bytes = note.grpt.saveToBytes();
        PostSelected([&] {
            QTemplates->fieldByName(QStringLiteral("fReport"))->setValue(bytes);
            QTemplates->fieldByName(QStringLiteral("flastdate"))->setValue(sysclock::now());
        });
        // Reached only if PostSelected succeeded; with no selected row it throws "没有选中的模板。"
        // instead.
        dialogs::message(QStringLiteral("导入成功!"), this);
    });
}

void Tfrm_printDesgin::btnExportClick() {
    runGuarded(this, [this] {
        // The selected row's template is loaded before the file is asked for, so the file written
        // is the stored layout.
        LoadStoredTemplate(note.grpt, QTemplates, this);
        const QString file =
            dialogs::saveFileName(this, QStringLiteral("导出模板"),
                                  QStringLiteral("打印模板文件(*.rmf)|*.rmf"), {}, QStringLiteral("rmf"));
        // A cancelled save dialog leaves the loaded template unused.
        if (file.isEmpty()) return;
        note.grpt.saveToFile(file, this);
    });
}

void Tfrm_printDesgin::btnRenameClick() {
    // The box is prefilled only when a row exists. setText also clears the modified flag, so
    // TypedName counts only later typing.
    if (QTemplates->isActive() && !QTemplates->isEmpty())
        edtNewName->setText(QTemplates->fieldByName(QStringLiteral("fName"))->asString().trimmed());
    pnlRename->show();
    edtNewName->setFocus();
}

void Tfrm_printDesgin::btnRenameOkClick() {
    runGuarded(this, [this] {
        const QString name = edtNewName->text().trimmed();
        if (name.isEmpty()) {
            dialogs::message(QStringLiteral("请输入报表模板名称!"), this);
            edtNewName->setFocus();
            return;
        }
        // The new name and today's midnight are posted together. The panel is hidden only if the
        // post succeeds.
        PostSelected([&] {
            QTemplates->fieldByName(QStringLiteral("fName"))->setValue(name);
            QTemplates->fieldByName(QStringLiteral("flastdate"))
                ->setValue(QDateTime(sysclock::today(), QTime(0, 0)));
        });
        pnlRename->hide();
    });
}

void Tfrm_printDesgin::btnRenameCancelClick() {
    pnlRename->hide();
}

void Tfrm_printDesgin::btnDesignClick() {
    runGuarded(this, [this] {
        // The company row and the note current in the delivery-note window are bound before
        // loading, so the designer works on live data.
        RefreshCompanyRow(dmClient->QCompanyInfo);
        BindCurrentNote();
        LoadStoredTemplate(note.grpt, QTemplates, this);
        note.grpt.design(this, report::DesignSave::Caller);
        // Nothing is written to treportfile until this confirmation; declining keeps the stored
        // layout, though the designer's edits stay in note.grpt.
        if (!dialogs::warningOkCancel(QStringLiteral("再次确认，是否保存修改?"), this)) return;
        PostSelected(
            [&] { QTemplates->fieldByName(QStringLiteral("fReport"))->setValue(note.grpt.saveToBytes()); });
    });
}

void Tfrm_printDesgin::btnPreviewClick() {
    // Refreshes the company row again, so company details edited after the window was shown appear
    // in the preview.
    RefreshCompanyRow(dmClient->QCompanyInfo);
    PreviewSelected();
}

bool Tfrm_printDesgin::TypedNew() const {
    // isHidden reflects the panel's own show or hide state, not whether the window around it is
    // visible.
    return !pnlNew->isHidden() && (edtCode->isModified() || edtName->isModified() || edtNotes->isModified());
}

bool Tfrm_printDesgin::TypedName() const {
    return !pnlRename->isHidden() && edtNewName->isModified();
}

void Tfrm_printDesgin::FormCloseQuery(bool& canClose) {
    TfrmTemplateWindow::FormCloseQuery(canClose);
    if (!canClose) return;
    // A refused entry has said why and leaves its panel open, so the window stays.
    canClose = askSaveChanges(
        this, [this] { return TypedNew() || TypedName(); },
        [this] {
            // The two panels are checked separately, so both are stored when both hold typing.
            if (TypedNew()) btnSaveClick();
            if (TypedName()) btnRenameOkClick();
        },
        [this] {
            // Hiding is enough to discard: once the panels are hidden, TypedNew and TypedName
            // return false, although the boxes keep their text.
            pnlNew->hide();
            pnlRename->hide();
        });
}
