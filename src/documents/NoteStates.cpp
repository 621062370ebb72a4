/*
 * Carries out the delivery-note state changes declared in the header. The window actions edit the
 * current row of the passed data set, set their columns inside one lambda and post through
 * postState, which turns any thrown error into a single error box; void and sign-back then requery
 * and return to the row by its fID. Sign-back by scanning runs SQL straight on a connection
 * against tsellout, first counting candidates and only then updating. The void state text written
 * inside the SQL must stay equal to the header's Voided.
 */
#include "documents/NoteStates.h"

#include "clock/Clock.h"
#include "data/Globals.h"
#include "db/DataSet.h"
#include "documents/NoteOptions.h"
#include "ui/Dialogs.h"

#include <functional>

namespace notestate {

namespace {

// A voided note (its void flag or its state says so) is never signed back.
const char* const kUnscanned =
    "select count(*) from tsellout where fpostingflag = 0 and rtrim(fNO) = :no collate nocase"
    " and ifnull(fCancelFlag, 0) = 0 and rtrim(ifnull(Fstate, '')) <> '已作废'";
// Updates every row of the number that passes the same void test, whatever its fpostingflag; the
// count of kUnscanned only decides whether it runs at all. fNO is compared with trailing blanks
// cut and without regard to letter case.
const char* const kSignBackScanned =
    "update tsellout set Fstate = :state, fpostinguser = :user, fpostingdate = :date, fpostingflag = 1 "
    "where rtrim(fNO) = :no collate nocase and ifnull(fCancelFlag, 0) = 0 and rtrim(ifnull(Fstate, '')) <> "
    "'已作废'";
// Asked only when no unscanned candidate exists, to tell a voided number from one with no note or
// one already signed back by scanning; either the flag or the state text counts as voided.
const char* const kVoided = "select count(*) from tsellout where rtrim(fNO) = :no collate nocase"
                            " and (ifnull(fCancelFlag, 0) <> 0 or rtrim(ifnull(Fstate, '')) = '已作废')";

// Stamps carry today's date with the time set to 00:00.
QDateTime todayAtMidnight() {
    return QDateTime(sysclock::today(), QTime(0, 0));
}

void set(db::DataSet& notes, const char* field, const QVariant& value) {
    notes.fieldByName(QString::fromLatin1(field))->setValue(value);
}

// Puts the note into editing, lets change set its columns and posts, under the
// hourglass. A failure shows "操作失败！" with its reason (after the box of the save
// that refused it, whose reason it repeats) and leaves the note in editing.
bool postState(db::DataSet& notes, QWidget* parent, const std::function<void()>& change) {
    // reason is filled by the catch branches and shown only after the inner block closes, so the
    // hourglass is gone before the error box appears.
    QString reason;
    {
        dialogs::BusyCursor busy;
        try {
            notes.edit();
            change();
            notes.post();
            return true;
        } catch (const db::Abort& e) {
            reason = e.reason();
        } catch (const db::Error& e) {
            reason = e.message();
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        }
    }
    dialogs::errorWithDetail(QStringLiteral("操作失败！"), reason, parent);
    return false;
}

// Reads the notes again and returns to the one of that internal id.
void reloadAt(db::DataSet& notes, const QVariant& id) {
    dialogs::BusyCursor busy;
    // requery re-reads the rows and loses the current one, hence the locate by the fID read before
    // the change.
    notes.requery();
    notes.locate(QStringLiteral("fID"), id);
}

} // namespace

bool audit(db::DataSet& notes, QWidget* parent) {
    if (!dialogs::warningOkCancel(QStringLiteral("你确定要审核当前单据吗?"), parent)) return false;
    return postState(notes, parent, [&] {
        set(notes, "fSubmitFlag", true);
        set(notes, "fSubmitDate", todayAtMidnight());
        set(notes, "fSubmitUser", CurrentOperatorName);
    });
}

bool voidNote(db::DataSet& notes, QWidget* parent) {
    // Read before anything edits or reloads the row, because reloadAt needs it after the requery.
    const QVariant id = notes.fieldByName(QStringLiteral("fID"))->value();
    if (!dialogs::warningOkCancel(QStringLiteral("你确定要作废当前单据吗?"), parent)) return false;
    const bool posted = postState(notes, parent, [&] {
        set(notes, "fCancelFlag", true);
        set(notes, "fCancelDate", todayAtMidnight());
        set(notes, "fCancelUser", CurrentOperatorName);
        set(notes, "fCancelNO", QStringLiteral(""));
        set(notes, "fBeCancel", true);
        set(notes, "Fstate", Voided);
    });
    if (posted) reloadAt(notes, id);
    return posted;
}

bool signBack(db::DataSet& notes, QWidget* parent) {
    if (!notes.isActive() || notes.isEmpty()) {
        // Editing an empty list would start a new note.
        dialogs::error(QStringLiteral("没有可签回的单据!"), parent);
        return false;
    }
    const QString number = notes.fieldByName(QStringLiteral("fNO"))->asString();
    const QVariant id = notes.fieldByName(QStringLiteral("fID"))->value();
    // Compared exactly, without trimming, against the state text.
    if (notes.fieldByName(QStringLiteral("Fstate"))->asString() == SignedBack) {
        dialogs::message(QStringLiteral("单据号:[") + number + QStringLiteral("]已签回"), parent);
        return false;
    }
    if (!dialogs::warningOkCancel(QStringLiteral("你确定要签回当前单据吗?"), parent)) return false;
    const bool posted = postState(notes, parent, [&] { set(notes, "Fstate", SignedBack); });
    if (posted) reloadAt(notes, id);
    return posted;
}

void setLocked(db::DataSet& notes, bool locked, QWidget* parent) {
    if (!notes.isActive() || notes.isEmpty()) {
        // Editing an empty list would start a new note.
        dialogs::error(locked ? QStringLiteral("没有可加密的单据!") : QStringLiteral("没有可解密的单据!"),
                       parent);
        return;
    }
    // Runs outside postState: no hourglass here and nothing is caught, so the success message only
    // follows a post that returned.
    notes.edit();
    set(notes, "flock", locked);
    set(notes, "fzt1", locked ? QStringLiteral("加密") : QStringLiteral(""));
    notes.post();
    dialogs::message(locked ? QStringLiteral("加密成功") : QStringLiteral("解密成功"), parent);
}

std::optional<bool> linePricesVisible(const QVariant& lockFlag) {
    if (lockFlag.isNull()) return std::nullopt;
    // Example: a blank PriceRightFlag and a true flag give false (hidden); a non-blank
    // PriceRightFlag or a false flag gives true.
    return !(PriceRightFlag.trimmed().isEmpty() && lockFlag.toBool());
}

bool mayDelete(const QVariant& state, QWidget* parent) {
    // A state padded with blanks still counts as printed because of trimmed(); a null state
    // becomes empty text and passes.
    if (DeletePrintedOn || state.toString().trimmed() != Printed) return true;
    dialogs::message(QStringLiteral("已打印单据，不能进行删除!"), parent);
    return false;
}

ScanResult signBackScanned(db::Connection& connection, const QString& number, const QString& operatorName,
                           const QDate& date) {
    // The number is trimmed once and used in every statement; a scanned " N001 " with one
    // unscanned, unvoided row counts 1 and is updated with fpostingflag 1 and the date at 00:00.
    const QString no = number.trimmed();
    if (connection.scalar(QString::fromUtf8(kUnscanned), {{QStringLiteral("no"), no}}).toInt() == 0)
        return connection.scalar(QString::fromUtf8(kVoided), {{QStringLiteral("no"), no}}).toInt() > 0
                   ? ScanResult::Voided
                   : ScanResult::Unknown;
    connection.execute(QString::fromUtf8(kSignBackScanned),
                       {{QStringLiteral("state"), SignedBack},
                        {QStringLiteral("user"), operatorName.trimmed()},
                        {QStringLiteral("date"), QDateTime(date, QTime(0, 0))},
                        {QStringLiteral("no"), no}});
    return ScanResult::SignedBack;
}

} // namespace notestate
