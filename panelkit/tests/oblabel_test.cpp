#include <gtest/gtest.h>

#include "panelkit/OBLABEL.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"

namespace vb = platform::vb;
using namespace panelkit;
using platform::com::Variant;

namespace {

class ObLabelTest : public formstest::FormsTest {
protected:
    ObLabel& make(formstest::frmBare& f, const char* name = "lbl") {
        auto& l = f.add<ObLabel>(name);
        l.initNew();
        l.Move(0, 0, 80 * 15, 22 * 15);
        l.resize();
        return l;
    }
};

int redPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == QColor(255, 0, 0);
    return n;
}

}  // namespace

TEST_F(ObLabelTest, MinimumWidthFollowsTheCaptionAndTheStyle) {
    formstest::frmBare f(module);
    f.Load();
    auto& l = make(f);
    l.Caption("Some caption");
    const auto width = static_cast<std::int32_t>(l.Label1().Width());
    ASSERT_GT(width, 0);
    EXPECT_EQ(vb::CLng(l.MinimumWidth()), width + 16) << "tagged";
    for (auto [style, extra] : {std::pair{bsShadow, 5}, {bsFlat, 5}, {bsIndent, 16}}) {
        l.BorderStyle(Variant(static_cast<std::int32_t>(style)));
        EXPECT_EQ(vb::CLng(l.MinimumWidth()), width + extra) << style;
    }
    EXPECT_EQ(formstest::errorOf([&] { l.MinimumWidth(Variant(3)); }), 393);
}

TEST_F(ObLabelTest, RepaintsOnlyOnChangeAndPersists) {
    formstest::frmBare f(module);
    f.Load();
    auto& l = make(f);
    const int before = l.paints;
    l.TagColor(0);
    l.BorderStyle(Variant(std::int32_t{0}));
    EXPECT_EQ(l.paints, before) << "unchanged values do not repaint";
    l.TagColor(0x00FF00);
    EXPECT_EQ(l.paints, before + 1);
    EXPECT_TRUE(l.changed("TagColor"));
    l.Caption("Saved");
    l.Highlighted(true);
    l.BorderStyle(Variant(std::int32_t{bsIndent}));
    platform::forms::PropertyBag bag;
    l.save(bag);
    EXPECT_FALSE(bag.holds("FontBold")) << "defaults are not written";
    EXPECT_TRUE(bag.holds("TagColor"));
    auto& copy = f.add<ObLabel>("copy");
    copy.load(bag);
    EXPECT_EQ(copy.Caption(), "Saved");
    EXPECT_EQ(copy.TagColor(), 0x00FF00);
    EXPECT_TRUE(copy.Highlighted());
    EXPECT_EQ(vb::CLng(copy.BorderStyle()), bsIndent);
}

TEST_F(ObLabelTest, FourStylesPressedAndNot) {
    formstest::frmBare f(module);
    f.Load();
    auto& l = make(f);
    l.TagColor(0x00C000);
    std::vector<std::int16_t> downs;
    l.MouseDown = [&](std::int16_t b, std::int16_t, float, float) { downs.push_back(b); };
    const char* names[] = {"tag", "shadow", "flat", "indent"};
    for (std::int32_t style = 0; style < 4; ++style) {
        l.BorderStyle(Variant(style));
        l.paint();
        const QImage up = l.Picture1().image().copy(0, 0, 80, 22);
        EXPECT_EQ(redPixels(up), 0);
        EXPECT_TRUE(platform::testing::matchesGolden(up, std::string("panelkit_label_") + names[style]));
        l.mouseDown(1, 0, 5, 5);
        const QImage down = l.Picture1().image().copy(0, 0, 80, 22);
        EXPECT_EQ(redPixels(down) > 0, style != bsIndent) << names[style];
        EXPECT_TRUE(platform::testing::matchesGolden(down, std::string("panelkit_label_") + names[style] + "_pressed"));
        l.mouseUp(1, 0, 5, 5);
        EXPECT_EQ(redPixels(l.Picture1().image()), 0);
    }
    EXPECT_EQ(downs.size(), 4u);
}
