// Registry look-ups over the registry store in the test's own data folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry/registry.h"
#include "vanilla/services/REGISTRY_MODULE.h"
#include "vanilla/services/frmSplash.h"

namespace {

namespace r = REGISTRY_MODULE;
using platform::registry::Key;

// Writes the default value of a key, addressed by an empty value name, and creates the key first
// if need be. A failed ASSERT leaves only this helper: the calling test is marked failed but runs
// on.
void setDefault(HKEY root, const std::string& path, const std::string& value) {
    auto key = Key::create(root, path);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->setString({}, value));
}

// ModulePart gives what stands before the first backslash. ModuleClassKey doubles a name that has
// no backslash and leaves other names as they are, so "Shape" becomes Shape\Shape, "Cliff\Export"
// stays, and the empty name becomes a lone backslash.
TEST(RegistryModule, ModuleNamesAndClassKeys) {
    struct Case {
        const char* name;
        const char* part;
        const char* classKey;
    };
    const Case cases[] = {
        {"Shape", "Shape", "Shape\\Shape"},
        {"Cliff\\Export", "Cliff", "Cliff\\Export"},
        {"Cliff\\", "Cliff", "Cliff\\"},
        {"\\Export", "", "\\Export"},
        {"A\\B\\C", "A", "A\\B\\C"},
        {"", "", "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r::ModulePart(c.name), c.part);
        EXPECT_EQ(r::ModuleClassKey(c.name), c.classKey);
    }
}

// The look-up takes two steps: the default value of the ProgID's CLSID key gives the identifier,
// and the default value of CLSID\<identifier>\InProcServer32 gives the path. The cases break the
// chain at different points, and each break reads as an empty path rather than an error.
TEST(RegistryModule, ClassServerPathThroughTheProgIDsClass) {
    const std::string clsid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    setDefault(HKEY_CLASSES_ROOT, "OrbelTest.Engine\\CLSID", clsid);
    setDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InProcServer32", "/opt/orbel/lib/libengine.so");
    // A class known by its identifier only, without a server.
    setDefault(HKEY_CLASSES_ROOT, "OrbelTest.NoServer\\CLSID", "{11111111-2222-3333-4444-555555555555}");
    // A ProgID key without a class identifier.
    setDefault(HKEY_CLASSES_ROOT, "OrbelTest.Bare", "A bare ProgID");

    EXPECT_EQ(r::ClassIDOfProgID("OrbelTest.Engine"), clsid);
    EXPECT_EQ(r::InProcServerOfClassID(clsid), "/opt/orbel/lib/libengine.so");
    struct Case {
        const char* progID;
        const char* path;
    };
    // OrbelTest.Missing and OrbelTest.Bare stop at the first step, OrbelTest.NoServer at the
    // second. "\OrbelTest.Engine" finds nothing because its module part, the text before the
    // backslash, is empty.
    const Case cases[] = {
        {"OrbelTest.Engine", "/opt/orbel/lib/libengine.so"},
        {"orbeltest.engine", "/opt/orbel/lib/libengine.so"},  // keys compare without case
        {"OrbelTest.Engine\\AnyClass", "/opt/orbel/lib/libengine.so"},  // the module part only
        {"OrbelTest.Missing", ""},
        {"OrbelTest.NoServer", ""},
        {"OrbelTest.Bare", ""},
        {"", ""},
        {"\\OrbelTest.Engine", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progID);
        EXPECT_EQ(r::GetClassServerPath(c.progID), c.path);
    }
    EXPECT_EQ(r::InProcServerOfClassID(""), "");
}

TEST(RegistryModule, ModuleFileFormatsAndTheValueBuffer) {
    // The formats are stored under this prefix, then the class key, then FileFormats. "Shape" is
    // therefore read from Shape\Shape\FileFormats, and the same doubling is why "Cliff" misses the
    // entry written for Cliff\Export.
    const std::string modules = "SOFTWARE\\Orbel\\Modules\\";
    setDefault(HKEY_LOCAL_MACHINE, modules + "Shape\\Shape\\FileFormats", "Shapefile|*.shp");
    setDefault(HKEY_LOCAL_MACHINE, modules + "Cliff\\Export\\FileFormats", "CLIFF|*.clf|ASCII|*.txt");
    EXPECT_EQ(r::GetModuleFileFormats("Shape"), "Shapefile|*.shp");
    EXPECT_EQ(r::GetModuleFileFormats("Cliff\\Export"), "CLIFF|*.clf|ASCII|*.txt");
    EXPECT_EQ(r::GetModuleFileFormats("Cliff"), "");  // stands for Cliff\Cliff
    EXPECT_EQ(r::GetModuleFileFormats("Nothing"), "");

    // 499 characters and the NUL fill the 500 bytes; one more does not fit and reads empty.
    const std::string fits(499, 'f'), tooLong(500, 'x');
    setDefault(HKEY_LOCAL_MACHINE, modules + "Big\\Big\\FileFormats", fits);
    setDefault(HKEY_LOCAL_MACHINE, modules + "Huge\\Huge\\FileFormats", tooLong);
    EXPECT_EQ(r::GetModuleFileFormats("Big"), fits);
    // A value that is too long is dropped whole, not cut to its first 499 characters.
    EXPECT_EQ(r::GetModuleFileFormats("Huge"), "");
    // A key without a default value, and one whose default is not text.
    ASSERT_TRUE(Key::create(HKEY_LOCAL_MACHINE, modules + "Empty\\Empty\\FileFormats"));
    EXPECT_EQ(r::GetModuleFileFormats("Empty"), "");
    // The key and its default value both exist here, so only the value's type can make the look-up
    // answer empty.
    auto number = Key::create(HKEY_LOCAL_MACHINE, modules + "Num\\Num\\FileFormats");
    ASSERT_TRUE(number && number->setDword({}, 7));
    EXPECT_EQ(r::GetModuleFileFormats("Num"), "");
}

// One set of registered servers is read through two look-ups, one for module names and one for
// component file names. STDRENDER and RDRLIB stand for the ProgIDs StandardExternalRenderer and
// StructuredFileReader, while IMPTEST serves as its own ProgID.
TEST(RegistryModule, ServersOfModulesAndOfTheListedComponents) {
    // Writes both halves of a registration, joined by the class identifier. Each call needs an
    // identifier of its own, since a repeated one would overwrite the path stored for the earlier
    // server.
    const auto serve = [](const std::string& progID, const std::string& clsid, const std::string& path) {
        setDefault(HKEY_CLASSES_ROOT, progID + "\\CLSID", clsid);
        setDefault(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InProcServer32", path);
    };
    serve("StandardExternalRenderer", "{A0000000-0000-0000-0000-000000000001}", "/opt/orbel/stdrender.so");
    serve("StructuredFileReader", "{A0000000-0000-0000-0000-000000000002}", "/opt/orbel/rdrlib.so");
    serve("IMPTEST", "{A0000000-0000-0000-0000-000000000003}", "/opt/orbel/imptest.so");
    serve("PANELKIT.ObLabel", "{A0000000-0000-0000-0000-000000000004}", "/opt/orbel/panelkit.so");
    serve("ObSpin.ObSpin.1", "{A0000000-0000-0000-0000-000000000005}", "/opt/orbel/obctrls.so");
    // The engine is found by its control's class, as the splash window finds it.
    setDefault(HKEY_CLASSES_ROOT, std::string("CLSID\\") + frmSplash::kCoreClassID + "\\InprocServer32",
               "/opt/orbel/liborbel.so");
    struct Case {
        const char* name;
        std::string module;
        std::string component;
    };
    const Case cases[] = {
        {"STDRENDER", "/opt/orbel/stdrender.so", ""},
        {"RDRLIB", "/opt/orbel/rdrlib.so", ""},
        {"stdrender", "", ""},  // the two stand-ins match exactly
        {"IMPTEST", "/opt/orbel/imptest.so", ""},
        {"PANELKIT.OCX", "", "/opt/orbel/panelkit.so"},
        {"panelkit.ocx", "", "/opt/orbel/panelkit.so"},
        {"OBCTRLS.OCX", "", "/opt/orbel/obctrls.so"},
        {"TREVAST.OCX", "", "/opt/orbel/liborbel.so"},
        {"OTHER.OCX", "", ""},
        {"", "", ""},
    };
    // Each name goes through both look-ups, so the empty column also shows that a module name is
    // no component and a component name no module.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r::GetModuleServerPath(c.name), c.module);
        EXPECT_EQ(r::GetComponentServerPath(c.name), c.component);
    }
}

}  // namespace
