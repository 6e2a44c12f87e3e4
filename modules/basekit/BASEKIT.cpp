/*
 * Reads numbers from a file through one 64 KiB window held in a global, and offers separate
 * helpers that leave that window alone. OpenBinaryBuffer fills the window, and each GetI and GetR
 * call goes through takeBytes to take, which hands out bytes and refills the window when too few
 * are left. A failed read gives 0 and sets an error flag that stays until the next successful
 * open, so callers can read a run of numbers and ask BinaryBufferError once at the end. Nothing
 * here locks the global, so its calls belong on one thread.
 */
#include "modules/basekit/BASEKIT.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/categories.h"
#include "platform/com/oledate.h"
#include "platform/com/runtime.h"
#include "platform/sys/bytes.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"

namespace {

namespace com = platform::com;
namespace sys = platform::sys;

// Also the block size of CalcXSum. It must be no less than the widest number read, 8 bytes, or
// take could never gather one.
constexpr std::uint32_t kBufferSize = 65536;

// The one binary buffer of the process.
struct BinaryBuffer {
    sys::File file;
    bool open = false;
    std::array<std::uint8_t, kBufferSize> bytes{};
    // position never passes end, so the unsigned end - position, the bytes read but not handed
    // out, cannot wrap.
    std::uint32_t position = 0;  // next byte to hand out
    std::uint32_t end = 0;       // valid bytes
    // Set by take and CloseBinaryBuffer, cleared only by a successful open; a later good read
    // leaves it set.
    bool error = false;
} g_buffer;

// A read failure (a folder, a device error) reads as the end of the file.
std::uint32_t readInto(sys::File& file, std::uint8_t* at, std::uint32_t count) {
    try {
        return file.Read(at, count);
    } catch (const std::exception&) {
        return 0;
    }
}

// The next n bytes, or null (and the error flag) when the file has fewer left.
const std::uint8_t* take(std::uint32_t n) {
    BinaryBuffer& b = g_buffer;
    if (!b.open) {
        b.error = true;
        return nullptr;
    }
    // The unread rest moves to the front and the file fills the space behind it. With position
    // 65532, end 65536 and n = 8, 4 bytes move and up to 65532 are read. The two ranges can
    // overlap, hence memmove.
    if (b.end - b.position < n) {
        const std::uint32_t left = b.end - b.position;
        std::memmove(b.bytes.data(), b.bytes.data() + b.position, left);
        b.position = 0;
        b.end = left + readInto(b.file, b.bytes.data() + left, kBufferSize - left);
        // position is not advanced, so the bytes left can still serve a narrower read: with 4
        // left, GetR8LE fails and GetI4LE then succeeds.
        if (b.end < n) {
            b.error = true;
            return nullptr;
        }
    }
    // Points into the window and holds only until the next take, which may move the bytes.
    const std::uint8_t* at = b.bytes.data() + b.position;
    b.position += n;
    return at;
}

// Big-endian bytes are reversed so that one little-endian decoder serves both orders: 02 03
// becomes 03 02 and decodes to 0x0203. If take fails, the zeros stay and the number reads as 0.
template <std::size_t N>
std::array<std::uint8_t, N> takeBytes(bool bigEndian) {
    std::array<std::uint8_t, N> out{};
    if (const std::uint8_t* at = take(N)) {
        std::memcpy(out.data(), at, N);
        if (bigEndian) std::reverse(out.begin(), out.end());
    }
    return out;
}

std::string pathOf(const char* name) { return sys::findPath(sys::fromText(name)).string(); }

bool openForReading(sys::File& file, const char* name) {
    if (!name || !*name) return false;
    if (!file.Open(pathOf(name), sys::File::modeRead | sys::File::shareDenyWrite)) return false;
    // The type is checked on the opened file's path. With the error_code overload a failed query
    // counts as no regular file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file.GetFilePath(), ec)) {
        // The buffer's File object is used again by the next open, so it must not stay attached to
        // a refused path.
        file.Abort();
        return false;
    }
    return true;
}

// The variant owns a newly made string, which the caller frees with VariantClear.
com::VARIANT stringVariant(const std::string& text) {
    com::VARIANT v;
    com::VariantInit(&v);
    v.vt = com::VT_BSTR;
    v.bstrVal = com::bstr_from_utf8(text);
    return v;
}

// Runs one byte through the eight shift steps. Index 1 reaches 0x80 after seven shifts; the eighth
// drops the top bit and leaves 0x9B.
std::uint8_t crcTableEntry(std::uint8_t index) {
    std::uint8_t crc = index;
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x9B : crc << 1);
    return crc;
}

const std::array<std::uint8_t, 256>& crcTable() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = crcTableEntry(static_cast<std::uint8_t>(i));
        return t;
    }();
    return table;
}

}  // namespace

std::int32_t OpenBinaryBuffer(const char* fileName) {
    BinaryBuffer& b = g_buffer;
    // The file already open, its position and the error flag stay as they are.
    if (b.open) return 0;
    try {
        if (!openForReading(b.file, fileName)) return 0;
    } catch (const std::exception&) {
        return 0;
    }
    // Reached only on success, so a failed open keeps the earlier error flag. An empty file also
    // counts as opened, with end at 0.
    b.open = true;
    b.error = false;
    b.position = 0;
    b.end = readInto(b.file, b.bytes.data(), kBufferSize);
    return 1;
}

std::int32_t CloseBinaryBuffer() {
    BinaryBuffer& b = g_buffer;
    if (!b.open) return 1;
    // Marked closed before Close runs, so that the buffer can be opened again even if Close
    // throws.
    b.open = false;
    b.position = b.end = 0;
    try {
        b.file.Close();
        return 1;
    } catch (const std::exception&) {
        b.error = true;
        return 0;
    }
}

std::int32_t BinaryBufferError() { return g_buffer.error ? 1 : 0; }

std::int32_t GetFilePos() {
    BinaryBuffer& b = g_buffer;
    if (!b.open) return 0;
    try {
        // The file itself stands at the end of the block read, so the unread bytes are taken off.
        // After one GetR8LE on a 100-byte file: 100 - 92 = 8.
        return static_cast<std::int32_t>(b.file.GetPosition() - (b.end - b.position));
    } catch (const std::exception&) {
        return 0;
    }
}

// A stored zero and a failed read both give 0; only BinaryBufferError tells them apart.
std::int16_t GetI2LE() { return static_cast<std::int16_t>(sys::getLE16(takeBytes<2>(false).data())); }
std::int16_t GetI2BE() { return static_cast<std::int16_t>(sys::getLE16(takeBytes<2>(true).data())); }
std::int32_t GetI4LE() { return static_cast<std::int32_t>(sys::getLE32(takeBytes<4>(false).data())); }
std::int32_t GetI4BE() { return static_cast<std::int32_t>(sys::getLE32(takeBytes<4>(true).data())); }
double GetR8LE() { return std::bit_cast<double>(sys::getLE64(takeBytes<8>(false).data())); }
double GetR8BE() { return std::bit_cast<double>(sys::getLE64(takeBytes<8>(true).data())); }

// Unsigned, so the right shifts bring in zeros: 0x12345678 gives 0x12, 0x3400, 0x560000 and
// 0x78000000, together 0x78563412.
std::int32_t FlipMe(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

std::int16_t ClassifyChain(com::SAFEARRAY** array, std::int32_t first, std::int32_t count) {
    if (!array || !*array) return -2;
    com::SAFEARRAY* psa = *array;
    // Checked before the data is accessed, since the offsets below assume records of 24 bytes.
    if (com::SafeArrayGetElemsize(psa) != 24) return -1;
    void* data = nullptr;
    if (FAILED(com::SafeArrayAccessData(psa, &data)) || !data) return -3;
    const std::int64_t elements = psa->rgsabound[0].cElements;
    std::int16_t result = 1;
    // An empty or negative count skips the range check and answers 1. The range is added up in 64
    // bits, so first = 0x7FFFFFFF with count 2 cannot wrap past it. Each return from here on must
    // release the access.
    if (count > 0) {
        // A range outside the array would read memory that is not the caller's.
        if (first < 0 || std::int64_t{first} + count > elements) {
            com::SafeArrayUnaccessData(psa);
            return -3;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        auto point = [&](std::int64_t i, double& x, double& y) {
            std::memcpy(&x, bytes + i * 24, 8);
            std::memcpy(&y, bytes + i * 24 + 8, 8);
        };
        // Starting from the last point makes the first step the closing edge, so the chain need
        // not repeat its first point.
        double px, py;
        point(first + count - 1, px, py);
        long double sum = 0;
        for (std::int64_t i = first; i < std::int64_t{first} + count; ++i) {
            double x, y;
            point(i, x, y);
            // Adds up twice the signed area. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 0 + 1
            // + 1 = 2, positive for counter-clockwise.
            sum += static_cast<long double>(px) * y - static_cast<long double>(x) * py;
            px = x;
            py = y;
        }
        result = sum >= 0 ? 1 : 0;
    }
    com::SafeArrayUnaccessData(psa);
    return result;
}

// Each output may be null on its own. The result is 0 with or without a rectangle, so it tells
// nothing.
std::int32_t GetRECT(const BASEKIT_RECT* rect, std::int32_t* left, std::int32_t* top, std::int32_t* right,
                     std::int32_t* bottom) {
    if (!rect) return 0;
    if (left) *left = rect->left;
    if (top) *top = rect->top;
    if (right) *right = rect->right;
    if (bottom) *bottom = rect->bottom;
    return 0;
}

std::int32_t SetRECT(BASEKIT_RECT* rect, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom) {
    if (rect) *rect = {left, top, right, bottom};
    return 0;
}

double MkDate(const char* value, const char* picture) {
    // Equal lengths make positions found in the picture valid in the value. Since yyyy, mm and dd
    // fill all 8 places, there is no room for separators.
    if (!value || !picture || std::strlen(value) != 8 || std::strlen(picture) != 8) return 0;
    std::string pic(picture);
    for (char& c : pic) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "ddmmyyyy" gives d = 0, m = 2, y = 4, so "29022000" is read as 29, 2 and 2000.
    const auto y = pic.find("yyyy"), m = pic.find("mm"), d = pic.find("dd");
    if (y == std::string::npos || m == std::string::npos || d == std::string::npos) return 0;
    // A character that is no digit makes the value invalid.
    bool digits = true;
    auto number = [&](std::size_t at, std::size_t width) {
        int n = 0;
        for (std::size_t i = at; i < at + width; ++i) {
            if (value[i] < '0' || value[i] > '9') digits = false;
            n = n * 10 + (value[i] - '0');
        }
        return n;
    };
    com::CivilTime t;
    t.year = number(y, 4);
    t.month = number(m, 2);
    t.day = number(d, 2);
    if (!digits) return 0;
    // A day that does not exist, such as 31 April, gives 0, the same number as the valid date 30
    // December 1899.
    return com::ole_date_from_civil(t).value_or(0.0);
}

std::int32_t CalcXSum(const char* fileName) {
    // A File of its own, so a checksum leaves an open binary buffer undisturbed. The result is 0
    // to 255, which keeps -1 free for failure.
    sys::File file;
    try {
        if (!openForReading(file, fileName)) return -1;
    } catch (const std::exception&) {
        return -1;
    }
    const auto& table = crcTable();
    std::vector<std::uint8_t> block(kBufferSize);
    // Carried from block to block, so the block size has no effect on the result; an empty file
    // gives 0.
    std::uint8_t crc = 0;
    while (std::uint32_t n = readInto(file, block.data(), kBufferSize))
        for (std::uint32_t i = 0; i < n; ++i) crc = table[crc ^ block[i]];
    file.Abort();
    return crc;
}

com::VARIANT GetProgIDsImplementing(const char* categoryId) {
    try {
        const std::string text = categoryId ? categoryId : "";
        sys::debugOutput("GetProgIDsImplementing " + text + "\n");
        auto catid = com::GUID::parse(text);
        if (!catid) return stringVariant("");
        std::string out;
        for (const com::CLSID& clsid : com::Categories::classes_implementing(*catid)) {
            std::string progid;
            // A class without a ProgID is left out. Each name is followed by a comma, the last one
            // too.
            if (SUCCEEDED(com::Runtime::progid_from_clsid(clsid, progid))) out += progid + ",";
        }
        return stringVariant(out);
    } catch (const std::exception&) {
        return stringVariant("");
    }
}

com::VARIANT GetProgIDUserType(const char* progId, std::int32_t form) {
    try {
        com::CLSID clsid;
        if (!progId || FAILED(com::Runtime::clsid_from_progid(progId, clsid))) return stringVariant("");
        // An unknown form gets the same empty string as an unknown ProgID or a name that is not
        // registered.
        if (form < 1 || form > 3) return stringVariant("");
        return stringVariant(com::Categories::user_type(clsid, static_cast<com::DWORD>(form)).value_or(""));
    } catch (const std::exception&) {
        return stringVariant("");
    }
}
