// The DXF import module as the engine meets it: registered by its own script, made by its
// class ID, given options and files, delivering through the engine's import sink, and found
// by a document's settings to import a file into a new area.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cmath>
#include <map>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OADOC.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/DXFCOLOR.h"
#include "core/exchange/DXFPARSE.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/MODMAN.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/tests/ogr_testing.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/DATASET.h"
#include "core/view/COREAPP.h"
#include "modules/common/tests/import_module_testing.h"
#include "modules/drawex_in/DRAWEX_IN.h"
#include "core/exchange/tests/dxf_testing.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "platform/sys/library.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/testing/recorded_reports.h"
#include "platform/ui/prompter.h"

using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

namespace {

namespace fs = std::filesystem;
using dxftest::Dxf;
using dxftest::Section;

// Given to the area in the test that drives the import through the sink, which then expects the
// same number from the object's GetAreaID.
constexpr std::int32_t AREA_ID = 0x10002;

// Takes every report box whole.
using Reports = platform::testing::RecordedReports;

// Loads the module library, looks the export up by name and calls it with no arguments. If the
// library can't be loaded, the check is recorded and E_FAIL comes back, so the null pointer is not
// followed. The name must be one the library exports, because the function is called straight
// away.
HRESULT ModuleEntry(const char* name) {
    platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(DRAWEX_IN_MODULE);
    EXPECT_NE(module, nullptr);
    if (!module) return E_FAIL;
    return module->function<HRESULT (*)()>(name)();
}

// Files written by the tests go under the test home. Names used by several tests must not clash in
// a way that matters, as a later write takes the place of an earlier one.
std::string Home(const std::string& name) { return (platform::testing::testHome() / name).string(); }

// A drawing in metres: a LAYER table, the blocks given and the entities.
std::string Drawing(const std::string& entities, const std::string& blocks = "") {
    return Section("HEADER", Dxf({{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {9, "$EXTMAX"}, {10, "1000"}, {20, "1000"}})) +
           Section("TABLES", Dxf({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Roads"}, {62, "-3"}, {6, "DOT"},
                                  {70, "1"}, {0, "LAYER"}, {2, "Water"}, {62, "5"}, {6, "ZIGZAG"}, {0, "ENDTAB"}})) +
           blocks + Section("ENTITIES", entities) + Dxf({{0, "EOF"}});
}
// Two lines, a closed polyline, a text and a point.
const std::string kEntities =
    Dxf({{0, "LINE"}, {8, "Roads"}, {10, "100"}, {20, "200"}, {11, "300"}, {21, "200"}, {0, "LINE"}, {8, "Roads"},
         {10, "300"}, {20, "200"}, {11, "300"}, {21, "400"}, {1001, "ROADS"}, {1002, "{"}, {1000, "A12"}, {1002, "}"},
         {0, "POLYLINE"}, {8, "Water"}, {70, "1"}, {0, "VERTEX"}, {10, "500"}, {20, "500"}, {0, "VERTEX"}, {10, "600"},
         {20, "500"}, {0, "VERTEX"}, {10, "600"}, {20, "600"}, {0, "SEQEND"}, {0, "TEXT"}, {8, "Names"}, {1, "MILL"},
         {10, "120"}, {20, "210"}, {40, "5"}, {0, "POINT"}, {8, "Water"}, {10, "550"}, {20, "550"}});

// Collects what the sink announces during one import. Each row is flattened to "table|text|id", so
// that a whole import can be compared as a list of strings, order included.
struct Heard {
    int features = 0;
    std::vector<std::string> rows;
};
// The context is the address given to AddHandler, so it must point to a Heard that is still alive.
// The parameter is read as an attribute block only under the attributes code; other codes are
// passed over.
void Listen(std::int32_t code, void* parameter, void*, void* context, bool*) {
    auto* heard = static_cast<Heard*>(context);
    if (code == IMPORT_NOTIFY_NEW_FEATURE) ++heard->features;
    if (code == IMPORT_NOTIFY_ATTRIBUTES) {
        auto* block = static_cast<clsAttributeBlock*>(parameter);
        heard->rows.push_back(std::string(block->table) + "|" + block->text + "|" + std::to_string(block->id));
    }
}

// The filter's import of the file into the sink, what the sink tells heard on the way.
HRESULT ImportHeard(IMapImportFilter* filter, const std::string& path, clsImportSink& sink, Heard& heard) {
    // The address of heard is both the handler's key and the context Listen gets back. It is
    // removed after the import, whatever the result, so that the sink keeps no pointer to an
    // object that may end before it does.
    sink.AddHandler(&heard, &Listen);
    const HRESULT hr = filter->Import(path.c_str(), static_cast<IUnknown*>(&sink));
    sink.RemoveHandler(&heard);
    return hr;
}

// Copies the list into a vector in the list's order, so tests can index it. The pointers are
// handed on as GetAt gives them, and nothing here releases them.
std::vector<clsDrawnObject*> Objects(clsList* list) {
    std::vector<clsDrawnObject*> out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        list->GetAt(i, &object);
        out.push_back(object);
    }
    return out;
}

// The IDs in the order the objects were created, which is what lets a test compare them with a
// plain list.
std::vector<std::int32_t> IDs(clsImportSink& sink) {
    std::vector<std::int32_t> ids;
    for (clsDrawnObject* o : Objects(sink.GetCreatedObjects())) ids.push_back(o->GetID());
    return ids;
}

// The importer made by its class ID, the module registered first.
struct Importer {
    // The checks are EXPECT because gtest's ASSERT macros return from the function and can't be
    // used in a constructor. A failure therefore leaves filter null, and most tests assert on it
    // before the first import.
    Importer() {
        // Registering for each importer keeps the tests independent of their order: the
        // registration test ends by unregistering the module, and CoCreateInstance finds the class
        // through its registry entries.
        EXPECT_EQ(ModuleEntry("DllRegisterServer"), S_OK);
        EXPECT_EQ(CoCreateInstance(drawex::CLSID_DXFImporter, nullptr, CLSCTX_INPROC_SERVER, IID_IMapImportFilter,
                                   reinterpret_cast<void**>(&filter)),
                  S_OK);
    }
    // Gives back the one reference CoCreateInstance returned. An Importer is passed on by
    // reference, since a copy would release the same pointer a second time.
    ~Importer() {
        if (filter) filter->Release();
    }
    // Options stay with the filter between imports, apart from EMPTY and MINFEATUREID, which last
    // for one import. Tests that share an importer between cases depend on this.
    HRESULT Set(const char* name, const clsVariant& value) const { return filter->SetOption(clsNamedValue(name, value)); }
    IMapImportFilter* filter = nullptr;
};

// On/off options are taken as CV_BYTE values and not as longs: EMPTY given as a long is refused.
// This helper keeps the type right.
clsVariant Byte(std::uint8_t b) {
    clsVariant v(CV_BYTE);
    v.Value.Byte = b;
    return v;
}

// The module manager is shared by the whole process. It is emptied before and after each test, so
// that a module listed by one test, or by a document's settings, can't be found by the next.
class DXFImportModule : public testing::Test {
protected:
    void SetUp() override { GetModuleManager()->RemoveAll(); }
    void TearDown() override { GetModuleManager()->RemoveAll(); }
};

}  // namespace

// Follows the registration from both ends. The versioned name leads to the class ID, the plain
// name to the versioned one, and the class ID to its server and type library. Unregistering must
// then undo the module's own keys and leave the parents that other modules use.
TEST_F(DXFImportModule, RegistersItsClassFormatsAndCategoryAndKeepsTheSharedKeys) {
    ASSERT_EQ(ModuleEntry("DllRegisterServer"), S_OK);
    const std::string clsid = drawex::CLSID_DXFImporter.to_string();
    EXPECT_EQ(clsid, "{2E375369-002A-CC7A-9691-754EC2C8E993}");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DRAWEX_IN.1\\CLSID")->getString(), clsid);
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DRAWEX_IN\\CurVer")->getString(), "DRAWEX_IN.1");
    // Kept in a variable and asserted, because the threading model is read through it on the next
    // line but one.
    auto server = Key::open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->getString("ThreadingModel"), "Apartment");
    // The type library has an ID of its own, which differs from the class ID only in its first
    // group: 2E37536A against 2E375369.
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\TypeLib")->getString(),
              "{2E37536A-002A-CC7A-9691-754EC2C8E993}");
    // The class ID is stored twice under the machine's keys: once under the module's own name and
    // once in the Import category. Both values are named DRAWEX_IN.
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\DRAWEX_IN")->getString("DRAWEX_IN"), clsid);
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories\\Import")->getString("DRAWEX_IN"), clsid);
    // The engine's registry reads the formats from the class's key.
    GetModuleManager()->AddModule("Import", 1, "DRAWEX_IN", 0, "DRAWEX_IN", drawex::CLSID_DXFImporter);
    clsModule* module = nullptr;
    ASSERT_TRUE(GetModuleManager()->FindModule("Import", &module));
    // The value is a label and a file pattern with a bar between them.
    EXPECT_EQ(module->GetRegistryValue("FileFormats"), "DXF|*.dxf");

    // From here on the class can't be created until the module is registered again. The versioned
    // name and the class's key must be gone, while CLSID, Categories and Modules must still exist,
    // as they hold the entries of other modules too.
    ASSERT_EQ(ModuleEntry("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "DRAWEX_IN.1"));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "CLSID\\" + clsid));
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_TRUE(Key::exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories"));
    EXPECT_TRUE(Key::exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules"));
}

// One importer takes all the options in turn. A name alone is not enough: the value must have the
// option's own type, and a unit factor must also be above zero.
TEST_F(DXFImportModule, OptionsAreTakenByNameAndTypeOnly) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    struct Case {
        const char* name;
        clsVariant value;
        HRESULT result;
    };
    // The first eight are the known options, some in other cases to show that case doesn't count.
    // The rest are refused for one reason each: a long where a byte or a double is wanted, a
    // factor of 0 or -5, a name the module doesn't know, and an empty name.
    const Case cases[] = {
        {"EMPTY", Byte(0), S_OK},
        {"minfeatureid", MakeLongVariant(5), S_OK},
        {"TRANSLATE", clsVariant(CV_POINT), S_OK},
        {"UseTrueArcs", Byte(1), S_OK},
        {"READZ", Byte(0), S_OK},
        {"UNITS", MakeDoubleVariant(1000.0), S_OK},
        {"EXPLODEDXFBLOCKS", Byte(0), S_OK},
        {"UNITSPERMETRE", MakeDoubleVariant(1e6), S_OK},
        {"EMPTY", MakeLongVariant(1), E_FAIL},
        {"UNITS", MakeLongVariant(1000), E_FAIL},
        {"UNITS", MakeDoubleVariant(0.0), E_FAIL},
        {"UNITS", MakeDoubleVariant(-5.0), E_FAIL},
        {"INIFILEPATH", MakeTextVariant("x.ini"), E_FAIL},
        {"", Byte(1), E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importer.Set(c.name, c.value), c.result);
    }
    // A named value made with no arguments, so with no option chosen, is refused like an unknown
    // name.
    EXPECT_EQ(importer.filter->SetOption(clsNamedValue()), E_FAIL);
    EXPECT_EQ(importer.filter->Reserved(0), E_NOTIMPL);
}

// Each case breaks one condition and leaves the others good, so that the result tells which check
// answered. The results differ on purpose: a wrong argument, a file of another kind, a sink
// without the right interface and a file that can't be opened must be told apart.
TEST_F(DXFImportModule, ImportRefusesWhatItCannotReadOrOpen) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    const std::string good = dxftest::WriteFile(Home("good.dxf"), Drawing(kEntities));
    // The same content as the good file under another extension. Its refusal shows that the name
    // decides, not what is inside.
    const std::string text = dxftest::WriteFile(Home("good.txt"), Drawing(kEntities));
    clsImportSink sink;
    IUnknown* unknown = static_cast<IUnknown*>(&sink);
    // A COM object that has no interface to offer. Its counts are constant because it lives on the
    // stack and must never delete itself.
    struct NoSink final : IUnknown {
        // The comma expression first clears the output pointer, as COM asks of a failed query, and
        // then returns the error.
        HRESULT QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } noSink;
    struct Case {
        const char* label;
        const char* path;
        IUnknown* sink;
        HRESULT result;
    };
    const std::string missing = Home("missing.dxf");
    const std::string folder = Home("folder.dxf");
    // A folder whose name ends in .dxf passes the check of the name and fails only when it is
    // opened, which gives the same answer as a missing file.
    fs::create_directories(folder);
    const Case cases[] = {
        {"no path", nullptr, unknown, E_INVALIDARG},
        {"no sink", good.c_str(), nullptr, E_INVALIDARG},
        {"not DXF", text.c_str(), unknown, E_FAIL},
        {"short name", "x", unknown, E_FAIL},
        {"no sink face", good.c_str(), &noSink, E_NOINTERFACE},
        // No other filter is tried on a file nobody can open.
        {"missing file", missing.c_str(), unknown, E_ACCESSDENIED},
        {"a folder", folder.c_str(), unknown, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(importer.filter->Import(c.path, c.sink), c.result);
    }
    // The same sink served every case that had one, so a single object left behind by any refusal
    // would show here.
    EXPECT_EQ(sink.GetCreatedObjects()->GetCount(), 0);
}

// Takes one small drawing through the whole import and checks what comes out at each side: the
// objects in the sink's list, and the layer and attribute rows its handlers hear.
TEST_F(DXFImportModule, FeaturesLayersAndRowsGoThroughTheSink) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    // Lower case is a DXF file too.
    const std::string path = dxftest::WriteFile(Home("roads.dxf"), Drawing(kEntities));
    // Sets the file's time back a day. Otherwise a timestamp taken from the clock at import could
    // not be told from one taken from the file.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
    clsImportSink sink;
    Heard heard;
    ASSERT_EQ(ImportHeard(importer.filter, path, sink, heard), S_OK);

    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    ASSERT_EQ(objects.size(), 5u);
    // No entity in this drawing has a handle, so the IDs are counted. With MINFEATUREID at 1 the
    // first is 2.
    EXPECT_EQ(IDs(sink), (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
    EXPECT_TRUE(objects[0]->IsKindOf(CLASSID_POLYLINE));
    // The polyline's flag 70 is 1, which closes it. Its first vertex is not repeated in the file.
    EXPECT_TRUE(objects[2]->IsClosed());
    ASSERT_TRUE(objects[3]->IsKindOf(CLASSID_TEXT));
    EXPECT_EQ(static_cast<clsText*>(objects[3])->GetText(), "MILL");
    EXPECT_TRUE(objects[4]->IsKindOf(CLASSID_SYMBOL));
    clsDPoint p;
    // Point 1 is the second line's end, (300, 400) in the drawing. At 1000000 micro-units per unit
    // this becomes (300e6, 400e6).
    objects[1]->GetPoint(1, &p);
    EXPECT_EQ(p.x, 300e6);  // metres to micro-units
    EXPECT_EQ(p.y, 400e6);
    const auto day = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch() - std::chrono::hours(24))
                         .count();
    // Timestamps are compared in seconds since the epoch. The clock is read once when the file's
    // time is set and again here, so a few seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(objects[0]->GetTimestamp().GetValue()), static_cast<double>(day), 5.0);

    const std::string grey = std::to_string(DXFColourToRGB(3));
    const std::string blue = std::to_string(DXFColourToRGB(5));
    // Fields are separated by \x01. A layer's definition has 2147483647 in place of a feature ID
    // and comes before the first feature on it; Names is not in the table, so it is defined late
    // and with default values. For Roads, colour -3 gives colour 3 and Visible=0, and flag 70 of 1
    // gives Locked=1. The literal is split before Color because C is a hexadecimal digit and would
    // be read as part of the \x escape.
    const std::vector<std::string> rows = {
        "Layers|Name=Roads\x01" "Color=" + grey + "\x01LineStyle=242\x01Locked=1\x01Visible=0|2147483647",
        "Layers|Name=Water\x01" "Color=" + blue + "\x01LineStyle=240\x01Locked=0\x01Visible=1|2147483647",
        "Layers|Name=Roads|2",
        "Layers|Name=Roads|3",
        "DXF-EE|Application=ROADS\x01Value1=A12|3",
        "Layers|Name=Water|4",
        "Layers|Name=Names\x01" "Color=0\x01LineStyle=240\x01Locked=0\x01Visible=1|2147483647",
        "Layers|Name=Names|5",
        "Layers|Name=Water|6",
    };
    // The whole list is compared, so a row too many, or one in the wrong place, fails as well as a
    // wrong text.
    EXPECT_EQ(heard.rows, rows);
    EXPECT_EQ(heard.features, 5);
}

// One importer runs all the cases in order, which is how the return of EMPTY and MINFEATUREID to
// their first values is tested. Reordering the cases, or making an importer for each, would lose
// that.
TEST_F(DXFImportModule, IDsCountFromTheOptionOrComeFromHandlesAndTheOptionsGoBack) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    const std::string points = Dxf({{0, "POINT"}, {10, "1"}, {0, "POINT"}, {10, "2"}});
    const std::string counted = dxftest::WriteFile(Home("counted.dxf"), Drawing(points));
    // Handles are hexadecimal in either case: 1A is 26 and 2aF is 687. The upper-case extension is
    // accepted as well.
    const std::string handled = dxftest::WriteFile(
        Home("handled.DXF"), Drawing(Dxf({{0, "POINT"}, {5, "1A"}, {0, "POINT"}, {5, "2aF"}})));
    // The first point has a handle and the second has none. That is an error only while handles
    // are to become the IDs.
    const std::string broken = dxftest::WriteFile(
        Home("broken.dxf"), Drawing(Dxf({{0, "POINT"}, {5, "1A"}, {0, "POINT"}, {10, "3"}})));
    // The path is a reference to one of the strings above, which outlive the table. The set
    // function runs just before its own import, so an option reaches that case and, if it didn't
    // go back, the following ones.
    struct Case {
        const char* label;
        std::function<void()> set;
        const std::string& path;
        HRESULT result;
        std::vector<std::int32_t> ids;
    };
    // "back to 1" passes only if the 10 set before it was dropped, and "a handle missing" fails as
    // expected only if EMPTY went back to true after the case before it. With EMPTY off the
    // handles are not used and counting gives 2 and 3, even for the file that has them.
    const Case cases[] = {
        {"as made", [] {}, counted, S_OK, {2, 3}},
        {"from 10", [&] { importer.Set("MINFEATUREID", MakeLongVariant(10)); }, counted, S_OK, {11, 12}},
        {"back to 1", [] {}, counted, S_OK, {2, 3}},
        {"handles", [] {}, handled, S_OK, {0x1A, 0x2AF}},
        {"handles, area not empty", [&] { importer.Set("EMPTY", Byte(0)); }, handled, S_OK, {2, 3}},
        {"a handle missing", [] {}, broken, E_FAIL, {}},
        {"a handle missing, area not empty", [&] { importer.Set("EMPTY", Byte(0)); }, broken, S_OK, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.set();
        // A recorder and a sink for each case, so that the count of messages and the list of
        // objects start at nothing.
        Reports reports;
        clsImportSink sink;
        EXPECT_EQ(importer.filter->Import(c.path.c_str(), static_cast<IUnknown*>(&sink)), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(IDs(sink), c.ids);
            EXPECT_TRUE(reports.Texts().empty());
        } else {
            // The header's 18 lines, the tables' 30, the entities' up to the ENDSEC after the POINT.
            ASSERT_EQ(reports.Texts().size(), 1u);
            EXPECT_NE(reports.Texts()[0].find("Error reading DXF on or before line 62:\n"
                                              "Expected handle for entity was not found\n"),
                      std::string::npos)
                << reports.Texts()[0];
        }
    }
}

// A block whose name starts with *DYNX is copied into features even though exploding is off, while
// the attribute of the insert becomes a row and not an object.
TEST_F(DXFImportModule, ADynamicBlocksMemberBecomesAFeatureWithTheAttributesAndArcsStayArcs) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    ASSERT_EQ(importer.Set("USETRUEARCS", Byte(1)), S_OK);
    // Off on purpose: the single object must still be the arc and not a symbol of the block.
    ASSERT_EQ(importer.Set("EXPLODEDXFBLOCKS", Byte(0)), S_OK);
    // The arc runs from 350 to 10 degrees, across zero, so its end angle is smaller than its
    // start. Its layer is not given; the insert below has one.
    const std::string blocks =
        Section("BLOCKS", Dxf({{0, "BLOCK"}, {2, "*DYNX1"}, {70, "1"}, {10, "1"}, {20, "1"}, {0, "ARC"}, {10, "2"},
                               {20, "2"}, {40, "1"}, {50, "350"}, {51, "10"}, {0, "ENDBLK"}}));
    const std::string insert = Dxf({{0, "INSERT"}, {8, "Signs"}, {2, "*DYNX1"}, {10, "50"}, {20, "60"}, {66, "1"},
                                    {0, "ATTRIB"}, {2, "ROAD"}, {1, "A12"}, {0, "SEQEND"}});
    const std::string path = dxftest::WriteFile(Home("dynamic.dxf"), Drawing(insert, blocks));
    clsImportSink sink;
    Heard heard;
    ASSERT_EQ(ImportHeard(importer.filter, path, sink, heard), S_OK);
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    // Exactly one object: neither the insert itself nor its ATTRIB adds another.
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_TRUE(objects[0]->IsKindOf(CLASSID_CIRCULAR_ARC));
    const auto* arc = static_cast<clsCircularArc*>(objects[0]);
    // The member's centre is (1, 1) from the base; the insert puts the base at (50, 60).
    EXPECT_EQ(arc->GetCentre().x, 51e6);
    EXPECT_EQ(arc->GetCentre().y, 61e6);
    EXPECT_NEAR(arc->GetRadius(), 1e6, 1e3);  // the arc takes its radius from its first point, kept to the millimetre
    // Guards the reading of the last two rows, since size() - 2 would wrap round on a shorter
    // list.
    ASSERT_GE(heard.rows.size(), 2u);
    // The member took ID 2 in its block's shape; the insert's copy of it takes the next.
    EXPECT_EQ(heard.rows[heard.rows.size() - 2], "Layers|Name=Signs|3");
    EXPECT_EQ(heard.rows.back(), "DXF|ROAD=A12|3");
}

// Three stages: sections in the wrong order, the same content in the right order as a control, and
// then that valid file cut short at many places. Without the control, the failures of the cuts
// would prove little.
TEST_F(DXFImportModule, AMalformedOrCutDrawingFailsWithTheReadersMessageAndNeverCrashes) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    const std::string blocks =
        Section("BLOCKS", Dxf({{0, "BLOCK"}, {2, "*DYNX1"}, {70, "1"}, {10, "1"}, {20, "1"}, {0, "ARC"}, {10, "2"},
                               {20, "2"}, {40, "1"}, {50, "350"}, {51, "10"}, {0, "ENDBLK"}}));
    const std::string insert = Dxf({{0, "INSERT"}, {2, "*DYNX1"}, {10, "50"}, {20, "50"}, {66, "1"}, {0, "ATTRIB"},
                                    {2, "T"}, {1, "V"}, {0, "SEQEND"}});
    {
        // BLOCKS before HEADER: out of order.
        Reports reports;
        clsImportSink sink;
        // The block section is put in front of the whole drawing, so the reader meets HEADER after
        // BLOCKS.
        const std::string path = dxftest::WriteFile(Home("order.dxf"), blocks + Drawing(kEntities + insert));
        EXPECT_EQ(importer.filter->Import(path.c_str(), static_cast<IUnknown*>(&sink)), E_FAIL);
        ASSERT_EQ(reports.Texts().size(), 1u);
        EXPECT_NE(reports.Texts()[0].find("Section in incorrect order"), std::string::npos);
    }
    // Blocks in their place; then every cut of the file.
    const std::string valid = Drawing(kEntities + insert, blocks);
    const std::string path = Home("cut.dxf");
    dxftest::WriteFile(path, valid);
    {
        Reports reports;
        clsImportSink sink;
        ASSERT_EQ(importer.filter->Import(path.c_str(), static_cast<IUnknown*>(&sink)), S_OK);
        // Five objects from the plain entities and one copied from the block's only member.
        EXPECT_EQ(sink.GetCreatedObjects()->GetCount(), 6);
        EXPECT_TRUE(reports.Texts().empty());
    }
    // Cuts every third byte, beginning with an empty file. Lines vary in length, so cuts fall
    // within codes, within values and at line ends, for a third of the imports that every length
    // would need.
    for (std::size_t length = 0; length < valid.size(); length += 3) {
        SCOPED_TRACE(length);
        dxftest::WriteFile(path, valid.substr(0, length));
        Reports reports;
        clsImportSink sink;
        const HRESULT hr = importer.filter->Import(path.c_str(), static_cast<IUnknown*>(&sink));
        // A cut may still leave something readable, so success is allowed. What is not allowed is
        // another error code, or a failure without its one message.
        ASSERT_TRUE(hr == S_OK || hr == E_FAIL) << hr;
        if (hr == E_FAIL) {
            ASSERT_EQ(reports.Texts().size(), 1u);
            // Searching backwards from position 0 can only match at the start, so this checks that
            // the report begins with these words.
            EXPECT_EQ(reports.Texts()[0].rfind("Error reading DXF on or before line ", 0), 0u) << reports.Texts()[0];
        }
    }
}

// Reads the same file with another library and compares feature by feature. This relies on both
// giving the features in file order, so the counts are asserted equal before indexing.
TEST_F(DXFImportModule, OGRReadsTheSameGeometryFromTheFixture) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    const std::string path = dxftest::WriteFile(Home("ogr.dxf"), Drawing(kEntities));
    clsImportSink sink;
    ASSERT_EQ(importer.filter->Import(path.c_str(), static_cast<IUnknown*>(&sink)), S_OK);
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    const std::vector<ogrtest::OgrFeature> ogr = ogrtest::ReadWithOgr(path);
    ASSERT_EQ(ogr.size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(ogr[i].wkt);
        // The layers in the order of kEntities: two lines on Roads, the polyline on Water, the
        // text on Names and the point on Water.
        EXPECT_EQ(ogr[i].fields.at("Layer"), i == 3 ? "Names" : (i == 0 || i == 1 ? "Roads" : "Water"));
        std::vector<std::pair<double, double>> ours;
        // The number of points is not asked for: GetPoint answers non-zero past the last one,
        // which ends the loop. Objects other than polylines are compared by their first point
        // only, so the loop stops after it.
        for (std::int32_t k = 0;; ++k) {
            clsDPoint p;
            if (objects[i]->GetPoint(k, &p) != 0) break;
            ours.emplace_back(p.x / 1e6, p.y / 1e6);
            if (!objects[i]->IsKindOf(CLASSID_POLYLINE)) break;
        }
        // OGR repeats a closed ring's first point.
        if (objects[i]->IsClosed()) ours.push_back(ours.front());
        ogrtest::ExpectPoints(ogr[i], ours);
    }
}

namespace {

// A new current document (a single file, its work in a state folder) whose settings list
// the module; the module is found in its build folder.
class ModuleDocument {
public:
    // The environment variable tells where modules are looked for, and the old state folder and
    // document are deleted so that nothing from an earlier test is picked up. The constructor
    // can't use ASSERT, so the outcome is kept in created and tests must check that before using
    // the document.
    ModuleDocument() {
        platform::sys::setEnv("ORBEL_MODULE_PATH", fs::path(DRAWEX_IN_MODULE).parent_path().string());
        fs::remove_all(Home("state"));
        fs::remove(Home("town.doc"));
        fs::create_directories(Home("state"));
        const std::string ini = Home("dxf.ini");
        // The stream is a temporary and closes at the end of this statement, so the settings are
        // fully written before the document is given the file's name.
        std::ofstream(ini) << symtest::WithSymbolFiles(
            "[Paths]\nState=" + Home("state") +
            "\n[General]\nDocumentStorageType=qdf\nWorkStorageType=filesystem\nCheckpointStorageType=filesystem\n"
            "[Compatibility]\nPreDatasetVB=0\n[Modules]\nImport.1=DRAWEX_IN\n");
        doc = std::make_unique<clsCoreDoc>();
        // Makes this document the application's current one and keeps the one it replaces, which
        // the destructor puts back.
        m_pPrevious = GetCoreApp()->SetDoc(doc.get());
        doc->SetIniFileName(ini.c_str());
        created = doc->CreateDocument(Home("town.doc").c_str());
        // NewMapDocument's reference is adopted, not added to, so the smart pointer's release is
        // the only one needed.
        face = platform::com::Ptr<IMapDocument>::adopt(NewMapDocument(doc.get()));
    }

    // The document's ImportFileTo of the file into a new area of any source that takes it;
    // its answer.
    std::int32_t ImportFileTo(const std::string& path) const {
        using platform::com::Variant;
        // Calls by name through late binding, the way a script would, so the automation layer is
        // tested along with the import.
        platform::com::Late late(face.get());
        const Variant answer = late.call("ImportFileTo", {Variant::from_utf8(path), Variant(std::int32_t{0}),
                                                          Variant(std::int32_t{ANY_AREA_NUMBER}), Variant(true)});
        // An answer that isn't a 32-bit integer turns into a value no test expects, so that it
        // can't pass for 0, which means success.
        return answer.vt == platform::com::VT_I4 ? answer.lVal : -12345;
    }
    // The automation object was made over the document, so it is released first. The document is
    // destroyed next, and only then does the application get its previous one back.
    ~ModuleDocument() {
        face = {};
        doc.reset();
        GetCoreApp()->SetDoc(m_pPrevious);
        platform::sys::unsetEnv("ORBEL_MODULE_PATH");
    }

    std::unique_ptr<clsCoreDoc> doc;
    platform::com::Ptr<IMapDocument> face;
    bool created = false;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

}  // namespace

// The whole path from a settings file to features in the dataset: nothing here creates the
// importer or adds it to the module manager by hand.
TEST_F(DXFImportModule, TheDocumentsSettingsFindTheModuleAndAFileBecomesANewArea) {
    Reports reports;  // a document without registered data sources says so
    ModuleDocument d;
    ASSERT_TRUE(d.created);
    // Creating the document may report something of its own. The count taken here lets the test
    // ask that the import add nothing to it.
    const std::size_t told = reports.Texts().size();
    // The fixture emptied the manager before the test, so this entry can only come from the
    // Import.1 line of the settings.
    EXPECT_EQ(GetModuleManager()->GetModuleListText(), "DRAWEX_IN;");
    const std::string path = dxftest::WriteFile(Home("town.dxf"), Drawing(kEntities));
    clsDataset* world = d.doc->GetWorldDataSource();
    // Walks the dataset's areas: null asks for the first, each area for the one after it, and null
    // ends the walk.
    const auto areas = [world] {
        std::vector<clsArea*> out;
        for (clsArea* a = world->GetNextArea(nullptr); a; a = world->GetNextArea(a)) out.push_back(a);
        return out;
    };
    const std::vector<clsArea*> before = areas();
    ASSERT_EQ(d.ImportFileTo(path), 0);
    EXPECT_EQ(reports.Texts().size(), told) << testing::PrintToString(reports.Texts());
    std::vector<clsArea*> after = areas();
    // Takes away the areas that were there before, compared by address. What is left must be the
    // one area the import made.
    std::erase_if(after, [&](clsArea* a) { return std::find(before.begin(), before.end(), a) != before.end(); });
    ASSERT_EQ(after.size(), 1u);
    clsArea* area = after[0];
    EXPECT_EQ(world->GetFeatureCount(area->GetAreaID()), 5);
    EXPECT_EQ(area->GetCharacteristicSize(), -2);
    // Five counted features have the IDs 2 to 6. The lookup is by ID and area together.
    for (std::int32_t id = 2; id <= 6; ++id) {
        SCOPED_TRACE(id);
        clsDrawnObject* feature = world->FindFeature(id, area->GetAreaID(), nullptr);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->GetAreaID(), area->GetAreaID());
    }
    clsDPoint p;
    // The loop above has already asserted that feature 2 exists. Its first point is the first
    // line's start, (100, 200) in the drawing.
    world->FindFeature(2, area->GetAreaID(), nullptr)->GetPoint(0, &p);
    EXPECT_EQ(p.x, 100e6);
    EXPECT_EQ(p.y, 200e6);
}

TEST_F(DXFImportModule, TheSamplesDrawingLandsOnTheSheet) {
    Reports reports;
    ModuleDocument d;
    ASSERT_TRUE(d.created);
    // The folder is a constant supplied by the build, so this test reads the sample drawing where
    // it lies and not a copy.
    const std::string drawing = (fs::path(ORBEL_SAMPLE_FOLDER) / "roads.dxf").string();
    ASSERT_EQ(d.ImportFileTo(drawing), 0);
    clsDataset* world = d.doc->GetWorldDataSource();
    clsArea* area = nullptr;
    // No list of areas was taken beforehand; the new one is recognised by having features. If
    // several had some, the last would be taken.
    for (clsArea* a = world->GetNextArea(nullptr); a; a = world->GetNextArea(a))
        if (world->GetFeatureCount(a->GetAreaID()) > 0) area = a;
    ASSERT_NE(area, nullptr);
    // Six features, so the IDs run from 2 to 7 in the loop below.
    EXPECT_EQ(world->GetFeatureCount(area->GetAreaID()), 6);
    // Every feature within the 1 km sheet of micro-units.
    for (std::int32_t id = 2; id <= 7; ++id) {
        SCOPED_TRACE(id);
        clsDrawnObject* feature = world->FindFeature(id, area->GetAreaID(), nullptr);
        ASSERT_NE(feature, nullptr);
        Rectangle bounds;
        feature->GetExtent(&bounds);
        // Units are micro-units: 1 km is 1000 m times 1e6, which gives the upper limit of 1e9.
        EXPECT_GE(bounds.MinX(), 0.0);
        EXPECT_GE(bounds.MinY(), 0.0);
        EXPECT_LE(bounds.MaxX(), 1e9);
        EXPECT_LE(bounds.MaxY(), 1e9);
    }
}

namespace {

// An output that takes everything: the reader on its own, as the engine's import runs it.
struct Accepting final : IDXFParserOutput {
    void Layer(const clsDXFLayer&) override {}
    void CharacteristicSize(std::int16_t) override {}
    bool Entity(const clsDXFEntity&, bool, const std::vector<std::string>&, std::string*) override { return true; }
    bool HasShape(const std::string&) override { return false; }
    void Progress(std::uint64_t, std::uint64_t) override {}
};

// The module's import of the text: its answer and what it reported.
struct Outcome {
    HRESULT hr;
    std::vector<std::string> reports;
    std::vector<clsDrawnObject*> objects;
};
// Writes the text, imports it and gathers all that a test needs. The sink belongs to the caller
// because the outcome holds raw pointers taken from its list. The recorder lives only in this
// call, so the messages are copied into the outcome.
Outcome ImportText(const Importer& importer, clsImportSink& sink, const std::string& name, const std::string& text) {
    Reports reports;
    const std::string path = dxftest::WriteFile(Home(name), text);
    const HRESULT hr = importer.filter->Import(path.c_str(), static_cast<IUnknown*>(&sink));
    return {hr, reports.Texts(), Objects(sink.GetCreatedObjects())};
}

// The beginning of the report as the module words it. Tests look for it within the message, so
// more text may follow.
std::string Report(long line, const std::string& message) {
    return "Error reading DXF on or before line " + std::to_string(line) + ":\n" + message + "\n";
}

// Where a point of a shape's member lands, in micro-units.
using Placing = std::function<std::pair<double, double>(double, double)>;

// A feature's points as placed on the map, in metres: a symbol's are its shape's members'
// (symbols within shapes followed), scaled, turned and moved as it places them.
void PlacedPoints(const clsDrawnObject* object, const Placing& place, std::vector<std::pair<double, double>>& out) {
    if (object->IsKindOf(CLASSID_SYMBOL)) {
        const auto* symbol = static_cast<const clsSymbol*>(object);
        clsDPoint at;
        symbol->GetPoint(0, &at);
        // Angles are integers with 2147483648 as half a turn, so 1073741824 becomes a quarter
        // turn, pi / 2.
        const double turn = static_cast<double>(symbol->GetAngle()) * std::numbers::pi / 2147483648.0;
        const double sx = symbol->GetScaleX(), sy = symbol->GetScaleY();
        // Scaling comes first, then the turn, then the move, and last the placing of the symbol
        // around it; another order would give other points. With a scale of 2 by 1, a quarter turn
        // and a position of (10, 0), the member point (1, 0) goes to (2, 0), then (0, 2), then
        // (10, 2). The capture is by copy, so the outer placing is held by value at each depth.
        const Placing inner = [=](double x, double y) {
            const double u = x * sx, v = y * sy;
            return place(at.x + u * std::cos(turn) - v * std::sin(turn), at.y + u * std::sin(turn) + v * std::cos(turn));
        };
        const clsShape* shape = symbol->GetHeldShape();
        const clsFeatureList* members = shape ? shape->GetFeatureList() : nullptr;
        // A symbol whose shape is missing or has no members counts as a single point at its own
        // position. It goes through place and not inner, as inner would add that position a second
        // time.
        if (!members || members->GetCount() == 0) {
            const auto [x, y] = place(at.x, at.y);
            out.emplace_back(x / 1e6, y / 1e6);
            return;
        }
        for (std::int32_t i = 0; i < members->GetCount(); ++i) {
            clsDrawnObject* member = nullptr;
            members->GetAt(i, &member);
            if (member) PlacedPoints(member, inner, out);
        }
        return;
    }
    // The same reading as in the OGR test: polylines give every point until GetPoint answers
    // non-zero, other objects only their first.
    for (std::int32_t k = 0;; ++k) {
        clsDPoint p;
        if (object->GetPoint(k, &p) != 0) break;
        const auto [x, y] = place(p.x, p.y);
        out.emplace_back(x / 1e6, y / 1e6);
        if (!object->IsKindOf(CLASSID_POLYLINE)) break;
    }
}
// The entry for objects that lie directly on the map: nothing surrounds them, so the outermost
// placing returns its input.
void PlacedPoints(const clsDrawnObject* object, std::vector<std::pair<double, double>>& out) {
    PlacedPoints(object, [](double x, double y) { return std::make_pair(x, y); }, out);
}

std::string Fixture(const char* name) { return (platform::testing::testData() / "dxf" / "ezdxf" / name).string(); }

}  // namespace

// Each text is the smallest that brings up its message. They are compared letter for letter, so
// the wording here must follow the reader's.
TEST_F(DXFImportModule, EveryMessageOfTheReaderIsReportedWithItsLine) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    const std::string eof = Dxf({{0, "EOF"}});
    struct Case {
        const char* message;
        std::string text;
        long line;
    };
    const Case cases[] = {
        {"Unrecognised section type", Section("BOGUS", "") + eof, 4},
        {"Can't find start of section", Dxf({{0, "TABLE"}}) + eof, 2},
        {"Section type aready read", Section("HEADER", "") + Section("HEADER", "") + eof, 10},
        {"Section in incorrect order", Section("ENTITIES", "") + Section("HEADER", "") + eof, 10},
        {"Error reading section ENTITIES", Section("ENTITIES", Dxf({{0, "POLYLINE"}, {0, "LINE"}})) + eof, 8},
        {"Error reading section BLOCKS", Section("BLOCKS", Dxf({{0, "BLOCK"}, {0, "BLOCK"}})) + eof, 8},
        {"Expected handle for entity was not found",
         Section("ENTITIES", Dxf({{0, "POINT"}, {5, "1A"}, {0, "POINT"}})) + eof, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        clsImportSink sink;
        const Outcome o = ImportText(importer, sink, "message.dxf", c.text);
        EXPECT_EQ(o.hr, E_FAIL);
        ASSERT_EQ(o.reports.size(), 1u);
        EXPECT_NE(o.reports[0].find(Report(c.line, c.message)), std::string::npos) << o.reports[0];
    }
}

// The limit on a line differs between the module and the engine's own use of the reader. A line of
// 255 characters shows the difference, and one of 256 shows that both then report the same error.
TEST_F(DXFImportModule, LinesOf255CharactersReadHereNotInTheEnginesImportAnd256FailInBoth) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    // The layer name is the long line; everything else in the drawing is short and valid.
    const auto drawing = [](std::size_t n) {
        return Drawing(Dxf({{0, "LINE"}, {8, std::string(n, 'L')}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "2"}}));
    };
    // Runs the reader with its default options, without the module. An empty string means that it
    // read the whole text.
    const auto engine = [](const std::string& text) {
        clsDXFParser reader{clsDXFParserOptions{}};
        reader.OpenBytes(text);
        Accepting output;
        return reader.Read(output) ? std::string() : reader.ErrorText();
    };
    {
        clsImportSink sink;
        const Outcome o = ImportText(importer, sink, "long.dxf", drawing(255));
        EXPECT_EQ(o.hr, S_OK);
        ASSERT_EQ(o.objects.size(), 1u);
        EXPECT_NE(engine(drawing(255)), "");
    }
    clsImportSink sink;
    const Outcome o = ImportText(importer, sink, "longer.dxf", drawing(256));
    EXPECT_EQ(o.hr, E_FAIL);
    ASSERT_EQ(o.reports.size(), 1u);
    const std::string told = engine(drawing(256));
    // An empty text would be found in any report, so it has to be ruled out before the search
    // below.
    ASSERT_NE(told, "");
    EXPECT_NE(o.reports[0].find(told), std::string::npos) << o.reports[0] << told;
}

// UNITS turns drawing units into micro-units and TRANSLATE is already in micro-units, so the order
// matters: an offset added first would be multiplied too.
TEST_F(DXFImportModule, TranslateMovesEveryPositionOnceAfterTheUnits) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    clsVariant offset(CV_POINT);
    offset.Value.Point = clsDPoint(7e6, -3e6);
    ASSERT_EQ(importer.Set("TRANSLATE", offset), S_OK);
    ASSERT_EQ(importer.Set("UNITS", MakeDoubleVariant(1000.0)), S_OK);  // millimetres
    const std::string blocks = Section("BLOCKS", Dxf({{0, "BLOCK"}, {2, "*U1"}, {70, "1"}, {10, "1000"}, {20, "1000"},
                                                       {0, "POINT"}, {10, "3000"}, {20, "1000"}, {0, "ENDBLK"}}));
    const std::string entities = Dxf({{0, "LINE"}, {10, "1000"}, {20, "2000"}, {11, "3000"}, {21, "4000"},
                                      {0, "INSERT"}, {2, "*U1"}, {10, "5000"}, {20, "5000"}});
    clsImportSink sink;
    const Outcome o = ImportText(importer, sink, "moved.dxf", Drawing(entities, blocks));
    ASSERT_EQ(o.hr, S_OK);
    ASSERT_EQ(o.objects.size(), 2u);
    std::vector<std::pair<double, double>> line, point;
    PlacedPoints(o.objects[0], line);
    PlacedPoints(o.objects[1], point);
    // The line's start is 1000 * 1000 + 7e6 = 8e6 and 2000 * 1000 - 3e6 = -1e6, so (8, -1) in
    // metres. Its end is 3 + 7 = 10 and 4 - 3 = 1.
    EXPECT_EQ(line, (std::vector<std::pair<double, double>>{{8, -1}, {10, 1}}));
    // The member, 2 m right of the base, copied to the insertion point: moved once.
    EXPECT_EQ(point, (std::vector<std::pair<double, double>>{{14, 2}}));
}

// Blocks become the document's shapes with their members, inserts symbols of them; an
// anonymous block's inserts are exploded when asked, and a block inserted before its
// definition fills the placeholder. Both checked against OGR's reading of the fixture.
TEST_F(DXFImportModule, BlocksBecomeShapesAndTheirInsertsSymbolsOrCopies) {
    const std::string path = Fixture("blocks.dxf");
    std::map<std::string, std::vector<std::pair<double, double>>> ogr;
    // Features with a Text field are left out, because the attributes arrive here as rows and have
    // no points to compare. The rest are pooled by layer, as one insert may be several features on
    // one side and a single symbol on the other.
    for (const ogrtest::OgrFeature& f : ogrtest::ReadWithOgr(path))
        if (!f.fields.count("Text")) ogr[f.fields.at("Layer")].insert(ogr[f.fields.at("Layer")].end(), f.points.begin(), f.points.end());
    // The placed points must be the same in both modes. Only the number of objects, and whether
    // *U1 remains among the shapes, may differ.
    for (const bool explode : {false, true}) {
        SCOPED_TRACE(explode);
        Reports reports;
        // The document has to be current before the import, since the blocks are looked up among
        // its shapes afterwards.
        ModuleDocument d;
        ASSERT_TRUE(d.created);
        Importer importer;
        ASSERT_EQ(importer.Set("EXPLODEDXFBLOCKS", Byte(explode ? 1 : 0)), S_OK);
        clsImportSink sink;
        Heard heard;
        ASSERT_EQ(ImportHeard(importer.filter, path, sink, heard), S_OK) << testing::PrintToString(reports.Texts());
        clsShapeDictionary* shapes = d.doc->GetVectorShapes();
        for (const char* name : {"DOOR", "OUTER", "LATER"}) {
            SCOPED_TRACE(name);
            clsShape* shape = shapes->Find(name);
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->GetClassID(), CLASSID_VECTOR_SHAPE);
        }
        EXPECT_EQ(shapes->Find("DOOR")->GetFeatureCount(), 2);  // the ATTDEF is read past
        // The anonymous block stays out of the document's shapes once its members were copied.
        EXPECT_EQ(shapes->Find("*U1") != nullptr, !explode);

        // OUTER's member waited on LATER, defined after it.
        const clsFeatureList* outer = shapes->Find("OUTER")->GetFeatureList();
        ASSERT_EQ(outer->GetCount(), 1);
        clsDrawnObject* inner = nullptr;
        outer->GetAt(0, &inner);
        ASSERT_TRUE(inner && inner->IsKindOf(CLASSID_SYMBOL));
        // The same object, not an equal one: the symbol made before LATER was defined now holds
        // the finished shape.
        EXPECT_EQ(static_cast<clsSymbol*>(inner)->GetHeldShape(), shapes->Find("LATER"));

        std::map<std::string, std::vector<std::pair<double, double>>> ours;
        std::map<std::string, int> kinds;
        const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // The layer rows come in the order of the features.
            std::string layer;
            // Finds the layer through the row with this object's ID. Definitions contain \x01 and
            // are skipped. The prefix "Layers|Name=" has 12 characters, so in
            // "Layers|Name=PARTS|66" the name starts at 12 and runs for 17 - 12 = 5.
            for (const std::string& row : heard.rows)
                if (row.rfind("Layers|Name=", 0) == 0 && row.find('\x01') == std::string::npos &&
                    row.substr(row.rfind('|') + 1) == std::to_string(objects[i]->GetID()))
                    layer = row.substr(12, row.rfind('|') - 12);
            PlacedPoints(objects[i], ours[layer]);
            ++kinds[layer];
        }
        for (auto& [layer, points] : ours) {
            SCOPED_TRACE(layer);
            // Rounded to the millimetre (a turned copy is off by rounding); OGR gives each
            // joint of two lines twice, as we do.
            const auto rounded = [](std::vector<std::pair<double, double>> list) {
                // Points are in metres, so a factor of 1000 rounds to millimetres. Sorting makes
                // the comparison independent of the order in which each side lists its objects.
                for (auto& [x, y] : list) x = std::round(x * 1000) / 1000, y = std::round(y * 1000) / 1000;
                std::sort(list.begin(), list.end());
                return list;
            };
            EXPECT_EQ(rounded(points), rounded(ogr[layer]));
        }
        // The loop above goes over our layers only. Equal counts catch a layer that OGR alone has.
        EXPECT_EQ(ours.size(), ogr.size());
        // Two inserts of two members each, or two symbols.
        EXPECT_EQ(kinds["PARTS"], explode ? 5 : 3);
        EXPECT_NE(std::find(heard.rows.begin(), heard.rows.end(), "DXF|NUMBER=12|66"), heard.rows.end());
        // The values stand outside braces, which the reader's extended data does not take.
        EXPECT_NE(std::find(heard.rows.begin(), heard.rows.end(), "DXF-EE|Application=SURVEY|75"), heard.rows.end());
        EXPECT_TRUE(reports.Texts().empty() || reports.Texts().size() == 1u);  // the document's own note
    }
}

// The fixture's features as OGR reads them: per layer in file order, lines, points and texts
// where OGR has them, the circle as a true arc of the same centre and radius.
TEST_F(DXFImportModule, TheLayersFixtureMatchesOGR) {
    const std::string path = Fixture("layers.dxf");
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    clsImportSink sink;
    Heard heard;
    ASSERT_EQ(ImportHeard(importer.filter, path, sink, heard), S_OK);
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    const std::vector<ogrtest::OgrFeature> ogr = ogrtest::ReadWithOgr(path);
    ASSERT_EQ(objects.size(), ogr.size());
    std::map<std::string, int> ourCounts, theirCounts;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(ogr[i].wkt);
        // Handles are the IDs.
        EXPECT_EQ(objects[i]->GetID(), std::stoi(ogr[i].fields.at("EntityHandle"), nullptr, 16));
        ++theirCounts[ogr[i].fields.at("Layer")];
        for (const std::string& row : heard.rows)
            if (row.find("|" + std::to_string(objects[i]->GetID())) != std::string::npos &&
                row.rfind("Layers|Name=", 0) == 0)
                ++ourCounts[row.substr(12, row.rfind('|') - 12)];
        // OGR gives the circle as a ring of points, so a point-by-point comparison isn't possible.
        // The ring's bounding box gives the circle instead: x from 40 to 60 would mean a centre at
        // 50 and a radius of 10. This holds for full circles, not for partial arcs. A centimetre
        // is allowed, since the ring only approximates the curve.
        if (objects[i]->IsKindOf(CLASSID_CIRCULAR_ARC)) {
            const auto* arc = static_cast<clsCircularArc*>(objects[i]);
            double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
            for (const auto& [x, y] : ogr[i].points) {
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            EXPECT_NEAR(arc->GetCentre().x / 1e6, (minX + maxX) / 2, 0.01);
            EXPECT_NEAR(arc->GetCentre().y / 1e6, (minY + maxY) / 2, 0.01);
            EXPECT_NEAR(arc->GetRadius() / 1e6, (maxX - minX) / 2, 0.01);
            continue;
        }
        std::vector<std::pair<double, double>> ours;
        PlacedPoints(objects[i], ours);
        if (objects[i]->IsClosed()) ours.push_back(ours.front());  // OGR closes the ring
        ogrtest::ExpectPoints(ogr[i], ours);
        if (objects[i]->IsKindOf(CLASSID_TEXT)) {
            EXPECT_EQ(static_cast<clsText*>(objects[i])->GetText(), ogr[i].fields.at("Text"));
        }
    }
    // Counting by layer checks that the features are reported on the layers OGR puts them on,
    // without asking for a certain order of rows.
    EXPECT_EQ(ourCounts, theirCounts);
    // The layer switched off: colour 3's value, not visible; DOT is line type 2.
    const std::string green = std::to_string(DXFColourToRGB(3));
    EXPECT_NE(std::find(heard.rows.begin(), heard.rows.end(),
                        "Layers|Name=HIDDEN\x01" "Color=" + green + "\x01LineStyle=242\x01Locked=0\x01Visible=0|2147483647"),
              heard.rows.end());
}

// Every 750 lines the share of the file read so far, rising, from the reader's position.
TEST_F(DXFImportModule, ProgressEvery750LinesIsTheShareOfTheFileRead) {
    Importer importer;
    ASSERT_NE(importer.filter, nullptr);
    std::vector<std::pair<int, std::string>> points;
    // Each point takes six lines, so 500 make 3000. With six for the section and two for EOF the
    // file has 3008, which gives 3008 / 750 = 4 progress calls.
    for (int i = 0; i < 500; ++i) points.insert(points.end(), {{0, "POINT"}, {10, std::to_string(i)}, {20, "1"}});
    const std::string text = Section("ENTITIES", Dxf(points)) + Dxf({{0, "EOF"}});
    const std::string path = dxftest::WriteFile(Home("progress.dxf"), text);
    importtest::RecordingSink recording;
    ASSERT_EQ(importer.filter->Import(path.c_str(), recording.Unknown()), S_OK);
    const std::vector<importtest::StatusCall> calls = recording.Calls("progress");
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    ASSERT_EQ(calls.size(), lines / 750);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Line n ends at the n-th line break; the reader has taken that much of the file.
        std::size_t at = 0;
        for (std::size_t n = 0; n < (i + 1) * 750; ++n) at = text.find('\n', at) + 1;
        // The share is cut to a whole percent, not rounded.
        EXPECT_EQ(calls[i].value, static_cast<std::int32_t>(static_cast<double>(at) / text.size() * 100.0)) << i;
    }
}

// Through the sink as the engine drives it: the module takes TRANSLATE, so the offset is
// added once, by the reader; a file nobody can open ends the import with no other filter tried.
TEST_F(DXFImportModule, TheSinkLeavesTheOffsetToTheModuleAndStopsAtAnUnopenableFile) {
    Importer importer;  // registered
    importtest::TestDocument document;
    ASSERT_TRUE(document.created);
    // The test document's settings are not relied on for the module: it is added by hand so that
    // the sink can find a filter for the file.
    GetModuleManager()->AddModule("Import", 1, "DRAWEX_IN", 0, "DRAWEX_IN", drawex::CLSID_DXFImporter);
    clsArea area("drawing", AREA_ID, true);
    clsNamedValueArray options;
    clsNamedValue translate("TRANSLATE", CV_POINT);
    translate.Value.Point = clsDPoint(5e6, 6e6);
    options.SetValue(translate);
    const std::string path =
        dxftest::WriteFile(Home("offset.dxf"), Drawing(Dxf({{0, "POINT"}, {10, "1"}, {20, "2"}})));
    importtest::RecordingSink sink;
    ASSERT_EQ(sink.ImportThroughSink(path, &area, &options), 0);
    ASSERT_EQ(sink.Objects().size(), 1u);
    clsDPoint p;
    sink.Objects()[0]->GetPoint(0, &p);
    // The point is at 1e6 and 2e6 after the units, so one offset gives 6e6 and 8e6. If the sink
    // added it again, the result would be 11e6 and 14e6.
    EXPECT_EQ(p.x, 6e6);
    EXPECT_EQ(p.y, 8e6);
    EXPECT_EQ(sink.Objects()[0]->GetAreaID(), AREA_ID);

    importtest::RecordingSink missing;
    // The filter's E_ACCESSDENIED for a file it can't open comes out of the sink as this code.
    EXPECT_EQ(missing.ImportThroughSink(Home("nowhere.dxf"), &area), IMPORT_ACCESS_DENIED);
    EXPECT_TRUE(missing.Objects().empty());
}

// A block that would hold itself, directly or through a block defined later, keeps a
// placeholder where the circle would close; the import ends and the shapes are named.
TEST_F(DXFImportModule, ABlockNeverHoldsItself) {
    // Each block has a line, so that its extent has a width, and one insert of the named block.
    // SELF inserts itself, while B and C insert each other.
    const auto block = [](const char* name, const char* inserts) {
        return Dxf({{0, "BLOCK"}, {2, name}, {0, "LINE"}, {11, "1"}, {0, "INSERT"}, {2, inserts}, {0, "ENDBLK"}});
    };
    const std::string blocks = Section("BLOCKS", block("SELF", "SELF") + block("B", "C") + block("C", "B"));
    const std::string entities = Dxf({{0, "INSERT"}, {2, "SELF"}, {0, "INSERT"}, {2, "B"}});
    Reports reports;
    ModuleDocument d;
    ASSERT_TRUE(d.created);
    Importer importer;
    ASSERT_EQ(importer.Set("EXPLODEDXFBLOCKS", Byte(0)), S_OK);
    clsImportSink sink;
    const Outcome o = ImportText(importer, sink, "circle.dxf", Drawing(entities, blocks));
    ASSERT_EQ(o.hr, S_OK);
    ASSERT_EQ(o.objects.size(), 2u);
    clsShapeDictionary* shapes = d.doc->GetVectorShapes();
    // The member symbol of each block, by the block's name.
    const auto inner = [&](const char* name) -> clsShape* {
        clsShape* shape = shapes->Find(name);
        if (!shape || !shape->GetFeatureList()) return nullptr;
        for (std::int32_t i = 0; i < shape->GetFeatureList()->GetCount(); ++i) {
            clsDrawnObject* member = nullptr;
            shape->GetFeatureList()->GetAt(i, &member);
            if (member && member->IsKindOf(CLASSID_SYMBOL)) return static_cast<clsSymbol*>(member)->GetHeldShape();
        }
        return nullptr;
    };
    ASSERT_NE(inner("SELF"), nullptr);
    // The placeholder is what keeps a walk through the members finite: it is held in place of the
    // block itself.
    EXPECT_EQ(inner("SELF")->GetClassID(), CLASSID_UNRESOLVED_SHAPE);
    // B waited on C, defined after it; C's insert of B would close the circle.
    EXPECT_EQ(inner("B"), shapes->Find("C"));
    ASSERT_NE(inner("C"), nullptr);
    EXPECT_EQ(inner("C")->GetClassID(), CLASSID_UNRESOLVED_SHAPE);
    Rectangle bounds;
    o.objects[1]->GetExtent(&bounds);  // follows B into C and stops
    // The width comes from the lines in the blocks, so a value above zero shows that the walk
    // reached the members and came back.
    EXPECT_GT(bounds.Width(), 0.0);
}
