/*
 * Drives the label control on a bare form and checks what it measures, stores, paints and raises.
 * Each test gets its label from the fixture's make, then works on it through properties, direct
 * mouse calls or Qt events sent to its picture and caption. Red pixels in the picture mark the
 * pressed look in three of the four border styles, so counting them tells whether a press or a
 * release has been painted. A property bag carries the state over to a second label.
 */
#include <gtest/gtest.h>

#include "panelkit/FACES.h"
#include "panelkit/OBLABEL.h"
#include "panelkit_testing.h"
#include "platform/com/late.h"
#include "platform/gdi/image_qt.h"
#include "platform/ole/font.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"

namespace vb = platform::vb;
using namespace panelkit;
using panelkit::testing::key;
using panelkit::testing::mouse;
using platform::com::Variant;

namespace {

class ObLabelTest : public formstest::FormsTest {
protected:
    // Sizes are in twips, 15 to a pixel, so the label is 80 by 22 pixels, the area the painting
    // test crops. initNew comes before the first sizing, and resize is called by hand after Move.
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
    // The margin depends on the style and not on the caption: a caption 60 pixels wide needs 76
    // when tagged or indented and 65 with a shadow or flat.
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
    // The copy gets its state from load alone, without initNew, so whatever the bag leaves out has
    // to come from load's defaults.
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
    // Green in either byte order of the colour, so the tag adds no red of its own to the counts.
    l.TagColor(0x00C000);
    std::vector<std::int16_t> downs;
    l.MouseDown = [&](std::int16_t b, std::int16_t, float, float) { downs.push_back(b); };
    const char* names[] = {"tag", "shadow", "flat", "indent"};
    for (std::int32_t style = 0; style < 4; ++style) {
        l.BorderStyle(Variant(style));
        // Style 0 is the one a new label has, and an unchanged value does not repaint, so the
        // picture is painted explicitly.
        l.paint();
        const QImage up = qimage(l.Picture1().image()).copy(0, 0, 80, 22);
        EXPECT_EQ(redPixels(up), 0);
        EXPECT_TRUE(platform::testing::matchesGolden(up, std::string("panelkit_label_") + names[style]));
        l.mouseDown(1, 0, 5, 5);
        const QImage down = qimage(l.Picture1().image()).copy(0, 0, 80, 22);
        // Both sides are booleans: red has to appear in three styles and be absent in the indented
        // one, whose pressed look is left to the golden image.
        EXPECT_EQ(redPixels(down) > 0, style != bsIndent) << names[style];
        EXPECT_TRUE(platform::testing::matchesGolden(down, std::string("panelkit_label_") + names[style] + "_pressed"));
        l.mouseUp(1, 0, 5, 5);
        EXPECT_EQ(redPixels(qimage(l.Picture1().image())), 0);
    }
    EXPECT_EQ(downs.size(), 4u);
}

TEST_F(ObLabelTest, EventsOfThePictureAndTheCaption) {
    formstest::frmBare f(module);
    f.Load();
    auto& l = make(f);
    l.Caption("Caption");
    l.resize();
    std::vector<std::string> log;
    const auto at = [&](const char* what, float x, float y) {
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    };
    l.MouseDown = [&](std::int16_t, std::int16_t, float x, float y) {
        at("down", x, y);
        EXPECT_GT(redPixels(qimage(l.Picture1().image())), 0) << "pressed before the event";
    };
    l.MouseMove = [&](std::int16_t, std::int16_t, float x, float y) { at("move", x, y); };
    l.MouseUp = [&](std::int16_t, std::int16_t, float x, float y) {
        at("up", x, y);
        EXPECT_EQ(redPixels(qimage(l.Picture1().image())), 0) << "released before the event";
    };
    l.Click = [&] { log.push_back("click"); };
    l.DblClick = [&] { log.push_back("dblclick"); };
    l.KeyDown = [&](std::int16_t& code, std::int16_t shift) { log.push_back("keydown " + std::to_string(code) + "," + std::to_string(shift)); };
    l.KeyPress = [&](std::int16_t& ascii) { log.push_back("keypress " + std::to_string(ascii)); };
    l.KeyUp = [&](std::int16_t& code, std::int16_t) { log.push_back("keyup " + std::to_string(code)); };

    // Events go to the widgets and not to the label's methods, so the wiring from widget to label
    // event is covered as well.
    QWidget* pic = l.Picture1().widget();
    mouse(pic, QEvent::MouseButtonPress, 3, 4);
    mouse(pic, QEvent::MouseMove, 5, 6);
    mouse(pic, QEvent::MouseButtonRelease, 5, 6);
    key(pic, QEvent::KeyPress, Qt::Key_A, "a");
    key(pic, QEvent::KeyRelease, Qt::Key_A, "a");
    // Click comes after MouseUp. KeyDown and KeyUp carry the key code 65, the same for a and A,
    // while KeyPress carries the character, 97 for a small a.
    EXPECT_EQ(log, (std::vector<std::string>{"down 3,4", "move 5,6", "up 5,6", "click", "keydown 65,0", "keypress 97",
                                             "keyup 65"}));

    // On the caption: its coordinates become the picture's pixels; a double click.
    log.clear();
    auto& caption = l.Label1();
    const int left = static_cast<int>(caption.Left()), top = static_cast<int>(caption.Top());
    // With the caption at the left edge an untranslated x would pass unnoticed.
    ASSERT_GT(left, 0);
    mouse(caption.widget(), QEvent::MouseButtonPress, 2, 1);
    mouse(caption.widget(), QEvent::MouseButtonRelease, 2, 1);
    mouse(caption.widget(), QEvent::MouseButtonDblClick, 2, 1);
    mouse(caption.widget(), QEvent::MouseButtonRelease, 2, 1);
    const auto p = std::to_string(left + 2) + "," + std::to_string(top + 1);
    // With the caption at 10,4 the press at 2,1 is reported as 12,5. The second press arrives as a
    // double click and raises DblClick in place of MouseDown, and the release after it raises
    // MouseUp with no second Click.
    EXPECT_EQ(log, (std::vector<std::string>{"down " + p, "up " + p, "click", "dblclick", "up " + p}));
}

TEST_F(ObLabelTest, FontObject) {
    namespace com = platform::com;
    formstest::frmBare f(module);
    f.Load();
    auto& l = make(f);
    l.FontName("Arial");
    l.FontSize(9);
    const com::Late font(l.Font());
    EXPECT_EQ(vb::CStr(font.get("Name")), "Arial");
    EXPECT_FALSE(vb::CBool(font.get("Bold")));

    com::FONTDESC desc;
    desc.lpstrName = u"Courier New";
    // The size is a currency value scaled by 10000, so 12 points are stored as 120000. Weight 700
    // is bold.
    desc.cySize.int64 = 12 * 10000;
    desc.sWeight = 700;
    desc.fUnderline = 1;
    com::Ptr<com::IDispatch> other;
    ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IFontDisp, other.put_void()), com::S_OK);
    l.Font(other.get());
    EXPECT_TRUE(l.changed("Font"));
    EXPECT_EQ(l.FontName(), "Courier New");
    EXPECT_FLOAT_EQ(l.FontSize(), 12);
    EXPECT_TRUE(l.FontBold());
    EXPECT_TRUE(l.FontUnderline());
    EXPECT_FALSE(l.FontStrikethru());
    EXPECT_EQ(formstest::errorOf([&] { l.Font(nullptr); }), 91);
    const auto notAFont = formsObjectFace(std::make_shared<panelkit::testing::FakeControl>());
    EXPECT_EQ(formstest::errorOf([&] { l.Font(notAFont.get()); }), 13);
    EXPECT_EQ(l.FontName(), "Courier New") << "a refused font changes nothing";

    // Set on the label after the font was assigned, so the saved font has to hold both the
    // assigned object's traits and this later change.
    l.FontStrikethru(true);
    platform::forms::PropertyBag bag;
    l.save(bag);
    EXPECT_TRUE(bag.holds("Font"));
    auto& copy = f.add<ObLabel>("copy");
    copy.load(bag);
    EXPECT_EQ(copy.FontName(), "Courier New");
    EXPECT_TRUE(copy.FontStrikethru());
    EXPECT_TRUE(copy.FontUnderline());
    EXPECT_TRUE(copy.FontBold());
}
