// The pen-plotter import module as the engine meets it: its registration, its options, what
// Import answers, its settings file and palette, progress and the layers of its features.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/view/COREAPP.h"
#include "modules/penplot_in/tests/penplot_testing.h"
#include "platform/com/typelibload.h"
#include "platform/registry/registry.h"

using importtest::Read;
using importtest::RecordingSink;
using pptest::Same;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;
using pptest::Importer;
using pptest::P;

namespace {

namespace fs = std::filesystem;

// The same class ID twice: as text, the way the registry stores it, and in binary, the way
// AddModule and the type library carry it. The two must be changed together, or the registration
// checks and the type library check disagree.
constexpr const char* kClsid = "{B3BFC6EF-59F6-EEAD-5D3D-607D083265FB}";
constexpr CLSID CLSID_HPGLImporter{0xB3BFC6EF, 0x59F6, 0xEEAD, {0x5D, 0x3D, 0x60, 0x7D, 0x08, 0x32, 0x65, 0xFB}};
// Compared character for character with the one message the sink gets when the settings hold no
// line types, so a change of wording in the module has to be made here too.
const char* const kNoStyles =
    "HPGL Error: Either no styles are defined in the config file \"penplot_in.ini\" or \"penplot_in.ini\" could not "
    "be found.";

// The type tag matters as much as the number here: the option cases below expect a value of the
// wrong type to be refused.
clsVariant Double(double d) {
    clsVariant v(CV_DOUBLE);
    v.Value.Double = d;
    return v;
}
clsVariant Point(double x, double y) {
    clsVariant v(CV_POINT);
    v.Value.Point = clsDPoint(x, y);
    return v;
}

// A plot of n circles.
std::string Circles(int n) {
    // Each CI10 becomes one feature, so n is also the number of features by which one import moves
    // the progress count.
    std::string plot = "IN;SP1;";
    for (int i = 0; i < n; ++i) plot += "CI10;";
    return plot;
}

// The module manager outlives a single test. Emptying it on both sides keeps an entry added by one
// test from being found by FindModule or by a sink in another.
class PenPlotModule : public testing::Test {
protected:
    void SetUp() override { GetModuleManager()->RemoveAll(); }
    void TearDown() override { GetModuleManager()->RemoveAll(); }
};

}  // namespace

TEST_F(PenPlotModule, RegistersItsClassFormatsAndCategoryAndKeepsTheSharedKeys) {
    ASSERT_EQ(importtest::RegisterModule(PENPLOT_IN_MODULE), S_OK);
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "PENPLOT_IN.1")->getString(), "HPGL Import Class");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "PENPLOT_IN.1\\CLSID")->getString(), kClsid);
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "PENPLOT_IN\\CurVer")->getString(), "PENPLOT_IN.1");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "PENPLOT_IN\\CLSID")->getString(), kClsid);
    const std::string cls = std::string("CLSID\\") + kClsid;
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls)->getString(), "HPGL Import Class");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\ProgID")->getString(), "PENPLOT_IN.1");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\VersionIndependentProgID")->getString(), "PENPLOT_IN");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\InprocServer32")->getString("ThreadingModel"), "Apartment");
    // This is the library ID that the type library itself must report further down; the class key
    // and the library have to name the same one.
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\TypeLib")->getString(), "{FDF2AEFD-9976-D998-5F01-38D0FBC3BD4A}");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\Version")->getString(), "1.0");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\PENPLOT_IN")->getString("PENPLOT_IN"), kClsid);
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories\\Import")->getString("PENPLOT_IN"), kClsid);
    // The engine's registry reads the formats from the class's key.
    GetModuleManager()->AddModule("Import", 1, "PENPLOT_IN", 0, "PENPLOT_IN", CLSID_HPGLImporter);
    // FindModule hands the entry back through this pointer. The ASSERT matters because the next
    // check goes through the pointer.
    clsModule* module = nullptr;
    ASSERT_TRUE(GetModuleManager()->FindModule("Import", &module));
    EXPECT_EQ(module->GetRegistryValue("FileFormats"), "HPGL|*.hpg;*.hgl;*.plt");

    // The class key is replaced whole: a stray value under it goes with a second registration.
    Key::create(HKEY_CLASSES_ROOT, cls + "\\Stray")->setString("", "x");
    ASSERT_EQ(importtest::RegisterModule(PENPLOT_IN_MODULE), S_OK);
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, cls + "\\Stray"));

    // Made through the versioned program ID here; after the module is unregistered the unversioned
    // one is tried. The filter is released before that happens.
    IMapImportFilter* filter = importtest::CreateFilter("PENPLOT_IN.1");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Reserved(0), E_NOTIMPL);
    filter->Release();

    // The type library declares the one class.
    platform::com::ITypeLib* library = nullptr;
    ASSERT_EQ(platform::com::LoadTypeLib(PENPLOT_IN_MODULE, &library), S_OK);
    const platform::com::TypeLibDesc* table = library->library_desc();
    EXPECT_STREQ(table->name, "PENPLOT_IN");
    EXPECT_STREQ(table->help, "Orbel HPGL Module");
    EXPECT_EQ(table->libid.to_string(), "{FDF2AEFD-9976-D998-5F01-38D0FBC3BD4A}");
    ASSERT_EQ(table->coclasses.size(), 1u);
    EXPECT_STREQ(table->coclasses[0].name, "HPGLImporter");
    EXPECT_EQ(table->coclasses[0].clsid, CLSID_HPGLImporter);
    library->Release();

    // Unregistering must take away the module's own keys, while CLSID and the SOFTWARE branches,
    // which hold other modules' entries as well, have to survive. The two halves of the check
    // belong together: deleting too much would pass the first and fail the second.
    ASSERT_EQ(importtest::UnregisterModule(PENPLOT_IN_MODULE), S_OK);
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "PENPLOT_IN.1"));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "PENPLOT_IN"));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, cls));
    EXPECT_FALSE(Key::exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\PENPLOT_IN"));
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, "CLSID"));
    for (const char* kept : {"SOFTWARE", "SOFTWARE\\Orbel", "SOFTWARE\\Orbel\\Modules", "SOFTWARE\\Orbel\\Categories"})
        EXPECT_TRUE(Key::exists(HKEY_LOCAL_MACHINE, kept)) << kept;
    EXPECT_EQ(importtest::CreateFilter("PENPLOT_IN"), nullptr);
}

// Nothing here calls the filter directly. The sink finds the module through the manager entry, so
// both the registration made by Importer and the AddModule call are needed before the import.
TEST_F(PenPlotModule, TheSinkChoosesTheModuleForAPlotFileAndImportsIntoTheArea) {
    Importer importer;  // registered, settings written
    importtest::TestDocument document;
    ASSERT_TRUE(document.created);
    GetModuleManager()->AddModule("Import", 1, "PENPLOT_IN", 0, "PENPLOT_IN", CLSID_HPGLImporter);
    // The area's ID is what the imported objects must report, which shows that they were created
    // in this area and not merely recorded by the sink.
    clsArea area("plot", 0x10002, true);
    RecordingSink sink;
    const std::string path = importtest::WriteFile(importtest::Home("sheet.hpg"), "IN;SP1;PU0,0;PD100,0;PU;CI5;");
    ASSERT_EQ(sink.ImportThroughSink(path, &area), 0);
    const auto objects = sink.Objects();
    // The pen-down move gives the polyline and CI5 the arc; the pen-up moves around them leave no
    // object.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(Read(objects[0]).kind, "polyline");
    EXPECT_EQ(Read(objects[1]).kind, "arc");
    EXPECT_EQ(objects[0]->GetAreaID(), 0x10002);
    // A text file is no plot file: the module refuses it, so nothing is imported.
    RecordingSink other;
    const std::string text = importtest::WriteFile(importtest::Home("sheet.txt"), "IN;SP1;PU0,0;PD100,0;PU;");
    EXPECT_EQ(other.ImportThroughSink(text, &area), -1);
    EXPECT_TRUE(other.Objects().empty());
}

TEST_F(PenPlotModule, AFeatureLandsOnTheLayerOfItsPenAndLineType) {
    Importer importer;
    importtest::TestDocument document;
    ASSERT_TRUE(document.created);
    GetModuleManager()->AddModule("Import", 1, "PENPLOT_IN", 0, "PENPLOT_IN", CLSID_HPGLImporter);
    clsArea area("plot", 0x10002, true);
    RecordingSink sink;
    // Pen 5 is palette entry 6; with line type 2 its style is "62".
    const std::string path = importtest::WriteFile(importtest::Home("layer.hpg"), "IN;SP5;LT2;PU0,0;PD100,0;PU;");
    ASSERT_EQ(sink.ImportThroughSink(path, &area), 0);
    const auto objects = sink.Objects();
    ASSERT_EQ(objects.size(), 1u);
    // The object's ID is known only after the import, so the last expected row is put together
    // from it.
    const std::string id = std::to_string(objects[0]->GetID());
    // The layer assignment carries the names the host reads (Name, Code) with the feature's ID.
    EXPECT_EQ(sink.rows, (std::vector<std::string>{
                             "Layers|Name=60\x01" "Code=-1\x01" "Color=63\x01" "LineStyle=240|2147483647",
                             "Layers|Name=62\x01" "Code=-1\x01" "Color=63\x01" "LineStyle=242|2147483647",
                             "Layers|Name=62\x01" "Code=-1|" + id}));
}

// Every case sets one option on a new importer and then plots the same line, so the first point
// shows the scale and origin in force, whether the option was taken or refused.
TEST_F(PenPlotModule, OptionsAreTakenByNameAndTypeAndARefusedOneChangesNothing) {
    struct Case {
        const char* name;
        clsVariant value;
        HRESULT result;
        std::pair<double, double> point;  // where PA100,100 then lands
    };
    // A plotter unit becomes 25 times PLOTSCALE: 2500 gives 62500 and 625 gives 15625. TRANSLATE
    // replaces the 1e11 origin and leaves the default scale of 31250. Names match in either case.
    // The refused rows cover a wrong type, an infinite scale and an unknown name, and each expects
    // the default point P(100, 100).
    const Case cases[] = {
        {"PLOTSCALE", Double(2500.0), S_OK, {100 * 62500.0 + 1e11, 100 * 62500.0 + 1e11}},
        {"plotscale", Double(625.0), S_OK, {100 * 15625.0 + 1e11, 100 * 15625.0 + 1e11}},
        {"TRANSLATE", Point(5000.0, 7000.0), S_OK, {100 * 31250.0 + 5000.0, 100 * 31250.0 + 7000.0}},
        {"Translate", Point(1.0, 2.0), S_OK, {100 * 31250.0 + 1.0, 100 * 31250.0 + 2.0}},
        {"PLOTSCALE", MakeLongVariant(2500), E_FAIL, P(100, 100)},
        {"TRANSLATE", Double(5.0), E_FAIL, P(100, 100)},
        {"PLOTSCALE", Double(1.0 / 0.0), E_FAIL, P(100, 100)},
        {"UNITS", Double(1000.0), E_FAIL, P(100, 100)},
        {"INIFILEPATH", MakeLongVariant(1), E_FAIL, P(100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new importer for each case, since an option taken by one case would otherwise still
        // apply in the next.
        Importer importer;
        EXPECT_EQ(importer.filter->SetOption(clsNamedValue(c.name, c.value)), c.result);
        RecordingSink sink;
        ASSERT_EQ(importer.Import("IN;PU;PA100,100;PD;PA200,200;PU;", sink), S_OK);
        const auto objects = sink.Objects();
        ASSERT_EQ(objects.size(), 1u);
        // The comparison allows 1000 micro-units, so the shift to (1, 2) is proved by the point
        // leaving the 1e11 origin, not by the last units.
        EXPECT_TRUE(Same({Read(objects[0]).points[0]}, {c.point}));
    }
    Importer importer;
    // An option without name or value is refused, and the same importer must still take a proper
    // one straight afterwards.
    EXPECT_EQ(importer.filter->SetOption(clsNamedValue()), E_FAIL);
    // The text scale follows the plot scale: the label height is 0.269 cm times s x 10000.
    ASSERT_EQ(importer.filter->SetOption(clsNamedValue("PLOTSCALE", Double(100.0))), S_OK);
    RecordingSink sink;
    ASSERT_EQ(importer.Import("IN;LBA\x03", sink), S_OK);
    ASSERT_EQ(sink.Objects().size(), 1u);
    EXPECT_DOUBLE_EQ(Read(sink.Objects()[0]).size, 0.269 * 1e6);
}

TEST_F(PenPlotModule, ImportAnswersForEachWayItCanFail) {
    // An object that is not null but offers no interface at all, to tell E_NOINTERFACE from the
    // E_INVALIDARG of a null sink. It lives on the stack, so AddRef and Release count nothing.
    struct NoSinkFace final : IUnknown {
        HRESULT QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } noSink;
    const std::string good = importtest::WriteFile(importtest::Home("good.hpg"), "IN;SP1;PU0,0;PD10,0;PU;");
    const std::string plt = importtest::WriteFile(importtest::Home("drawing.PLT"), "IN;SP1;PU0,0;PD10,0;PU;");
    const std::string bak = importtest::WriteFile(importtest::Home("drawing.HGL.bak"), "IN;SP1;PU0,0;PD10,0;PU;");
    // The 600 digits put IN beyond the default prologue limit of 512 bytes, so the search for a
    // first command ends without one.
    const std::string junk = importtest::WriteFile(importtest::Home("junk.hpg"), std::string(600, '1') + "IN;");
    const std::string failing = importtest::WriteFile(importtest::Home("lo.hpg"), "LO10;IN;SP1;PD10,10;PU;");
    const std::string folder = importtest::Home("folder.hpg");
    // The folder bears a name the importer accepts, so the refusal comes from its being a folder
    // and not from its extension.
    fs::create_directories(folder);
    const std::string missing = importtest::Home("missing.hgl");
    // When sink is true the recording sink is passed and other is ignored; when it is false other
    // is passed, and a null there stands for no sink.
    struct Case {
        const char* label;
        const char* path;
        bool sink;
        IUnknown* other;
        HRESULT result;
        std::size_t objects;
    };
    // The rows hold pointers into the path strings above, which must stay alive and unchanged
    // until the loop has ended. The name drawing.HGL.bak passes because the extension is matched
    // in either case and need not end the name.
    const Case cases[] = {
        {"no path", nullptr, true, nullptr, E_INVALIDARG, 0},
        {"no sink", good.c_str(), false, nullptr, E_INVALIDARG, 0},
        {"a .plt name is refused", plt.c_str(), true, nullptr, E_FAIL, 0},
        {"the name is found anywhere in the path", bak.c_str(), true, nullptr, S_OK, 1},
        {"a sink without its face", good.c_str(), false, &noSink, E_NOINTERFACE, 0},
        {"a file that is not there", missing.c_str(), true, nullptr, E_ACCESSDENIED, 0},
        {"a folder", folder.c_str(), true, nullptr, E_ACCESSDENIED, 0},
        {"no command within the prologue", junk.c_str(), true, nullptr, E_FAIL, 0},
        {"the first command fails", failing.c_str(), true, nullptr, E_FAIL, 0},
        {"a plot", good.c_str(), true, nullptr, S_OK, 1},
    };
    // One importer serves all the rows, so the good plot in the last one also shows that the
    // failures before it left the importer usable.
    Importer importer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingSink sink;
        IUnknown* given = c.sink ? sink.Unknown() : c.other;
        EXPECT_EQ(importer.filter->Import(c.path, given), c.result);
        EXPECT_EQ(sink.Objects().size(), c.objects);
        EXPECT_EQ(sink.references, 1u);  // the faces are given back on every way out
        if (c.result == S_OK) {
            // Both successful rows hold one feature, hence the 1: the status comes after that
            // object has been created.
            EXPECT_EQ(sink.Calls("status"), (std::vector<importtest::StatusCall>{{"status", "Import complete", 0, 1}}));
        }
    }

    // A settings file without line types fails every import, pens or not.
    Importer unstyled("[Pens]\n1=FF\n");
    RecordingSink sink;
    EXPECT_EQ(unstyled.filter->Import(good.c_str(), sink.Unknown()), E_FAIL);
    // The whole list of calls is compared, so the message must be the only one: no completion
    // status follows a failed import.
    EXPECT_EQ(sink.calls, (std::vector<importtest::StatusCall>{{"message", kNoStyles, 0, 0}}));
    EXPECT_TRUE(sink.Objects().empty());

    // An object the sink refuses is skipped; the import goes on.
    RecordingSink refusing;
    // The one refusal falls on CI5, so the object that remains must be CI6, with a radius of 6 x
    // 31250 = 187500 micro-units.
    refusing.refuseCreates = 1;
    EXPECT_EQ(importer.Import("IN;SP1;CI5;CI6;", refusing), S_OK);
    ASSERT_EQ(refusing.Objects().size(), 1u);
    EXPECT_NEAR(Read(refusing.Objects()[0]).radius, 6 * pptest::SCALE, pptest::STEP);
}

TEST_F(PenPlotModule, TheSettingsFileGivesPensLineTypesRotationAndThePrologueLimit) {
    struct Case {
        const char* label;
        std::string settings;
        std::string plot;
        HRESULT result;
        std::vector<std::string> styles;  // the style rows sent
    };
    // LineStyle in the expected rows is 240 plus the value given here: line type 0 gives 243 and
    // line type 1 gives 245.
    const std::string types = "[LineTypes]\n0=3\n1=5\n";
    const std::string line = "PU0,0;PD10,0;PU;";
    // A style's name is its palette entry times ten plus the line type: entry 17 with type 0 is
    // 170, black with type 1 is 1. In the first case SP2 sends black with type 0 before LT1
    // changes the type, so three pens make four rows. The prologue cases lie on both sides of the
    // limit: 2000 bytes pass under 2048, while 2100 do not, nor do 520 under the default 512.
    const Case cases[] = {
        // FF0000 is blue in the lowest-byte-red order: entry 17; GG is no number: black.
        {"blue and unreadable", "[Pens]\n1=FF0000\n2=  GG\n3=7f7f7f\n" + types, "IN;SP1;" + line + "SP2;LT1;" + line + "SP3;" + line,
         S_OK,
         {"TableName=1;Name=170;Code=-1;Color=16711680;LineStyle=243", "TableName=1;Name=0;Code=-1;Color=0;LineStyle=243",
          "TableName=1;Name=1;Code=-1;Color=0;LineStyle=245",
          "TableName=1;Name=31;Code=-1;Color=8355711;LineStyle=245"}},
        // A pen the file does not name is black; a style is sent once per import.
        {"undefined pen, style once", types, "IN;SP7;" + line + "SP8;" + line, S_OK,
         {"TableName=1;Name=0;Code=-1;Color=0;LineStyle=243"}},
        // Pens past the ninth are dropped by the plot's initialisation.
        {"pen 12 dropped", "[Pens]\n12=FF\n" + types, "IN;SP12;" + line, S_OK,
         {"TableName=1;Name=0;Code=-1;Color=0;LineStyle=243"}},
        // An empty value is skipped: the line type is then 0.
        {"empty value", "[Pens]\n1=\n[LineTypes]\n0=\n1=2\n", "IN;SP1;" + line, S_OK,
         {"TableName=1;Name=0;Code=-1;Color=0;LineStyle=0"}},
        {"prologue 5000 is 2048, 2000 bytes in", "[General]\nMaxPrologue=5000\n" + types,
         std::string(2000, '0') + "IN;SP1;" + line, S_OK, {"TableName=1;Name=0;Code=-1;Color=0;LineStyle=243"}},
        {"prologue 5000 is 2048, 2100 bytes in", "[General]\nMaxPrologue=5000\n" + types,
         std::string(2100, '0') + "IN;SP1;" + line, E_FAIL, {}},
        {"default prologue 512", types, std::string(520, ' ') + "IN;SP1;" + line, E_FAIL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The settings are read when the importer is made, so every case needs one of its own.
        Importer importer(c.settings);
        RecordingSink sink;
        EXPECT_EQ(importer.Import(c.plot, sink), c.result);
        std::vector<std::string> styles;
        // The queries also carry layer rows for other tables; the prefix keeps the style rows
        // alone, in the order they were sent.
        for (const std::string& row : sink.queries)
            if (row.rfind("TableName=1;", 0) == 0) styles.push_back(row);
        EXPECT_EQ(styles, c.styles);
    }
}

TEST_F(PenPlotModule, SettingsBesideTheModuleComeBeforeTheDataFolders) {
    // A copy of the module in a folder of its own, with its settings beside it.
    const fs::path folder = platform::testing::testHome() / "program";
    fs::create_directories(folder);
    const fs::path module = folder / "penplot_in.so";
    // The copy gives the module a folder where a settings file can lie beside it without touching
    // the folder of the built module.
    fs::copy_file(PENPLOT_IN_MODULE, module);
    // The two files differ in Rotation, so the points of the plot tell which one was read.
    importtest::WriteFile(folder / "penplot_in.ini", "[General]\nRotation=1\n[LineTypes]\n0=0\n");
    pptest::WriteSettings("[LineTypes]\n0=0\n");
    ASSERT_EQ(importtest::RegisterModule(module.string()), S_OK);
    // Importer is not used here: it would register the built module in place of the copy and write
    // the data folder's settings again.
    IMapImportFilter* filter = importtest::CreateFilter("PENPLOT_IN");
    ASSERT_NE(filter, nullptr);
    RecordingSink sink;
    const std::string path = importtest::WriteFile(importtest::Home("turn.hpg"), "IN;PU;PA100,0;PD;PA100,50;PU;");
    EXPECT_EQ(filter->Import(path.c_str(), sink.Unknown()), S_OK);
    filter->Release();
    ASSERT_EQ(sink.Objects().size(), 1u);
    // The quarter turn of the settings beside the module: X = ox - y sy, Y = x sx + oy.
    EXPECT_TRUE(Same(Read(sink.Objects()[0]).points,
                           {{1e11, 100 * pptest::SCALE + 1e11}, {1e11 - 50 * pptest::SCALE, 100 * pptest::SCALE + 1e11}}));
    ASSERT_EQ(importtest::UnregisterModule(module.string()), S_OK);
}

TEST_F(PenPlotModule, ProgressComesEvery32ndFeatureCountedAcrossImportsAndStaysWithinAHundred) {
    Importer importer;
    // Where the process-wide count stands: the report in 32 features comes after the k-th,
    // so the count stood at 32 - k (modulo 32) before.
    RecordingSink first;
    // Any 32 features in a row cross a multiple of 32 exactly once, so there is one report
    // wherever the count stood.
    ASSERT_EQ(importer.Import(Circles(32), first), S_OK);
    const auto reports = first.Calls("progress");
    ASSERT_EQ(reports.size(), 1u);
    // A report after the 20th feature means the count stood at 12; one after the 32nd gives 0
    // through the outer remainder.
    const int standing = (32 - reports[0].after) % 32;

    // 64 features report twice; the count carries on from the import before.
    RecordingSink sixtyFour;
    ASSERT_EQ(importer.Import(Circles(64), sixtyFour), S_OK);
    const auto twice = sixtyFour.Calls("progress");
    ASSERT_EQ(twice.size(), 2u);
    // The first import added 32, which leaves the count at the same place modulo 32, so the first
    // report falls after the same feature as before.
    EXPECT_EQ(twice[0].after, reports[0].after);
    EXPECT_EQ(twice[1].after, reports[0].after + 32);
    for (const auto& r : twice) {
        EXPECT_GE(r.value, 0);
        EXPECT_LE(r.value, 100);
    }

    // Bring the count to 31, then a 60-byte file: its one feature reports, with a divisor
    // of at least 1 and a percentage within 0 to 100.
    const int more = (31 - standing + 32) % 32;
    // The 96 features so far leave the remainder as it was. Standing at 12 needs 19 more; standing
    // at 31 needs none, and the filler import is left out.
    if (more > 0) {
        RecordingSink filler;
        ASSERT_EQ(importer.Import(Circles(more), filler), S_OK);
        // The filler stops one short of the multiple of 32, so it must not report; the next
        // feature, whichever import it belongs to, does.
        EXPECT_TRUE(filler.Calls("progress").empty());
    }
    std::string small = "IN;SP1;CI5;";
    // The commands take 11 bytes; 48 spaces and a closing semicolon bring the file to 60 without
    // adding a feature.
    small += std::string(60 - small.size() - 1, ' ') + ";";
    ASSERT_EQ(small.size(), 60u);
    RecordingSink tiny;
    ASSERT_EQ(importer.Import(small, tiny), S_OK);
    const auto last = tiny.Calls("progress");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_GE(last[0].value, 0);
    EXPECT_LE(last[0].value, 100);
}
