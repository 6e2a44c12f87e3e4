// The test component module: two classes that answer one small interface. The widget may be
// aggregated; the gadget may not.
#pragma once

#include "platform/com/com.h"

namespace component_test {

inline constexpr CLSID CLSID_TestWidget{0x5B0E7C31, 0x9A4D, 0x4E2F, {0x8C, 0x61, 0x2D, 0x7F, 0x30, 0xA9, 0x14, 0xE5}};
inline constexpr CLSID CLSID_TestGadget{0x5B0E7C32, 0x9A4D, 0x4E2F, {0x8C, 0x61, 0x2D, 0x7F, 0x30, 0xA9, 0x14, 0xE5}};
inline constexpr IID IID_ITestThing{0x5B0E7C30, 0x9A4D, 0x4E2F, {0x8C, 0x61, 0x2D, 0x7F, 0x30, 0xA9, 0x14, 0xE5}};

class ITestThing : public IUnknown {
public:
    // "widget" or "gadget".
    virtual const char* kind() = 0;

protected:
    ~ITestThing() = default;
};

}  // namespace component_test
