// The CAD drawing import module as the engine meets it: its registration and type library,
// aggregation, its options, what Import answers, the phases with their status texts and
// progress, layers and colours, DWGMOD.INI, the faults it mends, and the fixtures of the
// generator script against GDAL's reading of the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/exchange/tests/ogr_testing.h"
#include "core/objects/AREA.h"
#include "modules/dwg_in/tests/dwg_testing.h"
#include "platform/com/typelibload.h"
#include "platform/registry/registry.h"

using namespace dwgtest;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

namespace {

// The same class identifier as CLSID_AutoCADImporter, in the text form the registry stores. The
// checks use both forms, so a change to one has to be made in the other.
constexpr const char* kClsid = "{369D6B40-14C5-D284-BEB8-ABBFBE93869B}";

// Gives the sink's calls of one kind in the order they came. Progress calls carry a number in
// value rather than a text, so they are written out in decimal and both kinds compare as strings.
std::vector<std::string> Texts(const Imported& imported, const std::string& kind) {
    std::vector<std::string> out;
    for (const importtest::StatusCall& c : imported.sink->Calls(kind))
        out.push_back(kind == "progress" ? std::to_string(c.value) : c.text);
    return out;
}

// The generator script's drawings in the test's home.
std::string Fixtures() {
    const std::string folder = Home("fixtures");
    // The folder has to be there before the script writes into it; create_directories accepts one
    // that already exists.
    std::filesystem::create_directories(folder);
    const std::string command =
        std::string(SYSTEM_PYTHON) + " " + DWG_FIXTURE_SCRIPT + " " + folder;
    // EXPECT rather than ASSERT, because a gtest ASSERT can't be used in a function that returns a
    // value. If the script fails, that is reported here and the caller still gets the folder, so
    // its own checks then fail on the absent drawings.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder;
}

}  // namespace

// The first checks read the registry before this body registers anything, so they rely on the
// fixture having registered the module. The order matters: registering again needs the keys in
// place, and unregistering comes last because it removes the keys that the earlier checks read.
TEST_F(DrawingModule, RegistersItsClassFormatsAndCategoryAndKeepsTheSharedKeys) {
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DWGMOD.1")->getString(), "Autocad DWG/DXF Import");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DWGMOD.1\\CLSID")->getString(), kClsid);
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DWGMOD")->getString(), "Autocad DWG/DXF Import");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DWGMOD\\CurVer")->getString(), "DWGMOD.1");
    const std::string cls = std::string("CLSID\\") + kClsid;
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls)->getString(), "Autocad DWG/DXF Import");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\ProgID")->getString(), "DWGMOD.1");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\VersionIndependentProgID")->getString(), "DWGMOD");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\InprocServer32")->getString("ThreadingModel"), "Apartment");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\TypeLib")->getString(), "{54A4F33E-B5A8-C994-9A3B-5B76B0F6007C}");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\Version")->getString(), "1.0");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\DWGMOD")->getString("DWGMOD"), kClsid);
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories\\Import")->getString("DWGMOD"), kClsid);
    // The manager needs an entry under Import before FindModule can return one. The file formats
    // are then read through that module object, as a label, a bar, and patterns parted by
    // semicolons.
    GetModuleManager()->AddModule("Import", 1, "DWGMOD", 0, "DWGMOD", CLSID_AutoCADImporter);
    clsModule* module = nullptr;
    ASSERT_TRUE(GetModuleManager()->FindModule("Import", &module));
    EXPECT_EQ(module->GetRegistryValue("FileFormats"), "Autocad|*.dwg;*.dxf");

    // The class key is replaced whole on registration.
    Key::create(HKEY_CLASSES_ROOT, cls + "\\Stray")->setString("", "x");
    // This registers over an existing registration, which must succeed. The Stray subkey planted
    // just before shows whether old content survives: writing the values over the old key would
    // leave it there.
    ASSERT_EQ(importtest::RegisterModule(DWG_IN_MODULE), S_OK);
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, cls + "\\Stray"));

    // The type library is loaded from the module's own path, so it is the one built into the
    // module. The table is obtained from the library object, so all reading of it is done before
    // the Release.
    platform::com::ITypeLib* library = nullptr;
    ASSERT_EQ(platform::com::LoadTypeLib(DWG_IN_MODULE, &library), S_OK);
    const platform::com::TypeLibDesc* table = library->library_desc();
    EXPECT_STREQ(table->name, "DWGMOD");
    EXPECT_STREQ(table->help, "Orbel AutoCAD Import Module");
    EXPECT_EQ(table->libid.to_string(), "{54A4F33E-B5A8-C994-9A3B-5B76B0F6007C}");
    // Stops the test unless there is exactly one class, which also makes the index 0 below valid.
    ASSERT_EQ(table->coclasses.size(), 1u);
    EXPECT_STREQ(table->coclasses[0].name, "AutoCADImporter");
    EXPECT_EQ(table->coclasses[0].clsid, CLSID_AutoCADImporter);
    library->Release();

    // Unregistering takes away the module's own keys, but the parents CLSID, SOFTWARE, Orbel,
    // Modules and Categories must stay, because other modules register under them too.
    ASSERT_EQ(importtest::UnregisterModule(DWG_IN_MODULE), S_OK);
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "DWGMOD.1"));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "DWGMOD"));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, cls));
    EXPECT_FALSE(Key::exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\DWGMOD"));
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, "CLSID"));
    for (const char* kept : {"SOFTWARE", "SOFTWARE\\Orbel", "SOFTWARE\\Orbel\\Modules", "SOFTWARE\\Orbel\\Categories"})
        EXPECT_TRUE(Key::exists(HKEY_LOCAL_MACHINE, kept)) << kept;
}

TEST_F(DrawingModule, AnswersOnlyTheFilterFaceAndCanBeAggregated) {
    IMapImportFilter* filter = importtest::CreateFilter("DWGMOD.1");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Reserved(0), E_NOTIMPL);
    // The filter is the caller of a sink, not a sink itself, so it must refuse that interface. A
    // refused query hands out no reference, and so there is nothing to release here.
    IUnknown* other = nullptr;
    EXPECT_EQ(filter->QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
    filter->Release();

    // Aggregated: the outer object gets the inner IUnknown, and the filter's IUnknown calls
    // go to the outer object.
    struct Outer final : IUnknown {
        // Starts at 1 for the test's own reference. The object lives on the stack and Release only
        // counts down, so the count can still be read after the filter has let go.
        ULONG count = 1;
        // Refuses every interface, even the filter's. That makes delegation visible: a query that
        // the inner object answered itself would succeed, while one passed to the outer object
        // returns E_NOINTERFACE.
        HRESULT QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
        ULONG AddRef() override { return ++count; }
        ULONG Release() override { return --count; }
    } outer;
    IUnknown* inner = nullptr;
    // COM allows only IID_IUnknown to be asked for when an outer object is given. The pointer
    // returned is the inner object's own IUnknown, the one that does not delegate.
    ASSERT_EQ(CoCreateInstance(CLSID_AutoCADImporter, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&inner)),
              S_OK);
    IMapImportFilter* face = nullptr;
    // The inner IUnknown knows the filter interface and hands it out. The reference this adds is
    // counted on the outer object, so its count goes from 1 to 2.
    ASSERT_EQ(inner->QueryInterface(IID_IMapImportFilter, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_EQ(outer.count, 2u);
    IUnknown* through = nullptr;
    // The filter is asked for its own interface and still answers E_NOINTERFACE, which shows that
    // the call went to the outer object.
    EXPECT_EQ(face->QueryInterface(IID_IMapImportFilter, reinterpret_cast<void**>(&through)), E_NOINTERFACE);
    // Releasing the filter interface brings the outer count back to 1. The inner IUnknown is
    // released after it, since that reference is what keeps the aggregated object alive.
    face->Release();
    EXPECT_EQ(outer.count, 1u);
    inner->Release();
}

TEST_F(DrawingModule, TakesItsFourOptionsByNameAndTypeAndRefusesTheRest) {
    struct Case {
        const char* name;
        clsVariant value;
        HRESULT result;
    };
    // Names match in any case, as UNITS and units show, and UnitsPerMetre is taken as well. Values
    // are not converted: the units need a double, so the long 1000 is refused while 1000.0 is
    // taken, and READZ needs a byte. Zero, negative and NaN units are refused too. The last four
    // names are refused as options altogether.
    const Case cases[] = {
        {"UNITS", Double(1000.0), S_OK},
        {"units", Double(2.0), S_OK},
        {"READZ", Byte(0), S_OK},
        {"EXPLODEDXFBLOCKS", Byte(1), S_OK},
        {"UnitsPerMetre", Double(1000.0), S_OK},
        {"UNITS", MakeLongVariant(1000), E_FAIL},
        {"UNITS", Double(0.0), E_FAIL},
        {"UNITS", Double(std::nan("")), E_FAIL},
        {"UNITSPERMETRE", Double(-1.0), E_FAIL},
        {"READZ", MakeLongVariant(1), E_FAIL},
        {"INIFILEPATH", MakeTextVariant("c:\\orbel\\orbelgis.ini"), E_FAIL},
        {"USETRUEARCS", Byte(1), E_FAIL},
        {"HELMERTPARAMETERS", MakeTextVariant("x,1,2"), E_FAIL},
        {"TRANSLATE", Double(1.0), E_FAIL},
    };
    // One filter takes all the cases in turn, so a refused option must not stop it from answering
    // the next one.
    IMapImportFilter* filter = importtest::CreateFilter("DWGMOD");
    ASSERT_NE(filter, nullptr);
    for (const Case& c : cases) EXPECT_EQ(filter->SetOption(clsNamedValue(c.name, c.value)), c.result) << c.name;
    // A named value built without a name or value must be refused like an unknown option.
    EXPECT_EQ(filter->SetOption(clsNamedValue()), E_FAIL);
    filter->Release();
}

TEST_F(DrawingModule, ImportAnswersForEachWayItCanFailAndCreatesNothingThen) {
    // A sink that is not null but lacks the sink interface, which separates E_NOINTERFACE from
    // E_INVALIDARG. It is on the stack, so the reference counts are constants and nothing deletes
    // it.
    struct NoSinkFace final : IUnknown {
        HRESULT QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } noSink;
    // A readable drawing, so that the failures below can come only from the arguments.
    const std::string good = importtest::WriteFile(Home("good.dxf"), Drawing(Line("0", 0, 0, 1, 1)));
    IMapImportFilter* filter = importtest::CreateFilter("DWGMOD");
    ASSERT_NE(filter, nullptr);
    importtest::RecordingSink sink;
    EXPECT_EQ(filter->Import(nullptr, sink.Unknown()), E_INVALIDARG);
    EXPECT_EQ(filter->Import(good.c_str(), nullptr), E_INVALIDARG);
    EXPECT_EQ(filter->Import(good.c_str(), &noSink), E_NOINTERFACE);
    filter->Release();

    // A release 12 DWG (no reader is built for it), a release 13 one (refused before the
    // toolkit sees it), a missing file, a folder and a cut-off DXF: E_FAIL, nothing made.
    std::string dwg12("AC1009\0\0\0\0\0\x01", 12);
    dwg12.append(200, '\x7f');
    // The length 12 is given because the header holds zero bytes: six characters of version, five
    // zeros and a one. Without it the string would end after the version.
    std::string dwg13("AC1012\0\0\0\0\0\x01", 12);
    dwg13.append(200, '\x11');
    // Cutting 40 characters from the end leaves a drawing that begins properly but never reaches
    // its end, so the failure shows up only while reading.
    const std::string whole = Drawing(Line("0", 0, 0, 1, 1) + Line("0", 0, 0, 2, 2));
    const std::map<std::string, std::string> files = {
        {"r12.dwg", dwg12}, {"r13.dwg", dwg13}, {"cut.dxf", whole.substr(0, whole.size() - 40)},
        {"empty.dxf", ""}, {"words.dxf", "not a drawing at all\n"}};
    GetModuleManager()->AddModule("Import", 1, "DWGMOD", 0, "DWGMOD", CLSID_AutoCADImporter);
    clsArea area("drawing", 0x10002, true);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // ImportText also writes the bytes under this name in the test's home. The import through
        // the engine below opens that file, so this call has to come first.
        EXPECT_EQ(ImportText(bytes, {}, name).result, E_FAIL);
        // Through the engine: what the drawing added goes again.
        importtest::RecordingSink through;
        // The engine answers -1 for a failed import, where the filter itself answers E_FAIL.
        EXPECT_EQ(through.ImportThroughSink(Home(name), &area), -1);
        EXPECT_TRUE(through.Objects().empty());
    }
    // Home with an empty name is the home folder itself. For both paths the sink must not even
    // have been queried, so the file is checked before the import turns to its sink.
    for (const std::string& path : {Home("missing.dxf"), Home("")}) {
        SCOPED_TRACE(path);
        const Imported imported = ImportFile(path);
        EXPECT_EQ(imported.result, E_FAIL);
        EXPECT_TRUE(imported.objects.empty());
        EXPECT_TRUE(imported.sink->queries.empty());
    }
}

TEST_F(DrawingModule, ReadsLayersBlocksAndEntitiesInTurnWithTheirStatusAndProgress) {
    const std::string blocks = Block("A", 0, 0, 0, Line("0", 0, 0, 1, 0)) + Block("B", 0, 0, 0, Line("0", 0, 0, 0, 1));
    std::string entities;
    // Forty entities make the steps of the last phase small enough to check that progress climbs
    // evenly rather than in one jump.
    for (int i = 0; i < 40; ++i) entities += Line("ROADS", i, 0, i, 1);
    const Imported imported = ImportText(Drawing(entities, blocks, {{"ROADS", 1}, {"WATER", 5}}));
    ASSERT_EQ(imported.result, S_OK);
    // The drawing holds 42 lines, but the two inside blocks A and B belong to those blocks. No
    // insert places them, so they give no objects.
    EXPECT_EQ(imported.objects.size(), 40u);
    EXPECT_EQ(Texts(imported, "status"), (std::vector<std::string>{"Reading layers", "Reading blocks", "Reading entities",
                                                                     "Import complete"}));
    // 0 to 15 over the layers, 15 to 30 over the blocks, 30 to 100 over the entities.
    std::vector<int> progress;
    for (const importtest::StatusCall& c : imported.sink->Calls("progress")) progress.push_back(c.value);
    // At least one report for each of the two layers, two blocks and forty entities. The check
    // also guards the range of four taken from the front below.
    ASSERT_GE(progress.size(), 4u + 40u);
    // Two layers share 0 to 15 and two blocks share 15 to 30, so each step is 7.5. Reports come at
    // the start of a step with the fraction dropped: 0, 7, then 15, 22.
    EXPECT_EQ(std::vector<int>(progress.begin(), progress.begin() + 4), (std::vector<int>{0, 7, 15, 22}));
    // From the fifth report on only the entities count. The first comparison is with 22, the last
    // block's value, so the change of phase is covered as well.
    for (std::size_t i = 4; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], 30);
        EXPECT_LE(progress[i], 100);
        EXPECT_GE(progress[i], progress[i - 1]);
    }
    // The last report need not be 100. At the start of the last of 40 entities it would be 30 + 70
    // * 39 / 40, about 98.
    EXPECT_GT(progress.back(), 90);

    // Without layers or blocks the import goes straight to the entities.
    const Imported bare = ImportText(Drawing(Line("0", 0, 0, 1, 1)), {}, "bare.dxf");
    ASSERT_EQ(bare.result, S_OK);
    EXPECT_EQ(bare.objects.size(), 1u);
    // The first report is already 30, so the empty phases send none of their own values.
    EXPECT_EQ(Texts(bare, "progress").front(), "30");
}

TEST_F(DrawingModule, DefinesTheTableLayersWithColoursAndLaterOnesWithTheNextIndex) {
    // Group 5 gives each line its handle. RIVERS is placed between two layers of the table, to
    // show that a layer met late takes the next index and leaves those of the others alone.
    const std::string entities =
        Line("ROADS", 0, 0, 1, 1, {{5, "20"}}) + Line("RIVERS", 0, 0, 2, 2, {{5, "21"}}) + Line("WATER", 0, 0, 3, 3, {{5, "22"}});
    // Three rows come from the table with codes 0 to 2, then one for each of the three objects,
    // and one more where RIVERS is defined with code 3, seven in all. Red is in the low byte, so
    // WATER is 255 + 127 * 256 = 32767. The literals are split after \x01 because the C of Code or
    // Color would otherwise be read as a further hex digit.
    const Imported imported = ImportText(Drawing(entities, "", {{"ROADS", 1}, {"WATER", 30}, {"OFF", -4}}));
    ASSERT_EQ(imported.result, S_OK);
    // Colour 30: hue 30 degrees, full value: red 255, green 127. A layer that is off (a
    // negative colour) gets 0. RIVERS, met first on an entity, is defined without a colour.
    EXPECT_EQ(imported.Rows("Layers"),
              (std::vector<std::string>{"Name=ROADS\x01" "Code=0\x01" "Color=255",
                                        "Name=WATER\x01" "Code=1\x01" "Color=32767",
                                        "Name=OFF\x01" "Code=2\x01" "Color=0",
                                        "Name=ROADS\x01" "Code=0",
                                        "Name=RIVERS\x01" "Code=3",
                                        "Name=RIVERS\x01" "Code=3",
                                        "Name=WATER\x01" "Code=1"}));
    ASSERT_EQ(imported.objects.size(), 3u);
    EXPECT_EQ(imported.LayerOf(imported.objects[1]), "RIVERS");

    // A table entry without a name stops the layer phase: the import fails.
    const Imported unnamed = ImportText(Drawing(entities, "", {{"ROADS", 1}, {"", 2}}), {}, "unnamed.dxf");
    EXPECT_EQ(unnamed.result, E_FAIL);
}

TEST_F(DrawingModule, ColourIndexesConvertByTheTableAndTheHueWheel) {
    struct Case {
        int index;
        std::uint32_t colour;
    };
    // Colours have red in the low byte, so 0x0000FF is red and 0xFF0000 blue. From 10 the tens
    // step the hue by 15 degrees: 10 is 0, 90 is 120 (green) and 170 is 240 (blue). The last digit
    // picks the shade: 15 and 19 keep the red of 10 at 127 and 25.
    const Case cases[] = {{0, 0},          {1, 0x0000FF},   {2, 0x00FFFF},   {3, 0x00FF00},   {4, 0xFFFF00},
                          {5, 0xFF0000},   {6, 0xFF00FF},   {7, 0},          {8, 0x808080},   {9, 0},
                          {250, 0x404040}, {251, 0x555555}, {252, 0x808080}, {253, 0xAAAAAA}, {254, 0xC0C0C0},
                          {255, 0},        {256, 0},        {10, 0x0000FF},  {15, 0x00007F},  {19, 0x000019},
                          {90, 0x00FF00},  {170, 0xFF0000}};
    std::vector<Layer> layers;
    for (const Case& c : cases) layers.push_back({"L" + std::to_string(c.index), c.index});
    // No entities are needed, because the layer table alone makes the rows that carry the colours.
    const Imported imported = ImportText(Drawing("", "", layers));
    ASSERT_EQ(imported.result, S_OK);
    const std::vector<std::string> rows = imported.Rows("Layers");
    // The rows are matched to the cases by position, so the counts must agree before the loop
    // indexes both.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], "Name=L" + std::to_string(cases[i].index) + "\x01" "Code=" + std::to_string(i) + "\x01" "Color=" +
                               std::to_string(cases[i].colour));
}

TEST_F(DrawingModule, TheSettingsFileFiltersLayersChecksLimitsAndRecordsLayers) {
    // WATER and Water differ only in case, to show how filter names are compared. The ATTRIB named
    // MINX sets a limit for what follows it: the first ROADS line starts at x = 0 but comes
    // earlier and stays, while the last one starts at x = 1, below 2.5. The ATTRIB itself makes no
    // object.
    const std::string entities =
        Line("ROADS", 0, 0, 1, 1) + Line("WATER", 0, 0, 2, 2) + Line("Water", 0, 0, 3, 3) +
        Entity("ATTRIB", {{8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {1, "2.5"}, {2, "MINX"}}) + Line("ROADS", 1, 0, 5, 5);
    const std::vector<Layer> layers = {{"ROADS", 1}, {"WATER", 5}, {"Water", 3}};
    struct Case {
        const char* name;
        std::string settings;
        std::vector<std::string> layersMade;  // the layer of each object made
    };
    // The last ROADS line tells whether limits were checked. It appears only in the final case,
    // because TRUE does not count as enabled and so turns the check off.
    const Case cases[] = {
        {"no settings file", "", {"ROADS", "WATER", "Water"}},
        // Filter names are upper-cased; layer names are compared as they stand.
        {"exclude", "[LayerFilter]\nExclude=water\n", {"ROADS", "Water"}},
        {"exclude wins over include", "[LayerFilter]\nExclude=ROADS\nInclude=ROADS\n", {"WATER", "Water"}},
        {"include", "[LayerFilter]\nInclude=Water\n", {"WATER"}},
        // The second name keeps its blank, so it matches no layer.
        {"include two names", "[LayerFilter]\nInclude=ROADS, WATER\n", {"ROADS"}},
        {"include two names without a blank", "[LayerFilter]\nInclude=ROADS,WATER\n", {"ROADS", "WATER"}},
        {"limit checking on in any case", "[Clipping]\nLimitChecking=eNaBlEd\n", {"ROADS", "WATER", "Water"}},
        {"limit checking off", "[Clipping]\nLimitChecking=TRUE\n", {"ROADS", "WATER", "Water", "ROADS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings have to be written before the import they are meant for, and each case
        // replaces those of the case before.
        WriteSettings(c.settings);
        const Imported imported = ImportText(Drawing(entities, "", layers));
        EXPECT_EQ(imported.result, S_OK);
        std::vector<std::string> made;
        for (clsDrawnObject* o : imported.objects) made.push_back(imported.LayerOf(o));
        // With limits on (the default) the line after MINX = 2.5 that starts at x = 1 is skipped.
        EXPECT_EQ(made, c.layersMade);
    }

    // Layers recorded as attributes: no layer rows at all, a "Layer" attribute per object.
    WriteSettings("[General]\nLayerIsAttribute=On\n");
    // Without layer rows LayerOf has nothing to go by, so the layer is checked through the
    // attribute row instead.
    const Imported attributes = ImportText(Drawing(Line("ROADS", 0, 0, 1, 1), "", layers), {}, "attributes.dxf");
    ASSERT_EQ(attributes.result, S_OK);
    EXPECT_TRUE(attributes.Rows("Layers").empty());
    EXPECT_EQ(attributes.Rows("DXF-ATTR"), (std::vector<std::string>{"Layer=ROADS"}));
}

TEST_F(DrawingModule, AStoppedPhaseFailsTheImportAndTheEngineRemovesWhatTheDrawingAdded) {
    const std::string anonymous = Block("*U1", 0, 0, 1, Line("0", 0, 0, 1, 0));
    // The block OUTER is defined, but it inserts NEVER, which no drawing here defines. Reading
    // OUTER therefore depends on whether unresolved blocks are allowed.
    const std::string unresolved = Block("OUTER", 0, 0, 0, Line("0", 0, 0, 1, 1) + Entity("INSERT", {{8, "0"}, {2, "NEVER"}, {10, "1"}, {20, "1"}, {30, "0"}}));
    const std::string insertOuter = Entity("INSERT", {{8, "0"}, {2, "OUTER"}, {10, "1"}, {20, "1"}, {30, "0"}});
    const std::string insertU1 = Entity("INSERT", {{8, "0"}, {2, "*U1"}, {10, "1"}, {20, "1"}, {30, "0"}});
    struct Case {
        const char* name;
        std::string settings;
        std::string drawing;
        std::vector<Option> options;
        HRESULT result;
    };
    // In the first two cases a good line comes before the insert that fails, so there is something
    // for the engine to take back. The last two use the same drawing and differ only in
    // AllowUnresolved. The allowed case has to stay last, as the shape checks at the end look for
    // what it leaves.
    const Case cases[] = {
        {"an insert of an unknown block", "",
         Drawing(Line("0", 0, 0, 1, 1) + Entity("INSERT", {{8, "0"}, {2, "NOWHERE"}, {10, "1"}, {20, "1"}, {30, "0"}}) +
                 Line("0", 0, 0, 2, 2)),
         {}, E_FAIL},
        {"a second insert of an exploded block", "", Drawing(Line("0", 0, 0, 1, 1) + insertU1 + insertU1, anonymous),
         {{"EXPLODEDXFBLOCKS", Byte(1)}}, E_FAIL},
        {"unresolved blocks not allowed", "[General]\nAllowUnresolved=off\n", Drawing(insertOuter, unresolved), {},
         E_FAIL},
        {"unresolved blocks allowed", "[General]\nAllowUnresolved=Yes\n", Drawing(insertOuter, unresolved), {}, S_OK},
    };
    GetModuleManager()->AddModule("Import", 1, "DWGMOD", 0, "DWGMOD", CLSID_AutoCADImporter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.settings);
        // The case name is also the file name, and the engine's import below opens the file this
        // call has written.
        const Imported imported = ImportText(c.drawing, c.options, std::string(c.name) + ".dxf");
        EXPECT_EQ(imported.result, c.result);
        // Through the engine a failed import leaves the area and the shapes as they were.
        clsArea area("drawing", 0x10002, true);
        importtest::RecordingSink through;
        clsNamedValueArray options;
        for (const Option& o : c.options) options.SetValue(clsNamedValue(o.name, o.value));
        const std::int32_t answer = through.ImportThroughSink(Home(std::string(c.name) + ".dxf"), &area, &options);
        // The engine turns the result into 0 or -1. Objects are left in the sink only on success,
        // even where the direct import had got past its first line.
        EXPECT_EQ(answer, c.result == S_OK ? 0 : -1);
        EXPECT_EQ(through.Objects().empty(), c.result != S_OK);
    }
    // The allowed placeholder stays, empty, under its name; the failed imports added no shape.
    IUnknown* shape = nullptr;
    // A new sink still finds the shape, so shapes are kept outside the sink that made them and
    // outlast the import.
    importtest::RecordingSink sink;
    // GetShape hands out a reference that the caller must release. Where it fails, as for the two
    // names below, there is none.
    ASSERT_EQ(sink.GetShape("NEVER", &shape), S_OK);
    shape->Release();
    for (const char* name : {"*U1", "NOWHERE"}) EXPECT_EQ(sink.GetShape(name, &shape), E_FAIL) << name;
}

TEST_F(DrawingModule, TheGeneratedDrawingGivesWhatGDALReadsFromIt) {
    const std::string folder = Fixtures();
    const std::string text = folder + "/site.dxf";
    const Imported imported = ImportFile(text);
    ASSERT_EQ(imported.result, S_OK);

    // GDAL with inserts kept as points, so features compare one for one.
    CPLSetConfigOption("DXF_INLINE_BLOCKS", "FALSE");
    const std::vector<ogrtest::OgrFeature> ogr = ogrtest::ReadWithOgr(text);
    // The option holds for the whole process, so it is cleared at once and other readings get
    // GDAL's default again.
    CPLSetConfigOption("DXF_INLINE_BLOCKS", nullptr);
    // With inserts not inlined, GDAL also lists what the blocks contain, in a layer of its own.
    // Only the features of entities match our objects. These are pointers into ogr, which must
    // stay unchanged while they are used.
    std::vector<const ogrtest::OgrFeature*> entities;
    for (const ogrtest::OgrFeature& f : ogr)
        if (f.layer == "entities") entities.push_back(&f);
    // Object i is compared with feature i, so this relies on both readers keeping the order of the
    // file, and unequal counts must stop the test here.
    ASSERT_EQ(entities.size(), imported.objects.size());
    std::map<std::string, int> ours, theirs;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const ogrtest::OgrFeature& f = *entities[i];
        clsDrawnObject* object = imported.objects[i];
        SCOPED_TRACE(f.wkt);
        ++theirs[f.fields.at("Layer")];
        ++ours[imported.LayerOf(object)];
        // Handles are the feature IDs.
        EXPECT_EQ(object->GetID(), std::stoi(f.fields.at("EntityHandle"), nullptr, 16));
        const importtest::ObjectFields& mine = imported.fields[i];
        std::vector<std::pair<double, double>> metres;
        // Object coordinates are in millionths of a metre, while GDAL gives the drawing's own
        // numbers in metres.
        for (const auto& [x, y] : mine.points) metres.emplace_back(x / 1e6, y / 1e6);
        // A search that may match only at position 0 tests for a prefix. Texts and inserts come
        // from GDAL as points too, so only the position of the object is compared, and the wording
        // as well if it is a text.
        if (f.wkt.rfind("POINT", 0) == 0) {
            clsDPoint at;
            object->GetPoint(0, &at);
            ogrtest::ExpectPoints(f, {{at.x / 1e6, at.y / 1e6}});
            if (mine.kind == "text") {
                EXPECT_EQ(mine.text, f.fields.at("Text"));
            }
        } else if (mine.kind == "polyline" && f.points.size() == mine.points.size()) {
            // With equal vertex counts there is a vertex to match each other one, so they are
            // compared in order.
            ogrtest::ExpectPoints(f, metres);
        } else if (mine.kind == "polyline") {
            // A bulge: both follow the same arcs, ours in fewer points. Each point of either
            // lies within a sagitta of our steps (at most 20 degrees) of the other's line.
            const auto distanceTo = [](const std::pair<double, double>& p, const std::vector<std::pair<double, double>>& line) {
                // Starts far above any real distance, so a line of fewer than two points fails the
                // tolerance instead of passing.
                double best = 1e300;
                for (std::size_t k = 0; k + 1 < line.size(); ++k) {
                    const double ax = line[k].first, ay = line[k].second;
                    const double dx = line[k + 1].first - ax, dy = line[k + 1].second - ay;
                    const double length = dx * dx + dy * dy;
                    // The position of the point's foot along the segment, 0 at its start and 1 at
                    // its end. A segment of no length would divide by zero, so its start is used.
                    double t = length > 0 ? ((p.first - ax) * dx + (p.second - ay) * dy) / length : 0.0;
                    // Keeps the foot on the segment. For a segment from (0,0) to (10,0) and the
                    // point (12,0), t is 1.2 and becomes 1, so the distance is 2 and not 0.
                    t = std::clamp(t, 0.0, 1.0);
                    best = std::min(best, std::hypot(p.first - (ax + t * dx), p.second - (ay + t * dy)));
                }
                return best;
            };
            // The sagitta for radius 10 and half of a 20 degree step: 10 * (1 - cos 10 degrees) is
            // about 0.152, and with the margin about 0.153.
            const double tolerance = 10.0 * (1 - std::cos(10.0 * 3.14159265358979 / 180.0)) + 0.001;
            // Measured both ways, because one way is not enough: a line that covered only part of
            // the arc would still lie close to the whole one.
            for (const auto& p : f.points) EXPECT_LE(distanceTo(p, metres), tolerance);
            for (const auto& p : metres) EXPECT_LE(distanceTo(p, f.points), tolerance);
            // The ends of a bulge are vertices of the drawing and not points on a chord, so they
            // get a far tighter bound than the arc between them.
            EXPECT_NEAR(f.points.front().first, metres.front().first, 1e-6);
            EXPECT_NEAR(f.points.back().second, metres.back().second, 1e-6);
        }
    }
    // Each layer must hold as many objects as GDAL counts in it, and neither side may have a layer
    // that the other lacks.
    EXPECT_EQ(ours, theirs);
    // The attributes of both inserts and the extended data of the first road.
    EXPECT_EQ(imported.Rows("DXF-ATTR"), (std::vector<std::string>{"NAME=Ash", "NAME=Elm"}));
    EXPECT_EQ(imported.Rows("DXF-ATTDEF"), (std::vector<std::string>{"Prompt=Tree name\x01NAME=oak"}));
    EXPECT_EQ(imported.Rows("DXF-EE"), (std::vector<std::string>{"<anon>=A12\x01<anon>=trunk road"}));
}

TEST_F(DrawingModule, TextAndBinaryDxfOfOneDrawingGiveTheSameObjectsAndRows) {
    const std::string folder = Fixtures();
    const Imported text = ImportFile(folder + "/site.dxf");
    // Into a document of its own, where the blocks are not shapes yet.
    importtest::TestDocument other;
    // The text import must come before the new document is made, so that each import meets a
    // document without the blocks of the other.
    const Imported binary = ImportFile(folder + "/site_bin.dxf");
    ASSERT_EQ(text.result, S_OK);
    ASSERT_EQ(binary.result, S_OK);
    // Objects are paired by position, so both files must give the same number before the loop
    // runs.
    ASSERT_EQ(text.objects.size(), binary.objects.size());
    for (std::size_t i = 0; i < text.objects.size(); ++i) {
        EXPECT_EQ(Describe(text.objects[i]), Describe(binary.objects[i]));
        EXPECT_EQ(text.objects[i]->GetID(), binary.objects[i]->GetID());
    }
    // Cuts each row at its last bar, so what follows it is left out of the comparison. A row
    // without a bar stays whole. The rows are passed by value, so the sinks keep theirs.
    const auto strip = [](std::vector<std::string> rows) {
        for (std::string& r : rows) r = r.substr(0, r.rfind('|'));
        return rows;
    };
    EXPECT_EQ(strip(text.sink->rows), strip(binary.sink->rows));
}
