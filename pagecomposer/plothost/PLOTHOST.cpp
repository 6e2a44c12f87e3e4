#include "pagecomposer/plothost/PLOTHOST.h"

#include <algorithm>
#include <cmath>

#include "pagecomposer/GRAPHIC.h"
#include "platform/com/bstr.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/window/application.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace plothost {

namespace com = platform::com;
namespace win = platform::win;
using namespace pagecomposer;

namespace {

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// A hatch or pattern without a back colour leaves its gaps unpainted.
constexpr std::int32_t NO_COLOUR = static_cast<std::int32_t>(kNoColour);
constexpr std::int32_t LINE_COLOUR = 0x800000;
constexpr std::int32_t FORE_COLOUR = 0x0000C0;
constexpr std::int32_t BACK_COLOUR = 0xC0F0FF;
constexpr std::int32_t SHADOW_COLOUR = 0x808080;

// How each row of boxes looks: its outline, whether the gaps of a hatch or pattern are
// filled, and whether it casts a shadow (solid below a filled box, hatched below the others).
struct RowLook {
    LineStyleConstants line;
    bool back;
    bool shadow;
};
constexpr RowLook kRows[SAMPLE_ROWS] = {
    {lsSolid, true, false},
    {static_cast<LineStyleConstants>(lsSolid + 4), false, false},
    {lsDash, true, true},
    {lsDot, false, true},
};

// The boxes' places on the page, in millimetres from its bottom left corner.
constexpr double BOX_WIDTH = 28, BOX_HEIGHT = 48;
constexpr double FIRST_LEFT = 27, STEP_ACROSS = 38;
constexpr double TOP_ROW_BOTTOM = 214, STEP_DOWN = 62;
// The share of the window the page takes when zoomed to fit.
constexpr double FIT = 0.95;

}  // namespace

clsPlotHost::clsPlotHost() = default;

clsPlotHost::~clsPlotHost() {
    m_pView.reset();
    if (m_pContainer) m_pContainer->remove();
    m_pControl.reset();
    m_pContainer.reset();
    if (m_bComStarted) com::CoUninitialize();
}

bool clsPlotHost::Start(const std::filesystem::path& module, std::string* error) {
    m_bComStarted = SUCCEEDED(com::CoInitialize(nullptr));
    std::string reason;
    platform::sys::NativeLibrary* library = com::ModuleLoader::open(module, &reason);
    if (!library) return Fail(error, "cannot load the plot control's module: " + reason);
    auto registerServer = library->function<com::HRESULT (*)()>("DllRegisterServer");
    if (!registerServer || FAILED(registerServer())) return Fail(error, "cannot register the plot control");
    com::CLSID clsid{};
    if (FAILED(com::CLSIDFromProgID(u"PageComposer.PageComposer.1", &clsid)))
        return Fail(error, "the plot control is not registered");
    com::Ptr<IPageComposer> control;
    if (FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, IID_IPageComposer,
                                     reinterpret_cast<void**>(control.put()))) ||
        !control)
        return Fail(error, "cannot create the plot control");
    m_pControl = com::Ptr<com::IUnknown>::query(control.get(), com::IID_IUnknown);
    m_pContainer = std::make_unique<win::ControlContainer>(HOST_WIDTH, HOST_HEIGHT);
    if (FAILED(m_pContainer->embed(m_pControl.get()))) return Fail(error, "cannot embed the plot control");
    if (FAILED(control->get_View(m_pView.put())) || !m_pView) return Fail(error, "the plot control has no view");
    return BuildSample(error) && ZoomToFit(error);
}

bool clsPlotHost::BuildSample(std::string* error) {
    com::Ptr<IPlotTemplate> tpl;
    if (FAILED(m_pView->get_Template(tpl.put())) || !tpl) return Fail(error, "the view has no template");
    // Without a file: New answers false and opens the template all the same.
    com::VARIANT_BOOL opened = com::VARIANT_FALSE;
    tpl->New(com::BStr().get(), &opened);
    com::VARIANT_BOOL isOpen = com::VARIANT_FALSE;
    if (FAILED(tpl->get_IsOpen(&isOpen)) || !isOpen) return Fail(error, "cannot open a new template");

    com::Ptr<IPlotPage> page;
    if (FAILED(tpl->get_Page(page.put())) || !page) return Fail(error, "the template has no page");
    if (FAILED(page->SetPaperExtent(PAPER_WIDTH, PAPER_HEIGHT)) || FAILED(page->put_LeftMargin(MARGIN)) ||
        FAILED(page->put_RightMargin(MARGIN)) || FAILED(page->put_TopMargin(MARGIN)) ||
        FAILED(page->put_BottomMargin(MARGIN)) || FAILED(page->put_ShowMargins(com::VARIANT_TRUE)))
        return Fail(error, "cannot lay out the page");

    tpl->put_DefaultLineColour(LINE_COLOUR);
    tpl->put_DefaultForeColour(FORE_COLOUR);
    for (int row = 0; row < SAMPLE_ROWS; ++row) {
        const RowLook& look = kRows[row];
        tpl->put_DefaultLineStyle(look.line);
        tpl->put_DefaultBackColour(look.back ? BACK_COLOUR : NO_COLOUR);
        tpl->put_DefaultShadowColour(look.shadow ? SHADOW_COLOUR : NO_COLOUR);
        for (int fill = 0; fill < SAMPLE_FILLS; ++fill) {
            tpl->put_DefaultFillStyle(static_cast<FillStyleConstants>(fill));
            // A text frame is a box in the template's styles: made at the page's corner,
            // sized, taken by the template and moved to its place as a selection.
            com::Ptr<IPlotGraphic> box;
            if (FAILED(tpl->CreateGraphic(cidText, box.put())) || !box) return Fail(error, "cannot make a box");
            if (FAILED(box->SetExtent(BOX_WIDTH, BOX_HEIGHT)) ||
                FAILED(tpl->AddGraphic(box.get(), com::VARIANT_TRUE)) ||
                FAILED(tpl->Select(box.get(), smReplace)) ||
                FAILED(tpl->SelectionMove(FIRST_LEFT + fill * STEP_ACROSS, TOP_ROW_BOTTOM - row * STEP_DOWN)))
                return Fail(error, "cannot place a box");
        }
    }
    tpl->SelectionClear();
    return true;
}

bool clsPlotHost::ZoomToFit(std::string* error) {
    double zoom = 0, left = 0, right = 0, bottom = 0, top = 0;
    if (FAILED(m_pView->get_Zoom(&zoom)) || FAILED(m_pView->get_Left(&left)) || FAILED(m_pView->get_Right(&right)) ||
        FAILED(m_pView->get_Bottom(&bottom)) || FAILED(m_pView->get_Top(&top)))
        return Fail(error, "the view shows nothing");
    // What the view shows shrinks as the zoom grows.
    const double across = (right - left) / PAPER_WIDTH, up = (top - bottom) / PAPER_HEIGHT;
    if (FAILED(m_pView->put_Zoom(zoom * std::min(across, up) * FIT)) ||
        FAILED(m_pView->PanTo(PAPER_WIDTH / 2, PAPER_HEIGHT / 2)))
        return Fail(error, "cannot zoom to the page");
    return true;
}

void clsPlotHost::WaitForPaint() {
    if (m_pContainer) win::waitForPaint(m_pContainer->window());
}

win::HWND clsPlotHost::Window() const { return m_pContainer ? m_pContainer->window() : 0; }

win::HWND clsPlotHost::ControlWindow() const {
    return m_pContainer ? win::GetWindow(m_pContainer->window(), win::GW_CHILD) : 0;
}

}  // namespace plothost
