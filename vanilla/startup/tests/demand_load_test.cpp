// Demand loading: the set-up dialog's filter, the set-up's batch and job, and the loaders over
// a scripted catalogue (the engine's demand-load areas stand in as fakes answering by name;
// the import behind them is the program's, which reports each file it cannot find), the View
// menu's load command and the double tap on the real main window.
#include "vanilla/startup/tests/areas_testing.h"

#include <string>
#include <vector>

#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/tests/engine_fakes.h"

namespace {

using namespace areas_testing;
namespace im = IMPORT_MODULE;
namespace sj = SCHEDULER_MODULE;
using engine_fakes::FakeObject;

TEST(BuildImportFilterList, OffersTheModulesFormatsOnly) {
    const struct {
        const char* list;
        const char* filter;
    } cases[] = {
        {"", ""},
        {"DGN files (*.dgn)|*.dgn", "DGN files (*.dgn)|*.dgn|"},
        // The program's own formats are left out, whatever stands beside them.
        {"Import Control Files (*.icf)|*.icf|ArcView ShapeFiles (*.shp)|*.shp|CLIFF files (*.cli)|*.cli|"
         "DXF files (*.dxf)|*.dxf|All Files (*.*)|*.*",
         "DXF files (*.dxf)|*.dxf|"},
        // The pattern is the description's bracket, not the pattern registered beside it.
        {"Design (*.dgn;*.dwg)|*.dgn", "Design (*.dgn;*.dwg)|*.dgn;*.dwg|"},
        // A description without a closing bracket takes every file.
        {"Odd (*.odd|*.odd", "Odd (*.odd|*.*|"},
        // Left out only as written exactly.
        {"CLIFF Files (*.cli)|*.cli", "CLIFF Files (*.cli)|*.cli|"},
    };
    const std::string kept = IOBOX_MODULE::ImportFilterList;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        IOBOX_MODULE::ImportFilterList = c.list;
        EXPECT_EQ(m::BuildImportFilterList(), c.filter);
    }
    IOBOX_MODULE::ImportFilterList = kept;
}

class DemandLoadTest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        document_ = com::make_object<FakeObject>();
        document_->answer("NumPagedInQuadrants", Variant(std::int32_t{0}));
        document_->handlers["AreasContaining"] = [this](const std::vector<Variant>& args) {
            const auto point = static_cast<std::size_t>(vb::CDbl(args[0]));
            return engine_fakes::IdList(point < underPoints_.size() ? underPoints_[point]
                                                                    : std::vector<std::int32_t>{})
                ->ref();
        };
        document_->handlers["Area"] = [this](const std::vector<Variant>& args) {
            const auto area = areas_.find(vb::CLng(args[0]));
            return area == areas_.end() ? Variant::adopt(static_cast<com::IDispatch*>(nullptr)) : area->second->ref();
        };
        document_->handlers["DatasourceFor"] = [this](const std::vector<Variant>& args) {
            return sources_.at(vb::CLng(args[0]))->ref();
        };
        document_->handlers["IsConnected"] = [this](const std::vector<Variant>& args) {
            return Variant(vb::CStr(args[0]) != "Offline");
        };
        realDocument_ = m::MapDocument;
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(static_cast<com::IDispatch*>(document_.get()));
    }
    void TearDown() override {
        m::MapDocument = realDocument_;
        im::ImpSource = "Default";
        ProgramWindowTest::TearDown();
    }
    // A catalogued area of the file in a data source of that name.
    void Catalogue(std::int32_t id, const std::string& file, const std::string& source = "Tiles",
                   bool visible = true) {
        auto area = com::make_object<FakeObject>();
        area->answer("FileName", Variant::from_utf8(file)).answer("AreaID", Variant(id));
        auto ds = com::make_object<FakeObject>();
        ds->answer("Visible", Variant(visible)).answer("SourceName", Variant::from_utf8(source));
        areas_[id] = area;
        sources_[id] = ds;
    }
    // The loaders over points 0, 1, 2... (x is the point's number), as many as lists given.
    void LoadAt(std::vector<std::vector<std::int32_t>> underPoints) {
        underPoints_ = std::move(underPoints);
        std::vector<double> points;
        for (std::size_t i = 0; i < underPoints_.size(); ++i) points.insert(points.end(), {double(i), 0.0});
        m::LoadDLDFilesAtPoints(points, static_cast<std::int16_t>(underPoints_.size()));
    }
    // What the loading said, in order: each file it imported (the import reports a missing
    // file) and each other message.
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& box : platform::testing::scriptedPrompter().boxes()) {
            const std::string prefix = "The file ";
            const auto end = box.text.find(" does not exist");
            if (box.text.rfind(prefix, 0) == 0 && end != std::string::npos)
                texts.push_back("import " + box.text.substr(prefix.size(), end - prefix.size()));
            else  // a message's first sentence
                texts.push_back(box.text.substr(0, box.text.find('.') + 1));
        }
        return texts;
    }
    com::Ptr<FakeObject> document_;
    com::Ptr<com::IDispatch> realDocument_;
    std::vector<std::vector<std::int32_t>> underPoints_;
    std::map<std::int32_t, com::Ptr<FakeObject>> areas_, sources_;
};

// Each case's imports and messages in order; ImpSource is "Default" afterwards however the
// loading ended.
TEST_F(DemandLoadTest, LoadsEachCataloguedAreaOnceUntilAStop) {
    const struct {
        const char* what;
        std::vector<std::vector<std::int32_t>> underPoints;
        std::vector<std::string> told;
    } cases[] = {
        {"each area once, in the order met; known areas are no catalogue's",
         {{21, 1}, {22, 21}, {1, 22, 23}},
         {"import /maps/a.ntf", "import /maps/b.ntf", "import /maps/hidden-next.ntf"}},
        {"a hidden data source's area is passed over", {{24, 21}}, {"import /maps/a.ntf"}},
        {"an area the document does not give is passed over", {{99, 22}}, {"import /maps/b.ntf"}},
        {"a file imported already stops the loading", {{21, 25, 22}}, {"import /maps/a.ntf"}},
        {"an empty file name stops the loading", {{26, 21}}, {}},
        {"a source not connected is told, then the file goes to the default one",
         {{27}},
         {"Datasource Offline is not connected.", "import /maps/off.ntf"}},
    };
    Catalogue(21, "/maps/a.ntf");
    Catalogue(22, "  /maps/b.ntf ");
    Catalogue(23, "/maps/hidden-next.ntf");
    Catalogue(24, "/maps/hidden.ntf", "Tiles", false);
    Catalogue(25, "/maps/done.ntf");
    Catalogue(26, "");
    Catalogue(27, "/maps/off.ntf", "Offline");
    DBMGR_MODULE::TrevastDB->execute(
        "INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('done.ntf', 50, -1, True, False)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.told.size(); ++i) answerNextMessage(1);
        const std::size_t before = boxes().boxes().size();
        im::ImpSource = "Elsewhere";
        LoadAt(c.underPoints);
        const std::vector<std::string> all = Told();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.told);
        EXPECT_EQ(im::ImpSource, "Default");
        EXPECT_FALSE(im::SuppressImportPan);
        EXPECT_EQ(boxes().pending(), 0u);
    }
}

TEST_F(DemandLoadTest, ElevenAreasACallTheRestWaitForTheNext) {
    std::vector<std::int32_t> ids;
    for (std::int32_t id = 101; id <= 112; ++id) {
        Catalogue(id, "/maps/t" + std::to_string(id) + ".ntf");
        ids.push_back(id);
    }
    for (int i = 0; i < 11; ++i) answerNextMessage(1);
    LoadAt({ids});
    ASSERT_EQ(Told().size(), 11u);
    EXPECT_EQ(Told().back(), "import /maps/t111.ntf");
    // The files did not come in, so the twelfth is still a catalogue's area the next call takes.
    answerNextMessage(1);
    LoadAt({{112}});
    EXPECT_EQ(Told().back(), "import /maps/t112.ntf");
}

// The view's corners, then its centre, then the middles of its top, bottom, left and right edges.
TEST_F(DemandLoadTest, TheViewsNinePointsInTheirOrder) {
    auto view = com::make_object<FakeObject>();
    view->answer("Left", Variant(100.0)).answer("Bottom", Variant(200.0));
    view->answer("Width", Variant(40.0)).answer("Height", Variant(20.0));
    underPoints_.clear();
    m::LoadDLDFilesInView(Late(com::Ptr<com::IDispatch>::retain_raw(static_cast<com::IDispatch*>(view.get()))));
    std::vector<std::string> asked;
    for (const std::string& call : document_->calls)
        if (call.rfind("AreasContaining", 0) == 0) asked.push_back(call.substr(16));
    EXPECT_EQ(asked, (std::vector<std::string>{"100,220", "100,200", "140,220", "140,200", "120,210", "120,220",
                                               "120,200", "100,210", "140,210"}));
}

// A double tap asks the document for the areas under the map point of the tapped pixel, and
// only a double tap, not held, with the switch on.
TEST_F(DemandLoadTest, ADoubleTapLoadsUnderTheTappedPoint) {
    const struct {
        std::int32_t count;
        bool hold;
        std::int16_t switchOn;
        bool asks;
    } cases[] = {{2, false, 1, true}, {1, false, 1, false}, {3, false, 1, false}, {2, true, 1, false},
                 {2, false, 0, false}};
    const Late view = main_->View();
    const double x = vb::CDbl(view.call("ToMapXAt", {Variant(std::int32_t{30}), Variant(std::int32_t{40})}));
    const double y = vb::CDbl(view.call("ToMapYAt", {Variant(std::int32_t{30}), Variant(std::int32_t{40})}));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.hold << " " << c.switchOn);
        document_->calls.clear();
        m::DLDImportSwitches[0] = c.switchOn;
        std::int32_t count = c.count, px = 30, py = 40;
        bool hold = c.hold;
        main_->tvxView_Tap(count, hold, px, py);
        EXPECT_EQ(document_->calls, c.asks ? std::vector<std::string>{"AreasContaining " + vb::CStr(Variant(x)) +
                                                                      "," + vb::CStr(Variant(y))}
                                           : std::vector<std::string>{});
    }
    m::DLDImportSwitches[0] = 0;
}

// The View menu's command refuses at the limit's scale and above, and loads below it.
TEST_F(DemandLoadTest, LoadFilesRefusesAtTheScaleLimit) {
    m::MaxDLDImportScale = 2500;
    const Late view = main_->View();
    for (const double scale : {2500.0, 4000.0, 2499.0}) {
        SCOPED_TRACE(scale);
        view.put("Zoom", Variant(scale));
        document_->calls.clear();
        if (scale >= 2500) answerNextMessage(1, "Scale is above 2500");
        main_->mnuDLDLoadFiles_Click();
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(document_->calls.empty(), scale >= 2500);
    }
    EXPECT_EQ(boxes().boxes().back().style(), 48u);
    m::MaxDLDImportScale = 10000;
}

// The set-up's batch is the one file as chosen (its case kept, blanks and all), into the given
// source, its job scheduled; the flags are the set-up's.
TEST_F(DemandLoadTest, TheSetUpPreparesABatchOfTheOneFile) {
    INIFILE_MODULE::SetINIFileString("General", "NoChkDupLayer", "1");
    im::ImportFileList = "left over";
    im::ImportDone = 4;
    EXPECT_TRUE(m::DemandLoadSetup("/Maps/Tile Sheets/North West.ntf", "Default", true, false));
    EXPECT_EQ(im::ImportFolder, "/Maps/Tile Sheets/");
    EXPECT_EQ(im::ImportFileList, "North West.ntf");
    EXPECT_EQ(im::ImportTotal, 1);
    EXPECT_EQ(im::ImportDone, 0);
    EXPECT_EQ(im::ImportSavedAt, -1);
    EXPECT_EQ(im::ImpSource, "Default");
    EXPECT_TRUE(m::ImportReadOnly);
    EXPECT_FALSE(m::AddTextOnImport);
    EXPECT_TRUE(m::NoChkDupLayer);
    EXPECT_TRUE(sj::IsJobScheduled(sj::SJDEMANDLOADSETUP));
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJIMPORTFILES));
    // A Windows path and a bare name.
    m::DemandLoadSetup("C:\\DATA\\A.DXF", "Survey", false, true);
    EXPECT_EQ(im::ImportFolder, "C:\\DATA\\");
    EXPECT_EQ(im::ImportFileList, "A.DXF");
    EXPECT_EQ(im::ImpSource, "Survey");
    m::DemandLoadSetup("b.ntf", "Default", false, true);
    EXPECT_EQ(im::ImportFolder, "");
    EXPECT_EQ(im::ImportFileList, "b.ntf");
    EXPECT_EQ(im::ImportTotal, 1);
    sj::SJRemove(sj::SJDEMANDLOADSETUP);
    im::ImportTotal = 0;
}

}  // namespace
