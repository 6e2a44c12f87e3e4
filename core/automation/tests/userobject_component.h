// The user-object component of the service-object tests, as a host writes one: a module that
// knows the engine only by the registry and the published faces. One class keeps its data in
// a property bag and draws itself, the other keeps it in a stream.
#pragma once

#include <cstdint>
#include <string>

#include "core/automation/OARENDER.h"
#include "platform/com/com.h"
#include "platform/com/object.h"

namespace bagtest {

inline constexpr const char* kBagProgID = "BagTest.BagComponent";
inline constexpr const char* kStreamProgID = "BagTest.StreamComponent";
inline constexpr CLSID kBagClass{0x6C1D0001, 0x3A52, 0x4E07, {0x8B, 0x44, 0x51, 0x0E, 0x2F, 0x93, 0xC6, 0x10}};
inline constexpr CLSID kStreamClass{0x6C1D0002, 0x3A52, 0x4E07, {0x8B, 0x44, 0x51, 0x0E, 0x2F, 0x93, 0xC6, 0x10}};

// What a component keeps, and what it saw of the engine's service objects.
struct State {
    // Kept in the bag as "Name", "name" (another entry) and "Count", or in the stream.
    std::string name;
    std::string lowerName;
    std::int32_t count = 0;
    std::string bytes;
    int saves = 0;
    int loads = 0;
    // Load: the bag's answer for a name in a third letter case, and the stream's for reads
    // and writes of no bytes.
    HRESULT otherCase = S_OK;
    HRESULT emptyWrite = E_UNEXPECTED;
    HRESULT emptyRead = E_UNEXPECTED;
    // Draw: the map origin and (10.25, 20.5) through the transform, the scale, and the
    // transform itself, kept past the call.
    int draws = 0;
    double originX = 0, originY = 0, x = 0, y = 0, scale = 0;
    platform::com::Ptr<IMapTransform> kept;
};

inline constexpr IID IID_IBagTestControl{0x6C1DFFFF, 0x3A52, 0x4E07, {0x8B, 0x44, 0x51, 0x0E, 0x2F, 0x93, 0xC6, 0x10}};

// Answered by both components.
struct IBagTestControl : IUnknown {
    virtual State* GetState() = 0;
};

}  // namespace bagtest
