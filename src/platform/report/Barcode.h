#pragma once

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace report {

// Bars of a Code 128 symbol (start, data, check digit, stop), one entry per module,
// true for a bar. Code set C for texts of an even number of digits, code set B
// otherwise; empty when the text holds characters outside printable ASCII.
std::vector<bool> code128Modules(const QString& text);

// A QR code of the text in UTF-8 (error correction level M): a square of
// size*size modules, row by row, true for a dark module. Empty when the text
// does not fit into a QR code.
struct QrMatrix {
    int size = 0;
    std::vector<bool> modules;
};
QrMatrix qrEncode(const QString& text);

// Draws the symbol into rect (QR codes as a square in its centre); draws nothing
// for a text that cannot be encoded.
void drawCode128(QPainter& p, const QRectF& rect, const QString& text);
void drawQrCode(QPainter& p, const QRectF& rect, const QString& text);

} // namespace report
