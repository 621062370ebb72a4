#pragma once

#include <QString>

namespace report {

// A money amount in Chinese upper-case figures as printed on financial papers:
// 123.45 -> "壹佰贰拾叁元肆角伍分", 10 -> "壹拾元整", 0 -> "零元整",
// -5 -> "负伍元整". The amount is rounded to the fen (half away from zero); an
// amount that is not finite or not below 10^12 yuan gives an empty text.
QString chineseMoney(double amount);

} // namespace report
