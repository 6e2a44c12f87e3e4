/*
 * Sizes the toolbar's entries and places them in lines along the bar, in coordinates the host's
 * scale factors turn into control units. MeasureButtons takes text and control sizes, then hands
 * over to LayoutLines, which positions the entries one by one and calls FinishLine for each
 * completed line. FinishLine has ShareSpareLength stretch the panels before it joins the
 * backgrounds. Insets must be measured before lines are laid out, because positions and limits
 * start from them. Sizes and positions live in the shared entries, so a second layout reads what
 * the first one left there.
 */
#include "panelkit/OBTOOLBAR_LAYOUT.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/object.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/vb/convert.h"

namespace panelkit {

namespace gdi = platform::gdi;
namespace vb = platform::vb;
using platform::com::Variant;

std::int16_t toInteger(double v) {
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

namespace {

// Goes by the order of the enumeration: a type placed at or after bsPlaceholder counts as carrying
// a control.
bool carriesControl(const Button& b) { return b.ControlType() >= bsPlaceholder; }

bool pushLike(const Button& b) {
    const auto t = b.ControlType();
    return t == bsPush || t == bsToggle || t == bsMenuItem;
}

// An embedded control follows its entry.
void moveControl(const Button& b) {
    if (const auto control = b.PlaceholderFor()) {
        control->put("Left", Variant(static_cast<std::int32_t>(b.Left)));
        control->put("Top", Variant(static_cast<std::int32_t>(b.Top)));
    }
}

// The control is moved before it is shown, so it does not appear at its old place.
void placeControl(const Button& b, bool show) {
    moveControl(b);
    if (const auto control = b.PlaceholderFor()) control->put("Visible", Variant(show));
}

}  // namespace

// Turning the bar needs a full measure, not just new lines: mMaxButtonLength holds heights on a
// vertical bar and widths on a horizontal one.
void ObToolbarLayout::setVertical(bool v) {
    if (v == Vertical) return;
    Vertical = v;
    MeasureButtons();
}

// Entry sizes do not depend on wrapping, so only the lines are redone, even when the style is
// unchanged.
void ObToolbarLayout::setLineWrapStyle(LineWrapStyleConstants v) {
    LineWrapStyle = v;
    LayoutLines();
}

void ObToolbarLayout::setRowSeparators(bool v) {
    RowSeparators = v;
    LayoutLines();
}

void ObToolbarLayout::setEdgeGap(std::int16_t v) {
    if (v == EdgeGap) return;
    EdgeGap = v;
    LayoutLines();
}

// The field is one of the border or edge flag members, passed by reference. The insets follow from
// these flags and must be current before the lines start from them.
void ObToolbarLayout::setFlags(std::int32_t& field, std::int32_t v) {
    if (v == field) return;
    field = v;
    MeasureInsets();
    LayoutLines();
}

// A single switch, not a count: one call with false ends any number of suppressions. Only
// MeasureButtons is put off and remembered; a setter that calls LayoutLines directly still lays
// out meanwhile, but without painting.
void ObToolbarLayout::SuppressLayout(bool suppress) {
    mLayoutSuppressed = suppress;
    if (!suppress && mLayoutPending) MeasureButtons();
}

// BWIDTH and BHeight are minimums for the content, applied before the outer padding. With mPadX 3,
// a text 40 wide beside an image 16 wide gives 40 + 16 + 3 = 59, and bW is 65; a BWIDTH of 60
// would make it 66.
void ObToolbarLayout::CalcButtonSize(std::int32_t tw, std::int32_t th, bool imagesUsed,
                                     std::int16_t& bW, std::int16_t& bH, std::int32_t BWIDTH,
                                     std::int32_t BHeight, std::int32_t ImageWidth,
                                     std::int32_t ImageHeight) const {
    std::int32_t w = 0, h = 0;
    switch (ButtonTextAlignment) {
    case btaDefault:
    case btaLeft:
    case btaRight:
        w = imagesUsed ? tw + ImageWidth + mPadX : tw + 2 * mPadX;
        h = std::max(th, ImageHeight);
        break;
    case btaTop:
    case btaBottom:
        w = tw;
        h = imagesUsed ? th + ImageHeight + mPadY : th;
        break;
    // An unknown alignment gets bare padding, and the minimums are not applied.
    default:
        bW = static_cast<std::int16_t>(2 * mPadX);
        bH = static_cast<std::int16_t>(2 * mPadY);
        return;
    }
    h = std::max(h, BHeight);
    w = std::max(w, BWIDTH);
    bW = toInteger(w + 2 * mPadX);
    bH = toInteger(h + 2 * mPadY);
}

// The offsets must agree with the widths from CalcButtonSize. For the 65 wide entry with mPadX 3,
// the image is at 3 and the text at 16 + 6 = 22, ending at 62 with one pad left over. With the
// text on the left, the image starts at 6 + 40 = 46 and also ends at 62.
void ObToolbarLayout::SetPushButtonLayout(Button& b, std::int32_t tw, std::int32_t th,
                                          std::int16_t bW, std::int16_t bH) const {
    b.Width = bW;
    b.Height = bH;
    const double W = b.Width, H = b.Height, iw = mImageWidth, ih = mImageHeight;
    const bool image = b.HasImage() != 0, text = b.HasText() != 0;
    if (image && text) {
        switch (ButtonTextAlignment) {
        case btaDefault:
        case btaRight:
            b.ImageX = mPadX;
            b.ImageY = toInteger((H - ih) / 2 - 1);
            b.textX = toInteger(iw + 2 * mPadX);
            b.textY = toInteger((H - b.textHeight) / 2);
            break;
        case btaLeft:
            b.ImageX = toInteger(2 * mPadX + tw);
            b.ImageY = toInteger((bH - ih) / 2 - 1);
            b.textX = mPadX;
            b.textY = toInteger((bH - b.textHeight) / 2.0);
            break;
        case btaTop:
            b.ImageX = toInteger((bW - iw) / 2);
            b.ImageY = toInteger(2 * mPadY + th);
            b.textX = toInteger((W - b.TextWidth) / 2);
            b.textY = toInteger(mPadY + (th - b.textHeight) / 2.0);
            break;
        case btaBottom:
            b.ImageX = toInteger((W - iw) / 2);
            b.ImageY = mPadY;
            b.textX = toInteger((W - b.TextWidth) / 2);
            b.textY = toInteger(2 * mPadY + ih + (th - b.textHeight) / 2.0);
            break;
        default:
            break;
        }
    } else if (!text) {
        // Centred by rounding: a 16 wide image in a 25 wide entry gives 4.5, so ImageX is 4. An
        // entry with neither image nor text comes here too.
        b.ImageX = toInteger((W - iw) / 2);
        b.ImageY = toInteger((H - ih) / 2);
    } else {
        b.textX = toInteger((W - b.TextWidth) / 2);
        b.textY = toInteger((H - b.textHeight) / 2);
    }
}

// Works in two passes: the first measures text for entries marked dirty, the second sizes every
// visible entry from the stored measurements. The standard size needed by spin controls is known
// only after the first pass.
void ObToolbarLayout::MeasureButtons() {
    if (mLayoutSuppressed) {
        mLayoutPending = true;
        return;
    }
    mLayoutPending = false;
    mMaxButtonLength = 0;
    std::int32_t maxW = 0, maxH = 0;
    bool imageSeen = false;
    const auto entries = buttons_->entries();
    for (const auto& e : entries) {
        if (!e->mLayoutDirty) continue;
        if (displayed(*e)) {
            if (pushLike(*e)) {
                if (e->HasText()) {
                    // The larger of caption and sizing text counts, so a caption may change up to
                    // the sizing text without moving its neighbours: 30 and 50 wide give 50.
                    const auto c = host_.textExtent(e->Caption());
                    const auto s = host_.textExtent(e->SizingText());
                    e->TextWidth = toInteger(std::max(c.cx, s.cx));
                    e->textHeight = toInteger(std::max(c.cy, s.cy));
                } else {
                    e->TextWidth = e->textHeight = 0;
                }
                imageSeen = imageSeen || e->HasImage();
            } else if (e->ControlType() == bsPanel) {
                // A panel is measured by its sizing text alone; its caption has no influence on
                // the width.
                if (!e->SizingText().empty()) {
                    const auto s = host_.textExtent(e->SizingText());
                    e->TextWidth = toInteger(s.cx);
                    e->textHeight = toInteger(s.cy);
                } else {
                    e->TextWidth = e->textHeight = 0;
                }
                imageSeen = imageSeen || e->HasImage();
            }
            maxW = std::max<std::int32_t>(maxW, e->TextWidth);
            maxH = std::max<std::int32_t>(maxH, e->textHeight);
        }
        e->mLayoutDirty = false;
    }
    maxW = std::max<std::int32_t>(maxW, mImageWidth);
    maxH = std::max<std::int32_t>(maxH, mImageHeight);
    std::int16_t standardW = 0, standardH = 0;
    CalcButtonSize(maxW, maxH, imageSeen, standardW, standardH);

    for (const auto& e : entries) {
        if (!e->Visible()) continue;
        std::int16_t bW = 0, bH = 0;
        if (pushLike(*e)) {
            CalcButtonSize(e->TextWidth, e->textHeight, e->HasImage() != 0, bW, bH, e->buttonWidth(),
                           e->buttonHeight());
            SetPushButtonLayout(*e, e->TextWidth, e->textHeight, bW, bH);
        } else if (e->IsWhitespace()) {
            e->Width = e->Height = mGapSize;
        } else if (e->ControlType() == bsPanel) {
            CalcButtonSize(e->TextWidth, e->textHeight, false, bW, bH);
            e->Width = bW;
            e->Height = bH;
            e->textX = 4;
            e->textY = 2;
        } else if (carriesControl(*e)) {
            // A spin is given the standard height first, then both sizes are read back, so the
            // entry follows what the control reports. An entry with no control yet keeps its size.
            if (const auto control = e->PlaceholderFor()) {
                if (e->ControlType() == bsSpin)
                    control->put("Height", Variant(static_cast<std::int32_t>(standardH)));
                e->Width = toInteger(vb::CSng(control->get("Width")));
                e->Height = toInteger(vb::CSng(control->get("Height")));
                e->ImageX = 0;
            }
        }
        e->mLayoutDirty = false;
        // The longest entry along the bar; MinLength and controlResized use it as the least length
        // a wrapping bar can have.
        mMaxButtonLength = std::max<std::int32_t>(mMaxButtonLength, Vertical ? e->Height : e->Width);
    }
    LayoutLines();
}

void ObToolbarLayout::LayoutLines() {
    const std::int32_t n = buttons_->Count();
    // Moving controls or painting may lead back here; such a nested call returns at once. With no
    // entries the earlier lengths and depth stay as they were.
    if (n == 0 || inLayout_) return;
    inLayout_ = true;
    // Clears the flag on every way out, including an error raised by a control; otherwise no later
    // layout would run.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{inLayout_};
    ++layoutCount;

    // At least 1, because the control's size is divided by these: a factor that rounds to 0 would
    // divide by zero.
    const std::int32_t sx = std::max<std::int32_t>(1, toInteger(host_.ScaleFactorX()));
    const std::int32_t sy = std::max<std::int32_t>(1, toInteger(host_.ScaleFactorY()));
    const std::int32_t rightLimit = toInteger(host_.controlWidth() / sx - EdgeGap - mInsetRight);
    const std::int32_t bottomLimit = toInteger(host_.controlHeight() / sy - EdgeGap - mInsetBottom);
    const std::int32_t limit = Vertical ? bottomLimit : rightLimit;

    // x and y place the entry itself, gx and gy its background, which starts at the inset and so
    // covers the edge gap as well.
    std::int32_t x = EdgeGap + mInsetLeft, y = EdgeGap + mInsetTop;
    std::int32_t gx = mInsetLeft, gy = mInsetTop;
    std::int32_t lineStart = 1, count = 0, depth = 0;
    bool placedAny = false;
    const auto place = [&](Button& e) {
        e.Left = static_cast<std::int16_t>(x);
        e.Top = static_cast<std::int16_t>(y);
        e.GroundsLeft = static_cast<std::int16_t>(gx);
        e.GroundsTop = static_cast<std::int16_t>(gy);
        e.GroundsRight(e.Right());
        e.GroundsBottom(e.Bottom());
    };
    for (std::int32_t i = 1; i <= n; ++i) {
        Button& e = at(i);
        e.HiddenAtLineEnd = e.EndsLine = e.OnLastLine = false;
        if (!displayed(e)) continue;
        const bool maxPanel = e.ControlType() == bsPanel && e.isMaxWidth();
        // Back to the minimum first, or the share added by the last layout would count as the
        // panel's own width and grow each time.
        if (maxPanel) e.Width = e.MinWidth;
        const bool overflows = Vertical ? bottomLimit < y + e.Height : rightLimit < x + e.Width;
        // An entry ending exactly at the limit still fits. Whitespace does not wrap; it stays
        // behind at the line's end, where FinishLine hides it. The entry that starts a line stays
        // there even when too long.
        if (LineWrapStyle != lwsNone && i != lineStart && !e.IsWhitespace() && overflows) {
            if (!Vertical) {
                x = EdgeGap + mInsetLeft;
                gx = mInsetLeft;
                if (RowSeparators) {
                    // With y 5, depth 22 and EdgeGap 2, the new background starts at 30 and the
                    // entries at 31, while the old line's background ends at 30 - 2 = 28, leaving
                    // room for the separator. Without separators both start at 29.
                    gy = y + depth + EdgeGap + 1;
                    y = y + depth + 2 * EdgeGap;
                } else {
                    gy = y = y + depth + EdgeGap;
                }
            } else {
                y = EdgeGap + mInsetTop;
                gy = mInsetTop;
                if (RowSeparators) {
                    gx = x + depth + EdgeGap + 1;
                    x = x + depth + 2 * EdgeGap;
                } else {
                    gx = x = x + depth + EdgeGap;
                }
            }
            place(e);
            // The line closed here ends before entry i, so its count of stretching panels must be
            // passed on before it is reset for the new line.
            FinishLine(lineStart, i - 1, depth, (Vertical ? gx : gy) - (RowSeparators ? 2 : 0), count,
                       limit, false);
            lineStart = i;
            count = maxPanel ? 1 : 0;
            // Later horizontal lines start from this depth and can only grow, while the first line
            // takes its depth from its tallest entry.
            depth = Vertical ? e.Width : mBarHeight + 8;
        } else {
            depth = std::max<std::int32_t>(depth, Vertical ? e.Width : e.Height);
            place(e);
            // Added after place, so the entry moves but its background still starts right after
            // the previous entry.
            if (placedAny) (Vertical ? e.Top : e.Left) += mSpacing;
            if (maxPanel) ++count;
        }
        if (!Vertical)
            x = gx = e.Right() + 1;
        else
            y = gy = e.Bottom() + 1;
        placedAny = true;
    }
    FinishLine(lineStart, n, depth, (Vertical ? x : y) + depth + EdgeGap - 1, count, limit, true);

    // Must run before panels, combos and spins are centred below, since that changes the Top read
    // here. Both flags are tested because EndsLine alone may sit on an entry that is not
    // displayed.
    for (std::int32_t i = n; i >= 1; --i) {
        const Button& e = at(i);
        if (!(e.EndsLine && e.OnLastLine)) continue;
        IdealDepth = Vertical ? sx * (e.Left + e.Width + EdgeGap + mInsetRight)
                              : sy * (e.Top + mBarHeight + EdgeGap + mInsetBottom + 7);
        break;
    }
    // Centres these entries in the bar height: Top 5, bar height 22 and button height 17 give 7.5,
    // so 8. The controls are placed afterwards and get the final Top.
    for (std::int32_t i = 1; i <= n; ++i) {
        Button& e = at(i);
        const auto t = e.ControlType();
        if (t == bsPanel || t == bsCombo || t == bsSpin)
            e.Top = toInteger(e.Top + (mBarHeight - e.buttonHeight()) / 2.0);
    }
    IntegralLength = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const Button& e = at(i);
        const bool shown = displayed(e);
        if (carriesControl(e)) placeControl(e, shown);
        if (shown && !e.IsWhitespace())
            IntegralLength = std::max(IntegralLength, Vertical ? sy * (e.Bottom() + EdgeGap)
                                                               : sx * (e.Right() + EdgeGap));
    }
    // An unwrapped bar needs its whole line; a wrapping one can shrink until only its longest
    // entry and the two gaps fit.
    MinLength = LineWrapStyle == lwsNone ? IntegralLength
                                         : (Vertical ? sy : sx) * (mMaxButtonLength + 2 * EdgeGap);
    if (!mLayoutSuppressed) host_.paint();
}

// Finishes entries start to end: hides trailing whitespace, stretches panels, then sets depths and
// joins backgrounds. Sharing must come first, because joining reads the shifted GroundsLeft.
void ObToolbarLayout::FinishLine(std::int32_t start, std::int32_t end, std::int32_t depth,
                                 std::int32_t lineEnd, std::int32_t count, std::int32_t limit,
                                 bool lastLine) {
    std::int32_t last = 0;
    for (std::int32_t j = end; j >= start; --j) {
        Button& e = at(j);
        if (!displayed(e)) continue;
        if (!e.IsWhitespace()) {
            last = j;
            break;
        }
        e.HiddenAtLineEnd = true;
    }
    // A line with nothing but whitespace or undisplayed entries still needs a valid position, as
    // at(last) is used below; 0 is not one, since positions start at 1.
    if (last == 0) last = start;
    // Only horizontal bars show panels.
    if (!Vertical) ShareSpareLength(start, last, limit - at(last).Right(), count);
    Button* previous = nullptr;
    for (std::int32_t j = start; j <= last; ++j) {
        Button& e = at(j);
        if (!displayed(e)) continue;
        e.OnLastLine = lastLine;
        if (e.ExpandsToFitDepth()) (Vertical ? e.Width : e.Height) = static_cast<std::int16_t>(depth);
        if (Vertical)
            e.GroundsWidth = static_cast<std::int16_t>(lineEnd - e.GroundsLeft);
        else
            e.GroundsHeight = static_cast<std::int16_t>(lineEnd - e.GroundsTop);
        // Extends the previous background up to this one, so the spacing between two entries is
        // covered.
        if (previous) {
            if (Vertical)
                previous->GroundsBottom(e.GroundsTop);
            else
                previous->GroundsRight(e.GroundsLeft);
        }
        previous = &e;
    }
    at(last).EndsLine = true;
}

// Each panel takes an even part of what is left, so rounding never loses a unit: 10 over three
// panels gives 3, then 7 / 2 = 4, then 3. Entries after a panel shift by the shares given so far.
void ObToolbarLayout::ShareSpareLength(std::int32_t start, std::int32_t last, std::int32_t spare,
                                       std::int32_t count) {
    std::int32_t shift = 0;
    for (std::int32_t j = start; j <= last; ++j) {
        Button& e = at(j);
        e.Left = static_cast<std::int16_t>(e.Left + shift);
        e.GroundsLeft = static_cast<std::int16_t>(e.GroundsLeft + shift);
        moveControl(e);
        if (displayed(e) && e.ControlType() == bsPanel && e.isMaxWidth() && count > 0) {
            // A negative spare works the same way: -50 over panels 20 and 40 wide first gives -25,
            // held to -20, and the second panel takes the remaining -30. The count test above
            // keeps this from dividing by zero.
            std::int32_t share = toInteger(static_cast<double>(spare) / count);
            // A line too long for the bar shrinks its panels, never below nothing.
            share = std::max<std::int32_t>(share, -e.Width);
            e.Width = static_cast<std::int16_t>(e.Width + share);
            e.GroundsWidth = static_cast<std::int16_t>(e.GroundsWidth + share);
            spare -= share;
            --count;
            shift += share;
        }
    }
}

// Draws each edge into a 10 by 10 rectangle in memory; BF_ADJUST shrinks the rectangle by the
// edge, and what is lost is the inset. A rectangle left at 2 to 8 means 2 on either side. The
// wider of the two edges counts on each side.
void ObToolbarLayout::MeasureInsets() {
    const auto dc = gdi::DeviceContext::memory();
    const auto insets = [&](std::int32_t border, std::int32_t sides) {
        gdi::RectL r{0, 0, 10, 10};
        dc->DrawEdge(&r, static_cast<unsigned>(border), static_cast<unsigned>(sides) | gdi::BF_ADJUST);
        return r;
    };
    const auto a = insets(BorderFlags1, EdgeFlags1);
    const auto b = insets(BorderFlags2, EdgeFlags2);
    mInsetLeft = static_cast<std::int16_t>(std::max(a.left, b.left));
    mInsetTop = static_cast<std::int16_t>(std::max(a.top, b.top));
    mInsetRight = static_cast<std::int16_t>(std::max(10 - a.right, 10 - b.right));
    mInsetBottom = static_cast<std::int16_t>(std::max(10 - a.bottom, 10 - b.bottom));
}

void ObToolbarLayout::ExpandButtonDepths(std::int32_t startIndex, std::int32_t endIndex,
                                         std::int16_t depth, bool isVertical) {
    // The range is cut to the existing positions, so indexes beyond either end are harmless.
    for (std::int32_t i = std::max(1, startIndex); i <= std::min(endIndex, buttons_->Count()); ++i) {
        Button& e = at(i);
        if (e.ExpandsToFitDepth()) (isVertical ? e.Width : e.Height) = depth;
        (isVertical ? e.GroundsWidth : e.GroundsHeight) = depth;
    }
}

// Widens or heightens a control too short for its longest entry. A control of exactly the least
// length is left alone, so setting it does not call for another change.
void ObToolbarLayout::controlResized() {
    const std::int32_t least = mMaxButtonLength + 2 * EdgeGap;
    if (!Vertical && host_.controlWidth() / host_.ScaleFactorX() < least)
        host_.setControlWidth(least * host_.ScaleFactorX());
    else if (Vertical && host_.controlHeight() / host_.ScaleFactorY() < least)
        host_.setControlHeight(least * host_.ScaleFactorY());
}

// Only a change along the bar matters. Growing can rejoin lines or widen panels, so it lays out
// again; shrinking does so only when the longest line no longer fits. With IntegralLength 2730 and
// scale 15 that line needs 182: going from 300 to 200 redraws just the borders, going to 180 lays
// out.
void ObToolbarLayout::surfaceResized(std::int32_t width, std::int32_t height) {
    const std::int32_t length = Vertical ? height : width;
    const std::int32_t lastLength = Vertical ? lastHeight_ : lastWidth_;
    if (length != lastLength) {
        const double scale = Vertical ? host_.ScaleFactorY() : host_.ScaleFactorX();
        if (IntegralLength == 0 || IntegralLength / scale > length || length > lastLength)
            LayoutLines();
        else
            host_.drawBorders();
    }
    lastWidth_ = width;
    lastHeight_ = height;
}

}  // namespace panelkit
