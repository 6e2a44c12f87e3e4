/*
 * Implements a device context over a shared bitmap surface, or over a table of device capabilities
 * when caps_ is set. Everything selectable or settable lives in one DcState value, so SaveDC
 * copies it onto a stack and RestoreDC puts a copy back. Logical coordinates pass through
 * toDevice, while the clip is kept in device units and is combined with the surface and visible
 * region whenever it is asked for. Bitmaps record the context that holds them in selectedIn, and
 * that mark must stay in place as long as the current state or a saved one refers to the bitmap.
 */
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile_record.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/gdi/raster.h"
#include "platform/win/display.h"

namespace platform::gdi {

Handle makeBitmapHandle(int width, int height, bool isMono);  // objects.cpp

namespace {

// A device context's entry in the handle table.
class DcObject : public GdiObject {
public:
    // The pointer is not owning: the context registers itself on construction and removes the
    // entry in its destructor, so a handle lookup must not outlive the context.
    DcObject(DeviceContext* d, bool memory) : dc(d), memory_(memory) {}
    int type() const override { return memory_ ? OBJ_MEMDC : OBJ_DC; }
    DeviceContext* dc;

private:
    bool memory_;
};

// Every display device context draws on this one image of the display profile's size; a
// new one when the profile's size has changed (older device contexts keep theirs).
std::shared_ptr<BitmapObject> screenSurface() {
    static std::mutex mutex;
    static std::shared_ptr<BitmapObject> screen;
    // The lock covers both the size check and the replacement, so two threads can't each create a
    // screen image.
    std::lock_guard lock(mutex);
    const auto profile = win::displayProfile();
    if (!screen || qimage(screen->image).size() != QSize(profile.widthPixels, profile.heightPixels)) {
        screen = std::make_shared<BitmapObject>();
        qimage(screen->image) = QImage(profile.widthPixels, profile.heightPixels, QImage::Format_RGB32);
        qimage(screen->image).fill(0xFFFFFFFFu);
    }
    return screen;
}

// v x num / den, rounded half away from zero, in 64 bits.
std::int32_t scaleRound(std::int64_t v, std::int64_t num, std::int64_t den) {
    // The rounding below adds half of den and needs it positive, so the sign moves to num. den
    // must not be zero. Example: 5 x 1 / 2 gives (10 + 2) / 4 = 3, and -5 x 1 / 2 gives -3.
    // Results outside 32 bits are clamped to the nearest limit.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const std::int64_t p = v * num;
    const std::int64_t q = p >= 0 ? (2 * p + den) / (2 * den) : -((-2 * p + den) / (2 * den));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

// Far beyond any surface: the clip of a device context that has none when a rectangle is
// excluded from it.
const QRect kEverywhere(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);

int regionKind(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Logical units in one inch for the modes with a physical unit, such as 254 tenths of a
// millimetre. Zero marks the other modes, and SetMapMode relies on that to skip its fixed-scale
// branch.
int unitsPerInch(int mode) {
    switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
    }
}

}  // namespace

DeviceContext::DeviceContext(bool memory, std::shared_ptr<BitmapObject> surface,
                             Handle surfaceHandle)
    : memory_(memory), raster_(std::make_unique<Raster>()) {
    // Object and handle are stored side by side: the shared pointer keeps the object alive for
    // drawing, and the handle is what SelectObject returns as the previous selection.
    state_.bitmap = std::move(surface);
    state_.bitmapHandle = surfaceHandle;
    state_.pen = objectAs<PenObject>(GetStockObject(BLACK_PEN), OBJ_PEN);
    state_.penHandle = GetStockObject(BLACK_PEN);
    state_.brush = objectAs<BrushObject>(GetStockObject(WHITE_BRUSH), OBJ_BRUSH);
    state_.brushHandle = GetStockObject(WHITE_BRUSH);
    state_.fontHandle = GetStockObject(SYSTEM_FONT);
    state_.font = objectOf(state_.fontHandle);
    state_.paletteHandle = GetStockObject(DEFAULT_PALETTE);
    state_.palette = objectAs<PaletteObject>(state_.paletteHandle, OBJ_PAL);
    // The table entry holds this address, so the context has to stay where it was built; the
    // factories hand it out by unique_ptr.
    handle_ = addObject(std::make_shared<DcObject>(this, memory));
}

std::unique_ptr<DeviceContext> DeviceContext::display() {
    return std::unique_ptr<DeviceContext>(new DeviceContext(false, screenSurface(), 0));
}

namespace {
// The 1 x 1 monochrome bitmap that new memory contexts start with, created once and shared by
// them. The stock mark exempts it from the rule that a bitmap is selected in one context at a
// time.
Handle stockBitmap() {
    static const Handle h = [] {
        Handle b = CreateBitmap(1, 1, 1, 1, nullptr);
        if (auto o = objectOf(b)) o->stock = true;
        return b;
    }();
    return h;
}
}  // namespace

// The reference context is ignored. Until a colour bitmap is selected the result is monochrome, so
// CreateCompatibleBitmap on a fresh memory context makes a monochrome bitmap.
std::unique_ptr<DeviceContext> DeviceContext::memory(const DeviceContext*) {
    const Handle h = stockBitmap();
    return std::unique_ptr<DeviceContext>(
        new DeviceContext(true, objectAs<BitmapObject>(h, OBJ_BITMAP), h));
}

std::unique_ptr<DeviceContext> DeviceContext::onSurface(std::shared_ptr<BitmapObject> surface,
                                                        const PixelRegion* visible) {
    if (!surface) return nullptr;
    std::unique_ptr<DeviceContext> dc(new DeviceContext(false, std::move(surface), 0));
    // Kept apart from the selected clip, so SelectClipRgn(0) can't widen drawing beyond this
    // region.
    if (visible) dc->visible_ = *visible;
    return dc;
}

DeviceContext* DeviceContext::fromHandle(Handle h) {
    auto o = objectOf(h);
    // The type check must come before the cast, since the table also holds pens, brushes and other
    // objects.
    if (!o || (o->type() != OBJ_DC && o->type() != OBJ_MEMDC)) return nullptr;
    return static_cast<DcObject*>(o.get())->dc;
}

DeviceContext::~DeviceContext() {
    // Goes first, so that the handle no longer leads to a context being torn down.
    removeObject(handle_);
    auto bitmap = state_.bitmap;
    // Saved levels may hold bitmaps that the current state no longer does, so they are released
    // too. Only marks naming this context are cleared.
    std::vector<std::shared_ptr<BitmapObject>> held{bitmap};
    for (const auto& s : saved_) held.push_back(s.bitmap);
    for (auto& b : held)
        if (b && b->selectedIn == this) b->selectedIn = nullptr;
}

// Lets another context select the bitmap, but only when neither the current state nor a saved
// level still uses it. Callers must update state_ and saved_ before calling, or the bitmap is
// still found there and stays marked.
void DeviceContext::releaseBitmap(const std::shared_ptr<BitmapObject>& bitmap) {
    if (!bitmap || bitmap->selectedIn != this || state_.bitmap == bitmap) return;
    for (const auto& s : saved_)
        if (s.bitmap == bitmap) return;
    bitmap->selectedIn = nullptr;
}

Handle DeviceContext::SelectObject(Handle h) {
    auto o = objectOf(h);
    if (!o) return 0;
    Handle old = 0;
    switch (o->type()) {
    case OBJ_PEN:
        old = state_.penHandle;
        state_.pen = std::static_pointer_cast<PenObject>(o);
        state_.penHandle = h;
        return old;
    case OBJ_BRUSH:
        old = state_.brushHandle;
        state_.brush = std::static_pointer_cast<BrushObject>(o);
        state_.brushHandle = h;
        // The brush origin is latched at selection: a later SetBrushOrgEx changes brushOrg but
        // leaves patternOrg as it is.
        state_.patternOrg = state_.brushOrg;
        return old;
    case OBJ_FONT:
        old = state_.fontHandle;
        state_.font = o;
        state_.fontHandle = h;
        return old;
    case OBJ_PAL:
        return SelectPalette(h, false);
    case OBJ_REGION:
        // For a region the result is a region kind or RGN_ERROR, not the previous handle.
        return SelectClipRgn(h);
    case OBJ_BITMAP: {
        auto b = std::static_pointer_cast<BitmapObject>(o);
        if (!memory_) return 0;
        // A bitmap belonging to another context is refused. Selecting it again in this one is
        // allowed, and stock bitmaps are exempt.
        if (!b->stock && b->selectedIn && b->selectedIn != this) return 0;
        old = state_.bitmapHandle;
        auto previous = state_.bitmap;
        state_.bitmap = b;
        state_.bitmapHandle = h;
        if (!b->stock) b->selectedIn = this;
        // Comes after state_.bitmap is replaced, because releaseBitmap leaves the current bitmap
        // alone. If the same bitmap was selected again, it therefore keeps its mark.
        releaseBitmap(previous);
        return old;
    }
    default:
        return 0;
    }
}

// Contexts from display() and onSurface() are built with bitmap handle 0 and can't select a
// bitmap, so they answer 0 for OBJ_BITMAP.
Handle DeviceContext::GetCurrentObject(int type) const {
    switch (type) {
    case OBJ_PEN: return state_.penHandle;
    case OBJ_BRUSH: return state_.brushHandle;
    case OBJ_FONT: return state_.fontHandle;
    case OBJ_BITMAP: return state_.bitmapHandle;
    case OBJ_PAL: return state_.paletteHandle;
    default: return 0;
    }
}

Handle DeviceContext::SelectPalette(Handle palette, bool) {
    auto p = objectAs<PaletteObject>(palette, OBJ_PAL);
    if (!p) return 0;
    const Handle old = state_.paletteHandle;
    state_.palette = p;
    state_.paletteHandle = palette;
    return old;
}

unsigned DeviceContext::RealizePalette() { return 0; }

// Colours are not matched to a palette; just the top byte is dropped, so 0x02FF8000 becomes
// 0xFF8000.
Colour DeviceContext::GetNearestColor(Colour c) const { return c & 0xFFFFFF; }

// The returned level counts from 1 and can be passed to RestoreDC.
int DeviceContext::SaveDC() {
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool DeviceContext::RestoreDC(int level) {
    const int depth = static_cast<int>(saved_.size());
    // Negative levels count back from the newest save: at depth 3, -1 means level 3 and -3 means
    // level 1. Level 0 and levels beyond the stack fail with nothing changed.
    const int target = level < 0 ? depth + level + 1 : level;
    if (level == 0 || target < 1 || target > depth) return false;
    std::vector<std::shared_ptr<BitmapObject>> dropped{state_.bitmap};
    // Starts at index target because saved_[target - 1] becomes the current state. Restoring level
    // 1 of 3 drops the current bitmap and those of levels 2 and 3.
    for (int i = target; i < depth; ++i) dropped.push_back(saved_[i].bitmap);
    state_ = std::move(saved_[target - 1]);
    saved_.resize(target - 1);
    // Must wait until the stack is cut, since releaseBitmap searches saved_ for remaining users.
    for (const auto& b : dropped) releaseBitmap(b);
    return true;
}

int DeviceContext::SetROP2(int mode) {
    // An invalid mode returns 0 and keeps the old one; the other mode setters here follow the same
    // pattern.
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(state_.rop2, mode);
}
int DeviceContext::GetROP2() const { return state_.rop2; }

int DeviceContext::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(state_.bkMode, mode);
}
int DeviceContext::GetBkMode() const { return state_.bkMode; }

Colour DeviceContext::SetBkColor(Colour c) {
    // A value with anything in the top byte is refused, so the stored colour is plain RGB.
    if (c >> 24) return CLR_INVALID;
    return std::exchange(state_.bkColour, c);
}
Colour DeviceContext::GetBkColor() const { return state_.bkColour; }

int DeviceContext::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(state_.polyFillMode, mode);
}
int DeviceContext::GetPolyFillMode() const { return state_.polyFillMode; }

int DeviceContext::SetStretchBltMode(int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(state_.stretchMode, mode);
}
int DeviceContext::GetStretchBltMode() const { return state_.stretchMode; }

bool DeviceContext::SetBrushOrgEx(int x, int y, PointL* old) {
    if (old) *old = state_.brushOrg;
    state_.brushOrg = {x, y};
    return true;
}
bool DeviceContext::GetBrushOrgEx(PointL* out) const {
    if (!out) return false;
    *out = state_.brushOrg;
    return true;
}

bool DeviceContext::MoveToEx(int x, int y, PointL* old) {
    if (old) *old = state_.currentPos;
    state_.currentPos = {x, y};
    return true;
}
bool DeviceContext::GetCurrentPositionEx(PointL* out) const {
    if (!out) return false;
    *out = state_.currentPos;
    return true;
}

// --- mapping ---

int DeviceContext::SetMapMode(int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const int old = state_.mapMode;
    state_.mapMode = mode;
    if (mode == MM_TEXT) {
        state_.windowExt = {1, 1};
        state_.viewportExt = {1, 1};
    } else if (const int upi = unitsPerInch(mode)) {
        state_.windowExt = {upi, upi};
        // The negative y extent makes logical y grow upwards. At 96 dpi, MM_TWIPS maps 1440 units
        // to 96 pixels across and to -96 down.
        state_.viewportExt = {GetDeviceCaps(LOGPIXELSX), -GetDeviceCaps(LOGPIXELSY)};
    } else if (mode == MM_ISOTROPIC) {
        // Isotropic mode starts from the extents of the previous mode, and anisotropic mode takes
        // them over unchanged.
        adjustIsotropic();
    }
    return old;
}
int DeviceContext::GetMapMode() const { return state_.mapMode; }

// Shrinks the viewport on the axis with the larger scale until both scales agree, keeping its
// sign. Window 100 x 100 with viewport 200 x 50 gives sx = 20000 and sy = 5000, so the width
// becomes 100 x 50 / 100 = 50 and both scales are 0.5.
void DeviceContext::adjustIsotropic() {
    if (state_.mapMode != MM_ISOTROPIC) return;
    Size& w = state_.windowExt;
    Size& v = state_.viewportExt;
    // Compare |vx / wx| with |vy / wy| without dividing.
    const std::int64_t sx = std::abs(std::int64_t{v.cx} * w.cy);
    const std::int64_t sy = std::abs(std::int64_t{v.cy} * w.cx);
    if (sx < sy) {
        const std::int32_t m = std::abs(scaleRound(w.cy, std::abs(v.cx), std::abs(w.cx)));
        v.cy = v.cy < 0 ? -m : m;
    } else if (sy < sx) {
        const std::int32_t m = std::abs(scaleRound(w.cx, std::abs(v.cy), std::abs(w.cy)));
        v.cx = v.cx < 0 ? -m : m;
    }
    // Rounding can bring an extent to 0, which DPtoLP would then divide by.
    if (v.cx == 0) v.cx = 1;
    if (v.cy == 0) v.cy = 1;
}

bool DeviceContext::SetWindowOrgEx(int x, int y, PointL* old) {
    if (old) *old = state_.windowOrg;
    state_.windowOrg = {x, y};
    return true;
}
bool DeviceContext::GetWindowOrgEx(PointL* out) const {
    if (!out) return false;
    *out = state_.windowOrg;
    return true;
}
bool DeviceContext::SetViewportOrgEx(int x, int y, PointL* old) {
    if (old) *old = state_.viewportOrg;
    state_.viewportOrg = {x, y};
    return true;
}
bool DeviceContext::GetViewportOrgEx(PointL* out) const {
    if (!out) return false;
    *out = state_.viewportOrg;
    return true;
}

bool DeviceContext::SetWindowExtEx(int x, int y, Size* old) {
    if (old) *old = state_.windowExt;
    // Modes with fixed extents report success and ignore the request.
    if (state_.mapMode != MM_ISOTROPIC && state_.mapMode != MM_ANISOTROPIC) return true;
    if (x == 0 || y == 0) return false;
    state_.windowExt = {x, y};
    // Only the viewport is adjusted, so in isotropic mode the window should be set first. With
    // window 400 x 100 in place, viewport 200 x 50 fits exactly; set against a 1 x 1 window, it is
    // cut to 50 x 50 and later to 50 x 13.
    adjustIsotropic();
    return true;
}
bool DeviceContext::GetWindowExtEx(Size* out) const {
    if (!out) return false;
    *out = state_.windowExt;
    return true;
}
bool DeviceContext::SetViewportExtEx(int x, int y, Size* old) {
    if (old) *old = state_.viewportExt;
    if (state_.mapMode != MM_ISOTROPIC && state_.mapMode != MM_ANISOTROPIC) return true;
    // Zero is refused because viewport extents are the divisors in DPtoLP, as window extents are
    // in toDevice.
    if (x == 0 || y == 0) return false;
    state_.viewportExt = {x, y};
    adjustIsotropic();
    return true;
}
bool DeviceContext::GetViewportExtEx(Size* out) const {
    if (!out) return false;
    *out = state_.viewportExt;
    return true;
}

// Subtracts the window origin, scales by viewport over window extent, then adds the viewport
// origin. The subtraction is done in 64 bits, so distant points don't wrap.
PointL DeviceContext::toDevice(PointL p) const {
    const DcState& s = state_;
    // Inside 2^30 of the origin, so that the sum or difference of two device coordinates
    // (a figure's centre or size) never overflows, however far a caller or a foreign
    // metafile puts a point.
    const auto fit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1 - (1 << 30), (1 << 30) - 1));
    };
    return {fit(std::int64_t{scaleRound(std::int64_t{p.x} - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx)} +
                s.viewportOrg.x),
            fit(std::int64_t{scaleRound(std::int64_t{p.y} - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy)} +
                s.viewportOrg.y)};
}

double DeviceContext::scaleX() const {
    return static_cast<double>(state_.viewportExt.cx) / state_.windowExt.cx;
}
// Negative when the y axis points up, as in the fixed-unit modes, so a length derived from it
// needs its absolute value.
double DeviceContext::scaleY() const {
    return static_cast<double>(state_.viewportExt.cy) / state_.windowExt.cy;
}

bool DeviceContext::LPtoDP(PointL* points, int count) const {
    if (!points || count < 0) return false;
    for (int i = 0; i < count; ++i) points[i] = toDevice(points[i]);
    return true;
}

// The inverse of toDevice, but not exact after rounding: at 96 dpi in MM_TWIPS, x = 5 becomes
// pixel 0 and comes back as 0.
bool DeviceContext::DPtoLP(PointL* points, int count) const {
    if (!points || count < 0) return false;
    const DcState& s = state_;
    for (int i = 0; i < count; ++i) {
        const PointL p = points[i];
        points[i] = {scaleRound(std::int64_t{p.x} - s.viewportOrg.x, s.windowExt.cx,
                                s.viewportExt.cx) + s.windowOrg.x,
                     scaleRound(std::int64_t{p.y} - s.viewportOrg.y, s.windowExt.cy,
                                s.viewportExt.cy) + s.windowOrg.y};
    }
    return true;
}

// Orders the edges after mapping, since a negative extent swaps top and bottom or left and right.
RectL DeviceContext::deviceRect(int left, int top, int right, int bottom) const {
    const PointL a = toDevice({left, top});
    const PointL b = toDevice({right, bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// --- clipping ---

PixelRegion DeviceContext::deviceClip() const {
    // A printer context's drawable part is its page, not the pixel it keeps as a surface.
    QRegion bounds(print_ ? QRect(0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)) : qimage(surface()).rect());
    // Recomputed on each call from the surface, the visible region and the selected clip, so a
    // newly selected bitmap of another size takes effect at once.
    if (visible_) bounds = bounds.intersected(qregion(*visible_));
    return toRegion(state_.clip ? bounds.intersected(qregion(*state_.clip)) : bounds);
}

int DeviceContext::SelectClipRgn(Handle region) {
    if (region == 0) {
        // Only the selected clip is removed; surface bounds and visible region still apply in
        // deviceClip.
        state_.clip.reset();
        return SIMPLEREGION;
    }
    auto r = objectAs<RegionObject>(region, OBJ_REGION);
    if (!r) return RGN_ERROR;
    const RectL& k = r->rect;
    // The rectangle is copied and taken as device units, without toDevice. Later changes to the
    // region object don't reach this clip.
    state_.clip = toRegion(QRegion(k.left, k.top, k.right - k.left, k.bottom - k.top));
    return regionKind(qregion(deviceClip()));
}

int DeviceContext::ExcludeClipRect(int left, int top, int right, int bottom) {
    const RectL d = deviceRect(left, top, right, bottom);
    // With no clip set, the subtraction starts from a huge rectangle rather than the surface, so
    // the hole stays right if a larger bitmap is selected later.
    const QRegion current = state_.clip ? qregion(*state_.clip) : QRegion(kEverywhere);
    state_.clip = toRegion(current.subtracted(QRegion(d.left, d.top, d.right - d.left, d.bottom - d.top)));
    return regionKind(qregion(deviceClip()));
}

int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom) {
    const RectL d = deviceRect(left, top, right, bottom);
    const QRegion current = state_.clip ? qregion(*state_.clip) : QRegion(kEverywhere);
    // The rectangle is mapped once and stored in device units, so later changes of origin or map
    // mode don't move the clip. Clips can only narrow here; widening needs SelectClipRgn.
    state_.clip =
        toRegion(current.intersected(QRegion(d.left, d.top, d.right - d.left, d.bottom - d.top)));
    return regionKind(qregion(deviceClip()));
}

int DeviceContext::GetClipBox(RectL* out) const {
    if (!out) return RGN_ERROR;
    // A recording or an information context draws on no pixels: its drawable part is the
    // device's page.
    const QRect page = caps_ ? QRect(0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)) : QRect();
    const QRegion clip = !caps_ ? qregion(deviceClip()) : state_.clip ? qregion(*state_.clip).intersected(page) : QRegion(page);
    const QRect b = clip.boundingRect();
    // Qt's right() and bottom() name the last pixel inside, so 1 is added to get exclusive edges:
    // a 100-pixel width from 0 has right() 99 and yields 100.
    PointL corners[2] = {{b.left(), b.top()}, {b.right() + 1, b.bottom() + 1}};
    if (clip.isEmpty()) corners[0] = corners[1] = {0, 0};
    DPtoLP(corners, 2);
    *out = {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
            std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
    return regionKind(clip);
}

// --- device ---

int DeviceContext::GetDeviceCaps(int index) const {
    // With a capability table, its values replace the display profile entirely, and an index
    // outside it yields 0.
    if (caps_) return index >= 0 && index < static_cast<int>(caps_->values.size()) ? caps_->values[index] : 0;
    const auto p = win::displayProfile();
    const auto mm = [](int pixels, int dpi) {
        // For example, 1920 pixels at 96 dpi give 1920 x 25.4 / 96 = 508 mm.
        return static_cast<int>(std::lround(pixels * 25.4 / dpi));
    };
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return mm(p.widthPixels, p.dpiX);
    case VERTSIZE: return mm(p.heightPixels, p.dpiY);
    case HORZRES: return p.widthPixels;
    case VERTRES: return p.heightPixels;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the two 36 aspects: the square root of 2592 is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return p.dpiX;
    case LOGPIXELSY: return p.dpiY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;  // printing sizes and offsets: not a printer
    }
}

std::uint32_t DeviceContext::deviceColour(Colour c) const {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // A monochrome surface gets black or white by weighted brightness. The weights add up to 1000,
    // so the sum runs to 255000 and the threshold sits at grey 128. Pure green gives 149685 and
    // turns white; pure red gives 76245 and turns black.
    if (isMono()) return (r * 299 + g * 587 + b * 114) >= 128000 ? 0xFFFFFFFFu : 0xFF000000u;
    return qRgb(r, g, b);
}

Handle CreateCompatibleBitmap(const DeviceContext* dc, int width, int height) {
    // Monochrome only for a memory context whose bitmap is monochrome; a null context counts as
    // colour.
    return makeBitmapHandle(width, height, dc && dc->isMemory() && dc->isMono());
}

}  // namespace platform::gdi
