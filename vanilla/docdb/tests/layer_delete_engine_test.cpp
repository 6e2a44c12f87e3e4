// Deleting a layer in a document the real engine holds: the main window with its map
// control relays the engine's reports, so the features' rows come and go as the program's do.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

class LayerDeleteInEngine : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
    }
    static com::Late Document() { return com::Late(TREVAST_MODULE::MapDocument); }
    static com::Late UndoManager() { return com::Late(Document().get("Undo")); }

    // A sheet of the default data source, made as a script makes one: the window's relay
    // gives it its loaded Areas row and its feature table.
    static std::int32_t NewSheet(const std::string& name) {
        const com::Late area(Document().call(
            "NewAreaIn", {Variant::from_utf8(name), Variant(std::int32_t{0}), Variant(std::int32_t{65535})}));
        EXPECT_TRUE(area);
        return area ? vb::CLng(area.get("AreaID")) : 0;
    }
    // A symbol on the current layer placed in the area; its id. Placed in a given area it is
    // added outside the history; with area 0 the engine assigns it (to area 1) as one undoable
    // step, as the user's capture is.
    static std::int32_t Capture(std::int32_t area, double x) {
        const com::Late feature = host_testing::NewSymbol(Document(), area, x, 100);
        EXPECT_TRUE(feature);
        if (!feature) return 0;
        EXPECT_EQ(vb::CLng(feature.get("AreaID")), area == 0 ? 1 : area);
        return vb::CLng(feature.get("ID"));
    }
    // Whether the engine still holds the feature (an area left empty lists no ids at all).
    static bool EngineHas(std::int32_t area, std::int32_t id) {
        EXPECT_TRUE(com::Late(Document().get("Area", {Variant(area)}))) << "area " << area;
        const com::Late ids(Document().call("AreaFIDs", {Variant(area)}));
        return ids && vb::CBool(ids.call("Includes", {Variant(id)}));
    }
    // The area's rows as "id:layer", by id, read from the file.
    static std::string Rows(std::int32_t area) {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT group_concat(FeatureID || ':' || LayerID, ' ') FROM (SELECT * FROM " +
                                              AREAS_MODULE::AreaTableName(area) + " ORDER BY FeatureID)");
    }
    static std::string LayersRow(std::int32_t layer) {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT count(*) FROM Layers WHERE LayerID = " + std::to_string(layer));
    }

};

// The engine's own features on the layer go with their rows, a feature of another layer and
// its row stay, and nothing done before can be undone afterwards: undoing the newest capture
// would take the kept feature away again.
TEST_F(LayerDeleteInEngine, TheLayersFeaturesGoFromTheEngineAndTheFileAndTheHistoryIsEmpty) {
    const std::int32_t sheet = NewSheet("Sheet A");
    ASSERT_NE(sheet, 0);
    std::int32_t doomed = LAYERS_MODULE::CreateLayer();
    std::int32_t kept = LAYERS_MODULE::CreateLayer();
    LAYERS_MODULE::SetDefaultLayer(doomed);
    const std::vector<std::int32_t> ids{Capture(sheet, 10), Capture(sheet, 20), Capture(sheet, 30)};
    LAYERS_MODULE::SetDefaultLayer(kept);
    const std::int32_t otherID = Capture(0, 40);
    ASSERT_NE(vb::CLng(UndoManager().get("Serial")), 0) << "the capture is in the history";
    const std::string s = std::to_string(doomed);
    ASSERT_EQ(Rows(sheet), std::to_string(ids[0]) + ":" + s + " " + std::to_string(ids[1]) + ":" + s + " " +
                               std::to_string(ids[2]) + ":" + s);
    const std::string keptRow = std::to_string(otherID) + ":" + std::to_string(kept);
    ASSERT_EQ(Rows(1), keptRow);
    LAYERS_MODULE::SetDefaultLayer(doomed);

    const std::size_t before = boxes().boxes().size();
    answerNextMessage(1, "still has features");
    answerNextMessage(6, "NOT undoable");
    LAYERS_MODULE::DeleteLayer(doomed);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().size() - before, 2u) << "no error on the way";

    for (std::int32_t id : ids) EXPECT_FALSE(EngineHas(sheet, id)) << id;
    EXPECT_TRUE(EngineHas(1, otherID));
    EXPECT_EQ(Rows(sheet), "");
    EXPECT_EQ(Rows(1), keptRow);
    EXPECT_EQ(LayersRow(doomed), "0");
    EXPECT_EQ(vb::CLng(UndoManager().get("Serial")), 0) << "nothing to undo";
    EXPECT_EQ(vb::CLng(UndoManager().get("Tag")), 0);
    EXPECT_EQ(vb::CStr(UndoManager().get("Text")), "");
    EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, LAYERS_MODULE::ConstructionsLayerID);
    EXPECT_EQ(window_->LayerSignal, "RefreshLayers");

    // An undo asked for now finds nothing: the deleted features stay gone, the kept one stays.
    UndoManager().call("Undo");
    for (std::int32_t id : ids) EXPECT_FALSE(EngineHas(sheet, id)) << id;
    EXPECT_TRUE(EngineHas(1, otherID));
    EXPECT_EQ(Rows(1), keptRow);
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
}

// The default area has no Areas row, but its features are the layer's as much as a sheet's:
// the layer is not taken for empty, and they go with it rather than stay under no layer.
TEST_F(LayerDeleteInEngine, FeaturesInTheDefaultAreaAreNotLeftBehind) {
    std::int32_t doomed = LAYERS_MODULE::CreateLayer();
    LAYERS_MODULE::SetDefaultLayer(doomed);
    const std::vector<std::int32_t> ids{Capture(0, 10), Capture(0, 20)};
    const std::string s = std::to_string(doomed);
    ASSERT_EQ(Rows(1), std::to_string(ids[0]) + ":" + s + " " + std::to_string(ids[1]) + ":" + s);

    answerNextMessage(1, "Layer '" + LAYERS_MODULE::GetLayerName(doomed) + "' still has features");
    answerNextMessage(6, "NOT undoable");
    LAYERS_MODULE::DeleteLayer(doomed);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().size(), 2u) << "no error on the way";
    for (std::int32_t id : ids) EXPECT_FALSE(EngineHas(1, id)) << id;
    EXPECT_EQ(Rows(1), "");
    EXPECT_EQ(LayersRow(doomed), "0");
    EXPECT_EQ(vb::CLng(UndoManager().get("Serial")), 0);
    EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, LAYERS_MODULE::ConstructionsLayerID);
}

}  // namespace
