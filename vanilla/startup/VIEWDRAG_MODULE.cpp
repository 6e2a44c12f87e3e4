/*
 * Pans and magnifies a map view under the pointer, copies part of it to the clipboard and draws a
 * rubber band. A pan runs through BeginPan, PanShouldStart, StartPan and then repeated PanPass
 * calls, each building on the anchor, last position and time the one before left. The magnifier
 * runs from BeginMagnifier through MagnifierPass to EndMagnifier, with slow and fullPaint choosing
 * between quick and full paints. Calls on the view go through ENGINECALL::Engine, while
 * EdgeScrollAmounts and MarqueePixels are plain arithmetic and need no view.
 */
#include "vanilla/startup/VIEWDRAG_MODULE.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/forms/object.h"
#include "platform/forms/overlay.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/sys/clock.h"
#include "platform/vb/convert.h"
#include "platform/win/clipboard.h"
#include "platform/window/window.h"
#include "vanilla/startup/ENGINECALL.h"

namespace VIEWDRAG_MODULE {

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
namespace win = platform::win;
using com::Variant;

namespace {

struct Extent {
    double left, bottom, width, height;
};

// Left and Bottom are the lower-left corner in map units, so callers get the view's centre as left
// + width / 2 and bottom + height / 2.
Extent ExtentOf(const com::Late& view) {
    return ENGINECALL::Engine([&] {
        return Extent{vb::CDbl(view.get("Left")), vb::CDbl(view.get("Bottom")), vb::CDbl(view.get("Width")),
                      vb::CDbl(view.get("Height"))};
    });
}

double MapX(const com::Late& view, double px) {
    return vb::CDbl(ENGINECALL::Engine([&] { return view.call("ToMapX", {Variant(px)}); }));
}
double MapY(const com::Late& view, double py) {
    return vb::CDbl(ENGINECALL::Engine([&] { return view.call("ToMapY", {Variant(py)}); }));
}

// The magnifier code counts a paint with limit -1 as a full one; positive limits are used for
// paints that may stop early.
void Paint(const com::Late& view, std::int32_t limit) {
    ENGINECALL::Engine([&] { view.call("Paint", {Variant(limit)}); });
}

// (x, y) is the new centre. StartPan records the undo step, so the passes that follow must not add
// their own.
void PanWithoutUndo(const com::Late& view, double x, double y) {
    ENGINECALL::Engine([&] { view.call("PanToWithoutUndo", {Variant(x), Variant(y)}); });
}

void MagnifyAt(const com::Late& view, double x, double y) {
    ENGINECALL::Engine([&] { view.call("MagnifyAt", {Variant(x), Variant(y)}); });
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The value must fit 32 bits, which
// CopyViewPicture checks before it calls.
std::int32_t RoundPixel(double v) { return static_cast<std::int32_t>(com::round_half_even(v)); }

}  // namespace

// The scroll grows evenly from 0 at the band's inner edge, so it starts without a jump. With w
// 1000 and bandX 0.15 the band is 150 pixels; at px 75, speed 0.2, viewWidth 5000 and dt 0.1, dx
// is 100 * -75 / 150 = -50. PanPass subtracts that, so the centre moves 50 units east. A pointer
// outside the view scrolls faster still.
EdgeScroll EdgeScrollAmounts(const EdgeScrollSettings& s, double w, double h, double viewWidth, double viewHeight,
                             double px, double py, double dt, bool noScrollX, bool noScrollY) {
    const double ex = w * s.bandX, ey = h * s.bandY;
    EdgeScroll out;
    // The test for a positive band also keeps the division below from dividing by zero.
    if (!noScrollX && ex > 0) {
        if (px < ex)
            out.dx = s.speed * viewWidth * dt * (px - ex) / ex;
        else if (px > w - ex)
            out.dx = s.speed * viewWidth * dt * (px - (w - ex)) / ex;
    }
    if (!noScrollY && ey > 0) {
        // The sign is the reverse of the horizontal case, because pixel rows count downwards while
        // map y grows north.
        if (py < ey)
            out.dy = s.speed * viewHeight * dt * (ey - py) / ey;
        else if (py > h - ey)
            out.dy = s.speed * viewHeight * dt * (h - ey - py) / ey;
    }
    return out;
}

PixelBox MarqueePixels(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, double twipsX,
                       double twipsY) {
    PixelBox box;
    // The corners are widened to double before the subtraction, so far-apart values cannot
    // overflow. Corners at 300 and 90 twips, at 15 per pixel, give left 6 and width 14.
    box.width = RoundPixel(std::abs(double(x1) - double(x0)) / twipsX);
    box.height = RoundPixel(std::abs(double(y1) - double(y0)) / twipsY);
    box.left = RoundPixel(double(std::min(x0, x1)) / twipsX);
    box.top = RoundPixel(double(std::min(y0, y1)) / twipsY);
    return box;
}

MapBox MarqueeMapBox(const com::Late& view, const PixelBox& box) {
    MapBox out;
    out.x = MapX(view, box.left);
    out.y = MapY(view, box.top);
    out.width = MapX(view, double(box.left) + box.width) - out.x;
    out.height = MapY(view, double(box.top) + box.height) - out.y;
    if (out.width < 0) {
        out.width = -out.width;
        out.x -= out.width;
    }
    // The usual case, since a lower pixel row has a smaller map y. A top edge at 500 and a bottom
    // edge at 300 give height -200, turned into height 200 with y moved down to 300.
    if (out.height < 0) {
        out.height = -out.height;
        out.y -= out.height;
    }
    return out;
}

void CopyViewPicture(platform::forms::Object& control, const com::Late& view, std::uintptr_t owner, double x1,
                     double y1, double x2, double y2, double twipsX, double twipsY) {
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double bottom = std::min(y1, y2), top = std::max(y1, y2);
    gdi::Dib dib;
    bool got = false;
    ENGINECALL::Engine([&] {
        view.call("SetPictureBounds", {Variant(left), Variant(top), Variant(100.0), Variant(100.0)});
        const double z = vb::CDbl(view.get("Zoom"));
        // A side of 1000 map units at 15 twips per pixel and zoom 5 gives 1000 * 15 / 20 = 750
        // pixels. A zoom of 0 gives infinity or NaN, which the test below catches.
        const double w = (right - left) * twipsX / (4 * z), h = (top - bottom) * twipsY / (4 * z);
        // An empty region (a release without a box), or a size no bitmap has, gives no
        // picture: the clipboard is emptied only.
        if (!std::isfinite(w) || !std::isfinite(h) || w > 2147483647.0 || h > 2147483647.0) return;
        const std::int32_t width = RoundPixel(w), height = RoundPixel(h);
        // The returns in here leave only the lambda: got stays false and the clipboard part below
        // still runs.
        if (width < 1 || height < 1) return;
        view.call("SetPictureSize", {Variant(width), Variant(height)});
        const com::Late picture(control.get("Picture", {Variant(std::int16_t{0})}));
        if (!picture) return;
        const auto bitmap = static_cast<gdi::Handle>(vb::CLng(picture.get("Handle")));
        // The pixels are copied into dib while the picture still holds its bitmap, so dib can be
        // used after the picture has gone.
        got = gdi::GetDIBits(bitmap, 24, dib);
    });
    const auto clipboard = win::Clipboard::open(static_cast<win::HWND>(owner));
    // When the clipboard cannot be opened, its present contents stay as they are.
    if (!clipboard) return;
    win::EmptyClipboard();
    if (!got) return;
    const std::vector<std::uint8_t> bytes = gdi::packedDib(dib);
    win::SetClipboardData(win::CF_DIB, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- clsViewDrag ----

double clsViewDrag::Now() const {
    if (clock) return clock();
    return double(platform::sys::tickCount64()) / 1000.0;
}

double clsViewDrag::TimedPaint(const com::Late& view, std::int32_t limit) const {
    const double start = Now();
    Paint(view, limit);
    return Now() - start;
}

void clsViewDrag::BeginPan(const com::Late& view, std::int32_t px, std::int32_t py) {
    pressX = lastX = px;
    pressY = lastY = py;
    anchorX = MapX(view, px);
    anchorY = MapY(view, py);
}

bool clsViewDrag::PanShouldStart(std::int32_t px, std::int32_t py) const {
    // Widened to 64 bits so the difference cannot overflow. One axis is enough: by default 5
    // pixels sideways or 4 up or down.
    return std::abs(std::int64_t{px} - pressX) >= settings.thresholdX ||
           std::abs(std::int64_t{py} - pressY) >= settings.thresholdY;
}

void clsViewDrag::StartPan(const com::Late& view, std::int32_t px, std::int32_t py, double w, double h) {
    const Extent e = ExtentOf(view);
    ENGINECALL::Engine(
        [&] { view.call("PanTo", {Variant(e.left + e.width / 2), Variant(e.bottom + e.height / 2)}); });
    const double ex = w * settings.bandX, ey = h * settings.bandY;
    // A pan that starts inside a band would otherwise scroll at once. The flag covers both ends of
    // the axis, so a pan begun at the left edge does not scroll at the right edge either.
    noScrollX = px < ex || std::abs(px - w) < ex;
    noScrollY = py < ey || std::abs(py - h) < ey;
    lastPass_ = -1;
    scrolling_ = false;
}

void clsViewDrag::PanPass(const com::Late& view, std::int32_t px, std::int32_t py, double w, double h) {
    const double now = Now();
    // The first pass has no earlier time to measure from: dt is 0, so it never scrolls, even
    // inside a band.
    const double dt = lastPass_ < 0 ? 0 : now - lastPass_;
    lastPass_ = now;
    const Extent e = ExtentOf(view);
    const EdgeScroll scroll = EdgeScrollAmounts(settings, w, h, e.width, e.height, px, py, dt, noScrollX, noScrollY);
    if (scroll.dx != 0 || scroll.dy != 0) {
        if (!scrolling_) {
            scrollX_ = e.left + e.width / 2;
            scrollY_ = e.bottom + e.height / 2;
            scrolling_ = true;
        }
        scrollX_ -= scroll.dx;
        scrollY_ -= scroll.dy;
        ENGINECALL::Engine([&] { view.put("ByteAlign", Variant(false)); });
        PanWithoutUndo(view, scrollX_, scrollY_);
        Paint(view, 30000);
        ENGINECALL::Engine([&] { view.put("ByteAlign", Variant(true)); });
        lastX = px;
        lastY = py;
        // The scroll has put another map point under the pointer. With the old anchor, the next
        // ordinary pass would pull the map back by the distance scrolled.
        anchorX = MapX(view, px);
        anchorY = MapY(view, py);
        return;
    }
    scrolling_ = false;
    // Stands after the scroll branch, so a missing anchor holds back only the ordinary pan.
    if (passWithoutAnchor && anchorX == -1) return;
    if (px == lastX && py == lastY) {
        Paint(view, 9999);
        return;
    }
    // The centre moves by the anchor less the point now under the pointer. With the anchor at 1000
    // and the pointer over 1040, it shifts 40 units west, which brings 1000 under the pointer.
    PanWithoutUndo(view, e.left + e.width / 2 + anchorX - MapX(view, px),
                   e.bottom + e.height / 2 + anchorY - MapY(view, py));
    Paint(view, 200);
    lastX = px;
    lastY = py;
}

void clsViewDrag::BeginMagnifier(const com::Late& view, double timeoutSeconds) {
    timeout_ = timeoutSeconds;
    ENGINECALL::Engine([&] {
        // The magnification is kept and set to 0 for one paint, then put back once the backdrop is
        // on; in another order the magnifier would be part of its own backdrop.
        const Variant kept = view.get("Magnification");
        view.put("Magnification", Variant(0.0));
        view.call("Paint", {Variant(std::int32_t{-1})});
        view.put("Backdrop", Variant(true));
        view.put("DoubleBuffer", Variant(true));
        view.put("Magnification", kept);
        view.put("SelectionOnly", Variant(true));
    });
    slow = false;
    fullPaint = false;
    centreX = centreY = 0;
    lastMove_ = 0;
}

void clsViewDrag::MagnifierPass(const com::Late& view, std::int32_t px, std::int32_t py) {
    // The offset keeps the magnifier from jumping to the pointer. Gripped at 480 with its centre
    // at 500, the anchor is 20, and a pointer at 530 puts the centre at 550.
    const double x = MapX(view, px) + anchorX, y = MapY(view, py) + anchorY;
    magnifierX = x;
    magnifierY = y;
    const double now = Now();
    if (x == centreX && y == centreY) {
        const double rest = now - lastMove_;
        const bool rested = refineAtTimeout ? rest >= timeout_ : rest > timeout_;
        if (rested && !fullPaint) {
            MagnifyAt(view, x, y);
            // Timed again here, so a full paint that has become quick enough switches the next
            // moves back to full paints. The time-out serves both as the rest period and as the
            // limit for slow.
            slow = TimedPaint(view, -1) > timeout_;
            fullPaint = true;
        }
        return;
    }
    MagnifyAt(view, x, y);
    if (slow) {
        Paint(view, 50);
        centreX = x;
        centreY = y;
        fullPaint = false;
    } else {
        slow = TimedPaint(view, -1) > timeout_;
        fullPaint = true;
    }
    // Read after the paint, so the time spent painting does not count as rest.
    lastMove_ = Now();
}

void clsViewDrag::EndMagnifier(const com::Late& view) {
    if (!fullPaint) {
        MagnifyAt(view, magnifierX, magnifierY);
        Paint(view, -1);
        fullPaint = true;
    }
    ENGINECALL::Engine([&] {
        view.put("Backdrop", Variant(false));
        view.put("DoubleBuffer", Variant(false));
        view.put("SelectionOnly", Variant(false));
    });
}

// ---- clsRubberBand ----

void clsRubberBand::Begin(std::int32_t x, std::int32_t y) {
    x0 = x1 = x;
    y0 = y1 = y;
}

void clsRubberBand::Drag(std::int32_t x, std::int32_t y) {
    // The old outline must be drawn again before x1 and y1 change, since only the same corners
    // cancel it. Right after Begin the band is empty and there is nothing to remove.
    if (!Empty()) Draw();
    x1 = x;
    y1 = y;
    if (!Empty()) Draw();
}

void clsRubberBand::Erase() {
    // The corners stay as they were, so Begin or Clear has to come before another Erase or Drag;
    // otherwise the outline would be toggled back on.
    if (!Empty()) Draw();
}

void clsRubberBand::Draw() const {
    if (!window) return;
    // On the layer over the control: the control's own repaints during the drag keep it.
    platform::forms::OverlayOutline o;
    o.left = RoundPixel(double(std::min(x0, x1)) / twipsX);
    o.top = RoundPixel(double(std::min(y0, y1)) / twipsY);
    // The extra pixel keeps a straight band visible: with x0 and x1 both at 150 twips and 15 per
    // pixel, left is 10 and right is 11.
    o.right = RoundPixel(double(std::max(x0, x1)) / twipsX) + 1;
    o.bottom = RoundPixel(double(std::max(y0, y1)) / twipsY) + 1;
    o.penStyle = gdi::PS_DOT;
    o.mixMode = gdi::R2_NOTXORPEN;
    platform::forms::toggleOverlayOutline(window, o);
}

}  // namespace VIEWDRAG_MODULE
