// The last MapDocument members, called late-bound as a script calls them: bitmaps through
// the image module when it is missing or fails, the named selections, the system pictures,
// new data sources, the symbol file and the Helmert text of the next import.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OASEL.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/SHAPE.h"
#include "core/view/BMPFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/tests/image_module.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace oadocbitmaps_test {
namespace {

namespace com = platform::com;
namespace gdi = platform::gdi;
using com::Late;
using com::Variant;
using platform::testing::scriptedPrompter;

Variant Text(const std::string& text) { return Variant::from_utf8(text); }
// The parameter type fixes the variant as a 32-bit integer, whatever integer type the caller
// passes.
Variant Long(std::int32_t value) { return Variant(value); }

// A document with its "Default" selection active and its face late-bound.
class DocumentBitmaps : public tapmembers::TapMembers {
protected:
    // The test framework calls just the most derived SetUp, so the base's has to be called here,
    // ahead of the face being used.
    void SetUp() override {
        TapMembers::SetUp();
        doc.MakeDefaultSelection();
        late = Late(static_cast<com::IDispatch*>(face.get()));
    }
    // The selection behind a MapSelection result; none for null.
    static clsSelection* Target(const Variant& value) {
        // The type is checked before the union is read, since pdispVal means nothing in an empty
        // variant. Null also comes back for a MapSelection whose selection has been destroyed.
        return value.vt == com::VT_DISPATCH ? MapSelectionTarget(value.pdispVal) : nullptr;
    }

    Late late;
};

// The test image module listed under "Image" by the class given, for the object's life.
class ListedImageModule {
public:
    // A fatal assertion cannot be used in a constructor, so a module that fails to open is
    // recorded as a failure and the test goes on.
    explicit ListedImageModule(const CLSID& clsid) {
        EXPECT_TRUE(m_Module.Open(IMAGE_TEST_MODULE)) << m_Module.error();
        GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", clsid);
    }
    // The destructor body runs before the members are destroyed, so the manager lets go of the
    // module while m_Module still keeps it loaded. RemoveAll empties the whole list, not just this
    // entry.
    ~ListedImageModule() { GetModuleManager()->RemoveAll(); }
    // A copy would empty the manager's list when it went, while the original was still in use.
    ListedImageModule(const ListedImageModule&) = delete;
    ListedImageModule& operator=(const ListedImageModule&) = delete;

private:
    image_test::LoadedModule m_Module;
};

// Our image module as the engine finds it: listed in a settings file and loaded from its folder.
class ListedImagelib {
public:
    ListedImagelib() {
        // The settings file names the module without a folder, so the search path has to be set
        // before LoadModules runs.
        platform::sys::setEnv("ORBEL_MODULE_PATH", std::filesystem::path(IMAGELIB_MODULE).parent_path().string());
        const std::string ini = (platform::testing::testHome() / "modules.ini").string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when it is read below.
        std::ofstream(ini) << "[Modules]\nImage.1=IMAGELIB\n";
        EXPECT_TRUE(GetModuleManager()->LoadModules(ini.c_str()));
    }
    ~ListedImagelib() {
        GetModuleManager()->RemoveAll();
        // The variable belongs to the process and would otherwise steer module loading in later
        // tests.
        platform::sys::unsetEnv("ORBEL_MODULE_PATH");
    }
    ListedImagelib(const ListedImagelib&) = delete;
    ListedImagelib& operator=(const ListedImagelib&) = delete;
};

// A device bitmap's pixels as colours, rows from the top.
std::vector<gdi::Colour> PixelsOf(gdi::Handle bitmap) {
    // Gives an empty list when the handle is no bitmap or the read falls short. Two failed reads
    // would compare equal, so a caller should check for an empty list before comparing.
    gdi::BitmapInfo info;
    if (!gdi::GetObject(bitmap, info)) return {};
    // Sized by the stride, which includes the padding at the end of a row: a 5 by 3 bitmap of 32
    // bits takes 20 * 3 = 60 bytes.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(info.bmWidthBytes) * info.bmHeight);
    if (gdi::GetBitmapBits(bitmap, static_cast<long>(bits.size()), bits.data()) != static_cast<long>(bits.size()))
        return {};
    std::vector<gdi::Colour> out;
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) {
            const std::uint8_t* row = bits.data() + static_cast<std::size_t>(y) * info.bmWidthBytes;
            if (info.bmBitsPixel == 1) {
                // The leftmost pixel is the highest bit of its byte: x = 0 shifts by 7, and x = 9
                // reads byte 1 and shifts by 6. A set bit counts as white.
                out.push_back((row[x >> 3] >> (7 - (x & 7))) & 1 ? gdi::RGB(255, 255, 255) : gdi::RGB(0, 0, 0));
            } else {
                // Everything that is not one bit deep is read as four bytes a pixel, stored blue,
                // green, red, so p[2] is the red. Bitmaps of other depths must not be passed in.
                const std::uint8_t* p = row + 4 * x;
                out.push_back(gdi::RGB(p[2], p[1], p[0]));
            }
        }
    return out;
}

// The document's members take handles as 32-bit integers, so the handle is narrowed here.
std::int32_t Handle32(gdi::Handle handle) { return static_cast<std::int32_t>(handle); }

}  // namespace

TEST_F(DocumentBitmaps, WithoutAnImageModuleOrItsObjectTheResultsAreLeftAsTheCallerSetThem) {
    const auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(2, 2, 1, 32, nullptr);
    // Run once for each scene below, so both ways of lacking an image object are held to the same
    // outcome.
    const auto bothUntouched = [&] {
        // Neither VARIANT_TRUE nor VARIANT_FALSE, so finding 7 again proves that the call wrote
        // nothing; 1234 serves the same end for the load.
        VARIANT_BOOL saved = 7;
        const com::BStr out = com::BStr::from_utf8("out.bmp");
        EXPECT_EQ(face->SaveDDB(Handle32(dc->handle()), Handle32(bitmap), out.get(), &saved), S_OK);
        EXPECT_EQ(saved, 7);
        std::int32_t loaded = 1234;
        EXPECT_EQ(face->LoadDDB(Handle32(dc->handle()), com::BStr::from_utf8("in.bmp").get(), &loaded), S_OK);
        EXPECT_EQ(loaded, 1234);
        // A late-bound caller's result starts at false and 0.
        const Variant lateSaved =
            late.call("SaveDDB", {Long(Handle32(dc->handle())), Long(Handle32(bitmap)), Text("out.bmp")});
        EXPECT_EQ(lateSaved.vt, com::VT_BOOL);
        EXPECT_EQ(lateSaved.boolVal, VARIANT_FALSE);
        EXPECT_EQ(late.call("LoadDDB", {Long(Handle32(dc->handle())), Text("in.bmp")}).lVal, 0);
    };
    {
        SCOPED_TRACE("no module of the category");
        bothUntouched();
    }
    {
        SCOPED_TRACE("a module whose class is no image module");
        // Lives to the end of this block, so the manager's list is empty again afterwards.
        ListedImageModule blank(image_test::CLSID_TestBlank);
        bothUntouched();
    }
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
    gdi::DeleteObject(bitmap);
}

TEST_F(DocumentBitmaps, FailuresPastTheModuleGiveFalseOrZeroAndASaveFailureIsReported) {
    ListedImageModule module(image_test::CLSID_TestImage);
    const auto dc = gdi::DeviceContext::memory();
    const auto hDC = Handle32(dc->handle());
    const gdi::Handle bitmap = gdi::CreateBitmap(2, 2, 1, 32, nullptr);
    const std::filesystem::path sized = platform::testing::testHome() / "image.txt";
    // This file exists, so in the second load below the forged device context is what differs from
    // a proper call, not a missing file.
    symtest::Write(sized, "4 3");
    struct Case {
        const char* what;
        std::int32_t hDC, hBitmap;
        // The number is the failing code in signed decimal: E_NOTIMPL is 0x80004001, and
        // 2147500033 - 4294967296 = -2147467263. With a forged handle the module is never reached
        // and the number is 0.
        const char* report;  // the save's, for the code of the call that failed
    };
    // The test module refuses images handed to it (E_NOTIMPL); forged handles fail before.
    const Case saves[] = {
        {"the module refuses the image", hDC, Handle32(bitmap), "rtn is -2147467263"},
        {"forged bitmap", hDC, 0x7ABCDE, "rtn is 0"},
        {"forged device context", 0x7ABCDE, Handle32(bitmap), "rtn is 0"},
    };
    for (const Case& c : saves) {
        SCOPED_TRACE(c.what);
        // Queued before the call because the message comes up while SaveDDB runs; the zero pending
        // count afterwards shows that it did.
        scriptedPrompter().expect(1, std::string("Failed to save the image. ") + c.report);
        const Variant saved = late.call("SaveDDB", {Long(c.hDC), Long(c.hBitmap), Text("out.bmp")});
        EXPECT_EQ(saved.vt, com::VT_BOOL);
        EXPECT_EQ(saved.boolVal, VARIANT_FALSE);
        EXPECT_EQ(scriptedPrompter().pending(), 0u);
    }
    const std::string missing = (platform::testing::testHome() / "missing.txt").string();
    const struct {
        const char* what;
        std::int32_t hDC;
        std::string file;
    } loads[] = {{"no such file", hDC, missing}, {"forged device context", 0x7ABCDE, sized.string()}};
    // No message is scripted for loads: the caller learns of the failure from the 0 alone.
    for (const auto& c : loads) {
        SCOPED_TRACE(c.what);
        const Variant loaded = late.call("LoadDDB", {Long(c.hDC), Text(c.file)});
        EXPECT_EQ(loaded.vt, com::VT_I4);
        EXPECT_EQ(loaded.lVal, 0);
    }
    gdi::DeleteObject(bitmap);
}

TEST_F(DocumentBitmaps, BitmapsSavedThroughOurImageModuleLoadBackWithTheirPixels) {
    ListedImagelib module;
    const auto dc = gdi::DeviceContext::memory();
    // Colour: no two pixels alike. One bit: a row of alternate pixels over a row of white.
    std::vector<std::uint8_t> colour(5 * 3 * 4);
    // 17 is odd and there are just 60 bytes, so no two bytes are equal: the first pixel is 3, 20,
    // 37, 54 and reads as RGB(37, 20, 3). A flipped, mirrored or channel-swapped image therefore
    // cannot compare equal.
    for (std::size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<std::uint8_t>(i * 17 + 3);
    // Rows of a device bitmap are padded to 16 bits, so each row of eight one-bit pixels takes two
    // bytes, the second of them padding.
    const std::uint8_t mono[4] = {0xAA, 0x00, 0xFF, 0x00};
    const gdi::Handle bitmaps[] = {gdi::CreateBitmap(5, 3, 1, 32, colour.data()), gdi::CreateBitmap(8, 2, 1, 1, mono)};
    for (const gdi::Handle bitmap : bitmaps) {
        // Read before any save, so the loaded bitmaps are compared with the original and not with
        // something a save may have touched.
        const std::vector<gdi::Colour> pixels = PixelsOf(bitmap);
        ASSERT_FALSE(pixels.empty());
        for (const char* name : {"saved.bmp", "saved.png", "saved.tif"}) {
            SCOPED_TRACE(name);
            const std::string file = (platform::testing::testHome() / name).string();
            // Both bitmaps use the same three names, so a file left by the first would otherwise
            // hide a save that wrote nothing for the second.
            std::filesystem::remove(file);
            const Variant saved =
                late.call("SaveDDB", {Long(Handle32(dc->handle())), Long(Handle32(bitmap)), Text(file)});
            EXPECT_EQ(saved.boolVal, VARIANT_TRUE);
            ASSERT_TRUE(std::filesystem::exists(file));
            const Variant loaded = late.call("LoadDDB", {Long(Handle32(dc->handle())), Text(file)});
            ASSERT_EQ(loaded.vt, com::VT_I4);
            ASSERT_NE(loaded.lVal, 0);
            // Exact equality holds because none of the three formats may lose colour here, for the
            // one-bit bitmap as well as the 32-bit one.
            EXPECT_EQ(PixelsOf(loaded.lVal), pixels);
            // A loaded bitmap belongs to the caller, so it is deleted in each round.
            gdi::DeleteObject(loaded.lVal);
        }
        gdi::DeleteObject(bitmap);
    }
    // A save the module cannot make is reported with its code.
    scriptedPrompter().expect(1, "Failed to save the image. rtn is ");
    // The folder is never created, so the file cannot be opened for writing whatever the image.
    const std::string nowhere = (platform::testing::testHome() / "no-such-folder" / "x.bmp").string();
    const gdi::Handle small = gdi::CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_EQ(late.call("SaveDDB", {Long(Handle32(dc->handle())), Long(Handle32(small)), Text(nowhere)}).boolVal,
              VARIANT_FALSE);
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
    gdi::DeleteObject(small);
}

TEST_F(DocumentBitmaps, APaletteImageLoadsInTheColoursOfItsFilesTable) {
    ListedImagelib module;
    const auto dc = gdi::DeviceContext::memory();
    for (const int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        // A table of colours no default table has, and pixels that use its entries out of order.
        gdi::Dib dib;
        dib.header.biWidth = 4;
        dib.header.biHeight = 2;
        dib.header.biBitCount = static_cast<std::uint16_t>(bits);
        const int entries = 1 << bits;
        // Entry 0 is (11, 5, 200) and entry 1 is (48, 96, 200). Pixels decoded with a default
        // table in place of the file's would come out in other colours.
        for (int k = 0; k < entries; ++k) dib.colours.push_back(gdi::RGB(k * 37 + 11, k * 91 + 5, 200 - k / 2));
        // Two rows at the padded row size. They must start as zero, because the one-bit and
        // four-bit cases below OR their pixels into shared bytes.
        dib.bits.assign(gdi::dibRowBytes(4, bits) * 2, 0);
        std::vector<gdi::Colour> expected;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                // Along the top row this gives 1, 6, 11, 16 before the remainder: 1, 0, 1, 0 for
                // two entries, 1, 6, 11, 0 for sixteen, and unchanged for 256.
                const int index = (5 * x + 3 * y + 1) % entries;
                // Rows are taken from the top, in the order in which PixelsOf lists them.
                std::uint8_t* row = dib.row(y);
                // The left pixel goes into the high bits. With four bits, indexes 1 and 6 pack
                // into one byte as 0x10 | 0x06 = 0x16. The one-bit case uses row[0] alone, which
                // is enough for a width of 4.
                if (bits == 1) row[0] |= static_cast<std::uint8_t>(index << (7 - x));
                else if (bits == 4) row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
                else row[x] = static_cast<std::uint8_t>(index);
                expected.push_back(dib.colours[static_cast<std::size_t>(index)]);
            }
        const std::string file = (platform::testing::testHome() / "palette.bmp").string();
        ASSERT_TRUE(gdi::writeBmpFile(file, dib));
        const Variant loaded = late.call("LoadDDB", {Long(Handle32(dc->handle())), Text(file)});
        ASSERT_NE(loaded.lVal, 0);
        EXPECT_EQ(PixelsOf(loaded.lVal), expected);
        gdi::DeleteObject(loaded.lVal);
        // The device context keeps the palette it had.
        EXPECT_EQ(dc->GetCurrentObject(gdi::OBJ_PAL), gdi::GetStockObject(gdi::DEFAULT_PALETTE));
    }
}

TEST_F(DocumentBitmaps, NamedSelectionsAreMadeFoundActivatedAndDestroyedByName) {
    // The selection made in SetUp, which takes over again when the active one is destroyed below.
    clsSelection* fallback = doc.GetActiveSelection();
    ASSERT_EQ(fallback, doc.FindSelection("Default"));

    const Variant fence = late.call("NewSelection", {Text("Fence")});
    clsSelection* made = Target(fence);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, doc.FindSelection("Fence"));
    // A name already taken gives null and leaves the selection there.
    const Variant again = late.call("NewSelection", {Text("Fence")});
    // A null result may arrive as an empty variant or as an object variant holding null; both are
    // accepted.
    EXPECT_TRUE(again.vt == com::VT_EMPTY || (again.vt == com::VT_DISPATCH && !again.pdispVal));
    EXPECT_EQ(doc.FindSelection("Fence"), made);
    EXPECT_EQ(Target(late.call("GetSelection", {Text("Fence")})), made);
    EXPECT_EQ(Target(late.call("GetSelection", {Text("Nowhere")})), nullptr);

    late.call("ActivateSelection", {Text("Fence")});
    // Three views of the same state have to agree: the document's active selection, the property a
    // script reads, and the flag on each selection.
    EXPECT_EQ(doc.GetActiveSelection(), made);
    EXPECT_EQ(Target(late.get("ActiveSelection")), made);
    EXPECT_TRUE(made->IsActive());
    EXPECT_FALSE(fallback->IsActive());
    // An unknown name changes nothing.
    late.call("ActivateSelection", {Text("Nowhere")});
    EXPECT_EQ(doc.GetActiveSelection(), made);
    late.call("DestroySelection", {Text("Nowhere")});
    EXPECT_EQ(doc.FindSelection("Fence"), made);

    late.call("DestroySelection", {Text("Fence")});
    EXPECT_EQ(doc.FindSelection("Fence"), nullptr);
    // Destroying the active selection must not leave the document without one, so the default is
    // active again.
    EXPECT_EQ(doc.GetActiveSelection(), fallback);
    // The script's object is still alive in fence, but its target is gone, so it answers null and
    // not a dangling pointer.
    EXPECT_EQ(MapSelectionTarget(fence.pdispVal), nullptr);
    // The name is free again.
    EXPECT_NE(Target(late.call("NewSelection", {Text("Fence")})), nullptr);
}

TEST_F(DocumentBitmaps, ActivateTakesOnlyASelectionOfThisDocument) {
    clsSelection* fallback = doc.GetActiveSelection();
    // Owns the foreign selection, so it has to live until the checks on it are done.
    clsCoreDoc other;
    clsSelection* foreign = other.NewSelection("Theirs");
    struct Case {
        const char* what;
        Variant argument;
    };
    const Case refused[] = {
        {"no object", Variant::adopt(static_cast<com::IDispatch*>(nullptr))},
        {"another kind of object", Variant::adopt(static_cast<com::IDispatch*>(NewMapDocument(&doc)))},
        {"another document's selection", Variant::adopt(static_cast<com::IDispatch*>(NewMapSelection(foreign)))},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Late-bound failures are thrown; failure_of runs the call and gives back the HRESULT, so
        // that the loop can go on to the next case.
        EXPECT_EQ(com::failure_of([&] { late.call("Activate", {c.argument}); }), E_FAIL);
        EXPECT_EQ(doc.GetActiveSelection(), fallback);
    }
    // The refused call must not have moved the selection into this document.
    EXPECT_EQ(foreign->GetDocument(), &other);

    const Variant mine = late.call("NewSelection", {Text("Mine")});
    late.call("Activate", {mine});
    EXPECT_EQ(doc.GetActiveSelection(), Target(mine));
    EXPECT_TRUE(Target(mine)->IsActive());
}

TEST_F(DocumentBitmaps, SystemPicturesOfTheFillGroupOnly) {
    const std::string settings = (platform::testing::testHome() / "doc.ini").string();
    symtest::Write(settings, symtest::WithSymbolFiles(""));
    doc.SetIniFileName(settings.c_str());
    // The group travels as a 32-bit integer and the index as a 16-bit one.
    const auto picture = [&](std::int32_t group, std::int16_t index) {
        return late.get("SystemPicture", {Long(group), Variant(index)});
    };
    const auto isNull = [](const Variant& v) {
        return v.vt == com::VT_EMPTY || (v.vt == com::VT_DISPATCH && !v.pdispVal);
    };
    EXPECT_TRUE(isNull(picture(spgNodeBitmaps, 0)));
    EXPECT_TRUE(isNull(picture(spgCustomFillBitmaps + 0x10000, 0)));  // not group 7 once narrowed
    const Variant fill = picture(spgCustomFillBitmaps, 0);
    ASSERT_EQ(fill.vt, com::VT_DISPATCH);
    ASSERT_NE(fill.pdispVal, nullptr);

    // A put stores a copy of a bitmap picture's bitmap; group 1 has no slot to take it.
    const gdi::Handle bitmap = gdi::CreateBitmap(3, 2, 1, 32, nullptr);
    PICTDESC desc;
    // The picture type tells which member of the description's union is read, so it has to match
    // the bitmap stored below.
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    void* made = nullptr;
    // The 1 hands the bitmap over to the picture, which deletes it when it goes; the test
    // therefore never deletes it.
    ASSERT_EQ(OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1, &made), S_OK);
    // The void pointer holds the IPictureDisp asked for, so it is cast to that first and only then
    // to its base. The variant takes over the one reference.
    const Variant given = Variant::adopt(static_cast<com::IDispatch*>(static_cast<com::IPictureDisp*>(made)));
    late.put("SystemPicture", given, std::vector<Variant>{Long(spgCustomFillBitmaps), Variant(std::int16_t{4})});
    // A failure would be thrown here and end the test, so this also shows that a put to this group
    // is passed over quietly.
    late.put("SystemPicture", given, std::vector<Variant>{Long(spgNodeBitmaps), Variant(std::int16_t{0})});
    gdi::BitmapInfo info;
    ASSERT_NE(doc.GetFillPicture(4), nullptr);
    // A different handle shows that the bitmap was copied, so the document's picture does not
    // depend on the one the script passed. The 3 by 2 size below shows that it is this bitmap and
    // not one that was in the slot before.
    EXPECT_NE(doc.GetFillPicture(4)->GetBitmap(), bitmap);
    ASSERT_TRUE(gdi::GetObject(doc.GetFillPicture(4)->GetBitmap(), info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_TRUE(isNull(picture(spgNodeBitmaps, 0)));
}

TEST_F(DocumentBitmaps, HelmertParametersBecomeTheNextImportsText) {
    late.call("SetHelmertParameters", {Variant(10.0), Variant(20.0), Variant(0.0), Variant(1.0)});
    // The values follow the prefix in the order of the arguments, and whole numbers are written
    // without decimals: 10.0 becomes 10.
    EXPECT_EQ(doc.GetHelmertText(), "SIMILARITYFIT.1,10,20,0,1");
}

TEST_F(DocumentBitmaps, ANewDataSourceWaitsUnderItsNameUntilConnected) {
    const Variant source = late.call("CreateDatasource", {Text("Roads")});
    ASSERT_EQ(source.vt, com::VT_DISPATCH);
    ASSERT_NE(source.pdispVal, nullptr);
    const Variant name = Late(source).get("SourceName");
    ASSERT_EQ(name.vt, com::VT_BSTR);
    EXPECT_EQ(com::bstr_to_utf8(name.bstrVal), "Roads");
    // Already found by name before it is connected, which is how ConnectToNew can be given just
    // the name.
    clsDatasource* record = doc.FindDataSource("Roads");
    ASSERT_NE(record, nullptr);
    // Connecting a name that waits for nothing leaves the record waiting.
    late.call("ConnectToNew", {Text("Rivers")});
    EXPECT_EQ(doc.FindDataSource("Roads"), record);
    // Connected, the record is its dataset's: the document lists it without holding it.
    late.call("ConnectToNew", {Text("Roads")});
    // Checks that the name is still listed, not that it is the same record as before.
    EXPECT_NE(doc.FindDataSource("Roads"), nullptr);
}

TEST_F(DocumentBitmaps, ADeletedSymbolLeavesTheDictionaryWhenTheFileIsReadAgain) {
    // The deletion lasts beyond a fresh read of the file, so the test works on symbol files of its
    // own.
    const std::filesystem::path folder = platform::testing::testHome() / "own-symbols";
    std::filesystem::create_directories(folder);
    symtest::Write(folder / "v.sym", "DEFINE VECTOR Tree\r\nCIRCLE 0,0 1\r\nEND\r\n"
                                     "DEFINE VECTOR Bush\r\nCIRCLE 0,0 2\r\nEND\r\n");
    // The settings name a marker and a template file too, so both exist, though empty.
    for (const char* file : {"m.sym", "t.sym"}) symtest::Write(folder / file, "");
    const std::filesystem::path settings = platform::testing::testHome() / "doc.ini";
    symtest::Write(settings, "[Paths]\nSymbols=" + folder.string() + "\nBitmaps=" + symtest::BitmapFolder() +
                                 "\nSymbolFile=v.sym\nMarkerFile=m.sym\nTemplatesFile=t.sym\nTemplateFile=t.sym\n");
    doc.SetIniFileName(settings.string().c_str());
    // Proves that the symbols were read from the file; without it, the null expected at the end
    // could just mean that they never loaded.
    ASSERT_NE(doc.FindShape("Tree"), nullptr);
    late.call("DeleteSymbol", {Text("Tree")});
    EXPECT_NE(doc.FindShape("Tree"), nullptr);  // until the file is read again
    late.call("ReReadSymFile");
    EXPECT_EQ(doc.FindShape("Tree"), nullptr);
    // Bush is still there, so the file was really read again and lost nothing but the deleted
    // symbol.
    EXPECT_NE(doc.FindShape("Bush"), nullptr);
}

}  // namespace oadocbitmaps_test
