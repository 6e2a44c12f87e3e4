// Layer lists, descriptions and the standard layer configuration, over a new document's real
// databases: the forms package's list box, a late-bound list that gives up after a few items,
// a layer sink extension, and the databases folder's CONFIG.MDB read back with sqlite3.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/host/tests/host_testing.h"

namespace {

namespace forms = platform::forms;
namespace vb = platform::vb;
using platform::com::Variant;

// A list reached only by member name that raises `failure` on the item after `limit`.
class GivingUpList : public forms::Object {
public:
    // `limit` is the number of items accepted: with 2, the third AddItem raises `failure` as a VB
    // error number.
    GivingUpList(int limit, std::int32_t failure) : limit_(limit), failure_(failure) {}
    // The name says ListBox although the class does not derive from forms::ListBox, so the code
    // under test has to reach it through the member table.
    std::string typeName() const override { return "ListBox"; }
    std::vector<std::string> items;
    std::vector<std::int32_t> data;

protected:
    // The table is static and shared by all instances, so its functions capture nothing and find
    // their list through self(). Names not listed here are looked up in the Object table it is
    // chained to.
    const forms::MemberMap& members() const override {
        static const forms::MemberMap table(&Object::classMembers(), {
            {.name = "Clear", .call = [](Object& o, forms::Args) {
                 // Items and data are emptied together, as ItemData uses an item's index to reach
                 // its entry in `data`.
                 self(o).items.clear();
                 self(o).data.clear();
                 return Variant();
             }},
            {.name = "AddItem", .call = [](Object& o, forms::Args a) {
                 GivingUpList& list = self(o);
                 // The limit is checked before anything is stored, so a refused item leaves both
                 // vectors as they were and the test can read what was accepted.
                 if (static_cast<int>(list.items.size()) >= list.limit_) vb::raise(list.failure_);
                 list.items.push_back(vb::CStr(a[0]));
                 // Each item starts with data 0, which gives a later ItemData assignment an entry
                 // to write to; at() would throw without one.
                 list.data.push_back(0);
                 return Variant();
             }},
            {"NewIndex", [](Object& o, forms::Args) { return Variant(static_cast<std::int16_t>(self(o).items.size() - 1)); }},
            {"ItemData", [](Object& o, forms::Args a) { return Variant(self(o).data.at(vb::CLng(a[0]))); },
             [](Object& o, forms::Args a, const Variant& v) { self(o).data.at(vb::CLng(a[0])) = vb::CLng(v); }},
        });
        return table;
    }

private:
    // The cast is unchecked. It holds because only this class hands out the table whose functions
    // call it.
    static GivingUpList& self(Object& o) { return static_cast<GivingUpList&>(o); }
    int limit_;
    std::int32_t failure_;
};

// A new document with its system layers (1 to 9) and four of its own, coded 700 to 703
// except Gamma, whose code is Null.
class LayerListsTest : public docdb_testing::DocDbTest {
protected:
    // The system layers are made first and take ids 1 to 9, so the four inserted here get 10 to
    // 13. FindSystemLayers comes before any test compares with ids such as ConstructionsLayerID.
    void SetUp() override {
        DocDbTest::SetUp();
        OpenNewDocumentTables();
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
        // Alpha alone has a colour and an outline style other than 0, so its sample line in the
        // description test can be told from one built with zeros.
        Exec("INSERT INTO Layers (Name, Code, Color, OutlineStyle, Pseudo) VALUES ('Alpha', 700, 255, 2, False)");
        Exec("INSERT INTO Layers (Name, Code, Color, OutlineStyle, Pseudo) VALUES ('Beta', 701, 0, 0, False)");
        Exec("INSERT INTO Layers (Name, Code, Color, OutlineStyle, Pseudo) VALUES ('Gamma', Null, 0, 0, False)");
        Exec("INSERT INTO Layers (Name, Code, Color, OutlineStyle, Pseudo) VALUES ('Delta', 703, 0, 0, False)");
        alpha = LAYERS_MODULE::GetLayerByName("Alpha");
        form.Load();
    }
    void TearDown() override {
        // Detaches the fake sink. Its handler refers to locals of the test by reference, so it
        // must not be fired once the test body has ended.
        ShellExtensionManager().Attach("LayerSink", {});
        form.Unload();
        DocDbTest::TearDown();
    }
    static void Exec(const std::string& sql) { DBMGR_MODULE::TrevastDB->execute(sql); }
    // LayerConfig lives in the configuration database and knows a layer by its code, not its id.
    // That is why Gamma, whose code is Null, cannot be hidden by a row here.
    static void Config(int code, bool hidden, int position) {
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO LayerConfig (Code, Hidden, Position) VALUES (" +
                                        std::to_string(code) + ", " + (hidden ? "True" : "False") + ", " +
                                        std::to_string(position) + ")");
    }
    static std::vector<std::string> Items(const forms::ListBox& list) {
        std::vector<std::string> out;
        for (std::int16_t i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
        return out;
    }
    std::int32_t alpha = 0;
    forms::Form form{"frmLayerLists", forms::ThisModule()};
};

// Every layer in name order, less those whose first LayerConfig row (by Position) hides them.
const std::vector<std::string> kVisible = {
    // (names compare case-blind, so "Deletions" sorts before "Delta")
"Alpha",  "Annotations", "BackSights", "Camera Image", "Constructions",
                                           "Deletions", "Delta",    "Gamma",      "Lasers",       "Rasters",
                                           "Reference Lines", "Stations"};

TEST_F(LayerListsTest, ListsTheLayersByNameWithoutThoseTheConfigurationHides) {
    // Alpha's first row shows it, Beta's first row hides it (a later one would show it),
    // Delta has no row, Gamma no code; positions run against the names.
    Config(700, false, 1);
    Config(701, true, 2);
    Config(700, true, 9);
    Config(701, false, 8);
    auto& list = form.add<forms::ListBox>("lstLayers");
    // An item from before must disappear: the comparison below is with the whole list, so
    // LoadLayers has to clear it first.
    list.AddItem("left over");
    std::int16_t options = 0;
    LAYERS_MODULE::LoadLayers(list, options);
    EXPECT_EQ(Items(list), kVisible);
    EXPECT_EQ(list.ItemData(0), alpha);
    // Constructions is fifth in name order, index 4, although its id is among the lowest. The item
    // data must follow the name's position.
    EXPECT_EQ(list.ItemData(4), LAYERS_MODULE::ConstructionsLayerID);

    LAYERS_MODULE::CurrentLayerID = alpha;
    LAYERS_MODULE::RefreshLayerList(list, 0);
    EXPECT_EQ(list.ListIndex(), 0) << "the current layer is selected";
}

TEST_F(LayerListsTest, ALayerSinkThatAnswersZeroFillsTheListItself) {
    struct Case {
        const char* what;
        std::int32_t answer;
        std::vector<std::string> items;
    };
    // With answer 0 even the earlier item stays, so the list is not cleared before the sink is
    // asked. With answer 1 both "kept" and the sink's own item are gone, as the program clears the
    // list and fills it afresh.
    const Case cases[] = {
        {"answer 0: only what the sink added", 0, {"kept", "from the sink"}},
        {"answer 1: the program fills the list", 1, kVisible},
    };
    Config(701, true, 1);  // Beta hidden
    auto& list = form.add<forms::ListBox>("lstLayers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sink = host_testing::LoadFake("LayerSink");
        sink->onFire = [&](const std::string&, platform::com::VARIANT* values[5]) {
            // The control reaches the sink as an object it can fill by member name.
            platform::com::Late(*values[0]).call("AddItem", {Variant::from_utf8("from the sink")});
            return c.answer;
        };
        list.Clear();
        list.AddItem("kept");
        std::int16_t options = 0;
        LAYERS_MODULE::LoadLayers(list, options);
        // The sink is fired once per load, and this holds in both cases because each pass loads a
        // fake with an empty log.
        EXPECT_EQ(sink->calls, std::vector<std::string>{"Fire LoadLayers object 0"});
        EXPECT_EQ(Items(list), c.items);
    }
}

TEST_F(LayerListsTest, AFullListKeepsItsItemsAndWarnsOncePerRun) {
    const std::string warning = "WARNING: Due to Operating System limits it is not possible to display all of the "
                                "loaded layer names.";
    // The forms package's list box at its capacity: the warning, once.
    auto& list = form.add<forms::ListBox>("lstLayers");
    // With room for three, the fourth name in order, "Camera Image", is the one that does not fit.
    list.setCapacity(3);
    std::int16_t options = 0;
    answerNextMessage(1, warning);
    LAYERS_MODULE::LoadLayers(list, options);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Alpha", "Annotations", "BackSights"}));
    LAYERS_MODULE::LoadLayers(list, options);  // no second message
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(boxes().pending(), 0u);

    struct Case {
        const char* what;
        std::int32_t failure;
        bool warned;
    };
    const Case cases[] = {{"out of memory", 7, true}, {"another error ends the filling silently", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag outlives a call and was set by the loads above, so it is reset for each case;
        // otherwise the out of memory case would stay silent.
        LAYERS_MODULE::OverflowWarned = false;
        GivingUpList late(2, c.failure);
        if (c.warned) answerNextMessage(1, warning);
        LAYERS_MODULE::LoadLayers(late, options);
        EXPECT_EQ(late.items, (std::vector<std::string>{"Alpha", "Annotations"}));
        // The item's layer id arrives through the late-bound ItemData as well, after AddItem had
        // set it to 0.
        EXPECT_EQ(late.data.at(0), alpha);
        // Only error 7 sets the flag. The case with error 5 runs last and leaves it False, so the
        // direct calls below start with the warning still to be given.
        EXPECT_EQ(LAYERS_MODULE::OverflowWarned, c.warned);
        EXPECT_EQ(boxes().pending(), 0u);
    }
    // The routine extensions call: once, then nothing.
    answerNextMessage(1, warning);
    LAYERS_MODULE::LayerListOverflowWarning();
    LAYERS_MODULE::LayerListOverflowWarning();
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(LayerListsTest, DescriptionsFollowTheOptions) {
    // The literal is split after the escape because a hex escape takes in all the hex digits that
    // follow: the D would become part of the character's number. The same goes for the A of Alpha.
    // The part C=255/2 is Alpha's colour and outline style.
    const std::string sample = "\x18" "DRM!+20,+50:C=255/2:D+20,+0:M-20,+1:D+20,+0:M!+20,+0.";
    struct Case {
        std::int16_t options;
        std::string text;
    };
    // The options are bits: 1 adds the sample and 2 adds the \x01 character. With 3 both appear,
    // \x01 first, then the sample, then the name.
    const Case cases[] = {{0, "Alpha"}, {1, sample + "Alpha"}, {2, "\x01" "Alpha"}, {3, "\x01" + sample + "Alpha"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(LAYERS_MODULE::GetLayerDescription(alpha, c.options), c.text);
        // MakeLayerDesc takes no layer id and describes the row the shared recordset stands on, so
        // it has to follow the GetLayerDescription call that moved it there.
        EXPECT_EQ(LAYERS_MODULE::MakeLayerDesc(c.options), c.text) << "the shared recordset is on the row";
    }
    std::int32_t missing = 4711;
    // An id with no row gives an empty text rather than an error, even when both options are set.
    EXPECT_EQ(LAYERS_MODULE::GetLayerDescription(missing, 3), "");

    Exec("UPDATE Layers SET Color = Null WHERE Name = 'Alpha'");
    EXPECT_EQ(LAYERS_MODULE::GetLayerDescription(alpha, 2), "\x01" "Alpha") << "no sample, no colour needed";
    // The sample needs the colour, so a Null there raises a VB error instead of giving a line with
    // a default colour.
    EXPECT_THROW(LAYERS_MODULE::GetLayerDescription(alpha, 1), vb::VbError);
}

TEST_F(LayerListsTest, TheEnquiryComboOfADeletedFeatureNamesItsPreviousLayer) {
    const std::int32_t deletions = LAYERS_MODULE::DeletionsLayerID;
    struct Case {
        const char* what;
        std::int32_t previous;
        std::string name;
        std::int32_t data;
    };
    const Case cases[] = {{"a layer that exists", alpha, "Alpha", alpha},
                          {"a layer that has gone", 4711, "Unknown Previous Layer", 0}};
    auto& combo = form.add<forms::ComboBox>("cboLayer", nullptr, std::int16_t{2});
    std::int32_t feature = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses a feature id of its own, 2 and then 3, so the second row does not collide
        // with the first.
        ++feature;
        // The row's LayerID still holds the layer the feature was on before; the combo's second
        // entry is looked up from it.
        Exec("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (" + std::to_string(feature) + ", " +
             std::to_string(c.previous) + ", -32768)");
        combo.AddItem("old");
        LAYERS_MODULE::LoadEnquiryLayerCombo(combo, {}, 1, feature);
        // An assertion, because the lines below read index 1. The count of 2 also shows that "old"
        // was cleared away.
        ASSERT_EQ(combo.ListCount(), 2);
        EXPECT_EQ(combo.List(0), "Deletions");
        EXPECT_EQ(combo.ItemData(0), deletions);
        EXPECT_EQ(combo.List(1), c.name);
        // A previous layer that no longer exists gets item data 0 rather than its old id, so the
        // entry does not point to a missing row.
        EXPECT_EQ(combo.ItemData(1), c.data);
    }
}

// The standard CONFIG.MDB's three tables as sqlite3 reads them.
std::string StandardTables() {
    const std::string path = TREVAST_MODULE::TrevastDir + "CONFIG.MDB";
    // The three results are joined with nothing between them, so the layers, the groups and the
    // group members run together in the expected text.
    return docdb_testing::sqlite3_cli(path, "SELECT group_concat(LayerID || ':' || Name, ' ') FROM "
                                            "(SELECT * FROM Layers ORDER BY LayerID)") +
           docdb_testing::sqlite3_cli(path, "SELECT group_concat(ID || ':' || Name, ' ') FROM "
                                            "(SELECT * FROM LayerGroups ORDER BY ID)") +
           docdb_testing::sqlite3_cli(path, "SELECT group_concat(GroupID || ':' || LayerID, ' ') FROM "
                                            "(SELECT * FROM LayerGroupMembers ORDER BY GroupID, LayerID)");
}

TEST_F(LayerListsTest, StoringTheConfigurationLeavesOutPseudoLayersAndGroups) {
    Exec("INSERT INTO Layers (Name, Code, Pseudo) VALUES ('Pseudo', 710, True)");
    Exec("INSERT INTO LayerGroups (Name, Pseudo) VALUES ('Real', False)");
    Exec("INSERT INTO LayerGroups (Name, Pseudo) VALUES ('Fake', True)");
    Exec("INSERT INTO LayerGroupMembers (GroupID, LayerID) VALUES (1, " + std::to_string(alpha) + ")");
    // Group 2 is the pseudo group, and its member is Beta, an ordinary layer. Beta must be stored
    // as a layer while its membership is dropped with the group.
    Exec("INSERT INTO LayerGroupMembers (GroupID, LayerID) VALUES (2, " + std::to_string(alpha + 1) + ")");
    ASSERT_TRUE(LAYERS_MODULE::StoreLayerConfig());
    // The pseudo layer would have been 14 and is absent. Of the groups only 1:Real remains, and of
    // the memberships only 1:10, Alpha in that group.
    EXPECT_EQ(StandardTables(),
              "1:Constructions 2:Deletions 3:Stations 4:BackSights 5:Rasters 6:Annotations 7:Camera Image "
              "8:Reference Lines 9:Lasers 10:Alpha 11:Beta 12:Gamma 13:Delta" "1:Real" "1:10");
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
}

TEST_F(LayerListsTest, AFailedStoreLeavesTheStandardTablesAsTheyWere) {
    const std::string path = TREVAST_MODULE::TrevastDir + "CONFIG.MDB";
    const auto layers = [&] {
        return docdb_testing::sqlite3_cli(path, "SELECT group_concat(LayerID || ':' || Name, ' ') FROM "
                                                "(SELECT * FROM Layers ORDER BY LayerID)");
    };
    const std::string before = layers();
    // If the table were empty from the start, finding it unchanged after the failure would prove
    // nothing.
    ASSERT_NE(before, "");
    {
        // The third table is missing: the first two have been emptied by then.
        auto standard = platform::dao::Engine::instance().workspace().open(path);
        // Layers still exists, so the store gets some way before it fails, and the old rows can
        // only be back if its changes were rolled back.
        standard->tables().remove("LayerGroupMembers");
        standard->close();
    }
    EXPECT_FALSE(LAYERS_MODULE::StoreLayerConfig());
    EXPECT_EQ(layers(), before);
    // The failed store must also end its transaction; one left open would take in whatever is
    // written next.
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);

    // With the file moved away the store cannot open its target at all. This second way to fail
    // must likewise return False and leave no transaction open.
    std::filesystem::rename(path, path + ".away");
    EXPECT_FALSE(LAYERS_MODULE::StoreLayerConfig()) << "no standard database";
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 0);
}

}  // namespace
