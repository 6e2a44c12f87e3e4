// Pictures over recorded metafiles: size from the frame, ownership, Render.
#include <string>

#include <gtest/gtest.h>

#include "platform/com/object.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/win/display.h"

using namespace platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace ole_picture_metafile_test {

constexpr gdi::Colour kRed = gdi::RGB(255, 0, 0);
constexpr gdi::Colour kBlue = gdi::RGB(0, 0, 255);
constexpr gdi::Colour kWhite = gdi::RGB(255, 255, 255);

// A screen of 0.1 mm pixels while it lives, so frames and pixels convert exactly.
struct TenthMillimetreScreen {
    // The installed display has 254 dots per inch, so a pixel is 25.4 / 254 = 0.1 mm, or 10
    // HIMETRIC units. The source it replaces is held here and put back by the destructor, so other
    // tests see their own screen again.
    std::unique_ptr<win::DisplaySource> previous =
        win::installDisplaySource(std::make_unique<win::FixedDisplay>(win::DisplayProfile{1000, 1000, 254, 254, 0}));
    ~TenthMillimetreScreen() { win::installDisplaySource(std::move(previous)); }
};

// 20 x 10 pixels (2 x 1 mm): the left half red, the right half blue.
gdi::Handle redBlueMetafile() {
    // The frame counts hundredths of a millimetre: 200 x 100 is 2 x 1 mm, which is 20 x 10 pixels
    // at 10 units each.
    const gdi::RectL frame{0, 0, 200, 100};
    auto rec = gdi::CreateEnhMetaFile(nullptr, &frame, "Test\0Halves\0\0");
    const gdi::Handle red = gdi::CreateSolidBrush(kRed), blue = gdi::CreateSolidBrush(kBlue);
    rec->FillRect({0, 0, 10, 10}, red);
    rec->FillRect({10, 0, 20, 10}, blue);
    // The brushes go before the recording is closed, so the metafile has to carry their colours
    // itself.
    gdi::DeleteObject(red);
    gdi::DeleteObject(blue);
    return gdi::CloseEnhMetaFile(std::move(rec));
}

// With own set, releasing the picture deletes the metafile; otherwise the handle stays with the
// caller.
Ptr<IPicture> pictureOf(gdi::Handle metafile, bool own) {
    PICTDESC desc;
    desc.picType = PICTYPE_ENHMETAFILE;
    desc.emf.hemf = metafile;
    Ptr<IPicture> picture;
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, own, picture.put_void()), S_OK);
    return picture;
}

// A white memory device context with a bitmap of the given size, on which a test draws and then
// reads pixels back.
struct Canvas {
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::memory();
    gdi::Handle bitmap;
    Canvas(int w, int h) : bitmap(gdi::CreateCompatibleBitmap(nullptr, w, h)) {
        dc->SelectObject(bitmap);
        dc->PatBlt(0, 0, w, h, gdi::WHITENESS);
    }
    ~Canvas() {
        // The device context goes first: a bitmap still selected into one cannot be deleted.
        dc.reset();
        gdi::DeleteObject(bitmap);
    }
    // One letter per pixel, matched on exact colours, so a blended or wrong colour shows up as '?'
    // and fails the comparison.
    std::string row(int y, int w) const {
        std::string s;
        for (int x = 0; x < w; ++x) {
            const gdi::Colour c = dc->GetPixel(x, y);
            s += c == kRed ? 'r' : c == kBlue ? 'b' : c == kWhite ? '.' : '?';
        }
        return s;
    }
};

TEST(MetafilePicture, SizeTypeAndOwnership) {
    TenthMillimetreScreen screen;
    const gdi::Handle owned = redBlueMetafile();
    const gdi::Handle borrowed = redBlueMetafile();
    {
        // Both pictures end with this block, so the handle checks after it see what their release
        // left behind.
        Ptr<IPicture> a = pictureOf(owned, true);
        Ptr<IPicture> b = pictureOf(borrowed, false);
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
        // The size is the frame's own: 20 pixels at 10 units give 200.
        EXPECT_EQ(w, 200);
        EXPECT_EQ(h, 100);
        EXPECT_EQ(type, PICTYPE_ENHMETAFILE);
        EXPECT_EQ(static_cast<gdi::Handle>(handle), owned);
        EXPECT_EQ(attributes, PICTURE_SCALABLE | PICTURE_TRANSPARENT);
    }
    EXPECT_EQ(gdi::GetObjectType(owned), 0);  // went with its picture
    EXPECT_EQ(gdi::GetObjectType(borrowed), gdi::OBJ_ENHMETAFILE);

    // A borrowed metafile deleted under the picture: nothing to draw, no crash.
    Ptr<IPicture> orphan = pictureOf(borrowed, false);
    // The picture keeps only the handle, so Render has to notice at drawing time that the metafile
    // is gone.
    gdi::DeleteEnhMetaFile(borrowed);
    Canvas c(4, 4);
    // HIMETRIC y grows upwards, so the whole source starts at its top, 100, and runs over a height
    // of -100.
    EXPECT_EQ(orphan->Render(c.dc->handle(), 0, 0, 4, 4, 0, 100, 200, -100, nullptr), E_FAIL);
}

// Source coordinates are HIMETRIC, 10 to a pixel. The right half starts at 100, recorded pixel 10,
// so it is all blue. The middle covers 50 to 150, pixels 5 to 14, five of each colour, which
// shrink to four of each. The doubled picture is 40 pixels wide and the canvas cuts it at 26: 20
// red, 6 blue.
TEST(MetafilePicture, RendersWholeOrInPartInsideTheDestination) {
    TenthMillimetreScreen screen;
    const gdi::Handle mf = redBlueMetafile();
    Ptr<IPicture> picture = pictureOf(mf, true);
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
        EXPECT_EQ(c.row(1, 26), k.row) << k.what;
        // The destinations start at y 0, so row cy is the first one under them. The canvas is 24
        // high to have such a row even for the doubled picture, whose cy is 20.
        EXPECT_EQ(c.row(k.cy, 26), std::string(26, '.')) << k.what;  // nothing below the destination
    }
    Canvas c(4, 4);
    // A source of no width gives no scale to draw with, so it is refused.
    EXPECT_EQ(picture->Render(c.dc->handle(), 0, 0, 4, 4, 0, 100, 0, -100, nullptr), E_INVALIDARG);
}

}  // namespace ole_picture_metafile_test
