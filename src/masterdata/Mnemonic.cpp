/*
 * Turns a product name into its mnemonic code by encoding it as GBK and walking the bytes: ASCII
 * letters and digits are copied upper-cased one byte at a time, and any other byte starts a
 * two-byte pair whose initial PinyinInitial looks up in a table of letter ranges.
 */
#include "masterdata/Mnemonic.h"

#include <QStringEncoder>

namespace {

struct InitialRange {
    char letter;
    int from;
    int to;
};

// GBK positions b1 * 256 + b2, both ends included. I, U and V have no range.
const InitialRange kInitials[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

// Bytes of a two-byte GBK character lie above the ASCII range, so they never match here.
bool isAsciiLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

QChar PinyinInitial(unsigned char b1, unsigned char b2) {
    // The ranges are searched in order and the first one holding the position gives the letter; no
    // match gives a null QChar.
    const int value = b1 * 256 + b2;
    for (const InitialRange& r : kInitials)
        if (value >= r.from && value <= r.to) return QLatin1Char(r.letter);
    return {};
}

QString MakeMnemonic(const QString& name) {
    // A character that GBK cannot hold becomes "?", which ends the code like any sign.
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(name);
    QString result;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (isAsciiLetterOrDigit(b)) {
            result += QChar(QLatin1Char(char(b))).toUpper();
            ++i;
            continue;
        }
        // A lone last byte is paired with 0, so the read never goes past the end of the array.
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes.at(i + 1)) : 0;
        const QChar initial = PinyinInitial(b, next);
        // Spaces, signs, dashes and characters outside the table end the code here; nothing after
        // them is read.
        if (initial.isNull()) break;
        result += initial;
        i += 2;
    }
    return result;
}
