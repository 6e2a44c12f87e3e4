/*
 * Exercises GDI objects through their whole life: creation, lookup by handle, selection into a
 * device context, and deletion. A refused call shows itself as a 0 handle, false or a null
 * pointer, and the tests check those results as closely as the successes. The tests share the
 * stock objects and the live object count, which outlast a single canvas or device context. One
 * order runs through them: a pen or bitmap has to leave its device context, by selecting another
 * object or by destroying the context, before DeleteObject accepts it.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/tests/gdi_testing.h"

namespace gdi = platform::gdi;
using namespace gdi_testing;

TEST(GdiObjects, StockObjects) {
    const struct {
        int id;
        int type;
    } stock[] = {{gdi::WHITE_BRUSH, gdi::OBJ_BRUSH}, {gdi::BLACK_BRUSH, gdi::OBJ_BRUSH},
                 {gdi::NULL_BRUSH, gdi::OBJ_BRUSH},  {gdi::WHITE_PEN, gdi::OBJ_PEN},
                 {gdi::BLACK_PEN, gdi::OBJ_PEN},     {gdi::NULL_PEN, gdi::OBJ_PEN},
                 {gdi::DEFAULT_PALETTE, gdi::OBJ_PAL}, {gdi::SYSTEM_FONT, gdi::OBJ_FONT}};
    for (const auto& s : stock) {
        const gdi::Handle h = gdi::GetStockObject(s.id);
        EXPECT_EQ(gdi::GetObjectType(h), s.type) << s.id;
        // Asking again gives the same handle, so callers may compare against GetStockObject to
        // recognise a default, as later tests do.
        EXPECT_EQ(gdi::GetStockObject(s.id), h);
        EXPECT_TRUE(gdi::DeleteObject(h));  // answered, never freed
        EXPECT_EQ(gdi::GetObjectType(h), s.type);
    }
    // An id inside the numeric range of the stock constants but assigned to none, then one below
    // the range: both give 0.
    EXPECT_EQ(gdi::GetStockObject(9), 0);
    EXPECT_EQ(gdi::GetStockObject(-1), 0);
    gdi::LogBrush grey;
    ASSERT_TRUE(gdi::GetObject(gdi::GetStockObject(gdi::GRAY_BRUSH), grey));
    EXPECT_EQ(grey.lbColor, gdi::RGB(128, 128, 128));
}

TEST(GdiObjects, ForgedAndStaleHandlesAreRefused) {
    const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 1, kRed);
    ASSERT_NE(pen, 0);
    // Together with the next check this keeps handles within 1 to 0x7FFFFFFF, so a round trip
    // through a signed 32-bit value cannot change the sign or lose bits.
    EXPECT_GT(pen, 0);
    EXPECT_LE(pen, 0x7FFFFFFF);  // survives a 32-bit long
    ASSERT_TRUE(gdi::DeleteObject(pen));
    // A new object may reuse the slot, never the handle.
    const gdi::Handle brush = gdi::CreateSolidBrush(kRed);
    EXPECT_NE(brush, pen);
    Canvas canvas(2, 2);
    // A deleted handle, a live handle with bits 20 to 29 flipped and its low 20 bits intact, the
    // largest 32-bit positive value, a negative, zero, and a value wider than 32 bits. The second
    // must fail even though it differs from the live brush only in those ten bits.
    const gdi::Handle forged[] = {pen, brush ^ (0x3FF << 20), 0x7FFFFFFF, -5, 0,
                                  static_cast<gdi::Handle>(0x123456789)};
    for (const gdi::Handle h : forged) {
        EXPECT_EQ(gdi::GetObjectType(h), 0) << h;
        EXPECT_FALSE(gdi::DeleteObject(h)) << h;
        EXPECT_EQ(canvas->SelectObject(h), 0) << h;
        EXPECT_FALSE(canvas->FillRect({0, 0, 2, 2}, h)) << h;
        EXPECT_EQ(gdi::DeviceContext::fromHandle(h), nullptr) << h;
        gdi::LogPen lp;
        EXPECT_FALSE(gdi::GetObject(h, lp)) << h;
    }
    // The refused selections left the canvas with its default pen.
    EXPECT_EQ(canvas->GetCurrentObject(gdi::OBJ_PEN), gdi::GetStockObject(gdi::BLACK_PEN));
    // The live brush still deletes normally, so the refused calls on its altered handle did not
    // touch it.
    EXPECT_TRUE(gdi::DeleteObject(brush));
    // A device context's handle dies with it.
    gdi::Handle dcHandle;
    {
        auto dc = gdi::DeviceContext::memory();
        dcHandle = dc->handle();
        // While the context lives, its handle leads back to the very same object, not to a copy.
        EXPECT_EQ(gdi::DeviceContext::fromHandle(dcHandle), dc.get());
        EXPECT_EQ(gdi::GetObjectType(dcHandle), gdi::OBJ_MEMDC);
        EXPECT_FALSE(gdi::DeleteObject(dcHandle));  // not through DeleteObject
    }
    EXPECT_EQ(gdi::DeviceContext::fromHandle(dcHandle), nullptr);
}

TEST(GdiObjects, SelectedObjectsAreNotDeleted) {
    { Canvas warm(1, 1); }  // stock objects are made at first use and stay
    // The baseline is taken after the warm-up canvas; otherwise stock objects created later would
    // look like a leak in the final comparison.
    const std::size_t live = gdi::liveObjectCount();
    {
        Canvas canvas(2, 2);
        const gdi::Handle pen = gdi::CreatePen(gdi::PS_DOT, 0, kRed);
        EXPECT_EQ(canvas->SelectObject(pen), gdi::GetStockObject(gdi::BLACK_PEN));
        EXPECT_FALSE(gdi::DeleteObject(pen));
        EXPECT_EQ(gdi::GetObjectType(pen), gdi::OBJ_PEN);
        canvas->SaveDC();
        EXPECT_EQ(canvas->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN)), pen);
        EXPECT_FALSE(gdi::DeleteObject(pen));  // the saved state still holds it
        // Restoring the latest saved state makes the pen current again, so it must be selected out
        // once more before the deletion can succeed.
        canvas->RestoreDC(-1);
        canvas->SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
        EXPECT_TRUE(gdi::DeleteObject(pen));
        // A bitmap goes into one device context at a time.
        auto other = gdi::DeviceContext::memory();
        EXPECT_EQ(other->SelectObject(canvas.bitmap), 0);
        EXPECT_FALSE(gdi::DeleteObject(canvas.bitmap));
        // The display draws on its own surface: no bitmap goes in.
        auto display = gdi::DeviceContext::display();
        const gdi::Handle spare = gdi::CreateBitmap(2, 2, 1, 1, nullptr);
        EXPECT_EQ(display->SelectObject(spare), 0);
        // The refusal by the display leaves the bitmap free, so the memory context accepts it and
        // hands back its stock bitmap, which is needed to get the spare out again.
        const gdi::Handle stockBitmap = other->SelectObject(spare);
        EXPECT_NE(stockBitmap, 0);
        EXPECT_EQ(other->SelectObject(stockBitmap), spare);
        EXPECT_TRUE(gdi::DeleteObject(spare));
    }
    // Compared outside the block, once the canvas and both contexts are gone, so whatever they
    // owned must have been released too.
    EXPECT_EQ(gdi::liveObjectCount(), live);
}

TEST(GdiObjects, PenAndBrushRecords) {
    const struct {
        unsigned style;
        int width;
        bool made;
    } pens[] = {{gdi::PS_SOLID, 0, true},      {gdi::PS_DASHDOTDOT, 1, true},
                {gdi::PS_NULL, 0, true},       {gdi::PS_INSIDEFRAME, 4, true},
                {gdi::PS_INSIDEFRAME + 1, 1, false}, {99, 1, false}};
    for (const auto& p : pens) {
        const gdi::Handle h = gdi::CreatePen(p.style, p.width, kRed);
        EXPECT_EQ(h != 0, p.made) << p.style;
        gdi::LogPen lp;
        if (h) {
            ASSERT_TRUE(gdi::GetObject(h, lp));
            EXPECT_EQ(lp.lopnStyle, p.style);
            EXPECT_EQ(lp.lopnWidth, p.width);
            EXPECT_EQ(lp.lopnColor, kRed);
            gdi::DeleteObject(h);
        }
    }
    const gdi::LogBrush solid{gdi::BS_SOLID, kRed, 0};
    EXPECT_EQ(gdi::ExtCreatePen(gdi::PS_COSMETIC | gdi::PS_SOLID, 3, solid), 0);  // cosmetic: 1 wide
    EXPECT_EQ(gdi::ExtCreatePen(gdi::PS_GEOMETRIC | 0x300, 3, solid), 0);       // unknown end cap
    const gdi::Handle geometric =
        gdi::ExtCreatePen(gdi::PS_GEOMETRIC | gdi::PS_ENDCAP_FLAT | gdi::PS_JOIN_ROUND, 3, solid);
    EXPECT_EQ(gdi::GetObjectType(geometric), gdi::OBJ_PEN);
    gdi::DeleteObject(geometric);

    // Hatch styles run from 0 to 5, so 6 is the first value out of range.
    EXPECT_EQ(gdi::CreateHatchBrush(6, kRed), 0);
    const gdi::Handle hatch = gdi::CreateHatchBrush(gdi::HS_CROSS, kRed);
    gdi::LogBrush lb;
    ASSERT_TRUE(gdi::GetObject(hatch, lb));
    EXPECT_EQ(lb.lbStyle, gdi::BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, gdi::HS_CROSS);
    gdi::DeleteObject(hatch);
    EXPECT_EQ(gdi::CreatePatternBrush(0), 0);
    EXPECT_EQ(gdi::CreateBrushIndirect({7, kRed, 0}), 0);
}

TEST(GdiObjects, MonochromeBitmapFromSixteenBitRows) {
    // 10 pixels a row take two bytes, 17 take four; most significant bit left, 1 = white.
    const std::uint8_t narrow[] = {0xA0, 0x40, 0xFF, 0xC0};
    const std::uint8_t wide[] = {0x80, 0x00, 0x80, 0x00};
    const struct {
        int width;
        const std::uint8_t* bits;
        const char* expected;
    } cases[] = {{10, narrow, ".#.######.\n..........\n"}, {17, wide, ".###############.\n"}};
    for (const auto& c : cases) {
        // Two rows of 2 bytes or one row of 4: either way the data is 4 bytes, which is what the
        // read-back buffer holds.
        const int height = c.width == 10 ? 2 : 1;
        const gdi::Handle bitmap = gdi::CreateBitmap(c.width, height, 1, 1, c.bits);
        ASSERT_NE(bitmap, 0);
        gdi::BitmapInfo info;
        ASSERT_TRUE(gdi::GetObject(bitmap, info));
        EXPECT_EQ(info.bmWidthBytes, c.width == 10 ? 2 : 4);
        EXPECT_EQ(info.bmBitsPixel, 1);
        auto dc = gdi::DeviceContext::memory();
        dc->SelectObject(bitmap);
        EXPECT_EQ(grid(*dc), c.expected);
        // The bits read back as they went in, bits beyond the width as zeros.
        std::uint8_t back[4] = {};
        const long size = info.bmWidthBytes * height;
        EXPECT_EQ(gdi::GetBitmapBits(bitmap, size, back), size);
        if (c.width == 10) {
            EXPECT_EQ(back[0], 0xA0);
            EXPECT_EQ(back[1], 0x40);
            EXPECT_EQ(back[2], 0xFF);
            EXPECT_EQ(back[3], 0xC0);
        } else {
            EXPECT_EQ(back[0], 0x80);
            EXPECT_EQ(back[2], 0x80);
            EXPECT_EQ(back[3], 0x00);
        }
        // The bitmap is still selected, so the context has to go first or DeleteObject would
        // refuse and the bitmap would stay alive.
        dc.reset();
        gdi::DeleteObject(bitmap);
    }
    const struct {
        int width, height;
        unsigned planes, bits;
    } refused[] = {{0, 1, 1, 1}, {1, -1, 1, 1}, {40000, 1, 1, 1}, {4, 4, 2, 1}, {4, 4, 1, 2}, {4, 4, 1, 16}};
    for (const auto& r : refused)
        EXPECT_EQ(gdi::CreateBitmap(r.width, r.height, r.planes, r.bits, nullptr), 0)
            << r.width << "x" << r.height << " " << r.planes << "/" << r.bits;
}

TEST(GdiObjects, ColourBitmapBitsAndCompatibleBitmaps) {
    // 24 bits a pixel: blue, green, red; rows padded to 16 bits.
    const std::uint8_t bits[] = {0, 0, 255, 0, 255, 0, 0, 0};
    const gdi::Handle bitmap = gdi::CreateBitmap(2, 1, 1, 24, bits);
    gdi::BitmapInfo info;
    ASSERT_TRUE(gdi::GetObject(bitmap, info));
    // The 24-bit input is stored at 32 bits, so the read-back uses 4 bytes a pixel: red of pixel 0
    // is at index 2, green of pixel 1 at 4 + 1 = 5.
    EXPECT_EQ(info.bmBitsPixel, 32);
    std::uint8_t back[8] = {};
    EXPECT_EQ(gdi::GetBitmapBits(bitmap, 8, back), 8);
    EXPECT_EQ(back[2], 255);  // red of the first pixel
    EXPECT_EQ(back[5], 255);  // green of the second
    gdi::DeleteObject(bitmap);
    // Compatible with a fresh memory device context (holding its monochrome stock bitmap)
    // is monochrome, as GDI makes it; with the display, colour; a zero size, one pixel.
    auto memory = gdi::DeviceContext::memory();
    auto display = gdi::DeviceContext::display();
    const struct {
        const gdi::DeviceContext* dc;
        int width;
        int bitsPixel;
        int madeWidth;
    } cases[] = {{memory.get(), 5, 1, 5}, {display.get(), 5, 32, 5}, {display.get(), 0, 1, 1}};
    for (const auto& c : cases) {
        const gdi::Handle b = gdi::CreateCompatibleBitmap(c.dc, c.width, 3);
        ASSERT_TRUE(gdi::GetObject(b, info));
        EXPECT_EQ(info.bmBitsPixel, c.bitsPixel);
        EXPECT_EQ(info.bmWidth, c.madeWidth);
        gdi::DeleteObject(b);
    }
}

TEST(GdiObjects, PalettesAreKeptAndIgnored) {
    const gdi::Handle palette = gdi::CreatePalette({{255, 0, 0, gdi::PC_NOCOLLAPSE}});
    ASSERT_EQ(gdi::GetObjectType(palette), gdi::OBJ_PAL);
    EXPECT_EQ(gdi::CreatePalette({}), 0);
    Canvas canvas(2, 2);
    EXPECT_EQ(canvas->SelectPalette(palette, false), gdi::GetStockObject(gdi::DEFAULT_PALETTE));
    // No entries are mapped, and the next check gets its colour back unchanged although the
    // selected palette holds only red.
    EXPECT_EQ(canvas->RealizePalette(), 0u);
    EXPECT_EQ(canvas->GetNearestColor(gdi::RGB(1, 2, 3)), gdi::RGB(1, 2, 3));
    // The default palette goes back in first, so the canvas no longer holds the one about to be
    // deleted.
    canvas->SelectPalette(gdi::GetStockObject(gdi::DEFAULT_PALETTE), false);
    EXPECT_TRUE(gdi::DeleteObject(palette));
}
