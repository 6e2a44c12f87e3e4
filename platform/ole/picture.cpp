/*
 * Wraps a bitmap or enhanced metafile handle in an object that reports its size in HIMETRIC and
 * draws any part of itself into a device context. The factory checks the description, builds the
 * object, asks it for the interface and only then hands over ownership of the handle. The size is
 * measured at construction and again on PictureChanged, and drawing uses it to turn HIMETRIC into
 * bitmap pixels or a metafile frame. The dispatch side reads the same fields as the direct
 * interface.
 */
#include "platform/ole/picture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/win/display.h"

namespace platform::com {

namespace {

constexpr double kHimetricPerInch = 2540.0;

// Converting a double outside the 32-bit range is undefined in C++, so large values stop at the
// limits and NaN becomes 0.
std::int32_t truncated(double v) {
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(v)) return 0;
    if (v >= highest) return highest;
    if (v <= lowest) return lowest;
    return static_cast<std::int32_t>(v);
}

// Pixels of the picture from a HIMETRIC length, on the picture's own scale (so that the
// whole extent maps onto the whole bitmap whatever the rounding of the size).
std::int32_t scaled(std::int32_t himetric, std::int32_t pixels, std::int32_t extent) {
    // A picture without a size would divide by zero. Example: 100 pixels at 96 dpi measure 2645
    // HIMETRIC, and 2645 * 100 / 2645 gives back exactly 100, where going through the dpi would
    // give 99.
    if (extent == 0) return 0;
    return truncated(std::round(static_cast<double>(himetric) * pixels / extent));
}

// Folds only A to Z, so the result doesn't depend on a locale; other characters must match
// exactly.
bool equalsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

// The type and handle are fixed at construction, while the size is a cached measurement. A new
// object borrows its handle until take_ownership is called.
class PictureObject final : public ObjectBase<PictureObject, IPicture, IPictureDisp> {
public:
    PictureObject(SHORT type, gdi::Handle bitmap) : type_(type), bitmap_(bitmap) { measure(); }
    // A metafile handle has its own delete function, so the type decides which one runs. A
    // borrowed handle is left alone.
    ~PictureObject() override {
        if (own_ && bitmap_) {
            if (type_ == PICTYPE_ENHMETAFILE)
                gdi::DeleteEnhMetaFile(bitmap_);
            else
                gdi::DeleteObject(bitmap_);
        }
    }

    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {
            own<PictureObject, IPicture>(IID_IPicture),
            own<PictureObject, IPictureDisp>(IID_IPictureDisp),
            own<PictureObject, IPictureDisp>(IID_IDispatch),
        };
        return map;
    }

    // Kept apart from the constructor: an object that is dropped because the interface asked for
    // is missing must not delete the caller's handle.
    void take_ownership() { own_ = true; }

    // ---- IPicture ----
    HRESULT get_Handle(OLE_HANDLE* out) override {
        // Ownership does not move with the handle: one that the picture owns is deleted with the
        // picture, whoever still holds the number.
        if (!out) return E_POINTER;
        *out = static_cast<OLE_HANDLE>(bitmap_);
        return S_OK;
    }
    HRESULT get_hPal(OLE_HANDLE* out) override {
        if (!out) return E_POINTER;
        *out = palette_;
        return S_OK;
    }
    HRESULT get_Type(SHORT* out) override {
        if (!out) return E_POINTER;
        *out = type_;
        return S_OK;
    }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* out) override {
        if (!out) return E_POINTER;
        *out = width_;
        return S_OK;
    }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* out) override {
        if (!out) return E_POINTER;
        *out = height_;
        return S_OK;
    }
    // The type checks come in an order that leaves only bitmaps for the code after them. An empty
    // picture succeeds without drawing, an uninitialised one is an error.
    HRESULT Render(HDC dc, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, OLE_XPOS_HIMETRIC xSrc,
                   OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                   const gdi::RectL*) override {
        gdi::DeviceContext* target = gdi::DeviceContext::fromHandle(dc);
        if (!target) return E_INVALIDARG;
        if (type_ == PICTYPE_UNINITIALIZED) return E_UNEXPECTED;
        if (type_ == PICTYPE_NONE) return S_OK;
        if (type_ == PICTYPE_ENHMETAFILE) return renderMetafile(*target, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc);
        gdi::BitmapInfo info;
        if (!gdi::GetObject(bitmap_, info)) return E_FAIL;  // the borrowed bitmap is gone
        // HIMETRIC counts up from the bottom edge; the bitmap's rows count down from the top.
        const std::int32_t left = scaled(xSrc, info.bmWidth, width_);
        // With a height of 2540 and 96 rows, the whole picture (ySrc 2540, cySrc -2540) gives top
        // 0 and height 96; the lower half (ySrc 1270, cySrc -1270) gives top 48 and height 48.
        const std::int32_t top = scaled(height_ - ySrc, info.bmHeight, height_);
        const std::int32_t width = scaled(cxSrc, info.bmWidth, width_);
        // The sign is turned because a normal cySrc is negative. A positive one gives a negative
        // height here, which StretchBlt draws mirrored.
        const std::int32_t height = scaled(-cySrc, info.bmHeight, height_);
        // A bitmap sits in one memory device context at a time: draw from the one that
        // holds it, else from one of our own.
        const gdi::DeviceContext* source = nullptr;
        // Declared outside the branch because source points to it until StretchBlt has run.
        std::unique_ptr<gdi::DeviceContext> own;
        if (auto object = gdi::objectAs<gdi::BitmapObject>(bitmap_, gdi::OBJ_BITMAP); object && object->selectedIn) {
            source = object->selectedIn;
        } else {
            own = gdi::DeviceContext::memory();
            if (!own || !own->SelectObject(bitmap_)) return E_FAIL;
            source = own.get();
        }
        return target->StretchBlt(x, y, cx, cy, source, left, top, width, height, gdi::SRCCOPY) ? S_OK : E_FAIL;
    }
    // The palette is only stored and handed back; drawing does not consult it.
    HRESULT set_hPal(OLE_HANDLE palette) override {
        palette_ = palette;
        return S_OK;
    }
    HRESULT get_CurDC(HDC* out) override {
        if (!out) return E_POINTER;
        *out = 0;  // never selected by SelectPicture
        return S_OK;
    }
    // Both outputs are optional and are zeroed even though the call fails, so a caller never reads
    // a stale handle.
    HRESULT SelectPicture(HDC, HDC* previous, OLE_HANDLE* bitmap) override {
        if (previous) *previous = 0;
        if (bitmap) *bitmap = 0;
        return E_NOTIMPL;
    }
    HRESULT get_KeepOriginalFormat(BOOL* out) override {
        if (!out) return E_POINTER;
        *out = keepOriginal_;
        return S_OK;
    }
    HRESULT put_KeepOriginalFormat(BOOL keep) override {
        // Stored as 0 or 1, so a put of 5 reads back as 1.
        keepOriginal_ = keep ? 1 : 0;
        return S_OK;
    }
    // Needed after the bitmap behind the handle changes size: Render asks for the pixel size each
    // time but takes the HIMETRIC extent from the cached measurement.
    HRESULT PictureChanged() override {
        measure();
        return S_OK;
    }
    HRESULT SaveAsFile(IUnknown*, BOOL, std::int32_t* size) override {
        if (size) *size = 0;
        return E_NOTIMPL;
    }
    HRESULT get_Attributes(std::uint32_t* out) override {
        if (!out) return E_POINTER;
        // A bitmap is neither scalable nor transparent.
        *out = type_ == PICTYPE_ENHMETAFILE ? PICTURE_SCALABLE | PICTURE_TRANSPARENT : 0;
        return S_OK;
    }

    // ---- IPictureDisp ----
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids) return E_POINTER;
        static constexpr struct {
            std::u16string_view name;
            DISPID id;
        } members[] = {{u"Handle", DISPID_PICT_HANDLE}, {u"hPal", DISPID_PICT_HPAL},   {u"Type", DISPID_PICT_TYPE},
                       {u"Width", DISPID_PICT_WIDTH},   {u"Height", DISPID_PICT_HEIGHT}, {u"Render", DISPID_PICT_RENDER}};
        HRESULT result = S_OK;
        for (UINT i = 0; i < count; ++i) {
            // Each entry is set before the lookup, so the array is complete even on failure: for
            // "Width" and a second name the ids are 4 and DISPID_UNKNOWN, and the call returns
            // DISP_E_UNKNOWNNAME.
            ids[i] = DISPID_UNKNOWN;
            // Only the member itself has a name here: no named arguments.
            if (i == 0 && names[0])
                for (const auto& m : members)
                    if (equalsAsciiNoCase(m.name, names[0])) ids[0] = m.id;
            if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
        }
        return result;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        if (!params) return E_POINTER;
        // Tested first, so a call that carries both the method and the property-get flag is served
        // as a read.
        if (flags & DISPATCH_PROPERTYGET) {
            if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
            Variant value;
            switch (id) {
            case DISPID_PICT_HANDLE: value = Variant(static_cast<std::int32_t>(bitmap_)); break;
            case DISPID_PICT_HPAL: value = Variant(static_cast<std::int32_t>(palette_)); break;
            case DISPID_PICT_TYPE: value = Variant(type_); break;
            case DISPID_PICT_WIDTH: value = Variant(width_); break;
            case DISPID_PICT_HEIGHT: value = Variant(height_); break;
            default: return DISP_E_MEMBERNOTFOUND;
            }
            // The caller may pass null to ignore the value. Otherwise result must be an
            // initialised variant, since its old contents are freed before the new value moves in.
            // An unknown id has returned by now and leaves it unchanged.
            if (result) {
                VariantClear(result);
                value.detach(result);
            }
            return S_OK;
        }
        if ((flags & DISPATCH_PROPERTYPUT) && id == DISPID_PICT_HPAL) {
            if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            Variant palette;
            // Converts rather than demanding VT_I4, so other types that turn into an integer are
            // accepted. On failure the stored palette stays as it was.
            if (FAILED(VariantChangeType(&palette, &params->rgvarg[0], 0, VT_I4))) return DISP_E_TYPEMISMATCH;
            palette_ = static_cast<OLE_HANDLE>(palette.lVal);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // The whole frame is placed so that the source part lands on the destination, and the
    // drawing is clipped to the destination.
    HRESULT renderMetafile(gdi::DeviceContext& target, std::int32_t x, std::int32_t y, std::int32_t cx,
                           std::int32_t cy, std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc,
                           std::int32_t cySrc) {
        const gdi::Metafile* m = gdi::metafileOf(bitmap_);
        if (!m) return E_FAIL;  // the borrowed metafile is gone
        // Both source sizes are divisors below.
        if (cxSrc == 0 || cySrc == 0) return E_INVALIDARG;
        if (cx == 0 || cy == 0) return S_OK;
        // Destination units per HIMETRIC. Drawing the lower half of a 2540-high metafile (ySrc
        // 1270, cySrc -1270) into y 0, cy 100 gives sy = 100 / 1270 and top = -100; the frame then
        // runs from -100 to 100, and clipping removes the upper half.
        const double sx = static_cast<double>(cx) / cxSrc;
        const double sy = static_cast<double>(cy) / -cySrc;
        const double left = x - xSrc * sx;
        const double top = y - (static_cast<double>(height_) - ySrc) * sy;
        const gdi::RectL frame{truncated(std::round(left)), truncated(std::round(top)),
                               truncated(std::round(left + width_ * sx)),
                               truncated(std::round(top + height_ * sy))};
        // The clip belongs to the caller's device context, so it is saved here and restored
        // whether or not the playing succeeds.
        const int saved = target.SaveDC();
        // A negative cx or cy mirrors the drawing, so the edges are put in order for the clip
        // rectangle.
        target.IntersectClipRect(std::min(x, x + cx), std::min(y, y + cy), std::max(x, x + cx),
                                 std::max(y, y + cy));
        const bool ok = target.playMetafile(*m, frame);
        target.RestoreDC(saved);
        return ok ? S_OK : E_FAIL;
    }

    // The size is zeroed first, so an empty picture or a handle that is gone measures 0 by 0
    // instead of keeping old numbers.
    void measure() {
        width_ = height_ = 0;
        if (type_ == PICTYPE_ENHMETAFILE) {
            if (const gdi::Metafile* m = gdi::metafileOf(bitmap_)) {
                // An enhanced metafile's frame is already in 0.01 mm, so no dots per inch enter
                // here.
                const gdi::RectL& f = m->header().rclFrame;
                width_ = f.right - f.left;
                height_ = f.bottom - f.top;
            }
            return;
        }
        gdi::BitmapInfo info;
        if (type_ != PICTYPE_BITMAP || !gdi::GetObject(bitmap_, info)) return;
        const win::DisplayProfile screen = win::displayProfile();
        width_ = himetric_from_pixels(info.bmWidth, screen.dpiX);
        height_ = himetric_from_pixels(info.bmHeight, screen.dpiY);
    }

    SHORT type_;
    // A bitmap or an enhanced metafile, as type_ tells; 0 for the types without a handle.
    gdi::Handle bitmap_;
    bool own_ = false;
    OLE_HANDLE palette_ = 0;
    BOOL keepOriginal_ = 1;
    // Cached by measure(). Zero means nothing could be measured, and scaled() then returns 0.
    OLE_XSIZE_HIMETRIC width_ = 0;
    OLE_YSIZE_HIMETRIC height_ = 0;
};

}  // namespace

// 100 pixels at 96 dpi are 2645.83 and become 2645. A dpi of zero or less gives 0 instead of a
// division by zero.
std::int32_t himetric_from_pixels(std::int32_t pixels, int dpi) {
    return dpi > 0 ? truncated(pixels * kHimetricPerInch / dpi) : 0;
}

// Truncation on both ways can lose a pixel: 2645 at 96 dpi is 99.97 and becomes 99, not the 100 it
// came from.
std::int32_t pixels_from_himetric(std::int32_t himetric, int dpi) {
    return truncated(himetric * static_cast<double>(dpi) / kHimetricPerInch);
}

// The output is cleared before any other check, so each later failure leaves it null.
HRESULT OleCreatePictureIndirect(const PICTDESC* desc, REFIID iid, BOOL own, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    SHORT type = PICTYPE_UNINITIALIZED;
    gdi::Handle bitmap = 0;
    if (desc) {
        if (desc->cbSizeofstruct != sizeof(PICTDESC)) return E_INVALIDARG;
        // picType is unsigned, so PICTYPE_UNINITIALIZED (-1) arrives as 0xFFFFFFFF; the cast
        // brings back the value that the case label has.
        switch (static_cast<std::int32_t>(desc->picType)) {
        case PICTYPE_UNINITIALIZED:
        case PICTYPE_NONE: type = static_cast<SHORT>(desc->picType); break;
        case PICTYPE_BITMAP:
            if (gdi::GetObjectType(desc->bmp.hbitmap) != gdi::OBJ_BITMAP) return E_INVALIDARG;
            type = PICTYPE_BITMAP;
            bitmap = desc->bmp.hbitmap;
            break;
        case PICTYPE_ENHMETAFILE:
            if (!gdi::metafileOf(desc->emf.hemf)) return E_INVALIDARG;
            type = PICTYPE_ENHMETAFILE;
            bitmap = desc->emf.hemf;
            break;
        case PICTYPE_METAFILE:
        case PICTYPE_ICON: return E_NOTIMPL;
        default: return E_INVALIDARG;
        }
    }
    try {
        // This local reference goes at the end of the block. The caller's reference comes from
        // QueryInterface, so if that fails the object is destroyed here, still without ownership.
        Ptr<PictureObject> picture = make_object<PictureObject>(type, bitmap);
        HRESULT result = picture->QueryInterface(iid, out);
        if (FAILED(result)) {
            *out = nullptr;
            return result;  // the handle stays the caller's
        }
        if (own) picture->take_ownership();
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a result code, as COM callers expect no C++ exception.
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::com
