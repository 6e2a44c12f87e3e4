// The DGN import module registered as a .so, made by its program ID and handed design files
// from the fixture generator, over the engine's real sink and document.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/storage/INFOBLK.h"
#include "modules/common/DGNFILE.h"
#include "modules/common/tests/dgn_fixture.h"
#include "modules/common/tests/import_module_testing.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;
using importtest::Read;
using importtest::RecordingSink;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

namespace {

// The same class ID as text for the registry checks and, below, as a structure for the module
// manager; the two must change together.
constexpr const char* kClsid = "{AC42149D-5264-81B2-A903-7F9C1886E109}";
constexpr CLSID CLSID_DGNImporter{0xAC42149D, 0x5264, 0x81B2, {0xA9, 0x03, 0x7F, 0x9C, 0x18, 0x86, 0xE1, 0x09}};

// Only the type is given and no value is set, which is enough for an option that must be refused
// for its type.
clsVariant Value(std::int32_t type) { return clsVariant(type); }
// The variant is given the caller's pointer, not a copy made here, so the text has to outlive it.
// The callers pass string literals, which do.
clsVariant Text(const char* text) {
    clsVariant v(CV_TEXT);
    v.Value.Text = const_cast<char*>(text);
    return v;
}
clsVariant Byte(std::uint8_t b) {
    clsVariant v(CV_BYTE);
    v.Value.Byte = b;
    return v;
}

// The settings file in the data folder, where the importer finds it without one beside it.
void WriteSettings(const std::string& keys) { importtest::WriteFile(importtest::Home("Orbelgis.ini"), "[DGN]\n" + keys); }

// One importer with its settings. The keys are written before the module is registered and the
// filter made, so they are in place whenever the filter reads them. Each new Importer overwrites
// the same settings file, so keys do not carry over from an earlier one.
struct Importer {
    explicit Importer(const std::string& keys = "") {
        WriteSettings(keys);
        // The checks here are EXPECT because googletest's ASSERT returns from the function and
        // cannot be used in a constructor. The filter may therefore still be null afterwards,
        // which the destructor allows for.
        EXPECT_EQ(importtest::RegisterModule(DESIGNFILE_IN_MODULE), S_OK);
        filter = importtest::CreateFilter("DESIGNFILE_IN");
        EXPECT_NE(filter, nullptr);
    }
    ~Importer() {
        if (filter) filter->Release();
    }
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;
    // The file is saved anew on each call, so one writer can be imported several times, and calls
    // without a name overwrite the same drawing.
    HRESULT Import(const dgnfixture::Writer& file, RecordingSink& sink, const std::string& name = "drawing.dgn") {
        const std::string path = file.Save(importtest::Home(name));
        return filter->Import(path.c_str(), sink.Unknown());
    }
    IMapImportFilter* filter = nullptr;
};

// The module manager is shared by the whole process and some tests add the importer to it, so it
// is emptied on both sides of each test.
class DesignFileModule : public testing::Test {
protected:
    void SetUp() override { GetModuleManager()->RemoveAll(); }
    void TearDown() override { GetModuleManager()->RemoveAll(); }
};

// A file with a 1:1 scale (1000 UORs a millimetre master unit): UORs are micro-units.
dgnfixture::Writer Started() {
    // Start has written the opening elements; the caller adds its own and must finish with End.
    dgnfixture::Writer w;
    w.Start();
    return w;
}

// The look of an element that belongs to the cell or shared cell definition written before it. The
// first element without the complex mark is outside the cell again.
dgnfixture::Look Component(int level = 1) {
    dgnfixture::Look look;
    look.level = level;
    look.complex = true;
    return look;
}

// Symbols are told by their class and are not passed to Read; every other object goes by the kind
// Read gives it.
std::vector<std::string> Kinds(RecordingSink& sink) {
    std::vector<std::string> kinds;
    for (clsDrawnObject* o : sink.Objects())
        kinds.push_back(o->IsKindOf(CLASSID_SYMBOL) ? std::string("symbol") : Read(o).kind);
    return kinds;
}

}  // namespace

TEST_F(DesignFileModule, RegistersItsClassFormatsAndCategoryAndTakesItsOptions) {
    ASSERT_EQ(importtest::RegisterModule(DESIGNFILE_IN_MODULE), S_OK);
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DESIGNFILE_IN.1")->getString(), "DGNImporter Class");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DESIGNFILE_IN\\CurVer")->getString(), "DESIGNFILE_IN.1");
    const std::string cls = std::string("CLSID\\") + kClsid;
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\InprocServer32")->getString("ThreadingModel"), "Apartment");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\TypeLib")->getString(), "{2A7CE7A0-9A42-817D-A2F0-7A58F62238F8}");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\DESIGNFILE_IN\\DESIGNFILE_IN\\FileFormats")->getString(),
              "DGN|*.dgn");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories\\Import")->getString("DESIGNFILE_IN"), kClsid);

    // This registers the module a second time, so registration must also succeed over keys that
    // are already there.
    Importer importer;
    struct Case {
        const char* name;
        clsVariant value;
        HRESULT answer;
    };
    // The options go to one filter in this order. The third must fail without undoing the second:
    // were true arcs switched on again, the circle below would come out as an arc.
    const Case cases[] = {
        {"inifilepath", Text("C:\\Orbel\\vanilla.ini"), S_OK},
        {"USETRUEARCS", Byte(0), S_OK},
        {"USETRUEARCS", Value(CV_DOUBLE), E_FAIL},  // a known name of the wrong type
        {"READZ", Byte(1), E_FAIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importer.filter->SetOption(clsNamedValue(c.name, c.value)), c.answer) << c.name;
    EXPECT_EQ(importer.filter->Reserved(0), E_NOTIMPL);
    // With true arcs off a circle is a polyline.
    dgnfixture::Writer w = Started();
    w.Ellipse(500, 500, 0, {1000, 1000});
    w.End();
    RecordingSink sink;
    ASSERT_EQ(importer.Import(w, sink), S_OK);
    EXPECT_EQ(Kinds(sink), (std::vector<std::string>{"polyline"}));
}

TEST_F(DesignFileModule, ImportAnswersForEachWayItCanFail) {
    // It lives on the stack and answers every interface request with a refusal, so its counts are
    // fixed and nothing deletes it.
    struct NoSinkFace final : IUnknown {
        HRESULT QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } noSink;
    Importer importer;
    dgnfixture::Writer good = Started();
    good.Line({0, 0}, {100, 0});
    good.End();
    const std::string goodPath = good.Save(importtest::Home("good.dgn"));
    // Apart from the digitiser setup this file has the same line and ending as the good one, so
    // its failure comes from the setup alone.
    dgnfixture::Writer noSetup;
    noSetup.FileHeader();
    noSetup.Line({0, 0}, {100, 0});
    noSetup.End();
    const std::string noSetupPath = noSetup.Save(importtest::Home("nosetup.dgn"));
    dgnfixture::Writer solid;
    solid.FileHeader(10, 100, "MM", "MM", {0, 0}, 0.0, true);
    // The setup is written here so that the import gets past that condition and is refused for its
    // three dimensions.
    solid.DigitiserSetup();
    solid.Line({0, 0}, {100, 0});
    solid.End();
    const std::string solidPath = solid.Save(importtest::Home("solid.dgn"));
    const std::string text = importtest::WriteFile(importtest::Home("text.dgn"), "not a design file");
    const std::string folder = importtest::Home("folder.dgn");
    // The name ends like a design file's, so it is being a folder that makes the import fail.
    fs::create_directories(folder);
    struct Case {
        const char* label;
        const char* path;
        IUnknown* sink;  // null: the recording sink
        bool nullSink;
        HRESULT result;
        std::size_t objects;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"no path", nullptr, nullptr, false, E_INVALIDARG, 0, {}},
        {"no sink", goodPath.c_str(), nullptr, true, E_INVALIDARG, 0, {}},
        {"a sink without the face", goodPath.c_str(), &noSink, false, E_NOINTERFACE, 0, {}},
        // Nothing could be read: an empty import is no success.
        {"missing file", "/no/such/file.dgn", nullptr, false, E_ACCESSDENIED, 0, {}},
        {"a folder", folder.c_str(), nullptr, false, E_ACCESSDENIED, 0, {}},
        {"no design file", text.c_str(), nullptr, false, E_FAIL, 0, {}},
        {"no digitiser setup", noSetupPath.c_str(), nullptr, false, E_FAIL, 0, {}},
        {"three dimensions", solidPath.c_str(), nullptr, false, E_FAIL, 0,
         {"DGN Error:\nImport Cancelled: Cannot import 3D DGN Files."}},
        {"a good file", goodPath.c_str(), nullptr, false, S_OK, 1, {}},
    };
    // All cases use one importer and the good file comes last, which also shows that the failures
    // before it leave the importer usable. Each case has a fresh sink, so objects and messages do
    // not add up across cases.
    for (const Case& c : cases) {
        RecordingSink sink;
        // A null sink in the table means the recording sink, so passing a real null needs the
        // flag, which is looked at first.
        IUnknown* given = c.nullSink ? nullptr : c.sink ? c.sink : sink.Unknown();
        EXPECT_EQ(importer.filter->Import(c.path, given), c.result) << c.label;
        EXPECT_EQ(sink.Objects().size(), c.objects) << c.label;
        std::vector<std::string> messages;
        for (const auto& m : sink.Calls("message")) messages.push_back(m.text);
        // The whole list is compared, so a case with an empty list also demands that the import
        // fails without a message.
        EXPECT_EQ(messages, c.messages) << c.label;
        // The label is made a string because comparing two character pointers would compare
        // addresses.
        if (std::string(c.label) == "three dimensions") {
            const auto statuses = sink.Calls("status");
            ASSERT_FALSE(statuses.empty());
            EXPECT_EQ(statuses.back().text, "Import cancelled");
        }
    }
}

// The import area object refused: nothing is read. An element whose object cannot be made:
// the pass stops with its message, what was read stays, and the import closes as usual.
TEST_F(DesignFileModule, ARefusedAreaObjectFailsAndARefusedElementStopsThePass) {
    Importer importer;
    dgnfixture::Writer w = Started();
    // Three lines, so that one can be accepted, one refused and one left over to show whether the
    // pass went on.
    for (int i = 0; i < 3; ++i) w.Line({0, 0}, {1e6 * (i + 1), 0});
    w.Element(13, 1, dgnfixture::Bytes(16, 0));
    w.End();
    {
        RecordingSink sink;
        // With nothing let through first, the very first object asked for is refused, and that is
        // the import area object.
        sink.refuseCreates = 1;
        EXPECT_EQ(importer.Import(w, sink), E_FAIL);
        EXPECT_TRUE(sink.Objects().empty());
        EXPECT_TRUE(sink.Calls("message").empty());
    }
    RecordingSink sink;
    // The third request, for the second line, is refused and only that one. The third line would
    // be accepted if the pass went on, so a single polyline in the result proves that it stopped.
    sink.passCreates = 2;  // the area object and the first line
    sink.refuseCreates = 1;
    EXPECT_EQ(importer.Import(w, sink), S_OK);
    EXPECT_EQ(Kinds(sink), (std::vector<std::string>{"polyline"}));
    std::vector<std::string> messages;
    // The number is put in front of the text so that one comparison covers both.
    for (const auto& m : sink.Calls("message")) messages.push_back(std::to_string(m.value) + " " + m.text);
    // The conic after the failure is never read, so it is not counted.
    EXPECT_EQ(messages, (std::vector<std::string>{"1 DGN Error:\nError while processing element: Line"}));
    const auto statuses = sink.Calls("status");
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().text, "Import complete");
    // The pass ends before the end of the file, so no progress report may reach 100.
    for (const auto& p : sink.Calls("progress")) EXPECT_LT(p.value, 100);
}

// One element of each supported simple kind, written at a scale where a UOR is a micro-unit, so
// file coordinates and object coordinates can be compared directly.
TEST_F(DesignFileModule, ElementsBecomeTheirObjects) {
    Importer importer;
    // Micro-units; the engine keeps points to the millimetre.
    constexpr double K = 1000.0;
    dgnfixture::Writer w = Started();
    w.Line({0, 0}, {100 * K, 200 * K});
    w.Vertices(dgn::LINE_STRING, {{0, 0}, {10 * K, 0}, {10 * K, 10 * K}});
    // The closing vertex repeats the first. The object drops it and is marked closed instead, so
    // five vertices give four points.
    w.Vertices(dgn::SHAPE, {{0, 0}, {100 * K, 0}, {100 * K, 100 * K}, {0, 100 * K}, {0, 0}});
    w.Ellipse(1000.0 * K, 1000.0 * K + 0.5, 0, {5000 * K, 5000 * K});  // axes within a micro-unit: a circle
    w.Arc(0, 90, 2000 * K, 2000 * K, 0, {0, 0});
    w.Arc(90, -90, 2000 * K, 2000 * K, 0, {0, 0});  // the same quarter, the other way round
    w.Text("Hello", {300 * K, 400 * K}, 600, 1200, 0, 3, 0);
    w.Ellipse(1000 * K, 500 * K, 0, {0, 0});  // a true ellipse: a closed polyline
    // A deleted element makes no object: nine elements are written and eight objects are expected.
    dgnfixture::Look gone;
    gone.deleted = true;
    w.Line({0, 0}, {K, K}, gone);
    w.End();
    RecordingSink sink;
    ASSERT_EQ(importer.Import(w, sink), S_OK);
    const auto objects = sink.Objects();
    // This has to be an ASSERT, since the indexes 0 to 7 used below rely on the eight objects
    // being there.
    ASSERT_EQ(Kinds(sink), (std::vector<std::string>{"polyline", "polyline", "polyline", "arc", "arc", "arc", "text",
                                                     "polyline"}));
    using P = std::vector<std::pair<double, double>>;
    EXPECT_TRUE(importtest::SamePoints(Read(objects[0]).points, P{{0, 0}, {100 * K, 200 * K}}));
    EXPECT_FALSE(Read(objects[1]).closed);
    EXPECT_TRUE(importtest::SamePoints(Read(objects[2]).points, P{{0, 0}, {100 * K, 0}, {100 * K, 100 * K}, {0, 100 * K}}));
    EXPECT_TRUE(Read(objects[2]).closed);
    const auto circle = Read(objects[3]);
    // The radius is the first axis, 1000000, and neither the second, 1000000.5, nor their mean
    // would pass.
    EXPECT_DOUBLE_EQ(circle.radius, 1000.0 * K);
    // A full turn is 2^32 in these binary angles, one more than 32 bits hold, so a circle has the
    // largest value instead.
    EXPECT_EQ(circle.sweep, 0xFFFFFFFFu);
    for (int i : {4, 5}) {
        const auto arc = Read(objects[static_cast<std::size_t>(i)]);
        EXPECT_EQ(arc.start, 0) << i;
        // A quarter of 2^32 is 0x40000000. The arc from 90 with a sweep of -90 runs back to 0, so
        // it is stored as starting at 0 with a positive quarter, just like the other one.
        EXPECT_EQ(arc.sweep, 0x40000000u) << i;
    }
    const auto text = Read(objects[6]);
    EXPECT_EQ(text.text, "Hello");
    EXPECT_TRUE(importtest::SamePoints(text.points, P{{300 * K, 400 * K}}));
    const auto ellipse = Read(objects[7]);
    EXPECT_TRUE(ellipse.closed);
    // An ellipse with unequal axes is approximated, so the number of points is held to a narrow
    // range and not to one value.
    EXPECT_GE(ellipse.points.size(), 59u);
    EXPECT_LE(ellipse.points.size(), 61u);
    // Feature numbers count created objects from 1.
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->GetID(), static_cast<std::int32_t>(i + 1));
}

// The first cell of a name builds a shape in the document's dictionary, and later cells of that
// name only place it. The test follows this through the held shapes, the dictionary, the scales
// and the feature numbers.
TEST_F(DesignFileModule, CellsBecomeSymbolsOfShapesMadeOnce) {
    Importer importer;
    importtest::TestDocument document;
    ASSERT_TRUE(document.created);
    dgnfixture::Writer w = Started();
    w.Cell("GATE", {1e6, 1e6});
    w.Line({1e6, 1e6}, {1.1e6, 1e6}, Component(4));
    w.Line({1e6, 1e6}, {1e6, 1.1e6}, Component(4));
    // The second cell carries the same name but is turned and has its components on another level.
    // It must still use the first one's shape.
    w.Cell("GATE", {5e6, 5e6}, {0, -1, 1, 0});  // turned a quarter
    w.Line({5e6, 5e6}, {5.1e6, 5e6}, Component(7));
    w.Line({5e6, 5e6}, {5e6, 5.1e6}, Component(7));
    // A line without the complex mark ends the second cell and is an object of its own.
    w.Line({0, 0}, {1e6, 1e6});
    // No definition of this name exists, so the instance gives a message and no symbol.
    w.SharedCell("NOPE", {0, 0});
    w.End();
    RecordingSink sink;
    ASSERT_EQ(importer.Import(w, sink), S_OK);
    ASSERT_EQ(Kinds(sink), (std::vector<std::string>{"symbol", "symbol", "polyline"}));
    const auto objects = sink.Objects();
    auto* first = static_cast<clsSymbol*>(objects[0]);
    auto* second = static_cast<clsSymbol*>(objects[1]);
    ASSERT_NE(first->GetHeldShape(), nullptr);
    EXPECT_EQ(first->GetHeldShape(), second->GetHeldShape());
    clsShape* gate = document.doc->GetShapeDictionary()->Find("GATE");
    ASSERT_EQ(gate, first->GetHeldShape());
    // Two components and not four: those of the second cell are not added to the shape.
    EXPECT_EQ(gate->GetFeatureCount(), 2);
    // The quarter turn is a pure rotation, so it must not show up in the scale.
    EXPECT_NEAR(first->GetScaleX(), 1.0, 1e-6);
    EXPECT_NEAR(second->GetScaleY(), 1.0, 1e-6);
    // Components of the new cell used feature numbers 1 and 2; its symbol is 3, the known
    // cell's 4 and the line 5.
    EXPECT_EQ(first->GetID(), 3);
    EXPECT_EQ(second->GetID(), 4);
    EXPECT_EQ(objects[2]->GetID(), 5);
    std::vector<std::string> messages;
    for (const auto& m : sink.Calls("message")) messages.push_back(m.text);
    // The shared cell's name is reported at its full six characters, two of them blanks, while the
    // ordinary cell above is found as GATE without padding.
    EXPECT_EQ(messages, (std::vector<std::string>{"Shape not found for shared cell instance: 'NOPE  '"}));
}

TEST_F(DesignFileModule, UnsupportedAndUnknownElementsAreCountedAndControlElementsStoredRaw) {
    // The file below has no level symbology element. Under this key one is still stored, made from
    // the symbology words, as the last expected block shows.
    Importer importer("OverrideLevelSymbology=1\n");
    importtest::TestDocument document;
    ASSERT_TRUE(document.created);
    // ImportThroughSink below gets a path and an area but no filter, so the importer is listed
    // with the module manager by name and class ID beforehand.
    GetModuleManager()->AddModule("Import", 1, "DESIGNFILE_IN", 0, "DESIGNFILE_IN", CLSID_DGNImporter);
    dgnfixture::Writer w = Started();
    // Three of one kind and one of another cover both the plural and the singular wording of the
    // warnings.
    for (int i = 0; i < 3; ++i) w.Element(13, 1, dgnfixture::Bytes(16, 0));
    w.Element(20, 1, dgnfixture::Bytes(16, 0));
    w.Element(20, 1, dgnfixture::Bytes(16, 0), true);  // deleted: not counted
    w.Line({0, 0}, {10, 10});
    w.End();
    RecordingSink sink;
    ASSERT_EQ(importer.Import(w, sink), S_OK);
    std::vector<std::string> messages;
    for (const auto& m : sink.Calls("message")) messages.push_back(m.text);
    // In type order.
    EXPECT_EQ(messages, (std::vector<std::string>{"DGN Warning:\n3 unsupported 'Conic' elements encountered.",
                                                  "DGN Warning:\n1 unknown (type 20) element encountered."}));
    // Through the sink into an area, which keeps the import area object.
    clsArea area("sheet", 0x10002, true);
    RecordingSink through;
    ASSERT_EQ(through.ImportThroughSink(w.Save(importtest::Home("counted.dgn")), &area), 0);
    void* info = nullptr;
    ASSERT_EQ(area.GetInfoObject(&info), S_OK);
    // The pointer comes back as void, and a cast from void adjusts nothing, so it must already
    // point to the block interface. The reference that comes with it is given back after the walk.
    auto* blocks = static_cast<IMapInfoBlocks*>(info);
    const char* name = nullptr;
    blocks->GetTypeName(&name);
    EXPECT_STREQ(name, "DGN Import Filter (COM Interface)");
    // The code too, by which the export knows the area for one the import made.
    std::uint16_t code = 0;
    blocks->GetTypeCode(&code);
    EXPECT_EQ(code, 256);
    std::vector<std::pair<int, int>> stored;  // (type, length)
    std::int32_t number = 0;
    std::uint8_t* data = nullptr;
    std::uint16_t size = 0;
    // The walk keeps its position inside the object, so it is set to the start before the loop.
    // The type is in the low seven bits of an element's second byte, and the mask drops the bit
    // above them.
    blocks->ResetBlockWalk();
    while (blocks->NextBlock(&number, &data, &size) == S_OK) stored.emplace_back((data[1] & 0x7F), size);
    blocks->Release();
    // The file header, the digitiser setup and the level symbology made from the words.
    EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{9, 1536}, {8, 356}, {10, 156}}));
}

// Cells, shared cells and symbol texts: each fixture with the settings it needs, the kinds of
// the objects it gives and what their symbols hold.
TEST_F(DesignFileModule, CellAndSymbolFixturesGiveTheirSymbolsAndShapes) {
    // A turn of 179 degrees gives a first matrix entry of about -0.9998, close to the -1 of the
    // mirrored cell. The determinants differ, 1 for the turn and -1 for the mirror, so a check of
    // that entry's sign alone would confuse the two.
    const double r179 = 179.0 * 3.14159265358979323846 / 180.0;
    struct Case {
        const char* label;
        std::string keys;
        // Names of the shapes put into the document before the import runs.
        std::vector<std::string> documentShapes;
        // Writes the case's own elements; the loop below supplies the start and the end of the
        // file.
        std::function<void(dgnfixture::Writer&)> write;
        std::vector<std::string> kinds;
        // The symbols' shape names in order, and the first symbol's y scale sign.
        std::vector<std::string> shapes;
        // The y scale is multiplied by this and must come out positive, so -1 stands for a
        // mirrored symbol.
        double ySign = 1.0;
        // Left empty, the members of the shape are not checked.
        std::vector<std::string> memberKinds = {};  // of the first symbol's shape
    };
    // A symbol font text looks for a shape named by the font number, OCT and its first character's
    // code in octal: A is 65, octal 101, giving 105OCT101, and the B after it is ignored. The byte
    // C8 is -56 when signed, which as an unsigned 32-bit number is 37777777710 in octal.
    const std::vector<Case> cases{
        {"a symbol font text with its shape", "SymbolFontCodes=7,105\n", {"105OCT101"},
         [](dgnfixture::Writer& w) { w.Text("AB", {1e6, 1e6}, 600, 600, 0, 105); }, {"symbol"}, {"105OCT101"}},
        {"a first character above 127 counts as a negative byte", "SymbolFontCodes=105\n", {"105OCT37777777710"},
         [](dgnfixture::Writer& w) { w.Text("\xC8", {1e6, 1e6}, 600, 600, 0, 105); }, {"symbol"},
         {"105OCT37777777710"}},
        {"a symbol font text without its shape", "SymbolFontCodes=105\n", {},
         [](dgnfixture::Writer& w) { w.Text("B", {1e6, 1e6}, 600, 600, 0, 105); }, {"text"}, {}},
        {"a shared cell definition and two instances", "", {},
         [](dgnfixture::Writer& w) {
             // The definition and its component give no symbol themselves. The shared cell after
             // them lacks the complex mark and so ends the definition, and only the two instances
             // become symbols.
             w.SharedCellDefinition("TREE");
             w.Line({0, 0}, {1e6, 0}, Component());
             w.SharedCell("TREE", {5e6, 5e6});
             w.SharedCell("TREE", {6e6, 6e6});
         },
         {"symbol", "symbol"}, {"TREE  ", "TREE  "}, 1.0, {"polyline"}},
        {"duplicate cells get shapes of their own", "DuplicateCells=1\nNextCellID=7\n", {},
         [](dgnfixture::Writer& w) {
             // Both cells are called GATE, yet each gets a shape named from the running cell
             // number padded to six characters: 7 gives _____G and 8 gives _____H.
             for (double x : {1e6, 2e6}) {
                 w.Cell("GATE", {x, x});
                 w.Line({x, x}, {x + 1e6, x}, Component());
             }
             w.Line({0, 0}, {1e6, 0});
         },
         {"symbol", "symbol", "polyline"}, {"_____G", "_____H"}, 1.0, {"polyline"}},
        {"a cell the data ends in is placed", "", {},
         [](dgnfixture::Writer& w) {
             // No element outside the cell follows before the end of the file, so the cell has to
             // be completed there and not by a next element.
             w.Cell("LAST", {1e6, 1e6});
             w.Line({1e6, 1e6}, {2e6, 1e6}, Component());
         },
         {"symbol"}, {"LAST"}, 1.0, {"polyline"}},
        {"a circle inside a cell is a polyline", "", {},
         [](dgnfixture::Writer& w) {
             w.Cell("RING", {1e6, 1e6});
             // The axes differ by half a micro-unit, which outside a cell makes a circle and hence
             // an arc.
             w.Ellipse(1e5, 1e5 + 0.5, 0, {1e6, 1e6}, Component());
             w.Line({0, 0}, {1e6, 0});
         },
         {"symbol", "polyline"}, {"RING"}, 1.0, {"polyline"}},
        {"a mirrored cell", "", {},
         [](dgnfixture::Writer& w) {
             // The matrix flips x, but the symbol is expected with a negative y scale. Both say
             // the same: a half turn followed by its own y flip, (-1, 0, 0, -1) times (1, 0, 0,
             // -1), is (-1, 0, 0, 1).
             w.Cell("FLIP", {1e6, 1e6}, {-1, 0, 0, 1});
             w.Line({1e6, 1e6}, {2e6, 1e6}, Component());
             w.Line({0, 0}, {1e6, 0});
         },
         {"symbol", "polyline"}, {"FLIP"}, -1.0, {"polyline"}},
        {"a cell turned near the half turn is not mirrored", "", {},
         [r179](dgnfixture::Writer& w) {
             w.Cell("TURN", {1e6, 1e6}, {std::cos(r179), -std::sin(r179), std::sin(r179), std::cos(r179)});
             w.Line({1e6, 1e6}, {2e6, 1e6}, Component());
             w.Line({0, 0}, {1e6, 0});
         },
         {"symbol", "polyline"}, {"TURN"}, 1.0, {"polyline"}},
    };
    // One document for all: the cases' shape names differ.
    importtest::TestDocument document;
    ASSERT_TRUE(document.created);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new importer for each case rewrites the settings file, so a case does not inherit keys
        // or a cell number that an earlier one left there.
        Importer importer(c.keys);
        for (const std::string& name : c.documentShapes) {
            auto* shape = new clsVectorShape(name.c_str());
            document.doc->GetShapeDictionary()->Add(shape);
        }
        dgnfixture::Writer w = Started();
        c.write(w);
        w.End();
        RecordingSink sink;
        ASSERT_EQ(importer.Import(w, sink), S_OK);
        EXPECT_EQ(Kinds(sink), c.kinds);
        std::vector<std::string> shapes;
        const clsSymbol* first = nullptr;
        for (clsDrawnObject* o : sink.Objects()) {
            if (!o->IsKindOf(CLASSID_SYMBOL)) continue;
            auto* symbol = static_cast<clsSymbol*>(o);
            if (!first) first = symbol;
            // A symbol without a shape gives an empty name, so it shows up as a difference in the
            // list and is not dereferenced.
            shapes.push_back(symbol->GetHeldShape() ? symbol->GetHeldShape()->GetName() : "");
        }
        EXPECT_EQ(shapes, c.shapes);
        // A case that gives a text and no symbol has nothing more to check; its kinds and shape
        // names were compared above.
        if (!first) continue;
        EXPECT_GT(first->GetScaleY() * c.ySign, 0.0);
        auto* held = first->GetHeldShape();
        if (c.memberKinds.empty() || !held || !held->IsKindOf(CLASSID_VECTOR_SHAPE)) continue;
        std::vector<std::string> members;
        auto* vector = static_cast<clsVectorShape*>(held);
        IUnknown* walk = nullptr;
        vector->NewEnum(&walk);
        IMapTransferElementEnum* elements = nullptr;
        // The walk and the element interface are separate references. The first is dropped as soon
        // as the second has been asked for, and the second is released after the loop.
        if (walk) walk->QueryInterface(IID_IMapTransferElementEnum, reinterpret_cast<void**>(&elements));
        if (walk) walk->Release();
        IUnknown* element = nullptr;
        ULONG n = 0;
        // Elements come one at a time, and each brings a reference that is released once its kind
        // has been read. The loop ends at the first call that does not deliver exactly one.
        while (elements && elements->Next(1, &element, &n) == S_OK && n == 1) {
            members.push_back(Read(DrawnObjectBehind(element)).kind);
            element->Release();
        }
        if (elements) elements->Release();
        EXPECT_EQ(members, c.memberKinds);
    }
}

// A file GDAL's DGN writer made from a seed: its line string, polygon, text and point (a line
// of no length) import with OGR's coordinates times the file's unit scale.
TEST_F(DesignFileModule, AFileWrittenByOgrImportsWithItsCoordinates) {
    const std::string seed = "/usr/share/gdal/seed_2d.dgn";
    // Without the converter or its seed file the test is skipped and not failed, since neither is
    // part of this program.
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0 || !fs::exists(seed)) GTEST_SKIP() << "no ogr2ogr";
    const std::string json = importtest::WriteFile(importtest::Home("ogr.geojson"), R"J({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[100,200],[300,400],[500,200]]}},
{"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[[[0,0],[1000,0],[1000,1000],[0,1000],[0,0]]]}},
{"type":"Feature","properties":{"OGR_STYLE":"LABEL(f:\"Arial\",t:\"Hello\",s:10g)"},"geometry":{"type":"Point","coordinates":[250,750]}},
{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[600,600]}}]})J");
    const std::string path = importtest::Home("ogr.dgn");
    // An output left by an earlier run is removed first, so the file imported below is one this
    // run has written. Removing a file that does not exist is no error.
    fs::remove(path);
    ASSERT_EQ(std::system(("ogr2ogr -f DGN '" + path + "' '" + json + "' -dsco SEED=" + seed + " >/dev/null 2>&1").c_str()),
              0);
    // Micro-units per OGR unit (a master unit), from the file's own header.
    clsDGNFile file;
    ASSERT_TRUE(file.Open(path));
    std::uint8_t header[dgn::HEADER_SIZE];
    std::vector<std::uint8_t> body(dgn::INITIAL_BODY_SIZE);
    std::uint32_t length = 0;
    // The first element is the file header, which gives the units needed to turn OGR's coordinates
    // into the expected ones.
    ASSERT_TRUE(file.ReadElement(header, body, length));
    dgn::FileHeader h;
    ASSERT_TRUE(dgn::ReadFileHeader(dgn::clsElementView(header, body.data(), length), h));
    file.Close();
    // UORs in a master unit: 10 subunits of 100 UORs would make 1000. The conversion to double
    // comes before the product, so large unit counts cannot overflow an integer.
    const double uors = static_cast<double>(h.subunitsPerMaster) * h.uorsPerSubunit;
    // The second argument is the UORs per millimetre to fall back on, 1.0 as in the default
    // settings, so the test and the importer reckon with the same scale.
    const double scale = dgn::ComputeScale(h, 1.0);
    // OGR gives positions from the global origin, in master units.
    auto at = [&](double x, double y) { return std::pair<double, double>(x * uors * scale, y * uors * scale); };

    Importer importer;
    RecordingSink sink;
    ASSERT_EQ(importer.filter->Import(path.c_str(), sink.Unknown()), S_OK);
    ASSERT_EQ(Kinds(sink), (std::vector<std::string>{"polyline", "polyline", "text", "polyline"}));
    const auto objects = sink.Objects();
    using P = std::vector<std::pair<double, double>>;
    const double tolerance = 1000.0;  // the engine keeps points to the millimetre
    EXPECT_TRUE(importtest::SamePoints(Read(objects[0]).points, P{at(100, 200), at(300, 400), at(500, 200)}, tolerance));
    // The ring has five positions with the first repeated at the end; the object has four points
    // and is closed.
    EXPECT_TRUE(importtest::SamePoints(Read(objects[1]).points, P{at(0, 0), at(1000, 0), at(1000, 1000), at(0, 1000)},
                                       tolerance));
    EXPECT_TRUE(Read(objects[1]).closed);
    EXPECT_EQ(Read(objects[2]).text, "Hello");
    EXPECT_TRUE(importtest::SamePoints(Read(objects[2]).points, P{at(250, 750)}, tolerance));
    EXPECT_TRUE(importtest::SamePoints(Read(objects[3]).points, P{at(600, 600), at(600, 600)}, tolerance));
}

// The control elements kept raw in the import area object, by type, and each level sent to
// the host once, named from the file, before the first of its features' look-ups.
TEST_F(DesignFileModule, ControlElementsAreKeptRawAndLevelsAreSentOnce) {
    // The second key is what brings level 9 to the host, since the file names that level but has
    // no element on it.
    Importer importer("UseLevelSymbology=1\nRegisterEmptyLevels=1\n");
    importtest::TestDocument document;
    ASSERT_TRUE(document.created);
    GetModuleManager()->AddModule("Import", 1, "DESIGNFILE_IN", 0, "DESIGNFILE_IN", CLSID_DGNImporter);
    dgnfixture::Writer w = Started();
    w.ColourTable({});
    std::array<std::uint16_t, 64> words{};
    // Level n is at (n + 63) mod 64, so level 2 is word 1. The colour is in the high byte: 0x0300
    // shifted right by eight is 3.
    words[1] = 0x0300;  // level 2: colour 3
    w.LevelSymbology(words);
    // Level 5 is used below but has no name here, so its row must carry the substitute name made
    // from its number.
    w.LevelNames({{2, "Roads"}, {9, "Empty"}});
    w.Element(dgn::APPLICATION, 3, dgnfixture::Bytes(16, 0));  // another application element
    // Level 2 comes up twice and must be sent only once. The rows are expected in order of first
    // use, 2 and then 5, with the unused level 9 after them.
    for (int level : {2, 5, 2}) {
        dgnfixture::Look look;
        look.level = level;
        w.Line({0, 0}, {1e6, 1e6}, look);
    }
    w.End();
    RecordingSink sink;
    ASSERT_EQ(importer.Import(w, sink), S_OK);
    std::vector<std::string> levels;
    // A search from the back limited to position 0 tests whether the row begins with this text.
    // The row is then cut before its colour, so the comparison covers only table, name and code.
    for (const std::string& row : sink.queries)
        if (row.rfind("TableName=1;", 0) == 0) levels.push_back(row.substr(0, row.find(";Color")));
    EXPECT_EQ(levels, (std::vector<std::string>{"TableName=1;Name=Roads;Code=2", "TableName=1;Name=<No Name> DGN:5;Code=5",
                                                "TableName=1;Name=Empty;Code=9"}));

    clsArea area("sheet", 0x10002, true);
    RecordingSink through;
    ASSERT_EQ(through.ImportThroughSink(w.Save(importtest::Home("control.dgn")), &area), 0);
    void* info = nullptr;
    ASSERT_EQ(area.GetInfoObject(&info), S_OK);
    auto* blocks = static_cast<IMapInfoBlocks*>(info);
    // The level is read from the low six bits of the first byte and the type from the low seven of
    // the second.
    std::vector<std::pair<int, int>> stored;  // (type, level)
    std::int32_t number = 0;
    std::uint8_t* data = nullptr;
    std::uint16_t size = 0;
    // Blocks are compared in the order of the walk, which here is the order of the elements in the
    // file.
    blocks->ResetBlockWalk();
    while (blocks->NextBlock(&number, &data, &size) == S_OK) stored.emplace_back(data[1] & 0x7F, data[0] & 0x3F);
    blocks->Release();
    // Level names are rebuilt from the layers on export: they are not kept.
    EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{9, 8}, {8, 0}, {5, 1}, {10, 0}, {66, 3}}));
}
