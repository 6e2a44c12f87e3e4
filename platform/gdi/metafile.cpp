// Recording, storing and playing metafiles. The recorder keeps, before each drawing call,
// whatever state changed since the last one (scalars and mapping, pen, brush, font, clip),
// so the player needs no SaveDC or RestoreDC records and every call draws in the state it
// was recorded in. Playing composes the recorded mapping with the frame-to-rectangle
// stretch and sets it on the target as an anisotropic mapping.
#include "platform/gdi/metafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile_record.h"
#include "platform/sys/bytes.h"

namespace platform::gdi {

// --- device caps of other devices ---

DeviceContext::DeviceCaps DeviceContext::DeviceCaps::of(const DeviceContext& dc) {
    // Asks for every index once and keeps the answers, so a recording can speak for its reference
    // device after that context has gone.
    DeviceCaps c;
    for (int i = 0; i < static_cast<int>(c.values.size()); ++i) c.values[i] = dc.GetDeviceCaps(i);
    return c;
}

// --- the metafile ---

Metafile::Metafile() : records_(std::make_shared<std::vector<MetaRecord>>()) {}
Metafile::~Metafile() = default;
// Copies share one record list, which is const, so copying a metafile costs only its header
// however many drawing calls it holds.
Metafile::Metafile(const Metafile&) = default;
Metafile& Metafile::operator=(const Metafile&) = default;

namespace {
// Device pixels in 0.01 mm, the unit of the frame: 1920 pixels over 480 mm give 1920 / 48000 =
// 0.04. A device without a size gives 0, which makes the frame empty, and playMetafile then draws
// nothing.
double perHundredthMm(int pixels, int mm) { return mm > 0 ? pixels / (mm * 100.0) : 0.0; }
}  // namespace

double Metafile::frameLeftPixels() const {
    // At 0.04 pixels per unit, a left edge of 2500 (25 mm) is pixel 100. The result stays a
    // fraction, so rounding happens once, when a point is placed on the target.
    return header_.rclFrame.left * perHundredthMm(header_.szlDevice.cx, header_.szlMillimeters.cx);
}
double Metafile::frameTopPixels() const {
    return header_.rclFrame.top * perHundredthMm(header_.szlDevice.cy, header_.szlMillimeters.cy);
}
double Metafile::frameWidthPixels() const {
    // Widened to double before the subtraction, as two far apart 32-bit edges could overflow. The
    // width is negative when right lies before left.
    return (static_cast<double>(header_.rclFrame.right) - header_.rclFrame.left) *
           perHundredthMm(header_.szlDevice.cx, header_.szlMillimeters.cx);
}
double Metafile::frameHeightPixels() const {
    return (static_cast<double>(header_.rclFrame.bottom) - header_.rclFrame.top) *
           perHundredthMm(header_.szlDevice.cy, header_.szlMillimeters.cy);
}

// --- recording ---

namespace {

// One slot for each plain value of the state, at the index that the State record, the player and
// validRecord all use. A new field has to be added in each of them. Pen, brush, font and clip
// aren't here because they have records of their own.
std::vector<std::int32_t> scalarsOf(const DcState& s) {
    std::vector<std::int32_t> v(kStateFields);
    v[kRop2] = s.rop2;
    v[kBkMode] = s.bkMode;
    v[kBkColour] = static_cast<std::int32_t>(s.bkColour);
    v[kTextColour] = static_cast<std::int32_t>(s.textColour);
    v[kTextAlign] = static_cast<std::int32_t>(s.textAlign);
    v[kCharExtra] = s.charExtra;
    v[kBreakExtra] = s.breakExtra;
    v[kBreakCount] = s.breakCount;
    v[kPolyFill] = s.polyFillMode;
    v[kStretch] = s.stretchMode;
    v[kCurX] = s.currentPos.x;
    v[kCurY] = s.currentPos.y;
    v[kWinOrgX] = s.windowOrg.x;
    v[kWinOrgY] = s.windowOrg.y;
    v[kWinExtX] = s.windowExt.cx;
    v[kWinExtY] = s.windowExt.cy;
    v[kViewOrgX] = s.viewportOrg.x;
    v[kViewOrgY] = s.viewportOrg.y;
    v[kViewExtX] = s.viewportExt.cx;
    v[kViewExtY] = s.viewportExt.cy;
    v[kMapMode] = s.mapMode;
    return v;
}

template <class T>
std::shared_ptr<const GdiObject> privateCopy(const T& object) {
    // A copy, so that what happens to the original object after the call doesn't change the
    // recording. It is an ordinary object even if the original was a stock one.
    auto copy = std::make_shared<T>(object);
    copy->stock = false;
    return copy;
}

// QImage shares its pixels until one side is written to, so wrapping a picture this way copies
// none of them.
std::shared_ptr<const BitmapObject> bitmapOf(const QImage& image, bool mono) {
    auto b = std::make_shared<BitmapObject>();
    qimage(b->image) = image;
    b->mono = mono;
    return b;
}

}  // namespace

// top_ holds only for the outermost call on a recording context. A drawing call that another one
// makes inside itself sees a depth above 0, so it isn't recorded a second time.
DeviceContext::RecordScope::RecordScope(DeviceContext& dc)
    : dc_(dc), top_(dc.recorder_ && dc.recordDepth_ == 0) {
    // Raised after top_ was worked out, and on contexts that don't record as well, so the
    // destructor can lower it without a test.
    ++dc.recordDepth_;
}

DeviceContext::RecordScope::~RecordScope() {
    --dc_.recordDepth_;
    // What the call itself changed (the current position, the justification used up)
    // changes the same way when it is played.
    if (top_) dc_.recorder_->lastScalars = scalarsOf(dc_.state_);
}

// Appends the state records that are due and then the call itself, as the last record. brushCall,
// blt, masked and pattern rely on that order: they hang their object or images on records.back()
// afterwards. points is the number of coordinate pairs in values, starting at firstPoint, that
// count for the bounds; 0 leaves the bounds alone.
void DeviceContext::RecordScope::call(MetaOp op, std::vector<std::int32_t> values, int points,
                                      std::string_view text, std::size_t firstPoint) {
    Recorder& r = *dc_.recorder_;
    const DcState& s = dc_.state_;
    // The state the call draws in, as far as it changed.
    auto scalars = scalarsOf(s);
    // One changed value sends all of them, so a State record stands by itself and the player needs
    // no earlier one.
    if (scalars != r.lastScalars) {
        r.records.push_back({MetaOp::State, scalars, {}, {}, nullptr});
        r.lastScalars = std::move(scalars);
    }
    // Compared by object, not by content: selecting another pen that looks the same still gives a
    // new record.
    if (s.pen != r.lastPen) {
        r.records.push_back({MetaOp::Pen, {}, {}, {}, privateCopy(*s.pen)});
        r.lastPen = s.pen;
    }
    // A moved pattern origin needs a new record even under the same brush, since the pattern would
    // fall on other pixels.
    if (s.brush != r.lastBrush || !(s.patternOrg == r.lastPatternOrg)) {
        r.records.push_back({MetaOp::Brush, {s.patternOrg.x, s.patternOrg.y}, {}, {},
                             privateCopy(*s.brush)});
        r.lastBrush = s.brush;
        r.lastPatternOrg = s.patternOrg;
    }
    if (s.font != r.lastFont) {
        if (auto f = std::dynamic_pointer_cast<FontObject>(s.font))
            r.records.push_back({MetaOp::Font, {}, {}, {}, privateCopy(*f)});
        // Noted even when the font is of another type and no record was made, so it isn't tried
        // again at each call.
        r.lastFont = s.font;
    }
    // Having no clip is a state of its own, so lastClip alone can't tell whether it was sent
    // already; clipSent makes the first call send it in any case.
    if (!r.clipSent || s.clip != r.lastClip) {
        std::vector<std::int32_t> c{s.clip ? 1 : 0};
        if (s.clip) {
            c.push_back(qregion(*s.clip).rectCount());
            // In device pixels, with right and bottom just past the edge. QRect counts its last
            // pixel in, so left 10 and width 5 give right() = 14, stored as 15.
            for (const QRect& q : qregion(*s.clip))
                c.insert(c.end(), {q.left(), q.top(), q.right() + 1, q.bottom() + 1});
        }
        r.records.push_back({MetaOp::Clip, std::move(c), {}, {}, nullptr});
        r.lastClip = s.clip;
        r.clipSent = true;
    }

    // Bounds: the points' box, widened by the pen and, for text, by its extent.
    if (points > 0) {
        std::int64_t l = INT32_MAX, t = INT32_MAX, rr = INT32_MIN, b = INT32_MIN;
        const auto add = [&](PointL p) {
            const PointL d = dc_.toDevice(p);
            l = std::min<std::int64_t>(l, d.x);
            t = std::min<std::int64_t>(t, d.y);
            rr = std::max<std::int64_t>(rr, d.x);
            b = std::max<std::int64_t>(b, d.y);
        };
        // The line starts at the current position, which isn't among the values of the call.
        if (op == MetaOp::LineTo) add(s.currentPos);
        for (std::size_t i = firstPoint, k = 0;
             k < static_cast<std::size_t>(points) && i + 1 < values.size(); i += 2, ++k)
            add({values[i], values[i + 1]});
        // One pixel for rounding plus the full pen width at the larger scale: a pen of 4 at scale
        // 2 widens the box by 9 pixels on each side.
        std::int64_t grow = 1 + static_cast<std::int64_t>(std::ceil(
                                    std::abs(s.pen->width * std::max(std::abs(dc_.scaleX()),
                                                                     std::abs(dc_.scaleY())))));
        if (!text.empty()) {
            // Width plus height is at least the diagonal of the text's box, so the widened bounds
            // hold it for any alignment or rotation about its point.
            const Size e = dc_.GetTextExtentPoint(text);
            grow += static_cast<std::int64_t>(std::ceil(
                (std::abs(e.cx) + std::abs(e.cy)) *
                std::max(std::abs(dc_.scaleX()), std::abs(dc_.scaleY()))));
        }
        // Limits the edges to 2^28 either way, so that the width and height QRect works out from
        // them stay within int.
        const auto clampI = [](std::int64_t v) {
            return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 28), 1 << 28));
        };
        QRect box(QPoint(clampI(l - grow), clampI(t - grow)),
                  QPoint(clampI(rr + grow), clampI(b + grow)));
        // Pixels outside the clip aren't drawn and must not enlarge the bounds. A box that the
        // clip removes entirely adds nothing.
        if (s.clip) box = box.intersected(qregion(*s.clip).boundingRect());
        if (!box.isEmpty()) r.bounds = r.bounds.united(box);
    }
    r.records.push_back({op, std::move(values), std::string(text), {}, nullptr});
}

void DeviceContext::RecordScope::brushCall(MetaOp op, std::vector<std::int32_t> values,
                                           Handle brush) {
    // A handle that isn't a brush object may still be a system colour number from 1 to 31, but
    // only for FillRect. Such a number goes into the fifth value with no object; a real brush puts
    // 0 there and travels as the object. validRecord and the player go by the same rule.
    auto b = objectAs<BrushObject>(brush, OBJ_BRUSH);
    const bool systemColour = !b && op == MetaOp::FillRect && brush > 0 && brush <= 31;
    if (!b && !systemColour) return;  // the call fails, and draws nothing when played
    if (op == MetaOp::FillRect) values.push_back(systemColour ? static_cast<int>(brush) : 0);
    call(op, std::move(values), 2);
    if (b) dc_.recorder_->records.back().object = privateCopy(*b);
}

void DeviceContext::RecordScope::blt(int x, int y, int width, int height,
                                     const DeviceContext* source, int xSrc, int ySrc,
                                     int widthSrc, int heightSrc, std::uint32_t rop) {
    // Slots 0 to 3 are the target's corners, 4 to 7 the source's origin and extent, 8 the raster
    // operation, 9 whether an image follows and 10 the source's background colour. Without an
    // image the source origin stays 0.
    std::vector<std::int32_t> v{x, y, x + width, y + height, 0, 0, widthSrc, heightSrc,
                                static_cast<std::int32_t>(rop), 0, 0};
    std::shared_ptr<const BitmapObject> image;
    // A source that is itself recording has only its one-pixel surface, so nothing is copied from
    // it.
    if (source && source->recorder_ == nullptr) {
        // Only the source pixels the transfer can reach travel with the record; where it
        // reads outside the source it still reads nothing.
        const PointL s0 = source->toDevice({xSrc, ySrc});
        // Both corners go through the source's mapping, which may flip an axis or meet a negative
        // extent; the smaller and larger of each pair then make a proper rectangle.
        const PointL s1 = source->toDevice({xSrc + widthSrc, ySrc + heightSrc});
        const QRect want(QPoint(std::min(s0.x, s1.x), std::min(s0.y, s1.y)),
                         QPoint(std::max(s0.x, s1.x) - 1, std::max(s0.y, s1.y) - 1));
        const QRect part = want.intersected(qimage(source->surface()).rect());
        if (!part.isEmpty()) {
            image = bitmapOf(qimage(source->surface()).copy(part), source->isMono());
            // The origin counts from the cut-out part, and the extents keep their sign. For a
            // mirrored read from s0.x = 50 to s1.x = 40 the part begins at 40, so the record says
            // start 10, width -10.
            v[4] = s0.x - part.left();
            v[5] = s0.y - part.top();
            v[6] = s1.x - s0.x;
            v[7] = s1.y - s0.y;
            v[9] = 1;
            v[10] = static_cast<std::int32_t>(source->state_.bkColour);
        }
    }
    call(MetaOp::StretchBlt, std::move(v), 2);
    if (image) dc_.recorder_->records.back().images.push_back(std::move(image));
}

// Records nothing unless both handles are bitmaps. The player takes the picture from images[0] and
// the mask from images[1], so the order of the two pushes matters.
void DeviceContext::RecordScope::masked(const RectL& dst, Handle picture, Handle mask) {
    auto pic = objectAs<BitmapObject>(picture, OBJ_BITMAP);
    auto msk = objectAs<BitmapObject>(mask, OBJ_BITMAP);
    if (!pic || !msk) return;
    call(MetaOp::MaskedBitmap, {dst.left, dst.top, dst.right, dst.bottom}, 2);
    auto& images = dc_.recorder_->records.back().images;
    images.push_back(bitmapOf(qimage(pic->image), pic->mono));
    images.push_back(bitmapOf(qimage(msk->image), msk->mono));
}

void DeviceContext::RecordScope::pattern(const PointL* points, const int* counts, int polygons,
                                         Handle brush, Colour colour) {
    auto b = objectAs<BrushObject>(brush, OBJ_BRUSH);
    if (!b || !points || !counts || polygons < 1) return;
    // The record holds the colour, the number of polygons, their counts and then all points. head
    // is where the points start, which call() needs so that it doesn't take counts for
    // coordinates.
    std::vector<std::int32_t> v{static_cast<std::int32_t>(colour), polygons};
    std::size_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        // One polygon with fewer than two points drops the whole call; parse() would refuse a
        // stored record that held one.
        if (counts[i] < 2) return;
        v.push_back(counts[i]);
        total += static_cast<std::size_t>(counts[i]);
    }
    const std::size_t head = v.size();
    for (std::size_t i = 0; i < total; ++i) v.insert(v.end(), {points[i].x, points[i].y});
    call(MetaOp::TransparentPattern, std::move(v), static_cast<int>(total), {}, head);
    auto& rec = dc_.recorder_->records.back();
    rec.object = privateCopy(*b);
}

// Makes a context that draws on a surface of one pixel, for the record is what counts, while its
// device caps and header sizes come from the reference. Without a reference the display stands in,
// and is needed only until this returns.
std::unique_ptr<DeviceContext> DeviceContext::recordMetafile(const DeviceContext* reference,
                                                             const RectL* frame001mm,
                                                             std::string_view description) {
    std::unique_ptr<DeviceContext> screen;
    if (!reference) {
        screen = display();
        reference = screen.get();
    }
    auto surface = std::make_shared<BitmapObject>();
    qimage(surface->image) = QImage(1, 1, QImage::Format_RGB32);
    qimage(surface->image).fill(0xFFFFFFFFu);
    std::unique_ptr<DeviceContext> dc(new DeviceContext(false, std::move(surface), 0));
    dc->caps_ = std::make_shared<DeviceCaps>(DeviceCaps::of(*reference));
    auto rec = std::make_unique<Recorder>();
    rec->header.szlDevice = {reference->GetDeviceCaps(HORZRES), reference->GetDeviceCaps(VERTRES)};
    rec->header.szlMillimeters = {reference->GetDeviceCaps(HORZSIZE),
                                  reference->GetDeviceCaps(VERTSIZE)};
    rec->header.description = std::string(description);
    if (frame001mm) {
        rec->header.rclFrame = *frame001mm;
        // Tells CloseEnhMetaFile to keep this frame instead of working one out from the bounds.
        rec->frameGiven = true;
    }
    dc->recorder_ = std::move(rec);
    return dc;
}

std::unique_ptr<DeviceContext> CreateEnhMetaFile(const DeviceContext* reference,
                                                 const RectL* frame001mm,
                                                 std::string_view description) {
    return DeviceContext::recordMetafile(reference, frame001mm, description);
}

// Takes the context over, so it is gone afterwards whether or not a metafile came of it. The
// answer is 0 for a context that isn't recording.
Handle CloseEnhMetaFile(std::unique_ptr<DeviceContext> recording) {
    if (!recording || !recording->recorder_) return 0;
    auto& r = *recording->recorder_;
    Metafile m;
    m.header_ = r.header;
    const QRect b = r.bounds;
    // right() and bottom() are the last pixels inside, hence the 1 added. When nothing was drawn
    // the header's own initial bounds stay.
    if (!b.isEmpty()) m.header_.rclBounds = {b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    if (!r.frameGiven) {
        // The frame around what was drawn, in 0.01 mm of the reference device.
        const auto mm = [](int px, int size, int res, bool up) {
            if (res <= 0) return 0;
            const double v = px * size * 100.0 / res;
            return static_cast<int>(up ? std::ceil(v) : std::floor(v));
        };
        const EnhMetaHeader& h = m.header_;
        const RectL& d = h.rclBounds;
        m.header_.rclFrame = {mm(d.left, h.szlMillimeters.cx, h.szlDevice.cx, false),
                              mm(d.top, h.szlMillimeters.cy, h.szlDevice.cy, false),
                              mm(d.right, h.szlMillimeters.cx, h.szlDevice.cx, true),
                              mm(d.bottom, h.szlMillimeters.cy, h.szlDevice.cy, true)};
    }
    // Counted before the next line moves the list away.
    m.header_.nRecords = static_cast<std::uint32_t>(r.records.size());
    m.records_ = std::make_shared<const std::vector<MetaRecord>>(std::move(r.records));
    recording->recorder_.reset();
    return addObject(std::make_shared<MetafileObject>(std::move(m)));
}

// The pointer leads into the object behind the handle and keeps nothing alive; it must not be used
// once the handle is deleted.
const Metafile* metafileOf(Handle metafile) {
    auto o = objectAs<MetafileObject>(metafile, OBJ_ENHMETAFILE);
    return o ? &o->metafile : nullptr;
}

// The test refuses handles of other kinds, which removeObject by itself would not be asked about
// here.
bool DeleteEnhMetaFile(Handle metafile) {
    if (!metafileOf(metafile)) return false;
    return removeObject(metafile);
}

// The new handle has its own header and shares the records, so either of the two can be deleted
// without harm to the other.
Handle CopyEnhMetaFile(Handle metafile) {
    const Metafile* m = metafileOf(metafile);
    return m ? addObject(std::make_shared<MetafileObject>(*m)) : 0;
}

bool GetEnhMetaFileHeader(Handle metafile, EnhMetaHeader& out) {
    const Metafile* m = metafileOf(metafile);
    if (!m) return false;
    out = m->header();
    return true;
}

// A null buffer asks for the size needed. A buffer too small gives 0 and nothing is written to it.
// The bytes are built anew each time, so asking for the size and then for the data does the work
// twice.
std::uint32_t GetEnhMetaFileBits(Handle metafile, std::uint32_t size, std::uint8_t* buffer) {
    const Metafile* m = metafileOf(metafile);
    if (!m) return 0;
    const auto bytes = m->serialise();
    if (!buffer) return static_cast<std::uint32_t>(bytes.size());
    if (size < bytes.size()) return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<std::uint32_t>(bytes.size());
}

// The bytes are parsed and checked in full before a handle exists; 0 means they were refused.
Handle SetEnhMetaFileBits(std::uint32_t size, const std::uint8_t* bytes) {
    if (!bytes) return 0;
    auto m = Metafile::parse({bytes, size});
    return m ? addObject(std::make_shared<MetafileObject>(std::move(*m))) : 0;
}

// --- bytes ---

namespace {

constexpr char kMagic[8] = {'O', 'R', 'B', 'M', 'E', 'T', 'A', '1'};
// Limits the sides of an image, the width of a pen and the size of a font. 32767 * 32767 * 4 is
// still below 2^32, so the byte count of an image doesn't overflow even a 32-bit size.
constexpr int kMaxSide = 32767;
// The most values or text bytes one record may claim, about 16 million.
constexpr std::uint32_t kMaxCount = 1u << 24;
// These numbers are written to the stored bytes, so they can't be changed without making older
// data unreadable.
enum ObjectKind : std::uint8_t { kNone = 0, kPen = 1, kBrush = 2, kFont = 3 };

// Puts numbers out byte by byte, lowest first, so the result doesn't depend on the machine. Reader
// takes them back in the same order, and a change here needs the same change there.
struct Writer {
    std::vector<std::uint8_t> out;
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) { out.push_back(v & 0xFF); out.push_back(v >> 8); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    // The length in front replaces a closing zero, so a text may hold zero bytes itself.
    void text(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void rect(const RectL& r) { i32(r.left); i32(r.top); i32(r.right); i32(r.bottom); }
    // Width, height and the mono flag take 9 bytes, then each pixel 4, row by row from the top; 2
    // x 2 pixels make 25 bytes. The alpha byte is written as zero, and image() in Reader sets it
    // again.
    void image(const BitmapObject& b) {
        const QImage img = qimage(b.image).convertToFormat(QImage::Format_RGB32);
        i32(img.width());
        i32(img.height());
        u8(b.mono ? 1 : 0);
        for (int y = 0; y < img.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) u32(line[x] & 0xFFFFFF);
        }
    }
};

// The first failure sets ok to false for good, and from then on each number reads as zero without
// moving on. So a caller can read a run of fields and test ok once at the end, before it uses
// them.
struct Reader {
    std::span<const std::uint8_t> in;
    std::size_t at = 0;
    bool ok = true;
    bool need(std::size_t n) {
        // at doesn't pass in.size(), so the subtraction can't wrap, while at + n could.
        if (!ok || in.size() - at < n) ok = false;
        return ok;
    }
    std::uint8_t u8() { return need(1) ? in[at++] : 0; }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        const std::uint16_t v = static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
        at += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::string text(std::uint32_t limit) {
        const std::uint32_t n = u32();
        // Both tests come before the string is made, so a forged length allocates nothing.
        if (n > limit || !need(n)) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(in.data() + at), n);
        at += n;
        return s;
    }
    RectL rect() {
        RectL r;
        r.left = i32();
        r.top = i32();
        r.right = i32();
        r.bottom = i32();
        return r;
    }
    std::shared_ptr<const BitmapObject> image() {
        const std::int32_t w = i32(), h = i32();
        const std::uint8_t mono = u8();
        // The pixels must be there before the QImage is created; a few header bytes can't make it
        // reserve a large picture.
        if (!ok || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || mono > 1 ||
            !need(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)) {
            ok = false;
            return nullptr;
        }
        QImage img(w, h, QImage::Format_RGB32);
        if (img.isNull()) {
            ok = false;
            return nullptr;
        }
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                std::uint32_t v = u32() & 0xFFFFFF;
                if (mono) v = v ? 0xFFFFFF : 0;  // a monochrome bitmap holds black and white
                // Format_RGB32 expects the top byte to be 0xFF.
                line[x] = 0xFF000000u | v;
            }
        }
        return bitmapOf(img, mono != 0);
    }
};

// What is neither a pen nor a brush is written as a font. That holds because call(), brushCall(),
// pattern() and readObject() put only these three kinds into a record's object.
void writeObject(Writer& w, const GdiObject* o) {
    if (!o) {
        w.u8(kNone);
    } else if (o->type() == OBJ_PEN) {
        const auto& p = static_cast<const PenObject&>(*o);
        w.u8(kPen);
        w.u32(p.flags);
        w.i32(p.width);
        w.u32(p.colour);
    } else if (o->type() == OBJ_BRUSH) {
        const auto& b = static_cast<const BrushObject&>(*o);
        w.u8(kBrush);
        w.u32(b.style);
        w.u32(b.colour);
        w.i32(b.hatch);
        w.u8(b.monoPattern ? 1 : 0);
        w.u8(qimage(b.pattern).isNull() ? 0 : 1);
        if (!qimage(b.pattern).isNull()) {
            // Wrapped in a bitmap only to go through image(). Whether the pattern is monochrome
            // travels in the byte written above.
            BitmapObject tmp;
            qimage(tmp.image) = qimage(b.pattern);
            w.image(tmp);
        }
    } else {
        const auto& lf = static_cast<const FontObject&>(*o).logFont();
        w.u8(kFont);
        w.i32(lf.lfHeight);
        w.i32(lf.lfWidth);
        w.i32(lf.lfEscapement);
        w.i32(lf.lfOrientation);
        w.i32(lf.lfWeight);
        // The order of these eight bytes is part of the format; readObject lists the same fields
        // in the same order.
        for (std::uint8_t b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
                               lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,
                               lf.lfPitchAndFamily})
            w.u8(b);
        w.text(lf.lfFaceName);
    }
}

// Null has two meanings: a record without an object, or bytes that were refused. r.ok tells them
// apart. Whether the kind suits the operation is left to validRecord.
std::shared_ptr<const GdiObject> readObject(Reader& r) {
    switch (r.u8()) {
    case kNone: return nullptr;
    case kPen: {
        auto p = std::make_shared<PenObject>();
        p->flags = r.u32();
        p->width = r.i32();
        p->colour = r.u32() & 0xFFFFFF;
        if ((p->flags & PS_STYLE_MASK) > PS_INSIDEFRAME || p->width < 0 || p->width > kMaxSide)
            r.ok = false;
        return r.ok ? p : nullptr;
    }
    case kBrush: {
        auto b = std::make_shared<BrushObject>();
        b->style = r.u32();
        b->colour = r.u32() & 0xFFFFFF;
        b->hatch = r.i32();
        b->monoPattern = r.u8() != 0;
        const std::uint8_t hasPattern = r.u8();
        // A flag other than 0 or 1 is refused, so that damaged data isn't taken for a pattern.
        // When the image fails, its reader has already set ok to false.
        if (hasPattern == 1) {
            if (auto img = r.image()) qimage(b->pattern) = qimage(img->image);
        } else if (hasPattern != 0) {
            r.ok = false;
        }
        // A pattern brush must have an image and the other styles must not have one, so drawing
        // code that looks only at the style finds what it expects.
        if (b->style > BS_PATTERN || b->hatch < 0 || b->hatch > HS_DIAGCROSS ||
            (b->style == BS_PATTERN) != !qimage(b->pattern).isNull())
            r.ok = false;
        return r.ok ? b : nullptr;
    }
    case kFont: {
        LogFont lf;
        lf.lfHeight = r.i32();
        lf.lfWidth = r.i32();
        lf.lfEscapement = r.i32();
        lf.lfOrientation = r.i32();
        lf.lfWeight = r.i32();
        for (std::uint8_t* b : {&lf.lfItalic, &lf.lfUnderline, &lf.lfStrikeOut, &lf.lfCharSet,
                                &lf.lfOutPrecision, &lf.lfClipPrecision, &lf.lfQuality,
                                &lf.lfPitchAndFamily})
            *b = r.u8();
        // One less than the size of the field in GDI, which counts the closing zero.
        lf.lfFaceName = r.text(LF_FACESIZE - 1);
        // Widened first, because the absolute value of the smallest 32-bit number doesn't fit in
        // 32 bits.
        if (!r.ok || std::abs(static_cast<std::int64_t>(lf.lfHeight)) > kMaxSide ||
            std::abs(static_cast<std::int64_t>(lf.lfWidth)) > kMaxSide) {
            r.ok = false;
            return nullptr;
        }
        auto f = std::make_shared<FontObject>(lf);
        // The font is tried while parsing, so one that can't be made refuses the whole metafile
        // instead of failing halfway through a drawing.
        if (!f->font()->valid()) r.ok = false;
        return r.ok ? f : nullptr;
    }
    default: r.ok = false; return nullptr;
    }
}

bool inRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

// Whether a record holds together, so that playing it reads nothing it does not have.
bool validRecord(const MetaRecord& m) {
    const auto& v = m.v;
    const std::size_t n = v.size();
    const auto objectIs = [&](int type) { return m.object && m.object->type() == type; };
    const auto noExtras = [&] { return m.images.empty() && !m.object && m.text.empty(); };
    // Polygon counts from v[first], polygons many, points after them.
    const auto polygonsFit = [&](std::size_t first, std::int32_t polygons) {
        // The counts themselves must lie inside the record before the loop reads them.
        if (polygons < 1 || first + static_cast<std::size_t>(polygons) > n) return false;
        std::uint64_t total = 0;
        for (std::int32_t i = 0; i < polygons; ++i) {
            if (v[first + i] < 2) return false;
            total += static_cast<std::uint64_t>(v[first + i]);
        }
        // The length must match exactly, not merely suffice. Two polygons of 3 and 4 points with
        // the counts from index 1 need 1 + 2 + 2 * 7 = 17 values. The total is kept in 64 bits so
        // that many large counts can't wrap round to a fitting sum.
        return n == first + static_cast<std::size_t>(polygons) + 2 * total;
    };
    switch (m.op) {
    case MetaOp::State:
        // The mapping divides by the window extents, so a zero there is refused. The other ranges
        // are those of the GDI constants.
        return noExtras() && n == kStateFields && inRange(v[kRop2], 1, 16) &&
               inRange(v[kBkMode], 1, 2) && inRange(v[kPolyFill], 1, 2) &&
               inRange(v[kStretch], 1, 4) && v[kBreakCount] >= 0 && v[kWinExtX] != 0 &&
               v[kWinExtY] != 0 && v[kViewExtX] != 0 && v[kViewExtY] != 0 &&
               inRange(v[kMapMode], MM_TEXT, MM_ANISOTROPIC);
    case MetaOp::Pen: return n == 0 && objectIs(OBJ_PEN) && m.images.empty();
    case MetaOp::Brush: return n == 2 && objectIs(OBJ_BRUSH) && m.images.empty();
    case MetaOp::Font: return n == 0 && objectIs(OBJ_FONT) && m.images.empty();
    case MetaOp::Clip:
        if (!noExtras() || n < 1) return false;
        if (v[0] == 0) return n == 1;
        // One rectangle makes 6 values: the flag, the count and four edges. A count of 0 is
        // allowed and means a clip that lets nothing through, unlike a flag of 0, which means no
        // clip.
        return v[0] == 1 && n >= 2 && v[1] >= 0 &&
               n == 2 + 4 * static_cast<std::size_t>(static_cast<std::uint32_t>(v[1]));
    case MetaOp::LineTo: return noExtras() && n == 2;
    case MetaOp::Polyline:
        return noExtras() && n >= 1 && v[0] >= 2 && n == 1 + 2 * static_cast<std::size_t>(v[0]);
    case MetaOp::PolyPolygon: return noExtras() && n >= 1 && polygonsFit(1, v[0]);
    case MetaOp::Rectangle:
    case MetaOp::Ellipse:
    case MetaOp::DrawFocusRect: return noExtras() && n == 4;
    case MetaOp::Arc: return noExtras() && n == 8;
    case MetaOp::FillRect:
        // Either a system colour number without an object, or 0 with a brush; the player picks its
        // handle by this value alone.
        return n == 5 && m.images.empty() && m.text.empty() && inRange(v[4], 0, 31) &&
               (v[4] == 0 ? objectIs(OBJ_BRUSH) : !m.object);
    case MetaOp::FrameRect: return n == 4 && m.images.empty() && objectIs(OBJ_BRUSH);
    case MetaOp::DrawEdge: return noExtras() && n == 6;
    case MetaOp::SetPixel: return noExtras() && n == 3;
    case MetaOp::PatBlt: return noExtras() && n == 5;
    case MetaOp::StretchBlt:
        // The flag equals the number of images, so the player may take images[0] whenever it is
        // set.
        return n == 11 && !m.object && m.text.empty() && inRange(v[9], 0, 1) &&
               m.images.size() == static_cast<std::size_t>(v[9]);
    case MetaOp::MaskedBitmap:
        return n == 4 && !m.object && m.text.empty() && m.images.size() == 2;
    case MetaOp::TransparentPattern: {
        if (n < 2 || !m.images.empty() || !objectIs(OBJ_BRUSH)) return false;
        const auto& b = static_cast<const BrushObject&>(*m.object);
        return b.style == BS_PATTERN && b.monoPattern && polygonsFit(2, v[1]);
    }
    case MetaOp::ExtTextOut:
        // The eighth index holds how many advances follow. It is 0 or one for each character of
        // the decoded text, because the player passes only a pointer to them and the text decides
        // how many are read.
        return n >= 9 && !m.object && m.images.empty() && inRange(v[3], 0, 1) &&
               v[8] >= 0 && n == 9 + static_cast<std::size_t>(v[8]) &&
               (v[8] == 0 || static_cast<std::size_t>(v[8]) == decodeText(m.text).size());
    case MetaOp::DrawText: return n == 5 && !m.object && m.images.empty();
    case MetaOp::DrawState: return n == 6 && !m.object && m.images.empty();
    }
    // An operation number that matches no case ends here, so a record of an unknown kind refuses
    // the whole metafile.
    return false;
}

}  // namespace

// Writes the header, the number of records and then for each its operation, values, text, object
// and images. parse() reads the same sequence, and neither can change alone.
std::vector<std::uint8_t> Metafile::serialise() const {
    Writer w;
    w.out.insert(w.out.end(), std::begin(kMagic), std::end(kMagic));
    w.rect(header_.rclFrame);
    w.rect(header_.rclBounds);
    w.i32(header_.szlDevice.cx);
    w.i32(header_.szlDevice.cy);
    w.i32(header_.szlMillimeters.cx);
    w.i32(header_.szlMillimeters.cy);
    w.text(header_.description);
    w.u32(static_cast<std::uint32_t>(records_->size()));
    for (const MetaRecord& m : *records_) {
        w.u16(static_cast<std::uint16_t>(m.op));
        w.u32(static_cast<std::uint32_t>(m.v.size()));
        for (std::int32_t x : m.v) w.i32(x);
        w.text(m.text);
        writeObject(w, m.object.get());
        w.u8(static_cast<std::uint8_t>(m.images.size()));
        for (const auto& img : m.images) w.image(*img);
    }
    // The move is spelled out because a member of a local variable isn't moved on return by
    // itself.
    return std::move(w.out);
}

// Answers with a metafile only if every record was read in full and passed validRecord, so playing
// needs no checks of its own. The reader tests its bounds; the sizes and counts are tested before
// memory is reserved for them.
std::optional<Metafile> Metafile::parse(std::span<const std::uint8_t> bytes) {
    Reader r{bytes};
    if (!r.need(sizeof kMagic) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    r.at = sizeof kMagic;
    Metafile m;
    EnhMetaHeader& h = m.header_;
    h.rclFrame = r.rect();
    h.rclBounds = r.rect();
    h.szlDevice.cx = r.i32();
    h.szlDevice.cy = r.i32();
    h.szlMillimeters.cx = r.i32();
    h.szlMillimeters.cy = r.i32();
    h.description = r.text(kMaxCount);
    const std::uint32_t count = r.u32();
    // Every record takes at least 11 bytes, so the count cannot ask for more than is there.
    if (!r.ok || h.szlDevice.cx < 1 || h.szlDevice.cy < 1 || h.szlMillimeters.cx < 1 ||
        h.szlMillimeters.cy < 1 || count > (bytes.size() - r.at) / 11)
        return std::nullopt;
    std::vector<MetaRecord> records;
    records.reserve(count);
    for (std::uint32_t i = 0; i < count && r.ok; ++i) {
        MetaRecord rec;
        rec.op = static_cast<MetaOp>(r.u16());
        const std::uint32_t n = r.u32();
        // The values must be present before the vector grows to hold them. n is at most 2^24, so n
        // * 4 doesn't overflow.
        if (n > kMaxCount || !r.need(std::size_t{n} * 4)) return std::nullopt;
        rec.v.resize(n);
        for (auto& x : rec.v) x = r.i32();
        rec.text = r.text(kMaxCount);
        rec.object = readObject(r);
        const std::uint8_t images = r.u8();
        // No operation has more than two images, the picture and the mask of MaskedBitmap.
        if (images > 2) return std::nullopt;
        for (int k = 0; k < images && r.ok; ++k)
            if (auto img = r.image()) rec.images.push_back(std::move(img));
        if (!r.ok || !validRecord(rec)) return std::nullopt;
        records.push_back(std::move(rec));
    }
    if (!r.ok) return std::nullopt;
    h.nRecords = count;
    m.records_ = std::make_shared<const std::vector<MetaRecord>>(std::move(records));
    return m;
}

// --- playing ---

namespace {

// Recorded device pixels to the target's device pixels.
struct Stretch {
    // Scale first, then offset: with sx = 2 and ox = -10 the recorded pixel 30 lands on 50. A
    // negative scale mirrors.
    double sx = 1, sy = 1, ox = 0, oy = 0;
    int x(double v) const { return clampPixel(v * sx + ox); }
    int y(double v) const { return clampPixel(v * sy + oy); }
    static int clampPixel(double v) {
        // Rounded to the nearest pixel and held within 2^30 either way, so the cast to int can't
        // overflow.
        return static_cast<int>(std::clamp(std::round(v), -1073741824.0, 1073741824.0));
    }
};

// An extent pair for a scale, as large as the 32-bit extents allow, so the ratio keeps
// its precision.
std::pair<std::int32_t, std::int32_t> extents(std::int32_t window, std::int32_t viewport,
                                              double s) {
    // At one to one the recorded pair is used unchanged, so the mapping rounds just as it did
    // while recording.
    if (s == 1) return {window, viewport};
    const double scaled = viewport * s;
    const double big = std::max({std::abs(static_cast<double>(window)), std::abs(scaled), 1.0});
    // Both extents are multiplied by the largest whole number that keeps them within 2^30. For
    // window 100, viewport 100 and scale 0.333 a plain 33 would lose the fraction; with k =
    // 10737418 the pair is 1073741800 and 357556019, whose ratio is 0.333 to many digits.
    const double k = std::max(1.0, std::floor(1073741824.0 / big));
    auto w = static_cast<std::int32_t>(std::clamp(window * k, -1073741824.0, 1073741824.0));
    auto v = static_cast<std::int32_t>(std::clamp(std::round(scaled * k), -1073741824.0, 1073741824.0));
    // A viewport extent of 0 would squash all drawing onto one point and make the mapping
    // impossible to reverse; 1 with the right sign is the nearest usable value.
    if (v == 0) v = scaled < 0 ? -1 : 1;
    return {w, v};
}

std::vector<PointL> pointsFrom(const std::vector<std::int32_t>& v, std::size_t from) {
    std::vector<PointL> p;
    // from must not be larger than the size, since the subtraction is unsigned. The layouts that
    // validRecord accepts and the recorder builds keep to that.
    p.reserve((v.size() - from) / 2);
    for (std::size_t i = from; i + 1 < v.size(); i += 2) p.push_back({v[i], v[i + 1]});
    return p;
}

}  // namespace

bool DeviceContext::PlayEnhMetaFile(Handle metafile, const RectL* rect) {
    const Metafile* m = metafileOf(metafile);
    if (!m || !rect) return false;
    return playMetafile(*m, *rect);
}

// Works out how the frame, in recorded device pixels, falls on rect in this context's device
// pixels, then repeats the records under a mapping that includes the stretch. The calls themselves
// keep their recorded logical coordinates. The context's state is saved first and restored at the
// end.
bool DeviceContext::playMetafile(const Metafile& m, const RectL& rect) {
    if (!m.records_) return false;
    const double fw = m.frameWidthPixels(), fh = m.frameHeightPixels();
    // An empty frame counts as played with nothing to draw, and the divisions below are spared a
    // zero.
    if (fw == 0 || fh == 0) return true;
    // The corners go through this context's current mapping, so rw or rh may be negative, and the
    // picture then comes out mirrored.
    const PointL a = toDevice({rect.left, rect.top}), b = toDevice({rect.right, rect.bottom});
    const double rw = b.x - a.x, rh = b.y - a.y;
    Stretch st;
    // A rectangle within half a pixel of the frame plays at one to one.
    st.sx = std::abs(rw - fw) < 0.5 ? 1.0 : rw / fw;
    st.sy = std::abs(rh - fh) < 0.5 ? 1.0 : rh / fh;
    // Chosen so that the frame's corner meets the rectangle's. With the frame at pixel 100, scale
    // 0.5 and target 20, ox is 20 - 50 = -30, and pixel 100 goes to 50 - 30 = 20.
    st.ox = a.x - m.frameLeftPixels() * st.sx;
    st.oy = a.y - m.frameTopPixels() * st.sy;
    // At one to one a whole offset shifts all pixels by the same amount, so edges keep their
    // distances.
    if (st.sx == 1) st.ox = std::round(st.ox);
    if (st.sy == 1) st.oy = std::round(st.oy);

    // Kept from before the first record, because each recorded clip is cut with the caller's and
    // must not widen it.
    const std::optional<PixelRegion> callerClip = state_.clip;
    // What this context can draw at all; a recording keeps its clips whole for its own player.
    const std::optional<QRect> drawable =
        recorder_ ? std::nullopt : std::optional<QRect>(qregion(deviceClip()).boundingRect());
    const int base = SaveDC();
    std::vector<Handle> made;
    // Turns a recorded object into a handle, which the drawing calls need. It is a copy, since the
    // records are const and may be shared by several metafiles. Each handle is noted in made and
    // removed when playing is over.
    const auto handleOf = [&](const std::shared_ptr<const GdiObject>& o) -> Handle {
        std::shared_ptr<GdiObject> copy;
        switch (o->type()) {
        case OBJ_PEN: copy = std::make_shared<PenObject>(static_cast<const PenObject&>(*o)); break;
        case OBJ_BRUSH: copy = std::make_shared<BrushObject>(static_cast<const BrushObject&>(*o)); break;
        case OBJ_FONT: copy = std::make_shared<FontObject>(static_cast<const FontObject&>(*o)); break;
        case OBJ_BITMAP: copy = std::make_shared<BitmapObject>(static_cast<const BitmapObject&>(*o)); break;
        default: return 0;
        }
        const Handle h = addObject(std::move(copy));
        if (h) made.push_back(h);
        return h;
    };

    for (const MetaRecord& rec : *m.records_) {
        const auto& v = rec.v;
        switch (rec.op) {
        case MetaOp::State: {
            DcState& s = state_;
            s.rop2 = v[kRop2];
            s.bkMode = v[kBkMode];
            s.bkColour = static_cast<Colour>(v[kBkColour]);
            s.textColour = static_cast<Colour>(v[kTextColour]);
            s.textAlign = static_cast<unsigned>(v[kTextAlign]);
            s.charExtra = v[kCharExtra];
            s.breakExtra = v[kBreakExtra];
            s.breakCount = v[kBreakCount];
            s.polyFillMode = v[kPolyFill];
            s.stretchMode = v[kStretch];
            s.currentPos = {v[kCurX], v[kCurY]};
            // The recorded mode isn't restored: only an anisotropic mapping lets both axes take
            // free extents, and the recorded extents already say what the mode did.
            s.mapMode = MM_ANISOTROPIC;
            s.windowOrg = {v[kWinOrgX], v[kWinOrgY]};
            const auto [wx, vx] = extents(v[kWinExtX], v[kViewExtX], st.sx);
            const auto [wy, vy] = extents(v[kWinExtY], v[kViewExtY], st.sy);
            s.windowExt = {wx, wy};
            s.viewportExt = {vx, vy};
            // The viewport origin is in recorded device pixels, so it takes scale and offset. The
            // window origin is logical and stays as it is.
            s.viewportOrg = {st.x(v[kViewOrgX]), st.y(v[kViewOrgY])};
            break;
        }
        case MetaOp::Pen:
        case MetaOp::Font: SelectObject(handleOf(rec.object)); break;
        case MetaOp::Brush:
            // Set before the brush is selected, so that the brush comes in with its origin already
            // in place.
            state_.brushOrg = {st.x(v[0]), st.y(v[1])};
            SelectObject(handleOf(rec.object));
            break;
        case MetaOp::Clip: {
            // Starts again from the caller's clip at each record, so a recorded "no clip" brings
            // back exactly that, and recorded clips don't pile up on one another.
            std::optional<PixelRegion> clip = callerClip;
            if (v[0] == 1) {
                // Each rectangle is cut to what can be drawn at all before they are joined, so
                // the region stays as simple as the surface allows, and they are joined in
                // pairs, so many rectangles cost their count times that, not its square.
                std::vector<QRegion> parts;
                for (std::size_t i = 2; i + 3 < v.size(); i += 4) {
                    const int l = st.x(v[i]), t = st.y(v[i + 1]), r = st.x(v[i + 2]), bb = st.y(v[i + 3]);
                    // A negative stretch swaps the edges, so they are sorted first. The 1 taken
                    // off turns the stored edge just past the rectangle back into QRect's last
                    // pixel.
                    QRect q(QPoint(std::min(l, r), std::min(t, bb)), QPoint(std::max(l, r) - 1, std::max(t, bb) - 1));
                    if (drawable) q = q.intersected(*drawable);
                    if (!q.isEmpty()) parts.emplace_back(q);
                }
                // Five parts join as 0+1 and 2+3, then 0+2, then 0+4, so the whole region ends up
                // in parts[0].
                for (std::size_t step = 1; step < parts.size(); step *= 2)
                    for (std::size_t i = 0; i + step < parts.size(); i += 2 * step) parts[i] += parts[i + step];
                // With no rectangle left the region is empty, and an empty clip lets nothing
                // through; it must not turn into having no clip.
                const QRegion recorded = parts.empty() ? QRegion() : parts[0];
                clip = toRegion(callerClip ? qregion(*callerClip).intersected(recorded) : recorded);
            }
            state_.clip = clip;
            break;
        }
        case MetaOp::LineTo: LineTo(v[0], v[1]); break;
        case MetaOp::Polyline: {
            const auto p = pointsFrom(v, 1);
            Polyline(p.data(), static_cast<int>(p.size()));
            break;
        }
        case MetaOp::PolyPolygon: {
            const std::size_t polygons = static_cast<std::size_t>(v[0]);
            const auto p = pointsFrom(v, 1 + polygons);
            // The counts are passed straight from the record, where they lie between the number of
            // polygons and the points.
            PolyPolygon(p.data(), v.data() + 1, static_cast<int>(polygons));
            break;
        }
        case MetaOp::Rectangle: Rectangle(v[0], v[1], v[2], v[3]); break;
        case MetaOp::Ellipse: Ellipse(v[0], v[1], v[2], v[3]); break;
        case MetaOp::Arc: Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); break;
        case MetaOp::FillRect:
            // A value other than 0 is a system colour number that serves as the handle itself.
            FillRect({v[0], v[1], v[2], v[3]}, v[4] ? Handle{v[4]} : handleOf(rec.object));
            break;
        case MetaOp::FrameRect: FrameRect({v[0], v[1], v[2], v[3]}, handleOf(rec.object)); break;
        case MetaOp::DrawFocusRect: DrawFocusRect({v[0], v[1], v[2], v[3]}); break;
        case MetaOp::DrawEdge: {
            RectL r{v[0], v[1], v[2], v[3]};
            DrawEdge(&r, static_cast<unsigned>(v[4]), static_cast<unsigned>(v[5]));
            break;
        }
        case MetaOp::SetPixel: SetPixel(v[0], v[1], static_cast<Colour>(v[2])); break;
        // The record holds corners, so width and height are found by subtraction and keep their
        // sign.
        case MetaOp::PatBlt: PatBlt(v[0], v[1], v[2] - v[0], v[3] - v[1], static_cast<std::uint32_t>(v[4])); break;
        case MetaOp::StretchBlt: {
            std::unique_ptr<DeviceContext> src;
            if (v[9]) {
                // The source is rebuilt as a memory context around the stored cut-out. It goes at
                // the end of this case, before the bitmap's handle is removed below.
                src = memory();
                src->SelectObject(handleOf(rec.images[0]));
                // GDI uses the source's background colour to turn coloured pixels into monochrome
                // ones, so it has to match the one recorded.
                src->state_.bkColour = static_cast<Colour>(v[10]);
            }
            StretchBlt(v[0], v[1], v[2] - v[0], v[3] - v[1], src.get(), v[4], v[5], v[6], v[7],
                       static_cast<std::uint32_t>(v[8]));
            break;
        }
        case MetaOp::MaskedBitmap:
            drawMaskedBitmap({v[0], v[1], v[2], v[3]}, handleOf(rec.images[0]),
                             handleOf(rec.images[1]));
            break;
        case MetaOp::TransparentPattern: {
            const std::size_t polygons = static_cast<std::size_t>(v[1]);
            const auto p = pointsFrom(v, 2 + polygons);
            fillTransparentPattern(p.data(), v.data() + 2, static_cast<int>(polygons),
                                   handleOf(rec.object), static_cast<Colour>(v[0]));
            break;
        }
        case MetaOp::ExtTextOut: {
            const RectL r{v[4], v[5], v[6], v[7]};
            // Flag and count decide whether the rectangle and the advances are passed at all. A
            // null pointer says the call was recorded without them.
            ExtTextOut(v[0], v[1], static_cast<unsigned>(v[2]), v[3] ? &r : nullptr, rec.text,
                       v[8] ? v.data() + 9 : nullptr);
            break;
        }
        case MetaOp::DrawText: {
            const RectL r{v[0], v[1], v[2], v[3]};
            DrawText(rec.text, &r, static_cast<unsigned>(v[4]));
            break;
        }
        case MetaOp::DrawState:
            DrawState(rec.text, v[0], v[1], v[2], v[3], v[4], static_cast<unsigned>(v[5]));
            break;
        }
    }
    // Goes before the removal, so that the caller's own pen, brush and font are selected again
    // when the handles made here disappear.
    RestoreDC(base);
    for (Handle h : made) removeObject(h);
    return true;
}

}  // namespace platform::gdi
