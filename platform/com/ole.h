// The rest of the control-hosting contract, beside the least site interfaces of site.h: the
// in-place faces of a control and of its site, its views (drawing into a device context),
// its control face and its data face. Declarations only; the windows library implements the
// container and the control base. Each interface holds the members our controls and
// containers use, under their original names and in their original order.
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/export.h"
#include "platform/com/site.h"

namespace platform::com {

// HIMETRIC (0.01 mm) and pixels: pixels x 2540 / dots per inch and back, each truncated
// toward zero.
constexpr LONG pixels_to_himetric(LONG pixels, int dpi = 96) {
    return static_cast<LONG>(static_cast<std::int64_t>(pixels) * 2540 / dpi);
}
constexpr LONG himetric_to_pixels(LONG himetric, int dpi = 96) {
    return static_cast<LONG>(static_cast<std::int64_t>(himetric) * dpi / 2540);
}

// Result codes of the hosting interfaces.
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = make_hresult(0x00040180u);
inline constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = make_hresult(0x80040010u);
inline constexpr HRESULT DV_E_FORMATETC = make_hresult(0x80040064u);
inline constexpr HRESULT DV_E_DVASPECT = make_hresult(0x8004006Bu);

// Verbs of IOleObject::DoVerb.
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;

// Aspects; a control has content only.
inline constexpr DWORD DVASPECT_CONTENT = 1;

// IOleObject::Close.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;

// IOleObject::GetMiscStatus.
inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// IViewObjectEx.
inline constexpr DWORD VIEWSTATUS_OPAQUE = 0x1;
inline constexpr DWORD HITRESULT_OUTSIDE = 0;
inline constexpr DWORD HITRESULT_HIT = 3;

// A data format and its carrier; no format is offered yet.
struct PLATFORM_COM_API FORMATETC {
    std::uint16_t cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
struct PLATFORM_COM_API STGMEDIUM {
    DWORD tymed;
    void* handle;  // for TYMED_ISTREAM an IStream*, for TYMED_ISTORAGE an IStorage*
    IUnknown* pUnkForRelease;
};

using BOOL = std::int32_t;

// Media of STGMEDIUM (IDataObject::SetData).
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD TYMED_FILE = 2;
inline constexpr DWORD TYMED_ISTREAM = 4;
inline constexpr DWORD TYMED_ISTORAGE = 8;

inline constexpr IID IID_IOleWindow{0x00000114, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObject{0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObjectWindowless{
    0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
inline constexpr IID IID_IOleInPlaceActiveObject{0x00000117, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceSite{0x00000119, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject{0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject2{0x00000127, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObjectEx{0x3AF24292, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
inline constexpr IID IID_IOleControl{0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IDataObject{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Anything with a window of its own in a container.
class PLATFORM_COM_API IOleWindow : public IUnknown {
public:
    // E_FAIL when there is no window (not active, or never activated).
    virtual HRESULT GetWindow(OLE_HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(bool enterMode) = 0;

protected:
    ~IOleWindow() = default;
};

// The container's side of in-place activation. Rectangles are in the container window's
// client pixels.
class PLATFORM_COM_API IOleInPlaceSite : public IOleWindow {
public:
    virtual HRESULT CanInPlaceActivate() = 0;  // S_OK yes, S_FALSE no
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // Where the control's window goes and what of it shows.
    virtual HRESULT GetWindowContext(RECTL* position, RECTL* clip) = 0;
    virtual HRESULT OnUIDeactivate(bool undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    // The control asks to be moved or sized; the container answers with SetObjectRects.
    virtual HRESULT OnPosRectChange(const RECTL* position) = 0;

protected:
    ~IOleInPlaceSite() = default;
};

class PLATFORM_COM_API IOleInPlaceObject : public IOleWindow {
public:
    // Ends in-place activation: the control's window goes.
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // Moves and sizes the control's window (container client pixels).
    virtual HRESULT SetObjectRects(const RECTL* position, const RECTL* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;

protected:
    ~IOleInPlaceObject() = default;
};

// The same for a container that delivers window messages to a control without a window.
class PLATFORM_COM_API IOleInPlaceObjectWindowless : public IOleInPlaceObject {
public:
    // S_OK when the control handled the message (its answer in result), else S_FALSE.
    virtual HRESULT OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                    std::intptr_t* result) = 0;

protected:
    ~IOleInPlaceObjectWindowless() = default;
};

class PLATFORM_COM_API IOleInPlaceActiveObject : public IOleWindow {
public:
    // S_OK when the control took the key message as an accelerator, else S_FALSE.
    virtual HRESULT TranslateAccelerator(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual HRESULT OnFrameWindowActivate(bool activate) = 0;
    virtual HRESULT OnDocWindowActivate(bool activate) = 0;
    virtual HRESULT EnableModeless(bool enable) = 0;

protected:
    ~IOleInPlaceActiveObject() = default;
};

// Drawing the control's picture into a device context the caller gives, in its logical
// units, within bounds; works whether or not the control has a window.
class PLATFORM_COM_API IViewObject : public IUnknown {
public:
    virtual HRESULT Draw(DWORD aspect, LONG index, OLE_HDC dc, const RECTL* bounds) = 0;

protected:
    ~IViewObject() = default;
};

class PLATFORM_COM_API IViewObject2 : public IViewObject {
public:
    // The control's extent in HIMETRIC.
    virtual HRESULT GetExtent(DWORD aspect, LONG index, SIZEL* size) = 0;

protected:
    ~IViewObject2() = default;
};

class PLATFORM_COM_API IViewObjectEx : public IViewObject2 {
public:
    virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    // Whether a point (bounds' units) hits the drawn control.
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECTL* bounds, POINTL at, LONG closeHint, DWORD* hit) = 0;

protected:
    ~IViewObjectEx() = default;
};

class PLATFORM_COM_API IOleControl : public IUnknown {
public:
    // The container changed an ambient property (DISPID_UNKNOWN, -1: several).
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    // True holds events back, false releases one hold; holds count.
    virtual HRESULT FreezeEvents(bool freeze) = 0;

protected:
    ~IOleControl() = default;
};

class PLATFORM_COM_API IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
    // Data handed to the object (the form controls read property sets through it).
    virtual HRESULT SetData(const FORMATETC* /*format*/, STGMEDIUM* /*medium*/, BOOL /*release*/) {
        return E_NOTIMPL;
    }

protected:
    ~IDataObject() = default;
};

}  // namespace platform::com
