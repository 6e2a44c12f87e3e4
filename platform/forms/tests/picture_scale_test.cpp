// A picture box's own scales: the pixels PSet, Line and Print land on, the mouse's
// coordinates, and the text measures, read from the box's surface.
#include <cmath>
#include <numbers>

#include <QImage>
#include <QMouseEvent>

#include "forms_testing.h"
#include "platform/gdi/image_qt.h"
#include "platform/testing/golden.h"

namespace formstest {
namespace {

constexpr std::int32_t kBlack = 0, kWhite = 0xFFFFFF, kSilver = 0xC0C0C0;

// A form with one 229 by 100 pixel box on a white surface.
struct ScaleFixture : FormsTest {
    void SetUp() override {
        FormsTest::SetUp();
        form.Load();
        box = &form.add<PictureBox>("picRotate");
        box->Move(0, 0, 229 * kTwipsPerPixel, 100 * kTwipsPerPixel);
        clear();
    }
    void clear() {
        box->canvas().setBackColor(kWhite);
        box->canvas().Cls();
    }
    const QImage& pixels() const { return platform::gdi::qimage(box->image()); }
    bool black(int x, int y) const { return pixels().pixelColor(x, y) == QColor(0, 0, 0); }
    int blackCount() const {
        int n = 0;
        for (int y = 0; y < pixels().height(); ++y)
            for (int x = 0; x < pixels().width(); ++x) n += black(x, y) ? 1 : 0;
        return n;
    }
    // The rotation dial's scale: x -100..358, y 100..-100 (upwards).
    void dialScale() { box->Scale(-100, 100, 358, -100); }
    void raiseMouse(QEvent::Type type, QPointF at) {
        QMouseEvent e(type, at, box->widget()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box->widget(), &e);
    }
    frmBare form{module};
    PictureBox* box = nullptr;
};

using PictureScaleTest = ScaleFixture;

TEST_F(PictureScaleTest, ScalesPlacePSetAndLineOnPixels) {
    struct Case {
        const char* scale;
        std::function<void(PictureBox&)> set;
        double px, py;              // a PSet here...
        int pixelX, pixelY;         // ...sets this pixel
        double x1, y1, x2, y2;      // a Line from here to there...
        int ax, ay, bx, by;         // ...between these pixels, both drawn
    };
    const std::vector<Case> cases = {
        {"twips", [](PictureBox&) {}, 150, 300, 10, 20, 15, 15, 450, 15, 1, 1, 30, 1},
        {"pixels", [](PictureBox& b) { b.setScaleMode(vbPixels); }, 10, 20, 10, 20, 3, 4, 40, 30, 3, 4, 40, 30},
        {"user y up", [](PictureBox& b) { b.Scale(-100, 100, 358, -100); }, 150, 40, 125, 30, 0, 0, 90, 0, 50, 50, 95,
         50},
        {"user y up, corner", [](PictureBox& b) { b.Scale(-100, 100, 358, -100); }, -100, 100, 0, 0, -100, -98, 356,
         -98, 0, 99, 228, 99},
        {"user y down", [](PictureBox& b) { b.Scale(0, 0, 458, 200); }, 20, 40, 10, 20, 0, 0, 40, 40, 0, 0, 20, 20},
        {"user from ScaleLeft/Top", [](PictureBox& b) {
             b.setScaleMode(vbPixels);
             b.setScaleLeft(-10);
             b.setScaleTop(5);
         }, 0, 5, 10, 0, -10, 10, 0, 10, 0, 5, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        box->Scale();
        c.set(*box);
        clear();
        box->canvas().PSet(c.px, c.py, kBlack);
        EXPECT_TRUE(black(c.pixelX, c.pixelY));
        EXPECT_EQ(blackCount(), 1);
        EXPECT_EQ(box->canvas().CurrentX(), c.px);
        EXPECT_EQ(box->canvas().CurrentY(), c.py);
        clear();
        box->canvas().Line(c.x1, c.y1, c.x2, c.y2, kBlack);
        EXPECT_TRUE(black(c.ax, c.ay));
        EXPECT_TRUE(black(c.bx, c.by));
    }
}

// A user scale equal to twips draws what twips draw, pixel for pixel, odd positions and
// boxes included.
TEST_F(PictureScaleTest, UserScaleEqualToTwipsDrawsTheSamePixels) {
    auto draw = [&] {
        clear();
        Canvas& c = box->canvas();
        c.Line(7, 22, 3391, 1478, kBlack);
        c.Line(112.5, 97.5, 1012.5, 7.5, 0x0000FF);
        c.Line(300, 300, 1200, 1000, 0x00FF00, true);
        c.Line(1500, 200, 2200, 900, 0xFF0000, true, true);
        c.PSet(22.5, 1477.5, kBlack);
        return pixels().copy();
    };
    const QImage inTwips = draw();
    box->Scale(0, 0, 229 * kTwipsPerPixel, 100 * kTwipsPerPixel);
    EXPECT_EQ(box->ScaleMode(), vbUser);
    EXPECT_EQ(draw(), inTwips);
}

TEST_F(PictureScaleTest, ScaleMembersAndTheirErrors) {
    box->setScaleMode(vbPixels);
    box->setScaleHeight(-50);  // the other three kept from the pixel scale
    EXPECT_EQ(box->ScaleMode(), vbUser);
    EXPECT_EQ(box->ScaleLeft(), 0);
    EXPECT_EQ(box->ScaleTop(), 0);
    EXPECT_EQ(box->ScaleWidth(), 229);
    EXPECT_EQ(box->ScaleHeight(), -50);
    // Late bound, as the components call it.
    box->call("Scale", {Variant(-100.0), Variant(100.0), Variant(358.0), Variant(-100.0)});
    EXPECT_EQ(fromVariant<double>(box->get("ScaleLeft")), -100);
    EXPECT_EQ(fromVariant<double>(box->get("ScaleTop")), 100);
    EXPECT_EQ(fromVariant<double>(box->get("ScaleWidth")), 458);
    EXPECT_EQ(fromVariant<double>(box->get("ScaleHeight")), -200);
    EXPECT_EQ(fromVariant<double>(box->get("ScaleMode")), 0);
    for (const char* member : {"ScaleWidth", "ScaleHeight"})
        EXPECT_EQ(errorOf([&] { box->put(member, Variant(0.0)); }), 380) << member;
    EXPECT_EQ(errorOf([&] { box->Scale(5, 1, 5, 2); }), 380);
    EXPECT_EQ(errorOf([&] { box->Scale(1, 5, 2, 5); }), 380);
    EXPECT_EQ(box->ScaleWidth(), 458);  // a refused scale leaves the one in use
    box->call("Scale");
    EXPECT_EQ(box->ScaleMode(), vbTwips);
    EXPECT_EQ(box->ScaleLeft(), 0);
    EXPECT_EQ(box->ScaleWidth(), 229 * kTwipsPerPixel);
    box->setScaleMode(vbUser);  // from twips: the twips' numbers
    EXPECT_EQ(box->ScaleHeight(), 100 * kTwipsPerPixel);
    // Cls goes back to the scale's top left corner.
    dialScale();
    box->canvas().Cls();
    EXPECT_EQ(box->canvas().CurrentX(), -100);
    EXPECT_EQ(box->canvas().CurrentY(), 100);
}

// Coordinates far past the surface are clipped there, never wrapped round; a huge font
// is drawn at the largest size.
TEST_F(PictureScaleTest, FarCoordinatesAndHugeFontsStayOnTheSurface) {
    dialScale();
    box->canvas().Line(0, 0, 1e300, 0, kBlack);
    EXPECT_TRUE(black(51, 50));
    EXPECT_TRUE(black(228, 50));
    box->canvas().Line(0, 0, 0, std::nan(""), kBlack);
    box->canvas().PSet(-1e300, 1e300, kBlack);
    box->setFontSize(1e300);
    box->canvas().setCurrentX(150);
    box->canvas().setCurrentY(40);
    box->Print("8");
    EXPECT_GT(box->TextHeight("8"), 200);
}

// Mouse events report the box's scale; a resize keeps the scale's numbers, so the same
// user point is found (and drawn) on the new pixel.
TEST_F(PictureScaleTest, MouseReportsUserCoordinatesAlsoAfterAResize) {
    dialScale();
    std::vector<std::pair<float, float>> seen;
    auto record = [&](std::int16_t, std::int16_t, float x, float y) { seen.emplace_back(x, y); };
    box->MouseDown = record;
    box->MouseMove = record;
    box->MouseUp = record;
    raiseMouse(QEvent::MouseButtonPress, {50, 50});
    raiseMouse(QEvent::MouseMove, {125, 30});
    raiseMouse(QEvent::MouseButtonRelease, {0, 0});
    box->Move(0, 0, 458 * kTwipsPerPixel, 200 * kTwipsPerPixel);
    EXPECT_EQ(box->ScaleWidth(), 458);
    EXPECT_EQ(box->ScaleHeight(), -200);
    raiseMouse(QEvent::MouseButtonPress, {100, 100});
    raiseMouse(QEvent::MouseMove, {250, 60});
    const std::vector<std::pair<float, float>> expected = {
        {0, 0}, {150, 40}, {-100, 100}, {0, 0}, {150, 40}};
    EXPECT_EQ(seen, expected);
    clear();
    box->canvas().PSet(150, 40, kBlack);
    EXPECT_TRUE(black(250, 60));
    EXPECT_EQ(blackCount(), 1);
}

// The bounding box of the pixels that are not white: left, top, right, bottom (inclusive).
QRect inked(const QImage& image, QColor background = QColor(255, 255, 255)) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) r = r.united(QRect(x, y, 1, 1));
    return r;
}

TEST_F(PictureScaleTest, PrintDrawsAtTheCurrentPointAndMovesOneLineDown) {
    for (bool yUp : {true, false}) {
        SCOPED_TRACE(yUp ? "y up" : "y down");
        if (yUp)
            dialScale();
        else
            box->Scale(-100, -100, 358, 100);
        box->setFontName("Arial");
        box->setFontSize(8.5);
        box->setForeColor(kBlack);
        clear();
        Canvas& c = box->canvas();
        c.setCurrentX(150);
        c.setCurrentY(40);
        const double height = box->TextHeight("30");
        const double width = box->TextWidth("30");
        EXPECT_GT(height, 0);
        EXPECT_GT(width, 0);
        box->Print("30");
        EXPECT_EQ(c.CurrentX(), -100);
        EXPECT_DOUBLE_EQ(c.CurrentY(), yUp ? 40 - height : 40 + height);
        // Two units a pixel on each axis: the text's cell starts at pixel (125, 30 or 70).
        const QRect ink = inked(pixels());
        const int top = yUp ? 30 : 70;
        EXPECT_GE(ink.left(), 125);
        EXPECT_LE(ink.left(), 126);
        EXPECT_GT(ink.top(), top);
        EXPECT_LT(ink.bottom(), top + height / 2);
        EXPECT_NEAR(ink.width(), width / 2, 1.0);
        // A second line goes under the first.
        box->Print("45");
        EXPECT_GE(inked(pixels()).bottom(), ink.bottom() + static_cast<int>(height / 2) - 1);
    }
    // Late bound, with CR LF breaking lines.
    dialScale();
    EXPECT_EQ(fromVariant<double>(box->call("TextHeight", {Variant::from_utf8("a\r\nb")})), 2 * box->TextHeight("a"));
    EXPECT_EQ(fromVariant<double>(box->call("TextWidth", {Variant::from_utf8("ab\r\na")})), box->TextWidth("ab"));
}

// The rotation dial: a wide silver bar under a thin black line from the centre, the angle
// printed beside it.
TEST_F(PictureScaleTest, TheDialInTheUpwardScale) {
    dialScale();
    box->setFontName("Arial");
    box->setFontSize(8.5);
    box->setForeColor(kBlack);
    for (int degrees : {0, 30, 90}) {
        SCOPED_TRACE(degrees);
        clear();
        Canvas& c = box->canvas();
        const double a = degrees * std::numbers::pi / 180;
        const double x = 90 * std::cos(a), y = 90 * std::sin(a);
        c.setDrawWidth(5);
        c.Line(0, 0, x, y, kSilver);
        c.setDrawWidth(1);
        c.Line(0, 0, x, y, kBlack);
        c.setCurrentX(150);
        c.setCurrentY(40);
        box->Print(std::to_string(degrees));
        // The tip is up and to the right of the centre (pixel 50, 50) as the angle says.
        const int tipX = static_cast<int>(std::lround((x + 100) / 2)), tipY = static_cast<int>(std::lround((100 - y) / 2));
        EXPECT_TRUE(black(tipX, tipY));
        EXPECT_TRUE(black(50, 50));
        EXPECT_TRUE(platform::testing::matchesGolden(pixels(), "forms_picture_dial_" + std::to_string(degrees)));
    }
}

// A form's scale follows the picture box's rule: writing ScaleWidth makes a user scale (the
// form keeps its size), controls stay in twips, text measures and printed text use it.
using FormScaleTest = FormsTest;

TEST_F(FormScaleTest, AUserScaleOnAFormMeasuresAndPrintsInIt) {
    frmBare form{module};
    form.Load();
    form.Move(0, 0, 6000, 4500);
    auto& label = form.add<Label>("lbl");
    label.Move(300, 150, 1500, 300);
    const double width = form.Width(), clientW = form.ScaleWidth(), clientH = form.ScaleHeight();
    form.setScaleWidth(100);
    form.setScaleHeight(-50);
    EXPECT_EQ(form.ScaleMode(), vbUser);
    EXPECT_EQ(form.Width(), width) << "a scale is no size";
    EXPECT_EQ(form.ScaleWidth(), 100);
    EXPECT_EQ(form.ScaleHeight(), -50);
    EXPECT_EQ(label.Left(), 300) << "controls stay in twips";
    const double twipsW = form.TextWidth("WWW");
    form.Scale();
    const double twips = form.TextWidth("WWW");
    EXPECT_NEAR(twipsW, twips * 100 / clientW, 1e-9);
    EXPECT_THROW(form.setScaleWidth(0), platform::vb::VbError);

    // Late bound: Scale (0, 0)-(client pixels): a unit a pixel; Print at (40, 20).
    const int pw = form.clientWidget()->width(), ph = form.clientWidget()->height();
    EXPECT_NEAR(clientW, pw * 15.0, 1e-9);
    EXPECT_NEAR(clientH, ph * 15.0, 1e-9);
    form.call("Scale", {Variant(0.0), Variant(0.0), Variant(double(pw)), Variant(double(ph))});
    form.setFontName("Arial");
    form.setFontSize(10);
    form.put("CurrentX", Variant(40.0));
    form.put("CurrentY", Variant(20.0));
    form.call("Print", {Variant::from_utf8("Hello")});
    EXPECT_EQ(fromVariant<double>(form.get("CurrentX")), 0);
    EXPECT_DOUBLE_EQ(fromVariant<double>(form.get("CurrentY")), 20 + form.TextHeight("Hello"));
    label.setVisible(false);
    const QImage shown = form.clientWidget()->grab().toImage();
    const QColor back = shown.pixelColor(shown.width() - 1, shown.height() - 1);
    const QRect ink = inked(shown, back);
    EXPECT_GE(ink.left(), 40);
    EXPECT_LE(ink.left(), 42);
    EXPECT_GT(ink.top(), 20);
    EXPECT_LT(ink.bottom(), 20 + form.TextHeight("Hello"));
    form.call("Cls", {});
    EXPECT_TRUE(inked(form.clientWidget()->grab().toImage(), back).isEmpty());
    form.Unload();
}

}  // namespace
}  // namespace formstest
