/*
 * Paints the toolbar by composing each entry in an off-screen buffer and copying the finished cell
 * to the target, so no half-drawn entry shows. AddImageSet fills the image list beforehand;
 * drawImage and DrawPanelText later find the pictures by the same key form, "X" plus set and name.
 * paint draws borders and row separators straight on the target and hands each displayed entry to
 * DrawButton. Positions come from layout_, so the layout must be worked out before painting.
 * Colours, modes and objects changed on a device context are put back before the method returns.
 */
#include "panelkit/OBTOOLBAR_PAINT.h"

#include <memory>

#include "panelkit/STRINGTOOLS.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace panelkit {

namespace gdi = platform::gdi;
namespace vb = platform::vb;
using gdi::DeviceContext;
using gdi::RectL;

namespace {

// The brush lives for this one fill: FillRect takes it as an argument, so it is not selected into
// dc and can be deleted at once.
void fillColour(DeviceContext& dc, const RectL& r, gdi::Colour colour) {
    const auto brush = gdi::CreateSolidBrush(colour);
    dc.FillRect(r, brush);
    gdi::DeleteObject(brush);
}

void FillSysColor(DeviceContext& dc, const RectL& r, int index) { fillColour(dc, r, gdi::GetSysColor(index)); }

void InflateBy(RectL& r, int n) {
    r.left -= n;
    r.top -= n;
    r.right += n;
    r.bottom += n;
}

// r is taken by value, so the caller's rectangle stays the same whatever DrawEdge does with its
// pointer.
void DrawButtonEdge(DeviceContext& dc, RectL r, bool sunken) {
    dc.DrawEdge(&r, sunken ? gdi::BDR_SUNKENOUTER : gdi::BDR_RAISEDINNER, gdi::BF_RECT);
}

void DrawDisabledText(DeviceContext& dc, std::string_view text, const RectL& r) {
    dc.DrawState(text, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 gdi::DST_TEXT | gdi::DSS_DISABLED);
}

// Made on first use, freed at exit with the library.
struct Halftone {
    gdi::Handle brush = 0;
    Halftone() {
        std::uint8_t bits[16];  // 8 rows of 16 bits; 1 is white
        for (int y = 0; y < 8; ++y) {
            // Even rows are 01010101 and odd rows 10101010, leftmost pixel first, which gives the
            // checkerboard. Rows of a GDI bitmap are padded to 16 bits, so the second byte is only
            // filler for an 8-pixel row.
            bits[2 * y] = (y % 2 == 0) ? 0x55 : 0xAA;
            bits[2 * y + 1] = 0;
        }
        const auto bitmap = gdi::CreateBitmap(8, 8, 1, 1, bits);
        brush = gdi::CreatePatternBrush(bitmap);
        // The pattern brush no longer needs the bitmap once it is created, so only the brush is
        // kept.
        gdi::DeleteObject(bitmap);
    }
    ~Halftone() { gdi::DeleteObject(brush); }
};

}  // namespace

// The static is built once, on the first call. The handle stays owned by it, so callers must not
// delete it.
gdi::Handle latchedHalftoneBrush() {
    static const Halftone halftone;
    return halftone.brush;
}

void ObToolbarPainter::FillLatchedBackground(DeviceContext& dc, const RectL& r) {
    const auto brush = latchedHalftoneBrush();
    // A monochrome pattern brush takes its colours from the device context: 0 bits get the text
    // colour, here the highlight, and 1 bits the background colour, here the button face. Both
    // must therefore be set before FillRect, and both are put back after it.
    const auto text = dc.SetTextColor(gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT));
    const auto back = dc.SetBkColor(gdi::GetSysColor(gdi::COLOR_BTNFACE));
    dc.FillRect(r, brush);
    dc.SetTextColor(text);
    dc.SetBkColor(back);
}

// Without a set name the next number is used and remembered in IconSetIndex: the first such set is
// 4444, with keys such as "X4444.0".
void ObToolbarPainter::AddImageSet(const gdi::Image& pic, std::string setname, std::string imagenames,
                                   const VARIANT& picWidth, const VARIANT& picHeight) {
    const auto cellWidth = vb::CInt(picWidth), cellHeight = vb::CInt(picHeight);
    if (setname.empty()) {
        setname = std::to_string(mNextSetNumber);
        IconSetIndex = mNextSetNumber++;
    }
    // A size from a configuration file: a cell below one pixel would divide by zero.
    if (cellWidth < 1 || cellHeight < 1)
        throw vb::VbError(vb::err::App, "panelkit",
                          "Image set '" + setname + "' has an image size below 1 pixel.");
    clp_.setPicture(pic);
    if (imagenames != "Symbols") {
        // A 64-pixel picture with 16-pixel cells gives 4 columns. A picture smaller than one cell
        // still counts as one column and one row.
        clp_.setCols(std::max<std::int16_t>(1, toInteger(static_cast<double>(pic.width()) / cellWidth)));
        clp_.setRows(std::max<std::int16_t>(1, toInteger(static_cast<double>(pic.height()) / cellHeight)));
    } else {
        // The name list "Symbols" stands for the whole picture as one cell. Clearing the names
        // makes that cell "0" and keeps the check for leftover names from firing.
        clp_.setCols(1);
        clp_.setRows(1);
        imagenames.clear();
    }
    for (std::int16_t c = 0; c < clp_.Cols(); ++c) {
        // NextToken takes the name off the front of imagenames, so what is left after the loop are
        // names without a column.
        std::string name = NextToken(imagenames, ",");
        if (name.empty()) name = std::to_string(c);
        const std::string key = "X" + setname + "." + name;
        // A key already in the list keeps its first image; the name is used up all the same.
        if (!ImageKeyExists(key)) iml_.add(key, clp_.GraphicCell(c));
    }
    // Two columns with the names "a,b,c" leave "c" and end here. The cells cut before this point
    // stay in the list.
    if (!imagenames.empty())
        throw vb::VbError(vb::err::App, "panelkit",
                          "Image set '" + setname + "' bitmap file does not contain images for '" +
                              imagenames + "'.");
}

// The image list and the layout must agree on the size, because the layout places entries by it
// and DrawPanelText moves on by the list's width.
void ObToolbarPainter::SetImageSize(std::int16_t width, std::int16_t height) {
    iml_.setImageWidth(width);
    iml_.setImageHeight(height);
    layout_.mImageWidth = width;
    layout_.mImageHeight = height;
}

void ObToolbarPainter::drawImage(DeviceContext& dc, const std::string& image, int x, int y,
                                 bool enabled) {
    const std::string key = "X" + image;
    // An entry naming an image the list lacks shows none.
    if (!iml_.hasKey(key)) return;
    if (enabled)
        iml_.image(key).Draw(dc.handle(), x, y, 1);
    else
        iml_.image(key).DrawDisabled(dc.handle(), x, y);
}

void ObToolbarPainter::DrawBorders(DeviceContext& target, std::int32_t width, std::int32_t height) {
    for (auto [border, sides] : {std::pair{layout_.BorderFlags1, layout_.EdgeFlags1},
                                 std::pair{layout_.BorderFlags2, layout_.EdgeFlags2}}) {
        if (sides == 0) continue;
        // The rectangle is rebuilt for each border, so both are drawn from the full bar size.
        RectL r{0, 0, width, height};
        target.DrawEdge(&r, static_cast<unsigned>(border), static_cast<unsigned>(sides));
    }
}

void ObToolbarPainter::paint(DeviceContext& target, DeviceContext& buffer, std::int32_t width,
                             std::int32_t height) {
    DrawBorders(target, width, height);
    for (const auto& e : layout_.buttonsOf().entries()) {
        if (!e->ShouldBeDisplayed(layout_.Vertical)) continue;
        DrawButton(target, buffer, *e, width, height);
        // A separator belongs between two lines, so it follows the entry that ends a line, except
        // on the last one.
        if (!layout_.RowSeparators || !e->EndsLine || e->OnLastLine) continue;
        // The strip is 2 pixels thick and starts where the entry's grounds end. On a horizontal
        // bar 300 wide with side insets of 2 and grounds ending at 24, it is (2, 24, 298, 26).
        RectL r = layout_.Vertical
                      ? RectL{e->GroundsRight(), layout_.mInsetTop, e->GroundsRight() + 2,
                              height - layout_.mInsetBottom}
                      : RectL{layout_.mInsetLeft, e->GroundsBottom(), width - layout_.mInsetRight,
                              e->GroundsBottom() + 2};
        target.DrawEdge(&r, gdi::EDGE_ETCHED, layout_.Vertical ? gdi::BF_LEFT : gdi::BF_TOP);
    }
}

RectL ObToolbarPainter::DrawButton(DeviceContext& target, DeviceContext& buffer, const Button& b,
                                   std::int32_t width, std::int32_t height) {
    const bool vertical = layout_.Vertical;
    std::int32_t cx = b.GroundsWidth, cy = b.GroundsHeight;
    // The entry that ends a line also covers the rest of that line, so the space behind it is
    // repainted. With width 200, a right inset of 2 and GroundsLeft 150, cx becomes 48.
    if (b.EndsLine) {
        if (!vertical) cx = width - layout_.mInsetRight - b.GroundsLeft;
        else cy = height - layout_.mInsetBottom - b.GroundsTop;
    }
    // Entries on the last line reach to the far inset in the other direction for the same reason.
    if (b.OnLastLine) {
        if (!vertical) cy = height - layout_.mInsetBottom - b.GroundsTop;
        else cx = width - layout_.mInsetRight - b.GroundsLeft;
    }
    // The buffer is shared by all entries, so the previous entry's pixels must be covered first.
    fillColour(buffer, RectL{0, 0, cx, cy}, backColour);
    // Inside the buffer the grounds start at (0, 0): a button at Left 53 in grounds starting at 50
    // is drawn from 3.
    RectL r{b.Left - b.GroundsLeft, b.Top - b.GroundsTop, b.Right() - b.GroundsLeft,
            b.Bottom() - b.GroundsTop};
    // Compared by address, so hot must point to the layout's own entry, not to a copy.
    const bool isHot = hot == &b;
    // r is captured by reference, so the shift of a pressed button moves its caption too. A null
    // colour means the text colour already set in the buffer.
    const auto caption = [&](gdi::Colour* colour) {
        if (!b.HasText()) return;
        const RectL t{r.left + b.textX - 1, r.top + b.textY - 1, r.left + b.textX - 1 + b.TextWidth,
                      r.top + b.textY - 1 + b.textHeight};
        if (!b.Enabled()) {
            DrawDisabledText(buffer, b.Caption(), t);
            return;
        }
        const auto old = colour ? buffer.SetTextColor(*colour) : buffer.GetTextColor();
        const auto mode = buffer.SetBkMode(gdi::TRANSPARENT);
        buffer.DrawText(b.Caption(), &t, gdi::DT_NOCLIP | gdi::DT_VCENTER | gdi::DT_CENTER);
        buffer.SetBkMode(mode);
        buffer.SetTextColor(old);
    };
    switch (b.ControlType()) {
    case bsSeparator: {
        RectL line = r;
        if (vertical) {
            line.top = (r.top + r.bottom) / 2;
            buffer.DrawEdge(&line, gdi::EDGE_ETCHED, gdi::BF_TOP);
        } else {
            line.left = (r.left + r.right) / 2;
            buffer.DrawEdge(&line, gdi::EDGE_ETCHED, gdi::BF_LEFT);
        }
        break;
    }
    case bsPush:
    case bsToggle: {
        if (b.ControlType() == bsToggle) {
            // A hot toggle gets a plain face even when it is latched; the halftone shows only
            // while it is not hot.
            if (isHot) {
                FillSysColor(buffer, r, gdi::COLOR_BTNFACE);
            } else if (b.Value()) {
                // The halftone stays 2 pixels inside the button; the rectangle is then widened
                // back for the edge and contents.
                InflateBy(r, -2);
                FillLatchedBackground(buffer, r);
                InflateBy(r, 2);
            }
        }
        if (b.IsDown) {
            DrawButtonEdge(buffer, r, true);
            // Only left and top move, since the image and caption are placed from them: the
            // contents shift by one pixel as if pressed in.
            ++r.left;
            ++r.top;
        } else if (b.EdgeDrawing && b.Enabled()) {
            DrawButtonEdge(buffer, r, false);
        } else {
            const auto pen = gdi::CreatePen(gdi::PS_SOLID, 1, backColour);
            const auto old = buffer.SelectObject(pen);
            // The null brush leaves the face or halftone inside the frame untouched.
            const auto brush = buffer.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
            buffer.Rectangle(r.left, r.top, r.right, r.bottom);
            // The old objects go back first, because GDI does not delete a pen that is still
            // selected.
            buffer.SelectObject(brush);
            buffer.SelectObject(old);
            gdi::DeleteObject(pen);
        }
        if (b.HasImage()) drawImage(buffer, b.Image(), r.left + b.ImageX + 1, r.top + b.ImageY + 1, b.Enabled());
        caption(nullptr);
        break;
    }
    case bsMenuItem: {
        const bool lit = isHot && b.Enabled();
        FillSysColor(buffer, r, lit ? gdi::COLOR_HIGHLIGHT : gdi::COLOR_BTNFACE);
        gdi::Colour text = gdi::GetSysColor(lit ? gdi::COLOR_HIGHLIGHTTEXT : gdi::COLOR_BTNTEXT);
        if (b.HasImage()) {
            const int dx = b.Enabled() ? 1 : 0;
            drawImage(buffer, b.Image(), r.left + b.ImageX + dx, r.top + b.ImageY + dx, b.Enabled());
        }
        caption(&text);
        break;
    }
    case bsPanel: {
        // A negative progress means the panel has no bar. A panel with neither bar nor text gets
        // only its sunken edge.
        if (b.Progress() >= 0 || b.HasText()) {
            RectL t{r.left + b.textX, r.top + toInteger((r.bottom - r.top - b.textHeight) / 2.0),
                    r.right - 1, r.bottom - 1};
            const auto old = buffer.GetTextColor();
            const bool disabled = !b.Enabled();
            if (b.Progress() < 0) {
                buffer.SetTextColor(static_cast<gdi::Colour>(b.TextColor()));
                DrawPanelText(b.Caption(), buffer, t, disabled);
            } else {
                const std::string text = std::to_string(b.Progress()) + "%\t" + b.Caption();
                // The text is drawn twice: here in the current colour, then again over the bar in
                // a second colour, clipped to the bar, so it stays readable on both sides of the
                // bar's end.
                DrawPanelText(text, buffer, t, disabled);
                // The 5 pixels are the gaps of 2 on the left and 3 on the right. A panel 105 wide
                // at 50 percent gets a bar of 50 pixels.
                const std::int32_t fill = toInteger(b.Progress() * (r.right - r.left - 5) / 100.0);
                FillSysColor(buffer, RectL{r.left + 2, r.top + 2, r.left + 2 + fill, r.bottom - 3},
                             gdi::COLOR_HIGHLIGHT);
                t.right = fill + r.left + 3;
                buffer.SetTextColor(gdi::GetSysColor(b.TextColor()));
                // Saving and restoring the context removes the clip again; otherwise it would cut
                // off the edge and later entries.
                const int saved = buffer.SaveDC();
                buffer.IntersectClipRect(t.left, t.top, t.right, t.bottom);
                DrawPanelText(text, buffer, t, disabled);
                buffer.RestoreDC(saved);
            }
            buffer.SetTextColor(old);
        }
        // The edge comes last so that neither text nor bar covers it.
        DrawButtonEdge(buffer, r, true);
        break;
    }
    default:
        break;
    }
    // The target is touched only here, with the finished cell. The answer includes any stretched
    // part.
    target.BitBlt(b.GroundsLeft, b.GroundsTop, cx, cy, &buffer, 0, 0, gdi::SRCCOPY);
    return RectL{b.GroundsLeft, b.GroundsTop, b.GroundsLeft + cx, b.GroundsTop + cy};
}

void ObToolbarPainter::DrawPanelText(std::string_view text, DeviceContext& dc, RectL rect,
                                     bool disabled) {
    const auto mode = dc.SetBkMode(gdi::TRANSPARENT);
    // Each pass takes a text run or one image off the front, so the loop ends; an empty text makes
    // one pass with an empty run. rect is a copy whose left edge moves along as the pen position.
    do {
        if (!text.starts_with(kPanelImageMarker)) {
            const auto next = text.find(kPanelImageMarker);
            const std::string_view run = text.substr(0, next);
            text.remove_prefix(run.size());
            if (disabled)
                DrawDisabledText(dc, run, rect);
            else
                dc.DrawText(run, &rect, gdi::DT_EXPANDTABS | gdi::DT_VCENTER);
            rect.left += dc.GetTextExtentPoint(run).cx;
        } else {
            text.remove_prefix(kPanelImageMarker.size());
            // The marker followed by "A.open", a character 0 and "Ready" draws image "XA.open" and
            // then the run "Ready". Without a character 0 the name takes the rest of the text.
            const auto zero = text.find('\0');
            const std::string name(text.substr(0, zero));
            text.remove_prefix(zero == std::string_view::npos ? text.size() : zero + 1);
            const std::string key = "X" + name;
            if (iml_.hasKey(key)) {
                if (disabled)
                    iml_.image(key).DrawDisabled(dc.handle(), rect.left, rect.top);
                else
                    iml_.image(key).Draw(dc.handle(), rect.left, rect.top, 1);
            } else {
                // Unlike drawImage, a panel spells out that its image is missing.
                dc.DrawText("<no image>", &rect, gdi::DT_EXPANDTABS | gdi::DT_VCENTER);
            }
            rect.left += iml_.ImageWidth();
        }
    } while (!text.empty());
    dc.SetBkMode(mode);
}

}  // namespace panelkit
