// The test image module: synthetic images, an export that records what it was given, and a
// class that offers nothing. Its record of calls is read through test_image_log().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/sys/library.h"

namespace image_test {

// Offers the image module and the export interface.
inline constexpr CLSID CLSID_TestImage{0x6C1F2A01, 0x3B4D, 0x4E5F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x40, 0x51}};
// Offers nothing but IUnknown.
inline constexpr CLSID CLSID_TestBlank{0x6C1F2A02, 0x3B4D, 0x4E5F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x40, 0x51}};

// An image file for the module holds its width and height as text ("1000 500"). The pixel
// at (x, y), y counted from the top, has blue x % 256, green y % 256 and red 0x80.
inline std::uint8_t BlueAt(std::int32_t x) { return static_cast<std::uint8_t>(x & 0xFF); }
inline std::uint8_t GreenAt(std::int32_t y) { return static_cast<std::uint8_t>(y & 0xFF); }

struct Log {
    std::int32_t classObjectRequests = 0;
    std::int32_t opens = 0;
    std::int32_t lastOpenRecord[5] = {0, 0, 0, 0, 0};  // all 0 for an open without a record
    std::int32_t regionReads = 0;
    std::int32_t lastRegion[4] = {0, 0, 0, 0};
    std::int32_t lastSize[2] = {0, 0};
    std::int32_t exports = 0;
    std::string exportFile;
    const void* exportRaster = nullptr;
    std::vector<std::uint8_t> exportHeader;
    HRESULT exportAnswer = S_OK;  // what the next exports answer
    bool failReads = false;
};

using LogFunction = Log* (*)();
using LocksFunction = long (*)();

// The module loaded, its classes registered in the store and its record of calls cleared
// (for tests).
class LoadedModule {
public:
    // False, with the reason in error(), when the module cannot be loaded or registered.
    bool Open(const char* path) {
        if (!library_.open(path)) return false;
        auto reg = library_.function<HRESULT (*)()>("DllRegisterServer");
        auto log = library_.function<LogFunction>("test_image_log");
        locks_ = library_.function<LocksFunction>("test_image_locks");
        if (!reg || !log || !locks_ || reg() != S_OK) return false;
        log_ = log();
        *log_ = Log{};  // each user starts from a clean record, whatever ran before in the process
        return true;
    }
    std::string error() const { return library_.error(); }
    Log& log() { return *log_; }
    long locks() { return locks_ ? locks_() : -1; }

private:
    platform::sys::NativeLibrary library_;
    Log* log_ = nullptr;
    LocksFunction locks_ = nullptr;
};

}  // namespace image_test
