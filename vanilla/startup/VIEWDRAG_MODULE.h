// The drags the map windows share on their views: the pan that follows the pointer and
// scrolls on by itself near an edge, the magnifier moved with the pointer, and the dotted
// rubber band. The pan and the magnifier run one pass per tick of the window's timer over the
// pointer position of the last mouse event; the press starts them and the release ends them,
// so no loop polls the button.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/com/late.h"

namespace platform::forms {
class Object;
}

namespace VIEWDRAG_MODULE {

// The edge bands (fractions of the view's pixel size), the scroll speed (of the view's extent
// a second at the band's outer edge) and the pixels the pointer moves from the press before a
// pan starts.
struct EdgeScrollSettings {
    float bandX = 0.15f;
    float bandY = 0.1f;
    float speed = 0.2f;
    std::int16_t thresholdX = 5;
    std::int16_t thresholdY = 4;
};

// What one edge-scroll pass moves the view's centre back by, in map units (x grows east, y
// north; 0 outside the bands or where scrolling is off for the pan).
struct EdgeScroll {
    double dx = 0;
    double dy = 0;
};
// The view is w by h pixels and viewWidth by viewHeight map units; dt seconds since the last
// pass; the pointer at (px, py) in view pixels.
EdgeScroll EdgeScrollAmounts(const EdgeScrollSettings& s, double w, double h, double viewWidth, double viewHeight,
                             double px, double py, double dt, bool noScrollX, bool noScrollY);

// A rubber band's box in whole view pixels from its corners in twips.
struct PixelBox {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
};
PixelBox MarqueePixels(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, double twipsX, double twipsY);
// The map rectangle a marquee zoom shows for the box: (x, y) its lower-left corner, width and
// height not negative, whichever way the box was drawn.
struct MapBox {
    double x = 0, y = 0, width = 0, height = 0;
};
MapBox MarqueeMapBox(const platform::com::Late& view, const PixelBox& box);

// The part of the view between two map corners (in any order) put on the clipboard, opened
// for the window `owner`, as a CF_DIB bitmap: the control's type-0 picture of that part at
// the view's scale (the picture's pixels are the rectangle divided by 4 x the zoom / the
// twips per pixel). The clipboard is emptied first; a part of no whole pixel puts nothing.
// One rule for every map window.
void CopyViewPicture(platform::forms::Object& control, const platform::com::Late& view, std::uintptr_t owner,
                     double x1, double y1, double x2, double y2, double twipsX, double twipsY);

// One window's pan and magnifier state over its view. The window keeps it for the life of
// its view; what the two map windows state differently is in the options.
class clsViewDrag {
public:
    EdgeScrollSettings settings;
    // The main window's magnifier refines after at least the time-out at rest; the detail
    // sheet's only after more than it.
    bool refineAtTimeout = false;
    // The main window passes over a pan pass while its anchor X is -1 (no anchor).
    bool passWithoutAnchor = false;
    // The clock the passes and the magnifier's paints are timed on, in seconds; the
    // millisecond clock unless a test puts its own.
    std::function<double()> clock;

    // Edge scrolling switched off for the current pan, horizontally and vertically.
    bool noScrollX = false;
    bool noScrollY = false;
    // The map point held under the pointer (pan), or the magnifier's centre less the map
    // point under the pointer where its drag began.
    double anchorX = 0;
    double anchorY = 0;
    // The press point and the pointer's position at the last pass, in view pixels.
    std::int32_t pressX = 0, pressY = 0;
    std::int32_t lastX = 0, lastY = 0;

    // A pan armed at the pointer: press and last position, the anchor the map point there.
    void BeginPan(const platform::com::Late& view, std::int32_t px, std::int32_t py);
    // Whether the pointer has moved far enough from the press for the pan to start.
    bool PanShouldStart(std::int32_t px, std::int32_t py) const;
    // The pan starts: the view's centre recorded as one undo step (so the whole pan undoes at
    // once), the edge bands the pointer lies in switched off for this pan, the pass clock
    // started. The view is w by h pixels.
    void StartPan(const platform::com::Late& view, std::int32_t px, std::int32_t py, double w, double h);
    // One pass of the pan with the pointer at (px, py): an edge scroll, a repaint at rest, or
    // the anchor brought under the pointer.
    void PanPass(const platform::com::Late& view, std::int32_t px, std::int32_t py, double w, double h);

    // A magnifier drag begins: the view drawn once without the magnifier as the backdrop,
    // then drawn over it; the time-out in seconds.
    void BeginMagnifier(const platform::com::Late& view, double timeoutSeconds);
    // One pass: the magnifier follows the pointer, quick paints once a full one was slow,
    // refined when it rests.
    void MagnifierPass(const platform::com::Late& view, std::int32_t px, std::int32_t py);
    // The release: a last full paint unless the last one was full, the backdrop dropped.
    void EndMagnifier(const platform::com::Late& view);
    // The magnifier's state, for the window and tests.
    bool slow = false;
    bool fullPaint = false;
    double centreX = 0, centreY = 0;  // the centre of the last quick paint
    double magnifierX = 0, magnifierY = 0;  // the centre of the last pass

private:
    double Now() const;
    // Paints the view with the time limit and answers the seconds it took.
    double TimedPaint(const platform::com::Late& view, std::int32_t limit) const;
    double lastPass_ = -1;
    // The centre an edge scroll aimed at: the view keeps its origin on whole pixels, so the
    // next scroll starts from here and movements below a pixel a pass add up.
    bool scrolling_ = false;
    double scrollX_ = 0, scrollY_ = 0;
    double lastMove_ = 0;
    double timeout_ = 0.1;
};

// The dotted outline drawn and removed on a map control's window in not-xor mode: drawing
// the same outline twice leaves the pixels as they were. Corners in twips from the control's
// top-left corner, drawn in pixels at the twips per pixel given.
class clsRubberBand {
public:
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double twipsX = 15, twipsY = 15;
    // The control's window (0: nothing is drawn).
    std::uintptr_t window = 0;

    // Both corners at the pointer (twips); nothing drawn yet.
    void Begin(std::int32_t x, std::int32_t y);
    // The old outline removed, the end corner at the pointer, the new outline drawn.
    void Drag(std::int32_t x, std::int32_t y);
    // The outline removed when there is one.
    void Erase();
    bool Empty() const { return x0 == x1 && y0 == y1; }
    void Clear() { x0 = y0 = x1 = y1 = 0; }
    // Draws the outline once (the not-xor pen: a second drawing removes it).
    void Draw() const;
};

}  // namespace VIEWDRAG_MODULE
