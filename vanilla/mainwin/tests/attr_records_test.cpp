// Layer attribute records exchanged with the real map control while it exports and imports a
// file: the requests and records go through the main window's relays, the rows are real.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

// One export request as the window answered it.
struct AttrRequestSeen {
    // Read after the relay has run, because the window may rewrite the name in place: "?" comes
    // back as "?LAYERS".
    std::string nameAfter;
    // NoID when the request is for the layer list and not for one feature.
    std::int32_t featureID = 0;
    std::vector<std::string> entries;
};

class AttrRecordRelays : public mainwin_testing::MainWindowTest {
protected:
    // A new document with the layers Roads (601) and Rails (602), the window relaying the
    // control's events and recording the export requests as answered.
    void OpenDocument() {
        // The document has to be open before the layers are inserted, since the inserts go to its
        // database.
        OpenWindowDocument();
        for (const char* layer : {"INSERT INTO Layers (Name, Code) VALUES ('Roads', 601)",
                                  "INSERT INTO Layers (Name, Code) VALUES ('Rails', 602)"})
            DBMGR_MODULE::TrevastDB->execute(layer);
        // The ids are looked up because the table assigns them; they are not the codes 601 and
        // 602.
        roads = LAYERS_MODULE::GetLayerByName("Roads");
        rails = LAYERS_MODULE::GetLayerByName("Rails");
        auto& control = window_->tvxView();
        // The window's own handler is kept before the assignment below replaces it. Without it the
        // recording handler would have nothing to pass events on to, and the requests would stay
        // unanswered.
        relay_ = control.ObjectEvent;
        control.ObjectEvent = [this](const std::string& name, std::vector<Variant>& args) {
            // The size is tested because Seen reads the first three arguments.
            const bool request = name == "AttrRecordRead" && args.size() >= 3;
            if (request && !askAs.empty()) {
                // Used once and then cleared, so it renames only the first request of an export.
                // That is why the tests find the renamed request at the front of seen.
                args[0] = Variant::from_utf8(askAs);
                askAs.clear();
            }
            // The window answers by changing args in place, so the recording must come after this
            // call.
            relay_.raise(-1, name, args);
            if (request) seen.push_back(Seen(args));
        };
    }
    com::Late Document() const { return com::Late(TREVAST_MODULE::MapDocument); }
    // The request's name and list after the window answered it, while the list is lent.
    AttrRequestSeen Seen(const std::vector<Variant>& args) {
        AttrRequestSeen out;
        out.nameAfter = vb::CStr(Variant(args[0]));
        out.featureID = vb::CLng(Variant(args[2]));
        // The list travels as a number in the second argument, and the view turns it back into an
        // object. When that gives nothing, the name and feature id are still returned, with no
        // entries.
        const com::Late list = ENGINECALL::ObjectOf(window_->View().call("LongToObject", {Variant(args[1])}));
        if (!list) return out;
        list.call("First");
        // The entries are strings, so no empty object marks the end of the list as it does for
        // features; the loop has to count.
        const std::int32_t count = vb::CLng(list.get("Count"));
        for (std::int32_t i = 0; i < count; ++i) out.entries.push_back(vb::CStr(list.call("Next")));
        return out;
    }
    // A symbol on the layer; its id.
    std::int32_t Symbol(std::int32_t layer, double x) {
        const com::Late feature = host_testing::NewSymbol(Document(), 0, x, 100);
        // An ASSERT cannot be used in a function that returns a value, so a missing feature is
        // only recorded as a failure here.
        EXPECT_TRUE(feature);
        const std::int32_t id = vb::CLng(feature.get("ID"));
        // The layer is written straight into the row of the area table named here, so the helper
        // serves only while new features land in that area.
        DBMGR_MODULE::WorkDB->execute("UPDATE Area0x00000001 SET LayerID = " + std::to_string(layer) +
                                      " WHERE FeatureID = " + std::to_string(id));
        return id;
    }
    std::string Export() {
        // The file name is appended directly, so HomeDir has to end with a separator.
        const std::string path = TREVAST_MODULE::HomeDir + "out.ntf";
        // Cleared so that seen holds the requests of this export alone.
        seen.clear();
        Document().call("ExportFile", {Variant::from_utf8(path), Variant::from_utf8(""), Variant(std::int32_t{1}),
                                       Variant(false)});
        // Read in binary so that the text compared is byte for byte what was written. A file that
        // cannot be opened gives an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The rows of an area's table: "id:layer" by blanks, in id order.
    static std::string Rows(std::int32_t areaID) {
        // Reads the database file by its path. The inner query sorts before the rows are joined,
        // giving for instance "1:5 2:6", and the line end that the tool prints is cut off below.
        std::string out = docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath, "SELECT group_concat(r, ' ') FROM (SELECT FeatureID || ':' || LayerID AS r FROM " +
                                           platform::dao::quote_name(AREAS_MODULE::AreaTableName(areaID)) +
                                           " ORDER BY FeatureID)");
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    std::int32_t roads = 0, rails = 0;
    std::string askAs;
    std::vector<AttrRequestSeen> seen;

private:
    forms::Event<const std::string&, std::vector<Variant>&> relay_;
};

TEST_F(AttrRecordRelays, AnExportAsksForEveryLayerAndEachFeaturesLayer) {
    OpenDocument();
    // The two symbols lie on different layers, so an answer that ignored the feature would show up
    // in at least one record.
    const std::int32_t a = Symbol(roads, 100), b = Symbol(rails, 200);
    const std::string file = Export();
    ASSERT_FALSE(file.empty());
    // The file's layer list and its point records carry what the window answered.
    EXPECT_NE(file.find("050601" + std::string(30, ' ') + "Roads"), std::string::npos);
    EXPECT_NE(file.find("050602" + std::string(30, ' ') + "Rails"), std::string::npos);
    // One request for the layer list and one for each symbol. It is an ASSERT because front()
    // below needs an entry.
    ASSERT_GE(seen.size(), 3u);
    const AttrRequestSeen& all = seen.front();
    EXPECT_EQ(all.featureID, DBMGR_MODULE::NoID);
    EXPECT_EQ(all.nameAfter, "LAYERS");
    // Compared with the whole table and not with 2, since a new document may bring layers of its
    // own.
    EXPECT_EQ(all.entries.size(), DBMGR_MODULE::LayersTable->record_count());
    for (const std::string& entry : all.entries) EXPECT_EQ(entry.rfind("LayerID=", 0), 0u) << entry;
    std::vector<std::string> perFeature;
    // Starts at 1 because the first request was the one for the layer list.
    for (std::size_t i = 1; i < seen.size(); ++i)
        perFeature.push_back(std::to_string(seen[i].featureID) + " " +
                             (seen[i].entries.empty() ? "-" : seen[i].entries.front()));
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
    // the C of Code is one.
    EXPECT_EQ(perFeature, (std::vector<std::string>{std::to_string(a) + " Name=Roads\x01" "Code=601",
                                                    std::to_string(b) + " Name=Rails\x01" "Code=602"}));
}

TEST_F(AttrRecordRelays, TheRequestsNameIsMappedAndOnlyLayerNamesAreAnswered) {
    OpenDocument();
    Symbol(roads, 100);
    // Counted once, as the exports below add no layers. An answered request must list exactly this
    // many entries.
    const long layerRows = DBMGR_MODULE::LayersTable->record_count();
    // The name asked, the name the window leaves behind, and whether the list is filled. A lone
    // "?" is completed to "?LAYERS" and answered, while "?layers" is cut to "?" and gets no
    // entries.
    struct Case {
        const char* asked;
        const char* after;
        bool answered;
    } cases[] = {{"layers", "layers", true},   {"?", "?LAYERS", true}, {"?layers", "?", false},
                 {"?Roads", "?Roads", false}, {"Roads", "Roads", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Set before each export, because the handler clears it after the first request.
        askAs = c.asked;
        Export();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front().nameAfter, c.after);
        EXPECT_EQ(static_cast<long>(seen.front().entries.size()), c.answered ? layerRows : 0);
    }
}

// The order roads, rails, roads tells a true layer for each feature from one layer given to all,
// and from layers handed out in turn of their ids.
TEST_F(AttrRecordRelays, AnImportedFilesLayerRecordsPutTheNewRowsOnTheirLayers) {
    OpenDocument();
    Symbol(roads, 100);
    Symbol(rails, 200);
    Symbol(roads, 300);
    Export();
    const std::string copy = TREVAST_MODULE::HomeDir + "again.ntf";
    // copy_file throws when the target exists, so the home folder must not hold this name yet.
    std::filesystem::copy_file(TREVAST_MODULE::HomeDir + "out.ntf", copy);
    // Kept before the import, which opens the area it makes; the new id is then read from the same
    // variable.
    const std::int32_t before = AREAS_MODULE::OpenAreaID;
    Document().call("ImportFile", {Variant::from_utf8(copy)});
    const std::int32_t area = AREAS_MODULE::OpenAreaID;
    ASSERT_NE(area, before) << "the import made an area";
    const std::string rows = Rows(area);
    std::vector<std::string> layers;
    std::stringstream in(rows);
    // Only the part after the colon is kept. The rows belong to a new area, so their feature ids
    // are not compared, just their order.
    for (std::string row; in >> row;) layers.push_back(row.substr(row.find(':') + 1));
    EXPECT_EQ(layers, (std::vector<std::string>{std::to_string(roads), std::to_string(rails), std::to_string(roads)}))
        << rows;
}

}  // namespace
