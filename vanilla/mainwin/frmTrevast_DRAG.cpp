// The main window's marquee modes, the copy of the view and the pan, magnifier and marquee
// drags on its map. The drags run on the window's mouse events and, while the left button is
// held, on the ticks of tmrDrag; each reads the pointer and the button itself.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/keystate.h"
#include "platform/window/window.h"
#include "vanilla/editing/TVXFORM_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
using com::Variant;

namespace {


std::int32_t WholeNumber(double v) { return vb::CLng(Variant(v)); }

bool LeftButtonDown() { return win::GetAsyncKeyState(win::VK_LBUTTON) < 0; }

}  // namespace

void frmTrevast::createDragControls() {
    tmrDrag_ = &add<forms::Timer>("tmrDrag");
    tmrDrag_->setInterval(kDragTickMs);
    tmrDrag_->setEnabled(false);
    tmrDrag_->Tick = [this] { tmrDrag_Timer(); };
    Drag.refineAtTimeout = true;
    Drag.passWithoutAnchor = true;
}

forms::Timer& frmTrevast::tmrDrag() {
    touch();
    return *tmrDrag_;
}

void frmTrevast::PointerInView(std::int32_t& x, std::int32_t& y) {
    win::POINT pointer{};
    win::GetCursorPos(&pointer);
    win::ScreenToClient(static_cast<win::HWND>(tvxView().controlWindow()), &pointer);
    x = pointer.x;
    y = pointer.y;
}

double frmTrevast::ViewPixelsX() { return static_cast<float>(tvxView().Width() / SCREEN_MODULE::TwipsPerPixelX()); }
double frmTrevast::ViewPixelsY() { return static_cast<float>(tvxView().Height() / SCREEN_MODULE::TwipsPerPixelY()); }

// ---- the marquee modes ----

void frmTrevast::SetMarqueeMode(const std::string& mode, bool enable) {
    if (settingMarqueeMode_) return;
    settingMarqueeMode_ = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{settingMarqueeMode_};
    Band.Clear();
    DragMode = 0;
    InkMode = 0;
    const std::string word = vb::UCase(mode);
    if (enable) {
        if (word == "ANNOTATE")
            InkMode = 1;
        else if (word == "LASSOSELECT")
            InkMode = 2;
        else if (word == "MARQUEESELECT")
            DragMode = 7;
        else if (word == "MARQUEEZOOM")
            DragMode = 12;
        else if (word == "COPYVIEW")
            DragMode = 15;
        else if (word == "ALLUSEMARQUEE")
            DragMode = kAllPurposeMarqueeArmed;
    }
    TREVAST_MODULE::aCmdFlag = enable ? -1 : 0;
    TREVAST_MODULE::Broadcast(word == "ENDCAPTURE" ? "NOCAPTURE" : word);
}

void frmTrevast::SetAllPurposeMarquee(bool enable, const com::Late& client) {
    MarqueeClient = client;
    SetMarqueeMode("ALLUSEMARQUEE", enable);
}

void frmTrevast::BeginMarqueeDrag() {
    switch (DragMode) {
        case 7: DragMode = 6; break;
        case 12: DragMode = 11; break;
        case 15: DragMode = 14; break;
        case 17: DragMode = 16; break;
        default: break;
    }
    const com::Late view = View();
    if (view)
        ENGINECALL::Engine([&] {
            SavedPenMode = static_cast<std::int16_t>(vb::CInt(view.get("PenMode")));
            view.put("PenMode", Variant(std::int32_t{0}));
        });
    std::int32_t x = 0, y = 0;
    PointerInView(x, y);
    Band.window = tvxView().controlWindow();
    Band.twipsX = SCREEN_MODULE::TwipsPerPixelX();
    Band.twipsY = SCREEN_MODULE::TwipsPerPixelY();
    Band.Begin(WholeNumber(x * SCREEN_MODULE::TwipsPerPixelX()), WholeNumber(y * SCREEN_MODULE::TwipsPerPixelY()));
}

void frmTrevast::CopyViewToClipboard(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const com::Late view = View();
    if (!view) return;
    VIEWDRAG_MODULE::CopyViewPicture(tvxView(), view, hWnd(), x1, y1, x2, y2, SCREEN_MODULE::TwipsPerPixelX(), SCREEN_MODULE::TwipsPerPixelY());
}

void frmTrevast::EnquireAtViewPoint(std::int32_t x, std::int32_t y, std::int16_t& flags) {
    const com::Late view = View();
    if (!view) return;
    double mapX = 0, mapY = 0;
    ENGINECALL::Engine([&] {
        mapX = vb::CDbl(view.call("ToMapXAt", {Variant(x), Variant(y)}));
        mapY = vb::CDbl(view.call("ToMapYAt", {Variant(x), Variant(y)}));
    });
    TVXFORM_MODULE::VerifyEnquiryAt(mapX, mapY, view, flags);
}

// ---- the pan ----

void frmTrevast::BeginPanDrag() {
    DragMode = 2;
    const com::Late view = View();
    if (!view) return;
    Drag.settings = VIEWDRAG_MODULE::EdgeScrollSettings{autoScrollBandX, autoScrollBandY, autoScrollSpeed,
                                                        dragToleranceX, dragToleranceY};
    std::int32_t x = 0, y = 0;
    PointerInView(x, y);
    Drag.BeginPan(view, x, y);
}

void frmTrevast::PanDrag() {
    const com::Late view = View();
    if (!view) return;
    std::int32_t x = 0, y = 0;
    PointerInView(x, y);
    if (DragMode == 2) {
        // Within the click's tolerances of the tap the pan does not start yet.
        if (std::abs(std::int64_t{x} - TapX) < dragToleranceX && std::abs(std::int64_t{y} - TapY) < dragToleranceY)
            return;
        Drag.StartPan(view, x, y, ViewPixelsX(), ViewPixelsY());
        DragMode = 1;
    }
    if (DragMode != 1) return;
    if (!LeftButtonDown()) {
        tmrDrag_->setEnabled(false);
        return;
    }
    Drag.PanPass(view, x, y, ViewPixelsX(), ViewPixelsY());
    // The passes go on at the timer's ticks while the pointer rests.
    if (!tmrDrag_->Enabled()) tmrDrag_->setEnabled(true);
}

// ---- the magnifier ----

void frmTrevast::MagnifierDrag() {
    const com::Late view = View();
    if (!view) return;
    if (!magnifierRunning_) {
        const double timeout =
            vb::Val(INIFILE_MODULE::GetINIFileString("General", "FastMagnifyTimeout", "100")) / 1000.0;
        Drag.BeginMagnifier(view, timeout);
        magnifierRunning_ = true;
    } else if (!LeftButtonDown()) {
        // Released: a last full paint unless the last one was, the backdrop dropped.
        tmrDrag_->setEnabled(false);
        magnifierRunning_ = false;
        Drag.EndMagnifier(view);
        DragMode = 0;
        return;
    }
    std::int32_t x = 0, y = 0;
    PointerInView(x, y);
    Drag.MagnifierPass(view, x, y);
    if (!tmrDrag_->Enabled()) tmrDrag_->setEnabled(true);
}

void frmTrevast::tmrDrag_Timer() {
    if (DragMode == 1)
        PanDrag();
    else if (DragMode == 9 && magnifierRunning_)
        MagnifierDrag();
    else
        tmrDrag_->setEnabled(false);
}

// ---- the marquee ----

void frmTrevast::TrackMarqueeBox() {
    std::int32_t x = 0, y = 0;
    PointerInView(x, y);
    Band.Drag(WholeNumber(x * SCREEN_MODULE::TwipsPerPixelX()), WholeNumber(y * SCREEN_MODULE::TwipsPerPixelY()));
}

void frmTrevast::EndMarquee() {
    namespace m = TREVAST_MODULE;
    const com::Late view = View();
    const double tx = SCREEN_MODULE::TwipsPerPixelX(), ty = SCREEN_MODULE::TwipsPerPixelY();
    if (view) ENGINECALL::Engine([&] { view.put("PenMode", Variant(std::int32_t{SavedPenMode})); });
    Band.Erase();
    const VIEWDRAG_MODULE::PixelBox box = VIEWDRAG_MODULE::MarqueePixels(Band.x0, Band.y0, Band.x1, Band.y1, tx, ty);
    // Both corners in whole map units, each pixel coordinate rounded first.
    const auto mapCorners = [&](std::int32_t c[4]) {
        ENGINECALL::Engine([&] {
            c[0] = WholeNumber(vb::CDbl(view.call("ToMapX", {Variant(WholeNumber(Band.x0 / tx))})));
            c[1] = WholeNumber(vb::CDbl(view.call("ToMapY", {Variant(WholeNumber(Band.y0 / ty))})));
            c[2] = WholeNumber(vb::CDbl(view.call("ToMapX", {Variant(WholeNumber(Band.x1 / tx))})));
            c[3] = WholeNumber(vb::CDbl(view.call("ToMapY", {Variant(WholeNumber(Band.y1 / ty))})));
        });
    };
    // The end runs also when the box's action fails, so the capture never stays on.
    const auto finish = [&] {
        DragMode = 13;
        SetMarqueeMode("ENDCAPTURE", false);
        if (view) ENGINECALL::Engine([&] { view.put("PenMode", Variant(std::int32_t{0})); });
    };
    try {
        if (view && (box.width > 3 || box.height > 3)) {
            switch (DragMode) {
                case 6:
                case 7:
                    ENGINECALL::Engine([&] {
                        view.put("DoubleBuffer", Variant(true));
                        const com::Late document(m::MapDocument);
                        if (document) document.call("Busy", {Variant(true)});
                        const std::int32_t n = vb::CLng(view.call(
                            "SelectIn", {Variant(box.left), Variant(box.top), Variant(box.width), Variant(box.height)}));
                        if (n == 1 && document) {
                            const com::Late selection = ENGINECALL::ObjectOf(document.get("Selection"));
                            if (selection) {
                                selection.call("First");
                                const com::Late feature = ENGINECALL::ObjectOf(selection.call("Next"));
                                if (feature) document.call("SetModObj", {feature.get("AreaID"), feature.get("ID")});
                            }
                        } else if (n == 0) {
                            view.call("DeselectAll");
                        }
                        view.call("Paint", {Variant(std::int32_t{-1})});
                        view.put("DoubleBuffer", Variant(false));
                    });
                    break;
                case 11:
                case 12: {
                    const VIEWDRAG_MODULE::MapBox map = VIEWDRAG_MODULE::MarqueeMapBox(view, box);
                    ZoomToRectangle(map.x, map.y, map.width, map.height);
                    break;
                }
                case 14:
                case 15: {
                    std::int32_t c[4] = {};
                    mapCorners(c);
                    CopyViewToClipboard(c[0], c[1], c[2], c[3]);
                    break;
                }
                case 16:
                case 17:
                    if (MarqueeClient) {
                        std::int32_t c[4] = {};
                        mapCorners(c);
                        const std::int32_t x0 = std::min(c[0], c[2]), x1 = std::max(c[0], c[2]);
                        const std::int32_t y0 = std::min(c[1], c[3]), y1 = std::max(c[1], c[3]);
                        const std::string text = "Marquee " + vb::Str(Variant(x0)) + "," + vb::Str(Variant(y0)) + "," +
                                                 vb::Str(Variant(x1)) + "," + vb::Str(Variant(y1));
                        // The target serves one marquee only, also when its Signal fails.
                        const com::Late target = MarqueeClient;
                        MarqueeClient = {};
                        ENGINECALL::Engine([&] { target.call("Signal", {Variant::from_utf8(text)}); });
                    }
                    break;
                default: break;
            }
        } else if (view && (DragMode == 6 || DragMode == 7)) {
            ENGINECALL::Engine([&] {
                view.put("DoubleBuffer", Variant(true));
                view.call("SelectAt", {Variant(WholeNumber(Band.x0 / tx)), Variant(WholeNumber(Band.y0 / ty))});
                view.call("Paint", {Variant(std::int32_t{-1})});
                view.put("DoubleBuffer", Variant(false));
            });
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
