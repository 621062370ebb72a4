// delivery-mkdb [--demo] [--password-stdin] FILE
// Writes a new database file for the program. The password, when wanted, is read
// as one line from standard input so that it never shows in a process list or a
// shell history; at a terminal it is asked for twice and not echoed. Exit codes:
// 0 written, 1 not written, 2 wrong command line or no password.

#include "mkdb/Schema.h"

#include "db/Error.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const kUsage = "用法: delivery-mkdb [--demo] [--password-stdin] 文件名\n"
                           "  --demo            写入演示数据\n"
                           "  --password-stdin  从标准输入读取一行作为数据库密码（不给则不加密）\n";

void say(const QString& text, FILE* stream = stderr) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

// Turns the terminal's echo off for its lifetime, when standard input is one.
class HiddenInput {
public:
    HiddenInput() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        hidden_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~HiddenInput() {
        if (hidden_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    termios saved_{};
    bool hidden_ = false;
};

QString promptedLine(const QString& prompt) {
    const QByteArray bytes = prompt.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    return schema::readPasswordLine();
}

// The password from standard input; empty when none was given. At a terminal the
// operator cannot see what was typed, so a second entry must match the first:
// nothing when it does not.
std::optional<QString> readPassword() {
    if (!isatty(STDIN_FILENO)) return schema::readPasswordLine();
    HiddenInput hidden;
    const QString first = promptedLine(QStringLiteral("请输入数据库密码: "));
    if (first.isEmpty() || promptedLine(QStringLiteral("请再输入一次: ")) == first) return first;
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bool demo = false, passwordFromStdin = false;
    QString fileName;
    const QStringList args = app.arguments().mid(1);
    for (const QString& arg : args) {
        if (arg == QLatin1String("--demo")) {
            demo = true;
        } else if (arg == QLatin1String("--password-stdin")) {
            passwordFromStdin = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.startsWith(QLatin1Char('-')) || !fileName.isEmpty()) {
            say(QStringLiteral("无法识别的参数: %1").arg(arg));
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            fileName = arg;
        }
    }
    if (fileName.isEmpty()) {
        say(QStringLiteral("请指定要创建的数据库文件名"));
        std::fputs(kUsage, stderr);
        return 2;
    }

    QString password;
    if (passwordFromStdin) {
        const std::optional<QString> typed = readPassword();
        if (!typed) {
            say(QStringLiteral("两次输入的密码不一致，文件未创建"));
            return 2;
        }
        password = *typed;
        if (password.isEmpty()) {
            say(QStringLiteral("没有从标准输入读到密码，文件未创建"));
            return 2;
        }
    }

    try {
        schema::createDatabase(fileName, password, demo);
    } catch (const db::Error& e) {
        say(e.message());
        return 1;
    } catch (const std::exception& e) {
        say(QStringLiteral("创建数据库失败: %1").arg(QString::fromLocal8Bit(e.what())));
        return 1;
    }
    say(demo ? QStringLiteral("已创建数据库 %1（含演示数据）").arg(fileName)
             : QStringLiteral("已创建数据库 %1").arg(fileName),
        stdout);
    return 0;
}
