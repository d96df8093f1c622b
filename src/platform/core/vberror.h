#pragma once
// A run-time error as the program's routines see it: a number, a description
// and the object that raised it. Routines throw it; error traps catch it and
// hand it to one of the three-answer error dialogs.
#include <QString>
#include <exception>
#include <string>

namespace core {

class VbError : public std::exception {
public:
    VbError(long number, QString description, QString source = {});

    long number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    long number_;
    QString description_;
    QString source_;
    std::string what_;
};

// The error numbers the program tests for by value.
namespace err {
constexpr long Overflow = 6;
constexpr long OutOfMemory = 7;
constexpr long SubscriptOutOfRange = 9;
constexpr long DivisionByZero = 11;
constexpr long TypeMismatch = 13;
constexpr long BadFileName = 52;
constexpr long FileNotFound = 53;
constexpr long BadFileMode = 54;
constexpr long PathNotFound = 76;
constexpr long InvalidProcedureCall = 5;
constexpr long InvalidUseOfNull = 94;
constexpr long OperationNotAllowed = 3219;   // ADO: not allowed in this context
constexpr long ConnectionClosed = 3704;      // ADO: object closed
constexpr long AlreadyOpen = 3705;           // ADO: object already open
constexpr long ConnectionLost = 3709;        // ADO: connection cannot be used
constexpr long E_FAIL = static_cast<long>(0x80004005);
constexpr long UserObjectError = static_cast<long>(0x80040001);
} // namespace err

} // namespace core
