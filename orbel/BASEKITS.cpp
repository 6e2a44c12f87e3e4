/*
 * Supplies low-level helpers: error, assertion and trace reports, floating point signal texts,
 * file and path queries, string routines, pooled character buffers and a reference-counted base
 * object. Reports are cut to fixed static buffers before they go to a message box or the debug
 * output, so a text lasts just until the next report of its kind. The pools are set up on the
 * first AllocCharBuffer, and the byte in front of each buffer tells FreeCharBuffer where the
 * buffer came from. A pool slot freed when not in use is reported through CoreError. Objects based
 * on clsUnknown must come from new, since the last Release deletes them.
 */
#include "orbel/BASEKITS.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/debug.h"
#include "platform/ui/prompter.h"

// 1 while CoreError runs, set and cleared by ShowingGuard.
std::uint8_t CoreErrorShowing = 0;
// Starts on; with 0 DebugTrace returns before it formats anything.
std::uint8_t TraceEnabled = 1;

namespace {

constexpr std::size_t TEXT_BUFFER_SIZE = 1024;
char errorMessage[TEXT_BUFFER_SIZE];
char errorBoxText[TEXT_BUFFER_SIZE];
char assertionText[TEXT_BUFFER_SIZE];
char traceText[TEXT_BUFFER_SIZE];

// Clears the showing flag however the box ends.
struct ShowingGuard {
    ShowingGuard() { CoreErrorShowing = 1; }
    ~ShowingGuard() { CoreErrorShowing = 0; }
};

}  // namespace

// Formats the message at any level, but with a level of 0 or less it stops there and shows no box.
// A null format gives an empty message.
void CoreError(const char* file, std::int32_t line, CoreErrorLevel level, const char* format, ...) {
    ShowingGuard showing;
    va_list args;
    va_start(args, format);
    if (format) std::vsnprintf(errorMessage, sizeof errorMessage, format, args);
    else errorMessage[0] = '\0';
    va_end(args);
    if (level <= 0) return;
    // Only the last path component is shown, and a null file counts as an empty name.
    std::string name(platform::sys::lastComponent(file ? file : ""));
    // Cut to the buffer like every text of the reporter.
    if (std::snprintf(errorBoxText, sizeof errorBoxText, "%s\nIn file: %s At line: %d", errorMessage,
                      name.c_str(), static_cast<int>(line)) < 0)
        errorBoxText[0] = '\0';
    platform::ui::messageBox(errorBoxText, CORE_ERROR_CAPTION,
                             platform::ui::MB_OK | platform::ui::MB_SYSTEMMODAL);
}

// Yes returns false, Cancel returns true, and No ends the process with ASSERTION_EXIT_CODE, so the
// call may not return.
bool AssertionBox(const char* expression, std::int32_t line, const char* file) {
    std::snprintf(assertionText, sizeof assertionText, "Assertion %s failed\n at line %d of file %s. Continue?",
                  expression ? expression : "", static_cast<int>(line), file ? file : "");
    platform::ui::beep();
    int answer = platform::ui::messageBox(assertionText, "Assertion Failed",
                                          platform::ui::MB_YESNOCANCEL | platform::ui::MB_ICONSTOP);
    if (answer == platform::ui::IDNO) std::exit(ASSERTION_EXIT_CODE);
    return answer == platform::ui::IDCANCEL;
}

void DebugBreakHere() { platform::sys::debugBreak(); }

void DebugTrace(const char* format, ...) {
    if (!TraceEnabled) return;
    va_list args;
    va_start(args, format);
    if (format) std::vsnprintf(traceText, sizeof traceText, format, args);
    else traceText[0] = '\0';
    va_end(args);
    platform::sys::debugOutput(traceText);
}

int NotImplementedStub(const char*) { return -1; }

// The platform maps its signal codes onto these sub-codes.
static_assert(FPE_CODE_INVALID == platform::sys::FPE_SUBCODE_INVALID &&
              FPE_CODE_ZERODIVIDE == platform::sys::FPE_SUBCODE_ZERODIVIDE &&
              FPE_CODE_OVERFLOW == platform::sys::FPE_SUBCODE_OVERFLOW &&
              FPE_CODE_UNDERFLOW == platform::sys::FPE_SUBCODE_UNDERFLOW &&
              FPE_CODE_INEXACT == platform::sys::FPE_SUBCODE_INEXACT);

int FloatingPointCodeFromSiCode(int siCode) { return platform::sys::floatingPointSubCode(siCode); }

// The signal is checked first, so a sub-code means nothing for other signals. The texts are
// literals and must not be freed.
const char* FloatingPointSignalText(int signal, int subCode) {
    if (signal != platform::sys::floatingPointSignal()) return "Unknown signal";
    switch (subCode) {
    case FPE_CODE_INVALID: return "FPE_INVALID";
    case FPE_CODE_DENORMAL: return "FPE_DENORMAL";
    case FPE_CODE_ZERODIVIDE: return "Divide by zero";
    case FPE_CODE_OVERFLOW: return "Floating point overflow";
    case FPE_CODE_UNDERFLOW: return "Floating Point Underflow";
    case FPE_CODE_INEXACT: return "FPE_INEXACT";
    case FPE_CODE_UNEMULATED: return "Not Emulated";
    case FPE_CODE_SQRTNEG: return "Negative Sqaure Root";
    case FPE_CODE_STACKOVERFLOW: return "Floating Point Stack Overflow";
    case FPE_CODE_STACKUNDERFLOW: return "Floating Point Stack Underflow";
    case FPE_CODE_EXPLICITGEN: return "Floating Point Error Explicitly Generated";
    default: return "Unknown Floating Point Error Signal";
    }
}

int FloatingPointSignalHandler(int signal, int subCode) {
    const char* text = FloatingPointSignalText(signal, subCode);
    // The floating point state is reset before the box opens, and just for the floating point
    // signal. The caller gets the box's answer.
    if (signal == platform::sys::floatingPointSignal()) platform::sys::resetFloatingPoint();
    return platform::ui::messageBox(text, "Orbel Core Error", platform::ui::MB_OK | platform::ui::MB_SYSTEMMODAL);
}

// ---- Files and paths ----

void SafeCloseFile(File* file) {
    // A null pointer or a file without an open handle is passed over, so this may follow an
    // earlier Close that cleared the handle.
    if (file && file->m_hFile != File::hFileNull) file->Close();
}

void CloseAndDeleteFile(File* file) {
    SafeCloseFile(file);
    delete file;
}

namespace {
std::string resolve(const char* path) {
    return platform::sys::findPath(platform::sys::fromText(path ? path : "")).string();
}
}  // namespace

int GetFileStatus(const char* path, FileStatusRecord* status) {
    FileStatusRecord scratch;
    // A caller that wants just the success or failure may pass a null status; the record then
    // lands in scratch. Any error code becomes -1.
    int err = platform::sys::fileStatus(resolve(path), status ? *status : scratch);
    return err == 0 ? 0 : -1;
}

bool PathExists(const char* path) {
    FileStatusRecord st;
    int err = platform::sys::fileStatus(resolve(path), st);
    // Only these two errors count as absent. A path whose status fails for another reason, such as
    // missing permission, is reported as existing.
    return err != ENOENT && err != ENOTDIR;
}

// Callers must use the returned pointer and not assume the buffer was filled: with a null buffer,
// a size below 2 or a system folder that doesn't fit, it points to the static root instead.
const char* GetTempDirectory(char* buffer, std::int16_t size) {
    static const char root[] = "/";
    if (!buffer || size < 2) return root;
    const std::size_t room = static_cast<std::size_t>(size);
    std::string dir;
    if (auto v = platform::sys::getEnv("TEMP")) {
        // A value from the environment is cut to fit, whereas the system folder further down is
        // taken whole or not at all.
        dir = v->substr(0, room - 1);
    } else if (auto v = platform::sys::getEnv("TMP")) {
        dir = v->substr(0, room - 1);
    } else {
        dir = platform::sys::tempFolder().string();
        if (dir.empty() || dir.size() + 1 > room) return root;
    }
    dir = platform::sys::normalizeSeparators(dir);
    // The slash is added only while a byte remains for the terminator: "/tmp" gets one with a size
    // of 6 but not with 5.
    if ((dir.empty() || dir.back() != '/') && dir.size() + 1 < room) dir += '/';
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return buffer;
}

// ---- Strings ----

char* TrimWhitespace(char* text) {
    // Trims in place. The result may point past the start of the text, so a caller that owns the
    // memory must free its own pointer and not this one.
    if (!text || !*text) return text;
    char* end = text + std::strlen(text) - 1;
    while (end >= text && std::isspace(static_cast<unsigned char>(*end))) --end;
    // For a text of blanks alone end has moved to one before the start, so this writes the
    // terminator into the first character and the result is empty.
    end[1] = '\0';
    while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

// Base 10 takes a sign and stops at the limits of 32 bits. Other bases take no sign and wrap:
// "FFFFFFFF" in base 16 gives -1.
std::int32_t StrToLongBase(const char* text, int base) {
    if (!text || base < 2 || base > 36) return 0;
    if (base == 10) {
        long long v = std::strtoll(text, nullptr, 10);
        if (v > INT32_MAX) return INT32_MAX;
        if (v < INT32_MIN) return INT32_MIN;
        return static_cast<std::int32_t>(v);
    }
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p)) ++p;
    std::uint32_t value = 0;
    for (; std::isalnum(*p); ++p) {
        const char* hit = std::strchr(digits, std::toupper(*p));
        int digit = hit ? static_cast<int>(hit - digits) : 99;
        // A letter or digit too large for the base voids the whole number, while other characters
        // just end it: in base 16 "12G" gives 0 but "12.5" gives 18.
        if (digit >= base) return 0;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

// An empty part is found in any text, unlike StrStrNoCase, which returns null for an empty
// pattern.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    return platform::sys::lowerAscii(text).find(platform::sys::lowerAscii(part)) != std::string::npos;
}

const char* StrStrNoCase(const char* text, const char* pattern) {
    if (!text || !pattern || !*pattern) return nullptr;
    const int first = std::tolower(static_cast<unsigned char>(*pattern));
    for (const char* t = text; *t; ++t) {
        if (std::tolower(static_cast<unsigned char>(*t)) != first) continue;
        const char* a = t;
        const char* b = pattern;
        while (*a && *b &&
               std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b))) {
            ++a;
            ++b;
        }
        // Reaching the end of the pattern means every character matched; otherwise the search goes
        // on from the next start.
        if (!*b) return t;
    }
    return nullptr;
}

// Knows %s, %d, %x and %X and skips any l before them. Returns the number of characters stored,
// without the terminator.
std::size_t FormatStringArgs(char* out, std::size_t size, const char* format,
                             std::initializer_list<FormatArg> args) {
    if (!out || size == 0) return 0;
    std::size_t n = 0;
    auto put = [&](char c) {
        // The last byte stays free for the terminator and what doesn't fit is dropped: 12345 into
        // a size of 4 gives "123" and returns 3.
        if (n + 1 < size) out[n++] = c;
    };
    auto puts = [&](const char* s) {
        while (*s) put(*s++);
    };
    auto next = args.begin();
    const char* f = format ? format : "";
    while (*f) {
        if (*f != '%') {
            put(*f++);
            continue;
        }
        ++f;
        while (*f == 'l') ++f;
        char c = *f;
        if (!c) break;  // a lone '%' at the end inserts nothing
        ++f;
        if (c != 's' && c != 'd' && c != 'x' && c != 'X') {
            // This also turns "%%" into a single percent sign. Widths are not understood, so "%5d"
            // comes out as "5d".
            put(c);  // not a conversion: the character stays as plain text
            continue;
        }
        // A conversion with no argument left inserts nothing.
        if (next == args.end()) continue;
        const FormatArg& a = *next++;
        char num[16];
        if (c == 's') {
            if (a.isText) {
                puts(a.text ? a.text : "(null)");
            } else {
                std::snprintf(num, sizeof num, "%d", static_cast<int>(a.number));
                puts(num);
            }
            continue;
        }
        // A text argument given to a numeric conversion counts as 0, so its pointer is not printed
        // as a number.
        std::int32_t v = a.isText ? 0 : a.number;
        if (c == 'd')
            std::snprintf(num, sizeof num, "%d", static_cast<int>(v));
        else
            std::snprintf(num, sizeof num, c == 'x' ? "%x" : "%X", static_cast<unsigned>(v));
        puts(num);
    }
    out[n] = '\0';
    return n;
}

// ---- Character buffer pools ----
// A slot is one flag byte followed by its buffer; the buffer handed out is the byte after
// the flag, so freeing needs only its address.

namespace {

// The flags are bits of one byte. The last slot of a pool carries SLOT_LAST together with
// SLOT_IN_USE, so taking or freeing a slot must change the in-use bit alone.
constexpr std::uint8_t SLOT_IN_USE = 1;
constexpr std::uint8_t SLOT_LAST = 2;
constexpr std::uint8_t FROM_HEAP = 4;

struct PoolShape {
    std::size_t slotSize;
    std::size_t slots;
};
// Ordered by slot size, since AllocCharBuffer takes the first pool whose slots are large enough.
constexpr PoolShape poolShapes[4] = {{512, 20}, {1024, 10}, {2048, 10}, {4096, 1}};

// Each slot takes one byte more than its buffer for the flag: 20 * 513 = 10260 bytes.
char pool1[20 * 513];
char pool2[10 * 1025];
char pool3[10 * 2049];
char pool4[1 * 4097];
char* const pools[4] = {pool1, pool2, pool3, pool4};
constexpr std::size_t poolBytes[4] = {sizeof pool1, sizeof pool2, sizeof pool3, sizeof pool4};
bool poolsNeedSetUp = true;

char* heapBuffer(std::size_t n) {
    char* block = new char[n + 1];
    block[0] = static_cast<char>(FROM_HEAP);
    return block + 1;
}

}  // namespace

// Pools are numbered from 1. Setting one up marks its slots free, so buffers still handed out from
// it are forgotten.
void InitBufferPool(int pool, std::size_t bytes, std::size_t slotSize) {
    char* base = pools[pool - 1];
    const std::size_t stride = slotSize + 1;
    const std::size_t slots = bytes / stride;
    for (std::size_t i = 0; i < slots; ++i) base[i * stride] = 0;
    // This mark is what ends the search in AllocFromBufferPool, so a pool must be set up before it
    // is searched.
    if (slots) base[(slots - 1) * stride] = static_cast<char>(SLOT_LAST);
}

void InitCharBufferPools() {
    for (int p = 0; p < 4; ++p) InitBufferPool(p + 1, poolBytes[p], poolShapes[p].slotSize);
    poolsNeedSetUp = false;
}

// The slot size must be the one the pool was set up with, or the walk misses the flag bytes. A
// reused buffer still holds its old text.
char* AllocFromBufferPool(int pool, std::size_t slotSize) {
    char* slot = pools[pool - 1];
    const std::size_t stride = slotSize + 1;
    for (;;) {
        auto flags = static_cast<std::uint8_t>(*slot);
        if (!(flags & SLOT_IN_USE)) {
            *slot = static_cast<char>(flags | SLOT_IN_USE);
            return slot + 1;
        }
        if (flags & SLOT_LAST) return heapBuffer(slotSize);  // a full pool never fails
        slot += stride;
    }
}

// 512 bytes still fit the first pool, 513 go to the second and 4097 to the heap. When the chosen
// pool is full the heap steps in, not the next larger pool.
char* AllocCharBuffer(std::uint32_t n) {
    if (poolsNeedSetUp) InitCharBufferPools();
    for (int p = 0; p < 4; ++p)
        if (n <= poolShapes[p].slotSize) return AllocFromBufferPool(p + 1, poolShapes[p].slotSize);
    return heapBuffer(n);
}

// Takes exactly the pointer that was handed out, since the flag is read from the byte before it.
// Null is ignored.
void FreeCharBuffer(char* buffer) {
    if (!buffer) return;
    char* flag = buffer - 1;
    auto flags = static_cast<std::uint8_t>(*flag);
    if (flags & FROM_HEAP) {
        // The block starts at the flag byte, so that address goes to delete and not the buffer's.
        delete[] flag;
    } else if (flags & SLOT_IN_USE) {
        *flag = static_cast<char>(flags & ~SLOT_IN_USE);
    } else {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("BASEKITS", 413, CORE_ERROR, "Attempted to free character buffer not in use!");
    }
}

// Returns 1 to 4, or 0 for a heap buffer. The start of a pool itself doesn't count, because that
// byte is the first slot's flag.
int CharBufferPoolOf(const char* buffer) {
    for (int p = 0; p < 4; ++p)
        if (buffer > pools[p] && buffer < pools[p] + poolBytes[p]) return p + 1;
    return 0;
}

// ---- clsUnknown ----

HRESULT clsUnknown::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(this);
        // The reference belongs to the caller, who must balance it with Release. On failure the
        // output is set to null instead.
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG clsUnknown::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG clsUnknown::Release() {
    if (--m_cRef == 0) {
        Destroy();
        // The object is gone after Destroy, so the count is returned as a literal and m_cRef is
        // not read again.
        return 0;
    }
    return static_cast<ULONG>(m_cRef);
}

void clsUnknown::Destroy() { delete this; }
