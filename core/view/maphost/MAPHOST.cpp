#include "core/view/maphost/MAPHOST.h"

#include <cmath>

#include "core/automation/OADOC.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/maphost/SAMPLE.h"
#include "platform/com/automation.h"
#include "platform/com/connpt.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"
#include "platform/window/application.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

// The engine's own registration entry point: the host runs in the engine's process.
extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace maphost {

namespace com = platform::com;
namespace win = platform::win;

namespace {

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// The parameters of the control's two events the host answers.
constexpr com::ParamDesc kKeyDown[] = {{"KeyCode", com::VT_I2}, {"Shift", com::VT_I2}};
constexpr com::ParamDesc kTap[] = {{"Count", com::VT_I2}, {"Hold", com::VT_BOOL}, {"X", com::VT_I2}, {"Y", com::VT_I2}};
constexpr com::ParamDesc kMouse[] = {
    {"Button", com::VT_I2}, {"Shift", com::VT_I2}, {"X", com::VT_R8}, {"Y", com::VT_R8}};
// The container measures in twips: 15 to the pixel of the 96 dpi the control converts at.
constexpr double TWIPS_PER_PIXEL = 15;
constexpr std::int16_t LEFT_BUTTON = 1;

}  // namespace

// Hears the control's events and hands the ones the host answers to it, by their dispatch
// identifiers in the control's event interface; the others find no member. The host lets go
// of it (Detach) before it goes.
class clsMapHost::clsEventSink final
    : public com::ObjectBase<clsMapHost::clsEventSink, com::DispatchImpl<clsMapHost::clsEventSink, com::IDispatch>> {
public:
    explicit clsEventSink(clsMapHost& host) : m_pHost(&host) {}
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<clsEventSink, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::Member events[] = {
            {"MouseDown", 1, com::INVOKE_FUNC, kMouse, &MouseDown},
            {"KeyDown", 4, com::INVOKE_FUNC, kKeyDown, &KeyDown},
            {"Tap", 22, com::INVOKE_FUNC, kTap, &Tap},
        };
        static const com::MemberTable table(events);
        return table;
    }
    void Detach() { m_pHost = nullptr; }

private:
    static com::HRESULT MouseDown(void* sink, const com::Call& c) {
        if (clsMapHost* host = static_cast<clsEventSink*>(sink)->m_pHost)
            host->OnMouseDown(c.i2(0), static_cast<std::int32_t>(std::lround(c.r8(2) / TWIPS_PER_PIXEL)),
                              static_cast<std::int32_t>(std::lround(c.r8(3) / TWIPS_PER_PIXEL)));
        return com::S_OK;
    }
    static com::HRESULT KeyDown(void* sink, const com::Call& c) {
        if (clsMapHost* host = static_cast<clsEventSink*>(sink)->m_pHost) host->OnKeyDown(c.i2(0));
        return com::S_OK;
    }
    static com::HRESULT Tap(void* sink, const com::Call& c) {
        if (clsMapHost* host = static_cast<clsEventSink*>(sink)->m_pHost)
            host->OnTap(c.i2(0), c.boolean(1), c.i2(2), c.i2(3));
        return com::S_OK;
    }

    clsMapHost* m_pHost;
};

clsMapHost::clsMapHost() = default;

clsMapHost::~clsMapHost() {
    if (m_pSink) m_pSink->Detach();
    if (m_pPoint) m_pPoint->Unadvise(m_nCookie);
    m_pPoint.reset();
    m_pSink.reset();
    if (m_pContainer) m_pContainer->remove();
    m_pControl.reset();
    m_pContainer.reset();
    if (m_bComStarted) com::CoUninitialize();
}

bool clsMapHost::Start(const std::filesystem::path& sample, std::string* error) {
    m_bComStarted = SUCCEEDED(com::CoInitialize(nullptr));
    if (FAILED(OrbelRegisterEngine())) return Fail(error, "cannot register the engine");
    com::CLSID clsid{};
    if (FAILED(com::CLSIDFromProgID(u"OrbelView.OrbelView.1", &clsid)))
        return Fail(error, "the map control is not registered");
    com::Ptr<com::IUnknown> control;
    if (FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                                     reinterpret_cast<void**>(control.put()))) ||
        !control)
        return Fail(error, "cannot create the map control");
    m_pControl = control;
    m_pContainer = std::make_unique<win::ControlContainer>(HOST_WIDTH, HOST_HEIGHT);
    if (FAILED(m_pContainer->embed(m_pControl.get()))) return Fail(error, "cannot embed the map control");

    // The first View request makes the control's core view and the process's document. The
    // view's automation object is not needed here: the host reaches the document directly.
    auto orbelView = com::Ptr<IOrbelView>::query(m_pControl.get(), IID_IOrbelView);
    if (!orbelView) return Fail(error, "the map control has no IOrbelView");
    IMapView* mapView = nullptr;
    orbelView->get_View(&mapView);
    if (mapView) reinterpret_cast<com::IUnknown*>(mapView)->Release();
    clsCoreDoc* doc = GetCoreApp()->GetDoc();
    clsCoreView* view = doc ? doc->GetView() : nullptr;
    if (!view) return Fail(error, "the map control made no view");
    m_pView = view;

    auto points = com::Ptr<com::IConnectionPointContainer>::query(m_pControl.get(), com::IID_IConnectionPointContainer);
    if (!points || FAILED(points->FindConnectionPoint(DIID__OrbelViewEvents, m_pPoint.put())) || !m_pPoint)
        return Fail(error, "the map control fires no events");
    m_pSink = com::make_object<clsEventSink>(*this);
    com::DWORD cookie = 0;
    if (FAILED(m_pPoint->Advise(static_cast<com::IDispatch*>(m_pSink.get()), &cookie)))
        return Fail(error, "cannot hear the map control's events");
    m_nCookie = cookie;

    if (!PrepareWorkingCopy(sample, platform::sys::dataFolder() / "maphost", error)) return false;
    if (!OpenSample(*doc, error)) return false;
    ShowWholeDocument(*view);
    // A click taps where it lands, or on a vertex close by.
    doc->SetTapSnappingModes(snapFree | snapVertex);
    return true;
}

void clsMapHost::WaitForPaint() {
    if (m_pContainer) win::waitForPaint(m_pContainer->window());
}

win::HWND clsMapHost::Window() const { return m_pContainer ? m_pContainer->window() : 0; }

win::HWND clsMapHost::ControlWindow() const {
    return m_pContainer ? win::GetWindow(m_pContainer->window(), win::GW_CHILD) : 0;
}

void clsMapHost::OnTap(std::int16_t count, bool hold, std::int16_t x, std::int16_t y) {
    // The control only counts the clicks: the tap itself is the host's to make.
    if (count < 1 || hold || !m_pView) return;
    const clsDPoint at(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    if (m_State == HostState::tap) {
        m_pView->TapAt(at, true, false, false);
        return;
    }
    // The click that ends a drag of the selection keeps the selection it moved.
    if (m_bDragged) return;
    m_pView->DeselectAll();
    m_pView->SelectAt(at, false);
}

void clsMapHost::OnMouseDown(std::int16_t button, std::int32_t x, std::int32_t y) {
    m_bDragged = false;
    if (button != LEFT_BUTTON || m_State != HostState::select || !m_pView) return;
    const std::int32_t mode = m_pView->DragAt(clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION));
    m_bDragged = mode != clsCoreView::DRAG_NONE && mode != clsCoreView::DRAG_NOTHING;
}

void clsMapHost::OnKeyDown(std::int16_t keyCode) {
    if (keyCode == JOIN_KEY || keyCode == JOIN_KEY_ENTER) Join();
    else if (keyCode == SELECT_KEY) SetState(HostState::select);
    else if (keyCode == TAP_KEY) SetState(HostState::tap);
}

void clsMapHost::SetState(HostState state) {
    m_State = state;
    // A press that moves draws ink only while tapping: selecting, the view drags instead.
    if (m_pView) m_pView->SetPenMode(state == HostState::tap ? TAP_PEN_MODE : 0);
}

std::int32_t clsMapHost::Join() {
    std::int32_t status = stsFailed;
    std::string problem;
    try {
        const com::Late control(com::Ptr<com::IDispatch>::query(m_pControl.get(), com::IID_IDispatch));
        const com::Variant view = control.get("View");
        // The view comes as an object of either kind; its document face is late bound.
        const com::Late mapView(com::Ptr<com::IDispatch>::query(
            view.vt == com::VT_DISPATCH || view.vt == com::VT_UNKNOWN ? view.punkVal : nullptr, com::IID_IDispatch));
        const com::Late document(mapView.get("Document"));
        com::Variant joined = document.call("TapsToPolyline");
        if (FAILED(joined.change_type(com::VT_I4))) throw com::ComError(com::E_FAIL, "", "no status code");
        status = joined.lVal;
        if (status == stsOK) document.call("TapsClear");
    } catch (const com::ComError& e) {
        problem = e.description().empty() ? "the document did not answer" : e.description();
    }
    if (status != stsOK) {
        const std::string text = problem.empty() ? "The taps were not joined: " + std::string(StatusCodeName(status)) +
                                                       " (" + std::to_string(status) + ")."
                                                 : "The taps were not joined: " + problem + ".";
        platform::ui::messageBox(text, "ORBEL GIS", platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
    }
    return status;
}

}  // namespace maphost
