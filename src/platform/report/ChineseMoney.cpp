#include "report/ChineseMoney.h"

#include "db/Connection.h"

#include <cmath>

namespace report {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kPlaces = QStringLiteral("仟佰拾"); // within a group of four, from the left
const QString kGroups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿")};

// The yuan part, read in groups of four digits from the highest. A run of zeros
// between two non-zero digits reads as one "零", except zeros that close a group
// (100000 is 壹拾万, not 壹拾万零); a group of four zeros drops its group word.
QString yuanText(qint64 yuan) {
    QString digits = QString::number(yuan);
    const int pad = (4 - digits.size() % 4) % 4;
    digits.prepend(QString(pad, QLatin1Char('0')));
    const int groups = int(digits.size() / 4);
    QString out;
    bool pendingZero = false;
    for (int g = 0; g < groups; ++g) {
        bool groupHasDigit = false;
        for (int i = 0; i < 4; ++i) {
            const int d = digits[g * 4 + i].digitValue();
            if (d == 0) {
                if (!out.isEmpty()) pendingZero = true;
                continue;
            }
            if (pendingZero) out += kDigits[0];
            pendingZero = false;
            out += kDigits[d];
            if (i < 3) out += kPlaces[i];
            groupHasDigit = true;
        }
        if (groupHasDigit) {
            out += kGroups[groups - 1 - g];
            pendingZero = false;
        }
    }
    return out;
}

} // namespace

QString chineseMoney(double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e12) return {};
    const qint64 fenTotal = std::llround(std::fabs(db::roundTo(amount, 2)) * 100.0);
    const qint64 yuan = fenTotal / 100;
    const int jiao = int(fenTotal / 10 % 10);
    const int fen = int(fenTotal % 10);
    if (fenTotal == 0) return QStringLiteral("零元整");

    QString out = amount < 0 ? QStringLiteral("负") : QString();
    if (yuan > 0) out += yuanText(yuan) + QStringLiteral("元");
    if (jiao == 0 && fen == 0) return out + QStringLiteral("整");
    if (jiao > 0)
        out += kDigits[jiao] + QStringLiteral("角");
    else if (yuan > 0)
        out += kDigits[0]; // 壹元零伍分
    if (fen > 0) out += kDigits[fen] + QStringLiteral("分");
    return out;
}

} // namespace report
