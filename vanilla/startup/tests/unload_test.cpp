// The unloading of areas through the real main window's File > Unload, the engine document and
// the areas dialog answered through the modal hook: what leaves the document, the Areas table
// on disk, the dimensions on the area's ground and the sketches' packed files.
#include "vanilla/startup/tests/areas_testing.h"

#include <fstream>
#include <map>
#include <set>

#include "platform/com/object.h"
#include "platform/dao/dao.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/frmPleaseWait.h"
#include "vanilla/startup/tests/proxy_document.h"

namespace {

using namespace areas_testing;
namespace dao = platform::dao;

// An enquiry window (its tag is an enquiry's): the unload closes it, and it notes what the
// please-wait window says at that moment.
class EnquiryProbe : public forms::Form {
public:
    explicit EnquiryProbe(forms::Module& module) : Form("EnquiryProbe", module) {}
    std::string shown;

protected:
    void Form_Load() override { setTag("Enq0x00000002_00000001"); }
    void Form_Unload(std::int16_t&) override {
        frmPleaseWait& wait = forms::ThisModule().instance<frmPleaseWait>();
        shown = wait.loaded() && wait.Visible() ? wait.lblMessage().Caption() : "(no please-wait window)";
    }
};

// The document as the program reaches it, every call passed on to the real one but the
// member named, which fails.
class FailingDocument final : public ProxyDocument<FailingDocument> {
public:
    FailingDocument(com::Ptr<com::IDispatch> document, std::string failing)
        : ProxyDocument(std::move(document)), failing_(std::move(failing)) {}
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS*, com::VARIANT*) {
        if (name == failing_) return com::E_FAIL;
        return std::nullopt;
    }

private:
    std::string failing_;
};

class UnloadTest : public AreasTest {
protected:
    void TearDown() override {
        FORMMGR_MODULE::CloseCustomDatabases();
        AreasTest::TearDown();
    }
    // A dimension between two taps; its ID.
    std::int32_t AddDimension(double x1, double y1, double x2, double y2) {
        Document().call("TapsClear");
        Document().call("TapAt", {Variant(x1), Variant(y1), Variant(0.0)});
        Document().call("TapAt", {Variant(x2), Variant(y2), Variant(0.0)});
        const Late dimension = ENGINECALL::ObjectOf(Document().call("CreateDimension", {Variant(std::int32_t{0})}));
        EXPECT_TRUE(dimension);
        Document().call("TapsClear");
        return dimension ? vb::CLng(dimension.get("ID")) : 0;
    }
    // An area with a line from (x, y) to (x + size, y + size): its feature extent.
    std::int32_t MakeAreaWithLine(const std::string& name, double x, double y, double size) {
        const std::int32_t id = MakeArea(name);
        const std::int32_t current = AREAS_MODULE::GetCurrentArea();
        AREAS_MODULE::SetCurrentArea(id);
        AddLine(0xA0000, {{x, y}, {x + size, y + size}});
        AREAS_MODULE::SetCurrentArea(current);
        return id;
    }
    // A feature of the class through the points; its ID.
    std::int32_t AddLine(std::int32_t classID, const std::vector<std::array<double, 2>>& points) {
        const Variant made = Document().call("NewFeature", {Variant(classID)});
        const Late feature = ENGINECALL::ObjectOf(made);
        for (const auto& p : points) feature.call("AppendPoint", {Variant(p[0]), Variant(p[1]), Variant(0.0)});
        Document().call("AddFeature", {made});
        return vb::CLng(feature.get("ID"));
    }
    // The IDs of the document's dimensions.
    std::set<std::int32_t> Dimensions() {
        std::set<std::int32_t> ids;
        const Late found = ENGINECALL::ObjectOf(Document().call(
            "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9), Variant(2E9), Variant(2)}));
        found.call("SelectByClass", {Variant(std::int32_t{0x290000})});
        found.call("First");
        for (Late f = ENGINECALL::ObjectOf(found.call("Next")); f; f = ENGINECALL::ObjectOf(found.call("Next")))
            ids.insert(vb::CLng(f.get("ID")));
        return ids;
    }
    bool Holds(std::int32_t id) { return bool(Late(Document().get("Area", {Variant(id)}))); }
    static std::string AreaRows() {
        return docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath, "SELECT group_concat(AreaID) FROM (SELECT AreaID FROM Areas ORDER BY AreaID);");
    }
    // File > Unload with the dialog answered by choosing these areas (none: Cancel).
    void UnloadThrough(const std::vector<std::int32_t>& chosen) {
        answerModal<frmAreas>([chosen](frmAreas& w) {
            for (const std::int32_t id : chosen) Click(w, id, true);
            if (chosen.empty())
                w.cmdCancel().setValue(true);
            else
                w.cmdOK().setValue(true);
        });
        main_->mnuFileUnload().click();
    }
    std::vector<unsigned> Styles() const {
        std::vector<unsigned> styles;
        for (const auto& box : platform::testing::scriptedPrompter().boxes()) styles.push_back(box.style());
        return styles;
    }
};

TEST_F(UnloadTest, EdgeCases) {
    struct Case {
        const char* what;
        // Given the three areas made, the areas chosen.
        std::function<std::vector<std::int32_t>(const std::vector<std::int32_t>&)> choose;
        // The message answered, with its text; none when empty.
        const char* message;
        std::vector<bool> loadedAfter;
        std::int32_t currentAfter;  // 0: the first made area stays current
    };
    const Case cases[] = {
        {"cancelling the choice unloads nothing",
         [](const auto&) { return std::vector<std::int32_t>{}; },
         "",
         {true, true, true},
         0},
        {"two chosen are both unloaded, the third stays",
         [](const auto& ids) {
             return std::vector<std::int32_t>{ids[2], ids[1]};
         },
         "",
         {true, false, false},
         0},
        {"the current area unloaded: the Default area is current first",
         [](const auto& ids) { return std::vector<std::int32_t>{ids[0]}; },
         "You are unloading the current area.",
         {false, true, true},
         1},
        {"the Default area chosen (listed under another name) ends the run before the rest",
         [](const auto& ids) {
             return std::vector<std::int32_t>{1, ids[1]};
         },
         "Default area cannot be unloaded",
         {true, true, true},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int32_t> ids;
        for (const char* name : {"Harbour", "Quay", "Marina"}) ids.push_back(MakeArea(name));
        AREAS_MODULE::SetCurrentArea(ids[0]);
        // The dialog leaves out the area named "Default"; under another name it is listed.
        DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET Name = 'Base' WHERE AreaID = 1");
        const std::size_t before = boxes().boxes().size();
        if (*c.message) answerNextMessage(1, c.message);
        UnloadThrough(c.choose(ids));
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().size(), before + (*c.message ? 1 : 0));
        if (*c.message) {
            EXPECT_EQ(boxes().boxes().back().style(), 4160u);
        }
        std::string rows = "1";
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(Holds(ids[i]), c.loadedAfter[i]) << i;
            if (c.loadedAfter[i]) rows += "," + std::to_string(ids[i]);
        }
        EXPECT_EQ(AreaRows(), rows);
        EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), c.currentAfter ? c.currentAfter : ids[0]);
        EXPECT_FALSE(m::AreaUnloading);
        AREAS_MODULE::SetCurrentArea(1);
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (Holds(ids[i])) Document().call("UnloadArea", {Variant(ids[i])});
        DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET Name = 'Default' WHERE AreaID = 1");
    }
}

TEST_F(UnloadTest, DimensionsWithAPointOnTheAreaGoThoseOnlyCrossingItStay) {
    const std::int32_t area = MakeAreaWithLine("Harbour", 1000, 1000, 100);
    const std::int32_t crossing = AddDimension(900, 1050, 1200, 1050);
    const std::int32_t onBorder = AddDimension(1100, 1100, 1300, 1300);
    const std::int32_t inside = AddDimension(800, 800, 1050, 1020);
    const std::int32_t far = AddDimension(5000, 5000, 5100, 5000);
    ASSERT_EQ(Dimensions(), (std::set<std::int32_t>{crossing, onBorder, inside, far}));
    UnloadThrough({area});
    EXPECT_FALSE(Holds(area));
    EXPECT_EQ(Dimensions(), (std::set<std::int32_t>{crossing, far}));
}

TEST_F(UnloadTest, TheAreasSketchesAndTheirPackedFilesGoTheOthersStay) {
    const std::int32_t harbour = MakeArea("Harbour"), quay = MakeArea("Quay"), marina = MakeArea("Marina");
    {
        const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB");
        db->tables().append(dao::TableDef("Sketches")
                                .add_field("AreaID", dao::FieldType::Long)
                                .add_field("TIFF", dao::FieldType::Text, 64));
        db->execute("INSERT INTO Sketches VALUES (" + std::to_string(harbour) + ", 'a.tif')");
        db->execute("INSERT INTO Sketches VALUES (" + std::to_string(harbour) + ", 'b.tif')");
        db->execute("INSERT INTO Sketches VALUES (" + std::to_string(quay) + ", 'c.tif')");
        db->close();
    }
    ATTRMGR_MODULE::InitAttribDatabase();
    std::string files;
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
        const std::string path = m::HomeDir + name;
        std::ofstream(path) << name;
        files += (files.empty() ? "" : ";") + path;
    }
    ASSERT_TRUE(vb::CBool(Document().call("PackFiles", {Variant::from_utf8(files)})));
    UnloadThrough({harbour});
    const std::string attributes = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
    EXPECT_EQ(vb::CStr(Document().get("PackedFiles")), "c.tif");
    EXPECT_EQ(docdb_testing::sqlite3_cli(attributes, "SELECT AreaID || ':' || TIFF FROM Sketches;"),
              std::to_string(quay) + ":c.tif");
    // An area without sketches: the delete runs and takes nothing.
    UnloadThrough({marina});
    EXPECT_FALSE(Holds(marina));
    EXPECT_EQ(vb::CStr(Document().get("PackedFiles")), "c.tif");
    EXPECT_EQ(docdb_testing::sqlite3_cli(attributes, "SELECT count(*) FROM Sketches;"), "1");
}

TEST_F(UnloadTest, UnloadAreaNamesTheAreaOrTheMappingFilesAndRefusesWhatItCannotUnload) {
    const std::int32_t harbour = MakeArea("Harbour"), quay = MakeArea("Quay");
    struct Case {
        std::int32_t id;
        bool mappingFiles;
        bool unloaded;
        const char* shown;  // the please-wait text when the enquiry window closed; none: not closed
    } cases[] = {
        {harbour, false, true, "Unloading area 'Harbour'..."},
        {quay, true, true, "Building mapping files..."},
        {harbour, false, false, "Unloading area 'Unknown'..."},  // no longer held
        {1, false, false, ""},
        {NoID, false, false, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id));
        EnquiryProbe& probe = forms::ThisModule().instance<EnquiryProbe>();
        probe.Load();
        probe.shown = "-";
        const bool unloaded = m::UnloadArea(c.id, c.mappingFiles);
        EXPECT_EQ(unloaded, c.unloaded);
        EXPECT_EQ(probe.shown, *c.shown ? c.shown : "-");
        EXPECT_FALSE(m::AreaUnloading);
        EXPECT_FALSE(forms::ThisModule().instance<frmPleaseWait>().loaded() &&
                     forms::ThisModule().instance<frmPleaseWait>().Visible());
        if (probe.loaded()) probe.Unload();
    }
    EXPECT_EQ(AreaRows(), "1");
}

TEST_F(UnloadTest, AFailingStepIsShownWithItsStageAndTheRunGoesOnOrEnds) {
    struct Case {
        const char* failing;
        std::vector<const char*> messages;
        bool unloaded;
    } cases[] = {
        // The dimensions cannot be searched: said, and the unload goes on. The stage word is the
        // last one set: the second area's search fails under the first one's "refresh".
        {"FeaturesIntersecting", {"while: select an area - done", "while: refresh"}, true},
        // The engine's unload fails: said, then the failure, and the run ends.
        {"UnloadArea", {"while: unload area", "Error occurred while attempting to unload area!"}, false},
    };
    const com::Ptr<com::IDispatch> real = m::MapDocument;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        const std::int32_t harbour = MakeArea("Harbour"), quay = MakeArea("Quay");
        const auto failing = com::make_object<FailingDocument>(real, c.failing);
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(failing.get());
        for (const char* message : c.messages) answerNextMessage(1, message);
        UnloadThrough({harbour, quay});
        m::MapDocument = real;
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(Holds(harbour), !c.unloaded);
        EXPECT_EQ(Holds(quay), !c.unloaded);
        EXPECT_FALSE(m::AreaUnloading);
        frmPleaseWait& wait = forms::ThisModule().instance<frmPleaseWait>();
        EXPECT_FALSE(wait.loaded() && wait.Visible());
        for (const std::int32_t id : {harbour, quay})
            if (Holds(id)) Document().call("UnloadArea", {Variant(id)});
    }
}

}  // namespace
