// Pictures: metafiles from files (placeable or plain, and files that lie about their size or
// are no files), from the clipboard's metafile picture, drawn in the three scaling modes;
// hit test, transformations, copies and the image type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "pagecomposer/PICTURE.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/gdi/wmf.h"
#include "platform/win/clipboard.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
using pagecomposer_testing::NoticeRecorder;
namespace gdi = platform::gdi;
namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

// Colours carry red in the lowest byte, so 0x0000FF is pure red and not blue.
constexpr gdi::Colour kPictureRed = 0x0000FF, kPaperWhite = 0xFFFFFF;

// Low byte first, as metafiles are stored, whatever the byte order of the machine: 0x0300 becomes
// 00 03.
void Word(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}
void Dword(std::vector<std::uint8_t>& out, std::uint32_t d) {
    Word(out, static_cast<std::uint16_t>(d & 0xFFFF));
    Word(out, static_cast<std::uint16_t>(d >> 16));
}
// The size comes first and counts 16-bit words, including its own two and the function's one,
// hence the 3. A rectangle with four parameters is 7 words long. Parameters are given in file
// order, the reverse of the matching GDI call.
void Record(std::vector<std::uint8_t>& out, std::uint16_t function, std::initializer_list<std::uint16_t> parms) {
    Dword(out, static_cast<std::uint32_t>(3 + parms.size()));
    Word(out, function);
    for (auto p : parms) Word(out, p);
}

// A metafile that fills (0, 0) to (w, h) in red with no outline; with a window extent of
// its own when ext is set.
std::vector<std::uint8_t> RedBox(int w, int h, bool ext = false) {
    std::vector<std::uint8_t> records;
    // Height before width, because of the reversed parameter order.
    if (ext) Record(records, gdi::META_SETWINDOWEXT, {static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(w)});
    Record(records, gdi::META_SETMAPMODE, {1});  // passed over
    // A solid brush whose colour is split into a low word of 0x00FF and a high word of 0, which is
    // red. As the first object created it gets index 0, the pen after it index 1, and the select
    // records refer to them by these numbers.
    Record(records, gdi::META_CREATEBRUSHINDIRECT, {0, 0x00FF, 0x0000, 0});
    Record(records, gdi::META_SELECTOBJECT, {0});
    Record(records, gdi::META_CREATEPENINDIRECT, {5, 0, 0, 0, 0});  // PS_NULL
    Record(records, gdi::META_SELECTOBJECT, {1});
    // Bottom, right, top, left. A rectangle leaves out its right and bottom edge, so one is added
    // for the fill to reach w and h.
    Record(records, gdi::META_RECTANGLE, {static_cast<std::uint16_t>(h + 1), static_cast<std::uint16_t>(w + 1), 0, 0});
    Record(records, gdi::META_EOF, {});
    std::vector<std::uint8_t> out;
    Word(out, 1);
    Word(out, 9);
    Word(out, 0x300);
    // The whole length in words, header included: the records without a window extent take 37
    // words, so 46 is written. Loading depends on this number matching the data, as the refused
    // files below show.
    Dword(out, static_cast<std::uint32_t>(9 + records.size() / 2));
    Word(out, 2);
    Dword(out, 7);
    Word(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

// Puts the 22-byte placeable header in front: key, handle, bounds, units per inch, a reserved
// field and the checksum. The bounds give the picture its size, which a plain metafile does not
// carry.
std::vector<std::uint8_t> Placeable(const std::vector<std::uint8_t>& metafile, std::int16_t right, std::int16_t bottom) {
    std::vector<std::uint8_t> out;
    Dword(out, gdi::kPlaceableKey);
    Word(out, 0);
    Word(out, 0), Word(out, 0), Word(out, static_cast<std::uint16_t>(right)), Word(out, static_cast<std::uint16_t>(bottom));
    // Units per inch: a width of 4000 is about 70.6 mm.
    Word(out, 1440);
    Dword(out, 0);
    std::uint16_t sum = 0;
    // The checksum is the exclusive-or of the ten words before it, so it has to be worked out
    // before it is appended itself and before the metafile follows.
    for (std::size_t i = 0; i < out.size(); i += 2) sum ^= static_cast<std::uint16_t>(out[i] | out[i + 1] << 8);
    Word(out, sum);
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

// An existing file of that name is replaced. The stream is a temporary and closes at the end of
// its statement, so the file is complete before its path is returned.
std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = fs::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// A file that cannot be opened gives an empty vector, which the caller catches by its size check.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 50 x 50 mm frame at (0, 0): device (10, 90) to (210, 290) at 4 pixels a millimetre.
std::unique_ptr<clsPictureGraphic> Picture(std::int32_t mode) {
    auto picture = std::make_unique<clsPictureGraphic>(Rectangle(0, 0, 50, 50), "Pic");
    // Without an outline, pixels near the frame's edge show either the picture or the paper.
    picture->GetStyle().LineColour = kNoColour;
    picture->SetScaleMode(mode);
    return picture;
}

// The assertions inside leave this function only, not the test that calls it.
void PutMetafile(const std::vector<std::uint8_t>& bytes, std::int32_t mm, bool bitmapToo) {
    ASSERT_TRUE(win::OpenClipboard(0));
    win::EmptyClipboard();
    gdi::METAFILEPICT picture;
    picture.mm = mm;
    picture.xExt = 5000;
    picture.yExt = 2500;
    picture.hMF = gdi::SetMetaFileBitsEx(static_cast<std::uint32_t>(bytes.size()), bytes.data());
    ASSERT_NE(picture.hMF, 0u);
    EXPECT_TRUE(gdi::SetClipboardData(win::CF_METAFILEPICT, picture));
    // The test's own handle is given up before anything is pasted, so the picture on the clipboard
    // must not depend on it.
    gdi::DeleteMetaFile(picture.hMF);
    if (bitmapToo) win::SetClipboardData(win::CF_BITMAP, std::string("bm"));
    win::CloseClipboard();
}

}  // namespace

TEST(PictureDraw, FitsThePictureByTheScalingMode) {
    // Twice as wide as high, in a square frame: kept in proportion it covers the full 200 pixels
    // of width but only 100 of height, device rows 90 to 190.
    const std::string file = Write("wide.wmf", Placeable(RedBox(4000, 2000), 4000, 2000));
    struct Case {
        std::int32_t mode;
        bool lowerHalf;  // the lower half of the frame is red too
    };
    const Case cases[] = {{smIsotropic, false}, {smClip, false}, {smAnisotropic, true}};
    for (const auto& c : cases) {
        Canvas canvas(300, 300, 4.0, 10, 290);
        auto picture = Picture(c.mode);
        ASSERT_TRUE(picture->LoadImage(file));
        picture->Draw(canvas.context);
        EXPECT_EQ(canvas.at(12, 92), kPictureRed) << c.mode << ": from the top-left";
        EXPECT_EQ(canvas.at(207, 187), kPictureRed) << c.mode << ": the full width, the upper half";
        // Row 240 lies below the proportional picture and inside the frame, so it turns red only
        // when the picture is stretched in both directions.
        EXPECT_EQ(canvas.at(110, 240) == kPictureRed, c.lowerHalf) << c.mode;
        // Column 230 is to the right of the frame, which ends at 210: no mode may paint there.
        EXPECT_EQ(canvas.at(230, 150), kPaperWhite) << c.mode;
        EXPECT_EQ(canvas.dc().GetMapMode(), gdi::MM_TEXT) << "the context's state is put back";
    }
}

TEST(PictureDraw, PlainMetafilesUseTheFrameOrTheirOwnWindowExtent) {
    Canvas plain(300, 300, 4.0, 10, 290);
    auto picture = Picture(smAnisotropic);
    ASSERT_TRUE(picture->LoadImage(Write("plain.wmf", RedBox(100, 100))));
    picture->Draw(plain.context);
    // Window extent = the frame's 200 device units: a box of 100 units fills a quarter.
    EXPECT_EQ(plain.at(100, 180), kPictureRed);
    // The box ends at (110, 190), halfway across the frame each way, so this point stays paper.
    EXPECT_EQ(plain.at(150, 240), kPaperWhite);

    Canvas own(300, 300, 4.0, 10, 290);
    // Loaded into the same graphic, where it replaces the first image. With an extent of 100 over
    // 200 pixels each unit covers two, and the box now fills the frame.
    ASSERT_TRUE(picture->LoadImage(Write("own.wmf", RedBox(100, 100, true))));
    picture->Draw(own.context);
    EXPECT_EQ(own.at(150, 240), kPictureRed) << "its own extent of 100 fills the frame";
    // The type name is the same for a file that had no placeable header.
    EXPECT_EQ(picture->GetImageType(), "Placeable Metafile");
}

TEST(PictureLoad, RefusesFilesThatAreNoMetafileWithoutReadingPastThem) {
    const auto good = Placeable(RedBox(40, 20), 40, 20);
    auto huge = good;
    // 22 bytes pass the placeable header and 6 more the start of the metafile's own, which leads
    // to the length in words. Stored low byte first, the new value is 0x20000000.
    huge[22 + 6] = 0x00, huge[22 + 7] = 0x00, huge[22 + 8] = 0x00, huge[22 + 9] = 0x20;  // 2^29 words: 1 GiB
    auto negative = good;
    // Sets the top byte of the same length, which makes it negative when read as a signed number.
    negative[22 + 9] = 0xFF;
    // The header still promises the full length, but the last 10 bytes are missing.
    const std::vector<std::uint8_t> cut(good.begin(), good.end() - 10);
    // 8 of the metafile header's 18 bytes are left after the placeable one.
    const std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 30);
    const fs::path folder = fs::temp_directory_path() / "a-folder.wmf";
    fs::create_directories(folder);
    const fs::path fifo = fs::temp_directory_path() / "a-pipe.wmf";
    // A pipe left over from an earlier run would make mkfifo fail.
    fs::remove(fifo);
    const bool haveFifo = std::system(("mkfifo '" + fifo.string() + "'").c_str()) == 0;
    std::vector<std::string> paths = {Write("huge.wmf", huge),       Write("negative.wmf", negative),
                                      Write("cut.wmf", cut),         Write("header.wmf", headerOnly),
                                      Write("empty.wmf", {}),        folder.string(),
                                      "/dev/zero",                   (fs::temp_directory_path() / "none.wmf").string()};
    // Opening a pipe for reading waits until someone writes to it, and nobody does here, so a load
    // that opened it in the ordinary way would hang. /dev/zero in the list is the opposite: it
    // never ends.
    if (haveFifo) paths.push_back(fifo.string());
    for (const auto& path : paths) {
        auto picture = Picture(smIsotropic);
        // A good picture first, so that the null image below shows that a failed load clears the
        // old one and does not keep it.
        ASSERT_TRUE(picture->LoadImage(Write("before.wmf", good)));
        NoticeRecorder notices(picture->GetNotifier());
        EXPECT_FALSE(picture->LoadImage(path)) << path;
        EXPECT_EQ(picture->GetImage(), nullptr) << path << ": the picture is empty";
        EXPECT_EQ(picture->GetImageType(), "None");
        // The recorder was made after the good load, so this one notice belongs to the failed
        // load: losing the picture is a change too.
        EXPECT_EQ(notices.count(ntGraphicChanged), 1);
    }
}

TEST(PictureLoad, KeepsTheFilesMetafileBytes) {
    for (const char* name : {"brushes.wmf", "lines.wmf", "texts.wmf"}) {
        const fs::path path = fs::path(PAGECOMPOSER_TESTDATA) / "wmf" / name;
        const auto file = ReadAll(path);
        // 40 bytes are just the two headers together, 22 and 18, so a larger file has records to
        // compare.
        ASSERT_GT(file.size(), 40u) << name;
        clsMetafileImage image;
        ASSERT_TRUE(image.LoadFromFile(path.string())) << name;
        // The image keeps the metafile alone. Where a placeable header is present, it is left out
        // of the comparison.
        const std::size_t skip = gdi::placeableHeader(file) ? 22 : 0;
        EXPECT_EQ(image.GetBits(), std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(skip), file.end()))
            << name;
        // Clone hands ownership to the caller. The copy must have bytes of its own, since the
        // original is released below while the copy goes on being used.
        std::unique_ptr<clsPictureImage> copy(image.Clone());
        EXPECT_EQ(copy->GetBits(), image.GetBits());
        image.Release();
        EXPECT_FALSE(image.IsValid());
        EXPECT_TRUE(image.GetBits().empty());
        EXPECT_EQ(image.GetTypeName(), "None");
        EXPECT_TRUE(copy->IsValid()) << "a copy outlives the original";
    }
}

TEST(PicturePaste, TakesMetafilePicturesInTheScalingMappingModesOnly) {
    struct Case {
        std::int32_t mm;
        bool bitmapToo, image;
    };
    // Mapping mode 1 gives no scaling to work with and is refused. The last case has an acceptable
    // mode but a bitmap next to the metafile, and then the metafile is not taken.
    const Case cases[] = {{gdi::MM_ANISOTROPIC, false, true},
                          {gdi::MM_ISOTROPIC, false, true},
                          {1, false, false},
                          {gdi::MM_ANISOTROPIC, true, false}};
    const std::string before = Write("before.wmf", Placeable(RedBox(40, 20), 40, 20));
    for (const auto& c : cases) {
        auto picture = Picture(smAnisotropic);
        // Loaded beforehand, so a null image after the paste means that a refused paste empties
        // the picture.
        ASSERT_TRUE(picture->LoadImage(before));
        PutMetafile(RedBox(100, 100), c.mm, c.bitmapToo);
        picture->PasteClipboard(nullptr);
        ASSERT_EQ(picture->GetImage() != nullptr, c.image) << c.mm << " " << c.bitmapToo;
        if (!c.image) continue;
        const auto* image = dynamic_cast<const clsMetafileImage*>(picture->GetImage());
        ASSERT_NE(image, nullptr);
        // The size comes from the extents set with the clipboard picture, 5000 by 2500, and not
        // from the 100 by 100 box in the records. The height is found in top.
        EXPECT_EQ(image->GetBounds().right, 5000);
        EXPECT_EQ(image->GetBounds().top, 2500);
        EXPECT_EQ(image->GetBits(), RedBox(100, 100));
    }
}

TEST(PictureGraphic, HitsItsExtentStaysUprightAndCopies) {
    auto picture = Picture(smIsotropic);
    // The frame has no fill and no image at this point, yet a probe inside it hits. A miss is -1,
    // so the result must not be tested as a boolean.
    EXPECT_EQ(picture->HitTest(Rectangle(20, 20, 1, 1)), 2) << "unfilled, hit anywhere inside";
    EXPECT_EQ(picture->HitTest(Rectangle(60, 60, 1, 1)), -1);
    // A pure rotation by 30 degrees with unit scales: the frame has no angle of its own and its
    // extent stays as it was.
    picture->Transform(clsTransform(1.0, 1.0, DegreesToBinaryAngle(30), clsDPoint(0, 0)));
    Rectangle e;
    picture->GetExtent(&e);
    EXPECT_DOUBLE_EQ(e.Width(), 50.0) << "a rotation leaves it";
    picture->Transform(clsTransform(2.0, 2.0, 0, clsDPoint(0, 0)));
    picture->GetExtent(&e);
    EXPECT_DOUBLE_EQ(e.Width(), 100.0) << "a scaling scales it";

    ASSERT_TRUE(picture->LoadImage(Write("copy.wmf", Placeable(RedBox(40, 20), 40, 20))));
    std::unique_ptr<clsGraphic> copy(picture->Clone());
    auto* pic = dynamic_cast<clsPictureGraphic*>(copy.get());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->GetName(), "Pic");
    EXPECT_EQ(pic->GetScaleMode(), smIsotropic);
    ASSERT_NE(pic->GetImage(), nullptr);
    // Different objects with equal bytes: the copy does not share its image, so reloading one
    // graphic leaves the other alone.
    EXPECT_NE(pic->GetImage(), picture->GetImage());
    EXPECT_EQ(pic->GetImage()->GetBits(), picture->GetImage()->GetBits());
    EXPECT_EQ(clsPictureGraphic().GetImageType(), "None");
    EXPECT_EQ(clsPictureGraphic().GetScaleMode(), smAnisotropic);
}

TEST(PictureAutomation, AnswersModeImageTypeAndLoadImage) {
    using platform::com::BStr;
    auto tpl = pagecomposer_testing::openTemplate();
    auto* picture = new clsPictureGraphic(Rectangle(0, 0, 50, 50), "Pic");
    // The template owns the picture from here on; the raw pointer is kept only to give it the
    // focus, which is how the wrapper is obtained below.
    ASSERT_TRUE(tpl->AddGraphic(picture, true));
    tpl->SetFocus(picture, nullptr);
    platform::com::Ptr<IPlotGraphic> wrapper;
    ASSERT_EQ(tpl->get_Focus(wrapper.put()), platform::com::S_OK);
    ASSERT_TRUE(wrapper);
    platform::com::BSTR type = nullptr;
    ASSERT_EQ(wrapper->GetImageType(&type), platform::com::S_OK);
    EXPECT_EQ(platform::com::bstr_to_utf8(type), "None");
    // Each GetImageType call returns a new string that the caller frees, so the variable is
    // released before it is used again.
    platform::com::SysFreeString(type);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const std::string file = Write("automation \xC3\xA9.wmf", Placeable(RedBox(40, 20), 40, 20));
    // The name goes from UTF-8 to UTF-16 for the call, and the wrapper must turn it back into the
    // same bytes to find the file on disk.
    ASSERT_EQ(wrapper->LoadImage(BStr(platform::com::utf16_from_utf8(file)).get(), &loaded), platform::com::S_OK);
    EXPECT_EQ(loaded, VARIANT_TRUE) << "a UTF-8 file name with an accent";
    ASSERT_EQ(wrapper->GetImageType(&type), platform::com::S_OK);
    EXPECT_EQ(platform::com::bstr_to_utf8(type), "Placeable Metafile");
    platform::com::SysFreeString(type);
    EXPECT_EQ(wrapper->put_PictureMode(smIsotropic), platform::com::S_OK);
    // Starts on a different mode from the one just set, so the getter must have written the
    // result.
    ScaleModeConstants mode = smClip;
    EXPECT_EQ(wrapper->get_PictureMode(&mode), platform::com::S_OK);
    EXPECT_EQ(mode, smIsotropic);

    // A text frame has no image.
    platform::com::Ptr<IPlotGraphic> text;
    ASSERT_EQ(tpl->CreateGraphic(cidText, text.put()), platform::com::S_OK);
    ASSERT_EQ(text->GetImageType(&type), platform::com::S_OK);
    EXPECT_EQ(platform::com::bstr_to_utf8(type), "None");
    platform::com::SysFreeString(type);
    // The variable still holds smIsotropic from the picture, so the default below is written by
    // this call.
    EXPECT_EQ(text->get_PictureMode(&mode), platform::com::S_OK);
    EXPECT_EQ(mode, smAnisotropic) << "the default of every other kind";
    // The accented letter goes in as UTF-16 and is compared as UTF-8, which checks the conversion
    // both ways.
    ASSERT_EQ(text->put_Text(BStr(u"caf\u00e9").get()), platform::com::S_OK);
    platform::com::BSTR back = nullptr;
    ASSERT_EQ(text->get_Text(&back), platform::com::S_OK);
    EXPECT_EQ(platform::com::bstr_to_utf8(back), "caf\xC3\xA9");
    platform::com::SysFreeString(back);
    ASSERT_EQ(text->put_FontSpec(BStr(u"Arial, 9").get()), platform::com::S_OK);
    ASSERT_EQ(text->put_TextAlign(taRight), platform::com::S_OK);
    TextAlignConstants align = taLeft;
    EXPECT_EQ(text->get_TextAlign(&align), platform::com::S_OK);
    EXPECT_EQ(align, taRight);
}
