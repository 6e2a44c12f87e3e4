// The document's system pictures, mark shapes and the system bitmap loader.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/SHAPE.h"
#include "core/view/BMPFILE.h"
#include "core/view/CORESTR.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/testing/testing.h"

namespace gdi = platform::gdi;
using platform::testing::scriptedPrompter;
using platform::testing::testHome;

namespace {

// The group half of the pair that names a fill picture; the other half is a style index from 0 to
// 31. Of the groups tried below, the fill group is the one that has slots and hands out pictures.
constexpr std::int16_t FILL = clsCoreDoc::spgCustomFillBitmaps;

// The built-in pattern of each fill style (0 for the transparent one).
constexpr std::uint16_t FILL_RESOURCE[32] = {137, 135, 133, 134, 140, 136, 138, 151, 152, 153, 154,
                                             155, 156, 157, 158, 0,   160, 161, 162, 163, 164, 165,
                                             166, 167, 168, 169, 170, 171, 172, 173, 174, 175};

// The rows of a monochrome 8x8 bitmap, 1 = white.
std::vector<std::uint8_t> MonoRows(gdi::Handle bitmap) {
    // GetBitmapBits pads each row to a 16-bit boundary, so eight 1-bit pixels take two bytes and
    // eight rows take 16. The pattern byte of row y is bits[2 * y]; row 3, for example, is byte 6,
    // and byte 7 is padding. A short read gives an empty vector, which can't equal eight expected
    // rows.
    std::vector<std::uint8_t> bits(16);
    if (gdi::GetBitmapBits(bitmap, 16, bits.data()) != 16) return {};
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 8; ++y) rows.push_back(bits[2 * y]);
    return rows;
}

std::uint32_t PixelOf(const clsBitmapTriple* picture) {
    // The bytes of a pixel come back blue first, while gdi::RGB puts red in the low byte, hence
    // the reversed order. The colour 0x112233 therefore has blue 0x11, green 0x22 and red 0x33.
    // RGB leaves the top byte 0, so 0xFFFFFFFF can't be mistaken for a pixel that was read.
    std::uint8_t p[4] = {};
    if (!picture || gdi::GetBitmapBits(picture->GetBitmap(), 4, p) != 4) return 0xFFFFFFFF;
    return gdi::RGB(p[2], p[1], p[0]);
}

// A document whose settings name the default bitmaps, the symbol files, and the extra text.
struct LoadedDoc {
    clsCoreDoc doc;
    // The settings are loaded once on construction, so a test that needs other settings makes
    // another LoadedDoc.
    explicit LoadedDoc(const std::string& extra = "") { Load(extra); }
    void Load(const std::string& extra) {
        const std::string path = (testHome() / "doc.ini").string();
        // The temporary stream is closed at the end of this statement, so the text is complete on
        // disk before SetIniFileName reads it and loads the bitmaps.
        std::ofstream(path, std::ios::binary) << symtest::WithSymbolFiles(extra);
        doc.SetIniFileName(path.c_str());
    }
};

std::filesystem::path Bitmaps() { return symtest::BitmapFolder(); }

// A picture that says it is an icon.
class IconPicture : public IPicture {
public:
    // Answers for IPicture and IUnknown alone; a request for IPictureDisp, for instance, gets
    // E_NOINTERFACE. A successful answer adds a reference that the asker has to release.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IPicture && iid != platform::com::IID_IUnknown) return E_NOINTERFACE;
        *out = static_cast<IPicture*>(this);
        AddRef();
        return S_OK;
    }
    platform::com::ULONG AddRef() override { return ++refs; }
    // Counts down without deleting, because the test keeps the object on its stack.
    platform::com::ULONG Release() override { return --refs; }
    // Together with the type, this is a getter that succeeds; the other picture calls return
    // E_NOTIMPL. A caller that checks the type finds an icon and not a bitmap.
    HRESULT get_Handle(platform::com::OLE_HANDLE* out) override {
        *out = 1;
        return S_OK;
    }
    HRESULT get_hPal(platform::com::OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT get_Type(platform::com::SHORT* out) override {
        *out = platform::com::PICTYPE_ICON;
        return S_OK;
    }
    HRESULT get_Width(platform::com::OLE_XSIZE_HIMETRIC*) override { return E_NOTIMPL; }
    HRESULT get_Height(platform::com::OLE_YSIZE_HIMETRIC*) override { return E_NOTIMPL; }
    HRESULT Render(platform::com::HDC, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   platform::com::OLE_XPOS_HIMETRIC, platform::com::OLE_YPOS_HIMETRIC,
                   platform::com::OLE_XSIZE_HIMETRIC, platform::com::OLE_YSIZE_HIMETRIC,
                   const gdi::RectL*) override {
        return E_NOTIMPL;
    }
    HRESULT set_hPal(platform::com::OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT get_CurDC(platform::com::HDC*) override { return E_NOTIMPL; }
    HRESULT SelectPicture(platform::com::HDC, platform::com::HDC*, platform::com::OLE_HANDLE*) override {
        return E_NOTIMPL;
    }
    HRESULT get_KeepOriginalFormat(platform::com::BOOL*) override { return E_NOTIMPL; }
    HRESULT put_KeepOriginalFormat(platform::com::BOOL) override { return E_NOTIMPL; }
    HRESULT PictureChanged() override { return E_NOTIMPL; }
    HRESULT SaveAsFile(IUnknown*, platform::com::BOOL, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT get_Attributes(std::uint32_t*) override { return E_NOTIMPL; }
    // Starts at 1 for the test's own hold, so a value of 1 after a call shows that the callee
    // released whatever references it took.
    platform::com::ULONG refs = 1;
};

// A bitmap picture owning a new bitmap of the size and bits.
IPicture* BitmapPicture(gdi::Handle bitmap) {
    PICTDESC desc;
    desc.picType = platform::com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    void* out = nullptr;
    // The third argument, 1, passes ownership of the bitmap to the picture: the last Release
    // deletes it, and callers must not delete the handle themselves. If creation fails, the
    // expectation is recorded and null is returned.
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, 1, &out), S_OK);
    return static_cast<IPicture*>(out);
}

// Width and height are in HIMETRIC units, not pixels, so they compare only with sizes read from
// another picture. The pair {-1, -1} marks a null argument or a refused interface, which no real
// size matches. The reference that QueryInterface adds is released before returning.
std::pair<std::int32_t, std::int32_t> SizeOf(IPictureDisp* disp) {
    void* face = nullptr;
    if (!disp || disp->QueryInterface(IID_IPicture, &face) != S_OK) return {-1, -1};
    IPicture* picture = static_cast<IPicture*>(face);
    std::int32_t w = 0, h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    picture->Release();
    return {w, h};
}

}  // namespace

TEST(SystemPictures, ValidPairsAndWhichOfThemHavePictures) {
    const struct {
        std::int16_t group, index;
        // Validity concerns the pair of numbers alone and says nothing of a picture being there.
        // The pair {1, 0} is valid yet has none, and {7, 15} is valid but belongs to the
        // transparent style, which has no bitmap.
        bool valid;
        bool picture;  // after the bitmaps are loaded
    } cases[] = {
        {0, 0, false, false}, {1, 0, true, false},  {1, 3, true, false},  {1, 4, false, false},
        {2, 0, true, false},  {2, 1, false, false}, {3, 3, true, false},  {4, 3, true, false},
        {5, 3, true, false},  {6, 0, true, false},  {6, 1, false, false}, {7, 0, true, true},
        {7, 31, true, true},  {7, 15, true, false}, {7, 32, false, false}, {7, -1, false, false},
        {8, 0, false, false}, {-1, 0, false, false},
    };
    LoadedDoc loaded;
    for (const auto& c : cases) {
        EXPECT_EQ(clsCoreDoc::IsValidSystemPicture(c.group, c.index), c.valid) << c.group << "," << c.index;
        IPictureDisp* picture = loaded.doc.GetSystemPicture(c.group, c.index);
        EXPECT_EQ(picture != nullptr, c.picture) << c.group << "," << c.index;
        // GetSystemPicture hands out a reference, so each picture received has to be released
        // here.
        if (picture) picture->Release();
    }
    // The slot is there for any index of the fill group, for no other group.
    EXPECT_EQ(loaded.doc.GetSystemBitmapSlot(FILL, 5), loaded.doc.GetFillPicture(5));
    EXPECT_EQ(loaded.doc.GetSystemBitmapSlot(FILL, -1), nullptr);
    EXPECT_EQ(loaded.doc.GetSystemBitmapSlot(1, 0), nullptr);
}

TEST(SystemPictures, PutCopiesBitmapsOnlyAndHandedOutPicturesGoStaleSafely) {
    LoadedDoc loaded;
    clsCoreDoc& doc = loaded.doc;
    IPictureDisp* before = doc.GetSystemPicture(FILL, 5);
    ASSERT_NE(before, nullptr);
    // The handle is kept as a plain number so that the end of the test can ask whether the put
    // really deleted the bitmap behind it.
    const gdi::Handle old = doc.GetFillPicture(5)->GetBitmap();

    // An icon changes nothing.
    IconPicture icon;
    // The slot must keep its very handle, not just an equal picture, and the icon's count must be
    // back at 1 afterwards.
    doc.SetSystemPicture(FILL, 5, &icon);
    EXPECT_EQ(doc.GetFillPicture(5)->GetBitmap(), old);
    EXPECT_EQ(icon.refs, 1u);

    // A colour bitmap of 3x2: copied, the caller's left whole.
    const std::uint8_t bits[3 * 2 * 4] = {0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0,
                                          255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    // Four bytes a pixel, blue first, make 3 * 2 * 4 = 24 bytes: a top row of red, green, red
    // above a blue one. Unequal width and height would show a copy that swapped them.
    const gdi::Handle colour = gdi::CreateBitmap(3, 2, 1, 32, bits);
    IPicture* given = BitmapPicture(colour);
    doc.SetSystemPicture(FILL, 5, given);
    const gdi::Handle now = doc.GetFillPicture(5)->GetBitmap();
    // A different handle proves that the document made its own bitmap and did not adopt the
    // caller's.
    EXPECT_NE(now, colour);
    gdi::BitmapInfo info;
    ASSERT_TRUE(gdi::GetObject(now, info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    IPictureDisp* after = doc.GetSystemPicture(FILL, 5);
    std::int32_t w = 0, h = 0;
    given->get_Width(&w);
    given->get_Height(&h);
    EXPECT_EQ(SizeOf(after), std::make_pair(w, h));
    // This has to be asked before the Release below: the picture owns the bitmap, and its last
    // release deletes it.
    ASSERT_TRUE(gdi::GetObject(colour, info));  // still the caller's
    given->Release();

    // The picture handed out before the put borrowed the bitmap now gone: it draws nothing.
    {
        auto dc = gdi::DeviceContext::memory();
        const gdi::Handle canvas = gdi::CreateCompatibleBitmap(nullptr, 8, 8);
        // A memory context starts with a one-pixel monochrome bitmap, so a canvas is selected to
        // give Render something to draw on.
        dc->SelectObject(canvas);
        void* face = nullptr;
        ASSERT_EQ(before->QueryInterface(IID_IPicture, &face), S_OK);
        IPicture* stale = static_cast<IPicture*>(face);
        std::int32_t sw = 0, sh = 0;
        stale->get_Width(&sw);
        stale->get_Height(&sh);
        // HIMETRIC coordinates run upwards, so the source starts at the bottom, sh, with a height
        // of -sh to come out upright. Failure has to be reported as a result code, without
        // touching the deleted bitmap.
        EXPECT_NE(stale->Render(dc->handle(), 0, 0, 8, 8, 0, sh, sw, -sh, nullptr), S_OK);
        stale->Release();
        // The context goes first, because a bitmap can't be deleted while it is selected into one.
        dc.reset();
        gdi::DeleteObject(canvas);
    }
    before->Release();
    after->Release();
    // GetObject failing on the saved handle shows that replacing the slot's picture deleted the
    // old bitmap, so repeated puts don't pile up handles.
    EXPECT_FALSE(gdi::GetObject(old, info));

    // A monochrome bitmap stays monochrome.
    const std::uint8_t mono[4] = {0xA0, 0, 0x50, 0};
    // A row of four 1-bit pixels is padded to two bytes, so two rows take four. 0xA0 holds the
    // pixels 1010 in its high half and 0x50 holds 0101.
    IPicture* monoPicture = BitmapPicture(gdi::CreateBitmap(4, 2, 1, 1, mono));
    doc.SetSystemPicture(FILL, 6, monoPicture);
    monoPicture->Release();
    ASSERT_TRUE(gdi::GetObject(doc.GetFillPicture(6)->GetBitmap(), info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    std::uint8_t back[4] = {};
    ASSERT_EQ(gdi::GetBitmapBits(doc.GetFillPicture(6)->GetBitmap(), 4, back), 4);
    // The low four bits lie beyond the bitmap's width of 4 and carry no pixels, so they are masked
    // off before comparing.
    EXPECT_EQ(back[0] & 0xF0, 0xA0);
    EXPECT_EQ(back[2] & 0xF0, 0x50);

    // Invalid pairs and other groups are ignored.
    IPicture* other = BitmapPicture(gdi::CreateBitmap(3, 2, 1, 32, bits));
    // Three puts that must simply return: an index one past the last style, a valid pair of a
    // group without slots, and a null picture for a valid slot.
    doc.SetSystemPicture(FILL, 32, other);
    doc.SetSystemPicture(1, 0, other);
    doc.SetSystemPicture(FILL, 7, nullptr);
    other->Release();
}

TEST(SystemPictures, FillPatternsHaveTheirDesignedBits) {
    // Golden rows (1 = white) of the styles with names, the half stipple, and that every
    // pattern differs from every other.
    const struct {
        // The rows can be checked against one another, as ink is a 0 bit. Style 4 inks the top row
        // and style 5 the left column; ANDing them gives style 6, as in 0xFF & 0x7F = 0x7F. Style
        // 3 is likewise the AND of the two diagonals, 1 and 2: 0xFE & 0x7F = 0x7E.
        std::int32_t style;
        std::vector<std::uint8_t> rows;
    } golden[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F}},
        {2, {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE}},
        {3, {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E}},
        {4, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {5, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
        {6, {0x00, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
    };
    LoadedDoc loaded;
    for (const auto& g : golden)
        EXPECT_EQ(MonoRows(loaded.doc.GetFillPicture(g.style)->GetBitmap()), g.rows) << "style " << g.style;
    // Without arguments GetSystemPicture gives the half stipple: 0x55 is 01010101 and 0xAA is
    // 10101010, so alternating them makes a checkerboard.
    EXPECT_EQ(MonoRows(loaded.doc.GetSystemPicture()->GetBitmap()),
              (std::vector<std::uint8_t>{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));

    std::set<std::vector<std::uint8_t>> seen;
    for (std::int32_t style = 0; style < 32; ++style) {
        const gdi::Handle bitmap = loaded.doc.GetFillPicture(style)->GetBitmap();
        // The transparent style has a picture object but no bitmap. It is left before GetObject,
        // whose assertion would end the test on a handle of 0.
        if (style == 15) {
            EXPECT_EQ(bitmap, 0);
            continue;
        }
        gdi::BitmapInfo info;
        ASSERT_TRUE(gdi::GetObject(bitmap, info)) << style;
        EXPECT_EQ(info.bmWidth, 8);
        EXPECT_EQ(info.bmHeight, 8);
        EXPECT_EQ(info.bmBitsPixel, 1);
        const std::vector<std::uint8_t> rows = MonoRows(bitmap);
        // insert reports false in second when the same eight rows are already in the set, which is
        // how a repeated pattern is found.
        EXPECT_TRUE(seen.insert(rows).second) << "style " << style << " repeats another";
        // Each is the engine's resource of that style.
        for (const EnginePattern& p : EngineFillPatterns()) {
            // The table gives the resource number for the style. The resource marks ink with 1 and
            // the bitmap marks white with 1, so the bits are inverted: ink 0x01 must appear as
            // 0xFE. The cast is needed because ~ works on int and would set the higher bits too.
            if (p.id != FILL_RESOURCE[style]) continue;
            for (int y = 0; y < 8; ++y) EXPECT_EQ(rows[y], static_cast<std::uint8_t>(~p.ink[y])) << style;
        }
    }
}

TEST(SystemBitmaps, DefaultFilesAndFallbackKeysFillTheirSlots) {
    using SB = clsCoreDoc::SystemBitmap;
    // Each key with a second key: the second names the file when the first is absent, and
    // the first wins when both are there.
    const struct {
        SB slot;
        const char* first;
        const char* second;
    } fallbacks[] = {
        {clsCoreDoc::sbTap, "Tap", "Tap3"},          {clsCoreDoc::sbNode1, "Node1", "Node"},
        {clsCoreDoc::sbNode2, "Node2", "UFE"},       {clsCoreDoc::sbNode3, "Node3", "RFE"},
        {clsCoreDoc::sbNetDimension, "NetDimensionBitmap", "NetDim"},
        {clsCoreDoc::sbFirstTap, "Tap1", "FirstTap"}, {clsCoreDoc::sbBodyTap, "Tap2", "BodyTap"},
        {clsCoreDoc::sbLastTap, "Tap3", "LastTap"},
    };
    // The two files differ in colour, so the pixel found in a slot tells which key supplied it:
    // 0x0000FF is red, from the second key, and 0x00FF00 is green, from the first.
    symtest::WriteOnePixelBmp(Bitmaps() / "second.bmp", 0x0000FF);
    symtest::WriteOnePixelBmp(Bitmaps() / "first.bmp", 0x00FF00);

    {
        LoadedDoc loaded;
        // A slot without a bitmap would give 0xFFFFFFFF, so reading 0 also proves that a file was
        // loaded.
        for (int s = 0; s < clsCoreDoc::sbCount; ++s)
            EXPECT_EQ(PixelOf(loaded.doc.GetSystemBitmap(static_cast<SB>(s))), 0u) << s;
        ASSERT_NE(loaded.doc.GetTapShape(), nullptr);
        EXPECT_STREQ(loaded.doc.GetTapShape()->GetName(), "");
        EXPECT_EQ(loaded.doc.GetFillPicture(0)->GetRect().Width(), 8);
    }
    for (const auto& f : fallbacks) {
        // "Tap3" is both a second key (the tap shape) and a first key (the last tap).
        LoadedDoc second("[SystemBitmaps]\n" + std::string(f.second) + "=second.bmp\n");
        EXPECT_EQ(PixelOf(second.doc.GetSystemBitmap(f.slot)), 0x0000FFu) << f.second;
        // Both keys are now set. For the Node1 slot, Node=second.bmp alone gave red, and adding
        // Node1=first.bmp must turn it green.
        LoadedDoc both("[SystemBitmaps]\n" + std::string(f.second) + "=second.bmp\n" + f.first + "=first.bmp\n");
        EXPECT_EQ(PixelOf(both.doc.GetSystemBitmap(f.slot)), 0x00FF00u) << f.first;
    }
    clsCoreDoc doc;
    // This document has been given no settings file, so neither key is found and the default
    // passed last comes back.
    EXPECT_EQ(doc.GetSettingWithFallback("SystemBitmaps", "Node1", "Node", "node.bmp"), "node.bmp");
}

TEST(SystemBitmaps, TransparentColourIsReadOrWhite) {
    const struct {
        const char* text;
        std::uint32_t colour;
    } cases[] = {{"0x00FF00", 0x00FF00}, {"0xff", 0xFF}, {"green", 0xFFFFFF}, {"", 0xFFFFFF}};
    for (const auto& c : cases) {
        // The hexadecimal forms are taken at their value, short or in small letters: "0xff" is
        // 0xFF, red alone. A colour name such as "green" isn't understood and yields white,
        // 0xFFFFFF.
        LoadedDoc loaded(std::string("[General]\nTransparentBitmapColor=") + c.text + "\n");
        EXPECT_EQ(loaded.doc.GetSystemBitmap(clsCoreDoc::sbHotpoint)->GetTransparentColour(), c.colour) << c.text;
    }
}

TEST(SystemBitmaps, AMissingFileStopsTheLoaderWithItsBox) {
    const std::filesystem::path folder = testHome() / "partial";
    std::filesystem::create_directories(folder);
    // Every file the loader asks for is written except one, so the box and the point where loading
    // stops can have just one cause.
    for (const std::string& name : symtest::SystemBitmapFiles())
        if (name != "hotpoint.bmp") symtest::WriteOnePixelBmp(folder / name);
    const std::string path = (folder / "hotpoint.bmp").string();
    const std::string ini = (testHome() / "partial.ini").string();
    // Mark1 names a shape so that its absence further down can be put down to the loader stopping,
    // not to a missing setting.
    std::ofstream(ini, std::ios::binary) << "[Paths]\nSymbols=" << symtest::SymbolFolder() << "\nBitmaps="
                                         << folder.string() << "\n[SystemBitmaps]\nMark1=Default\n";
    // The answer is scripted before SetIniFileName, because loading happens inside that call and
    // the box appears there.
    scriptedPrompter().expect(platform::ui::IDOK, "hotpoint.bmp");
    clsCoreDoc fresh;
    fresh.SetIniFileName(ini.c_str());
    // An assertion and not an expectation, since the next lines index the first box.
    ASSERT_EQ(scriptedPrompter().boxes().size(), 1u);
    EXPECT_EQ(scriptedPrompter().boxes()[0].caption, "Orbel Core Error");
    EXPECT_EQ(scriptedPrompter().boxes()[0].text,
              "Could not find file '" + path + "' check for presence of all bitmap files");
    clsCoreDoc& doc = fresh;
    // What is loaded ahead of hotpoint.bmp stays in place; the slots from sbHotpoint to the end,
    // the mark shapes, the fill patterns and the half stipple come later and remain unset.
    EXPECT_NE(doc.GetTapShape(), nullptr);
    EXPECT_NE(doc.GetSystemBitmap(clsCoreDoc::sbNode1), nullptr);
    for (int s = clsCoreDoc::sbHotpoint; s < clsCoreDoc::sbCount; ++s)
        EXPECT_EQ(doc.GetSystemBitmap(static_cast<clsCoreDoc::SystemBitmap>(s)), nullptr) << s;
    EXPECT_EQ(doc.GetMarkShape(1), nullptr);
    // The fill picture objects exist even after a stopped load, so callers get a pointer and must
    // test its bitmap for 0.
    for (std::int32_t style = 0; style < 32; ++style) EXPECT_EQ(doc.GetFillPicture(style)->GetBitmap(), 0);
    EXPECT_EQ(doc.GetSystemPicture()->GetBitmap(), 0);
}

TEST(SystemBitmaps, CustomFillsReplacePatternsAndABadOneIsReported) {
    symtest::WriteOnePixelBmp(Bitmaps() / "fill.bmp", 0x112233);
    std::ofstream(Bitmaps() / "bad.bmp", std::ios::binary) << "not a bitmap";
    // A file that is there but can't be read raises two boxes, in this order: one naming the file,
    // then one naming the fill style it was meant for.
    scriptedPrompter().expect(platform::ui::IDOK, "bad.bmp").expect(platform::ui::IDOK, "Custom-Fill bitmap: 3");
    // Styles 0 and 15 are never read: their missing files raise no box.
    LoadedDoc loaded("[SystemBitmaps]\nCustomFill0=gone.bmp\nCustomFill15=gone.bmp\nCustomFill3=bad.bmp\n"
                     "CustomFill4=fill.bmp\n[General]\nTransparentBitmapColor=0x112233\n");
    // Exactly two boxes also shows that the gone.bmp entries for styles 0 and 15 were passed over.
    EXPECT_EQ(scriptedPrompter().boxes().size(), 2u);
    clsCoreDoc& doc = loaded.doc;
    EXPECT_EQ(PixelOf(doc.GetFillPicture(4)), 0x112233u);
    // The custom fill takes its transparent colour from the [General] setting, which is set to a
    // value other than white here so that the default would be noticed.
    EXPECT_EQ(doc.GetFillPicture(4)->GetTransparentColour(), 0x112233u);
    EXPECT_EQ(doc.GetFillPicture(3)->GetRect().Width(), 8);  // the built-in pattern stays
    EXPECT_EQ(doc.GetFillPicture(0)->GetRect().Width(), 8);
    // A bad custom fill doesn't end the load as a missing hotpoint.bmp does: the half stipple is
    // still made.
    EXPECT_NE(doc.GetSystemPicture()->GetBitmap(), 0);
}

TEST(MarkShapes, NamedShapesOrNone) {
    LoadedDoc without;
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(without.doc.GetMarkShape(i), nullptr) << i;

    LoadedDoc with("[SystemBitmaps]\nMark1=Default\nMark2=Nothing\nMark3=Default\n");
    // Without this assertion a missing "Default" shape would let the comparisons below pass as
    // null equal to null.
    ASSERT_NE(with.doc.FindShape("Default"), nullptr);
    EXPECT_EQ(with.doc.GetMarkShape(1), with.doc.FindShape("Default"));
    // A name that matches no shape leaves the mark empty and does not fall back to another shape.
    EXPECT_EQ(with.doc.GetMarkShape(2), nullptr);
    EXPECT_EQ(with.doc.GetMarkShape(3), with.doc.FindShape("Default"));
    EXPECT_EQ(with.doc.GetMarkShape(0), nullptr);
}
