#include "core/view/SURFACE.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/view/COREVIEW.h"

TEST(ViewSurface, MadeByTheInstalledMakerForAViewOnly) {
    clsCoreView view;
    EXPECT_EQ(NewViewSurface(&view), nullptr);
    clsCoreView* asked = nullptr;
    const ViewSurfaceMaker previous = SetViewSurfaceMaker([&asked](clsCoreView* v) {
        asked = v;
        return std::unique_ptr<clsViewSurface>();
    });
    EXPECT_EQ(NewViewSurface(nullptr), nullptr);
    EXPECT_EQ(asked, nullptr);
    NewViewSurface(&view);
    EXPECT_EQ(asked, &view);
    EXPECT_TRUE(static_cast<bool>(SetViewSurfaceMaker(previous)));
}
