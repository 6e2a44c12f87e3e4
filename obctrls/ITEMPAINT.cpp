// The item painter: walks an item text once, drawing or measuring its icons, text runs,
// column and tab stops, commands and vector drawings (the language is in ITEMPAINT.h and
// the control documentation). One pen and one brush per call; the background is filled at
// most once, when the first visible part comes.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "obctrls/ITEMPAINT.h"
#include "obctrls/ITEMPAINT_internal.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/syscolours.h"

namespace gdi = platform::gdi;
using itempaint::Utf8SequenceLength;

namespace {

constexpr unsigned char kTab = 0x09;
constexpr unsigned char kEscape = 0x18, kEscapeHigh = 0x80;
constexpr unsigned char kColumn = 0x19, kColumnHigh = 0x81;
constexpr unsigned char kLine = 0x1A, kLineHigh = 0x82;

// The line height the latest call measured; the multi-line loop reads it after each line.
std::int32_t s_nLineHeight = 0;

// The first byte b of the text outside a UTF-8 sequence, or null.
const char* FindByte(const char* text, unsigned char b) {
    for (const char* p = text; *p;) {
        if (const int n = Utf8SequenceLength(p, nullptr)) {
            p += n;
            continue;
        }
        if (static_cast<unsigned char>(*p) == b) return p;
        ++p;
    }
    return nullptr;
}

bool IsDrawnLine(std::int32_t style) { return style == LINE_DOTTED || style == LINE_SOLID; }

}  // namespace

// The state of one walk over a text.
struct clsItemPainter::Walk {
    gdi::DeviceContext* dc = nullptr;
    gdi::RectL* rect = nullptr;
    bool measure = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    gdi::Size reference;
    bool filled = false;
    std::int32_t column = 0;       // the current column
    std::int32_t columnStart = 0;  // its left stop
    gdi::Handle drPen = 0;
    gdi::Handle drBrush = 0;
};

clsItemPainter::clsItemPainter()
    : m_crDrawing(gdi::GetSysColor(gdi::COLOR_BTNFACE)), m_crSecond(gdi::GetSysColor(gdi::COLOR_BTNTEXT)) {}

clsItemPainter::~clsItemPainter() = default;

bool clsItemPainter::SetColumnCount(std::int32_t n) {
    n = std::max(n, 0);
    std::vector<std::int32_t> widths(static_cast<std::size_t>(n), 100);
    const std::size_t kept = std::min(widths.size(), m_vColumnWidths.size());
    std::copy_n(m_vColumnWidths.begin(), kept, widths.begin());
    m_vColumnWidths = std::move(widths);
    m_nColumnCount = n;
    return true;
}

bool clsItemPainter::SetColumnWidth(std::int32_t index, std::int32_t width) {
    if (index < 0 || index >= m_nColumnCount || static_cast<std::size_t>(index) >= m_vColumnWidths.size()) return false;
    m_vColumnWidths[static_cast<std::size_t>(index)] = width;
    return true;
}

std::int32_t clsItemPainter::GetColumnWidth(std::int32_t index) const {
    if (index < 0 || index >= m_nColumnCount || static_cast<std::size_t>(index) >= m_vColumnWidths.size()) return -1;
    return m_vColumnWidths[static_cast<std::size_t>(index)];
}

int clsItemPainter::DrawLines(std::uint32_t flags, gdi::DeviceContext* dc, gdi::RectL* rect, const char* text) {
    int result = 1;
    gdi::RectL copy = *rect;
    for (const char* p = text;;) {
        const char* end = FindByte(p, kLine);
        if (!end) end = FindByte(p, kLineHigh);
        if (!end) end = p + std::char_traits<char>::length(p);
        const std::string line(p, end);
        gdi::RectL lineRect = copy;
        if (!DrawItemText(flags, dc, &lineRect, line.c_str(), nullptr)) result = 0;
        rect->bottom += lineRect.bottom;
        rect->right = std::max(rect->right, lineRect.right);
        copy.top += s_nLineHeight;
        if (!*end) break;
        p = end + 1;  // a separator at the end still starts an (empty) line
    }
    return result;
}

int clsItemPainter::DrawItemText(std::uint32_t flags, gdi::DeviceContext* dc, gdi::RectL* rect, const char* text,
                                 IUserDrawCallback* callback) {
    if (!rect) return 0;
    const bool measure = flags & IPF_MEASURE;
    if (measure) *rect = {};
    if (!dc || !text) return 0;
    if (FindByte(text, kLine) || FindByte(text, kLineHigh)) return DrawLines(flags, dc, rect, text);

    std::int32_t offset = 0;
    if (!measure && (flags & (IPF_CENTRE | IPF_RIGHT))) {
        gdi::RectL scratch;
        DrawItemText(flags | IPF_MEASURE, dc, &scratch, text, nullptr);
        const std::int32_t measured = scratch.right - scratch.left;
        const std::int32_t width = rect->right - rect->left;
        offset = (flags & IPF_CENTRE) ? (width - measured) / 2 : width - measured;
    }

    Walk w;
    w.dc = dc;
    w.rect = rect;
    w.measure = measure;
    w.x = rect->left + offset + ((flags & IPF_INDENT) ? 2 : 0);
    w.y = rect->top;

    const int iconCount = m_pIconStrip ? m_pIconStrip->IconCount() : 0;
    const std::int32_t iconWidth = m_pIconStrip ? m_pIconStrip->m_nIconWidth : 0;
    const std::int32_t iconHeight = m_pIconStrip ? m_pIconStrip->m_nIconHeight : 0;

    if (!measure) {
        if (rect->bottom - rect->top == 0) return 1;
        dc->SetBkMode(gdi::TRANSPARENT);
    }

    gdi::Handle oldFont = 0;
    bool fontSwapped = false;
    gdi::Handle fcFont = 0;  // the latest font an FC command made
    if (m_hFont) {
        oldFont = dc->SelectObject(m_hFont);
        fontSwapped = oldFont != 0;
    }
    const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 0, dc->GetTextColor());
    const gdi::Handle brush = gdi::CreateSolidBrush(dc->GetBkColor());
    const gdi::Handle oldPen = dc->SelectObject(pen);
    const gdi::Handle oldBrush = dc->SelectObject(brush);

    w.reference = dc->GetTextExtentPoint("X");
    const std::int32_t lineHeight = w.reference.cy;
    if (rect->bottom - rect->top < lineHeight) rect->bottom = rect->top + lineHeight;
    s_nLineHeight = lineHeight;

    const std::int32_t columns = std::min<std::int32_t>(m_nColumnCount, static_cast<std::int32_t>(m_vColumnWidths.size()));
    const auto fillBackground = [&] {
        if (!w.filled && !measure && m_nBackgroundMode != 1) FillRectColor(dc, *rect, dc->GetBkColor(), 0);
        w.filled = true;
    };
    const auto columnSeparator = [&] {
        fillBackground();
        if (w.column >= columns) return;
        const std::int32_t stop = w.columnStart + m_vColumnWidths[static_cast<std::size_t>(w.column)];
        if (!measure && IsDrawnLine(m_nVLineStyle))
            FillRectColor(dc, {stop - 1, rect->top, stop, rect->bottom}, m_crVLine,
                          m_nVLineStyle == LINE_DOTTED ? LinePatternBitmap() : 0);
        w.x = stop;
        w.columnStart = stop;
        ++w.column;
    };
    const auto isIcon = [&](unsigned char c) { return c != 0 && static_cast<int>(c) < iconCount; };
    const auto isSpecial = [&](const char* p) {
        if (Utf8SequenceLength(p, nullptr)) return false;
        const auto c = static_cast<unsigned char>(*p);
        return c == 0 || isIcon(c) || c == kTab || c == kEscape || c == kEscapeHigh || c == kColumn ||
               c == kColumnHigh || c == kLine || c == kLineHigh;
    };

    const char* p = text;
    for (;;) {
        const auto c = static_cast<unsigned char>(*p);
        const bool plain = Utf8SequenceLength(p, nullptr) == 0;
        if (plain && isIcon(c)) {
            fillBackground();
            if (!measure)
                DrawTransparentIcon(dc, w.x, w.y, iconWidth, iconHeight, m_pIconStrip->m_hBitmap, m_pIconStrip->m_hMask,
                                    static_cast<std::int32_t>(c) * iconWidth, 0);
            else
                rect->bottom = std::max(rect->bottom, w.y + iconHeight);
            w.x += iconWidth;
            ++p;
        } else if (plain && c == 0) {
            while (w.column < columns) columnSeparator();
            break;
        } else if (plain && c == kTab) {
            if (m_nTabWidth > 0) w.x = (static_cast<std::int16_t>(w.x / m_nTabWidth) + 1) * m_nTabWidth;
            ++p;
        } else if (plain && (c == kColumn || c == kColumnHigh)) {
            columnSeparator();
            ++p;
        } else if (plain && (c == kLine || c == kLineHigh)) {
            ++p;  // only an icon strip that claims the byte can leave one here
        } else if (plain && (c == kEscape || c == kEscapeHigh)) {
            const char a = p[1];
            const char b = a ? p[2] : 0;
            const char name[2] = {static_cast<char>(std::toupper(static_cast<unsigned char>(a))),
                                  static_cast<char>(std::toupper(static_cast<unsigned char>(b)))};
            const std::string_view command(name, 2);
            const char* start = nullptr;
            std::int32_t length = 0;
            const char* cursor = p;
            if (!a || !b) {
                ++p;  // a cut escape is dropped
            } else if (command == "CS" || command == "CE") {
                p += 3;
            } else if (command == "SB") {
                fillBackground();
                if (!measure) {
                    const std::int32_t middle = (rect->top + rect->bottom) / 2;
                    dc->MoveToEx(rect->left, middle);
                    dc->LineTo(rect->right, middle);
                }
                w.x = rect->right;
                p += 3;
            } else if (command == "FC" || command == "BG" || command == "FG" || command == "UD" || command == "DR") {
                TakeArgument(3, &cursor, &start, &length, '.');
                if (command == "FC") {
                    if (const gdi::Handle font = ParseFontSpec(start, length, dc)) {
                        const gdi::Handle previous = dc->SelectObject(font);
                        if (!previous) {
                            gdi::DeleteObject(font);
                        } else {
                            if (!fontSwapped) {
                                oldFont = previous;
                                fontSwapped = true;
                            }
                            if (fcFont) gdi::DeleteObject(fcFont);
                            fcFont = font;
                        }
                    }
                } else if (command == "BG") {
                    dc->SetBkColor(ParseColorSpec(start, length));
                } else if (command == "FG") {
                    if (!(flags & IPF_NOFG)) dc->SetTextColor(ParseColorSpec(start, length));
                } else if (command == "UD") {
                    if (callback) callback->Draw(dc, *rect, "");
                } else {
                    fillBackground();
                    const char* figure = start;
                    DrawVector(w, figure);
                }
                p = cursor;
            } else {
                ++p;  // no command: the escape goes, its two bytes are read as they come
            }
        } else {
            const char* end = p;
            while (!isSpecial(end)) {
                const int n = Utf8SequenceLength(end, nullptr);
                end += n ? n : 1;
            }
            const std::string_view run(p, static_cast<std::size_t>(end - p));
            const gdi::Size size = dc->GetTextExtentPoint(run);
            fillBackground();
            if (!measure) {
                gdi::RectL r{std::max(w.x, rect->left), std::max(w.y, rect->top), std::min(w.x + size.cx, rect->right),
                             std::min(w.y + size.cy, rect->bottom)};
                if (w.column < columns)
                    r.right = std::min(r.right, w.columnStart + m_vColumnWidths[static_cast<std::size_t>(w.column)]);
                if (r.left < r.right && r.top < r.bottom) dc->DrawText(run, &r, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
            } else {
                rect->bottom = std::max(rect->bottom, w.y + size.cy);
            }
            w.x += size.cx;
            p = end;
        }
    }

    // The context as it was, but for its colours and background mode.
    if (fontSwapped) dc->SelectObject(oldFont);
    if (fcFont) gdi::DeleteObject(fcFont);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    gdi::DeleteObject(pen);
    gdi::DeleteObject(brush);
    if (w.drPen) gdi::DeleteObject(w.drPen);
    if (w.drBrush) gdi::DeleteObject(w.drBrush);

    const bool hLine = IsDrawnLine(m_nHLineStyle);
    if (!measure) {
        if (hLine)
            FillRectColor(dc, {0, rect->bottom - 1, rect->right, rect->bottom}, m_crHLine,
                          m_nHLineStyle == LINE_DOTTED ? LinePatternBitmap() : 0);
        if (flags & IPF_FOCUS) {
            gdi::RectL focus = *rect;
            if (hLine) focus.bottom -= 1;
            dc->DrawFocusRect(focus);
        }
    } else {
        if (hLine) rect->bottom += 1;
        rect->right = std::max(rect->right, w.x);
    }
    return 1;
}

void clsItemPainter::DrawVector(Walk& w, const char*& cursor) {
    constexpr std::size_t kMaxPoints = 50;  // the current point and 49 more
    gdi::DeviceContext* dc = w.dc;
    const gdi::PointL origin{w.x, w.y};
    gdi::PointL current = origin;
    std::int32_t maxX = w.x;
    if (!w.measure) {
        dc->MoveToEx(origin.x, origin.y);
        dc->SetBkMode(gdi::OPAQUE);
    }
    const auto note = [&](gdi::PointL pt) {
        maxX = std::max(maxX, pt.x);
        if (w.measure) {
            w.rect->right = std::max(w.rect->right, pt.x);
            w.rect->bottom = std::max(w.rect->bottom, pt.y);
        }
    };
    // A new pen or brush goes in, the one it replaces (made here before) goes.
    const auto keep = [&](gdi::Handle object, gdi::Handle& slot) {
        if (!object) return;
        if (!dc->SelectObject(object)) {
            gdi::DeleteObject(object);
            return;
        }
        if (slot) gdi::DeleteObject(slot);
        slot = object;
    };
    // A colour and numbers up to the next ":" (consumed), split at "/"; the colour, by
    // default the drawing colour.
    const auto objectArgument = [&](clsFieldReader& fields) {
        const char* start = ++cursor;
        while (*cursor && *cursor != ':' && *cursor != '.') ++cursor;
        fields.Init(start, static_cast<std::int32_t>(cursor - start), '/');
        if (*cursor == ':') ++cursor;
        gdi::Colour colour = m_crDrawing;
        fields.ReadColor(0, &colour);
        return colour;
    };

    for (bool going = true; going;) {
        switch (*cursor) {
        case 'M':
            ++cursor;
            ParsePositionSpec(&cursor, &current, origin, w.reference);
            note(current);
            if (!w.measure) dc->MoveToEx(current.x, current.y);
            break;
        case 'D':
        case 'F': {
            const bool filled = *cursor == 'F';
            ++cursor;
            std::vector<gdi::PointL> points{current};
            gdi::PointL dropped = current;  // positions past the last kept point are read and dropped
            for (;;) {
                if (points.size() < kMaxPoints) {
                    gdi::PointL pt = points.back();
                    ParsePositionSpec(&cursor, &pt, origin, w.reference);
                    points.push_back(pt);
                    note(pt);
                    dropped = pt;
                } else {
                    ParsePositionSpec(&cursor, &dropped, origin, w.reference);
                }
                if (*cursor != ',') break;
                ++cursor;
            }
            if (!w.measure) {
                const int n = static_cast<int>(points.size());
                if (filled)
                    dc->Polygon(points.data(), n);
                else
                    dc->Polyline(points.data(), n);
            }
            current = points.back();
            break;
        }
        case 'B': {
            clsFieldReader fields;
            const gdi::Colour colour = objectArgument(fields);
            std::int32_t hatch = -1;
            fields.ReadSigned(1, &hatch);
            const gdi::Handle brush = hatch == -1 ? gdi::CreateSolidBrush(colour) : gdi::CreateHatchBrush(hatch, colour);
            keep(brush, w.drBrush);
            break;
        }
        case 'C':
        case 'P': {
            clsFieldReader fields;
            const gdi::Colour colour = objectArgument(fields);
            std::int32_t style = 0;
            std::int32_t width = 0;
            fields.ReadSigned(1, &style);
            fields.ReadSigned(2, &width);
            const gdi::Handle pen = style < 0 ? 0 : gdi::CreatePen(static_cast<unsigned>(style), width, colour);
            keep(pen, w.drPen);
            break;
        }
        default:
            going = false;
            break;
        }
    }
    w.x = std::max(w.x, maxX);
    if (!w.measure) dc->SetBkMode(gdi::TRANSPARENT);
}
