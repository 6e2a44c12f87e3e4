// The objects a device context draws with, kept in one table of handles. A handle is a
// slot and its generation, so a handle whose object was deleted (stale) or one never handed
// out (forged) finds nothing and every call given it fails as with an invalid handle.
// Objects are shared: a device context holds the objects selected into it (and those of its
// saved states), so deleting a handle never frees an object still in use; GDI refuses such
// a delete, and so do we.
//
// Kinds: pens, brushes, bitmaps, palettes (accepted and ignored: true colour only),
// rectangular regions, device contexts (so a device context can travel as a handle), and
// fonts, which the font code adds as one more kind (a class deriving GdiObject with type()
// OBJ_FONT, put in the table with addObject).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/export.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"
#include "platform/win/resources.h"

namespace platform::gdi {

struct Dib;  // dib.h

class DeviceContext;

class PLATFORM_GDI_API GdiObject {
public:
    virtual ~GdiObject();
    // OBJ_PEN, OBJ_BRUSH, OBJ_FONT...
    virtual int type() const = 0;
    // Stock objects are never deleted.
    bool stock = false;
};

// A pen: cosmetic (width 0 or 1 in device pixels) or geometric (width in logical units).
class PLATFORM_GDI_API PenObject : public GdiObject {
public:
    int type() const override { return OBJ_PEN; }
    unsigned style() const { return flags & PS_STYLE_MASK; }
    bool geometric() const { return (flags & PS_TYPE_MASK) == PS_GEOMETRIC; }

    unsigned flags = PS_SOLID;  // style, end cap, join and type bits
    std::int32_t width = 0;
    Colour colour = 0;
};

// A brush: solid, hollow, hatched or a pattern (a copy of the bitmap it was made from).
class PLATFORM_GDI_API BrushObject : public GdiObject {
public:
    int type() const override { return OBJ_BRUSH; }

    unsigned style = BS_SOLID;
    Colour colour = 0;
    int hatch = 0;
    // The pattern's pixels, RGB32; a monochrome pattern holds only black and white, drawn
    // in the text colour (black) and background colour (white) of the device context.
    Image pattern;
    bool monoPattern = false;
};

// A bitmap: RGB32 pixels. A monochrome bitmap holds only black and white pixels and reads
// and writes its bits as 16-bit aligned rows, most significant bit left, 1 = white.
class PLATFORM_GDI_API BitmapObject : public GdiObject {
public:
    int type() const override { return OBJ_BITMAP; }

    Image image;
    bool mono = false;
    // The device context it is selected into, if any: a bitmap can be in one at a time
    // (the stock one-pixel bitmap of memory device contexts excepted).
    const DeviceContext* selectedIn = nullptr;
};

class PLATFORM_GDI_API PaletteObject : public GdiObject {
public:
    int type() const override { return OBJ_PAL; }
    std::vector<PaletteEntry> entries;
};

// A rectangular region in device units (clipping is the only use).
class PLATFORM_GDI_API RegionObject : public GdiObject {
public:
    int type() const override { return OBJ_REGION; }
    RectL rect;
};

// --- the table ---

// Puts an object in the table; 0 when the table is full or the object is null.
PLATFORM_GDI_API Handle addObject(std::shared_ptr<GdiObject> object);
// The object behind a handle: null for 0, forged and stale handles.
PLATFORM_GDI_API std::shared_ptr<GdiObject> objectOf(Handle h);
// The object if it is of the given type (OBJ_*), else null.
template <class T>
std::shared_ptr<T> objectAs(Handle h, int type) {
    auto o = objectOf(h);
    if (!o || o->type() != type) return nullptr;
    return std::static_pointer_cast<T>(o);
}
// Drops a handle from the table without the checks of DeleteObject (device contexts
// leaving the table use this). False for a handle that is not there.
PLATFORM_GDI_API bool removeObject(Handle h);
// Number of live handles, stock objects included (for tests).
PLATFORM_GDI_API std::size_t liveObjectCount();

// Implemented by the font code: the stock font object for OEM_FIXED_FONT, ANSI_FIXED_FONT,
// ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT or DEFAULT_GUI_FONT.
std::shared_ptr<GdiObject> makeStockFont(int id);

// --- the Windows calls ---

// The stock object of an id (WHITE_BRUSH ... DEFAULT_GUI_FONT); 0 for an unknown id.
PLATFORM_GDI_API Handle GetStockObject(int id);
// Frees an object. False for 0, forged or stale handles and for an object that is selected
// into a device context; true (and nothing done) for a stock object. Device contexts are
// not deleted through here.
PLATFORM_GDI_API bool DeleteObject(Handle h);
// OBJ_PEN ... OBJ_MEMDC; 0 for a handle that is not there.
PLATFORM_GDI_API int GetObjectType(Handle h);

// Pens: a style above PS_INSIDEFRAME gives 0; a negative width counts as its magnitude.
// Styled pens (dash, dot...) wider than one pixel draw solid, as CreatePen's do.
PLATFORM_GDI_API Handle CreatePen(unsigned style, int width, Colour colour);
PLATFORM_GDI_API Handle CreatePenIndirect(const LogPen& pen);
// A geometric pen (PS_GEOMETRIC) takes its width in logical units with the end cap and join
// asked for, and keeps its dashes at any width; a cosmetic one must be 1 wide. Only solid
// brushes are taken; user styles are refused.
PLATFORM_GDI_API Handle ExtCreatePen(unsigned style, int width, const LogBrush& brush,
                                     std::uint32_t styleCount = 0,
                                     const std::uint32_t* styles = nullptr);
PLATFORM_GDI_API bool GetObject(Handle pen, LogPen& out);

// Brushes. A pattern brush copies its bitmap, which may then be deleted.
PLATFORM_GDI_API Handle CreateSolidBrush(Colour colour);
PLATFORM_GDI_API Handle CreateHatchBrush(int hatch, Colour colour);
PLATFORM_GDI_API Handle CreatePatternBrush(Handle bitmap);
PLATFORM_GDI_API Handle CreateBrushIndirect(const LogBrush& brush);
PLATFORM_GDI_API bool GetObject(Handle brush, LogBrush& out);

// Bitmaps. CreateBitmap takes 1 bit a pixel (16-bit aligned rows, most significant bit
// left, 1 = white) or 24 and 32 bits a pixel (blue, green, red[, unused] bytes, 16-bit
// aligned rows), one plane; null bits leave the bitmap black. Sizes must be positive and
// below 32768 x 32768 pixels; others give 0.
// 4 and 8 bits a pixel are indices (high nibble left) into the default table of greys.
PLATFORM_GDI_API Handle CreateBitmap(int width, int height, unsigned planes,
                                     unsigned bitsPerPixel, const void* bits);
// The same from a description: size, planes, bits a pixel and bmBits.
PLATFORM_GDI_API Handle CreateBitmapIndirect(const BitmapInfo& bitmap);
// A new bitmap (a new handle at each call) from a module's bitmap resource (a packed DIB;
// 1 bit gives a monochrome bitmap); 0 when the module, the resource or its bytes are not
// good (the reason to the debugger output).
PLATFORM_GDI_API Handle LoadBitmap(win::HINSTANCE module, unsigned id);
// A bitmap of the DIB's pixels (CreateDIBitmap, true colour): monochrome (a pixel is white
// when its grey is at least 128) or colour; 0 for a DIB that is not valid.
PLATFORM_GDI_API Handle CreateDIBitmap(const Dib& dib, bool monochrome);
// The bitmap's pixels as a bottom-up DIB of the bit count (GetDIBits); 1 to 8 bits go
// through the table when one is given (imageToDib).
PLATFORM_GDI_API bool GetDIBits(Handle bitmap, int bitCount, Dib& out, const std::vector<Colour>* table = nullptr);
// A bitmap like the one selected into the device context (monochrome when that one is),
// black; a zero size gives a one-pixel monochrome bitmap, as GDI does.
PLATFORM_GDI_API Handle CreateCompatibleBitmap(const DeviceContext* dc, int width, int height);
PLATFORM_GDI_API Handle CreateDiscardableBitmap(const DeviceContext* dc, int width, int height);
PLATFORM_GDI_API bool GetObject(Handle bitmap, BitmapInfo& out);
// The bits as CreateBitmap takes them (monochrome: 16-bit rows; colour: 32 bits a pixel);
// copies at most size bytes and answers the bytes copied, 0 on error.
PLATFORM_GDI_API long GetBitmapBits(Handle bitmap, long size, void* bits);
PLATFORM_GDI_API long SetBitmapBits(Handle bitmap, long size, const void* bits);

// Palettes: kept and never used to draw (true colour only).
PLATFORM_GDI_API Handle CreatePalette(const std::vector<PaletteEntry>& entries);

// Rectangular regions in device units, for clipping.
PLATFORM_GDI_API Handle CreateRectRgn(int left, int top, int right, int bottom);
PLATFORM_GDI_API Handle CreateRectRgnIndirect(const RectL& rect);

}  // namespace platform::gdi
