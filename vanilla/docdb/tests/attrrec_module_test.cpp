/*
 * Checks how attribute records are exported from and imported into the document database, with
 * area 5 as the open area table. An export turns a feature ID into Name and Code tokens of the
 * feature's layer; an import reads such tokens and moves the feature's row to the layer they name.
 * The fixture opens the area and reads the deletions layer's name and code first, because expected
 * strings are built from them. The area recordset, the Layers table and the settings collection
 * are module state shared by the tests and the code under test, so the row a call leaves current
 * is checked too.
 */
#include "vanilla/docdb/ATTRREC_MODULE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/tests/feature_rows_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
namespace ar = ATTRREC_MODULE;
using com::Variant;
using feature_rows_testing::ScriptedObject;
using vanilla_testing::raisedError;

// Stands between two tokens and not after the last, so a record of n fields holds n - 1 of them.
// It is a std::string so that + can join literals to it.
const std::string AttrSep = "\x01";

class AttrRecords : public feature_rows_testing::FeatureRowsTest {
protected:
    void SetUp() override {
        FeatureRowsTest::SetUp();
        std::int32_t area = 5;
        AREAS_MODULE::OpenAreaTable(area);
        const auto deletions = DBMGR_MODULE::TrevastDB->open_recordset(
            "SELECT Name, Code FROM Layers WHERE LayerID = " + std::to_string(LAYERS_MODULE::DeletionsLayerID),
            dao::Database::Kind::Dynaset);
        // An assertion here ends SetUp before the two reads below, which need a current row.
        ASSERT_FALSE(deletions->eof());
        deletionsName = vb::CStr((*deletions)["Name"].value());
        deletionsCode = vb::CLng((*deletions)["Code"].value());
    }
    // The loaded set's ExportUseDeletionsLayer: none, or the value given.
    static void UseDeletionsLayer(const std::optional<Variant>& value) {
        auto& set = *CONFIG_MODULE::ConfigCollection;
        // The old entry goes before the new one is added, so a case never sees the setting of the
        // case before it, and nullopt leaves the collection without the key.
        if (set.Find("ExportUseDeletionsLayer")) set.Remove("ExportUseDeletionsLayer");
        if (!value) return;
        CONFIG_MODULE::KeyValue entry;
        entry.Key("ExportUseDeletionsLayer");
        entry.Value(*value);
        set.Add(std::move(entry));
    }
    static std::int32_t CurrentFeatureID() {
        // Reads the shared recordset without moving it, so it tells on which row the last call
        // left it.
        return vb::CLng((*AREAS_MODULE::OpenAreaTableRs)["FeatureID"].value());
    }
    std::string Record(std::int32_t id) { return ar::ExportAttrRecord(id); }
    std::string deletionsName;
    std::int32_t deletionsCode = 0;
};

// ---- export ----

TEST_F(AttrRecords, ADeletedFeatureExportsTheDeletionsLayerOnlyWhenTheSetSaysSo) {
    // Both rows lie on the same layer and differ in the 0x8000 flag alone. With the setting True,
    // row 100 therefore exports the deletions layer while row 101 still exports its own.
    PutRow(5, 100, kCentreLine, 0x8000);
    PutRow(5, 101, kCentreLine);
    const std::string deletions = "Name=" + deletionsName + AttrSep + "Code=" + std::to_string(deletionsCode);
    const std::string own = "Name=Centre Line of Road" + AttrSep + "Code=603";
    struct Case {
        const char* what;
        std::optional<Variant> setting;
        std::int32_t id;
        std::string expected;
    } cases[] = {
        {"True", Variant(true), 100, deletions},
        {"True as text", Variant::from_utf8("True"), 100, deletions},
        {"True, the feature not deleted", Variant(true), 101, own},
        {"False", Variant(false), 100, own},
        {"empty", Variant(), 100, own},
        {"Null", Variant::null(), 100, own},
        {"an empty text", Variant::from_utf8(""), 100, own},
        // Read quietly: the scripted prompter fails the test on any message.
        {"not in the set", std::nullopt, 100, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseDeletionsLayer(c.setting);
        EXPECT_EQ(Record(c.id), c.expected);
    }
}

TEST_F(AttrRecords, AFeatureOrLayerThatIsMissingExportsNothingOrTheFirstLayer) {
    PutRow(5, 20, kRoads);
    PutRow(5, 30, 99);  // a layer without a Layers row
    PutRow(5, 40, kRails);
    auto& layers = *DBMGR_MODULE::LayersTable;
    layers.set_index("LayerIDIDX");
    // In LayerIDIDX order the first row has the lowest LayerID. That row's name and code are what
    // feature 30 must export, since its layer 99 is not found.
    layers.move_first();
    const std::string first = "Name=" + vb::CStr(layers["Name"].value()) + AttrSep + "Code=" + vb::CStr(layers["Code"].value());

    EXPECT_EQ(Record(40), "Name=Rails" + AttrSep + "Code=602");
    EXPECT_EQ(Record(555), "");
    EXPECT_EQ(CurrentFeatureID(), 20) << "left on the first row";
    EXPECT_EQ(Record(30), first);
    // Null values give nothing after the "=".
    DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Name = NULL, Code = NULL WHERE LayerID = 10");
    // Feature 20 lies on layer 10, whose name and code are now null. Both keys and the separator
    // stay, so a reader still finds two tokens.
    EXPECT_EQ(Record(20), "Name=" + AttrSep + "Code=");
}

// Two ways to get an empty record: first the area has no such feature, then the feature is there
// but Layers has no first row to fall back on.
TEST_F(AttrRecords, AnEmptyTableExportsNothing) {
    EXPECT_EQ(Record(1), "");
    PutRow(5, 1, kRoads);
    DBMGR_MODULE::TrevastDB->execute("DELETE FROM Layers");
    EXPECT_EQ(Record(1), "");
}

// ---- every row ----

TEST_F(AttrRecords, ReadRecordFieldsAddsEveryRowWithAllItsFieldsEncoded) {
    // Prepares layer 11 for the two special encodings checked below: a stored -1 comes out as 1,
    // and a null as the text __#NULL#__.
    DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET DGNName = NULL, Export = -1 WHERE LayerID = 11");
    const com::Ptr<ScriptedObject> list = com::make_object<ScriptedObject>();
    auto& layers = *DBMGR_MODULE::LayersTable;
    ar::ReadRecordFields(layers, list->late());
    EXPECT_TRUE(layers.eof());
    const auto added = list->logged("Add(");
    ASSERT_EQ(added.size(), 12u);
    const int fieldCount = layers.fields().count();
    for (const std::string& call : added) {
        SCOPED_TRACE(call);
        EXPECT_EQ(std::count(call.begin(), call.end(), '\x01'), fieldCount - 1);
    }
    const std::string rails = *std::find_if(added.begin(), added.end(),
                                            [](const std::string& a) { return a.find("Name=Rails") != std::string::npos; });
    // With a start position of 0, rfind matches at the beginning of the text or not at all, so
    // this fixes the order of the first three fields.
    EXPECT_EQ(rails.rfind("Add(LayerID=11" + AttrSep + "Name=Rails" + AttrSep + "Code=602" + AttrSep, 0), 0u) << rails;
    // The separators on both sides make this a whole token, so a value such as 10 would not match.
    EXPECT_NE(rails.find(AttrSep + "Export=1" + AttrSep), std::string::npos);
    EXPECT_NE(rails.find(AttrSep + "DGNName=__#NULL#__" + AttrSep), std::string::npos);

    list->log.clear();
    const auto none = DBMGR_MODULE::TrevastDB->open_recordset("SELECT * FROM Layers WHERE LayerID < 0", dao::Database::Kind::Dynaset);
    ar::ReadRecordFields(*none, list->late());
    EXPECT_TRUE(list->log.empty());
}

// ---- import ----

TEST_F(AttrRecords, AnImportedRecordMovesTheRowByItsFirstTokenOutsideTheJournal) {
    // A map operation is open: a journalled change would reach the undo manager.
    const com::Ptr<ScriptedObject> manager = com::make_object<ScriptedObject>();
    UNDO_MODULE::UndoManager = com::Ptr<com::IDispatch>::retain_raw(manager.get());
    UNDO_MODULE::UndoState = 1;
    // Each row starts on layer 12, so "50:12:" in the result means that nothing moved. Keys match
    // in any letter case, and the first token alone decides: Name=Rails wins over the Code=601
    // after it, and a leading Color token leaves the row alone although LayerID=7 follows. Moving
    // to the deletions layer also sets 0x8000 and keeps the other flags: 0x0002 becomes 0x8002,
    // which a signed 16-bit field shows as -32766.
    struct Case {
        std::string fields;
        int startFlags;
        std::string expected;
    } cases[] = {
        {"layerid=7", 0x0002, "50:7:2"},
        {"CODE=" + std::to_string(deletionsCode), 0x0002,
         "50:" + std::to_string(LAYERS_MODULE::DeletionsLayerID) + ":" + std::to_string(std::int16_t(0x8002))},
        {"Name=Rails" + AttrSep + "Code=601", 0, "50:11:0"},
        {"Code=601,3" + AttrSep + "Name=Rails", 0, "50:10:0"},
        {"Color=255" + AttrSep + "LayerID=7", 0x0004, "50:12:4"},
        {"Code=4321", 0, "50:12:0"},  // no such layer
        {"", 0, "50:12:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Feature 50 is used by each case, so its row is made anew with that case's flags.
        DBMGR_MODULE::TrevastDB->execute("DELETE FROM " + AREAS_MODULE::AreaTableName(5));
        PutRow(5, 50, kCentreLine, c.startFlags);
        ar::SetFeatureLayerFromFields(c.fields, 50);
        EXPECT_EQ(Rows(5), c.expected);
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(manager->log.empty()) << manager->log.front();
    UNDO_MODULE::UndoState = 0;
}

TEST_F(AttrRecords, AnImportedRecordForAMissingFeatureOrLayerLeavesTheTablesOnTheirFirstRows) {
    PutRow(5, 60, kRoads);
    PutRow(5, 70, kRoads);
    ar::SetFeatureLayerFromFields("Code=602", 999);
    EXPECT_EQ(Rows(5), "60:10:0 70:10:0");
    EXPECT_EQ(CurrentFeatureID(), 60);
    // The feature exists this time and the layer does not: the row keeps layer 10, and Layers ends
    // on its first row under the LayerID index.
    ar::SetFeatureLayerFromFields("LayerID=4321", 70);
    EXPECT_EQ(Rows(5), "60:10:0 70:10:0");
    auto& layers = *DBMGR_MODULE::LayersTable;
    ASSERT_FALSE(layers.eof());
    EXPECT_EQ(layers.index(), "LayerIDIDX");
    EXPECT_EQ(vb::CLng(layers["LayerID"].value()), 1);
}

TEST_F(AttrRecords, ANumberThatIsNoneOrBeyondSixteenBitsIsAConversionError) {
    PutRow(5, 80, kRoads);
    // 70000 is a number but lies above 32767, hence an overflow and not a type mismatch. The null
    // marker of the export is turned back into a null before the conversion, which then refuses
    // it.
    struct Case {
        const char* fields;
        std::int32_t error;
    } cases[] = {{"Code=abc", vb::err::TypeMismatch}, {"LayerID=70000", vb::err::Overflow},
                 {"CODE=__#NULL#__", vb::err::InvalidNull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(raisedError([&] { ar::SetFeatureLayerFromFields(c.fields, 80); }), c.error);
    }
    // The error comes before the row is written, so feature 80 is still on layer 10 after the
    // three failures.
    EXPECT_EQ(Rows(5), "80:10:0");
}

}  // namespace
