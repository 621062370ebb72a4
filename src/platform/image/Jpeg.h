#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures kept as JPEG bytes (logos, product pictures) are decoded here through
// libjpeg, so that showing and printing them does not depend on an image plugin.
namespace image {

// A null image when the bytes are not a readable JPEG picture.
QImage decodeJpeg(const QByteArray& bytes);
// A null image when the file is missing or not a readable JPEG picture.
QImage loadJpegFile(const QString& fileName);
// JPEG through libjpeg, other formats (PNG, BMP) through Qt; null when unreadable.
QImage decode(const QByteArray& bytes);
bool isJpeg(const QByteArray& bytes);
// The picture as JPEG bytes (quality 1-100), its resolution kept; empty on failure.
QByteArray encodeJpeg(const QImage& picture, int quality = 90);

} // namespace image
