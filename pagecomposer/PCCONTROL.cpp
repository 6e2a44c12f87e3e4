// The control: properties, persistence, events, the window's messages and the buffered
// paint, and its member table.
#include "pagecomposer/PCCONTROL.h"

#include <algorithm>

#include "core/view/BUSY.h"
#include "orbel/COMUTIL.h"
#include "pagecomposer/PSERVER.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/win/window.h"
#include "platform/window/window.h"

using namespace platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace pagecomposer {
namespace {

// Puts a plot view inside an ActiveX control: window messages come in at onMessage, go out as
// events through Fire, and are handed to the view, while onDraw has the view paint through an
// off-screen bitmap. The view is created on the first get_View, so until then the control paints
// only its background and messages raise events alone. The bitmap lives only while focus is in
// this process; WM_ERASEBKGND and onDraw both test for it and split the background filling between
// them. Late-bound calls arrive through the member table, whose entries call the same property
// methods as direct callers.
PageComposer& composer(void* self) { return *static_cast<PageComposer*>(self); }

constexpr ParamDesc ctlRetI4[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc ctlRetBool[] = {{"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc ctlRetItf[] = {{"pVal", VT_UNKNOWN, PARAM_RETVAL}};
constexpr ParamDesc ctlInI4[] = {{"newVal", VT_I4}};
constexpr ParamDesc ctlInBool[] = {{"newVal", VT_BOOL}};

// Adapts a typed getter to the table's call form. The value starts at zero, so a getter that fails
// before writing yields 0 alongside its error code.
template <class T, HRESULT (PageComposer::*Get)(T*)>
HRESULT GetI4(void* self, const Call& c) {
    T value{};
    HRESULT hr = (composer(self).*Get)(&value);
    c.return_i4(static_cast<std::int32_t>(value));
    return hr;
}
template <HRESULT (PageComposer::*Get)(VARIANT_BOOL*)>
HRESULT GetBool(void* self, const Call& c) {
    VARIANT_BOOL value = 0;
    HRESULT hr = (composer(self).*Get)(&value);
    c.return_bool(value != 0);
    return hr;
}

// A property that can be read and written has two entries with one id, told apart by the invoke
// kind. The negative ids are the standard automation ids for stock properties, by which a
// container finds them whatever their names.
constexpr Member composerMembers[] = {
    {"View", 1, INVOKE_PROPERTYGET, ctlRetItf,
     [](void* s, const Call& c) {
         IPageshow* view = nullptr;
         HRESULT hr = composer(s).get_View(&view);
         if (view) {
             // The reference that get_View took moves into the result as it is. Nothing is
             // released here, so whoever clears the result gives it back.
             c.result->vt = VT_UNKNOWN;
             c.result->punkVal = view;
         }
         return hr;
     }},
    {"ScrollBars", 2, INVOKE_PROPERTYGET, ctlRetBool, &GetBool<&PageComposer::get_ScrollBars>},
    {"ScrollBars", 2, INVOKE_PROPERTYPUT, ctlInBool,
     [](void* s, const Call& c) { return composer(s).put_ScrollBars(c.arg(0).boolVal); }},
    {"hWnd", -515, INVOKE_PROPERTYGET, ctlRetI4, &GetI4<std::int32_t, &PageComposer::get_hWnd>},
    {"BackColor", -501, INVOKE_PROPERTYGET, ctlRetI4, &GetI4<OLE_COLOR, &PageComposer::get_BackColor>},
    {"BackColor", -501, INVOKE_PROPERTYPUT, ctlInI4,
     [](void* s, const Call& c) { return composer(s).put_BackColor(static_cast<OLE_COLOR>(c.i4(0))); }},
    {"Enabled", -514, INVOKE_PROPERTYGET, ctlRetBool, &GetBool<&PageComposer::get_Enabled>},
    {"Enabled", -514, INVOKE_PROPERTYPUT, ctlInBool,
     [](void* s, const Call& c) { return composer(s).put_Enabled(c.arg(0).boolVal); }},
    {"BorderStyle", -504, INVOKE_PROPERTYGET, ctlRetI4, &GetI4<std::int32_t, &PageComposer::get_BorderStyle>},
    {"BorderStyle", -504, INVOKE_PROPERTYPUT, ctlInI4,
     [](void* s, const Call& c) { return composer(s).put_BorderStyle(c.i4(0)); }},
    {"Appearance", -520, INVOKE_PROPERTYGET, ctlRetI4, &GetI4<std::int32_t, &PageComposer::get_Appearance>},
    {"Appearance", -520, INVOKE_PROPERTYPUT, ctlInI4,
     [](void* s, const Call& c) { return composer(s).put_Appearance(c.i4(0)); }},
    {"Refresh", 3, INVOKE_FUNC, {}, [](void* s, const Call&) { return composer(s).Refresh(); }},
};

}  // namespace

// The table is built on the first call and shared by all later ones.
const MemberTable& PageComposer::member_table() {
    static const MemberTable table(composerMembers, FindLibraryInterface("IPageComposer"));
    return table;
}



// ---- module state ----

namespace {

PageComposer* gCurrent = nullptr;
bool gPrinting = false;

// These repeat the ids in composerMembers and must agree with them, since the property map and the
// sinks' notifications identify a property by id alone.
constexpr DISPID DISPID_SCROLLBARS = 2, DISPID_BACKCOLOR = -501, DISPID_ENABLED = -514;
constexpr DISPID DISPID_BORDERSTYLE = -504, DISPID_APPEARANCE = -520;
constexpr DWORD VIEWSTATUS_SOLIDBKGND = 0x2;

// Saved and loaded by name, in this order.
constexpr PropertyMapEntry kPropertyMap[] = {{"ScrollBars", DISPID_SCROLLBARS},
                                             {"BackColor", DISPID_BACKCOLOR},
                                             {"Enabled", DISPID_ENABLED},
                                             {"BorderStyle", DISPID_BORDERSTYLE},
                                             {"Appearance", DISPID_APPEARANCE}};

// The view's notices reach the control too; it has nothing to do with them.
void IgnoreNotice(std::int32_t, void*, void*, void*, bool*) {}

// Two windows of one thread: the same window, or both live windows of this process, whose
// windows all run on the loop's thread. A missing window never is.
bool SameThread(win::HWND a, win::HWND b) {
    if (!a || !b) return false;
    // Equality is tested before the windows are checked for life, so a window always matches
    // itself. A zero handle has already failed, which is how focus leaving for no known window
    // counts as leaving.
    if (a == b) return true;
    if (!win::IsWindow(a) || !win::IsWindow(b)) return false;
    return win::GetWindowProcessId(a) == win::GetWindowProcessId(b);
}

// Builds the button mask for MouseMove, with the same bit values that the press and release cases
// pass singly. Left and middle held together give 1 | 4 = 5.
std::int16_t ButtonsHeld(std::uintptr_t keys) {
    std::int16_t b = 0;
    if (keys & win::MK_LBUTTON) b |= 1;
    if (keys & win::MK_RBUTTON) b |= 2;
    if (keys & win::MK_MBUTTON) b |= 4;
    return b;
}

}  // namespace

PageComposer* CurrentControl() { return gCurrent; }
bool IsPrinting() { return gPrinting; }
// While this is true onDraw draws nothing, so whoever sets it must set it back when the job ends,
// on failure too.
void SetPrinting(bool printing) { gPrinting = printing; }

std::span<const PropertyMapEntry> PageComposer::property_map() { return kPropertyMap; }

// ---- life ----

PageComposer::PageComposer() : m_Points(*this, {DIID__PageComposerEvents, IID_IPropertyNotifySink}) {
    // The first control is the module's start for the link to the engine, the last its end.
    AcquireModuleServer();
}

// A client may still hold the view after the control goes. The handler is therefore removed and
// the host link cut before the control's own reference is dropped, so the view does not call back
// into a destroyed object. The module server is released last, pairing with the constructor's
// acquire.
PageComposer::~PageComposer() {
    if (m_pView) {
        m_pView->GetNotifier().RemoveHandler(this);
        m_pView->Detach();
        m_pView.reset();
    }
    DropBuffer();
    if (m_bBusy) EndBusy();
    gCurrent = nullptr;
    ReleaseModuleServer();
}

// ---- properties ----

bool PageComposer::RequestEdit(DISPID id) {
    ConnectionPoint* point = m_Points.point(IID_IPropertyNotifySink);
    if (!point) return true;
    // Any answer but S_OK counts as a refusal, and the first one ends the asking. The setters then
    // return S_FALSE, which is still a success code, and leave the value as it was.
    for (const auto& sink : point->property_sinks())
        if (sink->OnRequestEdit(id) != S_OK) return false;
    return true;
}

// Setters call this after storing the value, so a sink that reads the property back from OnChanged
// sees the new one. It does not compare old and new: setting an equal value also dirties the
// control and notifies.
void PageComposer::Changed(DISPID id) {
    set_dirty(true);
    if (ConnectionPoint* point = m_Points.point(IID_IPropertyNotifySink))
        for (const auto& sink : point->property_sinks()) sink->OnChanged(id);
    if (window()) win::InvalidateRect(window(), nullptr, true);
}

// Later calls hand out the same view, with a new reference for each caller.
HRESULT PageComposer::get_View(IPageshow** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Window and view can come into being in either order. If the window is first, the scroll
    // ranges are set here; if the view is first, SetScrollRanges returns early and WM_CREATE calls
    // it again.
    if (!m_pView) {
        m_pView = make_object<clsPlotView>();
        if (!m_pView) return E_OUTOFMEMORY;
        m_pView->Attach(this);
        m_pView->GetNotifier().AddHandler(this, &IgnoreNotice);
        SetScrollRanges();
    }
    if (m_pView->QueryInterface(IID_IPageshow, reinterpret_cast<void**>(out)) != S_OK) return E_FAIL;
    return S_OK;
}

void PageComposer::SetScrollRanges() {
    if (!window()) return;
    // An empty range, 0 to 0, makes Windows hide the bar, so bars are switched without changing
    // the window's style. The upper end of 10000 must match kScrollRange, on which the view's
    // scrolling is based.
    const int top = m_bScrollBars ? 10000 : 0;
    win::SetScrollRange(window(), win::SB_HORZ, 0, top, true);
    win::SetScrollRange(window(), win::SB_VERT, 0, top, true);
    // Resetting the range can disturb the thumbs, so the view puts them back to its current
    // position. Hidden bars need none.
    if (m_pView && m_bScrollBars) m_pView->UpdateScrollBars();
}

HRESULT PageComposer::get_ScrollBars(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = variant_bool(m_bScrollBars);
    return S_OK;
}

// Unlike the other setters, this one returns early on an unchanged value, and it neither asks nor
// tells the property sinks.
HRESULT PageComposer::put_ScrollBars(VARIANT_BOOL value) {
    const bool on = value != 0;
    if (on == m_bScrollBars) return S_OK;
    m_bScrollBars = on;
    set_dirty(true);
    if (m_pView) SetScrollRanges();
    if (window()) win::InvalidateRect(window(), nullptr, true);
    return S_OK;
}

HRESULT PageComposer::get_hWnd(std::int32_t* out) {
    if (!out) return E_POINTER;
    *out = static_cast<std::int32_t>(window());
    return S_OK;
}

HRESULT PageComposer::get_BackColor(OLE_COLOR* out) {
    if (!out) return E_POINTER;
    *out = m_nBackColor;
    return S_OK;
}

// The value is stored unresolved, so a system colour follows later changes to the user's scheme;
// GetViewBackColour resolves it at each use.
HRESULT PageComposer::put_BackColor(OLE_COLOR value) {
    if (!RequestEdit(DISPID_BACKCOLOR)) return S_FALSE;
    m_nBackColor = value;
    Changed(DISPID_BACKCOLOR);
    return S_OK;
}

HRESULT PageComposer::get_Enabled(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = variant_bool(m_bEnabled);
    return S_OK;
}

HRESULT PageComposer::put_Enabled(VARIANT_BOOL value) {
    if (!RequestEdit(DISPID_ENABLED)) return S_FALSE;
    m_bEnabled = value != 0;
    Changed(DISPID_ENABLED);
    return S_OK;
}

HRESULT PageComposer::get_BorderStyle(std::int32_t* out) {
    if (!out) return E_POINTER;
    *out = m_nBorderStyle;
    return S_OK;
}

// Any number is accepted and stored; windowStyles draws a border for 1 alone.
HRESULT PageComposer::put_BorderStyle(std::int32_t value) {
    if (!RequestEdit(DISPID_BORDERSTYLE)) return S_FALSE;
    m_nBorderStyle = value;
    Changed(DISPID_BORDERSTYLE);
    return S_OK;
}

HRESULT PageComposer::get_Appearance(std::int32_t* out) {
    if (!out) return E_POINTER;
    *out = m_nAppearance;
    return S_OK;
}

HRESULT PageComposer::put_Appearance(std::int32_t value) {
    if (!RequestEdit(DISPID_APPEARANCE)) return S_FALSE;
    m_nAppearance = value;
    Changed(DISPID_APPEARANCE);
    return S_OK;
}

// Invalidating only marks the window; UpdateWindow then has the paint done before this returns.
HRESULT PageComposer::Refresh() {
    if (window()) {
        win::InvalidateRect(window(), nullptr, true);
        win::UpdateWindow(window());
    }
    return S_OK;
}

std::uint32_t PageComposer::GetViewBackColour() const {
    // A set top bit marks a system colour whose index is in the remaining bits: 0x8000000F asks
    // for index 15. Otherwise the value is a plain colour with red in the low byte, so the default
    // 0x00DCFFFF is red 255, green 255, blue 220, a pale yellow.
    if (m_nBackColor & 0x80000000u) return gdi::GetSysColor(static_cast<int>(m_nBackColor & 0x7FFFFFFFu));
    return m_nBackColor;
}

// ---- faces ----

HRESULT PageComposer::FindConnectionPoint(REFIID iid, IConnectionPoint** out) { return m_Points.find(iid, out); }
HRESULT PageComposer::EnumConnectionPoints(IEnumConnectionPoints** out) { return m_Points.enumerate(out); }

HRESULT PageComposer::GetViewStatus(DWORD* status) {
    if (!status) return E_POINTER;
    *status = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
    return S_OK;
}

// ---- events ----

void PageComposer::Fire(DISPID id, EventArgs& args) {
    // Events raised while the container has frozen them are dropped, not queued. The view's events
    // pass through here too, by way of FireViewEvent.
    if (eventsFrozen()) return;
    if (ConnectionPoint* point = m_Points.point(DIID__PageComposerEvents)) point->fire(id, args);
}

void PageComposer::FireViewEvent(DISPID id, EventArgs& args) { Fire(id, args); }

// Fired only when the container converts the position.
void PageComposer::FireMouse(DISPID id, std::int16_t button, std::intptr_t lParam) {
    POINTF at{};
    if (!TransformCoordsToContainer(clientSite(), static_cast<std::uint32_t>(lParam), &at)) return;
    std::int16_t shift = GetShiftState();
    float x = at.x, y = at.y;
    EventArgs args;
    // The arguments are pointers to these locals, so they must stay alive until Fire returns.
    // Whatever a handler writes into them is discarded here.
    args.i2(&button).i2(&shift).r4(&x).r4(&y);
    Fire(id, args);
}

// ---- the window ----

void PageComposer::windowStyles(std::uint32_t& style, std::uint32_t& exStyle) const {
    // Both bars are always requested; the ScrollBars property hides them through their range
    // instead.
    style |= win::WS_HSCROLL | win::WS_VSCROLL;
    // With border style 1, appearance 0 gives a thin line and 1 a sunken edge, the default. Other
    // combinations get no border.
    if (m_nBorderStyle != 1) return;
    if (m_nAppearance == 0) style |= win::WS_BORDER;
    if (m_nAppearance == 1) exStyle |= win::WS_EX_CLIENTEDGE;
}

std::intptr_t PageComposer::onMessage(const win::Message& m, bool& handled) {
    // The signed readers matter while the mouse is captured: a pointer left of or above the window
    // has negative coordinates, so a low word of 0xFFFE must be read as -2, not 65534.
    const int x = win::GET_X_LPARAM(m.lParam), y = win::GET_Y_LPARAM(m.lParam);
    auto buttonDown = [&](std::int16_t button) {
        // Taking the focus also lets the next paint use the buffer, since MakeBuffer requires it.
        // The capture makes sure the release arrives here even if the pointer has left the window.
        win::SetFocus(window());
        win::SetCapture(window());
        FireMouse(3, button, m.lParam);
        // Only the left button reaches the view; the others raise events alone. On a press the
        // event comes before the view acts, on a release after it.
        if (button == 1 && m_pView) m_pView->OnButtonDown(static_cast<std::uint32_t>(m.wParam), x, y);
        handled = true;
        return 0;
    };
    auto buttonUp = [&](std::int16_t button) {
        win::ReleaseCapture();
        if (button == 1 && m_pView) m_pView->OnButtonUp(static_cast<std::uint32_t>(m.wParam), x, y);
        POINTF at{};
        // Click carries no position of its own, so the conversion is tested here to make it follow
        // the same condition as MouseUp. Click is raised for all three buttons.
        if (TransformCoordsToContainer(clientSite(), static_cast<std::uint32_t>(m.lParam), &at)) {
            FireMouse(5, button, m.lParam);
            EventArgs none;
            Fire(1, none);
        }
        handled = true;
        return 0;
    };
    switch (m.id) {
        case win::WM_CREATE:
            gCurrent = this;
            // The flag outlives the window, so a window created again does not start a second busy
            // watch; the destructor ends the one that was begun.
            if (!m_bBusy) {
                BeginBusy(window(), std::this_thread::get_id(), 50, 3);
                m_bBusy = true;
            }
            if (m_pView) SetScrollRanges();
            return 0;
        case win::WM_DESTROY:
            DropBuffer();
            return 0;
        case win::WM_ERASEBKGND: {
            // With a buffer, onDraw fills the background off screen and copies the finished
            // picture over, so erasing here would only cause flicker. Either way the answer is 1,
            // telling Windows that the background is dealt with.
            if (!m_pBuffer) {
                if (gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(static_cast<gdi::Handle>(m.wParam))) {
                    gdi::RectL box{};
                    dc->GetClipBox(&box);
                    gdi::Handle brush = gdi::CreateSolidBrush(GetViewBackColour());
                    dc->FillRect(box, brush);
                    gdi::DeleteObject(brush);
                }
            }
            handled = true;
            return 1;
        }
        case win::WM_KILLFOCUS: {
            const auto gaining = static_cast<win::HWND>(m.wParam);
            if (m_pView) m_pView->OnKillFocus(gaining);
            // Focus moving to another window of this process keeps the buffer. Moving elsewhere,
            // or to no window, frees it, by the same test that MakeBuffer uses before creating
            // one.
            if (!SameThread(gaining, window())) DropBuffer();
            return 0;
        }
        case win::WM_SIZE:
            // The bitmap has the old client size. It goes before the view hears of the new size,
            // so a repaint started from there builds one that fits.
            DropBuffer();
            if (m_pView)
                m_pView->OnSize(static_cast<std::int32_t>(m.wParam), win::LOWORD(static_cast<std::uintptr_t>(m.lParam)),
                                win::HIWORD(static_cast<std::uintptr_t>(m.lParam)));
            return 0;
        case win::WM_HSCROLL:
        case win::WM_VSCROLL:
            if (m_pView)
                m_pView->OnScroll(m.id == win::WM_HSCROLL ? win::SB_HORZ : win::SB_VERT, win::LOWORD(m.wParam),
                                  static_cast<std::int16_t>(win::HIWORD(m.wParam)));
            handled = true;
            return 0;
        case win::WM_SETCURSOR:
            if (!m_pView) return 0;
            // The hit test is signed, as some of its codes are negative. When the view declines,
            // handled stays false and the default cursor handling takes over.
            handled = m_pView->OnSetCursor(window(), static_cast<std::int16_t>(win::LOWORD(static_cast<std::uintptr_t>(m.lParam))),
                                           win::HIWORD(static_cast<std::uintptr_t>(m.lParam)));
            return handled ? 1 : 0;
        case win::WM_LBUTTONDOWN: return buttonDown(1);
        case win::WM_RBUTTONDOWN: return buttonDown(2);
        case win::WM_MBUTTONDOWN: return buttonDown(4);
        case win::WM_LBUTTONDBLCLK:
        case win::WM_RBUTTONDBLCLK:
        // A double-click message replaces the second press, so that press raises no MouseDown and
        // does not reach the view, but its release does. With positions converted, the events run
        // MouseDown, MouseUp, Click, DoubleClick, MouseUp, Click.
        case win::WM_MBUTTONDBLCLK: {
            EventArgs none;
            Fire(2, none);
            handled = true;
            return 0;
        }
        case win::WM_LBUTTONUP: return buttonUp(1);
        case win::WM_RBUTTONUP: return buttonUp(2);
        case win::WM_MBUTTONUP: return buttonUp(4);
        case win::WM_MOUSEMOVE:
            FireMouse(4, ButtonsHeld(m.wParam), m.lParam);
            if (m_pView) m_pView->OnMouseMove(static_cast<std::uint32_t>(m.wParam), x, y);
            handled = true;
            return 0;
        case win::WM_KEYDOWN: {
            std::int16_t code = static_cast<std::int16_t>(m.wParam & 0xFFFF), shift = GetShiftState();
            EventArgs args;
            args.i2(&code).i2(&shift);
            Fire(6, args);
            // The view gets the variable the event passed by reference, so a handler that changes
            // the code changes what the view acts on. WM_CHAR works the same way.
            if (m_pView) m_pView->OnKeyDown(static_cast<std::uint16_t>(code));
            handled = true;
            return 0;
        }
        case win::WM_CHAR: {
            std::int16_t ascii = static_cast<std::int16_t>(m.wParam);
            EventArgs args;
            args.i2(&ascii);
            Fire(7, args);
            if (m_pView) m_pView->OnChar(ascii);
            handled = true;
            return 0;
        }
        case win::WM_KEYUP: {
            std::int16_t code = static_cast<std::int16_t>(m.wParam & 0xFFFF), shift = GetShiftState();
            EventArgs args;
            args.i2(&code).i2(&shift);
            Fire(8, args);
            handled = true;
            return 0;
        }
        case WM_BUSY_TICK:
            ResetBusyTimer();
            handled = true;
            return 1;
        default:
            return 0;
    }
}

// ---- painting ----

void PageComposer::MakeBuffer(gdi::DeviceContext& target) {
    if (m_pBuffer) return;
    if (!SameThread(win::GetFocus(), window())) return;
    win::RECT client{};
    // The bitmap covers the whole client area, not just the part being painted, so later paints
    // can reuse it.
    win::GetClientRect(window(), &client);
    auto dc = gdi::DeviceContext::memory(&target);
    gdi::Handle bitmap =
        dc ? gdi::CreateCompatibleBitmap(&target, client.right - client.left, client.bottom - client.top) : 0;
    if (!dc || !bitmap) {
        if (bitmap) gdi::DeleteObject(bitmap);
        return;
    }
    // The displaced bitmap is kept because DropBuffer must select it back before it can delete
    // ours.
    m_hPreviousBitmap = dc->SelectObject(bitmap);
    m_hBufferBitmap = bitmap;
    m_pBuffer = std::move(dc);
}

void PageComposer::DropBuffer() {
    if (!m_pBuffer) return;
    // A bitmap cannot be deleted while it is selected into a context, so the order here matters:
    // put back the old one, delete ours, then free the context.
    m_pBuffer->SelectObject(m_hPreviousBitmap);
    gdi::DeleteObject(m_hBufferBitmap);
    m_pBuffer.reset();
    m_hBufferBitmap = m_hPreviousBitmap = 0;
}

void PageComposer::onDraw(win::HDC dc, const win::RECT& bounds) {
    if (!m_pView) return;
    if (gPrinting) {
        // Without this the area would stay invalid and Windows would keep sending paint messages
        // for as long as the printing lasts.
        if (window()) win::ValidateRect(window(), nullptr);
        return;
    }
    gdi::DeviceContext* target = gdi::DeviceContext::fromHandle(dc);
    if (!target) return;
    gdi::Handle region = gdi::CreateRectRgn(bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (window()) MakeBuffer(*target);
    if (m_pBuffer) {
        // Client and buffer coordinates are the same. For bounds from (10, 20) to (110, 70), the
        // fill and the drawing are confined to that rectangle, and a block of 100 by 50 is copied
        // from (10, 20) to (10, 20).
        m_pBuffer->SelectClipRgn(region);
        gdi::Handle brush = gdi::CreateSolidBrush(GetViewBackColour());
        m_pBuffer->FillRect(gdi::RectL{bounds.left, bounds.top, bounds.right, bounds.bottom}, brush);
        gdi::DeleteObject(brush);
        // With no clip given, DrawView takes the context's clip box, which is the region just
        // selected.
        m_pView->DrawView(*m_pBuffer, nullptr);
        target->BitBlt(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                       m_pBuffer.get(), bounds.left, bounds.top, gdi::SRCCOPY);
        // The buffer outlives this paint, so the clip must come off or it would still be in force
        // for other users of the context.
        m_pBuffer->SelectClipRgn(0);
    } else {
        // No fill is needed on this path, because WM_ERASEBKGND has painted the background when
        // there is no buffer.
        m_pView->DrawView(*target, nullptr);
    }
    gdi::DeleteObject(region);
}

// ---- the interface map ----

InterfaceMap PageComposer::interface_map() {
    using win::control_face;
    // Requests for IDispatch are answered with the IPageComposer face, which derives from it. The
    // control_face entries are those the window framework's base supplies; the own entries name
    // bases of this class directly.
    static const InterfaceEntry map[] = {
        own<PageComposer, IPageComposer>(IID_IPageComposer),
        own<PageComposer, IPageComposer>(IID_IDispatch),
        control_face<PageComposer, IID_IViewObjectEx>(),
        control_face<PageComposer, IID_IViewObject2>(),
        control_face<PageComposer, IID_IViewObject>(),
        control_face<PageComposer, IID_IOleInPlaceObjectWindowless>(),
        control_face<PageComposer, IID_IOleInPlaceObject>(),
        control_face<PageComposer, IID_IOleWindow>(),
        control_face<PageComposer, IID_IOleInPlaceActiveObject>(),
        control_face<PageComposer, IID_IOleControl>(),
        control_face<PageComposer, IID_IOleObject>(),
        own<PageComposer, IPersistPropertyBag>(IID_IPersistPropertyBag),
        own<PageComposer, IPersistStreamInit>(IID_IPersistStreamInit),
        own<PageComposer, IPersistStorage>(IID_IPersistStorage),
        control_face<PageComposer, IID_IDataObject>(),
        own<PageComposer, IConnectionPointContainer>(IID_IConnectionPointContainer),
    };
    return map;
}

}  // namespace pagecomposer
