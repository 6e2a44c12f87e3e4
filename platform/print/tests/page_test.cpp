// What a printer device context draws, judged by poppler's tools: the page rendered against
// a golden picture and against the same page drawn on a memory device context, the text
// read back.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/font.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/tests/wmf_writer.h"
#include "platform/gdi/wmf.h"
#include "platform/print/job.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "print_testing.h"

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
using namespace platform::print;

namespace {

// A4 in tenths of a millimetre on whatever device: the same figures at any resolution.
void mapA4(gdi::DeviceContext& dc, int width, int height) {
    dc.SetMapMode(gdi::MM_ANISOTROPIC);
    dc.SetWindowExtEx(2100, 2970);
    dc.SetViewportExtEx(width, height);
}

// Figures that look alike at any resolution: solid and wide lines, fills, an ellipse, a
// clipped polygon, a blit and a played recorded metafile.
void drawFigures(gdi::DeviceContext& dc) {
    const gdi::Handle wide = gdi::CreatePen(gdi::PS_SOLID, 20, gdi::RGB(0, 0, 200));
    const gdi::Handle red = gdi::CreateSolidBrush(gdi::RGB(220, 0, 0));
    const gdi::Handle green = gdi::CreateSolidBrush(gdi::RGB(0, 160, 0));
    dc.MoveToEx(100, 100);
    dc.LineTo(2000, 100);
    dc.MoveToEx(100, 100);
    dc.LineTo(1000, 600);
    gdi::Handle old = dc.SelectObject(wide);
    const gdi::PointL zigzag[] = {{100, 700}, {500, 900}, {900, 700}, {1300, 900}};
    dc.Polyline(zigzag, 4);
    dc.SelectObject(old);
    old = dc.SelectObject(red);
    dc.Rectangle(100, 1000, 700, 1400);
    dc.SelectObject(green);
    dc.Ellipse(800, 1000, 1600, 1500);
    // A star clipped to a band through it.
    dc.SaveDC();
    dc.IntersectClipRect(100, 1700, 2000, 1900);
    const gdi::PointL star[] = {{1000, 1550}, {1250, 2250}, {600, 1800}, {1400, 1800}, {750, 2250}};
    dc.SetPolyFillMode(gdi::WINDING);
    dc.Polygon(star, 5);
    dc.RestoreDC(-1);
    dc.SelectObject(old);

    // A small picture blitted larger.
    auto memory = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(40, 30, 1, 32, nullptr);
    memory->SelectObject(bitmap);
    const gdi::RectL all{0, 0, 40, 30};
    memory->FillRect(all, gdi::GetStockObject(gdi::WHITE_BRUSH));
    memory->FillRect(gdi::RectL{0, 0, 20, 15}, red);
    memory->FillRect(gdi::RectL{20, 15, 40, 30}, green);
    dc.StretchBlt(1700, 1000, 300, 225, memory.get(), 0, 0, 40, 30, gdi::SRCCOPY);

    // A recorded picture played into a rectangle.
    const gdi::RectL frame{0, 0, 10000, 5000};
    auto recording = gdi::CreateEnhMetaFile(nullptr, &frame, "test\0picture\0\0");
    recording->SetMapMode(gdi::MM_HIMETRIC);
    recording->SelectObject(red);
    recording->Rectangle(1000, -1000, 9000, -4000);
    recording->MoveToEx(0, 0);
    recording->LineTo(10000, -5000);
    const gdi::Handle picture = gdi::CloseEnhMetaFile(std::move(recording));
    const gdi::RectL into{100, 2400, 1100, 2900};
    dc.PlayEnhMetaFile(picture, &into);
    gdi::DeleteEnhMetaFile(picture);
    memory.reset();
    for (gdi::Handle h : {wide, red, green, bitmap}) gdi::DeleteObject(h);
}

// What only a page at one resolution shows alike: dashes and hatches in device pixels,
// patterns and text in the three faces.
const char* const kTexts[] = {"Sans: Orbel GIS 0123", "Serif: plot sheet", "Mono: x = 42"};

void drawDeviceDetails(gdi::DeviceContext& dc) {
    const gdi::Handle dashed = gdi::CreatePen(gdi::PS_DASH, 0, gdi::RGB(0, 0, 0));
    const gdi::Handle hatch = gdi::CreateHatchBrush(gdi::HS_DIAGCROSS, gdi::RGB(0, 0, 160));
    const std::vector<std::uint8_t> bits = gdi::packedPatternDib({0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81});
    gdi::Dib dib;
    std::string error;
    ASSERT_TRUE(gdi::readPackedDib(bits, dib, &error)) << error;
    const gdi::Handle patternBitmap = gdi::CreateDIBitmap(dib, true);
    const gdi::Handle pattern = gdi::CreatePatternBrush(patternBitmap);
    gdi::Handle old = dc.SelectObject(dashed);
    dc.MoveToEx(1200, 600);
    dc.LineTo(2000, 600);
    dc.SelectObject(old);
    old = dc.SelectObject(hatch);
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.Rectangle(1400, 2000, 2000, 2300);
    dc.SelectObject(pattern);
    dc.Rectangle(1400, 2400, 2000, 2700);
    dc.SelectObject(old);
    const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
    for (int i = 0; i < 3; ++i) {
        const gdi::Handle font = gdi::CreateFont(-60, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, faces[i]);
        old = dc.SelectObject(font);
        dc.TextOut(100, 300 + 120 * i, kTexts[i]);
        dc.SelectObject(old);
        gdi::DeleteObject(font);
    }
    for (gdi::Handle h : {dashed, hatch, pattern, patternBitmap}) gdi::DeleteObject(h);
}

// Whether every pixel of each image has one within 8 in each channel at most a pixel away in
// the other, but for at most the golden tolerance's share (0.2%) of them.
::testing::AssertionResult alikeWithinAPixel(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    const auto close = [](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) <= 8 && std::abs(qGreen(p) - qGreen(q)) <= 8 &&
               std::abs(qBlue(p) - qBlue(q)) <= 8;
    };
    const auto unmatched = [&](const QImage& from, const QImage& in) {
        long count = 0;
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x) {
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int u = x + dx, v = y + dy;
                        found = u >= 0 && v >= 0 && u < in.width() && v < in.height() && close(from.pixel(x, y), in.pixel(u, v));
                    }
                count += found ? 0 : 1;
            }
        return count;
    };
    const long limit = static_cast<long>(a.width()) * a.height() / 500;
    const long ab = unmatched(a, b), ba = unmatched(b, a);
    if (ab <= limit && ba <= limit) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ab << " and " << ba << " pixels have no like within a pixel (at most "
                                         << limit << " may)";
}

class PrintedPageTest : public ::testing::Test {
protected:
    void SetUp() override { printtest::ensureGuiApplication(); }

    // One page drawn on the PDF printer into a file of the test's.
    fs::path print(const std::string& name, const std::function<void(gdi::DeviceContext&)>& draw) {
        const fs::path file = platform::testing::testHome() / (name + ".pdf");
        const std::string text = file.string();
        auto dc = CreateDC({}, "Orbel PDF", {}, nullptr);
        EXPECT_TRUE(dc);
        if (!dc) return {};
        DOCINFO info;
        info.lpszDocName = name.c_str();
        info.lpszOutput = text.c_str();
        EXPECT_GT(StartDoc(*dc, info), 0);
        EXPECT_GT(StartPage(*dc), 0);
        mapA4(*dc, dc->GetDeviceCaps(gdi::HORZRES), dc->GetDeviceCaps(gdi::VERTRES));
        draw(*dc);
        EXPECT_GT(EndPage(*dc), 0);
        EXPECT_GT(EndDoc(*dc), 0);
        return file;
    }

    // The page as poppler renders it at 150 dpi, without smoothing.
    static QImage rendered(const fs::path& pdf) {
        const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
        printtest::commandOutput("pdftoppm -r 150 -aa no -aaVector no -png -singlefile " +
                                 printtest::quoted(pdf.string()) + " " + printtest::quoted(stem.string()));
        return QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
    }
};

}  // namespace

TEST_F(PrintedPageTest, APageOfFiguresTextsAndPictures) {
    const fs::path pdf = print("figures", [](gdi::DeviceContext& dc) {
        drawFigures(dc);
        drawDeviceDetails(dc);
    });
    const QImage page = rendered(pdf);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(page, "printed_page"));

    // The texts are text, byte for byte.
    const std::string text = printtest::commandOutput("pdftotext -layout " + printtest::quoted(pdf.string()) + " -");
    for (const char* t : kTexts) EXPECT_NE(text.find(t), std::string::npos) << t << " in\n" << text;
}

TEST_F(PrintedPageTest, FiguresAgreeWithAMemoryContext) {
    const QImage page = rendered(print("alike", drawFigures));
    ASSERT_FALSE(page.isNull());
    auto memory = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(page.width(), page.height(), 1, 32, nullptr);
    memory->SelectObject(bitmap);
    memory->FillRect(gdi::RectL{0, 0, page.width(), page.height()}, gdi::GetStockObject(gdi::WHITE_BRUSH));
    mapA4(*memory, page.width(), page.height());
    drawFigures(*memory);
    const QImage drawn = gdi::qimage(memory->surface()).convertToFormat(QImage::Format_RGB32);
    // Each device rounds the same figure to its own pixels, so an edge may lie a pixel over.
    EXPECT_TRUE(alikeWithinAPixel(drawn, page));
    memory.reset();
    gdi::DeleteObject(bitmap);
}

// A Windows metafile played on the page (its 400 x 300 units over 2000 x 1500 tenths of a
// millimetre) prints what a memory context draws.
TEST_F(PrintedPageTest, AWindowsMetafilePrintsAsAMemoryContextDrawsIt) {
    const auto file = wmf_writer::wmfFixture("lines");
    const gdi::Handle mf = gdi::SetMetaFileBitsEx(static_cast<std::uint32_t>(file.size() - 22), file.data() + 22);
    ASSERT_NE(mf, 0);
    const auto play = [mf](gdi::DeviceContext& dc) {
        dc.SaveDC();
        dc.SetWindowOrgEx(-50, -50);
        dc.SetMapMode(gdi::MM_ANISOTROPIC);
        const gdi::Size page = [&] {
            gdi::Size s;
            dc.GetViewportExtEx(&s);
            return s;
        }();
        dc.SetWindowExtEx(2100 * 400 / 2000, 2970 * 300 / 1500);
        dc.SetViewportExtEx(page.cx, page.cy);
        EXPECT_TRUE(dc.PlayMetaFile(mf));
        dc.RestoreDC(-1);
    };
    const QImage page = rendered(print("metafile", play));
    ASSERT_FALSE(page.isNull());
    QImage white(page.size(), QImage::Format_RGB32);
    white.fill(0xFFFFFFFFu);
    EXPECT_NE(page, white);
    auto memory = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(page.width(), page.height(), 1, 32, nullptr);
    memory->SelectObject(bitmap);
    memory->FillRect(gdi::RectL{0, 0, page.width(), page.height()}, gdi::GetStockObject(gdi::WHITE_BRUSH));
    mapA4(*memory, page.width(), page.height());
    play(*memory);
    EXPECT_TRUE(alikeWithinAPixel(gdi::qimage(memory->surface()).convertToFormat(QImage::Format_RGB32), page));
    memory.reset();
    gdi::DeleteObject(bitmap);
    gdi::DeleteMetaFile(mf);
}

TEST_F(PrintedPageTest, InvertingModesLeaveThePageBlank) {
    const QImage page = rendered(print("inverted", [](gdi::DeviceContext& dc) {
        dc.SelectObject(gdi::GetStockObject(gdi::BLACK_BRUSH));
        for (int rop : {gdi::R2_XORPEN, gdi::R2_NOT, gdi::R2_NOTXORPEN, gdi::R2_NOP}) {
            dc.SetROP2(rop);
            dc.Rectangle(100, 100, 1000, 1000);
            dc.MoveToEx(0, 0);
            dc.LineTo(2000, 2000);
            dc.Ellipse(200, 1200, 900, 1800);
        }
        dc.PatBlt(100, 2000, 500, 500, gdi::DSTINVERT);
        dc.DrawFocusRect(gdi::RectL{100, 2600, 900, 2900});
    }));
    ASSERT_FALSE(page.isNull());
    QImage white(page.size(), QImage::Format_RGB32);
    white.fill(0xFFFFFFFFu);
    EXPECT_EQ(page, white);
}
