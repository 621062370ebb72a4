/*
 * Builds the delivery-note print window on the shared template window: a list of code, name and
 * default tick, plus buttons to preview, set the default, open the supplier's page of further
 * templates, and close. Printing goes through PreviewSelected, which binds the current note and
 * loads the selected template before the preview.
 */
#include "documents/TemplateChoiceWindow.h"

#include "data/MainDataModule.h"
#include "data/Supplier.h"
#include "dbui/DataSetModel.h"
#include "ui/Shell.h"

#include <QPushButton>
#include <QVBoxLayout>

Tfrm_printselect::Tfrm_printselect(QWidget* parent) : TfrmTemplateWindow(DM->QCompanyInfo, false, parent) {
    setObjectName(QStringLiteral("frm_printselect"));
    setWindowTitle(QStringLiteral("送货单打印"));
    resize(560, 380);
    SetUp(QStringLiteral("送货单打印"), QStringLiteral("请选择相应的模板进行打印"),
          {Column("fCode", QStringLiteral("编码"), 8), Column("fName", QStringLiteral("打印模板名称"), 24),
           Column("fDefaultMark", QStringLiteral("默认"), 4, true)});
    btnPrint = AddButton("btnPrint", QStringLiteral("打印"));
    btnDefault = AddButton("btnDefault", QStringLiteral("设为默认"));
    btnMore = AddButton("btnMore", QStringLiteral("更多送货单格式"));
    ButtonBox->addStretch(1);
    btnClose = AddButton("btnClose", QStringLiteral("关闭(&C)"));
    connect(btnPrint, &QPushButton::clicked, this, &Tfrm_printselect::btnPrintClick);
    connect(btnDefault, &QPushButton::clicked, this, &Tfrm_printselect::SetDefaultClick);
    connect(btnMore, &QPushButton::clicked, this, &Tfrm_printselect::btnMoreClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void Tfrm_printselect::btnPrintClick() {
    PreviewSelected();
}

void Tfrm_printselect::btnMoreClick() {
    // Nothing is opened when templatesPage returns an empty string.
    if (const QString page = supplier::templatesPage(); !page.isEmpty()) shell::open(page);
}
