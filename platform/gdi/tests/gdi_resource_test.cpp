/*
 * Checks how string and bitmap tables registered under a module name answer Win32-style lookups.
 * The tests build a ModuleResources from literal tables, take its handle, and ask for entries that
 * are present, cut short or missing. Bitmap entries start as a QImage turned into a packed DIB, so
 * the loaded pixels can be compared with a known source. The tables answer while their
 * ModuleResources object lives, and one test lets two of them go out of scope to check the end of
 * that.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/win/resources.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

// A packed DIB of a small picture at the bit count.
std::vector<std::uint8_t> resourceDib(const QImage& image, int bits) {
    gdi::Dib dib;
    // A failed conversion is reported but does not stop here, so the caller still gets the bytes
    // of whatever dib holds.
    EXPECT_TRUE(gdi::imageToDib(image, bits, dib));
    return gdi::packedDib(dib);
}

// Three pixels a row make 9 bytes at 24 bits, which a DIB pads to 12, so misread padding would
// shift a row. The six colours differ, which exposes swapped channels and flipped rows.
QImage picture() {
    QImage img(3, 2, QImage::Format_RGB32);
    const QRgb px[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                       qRgb(10, 20, 30), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    for (int i = 0; i < 6; ++i) img.setPixel(i % 3, i / 3, px[i]);
    return img;
}

}  // namespace

TEST(ModuleResources, StringsByIdWithinTheBuffer) {
    win::ModuleResources engine("engine", {{{513, "Interrupted"}, {7, ""}}, {}, {}});
    const struct {
        unsigned id;
        int size;
        int answer;
        const char* text;
    } cases[] = {
        {513, 64, 11, "Interrupted"},  // fits
        {513, 12, 11, "Interrupted"},  // exactly: the zero takes the last byte
        {513, 5, 4, "Inte"},           // cut at size - 1
        {513, 1, 0, ""},
        {7, 16, 0, ""},                // empty
        {514, 16, 0, ""},              // missing
        {513 + 0x10000, 16, 0, ""},    // beyond 16 bits: no such ID
    };
    // 513 + 0x10000 has 513 in its low 16 bits, so cutting the ID to a word would wrongly find the
    // string.
    for (const auto& c : cases) {
        char buffer[64];
        // With 'x' everywhere, a missing terminating zero shows up as extra text.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(win::LoadString(engine.handle(), c.id, buffer, c.size), c.answer) << c.id << "/" << c.size;
        EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.size;
    }
    char buffer[8] = "keep";
    // A size of 0 leaves no room even for the zero, so the buffer must stay as it was.
    EXPECT_EQ(win::LoadString(engine.handle(), 513, buffer, 0), 0);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(win::LoadString(0, 513, buffer, 8), 0);  // no table answers as a missing entry
    EXPECT_STREQ(buffer, "");
}

TEST(ModuleResources, TablesWithTheSameIdsStayApart) {
    win::HINSTANCE gone = 0;
    {
        win::ModuleResources a("first.dll", {{{100, "first"}}, {}, {}});
        win::ModuleResources b("second.dll", {{{100, "second"}}, {}, {}});
        ASSERT_NE(a.handle(), b.handle());
        EXPECT_EQ(win::GetModuleHandle("FIRST.DLL"), a.handle());
        EXPECT_EQ(win::GetModuleHandle("second.dll"), b.handle());
        EXPECT_EQ(win::registerModuleResources("First.dll", {}), 0u);  // a name once only
        char buffer[16];
        win::LoadString(a.handle(), 100, buffer, 16);
        EXPECT_STREQ(buffer, "first");
        win::LoadString(b.handle(), 100, buffer, 16);
        EXPECT_STREQ(buffer, "second");
        gone = a.handle();
    }
    // Unloaded: its handle finds nothing, and its name no module.
    char buffer[16];
    EXPECT_EQ(win::LoadString(gone, 100, buffer, 16), 0);
    EXPECT_EQ(win::GetModuleHandle("first.dll"), 0u);
}

TEST(ModuleResources, LoadBitmapGivesTheDibsPixelsAndANewHandleEachTime) {
    const QImage img = picture();
    win::ModuleResources engine("engine", {{}, {{106, resourceDib(img, 24)}, {7, {1, 2, 3}}}, {}});
    const gdi::Handle first = gdi::LoadBitmap(engine.handle(), 106);
    const gdi::Handle second = gdi::LoadBitmap(engine.handle(), 106);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle old = dc->SelectObject(first);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb v = img.pixel(x, y);
            EXPECT_EQ(dc->GetPixel(x, y), gdi::RGB(qRed(v), qGreen(v), qBlue(v))) << x << "," << y;
        }
    // The bitmap has to leave the device context first, since a selected object cannot be deleted.
    dc->SelectObject(old);
    EXPECT_TRUE(gdi::DeleteObject(first));
    EXPECT_TRUE(gdi::DeleteObject(second));
    EXPECT_EQ(gdi::LoadBitmap(engine.handle(), 108), 0);  // missing
    EXPECT_EQ(gdi::LoadBitmap(engine.handle(), 7), 0);    // not a DIB
    EXPECT_EQ(gdi::LoadBitmap(0, 106), 0);                // no module
}

TEST(ModuleResources, OneBitBitmapsAreMonochrome) {
    QImage img(16, 1, QImage::Format_RGB32);
    // Black falls at x = 0, 3, 6, 9, 12 and 15. White is bit 1 and the leftmost pixel the high
    // bit, hence 01101101 and 10110110 below.
    for (int x = 0; x < 16; ++x) img.setPixel(x, 0, x % 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    win::ModuleResources engine("engine", {{}, {{202, resourceDib(img, 1)}}, {}});
    const gdi::Handle h = gdi::LoadBitmap(engine.handle(), 202);
    gdi::BitmapInfo info;
    ASSERT_TRUE(gdi::GetObject(h, info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    std::uint8_t bits[2] = {};
    EXPECT_EQ(gdi::GetBitmapBits(h, 2, bits), 2);
    EXPECT_EQ(bits[0], 0b01101101);
    EXPECT_EQ(bits[1], 0b10110110);
    gdi::DeleteObject(h);
}
