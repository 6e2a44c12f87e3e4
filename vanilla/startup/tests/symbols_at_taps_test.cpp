// The symbol buttons, the dimension from the taps, the dimensions deleted in the view, the
// station set-ups and the laser position, through the real main window, the engine's
// document and its databases; the laser a recording extension.
#include "vanilla/startup/tests/areas_testing.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/com/object.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/sys/clock.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/tests/proxy_document.h"

namespace {

using namespace areas_testing;
namespace dao = platform::dao;

constexpr std::int32_t kSymbol = 0xB0000;

// The document as the program reaches it; the member named fails, or answers the code.
class StubbedDocument final : public ProxyDocument<StubbedDocument> {
public:
    StubbedDocument(com::Ptr<com::IDispatch> document, std::string member, std::optional<std::int32_t> code)
        : ProxyDocument(std::move(document)), member_(std::move(member)), code_(code) {}
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS*, com::VARIANT* result) {
        if (name != member_) return std::nullopt;
        if (!code_) return com::E_FAIL;
        if (result) {
            result->vt = com::VT_I4;
            result->lVal = *code_;
        }
        return com::S_OK;
    }

private:
    std::string member_;
    std::optional<std::int32_t> code_;
};

class SymbolsAtTaps : public AreasTest {
protected:
    void SetUp() override {
        // The instruments' shapes in the document's symbol file, which the document reads
        // when it is made.
        const std::filesystem::path symbols = platform::testing::testHome() / "symbols";
        std::filesystem::create_directories(symbols);
        std::ofstream(symbols / "orbelgis.sym", std::ios::binary)
            << "DEFINE VECTOR Station\r\nCIRCLE 0,0 1\r\nEND\r\nDEFINE VECTOR Laser\r\nCIRCLE 0,0 2\r\nEND\r\n";
        AreasTest::SetUp();
        kept_ = m::MapSymbolsToLayers;
        for (const char* row : {"0, ''", "-21, 'No dimension from the taps'", "-7, 'Shape refused'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") + row +
                                            ")");
        laser = host_testing::LoadFake("Laser");
        // Only the laser's own words: broadcasts reach every extension.
        laser->onSignal = [this](const std::string& word) {
            if (word == "ABORTPOSITION" || word == "POSITIONUPDATED") heard.push_back(word);
        };
    }
    void TearDown() override {
        m::MapSymbolsToLayers = kept_;
        m::MapDocument = real_;
        host_testing::UnloadAll({"Laser"});
        ATTRMGR_MODULE::AttribsDB.reset();
        AreasTest::TearDown();
    }
    void TapAt(double x, double y) { Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    std::int32_t UndoTag() { return vb::CLng(Late(Document().get("Undo")).get("Tag")); }
    void Stub(const std::string& member, std::optional<std::int32_t> code) {
        real_ = m::MapDocument;
        stub_ = com::make_object<StubbedDocument>(real_, member, code);
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(stub_.get());
    }
    void Unstub() { m::MapDocument = real_; }
    struct Made {
        std::int32_t area, id, layer;
        std::string shape;
        double x, y;
    };
    // The features of the class, in the order the document gives them.
    std::vector<Made> Features(std::int32_t classID) {
        std::vector<Made> made;
        const Late found = ENGINECALL::ObjectOf(Document().call(
            "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9), Variant(2E9), Variant(2)}));
        found.call("SelectByClass", {Variant(classID)});
        found.call("First");
        for (Late f = ENGINECALL::ObjectOf(found.call("Next")); f; f = ENGINECALL::ObjectOf(found.call("Next"))) {
            Made one{vb::CLng(f.get("AreaID")), vb::CLng(f.get("ID")), 0, {}, 0, 0};
            one.layer = FEATURES_MODULE::GetFeatureLayer(f, one.id, one.area);
            if (classID == kSymbol) {
                one.shape = vb::CStr(f.get("ShapeName"));
                const Late p = ENGINECALL::ObjectOf(f.call("Points", {Variant(std::int32_t{0})}));
                one.x = vb::CDbl(p.get("X"));
                one.y = vb::CDbl(p.get("Y"));
            }
            made.push_back(one);
        }
        return made;
    }
    std::vector<std::string> Texts(std::size_t from = 0) const {
        std::vector<std::string> texts;
        const auto& shown = platform::testing::scriptedPrompter().boxes();
        for (std::size_t i = from; i < shown.size(); ++i) texts.push_back(shown[i].text);
        return texts;
    }

    com::Ptr<host_testing::FakeExtension> laser;
    std::vector<std::string> heard;

private:
    bool kept_ = true;
    com::Ptr<com::IDispatch> real_;
    com::Ptr<StubbedDocument> stub_;
};

// The tap counts each setting allows, the built-in kinds' layers and undo tags, a layer named
// in the entry made first, and a symbol without a form placed in one go.
TEST_F(SymbolsAtTaps, TheSymbolButtonsAtTheTaps) {
    struct Case {
        const char* what;
        const char* multi;
        bool mapped;
        int taps;
        const char* entry;
        const char* message;  // none: the symbols are made
        const char* layer;
        std::int32_t undoTag;  // 0: not looked at
    } const cases[] = {
        {"one tap only, two given", "0", true, 2, "Create Symbol:Tree", "Only a single tap may be used", nullptr, 0},
        {"one tap only, none given", "0", true, 0, "Create Symbol:Tree", "Please use a single tap", nullptr, 0},
        {"several taps, none given", "1", true, 0, "Create Symbol:Tree", "At least one tap is required", nullptr, 0},
        {"a form: one symbol per tap in one group", "1", false, 3, "Create Symbol:Oak\\\\Trees\\\\Tree Form", nullptr,
         "Trees", -28},
        {"the layer the shape names", "1", true, 2, "Create Symbol:Oak\\\\Trees\\\\Tree Form", nullptr, "Oak", -28},
        {"a photo", "1", true, 2, "Create Symbol:Photo", nullptr, "Camera image", -28},
        {"an image", "1", true, 1, "Create Symbol:IMAGE", nullptr, "Camera image", -27},
        {"a sketch", "1", true, 1, "Create Symbol:sketch", nullptr, "Sketch", -28},
        {"no form: every tap at once", "1", false, 2, "Create Symbol:Bench\\\\Street Furniture", nullptr,
         "Street Furniture", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document().call("TapsClear");
        INIFILE_MODULE::SetINIFileString("General", "MultiSymbolCreate", c.multi);
        m::MapSymbolsToLayers = c.mapped;
        const std::int32_t current = LAYERS_MODULE::CurrentLayerID;
        const std::size_t before = Features(kSymbol).size();
        for (int i = 0; i < c.taps; ++i) TapAt(100.0 * (i + 1), 50);
        if (c.message) answerNextMessage(1, c.message);
        std::string entry = c.entry;
        m::CreateSymbolAtTaps(entry);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, current);
        const std::vector<Made> after = Features(kSymbol);
        if (c.message) {
            EXPECT_EQ(after.size(), before);
            EXPECT_EQ(TapCount(), c.taps);
            continue;
        }
        // The caller's text loses its prefix.
        EXPECT_EQ(entry, std::string(c.entry).substr(14));
        ASSERT_EQ(after.size(), before + static_cast<std::size_t>(c.taps));
        const std::int32_t layer = LAYERS_MODULE::GetLayerByName(c.layer);
        EXPECT_NE(layer, 0);
        for (std::size_t i = before; i < after.size(); ++i) EXPECT_EQ(after[i].layer, layer);
        EXPECT_EQ(TapCount(), 0);
        if (c.undoTag != 0) {
            EXPECT_EQ(UndoTag(), c.undoTag);
        }
    }
}

// Symbols made with a form have it recorded, one row each, inside the symbols' own group: one
// undo takes symbols and rows back. A feature that has a row only changes its form.
TEST_F(SymbolsAtTaps, TheFormsOfNewSymbolsAreRecorded) {
    const std::string path = DBMGR_MODULE::DocDBPath + "FORMS.MDB";
    std::filesystem::remove(path);
    {
        const auto db = dao::Engine::instance().create(path);
        dao::TableDef t("PerFeature");
        t.add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long);
        t.add_field("FormName", dao::FieldType::Text, 255);
        t.add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
        db->tables().append(t);
        db->close();
    }
    FORMMGR_MODULE::InitFormsDatabase();
    ASSERT_TRUE(FORMMGR_MODULE::FormsDB);
    const auto recorded = [] {
        std::vector<std::string> rows;
        auto r = FORMMGR_MODULE::FormsDB->open_recordset(
            "SELECT AreaID, FeatureID, FormName FROM PerFeature ORDER BY FeatureID", dao::Database::Kind::Dynaset,
            dao::Database::ReadOnlyOption);
        for (; !r->eof(); r->move_next())
            rows.push_back(vb::CStr(r->fields().at(0).value()) + ":" + vb::CStr(r->fields().at(1).value()) + ":" +
                           vb::CStr(r->fields().at(2).value()));
        return rows;
    };
    INIFILE_MODULE::SetINIFileString("General", "MultiSymbolCreate", "1");
    const std::size_t before = Features(kSymbol).size();
    for (int i = 0; i < 3; ++i) TapAt(100.0 * (i + 1), 50);
    std::string entry = "Create Symbol:Oak\\\\Trees\\\\Tree Form";
    m::CreateSymbolAtTaps(entry);
    const std::vector<Made> made = Features(kSymbol);
    ASSERT_EQ(made.size(), before + 3);
    std::vector<std::string> expected;
    for (std::size_t i = before; i < made.size(); ++i)
        expected.push_back(std::to_string(made[i].area) + ":" + std::to_string(made[i].id) + ":Tree Form");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> rows = recorded();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(UndoTag(), -28);

    FORMMGR_MODULE::SetFormNameForFeature({}, made.back().area, made.back().id, "Other Form");
    rows = recorded();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::count(rows.begin(), rows.end(),
                         std::to_string(made.back().area) + ":" + std::to_string(made.back().id) + ":Other Form"),
              1);

    Late(Document().get("Undo")).call("Undo");
    EXPECT_EQ(Features(kSymbol).size(), before);
    EXPECT_TRUE(recorded().empty());
    FORMMGR_MODULE::CloseCustomDatabases();
}

// A failure code of the document's placing is the Errors table's text; the layer is put back.
TEST_F(SymbolsAtTaps, APlacingFailureIsReportedFromTheErrorsTable) {
    TapAt(10, 10);
    const std::int32_t current = LAYERS_MODULE::CurrentLayerID;
    Stub("CreateSymbols", -7);
    answerNextMessage(1, "Shape refused");
    std::string entry = "Create Symbol:Bench\\\\Street Furniture";
    m::CreateSymbolAtTaps(entry);
    Unstub();
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, current);
    EXPECT_EQ(LAYERS_MODULE::OverrideDepth, 0);
}

// A dimension from two taps opens the dimension window on it as its enquiry form; one tap
// makes none (error -21); the taps are cleared either way.
TEST_F(SymbolsAtTaps, TheDimensionFromTheTaps) {
    TapAt(0, 0);
    answerNextMessage(1, "No dimension from the taps");
    m::CreateDimensionFromTaps(9);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(TapCount(), 0);
    EXPECT_TRUE(Features(FEATURES_MODULE::ClassDimension).empty());

    TapAt(0, 0);
    TapAt(30, 40);
    m::CreateDimensionFromTaps(0);
    EXPECT_EQ(TapCount(), 0);
    EXPECT_FALSE(m::TargetDimension);
    const std::vector<Made> dimensions = Features(FEATURES_MODULE::ClassDimension);
    ASSERT_EQ(dimensions.size(), 1u);
    frmDimension& window = forms::ThisModule().instance<frmDimension>();
    ASSERT_TRUE(window.loaded());
    ASSERT_TRUE(window.Dimension);
    EXPECT_EQ(vb::CLng(window.Dimension.get("ID")), dimensions[0].id);
    std::int32_t area = dimensions[0].area, id = dimensions[0].id;
    EXPECT_EQ(window.Tag(), m::EnquiryTag(area, id));
    // As the application closes its enquiry forms: the window only hides otherwise.
    m::CloseEnquiryForms();
    EXPECT_FALSE(window.loaded());
}

// Every dimension in the view goes in one undo step but the back-sights'; none in view is told.
TEST_F(SymbolsAtTaps, TheDimensionsInTheViewButTheBackSights) {
    const Late view(main_->tvxView().get("View"));
    const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
    const double width = vb::CDbl(view.get("Width")), height = vb::CDbl(view.get("Height"));
    answerNextMessage(1, "No dimensions currently in view.");
    m::DeleteDimensionsInView();
    EXPECT_EQ(boxes().pending(), 0u);

    const auto dimension = [&](double at) {
        Document().call("TapsClear");
        TapAt(left + width * at, bottom + height / 3);
        TapAt(left + width * (at + 0.1), bottom + height / 2);
        const Late made = ENGINECALL::ObjectOf(Document().call("CreateDimension", {Variant(std::int32_t{0})}));
        Document().call("TapsClear");
        return made;
    };
    const Late kept = dimension(0.2);
    const Late gone = dimension(0.6);
    ASSERT_TRUE(kept && gone);
    const std::int32_t keptID = vb::CLng(kept.get("ID")), goneID = vb::CLng(gone.get("ID"));
    FEATURES_MODULE::SetFeatureLayer(kept, keptID, vb::CLng(kept.get("AreaID")), LAYERS_MODULE::BackSightsLayerID);
    m::DeleteDimensionsInView();
    const std::vector<Made> left_ = Features(FEATURES_MODULE::ClassDimension);
    ASSERT_EQ(left_.size(), 1u);
    EXPECT_EQ(left_[0].id, keptID);
    EXPECT_NE(left_[0].id, goneID);
    EXPECT_EQ(UndoTag(), -24);
}

// Stations go to area 1 on the Stations layer in one group; the current area and layer stay.
TEST_F(SymbolsAtTaps, StationsAtTheTapsInAreaOne) {
    const std::int32_t harbour = MakeArea("Harbour");
    AREAS_MODULE::SetCurrentArea(harbour);
    const std::int32_t layer = LAYERS_MODULE::CurrentLayerID;
    TapAt(10, 20);
    TapAt(30, 40);
    EXPECT_EQ(m::CreateSymbols("Station", 1, 1, 0), 0);
    std::vector<Made> made = Features(kSymbol);
    ASSERT_EQ(made.size(), 2u);
    for (const Made& s : made) {
        EXPECT_EQ(s.area, 1);
        EXPECT_EQ(s.layer, LAYERS_MODULE::StationsLayerID);
        EXPECT_EQ(s.shape, "Station");
    }
    EXPECT_EQ(UndoTag(), -16);
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), harbour);
    EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, layer);

    // At a given point: a tap is put there first.
    m::CreateInstrumentSymbol("Station", 1, 1, 0, 100, 200);
    made = Features(kSymbol);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made.back().x, 100);
    EXPECT_EQ(made.back().y, 200);
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), harbour);
}

// A creation failing half-way leaves the area, the default layer and the undo nesting as before;
// a failing laser positioning too.
TEST_F(SymbolsAtTaps, AFailingStationCreationPutsEverythingBack) {
    const std::int32_t harbour = MakeArea("Harbour");
    AREAS_MODULE::SetCurrentArea(harbour);
    const std::int32_t layer = LAYERS_MODULE::CurrentLayerID;
    for (const char* member : {"CreateSymbols", "CreateASymbol"}) {
        SCOPED_TRACE(member);
        Document().call("TapsClear");
        TapAt(10, 20);
        if (std::string(member) == "CreateSymbols") TapAt(30, 40);
        Stub(member, std::nullopt);
        EXPECT_NE(vanilla_testing::raisedError([&] { m::CreateSymbols("Station", 1, 1, 0); }), 0);
        Unstub();
        EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), harbour);
        EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, layer);
        EXPECT_EQ(LAYERS_MODULE::OverrideDepth, 0);
        // The group was closed: the next one stands on its own.
        const Late undo(Document().get("Undo"));
        undo.call("Begin", {Variant(std::int32_t{-6})});
        undo.call("AddAsTransaction", {Variant(std::int32_t{-6}), Variant::from_utf8("")});
        undo.call("End");
        EXPECT_EQ(UndoTag(), -6);
    }
    // The laser's failure is told; the extension hears no update.
    TapAt(10, 20);
    Stub("NewFeature", std::nullopt);
    answerNextMessage(1, "The following error occurred while updating the laser: '");
    m::PositionLaser();
    Unstub();
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(heard, (std::vector<std::string>{"ABORTPOSITION"}));
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), harbour);
    EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, layer);
    EXPECT_EQ(LAYERS_MODULE::OverrideDepth, 0);
}

// The laser: no tap tells the user and the extension nothing; the first positioning makes the
// symbol, the next moves the same one; the extension hears of each.
TEST_F(SymbolsAtTaps, TheLaserPosition) {
    answerNextMessage(1, "You must specify a position for the laser with a tap.");
    m::PositionLaser();
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(Features(kSymbol).empty());

    const std::int32_t harbour = MakeArea("Harbour");
    AREAS_MODULE::SetCurrentArea(harbour);
    const std::int32_t layer = LAYERS_MODULE::CurrentLayerID;
    TapAt(5, 6);
    m::PositionLaser();
    EXPECT_EQ(heard, (std::vector<std::string>{"ABORTPOSITION", "POSITIONUPDATED"}));
    std::vector<Made> made = Features(kSymbol);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].area, 1);
    EXPECT_EQ(made[0].layer, LAYERS_MODULE::LasersLayerID);
    EXPECT_EQ(made[0].shape, "Laser");
    EXPECT_EQ(TapCount(), 0);
    EXPECT_EQ(UndoTag(), -56);
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), harbour);
    EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, layer);

    m::CreateInstrumentSymbol("Laser", 1, 1, 0, 70, 80);
    made = Features(kSymbol);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].x, 70);
    EXPECT_EQ(made[0].y, 80);

    // A deleted laser symbol is not moved again: a new one is made.
    const std::int32_t first = made[0].id;
    m::DeleteFeature(1, first);
    TapAt(9, 9);
    m::PositionLaser();
    std::vector<std::int32_t> lasers;
    for (const Made& f : Features(kSymbol))
        if (f.layer == LAYERS_MODULE::LasersLayerID) lasers.push_back(f.id);
    ASSERT_EQ(lasers.size(), 1u);
    EXPECT_NE(lasers[0], first);

    // Edit > Undo: not in a read-only document; else the laser extension goes first (the
    // deletion above unloaded it: it is loaded again).
    laser = host_testing::LoadFake("Laser");
    m::DocumentReadOnly = true;
    main_->mnuEditUndo().click();
    m::DocumentReadOnly = false;
    EXPECT_TRUE(ShellExtensionManager().isLoaded("Laser"));
    EXPECT_EQ(UndoTag(), -56);
    main_->mnuEditUndo().click();
    EXPECT_FALSE(ShellExtensionManager().isLoaded("Laser"));
}

// Each group undone leaves area 1's feature table and the station set-ups as they were.
TEST_F(SymbolsAtTaps, EachGroupUndoneRestoresTheTables) {
    const auto rows = [] {
        std::string text;
        for (const char* sql : {"SELECT FeatureID, LayerID, StateFlags FROM Area0x00000001 ORDER BY FeatureID",
                                "SELECT AreaID, FeatureID, StationID FROM Stations ORDER BY AreaID, FeatureID"}) {
            dao::Database& db = std::string(sql).find("Stations") == std::string::npos
                                    ? AREAS_MODULE::AreaTableDatabase(1)
                                    : *DBMGR_MODULE::TrevastDB;
            auto r = db.open_recordset(sql, dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption);
            for (; !r->eof(); r->move_next()) {
                for (int i = 0; i < r->fields().count(); ++i) text += vb::CStr(r->fields().at(i).value()) + ",";
                text += ";";
            }
            text += "|";
        }
        return text;
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"stations", [&] { std::string e = "Create Symbol:Station"; m::CreateSymbolAtTaps(e); }},
        {"photos", [&] { std::string e = "Create Symbol:Photo"; m::CreateSymbolAtTaps(e); }},
        {"the laser", [] { m::PositionLaser(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TapAt(10, 20);
        TapAt(30, 40);
        const std::string before = rows();
        c.run();
        EXPECT_NE(rows(), before);
        Late(Document().get("Undo")).call("Undo");
        EXPECT_EQ(rows(), before);
        Document().call("TapsClear");
    }
}

// The laser's bilateration dimensions, from the first row only; an empty table raises.
TEST_F(SymbolsAtTaps, TheLaserBilaterationDimensions) {
    const std::string path = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
    std::filesystem::remove(path);
    MDBGEN::MakeAttribsDatabase(path);
    ATTRMGR_MODULE::AttribsDB = dao::Engine::instance().open(path);
    EXPECT_NE(vanilla_testing::raisedError([] { m::FindLaserBilat(1, 5); }), 0);
    ATTRMGR_MODULE::AttribsDB->execute(
        "INSERT INTO LaserBilat (noBilats, Dim1AID, Dim1FID, Dim2AID, Dim2FID) VALUES (1, 1, 5, NULL, 9)");
    ATTRMGR_MODULE::AttribsDB->execute(
        "INSERT INTO LaserBilat (noBilats, Dim1AID, Dim1FID, Dim2AID, Dim2FID) VALUES (2, 3, 3, 3, 4)");
    struct Case {
        std::int32_t area, feature;
        bool found;
    } const cases[] = {{1, 5, true}, {1, 9, false}, {2, 9, false}, {3, 4, false}, {5, 1, false}};
    for (const Case& c : cases) EXPECT_EQ(m::FindLaserBilat(c.area, c.feature), c.found) << c.area << ":" << c.feature;
    ATTRMGR_MODULE::AttribsDB->execute("UPDATE LaserBilat SET Dim2AID = 2 WHERE noBilats = 1");
    EXPECT_TRUE(m::FindLaserBilat(2, 9));
}

// The delay on the manual clock: it returns once the clock has moved on by the time, and the
// windows' events ran meanwhile.
TEST_F(SymbolsAtTaps, TheDelayLetsEventsRun) {
    platform::sys::useManualClock(true);
    int ticks = 0;
    forms::Timer timer(*main_, "tmrDelayProbe", nullptr);
    timer.Tick = [&] { ++ticks; };
    timer.setInterval(100);
    timer.setEnabled(true);
    const std::uint64_t start = platform::sys::tickCount64();
    m::DelayMs(500);
    const std::uint64_t waited = platform::sys::tickCount64() - start;
    timer.setEnabled(false);
    platform::sys::useManualClock(false);
    EXPECT_GE(waited, 500u);
    EXPECT_LT(waited, 1000u);
    EXPECT_GT(ticks, 0);
}

}  // namespace
