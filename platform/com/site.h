// Control hosting as the engine's controls see it: the control's OLE object face, which
// hands out its client site; the client site, through which the container's ambient
// properties are read; and the control site, which turns HIMETRIC positions into the
// container's own units.
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/export.h"
#include "platform/com/variant.h"

namespace platform::com {

using DISPID = std::int32_t;

// Ambient property read by the controls: false while the container is in design mode.
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709;

struct PLATFORM_COM_API POINTL {
    LONG x, y;
};
struct PLATFORM_COM_API POINTF {
    float x, y;
};
struct PLATFORM_COM_API RECTL {
    LONG left, top, right, bottom;
    friend bool operator==(const RECTL&, const RECTL&) = default;
};

// IOleControlSite::TransformCoords flags.
inline constexpr std::uint32_t XFORMCOORDS_POSITION = 0x1;
inline constexpr std::uint32_t XFORMCOORDS_SIZE = 0x2;
inline constexpr std::uint32_t XFORMCOORDS_HIMETRICTOCONTAINER = 0x4;
inline constexpr std::uint32_t XFORMCOORDS_CONTAINERTOHIMETRIC = 0x8;

inline constexpr IID IID_IOleClientSite{0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleObject{0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleControlSite{0xB196B289, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// The container's side of an embedded control. Ambient properties are read here by DISPID
// (the property get of the site's ambient dispatch); a property the container does not
// have gives DISP_E_MEMBERNOTFOUND and leaves the value empty.
class PLATFORM_COM_API IOleClientSite : public IUnknown {
public:
    virtual HRESULT GetAmbientProperty(DISPID id, VARIANT* value) = 0;

protected:
    ~IOleClientSite() = default;
};

// Answered by sites that place controls in a container with units of its own.
class PLATFORM_COM_API IOleControlSite : public IUnknown {
public:
    // Converts a position or size between HIMETRIC and the container's units, in the
    // direction the flags give.
    virtual HRESULT TransformCoords(POINTL* himetric, POINTF* container, std::uint32_t flags) = 0;

protected:
    ~IOleControlSite() = default;
};

// The control's OLE face, as far as its helpers need it.
class PLATFORM_COM_API IOleObject : public IUnknown {
public:
    // The site with one reference for the caller; S_OK with null before the control is
    // placed in a container.
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;

protected:
    ~IOleObject() = default;
};

}  // namespace platform::com

using platform::com::DISPID;
using platform::com::DISPID_AMBIENT_USERMODE;
using platform::com::IID_IOleClientSite;
using platform::com::IID_IOleControlSite;
using platform::com::IID_IOleObject;
using platform::com::IOleClientSite;
using platform::com::IOleControlSite;
using platform::com::IOleObject;
using platform::com::POINTF;
using platform::com::POINTL;
using platform::com::RECTL;
using platform::com::XFORMCOORDS_CONTAINERTOHIMETRIC;
using platform::com::XFORMCOORDS_HIMETRICTOCONTAINER;
using platform::com::XFORMCOORDS_POSITION;
using platform::com::XFORMCOORDS_SIZE;
