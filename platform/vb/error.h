// The language run time's errors: `VbError`, the one error type that application code
// throws (number, source, description), the standard texts of the run time's numbers, the
// per-thread `Err` object and "On Error Resume Next" one statement at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/vb/export.h"

namespace platform::vb {

namespace err {
enum : std::int32_t {
    InvalidCall = 5, Overflow = 6, OutOfMemory = 7, Subscript = 9, DivisionByZero = 11,
    TypeMismatch = 13, DeviceUnavailable = 68, ObjectNotSet = 91, InvalidPattern = 93,
    InvalidNull = 94, ObjectLoaded = 360, InvalidProperty = 380, CantSet = 387,
    AlreadyShown = 400, MemberNotFound = 438, DuplicateKey = 457, App = 20000,
    CdlBufferTooSmall = 20476, CdlCancel = 32755
};
// The file statements' numbers (files.h).
enum : std::int32_t {
    BadFileName = 52, FileNotFound = 53, BadFileMode = 54, FileAlreadyOpen = 55, DeviceIO = 57,
    DiskFull = 61, InputPastEnd = 62, BadRecordNumber = 63, TooManyFiles = 67, PathFileAccess = 75, PathNotFound = 76
};
// Errors a component defines for itself start here (the fatal error of the Parts' handlers).
inline constexpr std::int32_t ObjectError = static_cast<std::int32_t>(0x80040000u);
}  // namespace err

// The run time's own text for a number; "Application-defined or object-defined error" for a
// number it does not know.
PLATFORM_VB_API std::string errorText(std::int32_t number);

class PLATFORM_VB_API VbError : public std::runtime_error {
public:
    // An empty description takes the number's standard text.
    explicit VbError(std::int32_t number, std::string source = {}, std::string description = {});
    std::int32_t number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

// Throws VbError(number) with its standard text.
[[noreturn]] PLATFORM_VB_API void raise(std::int32_t number);
// The number the run time gives a late-bound call's failure (an HRESULT).
PLATFORM_VB_API std::int32_t numberOf(std::int32_t hr);

// The last error of this thread, as handlers read it. `Erl` is the line the caller says it
// was at (0 when it keeps no lines).
class PLATFORM_VB_API ErrObject {
public:
    std::int32_t Number() const noexcept { return number_; }
    std::string Description;
    std::string Source;
    std::int32_t Erl = 0;

    // Number 0, empty texts, Erl 0.
    void Clear();
    // Records the error and throws it; an empty description takes the standard text.
    [[noreturn]] void Raise(std::int32_t number, std::string source = {}, std::string description = {});
    // Records a caught error (what a handler sees on entry).
    void set(const VbError& error);

private:
    std::int32_t number_ = 0;
};

PLATFORM_VB_API ErrObject& Err();

// One statement under "On Error Resume Next": runs it; a VbError it throws (a database
// error included) or a late-bound call's failure is recorded in Err() and swallowed. True
// when the statement ran through. Err() is not cleared on success, as in the language.
PLATFORM_VB_API bool resumeNext(const std::function<void()>& statement);

}  // namespace platform::vb
