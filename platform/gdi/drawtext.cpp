// USER's DrawText on the device context: lines, tabs, "&" prefixes, alignment and clipping
// over TextOut, so text here draws exactly as TextOut draws it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include "platform/gdi/metafile_record.h"
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/syscolours.h"

namespace platform::gdi {

namespace {

// A line as drawn: its characters with the prefixes taken out, and the byte ranges of the
// characters a prefix underlines.
struct Line {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> underlined;
};

// The length of the UTF-8 character at i (a byte that starts no well-formed one is one).
std::size_t charLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0xC2 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

Line takePrefixes(std::string_view s, bool prefixes) {
    Line line;
    if (!prefixes) {
        line.text = s;
        return line;
    }
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '&') {
            ++i;
            if (i >= s.size()) break;  // a lone "&" at the end shows nothing
            if (s[i] == '&') {
                line.text += '&';
                ++i;
                continue;
            }
            const std::size_t n = charLength(s, i);
            line.underlined.push_back({line.text.size(), n});
            line.text.append(s.substr(i, n));
            i += n;
            continue;
        }
        const std::size_t n = charLength(s, i);
        line.text.append(s.substr(i, n));
        i += n;
    }
    return line;
}

std::vector<std::string_view> splitLines(std::string_view s, bool single) {
    std::vector<std::string_view> lines;
    if (single) {
        lines.push_back(s);
        return lines;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n') continue;
        lines.push_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(s.substr(start));
    return lines;
}

}  // namespace

int DeviceContext::DrawText(std::string_view text, const RectL* rect, unsigned format) {
    if (!rect) return 0;
    RecordScope rec(*this);
    if (rec)
        rec.call(MetaOp::DrawText, {rect->left, rect->top, rect->right, rect->bottom,
                                    static_cast<std::int32_t>(format)}, 2, text);
    TextMetric tm;
    if (!GetTextMetrics(tm)) return 0;
    const bool single = (format & DT_SINGLELINE) != 0;
    // Positions are worked out in 64 bits, so no spacing or size a caller (or a foreign
    // metafile) gives overflows, and held to the 32-bit range where they are drawn.
    const std::int64_t tabWidth = 8 * std::max<std::int64_t>(1, tm.tmAveCharWidth);
    const auto at32 = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };

    // The x of each byte offset of a line from its start, tabs going to the next multiple of
    // eight average widths: each piece between tabs measured once, so a line of any length
    // is laid out in one pass.
    const auto layout = [&](std::string_view s) {
        std::vector<std::int64_t> xs(s.size() + 1, 0);
        std::int64_t x = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= s.size(); ++i) {
            const bool tab = i < s.size() && s[i] == '\t' && (format & DT_EXPANDTABS);
            if (i < s.size() && !tab) continue;
            const std::vector<int> at = textPositions(s.substr(start, i - start));
            for (std::size_t k = 0; k < at.size(); ++k) xs[start + k] = x + at[k];
            x = xs[i];
            if (tab) xs[i + 1] = x = (x / tabWidth + 1) * tabWidth;
            start = i + 1;
        }
        return xs;
    };

    std::vector<Line> lines;
    for (std::string_view l : splitLines(text, single))
        lines.push_back(takePrefixes(l, !(format & DT_NOPREFIX)));

    // DT_VCENTER and DT_BOTTOM place single lines only; other text starts at the top.
    std::int64_t y = rect->top;
    if (single && (format & DT_VCENTER))
        y = rect->top + (std::int64_t{rect->bottom} - rect->top - tm.tmHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y = std::int64_t{rect->bottom} - tm.tmHeight;
    const std::int64_t firstTop = y;

    const int saved = SaveDC();
    SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    if (!(format & DT_NOCLIP)) IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
    const Handle underline = CreateSolidBrush(state_.textColour);
    for (const Line& line : lines) {
        const std::string_view s = line.text;
        const std::vector<std::int64_t> xs = layout(s);
        std::int64_t x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (std::int64_t{rect->right} - rect->left - xs.back()) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - xs.back();
        std::size_t start = 0;
        for (std::size_t i = 0; i <= s.size(); ++i) {
            const bool tab = i < s.size() && s[i] == '\t' && (format & DT_EXPANDTABS);
            if (i < s.size() && !tab) continue;
            if (i > start) TextOut(at32(x + xs[start]), at32(y), s.substr(start, i - start));
            start = i + 1;
        }
        for (const auto& [at, n] : line.underlined) {
            const RectL bar{at32(x + xs[at]), at32(y + tm.tmAscent + 1), at32(x + xs[at + n]), at32(y + tm.tmAscent + 2)};
            FillRect(bar, underline);
        }
        y += tm.tmHeight;
    }
    DeleteObject(underline);
    RestoreDC(saved);
    // From the top of the rectangle to the bottom of the text when it was placed lower.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return at32(y - rect->top);
    return at32(y - firstTop);
}

bool DeviceContext::DrawState(std::string_view text, int length, int x, int y, int cx, int cy,
                              unsigned flags) {
    if ((flags & 0x000F) != DST_TEXT) return false;
    RecordScope rec(*this);
    if (rec) rec.call(MetaOp::DrawState, {length, x, y, cx, cy, static_cast<std::int32_t>(flags)}, 1, text, 1);
    if (length > 0) {
        // A length counts characters, as the text's own run does.
        std::size_t end = 0;
        for (int n = 0; n < length && end < text.size(); ++n) end += charLength(text, end);
        text = text.substr(0, end);
    }
    const int saved = SaveDC();
    if (saved == 0) return false;
    if (cx > 0 && cy > 0) IntersectClipRect(x, y, x + cx, y + cy);
    SetBkMode(TRANSPARENT);
    const unsigned format = DT_NOPREFIX | DT_EXPANDTABS | DT_NOCLIP;
    const auto draw = [&](int dx, int dy) {
        const RectL box{x + dx, y + dy, x + dx + std::max(cx, 0), y + dy + std::max(cy, 0)};
        return DrawText(text, &box, format) != 0 || text.empty();
    };
    bool ok = true;
    if (flags & DSS_DISABLED) {
        SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        ok = draw(1, 1);
        SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        ok = draw(0, 0) && ok;
    } else {
        ok = draw(0, 0);
    }
    RestoreDC(saved);
    return ok;
}

}  // namespace platform::gdi
