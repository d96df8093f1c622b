#pragma once
// A run-time error as the program's routines see it: a number, a description
// and the object that raised it. Routines throw it; error traps catch it and
// hand it to one of the three-answer error dialogs.
#include <QString>
#include <cstdint>
#include <exception>
#include <string>

namespace core {

// Error numbers are 32-bit signed values, as the program's numbers are: a
// result code written 0x80004005 is the number -2147467259. Every number a
// VbError or an error entry carries goes through this, so a code written in
// hexadecimal and a number read back compare equal.
constexpr long errorNumber(long long n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n)); }
// A result code written in hexadecimal, as its error number.
constexpr long hresult(std::uint32_t code) { return static_cast<std::int32_t>(code); }

class VbError : public std::exception {
public:
    // `number` is kept as its 32-bit signed value (errorNumber).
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
constexpr long E_FAIL = core::hresult(0x80004005);
constexpr long UserObjectError = core::hresult(0x80040001);
} // namespace err

} // namespace core
