// The last MapDocument members, called late-bound as a script calls them: bitmaps through
// the image module when it is missing or fails, the named selections, the system pictures,
// new data sources, the symbol file and the Helmert text of the next import.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/testing/testing.h"

namespace oadocbitmaps_test {
namespace {

namespace com = platform::com;
namespace gdi = platform::gdi;
using com::Late;
using com::Variant;
using platform::testing::scriptedPrompter;

Variant Text(const std::string& text) { return Variant::from_utf8(text); }
Variant Long(std::int32_t value) { return Variant(value); }

// A document with its "Default" selection active and its face late-bound.
class DocumentBitmaps : public tapmembers::TapMembers {
protected:
    void SetUp() override {
        TapMembers::SetUp();
        doc.MakeDefaultSelection();
        late = Late(static_cast<com::IDispatch*>(face.get()));
    }
    // The selection behind a MapSelection result; none for null.
    static clsSelection* Target(const Variant& value) {
        return value.vt == com::VT_DISPATCH ? MapSelectionTarget(value.pdispVal) : nullptr;
    }

    Late late;
};

// The test image module listed under "Image" by the class given, for the object's life.
class ListedImageModule {
public:
    explicit ListedImageModule(const CLSID& clsid) {
        EXPECT_TRUE(m_Module.Open(IMAGE_TEST_MODULE)) << m_Module.error();
        GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", clsid);
    }
    ~ListedImageModule() { GetModuleManager()->RemoveAll(); }
    ListedImageModule(const ListedImageModule&) = delete;
    ListedImageModule& operator=(const ListedImageModule&) = delete;

private:
    image_test::LoadedModule m_Module;
};

}  // namespace

TEST_F(DocumentBitmaps, WithoutAnImageModuleOrItsObjectTheResultsAreLeftAsTheCallerSetThem) {
    const auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateBitmap(2, 2, 1, 32, nullptr);
    const auto bothUntouched = [&] {
        VARIANT_BOOL saved = 7;
        EXPECT_EQ(face->SaveDDB(static_cast<std::int32_t>(dc->handle()), static_cast<std::int32_t>(bitmap),
                                com::BStr::from_utf8("out.bmp").get(), &saved),
                  S_OK);
        EXPECT_EQ(saved, 7);
        std::int32_t loaded = 1234;
        EXPECT_EQ(face->LoadDDB(static_cast<std::int32_t>(dc->handle()), com::BStr::from_utf8("in.bmp").get(), &loaded),
                  S_OK);
        EXPECT_EQ(loaded, 1234);
    };
    {
        SCOPED_TRACE("no module of the category");
        bothUntouched();
    }
    {
        SCOPED_TRACE("a module whose class is no image module");
        ListedImageModule blank(image_test::CLSID_TestBlank);
        bothUntouched();
    }
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
    gdi::DeleteObject(bitmap);
}

TEST_F(DocumentBitmaps, FailuresPastTheModuleGiveFalseOrZeroAndASaveFailureIsReported) {
    ListedImageModule module(image_test::CLSID_TestImage);
    const auto dc = gdi::DeviceContext::memory();
    const auto hDC = static_cast<std::int32_t>(dc->handle());
    const gdi::Handle bitmap = gdi::CreateBitmap(2, 2, 1, 32, nullptr);
    const std::filesystem::path sized = platform::testing::testHome() / "image.txt";
    symtest::Write(sized, "4 3");
    struct Case {
        const char* what;
        std::int32_t hDC, hBitmap;
        const char* report;  // the save's, for the code of the call that failed
    };
    // The test module refuses images handed to it (E_NOTIMPL); forged handles fail before.
    const Case saves[] = {
        {"the module refuses the image", hDC, static_cast<std::int32_t>(bitmap), "rtn is -2147467263"},
        {"forged bitmap", hDC, 0x7ABCDE, "rtn is 0"},
        {"forged device context", 0x7ABCDE, static_cast<std::int32_t>(bitmap), "rtn is 0"},
    };
    for (const Case& c : saves) {
        SCOPED_TRACE(c.what);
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
    for (const auto& c : loads) {
        SCOPED_TRACE(c.what);
        const Variant loaded = late.call("LoadDDB", {Long(c.hDC), Text(c.file)});
        EXPECT_EQ(loaded.vt, com::VT_I4);
        EXPECT_EQ(loaded.lVal, 0);
    }
    gdi::DeleteObject(bitmap);
}

TEST_F(DocumentBitmaps, NamedSelectionsAreMadeFoundActivatedAndDestroyedByName) {
    clsSelection* fallback = doc.GetActiveSelection();
    ASSERT_EQ(fallback, doc.FindSelection("Default"));

    const Variant fence = late.call("NewSelection", {Text("Fence")});
    clsSelection* made = Target(fence);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, doc.FindSelection("Fence"));
    // A name already taken gives null and leaves the selection there.
    const Variant again = late.call("NewSelection", {Text("Fence")});
    EXPECT_TRUE(again.vt == com::VT_EMPTY || (again.vt == com::VT_DISPATCH && !again.pdispVal));
    EXPECT_EQ(doc.FindSelection("Fence"), made);
    EXPECT_EQ(Target(late.call("GetSelection", {Text("Fence")})), made);
    EXPECT_EQ(Target(late.call("GetSelection", {Text("Nowhere")})), nullptr);

    late.call("ActivateSelection", {Text("Fence")});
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
    EXPECT_EQ(doc.GetActiveSelection(), fallback);
    EXPECT_EQ(MapSelectionTarget(fence.pdispVal), nullptr);
    // The name is free again.
    EXPECT_NE(Target(late.call("NewSelection", {Text("Fence")})), nullptr);
}

TEST_F(DocumentBitmaps, ActivateTakesOnlyASelectionOfThisDocument) {
    clsSelection* fallback = doc.GetActiveSelection();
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
        EXPECT_EQ(com::failure_of([&] { late.call("Activate", {c.argument}); }), E_FAIL);
        EXPECT_EQ(doc.GetActiveSelection(), fallback);
    }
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
    const auto picture = [&](std::int32_t group, std::int16_t index) {
        return late.get("SystemPicture", {Long(group), Variant(index)});
    };
    const auto isNull = [](const Variant& v) { return v.vt == com::VT_EMPTY || (v.vt == com::VT_DISPATCH && !v.pdispVal); };
    EXPECT_TRUE(isNull(picture(spgNodeBitmaps, 0)));
    EXPECT_TRUE(isNull(picture(spgCustomFillBitmaps + 0x10000, 0)));  // not group 7 once narrowed
    const Variant fill = picture(spgCustomFillBitmaps, 0);
    ASSERT_EQ(fill.vt, com::VT_DISPATCH);
    ASSERT_NE(fill.pdispVal, nullptr);

    // A put stores a copy of a bitmap picture's bitmap; group 1 has no slot to take it.
    const gdi::Handle bitmap = gdi::CreateBitmap(3, 2, 1, 32, nullptr);
    PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    void* made = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1, &made), S_OK);
    const Variant given = Variant::adopt(static_cast<com::IDispatch*>(static_cast<com::IPictureDisp*>(made)));
    late.put("SystemPicture", given, std::vector<Variant>{Long(spgCustomFillBitmaps), Variant(std::int16_t{4})});
    late.put("SystemPicture", given, std::vector<Variant>{Long(spgNodeBitmaps), Variant(std::int16_t{0})});
    gdi::BitmapInfo info;
    ASSERT_NE(doc.GetFillPicture(4), nullptr);
    EXPECT_NE(doc.GetFillPicture(4)->GetBitmap(), bitmap);
    ASSERT_TRUE(gdi::GetObject(doc.GetFillPicture(4)->GetBitmap(), info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_TRUE(isNull(picture(spgNodeBitmaps, 0)));
}

TEST_F(DocumentBitmaps, HelmertParametersBecomeTheNextImportsText) {
    late.call("SetHelmertParameters", {Variant(10.0), Variant(20.0), Variant(0.0), Variant(1.0)});
    EXPECT_EQ(doc.GetHelmertText(), "SIMILARITYFIT.1,10,20,0,1");
}

TEST_F(DocumentBitmaps, ANewDataSourceWaitsUnderItsNameUntilConnected) {
    const Variant source = late.call("CreateDatasource", {Text("Roads")});
    ASSERT_EQ(source.vt, com::VT_DISPATCH);
    ASSERT_NE(source.pdispVal, nullptr);
    const Variant name = Late(source).get("SourceName");
    ASSERT_EQ(name.vt, com::VT_BSTR);
    EXPECT_EQ(com::bstr_to_utf8(name.bstrVal), "Roads");
    clsDatasource* record = doc.FindDataSource("Roads");
    ASSERT_NE(record, nullptr);
    // Connecting a name that waits for nothing leaves the record waiting.
    late.call("ConnectToNew", {Text("Rivers")});
    EXPECT_EQ(doc.FindDataSource("Roads"), record);
    // Connected, the record is its dataset's: the document lists it without holding it.
    late.call("ConnectToNew", {Text("Roads")});
    EXPECT_NE(doc.FindDataSource("Roads"), nullptr);
}

TEST_F(DocumentBitmaps, ADeletedSymbolLeavesTheDictionaryWhenTheFileIsReadAgain) {
    const std::filesystem::path folder = platform::testing::testHome() / "own-symbols";
    std::filesystem::create_directories(folder);
    symtest::Write(folder / "v.sym", "DEFINE VECTOR Tree\r\nCIRCLE 0,0 1\r\nEND\r\n"
                                     "DEFINE VECTOR Bush\r\nCIRCLE 0,0 2\r\nEND\r\n");
    for (const char* file : {"m.sym", "t.sym"}) symtest::Write(folder / file, "");
    const std::filesystem::path settings = platform::testing::testHome() / "doc.ini";
    symtest::Write(settings, "[Paths]\nSymbols=" + folder.string() + "\nBitmaps=" + symtest::BitmapFolder() +
                                 "\nSymbolFile=v.sym\nMarkerFile=m.sym\nTemplatesFile=t.sym\nTemplateFile=t.sym\n");
    doc.SetIniFileName(settings.string().c_str());
    ASSERT_NE(doc.FindShape("Tree"), nullptr);
    late.call("DeleteSymbol", {Text("Tree")});
    EXPECT_NE(doc.FindShape("Tree"), nullptr);  // until the file is read again
    late.call("ReReadSymFile");
    EXPECT_EQ(doc.FindShape("Tree"), nullptr);
    EXPECT_NE(doc.FindShape("Bush"), nullptr);
}

}  // namespace oadocbitmaps_test
