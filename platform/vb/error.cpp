/*
 * Turns failures into numbered VbError exceptions and records them in an error object kept per
 * thread. raise only throws; the record is filled by ErrObject::Raise before it throws, or by
 * resumeNext when it catches an error from a statement. COM errors are first translated by
 * numberOf, and errorText supplies the wording where an error brings none.
 */
#include "platform/vb/error.h"

#include <utility>

#include "platform/com/late.h"

namespace platform::vb {

namespace {

struct Text {
    std::int32_t number;
    const char* text;
};

constexpr Text kTexts[] = {
    {3, "Return without GoSub"},
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {48, "Error in loading DLL"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable or With block variable not set"},
    {92, "For loop not initialized"},
    {93, "Invalid pattern string"},
    {94, "Invalid use of Null"},
    {360, "Object already loaded"},
    {380, "Invalid property value"},
    {381, "Invalid property array index"},
    {383, "Property is read-only"},
    {387, "Property can't be set"},
    {400, "Form already displayed; can't show modally"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {430, "Class does not support Automation or does not support expected interface"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {450, "Wrong number of arguments or invalid property assignment"},
    {457, "This key is already associated with an element of this collection"},
    {20476, "Buffer too small"},
    {32755, "Cancel was selected."},
};

}  // namespace

// A late-bound call's failure as the run time numbers it.
std::int32_t numberOf(com::HRESULT hr) {
    auto code = static_cast<std::uint32_t>(hr);
    // A code of this form carries the number in its low half: 0x800A01B6 gives 438.
    if ((code & 0xFFFF0000u) == 0x800A0000u) return static_cast<std::int32_t>(code & 0xFFFFu);
    if (hr == com::DISP_E_UNKNOWNNAME || hr == com::DISP_E_MEMBERNOTFOUND) return err::MemberNotFound;
    if (hr == com::DISP_E_TYPEMISMATCH) return err::TypeMismatch;
    if (hr == com::DISP_E_OVERFLOW) return err::Overflow;
    if (hr == com::DISP_E_BADINDEX) return err::Subscript;
    if (hr == com::DISP_E_PARAMNOTFOUND) return 449;
    if (hr == com::DISP_E_BADPARAMCOUNT) return 450;
    if (hr == com::E_NOINTERFACE) return 430;
    if (hr == com::E_OUTOFMEMORY) return err::OutOfMemory;
    // Other codes stay whole and turn negative when the top bit is set: 0x80004005 becomes
    // -2147467259, for which errorText has only the general text.
    return static_cast<std::int32_t>(code);
}

std::string errorText(std::int32_t number) {
    for (const auto& t : kTexts)
        if (t.number == number) return t.text;
    return "Application-defined or object-defined error";
}

// The base is initialised before the members, so it copies `description` and only the member moves
// it away. An empty description gives both of them the text from errorText.
VbError::VbError(std::int32_t number, std::string source, std::string description)
    : std::runtime_error(description.empty() ? errorText(number) : description), number_(number),
      source_(std::move(source)), description_(description.empty() ? errorText(number) : std::move(description)) {}

void raise(std::int32_t number) { throw VbError(number); }

void ErrObject::Clear() {
    number_ = 0;
    Description.clear();
    Source.clear();
    Erl = 0;
}

// Building the error first fills in an empty description, so the record gets the final text; it is
// set before the throw and is there whoever catches the exception.
void ErrObject::Raise(std::int32_t number, std::string source, std::string description) {
    VbError error(number, std::move(source), std::move(description));
    set(error);
    throw error;
}

void ErrObject::set(const VbError& error) {
    number_ = error.number();
    Description = error.description();
    Source = error.source();
}

// The reference is to the calling thread's own object and must not outlive that thread.
ErrObject& Err() {
    thread_local ErrObject err;
    return err;
}

// Catches VbError and ComError only; another exception, such as std::bad_alloc, passes through
// with no entry made here. What the statement did before failing is not undone.
bool resumeNext(const std::function<void()>& statement) {
    try {
        statement();
        // Success does not clear Err(), so an earlier error stays on record until Clear or the
        // next failure.
        return true;
    } catch (const VbError& e) {
        Err().set(e);
    } catch (const com::ComError& e) {
        Err().set(VbError(numberOf(e.hr()), e.source(), e.description()));
    }
    return false;
}

}  // namespace platform::vb
