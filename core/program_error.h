// The two errors a handler can raise: a 16-bit overflow and text that is not a number.
#pragma once

#include <QString>
#include <stdexcept>

// An error abandons the running handler at the failing step; the handler guard
// (kit/handlers.h) catches it and tells the user. The message is kept as a QString, whole:
// what a count box holds may contain any character, NUL included, and must reach the user
// as it is.
class ProgramError : public std::runtime_error {
public:
    explicit ProgramError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    explicit ProgramError(const char *message)
        : ProgramError(QString::fromUtf8(message)) {}

    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

class OverflowError : public ProgramError {
public:
    using ProgramError::ProgramError;
};

class TypeMismatchError : public ProgramError {
public:
    using ProgramError::ProgramError;
};
