// The enquiry at a map point and at the last tap on the real main window, engine and
// document: the first feature there gets its enquiry window, found again by its tag, so the
// feature services reach it.
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "vanilla/editing/TVXFORM_MODULE.h"
#include "vanilla/editing/frmEnquiry.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

class Enquiry : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        view = window_->View();
        view.put("ByteAlign", Variant(false));
        view.call("ZoomTo", {Variant(1000.0), Variant(5000.0), Variant(5000.0)});
        pixel = vb::CDbl(view.call("ToMapX", {Variant(std::int32_t{1})})) - vb::CDbl(view.get("Left"));
    }
    void TearDown() override {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i)
            if (loaded.Item(i).Name() == "frmEnquiry") loaded.Item(i).Unload();
        document = {};
        view = {};
        MainWindowTest::TearDown();
    }
    static std::int32_t Id(const Late& feature) { return vb::CLng(feature.get("ID")); }
    static std::int32_t Area(const Late& feature) { return vb::CLng(feature.get("AreaID")); }
    // A text feature at the point, added to the document as the user adds one.
    Late Feature(double x, double y) {
        const Variant made = document.call("NewFeature", {Variant(std::int32_t{0x3E0000})});
        const Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        feature.call("MoveTo", {Variant(x), Variant(y)});
        feature.put("Text", Variant::from_utf8("A"));
        document.call("AddFeature", {made});
        return feature;
    }
    frmEnquiry* WindowOf(const Late& feature) { return TVXFORM_MODULE::EnquiryFormOf(Area(feature), Id(feature)); }
    static int LoadedEnquiries() {
        int count = 0;
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i) count += loaded.Item(i).Name() == "frmEnquiry";
        return count;
    }
    Late document, view;
    double pixel = 0;
};

// A point on a feature opens its window with the feature and its tag; the same feature again
// shows the same window; nothing there, or a point just outside the six-pixel square, opens
// nothing.
TEST_F(Enquiry, AMapPointOpensTheEnquiryOfTheFeatureThere) {
    // Texts reach right and up from their point: the empty points lie left of and below them.
    const double x1 = 5000, x2 = 5000 + 60 * pixel;
    const Late first = Feature(x1, x1);
    const Late second = Feature(x2, x2);
    const struct Case {
        const char* what;
        double x, y;
        const Late* opens;
        int windows;
    } cases[] = {
        {"nothing there", x1 - 30 * pixel, x1 - 30 * pixel, nullptr, 0},
        {"just outside the square, left of the text", x1 - 4 * pixel, x1, nullptr, 0},
        {"the first text, two pixels off", x1 + 2 * pixel, x1, &first, 1},
        {"the first text again", x1, x1, &first, 1},
        {"the second text", x2, x2, &second, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TVXFORM_MODULE::VerifyEnquiryAt(c.x, c.y, view, 0), c.opens != nullptr);
        EXPECT_EQ(LoadedEnquiries(), c.windows);
        EXPECT_FALSE(m::TargetFeature) << "the feature is handed over and let go";
        if (!c.opens) continue;
        frmEnquiry* window = WindowOf(*c.opens);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Visible());
        EXPECT_EQ(Id(window->Feature), Id(*c.opens));
        std::int32_t area = Area(*c.opens), id = Id(*c.opens);
        EXPECT_EQ(window->Tag(), m::EnquiryTag(area, id));
    }
}

// The window is the one the feature services track: a changed feature refreshes it, a
// deleted one closes it, and the next enquiry takes the closed window again.
TEST_F(Enquiry, TheFeatureServicesReachTheWindow) {
    const Late text = Feature(5000, 5000);
    ASSERT_TRUE(TVXFORM_MODULE::VerifyEnquiryAt(5000, 5000, view, 0));
    frmEnquiry* window = WindowOf(text);
    ASSERT_NE(window, nullptr);
    m::NotifyFeatureChanged(text, Area(text), Id(text));
    EXPECT_EQ(window->LastSignal, "REFRESH");
    m::NotifyFeatureDeleted(Late(), Area(text), Id(text));
    EXPECT_FALSE(window->loaded());
    EXPECT_FALSE(window->Feature);
    const double far = 5000 + 60 * pixel;
    const Late other = Feature(far, far);
    ASSERT_TRUE(TVXFORM_MODULE::VerifyEnquiryAt(far, far, view, 0));
    EXPECT_EQ(WindowOf(other), window) << "the closed window is used again";
    EXPECT_EQ(window->LastSignal, "");
}

// The toolbar's enquiry asks at the last tap; without taps it opens nothing.
TEST_F(Enquiry, TheLastTapOpensTheEnquiryOfTheFeatureThere) {
    const Late text = Feature(5000, 5000);
    const double far = 5000 + 60 * pixel;
    Feature(far, far);
    Late held = view;
    TVXFORM_MODULE::EnquireAtTap(held, 3);
    EXPECT_EQ(LoadedEnquiries(), 0);
    document.call("TapAt", {Variant(far), Variant(far), Variant(0.0)});
    document.call("TapAt", {Variant(5000.0), Variant(5000.0), Variant(0.0)});
    TVXFORM_MODULE::EnquireAtTap(held, 3);
    EXPECT_EQ(LoadedEnquiries(), 1);
    ASSERT_NE(WindowOf(text), nullptr);
    EXPECT_EQ(Id(WindowOf(text)->Feature), Id(text));
    EXPECT_EQ(held.object(), view.object()) << "the view stays the caller's";
}

}  // namespace
