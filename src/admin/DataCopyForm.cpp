/*
 * Builds the window that the backup and restore windows share: a prompt, a path box with its
 * chooser, a progress bar counted in thousandths, and the start and cancel buttons, stacked top to
 * bottom. Only "取消" is wired here; subclasses connect btnChoose and btnStart and feed showProgress
 * during a copy.
 */
#include "admin/DataCopyForm.h"

#include "forms/ChildWindow.h"
#include "ui/Fonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TDataCopyForm::TDataCopyForm(const QString& prompt, const QString& startCaption, QWidget* parent)
    : QWidget(parent, Qt::Window), TClosableWindow(this) {
    setFont(ui::designFont(QStringLiteral("宋体"), 12));
    resize(427, 202);
    centreOnOwner(this);

    Label1 = new QLabel(prompt, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The label's mnemonic, if it has one, moves focus to the path box.
    Label1->setBuddy(Edit1);
    btnChoose = new QPushButton(QStringLiteral("选择"), this);
    btnChoose->setObjectName(QStringLiteral("btnChoose"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    btnStart = new QPushButton(startCaption, this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* path = new QHBoxLayout;
    path->addWidget(Edit1, 1);
    path->addWidget(btnChoose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(Label1);
    layout->addLayout(path);
    layout->addWidget(ProgressBar1);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TDataCopyForm::showProgress(qint64 done, qint64 total) {
    // The bar counts in thousandths, so files beyond the bar's integer range fit.
    ProgressBar1->setRange(0, 1000);
    // done * 1000 is computed in 64 bits before the division: 1.5 GB done of 3 GB gives 500, and a
    // total of zero or less shows an empty bar.
    ProgressBar1->setValue(total > 0 ? int(done * 1000 / total) : 0);
}
