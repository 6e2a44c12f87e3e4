/*
 * Draws the grid and turns window messages into scrolling, resizing and selection changes.
 * Geometry starts at the first row and column on show: CellRect adds sizes up from there, and
 * HitTest walks the same sizes to turn a point back into a cell, so the two must stay in step. A
 * button press sets the mouse state, which decides what later moves do until the button is
 * released. Selection is a set of rows, a set of columns or a cell range between anchor and
 * current cell, with SelectionKind naming the one in force. Selection changes invalidate the areas
 * they touch and post a message that later fires the event.
 */
#include "obctrls/OBGRIDVW.h"

#include <algorithm>

#include "obctrls/OBGRID.h"
#include "orbel/COMUTIL.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/win/keystate.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;
using win::RECT;

namespace {


// The layout of the scroll bars shows and hides bars, which resizes the client area and
// comes back through WM_SIZE.
bool g_bInScrollLayout = false;

// Rectangles here are half open, so equal edges already mean no area, and so do crossed ones.
bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rectangles that only touch do not intersect. The result is written only on success, and out may
// be null when the caller needs just the answer.
bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) return false;
    if (out) *out = r;
    return true;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so
// neighbouring cells never both claim a pixel.
bool Inside(const RECT& r, std::int32_t x, std::int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void Fill(gdi::DeviceContext* dc, const RECT& r, gdi::Colour c) {
    FillRectColor(dc, r, c, 0);
}

// The painter's style for a grid-line constant: the names hold.
LineStylePair Drawn(const LineStylePair& pair) {
    LineStylePair p = pair;
    // Any style other than solid or dotted becomes LINE_NONE, so an unknown value draws no line.
    p.nStyle = (pair.nStyle == ocGridLineSolid || pair.nStyle == ocGridLineDotted) ? PainterLineStyle(pair.nStyle) : LINE_NONE;
    return p;
}

// A label cell's frame (a black line, then the light and dark edges), the rectangle becoming
// its inside, which is filled.
void DrawCellFrame(gdi::DeviceContext* dc, RECT* r, std::uint32_t flags, std::int32_t percent) {
    // Bit 0x100 softens the light edge to the face colour and turns the dark edge black. Bit
    // 0x4000, tested further down, swaps which sides get the light and dark edges.
    const gdi::Colour light = gdi::GetSysColor((flags & 0x100) ? gdi::COLOR_BTNFACE : gdi::COLOR_BTNHIGHLIGHT);
    const gdi::Colour dark = (flags & 0x100) ? 0 : gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    // LineTo leaves out its end point, so the exclusive right and bottom values can be passed as
    // they are. The old pen goes back before DeleteObject, because GDI does not delete a pen that
    // is still selected.
    const auto line = [&](gdi::Colour c, int x1, int y1, int x2, int y2) {
        const gdi::Handle pen = gdi::CreatePen(0, 1, c);
        const gdi::Handle old = dc->SelectObject(pen);
        dc->MoveToEx(x1, y1);
        dc->LineTo(x2, y2);
        dc->SelectObject(old);
        gdi::DeleteObject(pen);
    };
    // Each line drawn moves its side in by one pixel, so the next line and the final fill lie
    // inside it. For {0, 0, 80, 18} with flags 0xC3, black lines take the right and bottom, light
    // ones the left and top, and the rectangle ends as {1, 1, 79, 17}.
    if (flags & 0x10) line(0, r->left, r->top, r->left, r->bottom), ++r->left;
    if (flags & 0x20) line(0, r->left, r->top, r->right, r->top), ++r->top;
    if (flags & 0x40) line(0, r->right - 1, r->top, r->right - 1, r->bottom), --r->right;
    if (flags & 0x80) line(0, r->left, r->bottom - 1, r->right, r->bottom - 1), --r->bottom;
    const gdi::Colour second = (flags & 0x4000) ? light : dark, first = (flags & 0x4000) ? dark : light;
    if (flags & 0x4) line(second, r->right - 1, r->top, r->right - 1, r->bottom), --r->right;
    if (flags & 0x8) line(second, r->left, r->bottom - 1, r->right, r->bottom - 1), --r->bottom;
    if (flags & 0x1) line(first, r->left, r->top, r->left, r->bottom), ++r->left;
    if (flags & 0x2) line(first, r->left, r->top, r->right, r->top), ++r->top;
    RECT rest = *r;
    // A percentage from 0 to 100 fills that share of the width from the left in the caption
    // colour; at 0 the whole inside keeps the face colour. Values outside the range skip the bar.
    if (percent >= 0 && percent <= 100) {
        const std::int32_t w = (r->right - r->left) * percent / 100;
        Fill(dc, {r->left, r->top, r->left + w, r->bottom}, gdi::GetSysColor(gdi::COLOR_ACTIVECAPTION));
        rest.left += w;
    }
    Fill(dc, rest, gdi::GetSysColor(gdi::COLOR_BTNFACE));
}

// Centre wins when both bits are set, and neither bit gives 0.
std::uint32_t AlignFlags(std::uint32_t flags) {
    return (flags & rcfCentre) ? IPF_CENTRE : (flags & rcfRight) ? IPF_RIGHT : 0;
}

}  // namespace

// ---- geometry ----

RECT ObGrid::ClientRect() const {
    // The rectangle starts at 0, 0, so right and bottom also serve as width and height throughout
    // the geometry.
    RECT r{};
    if (window()) win::GetClientRect(window(), &r);
    else {
        // Without a window the extent in pixels.
        r.right = HimetricToPixelsX(ControlExtent().cx);
        r.bottom = HimetricToPixelsY(ControlExtent().cy);
    }
    return r;
}

// Places a cell by adding up sizes from the first shown row and column. With labels of 80 by 18,
// 50 wide columns and 20 high rows, unscrolled cell (2, 1) is {130, 58, 180, 78}.
RECT ObGrid::CellRect(std::int32_t row, std::int32_t col) const {
    const RECT client = ClientRect();
    // A row or column scrolled off before the first shown one, or an index of -1, keeps this zero
    // size at the label edge. Unions such as SelectionRect rely on that: a range that starts off
    // screen is cut at the labels.
    RECT r{m_nRowLabelWidth, m_nColLabelHeight, m_nRowLabelWidth, m_nColLabelHeight};
    if (col >= m_nLeftCol) {
        // The walk stops once past the client edge, which keeps it short in a large grid. A cell
        // beyond that point gets a position outside the client area, not its exact one.
        for (std::int32_t c = m_nLeftCol; c < col && c < Cols() && r.left <= client.right; ++c) r.left += ColWidth(c);
        r.right = r.left + (col < Cols() ? ColWidth(col) : 0);
    }
    if (row >= m_nTopRow) {
        for (std::int32_t w = m_nTopRow; w < row && w < Rows() && r.top <= client.bottom; ++w) r.top += RowHeight(w);
        r.bottom = r.top + (row < Rows() ? RowHeight(row) : 0);
    }
    return r;
}

// Gives an empty rectangle for a row scrolled off above or starting below the client area, where
// CellRect would still return a position.
RECT ObGrid::RowLabelRect(std::int32_t row) const {
    const RECT cell = CellRect(row, m_nLeftCol);
    if (row < m_nTopRow || cell.top > ClientRect().bottom) return {};
    return {0, cell.top, m_nRowLabelWidth, cell.bottom};
}

// The column counterpart of RowLabelRect; a column drag measures the new width from the left edge
// found here.
RECT ObGrid::ColLabelRect(std::int32_t col) const {
    const RECT cell = CellRect(m_nTopRow, col);
    if (col < m_nLeftCol || cell.left > ClientRect().right) return {};
    return {cell.left, 0, cell.right, m_nColLabelHeight};
}

// A null rectangle means the whole client area. Without a window the call does nothing, so state
// can be changed before the window exists.
void ObGrid::Invalidate(const RECT* rect, bool erase) const {
    if (window()) win::InvalidateRect(window(), rect, erase);
}

// Covers the full width from the row label to the client's right edge, since a row selection
// changes the look of each cell in the row.
void ObGrid::InvalidateRow(std::int32_t row) const {
    if (row < m_nTopRow) return;
    const RECT cell = CellRect(row, m_nLeftCol);
    const RECT line{0, cell.top, ClientRect().right, cell.bottom};
    Invalidate(&line, true);
}

// Covers the column from its label down to the bottom of the client area; columns scrolled off to
// the left need no repaint.
void ObGrid::InvalidateCol(std::int32_t col) const {
    if (col < m_nLeftCol) return;
    const RECT cell = CellRect(m_nTopRow, col);
    const RECT line{cell.left, 0, cell.right, ClientRect().bottom};
    Invalidate(&line, true);
}

// Repaints what differs between two rectangles and leaves their common part alone, which keeps a
// growing selection from flickering.
void ObGrid::InvalidateChange(const RECT& a, const RECT& b) const {
    if (!Intersect(a, b, nullptr)) {
        Invalidate(&a, true);
        Invalidate(&b, true);
        return;
    }
    // The strips lie between the two top edges, the two bottom edges, the two left edges and the
    // two right edges. Growing {80, 18, 130, 38} to {80, 18, 180, 38} leaves three of them empty
    // and repaints just {130, 18, 180, 38}.
    const RECT strips[] = {
        {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.top, b.top)},
        {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right), std::max(a.bottom, b.bottom)},
        {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.left, b.left), std::max(a.bottom, b.bottom)},
        {std::min(a.right, b.right), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)},
    };
    for (const RECT& s : strips)
        if (!IsEmpty(s)) Invalidate(&s, true);
}

// Finds the row first, then the column, and refines one shared code on the way. Row and column are
// also filled in for points that are not on a cell, because painting and dragging use the nearest
// line even then.
GridHit ObGrid::HitTest(std::int32_t x, std::int32_t y) const {
    const RECT client = ClientRect();
    GridHit h;
    // Above the rows, in the column label band, the first shown row is reported; -1 stands for a
    // grid without rows.
    h.row = Rows() ? m_nTopRow : -1;
    if (y < m_nColLabelHeight) {
        h.code = GRID_HIT_NOWHERE;
    } else if (Rows()) {
        std::int32_t top = m_nColLabelHeight, row = m_nTopRow;
        for (; row < Rows(); ++row) {
            // A row that starts below the client area ends the search with -1, which callers must
            // check before using the index.
            if (top > client.bottom) {
                row = -1;
                break;
            }
            const std::int32_t bottom = top + RowHeight(row);
            // The resize zone is tested before the row itself and reaches further below the border
            // than above it. With a zone of 6 and a border at 38 it covers y from 35 to 43, so the
            // top pixels of the next row still resize this one. Fixed-size rows have no zone.
            if (!(RowFlags(row) & rcfFixedSize) &&
                Inside({0, bottom - m_nRowZone / 2, m_nRowLabelWidth, bottom + m_nRowZone}, x, y)) {
                h.code = GRID_HIT_ROWRESIZE;
                break;
            }
            if (y >= top && y < bottom) {
                if (x < m_nRowLabelWidth) h.code = GRID_HIT_ROWLABEL;
                break;
            }
            top = bottom;
        }
        h.row = row;
        // Below the last row the answer is the last row with the code for nowhere, so a drag past
        // the end stays on it while a click there does not count as a cell.
        if (row == Rows()) {
            h.row = Rows() - 1;
            if (h.code == GRID_HIT_CELL) h.code = GRID_HIT_NOWHERE;
        }
    }
    // The column pass may replace the code but keeps the row found above.
    h.col = Cols() ? m_nLeftCol : -1;
    if (x < m_nRowLabelWidth) {
        if (h.code == GRID_HIT_CELL) h.code = GRID_HIT_NOWHERE;
    } else if (Cols()) {
        std::int32_t left = m_nRowLabelWidth, col = m_nLeftCol;
        for (; col < Cols(); ++col) {
            if (left > client.right) {
                col = -1;
                break;
            }
            const std::int32_t right = left + ColWidth(col);
            // The same zone as for rows, turned sideways: it lies inside the label band and
            // reaches further to the right of the border than to the left.
            if (!(ColFlags(col) & rcfFixedSize) &&
                Inside({right - m_nColZone / 2, 0, right + m_nColZone, m_nColLabelHeight}, x, y)) {
                h.code = GRID_HIT_COLRESIZE;
                break;
            }
            if (x >= left && x < right) {
                // A row resize found earlier wins over the column label, since its zone can reach
                // into neighbouring areas.
                if (y < m_nColLabelHeight && h.code != GRID_HIT_ROWRESIZE) h.code = GRID_HIT_COLLABEL;
                break;
            }
            left = right;
        }
        h.col = col;
        if (col == Cols()) {
            h.col = Cols() - 1;
            if (h.code == GRID_HIT_CELL) h.code = GRID_HIT_NOWHERE;
        }
    }
    return h;
}

// ---- painting ----

void ObGrid::onDraw(win::HDC hdc, const RECT& bounds) {
    gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(hdc);
    if (!dc) return;
    // Without a window the grid is drawn into the bounds the caller gives.
    const RECT client = window() ? ClientRect() : bounds;
    RECT clip{};
    // If no usable clip box is available, the whole area is painted.
    if (dc->GetClipBox(&clip) == 0 || IsEmpty(clip)) clip = client;
    // The corners of the clip box are turned into the first and last cell to draw, so a small
    // invalid area costs little even in a large grid. One is taken off right and bottom because
    // those edges are exclusive.
    const GridHit first = HitTest(clip.left, clip.top);
    const GridHit last = HitTest(clip.right - 1, clip.bottom - 1);
    const RECT A = CellRect(first.row, first.col), B = CellRect(last.row, last.col);
    RECT corner{0, 0, m_nRowLabelWidth, m_nColLabelHeight};
    // Flags of 0 draw no edges, so the corner between the two label bands is simply filled with
    // the face colour.
    DrawCellFrame(dc, &corner, 0, 0);
    m_pPainter->m_nBackgroundMode = 1;
    dc->SetBkMode(gdi::TRANSPARENT);
    const gdi::Colour dead = OleColour(m_clrDeadArea), back = OleColour(m_clrBack), fore = OleColour(m_clrFore);
    // HitTest answers -1 for an empty grid or a line outside the view. The clamped start and the
    // two flags below keep such an index out of the loops.
    const std::int32_t firstRow = std::max(first.row, 0), firstCol = std::max(first.col, 0);
    const bool rows = Rows() > 0 && first.row >= 0 && last.row >= 0;
    const bool cols = Cols() > 0 && first.col >= 0 && last.col >= 0;
    dc->SetTextColor(gdi::GetSysColor(gdi::COLOR_BTNTEXT));
    // The column label band is skipped when the clip box lies wholly beneath it; the row labels
    // get the same test on the left.
    if (clip.top < m_nColLabelHeight) {
        std::int32_t x = A.left;
        if (cols)
            for (std::int32_t c = firstCol; c <= last.col; ++c) {
                const RowColSettings s = ColSettings(c);
                const std::int32_t w = ColWidth(c);
                RECT r{x, 0, x + w, m_nColLabelHeight};
                // A hidden column has width 0 and draws nothing, yet its turn in the loop still
                // adds that width to the running position.
                if (w > 0) {
                    DrawCellFrame(dc, &r, 0xC3, 0);
                    RECT text{r.left + m_nTextInset, r.top, r.right - m_nTextInset, r.bottom};
                    m_pPainter->DrawItemText(AlignFlags(s.m_nFlags), dc, &text, s.m_strLabel.c_str(), nullptr);
                }
                x += w;
            }
        // Whatever the labels leave free, up to the client edge, gets the dead-area colour. With
        // no columns that starts at the left edge of the cell area.
        Fill(dc, {x, 0, client.right, m_nColLabelHeight}, dead);
    }
    if (clip.left < m_nRowLabelWidth) {
        std::int32_t y = A.top;
        if (rows)
            for (std::int32_t r = firstRow; r <= last.row; ++r) {
                const RowColSettings s = RowSettings(r);
                const std::int32_t h = RowHeight(r);
                RECT box{0, y, m_nRowLabelWidth, y + h};
                if (h > 0) {
                    DrawCellFrame(dc, &box, 0xC3, 0);
                    RECT text{box.left + m_nTextInset, box.top, box.right - m_nTextInset, box.bottom};
                    // rcfVCentre and rcfBottom place the label vertically, as named.
                    if (s.m_nFlags & (rcfVCentre | rcfBottom)) {
                        RECT size{};
                        m_pPainter->DrawItemText(IPF_MEASURE, dc, &size, s.m_strLabel.c_str(), nullptr);
                        // The spare height is what the measured text leaves free. With 18 pixels
                        // inside the frame and text 14 high it is 4, so a centred label moves down
                        // 2 and a bottom one 4. Centre wins if both bits are set.
                        const std::int32_t spare = (text.bottom - text.top) - (size.bottom - size.top);
                        text.top += (s.m_nFlags & rcfVCentre) ? spare / 2 : spare;
                    }
                    m_pPainter->DrawItemText(0, dc, &text, s.m_strLabel.c_str(), nullptr);
                }
                y += h;
            }
        Fill(dc, {0, y, m_nRowLabelWidth, client.bottom}, dead);
    }
    // Cell backgrounds, by band or strip.
    const bool scheme3 = m_nColorScheme == 3 && m_hBackPicture;
    // The band colour follows the row's index, not its place on screen, so a row keeps its colour
    // while the grid scrolls.
    if (m_nColorScheme == ocGridColorSchemeAlternatingRows && rows) {
        std::int32_t y = A.top;
        for (std::int32_t r = firstRow; r <= last.row; ++r) {
            const std::int32_t h = RowHeight(r);
            Fill(dc, {A.left, y, B.right, y + h}, r % 2 ? m_clrAlternateBack : back);
            y += h;
        }
        // The rest below the last band gets the normal background; where the rows really end, the
        // dead-area fill further down paints over it.
        Fill(dc, {A.left, y, B.right, client.bottom}, back);
    } else if (m_nColorScheme == ocGridColorSchemeAlternatingColumns && cols) {
        std::int32_t x = A.left;
        for (std::int32_t c = firstCol; c <= last.col; ++c) {
            const std::int32_t w = ColWidth(c);
            Fill(dc, {x, A.top, x + w, B.bottom}, c % 2 ? m_clrAlternateBack : back);
            x += w;
        }
        Fill(dc, {x, A.top, client.right, B.bottom}, back);
    } else if (scheme3) {
        gdi::BitmapInfo info{};
        gdi::GetObject(m_hBackPicture, info);
        if (info.bmWidth > 0 && info.bmHeight > 0) {
            auto source = gdi::DeviceContext::memory(dc);
            const gdi::Handle old = source->SelectObject(m_hBackPicture);
            std::int64_t dx = 0, dy = 0;
            for (std::int32_t c = 0; c < m_nLeftCol && c < Cols(); ++c) dx += ColWidth(c);
            for (std::int32_t r = 0; r < m_nTopRow && r < Rows(); ++r) dy += RowHeight(r);
            const std::int32_t ox = static_cast<std::int32_t>(dx % info.bmWidth);
            const std::int32_t oy = static_cast<std::int32_t>(dy % info.bmHeight);
            for (std::int32_t y = m_nColLabelHeight - oy; y < client.bottom; y += info.bmHeight)
                for (std::int32_t x = m_nRowLabelWidth - ox; x < client.right; x += info.bmWidth)
                    dc->BitBlt(x, y, info.bmWidth, info.bmHeight, source.get(), 0, 0, gdi::SRCCOPY);
            source->SelectObject(old);
            Fill(dc, {0, 0, m_nRowLabelWidth, m_nColLabelHeight}, gdi::GetSysColor(gdi::COLOR_BTNFACE));
        }
    } else {
        // Plain, and the picture scheme while no picture is set.
        Fill(dc, {A.left, A.top, B.right, B.bottom}, back);
    }
    if (rows) {
        std::int32_t y = A.top;
        for (std::int32_t r = firstRow; r <= last.row; ++r) {
            y += RowHeight(r);
            // The line takes the last pixel row of the cell, which is why selection fills and
            // focus rectangles later stop one pixel short.
            DrawHGridLine(Drawn(m_HGridLines), dc, y - 1, A.left, B.right);
        }
    }
    if (cols) {
        std::int32_t x = A.left;
        for (std::int32_t c = firstCol; c <= last.col; ++c) {
            x += ColWidth(c);
            DrawVGridLine(Drawn(m_VGridLines), dc, x - 1, A.top, B.bottom);
        }
    }
    // The dead area is painted only when the last column, or for the next line the last row, is
    // among those drawn; otherwise cells fill the view up to the clip edge.
    if (cols && B.right >= A.left && last.col == Cols() - 1) Fill(dc, {B.right, A.top, client.right, client.bottom}, dead);
    if (rows && last.row == Rows() - 1) Fill(dc, {A.left, B.bottom, client.right, client.bottom}, dead);
    dc->SetBkColor(back);
    dc->SetTextColor(fore);
    if (rows && cols && first.row >= 0 && first.col >= 0) {
        try {
            std::int32_t y = A.top;
            for (std::int32_t r = firstRow; r <= last.row; ++r) {
                const std::int32_t h = RowHeight(r);
                // The text colours must follow the band colour chosen in the background layer, or
                // text would stand on the wrong shade.
                if (m_nColorScheme == ocGridColorSchemeAlternatingRows) {
                    dc->SetBkColor(r % 2 ? m_clrAlternateBack : back);
                    dc->SetTextColor(r % 2 ? m_clrAlternateFore : fore);
                }
                std::int32_t x = A.left;
                for (std::int32_t c = firstCol; c <= last.col; ++c) {
                    const std::int32_t w = ColWidth(c);
                    if (m_nColorScheme == ocGridColorSchemeAlternatingColumns) {
                        dc->SetBkColor(c % 2 ? m_clrAlternateBack : back);
                        dc->SetTextColor(c % 2 ? m_clrAlternateFore : fore);
                    }
                    // Taken after the band colours are set, so that restoring them at the end of
                    // the cell undoes only the highlight. Without this the cell after a selected
                    // one would keep the highlight colours.
                    const gdi::Colour oldBk = dc->GetBkColor(), oldText = dc->GetTextColor();
                    const RECT cell{x, y, x + w, y + h};
                    std::uint32_t flags = AlignFlags(ColFlags(c));
                    if (w > 0 && h > 0) {
                        if (IsCellSelected(r, c)) {
                            // Leaves out the right and bottom pixel, where the grid lines are
                            // already drawn.
                            const RECT inner{cell.left, cell.top, cell.right - 1, cell.bottom - 1};
                            // The focus cell keeps the normal background inside a highlighted
                            // range, which makes the current cell stand out.
                            if (IsFocusCell(r, c)) {
                                Fill(dc, inner, back);
                            } else {
                                Fill(dc, inner, gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
                                dc->SetBkColor(gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
                                dc->SetTextColor(gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
                            }
                            flags |= IPF_NOFG;
                        }
                        RECT text{cell.left + m_nTextInset, cell.top, cell.right - m_nTextInset, cell.bottom};
                        m_pPainter->DrawItemText(flags, dc, &text, GetCellText(r, c).c_str(), nullptr);
                        // In cell focus mode the rectangle is drawn right after its cell's text,
                        // so the fill cannot cover it.
                        if (m_nFocusMode == ocGridFocusModeCell && IsCellSelected(r, c) && IsFocusCell(r, c))
                            dc->DrawFocusRect(FocusRect());
                    }
                    dc->SetBkColor(oldBk);
                    dc->SetTextColor(oldText);
                    x += w;
                }
                y += h;
            }
        } catch (const clsException&) {
            // A cell that cannot be read ends the cells of this paint.
        }
    }
    // In selection focus mode one rectangle surrounds the whole range, so it has to wait until all
    // its cells are drawn.
    if (m_nFocusMode == ocGridFocusModeSelection) {
        const RECT focus = FocusRect();
        if (!IsEmpty(focus)) {
            dc->SetBkColor(gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
            dc->SetTextColor(gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
            dc->DrawFocusRect(focus);
        }
    }
}

// ---- scrolling ----

void ObGrid::UpdateScrollBars() {
    // While updates are suspended nothing is worked out, so this has to be called again
    // afterwards. The third test stops the WM_SIZE sent by ShowScrollBar from starting a second
    // layout inside the first.
    if (Suspended() || !window() || g_bInScrollLayout) return;
    g_bInScrollLayout = true;
    // Outside automatic mode, bit 1 asks for the vertical bar and bit 2 for the horizontal one.
    bool vertical = m_nScrollBars & 1, horizontal = m_nScrollBars & 2;
    if (m_nScrollBars == ocGridScrollBarAutomatic) {
        vertical = horizontal = false;
        // The window rectangle is measured, not the client area, because bars already on show have
        // shrunk the client area and would influence the decision.
        RECT w{};
        win::GetWindowRect(window(), &w);
        std::int64_t width = w.right - w.left - m_nRowLabelWidth + 1, height = w.bottom - w.top - m_nColLabelHeight + 1;
        // The sums are 64-bit: sizes go up to 1 << 20 each, so 2048 such rows would already
        // overflow 32 bits.
        std::int64_t colSum = 0, rowSum = 0;
        for (std::int32_t c = 0; c < Cols(); ++c) {
            colSum += ColWidth(c);
            // A horizontal bar takes height away from the rows, so the columns are summed first
            // and the row test uses what is left.
            if (!horizontal && colSum > width) {
                horizontal = true;
                height -= win::GetSystemMetrics(win::SM_CYHSCROLL);
            }
        }
        for (std::int32_t r = 0; r < Rows(); ++r) {
            rowSum += RowHeight(r);
            if (!vertical && rowSum > height) {
                vertical = true;
                width -= win::GetSystemMetrics(win::SM_CXVSCROLL);
            }
        }
        // A vertical bar found necessary may in turn leave too little width. Columns of 210 fit
        // into 221, but not into the 204 left beside a 17 pixel bar, so the horizontal bar is
        // needed too.
        if (width < colSum) horizontal = true;
    }
    for (const auto& [bar, show, shown] : {std::tuple{win::SB_VERT, vertical, &m_bVBar},
                                           std::tuple{win::SB_HORZ, horizontal, &m_bHBar}}) {
        win::ShowScrollBar(window(), bar, show);
        // The range is set without a redraw; UpdateScrollPositions draws the bar when it places
        // the thumb.
        if (show) win::SetScrollRange(window(), bar, 0, 32767, false);
        *shown = show;
    }
    // Cleared before the positions are set, so that the next size change can lay out the bars
    // again.
    g_bInScrollLayout = false;
    UpdateScrollPositions();
}

// Maps the first shown line onto 0 to 32767. With 101 rows and row 50 on top the thumb stands at
// 32767 * 50 / 100 = 16383. Fewer than two lines give 0, which avoids a division by zero.
void ObGrid::UpdateScrollPositions() {
    if (Suspended() || !window()) return;
    if (m_bVBar)
        win::SetScrollPos(window(), win::SB_VERT, Rows() < 2 ? 0 : static_cast<int>(32767LL * m_nTopRow / (Rows() - 1)),
                          true);
    if (m_bHBar)
        win::SetScrollPos(window(), win::SB_HORZ, Cols() < 2 ? 0 : static_cast<int>(32767LL * m_nLeftCol / (Cols() - 1)),
                          true);
}

// Makes the given row and column the first on show. It does not move the thumbs; a caller that
// needs that follows with UpdateScrollPositions, as OnScroll does.
void ObGrid::ScrollTo(std::int32_t top, std::int32_t left) {
    if (top == m_nTopRow && left == m_nLeftCol) return;
    const bool topOk = top >= 0 && top < Rows(), leftOk = left >= 0 && left < Cols();
    // An index out of range is ignored, unless its own axis has no lines at all: then the old
    // value is kept and the other axis may still scroll.
    if (!topOk || !leftOk) {
        if (Cols() == 0 && topOk)
            left = m_nLeftCol;
        else if (Rows() == 0 && leftOk)
            top = m_nTopRow;
        else
            return;
    }
    const RECT client = ClientRect();
    // The pixel distance is the sum of the sizes between the old and new first line. It is
    // negative when moving forward, as the contents shift up or left: from row 0 to row 3 at 20
    // pixels each gives dy = -60.
    std::int64_t dy = 0, dx = 0;
    for (std::int32_t r = std::min(top, m_nTopRow); r < std::max(top, m_nTopRow); ++r) dy += RowHeight(r);
    for (std::int32_t c = std::min(left, m_nLeftCol); c < std::max(left, m_nLeftCol); ++c) dx += ColWidth(c);
    if (top > m_nTopRow) dy = -dy;
    if (left > m_nLeftCol) dx = -dx;
    if (std::abs(dy) > client.bottom) dy = 0;
    if (std::abs(dx) > client.right) dx = 0;
    // Moving the pixels works for one axis at a time. If both change, or neither distance is
    // usable, the whole window is repainted instead.
    if ((dx != 0) != (dy != 0)) {
        if (!Suspended() && window()) {
            // The moved area includes the labels that travel with the cells, column labels when
            // going sideways and row labels when going up or down, but not the band that stays
            // put.
            const RECT area = dx ? RECT{m_nRowLabelWidth, 0, client.right, client.bottom}
                                 : RECT{0, m_nColLabelHeight, client.right, client.bottom};
            win::ScrollWindow(window(), static_cast<int>(dx), static_cast<int>(dy), &area, &area);
        }
    } else {
        Invalidate(nullptr, true);
    }
    // The new origin is stored after the pixels move; the uncovered strip is painted later,
    // through WM_PAINT, with the new values.
    m_nTopRow = top;
    m_nLeftCol = left;
}

// Works out the new first line for both bars. In an empty grid several codes give -1, which
// ScrollTo turns down or replaces by the old value.
void ObGrid::OnScroll(bool vertical, std::uintptr_t wParam) {
    const int code = static_cast<int>(wParam & 0xFFFF);
    const std::int32_t count = vertical ? Rows() : Cols();
    const std::int32_t current = vertical ? m_nTopRow : m_nLeftCol;
    std::int32_t next = current;
    const RECT client = ClientRect();
    switch (code) {
    case win::SB_LINEUP: next = std::max(0, current - 1); break;
    case win::SB_LINEDOWN: next = std::min(count - 1, current + 1); break;
    case win::SB_PAGEUP: {
        std::int64_t space = vertical ? client.bottom - m_nColLabelHeight : client.right - m_nRowLabelWidth;
        while (next > 0 && space >= 1) {
            --next;
            space -= vertical ? RowHeight(next) : ColWidth(next);
        }
        break;
    }
    case win::SB_PAGEDOWN: {
        // The line at the far edge of the view becomes the first one, so a row that was only
        // partly visible is shown in full after the jump.
        const GridHit h = vertical ? HitTest(0, client.bottom) : HitTest(client.right, 0);
        next = vertical ? h.row : h.col;
        break;
    }
    case win::SB_THUMBPOSITION:
    case win::SB_THUMBTRACK: {
        // The thumb position comes in the upper 16 bits of wParam, which is why the bars use a
        // range that ends at 32767.
        const double p = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
        // The inverse of UpdateScrollPositions; the half step keeps rounding from losing a line.
        // For 101 rows, position 16383 gives 101 * 16383.5 / 32767 = 50.5, so row 50. At 32767 the
        // product passes 101 and the last row, 100, is taken.
        const double product = count * (p + 0.5) / 32767.0;
        next = product > count ? count - 1 : static_cast<std::int32_t>(product);
        if (next >= count) next = count - 1;
        break;
    }
    case win::SB_TOP: next = 0; break;
    case win::SB_BOTTOM: next = count - 1; break;
    default: break;
    }
    if (vertical)
        ScrollTo(next, m_nLeftCol);
    else
        ScrollTo(m_nTopRow, next);
    UpdateScrollPositions();
}

// Expects the new height to be stored already and oldShown to be the height before the change. The
// rows below are moved and only the changed row and the uncovered strip are painted again.
void ObGrid::SizeRowOnScreen(std::int32_t row, std::int32_t oldShown) {
    if (!window() || row < m_nTopRow) return;
    const RECT client = ClientRect();
    const RECT cell = CellRect(row, m_nLeftCol);
    if (cell.top > client.bottom) return;
    const std::int32_t shown = RowHeight(row);
    // The area starts at the row's new bottom edge. Shrinking from 30 to 20 moves everything from
    // there up by 10; growing from 20 to 30 moves it down by 10 and uncovers a strip for painting.
    const RECT area{0, cell.top + shown, client.right, client.bottom};
    if (shown != oldShown && !IsEmpty(area)) win::ScrollWindow(window(), 0, shown - oldShown, &area, &area);
    const RECT line{0, cell.top, client.right, cell.top + shown};
    Invalidate(&line, true);
}

// Works like SizeRowOnScreen, sideways: the new width must be stored first, and the columns to the
// right, with their labels, are moved.
void ObGrid::SizeColOnScreen(std::int32_t col, std::int32_t oldShown) {
    if (!window() || col < m_nLeftCol) return;
    const RECT client = ClientRect();
    const RECT cell = CellRect(m_nTopRow, col);
    if (cell.left > client.right) return;
    const std::int32_t shown = ColWidth(col);
    const RECT area{cell.left + shown, 0, client.right, client.bottom};
    if (shown != oldShown && !IsEmpty(area)) win::ScrollWindow(window(), shown - oldShown, 0, &area, &area);
    const RECT line{cell.left, 0, cell.left + shown, client.bottom};
    Invalidate(&line, true);
}

// ---- selection ----

GridSelKind ObGrid::SelectionKind() const {
    if (!m_SelRows.empty()) return GridSelKind::rows;
    if (!m_SelCols.empty()) return GridSelKind::cols;
    if (m_nCurRow != -1 || m_nCurCol != -1) return GridSelKind::cells;
    return GridSelKind::none;
}

// The anchor may lie on any side of the current cell, so the corners are sorted: anchor (5, 1) and
// current (2, 3) give rows 2 to 5 and columns 1 to 3. The outputs stay untouched when the answer
// is false.
bool ObGrid::SelectionRange(std::int32_t* top, std::int32_t* left, std::int32_t* bottom, std::int32_t* right) const {
    if (SelectionKind() != GridSelKind::cells) return false;
    // An anchor row of -1 means there is no anchor, and the current cell alone is the range.
    const std::int32_t ar = m_nAnchorRow == -1 ? m_nCurRow : m_nAnchorRow;
    const std::int32_t ac = m_nAnchorRow == -1 ? m_nCurCol : m_nAnchorCol;
    *top = std::min(ar, m_nCurRow);
    *bottom = std::max(ar, m_nCurRow);
    *left = std::min(ac, m_nCurCol);
    *right = std::max(ac, m_nCurCol);
    return true;
}

// The union of the anchor's and the current cell's rectangles, in client pixels. Row and column
// selections give an empty one, as they are invalidated line by line.
RECT ObGrid::SelectionRect() const {
    if (SelectionKind() != GridSelKind::cells) return {};
    RECT r = CellRect(m_nCurRow, m_nCurCol);
    if (m_nAnchorRow != -1) {
        const RECT a = CellRect(m_nAnchorRow, m_nAnchorCol);
        r = {std::min(r.left, a.left), std::min(r.top, a.top), std::max(r.right, a.right), std::max(r.bottom, a.bottom)};
    }
    return r;
}

// One pixel is taken off right and bottom to spare the grid lines. A position with only a row or
// only a column has no width or no height, so it comes out empty.
RECT ObGrid::FocusRect() const {
    if (m_nCurRow == -1 && m_nCurCol == -1) return {};
    RECT r{};
    if (m_nFocusMode == ocGridFocusModeCell)
        r = CellRect(m_nCurRow, m_nCurCol);
    else if (m_nFocusMode == ocGridFocusModeSelection)
        r = SelectionRect();
    else
        return {};
    --r.right;
    --r.bottom;
    return r;
}

// In selection focus mode the selection mode decides how much counts as focus: one cell, the whole
// current row or the whole current column.
bool ObGrid::IsFocusCell(std::int32_t row, std::int32_t col) const {
    if (m_nFocusMode == ocGridFocusModeCell) return row == m_nCurRow && col == m_nCurCol;
    if (m_nFocusMode != ocGridFocusModeSelection) return false;
    switch (m_nSelMode) {
    case ocGridSelModeCell: return row == m_nCurRow && col == m_nCurCol;
    case ocGridSelModeRow: return row == m_nCurRow;
    case ocGridSelModeCol: return col == m_nCurCol;
    default: return false;
    }
}

bool ObGrid::IsCellSelected(std::int32_t row, std::int32_t col) const {
    // The lines passed during a label drag are not in the set until the button is released, so
    // they are tested separately to appear selected already.
    const bool dragging = m_nMouseState == GRID_MOUSE_LABELDRAG;
    const auto between = [&](std::int32_t i) {
        return i >= std::min(m_nDragStart, m_nDragEnd) && i <= std::max(m_nDragStart, m_nDragEnd);
    };
    switch (SelectionKind()) {
    case GridSelKind::cells: {
        std::int32_t t, l, b, r;
        SelectionRange(&t, &l, &b, &r);
        return row >= t && row <= b && col >= l && col <= r;
    }
    case GridSelKind::rows:
        return m_SelRows.count(row) || (dragging && m_nDragKind == GridDragKind::rows && between(row));
    case GridSelKind::cols:
        return m_SelCols.count(col) || (dragging && m_nDragKind == GridDragKind::cols && between(col));
    default: return false;
    }
}

// Clears only the kind in force. With rows selected, the current cell and the anchor stay and can
// become the selection again.
void ObGrid::ClearSelection() {
    switch (SelectionKind()) {
    case GridSelKind::cells: {
        // The rectangle has to be fetched before the fields are reset, because afterwards there is
        // no range to repaint.
        const RECT r = SelectionRect();
        Invalidate(&r, true);
        m_nAnchorRow = m_nAnchorCol = m_nCurRow = m_nCurCol = -1;
        break;
    }
    case GridSelKind::rows:
        for (std::int32_t r : m_SelRows) InvalidateRow(r);
        m_SelRows.clear();
        break;
    case GridSelKind::cols:
        for (std::int32_t c : m_SelCols) InvalidateCol(c);
        m_SelCols.clear();
        break;
    default: break;
    }
    RequestSelChanged();
}

// Moves the current cell, which is also the moving end of the range. An index of -1 is allowed and
// means none on that axis; label clicks use it for a whole row or column. Other values out of
// range throw.
void ObGrid::SetCurrentCell(std::int32_t row, std::int32_t col) {
    if (row < -1 || row >= Rows() || col < -1 || col >= Cols()) throw kGridBadIndex;
    if (row == m_nCurRow && col == m_nCurCol) return;
    // The old rectangles must be taken before the fields change, since both are worked out from
    // the current cell.
    const RECT oldFocus = FocusRect(), oldSel = SelectionRect();
    const win::HDC hdc = window() ? win::GetDC(window()) : 0;
    gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(hdc);
    if (dc) {
        dc->SetBkColor(gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
        dc->SetTextColor(gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
        // DrawFocusRect inverts pixels, so drawing the old rectangle a second time removes it from
        // the screen at once.
        if (!IsEmpty(oldFocus)) dc->DrawFocusRect(oldFocus);
    }
    m_nCurRow = row;
    m_nCurCol = col;
    const RECT newFocus = FocusRect();
    if (dc && !IsEmpty(newFocus)) dc->DrawFocusRect(newFocus);
    if (hdc) win::ReleaseDC(window(), hdc);
    // Only the difference between the old and new range is invalidated, so extending a selection
    // by one column repaints that column's strip.
    InvalidateChange(oldSel, SelectionRect());
    Invalidate(&oldFocus, true);
    RequestSelChanged();
}

// Sets the fixed end of the range; a row of -1 removes it. Unlike SetCurrentCell it ignores a bad
// index without throwing. On an axis with no lines, the old value is kept.
void ObGrid::SetAnchor(std::int32_t row, std::int32_t col) {
    const bool rowOk = row >= -1 && row < Rows(), colOk = col >= -1 && col < Cols();
    if (!rowOk || !colOk) {
        if (Cols() == 0 && rowOk)
            col = m_nAnchorCol;
        else if (Rows() == 0 && colOk)
            row = m_nAnchorRow;
        else
            return;
    }
    if (row == m_nAnchorRow && col == m_nAnchorCol) return;
    const RECT old = SelectionRect();
    m_nAnchorRow = row;
    m_nAnchorCol = col;
    InvalidateChange(old, SelectionRect());
    RequestSelChanged();
}

// Clearing comes first, because a remaining row or column set would hide the cell range. The
// bottom right corner becomes the current cell, and a bad index there throws after the old
// selection is gone.
void ObGrid::SetSelection(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) {
    ClearSelection();
    SetAnchor(top, left);
    SetCurrentCell(bottom, right);
}

// Repaints only when the set really changes; the change event is requested in either case. The row
// index is not checked here.
void ObGrid::SelectRow(std::int32_t row, bool on) {
    if (on ? m_SelRows.insert(row).second : m_SelRows.erase(row) > 0) InvalidateRow(row);
    RequestSelChanged();
}

void ObGrid::SelectCol(std::int32_t col, bool on) {
    if (on ? m_SelCols.insert(col).second : m_SelCols.erase(col) > 0) InvalidateCol(col);
    RequestSelChanged();
}

// Handles a press on a label according to the multi-select setting: 0 replaces the selection, 1
// toggles the line, and other values toggle it and start a drag over labels.
void ObGrid::ClickLabel(GridDragKind kind, std::int32_t index) {
    const GridSelKind wanted = kind == GridDragKind::rows ? GridSelKind::rows : GridSelKind::cols;
    // A selection of another kind goes first, since rows and columns are not meant to be selected
    // together by clicking.
    if (SelectionKind() != wanted) ClearSelection();
    std::set<std::int32_t>& set = kind == GridDragKind::rows ? m_SelRows : m_SelCols;
    const auto invalidate = [&] { kind == GridDragKind::rows ? InvalidateRow(index) : InvalidateCol(index); };
    const auto toggle = [&] {
        if (!set.erase(index)) set.insert(index);
    };
    const std::int16_t shift = GetShiftState();
    std::int32_t mode = m_nMultiSelect;
    // In mode 2, bit 2 of the shift state turns the press into a plain toggle without a drag.
    if (mode == 2 && (shift & 2)) mode = 1;
    if (mode == 0) {
        ClearSelection();
        set.insert(index);
        invalidate();
        RequestSelChanged();
    } else if (mode == 1) {
        toggle();
        invalidate();
        RequestSelChanged();
    } else {
        m_nDragKind = kind;
        m_nDragStart = m_nDragEnd = index;
        // Without bit 1 of the shift state the drag starts a new selection; with it the lines
        // already selected stay.
        if (!(shift & 1)) ClearSelection();
        toggle();
        // Capture brings the moves and the release here even when the pointer leaves the window;
        // OnButtonUp ends it and adds the dragged lines to the set.
        if (window()) win::SetCapture(window());
        m_nMouseState = GRID_MOUSE_LABELDRAG;
        invalidate();
    }
}

// One action can change the selection several times, as SetSelection does. The flag lets only the
// first request post a message, so they end in one event, fired after the work is done. Without a
// window no event is raised.
void ObGrid::RequestSelChanged() {
    if (m_bSelChangedPending || !window()) return;
    m_bSelChangedPending = true;
    win::PostMessage(window(), GRID_WM_SELCHANGED, 0, 0);
}

void ObGrid::SetColorScheme(std::int32_t scheme) {
    // The setting is checked before it is stored, so a bad value leaves the old scheme in place.
    if (scheme < 0 || scheme > 3) throw kGridBadScheme;
    m_nColorScheme = scheme;
    Invalidate(nullptr, true);
}

// ---- input ----

void ObGrid::FireMouse(com::DISPID id, std::int16_t button, const win::Message& m) {
    com::POINTF at{};
    if (!TransformCoordsToContainer(clientSite(), static_cast<std::uint32_t>(m.lParam), &at)) return;
    std::int16_t b = button, shift = GetShiftState();
    float x = at.x, y = at.y;
    com::EventArgs args;
    args.i2(&b).i2(&shift).r4(&x).r4(&y);
    FireEvent(id, args);
}

namespace {

using Route = MessageRoute<ObGrid>;

// Reads the coordinate without a sign, which suits a press, as that happens inside the client
// area.
std::int32_t LowX(const win::Message& m) {
    return static_cast<std::int32_t>(m.lParam & 0xFFFF);
}
std::int32_t HighY(const win::Message& m) {
    return static_cast<std::int32_t>((m.lParam >> 16) & 0xFFFF);
}
// Reads the coordinate with its sign. During capture the pointer can be left of or above the
// client area: -5 arrives as 0xFFFB, which LowX would turn into 65531.
std::int32_t SignedX(const win::Message& m) {
    return static_cast<std::int16_t>(m.lParam & 0xFFFF);
}
std::int32_t SignedY(const win::Message& m) {
    return static_cast<std::int16_t>((m.lParam >> 16) & 0xFFFF);
}

std::intptr_t OnPaint(ObGrid& g, const win::Message&, bool&) {
    win::PAINTSTRUCT ps;
    // BeginPaint limits the context to the invalid region, from which onDraw takes its clip box.
    // It also marks the region as valid; without it the system would keep sending WM_PAINT.
    const win::HDC dc = win::BeginPaint(g.window(), &ps);
    g.onDraw(dc, g.ClientRect());
    win::EndPaint(g.window(), &ps);
    return 0;
}

// Decides by the hit code whether the press starts a resize, selects a label or starts a cell
// drag. Presses that start a resize, or that the selection mode rules out, return before event 3.
std::intptr_t OnButtonDown(ObGrid& g, const win::Message& m, bool& handled) {
    handled = false;
    win::SetFocus(g.window());
    try {
        GridHit h = g.HitTest(LowX(m), HighY(m));
        if (h.code == GRID_HIT_ROWRESIZE || h.code == GRID_HIT_COLRESIZE) {
            const bool row = h.code == GRID_HIT_ROWRESIZE;
            const std::uint32_t flags = row ? g.RowFlags(h.row) : g.ColFlags(h.col);
            if (!(flags & rcfFixedSize)) {
                g.m_nMouseState = row ? GRID_MOUSE_ROWRESIZE : GRID_MOUSE_COLRESIZE;
                g.m_nResizeIndex = row ? h.row : h.col;
                win::SetCapture(g.window());
            }
            return 0;
        }
        if (g.m_nSelMode == ocGridSelModeNone) return 0;
        if ((g.m_nSelMode == ocGridSelModeRow && h.code == GRID_HIT_COLLABEL) ||
            (g.m_nSelMode == ocGridSelModeCol && h.code == GRID_HIT_ROWLABEL))
            return 0;
        // In row or column mode a press on a cell acts like one on its label, so cell dragging
        // does not start from here in those modes.
        if (h.code == GRID_HIT_CELL && g.m_nSelMode == ocGridSelModeRow) h.code = GRID_HIT_ROWLABEL;
        if (h.code == GRID_HIT_CELL && g.m_nSelMode == ocGridSelModeCol) h.code = GRID_HIT_COLLABEL;
        if (h.code == GRID_HIT_ROWLABEL) {
            // The label comes first: ClickLabel may clear a cell range and with it the current
            // cell, which the next call then sets to the clicked line.
            g.ClickLabel(GridDragKind::rows, h.row);
            g.SetCurrentCell(h.row, -1);
        } else if (h.code == GRID_HIT_COLLABEL) {
            g.ClickLabel(GridDragKind::cols, h.col);
            g.SetCurrentCell(-1, h.col);
        } else if (h.code == GRID_HIT_CELL) {
            if (g.SelectionKind() != GridSelKind::cells) g.ClearSelection();
            // The old anchor is dropped before the current cell moves, so the press selects a
            // single cell and does not stretch the former range.
            g.SetAnchor(-1, -1);
            g.SetCurrentCell(h.row, h.col);
            g.m_nMouseState = GRID_MOUSE_CELLDRAG;
        }
    } catch (const clsException&) {
    }
    g.FireMouse(3, 1, m);
    return 0;
}

std::intptr_t OnMouseMove(ObGrid& g, const win::Message& m, bool&) {
    const std::int32_t x = SignedX(m), y = SignedY(m);
    try {
        switch (g.m_nMouseState) {
        case GRID_MOUSE_COLRESIZE:
            // The width is the distance from the column's left edge to the pointer, but at least
            // 30: with the edge at 160, x = 250 gives 90 and x = 170 gives 30. Rows work alike
            // with a minimum of 10.
            g.SetColWidth(g.m_nResizeIndex, std::max(30, x - g.ColLabelRect(g.m_nResizeIndex).left));
            // Paints at once, so the size follows the pointer instead of waiting for the queue to
            // empty.
            win::UpdateWindow(g.window());
            break;
        case GRID_MOUSE_ROWRESIZE:
            g.SetRowHeight(g.m_nResizeIndex, std::max(10, y - g.RowLabelRect(g.m_nResizeIndex).top));
            win::UpdateWindow(g.window());
            break;
        case GRID_MOUSE_CELLDRAG: {
            const GridHit h = g.HitTest(x, y);
            // Where HitTest has no line, the drag keeps its current row or column.
            const std::int32_t row = h.row == -1 ? g.m_nCurRow : h.row, col = h.col == -1 ? g.m_nCurCol : h.col;
            if (row == g.m_nCurRow && col == g.m_nCurCol) break;
            // The anchor is set on the first move to another cell, at the cell where the press
            // happened; a simple click therefore leaves none.
            if (g.m_nAnchorRow == -1) {
                if (g.m_nSelMode == ocGridSelModeCell) g.SetAnchor(g.m_nCurRow, g.m_nCurCol);
                else if (g.m_nSelMode == ocGridSelModeRow) g.SetAnchor(g.m_nCurRow, g.m_nAnchorCol);
                else g.SetAnchor(-1, g.m_nCurCol);
            }
            if (g.m_nSelMode == ocGridSelModeCell) g.SetCurrentCell(row, col);
            else if (g.m_nSelMode == ocGridSelModeRow) g.SetCurrentCell(row, g.m_nCurCol);
            else g.SetCurrentCell(g.m_nCurRow, col);
            break;
        }
        case GRID_MOUSE_LABELDRAG: {
            const GridHit h = g.HitTest(x, y);
            const bool rows = g.m_nDragKind == GridDragKind::rows;
            const std::int32_t target = rows ? h.row : h.col;
            if (target == -1) break;
            // Goes line by line, because a fast pointer can skip some: a jump from 2 to 5 repaints
            // 3, 4 and 5.
            while (g.m_nDragEnd != target) {
                g.m_nDragEnd += g.m_nDragEnd < target ? 1 : -1;
                rows ? g.InvalidateRow(g.m_nDragEnd) : g.InvalidateCol(g.m_nDragEnd);
            }
            break;
        }
        default: break;
        }
    } catch (const clsException&) {
    }
    // GetKeyState is negative while a button is down. The mask adds 1 for left, 2 for right and 4
    // for middle, so left and right together give 3.
    const std::int16_t buttons = static_cast<std::int16_t>(
        ((win::GetKeyState(win::VK_LBUTTON) < 0) ? 1 : 0) | ((win::GetKeyState(win::VK_RBUTTON) < 0) ? 2 : 0) |
        ((win::GetKeyState(win::VK_MBUTTON) < 0) ? 4 : 0));
    g.FireMouse(4, buttons, m);
    return 0;
}

std::intptr_t OnButtonUp(ObGrid& g, const win::Message& m, bool& handled) {
    handled = false;
    win::ReleaseCapture();
    if (g.m_nMouseState == GRID_MOUSE_LABELDRAG) {
        std::set<std::int32_t>& set = g.m_nDragKind == GridDragKind::rows ? g.m_SelRows : g.m_SelCols;
        // Start and end may be in either order. All lines between them join the set, which until
        // now held only the lines selected before and the pressed one.
        for (std::int32_t i = std::min(g.m_nDragStart, g.m_nDragEnd); i <= std::max(g.m_nDragStart, g.m_nDragEnd); ++i)
            set.insert(i);
        g.RequestSelChanged();
    }
    // The state returns to idle before the events fire, so their handlers find the drag finished.
    // Event 5 comes before event 1.
    g.m_nMouseState = GRID_MOUSE_IDLE;
    g.FireMouse(5, 1, m);
    g.FireEvent(1);
    return 0;
}

std::intptr_t OnSetCursor(ObGrid& g, const win::Message& m, bool& handled) {
    // The low word of lParam is the hit code of the window area. Scroll bars, borders and design
    // mode are left to other handling of the message.
    if (!g.IsUserMode() || static_cast<int>(m.lParam & 0xFFFF) != win::HTCLIENT) {
        handled = false;
        return 0;
    }
    win::POINT p{};
    win::GetCursorPos(&p);
    win::ScreenToClient(g.window(), &p);
    int cursor = win::IDC_ARROW;
    try {
        const GridHit h = g.HitTest(p.x, p.y);
        if (h.code == GRID_HIT_ROWRESIZE && !(g.RowFlags(h.row) & rcfFixedSize)) cursor = win::IDC_SIZENS;
        if (h.code == GRID_HIT_COLRESIZE && !(g.ColFlags(h.col) & rcfFixedSize)) cursor = win::IDC_SIZEWE;
    } catch (const clsException&) {
    }
    win::SetCursor(win::LoadCursor(cursor));
    // A result of 1 tells the system that the cursor is set and stops further processing.
    return 1;
}

// Serves three messages: WM_CHAR fires event 7 with the character alone, while key down and key up
// fire 6 and 8 with the shift state as well.
std::intptr_t OnKey(ObGrid& g, const win::Message& m, bool& handled) {
    handled = false;
    std::int16_t code = static_cast<std::int16_t>(m.wParam);
    if (m.id == win::WM_CHAR) {
        com::EventArgs args;
        args.i2(&code);
        g.FireEvent(7, args);
        return 0;
    }
    std::int16_t shift = GetShiftState();
    com::EventArgs args;
    args.i2(&code).i2(&shift);
    g.FireEvent(m.id == win::WM_KEYDOWN ? 6 : 8, args);
    return 0;
}

constexpr Route kMainMap[] = {
    {win::WM_PAINT, &OnPaint},
    {win::WM_SETFOCUS, &ObGrid::OnFocusMessage},
    {win::WM_KILLFOCUS, &ObGrid::OnFocusMessage},
    {win::WM_SIZE,
     [](ObGrid& g, const win::Message&, bool&) -> std::intptr_t {
         // Only automatic bars depend on the window's size; fixed settings need no new layout.
         if (g.m_nScrollBars == ocGridScrollBarAutomatic) g.UpdateScrollBars();
         return 0;
     }},
    {win::WM_ERASEBKGND, [](ObGrid&, const win::Message&, bool&) -> std::intptr_t { return 1; }},
    {win::WM_LBUTTONDOWN, &OnButtonDown},
    {win::WM_LBUTTONDBLCLK,
     [](ObGrid& g, const win::Message&, bool& handled) -> std::intptr_t {
         handled = false;
         g.FireEvent(2);
         return 0;
     }},
    {win::WM_MOUSEMOVE, &OnMouseMove},
    {win::WM_LBUTTONUP, &OnButtonUp},
    {win::WM_HSCROLL,
     [](ObGrid& g, const win::Message& m, bool&) -> std::intptr_t {
         g.OnScroll(false, m.wParam);
         return 0;
     }},
    {win::WM_VSCROLL,
     [](ObGrid& g, const win::Message& m, bool&) -> std::intptr_t {
         g.OnScroll(true, m.wParam);
         return 0;
     }},
    {win::WM_SETCURSOR, &OnSetCursor},
    {win::WM_CREATE,
     [](ObGrid& g, const win::Message&, bool&) -> std::intptr_t {
         // The enabled setting may have been changed before there was a window, so it is applied
         // on creation.
         win::EnableWindow(g.window(), g.m_bEnabled);
         return 0;
     }},
    {win::WM_KEYDOWN, &OnKey},
    {win::WM_CHAR, &OnKey},
    {win::WM_KEYUP, &OnKey},
    {GRID_WM_SELCHANGED,
     [](ObGrid& g, const win::Message&, bool&) -> std::intptr_t {
         // Reset before the event fires, so that a handler that changes the selection again can
         // request another event.
         g.m_bSelChangedPending = false;
         g.FireEvent(9);
         return 0;
     }},
};

}  // namespace

std::span<const MessageRoute<ObGrid>> ObGrid::main_map() {
    return kMainMap;
}
