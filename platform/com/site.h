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
// The container's font (an IFontDisp), cloned by controls that have no font of their own.
inline constexpr DISPID DISPID_AMBIENT_FONT = -703;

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

// Hosting (the container and control base of platform_window; the other faces in ole.h).
using DWORD = std::uint32_t;
// A window and a device context as numbers, the same types as platform_win's HWND and
// platform_gdi's Handle; kept here so that the interfaces need neither library.
using OLE_HWND = std::uint32_t;
using OLE_HDC = std::intptr_t;
struct PLATFORM_COM_API SIZEL {
    LONG cx, cy;
    friend bool operator==(const SIZEL&, const SIZEL&) = default;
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

    // Hosting. Members a helper's site does not need answer E_NOTIMPL.
    // Asks the container to show the control (scroll it into view).
    virtual HRESULT ShowObject() { return E_NOTIMPL; }
    virtual HRESULT OnShowWindow(bool /*shown*/) { return E_NOTIMPL; }

protected:
    ~IOleClientSite() = default;
};

// Answered by sites that place controls in a container with units of its own.
class PLATFORM_COM_API IOleControlSite : public IUnknown {
public:
    // Converts a position or size between HIMETRIC and the container's units, in the
    // direction the flags give.
    virtual HRESULT TransformCoords(POINTL* himetric, POINTF* container, std::uint32_t flags) = 0;

    // Hosting. The control's window gained (true) or lost the focus.
    virtual HRESULT OnFocus(bool /*gotFocus*/) { return E_NOTIMPL; }
    // Shows the container's property frame for the control (the properties verb).
    virtual HRESULT ShowPropertyFrame() { return E_NOTIMPL; }

protected:
    ~IOleControlSite() = default;
};

// The control's OLE face, as far as its helpers need it.
class PLATFORM_COM_API IOleObject : public IUnknown {
public:
    // The site with one reference for the caller; S_OK with null before the control is
    // placed in a container.
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;

    // Hosting. Members a helper's control does not need answer E_NOTIMPL.
    // Places the control in a container (null takes it out); the control keeps a reference.
    virtual HRESULT SetClientSite(IOleClientSite* /*site*/) { return E_NOTIMPL; }
    // Runs a verb (OLEIVERB_ of ole.h); parent and position (its client pixels) are the
    // container's window and where the control goes, as the in-place site also answers.
    virtual HRESULT DoVerb(LONG /*verb*/, IOleClientSite* /*site*/, OLE_HWND /*parent*/, const RECTL* /*position*/) {
        return E_NOTIMPL;
    }
    // The control's size in HIMETRIC (aspect DVASPECT_CONTENT).
    virtual HRESULT SetExtent(DWORD /*aspect*/, const SIZEL* /*size*/) { return E_NOTIMPL; }
    virtual HRESULT GetExtent(DWORD /*aspect*/, SIZEL* /*size*/) { return E_NOTIMPL; }
    // Ends in-place activation (the window goes); the site stays.
    virtual HRESULT Close(DWORD /*saveOption*/) { return E_NOTIMPL; }
    virtual HRESULT GetMiscStatus(DWORD /*aspect*/, DWORD* /*status*/) { return E_NOTIMPL; }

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
