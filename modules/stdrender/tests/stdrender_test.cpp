// The standard renderer as the engine meets it: its registration, the style file loader and
// the collection of the renderers' kit, Draw's dispatch, and what its three style types draw
// on a recording device context.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modules/common/tests/renderer_testing.h"
#include "platform/com/late.h"
#include "platform/com/typelibload.h"
#include "platform/gdi/syscolours.h"
#include "platform/registry/registry.h"

namespace stdrender_test {

namespace com = platform::com;
namespace gdi = platform::gdi;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;
using rendertest::Load;
using rendertest::Polyline;
using rendertest::Recording;
using rendertest::RenderObject;
using rendertest::WriteStyles;

// This is the text form of the class ID in the module's registry script. The registry values are
// compared with it as text, so the two must agree to the letter.
constexpr const char* kClsid = "{3453E3BD-F3CC-E150-3749-6AF9CB2185F4}";

class StandardRenderer : public ::testing::Test {
protected:
    // Registration runs again before each test. This matters because the registration test below
    // unregisters STDRENDER, and the tests after it still need the class.
    void SetUp() override {
        ASSERT_EQ(rendertest::RegisterModule(STRUCTREAD_MODULE), S_OK);
        ASSERT_EQ(rendertest::RegisterModule(STDRENDER_MODULE), S_OK);
        renderer = rendertest::MakeRenderer("StandardExternalRenderer");
        ASSERT_TRUE(renderer);
    }
    // The renderer's styles as "ID:name" in the collection's order.
    std::vector<std::string> Styles() {
        std::vector<std::string> out;
        IRendererStyles* styles = nullptr;
        // An empty list means failure here. Each expected list holds at least one style, so it
        // cannot pass for a good result.
        if (FAILED(renderer->get_Styles(&styles))) return out;
        std::int32_t count = 0;
        styles->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            // Item hands out a reference that this loop must release. The cast below is valid
            // because IRendererStyle derives from IDispatch.
            com::IDispatch* item = nullptr;
            if (FAILED(styles->Item(i, &item))) break;
            auto* style = static_cast<IRendererStyle*>(item);
            std::int32_t id = 0;
            BSTR name = nullptr;
            style->get_StyleID(&id);
            // The name arrives as a BSTR that the caller frees once it has been converted.
            style->get_Name(&name);
            out.push_back(std::to_string(id) + ":" + com::bstr_to_utf8(name));
            com::SysFreeString(name);
            item->Release();
        }
        styles->Release();
        return out;
    }
    // The calls of one Draw of the object with the style on a fresh recording.
    std::vector<std::string> DrawOn(RenderObject* object, std::int32_t styleID, HRESULT expected = S_OK) {
        Recording recording;
        renderer->put_hDC(recording.handle());
        renderer->putref_Transform(object);
        EXPECT_EQ(renderer->Draw(object, styleID, nullptr), expected);
        renderer->putref_Transform(nullptr);
        return recording.Calls();
    }

    com::Ptr<IExternalRenderer> renderer;
};

TEST_F(StandardRenderer, RegistersItsClassAndCategoryAndKeepsTheSharedKeys) {
    // getString without an argument reads the default value of the key, which is what the script
    // sets with "= s" on a key line. ThreadingModel is a named value and is therefore asked for by
    // name.
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "StandardExternalRenderer.1")->getString(), "StandardExternalRenderer Class");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "StandardExternalRenderer.1\\CLSID")->getString(), kClsid);
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "StandardExternalRenderer\\CurVer")->getString(),
              "StandardExternalRenderer.1");
    const std::string cls = std::string("CLSID\\") + kClsid;
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls)->getString(), "StandardExternalRenderer Class");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\ProgID")->getString(), "StandardExternalRenderer.1");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\VersionIndependentProgID")->getString(), "StandardExternalRenderer");
    // The script gives Programmable no value, so only its existence can be checked.
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, cls + "\\Programmable"));
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\InprocServer32")->getString("ThreadingModel"), "Apartment");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\TypeLib")->getString(), "{E079556A-575B-F09D-3563-2A7A4BAF3ACD}");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\Version")->getString(), "1.0");
    // The class ID is written in two places, once under the module's own name and once under the
    // category Renderer. Both entries carry the class name as the value name.
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\STDRENDER")->getString("StandardExternalRenderer"),
              kClsid);
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories\\Renderer")->getString("StandardExternalRenderer"),
              kClsid);

    platform::com::ITypeLib* library = nullptr;
    ASSERT_EQ(platform::com::LoadTypeLib(STDRENDER_MODULE, &library), S_OK);
    // The table is read through the library, so Release comes after the last look at it.
    const platform::com::TypeLibDesc* table = library->library_desc();
    EXPECT_STREQ(table->name, "STDRENDER");
    // The library lists three classes although only the first can be created from outside; the
    // renderer makes the other two itself. The ASSERT guards the indexing that follows.
    ASSERT_EQ(table->coclasses.size(), 3u);
    EXPECT_STREQ(table->coclasses[0].name, "StandardExternalRenderer");
    EXPECT_STREQ(table->coclasses[1].name, "SERStyle");
    EXPECT_STREQ(table->coclasses[2].name, "SERStyles");
    library->Release();

    // The renderer holds a ModuleLock on its module, so it is let go before the module is
    // unregistered.
    renderer = nullptr;
    ASSERT_EQ(rendertest::UnregisterModule(STDRENDER_MODULE), S_OK);
    // Keys marked ForceRemove, and the module's unmarked STDRENDER key, go with the module. Those
    // marked NoRemove are shared with other modules, and deleting them would take the entries of
    // those modules along.
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "StandardExternalRenderer.1"));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "StandardExternalRenderer"));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, cls));
    EXPECT_FALSE(Key::exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\STDRENDER"));
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, "CLSID"));
    for (const char* kept : {"SOFTWARE", "SOFTWARE\\Orbel", "SOFTWARE\\Orbel\\Modules", "SOFTWARE\\Orbel\\Categories"})
        EXPECT_TRUE(Key::exists(HKEY_LOCAL_MACHINE, kept)) << kept;
    // With the program name gone from the registry, the renderer can no longer be made.
    EXPECT_FALSE(rendertest::MakeRenderer("StandardExternalRenderer"));
}

TEST_F(StandardRenderer, LoadStylesFollowsEveryRuleOfTheStyleFile) {
    struct Case {
        const char* name;
        std::string file;
        // This base is added to the number in each section header: first 1000 and number 1 give
        // the style 1001.
        std::int32_t first;
        HRESULT result;
        std::vector<std::string> styles;  // after the load, in the collection's order
    };
    // A new renderer already holds its default style, whose ID reads -1 but whose key is 0. It
    // therefore leads the lists as "-1:" until number 0 at first 0 takes its key and replaces it.
    // Errors in a section answer E_FAIL, whereas a failure inside the reader passes its own code
    // through. A failed load is not rolled back: style 1 stays although style 2 stops the load.
    // The included style 6 comes before 7 in the collection's own order.
    const Case cases[] = {
        {"no sections", "# nothing\n; at all\n// here\n\n", 0, S_OK, {"-1:"}},
        {"a named style", "Begin STYLE THICKLINE 1 'Main road'\n LINECOLOR = 255\n LINETHICKNESS = 4\nEnd\n", 1000,
         S_OK, {"-1:", "1001:Main road"}},
        {"commas, case and a continued line", "begin, style, thickline, \\\n 2\nend\n", 0, S_OK, {"-1:", "2:"}},
        {"the same number twice: the later stays",
         "Begin STYLE THICKLINE 3 'first'\nEnd\nBegin STYLE BOXEDTEXT 3 'second'\nEnd\n", 0, S_OK,
         {"-1:", "3:second"}},
        {"number 0 at first 0 replaces the default", "Begin STYLE MULTIBANDLINE 0 'zero'\nEnd\n", 0, S_OK,
         {"0:zero"}},
        {"a fourth item that is no text leaves the name empty", "Begin STYLE THICKLINE 4 7\nEnd\n", 0, S_OK,
         {"-1:", "4:"}},
        {"a top-level line", "LINECOLOR = 1\n", 0, E_FAIL, {"-1:"}},
        {"a top-level end", "End\n", 0, E_FAIL, {"-1:"}},
        {"a header without STYLE", "Begin SHAPE THICKLINE 1\nEnd\n", 0, E_FAIL, {"-1:"}},
        {"no style number", "Begin STYLE THICKLINE\nEnd\n", 0, E_FAIL, {"-1:"}},
        {"a real style number", "Begin STYLE THICKLINE 1.5\nEnd\n", 0, E_FAIL, {"-1:"}},
        {"an unknown type", "Begin STYLE CIRCLE 1\nEnd\n", 0, E_FAIL, {"-1:"}},
        {"a type that is no keyword", "Begin STYLE 'THICKLINE' 1\nEnd\n", 0, E_FAIL, {"-1:"}},
        {"an unknown property", "Begin STYLE THICKLINE 1\n COLOUR = 1\nEnd\n", 0, E_FAIL, {"-1:"}},
        {"a colour given as a real", "Begin STYLE THICKLINE 1\n LINECOLOR = 1.0\nEnd\n", 0, E_FAIL, {"-1:"}},
        {"the file ends inside a section", "Begin STYLE THICKLINE 1\n LINECOLOR = 1\n", 0, E_FAIL, {"-1:"}},
        {"styles before a failure stay",
         "Begin STYLE THICKLINE 1 'kept'\nEnd\nBegin STYLE THICKLINE 2\n BAD = 1\nEnd\n", 0, E_FAIL,
         {"-1:", "1:kept"}},
        {"a system colour", "Begin STYLE THICKLINE 5\n LINECOLOR = 0x80000005\nEnd\n", 0, S_OK, {"-1:", "5:"}},
        {"an included file beside the style file", "INCLUDE 'part.cfg'\nBegin STYLE THICKLINE 7\nEnd\n", 0, S_OK,
         {"-1:", "6:from the part", "7:"}},
        {"a reader failure answers its own code", "INCLUDE 'missing.cfg'\n", 0,
         platform::com::make_hresult(0x80040004u), {"-1:"}},
    };
    // The part is written before the loop because the INCLUDE case looks for it beside styles.cfg.
    WriteStyles("part.cfg", "Begin STYLE BOXEDTEXT 6 'from the part'\nEnd\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a renderer that holds the default style alone, otherwise the
        // expected lists would include the styles of earlier cases.
        renderer = rendertest::MakeRenderer("StandardExternalRenderer");
        // The starting value is deliberately not the number of styles in any case, so a load that
        // wrote its own count would be noticed.
        std::int32_t count = 1001;
        EXPECT_EQ(Load(renderer.get(), WriteStyles("styles.cfg", c.file), c.first, &count), c.result);
        EXPECT_EQ(count, 1001);  // left as the engine gave it
        EXPECT_EQ(Styles(), c.styles);
    }
    renderer = rendertest::MakeRenderer("StandardExternalRenderer");
    // The file "none" is written, but the path given to Load has ".missing" added and names no
    // file. That answers E_INVALIDARG, unlike a missing INCLUDE, which answers the reader's code.
    EXPECT_EQ(Load(renderer.get(), WriteStyles("none", "").append(".missing")), E_INVALIDARG);
}

TEST_F(StandardRenderer, TheCollectionKeepsItsByteOrderAndAnswersItsCodes) {
    ASSERT_EQ(Load(renderer.get(), WriteStyles("s.cfg", "Begin STYLE THICKLINE 1000\nEnd\n"
                                                        "Begin STYLE THICKLINE 1255\nEnd\n")),
              S_OK);
    // The keys are ordered by their bytes in memory, lowest byte first, and not by value. 1255 is
    // 0x4E7 and starts with E7, while 1000 is 0x3E8 and starts with E8, so 1255 comes first. The
    // default leads because its key is 0; sorted by its ID of -1, all bytes FF, it would come
    // last.
    EXPECT_EQ(Styles(), (std::vector<std::string>{"-1:", "1255:", "1000:"}));
    IRendererStyles* styles = nullptr;
    EXPECT_EQ(renderer->get_Styles(nullptr), E_FAIL);
    ASSERT_EQ(renderer->get_Styles(&styles), S_OK);
    std::int32_t count = 0;
    EXPECT_EQ(styles->get_Count(&count), S_OK);
    // The count includes the default style besides the two loaded ones.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(styles->get_Count(nullptr), E_FAIL);
    com::IDispatch* item = nullptr;
    // Indexes run from 0 to count - 1, so 3 is the first one past the end. An index out of range
    // has its own code, while a null result pointer answers E_FAIL.
    EXPECT_EQ(styles->Item(3, &item), E_RENDERER_BAD_INDEX);
    EXPECT_EQ(styles->Item(-1, &item), E_RENDERER_BAD_INDEX);
    EXPECT_EQ(styles->Item(0, nullptr), E_FAIL);
    IUnknown* reserved = nullptr;
    EXPECT_EQ(styles->Reserved(&reserved), E_FAIL);
    ASSERT_EQ(styles->Item(0, &item), S_OK);
    auto* style = static_cast<IRendererStyle*>(item);
    EXPECT_EQ(style->get_StyleID(nullptr), E_FAIL);
    EXPECT_EQ(style->get_Name(nullptr), E_FAIL);
    // Late bound, as the main program reads them.
    com::Late late(styles);
    // The same members are reached by name through IDispatch. Item 1 must be 1255 here too, so
    // both ways of access share one order.
    EXPECT_EQ(late.get("Count").lVal, 3);
    EXPECT_EQ(com::Late(late.call("Item", {com::Variant(std::int32_t{1})})).get("StyleID").lVal, 1255);
    item->Release();
    styles->Release();
}

TEST_F(StandardRenderer, DrawAnswersItsCodesBeforeAndAfterTheStyleDraws) {
    ASSERT_EQ(Load(renderer.get(), WriteStyles("s.cfg", "Begin STYLE THICKLINE 1\nEnd\n"
                                                        "Begin STYLE BOXEDTEXT 2\nEnd\n")),
              S_OK);
    // One object of each kind, so that each style can be tried on the kind it draws and on the
    // other.
    auto line = Polyline({0, 0, 10, 0});
    auto text = com::make_object<RenderObject>("A", 10, 10, rendertest::ArialFont());
    // No device context, then no transform.
    EXPECT_EQ(renderer->Draw(line.get(), 1, nullptr), E_FAIL);
    Recording recording;
    renderer->put_hDC(recording.handle());
    // The device context is now set, so the missing transform alone causes this failure.
    EXPECT_EQ(renderer->Draw(line.get(), 1, nullptr), E_FAIL);
    renderer->putref_Transform(line.get());
    // From here on the device context and the transform are in place, and each call has just one
    // thing wrong with it.
    EXPECT_EQ(renderer->Draw(nullptr, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer->Draw(line.get(), 99, nullptr), E_RENDERER_BAD_INDEX);
    // The same line and style that failed above now draw, which shows that the earlier errors left
    // the renderer usable.
    EXPECT_EQ(renderer->Draw(line.get(), 1, nullptr), S_OK);
    // Each type draws the one kind it fits.
    EXPECT_EQ(renderer->Draw(text.get(), 1, nullptr), E_FAIL);
    // The THICKLINE type overrides only DrawLine and the BOXEDTEXT type only DrawText. An object
    // of the other kind ends in E_FAIL instead of being skipped silently.
    EXPECT_EQ(renderer->Draw(line.get(), 2, nullptr), E_FAIL);
    EXPECT_EQ(renderer->Draw(text.get(), 2, nullptr), S_OK);
    // Without a record, or with one of another class.
    auto odd = Polyline({0, 0, 10, 0});
    // The points are still those of a good line. Only the class of the record differs, so the
    // failure comes from the check on the record and not from the geometry.
    odd->SetClass(CLSID_MapObject);
    EXPECT_EQ(renderer->Draw(odd.get(), 1, nullptr), E_FAIL);
    odd->SetFailing();
    EXPECT_EQ(renderer->Draw(odd.get(), 1, nullptr), E_FAIL);
    // The default style under the key 0 is a THICKLINE.
    EXPECT_EQ(renderer->Draw(line.get(), 0, nullptr), S_OK);
    // Taking the transform away brings back the first error, even after successful draws: the
    // condition is tested on each call.
    renderer->putref_Transform(nullptr);
    EXPECT_EQ(renderer->Draw(line.get(), 1, nullptr), E_FAIL);
}

}  // namespace stdrender_test
