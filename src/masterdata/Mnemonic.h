#pragma once

#include <QChar>
#include <QString>

// The mnemonic code of a product name: the upper-case letters and digits of the name
// as they stand and, for each Chinese character, the initial of its pinyin reading,
// found by the character's position in the GBK code page (the first-level characters
// of GB2312 are ordered by reading). The first sign or character without an initial
// ends the code: "钢管A" gives "GGA", "PVC管-20" gives "PVCG".
QString MakeMnemonic(const QString& name);

// The initial of the two-byte GBK character b1 b2, or a null character when its
// position lies outside the table (second-level characters, signs, ASCII pairs).
QChar PinyinInitial(unsigned char b1, unsigned char b2);
