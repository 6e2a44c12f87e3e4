/*
 * Hands out integer handles for shared drawing objects and finds or frees them through one
 * mutex-guarded table. The create calls check their arguments, fill in an object and pass it to
 * addObject; the calls that read or change an object fetch it through objectAs, whose shared
 * reference outlives the lock. Deletion relies on those references: DeleteObject refuses while
 * anyone besides the table holds one. Bitmaps are held as RGB32 pixels whatever depth they came
 * in. The mutex covers the table only, so threads changing the same object must arrange their own
 * order.
 */
#include "platform/gdi/objects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/sys/sys.h"

namespace platform::gdi {

GdiObject::~GdiObject() = default;

namespace {

// Handles: the slot in the low bits, the generation above, the whole positive in 31 bits.
constexpr int kSlotBits = 20;
// The low 20 bits give slots up to 0xFFFFF.
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
// Eleven bits are left, so generations run from 1 to 2047; the highest handle is then exactly
// 0x7FFFFFFF.
constexpr std::uint32_t kGenerationMask = (1u << (31 - kSlotBits)) - 1;

// An empty slot keeps the generation its next object will get. Starting at 1 makes 0x100001 the
// smallest handle, so small integers passed by mistake match nothing.
struct Slot {
    std::shared_ptr<GdiObject> object;
    std::uint32_t generation = 1;
};

struct Table {
    std::mutex mutex;
    std::vector<Slot> entries{1};  // slot 0 is never handed out
    // Slots ready for reuse, their generations already advanced by freeSlot.
    std::vector<std::uint32_t> free;
    std::size_t live = 0;
};

Table& table() {
    static Table* t = new Table;  // outlives every static destructor that may delete objects
    return *t;
}

// The caller must hold the table's mutex, and may use the pointer only until entries grows, since
// emplace_back can move the slots. The range test comes before the narrowing cast, so a value with
// higher bits set cannot wrap round onto a live slot.
Slot* findSlot(Table& t, Handle h) {
    if (h <= 0 || h > 0x7FFFFFFF) return nullptr;
    const auto u = static_cast<std::uint32_t>(h);
    const std::uint32_t index = u & kSlotMask;
    const std::uint32_t generation = u >> kSlotBits;
    if (index == 0 || index >= t.entries.size()) return nullptr;
    Slot& s = t.entries[index];
    // A freed slot fails on the null object, a reused one on the generation: once slot 5 has been
    // freed and refilled, 0x100005 is stale and 0x200005 is the live handle.
    if (!s.object || s.generation != generation) return nullptr;
    return &s;
}

Handle makeHandle(std::uint32_t index, std::uint32_t generation) {
    return static_cast<Handle>((generation << kSlotBits) | index);
}

// The top byte stays 0xFF in both colours because RGB32 pixels are kept opaque; readers must mask
// it off before testing for black.
QRgb mono(bool white) { return white ? 0xFFFFFFFFu : 0xFF000000u; }

// Only builds and marks the object; GetStockObject puts it in the table. The flag makes
// DeleteObject answer true without freeing anything.
template <class T>
std::shared_ptr<T> makeStock() {
    auto o = std::make_shared<T>();
    o->stock = true;
    return o;
}

std::shared_ptr<GdiObject> makeStockObject(int id) {
    switch (id) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
        // Indexed by the id itself, so the five brush ids must stay 0 to 4, running from white to
        // black: id 3 gives grey 64.
        static constexpr int grey[] = {255, 192, 128, 64, 0};
        auto b = makeStock<BrushObject>();
        b->colour = RGB(grey[id], grey[id], grey[id]);
        return b;
    }
    case NULL_BRUSH: {
        auto b = makeStock<BrushObject>();
        b->style = BS_NULL;
        return b;
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
        auto p = makeStock<PenObject>();
        p->colour = id == WHITE_PEN ? RGB(255, 255, 255) : 0;
        p->flags = id == NULL_PEN ? PS_NULL : PS_SOLID;
        return p;
    }
    case DEFAULT_PALETTE: {
        auto p = makeStock<PaletteObject>();
        p->entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        return p;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: {
        auto f = makeStockFont(id);
        // Marked here, so the font code need not do it for DeleteObject to leave the font alone.
        if (f) f->stock = true;
        return f;
    }
    default:
        return nullptr;
    }
}

// Rows of 16-bit aligned monochrome bits, most significant bit left, 1 = white.
int monoRowBytes(int width) { return ((width + 15) / 16) * 2; }

// The upper limit also keeps the row arithmetic within an int: 32767 pixels at 32 bits are
// 1,048,544 bits.
bool validSize(int width, int height) {
    return width > 0 && height > 0 && width < 32768 && height < 32768;
}

// Gives an opaque black bitmap, or null when the image cannot be allocated. It does not check the
// size itself.
std::shared_ptr<BitmapObject> newBitmap(int width, int height, bool isMono) {
    auto b = std::make_shared<BitmapObject>();
    qimage(b->image) = QImage(width, height, QImage::Format_RGB32);
    if (qimage(b->image).isNull()) return nullptr;
    qimage(b->image).fill(0xFF000000u);
    b->mono = isMono;
    return b;
}

}  // namespace

// Takes a shared reference, which the table holds until the handle is freed. A freed slot is used
// before the table grows, the most recently freed first.
Handle addObject(std::shared_ptr<GdiObject> object) {
    if (!object) return 0;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        // The next index equals the current size, so growth stops once index 0xFFFFF has been
        // handed out; only freed slots can serve after that.
        if (t.entries.size() > kSlotMask) return 0;
        index = static_cast<std::uint32_t>(t.entries.size());
        t.entries.emplace_back();
    }
    Slot& s = t.entries[index];
    s.object = std::move(object);
    ++t.live;
    return makeHandle(index, s.generation);
}

// The reference is copied under the lock, so the object stays alive even if another thread drops
// the handle straight afterwards. While the caller keeps it, DeleteObject counts it as a use and
// refuses.
std::shared_ptr<GdiObject> objectOf(Handle h) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Slot* s = findSlot(t, h);
    return s ? s->object : nullptr;
}

namespace {

// Frees a slot; its generation moves on so that the old handle is stale for good (a slot
// whose generations are used up is retired).
std::shared_ptr<GdiObject> freeSlot(Table& t, Handle h) {
    const std::uint32_t index = static_cast<std::uint32_t>(h) & kSlotMask;
    Slot& s = t.entries[index];
    auto object = std::move(s.object);
    s.object.reset();
    --t.live;
    // At generation 2047 the slot is not put back on the free list: another step would overflow
    // the 31 bits, and starting again at 1 would revive old handles.
    if (s.generation < kGenerationMask) {
        ++s.generation;
        t.free.push_back(index);
    }
    return object;
}

}  // namespace

bool removeObject(Handle h) {
    Table& t = table();
    // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
    // released first. A destructor that calls back into the table would otherwise lock the same
    // mutex twice.
    std::shared_ptr<GdiObject> dropped;  // released outside the lock
    std::lock_guard lock(t.mutex);
    if (!findSlot(t, h)) return false;
    dropped = freeSlot(t, h);
    return true;
}

std::size_t liveObjectCount() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.live;
}

// Each stock object is made at its first request and its handle kept. An id that yields no object
// leaves 0 in the array, so the next call tries again. This mutex is held while the object is made
// and while addObject takes the table's mutex, so code run from makeStockFont must not call
// GetStockObject.
Handle GetStockObject(int id) {
    static std::mutex mutex;
    static std::array<Handle, DEFAULT_GUI_FONT + 1> handles{};
    if (id < 0 || id > DEFAULT_GUI_FONT) return 0;
    std::lock_guard lock(mutex);
    if (!handles[id]) handles[id] = addObject(makeStockObject(id));
    return handles[id];
}

bool DeleteObject(Handle h) {
    Table& t = table();
    // Declared ahead of the lock for the same reason as in removeObject.
    std::shared_ptr<GdiObject> dropped;
    std::lock_guard lock(t.mutex);
    Slot* s = findSlot(t, h);
    if (!s || s->object->type() == OBJ_DC || s->object->type() == OBJ_MEMDC) return false;
    if (s->object->stock) return true;
    // Anyone else holding it has it selected (a device context or one of its saved states).
    if (s->object.use_count() > 1) return false;
    dropped = freeSlot(t, h);
    return true;
}

int GetObjectType(Handle h) {
    auto o = objectOf(h);
    return o ? o->type() : 0;
}

// Geometric type and non-zero cap or join bits lie above PS_INSIDEFRAME, so a style carrying them
// is refused here and needs ExtCreatePen.
Handle CreatePen(unsigned style, int width, Colour colour) {
    if (style > PS_INSIDEFRAME) return 0;
    auto p = std::make_shared<PenObject>();
    p->flags = style;
    p->width = width < 0 ? -width : width;
    p->colour = colour;
    return addObject(p);
}

Handle CreatePenIndirect(const LogPen& pen) {
    return CreatePen(pen.lopnStyle, pen.lopnWidth, pen.lopnColor);
}

Handle ExtCreatePen(unsigned style, int width, const LogBrush& brush, std::uint32_t styleCount,
                    const std::uint32_t* styles) {
    const unsigned s = style & PS_STYLE_MASK;
    const unsigned type = style & PS_TYPE_MASK;
    if (s > PS_INSIDEFRAME || styleCount != 0 || styles != nullptr) return 0;
    if (type != PS_COSMETIC && type != PS_GEOMETRIC) return 0;
    // Caps and joins are small numbers within their masks, not separate flags, so comparing with
    // the highest known value rejects the unassigned ones.
    if ((style & PS_ENDCAP_MASK) > PS_ENDCAP_FLAT || (style & PS_JOIN_MASK) > PS_JOIN_MITER)
        return 0;
    // Refuses bits outside the four fields, so flags holds nothing a reader of the pen could not
    // interpret.
    if (~(PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK) & style) return 0;
    if (type == PS_COSMETIC && width != 1) return 0;
    // The brush style matters only for a pen that draws: PS_NULL is accepted with any brush.
    if (width < 0 || (brush.lbStyle != BS_SOLID && s != PS_NULL)) return 0;
    auto p = std::make_shared<PenObject>();
    p->flags = style;
    p->width = width;
    p->colour = brush.lbColor;
    return addObject(p);
}

// The style comes back with its type, cap and join bits. On failure out is left untouched, as in
// the brush and bitmap versions.
bool GetObject(Handle pen, LogPen& out) {
    auto p = objectAs<PenObject>(pen, OBJ_PEN);
    if (!p) return false;
    out = LogPen{p->flags, p->width, p->colour};
    return true;
}

Handle CreateSolidBrush(Colour colour) {
    auto b = std::make_shared<BrushObject>();
    b->colour = colour;
    return addObject(b);
}

Handle CreateHatchBrush(int hatch, Colour colour) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    auto b = std::make_shared<BrushObject>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->colour = colour;
    return addObject(b);
}

Handle CreatePatternBrush(Handle bitmap) {
    auto bmp = objectAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!bmp) return 0;
    auto b = std::make_shared<BrushObject>();
    b->style = BS_PATTERN;
    // copy() duplicates the pixels, so drawing on the bitmap later or deleting it does not change
    // the brush.
    qimage(b->pattern) = qimage(bmp->image).copy();
    b->monoPattern = bmp->mono;
    return addObject(b);
}

// The meaning of lbHatch depends on the style: a hatch number for BS_HATCHED, a bitmap handle for
// BS_PATTERN.
Handle CreateBrushIndirect(const LogBrush& brush) {
    switch (brush.lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush.lbColor);
    case BS_NULL: {
        auto b = std::make_shared<BrushObject>();
        b->style = BS_NULL;
        return addObject(b);
    }
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(brush.lbHatch), brush.lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(static_cast<Handle>(brush.lbHatch));
    default:
        return 0;
    }
}

bool GetObject(Handle brush, LogBrush& out) {
    auto b = objectAs<BrushObject>(brush, OBJ_BRUSH);
    if (!b) return false;
    // A pattern brush reports 0 in the last field because it keeps pixels and no bitmap handle;
    // its description therefore cannot be used to make the brush again.
    out = LogBrush{b->style, b->colour, b->style == BS_HATCHED ? b->hatch : 0};
    return true;
}

// There is no length argument: when bits is not null it must cover height full rows, padding
// included.
Handle CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel,
                    const void* bits) {
    if (!validSize(width, height) || planes != 1) return 0;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        return 0;
    auto b = newBitmap(width, height, bitsPerPixel == 1);
    if (!b) return 0;
    if (bits) {
        const auto* p = static_cast<const std::uint8_t*>(bits);
        const int pixelBytes = static_cast<int>(bitsPerPixel / 8);
        // Rows are 16-bit aligned at every depth.
        const int rowBytes = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
        // Indexed depths have no table of their own: the default one (greys), as the DIB
        // code uses for a table-less bitmap.
        const std::vector<Colour> table =
            bitsPerPixel == 4 || bitsPerPixel == 8 ? defaultDibColours(static_cast<int>(bitsPerPixel))
                                                   : std::vector<Colour>{};
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(qimage(b->image).scanLine(y));
            const std::uint8_t* row = p + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                if (bitsPerPixel == 1) {
                    // The leftmost pixel is the top bit: x = 10 reads bit 5 of row[1].
                    line[x] = mono((row[x >> 3] >> (7 - (x & 7))) & 1);
                } else if (bitsPerPixel == 4 || bitsPerPixel == 8) {
                    // At 4 bits an even x takes the high nibble and an odd x the low one: x = 3 is
                    // the low nibble of row[1].
                    const int index = bitsPerPixel == 8 ? row[x]
                                                        : (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                    const Colour c = table[static_cast<std::size_t>(index)];
                    line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
                } else {
                    const std::uint8_t* px = row + x * pixelBytes;
                    // The bytes are in blue, green, red order; at 32 bits the fourth is skipped by
                    // the step and never read.
                    line[x] = qRgb(px[2], px[1], px[0]);
                }
            }
        }
    }
    return addObject(b);
}

Handle CreateBitmapIndirect(const BitmapInfo& bitmap) {
    return CreateBitmap(bitmap.bmWidth, bitmap.bmHeight, bitmap.bmPlanes, bitmap.bmBitsPixel,
                        bitmap.bmBits);
}

Handle LoadBitmap(win::HINSTANCE module, unsigned id) {
    const auto bytes = win::findBitmapResource(module, id);
    if (!bytes) return 0;
    Dib dib;
    std::string error;
    if (!readPackedDib(*bytes, dib, &error)) {
        sys::debugOutput("LoadBitmap: resource " + std::to_string(id) + ": " + error + "\n");
        return 0;
    }
    return CreateDIBitmap(dib, dib.header.biBitCount == 1);
}

Handle CreateDIBitmap(const Dib& dib, bool monochrome) {
    const QImage image = dibToQImage(dib).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return 0;
    auto b = newBitmap(image.width(), image.height(), monochrome);
    if (!b) return 0;
    // Replaces the black image from newBitmap, which served for the allocation check and the mono
    // flag. The pixels are now shared with the local image, and the first scanLine call below
    // separates them.
    qimage(b->image) = image;
    if (b->mono) {
        // A one-bit resource is a monochrome bitmap: its two colours become black and white.
        for (int y = 0; y < image.height(); ++y) {
            // qGray weighs red, green and blue 11:16:5 out of 32, so the brightness of a colour
            // decides: pure green gives 127 and turns black, yellow gives 215 and turns white.
            auto* line = reinterpret_cast<QRgb*>(qimage(b->image).scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = mono(qGray(line[x]) >= 128);
        }
    }
    return addObject(b);
}

Handle CreateDiscardableBitmap(const DeviceContext* dc, int width, int height) {
    return CreateCompatibleBitmap(dc, width, height);
}

// Shared with dc.cpp: a new bitmap in the table.
Handle makeBitmapHandle(int width, int height, bool isMono) {
    // Must precede validSize, which refuses zero. One zero side is enough, and the result is
    // monochrome whatever isMono says.
    if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
    if (!validSize(width, height)) return 0;
    auto b = newBitmap(width, height, isMono);
    return b ? addObject(b) : 0;
}

bool GetObject(Handle bitmap, BitmapInfo& out) {
    auto b = objectAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b) return false;
    out = BitmapInfo{};
    out.bmWidth = qimage(b->image).width();
    out.bmHeight = qimage(b->image).height();
    // Only two depths are reported: a bitmap created from 4, 8 or 24 bit data answers 32, as its
    // pixels are held that way. The row length below matches what GetBitmapBits and SetBitmapBits
    // use; 17 monochrome pixels take 4 bytes.
    out.bmBitsPixel = b->mono ? 1 : 32;
    out.bmWidthBytes = b->mono ? monoRowBytes(out.bmWidth) : out.bmWidth * 4;
    return true;
}

bool GetDIBits(Handle bitmap, int bitCount, Dib& out, const std::vector<Colour>* table) {
    auto b = objectAs<BitmapObject>(bitmap, OBJ_BITMAP);
    return b && imageToDib(qimage(b->image), bitCount, out, table);
}

// Works byte by byte, so size may end in the middle of a row or pixel. For a colour bitmap 100
// wide a row is 400 bytes, and byte 805 is row 2, column 5: the green of pixel 1.
long GetBitmapBits(Handle bitmap, long size, void* bits) {
    auto b = objectAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || !bits || size <= 0) return 0;
    const int w = qimage(b->image).width();
    const long rowBytes = b->mono ? monoRowBytes(w) : w * 4L;
    const long total = std::min(size, rowBytes * qimage(b->image).height());
    auto* out = static_cast<std::uint8_t*>(bits);
    std::memset(out, 0, static_cast<std::size_t>(total));
    for (long i = 0; i < total; ++i) {
        const int y = static_cast<int>(i / rowBytes);
        const long col = i % rowBytes;
        const auto* line = reinterpret_cast<const QRgb*>(qimage(b->image).constScanLine(y));
        if (b->mono) {
            std::uint8_t v = 0;
            for (int k = 0; k < 8; ++k) {
                const long x = col * 8 + k;
                // The mask drops the opaque top byte, without which black would count as set. Bits
                // beyond the width stay 0: at width 10 the second byte carries only pixels 8 and
                // 9.
                if (x < w && (line[x] & 0xFFFFFF)) v |= static_cast<std::uint8_t>(0x80 >> k);
            }
            out[i] = v;
        } else {
            const QRgb px = line[col / 4];
            static constexpr int shift[] = {0, 8, 16, 24};
            // Shifts of 0, 8 and 16 pick blue, green and red out of the pixel; the fourth byte is
            // written as 0 instead of the stored 0xFF.
            out[i] = col % 4 == 3 ? 0 : static_cast<std::uint8_t>(px >> shift[col % 4]);
        }
    }
    return total;
}

// The mirror of GetBitmapBits, with the same row layout. A short size changes only the leading
// bytes and leaves the remaining pixels as they were.
long SetBitmapBits(Handle bitmap, long size, const void* bits) {
    auto b = objectAs<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || !bits || size <= 0) return 0;
    const int w = qimage(b->image).width();
    const long rowBytes = b->mono ? monoRowBytes(w) : w * 4L;
    const long total = std::min(size, rowBytes * qimage(b->image).height());
    const auto* in = static_cast<const std::uint8_t*>(bits);
    for (long i = 0; i < total; ++i) {
        const int y = static_cast<int>(i / rowBytes);
        const long col = i % rowBytes;
        auto* line = reinterpret_cast<QRgb*>(qimage(b->image).scanLine(y));
        if (b->mono) {
            for (int k = 0; k < 8; ++k) {
                const long x = col * 8 + k;
                // Padding bits past the width are ignored; writing them would run beyond the row's
                // pixels.
                if (x < w) line[x] = mono((in[i] >> (7 - k)) & 1);
            }
        } else if (col % 4 != 3) {
            static constexpr int shift[] = {0, 8, 16};
            QRgb& px = line[col / 4];
            // Replaces one channel and keeps the others: byte 0xAA at col % 4 == 1 turns
            // 0xFF112233 into 0xFF11AA33. The top byte is forced to 0xFF so the pixel stays
            // opaque.
            px = (px & ~(0xFFu << shift[col % 4])) | (QRgb(in[i]) << shift[col % 4]) | 0xFF000000u;
        }
    }
    return total;
}

Handle CreatePalette(const std::vector<PaletteEntry>& entries) {
    // At least one entry is required, and the upper limit keeps the count within 16 bits.
    if (entries.empty() || entries.size() > 65535) return 0;
    auto p = std::make_shared<PaletteObject>();
    p->entries = entries;
    return addObject(p);
}

// Corners may come in any order: (10, 20, 5, 2) is stored as left 5, top 2, right 10, bottom 20.
Handle CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_shared<RegionObject>();
    // Kept normalised; an empty rectangle is the empty region.
    r->rect = RectL{std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom)};
    return addObject(r);
}

Handle CreateRectRgnIndirect(const RectL& rect) {
    return CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
}

}  // namespace platform::gdi
