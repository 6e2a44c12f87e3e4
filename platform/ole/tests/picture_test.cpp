// Pictures over platform/gdi bitmaps and metafiles: owned and borrowed handles, HIMETRIC
// sizes, Render.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/object.h"
#include "platform/ole/picture.h"
#include "platform/com/variant.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/win/display.h"

using namespace platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace ole_picture_test {

constexpr gdi::Colour kRed = gdi::RGB(255, 0, 0);
constexpr gdi::Colour kBlue = gdi::RGB(0, 0, 255);
constexpr gdi::Colour kWhite = gdi::RGB(255, 255, 255);
// An interface that a picture does not offer, for the E_NOINTERFACE case.
constexpr IID kOtherIid{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// width x 2 pixels: the left half red, the right half blue.
gdi::Handle redBlueBitmap(int width) {
    std::vector<std::uint8_t> bits;
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < width; ++x) {
            // Integer division gives the middle column to blue when the width is odd. A width of 4
            // makes columns 0 and 1 red.
            const bool red = x < width / 2;
            // The bytes of a pixel run blue, green, red, unused, so red is 0, 0, 255, 0.
            bits.insert(bits.end(), {std::uint8_t(red ? 0 : 255), 0, std::uint8_t(red ? 255 : 0), 0});
        }
    // The vector dies on return, so the bitmap has to hold its own copy of the bits. Rows of
    // 32-bit pixels need no padding.
    return gdi::CreateBitmap(width, 2, 1, 32, bits.data());
}

// A picture of a bitmap, or of a metafile with PICTYPE_ENHMETAFILE.
Ptr<IPicture> pictureOf(gdi::Handle handle, bool own, SHORT type = PICTYPE_BITMAP) {
    // Fills the handle that belongs to the type and sets the other to 0. This relies on the two
    // having storage of their own: if they shared it, the second line would wipe out a bitmap's
    // handle.
    PICTDESC desc;
    desc.picType = static_cast<std::uint32_t>(type);
    desc.bmp.hbitmap = type == PICTYPE_BITMAP ? handle : 0;
    desc.emf.hemf = type == PICTYPE_ENHMETAFILE ? handle : 0;
    Ptr<IPicture> picture;
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, own, picture.put_void()), S_OK);
    return picture;
}

// A white memory device context of the size.
struct Canvas {
    // The bitmap stays selected for the canvas's whole life, so drawing and GetPixel both work on
    // it.
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::memory();
    gdi::Handle bitmap;
    Canvas(int w, int h) : bitmap(gdi::CreateCompatibleBitmap(nullptr, w, h)) {
        dc->SelectObject(bitmap);
        dc->PatBlt(0, 0, w, h, gdi::WHITENESS);
    }
    ~Canvas() {
        // Dropping the device context first frees the bitmap from its selection, which deleting it
        // requires.
        dc.reset();
        gdi::DeleteObject(bitmap);
    }
    // Reads the first w pixels of line y as letters, so that a whole row is compared as one
    // string. A colour outside the three exact ones becomes '?'.
    std::string row(int y, int w) const {
        std::string s;
        for (int x = 0; x < w; ++x) {
            const gdi::Colour c = dc->GetPixel(x, y);
            s += c == kRed ? 'r' : c == kBlue ? 'b' : c == kWhite ? '.' : '?';
        }
        return s;
    }
};

// Runs the same steps with and without ownership; the only difference allowed is whether the
// bitmap survives the picture.
TEST(Picture, OwnedHandlesGoWithThePictureBorrowedOnesStay) {
    for (const bool own : {true, false}) {
        const gdi::Handle bitmap = redBlueBitmap(4);
        Ptr<IPicture> picture = pictureOf(bitmap, own);
        ASSERT_TRUE(picture);
        OLE_HANDLE handle = 0;
        SHORT type = 0;
        EXPECT_EQ(picture->get_Handle(&handle), S_OK);
        EXPECT_EQ(picture->get_Type(&type), S_OK);
        EXPECT_EQ(static_cast<gdi::Handle>(handle), bitmap);
        EXPECT_EQ(type, PICTYPE_BITMAP);
        // A count of 0 shows that this was the last reference, so the picture has been destroyed
        // by the time the handle is looked at.
        EXPECT_EQ(picture.reset(), 0u);
        EXPECT_EQ(gdi::GetObjectType(bitmap), own ? 0 : gdi::OBJ_BITMAP) << own;
        if (!own) gdi::DeleteObject(bitmap);
    }
}

// A pixel count times 2540 over the resolution, cut towards zero. 100 pixels at 96 dpi are 2645.8,
// kept as 2645, and 2645 * 96 / 2540 = 99.97 comes back as 99. Cutting towards zero also makes -1
// pixel -26, not -27.
TEST(Picture, SizesAreHimetricAtTheScreensResolution) {
    // And back, truncated again: what a round trip loses.
    const struct {
        int pixels, dpi, himetric, back;
    } cases[] = {{96, 96, 2540, 96},   {1, 96, 26, 0},     {100, 96, 2645, 99},
                 {-1, 96, -26, 0},     {96, 120, 2032, 96}, {0, 96, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(himetric_from_pixels(c.pixels, c.dpi), c.himetric) << c.pixels << " at " << c.dpi;
        EXPECT_EQ(pixels_from_himetric(c.himetric, c.dpi), c.back) << c.himetric << " at " << c.dpi;
    }

    // The expected 2540 x 1270 are 96 x 48 pixels on a screen of 96 dpi, the resolution this first
    // half counts on.
    const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(nullptr, 96, 48);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    {
        // Borrowed, because the same bitmap is measured again below by a second picture, which
        // then owns and deletes it.
        Ptr<IPicture> picture = pictureOf(bitmap, false);
        picture->get_Width(&width);
        picture->get_Height(&height);
        EXPECT_EQ(width, 2540);
        EXPECT_EQ(height, 1270);
    }
    win::DisplayProfile large;
    large.dpiX = large.dpiY = 120;
    // The picture measured next is both created and asked under this 120 dpi screen: 96 * 2540 /
    // 120 = 2032, and 48 gives 1016.
    auto previous = win::installDisplaySource(std::make_unique<win::FixedDisplay>(large));
    {
        Ptr<IPicture> picture = pictureOf(bitmap, true);
        picture->get_Width(&width);
        picture->get_Height(&height);
    }
    // The former screen is put back before the results are checked, so the change does not reach
    // other tests.
    win::installDisplaySource(std::move(previous));
    EXPECT_EQ(width, 2032);
    EXPECT_EQ(height, 1016);
}

// The source rectangle is HIMETRIC with y upwards, hence a start at h and a height of -h for an
// upright picture. A start at w with a width of -w walks the columns from right to left and so
// mirrors them.
TEST(Picture, RendersWholeOrInPartStretchedIntoADeviceContext) {
    Ptr<IPicture> picture = pictureOf(redBlueBitmap(4), true);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);

    // The second case fills columns 2 to 5 of rows 1 and 2 only, so its rows 0 and 3 must stay
    // white. At 96 dpi the 4 pixels measure 105 units and w / 2 is 52, a little under 2 pixels;
    // the expected blue row needs that taken as column 2, since column 1 is red.
    const struct {
        const char* what;
        std::int32_t x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc;
        const char* row0;
        const char* row3;
    } cases[] = {
        {"whole, twice the size", 0, 0, 8, 4, 0, h, w, -h, "rrrrbbbb", "rrrrbbbb"},
        {"right half into the middle", 2, 1, 4, 2, w / 2, h, w / 2, -h, "........", "........"},
        {"mirrored left to right", 0, 0, 8, 4, w, h, -w, -h, "bbbbrrrr", "bbbbrrrr"},
    };
    for (const auto& c : cases) {
        Canvas canvas(8, 4);
        EXPECT_EQ(picture->Render(canvas.dc->handle(), c.x, c.y, c.cx, c.cy, c.xSrc, c.ySrc, c.cxSrc, c.cySrc, nullptr),
                  S_OK)
            << c.what;
        EXPECT_EQ(canvas.row(0, 8), c.row0) << c.what;
        EXPECT_EQ(canvas.row(3, 8), c.row3) << c.what;
        // Only the case placed at x 2 draws inside the canvas without touching rows 0 and 3, so
        // its drawing is checked in row 1.
        if (c.x == 2) {
            EXPECT_EQ(canvas.row(1, 8), "..bbbb..");
        }
    }

    // A bitmap that sits in a device context of its owner is drawn from there.
    const gdi::Handle held = redBlueBitmap(2);
    auto holder = gdi::DeviceContext::memory();
    // GDI lets a bitmap be selected into one device context at a time, so while holder has it,
    // Render cannot count on selecting it into another.
    holder->SelectObject(held);
    Ptr<IPicture> borrowed = pictureOf(held, false);
    borrowed->get_Width(&w);
    borrowed->get_Height(&h);
    {
        Canvas canvas(4, 2);
        EXPECT_EQ(borrowed->Render(canvas.dc->handle(), 0, 0, 4, 2, 0, h, w, -h, nullptr), S_OK);
        // Two pixels stretched over four columns: each colour is drawn twice.
        EXPECT_EQ(canvas.row(1, 4), "rrbb");
    }
    // Without a device context there is nothing to draw on, and the call is refused.
    EXPECT_EQ(borrowed->Render(0, 0, 0, 4, 2, 0, h, w, -h, nullptr), E_INVALIDARG);
    // The borrowing picture goes first, then the device context that has the bitmap selected, and
    // only then can the bitmap be deleted.
    borrowed.reset();
    holder.reset();
    gdi::DeleteObject(held);
}

// Each case asks for ownership, yet a refused call must leave the handle with the caller, or the
// deletes at the end would hit objects already gone.
TEST(Picture, RefusesBadDescriptionsAndKeepsTheCallersHandle) {
    const gdi::Handle bitmap = redBlueBitmap(2);
    const gdi::Handle brush = gdi::CreateSolidBrush(kRed);
    const struct {
        const char* what;
        std::uint32_t size, type;
        gdi::Handle handle;
        IID iid;
        HRESULT expected;
    } cases[] = {
        {"size field", sizeof(PICTDESC) - 1, PICTYPE_BITMAP, bitmap, IID_IPicture, E_INVALIDARG},
        {"unknown type", sizeof(PICTDESC), 9, bitmap, IID_IPicture, E_INVALIDARG},
        {"a brush for a bitmap", sizeof(PICTDESC), PICTYPE_BITMAP, brush, IID_IPicture, E_INVALIDARG},
        {"no handle", sizeof(PICTDESC), PICTYPE_BITMAP, 0, IID_IPicture, E_INVALIDARG},
        {"metafile", sizeof(PICTDESC), PICTYPE_METAFILE, bitmap, IID_IPicture, E_NOTIMPL},
        {"a bitmap for a metafile", sizeof(PICTDESC), PICTYPE_ENHMETAFILE, bitmap, IID_IPicture, E_INVALIDARG},
        {"interface it lacks", sizeof(PICTDESC), PICTYPE_BITMAP, bitmap, kOtherIid, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        PICTDESC desc;
        desc.cbSizeofstruct = c.size;
        desc.picType = c.type;
        // The same handle goes into both places, so the type alone decides which one is read and
        // what kind of object it must be.
        desc.bmp.hbitmap = c.handle;
        desc.emf.hemf = c.handle;
        // Starts as a non-null pointer, so finding null afterwards proves that the failing call
        // cleared it.
        void* out = &desc;
        EXPECT_EQ(OleCreatePictureIndirect(&desc, c.iid, true, &out), c.expected) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
        // The bitmap must outlive every refusal, since later cases use it again.
        EXPECT_EQ(gdi::GetObjectType(bitmap), gdi::OBJ_BITMAP) << c.what;
    }
    // Without a place for the result, the call fails even though a missing description is allowed,
    // as the next call shows.
    EXPECT_EQ(OleCreatePictureIndirect(nullptr, IID_IPicture, false, nullptr), E_POINTER);
    Ptr<IPicture> blank;
    // No description makes a blank picture, which reports the uninitialised type.
    ASSERT_EQ(OleCreatePictureIndirect(nullptr, IID_IPicture, false, blank.put_void()), S_OK);
    SHORT type = 0;
    blank->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_UNINITIALIZED);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(bitmap);
}

TEST(Picture, TheDispatchFaceReadsTheProperties) {
    Ptr<IPictureDisp> picture;
    {
        PICTDESC desc;
        desc.picType = PICTYPE_BITMAP;
        // The handle is kept nowhere else: the picture owns the bitmap and deletes it.
        desc.bmp.hbitmap = gdi::CreateCompatibleBitmap(nullptr, 96, 48);
        // Asks for IDispatch but stores the pointer as IPictureDisp, so both must be the same face
        // of the object.
        ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IDispatch, true, picture.put_void()), S_OK);
    }
    const struct {
        // The mixed capitals show that names are matched without regard to case.
        const char16_t* name;
        DISPID id;
        VARTYPE vt;
        std::int32_t value;
    } cases[] = {{u"width", DISPID_PICT_WIDTH, VT_I4, 2540},
                 {u"HEIGHT", DISPID_PICT_HEIGHT, VT_I4, 1270},
                 {u"Type", DISPID_PICT_TYPE, VT_I2, PICTYPE_BITMAP}};
    for (const auto& c : cases) {
        // A value that the lookup has to overwrite.
        DISPID id = 99;
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        ASSERT_EQ(picture->GetIDsOfNames(GUID_NULL, &name, 1, 0x400, &id), S_OK);
        EXPECT_EQ(id, c.id);
        DISPPARAMS none;
        Variant result;
        ASSERT_EQ(picture->Invoke(id, GUID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
        EXPECT_EQ(result.vt, c.vt);
        // The variant's type decides which member holds the number: iVal for VT_I2, lVal for
        // VT_I4.
        EXPECT_EQ(c.vt == VT_I2 ? result.iVal : result.lVal, c.value);
    }
    DISPID id = 0;
    LPOLESTR unknown = const_cast<LPOLESTR>(u"Colour");
    EXPECT_EQ(picture->GetIDsOfNames(GUID_NULL, &unknown, 1, 0x400, &id), DISP_E_UNKNOWNNAME);
    // A failed lookup must also overwrite the id, because the 0 it started with could pass for a
    // real property.
    EXPECT_EQ(id, DISPID_UNKNOWN);
}

// A screen of 0.1 mm pixels while it lives, so frames and pixels convert exactly.
struct TenthMillimetreScreen {
    // Installing the 254 dpi display returns the one in use, which is kept for the destructor. At
    // 2540 / 254 = 10 units a pixel, no size in the metafile tests needs rounding.
    std::unique_ptr<win::DisplaySource> previous =
        win::installDisplaySource(std::make_unique<win::FixedDisplay>(win::DisplayProfile{1000, 1000, 254, 254, 0}));
    ~TenthMillimetreScreen() { win::installDisplaySource(std::move(previous)); }
};

// 20 x 10 pixels (2 x 1 mm): the left half red, the right half blue.
gdi::Handle redBlueMetafile() {
    const gdi::RectL frame{0, 0, 200, 100};
    auto rec = gdi::CreateEnhMetaFile(nullptr, &frame, "Test\0Halves\0\0");
    const gdi::Handle red = gdi::CreateSolidBrush(kRed), blue = gdi::CreateSolidBrush(kBlue);
    rec->FillRect({0, 0, 10, 10}, red);
    // FillRect leaves out the right and bottom edges, so the halves meet at x 10 without overlap.
    rec->FillRect({10, 0, 20, 10}, blue);
    gdi::DeleteObject(red);
    gdi::DeleteObject(blue);
    // Closing takes over the recorder and returns the handle, which the caller or an owning
    // picture must then delete.
    return gdi::CloseEnhMetaFile(std::move(rec));
}


TEST(MetafilePicture, SizeTypeAndOwnership) {
    // Stands before the recordings, because the frame is turned into pixels at the resolution of
    // the screen in use.
    TenthMillimetreScreen screen;
    const gdi::Handle owned = redBlueMetafile();
    const gdi::Handle borrowed = redBlueMetafile();
    {
        Ptr<IPicture> a = pictureOf(owned, true, PICTYPE_ENHMETAFILE);
        Ptr<IPicture> b = pictureOf(borrowed, false, PICTYPE_ENHMETAFILE);
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        SHORT type = 0;
        OLE_HANDLE handle = 0;
        std::uint32_t attributes = 0;
        ASSERT_EQ(a->get_Width(&w), S_OK);
        ASSERT_EQ(a->get_Height(&h), S_OK);
        a->get_Type(&type);
        a->get_Handle(&handle);
        a->get_Attributes(&attributes);
        // Width and height repeat the frame's 200 x 100, with no loss from a trip through pixels.
        EXPECT_EQ(w, 200);
        EXPECT_EQ(h, 100);
        EXPECT_EQ(type, PICTYPE_ENHMETAFILE);
        EXPECT_EQ(static_cast<gdi::Handle>(handle), owned);
        EXPECT_EQ(attributes, PICTURE_SCALABLE | PICTURE_TRANSPARENT);
    }
    EXPECT_EQ(gdi::GetObjectType(owned), 0);  // went with its picture
    EXPECT_EQ(gdi::GetObjectType(borrowed), gdi::OBJ_ENHMETAFILE);

    // A borrowed metafile deleted under the picture: nothing to draw, no crash.
    Ptr<IPicture> orphan = pictureOf(borrowed, false, PICTYPE_ENHMETAFILE);
    gdi::DeleteEnhMetaFile(borrowed);
    Canvas c(4, 4);
    // The picture outlives the metafile it borrowed, so drawing must fail cleanly on a handle that
    // no longer names anything.
    EXPECT_EQ(orphan->Render(c.dc->handle(), 0, 0, 4, 4, 0, 100, 200, -100, nullptr), E_FAIL);
}

// Checks scale and offset together. Source 100 to 200 is the blue half, drawn in columns 2 to 11;
// source 50 to 150 has its colour change in the centre, so it falls between columns 3 and 4 of a
// destination 8 wide.
TEST(MetafilePicture, RendersWholeOrInPartInsideTheDestination) {
    TenthMillimetreScreen screen;
    const gdi::Handle mf = redBlueMetafile();
    Ptr<IPicture> picture = pictureOf(mf, true, PICTYPE_ENHMETAFILE);
    const struct {
        const char* what;
        int x, y, cx, cy;
        int xSrc, ySrc, cxSrc, cySrc;
        const char* row;
    } cases[] = {
        {"whole, as recorded", 0, 0, 20, 10, 0, 100, 200, -100, "rrrrrrrrrrbbbbbbbbbb......"},
        {"whole, doubled", 0, 0, 40, 20, 0, 100, 200, -100, "rrrrrrrrrrrrrrrrrrrrbbbbbb"},
        {"right half", 2, 0, 10, 10, 100, 100, 100, -100, "..bbbbbbbbbb.............."},
        {"middle, stretched", 0, 0, 8, 4, 50, 100, 100, -100, "rrrrbbbb.................."},
    };
    for (const auto& k : cases) {
        Canvas c(26, 24);
        ASSERT_EQ(picture->Render(c.dc->handle(), k.x, k.y, k.cx, k.cy, k.xSrc, k.ySrc, k.cxSrc, k.cySrc, nullptr), S_OK)
            << k.what;
        // Row 1 lies inside even the lowest destination, which is 4 pixels high.
        EXPECT_EQ(c.row(1, 26), k.row) << k.what;
        EXPECT_EQ(c.row(k.cy, 26), std::string(26, '.')) << k.what;  // nothing below the destination
    }
    Canvas c(4, 4);
    EXPECT_EQ(picture->Render(c.dc->handle(), 0, 0, 4, 4, 0, 100, 0, -100, nullptr), E_INVALIDARG);
}

}  // namespace ole_picture_test
