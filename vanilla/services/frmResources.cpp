/*
 * Draws five small button pictures in memory when the form is loaded and hands each one to an
 * image control of its own. A picture function sets up a drawing surface already filled with the
 * button face, draws lines, fills and discs on it through one clipped pixel write, and returns the
 * result as an image. createControls collects the images in a table, makes one control for each
 * entry and stores its address in c_. The accessors load the form first and then return the
 * control from there.
 */
#include "vanilla/services/frmResources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/dib.h"
#include "platform/gdi/image.h"
#include "vanilla/services/TOPMOST_MODULE.h"

namespace forms = platform::forms;
namespace gdi = platform::gdi;

namespace {

// The picture functions below use fixed coordinates from 0 to 14, so changing this size does not
// scale the drawings.
constexpr int kSize = frmResources::kPictureSize;
// 0x00RRGGBB as the bitmap's pixels hold them.
constexpr std::uint32_t kFace = 0xC0C0C0;  // the button face the pictures sit on
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kPage = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xC00000;

// A 15 x 15 picture drawn pixel by pixel, on the button face.
class ResourcePicture {
public:
    // A negative height is the bitmap convention for rows stored from the top down, which matches
    // y growing downwards in the drawing calls.
    ResourcePicture() : dib_(gdi::blankDib(kSize, -kSize, 24, {})) { fill(0, 0, kSize, kSize, kFace); }
    // Pixels outside the picture are dropped here, so the shapes above this call need no bounds
    // checks of their own. At 24 bits pixel x starts at byte 3 * x of its row; its three bytes are
    // cleared before the new colour is written over them.
    void put(int x, int y, std::uint32_t colour) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
        std::uint8_t* p = dib_.row(y) + 3 * x;
        p[0] = p[1] = p[2] = 0;
        gdi::putDibPixel(dib_.row(y), x, 24, colour);
    }
    void fill(int left, int top, int width, int height, std::uint32_t colour) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) put(x, y, colour);
    }
    void line(int x0, int y0, int x1, int y1, std::uint32_t colour) {
        // Stepping along the longer axis leaves no gaps: (3,3) to (11,11) takes 8 steps and sets 9
        // pixels, both ends included. Equal end points give 0 steps and one pixel, and the test on
        // steps avoids the division by zero.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const double t = steps ? static_cast<double>(i) / steps : 0;
            put(static_cast<int>(std::lround(x0 + t * (x1 - x0))), static_cast<int>(std::lround(y0 + t * (y1 - y0))),
                colour);
        }
    }
    void box(int left, int top, int width, int height, std::uint32_t colour) {
        line(left, top, left + width - 1, top, colour);
        line(left, top + height - 1, left + width - 1, top + height - 1, colour);
        line(left, top, left, top + height - 1, colour);
        line(left + width - 1, top, left + width - 1, top + height - 1, colour);
    }
    // A disc of the given radius, filled, with an outline.
    void disc(int cx, int cy, int r, std::uint32_t inside, std::uint32_t outline) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                // Squared distances avoid a square root. With r = 5 a pixel belongs to the disc up
                // to 25 and to the outline above 16, so (4,0) at 16 is inside and (4,1) at 17 is
                // outline.
                const int d = x * x + y * y;
                if (d <= r * r) put(cx + x, cy + y, d > (r - 1) * (r - 1) ? outline : inside);
            }
    }
    gdi::Image image() const { return gdi::dibToImage(dib_); }

private:
    gdi::Dib dib_;
};

// An arrow up (or down) on the left, a plus (or minus) on the right.
gdi::Image counterPicture(bool up) {
    ResourcePicture p;
    // head points from the tip towards the tail, so one loop draws both arrowheads: the up arrow
    // widens over rows 3 to 5, the down arrow over rows 11 to 9.
    const int tip = up ? 2 : 12, tail = up ? 12 : 2, head = up ? 1 : -1;
    p.line(4, tip, 4, tail, kInk);
    for (int i = 1; i <= 3; ++i) p.line(4 - i, tip + head * i, 4 + i, tip + head * i, kInk);
    p.line(8, 7, 13, 7, kInk);
    // The upright is two pixels wide because the bar covers six columns, 8 to 13, and has no
    // single middle column.
    if (up) p.line(10, 5, 10, 9, kInk), p.line(11, 5, 11, 9, kInk);
    return p.image();
}

gdi::Image crossPicture() {
    ResourcePicture p;
    // The second pass shifts each diagonal by one pixel, which makes the strokes two pixels thick.
    for (int d = 0; d < 2; ++d) {
        p.line(3 + d, 3, 11, 11 - d, kRed);
        p.line(11 - d, 3, 3, 11 - d, kRed);
    }
    return p.image();
}

// A calendar page with its red binding and a few day marks.
void calendarPage(ResourcePicture& p, int left, int top, int width, int height) {
    p.fill(left, top, width, height, kPage);
    p.box(left, top, width, height, kInk);
    p.fill(left + 1, top + 1, width - 2, 2, kRed);
    for (int y = top + 4; y < top + height - 1; y += 2)
        for (int x = left + 2; x < left + width - 1; x += 2) p.put(x, y, kInk);
}

gdi::Image datePicture() {
    ResourcePicture p;
    calendarPage(p, 0, 0, 10, 10);
    // Drawn second, so this page covers the lower right of the first; 4 + 11 = 15 just reaches the
    // picture's edge.
    calendarPage(p, 4, 4, 11, 11);
    return p.image();
}

gdi::Image dateTimePicture() {
    ResourcePicture p;
    calendarPage(p, 6, 6, 9, 9);
    // The clock goes over the calendar's upper left corner, so it has to be drawn after the page;
    // its hands show three o'clock.
    p.disc(5, 5, 5, kPage, kInk);
    p.line(5, 5, 5, 2, kInk);
    p.line(5, 5, 8, 5, kInk);
    return p.image();
}

}  // namespace

frmResources::frmResources(forms::Module& module) : Form("frmResources", module) {}

void frmResources::createControls() {
    setCaption("Run-Time Resources");
    Move(forms::kOmitted, forms::kOmitted, 2790, 1140);
    struct Picture {
        const char* name;
        forms::Image** slot;
        gdi::Image image;
    };
    // Each entry holds the address of its c_ member, which the loop below fills once the control
    // exists.
    Picture pictures[] = {
        {"imgAutoInc", &c_.imgAutoInc, counterPicture(true)},
        {"imgAutoDec", &c_.imgAutoDec, counterPicture(false)},
        {"imgAutoNone", &c_.imgAutoNone, crossPicture()},
        {"imgDate", &c_.imgDate, datePicture()},
        {"imgDateTime", &c_.imgDateTime, dateTimePicture()},
    };
    double left = 120;
    for (Picture& picture : pictures) {
        forms::Image& image = add<forms::Image>(picture.name);
        image.Move(left, 120, kSize * forms::kTwipsPerPixel, kSize * forms::kTwipsPerPixel);
        image.setPicture(picture.image);
        *picture.slot = &image;
        left += 480;
    }
}

void frmResources::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

// touch() must come before the dereference: the pointers in c_ are null until createControls has
// run.
#define RESOURCES_PICTURE(name)          \
    forms::Image& frmResources::name() { \
        touch();                         \
        return *c_.name;                 \
    }
RESOURCES_PICTURE(imgAutoInc)
RESOURCES_PICTURE(imgAutoDec)
RESOURCES_PICTURE(imgAutoNone)
RESOURCES_PICTURE(imgDate)
RESOURCES_PICTURE(imgDateTime)
#undef RESOURCES_PICTURE
