// The two errors a handler can raise: a 16-bit overflow and text that is not a number.
#pragma once

#include <stdexcept>
#include <string>

// An error abandons the running handler at the failing step; the handler guard
// (core/handlers.h) catches it and tells the user. The message is shown as it is.
class ProgramError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OverflowError : public ProgramError {
public:
    using ProgramError::ProgramError;
};

class TypeMismatchError : public ProgramError {
public:
    using ProgramError::ProgramError;
};
