// Deleting a layer over a new document's real databases, with a scripted map document that
// logs what it is asked to destroy and clear, the questions answered by the scripted prompter
// and the progress values read from the progress dialog as it is given them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/feature_rows_testing.h"
#include "vanilla/docdb/tests/progress_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace win = platform::win;
using com::Variant;
using feature_rows_testing::ScriptedObject;

// Loaded areas 5 and 6 and an area 7 that is not loaded, each with features on "Roads" (10)
// and "Rails" (11); the map document is scripted.
class LayerDeleteTest : public feature_rows_testing::FeatureRowsTest {
protected:
    // Fills Areas afresh so that exactly sheets 5, 6 and 7 are known, then puts the scripted
    // document in the global where DeleteLayer finds it.
    void SetUp() override {
        FeatureRowsTest::SetUp();
        Exec("DELETE FROM Areas");
        for (std::int32_t area : {5, 6, 7}) {
            // Area 5 is skipped because the base fixture already provides its feature table; the
            // other two need theirs before Row can insert into them.
            if (area != 5) FEATURES_MODULE::CreateAreaTable(area);
            Exec("INSERT INTO Areas (Name, AreaID, ReadOnly, loaded) VALUES ('Sheet " + std::to_string(area) + "', " +
                 std::to_string(area) + ", False, " + (area == 7 ? "False" : "True") + ")");
        }
        undo = com::make_object<ScriptedObject>();
        document = com::make_object<ScriptedObject>();
        document->values["Undo"] = undo->value();
        // The global holds the same object through IDispatch, while `document` keeps the typed
        // pointer, so a test can set values or failures beforehand and read the log afterwards.
        TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::retain_raw(document.get());
        // Progress is recorded by a key state source put in place of the current one. It writes
        // into `steps`, and the source it replaces is kept so that TearDown can put it back.
        previous = progress_testing::RecordProgress(steps);
    }
    void TearDown() override {
        // The recorder writes into a member of this fixture, so it has to be replaced before the
        // fixture goes away.
        win::installKeyStateSource(std::move(previous));
        FeatureRowsTest::TearDown();
    }
    static void Exec(const std::string& sql) { DBMGR_MODULE::TrevastDB->execute(sql); }
    static void Row(std::int32_t area, std::int32_t id, std::int32_t layer) {
        Exec("INSERT INTO " + AREAS_MODULE::AreaTableName(area) + " (FeatureID, LayerID, StateFlags) VALUES (" +
             std::to_string(id) + ", " + std::to_string(layer) + ", 0)");
    }
    // The ids above 9 are the document's own layers; the system layers, 1 to 9, are left out. The
    // inner SELECT sorts first, so the joined text has a fixed order.
    static std::string LayerRows() {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT group_concat(LayerID, ' ') FROM (SELECT LayerID FROM Layers "
                                          "WHERE LayerID > 9 ORDER BY LayerID)");
    }
    com::Ptr<ScriptedObject> undo, document;
    // The values of the deletion pass.
    std::vector<int> progress() const { return progress_testing::ValuesUnder(steps, "Deleting"); }
    std::vector<progress_testing::ProgressStep> steps;
    std::unique_ptr<win::KeyStateSource> previous;
};

TEST_F(LayerDeleteTest, RefusalsAndNegativeAnswersChangeNothing) {
    for (std::int32_t id : {1, 2, 3, 4}) Row(5, id, kRoads);
    Row(7, 9, kRails);  // only in an area that is not loaded: Rails counts as empty
    // (the prompter sees the lines of a message without their breaks)
    const std::string roadsQuestion = "Press OK to delete the 'Roads' layer and its features";
    // One call of DeleteLayer with the answers it should ask for, in order. Each pair is a message
    // box result (1 OK, 2 Cancel, 6 Yes, 7 No) and a piece of the text expected in that box.
    struct Case {
        const char* what;
        std::int32_t layer;
        std::vector<std::pair<int, std::string>> answers;
    };
    // The cases go ever further into the dialogue: a refusal with a single OK, then No to the one
    // question for an empty layer, then Cancel or No at either of the two questions for a layer
    // with features.
    const Case cases[] = {
        {"no such layer", 4711, {{1, "Layer 4711 does not exist."}}},
        {"a system layer", 1, {{1, "The layer 'Constructions' cannot be deleted"}}},
        {"an empty layer, No", kRails, {{7, "Are you sure you wish to delete layer 'Rails' ?"}}},
        {"features, Cancel on the first question", kRoads, {{2, roadsQuestion}}},
        {"features, No on the second", kRoads,
         {{1, roadsQuestion}, {7, "Deleting a layer that contains features is NOT undoable."}}},
    };
    const std::string before = LayerRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [answer, text] : c.answers) answerNextMessage(answer, text);
        std::int32_t layer = c.layer;
        LAYERS_MODULE::DeleteLayer(layer);
        // Nothing pending means that every scripted question was really asked. Without this check
        // a call that returned too early would also leave the data unchanged and pass.
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(LayerRows(), before);
        // Each entry is id:layer:flags. The same four rows must survive every case, since the
        // cases share one database and a later one relies on Roads still having features.
        EXPECT_EQ(Rows(5), "1:10:0 2:10:0 3:10:0 4:10:0");
        EXPECT_TRUE(document->logged("DestroyFeature").empty());
        EXPECT_TRUE(undo->logged().empty());
    }
}

TEST_F(LayerDeleteTest, AReadOnlySheetWithFeaturesOnTheLayerRefusesTheDeletion) {
    // The writable sheet 5 has a feature on the layer too. As no DestroyFeature is logged even for
    // it, the read-only check must cover the sheets before the first feature is destroyed.
    Row(5, 1, kRoads);
    Row(6, 2, kRoads);
    Exec("UPDATE Areas SET ReadOnly = True WHERE AreaID = 6");
    answerNextMessage(1, "still has features");
    answerNextMessage(6, "NOT undoable");
    // The refusal comes only after both questions have been answered in favour of deleting.
    answerNextMessage(1, "The layer cannot be deleted since a read-only sheet contains features in this layer.");
    std::int32_t layer = kRoads;
    LAYERS_MODULE::DeleteLayer(layer);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(LAYERS_MODULE::GetLayerByName("Roads"), kRoads);
    EXPECT_TRUE(document->logged("DestroyFeature").empty());
    EXPECT_FALSE(platform::forms::ThisModule().instance<frmPleaseWait>().loaded());
}

TEST_F(LayerDeleteTest, DeletingFeaturesPassesHalvesToEvenAndClearsTheHistory) {
    for (std::int32_t id : {1, 2, 3, 4}) Row(5, id, kRoads);
    for (std::int32_t id : {11, -12, 13, 14}) Row(6, id, kRoads);  // -12: a compound object
    Row(6, 15, kRails);
    Row(7, 16, kRoads);  // not loaded: left as it is
    // The current layer is Rails, not the one being deleted, yet it is Constructions afterwards:
    // the deletion resets it whichever layer was current.
    LAYERS_MODULE::CurrentLayerID = kRails;
    answerNextMessage(1, "still has features");
    answerNextMessage(6, "NOT undoable");
    std::int32_t layer = kRoads;
    LAYERS_MODULE::DeleteLayer(layer);
    EXPECT_EQ(boxes().pending(), 0u);

    // Eight features count, four in each loaded area, so each is worth 12.5 percent. Halves go to
    // the even neighbour: 12.5 gives 12, 37.5 gives 38, 62.5 gives 62 and 87.5 gives 88. The
    // values 50 and 100, where an area ends, come twice.
    EXPECT_EQ(progress(), (std::vector<int>{12, 25, 38, 50, 50, 62, 75, 88, 100, 100}));
    // The compound object -12 takes its share of the progress but is not passed to DestroyFeature.
    // The Rails feature 15 and feature 16 in the unloaded area are not passed either.
    EXPECT_EQ(document->logged("DestroyFeature"),
              (std::vector<std::string>{"DestroyFeature(5,1)", "DestroyFeature(5,2)", "DestroyFeature(5,3)",
                                        "DestroyFeature(5,4)", "DestroyFeature(6,11)", "DestroyFeature(6,13)",
                                        "DestroyFeature(6,14)"}));
    EXPECT_EQ(undo->logged(), std::vector<std::string>{"ClearTransactions()"});
    EXPECT_EQ(LAYERS_MODULE::GetLayerByName("Roads"), 0);
    EXPECT_EQ(Rows(7), "16:10:0") << "rows of areas not loaded keep the deleted layer's id";
    EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, LAYERS_MODULE::ConstructionsLayerID);
    EXPECT_FALSE(platform::forms::ThisModule().instance<frmPleaseWait>().loaded());

}

TEST_F(LayerDeleteTest, AnEmptyLayerGoesAfterOneQuestionAndItsIdIsNotHandedOutAgain) {
    LAYERS_MODULE::CurrentLayerID = kCentreLine;
    answerNextMessage(6, "Are you sure you wish to delete layer 'Centre Line of Road' ?");
    std::int32_t layer = kCentreLine;
    LAYERS_MODULE::DeleteLayer(layer);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(LayerRows(), "10 11");
    // The history is cleared even though no feature was destroyed, so the removal of an empty
    // layer cannot be undone either.
    EXPECT_EQ(undo->logged(), std::vector<std::string>{"ClearTransactions()"});
    EXPECT_EQ(LAYERS_MODULE::CurrentLayerID, LAYERS_MODULE::ConstructionsLayerID);
    EXPECT_TRUE(progress().empty());
    Exec("INSERT INTO Layers (Name, Code) VALUES ('After', 900)");
    // The new row gets the number after the deleted one. Rows in areas that are not loaded can
    // still carry a deleted layer's id, and reusing it would put those features on the new layer.
    EXPECT_EQ(LAYERS_MODULE::GetLayerByName("After"), kCentreLine + 1);
}

TEST_F(LayerDeleteTest, AnErrorIsShownAndClosesTheProgressDialog) {
    Row(5, 1, kRoads);
    // Makes the scripted document fail when it is asked to destroy a feature, which happens after
    // both questions and with the progress dialog in use.
    document->failing.insert("DestroyFeature");
    answerNextMessage(1, "still has features");
    answerNextMessage(6, "NOT undoable");
    answerNextMessage(1, "Unexpected Error:");
    std::int32_t layer = kRoads;
    LAYERS_MODULE::DeleteLayer(layer);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(platform::forms::ThisModule().instance<frmPleaseWait>().loaded());
    EXPECT_EQ(LAYERS_MODULE::GetLayerByName("Roads"), kRoads) << "the row goes only after the features";
    // The error ends the deletion before the history is cleared, so earlier steps are still there
    // to undo.
    EXPECT_TRUE(undo->logged().empty());
}

}  // namespace
