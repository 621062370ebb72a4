#pragma once

#include <QString>
#include <exception>
#include <string>

namespace db {

// A failure reported by the database engine (or by the data-set layer), with the
// engine's extended result code as its native code (0 when the layer raised it).
class Error : public std::exception {
public:
    explicit Error(QString message, int nativeCode = 0)
        : message_(std::move(message)), nativeCode_(nativeCode), utf8_(message_.toStdString()) {}

    const QString& message() const { return message_; }
    int nativeCode() const { return nativeCode_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    int nativeCode_;
    std::string utf8_;
};

// A silent abort: handlers throw it to stop an operation after they have told the
// user why (or when nothing needs saying). Callers catch it and show nothing.
class Abort : public std::exception {
public:
    Abort() = default;
    // What the handler has told the user, for a caller that reports the failure of its
    // larger operation in its own words too.
    explicit Abort(QString reason) : reason_(std::move(reason)) {}
    const QString& reason() const { return reason_; }
    const char* what() const noexcept override { return "aborted"; }

private:
    QString reason_;
};

// One entry of a connection's error list: the engine's message and native code.
struct ProviderError {
    QString description;
    int nativeCode = 0;
};

} // namespace db
