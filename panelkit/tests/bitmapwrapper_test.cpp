/*
 * Creates, fills and re-creates one bitmap wrapper against the display context, and checks each
 * step by reading pixels and object records back through the gdi layer.
 */
#include <gtest/gtest.h>

#include "panelkit/BITMAPWRAPPER.h"
#include "platform/gdi/objects.h"

namespace gdi = platform::gdi;
using panelkit::BitmapWrapper;

TEST(BitmapWrapper, CreatesFillsAndReplaces) {
    const auto screen = gdi::DeviceContext::display();
    BitmapWrapper w;
    EXPECT_EQ(w.hdc(), 0u);
    w.Create(screen->handle(), 16, 15);
    ASSERT_NE(w.hBitmap(), 0u);
    // Kept because the second Create replaces both handles; the old values are looked up
    // afterwards to see that they no longer name live objects.
    const auto firstBitmap = w.hBitmap(), firstDc = w.hdc();
    auto* dc = gdi::DeviceContext::fromHandle(w.hdc());
    ASSERT_NE(dc, nullptr);
    w.Fill(0x7F7F7F);
    EXPECT_EQ(dc->GetPixel(0, 0), 0x7F7F7Fu);
    EXPECT_EQ(dc->GetPixel(15, 14), 0x7F7F7Fu);
    // The corners (1, 1) and (3, 3) cover pixels 1 and 2 on each axis.
    w.FillSolidRect(1, 1, 3, 3, 0x0000FF);
    EXPECT_EQ(dc->GetPixel(2, 2), 0x0000FFu);
    EXPECT_EQ(dc->GetPixel(3, 3), 0x7F7F7Fu) << "right and bottom are outside";

    // A second creation releases the first bitmap and context.
    w.Create(screen->handle(), 8, 8, true);
    EXPECT_EQ(gdi::GetObjectType(firstBitmap), 0);
    EXPECT_EQ(gdi::DeviceContext::fromHandle(firstDc), nullptr);
    gdi::BitmapInfo info;
    ASSERT_TRUE(gdi::GetObject(w.hBitmap(), info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidth, 8);

    // A size the platform refuses leaves handles of 0.
    w.Create(screen->handle(), 0, -5, true);
    EXPECT_EQ(w.hBitmap(), 0u);
    EXPECT_EQ(w.hdc(), 0u);
}
