// The bottom layer of every engine-side component: the one error reporter, assertions
// and trace, the shared constants, small file, path and string helpers, pooled
// character buffers and the minimal COM object base.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "orbel/export.h"
#include "platform/com/com.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"

// ---- Shared constants (lengths are microns) ----
inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;
inline constexpr double HALF_PI = 1.5707963267948966;
inline constexpr double RADIANS_TO_DEGREES = 57.29577951308232;
inline constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

inline constexpr double UNASSIGNED_DOUBLE = 1e308;
inline constexpr std::int32_t UNASSIGNED_LONG = 2147483647;

inline constexpr double MICRONS_PER_METRE = 1e6;
inline constexpr double MICRONS_PER_CM = 1e6 / 100;
inline constexpr double MICRONS_PER_MM = 1e6 / 1000;
inline constexpr double MICRONS_PER_INCH = 1e6 * 0.0254;
inline constexpr double MICRONS_PER_FOOT = 1e6 * 0.3048;
inline constexpr double MICRONS_PER_MICRON = 1e6 / 1e6;
inline constexpr double MICRONS_PER_TWIP = MICRONS_PER_INCH / 1440;
inline constexpr double MICRONS_PER_POINT = MICRONS_PER_INCH / 72;

// ---- Error reporting and diagnostics ----

// 0 is a silent note; 1 to 4 show the same box (warning, error, broken invariants).
using CoreErrorLevel = std::int32_t;
inline constexpr CoreErrorLevel CORE_NOTE = 0;
inline constexpr CoreErrorLevel CORE_WARNING = 1;
inline constexpr CoreErrorLevel CORE_ERROR = 2;
inline constexpr CoreErrorLevel CORE_SEVERE = 3;
inline constexpr CoreErrorLevel CORE_FATAL = 4;

inline constexpr const char* CORE_ERROR_CAPTION = "Orbel GIS Core Error";

// 1 while a box of the reporter is on screen; redraws return at once while it is set.
extern ORBEL_CORE_API std::uint8_t CoreErrorShowing;
// Trace output switch, on at start.
extern ORBEL_CORE_API std::uint8_t TraceEnabled;

// Reports a problem. Never aborts, throws or logs: the caller goes on and fails its own way.
ORBEL_CORE_API void CoreError(const char* file, std::int32_t line, CoreErrorLevel level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define CORE_REPORT(level, ...) ::CoreError(__FILE__, __LINE__, (level), __VA_ARGS__)

// Exit code of the process when the user ends it from an assertion box.
inline constexpr int ASSERTION_EXIT_CODE = 3;

// Asks whether to go on after a failed assertion: false to go on, true to break into the
// debugger; "No" ends the process with ASSERTION_EXIT_CODE.
ORBEL_CORE_API bool AssertionBox(const char* expression, std::int32_t line, const char* file);
ORBEL_CORE_API void DebugBreakHere();
ORBEL_CORE_API void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef NDEBUG
#define CORE_ASSERT(expr) ((void)0)
#else
#define CORE_ASSERT(expr) \
    ((expr) ? (void)0 : (::AssertionBox(#expr, __LINE__, __FILE__) ? ::DebugBreakHere() : (void)0))
#endif

// Answers a yes/no question with -1: neither IDYES nor IDNO. Its callers rely on that.
ORBEL_CORE_API int NotImplementedStub(const char* message);

// Floating-point exception sub-codes the handler names.
enum FloatingPointCode : int {
    FPE_CODE_INVALID = 0x81, FPE_CODE_DENORMAL = 0x82, FPE_CODE_ZERODIVIDE = 0x83,
    FPE_CODE_OVERFLOW = 0x84, FPE_CODE_UNDERFLOW = 0x85, FPE_CODE_INEXACT = 0x86,
    FPE_CODE_UNEMULATED = 0x87, FPE_CODE_SQRTNEG = 0x88, FPE_CODE_STACKOVERFLOW = 0x8a,
    FPE_CODE_STACKUNDERFLOW = 0x8b, FPE_CODE_EXPLICITGEN = 0x8c
};
// The sub-code for the code the platform gives with its floating-point signal (the si_code
// of SIGFPE, mapped by platform/sys); a code without a counterpart reads as unknown.
ORBEL_CORE_API int FloatingPointCodeFromSiCode(int siCode);
// The text the handler shows for a signal and sub-code.
ORBEL_CORE_API const char* FloatingPointSignalText(int signal, int subCode);
// Shows the text for the code in a system-modal box, resets the floating-point unit for the
// floating-point signal, and returns the box's answer.
ORBEL_CORE_API int FloatingPointSignalHandler(int signal, int subCode);

// ---- Files and paths ----
using platform::sys::File;
ORBEL_CORE_API void SafeCloseFile(File* file);
ORBEL_CORE_API void CloseAndDeleteFile(File* file);
using FileStatusRecord = platform::sys::FileStatus;
ORBEL_CORE_API int GetFileStatus(const char* path, FileStatusRecord* status);
ORBEL_CORE_API bool PathExists(const char* path);
// The temporary folder with a trailing separator, in the caller's buffer; a constant
// root path when none fits.
ORBEL_CORE_API const char* GetTempDirectory(char* buffer, std::int16_t size);

// ---- Strings ----
ORBEL_CORE_API char* TrimWhitespace(char* text);
// The six blanks of the C locale's isspace (space, \t, \n, \v, \f, \r), whatever the locale.
constexpr bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
ORBEL_CORE_API std::int32_t StrToLongBase(const char* text, int base);
ORBEL_CORE_API const char* StrStrNoCase(const char* text, const char* pattern);
// Whether the text holds the part, ASCII letters matched in either case (an empty part is
// held everywhere, unlike StrStrNoCase, which finds none).
ORBEL_CORE_API bool ContainsNoCase(std::string_view text, std::string_view part);

// One argument of FormatString: a text or a 32-bit number.
struct ORBEL_CORE_API FormatArg {
    FormatArg(const char* s) : text(s), isText(true) {}
    FormatArg(const std::string& s) : text(s.c_str()), isText(true) {}
    template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
    FormatArg(T v) : number(static_cast<std::int32_t>(v)) {}
    const char* text = nullptr;
    std::int32_t number = 0;
    bool isText = false;
};
// A small formatter (%s %d %x %X %%, "l" ignored) writing at most size bytes, terminated.
// Returns the length written.
ORBEL_CORE_API std::size_t FormatStringArgs(char* out, std::size_t size, const char* format,
                                            std::initializer_list<FormatArg> args);
template <class... A>
std::size_t FormatString(char* out, std::size_t size, const char* format, const A&... args) {
    return FormatStringArgs(out, size, format, {FormatArg(args)...});
}

// ---- Character buffers ----
ORBEL_CORE_API char* AllocCharBuffer(std::uint32_t n);
ORBEL_CORE_API void FreeCharBuffer(char* buffer);
ORBEL_CORE_API void InitCharBufferPools();
ORBEL_CORE_API void InitBufferPool(int pool, std::size_t bytes, std::size_t slotSize);
ORBEL_CORE_API char* AllocFromBufferPool(int pool, std::size_t slotSize);
// Which pool (1 to 4) a live buffer came from; 0 for the heap.
ORBEL_CORE_API int CharBufferPoolOf(const char* buffer);

class ORBEL_CORE_API clsCharBuffer {
public:
    explicit clsCharBuffer(std::uint32_t n) : m_pBuffer(AllocCharBuffer(n)) {}
    ~clsCharBuffer() { FreeCharBuffer(m_pBuffer); }
    clsCharBuffer(const clsCharBuffer&) = delete;
    clsCharBuffer& operator=(const clsCharBuffer&) = delete;
    char* GetBuffer() const { return m_pBuffer; }

private:
    char* m_pBuffer;
};

// ---- Minimal COM object ----
class ORBEL_CORE_API clsUnknown : public IUnknown {
public:
    clsUnknown() = default;
    virtual ~clsUnknown() = default;
    clsUnknown(const clsUnknown&) = delete;
    clsUnknown& operator=(const clsUnknown&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    virtual void Destroy();

protected:
    std::int32_t m_cRef = 0;
};
