// The host objects library (HostObjects): the newer host interface the main program
// implements for clients outside the extension mechanism. Each member sits in its vtable slot
// (IDispatch's seven first); Booleans are 16-bit (True -1) and the feature's identifiers are
// passed by reference.
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

inline constexpr IID LIBID_HostObjects{0x440C67BD, 0xD081, 0x48E0, {0xAE, 0x9E, 0x5E, 0x84, 0xCB, 0xB5, 0xFB, 0x74}};
inline constexpr IID IID_IOrbelGIS{0x70DB5F62, 0x90B2, 0x4927, {0x92, 0x6E, 0x66, 0xE6, 0xD7, 0x4B, 0xF0, 0x05}};

struct IOrbelGIS : IDispatch {
    // The all-purpose marquee of the active map view switched on or off for the client.
    virtual HRESULT DrawMarquee(VARIANT_BOOL enable, IDispatch* client) = 0;
    // The active view panned to the feature.
    virtual HRESULT PanToFeature(std::int32_t& AreaID, std::int32_t& FeatureID) = 0;
    // The feature's enquiry on the active view.
    virtual HRESULT ShowFeatureEnquiry(std::int32_t& AreaID, std::int32_t& FeatureID) = 0;
    // The feature blinked on the active view.
    virtual HRESULT BlinkFeature(std::int32_t& AreaID, std::int32_t& FeatureID) = 0;
    // Read: the map document (IMapDocument); a new reference, null without one.
    virtual HRESULT get_Document(IDispatch** document) = 0;
    // The name of the area's feature table; a new BSTR for the caller.
    virtual HRESULT AreaTableName(std::int32_t& AreaID, BSTR* name) = 0;
};
