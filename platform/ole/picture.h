// Pictures: IPicture / IPictureDisp over a platform/gdi bitmap or recorded metafile, made by
// OleCreatePictureIndirect. A picture owns its handle (deleted with the picture) or borrows
// it (the caller keeps and frees it). Its size is in HIMETRIC (0.01 mm): a bitmap's pixels
// at the display profile's dots per inch, truncated (96 px at 96 dpi = 2540); a metafile's
// frame. Windows metafiles and icons are not served yet (E_NOTIMPL).
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/ole/export.h"
#include "platform/gdi/gdi.h"

namespace platform::com {

using OLE_HANDLE = std::uint32_t;
using OLE_XPOS_HIMETRIC = std::int32_t;
using OLE_YPOS_HIMETRIC = std::int32_t;
using OLE_XSIZE_HIMETRIC = std::int32_t;
using OLE_YSIZE_HIMETRIC = std::int32_t;
using SHORT = std::int16_t;
using BOOL = std::int32_t;
using HDC = gdi::Handle;  // a device context's handle (DeviceContext::handle)

inline constexpr SHORT PICTYPE_UNINITIALIZED = -1;
inline constexpr SHORT PICTYPE_NONE = 0;
inline constexpr SHORT PICTYPE_BITMAP = 1;
inline constexpr SHORT PICTYPE_METAFILE = 2;
inline constexpr SHORT PICTYPE_ICON = 3;
inline constexpr SHORT PICTYPE_ENHMETAFILE = 4;

inline constexpr DISPID DISPID_PICT_HANDLE = 0;
inline constexpr DISPID DISPID_PICT_HPAL = 2;
inline constexpr DISPID DISPID_PICT_TYPE = 3;
inline constexpr DISPID DISPID_PICT_WIDTH = 4;
inline constexpr DISPID DISPID_PICT_HEIGHT = 5;
inline constexpr DISPID DISPID_PICT_RENDER = 6;

inline constexpr IID IID_IPicture{0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
inline constexpr IID IID_IPictureDisp{0x7BF80981, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

// What OleCreatePictureIndirect makes a picture of. cbSizeofstruct is sizeof(PICTDESC).
struct PICTDESC {
    std::uint32_t cbSizeofstruct = sizeof(PICTDESC);
    std::uint32_t picType = 0;
    struct Bitmap {
        gdi::Handle hbitmap = 0;
        gdi::Handle hpal = 0;
    } bmp;
    struct EnhMetafile {
        gdi::Handle hemf = 0;  // CloseEnhMetaFile's handle
    } emf;
};

// get_Attributes: a metafile scales and draws only what it recorded.
inline constexpr std::uint32_t PICTURE_SCALABLE = 0x1;
inline constexpr std::uint32_t PICTURE_TRANSPARENT = 0x2;

class PLATFORM_OLE_API IPicture : public IUnknown {
public:
    virtual HRESULT get_Handle(OLE_HANDLE* out) = 0;
    virtual HRESULT get_hPal(OLE_HANDLE* out) = 0;
    virtual HRESULT get_Type(SHORT* out) = 0;
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* out) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* out) = 0;
    // Draws the part (xSrc, ySrc, cxSrc, cySrc) of the picture, in HIMETRIC with y upwards
    // from the picture's bottom edge, into (x, y, cx, cy) of the device context, logical
    // units: the whole picture is (0, height, width, -height). Stretched to fit, nearest
    // pixel; a source size of the other sign mirrors. A metafile plays stretched the same
    // way, clipped to the destination. `bounds` is not consulted.
    virtual HRESULT Render(HDC dc, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                           OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc,
                           OLE_YSIZE_HIMETRIC cySrc, const gdi::RectL* bounds) = 0;
    virtual HRESULT set_hPal(OLE_HANDLE palette) = 0;
    virtual HRESULT get_CurDC(HDC* out) = 0;
    virtual HRESULT SelectPicture(HDC in, HDC* previous, OLE_HANDLE* bitmap) = 0;
    virtual HRESULT get_KeepOriginalFormat(BOOL* out) = 0;
    virtual HRESULT put_KeepOriginalFormat(BOOL keep) = 0;
    virtual HRESULT PictureChanged() = 0;
    virtual HRESULT SaveAsFile(IUnknown* stream, BOOL saveMemCopy, std::int32_t* size) = 0;
    virtual HRESULT get_Attributes(std::uint32_t* out) = 0;

protected:
    ~IPicture() = default;
};

// The dispatch face: Handle, hPal, Type, Width, Height as properties (hPal also put).
class PLATFORM_OLE_API IPictureDisp : public IDispatch {
protected:
    ~IPictureDisp() = default;
};

// A picture of the description, answering the interface asked for. With `own` true a
// bitmap picture deletes its bitmap when it goes (only once the picture exists: after any
// failure the caller still owns the handle). A null description makes an uninitialised
// picture. Errors: E_POINTER (null out), E_INVALIDARG (size field, unknown type, a handle
// that is no bitmap or metafile of the type), E_NOTIMPL (Windows metafiles, icons),
// E_NOINTERFACE.
PLATFORM_OLE_API HRESULT OleCreatePictureIndirect(const PICTDESC* desc, REFIID iid, BOOL own, void** out);

// HIMETRIC from pixels and back at a number of dots per inch, truncated toward zero.
PLATFORM_OLE_API std::int32_t himetric_from_pixels(std::int32_t pixels, int dpi);
PLATFORM_OLE_API std::int32_t pixels_from_himetric(std::int32_t himetric, int dpi);

}  // namespace platform::com

using platform::com::IID_IPicture;
using platform::com::IID_IPictureDisp;
using platform::com::IPicture;
using platform::com::IPictureDisp;
using platform::com::OleCreatePictureIndirect;
using platform::com::PICTDESC;
