// The test renderer module: a renderer class that draws nothing and notes every call it
// receives. Its behaviour comes from the
// configuration source given to LoadStyles, ';'-separated:
//   count=N     leave N as the style count (else the count is left as given)
//   load=fail   LoadStyles answers E_FAIL;  load=false  it answers S_FALSE
//   draw=fail   Draw answers E_FAIL (after noting the call)
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/objects/TEXT.h"
#include "core/view/RENDERER_EXT.h"
#include "platform/com/com.h"
#include "platform/sys/library.h"

namespace render_test {

inline constexpr CLSID CLSID_TestRenderer{0x6C1F2B01, 0x3B4D, 0x4E5F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x40, 0x52}};

// One Draw: what the renderer was given and what the object's GetRenderData answered.
struct DrawCall {
    std::int32_t renderer = 0;  // the instance, numbered from 1 in order of creation
    std::int32_t styleID = 0;
    clsRenderAttributes attributes;
    HRESULT dataResult = S_OK;
    clsTrevastObjectState header;
    std::vector<std::int32_t> points;  // x, y pairs
    std::uint8_t closed = 0;
    // A text's record.
    std::string text;
    std::int32_t x = 0, y = 0;
    clsRenderLogFont font;
};

struct Log {
    // "<instance> <call>": "1 LoadStyles <source> <first> <count>", "1 hDC", "1 Transform",
    // "1 Draw <style>", "1 Release" (when the instance goes).
    std::vector<std::string> calls;
    std::vector<DrawCall> draws;
    std::intptr_t lastDC = 0;
    IUnknown* lastTransform = nullptr;  // held by the instance that got it
    std::int32_t made = 0;
    std::int32_t live = 0;
    // Called by every Draw after noting it, when set: a renderer calling back into the host.
    std::function<void()> onDraw;
};

using LogFunction = Log* (*)();

// The module loaded, its classes registered in the store and its record cleared.
class LoadedModule {
public:
    bool Open(const char* path) {
        if (!library_.open(path)) return false;
        auto reg = library_.function<HRESULT (*)()>("DllRegisterServer");
        auto log = library_.function<LogFunction>("test_renderer_log");
        if (!reg || !log || reg() != S_OK) return false;
        log_ = log();
        *log_ = Log{};
        return true;
    }
    std::string error() const { return library_.error(); }
    Log& log() { return *log_; }

private:
    platform::sys::NativeLibrary library_;
    Log* log_ = nullptr;
};

}  // namespace render_test
