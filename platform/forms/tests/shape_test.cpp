// The Shape control and the Line control's styles: pixels read from the form's grab.
#include <gtest/gtest.h>

#include <set>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include "forms_testing.h"
#include "platform/testing/golden.h"

namespace formstest {
namespace {

constexpr std::int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);

class ShapeTest : public FormsTest {};

QImage grabClient(Form& f) { return f.clientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The colours of the pixels in [x0, x1) x [y0, y1).
std::set<QRgb> coloursIn(const QImage& image, int x0, int y0, int x1, int y1) {
    std::set<QRgb> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.insert(image.pixel(x, y) | 0xFF000000u);
    return out;
}

// A form whose mouse events are logged in its own coordinates.
struct frmMouse : Form {
    frmMouse(Module& m, Log& log) : Form("frmMouse", m), log_(log) {}
    void Form_MouseDown(std::int16_t button, std::int16_t, float x, float y) override {
        log_.push_back("down " + std::to_string(button) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    void Form_MouseUp(std::int16_t button, std::int16_t, float x, float y) override {
        log_.push_back("up " + std::to_string(button) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    Log& log_;
};

// One 375-twip (25-pixel) cell at pixel (8, 8): the interior's colours, the left border's
// middle pixel, and a pixel outside the figure (beside the box for rectangles, the box's
// corner for ovals).
TEST_F(ShapeTest, CellsDrawBackFillAndBorderInLayers) {
    struct Case {
        std::int16_t shape, fill, back, border, width;
        std::set<char> interior;  // 'F' fill, 'B' back, '-' the form
        char edge, outside;       // 'L' border, 'F', 'B', '-'; '?' not probed
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1, {'F'}, 'L', '-'},            // solid fill, solid border
        {0, 1, 0, 1, 1, {'-'}, 'L', '-'},            // transparent: the form shows through
        {0, 1, 1, 1, 1, {'B'}, 'L', '-'},            // opaque back
        {0, 2, 0, 1, 2, {'F', '-'}, 'L', '-'},       // hatch gaps show the form
        {0, 6, 1, 1, 3, {'F', 'B'}, 'L', '-'},       // hatch over the back colour
        {0, 0, 1, 0, 1, {'F'}, 'F', '-'},            // no border: the fill reaches the edge
        {1, 7, 1, 6, 3, {'F', 'B'}, 'L', '-'},       // square, inside solid
        {2, 0, 0, 1, 1, {'F'}, 'L', '-'},            // oval: the box's corner is outside it
        {3, 5, 1, 2, 1, {'F', 'B'}, 'L', '-'},       // circle, dashed border
        {4, 0, 0, 1, 2, {'F'}, 'L', '-'},            // rounded rectangle
        {5, 1, 1, 3, 1, {'B'}, 'L', '-'},            // rounded square, dotted
        {3, 3, 0, 0, 1, {'F', '-'}, '?', '-'},       // circle, vertical hatch, no border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " fill " << c.fill << " back " << c.back
                                        << " border " << c.border << " width " << c.width);
        frmBare f(module, "frmCell");
        f.Show();
        auto& s = f.add<Shape>("shp");
        s.Move(120, 120, 375, 375);
        s.setShapeKind(c.shape);
        s.setFillStyle(c.fill);
        s.setFillColor(kRed);
        s.setBackStyle(c.back);
        s.setBackColor(kGreen);
        s.setBorderStyle(c.border);
        s.setBorderWidth(c.width);
        s.setBorderColor(kBlue);
        const QImage image = grabClient(f);
        const QRgb form = image.pixel(60, 60) | 0xFF000000u;
        const auto colour = [&](char k) {
            return k == 'F' ? red.rgb() : k == 'B' ? green.rgb() : k == 'L' ? blue.rgb() : form;
        };
        std::set<QRgb> interior;
        for (char k : c.interior) interior.insert(colour(k));
        // The middle of the figure, clear of the border whatever its width.
        EXPECT_EQ(coloursIn(image, 14, 14, 27, 27), interior);
        if (c.edge != '?') {
            EXPECT_EQ(image.pixel(8, 20) | 0xFF000000u, colour(c.edge));
        }
        const bool oval = c.shape == 2 || c.shape == 3;
        EXPECT_EQ(image.pixel(oval ? 8 : 7, oval ? 8 : 20) | 0xFF000000u, colour(c.outside));
        EXPECT_EQ(image.pixel(33, 20) | 0xFF000000u, form);  // right of the box
        if (c.border != 0 && c.width > 1) {
            // A wide border lies inside the box: all of it at the left edge.
            for (int x = 8; x < 8 + c.width; ++x) EXPECT_EQ(image.pixel(x, 20) | 0xFF000000u, blue.rgb()) << x;
        }
    }
}

TEST_F(ShapeTest, SquaresAndCirclesTakeTheShorterSideCentred) {
    frmBare f(module, "frmTall");
    f.Show();
    auto& s = f.add<Shape>("shp");
    s.Move(0, 0, 375, 675);  // 25 x 45 pixels: the square's top at 10
    s.setShapeKind(1);
    s.setFillStyle(0);
    s.setFillColor(kRed);
    const QImage image = grabClient(f);
    const QRgb form = image.pixel(100, 100) | 0xFF000000u;
    EXPECT_EQ(image.pixel(12, 5) | 0xFF000000u, form);
    EXPECT_EQ(image.pixel(12, 22) | 0xFF000000u, red.rgb());
    EXPECT_EQ(image.pixel(12, 40) | 0xFF000000u, form);
}

TEST_F(ShapeTest, SystemColoursResolveAndInvisibleShapesDrawNothing) {
    frmBare f(module, "frmSystem");
    f.Show();
    auto& s = f.add<Shape>("shp");
    s.Move(0, 0, 375, 375);
    s.setFillStyle(0);
    s.setFillColor(static_cast<std::int32_t>(0x80000005u));  // window background: white
    EXPECT_EQ(static_cast<std::uint32_t>(s.BorderColor()), 0x80000008u);  // window text: black
    QImage image = grabClient(f);
    EXPECT_EQ(image.pixelColor(12, 12), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(0, 12), QColor(0, 0, 0));
    const QRgb form = image.pixel(100, 100);
    s.setVisible(false);
    image = grabClient(f);
    EXPECT_EQ(image.pixel(12, 12), form);
    EXPECT_EQ(image.pixel(0, 12), form);
}

TEST_F(ShapeTest, OutOfRangeValuesRaise380AndLeaveTheShape) {
    frmBare f(module, "frmRange");
    auto& s = f.add<Shape>("shp");
    auto& line = f.add<LineShape>("lin");
    const struct {
        const char* member;
        int value;
    } bad[] = {{"BorderWidth", 0}, {"BorderWidth", 9000}, {"Shape", 6}, {"Shape", -1}, {"FillStyle", 8},
               {"BackStyle", 2}, {"BorderStyle", 7}, {"BorderStyle", -1}};
    for (const auto& b : bad) {
        EXPECT_EQ(errorOf([&] { s.put(b.member, Variant(std::int16_t(b.value))); }), 380) << b.member << b.value;
        if (std::string(b.member).starts_with("Border")) {
            EXPECT_EQ(errorOf([&] { line.put(b.member, Variant(std::int16_t(b.value))); }), 380) << b.member;
        }
    }
    EXPECT_EQ(s.BorderWidth(), 1);
    EXPECT_EQ(s.ShapeKind(), 0);
    EXPECT_EQ(line.BorderStyle(), 1);
    s.put("BorderWidth", Variant(std::int16_t(8192)));
    EXPECT_EQ(s.BorderWidth(), 8192);
    EXPECT_EQ(TypeName(s), "Shape");
    line.setTag("4");
    EXPECT_EQ(fromVariant<std::string>(line.get("Tag")), "4");
}

// Shapes and lines stay over what their container draws, whenever it draws it.
TEST_F(ShapeTest, ShapesAndLinesLieOverTheContainersDrawing) {
    frmBare f(module, "frmOver");
    f.Show();
    auto& pic = f.add<PictureBox>("pic");
    pic.Move(0, 0, 1500, 1500);
    auto& s = f.add<Shape>("shp", &pic);
    s.Move(150, 150, 375, 375);
    s.setFillStyle(3);  // vertical hatch: the gaps show the box's drawing
    s.setFillColor(kBlue);
    auto& line = f.add<LineShape>("lin", &pic);
    line.setBorderColor(kGreen);
    line.setBorderStyle(3);
    line.setX1(0), line.setY1(900), line.setX2(1500), line.setY2(900);
    // Drawn after the controls were placed.
    pic.canvas().Line(0, 0, 1485, 1485, kRed, true, true);
    f.canvas().Line(1600, 0, 2400, 800, kRed, true, true);
    auto& onForm = f.add<Shape>("shpOnForm");
    onForm.Move(1700, 100, 375, 375);
    onForm.setBackStyle(1);
    onForm.setBackColor(kGreen);
    const QImage image = grabClient(f);
    EXPECT_EQ(coloursIn(image, 12, 12, 32, 32), (std::set<QRgb>{red.rgb(), blue.rgb()}));
    EXPECT_EQ(image.pixel(10, 20) | 0xFF000000u, qRgb(0, 0, 0)) << "the border, window text";
    EXPECT_EQ(image.pixel(5, 5) | 0xFF000000u, red.rgb());
    // The dotted line: dots of the line's colour, gaps of the drawing's.
    EXPECT_EQ(coloursIn(image, 40, 60, 90, 61), (std::set<QRgb>{red.rgb(), green.rgb()}));
    EXPECT_EQ(coloursIn(image, 116, 10, 135, 29), (std::set<QRgb>{green.rgb()}));
}

TEST_F(ShapeTest, APressOnAShapeReachesTheFormAtItsCoordinates) {
    frmMouse f(module, log);
    f.Show();
    auto& s = f.add<Shape>("shp");
    s.Move(150, 150, 600, 600);
    s.setFillStyle(0);
    QWidget* client = f.clientWidget();
    const QPoint at(20, 30);  // inside the shape
    // The shape takes no input: the point's receiver is the form's client area itself.
    EXPECT_EQ(client->childAt(at), nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), client->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), client->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &release);
    EXPECT_EQ(log, (Log{"down 1 300 450", "up 1 300 450"}));
}

TEST_F(ShapeTest, AnArrayOfEighteenKeepsTagsAndPositions) {
    frmBare f(module, "frmArray");
    f.Show();
    auto& cells = f.addArray<Shape>("shpFill");
    cells(0).Move(120, 120, 375, 375);
    cells(0).setFillStyle(0);
    cells(0).setBorderWidth(3);
    for (std::int16_t i = 1; i < 18; ++i) {
        Shape& cell = cells.Load(i);
        EXPECT_FALSE(cell.Visible());
        EXPECT_EQ(cell.BorderWidth(), 3);  // a copy of element 0
        EXPECT_EQ(cell.FillStyle(), 0);
        cell.Move(120 + 480 * (i % 3), 120 + 480 * (i / 3));
        cell.setTag(std::to_string(i * 10));
        cell.setVisible(true);
    }
    for (std::int16_t i = 1; i < 18; ++i) {
        EXPECT_EQ(cells(i).Tag(), std::to_string(i * 10));
        EXPECT_EQ(cells(i).Left(), 120 + 480 * (i % 3));
        EXPECT_EQ(cells(i).Top(), 120 + 480 * (i / 3));
        EXPECT_EQ(cells(i).Width(), 375);
    }
}

// The eight fill styles side by side, as the fill palette shows them: crossed cell 0 aside,
// black hatches on white.
TEST_F(ShapeTest, TheEightFillStylesMatchTheirGolden) {
    frmBare f(module, "frmFills");
    f.Move(0, 0, 4200, 1200);
    f.Show();
    for (std::int16_t i = 0; i < 8; ++i) {
        auto& s = f.add<Shape>("shp" + std::to_string(i));
        s.Move(120 + 480 * i, 120, 375, 375);
        s.setFillStyle(i);
        s.setFillColor(0);
        s.setBackStyle(1);
        s.setBackColor(0xFFFFFF);
    }
    for (std::int16_t k = 0; k < 6; ++k) {
        auto& s = f.add<Shape>("shpKind" + std::to_string(k));
        s.Move(120 + 600 * k, 600, 495, 375);
        s.setShapeKind(k);
        s.setFillStyle(0);
        s.setFillColor(0x00C0C0);
        s.setBorderWidth(2);
    }
    EXPECT_TRUE(platform::testing::matchesGolden(grabClient(f), "forms_shape_fill_styles"));
}

// Line styles 0 to 6 at one pixel, then 2 to 5 at two pixels (which draw solid): eleven rows.
TEST_F(ShapeTest, LineStylesMatchTheirGoldenAndTheSurfacesDashes) {
    frmBare f(module, "frmLineStyles");
    f.Move(0, 0, 1800, 3300);
    f.Show();
    const struct {
        std::int16_t style, width;
    } rows[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}};
    int row = 0;
    for (const auto& r : rows) {
        auto& l = f.add<LineShape>("lin" + std::to_string(row));
        l.setBorderColor(0);
        l.setBorderWidth(r.width);
        l.setBorderStyle(r.style);
        l.setX1(120);
        l.setX2(1440);
        l.setY1(240 + 240 * row);
        l.setY2(240 + 240 * row);
        ++row;
    }
    const QImage image = grabClient(f);
    const QRgb form = image.pixel(2, 2);
    const auto inked = [&](int x, int y) { return image.pixel(x, y) != form; };
    // Style 0 draws nothing; the dash is 18 on, 6 off; two pixels wide it is solid.
    for (int x = 8; x < 96; ++x) EXPECT_FALSE(inked(x, 16)) << x;
    EXPECT_TRUE(inked(8, 48) && inked(25, 48));
    EXPECT_FALSE(inked(26, 48) || inked(31, 48));
    EXPECT_TRUE(inked(32, 48));
    for (int x = 8; x < 95; ++x) EXPECT_TRUE(inked(x, 128)) << x;
    EXPECT_TRUE(platform::testing::matchesGolden(image, "forms_line_styles"));
}

}  // namespace
}  // namespace formstest
