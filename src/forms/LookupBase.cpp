/*
 * Builds a fixed-size dialog centred on its owner, with Panel1 above a right-aligned row of "清除",
 * "确定" and "取消". Only "取消" is connected here; plain Esc clicks it, so Esc and the button follow
 * the same handler, which rejects only a modal dialog. showEvent freezes whatever size the dialog
 * has when shown.
 */
#include "forms/LookupBase.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLookupBase::TfrmLookupBase(QWidget* parent) : TfrmBase(parent) {
    setWindowTitle(QStringLiteral("所有查询条件窗体的基类"));
    // Setting the window flags replaces those TfrmBase gave the window, making it a dialog without
    // a resizable border.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setPlacement(Placement::OwnerCenter);
    resize(367, 307);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setMinimumSize(350, 233);

    bitbtnClear = new QPushButton(QStringLiteral("清除"), this);
    bitbtnClear->setObjectName(QStringLiteral("bitbtnClear"));
    bitbtnOk = new QPushButton(QStringLiteral("确定"), this);
    bitbtnOk->setObjectName(QStringLiteral("bitbtnOk"));
    bitbtnOk->setDefault(true);
    bitbtnClose = new QPushButton(QStringLiteral("取消"), this);
    bitbtnClose->setObjectName(QStringLiteral("bitbtnClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bitbtnClear);
    buttons->addWidget(bitbtnOk);
    buttons->addWidget(bitbtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Panel1, 1);
    layout->addLayout(buttons);

    connect(bitbtnClose, &QPushButton::clicked, this, [this] { bitbtnCloseClick(); });
}

void TfrmLookupBase::FormClose(CloseAction&) {}

void TfrmLookupBase::bitbtnCloseClick() {
    // In a modeless dialog nothing happens here.
    if (isModal()) reject();
}

void TfrmLookupBase::keyPressEvent(QKeyEvent* event) {
    // Only Esc with no modifier is taken; Shift+Esc and the like go on to TfrmBase.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        bitbtnClose->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmLookupBase::showEvent(QShowEvent* event) {
    // A fixed dialog border: the size the derived dialog chose is kept.
    setFixedSize(size());
    TfrmBase::showEvent(event);
}
