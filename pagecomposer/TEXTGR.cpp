// The text frame's layout and drawing, the font description and the width cache.
#include "pagecomposer/TEXTGR.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "orbel/GEORECT.h"
#include "platform/com/bstr.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"

namespace pagecomposer {
namespace gdi = platform::gdi;

namespace {

// An inch is 72 points or 25.4 millimetres, so 16 points are about 5.64 millimetres.
constexpr double kMillimetresPerPoint = 25.4 / 72.0;
constexpr double kInnerMargin = 2.0;  // millimetres, each side
// A cell height beyond this is no text anyone reads; it keeps a wild size from sizing glyphs.
constexpr std::int32_t kMaxCellHeight = 32767;

// A field up to the next comma (or the end) from `at`, which is moved past the comma.
std::string TakeField(const std::string& description, std::size_t* at, bool lastField) {
    // For "Arial,12,B" the position goes 0, 6, 9, 10. Once it reaches the end, further fields come
    // back empty, which lets ParseFontSpec apply its defaults.
    const std::size_t from = *at;
    if (from >= description.size()) return std::string();
    // The last field takes the rest whole, commas included.
    const std::size_t comma = lastField ? std::string::npos : description.find(',', from);
    if (comma == std::string::npos) {
        *at = description.size();
        return description.substr(from);
    }
    *at = comma + 1;
    return description.substr(from, comma - from);
}

// Leading spaces skipped, then as much of a decimal number as there is; none reads 0.
double ReadNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // std::from_chars accepts a minus sign but not a plus, so a plus is stepped over here.
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

// Converting a double outside the integer's range is undefined in C++, so NaN gives 0 and large
// values stop at the limits. Other values are cut towards zero: -2.7 gives -2.
std::int32_t TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

// The code point each Windows-1252 byte stands for.
const char16_t* Codes1252() {
    // Built on the first call and kept, so the returned pointer stays valid.
    static const std::u16string codes = [] {
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
        platform::com::BSTR wide = platform::com::bstr_from_1252(all);
        std::u16string out(platform::com::bstr_view(wide));
        platform::com::SysFreeString(wide);
        // Guarantees 256 entries whatever length the conversion gave, as callers index with any
        // byte.
        out.resize(256, u'?');
        return out;
    }();
    return codes.data();
}

// Only ASCII letters are folded, and a name that begins another sorts first: "arial" equals
// "ARIAL" and precedes "Arial Black". Two names are equal when neither is less.
bool LessNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Both coefficients are needed because a rotation spreads the scale over them; D alone would
// shrink as the page turns.
double VerticalScale(const clsTransform& t) { return std::sqrt(t.B() * t.B() + t.D() * t.D()); }
double HorizontalScale(const clsTransform& t) { return std::sqrt(t.A() * t.A() + t.C() * t.C()); }

// Boxes and the caret are worked out in device units but kept in paper units, so they still hold
// at another zoom.
clsDPoint ToPaper(const DrawContext& context, const clsDPoint& device) {
    clsDPoint out;
    context.paperToDevice.InverseTransformPoints(&device, &out, 1);
    return out;
}

gdi::PointL Truncated(const clsDPoint& p) {
    return gdi::PointL{TruncToInt(p.x), TruncToInt(p.y)};
}

}  // namespace

// The result is UTF-8 and can have more bytes than the text, so character positions don't carry
// over to it. DrawLines therefore cuts the 8-bit text first and converts the piece.
std::string DeviceText(const std::string& text) {
    platform::com::BSTR wide = platform::com::bstr_from_1252(text);
    std::string out = platform::com::bstr_to_utf8(wide);
    platform::com::SysFreeString(wide);
    return out;
}

// ---- the font description ----

FontSpec ParseFontSpec(const std::string& description, const std::string& defaultName, const std::string& defaultSize,
                       const std::string& defaultStyle) {
    std::size_t at = 0;
    std::string name = TakeField(description, &at, false);
    std::string size = TakeField(description, &at, false);
    std::string style = TakeField(description, &at, true);
    // Defaults replace empty fields only: "Arial,,B" gets the default size, while a size that
    // can't be read becomes height 0.
    if (name.empty()) name = defaultName;
    if (size.empty()) size = defaultSize;
    if (style.empty()) style = defaultStyle;
    for (char& c : style)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    FontSpec out;
    out.name = name.substr(0, 63);
    out.height = ReadNumber(size) * kMillimetresPerPoint;
    // The letters may stand anywhere in the style, in either case: "bi" gives bold and italic.
    out.bold = style.find('B') != std::string::npos;
    out.italic = style.find('I') != std::string::npos;
    out.underline = style.find('U') != std::string::npos;
    return out;
}

// At 10 device units a millimetre, 16 points give 56.4, cut to 56. The lower bound matters because
// GDI takes a height of 0 as a request for its default size.
std::int32_t FontCellHeight(const std::string& description, const DrawContext& context) {
    const FontSpec fs = ParseFontSpec(description);
    const std::int32_t h = TruncToInt(fs.height * VerticalScale(context.paperToDevice));
    return std::clamp(h, 1, kMaxCellHeight);
}

gdi::Handle MakeFont(const std::string& description, const DrawContext& context, BinaryAngle angle) {
    const FontSpec fs = ParseFontSpec(description);
    gdi::LogFont lf;
    // A positive lfHeight asks GDI for the cell height; a negative one would mean the character
    // height.
    lf.lfHeight = FontCellHeight(description, context);
    lf.lfWeight = fs.bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    lf.lfItalic = fs.italic ? 1 : 0;
    lf.lfUnderline = fs.underline ? 1 : 0;
    // 2147483648 stands for 180 degrees, so a quarter turn is 1073741824 and gives an escapement
    // of 900 tenths. Negative angles are brought round: -90 degrees becomes 270.
    double degrees = static_cast<double>(angle) * 180.0 / 2147483648.0;
    while (degrees < 0.0) degrees += 360.0;
    while (degrees >= 360.0) degrees -= 360.0;
    // A binary angle holds whole degrees only nearly (30 degrees is 29.99999998...): a
    // millionth of a tenth keeps them from truncating a tenth short.
    lf.lfEscapement = static_cast<std::int32_t>(degrees * 10.0 + 1e-6) % 3600;
    // One place is left for the terminating null.
    lf.lfFaceName = fs.name.substr(0, gdi::LF_FACESIZE - 1);
    return gdi::CreateFontIndirect(lf);
}

// ---- the width cache ----

bool clsTextMetricsCache::KeyLess::operator()(const std::tuple<std::string, bool, bool>& a,
                                              const std::tuple<std::string, bool, bool>& b) const {
    // Names that differ only in case count as one face, so bold and italic decide next.
    if (LessNoCase(std::get<0>(a), std::get<0>(b))) return true;
    if (LessNoCase(std::get<0>(b), std::get<0>(a))) return false;
    return std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
}

clsTextMetricsCache& clsTextMetricsCache::Instance() {
    // Allocated once and not deleted, so references to its entries hold until the process ends.
    static clsTextMetricsCache* cache = new clsTextMetricsCache();
    return *cache;
}

// Size and underline are left out of the key: widths are measured at one height and WrapText
// scales the frame's width instead. A std::map does not move its entries on insertion, so a
// returned reference survives later calls.
const TextMetricsEntry& clsTextMetricsCache::GetFontMetrics(const std::string& description) {
    const FontSpec fs = ParseFontSpec(description);
    auto key = std::make_tuple(fs.name, fs.bold, fs.italic);
    auto found = m_Entries.find(key);
    if (found != m_Entries.end()) return found->second;

    TextMetricsEntry entry;
    entry.name = fs.name;
    entry.bold = fs.bold;
    entry.italic = fs.italic;
    auto screen = gdi::DeviceContext::display();
    gdi::LogFont lf;
    // The entry's height of 100 makes each width a hundredth of the cell height, the unit WrapText
    // counts in.
    lf.lfHeight = entry.height;
    lf.lfWeight = fs.bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    lf.lfItalic = fs.italic ? 1 : 0;
    lf.lfFaceName = fs.name.substr(0, gdi::LF_FACESIZE - 1);
    const gdi::Handle font = gdi::CreateFontIndirect(lf);
    const gdi::Handle old = screen->SelectObject(font);
    gdi::TextMetric tm;
    if (screen->GetTextMetrics(tm)) {
        entry.aveCharWidth = tm.tmAveCharWidth;
        entry.maxCharWidth = tm.tmMaxCharWidth;
    }
    // The index is the text's byte, so each byte is measured as the character it stands for.
    const char16_t* codes = Codes1252();
    for (int b = 0; b < 256; ++b) {
        int w = 0;
        // A character that can't be measured keeps width 0.
        if (screen->GetCharWidth(codes[b], codes[b], &w)) entry.widths[b] = w;
    }
    screen->SelectObject(old);
    gdi::DeleteObject(font);
    return m_Entries.emplace(std::move(key), entry).first->second;
}

// Breaks greedily: characters are added until the run exceeds the width, then the line ends at its
// last space, or before the current character if it has none.
void clsTextMetricsCache::WrapText(const std::string& description, double width, const std::string& text,
                                   std::vector<TextLine>* lines) {
    const std::int32_t* widths = GetFontMetrics(description).widths;
    const double s = ParseFontSpec(description).height;
    // The width is turned into hundredths of the font's height: 100 millimetres with a 5
    // millimetre font are 2000 units. A height of 0 gives infinity, or NaN when the width is 0
    // too; the next two lines turn these into finite numbers so that the cast is defined.
    double a = 100.0 / s * width;
    if (!(a == a)) a = 0.0;
    const std::int64_t available = static_cast<std::int64_t>(std::clamp(a, -1e15, 1e15));

    lines->clear();
    auto add = [lines](std::int32_t start, std::int32_t length) {
        TextLine line;
        line.start = start;
        line.length = length;
        lines->push_back(line);
    };
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), kMaxTextLength));
    // `start` is the current line's first character, `i` the next one to place, and `lastSpace`
    // the latest possible break, -1 for none.
    std::int32_t start = 0, i = 0, lastSpace = -1;
    std::int64_t run = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        const std::int32_t w = widths[c];
        // A character wider than the whole width would start a new line at itself for ever, so
        // layout stops here. The lines so far are kept and the rest of the text gets none. A
        // negative width, from a frame narrower than its margins, also ends here.
        if (w >= available) break;
        if (c == '\n' || c == '\r') {
            add(start, i - start);
            // "\r\n" counts as one break.
            if (c == '\r' && i + 1 < n && text[static_cast<std::size_t>(i) + 1] == '\n') ++i;
            start = i + 1;
            run = 0;
            lastSpace = -1;
            ++i;
            continue;
        }
        // A space adds its width only after the overflow test, so it doesn't break a line by its
        // own width; the character after it does.
        if (c == ' ')
            lastSpace = i;
        else
            run += w;
        if (run > available) {
            // With a width of 100 and characters of 30, "abcd" reaches 120 at d and breaks before
            // it: line (0,3), next start 3. "ab cd" overflows at c and breaks at the space: line
            // (0,2), next start 3.
            if (lastSpace < 0) lastSpace = i;
            add(start, lastSpace - start);
            // The space at a break belongs to neither line. Going back to it means the characters
            // after it are counted again on the new line.
            if (text[static_cast<std::size_t>(lastSpace)] == ' ')
                start = i = lastSpace + 1;
            else
                start = i = lastSpace;
            run = 0;
            lastSpace = -1;
            continue;
        }
        if (c == ' ') run += w;
        ++i;
    }
    // Runs even for an empty text, which gives one line of length 0 for the caret to stand on.
    add(start, i - start);
}

// ---- the text frame ----

clsTextGraphic::clsTextGraphic(std::string name) : clsRectGraphic(std::move(name)) {}

clsTextGraphic::clsTextGraphic(const Rectangle& rect, std::string name) : clsRectGraphic(rect, std::move(name)) {}

// The caller owns the copy.
clsGraphic* clsTextGraphic::Clone() const {
    auto* copy = new clsTextGraphic(std::string("Text"));
    copy->CopyFrom(*this);
    return copy;
}

clsTextGraphic& clsTextGraphic::CopyFrom(const clsTextGraphic& other) {
    m_strText = other.m_strText;
    m_strFontSpec = other.m_strFontSpec;
    m_nAlign = other.m_nAlign;
    m_nCaret = -1;
    // The lines are not copied, so the copy must be laid out at its first draw.
    m_bStale = true;
    clsRectGraphic::CopyFrom(other);
    return *this;
}

void clsTextGraphic::SetText(const std::string& text) {
    // Cutting comes before the comparison, so a long text that agrees up to the limit counts as
    // unchanged and keeps its layout.
    const std::string cut = text.size() > static_cast<std::size_t>(kMaxTextLength) ? text.substr(0, kMaxTextLength) : text;
    if (cut == m_strText) return;
    m_strText = cut;
    m_bStale = true;
}

void clsTextGraphic::SetFontSpec(const std::string& font) {
    m_strFontSpec = font;
    m_bStale = true;
    Changed();
}

void clsTextGraphic::SetTextAlign(std::int32_t align) {
    if (align == m_nAlign) return;
    m_nAlign = align;
    // Alignment doesn't move the line breaks, but it does move the boxes, which are rebuilt only
    // when the layout is stale.
    m_bStale = true;
    Changed();
}

std::int16_t clsTextGraphic::HitTest(const Rectangle& probe) const {
    const std::int16_t hit = clsRectGraphic::HitTest(probe);
    if (hit != -1) return hit;
    const clsDPoint centre((probe.MinX() + probe.MaxX()) / 2.0, (probe.MinY() + probe.MaxY()) / 2.0);
    return CharIndexAt(centre) != -1 ? 2 : -1;
}

// A new width changes the line breaks, and any resize changes the boxes.
void clsTextGraphic::MoveHandle(std::int16_t index, const clsDPoint& to) {
    clsRectGraphic::MoveHandle(index, to);
    m_bStale = true;
}

void clsTextGraphic::Transform(const clsTransform& transform) {
    clsRectGraphic::Transform(transform);
    m_bStale = true;
}

// A move alters neither line breaks nor text, so boxes and caret are shifted and no new layout is
// needed. The offset must be taken before the base class moves the origin.
void clsTextGraphic::MoveTo(const clsDPoint& point) {
    clsDPoint origin;
    GetOrigin(&origin);
    const double dx = point.x - origin.x, dy = point.y - origin.y;
    clsRectGraphic::MoveTo(point);
    for (auto& line : m_Lines)
        if (line.boxed)
            for (auto& p : line.box) p.Offset(dx, dy);
    if (m_bCaretPlaced) {
        m_CaretTop.Offset(dx, dy);
        m_CaretBottom.Offset(dx, dy);
    }
}

// The index is proportional to the distance along the line, not read from character widths. In a
// line starting at 10 with 8 characters and a box 40 long, a point 15 along gives 10 + 3 = 13.
std::int32_t clsTextGraphic::CharIndexAt(const clsDPoint& point) const {
    for (const auto& line : m_Lines) {
        if (!line.boxed || !PointInQuadrilateral(point, line.box)) continue;
        const clsDPoint& begin = line.box[3];
        const clsDPoint& end = line.box[2];
        const double edge = begin.Distance(end);
        // An empty line has no length to divide by.
        if (!(edge > 0.0)) return line.start;
        const clsLine lower(begin, end);
        // Along the edge: the projection of the point from its beginning.
        const double along = (point.x - begin.x) * lower.DirectionX() + (point.y - begin.y) * lower.DirectionY();
        const double t = std::clamp(along / edge, 0.0, 1.0);
        // A point at the far end gives start + length, the caret position after the last
        // character.
        return line.start + std::min(line.length, TruncToInt(line.length * t));
    }
    return -1;
}

bool clsTextGraphic::GetCaretLine(clsDPoint* top, clsDPoint* bottom) const {
    if (!m_bCaretPlaced) return false;
    if (top) *top = m_CaretTop;
    if (bottom) *bottom = m_CaretBottom;
    return true;
}

void clsTextGraphic::Draw(DrawContext& context) {
    DrawFill(context);
    // DrawLines sets this again only if it draws the line holding the caret, so an old position
    // doesn't outlive this draw.
    m_bCaretPlaced = false;
    const bool forPaper = context.mode == vmPreview || context.mode == vmPrint;
    if (GetStyle().TextColour != kNoColour && context.dc) {
        bool highlight = false;
        if (IsMetaText() && !IsEditing()) {
            if (forPaper) {
                // Preview and print show GetShownText instead of the stored text, so lines wrapped
                // for the stored text can't be used.
                m_bStale = true;
                DrawLines(context, GetShownText(), false);
            } else {
                // On screen the meta text's own source is drawn, with its lines inverted to mark
                // it.
                highlight = true;
            }
        }
        if (!IsMetaText() || IsEditing() || !forPaper) DrawLines(context, m_strText, highlight);
    }
    if (IsEditing())
        DrawEditState(context);
    else
        DrawOutline(context);
    // After meta text is drawn for paper, the lines may fit the shown text and not the stored one,
    // so the next draw must wrap again.
    m_bStale = IsMetaText() && forPaper;
}

// Places each line by its distance down an anchor line from the top side to the bottom side, which
// keeps the layout right when the frame is turned. It also records the line boxes and the caret
// position the editing methods read.
void clsTextGraphic::DrawLines(DrawContext& context, const std::string& shown, bool highlight) {
    gdi::DeviceContext& dc = *context.dc;
    const BoxSides sides = GetSides();
    // The margins come off the width: a side of 100 millimetres wraps at 96. New lines start
    // without a box, so those that are not drawn are skipped by CharIndexAt.
    if (m_bStale) clsTextMetricsCache::Instance().WrapText(m_strFontSpec, sides.bottom.Length() - 2 * kInnerMargin, shown, &m_Lines);

    const clsTransform& t = context.paperToDevice;
    const clsDPoint top0 = t.TransformPoint(sides.top.GetStart()), top1 = t.TransformPoint(sides.top.GetEnd());
    const clsDPoint bottom0 = t.TransformPoint(sides.bottom.GetStart()),
                    bottom1 = t.TransformPoint(sides.bottom.GetEnd());
    const clsDPoint right0 = t.TransformPoint(sides.right.GetStart()), right1 = t.TransformPoint(sides.right.GetEnd());
    const clsSegment top(top0, top1), bottom(bottom0, bottom1);

    const gdi::Handle font = MakeFont(m_strFontSpec, context, sides.bottom.GetStart().BinaryAngleTo(sides.bottom.GetEnd()));
    const gdi::Handle oldFont = dc.SelectObject(font);
    const int oldMode = dc.SetBkMode(gdi::TRANSPARENT);
    const gdi::Colour oldColour = dc.SetTextColor(GetStyle().TextColour);
    gdi::TextMetric tm;
    dc.GetTextMetrics(tm);
    const std::int32_t h = tm.tmHeight;
    const std::int32_t mx = TruncToInt(kInnerMargin * HorizontalScale(t));
    const std::int32_t my = TruncToInt(kInnerMargin * VerticalScale(t));

    clsDPoint anchor0, anchor1;
    unsigned align = gdi::TA_TOP;
    // Any other alignment value is drawn as left.
    const std::int32_t mode = m_nAlign == taCentre || m_nAlign == taRight ? m_nAlign : taLeft;
    if (mode == taLeft) {
        anchor0 = top.PointAt(top0, mx);
        anchor1 = bottom.PointAt(bottom0, mx);
    } else if (mode == taCentre) {
        anchor0 = top0.Interpolate(top1, 0.5);
        anchor1 = bottom0.Interpolate(bottom1, 0.5);
        align |= gdi::TA_CENTER;
    } else {
        anchor0 = top.PointAt(top1, -mx);
        anchor1 = bottom.PointAt(bottom1, -mx);
        align |= gdi::TA_RIGHT;
    }
    const unsigned oldAlign = dc.SetTextAlign(align);
    const clsLine anchor(anchor0, anchor1);
    // The greatest y at which a whole line still fits above the bottom margin. With a side of 200,
    // a margin of 20 and a line height of 50 it is 130: lines go at 20, 70 and 120, and 170 ends
    // the loop.
    const std::int64_t limit = static_cast<std::int64_t>(TruncToInt(right0.Distance(right1))) - my - h;
    std::int64_t y = my;
    const std::int32_t length = static_cast<std::int32_t>(shown.size());

    for (auto& line : m_Lines) {
        if (y > limit) break;
        const clsDPoint p = anchor.PointAt(anchor0, static_cast<double>(y));
        // substr throws if its start lies past the end, so start and length are held to the shown
        // text.
        const std::int32_t start = std::min(line.start, length);
        const std::string text = DeviceText(shown.substr(static_cast<std::size_t>(start),
                                                         static_cast<std::size_t>(std::min(line.length, length - start))));
        // Both ends count. Where a line broke without a space, the caret's index fits the end of
        // one line and the start of the next; the later line wins, as it writes last.
        const bool caretHere = IsEditing() && m_nCaret >= line.start && m_nCaret <= line.start + line.length;
        std::int32_t cx = -1;
        // Measured at most once a line, and only when the caret, a box or the alignment needs it.
        auto extent = [&]() {
            if (cx < 0) cx = dc.GetTextExtentPoint(text).cx;
            return cx;
        };
        if (caretHere) {
            const std::int32_t before = std::clamp(m_nCaret - start, 0, static_cast<std::int32_t>(length - start));
            const std::int32_t pre =
                dc.GetTextExtentPoint(DeviceText(shown.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(before))))
                    .cx;
            clsDPoint c0, c1;
            if (mode == taLeft) {
                c0 = top.PointAt(top0, pre + mx);
                c1 = bottom.PointAt(bottom0, pre + mx);
            } else if (mode == taCentre) {
                // Centred text starts half its width before the middle: for a side of 300, a text
                // of 100 and 40 before the caret, 150 + 40 - 50 = 140.
                const double d = top.Length() / 2.0 + pre - extent() / 2;
                c0 = top.PointAt(top0, d);
                c1 = bottom.PointAt(bottom0, d);
            } else {
                // Counted back from the right end: with a margin of 5 and the same text, -(5 + 100
                // - 40) = -65.
                const double d = -(mx + extent() - pre);
                c0 = top.PointAt(top1, d);
                c1 = bottom.PointAt(bottom1, d);
            }
            const clsLine caret(c0, c1);
            m_CaretTop = ToPaper(context, caret.PointAt(c0, static_cast<double>(y)));
            m_CaretBottom = ToPaper(context, caret.PointAt(c0, static_cast<double>(y + h)));
            m_bCaretPlaced = true;
        }
        if (m_bStale) {
            const clsDPoint q = anchor.PointAt(anchor0, static_cast<double>(y + h));
            const double w = extent();
            // The box is laid from the anchor: for a width of 100 it spans 0 to 100 when left, -50
            // to 50 when centred and -100 to 0 when right.
            double from = 0.0;
            if (mode == taRight) from = -w;
            if (mode == taCentre) from = -static_cast<double>(extent() / 2);
            const clsDPoint device[4] = {anchor.PerpendicularPoint(p, from, true), anchor.PerpendicularPoint(p, from + w, true),
                                         anchor.PerpendicularPoint(q, from + w, true), anchor.PerpendicularPoint(q, from, true)};
            for (int k = 0; k < 4; ++k) line.box[k] = ToPaper(context, device[k]);
            line.boxed = true;
        }
        const gdi::PointL at = Truncated(p);
        dc.TextOut(at.x, at.y, text);
        if (highlight && line.boxed) {
            gdi::PointL box[4];
            for (int k = 0; k < 4; ++k) box[k] = Truncated(t.TransformPoint(line.box[k]));
            // R2_NOT inverts what is already there, so this must follow TextOut; the null pen
            // keeps an outline from being inverted as well.
            const int oldRop = dc.SetROP2(gdi::R2_NOT);
            const gdi::Handle oldPen = dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
            dc.Polygon(box, 4);
            dc.SelectObject(oldPen);
            dc.SetROP2(oldRop);
        }
        y += h;
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    // The font has to leave the device context before it can be deleted.
    dc.SelectObject(oldFont);
    gdi::DeleteObject(font);
}

}  // namespace pagecomposer
