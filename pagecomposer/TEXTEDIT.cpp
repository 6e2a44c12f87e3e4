// Editing a text frame in place: the caret, the keys, typed characters, the clipboard's
// text and the look of a frame being edited.
#include <algorithm>
#include <cmath>

#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/STYLEDRAW.h"
#include "pagecomposer/TEXTGR.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/win/clipboard.h"

namespace pagecomposer {
namespace gdi = platform::gdi;

namespace {

// Virtual-key codes, not characters: 46 is the Delete key here but a full stop in OnChar.
constexpr std::int32_t kBack = 8, kReturn = 13, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
                       kDelete = 46;
constexpr double kBandWidth = 4.0;  // device units inside the frame

}  // namespace

// Meta text is not opened for editing. Otherwise the caret goes to the character under the point;
// without a point, or off the drawn lines, it goes after the last character. The lookup uses the
// boxes left by the last draw, so a frame not yet drawn also gets its caret at the end.
void clsTextGraphic::BeginEdit(const clsDPoint* at) {
    if (IsMetaText()) {
        EndEdit();
        return;
    }
    std::int32_t caret = at ? CharIndexAt(*at) : -1;
    if (caret == -1) caret = static_cast<std::int32_t>(m_strText.size());
    SetCaret(caret);
}

// A caret of -1 is what IsEditing reads as not editing. Meta text is laid out again because its
// lines may belong to another text than the next draw shows.
void clsTextGraphic::EndEdit() {
    if (IsMetaText()) m_bStale = true;
    m_nCaret = -1;
    Changed();
}

// The value is stored unbounded: InsertChar and DeleteCaretChar check it against the text
// themselves.
void clsTextGraphic::SetCaret(std::int32_t caret) {
    m_nCaret = caret;
    Changed();
}

void clsTextGraphic::InsertChar(char c) {
    if (!IsEditing() || m_strText.size() >= static_cast<std::size_t>(kMaxTextLength)) return;
    // A caret past the end is pulled back: 5 in a text of 3 inserts at 3 and leaves the caret at
    // 4.
    const std::size_t at = std::min(static_cast<std::size_t>(m_nCaret), m_strText.size());
    m_strText.insert(at, 1, c);
    m_nCaret = static_cast<std::int32_t>(at) + 1;
    m_bStale = true;
    Changed();
}

// The caret keeps its index and so stands before the character that followed; at the end of the
// text nothing happens.
void clsTextGraphic::DeleteCaretChar() {
    if (!IsEditing() || static_cast<std::size_t>(m_nCaret) >= m_strText.size()) return;
    m_strText.erase(static_cast<std::size_t>(m_nCaret), 1);
    m_bStale = true;
    Changed();
}

// The cases may put the caret out of range for a moment; the clamp after the switch mends that. A
// known key returns true even when it changes nothing.
bool clsTextGraphic::OnKeyDown(std::int32_t key) {
    if (!IsEditing()) return false;
    const std::int32_t before = m_nCaret;
    const std::int32_t length = static_cast<std::int32_t>(m_strText.size());
    // Half a caret height beyond the caret's end along the caret line, on the line there.
    auto beyond = [this](bool up) {
        if (!m_bCaretPlaced) return -1;
        const double half = m_CaretTop.Distance(m_CaretBottom) / 2.0;
        const clsLine line(m_CaretTop, m_CaretBottom);
        return CharIndexAt(up ? line.PointAt(m_CaretTop, -half) : line.PointAt(m_CaretBottom, half));
    };
    switch (key) {
        case kBack:
            // The caret steps back first, since DeleteCaretChar removes the character after it. At
            // 0 this gives -1, so the delete is skipped and the clamp restores 0.
            m_nCaret = before - 1;
            if (before > 0) DeleteCaretChar();
            break;
        case kReturn: InsertChar('\n'); break;
        case kEnd: m_nCaret = length; break;
        case kHome: m_nCaret = 0; break;
        case kLeft: m_nCaret = before - 1; break;
        case kUp: {
            // With no drawn line above, or no caret placed by the last draw, Up moves one
            // character back instead; Down mirrors this.
            const std::int32_t at = beyond(true);
            m_nCaret = at == -1 ? before - 1 : at;
            break;
        }
        case kRight: m_nCaret = before + 1; break;
        case kDown: {
            const std::int32_t at = beyond(false);
            m_nCaret = at == -1 ? before + 1 : at;
            break;
        }
        case kDelete:
            if (before < length) DeleteCaretChar();
            break;
        default: return false;
    }
    // The size is read again because the key may have changed the text, which makes `length` out
    // of date.
    m_nCaret = std::clamp(m_nCaret, 0, static_cast<std::int32_t>(m_strText.size()));
    if (m_nCaret != before) Changed();
    return true;
}

// A carriage return is refused, as OnKeyDown already inserts the '\n' for the Return key.
bool clsTextGraphic::OnChar(std::int32_t character) {
    if (!IsEditing()) return false;
    if (character != '\n' && (character < 32 || character > 127)) return false;
    InsertChar(static_cast<char>(character));
    Changed();
    return true;
}

// The clipboard's text replaces the whole text through SetText; it does not go in at the caret.
void clsTextGraphic::PasteClipboard(clsPlotView* view) {
    if (!IsEditing()) return;
    auto clipboard = platform::win::Clipboard::open(view ? view->HostWindow() : 0);
    if (!clipboard) return;
    if (clipboard->has(platform::win::CF_TEXT)) {
        const std::string text = clipboard->text();
        std::string kept;
        kept.reserve(text.size());
        for (const char ch : text) {
            // Without the cast, bytes from 128 up could be negative and fail the test against 32.
            // Carriage returns are dropped, so "a\r\nb" becomes "a\nb".
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == '\t')
                kept.push_back(' ');
            else if (c == '\n' || (c >= 32 && c != 127))
                kept.push_back(ch);
        }
        SetText(kept);
    }
    clipboard.reset();
    Changed();
}

void clsTextGraphic::DrawEditState(DrawContext& context) {
    if (!context.dc) return;
    gdi::DeviceContext& dc = *context.dc;
    const clsTransform& t = context.paperToDevice;
    clsDPoint d[4];
    // The corners go to device units first, so the band keeps its width at every zoom.
    for (int k = 0; k < 4; ++k) d[k] = t.TransformPoint(Corner(k));
    const clsDPoint centre((d[0].x + d[1].x + d[2].x + d[3].x) / 4.0, (d[0].y + d[1].y + d[2].y + d[3].y) / 4.0);
    clsLine inner[4];
    for (int k = 0; k < 4; ++k) {
        const clsLine side(d[k], d[(k + 1) % 4]);
        // The side of the line the frame's centre lies on is the inside.
        const clsDPoint right = side.PerpendicularPoint(d[k], kBandWidth, true);
        const clsDPoint left = side.PerpendicularPoint(d[k], kBandWidth, false);
        inner[k] = side.ParallelThrough(right.Distance(centre) < left.Distance(centre) ? right : left);
    }
    clsDPoint q[4];
    // An inner corner is where the inner lines of the two sides meeting at k cross. For corners
    // (0,0), (100,0), (100,50), (0,50), q[0] is (4,4). Lines that don't cross leave the outer
    // corner.
    for (int k = 0; k < 4; ++k) {
        q[k] = d[k];
        clsDPoint crossing = d[k];
        if (inner[(k + 3) % 4].Intersect(inner[k], &crossing)) q[k] = crossing;
    }
    const int oldMode = dc.SetBkMode(gdi::TRANSPARENT);
    const gdi::Colour oldColour = dc.SetTextColor(0x000000);
    const gdi::Handle brush = gdi::CreatePatternBrush(StippleBitmap());
    const gdi::Handle oldBrush = dc.SelectObject(brush);
    const gdi::Handle oldPen = dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
    dc.SetBrushOrgEx(context.brushOriginX, context.brushOriginY);
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        const gdi::PointL band[4] = {
            {Whole(d[k].x), Whole(d[k].y)},
            {Whole(q[k].x), Whole(q[k].y)},
            {Whole(q[n].x), Whole(q[n].y)},
            {Whole(d[n].x), Whole(d[n].y)}};
        dc.Polygon(band, 4);
    }
    // GDI does not delete an object still selected into a device context, so the old brush goes
    // back first.
    dc.SelectObject(oldBrush);
    gdi::DeleteObject(brush);

    if (m_bCaretPlaced) {
        const clsDPoint a = t.TransformPoint(m_CaretTop), b = t.TransformPoint(m_CaretBottom);
        const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 2, 0xFFFFFF);
        dc.SelectObject(pen);
        // XOR with white flips every colour bit beneath, so the caret is black on white and white
        // on black.
        const int oldRop = dc.SetROP2(gdi::R2_XORPEN);
        dc.MoveToEx(Whole(a.x), Whole(a.y));
        dc.LineTo(Whole(b.x), Whole(b.y));
        dc.SetROP2(oldRop);
        // The stock pen only frees the caret's pen for deletion; the caller's pen returns below.
        dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
        gdi::DeleteObject(pen);
    }
    dc.SelectObject(oldPen);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

}  // namespace pagecomposer
