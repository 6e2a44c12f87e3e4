// Windows metafiles: the handle calls, the record player and the clipboard pictures.
#include "platform/gdi/wmf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/font.h"
#include "platform/win/clipboard.h"

namespace platform::gdi {

namespace {

// Building the value from single bytes keeps the read independent of host byte order and
// alignment, which matters because records start at any even offset in a byte buffer.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// The high half is widened to unsigned before the shift, so a word such as 0x8000 does not land in
// the sign bit of an int.
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (std::uint32_t{le16(p + 2)} << 16); }
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The format counts its sizes in 16-bit words, so these 9 words are the 18 header bytes and byte
// offsets here are twice the word count.
constexpr std::uint32_t kHeaderWords = 9;

// Whether the 18 bytes of a metafile header hold together with the bytes given.
bool validHeader(std::span<const std::uint8_t> b) {
    // The length test comes before the field reads below, which go up to byte 9.
    if (b.size() < 2 * kHeaderWords || b.size() % 2 != 0) return false;
    const std::uint16_t type = le16(b.data()), headerSize = le16(b.data() + 2), version = le16(b.data() + 4);
    const std::uint32_t words = le32(b.data() + 6);
    // The product is taken in 64 bits: a declared 0x80000009 words would wrap to 18 bytes in 32
    // bits and pass. The declared size may be smaller than the buffer; EnumMetaFile stops at the
    // declared size.
    return (type == 1 || type == 2) && headerSize == kHeaderWords && (version == 0x300 || version == 0x100) &&
           words >= kHeaderWords && std::uint64_t{words} * 2 <= b.size();
}

// Copies the bytes into the new object, so the caller's buffer can go afterwards. Returns null
// when the header does not hold together, and later code relies on that check when it trusts
// sizeWords as a bound.
std::shared_ptr<WinMetafileObject> objectFrom(std::span<const std::uint8_t> b) {
    if (!validHeader(b)) return nullptr;
    auto m = std::make_shared<WinMetafileObject>();
    m->bytes.assign(b.begin(), b.end());
    // The header's object count becomes the number of slots in the playback's handle table.
    m->objects = le16(b.data() + 10);
    m->sizeWords = le32(b.data() + 6);
    return m;
}

// The low word comes first and the mask drops the top byte: words 0x3412 and 0x0056 give 0x563412.
// The caller must have checked that word i + 1 exists.
Colour colourAt(const METARECORD& r, std::size_t i) {
    return (r.uparm(i) | (std::uint32_t{r.uparm(i + 1)} << 16)) & 0x00FFFFFF;
}

// Text records hold Windows-1252 bytes; the device context takes UTF-8.
std::string fromWindows1252(std::string_view bytes) {
    // The wide string is owned here and has to be freed once the UTF-8 copy is made.
    com::BSTR wide = com::bstr_from_1252(bytes);
    std::string out = com::bstr_to_utf8(wide);
    com::SysFreeString(wide);
    return out;
}

// The points of an elliptic arc inscribed in the rectangle, anticlockwise from the radial
// through the start point to the one through the end point (the whole ellipse when they
// coincide), in logical units. Enough points that no chord strays half a pixel.
std::vector<PointL> arcPoints(const DeviceContext& dc, int l, int t, int r, int b, double xs, double ys,
                              double xe, double ye) {
    const double cx = (static_cast<double>(l) + r) / 2, cy = (static_cast<double>(t) + b) / 2;
    const double a = std::abs(static_cast<double>(r) - l) / 2, bb = std::abs(static_cast<double>(b) - t) / 2;
    // The y differences are negated so that angles grow anticlockwise on a y-down surface. Raising
    // the end angle until it exceeds the start makes the sweep positive: a start at the right (0)
    // and an end at the bottom (-pi/2) become 0 to 3pi/2, and equal angles become a full turn.
    double from = std::atan2(-(ys - cy), xs - cx), to = std::atan2(-(ye - cy), xe - cx);
    while (to <= from) to += 2 * std::numbers::pi;
    // The step count depends on the size in device pixels, not logical units, so a small logical
    // ellipse under a large scale still looks round.
    const double pixels = std::max(a * std::abs(dc.scaleX()), bb * std::abs(dc.scaleY()));
    // Steps grow with the square root of the radius, as a chord's deviation falls with the square
    // of its angle. A full circle of radius 100 pixels gives 6.283 * 10 * 2, rounded up to 126
    // steps; a quarter of it gives 32.
    const int steps = std::clamp(static_cast<int>(std::ceil((to - from) * std::sqrt(std::max(pixels, 1.0)) * 2)),
                                 4, 2048);
    std::vector<PointL> out;
    out.reserve(static_cast<std::size_t>(steps) + 1);
    // Both ends are included, so there is one more point than there are steps.
    for (int i = 0; i <= steps; ++i) {
        const double th = from + (to - from) * i / steps;
        out.push_back({static_cast<std::int32_t>(std::lround(cx + a * std::cos(th))),
                       static_cast<std::int32_t>(std::lround(cy - bb * std::sin(th)))});
    }
    return out;
}

// A packed DIB at parameter word `first` of a record to its end, as a bitmap.
Handle dibBitmap(const METARECORD& r, std::size_t first, bool mono, Dib* outDib = nullptr) {
    // This guard also keeps the unsigned subtraction below from wrapping when the record has no
    // words past its fixed parameters.
    if (r.parmCount() <= first) return 0;
    Dib dib;
    if (!readPackedDib({r.rdParm + 2 * first, 2 * (r.parmCount() - first)}, dib)) return 0;
    // The caller's Dib is filled as soon as the data parses, even if making the bitmap then fails;
    // the returned handle is what tells success.
    if (outDib) *outDib = dib;
    // The mono request counts only for one-bit data; deeper DIBs keep their own colours.
    return CreateDIBitmap(dib, mono && dib.header.biBitCount == 1);
}

// The player fills this by position, so the field order matters: destination x, y, width and
// height, then the same four for the source.
struct Blit {
    std::uint32_t rop;
    int xd, yd, wd, hd, xs, ys, ws, hs;
};

// Draws a DIB of a record through a memory device context holding it. Rows of a bottom-up
// DIB count from its bottom, as the record's source y does.
void blitDib(DeviceContext& dc, const METARECORD& r, std::size_t first, const Blit& bl) {
    Dib dib;
    const Handle bitmap = dibBitmap(r, first, false, &dib);
    // A DIB that cannot be read draws nothing and does not stop the playback.
    if (!bitmap) return;
    auto memory = DeviceContext::memory(nullptr);
    const Handle old = memory->SelectObject(bitmap);
    const int height = std::abs(dib.header.biHeight);
    // Converts a bottom-up source y to one counted from the top: with height 100, y 10 and 20
    // rows, the copy starts at row 70. A negative biHeight marks a top-down DIB, whose y is used
    // as it stands.
    const int ys = dib.header.biHeight > 0 ? height - bl.ys - bl.hs : bl.ys;
    dc.StretchBlt(bl.xd, bl.yd, bl.wd, bl.hd, memory.get(), bl.xs, ys, bl.ws, bl.hs, bl.rop);
    // The bitmap is selected out and the memory context released before the delete, since
    // DeleteObject can refuse an object that is still selected.
    memory->SelectObject(old);
    memory.reset();
    DeleteObject(bitmap);
}

// The lowest free slot of the table takes a new object, as the metafile's indices expect.
void keepObject(HANDLETABLE& table, Handle h) {
    // Records name objects by slot index, so the search must start at the front: after slot 1 of
    // three is deleted, the next object made goes to slot 1. Zero means free, so callers pass
    // kPlaceholder rather than 0 when creation fails.
    for (auto& slot : table.objectHandle)
        if (slot == 0) {
            slot = h;
            return;
        }
    // No slot left: the object is not made.
    if (h > 0) DeleteObject(h);
}

// Deletes an object of the metafile; one still selected goes when the playback ends.
void retire(HANDLETABLE& table, Handle h) {
    // The test for a positive handle skips both empty slots and placeholders.
    if (h > 0 && !DeleteObject(h)) table.retired.push_back(h);
}

// A placeholder for objects we keep nothing for (palettes, regions, the old bitmap pattern
// brushes), so the indices still line up.
constexpr Handle kPlaceholder = -1;
constexpr std::uint16_t kMetaCreateRegion = 0x06FF;
constexpr std::uint16_t kMetaCreatePatternBrush = 0x01F9;

}  // namespace

// --- handles ---

Handle SetMetaFileBitsEx(std::uint32_t size, const std::uint8_t* bytes) {
    // Takes a copy of the bytes and returns a new handle, or 0 for a null pointer or a header that
    // validHeader turns down.
    if (!bytes) return 0;
    auto m = objectFrom({bytes, size});
    return m ? addObject(std::move(m)) : 0;
}

// The pointer returned owns nothing and must not be kept past the deletion of the handle.
// EnumMetaFile holds the shared pointer itself for that reason.
const WinMetafileObject* winMetafileOf(Handle metafile) {
    return objectAs<WinMetafileObject>(metafile, OBJ_METAFILE).get();
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing written and the
// result is 0, not a partial copy.
std::uint32_t GetMetaFileBitsEx(Handle metafile, std::uint32_t size, std::uint8_t* buffer) {
    const auto* m = winMetafileOf(metafile);
    if (!m) return 0;
    const auto count = static_cast<std::uint32_t>(m->bytes.size());
    if (!buffer) return count;
    if (size < count) return 0;
    std::memcpy(buffer, m->bytes.data(), count);
    return count;
}

Handle CopyMetaFile(Handle metafile, const char* file) {
    const auto* m = winMetafileOf(metafile);
    // Copies are made in memory; a request naming a file returns 0.
    if (!m || file) return 0;
    return addObject(std::make_shared<WinMetafileObject>(*m));
}

// The type check comes first, so a handle to another kind of object is left alone.
bool DeleteMetaFile(Handle metafile) { return winMetafileOf(metafile) && removeObject(metafile); }

std::optional<PlaceableHeader> placeableHeader(std::span<const std::uint8_t> b) {
    // The 22 bytes are the key (0 to 3), a word not read here, four signed bounds (6 to 13), the
    // units per inch (14), two more words not read singly, and the checksum (20).
    if (b.size() < 22 || le32(b.data()) != kPlaceableKey) return std::nullopt;
    PlaceableHeader h;
    h.key = kPlaceableKey;
    auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(le16(b.data() + at)); };
    h.bounds = {s16(6), s16(8), s16(10), s16(12)};
    h.unitsPerInch = le16(b.data() + 14);
    std::uint16_t sum = 0;
    // The checksum is the exclusive or of the ten words before it. A mismatch is reported in
    // checksumMatches and the header is still returned, so the caller decides whether to accept
    // it.
    for (std::size_t i = 0; i < 10; ++i) sum ^= le16(b.data() + 2 * i);
    h.checksumMatches = sum == le16(b.data() + 20);
    return h;
}

// --- playback ---

bool DeviceContext::PlayMetaFile(Handle metafile) {
    // Plain playback is an enumeration whose callback plays each record, so both share the same
    // bounds checks and clean-up.
    return EnumMetaFile(
        metafile,
        [](DeviceContext& dc, HANDLETABLE& table, const METARECORD& record, int objects, std::intptr_t) {
            return dc.PlayMetaFileRecord(table, record, objects);
        },
        0);
}

// Walks the records in order and hands each to the callback. The result is true only when the end
// record is reached; a callback returning false, a failed record or a malformed size gives false,
// though what was drawn before stays drawn.
bool DeviceContext::EnumMetaFile(Handle metafile, MetaEnumProc proc, std::intptr_t data) {
    // The bytes are shared for the playback, so a callback deleting the metafile is harmless.
    const auto m = objectAs<WinMetafileObject>(metafile, OBJ_METAFILE);
    if (!m || !proc) return false;
    HANDLETABLE table;
    table.objectHandle.assign(m->objects, 0);
    // Everything the metafile changes in the device context is undone by restoring to this depth,
    // including saves the metafile left open.
    table.baseDepth = SaveDC();
    if (table.baseDepth == 0) return false;

    const std::uint8_t* bytes = m->bytes.data();
    // validHeader has ensured that this end lies within the bytes held.
    const std::size_t end = std::size_t{m->sizeWords} * 2;
    std::size_t at = 2 * kHeaderWords;
    bool whole = false;
    // Six bytes are the least a record needs: a 32-bit size and a 16-bit function number.
    while (at + 6 <= end) {
        METARECORD r;
        // The size is in words and includes these three. The check below compares words against
        // the space left, so a huge size cannot overflow, and the minimum of 3 makes each pass
        // move forward.
        r.rdSize = le32(bytes + at);
        r.rdFunction = le16(bytes + at + 4);
        r.rdParm = bytes + at + 6;
        // A record shorter than its own size and function, or running past the end, ends it.
        if (r.rdSize < 3 || r.rdSize > (end - at) / 2) break;
        if (r.rdFunction == META_EOF) {
            whole = true;
            break;
        }
        // table.failed is looked at as well, so a callback that ignores the result of
        // PlayMetaFileRecord still stops at a bad record.
        if (!proc(*this, table, r, static_cast<int>(table.objectHandle.size()), data) || table.failed) break;
        at += std::size_t{r.rdSize} * 2;
    }
    // What the metafile selected goes with the restore; then its objects can go.
    RestoreDC(table.baseDepth);
    for (Handle h : table.objectHandle)
        if (h > 0) DeleteObject(h);
    // These could not be deleted during playback because they were still selected; the restore
    // above has put the earlier objects back.
    for (Handle h : table.retired) DeleteObject(h);
    return whole;
}

// Plays one record. It returns false only when the record is too short for its parameters, and
// sets table.failed then; a drawing or creation call that fails does not end the playback.
bool DeviceContext::PlayMetaFileRecord(HANDLETABLE& table, const METARECORD& r, int objects) {
    (void)objects;
    const std::uint32_t n = r.parmCount();
    // Each case calls this before reading parameters, as p and pointsAt do no bounds check here.
    auto need = [&](std::uint32_t count) {
        if (n >= count) return true;
        table.failed = true;
        return false;
    };
    auto p = [&](std::size_t i) { return static_cast<int>(r.parm(i)); };
    // Point lists hold x before y, unlike the single coordinate pairs of most records, which hold
    // y first.
    auto pointsAt = [&](std::size_t first, std::size_t count) {
        std::vector<PointL> pts(count);
        for (std::size_t i = 0; i < count; ++i) pts[i] = {p(first + 2 * i), p(first + 2 * i + 1)};
        return pts;
    };
    switch (r.rdFunction) {
    case META_EOF:
        return true;
    // Parameters are stored last argument first, so p(1) is x and p(0) is y. The same reversal
    // explains the descending indices in many cases below.
    case META_SETWINDOWORG:
        if (!need(2)) return false;
        SetWindowOrgEx(p(1), p(0));
        return true;
    case META_SETWINDOWEXT:
        if (!need(2)) return false;
        SetWindowExtEx(p(1), p(0));
        return true;
    case META_SETVIEWPORTORG:
        if (!need(2)) return false;
        SetViewportOrgEx(p(1), p(0));
        return true;
    case META_SETVIEWPORTEXT:
        if (!need(2)) return false;
        SetViewportExtEx(p(1), p(0));
        return true;
    case META_OFFSETWINDOWORG: {
        if (!need(2)) return false;
        PointL o;
        GetWindowOrgEx(&o);
        // The sum is formed in 64 bits and held to the 32-bit range: an origin at 2147483647 moved
        // by 5 stays where it is.
        const auto moved = [](std::int32_t v, int by) {
            return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} + by, INT32_MIN, INT32_MAX));
        };
        SetWindowOrgEx(moved(o.x, p(1)), moved(o.y, p(0)));
        return true;
    }
    case META_SCALEWINDOWEXT: {
        if (!need(4)) return false;
        const int yDen = p(0), yNum = p(1), xDen = p(2), xNum = p(3);
        // A zero denominator leaves the extent unchanged and playback goes on.
        if (xDen == 0 || yDen == 0) return true;
        Size e;
        GetWindowExtEx(&e);
        // Multiplying before dividing keeps precision: an extent of 1000 scaled by 2/3 gives 666,
        // where dividing first would give 0 for the fraction.
        SetWindowExtEx(static_cast<int>(std::int64_t{e.cx} * xNum / xDen),
                       static_cast<int>(std::int64_t{e.cy} * yNum / yDen));
        return true;
    }
    case META_SETMAPMODE:
        if (!need(1)) return false;
        SetMapMode(p(0));
        return true;
    case META_SETBKCOLOR:
        if (!need(2)) return false;
        SetBkColor(colourAt(r, 0));
        return true;
    case META_SETTEXTCOLOR:
        if (!need(2)) return false;
        SetTextColor(colourAt(r, 0));
        return true;
    case META_SETBKMODE:
        if (!need(1)) return false;
        SetBkMode(p(0));
        return true;
    case META_SETTEXTALIGN:
        if (!need(1)) return false;
        SetTextAlign(r.uparm(0));
        return true;
    case META_SETROP2:
        if (!need(1)) return false;
        SetROP2(p(0));
        return true;
    case META_SETPOLYFILLMODE:
        if (!need(1)) return false;
        SetPolyFillMode(p(0));
        return true;
    case META_SETSTRETCHBLTMODE:
        if (!need(1)) return false;
        SetStretchBltMode(p(0));
        return true;
    case META_SAVEDC:
        // Counts only saves that succeeded, as META_RESTOREDC uses the count as its limit.
        if (SaveDC()) ++table.ownSaves;
        return true;
    case META_RESTOREDC: {
        if (!need(1)) return false;
        // Only the metafile's own saves: the caller's state below them stays.
        const int k = p(0);
        // A negative k counts back from the newest save; a positive k names a save from the first
        // one. With three saves open, -1 goes back one, 1 goes back three and 3 goes back one.
        const int back = k < 0 ? -k : table.ownSaves - (k - 1);
        // A level outside the metafile's own saves is ignored, so the save made by EnumMetaFile
        // cannot be popped early.
        if (k != 0 && back >= 1 && back <= table.ownSaves && RestoreDC(-back)) table.ownSaves -= back;
        return true;
    }
    case META_CREATEPENINDIRECT: {
        if (!need(5)) return false;
        LogPen lp;
        lp.lopnStyle = r.uparm(0);
        // The width is a point in the record: word 1 is its x, word 2 is passed over and the
        // colour starts at word 3.
        lp.lopnWidth = std::abs(p(1));
        lp.lopnColor = colourAt(r, 3);
        Handle h = CreatePenIndirect(lp);
        // A description that yields no pen falls back to a solid one of the same width and colour,
        // so outlines still appear.
        if (!h) h = CreatePen(PS_SOLID, lp.lopnWidth, lp.lopnColor);
        keepObject(table, h ? h : kPlaceholder);
        return true;
    }
    case META_CREATEBRUSHINDIRECT: {
        if (!need(4)) return false;
        LogBrush lb;
        lb.lbStyle = r.uparm(0);
        lb.lbColor = colourAt(r, 1);
        lb.lbHatch = r.uparm(3);
        // The record carries no bitmap for a BS_PATTERN brush, so a placeholder takes its slot.
        Handle h = lb.lbStyle == BS_PATTERN ? 0 : CreateBrushIndirect(lb);
        keepObject(table, h ? h : kPlaceholder);
        return true;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        if (!need(2)) return false;
        // A BS_PATTERN one-bit pattern draws in the text and background colours; a DIB
        // pattern in its own.
        const Handle bitmap = dibBitmap(r, 2, r.uparm(0) == BS_PATTERN);
        const Handle brush = bitmap ? CreatePatternBrush(bitmap) : 0;
        // The bitmap was needed only to make the brush and is released whether or not that worked.
        if (bitmap) DeleteObject(bitmap);
        keepObject(table, brush ? brush : kPlaceholder);
        return true;
    }
    case META_CREATEFONTINDIRECT: {
        // Nine words are five 16-bit numbers followed by eight single bytes, which start at byte
        // 10; the face name follows at byte 18.
        if (!need(9)) return false;
        LogFont lf;
        lf.lfHeight = p(0);
        lf.lfWidth = p(1);
        lf.lfEscapement = p(2);
        lf.lfOrientation = p(3);
        lf.lfWeight = p(4);
        const std::uint8_t* b = r.rdParm + 10;
        lf.lfItalic = b[0];
        lf.lfUnderline = b[1];
        lf.lfStrikeOut = b[2];
        lf.lfCharSet = b[3];
        lf.lfOutPrecision = b[4];
        lf.lfClipPrecision = b[5];
        lf.lfQuality = b[6];
        lf.lfPitchAndFamily = b[7];
        // The name may lack a terminator, so its length is bounded by the bytes left in the record
        // and by 32. A record of exactly nine words gives an empty name.
        const std::size_t room = std::min<std::size_t>(2 * (n - 9), 32);
        const char* face = reinterpret_cast<const char*>(r.rdParm + 18);
        lf.lfFaceName = fromWindows1252(std::string_view(face, strnlen(face, room)));
        const Handle h = CreateFontIndirect(lf);
        keepObject(table, h ? h : kPlaceholder);
        return true;
    }
    case META_CREATEPALETTE:
    case kMetaCreateRegion:
    case kMetaCreatePatternBrush:
        // Objects we make nothing for still take their slot, so later indices line up.
        keepObject(table, kPlaceholder);
        return true;
    case META_SELECTPALETTE:
    case META_REALIZEPALETTE:
    case META_ESCAPE:
        return true;
    case META_SELECTOBJECT: {
        if (!need(1)) return false;
        const std::size_t i = r.uparm(0);
        // An index out of range, an empty slot or a placeholder leaves the current selection in
        // force.
        if (i < table.objectHandle.size() && table.objectHandle[i] > 0) SelectObject(table.objectHandle[i]);
        return true;
    }
    case META_DELETEOBJECT: {
        if (!need(1)) return false;
        const std::size_t i = r.uparm(0);
        if (i < table.objectHandle.size()) {
            // The handle is deleted or moved to the retired list before the slot is cleared, so it
            // is not lost. The cleared slot is the one a later creation may reuse.
            retire(table, table.objectHandle[i]);
            table.objectHandle[i] = 0;
        }
        return true;
    }
    case META_MOVETO:
        if (!need(2)) return false;
        MoveToEx(p(1), p(0));
        return true;
    case META_LINETO:
        if (!need(2)) return false;
        LineTo(p(1), p(0));
        return true;
    case META_POLYLINE:
    case META_POLYGON: {
        if (!need(1)) return false;
        const std::uint32_t count = r.uparm(0);
        // The count is at most 65535, so this sum fits in 32 bits.
        if (!need(1 + 2 * count)) return false;
        const auto pts = pointsAt(1, count);
        if (r.rdFunction == META_POLYLINE)
            Polyline(pts.data(), static_cast<int>(count));
        else
            Polygon(pts.data(), static_cast<int>(count));
        return true;
    }
    case META_POLYPOLYGON: {
        if (!need(1)) return false;
        const std::uint32_t polys = r.uparm(0);
        if (!need(1 + polys)) return false;
        std::vector<int> counts(polys);
        std::uint64_t total = 0;
        for (std::uint32_t i = 0; i < polys; ++i) total += counts[i] = r.uparm(1 + i);
        // The total of up to 65535 counts of up to 65535 points exceeds 32 bits once doubled, so
        // the comparison is made in 64 bits here instead of through need.
        if (std::uint64_t{n} < 1 + polys + 2 * total) {
            table.failed = true;
            return false;
        }
        // The points of all the polygons follow the counts in one run, and counts tells
        // PolyPolygon where each ends.
        const auto pts = pointsAt(1 + polys, total);
        PolyPolygon(pts.data(), counts.data(), static_cast<int>(polys));
        return true;
    }
    case META_RECTANGLE:
        if (!need(4)) return false;
        Rectangle(p(3), p(2), p(1), p(0));
        return true;
    case META_ELLIPSE:
        if (!need(4)) return false;
        Ellipse(p(3), p(2), p(1), p(0));
        return true;
    case META_INTERSECTCLIPRECT:
        if (!need(4)) return false;
        IntersectClipRect(p(3), p(2), p(1), p(0));
        return true;
    case META_EXCLUDECLIPRECT:
        if (!need(4)) return false;
        ExcludeClipRect(p(3), p(2), p(1), p(0));
        return true;
    case META_ROUNDRECT: {
        if (!need(6)) return false;
        const int h = p(0), w = p(1), b = p(2), rr = p(3), t = p(4), l = p(5);
        // Sorting the edges first lets the corner boxes be placed from the true left and top even
        // when the rectangle is given reversed.
        const int x0 = std::min(l, rr), x1 = std::max(l, rr), y0 = std::min(t, b), y1 = std::max(t, b);
        // A corner cannot be larger than the rectangle; at the full size the four quarters meet as
        // an ellipse.
        const int cw = std::min(std::abs(w), x1 - x0), ch = std::min(std::abs(h), y1 - y0);
        // Corners under two units have no usable curve, so a plain rectangle is drawn.
        if (cw < 2 || ch < 2) {
            Rectangle(l, t, rr, b);
            return true;
        }
        // The four corners as quarter ellipses of the corner size, anticlockwise.
        std::vector<PointL> outline;
        // Takes the top left of a corner's ellipse box and the points where its quarter starts and
        // ends, and appends the arc to the outline.
        auto corner = [&](int cl, int ct, double fromX, double fromY, double toX, double toY) {
            const auto q = arcPoints(*this, cl, ct, cl + cw, ct + ch, fromX, fromY, toX, toY);
            outline.insert(outline.end(), q.begin(), q.end());
        };
        const double mx = cw / 2.0, my = ch / 2.0;
        // For a rectangle 0,0 to 100,60 with corners 20 by 10, this arc runs from (100,5) to
        // (90,0). The next starts at (10,0), so the polygon's edge between them is the straight
        // top side; the order of the four calls matters for that.
        corner(x1 - cw, y0, x1, y0 + my, x1 - mx, y0);              // top right
        corner(x0, y0, x0 + mx, y0, x0, y0 + my);                   // top left
        corner(x0, y1 - ch, x0, y1 - my, x0 + mx, y1);              // bottom left
        corner(x1 - cw, y1 - ch, x1 - mx, y1, x1, y1 - my);         // bottom right
        Polygon(outline.data(), static_cast<int>(outline.size()));
        return true;
    }
    case META_ARC:
    case META_CHORD:
    case META_PIE: {
        if (!need(8)) return false;
        const int ye = p(0), xe = p(1), ys = p(2), xs = p(3), b = p(4), rr = p(5), t = p(6), l = p(7);
        if (r.rdFunction == META_ARC) {
            Arc(l, t, rr, b, xs, ys, xe, ye);
            return true;
        }
        // Polygon closes the outline, which draws the chord between the arc's ends. For a pie the
        // centre is added as a last point, so the closing edges become the two radii.
        auto outline = arcPoints(*this, l, t, rr, b, xs, ys, xe, ye);
        if (r.rdFunction == META_PIE)
            outline.push_back({static_cast<std::int32_t>((std::int64_t{l} + rr) / 2),
                               static_cast<std::int32_t>((std::int64_t{t} + b) / 2)});
        Polygon(outline.data(), static_cast<int>(outline.size()));
        return true;
    }
    case META_SETPIXEL:
        if (!need(4)) return false;
        SetPixel(p(3), p(2), colourAt(r, 0));
        return true;
    case META_TEXTOUT: {
        if (!need(1)) return false;
        // Text is padded to a whole word: 5 bytes take 3 words. The y and x follow the padded
        // text, so their position depends on the count.
        const std::uint32_t count = r.uparm(0), words = (count + 1) / 2;
        if (!need(1 + words + 2)) return false;
        const std::string text =
            fromWindows1252(std::string_view(reinterpret_cast<const char*>(r.rdParm + 2), count));
        TextOut(p(2 + words), p(1 + words), text);
        return true;
    }
    case META_EXTTEXTOUT: {
        if (!need(4)) return false;
        const int y = p(0), x = p(1);
        const std::uint32_t count = r.uparm(2), options = r.uparm(3);
        std::size_t at = 4;
        RectL rect;
        // The rectangle's four words are present only when one of these options is set; otherwise
        // the text starts at word 4.
        const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (hasRect) {
            if (!need(8)) return false;
            rect = {p(4), p(5), p(6), p(7)};
            at = 8;
        }
        const std::uint32_t words = (count + 1) / 2;
        if (!need(static_cast<std::uint32_t>(at) + words)) return false;
        const std::string text =
            fromWindows1252(std::string_view(reinterpret_cast<const char*>(r.rdParm + 2 * at), count));
        std::vector<int> dx;
        // The spacing array is optional and is recognised by the room left. Without a rectangle, 5
        // bytes of text fill words 4 to 6, so the array needs words 7 to 11 and n of at least 12.
        // With fewer, the call gets a null pointer.
        if (n >= at + words + count) {
            dx.resize(count);
            for (std::uint32_t i = 0; i < count; ++i) dx[i] = p(at + words + i);
        }
        ExtTextOut(x, y, options, hasRect ? &rect : nullptr, text, dx.empty() ? nullptr : dx.data());
        return true;
    }
    case META_PATBLT:
        if (!need(6)) return false;
        PatBlt(p(5), p(4), p(3), p(2), r.uparm(0) | (std::uint32_t{r.uparm(1)} << 16));
        return true;
    case META_DIBBITBLT: {
        // The raster operation is read ahead of the length checks, so it has its own guard; both
        // branches below then check for the words they use.
        const std::uint32_t rop = n >= 2 ? (r.uparm(0) | (std::uint32_t{r.uparm(1)} << 16)) : 0;
        // Twelve words are three for size and function plus nine parameters. This form has an
        // extra word at index 4, so the destination fields sit one place higher than in the form
        // with a bitmap.
        if (r.rdSize == 12u) {  // no bitmap: an operation on the destination and pattern
            if (!need(9)) return false;
            PatBlt(p(8), p(7), p(6), p(5), rop);
            return true;
        }
        if (!need(8)) return false;
        // The record has one width and height, used for both source and destination, so this copy
        // does not stretch.
        blitDib(*this, r, 8, {rop, p(7), p(6), p(5), p(4), p(3), p(2), p(5), p(4)});
        return true;
    }
    case META_DIBSTRETCHBLT: {
        const std::uint32_t rop = n >= 2 ? (r.uparm(0) | (std::uint32_t{r.uparm(1)} << 16)) : 0;
        // Fourteen words are three plus eleven parameters, again with one extra word, at index 6,
        // before the destination fields.
        if (r.rdSize == 14u) {
            if (!need(11)) return false;
            PatBlt(p(10), p(9), p(8), p(7), rop);
            return true;
        }
        if (!need(10)) return false;
        blitDib(*this, r, 10, {rop, p(9), p(8), p(7), p(6), p(5), p(4), p(3), p(2)});
        return true;
    }
    case META_STRETCHDIB: {
        if (!need(11)) return false;
        const std::uint32_t rop = r.uparm(0) | (std::uint32_t{r.uparm(1)} << 16);
        // Word 2 is passed over, so the coordinates begin at word 3 and the DIB at word 11.
        blitDib(*this, r, 11, {rop, p(10), p(9), p(8), p(7), p(6), p(5), p(4), p(3)});
        return true;
    }
    default:
        return true;  // a record this player does not know is passed over
    }
}

// --- clipboard ---

namespace {
bool pictureFormat(unsigned format) {
    return format == win::CF_METAFILEPICT || format == win::CF_DSPMETAFILEPICT;
}
}  // namespace

// Stores the picture as three little-endian 32-bit values followed by the metafile bytes. The
// handle in picture is only read here and stays with the caller.
bool SetClipboardData(unsigned format, const METAFILEPICT& picture) {
    const auto* m = winMetafileOf(picture.hMF);
    if (!pictureFormat(format) || !m) return false;
    std::string bytes;
    bytes.reserve(12 + m->bytes.size());
    put32(bytes, static_cast<std::uint32_t>(picture.mm));
    put32(bytes, static_cast<std::uint32_t>(picture.xExt));
    put32(bytes, static_cast<std::uint32_t>(picture.yExt));
    bytes.append(reinterpret_cast<const char*>(m->bytes.data()), m->bytes.size());
    return win::SetClipboardData(format, bytes);
}

// Each successful call makes a new metafile handle, which the caller has to delete.
bool GetClipboardData(unsigned format, METAFILEPICT& out) {
    if (!pictureFormat(format)) return false;
    const auto bytes = win::GetClipboardData(format);
    if (!bytes || bytes->size() < 12) return false;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes->data());
    // The metafile is built before any field is written, so out is unchanged on failure. Exactly
    // 12 bytes leave an empty metafile, which the header check refuses.
    const Handle h = SetMetaFileBitsEx(static_cast<std::uint32_t>(bytes->size() - 12), b + 12);
    if (!h) return false;
    out.mm = static_cast<std::int32_t>(le32(b));
    out.xExt = static_cast<std::int32_t>(le32(b + 4));
    out.yExt = static_cast<std::int32_t>(le32(b + 8));
    out.hMF = h;
    return true;
}

}  // namespace platform::gdi
