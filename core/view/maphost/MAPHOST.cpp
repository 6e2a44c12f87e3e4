#include "core/view/maphost/MAPHOST.h"

#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/maphost/SAMPLE.h"
#include "platform/com/runtime.h"
#include "platform/sys/sys.h"
#include "platform/win/loop.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

// The engine's own registration entry point: the host runs in the engine's process.
extern "C" platform::com::HRESULT DllRegisterServer();

namespace maphost {

namespace com = platform::com;
namespace win = platform::win;

namespace {

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// Whether any part of the window or of one of its children still waits for its paint.
bool AnythingToPaint(win::HWND window) {
    win::RECT r{};
    if (win::GetUpdateRect(window, &r, false)) return true;
    for (win::HWND child = win::GetWindow(window, win::GW_CHILD); child; child = win::GetWindow(child, win::GW_HWNDNEXT))
        if (AnythingToPaint(child)) return true;
    return false;
}

}  // namespace

clsMapHost::clsMapHost() = default;

clsMapHost::~clsMapHost() {
    if (m_pContainer) m_pContainer->remove();
    m_pControl.reset();
    m_pContainer.reset();
    if (m_bComStarted) com::CoUninitialize();
}

bool clsMapHost::Start(const std::filesystem::path& sample, std::string* error) {
    m_bComStarted = SUCCEEDED(com::CoInitialize(nullptr));
    if (FAILED(DllRegisterServer())) return Fail(error, "cannot register the engine");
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

    if (!PrepareWorkingCopy(sample, platform::sys::dataFolder() / "maphost", error)) return false;
    if (!OpenSample(*doc, error)) return false;
    ShowWholeDocument(*view);
    return true;
}

void clsMapHost::WaitForPaint() {
    if (!m_pContainer) return;
    // A few turns more once nothing is invalid: posted work may invalidate again.
    for (int quiet = 0; quiet < 3;) {
        const bool ran = win::MessageLoop::pumpOnce();
        quiet = (!ran && !AnythingToPaint(m_pContainer->window())) ? quiet + 1 : 0;
    }
}

win::HWND clsMapHost::Window() const { return m_pContainer ? m_pContainer->window() : 0; }

}  // namespace maphost
