#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QWidget;
namespace db {
class Connection;
class DataSet;
} // namespace db

// What changes the state of a delivery note: the state actions of the note windows
// (audit, void, sign back, lock, the delete guard and the hiding of a locked note's
// prices) and the sign-back by scanning. The note windows' operations act on the current row of their header
// data set and post through it, so the window's own checks and save transaction apply.
namespace notestate {

// The texts of Fstate.
inline const QString Unprinted = QStringLiteral("未打印");
inline const QString Printed = QStringLiteral("已打印");
inline const QString SignedBack = QStringLiteral("已签回");
inline const QString Voided = QStringLiteral("已作废");

// "审核": after "你确定要审核当前单据吗?" sets fSubmitFlag, fSubmitDate (today) and
// fSubmitUser (the operator) and posts, under the hourglass. A failed post shows
// "操作失败！" with the reason and leaves the note in editing. True when audited.
bool audit(db::DataSet& notes, QWidget* parent);

// "作废": after "你确定要作废当前单据吗?" sets the void flag, date and operator, an
// empty counter-document number, fBeCancel and the state "已作废", posts, then
// requeries and returns to the note. Failures as audit.
bool voidNote(db::DataSet& notes, QWidget* parent);

// "签回": a note already "已签回" only gets "单据号:[...]已签回"; otherwise, after
// "你确定要签回当前单据吗?", the state becomes "已签回", then requery as voidNote. The
// scanning columns are left alone. Failures as audit.
bool signBack(db::DataSet& notes, QWidget* parent);

// "加密" / "解密": sets flock and fzt1 ("加密" or empty text) and posts without asking,
// then "加密成功" / "解密成功". A failed post throws; its message is the window's.
// With no note it says so and changes nothing.
void setLocked(db::DataSet& notes, bool locked, QWidget* parent);

// What a locked note keeps from an operator without the price right, on screen, on
// paper and in every copy: its lines' prices, amounts and cost, and the header's
// amounts that add them up.
inline const QStringList LockedLineFields = {QStringLiteral("fUnitPrice"), QStringLiteral("fMoney"),
                                             QStringLiteral("fPrePrice")};
inline const QStringList LockedHeaderFields = {
    QStringLiteral("Fcurrentmoney"), QStringLiteral("famountmoney"), QStringLiteral("fbalancemoney")};

// Whether the line columns 单价 and 金额 are shown for a note with this lock flag:
// nothing changes (nullopt) while the flag is null; hidden for a locked note unless
// the operator holds the price right.
std::optional<bool> linePricesVisible(const QVariant& lockFlag);

// The guard before a note's delete: unless printed notes may be deleted
// (DeletePrintedOn), a note in the state "已打印" gets "已打印单据，不能进行删除!" and
// false.
bool mayDelete(const QVariant& state, QWidget* parent);

// Sign-back by scanning: when a note of that number (trimmed) that is not voided has
// not been signed back by scanning, every such note of the number becomes "已签回"
// with the operator's name and the sign-back date. Otherwise nothing changes, and
// the result tells a voided note from a number without a note to sign back.
enum class ScanResult { SignedBack, Voided, Unknown };
ScanResult signBackScanned(db::Connection& connection, const QString& number, const QString& operatorName,
                           const QDate& date);

} // namespace notestate
