#include "obctrls/OBSPIN.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/win/display.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace win = platform::win;
namespace gdi = platform::gdi;
using com::Call;
using com::S_OK;

namespace {

ObSpin& self(void* p) {
    return *static_cast<ObSpin*>(p);
}
float r4(const Call& c) {
    return c.arg(0).fltVal;
}
void returnR4(const Call& c, float v) {
    c.result->vt = com::VT_R4;
    c.result->fltVal = v;
}
void returnI2(const Call& c, std::int16_t v) {
    c.result->vt = com::VT_I2;
    c.result->iVal = v;
}
template <class T>
HRESULT store(ObSpin& s, T& field, T value) {
    field = value;
    s.set_dirty(true);
    return S_OK;
}

using obspin_desc::kFuncs;

constexpr com::Invoker kInvokers[] = {
    // Enabled: the window's state when there is one; no dirty
    [](void* s, const Call& c) {
        const win::HWND w = self(s).window();
        c.return_bool(w ? win::IsWindowEnabled(w) : self(s).m_bEnabled);
        return S_OK;
    },
    [](void* s, const Call& c) { self(s).PutEnabled(c.boolean(0)); return S_OK; },
    [](void* s, const Call& c) { returnR4(c, self(s).m_fValue); return S_OK; },
    [](void* s, const Call& c) {
        if (self(s).m_bLoading) self(s).m_fValue = r4(c);
        else self(s).SetValue(r4(c));
        self(s).set_dirty(true);
        return S_OK;
    },
    [](void* s, const Call& c) { returnR4(c, self(s).m_fMaxValue); return S_OK; },
    [](void* s, const Call& c) { self(s).PutBound(true, r4(c)); return S_OK; },
    [](void* s, const Call& c) { returnR4(c, self(s).m_fMinValue); return S_OK; },
    [](void* s, const Call& c) { self(s).PutBound(false, r4(c)); return S_OK; },
    [](void* s, const Call& c) { c.return_bool(self(s).m_bCycle); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_bCycle, c.boolean(0)); },
    [](void* s, const Call& c) { returnR4(c, self(s).m_fClickChange); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_fClickChange, r4(c)); },
    [](void* s, const Call& c) { returnR4(c, self(s).m_fRepeatChange); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_fRepeatChange, r4(c)); },
    [](void* s, const Call& c) { returnI2(c, self(s).m_nPreRepeatDelay); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nPreRepeatDelay, c.i2(0)); },
    [](void* s, const Call& c) { returnI2(c, self(s).m_nSlowRepeatDelay); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nSlowRepeatDelay, c.i2(0)); },
    [](void* s, const Call& c) { returnI2(c, self(s).m_nFastRepeatDelay); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nFastRepeatDelay, c.i2(0)); },
    [](void* s, const Call& c) { returnI2(c, self(s).m_nAccelerateTime); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nAccelerateTime, c.i2(0)); },
    [](void* s, const Call& c) { c.return_bool(self(s).m_bDPEnabled); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_bDPEnabled, c.boolean(0)); },
    [](void* s, const Call& c) { returnI2(c, self(s).m_nDPDelay); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nDPDelay, c.i2(0)); },
    [](void* s, const Call& c) { returnR4(c, self(s).m_fDPChange); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_fDPChange, r4(c)); },
    // DPDistance: a single kept, an Integer outside
    [](void* s, const Call& c) {
        returnI2(c, static_cast<std::int16_t>(std::trunc(self(s).m_fDPDistance)));
        return S_OK;
    },
    [](void* s, const Call& c) { return store(self(s), self(s).m_fDPDistance, static_cast<float>(c.i2(0))); },
    [](void* s, const Call& c) { returnR4(c, self(s).m_fDPPower); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_fDPPower, r4(c)); },
    [](void* s, const Call& c) { returnR4(c, self(s).m_fDPGranularity); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_fDPGranularity, r4(c)); },
    [](void* s, const Call& c) { c.return_i4(static_cast<std::int32_t>(self(s).window())); return S_OK; },
};

constexpr auto kMembers = MembersOf(kFuncs, kInvokers);

constexpr com::PropertyMapEntry kProperties[] = {
    {"Enabled", -514},         {"Value", 0},           {"MaxValue", 1},         {"MinValue", 2},
    {"Cycle", 3},              {"ClickChange", 4},     {"RepeatChange", 5},     {"PreRepeatDelay", 6},
    {"SlowRepeatDelay", 7},    {"FastRepeatDelay", 8}, {"AccelerateTime", 9},   {"DPEnabled", 10},
    {"DPDelay", 11},           {"DPChange", 12},       {"DPDistance", 13},      {"DPPower", 14},
    {"DPGranularity", 15},
};

}  // namespace

const com::MemberTable& ObSpin::member_table() {
    static const com::MemberTable table(kMembers, FormWidgetsLibrary.interfaces[9]);
    return table;
}

std::span<const com::PropertyMapEntry> ObSpin::property_map() {
    return kProperties;
}

const com::CoClassDesc& ObSpin::coclass_desc() {
    return FormWidgetsLibrary.coclasses[4];
}

ObSpin::ObSpin(com::ModuleState& module, com::IUnknown* outer)
    : clsOrbelControl(module, outer, {DIID__ObSpinEvents, IID_IPropertyNotifySink}) {}

// ---- value and steps ----

void ObSpin::SetValue(float v) {
    if (v > m_fMaxValue) v = m_fMaxValue;
    if (v < m_fMinValue) v = m_fMinValue;
    if (v == m_fValue) return;
    m_fValue = v;
    com::EventArgs args;
    args.r4(&m_fValue);
    FireEvent(1, args);
}

void ObSpin::Step(float amount) {
    if (m_nPressed == None) return;
    const float change = m_nPressed == Upper ? amount : -amount;
    m_fLastChange = change;
    float target = m_fValue + change;
    if (m_bCycle) {
        if (target > m_fMaxValue) target = m_fMinValue;
        if (target < m_fMinValue) target = m_fMaxValue;
    }
    SetValue(target);
    const bool up = m_fLastChange > 0 || (m_fLastChange == 0 && m_nPressed == Upper);
    com::EventArgs args;
    args.r4(&m_fLastChange);
    FireEvent(up ? 2 : 3, args);
}

void ObSpin::NotifyChanged() {
    if (com::ConnectionPoint* point = Points().point(IID_IPropertyNotifySink))
        for (const auto& sink : point->property_sinks()) sink->OnChanged(-1);
}

// The bound puts mirror each other: a new maximum below the minimum (or a new minimum
// above the maximum) takes the other bound with it first, so both end at m.
void ObSpin::PutBound(bool maximum, float m) {
    const bool crosses = maximum ? m < m_fMinValue : m > m_fMaxValue;
    if (crosses && !m_bInBoundPut) {
        m_bInBoundPut = true;
        PutBound(!maximum, m);
        m_bInBoundPut = false;
        NotifyChanged();
    }
    (maximum ? m_fMaxValue : m_fMinValue) = m;
    set_dirty(true);
    if (m_bLoading) return;
    if (m_fValue < m_fMinValue) {
        SetValue(m_fMinValue);
        NotifyChanged();
    }
    if (m_fValue > m_fMaxValue) {
        SetValue(m_fMaxValue);
        NotifyChanged();
    }
}

template <class F>
HRESULT ObSpin::Loading(F load) {
    m_bLoading = true;
    const HRESULT hr = load();
    m_bLoading = false;
    m_fValue = std::clamp(m_fValue, std::min(m_fMinValue, m_fMaxValue), std::max(m_fMinValue, m_fMaxValue));
    return hr;
}

HRESULT ObSpin::Load(com::IStream* stream) {
    return Loading([&] { return clsOrbelControl::Load(stream); });
}

HRESULT ObSpin::Load(com::IPropertyBag* bag, com::IErrorLog* log) {
    return Loading([&] { return clsOrbelControl::Load(bag, log); });
}

HRESULT ObSpin::SetData(const com::FORMATETC* format, com::STGMEDIUM* medium, com::BOOL release) {
    return Loading([&] { return clsOrbelControl::SetData(format, medium, release); });
}

void ObSpin::PutEnabled(bool on) {
    m_bEnabled = on;
    if (const win::HWND w = window()) {
        win::EnableWindow(w, on);
        Repaint(nullptr, true);
    }
}

// ---- the press ----

win::RECT ObSpin::ClientRect() const {
    win::RECT c{};
    if (window()) {
        win::GetClientRect(window(), &c);
    } else {
        // Drawn without a window: the extent in pixels.
        const win::DisplayProfile p = win::displayProfile();
        c = {0, 0, com::himetric_to_pixels(ControlExtent().cx, p.dpiX), com::himetric_to_pixels(ControlExtent().cy, p.dpiY)};
    }
    return c;
}

win::RECT ObSpin::HalfRect(std::int32_t half) const {
    const win::RECT c = ClientRect();
    const int mid = c.top + (c.bottom - c.top) / 2;
    return half == Upper ? win::RECT{c.left, c.top, c.right, mid} : win::RECT{c.left, mid, c.right, c.bottom};
}

void ObSpin::Repaint(const win::RECT* part, bool erase) {
    if (!window()) return;
    win::InvalidateRect(window(), part, erase);
    win::UpdateWindow(window());
}

void ObSpin::StartTimer(int ms) {
    // Below 10 ms (and negative delays, which would be endless) the timer runs at 10 ms.
    ms = std::max(10, ms);
    win::KillTimer(window(), kTimer);
    win::SetTimer(window(), kTimer, static_cast<unsigned>(ms));
    m_nCurrentInterval = ms;
}

void ObSpin::StopSpinning() {
    if (m_nPressed == None) return;
    if (win::GetCapture() == window()) win::ReleaseCapture();
    win::KillTimer(window(), kTimer);
    m_nCurrentInterval = 0;
    const win::RECT pressed = HalfRect(m_nPressed);
    if (window()) win::InvalidateRect(window(), &pressed, false);
    m_nPressed = None;
    m_bDragMode = 0;
    if (window()) win::UpdateWindow(window());
    com::EventArgs args;
    args.r4(&m_fValue);
    FireEvent(4, args);
}

bool ObSpin::EndPressIfCaptureLost() {
    if (m_nPressed == None || win::GetCapture() == window()) return false;
    StopSpinning();
    return true;
}

namespace {

using Route = MessageRoute<ObSpin>;

std::intptr_t onCreate(ObSpin& s, const win::Message&, bool& handled) {
    win::EnableWindow(s.window(), s.m_bEnabled);
    handled = false;
    return 0;
}

std::intptr_t onEnable(ObSpin& s, const win::Message&, bool&) {
    s.Repaint(nullptr, true);
    return 0;
}

std::intptr_t onKillFocus(ObSpin& s, const win::Message&, bool& handled) {
    s.StopSpinning();
    handled = false;
    return 0;
}

std::intptr_t onButtonDown(ObSpin& s, const win::Message& m, bool&) {
    win::SetFocus(s.window());
    const win::RECT c = s.ClientRect();
    const int mid = c.top + (c.bottom - c.top) / 2;
    s.m_nPressed = win::GET_Y_LPARAM(m.lParam) <= mid ? ObSpin::Upper : ObSpin::Lower;
    const win::RECT half = s.HalfRect(s.m_nPressed);
    s.Repaint(&half, false);
    s.Step(s.m_fClickChange);
    s.m_nElapsed = 0;
    s.StartTimer(s.m_nPreRepeatDelay);
    win::SetCapture(s.window());
    return 0;
}

std::intptr_t onButtonUp(ObSpin& s, const win::Message&, bool&) {
    s.StopSpinning();
    return 0;
}

std::intptr_t onMouseMove(ObSpin& s, const win::Message& m, bool&) {
    if (s.m_nPressed == ObSpin::None || s.EndPressIfCaptureLost()) return 0;
    const int x = win::GET_X_LPARAM(m.lParam), y = win::GET_Y_LPARAM(m.lParam);
    const win::RECT c = s.ClientRect();
    const bool outside = x < c.left || x >= c.right || y < c.top || y >= c.bottom;
    if (outside && s.m_bDPEnabled) {
        s.m_bDragMode = 1;
        if (s.m_nCurrentInterval != std::max<int>(10, s.m_nDPDelay)) s.StartTimer(s.m_nDPDelay);
    }
    const int mid = c.top + (c.bottom - c.top) / 2;
    const std::int32_t under = y < mid ? ObSpin::Upper : ObSpin::Lower;
    if (under != s.m_nPressed) {
        s.m_nPressed = under;
        s.Repaint(nullptr, true);
    }
    return 0;
}

std::intptr_t onTimer(ObSpin& s, const win::Message&, bool&) {
    if (s.m_nPressed == ObSpin::None || s.EndPressIfCaptureLost()) return 0;
    if (s.m_bDragMode) {
        win::POINT p{};
        win::GetCursorPos(&p);
        win::ScreenToClient(s.window(), &p);
        const win::RECT c = s.ClientRect();
        const int dy = p.y < c.top ? c.top - p.y : (p.y > c.bottom ? p.y - c.bottom : 0);
        const int dx = p.x < c.left ? c.left - p.x : (p.x > c.right ? p.x - c.right : 0);
        const float d = static_cast<float>(dx + dy);
        if (d > 0 && s.m_fDPDistance > 0) {
            // A granularity of 0 or less counts as 1: steps are whole numbers then.
            const float g = s.m_fDPGranularity > 0 ? s.m_fDPGranularity : 1.0f;
            const double raw = s.m_fDPChange * std::pow(d / s.m_fDPDistance, s.m_fDPPower) / g;
            const auto whole = static_cast<std::int32_t>(std::clamp(raw, -2147483648.0, 2147483647.0));
            s.Step(static_cast<float>(whole) * g);
        }
        return 0;
    }
    s.Step(s.m_fRepeatChange);
    s.m_nElapsed += s.m_nCurrentInterval;
    int next = s.m_nSlowRepeatDelay;
    if (s.m_nAccelerateTime > 0 && s.m_nFastRepeatDelay > 0 && s.m_nFastRepeatDelay != s.m_nSlowRepeatDelay) {
        const double f = static_cast<double>(s.m_nElapsed) / s.m_nAccelerateTime;
        next = f >= 1 ? s.m_nFastRepeatDelay
                      : static_cast<int>(s.m_nFastRepeatDelay * f + s.m_nSlowRepeatDelay * (1 - f));
    }
    if (std::abs(next - s.m_nCurrentInterval) >= 20) s.StartTimer(next);
    return 0;
}

}  // namespace

std::span<const Route> ObSpin::main_map() {
    static constexpr Route map[] = {
        {win::WM_SETFOCUS, &ObSpin::OnFocusMessage}, {win::WM_KILLFOCUS, onKillFocus},
        {win::WM_CREATE, onCreate},                  {win::WM_LBUTTONDOWN, onButtonDown},
        {win::WM_LBUTTONUP, onButtonUp},             {win::WM_MOUSEMOVE, onMouseMove},
        {win::WM_TIMER, onTimer},                    {win::WM_ENABLE, onEnable},
    };
    return map;
}

// ---- drawing ----

void ObSpin::onDraw(win::HDC dc, const win::RECT&) {
    gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
    if (!d) return;
    const win::RECT c = ClientRect();
    const int w = c.right - c.left, h = c.bottom - c.top;
    const int mid = c.top + h / 2;
    const int e = std::clamp(std::min(w, h) / 20, 1, 3);
    const int a = std::min(w - 2 * e - 4, h - 6 * (e + 1)) & ~1;
    const int s = a / 2;
    const gdi::Handle face = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_BTNFACE));
    const gdi::Handle shadow = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
    const gdi::Handle arrow = (window() ? win::IsWindowEnabled(window()) : m_bEnabled) ? gdi::GetStockObject(gdi::BLACK_BRUSH) : shadow;
    const gdi::Handle oldPen = d->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    const gdi::Handle oldBrush = d->SelectObject(arrow);
    gdi::RectL clip{};
    d->GetClipBox(&clip);
    auto half = [&](std::int32_t which, win::RECT r) {
        d->DrawEdge(&r, m_nPressed == which ? gdi::EDGE_SUNKEN : gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_SOFT | gdi::BF_ADJUST);
        d->FillRect(r, face);
    };
    if (clip.top < mid) {
        half(Upper, {c.left, c.top, c.right, mid + 1});
        // Arrows too small to have a width are left out.
        if (a > 0) {
            const int dd = m_nPressed == Upper ? e : 0;
            const int x0 = c.left + (w - a) / 2 + dd, base = c.top + (s + h / 2) / 2 + dd;
            const gdi::PointL tri[] = {{x0 - 1, base}, {x0 + a + 1, base}, {c.left + w / 2 + dd, base - s - 1}};
            d->Polygon(tri, 3);
        }
    }
    if (clip.bottom > mid) {
        half(Lower, {c.left, mid, c.right, c.bottom});
        if (a > 0) {
            const int dd = m_nPressed == Lower ? e : 0;
            const int x0 = c.left + (w - a) / 2 + dd, base = c.top + (h - s + h / 2) / 2 + dd;
            const gdi::PointL tri[] = {{x0, base}, {x0 + a, base}, {c.left + w / 2 + dd, base + s}};
            d->Polygon(tri, 3);
        }
    }
    d->SelectObject(oldBrush);
    d->SelectObject(oldPen);
    gdi::DeleteObject(face);
    gdi::DeleteObject(shadow);
}
