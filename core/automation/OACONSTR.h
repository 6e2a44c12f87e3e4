// MapConstrainer: a client's handle on a core constrainer, which fixes the shared end of a
// dimension from lengths and bearings. IMapFeature.CreateConstrainer gives one.
//
// Unlike the other stand-alone objects it owns its engine object: the core constrainer goes
// with it. The Integers collection of GetConstraints holds the MapConstrainer alive, since it
// reads the constrainer's own list.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsConstrainer;
struct IIntegers;
struct IMapFeatures;

inline constexpr IID IID_IMapConstrainer{0x129C9EA0, 0xB985, 0xF173, {0x71, 0x2C, 0x14, 0x31, 0xA1, 0x10, 0x03, 0x4C}};
inline constexpr CLSID CLSID_MapConstrainer{0x129C9E9F, 0xB985, 0xF173, {0x71, 0x2C, 0x14, 0x31, 0xA1, 0x10, 0x03, 0x4C}};

// In the published slot order.
struct IMapConstrainer : IDispatch {
    virtual HRESULT get_ConstraintCount(std::int32_t* pVal) = 0;
    virtual HRESULT get_GetConstraints(IIntegers** pVal) = 0;
    virtual HRESULT ApplicableConstraint(std::int32_t ConstraintType, VARIANT_BOOL* pVal) = 0;
    // Read-only, over the constrainer's live list of dependents.
    virtual HRESULT get_GetDependents(IMapFeatures** pVal) = 0;
    virtual HRESULT ReUpdate() = 0;
    // The feature of that key in the current document (none when there is none), then ReUpdate.
    virtual HRESULT SetTarget(std::int32_t AID, std::int32_t FID) = 0;
    // Lengths in interface units, bearings in radians; 1e308 stands for a measurement not
    // known. Exactly one of each dimension's length and bearing must be given, or the answer
    // is 65535 and nothing is tried. Otherwise the core's answer: the number of solutions,
    // or 65535 when none can be constructed.
    virtual HRESULT Bilateration(double TargetLength, double OtherLength, double TargetBearing, double OtherBearing,
                                 std::int16_t CycleSolutions, std::int16_t* pVal) = 0;
};

// A new MapConstrainer that takes the core constrainer over; one reference for the caller.
// Null when none can be made, and the constrainer then stays with the caller.
ORBEL_API IMapConstrainer* NewMapConstrainer(clsConstrainer* constrainer);
