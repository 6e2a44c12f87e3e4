// A small writer of Windows metafile records for the tests and the bench (never the product):
// calls in their natural argument order, written with the parameters as the format stores
// them (mostly reversed). The fixtures under testdata/wmf are made by it (wmfFixture).
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/wmf.h"

namespace wmf_writer {

namespace gdi = platform::gdi;

// Builds a metafile in memory: each call turns its arguments into 16-bit words, and record()
// appends them to one byte buffer behind a size and a function number. Calls return the writer, so
// they chain, and records stand in the file in call order. The header needs the largest record and
// the object count, so both are kept up along the way and bytes() puts the header together only
// when asked; placeable() sets a checksummed one before it. Neither adds the end record, so eof()
// comes last before them. The free functions below make bitmaps, whole fixture files and a font
// map.
class Writer {
public:
    // Parameters as stored.
    Writer& record(std::uint16_t function, const std::vector<std::uint16_t>& parms) {
        // The size is in words and counts itself (two words) and the function (one): a rectangle
        // with four parameters gives 7, an empty record 3.
        const std::uint32_t size = 3 + static_cast<std::uint32_t>(parms.size());
        put32(size);
        put16(function);
        for (auto w : parms) put16(w);
        largest_ = std::max(largest_, size);
        return *this;
    }
    // Keeps the order given, so callers do the reversing. Each int keeps its low 16 bits, which
    // stores a negative value in two's complement: -40 becomes 0xFFD8.
    Writer& r(std::uint16_t function, std::initializer_list<int> parms) {
        std::vector<std::uint16_t> w;
        for (int v : parms) w.push_back(static_cast<std::uint16_t>(v));
        return record(function, w);
    }
    // Appends a 32-bit value low word first. Raster operations go through it too: SRCCOPY,
    // 0x00CC0020, becomes 0x0020, 0x00CC.
    static void colour(std::vector<std::uint16_t>& w, gdi::Colour c) {
        w.push_back(static_cast<std::uint16_t>(c & 0xFFFF));
        w.push_back(static_cast<std::uint16_t>(c >> 16));
    }

    // The format stores y before x in the coordinate records: windowExt(400, 300) writes 300, 400.
    Writer& windowOrg(int x, int y) { return r(gdi::META_SETWINDOWORG, {y, x}); }
    Writer& windowExt(int x, int y) { return r(gdi::META_SETWINDOWEXT, {y, x}); }
    Writer& viewportOrg(int x, int y) { return r(gdi::META_SETVIEWPORTORG, {y, x}); }
    Writer& viewportExt(int x, int y) { return r(gdi::META_SETVIEWPORTEXT, {y, x}); }
    Writer& mapMode(int m) { return r(gdi::META_SETMAPMODE, {m}); }
    Writer& bkMode(int m) { return r(gdi::META_SETBKMODE, {m}); }
    Writer& bkColour(gdi::Colour c) { return colourRecord(gdi::META_SETBKCOLOR, c); }
    Writer& textColour(gdi::Colour c) { return colourRecord(gdi::META_SETTEXTCOLOR, c); }
    Writer& textAlign(int a) { return r(gdi::META_SETTEXTALIGN, {a}); }
    Writer& saveDC() { return r(gdi::META_SAVEDC, {}); }
    Writer& restoreDC(int n) { return r(gdi::META_RESTOREDC, {n}); }
    // Each creation takes the next index; the header counts them all.
    Writer& pen(int style, int width, gdi::Colour c) {
        // The width is stored as a point whose y goes unused, hence the zero word between the
        // width and the colour.
        std::vector<std::uint16_t> w{static_cast<std::uint16_t>(style), static_cast<std::uint16_t>(width), 0};
        colour(w, c);
        // remove() does not lower this count, so the header states how many objects were ever
        // made, which is at least as many as live at one time.
        ++objects_;
        return record(gdi::META_CREATEPENINDIRECT, w);
    }
    Writer& brush(int style, gdi::Colour c, int hatch = 0) {
        std::vector<std::uint16_t> w{static_cast<std::uint16_t>(style)};
        colour(w, c);
        w.push_back(static_cast<std::uint16_t>(hatch));
        ++objects_;
        return record(gdi::META_CREATEBRUSHINDIRECT, w);
    }
    Writer& patternBrush(int style, const std::vector<std::uint8_t>& dib) {
        // The zero is the colour usage word: the bitmap's colour table holds RGB values, not
        // palette indices.
        std::vector<std::uint16_t> w{static_cast<std::uint16_t>(style), 0};
        appendBytes(w, dib);
        ++objects_;
        return record(gdi::META_DIBCREATEPATTERNBRUSH, w);
    }
    Writer& font(int height, int weight, std::string_view face) {
        // Width, escapement and orientation are zero between height and weight; the four words
        // after the weight hold the eight one-byte fields, from italic to pitch and family.
        std::vector<std::uint16_t> w{static_cast<std::uint16_t>(height), 0, 0, 0, static_cast<std::uint16_t>(weight),
                                     0, 0, 0, 0};
        std::vector<std::uint8_t> name(face.begin(), face.end());
        // The face field is always 32 bytes, padded with zeros. A name needs to stay below 32
        // bytes to keep a zero at its end; anything past 32 is cut.
        name.resize(32, 0);
        appendBytes(w, name);
        ++objects_;
        return record(gdi::META_CREATEFONTINDIRECT, w);
    }
    Writer& select(int i) { return r(gdi::META_SELECTOBJECT, {i}); }
    Writer& remove(int i) { return r(gdi::META_DELETEOBJECT, {i}); }
    Writer& moveTo(int x, int y) { return r(gdi::META_MOVETO, {y, x}); }
    Writer& lineTo(int x, int y) { return r(gdi::META_LINETO, {y, x}); }
    // Points are the exception to the reversed order: x comes before y. The count takes one word,
    // so a figure can have at most 65535 points.
    Writer& poly(std::uint16_t function, const std::vector<gdi::PointL>& pts) {
        std::vector<std::uint16_t> w{static_cast<std::uint16_t>(pts.size())};
        for (const auto& p : pts) {
            w.push_back(static_cast<std::uint16_t>(p.x));
            w.push_back(static_cast<std::uint16_t>(p.y));
        }
        return record(function, w);
    }
    // The counts of all the polygons come before the first point, which is why the list is walked
    // twice. Two squares give 2, 4, 4 and then 16 coordinate words.
    Writer& polyPolygon(const std::vector<std::vector<gdi::PointL>>& polys) {
        std::vector<std::uint16_t> w{static_cast<std::uint16_t>(polys.size())};
        for (const auto& p : polys) w.push_back(static_cast<std::uint16_t>(p.size()));
        for (const auto& p : polys)
            for (const auto& q : p) {
                w.push_back(static_cast<std::uint16_t>(q.x));
                w.push_back(static_cast<std::uint16_t>(q.y));
            }
        return record(gdi::META_POLYPOLYGON, w);
    }
    // The parameter is r_ because one named r would hide the member function r() that the body
    // calls.
    Writer& rectangle(int l, int t, int r_, int b) { return r(gdi::META_RECTANGLE, {b, r_, t, l}); }
    Writer& ellipse(int l, int t, int r_, int b) { return r(gdi::META_ELLIPSE, {b, r_, t, l}); }
    Writer& roundRect(int l, int t, int r_, int b, int w, int h) { return r(gdi::META_ROUNDRECT, {h, w, b, r_, t, l}); }
    // Arc, pie and chord share this layout: the end point, the start point, then the box, each
    // backwards.
    Writer& arcLike(std::uint16_t function, int l, int t, int r_, int b, int xs, int ys, int xe, int ye) {
        return r(function, {ye, xe, ys, xs, b, r_, t, l});
    }
    // The string lies between its length and the position, so y is found only after rounding the
    // length up to whole words: "Orbel" takes 3 words, and the record 9.
    Writer& textOut(int x, int y, std::string_view text) {
        std::vector<std::uint16_t> w{static_cast<std::uint16_t>(text.size())};
        appendBytes(w, std::vector<std::uint8_t>(text.begin(), text.end()));
        w.push_back(static_cast<std::uint16_t>(y));
        w.push_back(static_cast<std::uint16_t>(x));
        return record(gdi::META_TEXTOUT, w);
    }
    // The rectangle is written whenever rect is given, left first and not reversed. The options
    // word is not derived from it, so a caller passing a rectangle must also set the option that
    // announces it.
    Writer& extTextOut(int x, int y, unsigned options, const gdi::RectL* rect, std::string_view text) {
        std::vector<std::uint16_t> w{static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(x),
                                     static_cast<std::uint16_t>(text.size()), static_cast<std::uint16_t>(options)};
        if (rect)
            for (int v : {rect->left, rect->top, rect->right, rect->bottom}) w.push_back(static_cast<std::uint16_t>(v));
        appendBytes(w, std::vector<std::uint8_t>(text.begin(), text.end()));
        return record(gdi::META_EXTTEXTOUT, w);
    }
    Writer& patBlt(int x, int y, int width, int height, std::uint32_t rop) {
        std::vector<std::uint16_t> w;
        colour(w, rop);
        for (int v : {height, width, y, x}) w.push_back(static_cast<std::uint16_t>(v));
        return record(gdi::META_PATBLT, w);
    }
    Writer& stretchDib(int x, int y, int width, int height, int xs, int ys, int ws, int hs,
                       const std::vector<std::uint8_t>& dib, std::uint32_t rop = gdi::SRCCOPY) {
        std::vector<std::uint16_t> w;
        colour(w, rop);
        // The leading zero is the colour usage; then come the source size and origin, and the
        // target size and origin, each pair reversed. The bitmap runs to the end of the record,
        // its length following from the record's size.
        for (int v : {0, hs, ws, ys, xs, height, width, y, x}) w.push_back(static_cast<std::uint16_t>(v));
        appendBytes(w, dib);
        return record(gdi::META_STRETCHDIB, w);
    }
    Writer& dibBitBlt(int x, int y, int width, int height, int xs, int ys, const std::vector<std::uint8_t>& dib,
                      std::uint32_t rop = gdi::SRCCOPY) {
        std::vector<std::uint16_t> w;
        colour(w, rop);
        // Unlike in stretchDib() there is no colour usage and no source size: the copy is one to
        // one, so the target's size serves for both.
        for (int v : {ys, xs, height, width, y, x}) w.push_back(static_cast<std::uint16_t>(v));
        appendBytes(w, dib);
        return record(gdi::META_DIBBITBLT, w);
    }
    Writer& eof() { return r(gdi::META_EOF, {}); }
    // Counts objects made by records written with r() (n may be negative).
    Writer& made(int n) {
        objects_ += n;
        return *this;
    }

    // The metafile: header (type 1, version 0x300) and the records so far.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        // The length in words: the nine of this header and the body, which is always an even
        // number of bytes since put16() alone fills it. The placeable header is not counted.
        const std::uint32_t words = 9 + static_cast<std::uint32_t>(body_.size() / 2);
        // Keeps the low 16 bits only, so the two-word fields below are split by hand, low word
        // first.
        auto p16 = [&](std::uint32_t v) {
            out.push_back(static_cast<std::uint8_t>(v & 0xFF));
            out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        };
        p16(1);
        p16(9);
        p16(0x300);
        p16(words & 0xFFFF);
        p16(words >> 16);
        p16(static_cast<std::uint32_t>(objects_));
        p16(largest_ & 0xFFFF);
        p16(largest_ >> 16);
        p16(0);
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }
    // With the 22-byte placeable header before it.
    std::vector<std::uint8_t> placeable(gdi::RectL bounds, int unitsPerInch) const {
        // The key 0x9AC6CDD7, low word first, then a zero handle.
        std::vector<std::uint16_t> h{0xCDD7, 0x9AC6, 0};
        for (int v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) h.push_back(static_cast<std::uint16_t>(v));
        h.push_back(static_cast<std::uint16_t>(unitsPerInch));
        h.push_back(0);
        h.push_back(0);
        // The checksum is the exclusive or of the ten words before it, so it must be taken before
        // it is appended itself. For the fixtures' bounds of 400 x 300 at 1440 it is 0x520D.
        std::uint16_t sum = 0;
        for (auto w : h) sum ^= w;
        h.push_back(sum);
        std::vector<std::uint8_t> out;
        for (auto w : h) {
            out.push_back(static_cast<std::uint8_t>(w & 0xFF));
            out.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        const auto body = bytes();
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    Writer& colourRecord(std::uint16_t function, gdi::Colour c) {
        std::vector<std::uint16_t> w;
        colour(w, c);
        return record(function, w);
    }
    // Packs two bytes a word, the first in the low half, so that put16() writes them out in their
    // original order. An odd last byte gets a zero partner: the "l" of "Orbel" becomes 0x006C.
    static void appendBytes(std::vector<std::uint16_t>& w, const std::vector<std::uint8_t>& b) {
        for (std::size_t i = 0; i < b.size(); i += 2)
            w.push_back(static_cast<std::uint16_t>(b[i] | (i + 1 < b.size() ? b[i + 1] << 8 : 0)));
    }
    // Splitting by shifts makes the file little-endian whatever the host's byte order.
    void put16(std::uint16_t v) {
        body_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        body_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void put32(std::uint32_t v) {
        put16(static_cast<std::uint16_t>(v & 0xFFFF));
        put16(static_cast<std::uint16_t>(v >> 16));
    }
    std::vector<std::uint8_t> body_;
    int objects_ = 0;
    // In words, like the size field it is taken from.
    std::uint32_t largest_ = 0;
};

// A packed bottom-up DIB of 24 bits a pixel; colour(x, y) with y from the top.
template <class F>
std::vector<std::uint8_t> dib24(int width, int height, F colour) {
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes 16, width 16
    // takes exactly 48.
    const int stride = (width * 3 + 3) / 4 * 4;
    // Zero filling also settles the row padding and the header fields not set below, among them
    // the compression, where zero means uncompressed.
    std::vector<std::uint8_t> out(40 + static_cast<std::size_t>(stride) * height, 0);
    auto p32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    p32(0, 40);
    p32(4, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as stored bottom-up, which the row arithmetic below relies
    // on.
    p32(8, static_cast<std::uint32_t>(height));
    out[12] = 1;
    out[14] = 24;
    p32(20, static_cast<std::uint32_t>(stride * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const gdi::Colour c = colour(x, y);
            // The top row goes last: in a 16 x 8 picture pixel (0, 0) lands at 40 + 7 * 48 = 376.
            // The bytes of a pixel run blue, green, red.
            const std::size_t at = 40 + static_cast<std::size_t>(height - 1 - y) * stride + 3 * x;
            out[at] = static_cast<std::uint8_t>(gdi::GetBValue(c));
            out[at + 1] = static_cast<std::uint8_t>(gdi::GetGValue(c));
            out[at + 2] = static_cast<std::uint8_t>(gdi::GetRValue(c));
        }
    return out;
}

// An 8 x 8 one-bit DIB; rows from the top, bit 7 left, a clear bit the first colour, a set
// bit the second.
inline std::vector<std::uint8_t> dib1(const std::uint8_t (&rows)[8], gdi::Colour clear, gdi::Colour set) {
    // Header, two palette entries of four bytes, and eight rows of one byte padded to four: 80
    // bytes.
    std::vector<std::uint8_t> out(40 + 8 + 8 * 4, 0);
    out[0] = 40;
    out[4] = 8;
    out[8] = 8;
    out[12] = 1;
    out[14] = 1;
    for (int i = 0; i < 2; ++i) {
        const gdi::Colour c = i ? set : clear;
        out[40 + 4 * i] = static_cast<std::uint8_t>(gdi::GetBValue(c));
        out[41 + 4 * i] = static_cast<std::uint8_t>(gdi::GetGValue(c));
        out[42 + 4 * i] = static_cast<std::uint8_t>(gdi::GetRValue(c));
    }
    // Only the first byte of each row carries pixels. rows[0] goes to byte 76 and rows[7] to byte
    // 48, as the bitmap is bottom-up.
    for (int y = 0; y < 8; ++y) out[48 + (7 - y) * 4] = rows[y];
    return out;
}

// The three fixtures, each a placeable file of 400 x 300 units at 1440 units an inch.
inline constexpr gdi::RectL kFixtureBounds{0, 0, 400, 300};

// A name other than the three below gives a valid file with the white ground alone.
inline std::vector<std::uint8_t> wmfFixture(std::string_view name) {
    Writer w;
    w.windowOrg(0, 0).windowExt(400, 300);
    // A white ground over the whole picture, so that every renderer finds the same extent.
    w.pen(gdi::PS_NULL, 0, 0).brush(gdi::BS_SOLID, gdi::RGB(255, 255, 255)).select(0).select(1);
    // Freeing both slots lets the objects of each branch count from 0 again, as a new object takes
    // the lowest free index.
    w.rectangle(0, 0, 400, 300).remove(0).remove(1);
    if (name == "lines") {
        w.pen(gdi::PS_SOLID, 0, gdi::RGB(200, 0, 0)).select(0);
        w.moveTo(10, 10).lineTo(390, 10).moveTo(10, 20).lineTo(200, 120);
        w.pen(gdi::PS_SOLID, 8, gdi::RGB(0, 0, 200)).select(1);
        w.poly(gdi::META_POLYLINE, {{20, 150}, {100, 200}, {180, 150}, {260, 200}});
        w.brush(gdi::BS_SOLID, gdi::RGB(0, 160, 0)).select(2);
        w.pen(gdi::PS_SOLID, 0, gdi::RGB(0, 0, 0)).select(3);
        w.poly(gdi::META_POLYGON, {{220, 30}, {380, 40}, {300, 130}});
        w.rectangle(20, 220, 120, 290);
        // With the null brush only the ellipse's outline is drawn; then the green brush is back
        // for the next figure.
        w.brush(gdi::BS_NULL, 0).select(4).ellipse(150, 220, 250, 290).select(2);
        // Both squares run the same way round, so the inner one is a hole only under the alternate
        // fill mode, the default, which no record here changes.
        w.polyPolygon({{{280, 210}, {390, 210}, {390, 290}, {280, 290}}, {{310, 230}, {360, 230}, {360, 270}, {310, 270}}});
        w.select(0).remove(1).remove(2).remove(3).remove(4);
    } else if (name == "brushes") {
        w.bkMode(gdi::OPAQUE).bkColour(gdi::RGB(255, 255, 0));
        w.pen(gdi::PS_SOLID, 0, gdi::RGB(0, 0, 0)).select(0);
        w.brush(gdi::BS_SOLID, gdi::RGB(0, 0, 255)).select(1);
        w.rectangle(10, 10, 130, 90);
        // The cells stand three in a row: at 0 gives x 143, y 7, at 2 gives x 319, and at 3 starts
        // the second row at x 143, y 95. slot stays 2 throughout, because each hatch is removed
        // before the next is made.
        int slot = 2, at = 0;
        // The diagonal hatches are left out: libwmf draws each as the other.
        for (int hatch : {gdi::HS_HORIZONTAL, gdi::HS_VERTICAL, gdi::HS_CROSS, gdi::HS_DIAGCROSS}) {
            w.brush(gdi::BS_HATCHED, gdi::RGB(200, 0, 0), hatch).select(slot);
            // Where libwmf, which starts a hatch at the figure, and GDI, which starts it at
            // the device origin, agree.
            const int x = 143 + (at % 3) * 88, y = 7 + (at / 3) * 88;
            ++at;
            w.rectangle(x, y, x + 80, y + 80);
            // The solid brush is selected first so that the hatch is no longer in use when it is
            // deleted.
            w.select(1).remove(slot);
        }
        // Squares of four pixels: the upper left one has its bits set and so takes the second
        // colour, yellow.
        const std::uint8_t checks[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
        w.patternBrush(gdi::BS_DIBPATTERN, dib1(checks, gdi::RGB(0, 128, 0), gdi::RGB(255, 255, 0))).select(2);
        w.rectangle(10, 190, 200, 290);
        w.brush(gdi::BS_NULL, 0).select(3);
        w.rectangle(220, 200, 390, 290);
        w.select(1).remove(2).remove(3);
    } else if (name == "texts") {
        // On the baseline: each renderer has its own faces, whose ascents differ.
        w.bkMode(gdi::TRANSPARENT).textColour(gdi::RGB(0, 0, 160)).textAlign(gdi::TA_BASELINE);
        // A negative height asks for the em height, not the height of the whole character cell.
        w.font(-40, 400, "Arial").select(0);
        w.textOut(20, 60, "Orbel");
        w.font(-30, 700, "Times New Roman").select(1);
        w.textColour(gdi::RGB(160, 0, 0));
        w.extTextOut(20, 120, 0, nullptr, "Cafe");
        // Four quarters of different colours, red over green on the left and blue over black on
        // the right, so a mirrored or upside-down picture looks different.
        const auto picture = dib24(16, 8, [](int x, int y) {
            return x < 8 ? (y < 4 ? gdi::RGB(255, 0, 0) : gdi::RGB(0, 255, 0)) : (y < 4 ? gdi::RGB(0, 0, 255) : gdi::RGB(0, 0, 0));
        });
        w.stretchDib(220, 20, 160, 80, 0, 0, 16, 8, picture);
        w.dibBitBlt(220, 200, 16, 8, 0, 0, picture);
        // Rounded and cut figures below.
        w.pen(gdi::PS_SOLID, 0, gdi::RGB(0, 0, 0)).select(2);
        w.brush(gdi::BS_SOLID, gdi::RGB(0, 160, 160)).select(3);
        w.roundRect(20, 150, 120, 210, 40, 30);
        // Arcs run anticlockwise from start to end: from the right, (100, 255), to the top, (60,
        // 220), which leaves the upper right quarter.
        w.arcLike(gdi::META_PIE, 20, 220, 100, 290, 100, 255, 60, 220);
        w.arcLike(gdi::META_CHORD, 110, 220, 200, 290, 200, 220, 110, 290);
        w.arcLike(gdi::META_ARC, 270, 130, 390, 190, 390, 130, 270, 190);
        // Written raw, as stored: two words of colour, y, x, so a black pixel at (300, 250).
        w.r(gdi::META_SETPIXEL, {0, 0, 250, 300});
        w.select(0).select(2).remove(3);
    }
    w.eof();
    return w.placeable(kFixtureBounds, 1440);
}

// A ghostscript font map giving libwmf's standard faces the Liberation 2 files our fonts read,
// so that libwmf's wmf2gd (--wmf-gs-fontmap) needs no fonts of its own installed.
inline std::string libwmfFontMap() {
    const std::string dir = "/usr/share/fonts/truetype/liberation2/";
    const char* faces[][2] = {{"Times-Roman", "Serif-Regular"}, {"Times-Italic", "Serif-Italic"},
                              {"Times-Bold", "Serif-Bold"}, {"Times-BoldItalic", "Serif-BoldItalic"},
                              {"Helvetica", "Sans-Regular"}, {"Helvetica-Oblique", "Sans-Italic"},
                              {"Helvetica-Bold", "Sans-Bold"}, {"Helvetica-BoldOblique", "Sans-BoldItalic"},
                              {"Courier", "Mono-Regular"}, {"Courier-Oblique", "Mono-Italic"},
                              {"Courier-Bold", "Mono-Bold"}, {"Courier-BoldOblique", "Mono-BoldItalic"},
                              {"Symbol", "Sans-Regular"}, {"ZapfDingbats", "Sans-Regular"}};
    std::string out;
    // One entry a line: the PostScript name after a slash, the file in brackets, and a semicolon.
    // The last two names, symbol faces, get the plain sans file.
    for (const auto& f : faces) out += std::string("/") + f[0] + " (" + dir + "Liberation" + f[1] + ".ttf) ;\n";
    return out;
}

}  // namespace wmf_writer
