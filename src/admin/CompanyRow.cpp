/*
 * Binds the company row of DM to a data source that waits for "编辑[&M]", builds the four buttons,
 * and keeps their enabling in step with the row through the source's state signal. Save first
 * pushes any text still pending in the bound boxes into the row, then posts it; Cancel asks before
 * dropping the edit.
 */
#include "admin/CompanyRow.h"

#include "data/MainDataModule.h"
#include "dbui/FieldLink.h"
#include "forms/Actions.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

CompanyRowEditor::CompanyRowEditor(QWidget* window) : QObject(window), window_(window) {
    source = new db::DataSource(DM->QCompanyInfo, this);
    source->setObjectName(QStringLiteral("S_companyinfo"));
    // Typing in a bound box does not start an edit; only Edit does.
    source->autoEdit = false;
    auto makeButton = [window](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, window);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter in an edit box from pressing one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    btnEdit = makeButton("btnEdit", QStringLiteral("编辑[&M]"));
    btnSave = makeButton("btnSave", QStringLiteral("保存[&S]"));
    btnCancel = makeButton("btnCancel", QStringLiteral("取消[&C]"));
    btnExit = makeButton("btnExit", QStringLiteral("退出[&E]"));
    buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnEdit, btnSave, btnCancel, btnExit})
        buttons->addWidget(b);
    connect(btnExit, &QPushButton::clicked, window, &QWidget::close);
    connect(source, &db::DataSource::stateChanged, this, &CompanyRowEditor::refresh);
    // Opened before refresh so that the first enabling reads the row's real state.
    if (!row()->isActive()) row()->open();
    refresh();
}

db::DataSet* CompanyRowEditor::row() const {
    return DM->QCompanyInfo;
}

bool CompanyRowEditor::isEditing() const {
    return row()->isEditing();
}

void CompanyRowEditor::Edit() {
    if (!isEditing()) row()->edit();
}

void CompanyRowEditor::Save() {
    // The buttons take no part in typing: text still in a box is written here.
    for (db::FieldLink* link : window_->findChildren<db::FieldLink*>())
        if (link->source() == source && !link->commit()) throw db::Abort();
    row()->post();
}

bool CompanyRowEditor::Cancel() {
    // Declining leaves the row and its pending edit untouched.
    if (!dialogs::warningOkCancel(QStringLiteral("您确定要取消修改吗?"), window_)) return false;
    row()->cancel();
    return true;
}

void CompanyRowEditor::refresh() {
    const bool editing = isEditing();
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    btnEdit->setEnabled(!editing);
}
