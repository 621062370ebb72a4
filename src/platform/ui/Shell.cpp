/*
 * Hands targets to the desktop: paths of existing files are opened as local files, other text as
 * addresses, and programs are started detached. Once testing is enabled, a process-wide TestState
 * records each request as prefix plus target and reports failure only for listed targets, so
 * nothing real starts.
 */
#include "ui/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace shell {

namespace {
struct TestState {
    bool enabled = false;
    QStringList failing;
    QStringList requests;
};
TestState& state() {
    static TestState s;
    return s;
}

// The request is recorded before the failure check, so failing targets still appear in requests().
bool record(const QString& request, const QString& target) {
    state().requests << request + target;
    return !state().failing.contains(target);
}

QUrl toUrl(const QString& target) {
    // A path of an existing file opens as that file; anything else is an address.
    if (QFileInfo::exists(target)) return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    return QUrl(target);
}
} // namespace

bool open(const QString& target) {
    if (state().enabled) return record(QStringLiteral("open:"), target);
    const QUrl url = toUrl(target);
    if (!url.isValid() || url.isEmpty()) return false;
    // A file URL naming a missing file fails without asking the desktop.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return false;
    return QDesktopServices::openUrl(url);
}

bool start(const QString& program) {
    if (state().enabled) return record(QStringLiteral("start:"), program);
    // Started with no arguments; the result only says whether the process could be launched.
    return QProcess::startDetached(program, {});
}

namespace testing {
void enable() {
    state().enabled = true;
}
void setFailing(const QStringList& targets) {
    state().failing = targets;
}
QStringList requests() {
    return state().requests;
}
// Test mode stays enabled.
void clear() {
    state().requests.clear();
    state().failing.clear();
}
} // namespace testing

} // namespace shell
