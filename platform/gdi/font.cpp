/*
 * Turns a LogFont into pixel metrics, character widths and outlines taken from TrueType files. The
 * face name and pitch bits pick one of three families, weight and slant pick the file, and the
 * file is parsed once into a FontFace that stays in font units and is shared by path. A
 * FontInstance holds such a face and its measure() works out the scales that every later width,
 * outline and line position uses, so it runs in the constructor. Where no face could be had, the
 * instance keeps the error text, its widths are 0 and no font object is handed out. One lock
 * guards the shared faces, and another in each face guards its outline cache.
 */
#include "platform/gdi/font.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include "platform/sys/sys.h"

namespace platform::gdi {

namespace {

// Big-endian reads that answer nullopt past the end, so a damaged file cannot be overrun.
class Bytes {
public:
    Bytes() = default;
    // A view only: the bytes must outlive it. Copies are cheap and point at the same data.
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t size() const { return size_; }
    // The length test subtracts from size_ instead of adding to `at`, so an offset near the top of
    // the range cannot wrap round and pass.
    std::optional<std::uint32_t> u(std::size_t at, int width) const {
        if (at > size_ || size_ - at < static_cast<std::size_t>(width)) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i) v = v << 8 | data_[at + i];
        return v;
    }
    // The fixed-width reads give 0 past the end, so a caller for whom 0 is a plausible value must
    // check the size itself or use u().
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(u(at, 2).value_or(0)); }
    std::int16_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return u(at, 4).value_or(0); }
    std::uint8_t u8(std::size_t at) const { return static_cast<std::uint8_t>(u(at, 1).value_or(0)); }
    // All or nothing: a range that runs even one byte past the end gives an empty view, which
    // callers treat as an absent table or glyph.
    Bytes sub(std::size_t at, std::size_t length) const {
        if (at > size_ || size_ - at < length) return {};
        return {data_ + at, length};
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The horizontal extent of a glyph's ink in font units. It stays empty for a glyph without data or
// whose xMax is not above its xMin.
struct GlyphBox {
    std::int16_t xMin = 0, xMax = 0;
    bool empty = true;
};

}  // namespace

// One TrueType file read whole: the tables the metrics need and the outlines, in font units.
class FontFace {
public:
    static std::shared_ptr<const FontFace> load(const std::string& path, std::string& error);
    // The face in a file's bytes; `name` says which file in the error.
    static std::shared_ptr<const FontFace> parse(std::vector<std::uint8_t> bytes, const std::string& name,
                                                 std::string& error);

    int unitsPerEm = 2048;
    int winAscent = 0, winDescent = 0;
    int hheaAscender = 0, hheaDescender = 0, lineGap = 0, advanceMax = 0;
    int avgCharWidth = 0;
    int underlinePosition = 0, underlineThickness = 0;
    int strikeoutPosition = 0, strikeoutSize = 0;
    std::uint8_t firstChar = 0, lastChar = 0;

    // Glyph 0 stands for "not in the font", and characters above U+FFFF get it too because the map
    // ends there.
    std::uint16_t glyphFor(char32_t c) const { return c < cmap_.size() ? cmap_[c] : 0; }
    int advanceOf(std::uint16_t g) const {
        // With no advances the index below would wrap, so this case leaves first; otherwise a
        // glyph number past the table takes the last advance.
        if (advances_.empty()) return 0;
        return advances_[std::min<std::size_t>(g, advances_.size() - 1)];
    }
    GlyphBox boxOf(std::uint16_t g) const { return g < boxes_.size() ? boxes_[g] : GlyphBox{}; }
    // The outline in font units, y up; empty for a blank or unreadable glyph.
    const QPainterPath& outline(std::uint16_t g) const;

private:
    Bytes glyphData(std::uint16_t g) const;
    void addOutline(QPainterPath& path, std::uint16_t g, const QTransform& t, int depth, int& budget) const;

    std::vector<std::uint8_t> file_;
    // Views into file_, so file_ must not be resized or replaced once parse() has set them.
    Bytes glyf_, loca_;
    bool longLoca_ = false;
    int numGlyphs_ = 0;
    std::vector<std::uint16_t> cmap_;  // the Basic Multilingual Plane
    std::vector<std::uint16_t> advances_;
    std::vector<GlyphBox> boxes_;
    // Mutable because outline() is const yet fills the cache, and one face serves many fonts,
    // perhaps on several threads.
    mutable std::mutex outlineLock_;
    mutable std::map<std::uint16_t, QPainterPath> outlines_;
};

std::shared_ptr<const FontFace> FontFace::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the font file " + path;
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    // A failed tellg gives -1, and files above 2^28 bytes (256 MiB) are refused before any memory
    // is reserved for them.
    if (size < 0 || size > (std::streamoff{1} << 28)) {
        error = "the font file " + path + " cannot be read";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "the font file " + path + " cannot be read";
        return nullptr;
    }
    return parse(std::move(bytes), path, error);
}

std::shared_ptr<const FontFace> FontFace::parse(std::vector<std::uint8_t> bytes, const std::string& path,
                                                std::string& error) {
    auto face = std::make_shared<FontFace>();
    // The bytes move into the face before any view is made, so that all the views below point at
    // the buffer the face keeps.
    face->file_ = std::move(bytes);
    Bytes f(face->file_.data(), face->file_.size());

    std::map<std::string, Bytes> tables;
    const int count = f.u16(4);
    for (int i = 0; i < count; ++i) {
        // The table directory starts after a 12-byte header and has 16 bytes an entry: tag,
        // checksum, offset, length. The second entry is at 28.
        const std::size_t at = 12 + 16 * static_cast<std::size_t>(i);
        auto tag = f.u(at, 4);
        if (!tag) break;
        std::string name{static_cast<char>(*tag >> 24), static_cast<char>(*tag >> 16 & 0xFF),
                         static_cast<char>(*tag >> 8 & 0xFF), static_cast<char>(*tag & 0xFF)};
        // A table lying partly outside the file becomes an empty view and is reported below as
        // unreadable. If a tag occurs twice, the later entry wins.
        tables[name] = f.sub(f.u32(at + 8), f.u32(at + 12));
    }
    // Indexing with [] adds an empty view for a missing tag, so missing, empty and out-of-range
    // tables all fail the same test.
    for (const char* need : {"head", "hhea", "hmtx", "maxp", "OS/2", "post", "cmap", "loca", "glyf"}) {
        if (tables[need].size() == 0) {
            error = "the font file " + path + " has no readable '" + need + "' table";
            return nullptr;
        }
    }
    const Bytes head = tables["head"], hhea = tables["hhea"], os2 = tables["OS/2"], post = tables["post"];
    face->unitsPerEm = head.u16(18);
    face->longLoca_ = head.s16(50) != 0;
    face->hheaAscender = hhea.s16(4);
    face->hheaDescender = hhea.s16(6);
    face->lineGap = hhea.s16(8);
    face->advanceMax = hhea.u16(10);
    face->strikeoutSize = os2.s16(26);
    face->strikeoutPosition = os2.s16(28);
    face->winAscent = os2.u16(74);
    face->winDescent = os2.u16(76);
    face->underlinePosition = post.s16(8);
    face->underlineThickness = post.s16(10);
    face->numGlyphs_ = tables["maxp"].u16(4);
    // measure() divides by unitsPerEm and by the sum of the two win heights, so neither may be
    // zero in a face that is handed out.
    if (face->unitsPerEm < 16 || face->winAscent + face->winDescent <= 0 || face->numGlyphs_ == 0) {
        error = "the font file " + path + " has damaged metrics";
        return nullptr;
    }

    // Advances: the last long metric repeats for the glyphs after it.
    const Bytes hmtx = tables["hmtx"];
    // Held to the glyph count, and not 0, because the loop below reads entry longMetrics - 1. With
    // 5 glyphs and 3 long metrics, glyphs 3 and 4 both read entry 2.
    const int longMetrics = std::min<int>(hhea.u16(34), face->numGlyphs_);
    if (longMetrics == 0) {
        error = "the font file " + path + " has no advance widths";
        return nullptr;
    }
    face->advances_.resize(static_cast<std::size_t>(face->numGlyphs_));
    for (int g = 0; g < face->numGlyphs_; ++g)
        face->advances_[g] = hmtx.u16(4 * static_cast<std::size_t>(std::min(g, longMetrics - 1)));

    face->glyf_ = tables["glyf"];
    face->loca_ = tables["loca"];
    face->boxes_.resize(face->advances_.size());
    for (int g = 0; g < face->numGlyphs_; ++g) {
        const Bytes data = face->glyphData(static_cast<std::uint16_t>(g));
        // A glyph's header is 10 bytes: the contour count, then xMin, yMin, xMax and yMax. Only
        // the two x values are kept, for abcWidths(). Shorter data leaves the box empty.
        if (data.size() >= 10)
            face->boxes_[g] = GlyphBox{data.s16(2), data.s16(6), data.s16(6) <= data.s16(2)};
    }

    // Character map: a Unicode subtable, format 4 (segments) or 12 (groups).
    const Bytes cmap = tables["cmap"];
    Bytes best;
    int bestFormat = 0;
    for (int i = 0, n = cmap.u16(2); i < n; ++i) {
        const std::size_t at = 4 + 8 * static_cast<std::size_t>(i);
        const int platform = cmap.u16(at), encoding = cmap.u16(at + 2);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const std::uint32_t offset = cmap.u32(at + 4);
        const int format = cmap.u16(offset);
        // Format 12 replaces format 4 wherever it stands in the list, and of two subtables with
        // the same format the first one is kept.
        if (!unicode || (format != 4 && format != 12) || format <= bestFormat) continue;
        // Format 4 stores its length as 16 bits at offset 2; format 12 has a reserved word there
        // and stores 32 bits at offset 4.
        const std::size_t length = format == 4 ? cmap.u16(offset + 2) : cmap.u32(offset + 4);
        const Bytes sub = cmap.sub(offset, length);
        // A subtable whose stated length runs past the table is skipped, leaving an earlier choice
        // in place.
        if (sub.size() == 0) continue;
        best = sub;
        bestFormat = format;
    }
    face->cmap_.assign(0x10000, 0);
    // A sound map covers each character once; overlapping ranges of a damaged one stop here.
    long budget = 4L * 0x10000;
    // Stores one mapping, ignoring characters or glyphs out of range, and answers false once the
    // budget is spent. The caller then leaves the current range; each later range can still store
    // its first character before it stops too.
    auto put = [&](std::uint32_t c, std::uint32_t g) {
        if (c < face->cmap_.size() && g < static_cast<std::uint32_t>(face->numGlyphs_))
            face->cmap_[c] = static_cast<std::uint16_t>(g);
        return --budget > 0;
    };
    if (bestFormat == 4) {
        const std::size_t segs = best.u16(6) / 2;
        // Four parallel arrays of 16-bit words, with one padding word after the end codes. For 2
        // segments they start at 14, 20, 24 and 28.
        const std::size_t ends = 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                          ranges = deltas + 2 * segs;
        for (std::size_t s = 0; s < segs; ++s) {
            const std::uint32_t end = best.u16(ends + 2 * s), start = best.u16(starts + 2 * s);
            const std::uint16_t delta = best.u16(deltas + 2 * s), range = best.u16(ranges + 2 * s);
            // U+FFFF is left out: it is no character, and the closing segment of a format 4 table
            // exists only to cover it.
            for (std::uint32_t c = start; c <= end && c < 0xFFFF; ++c) {
                std::uint32_t g;
                if (range == 0) {
                    // The delta is added modulo 65536, so large values act as negative ones:
                    // character 65 with delta 65507 gives 65572, which wraps to glyph 36.
                    g = (c + delta) & 0xFFFF;
                } else {
                    // The range value is a byte offset counted from its own position in the table,
                    // hence the address of that word in the sum. An entry of 0 means no glyph and
                    // must stay 0, so the delta is added only to others.
                    g = best.u16(ranges + 2 * s + range + 2 * (c - start));
                    if (g != 0) g = (g + delta) & 0xFFFF;
                }
                if (!put(c, g)) break;
            }
        }
    } else if (bestFormat == 12) {
        const std::uint32_t groups = best.u32(12);
        // The group count comes from the file, so each 12-byte group must also fit in the subtable
        // before it is read.
        for (std::uint32_t i = 0; i < groups && 16 + 12 * static_cast<std::size_t>(i) + 12 <= best.size(); ++i) {
            const std::size_t at = 16 + 12 * static_cast<std::size_t>(i);
            // The end is held to the last character of the map. A group that starts above U+FFFF
            // then has start > end and adds nothing.
            const std::uint32_t start = best.u32(at), end = std::min<std::uint32_t>(best.u32(at + 4), 0xFFFF);
            for (std::uint32_t c = start; c <= end; ++c)
                if (!put(c, best.u32(at + 8) + (c - start))) break;
        }
    } else {
        error = "the font file " + path + " has no Unicode character map";
        return nullptr;
    }
    // The average width weighs the lower-case letters and the blank by their frequency in
    // English text, as the table's first versions did: the recent files average all their
    // glyphs instead, which would part them from the faces they stand in for.
    static constexpr int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                        56, 17, 4,  49, 56, 71,  31, 10, 18, 3,  18, 2, 166};
    // The weights add up to 1000, so dividing by 1000 gives the mean: a face whose advances are
    // all 1229 gets 1229.
    long weighted = 0;
    for (int i = 0; i < 27; ++i)
        weighted += static_cast<long>(weights[i]) * face->advanceOf(face->glyphFor(i < 26 ? U'a' + i : U' '));
    face->avgCharWidth = static_cast<int>(weighted / 1000);
    // The lowest and highest codes below 256 that have a glyph; both come out as 0 when there is
    // none.
    int first = -1, last = 0;
    for (int c = 0; c < 256; ++c) {
        if (face->cmap_[c] == 0) continue;
        if (first < 0) first = c;
        last = c;
    }
    face->firstChar = static_cast<std::uint8_t>(std::max(first, 0));
    face->lastChar = static_cast<std::uint8_t>(last);
    return face;
}

Bytes FontFace::glyphData(std::uint16_t g) const {
    if (g >= numGlyphs_) return {};
    // Glyph g lies between loca entries g and g + 1. The short form stores half the offset:
    // entries 50 and 90 mean bytes 100 to 180. Equal entries mark a blank glyph, and a reversed
    // pair is treated as blank too.
    const std::size_t begin = longLoca_ ? loca_.u32(4 * std::size_t{g}) : 2 * std::size_t{loca_.u16(2 * std::size_t{g})};
    const std::size_t end =
        longLoca_ ? loca_.u32(4 * (std::size_t{g} + 1)) : 2 * std::size_t{loca_.u16(2 * (std::size_t{g} + 1))};
    if (end <= begin) return {};
    return glyf_.sub(begin, end - begin);
}

// Builds each outline at first use. The reference stays good after the lock is released, because
// map nodes do not move and no entry is ever removed or changed. Blank and unreadable glyphs are
// cached as empty paths, so they are not parsed again.
const QPainterPath& FontFace::outline(std::uint16_t g) const {
    std::lock_guard lock(outlineLock_);
    auto it = outlines_.find(g);
    if (it != outlines_.end()) return it->second;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    int budget = 256;  // components of a composite, so that a damaged file cannot loop long
    addOutline(path, g, QTransform(), 0, budget);
    return outlines_.emplace(g, std::move(path)).first->second;
}

// Appends glyph g, mapped by t, to path, calling itself for the parts of a composite. Depth stops
// glyphs that contain themselves; budget is shared by the whole tree, so wide nesting ends as
// well. On damaged data it simply returns, and contours added before that point stay in the path.
void FontFace::addOutline(QPainterPath& path, std::uint16_t g, const QTransform& t, int depth, int& budget) const {
    const Bytes d = glyphData(g);
    if (d.size() < 10 || depth > 8 || --budget < 0) return;
    const int contours = d.s16(0);
    if (contours >= 0) {
        std::vector<int> endPoints(static_cast<std::size_t>(contours));
        std::size_t at = 10;
        for (auto& e : endPoints) {
            e = d.u16(at);
            at += 2;
        }
        // This must come before endPoints.back(), which needs at least one element. End points
        // read past the data are 0 and are dropped here by the size test.
        if (contours == 0 || at + 2 > d.size()) return;
        const int points = endPoints.back() + 1;
        at += 2 + d.u16(at);  // the instructions are not used
        std::vector<std::uint8_t> flags;
        flags.reserve(static_cast<std::size_t>(points));
        while (static_cast<int>(flags.size()) < points) {
            if (at >= d.size()) return;
            const std::uint8_t flag = d.u8(at++);
            int repeat = 1;
            // Bit 8 says that a count byte follows: a count of 3 gives the flag to four points in
            // all. Repeats beyond the number of points are cut off.
            if (flag & 8) {
                if (at >= d.size()) return;
                repeat += d.u8(at++);
            }
            for (int i = 0; i < repeat && static_cast<int>(flags.size()) < points; ++i) flags.push_back(flag);
        }
        std::vector<QPointF> xy(static_cast<std::size_t>(points));
        // All x values are stored before all y values, so `at` runs on from one axis to the next.
        // Each value is a step from the previous point. With the short bit it is one byte, and
        // sameBit gives the sign: for x, flag 18 and byte 5 mean +5, flag 2 and byte 5 mean -5.
        // Without it, sameBit means no change and no bytes, and otherwise a signed 16-bit step
        // follows.
        for (int axis = 0; axis < 2; ++axis) {
            const std::uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            int value = 0;
            for (int i = 0; i < points; ++i) {
                const std::uint8_t flag = flags[i];
                if (flag & shortBit) {
                    if (at >= d.size()) return;
                    const int delta = d.u8(at++);
                    value += (flag & sameBit) ? delta : -delta;
                } else if (!(flag & sameBit)) {
                    if (at + 2 > d.size()) return;
                    value += d.s16(at);
                    at += 2;
                }
                (axis == 0 ? xy[i].rx() : xy[i].ry()) = value;
            }
        }
        int start = 0;
        for (const int end : endPoints) {
            // End points must not go backwards or beyond the points read. This also keeps n at 1
            // or more, which the modulo below divides by.
            if (end < start || end >= points) return;
            const int n = end - start + 1;
            // Indexes wrap round the contour in both directions: with 4 points, 4 is point 0 and
            // -1 is point 3.
            auto pt = [&](int i) { return t.map(xy[start + (i % n + n) % n]); };
            auto on = [&](int i) { return (flags[start + (i % n + n) % n] & 1) != 0; };
            // Start on an on-curve point, or between two off-curve points.
            int first = 0;
            while (first < n && !on(first)) ++first;
            QPointF origin;
            if (first < n) {
                origin = pt(first);
            } else {
                origin = (pt(n - 1) + pt(0)) / 2;
                // With -1 the loop below starts at point 0 and goes through all n points. With an
                // on-curve start it begins at the next point and ends on the start itself.
                first = -1;
            }
            path.moveTo(origin);
            std::optional<QPointF> control;
            for (int k = 1; k <= n; ++k) {
                const int i = first + k;
                const QPointF p = pt(i);
                if (on(i)) {
                    if (control) path.quadTo(*control, p);
                    else path.lineTo(p);
                    control.reset();
                } else {
                    // Two off-curve points in a row imply an on-curve point halfway between them:
                    // controls (0, 0) and (10, 20) meet at (5, 10).
                    if (control) path.quadTo(*control, (*control + p) / 2);
                    control = p;
                }
            }
            // Only a contour with no on-curve point still has a control here; the others ended on
            // their on-curve start, which cleared it.
            if (control) path.quadTo(*control, origin);
            path.closeSubpath();
            start = end + 1;
        }
        return;
    }
    // A composite glyph: components placed by offsets and scaled.
    std::size_t at = 10;
    // Each round reads one component: flags, glyph number, offsets and an optional scale whose
    // sizes depend on the flags. Reads past the end give 0 in the meantime, and the size test
    // before the recursive call discards such a component.
    for (;;) {
        if (at + 4 > d.size()) return;
        const std::uint16_t flags = d.u16(at), component = d.u16(at + 2);
        at += 4;
        double dx = 0, dy = 0;
        if (flags & 1) {
            dx = d.s16(at);
            dy = d.s16(at + 2);
            at += 4;
        } else {
            // Byte offsets are signed, so the cast turns 0xFF into -1.
            dx = static_cast<std::int8_t>(d.u8(at));
            dy = static_cast<std::int8_t>(d.u8(at + 1));
            at += 2;
        }
        if (!(flags & 2)) dx = dy = 0;  // placement by matching points is not used by these faces
        // Signed fixed point with 14 fraction bits: 0x4000 is 1.0, 0x2000 is 0.5.
        auto f2dot14 = [&](std::size_t p) { return d.s16(p) / 16384.0; };
        double a = 1, b = 0, c = 0, e = 1;
        if (flags & 8) {
            a = e = f2dot14(at);
            at += 2;
        } else if (flags & 0x40) {
            a = f2dot14(at);
            e = f2dot14(at + 2);
            at += 4;
        } else if (flags & 0x80) {
            a = f2dot14(at);
            b = f2dot14(at + 2);
            c = f2dot14(at + 4);
            e = f2dot14(at + 6);
            at += 8;
        }
        if (at > d.size()) return;
        // Qt applies the left matrix first, so a point goes through the component's own scale and
        // offset, then through the parent's transform. With scale 0.5 and dx 100, x = 40 becomes
        // 120 before t.
        addOutline(path, component, QTransform(a, b, c, e, dx, dy) * t, depth + 1, budget);
        // Bit 0x20 announces another component.
        if (!(flags & 0x20)) return;
    }
}

namespace {

// Guards the face map in faceFor(). It is held while a file loads, so two threads asking for the
// same face do not both parse it.
std::mutex faceLock;

// Returns the shared face for a family and style, loading it at first use and keeping it until the
// program ends. Null with `error` set when the file is missing or unreadable.
std::shared_ptr<const FontFace> faceFor(FontFamily family, bool bold, bool italic, std::string& error) {
    static std::map<std::string, std::shared_ptr<const FontFace>> faces;  // by path
    const std::string name = fontFileName(family, bold, italic);
    const std::string path = findFontFile(family, bold, italic);
    std::lock_guard lock(faceLock);
    // An empty path never matches, as only loaded faces are stored.
    if (auto it = faces.find(path); it != faces.end()) return it->second;
    if (path.empty()) {
        error = "the font file " + name + " is missing: install the Liberation fonts (fonts-liberation2) in one of";
        for (const auto& folder : fontFolders()) error += " " + folder;
        sys::debugOutput("platform/gdi: " + error + "\n");
        return nullptr;
    }
    auto face = FontFace::load(path, error);
    if (!face) {
        sys::debugOutput("platform/gdi: " + error + "\n");
        return nullptr;
    }
    // Failures are not stored, so the next request tries again and finds a file installed in the
    // meantime.
    faces[path] = face;
    return face;
}

// Rounded to the nearest integer and held where sums of many of them stay in range, so a
// damaged file's absurd table values give absurd sizes, never an overflow.
std::int32_t rounded(double v) {
    // 2^26, so up to 31 such values can be added in 32 bits. Halves round away from zero: 2.5
    // gives 3, -2.5 gives -3.
    constexpr double limit = 1 << 26;
    return static_cast<std::int32_t>(std::lround(std::clamp(v, -limit, limit)));
}

}  // namespace

bool faceNamesBold(std::string_view face) {
    constexpr std::string_view suffix = " Bold";
    // The name must be longer than the suffix: "Arial Bold" counts, " Bold" alone does not.
    return face.size() > suffix.size() && sys::equalsNoCase(face.substr(face.size() - suffix.size()), suffix);
}

FontFamily mapFace(std::string_view face, std::uint8_t pitchAndFamily) {
    // A bold face's full name ("Times New Roman Bold") is its family's.
    if (faceNamesBold(face)) face.remove_suffix(5);
    struct Entry {
        const char* name;
        FontFamily family;
    };
    static const Entry table[] = {
        {"Arial", FontFamily::Sans},          {"Helvetica", FontFamily::Sans},
        {"MS Sans Serif", FontFamily::Sans},  {"Helv", FontFamily::Sans},
        {"System", FontFamily::Sans},         {"Liberation Sans", FontFamily::Sans},
        {"Times New Roman", FontFamily::Serif}, {"Times", FontFamily::Serif},
        {"MS Serif", FontFamily::Serif},      {"Tms Rmn", FontFamily::Serif},
        {"Liberation Serif", FontFamily::Serif}, {"Courier New", FontFamily::Mono},
        {"Courier", FontFamily::Mono},        {"Liberation Mono", FontFamily::Mono},
    };
    // A known name outweighs the pitch bits: "Arial" with FIXED_PITCH is still the sans face. The
    // bits decide only for names not in the table, roman being tested before fixed pitch.
    for (const auto& e : table)
        if (sys::equalsNoCase(face, e.name)) return e.family;
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return FontFamily::Serif;
    if ((pitchAndFamily & 0xF0) == FF_MODERN || (pitchAndFamily & 3) == FIXED_PITCH) return FontFamily::Mono;
    return FontFamily::Sans;
}

std::string fontFileName(FontFamily family, bool bold, bool italic) {
    std::string name = family == FontFamily::Serif ? "LiberationSerif" : family == FontFamily::Mono ? "LiberationMono"
                                                                                                  : "LiberationSans";
    if (bold && italic) name += "-BoldItalic";
    else if (bold) name += "-Bold";
    else if (italic) name += "-Italic";
    else name += "-Regular";
    return name + ".ttf";
}

std::vector<std::string> fontFolders() {
    // Version 2 of the files only: the first version has the same advance widths for the
    // letters but other blank glyphs and table values, and the metrics must not change with
    // which package a machine has.
    std::vector<std::string> folders;
    // The folder from the environment comes first, so its files win over the installed ones.
    if (auto own = sys::getEnv("ORBEL_FONT_DIR"); own && !own->empty()) folders.push_back(*own);
    folders.emplace_back("/usr/share/fonts/truetype/liberation2");
    return folders;
}

// The full path of the first match in folder order, or empty if there is none. The error_code form
// makes a folder that cannot be examined count as having no file instead of throwing.
std::string findFontFile(FontFamily family, bool bold, bool italic) {
    const std::string name = fontFileName(family, bold, italic);
    for (const auto& folder : fontFolders()) {
        std::error_code ec;
        const auto path = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(path, ec)) return path.string();
    }
    return {};
}

namespace {

// Keeps the name to the LF_FACESIZE - 1 bytes that fit beside a terminator. Running it before
// mapFace() means the family is chosen from the cut name.
LogFont withFaceCut(LogFont lf) {
    if (lf.lfFaceName.size() > LF_FACESIZE - 1) lf.lfFaceName.resize(LF_FACESIZE - 1);
    return lf;
}

}  // namespace

// family_ is worked out from lf_, so lf_ must stay declared before it: members are initialised in
// the order of their declaration.
FontInstance::FontInstance(const LogFont& lf)
    : lf_(withFaceCut(lf)), family_(mapFace(lf_.lfFaceName, lf_.lfPitchAndFamily)) {
    // Bold comes from the weight or from the name, so "Arial Bold" with weight 0 still loads the
    // bold file.
    const bool bold = lf_.lfWeight >= 600 || faceNamesBold(lf_.lfFaceName);
    face_ = faceFor(family_, bold, lf_.lfItalic != 0, error_);
    if (face_) path_ = findFontFile(family_, bold, lf_.lfItalic != 0);
    if (face_) measure();
}

// Takes the outlines and metrics from the bytes given, whatever lf asks for. The name and pitch
// bits still set family_, and with it the pitch and family that measure() reports. The face is not
// shared through faceFor().
FontInstance::FontInstance(const LogFont& lf, std::vector<std::uint8_t> fileBytes)
    : lf_(withFaceCut(lf)), family_(mapFace(lf_.lfFaceName, lf_.lfPitchAndFamily)) {
    face_ = FontFace::parse(std::move(fileBytes), "given as bytes", error_);
    if (face_) measure();
}

void FontInstance::measure() {
    const FontFace& f = *face_;
    const bool italic = lf_.lfItalic != 0;

    // Sizes beyond any use are held back so that the arithmetic below stays in range.
    constexpr double limit = 1 << 20;
    const double height = std::min(std::fabs(static_cast<double>(lf_.lfHeight)), limit);
    const double cellUnits = f.winAscent + f.winDescent;
    // A positive height is that of the whole cell, a negative one that of the em, and 0 means an
    // em of 16. Take 2048 units, winAscent 1854 and winDescent 434. Height 16 gives an em of
    // 14.32, ascent 13 and descent 3; height -11 gives an em of 11, ascent 10 and descent 2, so a
    // cell of 12.
    if (lf_.lfHeight > 0) {
        em_ = height * f.unitsPerEm / cellUnits;
        tm_.tmAscent = rounded(height * f.winAscent / cellUnits);
        // The descent is what the ascent leaves, so the two always add up to the requested height;
        // rounding each by itself could miss by a pixel.
        tm_.tmDescent = static_cast<std::int32_t>(height) - tm_.tmAscent;
    } else {
        em_ = lf_.lfHeight == 0 ? 16.0 : height;
        tm_.tmAscent = rounded(em_ * f.winAscent / f.unitsPerEm);
        tm_.tmDescent = rounded(em_ * f.winDescent / f.unitsPerEm);
    }
    // The cell-height branch can push the em above the limit when a file's cell is small against
    // its em, so it is held again here.
    em_ = std::min(em_, limit);
    const double scale = em_ / f.unitsPerEm;
    // A width asked for stretches the glyphs horizontally until the average character has it; its
    // sign is ignored. An average of 900 units at an em of 16 is 7.03 pixels, so width 14 gives a
    // factor of about 1.99.
    if (lf_.lfWidth != 0 && f.avgCharWidth > 0)
        xScale_ = std::min(std::fabs(static_cast<double>(lf_.lfWidth)), limit) / (f.avgCharWidth * scale);

    tm_.tmHeight = tm_.tmAscent + tm_.tmDescent;
    tm_.tmInternalLeading = tm_.tmHeight - rounded(em_);
    // The win cell may already include some of the gap, so only the part of lineGap beyond its
    // excess over the hhea height counts. With both heights 2288 and lineGap 67, all 67 units
    // remain: 0 pixels at an em of 14.32, 1 at 32. A negative result is reported as 0.
    const int extraGap = f.lineGap - (f.winAscent + f.winDescent - (f.hheaAscender - f.hheaDescender));
    tm_.tmExternalLeading = std::max(0, rounded(extraGap * scale));
    tm_.tmAveCharWidth = rounded(f.avgCharWidth * scale * xScale_);
    tm_.tmMaxCharWidth = rounded(f.advanceMax * scale * xScale_);
    tm_.tmWeight = lf_.lfWeight == 0 ? FW_NORMAL : lf_.lfWeight;
    tm_.tmDigitizedAspectX = 96;
    tm_.tmDigitizedAspectY = 96;
    tm_.tmFirstChar = f.firstChar;
    tm_.tmLastChar = f.lastChar;
    // The code just before the first one present, so 31 for a font that starts at the blank.
    tm_.tmDefaultChar = f.firstChar > 0 ? static_cast<std::uint8_t>(f.firstChar - 1) : 0;
    tm_.tmBreakChar = ' ';
    tm_.tmItalic = italic;
    tm_.tmUnderlined = lf_.lfUnderline != 0;
    tm_.tmStruckOut = lf_.lfStrikeOut != 0;
    const std::uint8_t familyBits = family_ == FontFamily::Serif ? FF_ROMAN : family_ == FontFamily::Mono ? FF_MODERN
                                                                                                        : FF_SWISS;
    // TMPF_FIXED_PITCH has the reverse of its name's meaning in Windows: the bit is set for
    // variable-pitch fonts, so the fixed face leaves it out.
    tm_.tmPitchAndFamily = familyBits | TMPF_TRUETYPE | TMPF_VECTOR | (family_ == FontFamily::Mono ? 0 : TMPF_FIXED_PITCH);
    tm_.tmCharSet = lf_.lfCharSet == SYMBOL_CHARSET ? SYMBOL_CHARSET : ANSI_CHARSET;
}

FontInstance::~FontInstance() = default;

// Rounded to whole pixels for each character, so a sum of advances can differ from the scaled
// width of the whole run. A character without a glyph has the advance of glyph 0.
int FontInstance::advance(char32_t c) const {
    if (!face_) return 0;
    const double scale = em_ / face_->unitsPerEm * xScale_;
    return rounded(face_->advanceOf(face_->glyphFor(c)) * scale);
}

ABC FontInstance::abcWidths(char32_t c) const {
    ABC abc;
    if (!face_) return abc;
    const std::uint16_t g = face_->glyphFor(c);
    const int width = advance(c);
    const GlyphBox box = face_->boxOf(g);
    // A glyph without ink, such as the blank, has its whole advance in C.
    if (box.empty) {
        abc.abcC = width;
        return abc;
    }
    // The ink is rounded outwards, and C takes the rest so that A + B + C is the advance.
    const double scale = em_ / face_->unitsPerEm * xScale_;
    // With a scale of 0.01, xMin 120, xMax 980 and an advance of 11: left is 1, right is 10, so A
    // = 1, B = 9 and C = 1. C turns negative when the ink reaches past the advance.
    const long left = static_cast<long>(std::floor(box.xMin * scale));
    const long right = static_cast<long>(std::ceil(box.xMax * scale));
    abc.abcA = static_cast<std::int32_t>(left);
    abc.abcB = static_cast<std::uint32_t>(std::max(1L, right - left));
    abc.abcC = static_cast<std::int32_t>(width - abc.abcA - static_cast<long>(abc.abcB));
    return abc;
}

// Adds the glyph with its origin at pixel x on the baseline, which is y = 0. Moving on by the
// advance is left to the caller.
void FontInstance::addGlyph(QPainterPath& path, char32_t c, double x) const {
    if (!face_) return;
    const QPainterPath& outline = face_->outline(face_->glyphFor(c));
    if (outline.isEmpty()) return;
    const double scale = em_ / face_->unitsPerEm;
    QTransform t;
    // Qt applies the later call to the points first, so the outline is scaled and then moved, and
    // x stays in pixels. The negative y scale turns the font's upward axis into the downward one
    // of the device.
    t.translate(x, 0);
    t.scale(scale * xScale_, -scale);
    path.addPath(t.map(outline));
}

double FontInstance::underlineTop() const {
    return face_ ? -face_->underlinePosition * em_ / face_->unitsPerEm - underlineThickness() / 2 : 0;
}

double FontInstance::underlineThickness() const {
    // At least one pixel, so the line does not fade away at small sizes.
    return face_ ? std::max(1.0, face_->underlineThickness * em_ / face_->unitsPerEm) : 0;
}

// Same sum as underlineTop(); a positive position in the font gives a negative result, above the
// baseline.
double FontInstance::strikeoutTop() const {
    return face_ ? -face_->strikeoutPosition * em_ / face_->unitsPerEm - strikeoutThickness() / 2 : 0;
}

double FontInstance::strikeoutThickness() const {
    return face_ ? std::max(1.0, face_->strikeoutSize * em_ / face_->unitsPerEm) : 0;
}

std::shared_ptr<FontObject> fontObjectOf(Handle h) { return objectAs<FontObject>(h, OBJ_FONT); }

Handle CreateFontIndirect(const LogFont& lf) {
    auto object = std::make_shared<FontObject>(lf);
    // Tested before the object gets a handle, so a font without a usable face never enters the
    // handle table and the caller sees 0.
    if (!object->font()->valid()) return 0;
    return addObject(std::move(object));
}

Handle CreateFont(int height, int width, int escapement, int orientation, int weight, unsigned italic,
                  unsigned underline, unsigned strikeOut, unsigned charSet, unsigned outPrecision,
                  unsigned clipPrecision, unsigned quality, unsigned pitchAndFamily, std::string_view face) {
    LogFont lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // The byte fields keep only the low 8 bits of what is passed.
    lf.lfItalic = static_cast<std::uint8_t>(italic);
    lf.lfUnderline = static_cast<std::uint8_t>(underline);
    lf.lfStrikeOut = static_cast<std::uint8_t>(strikeOut);
    lf.lfCharSet = static_cast<std::uint8_t>(charSet);
    lf.lfOutPrecision = static_cast<std::uint8_t>(outPrecision);
    lf.lfClipPrecision = static_cast<std::uint8_t>(clipPrecision);
    lf.lfQuality = static_cast<std::uint8_t>(quality);
    lf.lfPitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily);
    lf.lfFaceName = std::string(face.substr(0, LF_FACESIZE - 1));
    return CreateFontIndirect(lf);
}

bool GetObject(Handle font, LogFont& out) {
    auto object = fontObjectOf(font);
    // `out` is left untouched when the handle is not a font.
    if (!object) return false;
    out = object->font()->logFont();
    return true;
}

// The stock fonts: the system font a bold sans of 16 pixels cell height, the variable
// fonts a plain sans, the fixed ones the fixed-pitch face.
std::shared_ptr<GdiObject> makeStockFont(int id) {
    LogFont lf;
    switch (id) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        lf.lfFaceName = "System";
        break;
    case ANSI_VAR_FONT:
        lf.lfHeight = 13;
        lf.lfFaceName = "MS Sans Serif";
        break;
    case DEFAULT_GUI_FONT:
        // Negative, so 11 is the em and the cell comes out taller, unlike the other stock fonts,
        // whose heights are cell heights.
        lf.lfHeight = -11;
        lf.lfFaceName = "MS Sans Serif";
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        lf.lfHeight = 13;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        lf.lfFaceName = "Courier";
        break;
    default:
        // Null for an id that is no stock font, and below also when the font file cannot be
        // loaded.
        return nullptr;
    }
    auto object = std::make_shared<FontObject>(lf);
    if (!object->font()->valid()) return nullptr;
    return object;
}

}  // namespace platform::gdi
