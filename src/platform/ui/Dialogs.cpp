/*
 * Sends every message box and file dialog through show and the file-name functions. When testing
 * is enabled, a process-wide TestState takes the place of windows: each box is recorded, then
 * answered by the handler, else by the next queued answer, else by its first button. File requests
 * are recorded and take queued names. Real boxes are QMessageBox with the program's own button
 * texts, mapped back to Button. File dialogs convert "描述|*.ext" filters and set their own Chinese
 * labels.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <deque>

namespace dialogs {

namespace {

// handler takes precedence over answers; shown collects every box and every file request in call
// order.
struct TestState {
    bool enabled = false;
    std::deque<Button> answers;
    std::deque<QString> fileNames;
    std::function<Button(const Box&)> handler;
    QList<Box> shown;
};

// A function-local static, so the state exists on first use whatever the order of static
// initialisation.
TestState& state() {
    static TestState s;
    return s;
}

// Left empty, appTitle falls back to the application name.
QString& programTitle() {
    static QString title;
    return title;
}

QString appTitle() {
    return programTitle().isEmpty() ? QCoreApplication::applicationName() : programTitle();
}

// Priority is Ok, Yes, No, Cancel: Yes|No|Cancel gives Yes and No|Cancel gives No. No flags at all
// gives None. The result is the default button and the test answer when nothing is queued.
Button firstButton(Buttons b) {
    for (Button x : {Button::Ok, Button::Yes, Button::No, Button::Cancel})
        if (b.testFlag(x)) return x;
    return Button::None;
}

// The answer for Escape or closing: Cancel if offered, else No, else the first button. Yes|No
// gives No; Ok alone gives Ok.
Button escapeButton(Buttons b) {
    if (b.testFlag(Button::Cancel)) return Button::Cancel;
    if (b.testFlag(Button::No)) return Button::No;
    return firstButton(b);
}

// A file request is recorded with caption "file" and empty text, so texts() leaves it out. An
// empty queue returns empty text, which callers read as cancelled.
QString takeFileName() {
    auto& s = state();
    s.shown.append(Box{Icon::None, QStringLiteral("file"), QString(), Button::None});
    if (s.fileNames.empty()) return {};
    const QString name = s.fileNames.front();
    s.fileNames.pop_front();
    return name;
}

} // namespace

Button show(const Box& box, QWidget* parent) {
    auto& s = state();
    // Test order: record the box, then the handler, then the queue, then the first button. No
    // window is created.
    if (s.enabled) {
        s.shown.append(box);
        if (s.handler) return s.handler(box);
        if (!s.answers.empty()) {
            const Button b = s.answers.front();
            s.answers.pop_front();
            return b;
        }
        return firstButton(box.buttons);
    }
    // Without a parent the box is placed over the active window.
    QMessageBox mb(parent ? parent : QApplication::activeWindow());
    mb.setWindowTitle(box.caption);
    mb.setText(box.text);
    switch (box.icon) {
    case Icon::Information:
        mb.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        mb.setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        mb.setIcon(QMessageBox::Question);
        break;
    case Icon::Error:
        mb.setIcon(QMessageBox::Critical);
        break;
    case Icon::None:
        mb.setIcon(QMessageBox::NoIcon);
        break;
    }
    // The platform ships no translations: the buttons carry the program's own texts.
    struct Def {
        Button b;
        const char* text;
        QMessageBox::ButtonRole role;
    };
    // The array order is the order in which buttons are added: Ok, Yes, No, Cancel.
    static const Def defs[] = {{Button::Ok, "确定", QMessageBox::AcceptRole},
                               {Button::Yes, "是", QMessageBox::YesRole},
                               {Button::No, "否", QMessageBox::NoRole},
                               {Button::Cancel, "取消", QMessageBox::RejectRole}};
    // Turns the clicked QPushButton back into a Button.
    QHash<QAbstractButton*, Button> map;
    for (const Def& d : defs) {
        if (!box.buttons.testFlag(d.b)) continue;
        QPushButton* pb = mb.addButton(QString::fromUtf8(d.text), d.role);
        map.insert(pb, d.b);
        if (d.b == firstButton(box.buttons)) mb.setDefaultButton(pb);
        if (d.b == escapeButton(box.buttons)) mb.setEscapeButton(pb);
    }
    mb.exec();
    // When no mapped button was clicked, the escape answer is returned, so closing a Yes|No box
    // counts as No.
    return map.value(mb.clickedButton(), escapeButton(box.buttons));
}

void setProgramTitle(const QString& title) {
    programTitle() = title;
}

void message(const QString& text, QWidget* parent) {
    show({Icon::None, appTitle(), text, Button::Ok}, parent);
}

void information(const QString& text, const QString& caption, QWidget* parent) {
    show({Icon::Information, caption, text, Button::Ok}, parent);
}

bool informationOkCancel(const QString& text, const QString& caption, QWidget* parent) {
    // True only on Ok; Cancel and closing both give false.
    return show({Icon::Information, caption, text, Button::Ok | Button::Cancel}, parent) == Button::Ok;
}

bool warningOkCancel(const QString& text, QWidget* parent) {
    return show({Icon::Warning, QStringLiteral("警告"), text, Button::Ok | Button::Cancel}, parent) ==
           Button::Ok;
}

Button warningYesNoCancel(const QString& text, QWidget* parent) {
    return show({Icon::Warning, QStringLiteral("警告"), text, Button::Yes | Button::No | Button::Cancel},
                parent);
}

bool question(const QString& text, const QString& caption, QWidget* parent) {
    return show({Icon::Question, caption, text, Button::Ok | Button::Cancel}, parent) == Button::Ok;
}

bool confirmYesNo(const QString& text, QWidget* parent) {
    return show({Icon::Question, QStringLiteral("确认"), text, Button::Yes | Button::No}, parent) ==
           Button::Yes;
}

void error(const QString& text, QWidget* parent) {
    show({Icon::Error, appTitle(), text, Button::Ok}, parent);
}

void errorWithDetail(const QString& prefix, const QString& detail, QWidget* parent) {
    // The detail starts on a new line: "存盘失败！" and "x" give "存盘失败！\r\nx".
    error(prefix + QStringLiteral("\r\n") + detail, parent);
}

// Pairs of description and patterns: "文本|*.txt|图片|*.a;*.b" becomes "文本 (*.txt);;图片 (*.a *.b)". A
// trailing description with no pattern part is dropped by the i + 1 bound.
QString toDialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& proposedName, const QString& defaultSuffix) {
    if (state().enabled) return takeFileName();
    QFileDialog d(parent, caption, proposedName, toDialogFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setOption(QFileDialog::DontUseNativeDialog, false);
    // A suffix given as "*.xls" is passed on as "xls".
    if (!defaultSuffix.isEmpty()) d.setDefaultSuffix(QString(defaultSuffix).remove(QStringLiteral("*.")));
    // An existing file of the chosen name is overwritten without a question (the
    // platform's own question would be in English).
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    d.setLabelText(QFileDialog::LookIn, QStringLiteral("保存在:"));
    d.setLabelText(QFileDialog::FileName, QStringLiteral("文件名:"));
    d.setLabelText(QFileDialog::FileType, QStringLiteral("保存类型:"));
    d.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // Cancelling, or accepting with nothing selected, returns empty text.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().first();
}

QString openFileName(QWidget* parent, const QString& caption, const QString& filter, const QString& dir) {
    if (state().enabled) return takeFileName();
    QFileDialog d(parent, caption, dir, toDialogFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围:"));
    d.setLabelText(QFileDialog::FileName, QStringLiteral("文件名:"));
    d.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型:"));
    d.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().first();
}

QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    if (state().enabled) return takeFileName();
    // In test mode the queued name stands for the chosen directory as well.
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

// Qt keeps a stack of override cursors, so nested BusyCursors each push one and the destructor
// pops exactly one.
BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

namespace testing {
// Nothing turns test mode off again; clear leaves it enabled.
void enable() {
    state().enabled = true;
}
bool enabled() {
    return state().enabled;
}
void queueAnswer(Button answer) {
    state().answers.push_back(answer);
}
void queueFileName(const QString& path) {
    state().fileNames.push_back(path);
}
void setHandler(std::function<Button(const Box&)> handler) {
    state().handler = std::move(handler);
}
const QList<Box>& shown() {
    return state().shown;
}
QStringList texts() {
    QStringList t;
    for (const Box& b : state().shown)
        if (!b.text.isEmpty()) t << b.text;
    return t;
}
QString lastText() {
    const QStringList t = texts();
    return t.isEmpty() ? QString() : t.last();
}
// Resets the queues, handler and record but not enabled.
void clear() {
    auto& s = state();
    s.answers.clear();
    s.fileNames.clear();
    s.handler = nullptr;
    s.shown.clear();
}
} // namespace testing

} // namespace dialogs
