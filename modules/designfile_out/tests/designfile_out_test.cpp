// The DGN export module registered as a .so and driven through the engine's export source
// over a real document, with its layer and feature tables in SQLite; what it writes is read
// back raw and by GDAL's DGN driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/exchange/tests/export_testing.h"
#include "core/exchange/tests/ogr_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/INFOBLK.h"
#include "modules/common/DGNFMT.h"
#include "modules/common/tests/dgn_fixture.h"
#include "modules/common/tests/import_module_testing.h"
#include "modules/designfile_out/tests/dgn_export_testing.h"
#include "platform/registry/registry.h"
#include "platform/sys/faults.h"
#include "platform/testing/recorded_reports.h"
#include "platform/testing/testing.h"

namespace fs = std::filesystem;
using dgnexporttest::RawElement;
using dgnexporttest::ReadElements;
using dgnexporttest::Tables;
using exporttest::ExportDocument;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

namespace {

constexpr const char* kClsid = "{621AA5E3-418D-FCDE-5D3D-607D083265FB}";
constexpr std::int32_t AREA = 1;

fs::path Home(const std::string& name) { return platform::testing::testHome() / name; }

// A seed of 1000 UORs a millimetre master unit (so a UOR is a micro-unit) and the global
// origin given, with a level symbology element whose word for level L is 0x100 + L.
std::string WriteSeed(const std::string& name, dgnfixture::Point origin = {1000, 2000}, const char* master = "MM",
                      const char* sub = "MM", std::int32_t perMaster = 10, std::int32_t perSub = 100) {
    dgnfixture::Writer w;
    w.Start(perMaster, perSub, master, sub, origin);
    std::array<std::uint16_t, 64> words{};
    for (int level = 1; level < 64; ++level) words[static_cast<std::size_t>(level - 1)] = static_cast<std::uint16_t>(0x100 + level);
    words[63] = 0x1FF;  // level 0's, not taken from the header
    w.LevelSymbology(words);
    w.LevelNames({{1, "From the seed"}});
    w.End();
    return w.Save(Home(name));
}

std::string WriteConfig(const std::string& keys) {
    const fs::path path = Home("export.cfg");
    std::ofstream(path) << "[DGN]\n" << keys;
    return path.string();
}

class DesignFileOut : public testing::Test {
protected:
    void SetUp() override {
        GetModuleManager()->RemoveAll();
        ASSERT_EQ(dgnexporttest::UseModule(DESIGNFILE_OUT_MODULE), S_OK);
    }
    void TearDown() override { GetModuleManager()->RemoveAll(); }

    // The export of every feature of the area given, into the target; RunExport's answer.
    std::int32_t Export(const fs::path& target, const std::vector<std::int32_t>& ids, const std::string& config) {
        std::vector<std::int32_t> group{AREA};
        group.insert(group.end(), ids.begin(), ids.end());
        const fs::path fid = dgnexporttest::WriteFID(Home("list.fid"), {group});
        return dgnexporttest::RunExport(document.doc, tables, target, fid, static_cast<std::int32_t>(ids.size()), config);
    }

    ExportDocument document;
    Tables tables{Home("layers.mdb")};
};

// What GDAL reads of a file, which it must read without a complaint, through its library
// and through ogrinfo.
std::vector<ogrtest::OgrFeature> ReadWithGdal(const fs::path& path) {
    std::vector<ogrtest::OgrFeature> features = ogrtest::ReadWithOgr(path.string());
    EXPECT_TRUE(ogrtest::GdalErrors().empty()) << ogrtest::GdalErrors().front();
    if (std::system("command -v ogrinfo >/dev/null 2>&1") == 0) {
        const fs::path log = path.string() + ".log";
        std::system(("ogrinfo -al -q '" + path.string() + "' >'" + log.string() + "' 2>&1").c_str());
        const std::string said = dgnexporttest::FileBytes(log);
        EXPECT_EQ(said.find("Warning"), std::string::npos) << said.substr(0, 400);
        EXPECT_EQ(said.find("ERROR"), std::string::npos) << said.substr(0, 400);
        EXPECT_NE(said.find("Feature"), std::string::npos) << said.substr(0, 400);
    }
    return features;
}

// The extent GDAL gives the file's one layer.
OGREnvelope Extent(const fs::path& path) {
    OGREnvelope extent;
    GDALDatasetH ds = GDALOpenEx(path.string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    EXPECT_NE(ds, nullptr);
    if (!ds) return extent;
    EXPECT_EQ(OGR_L_GetExtent(GDALDatasetGetLayer(ds, 0), &extent, TRUE), OGRERR_NONE);
    GDALClose(ds);
    return extent;
}

std::vector<std::pair<double, double>> Ring(int count, double radius, double cx, double cy) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return points;
}

clsPolyline* Polyline(std::int32_t id, const std::vector<std::pair<double, double>>& points, bool closed) {
    std::vector<clsDPoint> p;
    for (const auto& [x, y] : points) p.emplace_back(x, y);
    return new clsPolyline(id, static_cast<std::int32_t>(p.size()), p.data(), closed);
}

}  // namespace

TEST_F(DesignFileOut, RegistersItsClassAndTakesOnlyItsOption) {
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DESIGNFILE_OUT.1")->getString(), "DGN Export Class");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, "DESIGNFILE_OUT\\CurVer")->getString(), "DESIGNFILE_OUT.1");
    const std::string cls = std::string("CLSID\\") + kClsid;
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\ProgID")->getString(), "DESIGNFILE_OUT.1");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\InprocServer32")->getString("ThreadingModel"), "Apartment");
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, cls + "\\TypeLib")->getString(), "{70C1C81E-F577-1EAD-5F01-38D0FBC3BD4A}");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\DESIGNFILE_OUT")->getString("DESIGNFILE_OUT"), kClsid);
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\DESIGNFILE_OUT\\DESIGNFILE_OUT\\FileFormats")
                  ->getString(),
              "DGN|*.dgn");
    EXPECT_EQ(Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Categories\\Export")->getString("DESIGNFILE_OUT"), kClsid);

    IMapExportFilter* filter = nullptr;
    ASSERT_EQ(CoCreateInstance(dgnexporttest::CLSID_DGNExporter, nullptr, CLSCTX_INPROC_SERVER, IID_IMapExportFilter,
                               reinterpret_cast<void**>(&filter)),
              S_OK);
    clsVariant text(CV_TEXT);
    text.Value.Text = const_cast<char*>("/tmp/export.cfg");
    struct Case {
        const char* name;
        clsVariant value;
        HRESULT answer;
    };
    const Case cases[] = {
        {"inifilepath", text, S_OK},
        {"INIFILEPATH", text, S_OK},
        {"inifilepath", clsVariant(CV_LONG), E_FAIL},  // a known name of the wrong type
        {"SeedFile", text, E_FAIL},
    };
    for (const Case& c : cases) EXPECT_EQ(filter->SetOption(clsNamedValue(c.name, c.value)), c.answer) << c.name;
    EXPECT_EQ(filter->Reserved(0), E_NOTIMPL);

    // Arguments are checked before anything is written.
    struct NoSourceFace final : IUnknown {
        HRESULT QueryInterface(REFIID, void** out) override { return *out = nullptr, E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } noSource;
    const std::string path = Home("out.dgn").string();
    EXPECT_EQ(filter->Export(nullptr, 0, &noSource), E_INVALIDARG);
    EXPECT_EQ(filter->Export(path.c_str(), 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(filter->Export((path + "2").c_str(), 0, &noSource), E_INVALIDARG);
    EXPECT_EQ(filter->Export(path.c_str(), 0, &noSource), E_NOINTERFACE);
    EXPECT_FALSE(fs::exists(path));
    filter->Release();
}

// Each way the export can fail answers a failure, tells the user where the module says so,
// and leaves the file that was there before as it was, with nothing beside it.
TEST_F(DesignFileOut, AFailedExportLeavesTheEarlierFile) {
    document.Area(AREA, 0, 0, 100);
    document.Add(exporttest::NewPolyline(1, {{1, 1}, {2, 2}}), AREA);
    const std::string seed = WriteSeed("seed.dgn");
    struct Case {
        const char* name;
        std::string config;
        bool layers;
        bool areaTable;
        const char* message;
    };
    const Case cases[] = {
        {"no layer table", WriteConfig("SeedFile=" + seed + "\n"), false, true, nullptr},
        {"no area table", WriteConfig("SeedFile=" + seed + "\n"), true, false, nullptr},
        {"no configuration", "", true, true,
         "DGN Error:\nCannot Export non-DGN without seed file\n(no config file specified)"},
        {"seed missing", WriteConfig("SeedFile=" + Home("none.dgn").string() + "\n"), true, true,
         "DGN Error:\nCannot Export non-DGN without seed file\n(specified in the configuration file)"},
    };
    const fs::path folder = Home("out");
    fs::create_directories(folder);
    const fs::path target = folder / "map.dgn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(target) << "earlier";
        Tables own(Home(std::string("tables ") + c.name + ".mdb"));
        own.answerLayers = c.layers;
        own.AddLayer(1, 3, "Roads");
        if (c.areaTable) own.Assign(AREA, 1, 1);
        platform::testing::RecordedReports reports;
        const fs::path fid = dgnexporttest::WriteFID(Home("list.fid"), {{AREA, 1}});
        EXPECT_EQ(dgnexporttest::RunExport(document.doc, own, target, fid, 1, c.config), -1);
        EXPECT_EQ(dgnexporttest::FileBytes(target), "earlier");
        std::vector<std::string> entries;
        for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path().filename().string());
        EXPECT_EQ(entries, std::vector<std::string>{"map.dgn"});
        bool told = c.message == nullptr;
        for (const std::string& text : reports.Texts()) told = told || text.find(c.message) != std::string::npos;
        EXPECT_TRUE(told) << (c.message ? c.message : "");
    }
    // A full disk: the write fails, the temporary goes.
    {
        tables.AddLayer(1, 3, "Roads");
        tables.Assign(AREA, 1, 1);
        std::ofstream(target) << "earlier";
        platform::sys::FaultPlan plan;
        plan.failAt = 1;
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::write);
        plan.crash = false;
        platform::sys::ScopedFaults faults(plan);
        EXPECT_EQ(Export(target, {1}, WriteConfig("SeedFile=" + seed + "\n")), -1);
        EXPECT_TRUE(faults.plan.faulted);
    }
    EXPECT_EQ(dgnexporttest::FileBytes(target), "earlier");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"map.dgn"});
    // A folder that is not there: no file can be made.
    EXPECT_EQ(Export(Home("missing/map.dgn"), {1}, WriteConfig("SeedFile=" + seed + "\n")), -1);
    EXPECT_FALSE(fs::exists(Home("missing")));
}

// A seed's header elements, the level names from the layer table and one element of each
// kind, read back raw and by GDAL.
TEST_F(DesignFileOut, WritesEveryKindOnTheLevelOfItsLayer) {
    document.Area(AREA, 0, 0, 100);
    const std::string forty(40, 'N');
    tables.AddLayer(1, 3, "Roads");
    tables.AddLayer(2, 5, "<No Name> DGN:5");  // the unnamed text of its own code: no entry
    tables.AddLayer(3, 70, "Too high");        // no level: 63
    tables.AddLayer(4, 7, forty);
    tables.AddLayer(5, 9, "<No Name> DGN:5");  // another code's unnamed text is a name

    using P = std::vector<std::pair<double, double>>;
    document.Add(Polyline(1, P{{0, 0}, {1e6, 0}}, true), AREA);
    document.Add(Polyline(2, Ring(100, 1e6, 5e6, 5e6), true), AREA);
    document.Add(Polyline(3, Ring(101, 1e6, 8e6, 5e6), true), AREA);
    P open;
    for (int i = 0; i < 250; ++i) open.emplace_back(i * 1000.0, (i % 2) * 1000.0);
    document.Add(Polyline(4, open, false), AREA);
    clsTextStyle style;
    style.fontSize = 2500.0;
    style.hAlignment = TEXT_HALIGN_CENTRE;
    style.vAlignment = TEXT_VALIGN_TOP;
    const std::string long300(300, 'T');
    document.Add(new clsText(5, long300.c_str(), "", clsDPoint(3e6, 4e6), 2, style), AREA);
    document.Add(Polyline(6, P{{0, 0}, {0, 1e6}}, false), AREA);  // no row in the area table
    document.Add(Polyline(7, P{{0, 0}, {2e6, 1e6}}, false), AREA);
    document.Add(new clsCircularArc(8, clsDPoint(2e6, 2e6), 5e5, 0, 0), AREA);  // the engine's own circle
    document.Add(new clsCircularArc(9, clsDPoint(2e6, 2e6), 5e5, 0, 0xC0000000u), AREA);

    for (auto [id, layer] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 4}, {7, 3}, {8, 1}, {9, 5}})
        tables.Assign(AREA, id, layer);
    const fs::path target = Home("kinds.DGN");
    ASSERT_EQ(Export(target, {1, 2, 3, 4, 5, 6, 7, 8, 9},
                     WriteConfig("SeedFile=" + WriteSeed("seed.dgn") + "\nUORsPerMillimetre=0\n")),
              0);

    const std::vector<RawElement> raw = ReadElements(target);
    std::vector<std::pair<int, int>> kinds;  // (type, level), components marked by a negative type
    for (const RawElement& e : raw) kinds.emplace_back(e.complex && e.type != 127 ? -e.type : e.type, e.level);
    const std::vector<std::pair<int, int>> expected = {
        {9, 8}, {8, 0}, {10, 0}, {66, 6},         // the seed's header, its level names replaced
        {3, 3}, {6, 5}, {14, 0}, {-4, 3}, {-4, 3},  // line, shape, complex shape
        {12, 0}, {-4, 3}, {-4, 3}, {-4, 3},       // complex chain
        {17, 7}, {3, 63}, {3, 63}, {15, 3}, {16, 9}, {127, 63}};
    EXPECT_EQ(kinds, expected);
    ASSERT_EQ(raw.size(), expected.size());

    // Level names: in level order, the unnamed code left out, the long name cut to 34.
    const RawElement& names = raw[3];
    EXPECT_EQ(names.Word(0), 0x4206);
    ASSERT_EQ(names.bytes[40], 3);
    EXPECT_EQ(names.bytes.size(), 42u + 3 * 104);
    EXPECT_EQ(names.bytes[42], 3);
    EXPECT_EQ(names.Name(44, 40), "Roads");
    EXPECT_EQ(names.bytes[42 + 104], 7);
    EXPECT_EQ(names.Name(44 + 104, 40), forty.substr(0, 34));
    EXPECT_EQ(names.bytes[42 + 208], 9);
    EXPECT_EQ(names.Name(44 + 208, 40), "<No Name> DGN:5");

    // Vertex counts: 101 for the closed 100 points; two components (101, then the last point
    // and the first again); three of 101, 101 and 50 for 250 open points.
    EXPECT_EQ(raw[5].Word(36), 101);
    EXPECT_EQ(raw[6].Word(38), 2);
    EXPECT_EQ(raw[7].Word(36), 101);
    EXPECT_EQ(raw[8].Word(36), 2);
    EXPECT_EQ(raw[9].Word(38), 3);
    EXPECT_EQ((std::vector<int>{raw[10].Word(36), raw[11].Word(36), raw[12].Word(36)}), (std::vector<int>{101, 101, 50}));
    // The total length counts the words after it, the components included.
    std::size_t after = raw[9].bytes.size() - 38;
    for (int i = 10; i <= 12; ++i) after += raw[static_cast<std::size_t>(i)].bytes.size();
    EXPECT_EQ(raw[9].Word(36), after / 2);
    // Symbology from the seed's level words.
    EXPECT_EQ(raw[4].Word(34), 0x103);
    EXPECT_EQ(raw[13].Word(34), 0x107);
    EXPECT_EQ(raw[14].Word(34), 0x13F);
    // The text: 255 characters, centre top, height in UORs x 1000 / 6.
    EXPECT_EQ(raw[13].bytes[58], 255);
    EXPECT_EQ(raw[13].bytes[37], 6);
    EXPECT_EQ(raw[13].Long(42), 2500 * 1000 / 6);
    // The arc: a sweep of three quarters is 270 degrees.
    EXPECT_EQ(raw[17].Long(40), 270 * 360000);
    // The end: zeros to a multiple of 256.
    EXPECT_EQ(fs::file_size(target) % 256, 0u);

    const std::vector<ogrtest::OgrFeature> read = ReadWithGdal(target);
    ASSERT_EQ(read.size(), 9u);
    struct Want {
        const char* type;
        const char* level;
        std::size_t points;
    };
    const Want want[] = {{"3", "3", 2}, {"6", "5", 101}, {"14", "0", 102}, {"12", "0", 252}, {"17", "7", 1},
                         {"3", "63", 2}, {"3", "63", 2}, {"15", "3", 0}, {"16", "9", 0}};
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].fields.at("Type"), want[i].type);
        EXPECT_EQ(read[i].fields.at("Level"), want[i].level);
        if (want[i].points) {
            EXPECT_EQ(read[i].points.size(), want[i].points) << read[i].wkt;
        }
    }
    // Coordinates: millimetres of the seed's master unit, the global origin taken off again.
    ogrtest::ExpectPoints(read[0], {{0, 0}, {1000, 0}});
    ogrtest::ExpectPoints(read[6], {{0, 0}, {2000, 1000}});
    EXPECT_EQ(read[4].fields.at("Text"), long300.substr(0, 255));
    ASSERT_FALSE(read[4].points.empty());
    EXPECT_NEAR(read[4].points[0].first, 3000, 0.001);
    // The circle of sweep 0 is a whole ellipse: its points go all round the centre.
    ASSERT_GT(read[7].points.size(), 8u);
    double lowest = 1e9, highest = -1e9;
    for (const auto& [x, y] : read[7].points) {
        EXPECT_NEAR(std::hypot(x - 2000, y - 2000), 500, 0.01);
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_NEAR(highest - lowest, 1000, 1);
}

// Symbols become shared cell instances after one definition per shape, nested definitions
// first; cell names taken from the shape names never fall on one another.
TEST_F(DesignFileOut, SymbolsAreSharedCellsAfterTheirDefinitions) {
    document.Area(AREA, 0, 0, 100);
    tables.AddLayer(1, 3, "Kerbs");
    auto* post = new clsVectorShape("post");
    post->AddElement(Polyline(1, {{0, 0}, {0, 500}}, false));
    auto* kerb = new clsVectorShape("kerb-12 edge");
    kerb->AddElement(Polyline(1, {{0, 0}, {1000, 0}}, false));
    kerb->AddElement(new clsSymbol(2, clsDPoint(1000, 0), post, 1.0, 1.0, 0));
    auto* corner = new clsVectorShape("KERB12-corner");
    corner->AddElement(Polyline(1, {{0, 0}, {400, 0}, {400, 400}}, true));
    auto* bare = new clsBitmapShape("bare", nullptr, "");  // a shape of no elements
    for (clsShape* shape : std::vector<clsShape*>{post, kerb, corner, bare}) document.doc.GetShapeDictionary()->Add(shape);
    document.Add(new clsSymbol(1, clsDPoint(1e6, 2e6), kerb, 2.0, 2.0, 0x40000000), AREA);
    document.Add(new clsSymbol(2, clsDPoint(3e6, 2e6), corner, 1.0, 1.0, 0), AREA);
    document.Add(new clsSymbol(3, clsDPoint(5e6, 2e6), kerb, 1.0, 1.0, 0), AREA);
    document.Add(new clsSymbol(4, clsDPoint(7e6, 2e6), bare, 1.0, 1.0, 0), AREA);
    for (int id = 1; id <= 4; ++id) tables.Assign(AREA, id, 1);
    const fs::path target = Home("cells.dgn");
    ASSERT_EQ(Export(target, {1, 2, 3, 4}, WriteConfig("SeedFile=" + WriteSeed("seed.dgn") + "\n")), 0);

    std::vector<RawElement> raw = ReadElements(target);
    raw.erase(raw.begin(), raw.begin() + 4);  // the seed's header and the level names
    struct Want {
        int type;
        int level;
        bool complex;
        const char* name;  // of a definition or an instance
    };
    const Want want[] = {
        {34, 0, false, "POST"},   {3, 3, true, nullptr},     // the nested definition first
        {34, 0, false, "KERB12"}, {3, 3, true, nullptr},     {35, 3, true, "POST"},
        {35, 3, false, "KERB12"},                            // the first symbol
        {34, 0, false, "KERB01"}, {6, 3, true, nullptr},     {35, 3, false, "KERB01"},
        {35, 3, false, "KERB12"},                            // defined once
        {34, 0, false, "BARE"},   {3, 3, true, nullptr},     {35, 3, false, "BARE"},
        {127, 63, true, nullptr}};
    std::string kinds;
    for (const RawElement& e : raw) kinds += std::to_string(e.type) + "/" + std::to_string(e.level) + (e.complex ? "c " : " ");
    ASSERT_EQ(raw.size(), std::size(want)) << kinds;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(raw[i].type, want[i].type);
        EXPECT_EQ(raw[i].level, want[i].level);
        EXPECT_EQ(raw[i].complex, want[i].complex);
        if (want[i].name) {
            EXPECT_EQ(raw[i].Name(164, 7), want[i].name);
        }
    }
    // A definition's total length covers its members; its range is its shape's in UORs.
    EXPECT_EQ(raw[2].Word(36), (raw[2].bytes.size() - 38 + raw[3].bytes.size() + raw[4].bytes.size()) / 2);
    EXPECT_EQ((std::vector<std::int32_t>{raw[2].LELong(52), raw[2].LELong(56), raw[2].LELong(64), raw[2].LELong(68)}),
              (std::vector<std::int32_t>{static_cast<std::int32_t>(kerb->GetBounds().MinX()),
                                         static_cast<std::int32_t>(kerb->GetBounds().MinY()),
                                         static_cast<std::int32_t>(kerb->GetBounds().MaxX()),
                                         static_cast<std::int32_t>(kerb->GetBounds().MaxY())}));
    EXPECT_EQ(raw[2].LELong(64), 1000);
    // Members are written without the global origin; the instance of a member too.
    EXPECT_EQ(raw[3].Long(44), 1000);
    EXPECT_EQ(raw[4].LELong(148), 1000);
    // The instance: the definition's range, the matrix of a quarter turn at twice the size,
    // the origin in UORs with the global origin (1000, 2000).
    const RawElement& first = raw[5];
    EXPECT_EQ(first.LELong(64), 1000);
    EXPECT_NEAR(dgn::VaxToIEEE(first.bytes.data() + 76), 0.0, 1e-9);
    EXPECT_NEAR(dgn::VaxToIEEE(first.bytes.data() + 84), -2.0, 1e-9);
    EXPECT_NEAR(dgn::VaxToIEEE(first.bytes.data() + 92), 2.0, 1e-9);
    EXPECT_NEAR(dgn::VaxToIEEE(first.bytes.data() + 100), 0.0, 1e-9);
    EXPECT_EQ(first.LELong(148), 1000000 + 1000);
    EXPECT_EQ(first.LELong(152), 2000000 + 2000);
    // A shape without elements holds one line of no length and no range.
    EXPECT_EQ(raw[10].LELong(64), 0);
    EXPECT_EQ(raw[11].Long(36), 0);
    EXPECT_EQ(raw[11].Long(44), 0);

    ReadWithGdal(target);
}

// The unit scale: by the header's master unit, else its sub-unit, else the configured UORs
// per millimetre, where 0, a negative value or a text that is no number counts as 1.
TEST_F(DesignFileOut, UnitsOfResolutionFollowTheHeaderOrTheConfiguredScale) {
    document.Area(AREA, 0, 0, 100);
    document.Add(Polyline(1, {{5e6, 0}, {6e6, 0}}, false), AREA);
    tables.Assign(AREA, 1, 1);
    struct Case {
        const char* master;
        const char* sub;
        std::int32_t perMaster, perSub;
        const char* uorsPerMillimetre;
        std::int32_t x;  // 5 metres in UORs
    };
    const Case cases[] = {
        {"MM", "MM", 10, 100, "0", 5000000},  // a micro-unit a UOR
        {"FT", "IN", 10, 12, "0", 1968},      // 304800 micro-units a foot
        {"XX", "IN", 10, 100, "0", 19685},     // the sub-unit: 25400 an inch
        {"XX", "YY", 10, 100, "0", 5000},     // unknown names: 1000 / 1
        {"XX", "YY", 10, 100, "-3", 5000},
        {"XX", "YY", 10, 100, "many", 5000},
        {"XX", "YY", 10, 100, "4", 20000},
        {"FT", "YY", 0, 100, "2", 10000},     // ratios of 0 pass to the next rule
        {"XX", "IN", 10, 0, " 2.5", 12500},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.master) + "/" + c.sub + " " + c.uorsPerMillimetre);
        const std::string seed = WriteSeed("seed" + std::to_string(n) + ".dgn", {0, 0}, c.master, c.sub, c.perMaster, c.perSub);
        const fs::path target = Home("scale" + std::to_string(n++) + ".dgn");
        ASSERT_EQ(Export(target, {1}, WriteConfig("SeedFile=" + seed + "\nUORsPerMillimetre=" + c.uorsPerMillimetre + "\n")), 0);
        const std::vector<RawElement> raw = ReadElements(target);
        ASSERT_EQ(raw.size(), 5u);  // header, digitiser setup, symbology, the line, the end
        EXPECT_EQ(raw[3].Long(36), c.x);
    }
}

// The end block is followed by zeros to the next multiple of 256 bytes, a whole 256 when the
// file already ends on one; an export of no map objects writes the end block only.
TEST_F(DesignFileOut, TheEndBlockIsPaddedToWholeBlocks) {
    document.Area(AREA, 0, 0, 100);
    document.Add(Polyline(1, {{5e6, 0}}, false), AREA);  // one point: no element
    tables.Assign(AREA, 1, 1);
    dgnfixture::Writer w;
    w.Start();
    w.Element(dgn::APPLICATION, 3, dgnfixture::Bytes(128 - 28, 0));  // 1536 + 356 + 128 + 28 = 2048
    w.End();
    const std::string config = WriteConfig("SeedFile=" + w.Save(Home("seed.dgn")) + "\n");
    ASSERT_EQ(Export(Home("whole.dgn"), {1}, config), 0);
    const std::string whole = dgnexporttest::FileBytes(Home("whole.dgn"));
    ASSERT_EQ(whole.size(), 2048u + 256u);
    EXPECT_EQ(whole.substr(2020, 2), "\xFF\xFF");
    EXPECT_EQ(whole.substr(2022), std::string(282, '\0'));

    ASSERT_EQ(Export(Home("empty.dgn"), {}, config), 0);
    const std::string empty = dgnexporttest::FileBytes(Home("empty.dgn"));
    EXPECT_EQ(empty, "\xFF\xFF" + std::string(254, '\0'));
}

// An area the DGN import made exports without a seed: the control elements stored with it
// come back as they were read, the level names are rebuilt from the layer table, and GDAL
// sees the features of the original file again.
TEST_F(DesignFileOut, AnImportedAreaExportsWithItsStoredHeader) {
    constexpr CLSID CLSID_DGNImporter{0xAC42149D, 0x5264, 0x81B2, {0xA9, 0x03, 0x7F, 0x9C, 0x18, 0x86, 0xE1, 0x09}};
    ASSERT_EQ(dgnexporttest::ModuleEntry(DESIGNFILE_IN_MODULE, "DllRegisterServer"), S_OK);
    GetModuleManager()->AddModule("Import", 1, "DESIGNFILE_IN", 0, "DESIGNFILE_IN", CLSID_DGNImporter);

    std::vector<std::string> files;
    dgnfixture::Writer w;
    w.Start(10, 100, "MM", "MM", {5000, 7000});
    std::array<std::uint32_t, 256> colours{};
    colours[3] = 0x00FF00;
    w.ColourTable(colours);
    std::array<std::uint16_t, 64> words{};
    words[1] = 0x0300;
    w.LevelSymbology(words);
    w.LevelNames({{2, "Roads"}, {4, "Water"}});
    dgnfixture::Look roads, water;
    roads.level = 2;
    water.level = 4;
    w.Line({6000, 8000}, {9000, 12000}, roads);
    w.Vertices(dgn::LINE_STRING, {{6000, 8000}, {7000, 9500}, {9000, 8000}}, water);
    w.Vertices(dgn::SHAPE, {{0, 0}, {4000, 0}, {4000, 4000}, {0, 0}}, water);
    w.Text("Bridge", {7000, 9000}, 600, 600, 0, 0, 0, roads);
    w.Ellipse(1500, 1500, 0, {10000, 10000}, roads);
    w.Arc(0, 90, 2000, 2000, 0, {12000, 9000}, water);
    w.End();
    files.push_back(w.Save(Home("original.dgn")));
    const std::string seed = "/usr/share/gdal/seed_2d.dgn";
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") == 0 && fs::exists(seed)) {
        const std::string json = importtest::WriteFile(Home("ogr.geojson"), R"J({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[100,200],[300,400],[500,200]]}},
{"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[[[0,0],[1000,0],[1000,1000],[0,1000],[0,0]]]}},
{"type":"Feature","properties":{"OGR_STYLE":"LABEL(f:\"Arial\",t:\"Hello\",s:10g)"},"geometry":{"type":"Point","coordinates":[250,750]}}]})J");
        const std::string path = Home("ogr.dgn").string();
        ASSERT_EQ(std::system(("ogr2ogr -f DGN '" + path + "' '" + json + "' -dsco SEED=" + seed + " >/dev/null 2>&1").c_str()), 0);
        files.push_back(path);
    }

    std::int32_t area = 10;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        ++area;
        clsArea* into = document.Area(area, 0, 0, 100);
        clsImportSink sink;
        sink.SetFileName(path.c_str());
        ASSERT_EQ(sink.RunImport(into, nullptr, nullptr), 0);
        ASSERT_EQ(document.doc.GetArea(area), into);
        void* info = nullptr;
        ASSERT_EQ(into->GetInfoObject(&info), S_OK);
        const char* typeName = nullptr;
        std::uint16_t typeCode = 0;
        static_cast<IMapInfoBlocks*>(info)->GetTypeName(&typeName);
        static_cast<IMapInfoBlocks*>(info)->GetTypeCode(&typeCode);
        EXPECT_STREQ(typeName, "DGN Import Filter (COM Interface)");
        EXPECT_EQ(typeCode, 256);
        static_cast<IMapInfoBlocks*>(info)->Release();
        sink.ReleaseCreatedObjects();
        std::vector<std::int32_t> ids;
        clsList* created = sink.GetCreatedObjects();
        for (std::int32_t i = 0; i < created->GetCount(); ++i) {
            clsDrawnObject* object = nullptr;
            created->GetAt(i, &object);
            document.Add(object, area);
            ids.push_back(object->GetID());
        }
        created->RemoveAll();

        const std::vector<ogrtest::OgrFeature> original = ReadWithGdal(path);
        ASSERT_EQ(original.size(), ids.size());
        Tables own(Home("tables" + std::to_string(area) + ".mdb"));
        std::set<int> levels;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const int level = std::stoi(original[i].fields.at("Level"));
            if (levels.insert(level).second) own.AddLayer(level + 1, level, "Layer " + std::to_string(level));
            own.Assign(area, ids[i], level + 1);
        }
        std::vector<std::int32_t> group{area};
        group.insert(group.end(), ids.begin(), ids.end());
        const fs::path fid = dgnexporttest::WriteFID(Home("list.fid"), {group});
        const fs::path target = Home("again" + std::to_string(area) + ".dgn");
        ASSERT_EQ(dgnexporttest::RunExport(document.doc, own, target, fid, static_cast<std::int32_t>(ids.size()), ""), 0);

        // The stored control elements as they were, then the level names of the layers.
        std::vector<RawElement> before = ReadElements(path), after = ReadElements(target);
        std::size_t k = 0;
        for (const RawElement& e : before) {
            const bool control = e.type == 9 || e.type == 8 || e.type == 5 || e.type == 10 || (e.type == 66 && e.level != 6);
            if (!control) continue;
            ASSERT_LT(k, after.size());
            EXPECT_EQ(after[k].bytes, e.bytes) << "element " << k;
            ++k;
        }
        ASSERT_LT(k, after.size());
        EXPECT_EQ(after[k].type, 66);
        EXPECT_EQ(after[k].level, 6);
        EXPECT_EQ(after[k].bytes[40], levels.size());
        EXPECT_EQ(after[k].Name(44, 34), "Layer " + std::to_string(*levels.begin()));

        const std::vector<ogrtest::OgrFeature> again = ReadWithGdal(target);
        ASSERT_EQ(again.size(), original.size());
        const OGREnvelope wanted = Extent(path), got = Extent(target);
        // The engine keeps points to the millimetre: that in the file's master units.
        dgn::FileHeader header;
        ASSERT_TRUE(dgn::ReadFileHeader(dgn::clsElementView::FromBytes(before[0].bytes.data(), before[0].bytes.size()), header));
        const double tolerance = 1000.0 / (dgn::ComputeScale(header, 1.0) * header.subunitsPerMaster * header.uorsPerSubunit);
        EXPECT_NEAR(got.MinX, wanted.MinX, tolerance);
        EXPECT_NEAR(got.MinY, wanted.MinY, tolerance);
        EXPECT_NEAR(got.MaxX, wanted.MaxX, tolerance);
        EXPECT_NEAR(got.MaxY, wanted.MaxY, tolerance);
        for (std::size_t i = 0; i < again.size(); ++i) {
            SCOPED_TRACE(original[i].wkt);
            for (const char* field : {"Type", "Level", "Text"}) {
                if (original[i].fields.count(field)) {
                    EXPECT_EQ(again[i].fields.at(field), original[i].fields.at(field)) << field;
                }
            }
            ASSERT_EQ(again[i].points.size(), original[i].points.size()) << again[i].wkt;
            for (std::size_t p = 0; p < again[i].points.size(); ++p) {
                EXPECT_NEAR(again[i].points[p].first, original[i].points[p].first, tolerance);
                EXPECT_NEAR(again[i].points[p].second, original[i].points[p].second, tolerance);
            }
        }
    }
}

// Progress is the share of the features handed over that were written; with none handed
// over it is 100.
TEST_F(DesignFileOut, ProgressCountsTheFeaturesWritten) {
    document.Area(AREA, 0, 0, 100);
    document.Add(Polyline(1, {{0, 0}, {1e6, 0}}, false), AREA);
    document.Add(Polyline(2, {{0, 0}}, false), AREA);  // one point: not written
    tables.Assign(AREA, 1, 1);
    const std::string config = WriteConfig("SeedFile=" + WriteSeed("seed.dgn") + "\n");
    const fs::path fid = dgnexporttest::WriteFID(Home("list.fid"), {{AREA, 1, 2}});
    ASSERT_EQ(dgnexporttest::RunExport(document.doc, tables, Home("a.dgn"), fid, 4, config), 0);
    EXPECT_EQ(clsExportSource::GetLastProgress(), 25);
    ASSERT_EQ(dgnexporttest::RunExport(document.doc, tables, Home("b.dgn"), fid, 0, config), 0);
    EXPECT_EQ(clsExportSource::GetLastProgress(), 100);
}

// A shape that holds a symbol of itself is defined once; the symbol inside it, which would
// need the definition being written, is left out.
TEST_F(DesignFileOut, AShapeHoldingItselfIsDefinedOnce) {
    document.Area(AREA, 0, 0, 100);
    auto* loop = new clsVectorShape("loop");
    loop->AddElement(Polyline(1, {{0, 0}, {1000, 0}}, false));
    document.doc.GetShapeDictionary()->Add(loop);
    auto* inner = new clsSymbol(2, clsDPoint(1000, 0), loop, 1.0, 1.0, 0);
    loop->AddElement(inner);
    document.Add(new clsSymbol(1, clsDPoint(1e6, 2e6), loop, 1.0, 1.0, 0), AREA);
    tables.Assign(AREA, 1, 1);
    platform::testing::RecordedReports reports;
    const fs::path target = Home("loop.dgn");
    ASSERT_EQ(Export(target, {1}, WriteConfig("SeedFile=" + WriteSeed("seed.dgn") + "\n")), 0);
    std::vector<int> types;
    for (const RawElement& e : ReadElements(target)) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int>{9, 8, 10, 34, 3, 35, 127}));
    // The circle undone, so the shape can go with the document.
    loop->RemoveElement(inner);
    delete inner;
}

// Polylines of more than 101 vertices become complex elements of line strings of 101
// vertices that share their ends; a rest of one vertex is the last component's end already.
TEST_F(DesignFileOut, LongPolylinesSplitIntoComponents) {
    document.Area(AREA, 0, 0, 100);
    struct Case {
        int points;
        bool closed;
        int type;
        std::vector<int> components;  // vertices of each; the element's own when none
    };
    const std::vector<Case> cases = {
        {101, false, 4, {}},          {100, true, 6, {}},
        {102, false, 12, {101, 2}},   {201, false, 12, {101, 101}},
        {200, true, 14, {101, 101}},  {250, false, 12, {101, 101, 50}},
    };
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::pair<double, double>> p;
        for (int k = 0; k < cases[i].points; ++k) p.emplace_back(1000.0 * k, 1000.0 * (k % 7));
        const auto id = static_cast<std::int32_t>(i + 1);
        document.Add(Polyline(id, p, cases[i].closed), AREA);
        tables.Assign(AREA, id, 1);
        ids.push_back(id);
    }
    const fs::path target = Home("long.dgn");
    ASSERT_EQ(Export(target, ids, WriteConfig("SeedFile=" + WriteSeed("seed.dgn") + "\n")), 0);
    std::vector<RawElement> raw = ReadElements(target);
    std::size_t at = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + (c.closed ? " closed" : " open"));
        ASSERT_LT(at, raw.size());
        EXPECT_EQ(raw[at].type, c.type);
        if (c.components.empty()) {
            EXPECT_EQ(raw[at++].Word(36), c.points + (c.closed ? 1 : 0));
            continue;
        }
        EXPECT_EQ(raw[at].Word(38), c.components.size());
        std::vector<int> vertices;
        for (std::size_t k = 0; k < c.components.size(); ++k) vertices.push_back(raw[at + 1 + k].Word(36));
        EXPECT_EQ(vertices, c.components);
        at += 1 + c.components.size();
    }
    EXPECT_EQ(raw[at].type, 127);
    const std::vector<ogrtest::OgrFeature> read = ReadWithGdal(target);
    ASSERT_EQ(read.size(), cases.size());
    // The closed ones end where they began.
    EXPECT_EQ(read[4].points.front(), read[4].points.back());
}

// Texts: the justification from the engine's origin codes (any other code gives 2) and the
// rotation as a DGN angle, brought into 0-360 degrees and truncated.
TEST_F(DesignFileOut, TextsCarryTheirJustificationAndRotation) {
    document.Area(AREA, 0, 0, 100);
    struct Case {
        std::int32_t horizontal, vertical;
        BinaryAngle angle;
        int justification;
        std::int32_t rotation;  // 1/360000 degree
    };
    const Case cases[] = {
        {0, 0, 0, 2, 0},
        {0, 2, 0x40000000, 1, 90 * 360000},
        {0, 3, static_cast<BinaryAngle>(0xC0000000u), 0, 270 * 360000},  // a quarter turn back
        {1, 0, static_cast<BinaryAngle>(0x80000000u), 8, 180 * 360000},
        {1, 2, 1, 7, 0},  // a fraction of a unit truncated
        {1, 3, -1, 6, 129599999},
        {2, 0, 0, 14, 0},
        {2, 2, 0, 13, 0},
        {2, 3, 0, 12, 0},
        {0, 1, 0, 2, 0},  // the baseline is no DGN justification
    };
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        clsTextStyle style;
        style.hAlignment = cases[i].horizontal;
        style.vAlignment = cases[i].vertical;
        style.angle = cases[i].angle;
        const auto id = static_cast<std::int32_t>(i + 1);
        document.Add(new clsText(id, "Mill", "", clsDPoint(1e6 * id, 1e6), 0, style), AREA);
        tables.Assign(AREA, id, 1);
        ids.push_back(id);
    }
    const fs::path target = Home("texts.dgn");
    ASSERT_EQ(Export(target, ids, WriteConfig("SeedFile=" + WriteSeed("seed.dgn") + "\n")), 0);
    const std::vector<RawElement> raw = ReadElements(target);
    ASSERT_EQ(raw.size(), 3 + std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(raw[3 + i].type, 17);
        EXPECT_EQ(raw[3 + i].bytes[37], cases[i].justification);
        EXPECT_EQ(raw[3 + i].Long(46), cases[i].rotation);
        EXPECT_EQ(raw[3 + i].Long(50), 1000 + 1000000 * static_cast<std::int32_t>(i + 1));
    }
    const std::vector<ogrtest::OgrFeature> read = ReadWithGdal(target);
    ASSERT_EQ(read.size(), std::size(cases));
    EXPECT_EQ(read[1].fields.at("Text"), "Mill");
}

// Cell names taken already get a counter in their last characters: two digits, then three;
// a short name keeps its characters and takes the counter after them.
TEST_F(DesignFileOut, CellNamesTakenAlreadyTakeACounter) {
    document.Area(AREA, 0, 0, 100);
    std::vector<std::string> names;
    for (int i = 0; i < 101; ++i) names.push_back("kerb12 n" + std::to_string(i));
    names.push_back("ab");
    names.push_back("a-b");  // the same name to the dictionary: the symbol alone holds it
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* shape = new clsVectorShape(names[i].c_str());
        shape->AddElement(Polyline(1, {{0, 0}, {1000, 0}}, false));
        if (names[i] != "a-b") document.doc.GetShapeDictionary()->Add(shape);
        const auto id = static_cast<std::int32_t>(i + 1);
        document.Add(new clsSymbol(id, clsDPoint(1e6, 1e6), shape, 1.0, 1.0, 0), AREA);
        tables.Assign(AREA, id, 1);
        ids.push_back(id);
    }
    const fs::path target = Home("names.dgn");
    ASSERT_EQ(Export(target, ids, WriteConfig("SeedFile=" + WriteSeed("seed.dgn") + "\n")), 0);
    std::vector<std::string> cells;
    for (const RawElement& e : ReadElements(target))
        if (e.type == 34) cells.push_back(e.Name(164, 7));
    ASSERT_EQ(cells.size(), names.size());
    EXPECT_EQ(cells[0], "KERB12");
    EXPECT_EQ(cells[1], "KERB01");
    EXPECT_EQ(cells[11], "KERB11");
    EXPECT_EQ(cells[12], "KERB13");  // "KERB12" is the first shape's
    EXPECT_EQ(cells[98], "KERB99");
    EXPECT_EQ(cells[99], "KER100");
    EXPECT_EQ(cells[101], "AB");
    EXPECT_EQ(cells[102], "AB01");
    EXPECT_EQ(std::set<std::string>(cells.begin(), cells.end()).size(), cells.size());
}

// A stored header's blocks are outside input: one that does not hold the element its header
// announces, or announces less than a header, is passed over; the rest are written.
TEST_F(DesignFileOut, DamagedStoredBlocksArePassedOver) {
    clsArea* area = document.Area(AREA, 0, 0, 100);
    document.Add(Polyline(1, {{0, 0}, {1e6, 0}}, false), AREA);
    tables.Assign(AREA, 1, 1);
    dgnfixture::Writer header;
    header.Start(10, 100, "MM", "MM", {0, 0});
    const std::vector<RawElement> good = ReadElements(header.Save(Home("header.dgn")));
    auto* blocks = new clsInfoBlocks;
    blocks->SetTypeName("DGN Import Filter (COM Interface)");
    blocks->SetTypeCode(256);
    const auto put = [&](std::int32_t number, std::vector<std::uint8_t> bytes) {
        std::uint8_t* data = nullptr;
        ASSERT_EQ(blocks->AllocBlock(number, &data, static_cast<std::uint16_t>(bytes.size())), S_OK);
        std::memcpy(data, bytes.data(), bytes.size());
    };
    put(0, good[0].bytes);
    std::vector<std::uint8_t> cut = good[1].bytes;
    cut.resize(100);  // the digitiser setup without most of its words
    put(1, cut);
    std::vector<std::uint8_t> tiny(28, 0);
    tiny[1] = 0x05;
    tiny[2] = 4;  // four words to follow: less than a header
    put(2, tiny);
    put(3, std::vector<std::uint8_t>(10, 0xAB));  // shorter than a header
    ASSERT_EQ(area->SetInfoObject(static_cast<IMapInfoBlocks*>(blocks)), S_OK);
    blocks->Release();

    const fs::path target = Home("damaged.dgn");
    ASSERT_EQ(Export(target, {1}, ""), 0);
    std::vector<int> types;
    for (const RawElement& e : ReadElements(target)) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int>{9, 3, 127}));
    ReadWithGdal(target);
}
