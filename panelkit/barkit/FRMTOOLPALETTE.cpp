#include "panelkit/barkit/FRMTOOLPALETTE.h"

#include <algorithm>
#include <future>

#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBAR.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/win/loop.h"
#include "platform/win/metrics.h"
#include "platform/window/messages.h"

namespace barkit {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;

namespace {

// A position as the run time writes a Single: whole twips without a decimal part, no
// leading blank; always in the English form, since the library reads it back with Val.
std::string singleText(double v) {
    std::string text = vb::Str(panelkit::singleVariant(static_cast<float>(v)));
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

std::int32_t toLong(double v) { return static_cast<std::int32_t>(com::round_half_even(v)); }

// Entry kinds the hand-off tells apart (the bar's ButtonType).
constexpr std::int16_t kPushOrToggle = 10;
constexpr std::int16_t kCombo = 40;
constexpr std::int16_t kDownFlag = 128;

}  // namespace

frmToolPalette::frmToolPalette(forms::Module& module) : Form("frmToolPalette", module) {}

frmToolPalette::~frmToolPalette() { closeWindow(); }

void frmToolPalette::createControls() {
    bar_ = &add<panelkit::ObToolbar>("bar");
    bar_->Move(0, 0);
    bar_->MouseDown = [this](std::int16_t, std::int16_t, float, float) { bar_MouseDown(); };
    bar_->Click = [this] { bar_Click(); };
    bar_->Change = [this](float v) { handValue(v, "_Change"); };
    bar_->changed = [this](float v) { handValue(v, ""); };
    bar_->SpinUp = [this](float c) { handStep(true, c); };
    bar_->SpinDown = [this](float c) { handStep(false, c); };

    // Never a menu bar: the menu only pops up.
    mnuState_ = &addMenu("mnuState", "State");
    mnuFloat_ = &addMenu("mnuFloat", "Float", mnuState_);
    mnuDock_ = &addMenu("mnuDock", "Dock", mnuState_);
    mnuState_->setVisible(false);
    mnuDock_->Click = [this] { dockRequested_ = true; };
}

panelkit::ObToolbar& frmToolPalette::bar() {
    touch();
    return *bar_;
}

forms::Menu& frmToolPalette::mnuState() {
    touch();
    return *mnuState_;
}

forms::Menu& frmToolPalette::mnuFloat() {
    touch();
    return *mnuFloat_;
}

forms::Menu& frmToolPalette::mnuDock() {
    touch();
    return *mnuDock_;
}

panelkit::ObToolbar* frmToolPalette::dockedBar() const {
    return dockedBar_ ? panelkit::implementationOf<panelkit::ObToolbar>(dockedBar_.get(), panelkit::CLSID_ObToolbar)
                      : nullptr;
}

ObctrlsLibrary& frmToolPalette::library() const {
    if (!barLibrary) vb::raise(vb::err::ObjectNotSet);
    return *barLibrary;
}

// ---- life ----

void frmToolPalette::Form_Load() {
    // Read once: a change of the setting while the palette is open is not followed.
    std::int32_t withContents = 0;
    win::SystemParametersInfo(win::SPI_GETDRAGFULLWINDOWS, 0, &withContents, 0);
    sizingReported_ = withContents != 0;
    dockRequested_ = false;
    fitting_ = false;
    if (barLibrary) dockedBar_ = barLibrary->aBar();
    if (!window_) window_ = win::registerWindowTarget(this);
}

void frmToolPalette::closeWindow() {
    if (window_) win::unregisterWindowTarget(window_);
    window_ = 0;
}

void frmToolPalette::Form_Unload(std::int16_t& cancel) {
    (void)cancel;  // never cancelled
    if (barLibrary) {
        WorkspaceScope scope(*barLibrary, workspace);
        if (panelkit::ObToolbar* docked = dockedBar()) {
            barLibrary->ObTCopyBarState(*bar_, *docked);
            if (Tag() != "DONTDOCK") {
                docked->setVisible(true);
                barLibrary->ObTSetProp(*docked, "State", com::Variant::from_utf8("Docked"));
                docked->Parent().Signal().setText("REFORMAT");
            }
            const std::string pos =
                singleText(Left()) + "," + singleText(Top()) + "," + singleText(Width()) + "," + singleText(Height());
            barLibrary->ObTSetProp(*docked, "FloatPos", com::Variant::from_utf8(pos));
        }
        barLibrary->ObTUnloadBars(*this);
    }
    // The library made the target form the owner when it showed the palette.
    if (targetForm) setOwner(targetForm->owner());
    targetForm = nullptr;
    dockedBar_ = {};
    barLibrary = nullptr;
    workspace = {};
    closeWindow();
}

// ---- fitting the window to the bar ----

void frmToolPalette::FitToBar(std::int32_t& w, std::int32_t& h) {
    if (fitting_) return;
    fitting_ = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{fitting_};

    auto& lay = bar_->layout();
    // Setting the length lays the bar out again; its depth and length are read after it.
    if (lay.Vertical) {
        const double length = std::max<double>(lay.MinLength, h - (Height() - ScaleHeight()));
        bar_->setHeight(length);
        bar_->Move(0, 0, lay.IdealDepth, lay.IntegralLength);
    } else {
        const double length = std::max<double>(lay.MinLength, w - (Width() - ScaleWidth()));
        bar_->setWidth(length);
        bar_->Move(0, 0, lay.IntegralLength, lay.IdealDepth);
    }
    const double frameW = Width() - ScaleWidth(), frameH = Height() - ScaleHeight();
    Move(Left(), Top(), bar_->Width() + frameW, bar_->Height() + frameH);
    // A frame the window manager adds once the window is up is known only now: without this
    // the client would be narrower than the bar, and the next refit would wrap it.
    if (Width() - ScaleWidth() != frameW || Height() - ScaleHeight() != frameH)
        Move(Left(), Top(), bar_->Width() + (Width() - ScaleWidth()), bar_->Height() + (Height() - ScaleHeight()));
    w = toLong(bar_->Width() + (Width() - ScaleWidth()));
    h = toLong(bar_->Height() + (Height() - ScaleHeight()));
}

void frmToolPalette::Form_Resize() {
    std::int32_t w = toLong(Width()), h = toLong(Height());
    FitToBar(w, h);
}

void frmToolPalette::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "REFORMAT" || word == "REBUILTBAR") Form_Resize();
    Signal().setText("");
}

// ---- the window procedure: the sizing drag ----

std::intptr_t frmToolPalette::deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message != win::WM_SIZING) return 0;
    if (sizingReported_ && lParam != 0 && loaded()) {
        try {
            sizing(wParam, lParam);
        } catch (const vb::VbError& e) {
            forms::reportUncaught(e);
        }
    }
    return 1;  // what the default procedure answers to WM_SIZING
}

std::intptr_t frmToolPalette::deliverFromOtherThread(std::uint32_t message, std::uintptr_t wParam,
                                                     std::intptr_t lParam) {
    // By handle: the palette may have closed by the time the loop's thread gets to it.
    const win::HWND window = window_;
    std::promise<std::intptr_t> answer;
    auto future = answer.get_future();
    win::MessageLoop::post([&answer, window, message, wParam, lParam] {
        answer.set_value(win::SendMessage(window, message, wParam, lParam));
    });
    return future.get();
}

// The proposed rectangle (screen pixels) is changed in place: a drag along the bar's length
// re-wraps the bar and the window follows it, keeping the edges opposite the dragged one; a
// drag across it keeps the window's size at the proposed top-left corner.
void frmToolPalette::sizing(std::uintptr_t edge, std::intptr_t rectAddress) {
    auto& r = *reinterpret_cast<win::RECT*>(rectAddress);
    const double tx = forms::Screen().TwipsPerPixelX(), ty = forms::Screen().TwipsPerPixelY();
    std::int32_t w = toLong(tx * (r.right - r.left)), h = toLong(ty * (r.bottom - r.top));
    if (Height() == h && Width() == w) return;

    enum class Keep { TopLeft, TopRight, BottomLeft } keep = Keep::TopLeft;
    bool fit = false;
    if (bar_->layout().Vertical) {
        if (edge == win::WMSZ_BOTTOM || edge == win::WMSZ_BOTTOMLEFT || edge == win::WMSZ_BOTTOMRIGHT)
            fit = true, keep = Keep::TopRight;
        else if (edge == win::WMSZ_TOP || edge == win::WMSZ_TOPLEFT || edge == win::WMSZ_TOPRIGHT)
            fit = true, keep = Keep::BottomLeft;
    } else {
        if (edge == win::WMSZ_LEFT || edge == win::WMSZ_TOPLEFT || edge == win::WMSZ_BOTTOMLEFT)
            fit = true, keep = Keep::TopRight;
        else if (edge == win::WMSZ_RIGHT || edge == win::WMSZ_TOPRIGHT || edge == win::WMSZ_BOTTOMRIGHT)
            fit = true;
    }
    if (fit) FitToBar(w, h);
    const std::int32_t W = toLong(Width() / tx), H = toLong(Height() / ty);
    switch (keep) {
    case Keep::TopRight: r = {r.right - W, r.top, r.right, r.top + H}; break;
    case Keep::BottomLeft: r = {r.left, r.bottom - H, r.left + W, r.bottom}; break;
    case Keep::TopLeft: r = {r.left, r.top, r.left + W, r.top + H}; break;
    }
}

// ---- the command hand-off ----

std::string frmToolPalette::currentCommand() {
    library().aBar(bar_->dispatch());
    return vb::CStr(bar_->ButtonTag());
}

void frmToolPalette::signalTarget() {
    if (!targetForm) vb::raise(vb::err::ObjectNotSet);
    targetForm->Signal().setText("ExecuteCommand");
}

void frmToolPalette::bar_Click() {
    if (!targetForm) {
        win::MessageBeep(0xFFFFFFFFu);
        return;
    }
    WorkspaceScope scope(library(), workspace);
    ObctrlsLibrary& lib = library();
    lib.ShellString(currentCommand());
    lib.ShellCmdFlag(0);
    const std::int16_t type = bar_->ButtonType();
    if (type == kPushOrToggle) {
        if (bar_->PushButtonFlags() & kDownFlag) lib.ShellCmdFlag(1);
    } else if (type == kCombo) {
        lib.ShellCmdFlag(vb::CInt(com::Variant(bar_->ButtonListIndex())));
    }
    // Whatever the host's handling of the command raises stays here.
    vb::resumeNext([&] { signalTarget(); });
    vb::Err().Clear();
}

// A value of a spin: typed (Change) or changed.
void frmToolPalette::handValue(float value, const char* suffix) {
    if (!targetForm) {
        win::MessageBeep(0xFFFFFFFFu);
        return;
    }
    WorkspaceScope scope(library(), workspace);
    library().ShellValue(panelkit::singleVariant(value));
    library().ShellString(currentCommand() + suffix);
    signalTarget();
}

// A spin's step; the library keeps it for the host to read.
void frmToolPalette::handStep(bool up, float change) {
    WorkspaceScope scope(library(), workspace);
    if (up) library().aSpinUp(change);
    else library().aSpinDown(change);
    library().ShellString(currentCommand() + (up ? "_SpinUp" : "_SpinDown"));
    signalTarget();
}

// A press that hit no entry: the pop-up menu, unless the library has switched it off.
void frmToolPalette::bar_MouseDown() {
    if (floatingMenuDisabled()) return;
    PopupMenu(*mnuState_);
    if (dockRequested_) Unload();
}

}  // namespace barkit
