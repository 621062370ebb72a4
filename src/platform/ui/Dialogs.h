#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every message box, question and file dialog of the program goes through here, so
// that texts and buttons are the program's own and tests can answer them.
namespace dialogs {

enum class Button { None = 0x0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
Q_DECLARE_FLAGS(Buttons, Button)

enum class Icon { None, Information, Warning, Question, Error };

struct Box {
    Icon icon = Icon::None;
    QString caption;
    QString text;
    Buttons buttons = Button::Ok;
};

// Shows a box modally and returns the pressed button (Cancel, or No when there is
// no Cancel, when the box is closed otherwise).
Button show(const Box& box, QWidget* parent = nullptr);

// The caption of plain messages and error boxes.
void setProgramTitle(const QString& title);

// The kinds of box the program uses.
void message(const QString& text, QWidget* parent = nullptr); // plain, the program's title, OK
void information(const QString& text, const QString& caption, QWidget* parent = nullptr);
bool informationOkCancel(const QString& text, const QString& caption, QWidget* parent = nullptr);
bool warningOkCancel(const QString& text, QWidget* parent = nullptr); // true on OK
Button warningYesNoCancel(const QString& text, QWidget* parent = nullptr);
bool question(const QString& text, const QString& caption, QWidget* parent = nullptr); // OK/Cancel
bool confirmYesNo(const QString& text, QWidget* parent = nullptr);                     // true on Yes
void error(const QString& text, QWidget* parent = nullptr);                            // error box, OK
// An error box whose text is prefix + CR LF + detail ("存盘失败！\r\n...").
void errorWithDetail(const QString& prefix, const QString& detail, QWidget* parent = nullptr);

// File dialogs. Filters are written as "描述|*.ext|描述2|*.a;*.b". An empty result
// means the dialog was cancelled.
QString saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& proposedName = {}, const QString& defaultSuffix = {});
QString openFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& dir = {});
QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir = {});

// Converts "描述|*.ext" filters to the file dialog's notation.
QString toDialogFilter(const QString& filter);

// Shows the hourglass cursor while alive.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Unattended answering for tests. Once enabled, no real dialog ever opens: boxes
// take queued answers (or their first button when none is queued) and file
// dialogs take queued names (or are cancelled).
namespace testing {
void enable();
bool enabled();
void queueAnswer(Button answer);
void queueFileName(const QString& path); // an empty path cancels that dialog
// Called for each box instead of the queue when set (lets a test act while a
// modal box would be open).
void setHandler(std::function<Button(const Box&)> handler);
const QList<Box>& shown();
QStringList texts();
QString lastText();
void clear();
} // namespace testing

} // namespace dialogs

Q_DECLARE_OPERATORS_FOR_FLAGS(dialogs::Buttons)
