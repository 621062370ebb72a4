/*
 * Builds the fixed-size about box: the program picture drawn with the application title and "Ver
 * 8.1" above a centered default "关闭" button that closes the window.
 */
#include "admin/About.h"

#include "admin/Artwork.h"
#include "data/Globals.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), TClosableWindow(this) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(298, 213);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture is drawn at 282×160, close to the label's space, so scaling it to fit barely
    // stretches it.
    Image1->setPixmap(
        programPicture(QSize(282, 160), QString::fromUtf8(AppTitle), QStringLiteral("Ver 8.1")));
    Image1->setScaledContents(true);

    OKButton = new QPushButton(QStringLiteral("关闭"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Image1, 1);
    layout->addWidget(OKButton, 0, Qt::AlignCenter);
}
