// Control hosting: the container and its site, and the standard faces of a control.
#include "platform/window/widget.h"
#include "platform/window/control.h"

#include <cmath>
#include <type_traits>

#include "platform/gdi/dc.h"
#include "platform/win/display.h"

namespace platform::win {

// GetWindow stores an HWND through an OLE_HWND pointer and Draw passes its OLE_HDC on to onDraw,
// both without a conversion. If the types ever differ, the build stops here.
static_assert(std::is_same_v<com::OLE_HWND, HWND>, "the interfaces carry window handles as they are");
static_assert(std::is_same_v<com::OLE_HDC, HDC>, "the interfaces carry device contexts as they are");

namespace {

RECT toRect(const com::RECTL& r) {
    return {r.left, r.top, r.right, r.bottom};
}
com::RECTL toRectl(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Container units per inch along each axis.
double unitsPerInch(ContainerUnits units, bool vertical) {
    // Twips are a fixed fraction of an inch, so the display does not matter to them. Pixels depend
    // on it, and its two axes may differ.
    if (units == ContainerUnits::twips) return 1440.0;
    const DisplayProfile p = displayProfile();
    return vertical ? p.dpiY : p.dpiX;
}

}  // namespace

// ---- the container's site ----

ControlSite::ControlSite(HWND container, ContainerUnits units) : container_(container), units_(units) {}

// IOleWindow is the base of IOleInPlaceSite but has an identifier of its own, so it needs its own
// entry for a query by that identifier to be answered.
com::InterfaceMap ControlSite::interface_map() {
    static constexpr com::InterfaceEntry map[] = {
        com::own<ControlSite, IOleClientSite>(IID_IOleClientSite),
        com::own<ControlSite, IOleControlSite>(IID_IOleControlSite),
        com::own<ControlSite, com::IOleInPlaceSite>(com::IID_IOleInPlaceSite),
        com::own<ControlSite, com::IOleWindow>(com::IID_IOleWindow),
    };
    return map;
}

HRESULT ControlSite::GetAmbientProperty(DISPID id, VARIANT* value) {
    if (!value) return E_POINTER;
    // Cleared before the id is looked at, so an unknown property leaves the caller an empty
    // variant along with the error.
    com::VariantClear(value);
    if (id == DISPID_AMBIENT_USERMODE) {
        value->vt = com::VT_BOOL;
        value->boolVal = VARIANT_TRUE;  // always run mode: there is no design mode here
        return S_OK;
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

HRESULT ControlSite::ShowObject() {
    return S_OK;  // the control fills the client area: always in view
}

HRESULT ControlSite::OnShowWindow(bool) {
    return S_OK;
}

HRESULT ControlSite::TransformCoords(com::POINTL* himetric, com::POINTF* container, std::uint32_t flags) {
    if (!himetric || !container) return E_POINTER;
    const bool toContainer = flags & XFORMCOORDS_HIMETRICTOCONTAINER;
    const bool toHimetric = flags & XFORMCOORDS_CONTAINERTOHIMETRIC;
    // Exactly one direction must be asked for: both flags are refused, and so is neither.
    if (toContainer == toHimetric) return E_INVALIDARG;
    // Positions and sizes convert alike: the container's origin is the control's.
    const double ux = unitsPerInch(units_, false);
    const double uy = unitsPerInch(units_, true);
    if (toContainer) {
        // An inch is 2540 HIMETRIC, so 5080 across becomes 5080 * 1440 / 2540 = 2880 twips. The
        // way back drops the fraction towards zero: 100 twips give 176.39, stored as 176, and -100
        // give -176.
        container->x = static_cast<float>(himetric->x * ux / 2540.0);
        container->y = static_cast<float>(himetric->y * uy / 2540.0);
    } else {
        himetric->x = static_cast<com::LONG>(std::trunc(container->x * 2540.0 / ux));
        himetric->y = static_cast<com::LONG>(std::trunc(container->y * 2540.0 / uy));
    }
    return S_OK;
}

HRESULT ControlSite::OnFocus(bool gotFocus) {
    focus_ = gotFocus;
    // A copy: the listener may replace itself.
    if (focusListener_) {
        const std::function<void(bool)> listener = focusListener_;
        listener(gotFocus);
    }
    return S_OK;
}

HRESULT ControlSite::GetWindow(com::OLE_HWND* window) {
    if (!window) return E_POINTER;
    *window = container_;
    // The handle is written even when the window is already gone; the result tells the caller
    // whether it can still be used.
    return IsWindow(container_) ? S_OK : E_FAIL;
}

HRESULT ControlSite::ContextSensitiveHelp(bool) {
    return E_NOTIMPL;
}

HRESULT ControlSite::CanInPlaceActivate() {
    return IsWindow(container_) ? S_OK : S_FALSE;
}

HRESULT ControlSite::OnInPlaceActivate() {
    // Set before the control has made its window, since activateInPlace announces itself first. If
    // the window then cannot be made, the control calls OnInPlaceDeactivate and this goes back to
    // false.
    active_ = true;
    return S_OK;
}

HRESULT ControlSite::OnUIActivate() {
    return S_OK;
}

HRESULT ControlSite::GetWindowContext(com::RECTL* position, com::RECTL* clip) {
    if (!position || !clip) return E_POINTER;
    *position = toRectl(position_);
    *clip = *position;
    return S_OK;
}

HRESULT ControlSite::OnUIDeactivate(bool) {
    return S_OK;
}

HRESULT ControlSite::OnInPlaceDeactivate() {
    active_ = false;
    // The focus flag is dropped without a call to the focus listener, which hears only of OnFocus.
    focus_ = false;
    return S_OK;
}

HRESULT ControlSite::OnPosRectChange(const com::RECTL* position) {
    if (!position) return E_POINTER;
    // Stored even with no control in place, because GetWindowContext hands this rectangle to the
    // next control that activates.
    position_ = toRect(*position);
    if (!control_) return S_OK;
    return control_->SetObjectRects(position, position);
}

// ---- the container ----

namespace {

const char* containerClass() {
    // The static's initializer runs once, so the class is registered by the first container and
    // later ones just get the name.
    static const char* name = [] {
        RegisterClass({"OrbelControlContainer", 0, LoadCursor(IDC_ARROW), 6 /* COLOR_WINDOW + 1 */});
        return "OrbelControlContainer";
    }();
    return name;
}

}  // namespace

ControlContainer::ControlContainer(int width, int height, ContainerUnits units) {
    window_ = CreateWindowEx(0, containerClass(), WS_VISIBLE, 0, 0, width, height, 0, 0,
                             [this](HWND self, const Message& m, bool& handled) -> std::intptr_t {
                                 handled = false;
                                 // Creating the window can already send WM_SIZE, before the
                                 // constructor has made site_, hence the test. The message stays
                                 // unhandled, so default processing still follows. The lambda
                                 // holds this, which is why a container must stay at its address.
                                 if (m.id == WM_SIZE && site_) {
                                     // The control follows the client area.
                                     RECT client{};
                                     GetClientRect(self, &client);
                                     const com::RECTL r = toRectl(client);
                                     site_->OnPosRectChange(&r);
                                 }
                                 return 0;
                             });
    site_ = com::make_object<ControlSite>(window_, units);
    // Sizes reported during creation found no site, so the first position is read here explicitly.
    RECT client{};
    GetClientRect(window_, &client);
    site_->setPosition(client);
}

ControlContainer::~ControlContainer() {
    // The control goes first, while its parent window and the site still exist for it to
    // deactivate against.
    remove();
    DestroyWindow(window_);
}

HRESULT ControlContainer::embed(IUnknown* control) {
    // Runs before the new control is examined, so a null pointer or an object without IOleObject
    // still leaves the container empty.
    remove();
    auto object = com::Ptr<IOleObject>::query(control, IID_IOleObject);
    if (!object) return control ? E_NOINTERFACE : E_POINTER;
    // The site comes before the extent and the verb: activation finds its in-place site, and
    // through it the parent window, by way of the client site.
    HRESULT hr = object->SetClientSite(site_.get());
    if (FAILED(hr)) return hr;
    RECT client{};
    GetClientRect(window_, &client);
    site_->setPosition(client);
    const DisplayProfile p = displayProfile();
    const com::SIZEL extent{com::pixels_to_himetric(client.right - client.left, p.dpiX),
                            com::pixels_to_himetric(client.bottom - client.top, p.dpiY)};
    hr = object->SetExtent(com::DVASPECT_CONTENT, &extent);
    const com::RECTL position = toRectl(client);
    if (SUCCEEDED(hr)) hr = object->DoVerb(com::OLEIVERB_INPLACEACTIVATE, site_.get(), window_, &position);
    // Undoes a partial embedding in the same order as remove(). control_ has not been assigned
    // yet, so the container stays empty and can embed again.
    if (FAILED(hr)) {
        object->Close(com::OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        return hr;
    }
    control_ = object;
    // Borrowed: the container holds the control until remove() clears this.
    auto inPlace = com::Ptr<com::IOleInPlaceObject>::query(control, com::IID_IOleInPlaceObject);
    // Until this assignment a resize only updates the stored position. A control without
    // IOleInPlaceObject leaves the pointer null, and resizes go on only being recorded.
    site_->control_ = inPlace.get();
    return S_OK;
}

void ControlContainer::remove() {
    if (!control_) return;
    // Cleared first so that a size change during the closing cannot reach a control that is going
    // away. Close then takes down the window, and only after that does the control lose its site.
    site_->control_ = nullptr;
    control_->Close(com::OLECLOSE_NOSAVE);
    control_->SetClientSite(nullptr);
    control_.reset();
}

// ---- the control's window ----

class ControlWindow final : public Window {
public:
    explicit ControlWindow(ControlBase& control) : control_(control) {}
    ~ControlWindow() override {
        // Destroying the window sends it messages. After this destructor body the object is a
        // plain Window, and a virtual call would no longer arrive at windowProc.
        if (handle()) DestroyWindow(handle());  // while the procedure below still runs
    }

    // Painting is answered here and never reaches onMessage. Focus changes are reported to the
    // site first and then passed on like other messages, so the control sees them as well.
    std::intptr_t windowProc(const Message& m, bool& handled) override {
        switch (m.id) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(handle(), &ps);
            RECT client{};
            GetClientRect(handle(), &client);
            // The whole client area is drawn rather than just the invalid part, because onDraw
            // takes the bounds of the full picture. BeginPaint clips the output and validates the
            // region, without which WM_PAINT would keep coming.
            control_.onDraw(dc, client);
            EndPaint(handle(), &ps);
            handled = true;
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Looked up at each message because the client site can change or be absent; a site
            // without IOleControlSite is simply not told.
            if (auto site = com::Ptr<IOleControlSite>::query(control_.site_.get(), IID_IOleControlSite))
                site->OnFocus(m.id == WM_SETFOCUS);
            break;
        default:
            break;
        }
        return control_.onMessage(m, handled);
    }

private:
    ControlBase& control_;
};

// ---- the control ----

ControlBase::ControlBase() = default;

// Defined here, where ControlWindow is complete, since unique_ptr needs the full type to delete
// it. Members die in reverse order, so window_ goes before site_, and a focus message sent during
// its destruction still finds the site.
ControlBase::~ControlBase() = default;

// Each base interface sits at its own address inside the object, so the pointer must be cast to
// the exact face before it turns into void*. IOleWindow is a base of both the in-place object and
// the active object; going through the former settles which one is meant.
void* ControlBase::standardFace(REFIID iid) {
    if (iid == IID_IOleObject) return static_cast<com::IOleObject*>(this);
    if (iid == com::IID_IOleWindow) return static_cast<com::IOleWindow*>(static_cast<com::IOleInPlaceObject*>(this));
    if (iid == com::IID_IOleInPlaceObject) return static_cast<com::IOleInPlaceObject*>(this);
    if (iid == com::IID_IOleInPlaceObjectWindowless) return static_cast<com::IOleInPlaceObjectWindowless*>(this);
    if (iid == com::IID_IOleInPlaceActiveObject) return static_cast<com::IOleInPlaceActiveObject*>(this);
    if (iid == com::IID_IViewObject) return static_cast<com::IViewObject*>(this);
    if (iid == com::IID_IViewObject2) return static_cast<com::IViewObject2*>(this);
    if (iid == com::IID_IViewObjectEx) return static_cast<com::IViewObjectEx*>(this);
    if (iid == com::IID_IOleControl) return static_cast<com::IOleControl*>(this);
    if (iid == com::IID_IDataObject) return static_cast<com::IDataObject*>(this);
    return nullptr;
}

HWND ControlBase::window() const {
    // Also 0 when window_ still exists but its handle was destroyed from outside; activateInPlace
    // tells the two cases apart.
    return window_ ? window_->handle() : 0;
}

std::intptr_t ControlBase::onMessage(const Message&, bool& handled) {
    handled = false;
    return 0;
}

void ControlBase::onAmbientChanged(DISPID) {
    // Colours and fonts come from the ambients: draw again with the new ones.
    if (window()) InvalidateRect(window(), nullptr, true);
}

const WindowClass& ControlBase::windowClass() const {
    static const WindowClass c{"OrbelControl", 0, LoadCursor(IDC_ARROW), 6 /* COLOR_WINDOW + 1 */};
    return c;
}

// IOleObject

HRESULT ControlBase::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = site_.get();
    // The caller receives a counted reference and must release it. With no site set, the answer is
    // null and still S_OK.
    if (*site) (*site)->AddRef();
    return S_OK;
}

HRESULT ControlBase::SetClientSite(IOleClientSite* site) {
    // Done while site_ is still set, so that focus messages from the closing window can reach it.
    if (!site) InPlaceDeactivate();  // out of the container: its window goes with it
    site_ = com::Ptr<IOleClientSite>::retain_raw(site);
    return S_OK;
}

HRESULT ControlBase::DoVerb(com::LONG verb, IOleClientSite* site, com::OLE_HWND parent, const com::RECTL* position) {
    // The verb's site is adopted only when none was set before; an existing one is kept.
    if (!site_ && site) site_ = com::Ptr<IOleClientSite>::retain_raw(site);
    switch (verb) {
    case com::OLEIVERB_HIDE:
        if (window()) ShowWindow(window(), SW_HIDE);
        return S_OK;
    case com::OLEIVERB_SHOW:
    case com::OLEIVERB_INPLACEACTIVATE:
        return activateInPlace(parent, position);
    case com::OLEIVERB_PRIMARY:
    case com::OLEIVERB_UIACTIVATE: {
        const HRESULT hr = activateInPlace(parent, position);
        if (SUCCEEDED(hr)) {
            // After a success inPlaceSite_ is set, since activateInPlace stores it along with the
            // window. Showing or activating in place skips these two steps and leaves the focus
            // where it was.
            inPlaceSite_->OnUIActivate();
            SetFocus(window());
        }
        return hr;
    }
    default:
        if (verb < 0) return E_NOTIMPL;  // OLEIVERB_OPEN and others: no open editing
        // An unknown verb of the control's own runs as the primary one.
        const HRESULT hr = DoVerb(com::OLEIVERB_PRIMARY, site, parent, position);
        // This is a success code, so verb 7, say, activates the control and still tells the caller
        // that the number was unknown. The inner call goes no deeper, because the primary verb has
        // its own case.
        return FAILED(hr) ? hr : com::OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT ControlBase::activateInPlace(HWND parent, const com::RECTL* position) {
    // The leftover object is dropped and the old site told, so the code below starts from a clean
    // inactive state instead of moving a dead window.
    if (window_ && !window()) InPlaceDeactivate();  // destroyed with its container's window
    if (window_) {
        if (position) SetObjectRects(position, position);
        ShowWindow(window(), SW_SHOW);
        return S_OK;
    }
    if (!site_) return E_UNEXPECTED;
    auto inPlace = com::Ptr<com::IOleInPlaceSite>::query(site_.get(), com::IID_IOleInPlaceSite);
    if (!inPlace) return E_NOINTERFACE;
    // Compared with S_OK because a refusal may be S_FALSE, which FAILED would let through;
    // ControlSite answers that once its window is gone.
    if (inPlace->CanInPlaceActivate() != S_OK) return E_FAIL;
    com::RECTL where{}, clip{};
    HRESULT hr = inPlace->GetWindowContext(&where, &clip);
    if (FAILED(hr)) return hr;
    // The caller's rectangle wins over the site's; without one the site's position is used.
    if (position) where = *position;
    com::OLE_HWND container = 0;
    // The site's own window is preferred as the parent, and the handle passed with the verb is
    // only the fallback.
    if (FAILED(inPlace->GetWindow(&container)) || !IsWindow(container)) container = parent;
    if (!IsWindow(container)) return E_UNEXPECTED;
    // Checked before the site hears of the activation, so there is nothing to take back. A
    // rectangle of zero width or height passes.
    if (where.right < where.left || where.bottom < where.top) return E_INVALIDARG;

    // From here on the site counts the control as active, so a later failure has to be balanced by
    // OnInPlaceDeactivate.
    hr = inPlace->OnInPlaceActivate();
    if (FAILED(hr)) return hr;
    const WindowClass& wc = windowClass();
    RegisterClass(wc);  // false once registered: the class stays for every control
    auto w = std::make_unique<ControlWindow>(*this);
    window_ = std::move(w);
    std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, exStyle = 0;
    windowStyles(style, exStyle);
    if (!window_->createWindow(wc.name, style, exStyle, where.left, where.top,
                               where.right - where.left, where.bottom - where.top, container)) {
        window_.reset();
        inPlace->OnInPlaceDeactivate();
        return E_FAIL;
    }
    // Kept only once the window exists, so InPlaceDeactivate notifies exactly the site that saw
    // this activation succeed.
    inPlaceSite_ = inPlace;
    site_->ShowObject();
    return S_OK;
}

HRESULT ControlBase::SetExtent(com::DWORD aspect, const com::SIZEL* size) {
    if (aspect != com::DVASPECT_CONTENT) return com::DV_E_DVASPECT;
    if (!size) return E_POINTER;
    // Zero is allowed, negative sizes are not.
    if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
    extent_ = *size;  // the container places the window (SetObjectRects)
    return S_OK;
}

HRESULT ControlBase::GetExtent(com::DWORD aspect, com::SIZEL* size) {
    if (aspect != com::DVASPECT_CONTENT) return com::DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
}

HRESULT ControlBase::Close(com::DWORD) {
    // The save option is ignored and nothing is saved. The client site stays, so a later verb can
    // activate the control again.
    return InPlaceDeactivate();
}

HRESULT ControlBase::GetMiscStatus(com::DWORD aspect, com::DWORD* status) {
    if (aspect != com::DVASPECT_CONTENT) return com::DV_E_DVASPECT;
    // The flags are fixed and do not depend on whether the control is active.
    // OLEMISC_SETCLIENTSITEFIRST asks for the order that ControlContainer::embed follows.
    if (!status) return E_POINTER;
    *status = com::OLEMISC_RECOMPOSEONRESIZE | com::OLEMISC_CANTLINKINSIDE | com::OLEMISC_INSIDEOUT |
              com::OLEMISC_ACTIVATEWHENVISIBLE | com::OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
}

// IOleWindow, IOleInPlaceObject

HRESULT ControlBase::GetWindow(com::OLE_HWND* window) {
    if (!window) return E_POINTER;
    *window = this->window();
    return *window ? S_OK : E_FAIL;
}

HRESULT ControlBase::ContextSensitiveHelp(bool) {
    return E_NOTIMPL;
}

HRESULT ControlBase::InPlaceDeactivate() {
    if (!window_) return S_OK;
    // reset empties window_ before it deletes the window, so window() is already 0 during the
    // destruction and a nested call returns at the test above. The site is told last, when the
    // window is gone.
    window_.reset();
    if (auto s = std::move(inPlaceSite_)) s->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT ControlBase::UIDeactivate() {
    return S_OK;
}

HRESULT ControlBase::SetObjectRects(const com::RECTL* position, const com::RECTL*) {
    if (!position) return E_POINTER;
    if (position->right < position->left || position->bottom < position->top) return E_INVALIDARG;
    // An inactive control is refused and its extent stays as it was.
    if (!window()) return com::OLE_E_NOT_INPLACEACTIVE;
    const int w = position->right - position->left, h = position->bottom - position->top;
    MoveWindow(window(), position->left, position->top, w, h, true);
    const DisplayProfile p = displayProfile();
    // The extent follows the window, so GetExtent matches what is on screen: at 96 dpi, 192 pixels
    // are 2 inches, or 5080 HIMETRIC.
    extent_ = {com::pixels_to_himetric(w, p.dpiX), com::pixels_to_himetric(h, p.dpiY)};
    return S_OK;
}

HRESULT ControlBase::ReactivateAndUndo() {
    return E_NOTIMPL;
}

HRESULT ControlBase::OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                     std::intptr_t* result) {
    if (!result) return E_POINTER;
    bool handled = false;
    *result = onMessage({message, wParam, lParam}, handled);
    return handled ? S_OK : S_FALSE;
}

// IOleInPlaceActiveObject

HRESULT ControlBase::TranslateAccelerator(std::uint32_t, std::uintptr_t, std::intptr_t) {
    return S_FALSE;  // no accelerators of its own
}

HRESULT ControlBase::OnFrameWindowActivate(bool) {
    return S_OK;
}

HRESULT ControlBase::OnDocWindowActivate(bool) {
    return S_OK;
}

HRESULT ControlBase::EnableModeless(bool) {
    return S_OK;
}

// Views

HRESULT ControlBase::Draw(com::DWORD aspect, com::LONG, com::OLE_HDC dc, const com::RECTL* bounds) {
    // Needs no window: the picture goes to the given device context within the given bounds,
    // through the same onDraw that serves WM_PAINT.
    if (aspect != com::DVASPECT_CONTENT) return com::DV_E_DVASPECT;
    if (!bounds) return E_INVALIDARG;
    gdi::DeviceContext* target = gdi::DeviceContext::fromHandle(dc);
    if (!target) return E_INVALIDARG;
    // The caller's device context comes back as it was given.
    const int saved = target->SaveDC();
    onDraw(dc, toRect(*bounds));
    // SaveDC gives 0 on failure, and then there is nothing to restore. Naming the saved level also
    // discards any states onDraw saved and left behind.
    if (saved) target->RestoreDC(saved);
    return S_OK;
}

HRESULT ControlBase::GetExtent(com::DWORD aspect, com::LONG, com::SIZEL* size) {
    // The view's extent is the object's own; the index makes no difference.
    return GetExtent(aspect, size);
}

HRESULT ControlBase::GetRect(com::DWORD, com::RECTL*) {
    return E_NOTIMPL;
}

HRESULT ControlBase::GetViewStatus(com::DWORD* status) {
    // Holds only as long as onDraw covers its whole bounds; a control that leaves gaps must
    // override this, and QueryHitPoint with it.
    if (!status) return E_POINTER;
    *status = com::VIEWSTATUS_OPAQUE;
    return S_OK;
}

HRESULT ControlBase::QueryHitPoint(com::DWORD aspect, const com::RECTL* bounds, com::POINTL at, com::LONG,
                                   com::DWORD* hit) {
    if (aspect != com::DVASPECT_CONTENT) return com::DV_E_DVASPECT;
    if (!bounds || !hit) return E_POINTER;
    // The right and bottom edges are outside: with bounds from 0 to 100, x = 99 hits and x = 100
    // does not.
    const bool inside = at.x >= bounds->left && at.x < bounds->right && at.y >= bounds->top && at.y < bounds->bottom;
    *hit = inside ? com::HITRESULT_HIT : com::HITRESULT_OUTSIDE;  // opaque: every point inside hits
    return S_OK;
}

// IOleControl

HRESULT ControlBase::OnAmbientPropertyChange(DISPID id) {
    onAmbientChanged(id);
    return S_OK;
}

HRESULT ControlBase::FreezeEvents(bool freeze) {
    // Freezes nest, so two of them need two thaws before eventsFrozen is false. This only keeps
    // the count; code that fires events has to ask for it.
    if (freeze)
        ++freezeCount_;
    else if (freezeCount_ > 0)
        --freezeCount_;  // an unmatched thaw leaves the count at 0
    return S_OK;
}

// IDataObject: no format until the control can give a metafile.

HRESULT ControlBase::GetData(const com::FORMATETC* format, com::STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    return com::DV_E_FORMATETC;
}

HRESULT ControlBase::GetDataHere(const com::FORMATETC* format, com::STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    return com::DV_E_FORMATETC;
}

HRESULT ControlBase::QueryGetData(const com::FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    // The same refusal as GetData, so a caller that asks first learns the same as one that just
    // tries.
    return com::DV_E_FORMATETC;
}

}  // namespace platform::win
