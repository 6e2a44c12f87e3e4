// The OLE container: objects embedded by class name from the embeddable classes only, with
// and without a window, reached by name through Object, released by Delete; control arrays.
#include <dlfcn.h>

#include <filesystem>

#include "forms_testing.h"
#include "platform/com/automation.h"
#include "platform/com/categories.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/forms/embed.h"
#include "platform/forms/olecontainer.h"
#include "platform/registry/registry.h"
#include "platform/sys/library.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/window/control.h"

namespace formstest {
namespace {

namespace com = platform::com;
namespace reg = platform::registry;
namespace fs = std::filesystem;

constexpr const char* kNoteClsid = "{7A3C5E01-2B61-4F0D-9A11-6C2E804B35D7}";
constexpr const char* kPanelClsid = "{7A3C5E02-2B61-4F0D-9A11-6C2E804B35D7}";

// A copy of the test module of this test's own, so whether it was loaded is its alone.
fs::path moduleCopy(const std::string& name) {
    const fs::path to = platform::testing::testHome() / name;
    fs::copy_file(FORMS_EMBED_MODULE, to, fs::copy_options::overwrite_existing);
    return to;
}

// What a component's registration writes: the program name, the class and its module, and,
// when asked, the form-component category.
void registerClass(const std::string& progID, const char* clsid, const fs::path& module, bool formComponent) {
    reg::Key::create(reg::HKEY_CLASSES_ROOT, progID + "\\CLSID")->setString("", clsid);
    auto server = reg::Key::create(reg::HKEY_CLASSES_ROOT, std::string("CLSID\\") + clsid + "\\InprocServer32");
    server->setString("", module.string());
    server->setString("ThreadingModel", "Apartment");
    if (!formComponent) return;
    ASSERT_EQ(EmbeddableClasses::register_category(), S_OK);
    const std::optional<GUID> id = GUID::parse(clsid);
    ASSERT_TRUE(id);
    const GUID cats[] = {CATID_OrbelFormComponents};
    ASSERT_EQ(com::Categories::register_implemented(*id, cats), S_OK);
}

com::HRESULT canUnloadNow(const fs::path& module) {
    platform::sys::NativeLibrary* lib = com::ModuleLoader::open(module);
    return lib ? lib->function<com::HRESULT (*)()>("DllCanUnloadNow")() : com::E_FAIL;
}

bool loaded(const fs::path& module) {
    // Opening without loading: null when the file is not in the process.
    void* h = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

class OleContainerTest : public FormsTest {};

// The module's classes in the category: each is embedded whatever the case of its name, its
// Text reached late-bound; the panel goes in place with its window, the note is held alone;
// Delete lets the module's lock fall.
TEST_F(OleContainerTest, EmbedsRegisteredFormComponents) {
    const fs::path file = moduleCopy("embed_a.so");
    registerClass("Orbel.FormNote", kNoteClsid, file, true);
    registerClass("Orbel.FormPanel", kPanelClsid, file, true);
    EXPECT_EQ(com::Categories::description(CATID_OrbelFormComponents), "Orbel GIS Form Components");
    frmBare f(module, "frmEmbed");
    f.Load();
    f.Show();
    auto& ole = f.add<OLEContainer>("oleView");
    EXPECT_EQ(TypeName(ole), "OLE");
    struct Case {
        const char* name;
        bool window;
        const char* text;
    };
    for (const Case c : {Case{"Orbel.FormNote", false, "note"}, Case{"ORBEL.formpanel", true, "panel"},
                         Case{"orbel.formnote", false, "note"}}) {
        SCOPED_TRACE(c.name);
        ole.CreateEmbed(c.name);
        EXPECT_EQ(ole.Class(), c.name);
        EXPECT_EQ(ole.hasWindow(), c.window);
        EXPECT_EQ(ole.controlWindow() != 0, c.window);
        EXPECT_EQ(canUnloadNow(file), com::S_FALSE) << "the object holds the module";
        const com::Late object(com::Ptr<com::IDispatch>::query(ole.Object().get(), com::IID_IDispatch));
        ASSERT_TRUE(object);
        EXPECT_EQ(platform::vb::CStr(object.get("Text")), c.text);
        object.put("Text", Variant::from_utf8("set"));
        const Variant late = f.Controls("oleView").get("Object");
        ASSERT_EQ(late.vt, com::VT_DISPATCH);
        EXPECT_EQ(platform::vb::CStr(com::Late(late).get("Text")), "set");
        ole.DoVerb(0);
        ole.DoVerb(-1);
        EXPECT_EQ(errorOf([&] { ole.DoVerb(1); }), 438);
        ole.Delete();
        EXPECT_EQ(ole.Class(), "");
        EXPECT_FALSE(ole.Object());
        EXPECT_EQ(ole.controlWindow(), 0u);
    }
    EXPECT_EQ(canUnloadNow(file), com::S_OK);
    ole.Width();
    ole.setWidth(3000);
    EXPECT_EQ(ole.Width(), 3000);
}

// A class outside the category, a name nobody registered and a linked source are refused
// before any module is loaded, and the container stays empty.
TEST_F(OleContainerTest, RefusesClassesOutsideTheList) {
    const fs::path file = moduleCopy("embed_b.so");
    registerClass("Orbel.FormNote", kNoteClsid, file, false);
    frmBare f(module, "frmRefuse");
    f.Load();
    auto& ole = f.add<OLEContainer>("oleView");
    EmbeddableClasses::add("Orbel.Kept", [] { return com::Ptr<IUnknown>::retain_raw(nullptr); });
    const std::uint64_t opens = platform::sys::NativeLibrary::openCount();
    for (const char* name : {"Orbel.FormNote", "orbel.formnote", "Orbel.Nobody", ""}) {
        EXPECT_FALSE(EmbeddableClasses::allowed(name)) << name;
        EXPECT_EQ(errorOf([&] { ole.CreateEmbed(name); }), 31032) << name;
    }
    EXPECT_EQ(errorOf([&] { f.Controls("oleView").call("CreateEmbed", {Variant::from_utf8("Orbel.FormNote")}); }),
              31032);
    EXPECT_EQ(errorOf([&] { ole.CreateEmbed("Orbel.Kept", "C:\\report.doc"); }), 31004);
    EXPECT_EQ(errorOf([&] { ole.CreateEmbed("Orbel.Kept"); }), 31032) << "a factory that makes nothing";
    EmbeddableClasses::remove("Orbel.Kept");
    EXPECT_EQ(platform::sys::NativeLibrary::openCount(), opens);
    EXPECT_FALSE(loaded(file));
    EXPECT_FALSE(ole.Object());
}

// A windowless object of the program's own.
class Tally final : public com::ObjectBase<Tally, com::DispatchImpl<Tally>> {
public:
    Tally() { ++live; }
    ~Tally() { --live; }
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<Tally, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::ParamDesc ret[] = {{"value", com::VT_I4, com::PARAM_RETVAL}};
        static constexpr com::ParamDesc in[] = {{"value", com::VT_I4}};
        static const com::Member members[] = {
            {"Count", 1, com::INVOKE_PROPERTYGET, ret,
             [](void* self, const com::Call& c) {
                 c.return_i4(static_cast<Tally*>(self)->count);
                 return com::S_OK;
             }},
            {"Count", 1, com::INVOKE_PROPERTYPUT, in,
             [](void* self, const com::Call& c) {
                 static_cast<Tally*>(self)->count = c.i4(0);
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }
    std::int32_t count = 0;
    static inline int live = 0;
};

com::Ptr<IUnknown> makeTally() {
    auto t = com::make_object<Tally>();
    return com::Ptr<IUnknown>::retain_raw(t->identity());
}

// A factory the program registered needs no registry key; array elements start empty, each
// holds its own object, and unloading one releases it.
TEST_F(OleContainerTest, ProgramFactoriesAndControlArrays) {
    EmbeddableClasses::add("Orbel.ResultView", makeTally);
    frmBare f(module, "frmArray");
    f.Load();
    auto& arr = f.addArray<OLEContainer>("oleRes");
    arr(0).CreateEmbed("ORBEL.RESULTVIEW");
    EXPECT_EQ(Tally::live, 1);
    EXPECT_FALSE(arr(0).hasWindow());
    OLEContainer& one = arr.Load(1);
    EXPECT_EQ(one.Class(), "") << "a new element holds nothing";
    EXPECT_FALSE(one.Object());
    one.CreateEmbed("orbel.resultview");
    EXPECT_EQ(Tally::live, 2);
    com::Late(com::Ptr<com::IDispatch>::query(one.Object().get(), com::IID_IDispatch)).put("Count", Variant(7));
    EXPECT_EQ(platform::vb::CLng(com::Late(one.get("Object")).get("Count")), 7);
    EXPECT_EQ(platform::vb::CLng(com::Late(arr(0).get("Object")).get("Count")), 0);
    arr.Unload(1);
    EXPECT_EQ(Tally::live, 1);
    EXPECT_FALSE(IsElementLoaded(arr, 1));
    EXPECT_EQ(errorOf([&] { arr.Unload(0); }), 362);
    arr(0).CreateEmbed("Orbel.ResultView");
    EXPECT_EQ(Tally::live, 1) << "a new embedding releases the old object";
    EmbeddableClasses::remove("Orbel.ResultView");
    EXPECT_EQ(errorOf([&] { arr(0).CreateEmbed("Orbel.ResultView"); }), 31032);
    EXPECT_EQ(Tally::live, 1);
    arr(0).Delete();
    EXPECT_EQ(Tally::live, 0);
}

}  // namespace
}  // namespace formstest
