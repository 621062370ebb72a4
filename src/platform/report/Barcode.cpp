/*
 * Turns text into Code 128 bar patterns and QR module matrices and paints them with a QPainter.
 * code128Modules picks start C for an even-length all-digit text and start B otherwise, adds the
 * weighted modulo-103 check value and the stop symbol, then expands each value's widths into
 * alternating bar and space modules. qrEncode passes the UTF-8 bytes to libqrencode at error level
 * M and copies each cell's dark bit. The draw functions scale the modules to the given rectangle,
 * fill only the dark ones in black, and restore the painter's state afterwards.
 */
#include "report/Barcode.h"

#include <QPainter>
#include <qrencode.h>

namespace report {

namespace {

// Widths of bar, space, bar, ... for each Code 128 value; 106 is the stop symbol.
const char* const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

} // namespace

std::vector<bool> code128Modules(const QString& text) {
    if (text.isEmpty()) return {};
    std::vector<int> values;
    // Set C packs two digits into one value, so it needs an even count; an odd-length digit string
    // falls back to set B.
    bool digitsOnly = text.size() % 2 == 0;
    for (QChar c : text) {
        // Only printable ASCII fits set B; any other character yields no modules, so nothing is
        // drawn.
        if (c.unicode() < 32 || c.unicode() > 126) return {};
        if (!c.isDigit()) digitsOnly = false;
    }
    if (digitsOnly) {
        values.push_back(kStartC);
        for (int i = 0; i < text.size(); i += 2)
            values.push_back(text[i].digitValue() * 10 + text[i + 1].digitValue());
    } else {
        values.push_back(kStartB);
        // Subtracting 32 maps space to value 0 and tilde to value 94.
        for (QChar c : text)
            values.push_back(c.unicode() - 32);
    }
    // The check is the start value plus each later value times its position: for "1234" that is
    // 105 + 1*12 + 2*34 = 185, and 185 % 103 = 82.
    int check = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        check += int(i) * values[i];
    values.push_back(check % 103);
    values.push_back(kStop);

    std::vector<bool> modules;
    for (int v : values) {
        bool bar = true;
        // Each pattern digit is a width in modules, starting with a bar and then alternating
        // between space and bar.
        for (const char* w = kPatterns[v]; *w; ++w) {
            modules.insert(modules.end(), size_t(*w - '0'), bar);
            bar = !bar;
        }
    }
    return modules;
}

QrMatrix qrEncode(const QString& text) {
    if (text.isEmpty()) return {};
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the smallest symbol the data fits.
    QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code) return {};
    QrMatrix m;
    m.size = code->width;
    m.modules.resize(size_t(m.size) * size_t(m.size));
    for (size_t i = 0; i < m.modules.size(); ++i)
        m.modules[i] = code->data[i] & 1;
    QRcode_free(code);
    return m;
}

void drawCode128(QPainter& p, const QRectF& rect, const QString& text) {
    const std::vector<bool> modules = code128Modules(text);
    if (modules.empty()) return;
    // Every module gets an equal share of the rectangle's width, and no quiet zone is added.
    const double w = rect.width() / double(modules.size());
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Runs of equal modules are merged into one rectangle, so adjacent bars show no seams.
    for (size_t i = 0; i < modules.size();) {
        size_t j = i;
        while (j < modules.size() && modules[j] == modules[i])
            ++j;
        if (modules[i])
            p.drawRect(QRectF(rect.left() + double(i) * w, rect.top(), double(j - i) * w, rect.height()));
        i = j;
    }
    p.restore();
}

void drawQrCode(QPainter& p, const QRectF& rect, const QString& text) {
    const QrMatrix m = qrEncode(text);
    if (m.size == 0) return;
    // The square fills the shorter side and is centred in the rectangle.
    const double side = std::min(rect.width(), rect.height());
    const double cell = side / m.size;
    const QPointF origin(rect.center().x() - side / 2, rect.center().y() - side / 2);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x)
            if (m.modules[size_t(y) * size_t(m.size) + size_t(x)])
                // A hair of overlap keeps anti-aliased seams from showing between cells.
                p.drawRect(QRectF(origin.x() + x * cell, origin.y() + y * cell, cell * 1.02, cell * 1.02));
    p.restore();
}

} // namespace report
