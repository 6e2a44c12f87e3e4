/*
 * Checks that cursors held in a module's resource table load by id, keep one handle and their own
 * hot spot, and can be set like system cursors.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/win/resources.h"
#include "platform/window/tests/window_testing.h"

using namespace wintest;

namespace {

// A failed conversion is only recorded by EXPECT_TRUE, so the bytes are still packed and returned.
std::vector<std::uint8_t> cursorDib(int bits, QRgb colour) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(colour);
    platform::gdi::Dib dib;
    EXPECT_TRUE(platform::gdi::imageToDib(img, bits, dib));
    return platform::gdi::packedDib(dib);
}

}  // namespace

TEST_F(Windows, ModuleCursorsByIdWithTheirHotSpots) {
    ResourceTable table;
    // The hot spot (3, 11) has unequal coordinates, so swapping x and y would fail the comparison
    // below.
    table.cursors[104] = {3, 11, cursorDib(24, qRgb(0, 0, 0)), cursorDib(1, qRgb(0, 0, 0))};
    table.cursors[105] = {0, 0, {1, 2, 3}, {}};  // no DIB
    ModuleResources engine("engine", std::move(table));
    ModuleResources other("other", {});

    const HCURSOR pen = LoadCursor(engine.handle(), 104);
    ASSERT_NE(pen, 0u);
    EXPECT_EQ(LoadCursor(engine.handle(), 104), pen) << "one handle per resource";
    POINT hot;
    ASSERT_TRUE(cursorHotSpot(pen, &hot));
    EXPECT_EQ(hot, (POINT{3, 11}));
    // Destroying a module's cursor is refused, so the next load must still give the same handle.
    EXPECT_FALSE(DestroyCursor(pen));
    EXPECT_EQ(LoadCursor(engine.handle(), 104), pen);

    // An entry with unusable bytes (105) and an absent id (106) both load as 0.
    EXPECT_EQ(LoadCursor(engine.handle(), 105), 0u);
    EXPECT_EQ(LoadCursor(engine.handle(), 106), 0u);
    EXPECT_EQ(LoadCursor(other.handle(), 104), 0u) << "the other module has no such cursor";
    EXPECT_EQ(LoadCursor(HINSTANCE{0}, IDC_CROSS), LoadCursor(IDC_CROSS)) << "no module: the system's";
    EXPECT_FALSE(cursorHotSpot(LoadCursor(IDC_ARROW), &hot));

    // Shown on a window like any cursor.
    ASSERT_NE(make(), 0u);
    // SetCursor returns the previous cursor, which is put back before the modules go out of scope.
    const HCURSOR before = SetCursor(pen);
    EXPECT_EQ(GetCursor(), pen);
    SetCursor(before);
}
