// Control hosting. The container side: `ControlContainer`, a top-level window that embeds
// one control at the size of its client area, and `ControlSite`, its client, control and
// in-place site. The control side: `ControlBase`, the standard faces of a control (OLE
// object, in-place object and its windowless form, active object, views, control, data),
// which a control puts in its interface map, in its own order, among its own faces
// (`control_face`) and completes with its draw operation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/object.h"
#include "platform/com/ole.h"
#include "platform/com/variant.h"
#include "platform/window/export.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform::win {

namespace com = platform::com;

// The units the container measures controls in (TransformCoords' container side).
enum class ContainerUnits { twips, pixels };

// The container's site of one control: ambient UserMode true (run mode), coordinates between
// HIMETRIC and the container's units, the focus, and in-place activation in the container's
// window at the position the container gives.
class PLATFORM_WINDOW_API ControlSite final
    : public com::ObjectBase<ControlSite, com::IOleClientSite, com::IOleControlSite, com::IOleInPlaceSite> {
public:
    ControlSite(HWND container, ContainerUnits units);
    static com::InterfaceMap interface_map();

    // IOleClientSite
    HRESULT GetAmbientProperty(DISPID id, VARIANT* value) override;
    HRESULT ShowObject() override;
    HRESULT OnShowWindow(bool shown) override;
    // IOleControlSite
    HRESULT TransformCoords(com::POINTL* himetric, com::POINTF* container, std::uint32_t flags) override;
    HRESULT OnFocus(bool gotFocus) override;
    // IOleWindow, IOleInPlaceSite
    HRESULT GetWindow(com::OLE_HWND* window) override;
    HRESULT ContextSensitiveHelp(bool enterMode) override;
    HRESULT CanInPlaceActivate() override;
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    HRESULT GetWindowContext(com::RECTL* position, com::RECTL* clip) override;
    HRESULT OnUIDeactivate(bool undoable) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT OnPosRectChange(const com::RECTL* position) override;

    void setPosition(const RECT& r) { position_ = r; }
    const RECT& position() const { return position_; }
    ContainerUnits units() const { return units_; }
    void setUnits(ContainerUnits u) { units_ = u; }
    // Whether the control's window has the focus, as OnFocus last said.
    bool controlHasFocus() const { return focus_; }
    // Told of every OnFocus, after controlHasFocus has taken it (none: nobody is told).
    void setFocusListener(std::function<void(bool)> listener) { focusListener_ = std::move(listener); }
    bool inPlaceActive() const { return active_; }

private:
    friend class ControlContainer;
    HWND container_;
    // The control in place, borrowed from the container that holds it; moved on
    // OnPosRectChange.
    com::IOleInPlaceObject* control_ = nullptr;
    ContainerUnits units_;
    RECT position_{};
    bool focus_ = false;
    bool active_ = false;
    std::function<void(bool)> focusListener_;
};

// A top-level window holding one control at the size of its client area.
class PLATFORM_WINDOW_API ControlContainer {
public:
    // The top-level window, visible, with a client area of width x height.
    ControlContainer(int width, int height, ContainerUnits units = ContainerUnits::twips);
    // Closes the control, takes it out of the site and destroys the window.
    ~ControlContainer();
    ControlContainer(const ControlContainer&) = delete;
    ControlContainer& operator=(const ControlContainer&) = delete;

    // Embeds the control: sets the site, the extent (the client area in HIMETRIC) and
    // activates it in place, its window a child filling the client area. Any control in
    // place before is closed and released first. The first failing call's result.
    HRESULT embed(IUnknown* control);
    // Closes and releases the control (its window goes).
    void remove();

    HWND window() const { return window_; }
    ControlSite& site() { return *site_; }
    IOleObject* control() const { return control_.get(); }

private:
    HWND window_ = 0;
    com::Ptr<ControlSite> site_;
    com::Ptr<IOleObject> control_;
};

class ControlWindow;

// The standard faces of a control. A control derives from `ControlObject<D, ItsFaces...>`
// and lists in its interface map, where it wants them, `control_face<D, IID_...>()` for
// each standard face; it draws in `onDraw`, for its window and for IViewObject::Draw alike.
// The window is made only by in-place activation; a control never activated has none and
// still draws through its views.
class PLATFORM_WINDOW_API ControlBase : public com::IOleObject,
                                        public com::IOleInPlaceObjectWindowless,
                                        public com::IOleInPlaceActiveObject,
                                        public com::IViewObjectEx,
                                        public com::IOleControl,
                                        public com::IDataObject,
                                        public com::ObjectCore {
public:
    ControlBase();
    ~ControlBase() override;

    // The face for one of the standard identifiers (uncounted), null for others.
    void* standardFace(REFIID iid);

    // IOleObject
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT DoVerb(com::LONG verb, IOleClientSite* site, com::OLE_HWND parent, const com::RECTL* position) override;
    HRESULT SetExtent(com::DWORD aspect, const com::SIZEL* size) override;
    HRESULT GetExtent(com::DWORD aspect, com::SIZEL* size) override;
    HRESULT Close(com::DWORD saveOption) override;
    HRESULT GetMiscStatus(com::DWORD aspect, com::DWORD* status) override;
    // IOleWindow
    HRESULT GetWindow(com::OLE_HWND* window) override;
    HRESULT ContextSensitiveHelp(bool enterMode) override;
    // IOleInPlaceObject, IOleInPlaceObjectWindowless
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override;
    HRESULT SetObjectRects(const com::RECTL* position, const com::RECTL* clip) override;
    HRESULT ReactivateAndUndo() override;
    HRESULT OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                            std::intptr_t* result) override;
    // IOleInPlaceActiveObject
    HRESULT TranslateAccelerator(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    HRESULT OnFrameWindowActivate(bool activate) override;
    HRESULT OnDocWindowActivate(bool activate) override;
    HRESULT EnableModeless(bool enable) override;
    // IViewObject, IViewObject2, IViewObjectEx
    HRESULT Draw(com::DWORD aspect, com::LONG index, com::OLE_HDC dc, const com::RECTL* bounds) override;
    HRESULT GetExtent(com::DWORD aspect, com::LONG index, com::SIZEL* size) override;
    HRESULT GetRect(com::DWORD aspect, com::RECTL* rect) override;
    HRESULT GetViewStatus(com::DWORD* status) override;
    HRESULT QueryHitPoint(com::DWORD aspect, const com::RECTL* bounds, com::POINTL at, com::LONG closeHint,
                          com::DWORD* hit) override;
    // IOleControl
    HRESULT OnAmbientPropertyChange(DISPID id) override;
    HRESULT FreezeEvents(bool freeze) override;
    // IDataObject
    HRESULT GetData(const com::FORMATETC* format, com::STGMEDIUM* medium) override;
    HRESULT GetDataHere(const com::FORMATETC* format, com::STGMEDIUM* medium) override;
    HRESULT QueryGetData(const com::FORMATETC* format) override;

    // The control's window, 0 while it is not active in place.
    HWND window() const;
    // FreezeEvents holds: a control fires no event while it is above 0.
    int freezeCount() const { return freezeCount_; }
    bool eventsFrozen() const { return freezeCount_ > 0; }
    const com::SIZEL& extent() const { return extent_; }
    com::IOleClientSite* clientSite() const { return site_.get(); }

    // The control's draw operation: its whole picture within bounds (logical units of dc).
    virtual void onDraw(HDC dc, const RECT& bounds) = 0;
    // Messages of the control's window (or, windowless, from the container) before the
    // default procedure; set handled to answer.
    virtual std::intptr_t onMessage(const Message& m, bool& handled);
    // An ambient property changed (DISPID_UNKNOWN, -1: any of them).
    virtual void onAmbientChanged(DISPID id);

protected:
    // The window class of the control's window (registered at the first activation).
    virtual const WindowClass& windowClass() const;
    // The styles the control's window is made with: the framework's come in (WS_CHILD |
    // WS_VISIBLE | WS_CLIPSIBLINGS, no extended style); a control may change them.
    virtual void windowStyles(std::uint32_t& style, std::uint32_t& exStyle) const { (void)style, (void)exStyle; }

private:
    friend class ControlWindow;
    HRESULT activateInPlace(HWND parent, const com::RECTL* position);

    com::Ptr<IOleClientSite> site_;
    com::Ptr<com::IOleInPlaceSite> inPlaceSite_;
    std::unique_ptr<ControlWindow> window_;
    com::SIZEL extent_{5080, 5080};
    int freezeCount_ = 0;
};

// The entry of a standard face in a control's interface map.
template <class D, const IID& Iid>
constexpr com::InterfaceEntry control_face() {
    com::InterfaceEntry e{com::InterfaceEntry::Kind::Own, &Iid};
    e.get = [](void* self) -> void* { return static_cast<ControlBase*>(static_cast<D*>(self))->standardFace(Iid); };
    e.add_ref = [](void* self) { static_cast<D*>(self)->AddRef(); };
    return e;
}

// A control with its own faces `Faces...`; D provides `static InterfaceMap interface_map()`.
// IUnknown is answered with the IOleObject face.
template <class D, class... Faces>
class ControlObject : public ControlBase, public Faces... {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return com::query_interface_map(static_cast<D*>(this), D::interface_map(), identity(), iid, out);
    }
    ULONG AddRef() override { return core_add_ref(); }
    ULONG Release() override { return core_release(); }
    IUnknown* identity() { return static_cast<com::IOleObject*>(this); }
};

}  // namespace platform::win
