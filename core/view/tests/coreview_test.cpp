// The view's extent and its pans.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/document/UNDO.h"
#include "core/view/COREVIEW.h"
#include "platform/win/display.h"

namespace {

// A screen of 100 dots per inch for a scope: a pixel is 254 micro-units at scale 1.
class HundredDpi {
public:
    HundredDpi() {
        platform::win::DisplayProfile profile;
        profile.dpiX = profile.dpiY = 100;
        m_pPrevious = platform::win::installDisplaySource(std::make_unique<platform::win::FixedDisplay>(profile));
    }
    ~HundredDpi() { platform::win::installDisplaySource(std::move(m_pPrevious)); }

private:
    std::unique_ptr<platform::win::DisplaySource> m_pPrevious;
};

void ExpectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.MinX(), x);
    EXPECT_DOUBLE_EQ(r.MinY(), y);
    EXPECT_DOUBLE_EQ(r.Width(), w);
    EXPECT_DOUBLE_EQ(r.Height(), h);
}

}  // namespace

TEST(CoreView, TheExtentRunsRightAndDownFromTheReferencePoint) {
    HundredDpi screen;
    clsCoreView view;
    view.MoveReferencePoint(clsDPoint(1000, 9000), 0);
    ExpectRect(view.GetViewExtent(), 1000, 9000, 0, 0);  // no window yet

    view.SetClientSize(200, 100);
    view.SetZoom(2);
    ExpectRect(view.GetViewExtent(), 1000, 9000 - 100 * 2 * 254.0, 200 * 2 * 254.0, 100 * 2 * 254.0);
    view.SetClientSize(-5, 100);
    EXPECT_EQ(view.GetViewExtent().Width(), 0);
}

TEST(CoreView, APanCentresTheWindowAndIsUndoneOnlyWhenRecorded) {
    HundredDpi screen;
    clsCoreView view;
    view.SetClientSize(100, 50);
    view.PanTo(clsDPoint(5e6, 7e6), false);
    EXPECT_DOUBLE_EQ(view.GetViewExtent().Centre().x, 5e6);
    EXPECT_DOUBLE_EQ(view.GetViewExtent().Centre().y, 7e6);
    EXPECT_EQ(view.GetUndoManager().GetCurrentCode(), 0);

    view.PanTo(clsDPoint(1e6, 2e6), true);
    EXPECT_EQ(view.GetUndoManager().GetCurrentCode(), UNDO_PAN);
    EXPECT_DOUBLE_EQ(view.GetViewExtent().Centre().x, 1e6);
    view.SetZoom(3);
    ASSERT_EQ(view.GetUndoManager().Undo(), 0);
    EXPECT_EQ(view.GetZoom(), 1);
    EXPECT_DOUBLE_EQ(view.GetViewExtent().Centre().x, 5e6);
    EXPECT_DOUBLE_EQ(view.GetViewExtent().Centre().y, 7e6);

    // A point that is no number moves nothing.
    view.PanTo(clsDPoint(std::nan(""), 0), true);
    EXPECT_DOUBLE_EQ(view.GetViewExtent().Centre().x, 5e6);
    EXPECT_EQ(view.GetUndoManager().GetCurrentCode(), 0);
}
