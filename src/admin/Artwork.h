#pragma once

#include <QPixmap>
#include <QString>

// The program's picture for the login dialog and the about box: a blue gradient
// with the title, drawn at the size asked for so it never looks stretched.
QPixmap programPicture(const QSize& size, const QString& title, const QString& subtitle = {});
