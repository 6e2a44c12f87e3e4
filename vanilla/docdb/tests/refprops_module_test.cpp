// The layers' and areas' reference properties on the real map document: what each row makes
// of its properties, the locked copy, the read-only masks, the deletion and change colours.
#include "vanilla/docdb/REFPROPS_MODULE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/automation/OARENDER.h"
#include "core/objects/PROPERTY.h"
#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

namespace com = platform::com;
namespace refprops = REFPROPS_MODULE;
using com::Late;
using com::Variant;
using vanilla_testing::raisedError;

// One Layers row; the flags as the table stores them.
struct RefpropsLayer {
    // The id alone gives the row its name, its Code and its reference numbers. Code is the id
    // modulo 30000, so layer 40000 is stored with Code 10000.
    std::int32_t id;
    // The non-zero numeric defaults all differ, so a property filled from the wrong column fails
    // its assertion instead of matching by chance.
    std::int32_t color = 0x112233;
    std::int32_t outlineStyle = 3;
    std::int32_t fillStyle = 5;
    std::int16_t thickness = 2;
    // Visible is checked through the property's own getter; the other four are what Flags()
    // reports.
    bool visible = true, selectable = true, hitable = true, locked = false, snapRequired = false;
    std::int16_t minScale = 0, maxScale = 0;
    // Spliced into the INSERT without quotes, which lets a test pass NULL. Both 0 and NULL mean
    // that the layer has no style.
    std::string style = "0";     // SQL text: a number or NULL
    std::string priority = "7";  // SQL text: a number or NULL
    std::int32_t backColor = 0x445566, foreColor = 0x778899;
};

// True is written as -1, the value an automation boolean also carries, so stored flags and read
// properties compare alike.
std::string RefpropsBool(bool on) { return on ? "-1" : "0"; }

class RefProps : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // The control comes first because the map document created next is the one it owns.
        control_ = std::make_unique<docdb_testing::MapControl>();
        // A document with its data source, so that leaving read-only mode sets the region.
        docdb_testing::CreateMapDocument(control_->Document());
        OpenNewDocumentTables();
        // Only the rows a test adds.
        DBMGR_MODULE::TrevastDB->execute("DELETE FROM Layers");
        DBMGR_MODULE::TrevastDB->execute("DELETE FROM Areas");
    }
    void TearDown() override {
        // The reasons live in module state that outlasts the fixture, so a test that ends in
        // read-only mode must not pass it on. Handing back the whole set with 0 clears every
        // reason in one call. This runs while the control still exists, since leaving the mode
        // works on its document.
        if (TREVAST_MODULE::ReadOnlyReasons() != 0) TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasons(), 0);
        control_.reset();
        DocDbTest::TearDown();
    }

    // Writes only the table row. No reference property exists until a test calls one of the create
    // functions. The values are joined by position, so a new column has to be added at the same
    // place in both lists.
    static void AddLayer(const RefpropsLayer& l) {
        DBMGR_MODULE::TrevastDB->execute(
            "INSERT INTO Layers (LayerID, Name, Code, Color, OutlineStyle, FillStyle, LineThickness, Visible, "
            "Selectable, Hitable, Locked, SnapRequired, MinVisScale, MaxVisScale, Style, Priority, FillBackcolor, "
            "FillForecolor) VALUES (" +
            std::to_string(l.id) + ", 'Layer " + std::to_string(l.id) + "', " + std::to_string(l.id % 30000) + ", " +
            std::to_string(l.color) + ", " + std::to_string(l.outlineStyle) + ", " + std::to_string(l.fillStyle) +
            ", " + std::to_string(l.thickness) + ", " + RefpropsBool(l.visible) + ", " + RefpropsBool(l.selectable) +
            ", " + RefpropsBool(l.hitable) + ", " + RefpropsBool(l.locked) + ", " + RefpropsBool(l.snapRequired) +
            ", " + std::to_string(l.minScale) + ", " + std::to_string(l.maxScale) + ", " + l.style + ", " +
            l.priority + ", " + std::to_string(l.backColor) + ", " + std::to_string(l.foreColor) + ")");
    }
    // The assignment goes unchanged into the SET clause, so one call can change several columns,
    // as in "Style = 0, Priority = NULL". Properties already made keep their old values until an
    // update function is called.
    static void SetLayerField(std::int32_t id, const std::string& assignment) {
        DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET " + assignment + " WHERE LayerID = " + std::to_string(id));
    }
    static void AddArea(std::int32_t id, bool loaded) {
        DBMGR_MODULE::TrevastDB->execute("INSERT INTO Areas (Name, AreaID, loaded) VALUES ('Area " +
                                         std::to_string(id) + "', " + std::to_string(id) + ", " +
                                         RefpropsBool(loaded) + ")");
    }

    // Gives an empty Late when the document answers with anything but an object, which is why
    // tests assert the result before using it. The answer arrives as a plain IUnknown and is
    // queried for IDispatch so that properties can be read by name.
    Late Property(std::int32_t ref) const {
        const Variant answer = control_->Document().call("GetReferenceProperty", {Variant(ref)});
        if (answer.vt != com::VT_UNKNOWN || !answer.punkVal) return Late();
        return Late(com::Ptr<com::IDispatch>::query(answer.punkVal, com::IID_IDispatch));
    }
    // A colour as the engine keeps it (it stores fewer bits than it is given).
    std::int32_t Kept(std::int32_t colour) const {
        // Layer and area references start at 65536 (kind 1, id 0), so this small number cannot
        // collide with a property under test.
        constexpr std::int32_t scratchRef = 999;
        control_->Document().call("RegisterReferenceProperty", {Variant(scratchRef)});
        const Late scratch = Property(scratchRef);
        scratch.put("Color", Variant(colour));
        // Reading the colour back applies the engine's own loss of bits to the expected value, so
        // comparisons hold without repeating its rounding rule here.
        return Long(scratch, "Color");
    }
    bool Registered(std::int32_t ref) const {
        return control_->Document().get("IsReferencePropertyRegistered", {Variant(ref)}).boolVal != 0;
    }
    // Reads lVal without looking at the variant's type, so it suits only properties that answer
    // with a 32-bit integer. Number() is for those that may answer with a short or a boolean.
    static std::int32_t Long(const Late& p, const char* name) { return p.get(name).lVal; }
    static std::int32_t Number(const Late& p, const char* name) {
        const Variant v = p.get(name);
        // Each type is read from its own member of the variant. A true boolean comes out as -1,
        // not 1.
        return v.vt == com::VT_I2 ? v.iVal : v.vt == com::VT_BOOL ? v.boolVal : v.lVal;
    }
    // Selectable, Hitable, Locked, SnapRequired, read off the record: the automation face
    // has no getter for them.
    static std::string Flags(const Late& p) {
        const clsProperty* rec = MapPropertyTarget(p.object());
        // A missing record gives a text that matches no flag pattern, so the comparison fails with
        // a readable message instead of a null access.
        if (!rec) return "no record";
        return std::string{rec->IsSelectable() ? 'S' : '-', rec->IsHitable() ? 'H' : '-', rec->IsLocked() ? 'L' : '-',
                           rec->IsSnapRequired() ? 'R' : '-'};
    }

    std::unique_ptr<docdb_testing::MapControl> control_;
};

// Pure arithmetic, so it runs without the fixture and its document.
TEST(RefpropsMakeRef, KindTimes65536PlusTheIdWithNegativeIdsFoldedIn) {
    struct Case {
        std::int16_t kind;
        std::int32_t id;
        // Wider than the 32-bit result so that each expected value fits beside the marker. A case
        // whose true result is -1, such as kind -1 with id 65535, cannot be written in this table.
        std::int64_t ref;  // -1: overflow
    };
    // A negative id has 65536 added once; it is not cut to 16 bits. So 3 and -1 give 196608 +
    // 65535 = 262143, while -65537 becomes -1 and pushes kind -32768 below the 32-bit minimum.
    // Masking would have turned -65537 into 65535 and raised nothing.
    const Case cases[] = {
        {1, 5, 65541},
        {3, -1, 262143},
        {3, 0, 196608},
        {4, 1, 262145},
        {1, 40000, 105536},            // a layer id beyond 16 bits
        {1, 65536, 131072},            // reaches into the kind part unchanged
        {1, -65536, 65536},            // folded to 0
        {32767, 65535, 2147483647},    // the greatest
        {-32768, 0, -2147483647 - 1},  // the least
        {32767, 65536, -1},
        {-32768, -65537, -1},
        {0, 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        if (c.ref == -1) {
            // raisedError returns the number of the error raised, and 0 when the call ends
            // normally.
            EXPECT_EQ(raisedError([&] { refprops::MakeRef(c.kind, c.id); }), 6) << c.kind << " " << c.id;
        } else {
            EXPECT_EQ(refprops::MakeRef(c.kind, c.id), c.ref) << c.kind << " " << c.id;
        }
    }
}

TEST_F(RefProps, APlainLayerTakesItsRowAndTheLockedCopyFollows) {
    // Id 40000 does not fit a signed 16-bit integer, so a narrowing anywhere between the row and
    // the reference number 105536 would show here.
    AddLayer({.id = 40000, .hitable = true, .snapRequired = true, .minScale = 500, .maxScale = 20000});
    std::int32_t id = 40000;
    refprops::CreateLayerReferencePropertyFor(id);
    const Late layer = Property(refprops::MakeRef(1, id));
    ASSERT_TRUE(layer);
    // Marks set in between are cleared.
    layer.put("NodeBitmapNumber", Variant(std::int16_t{2}));
    // The same property object is refilled in place, so the handle taken before the update sees
    // the new values.
    refprops::UpdateLayerReferenceProperty(id);

    EXPECT_EQ(Long(layer, "RenderingAttrType"), 0);
    EXPECT_EQ(Long(layer, "Color"), Kept(0x112233));
    EXPECT_EQ(Number(layer, "LineThickness"), 2);
    EXPECT_EQ(Long(layer, "LineStyleOnly"), 3);
    EXPECT_EQ(Long(layer, "FillStyle"), 5);
    EXPECT_EQ(Long(layer, "FillBackColor"), Kept(0x445566));
    EXPECT_EQ(Long(layer, "FillForeColor"), Kept(0x778899));
    EXPECT_EQ(Number(layer, "Visible"), -1);
    EXPECT_EQ(Number(layer, "Priority"), 7);
    EXPECT_EQ(Number(layer, "NodeBitmapNumber"), 0);
    // Selectable and hitable are on by default, locked is off, and snapping was requested for this
    // row.
    EXPECT_EQ(Flags(layer), "SH-R");
    // The scales as the engine keeps them when given the row's.
    control_->Document().call("RegisterReferenceProperty", {Variant(std::int32_t{77})});
    // A second property given the same two scales supplies the expected values, whatever the
    // engine does to them.
    const Late scratch = Property(77);
    ASSERT_TRUE(scratch);
    scratch.call("SetScales", {Variant(500.0), Variant(20000.0)});
    // Guards the two comparisons below, which would also pass if both sides had stayed at zero.
    ASSERT_GT(scratch.get("MaxScale").dblVal, 0.0);
    EXPECT_EQ(Variant(layer.get("MinScale")).dblVal, Variant(scratch.get("MinScale")).dblVal);
    EXPECT_EQ(Variant(layer.get("MaxScale")).dblVal, Variant(scratch.get("MaxScale")).dblVal);

    const Late copy = Property(refprops::MakeRef(2, id));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Long(copy, "Reference"), 0);  // a literal copy, not a pointer
    EXPECT_EQ(Long(copy, "Color"), Kept(0x112233));
    EXPECT_EQ(Long(copy, "FillStyle"), 5);
    // The copy is never selectable and is locked, though the row says the opposite. Hitable and
    // snap required come from the row.
    EXPECT_EQ(Flags(copy), "-HLR");

    // The row seeked is current under the id index.
    EXPECT_EQ(DBMGR_MODULE::LayersTable->index(), "LayerIDIDX");
    // The update positions the shared LayersTable recordset and leaves it there, so callers must
    // not expect their own position to survive.
    EXPECT_EQ(Variant((*DBMGR_MODULE::LayersTable)["LayerID"].value()).lVal, 40000);
}

TEST_F(RefProps, AStyledLayerGetsOnlyItsStyleNumberAndLosesItWhenCleared) {
    // Every flag is the reverse of the defaults, so a value that was never applied cannot pass for
    // the row's.
    AddLayer({.id = 4, .visible = false, .selectable = false, .hitable = false, .locked = true, .style = "12",
              .priority = "30"});
    std::int32_t id = 4;
    refprops::CreateLayerReferencePropertyFor(id);
    // 65540 is kind 1 with id 4 (65536 + 4); the copy further down is 131076, or 2 * 65536 + 4.
    const Late layer = Property(65540);
    ASSERT_TRUE(layer);
    EXPECT_EQ(Long(layer, "RenderingAttrType"), 1);
    EXPECT_EQ(Long(layer, "Style"), 12);
    // With a style set, the row's own colours are not handed to the property.
    EXPECT_NE(Long(layer, "Color"), Kept(0x112233));
    EXPECT_NE(Long(layer, "FillForeColor"), Kept(0x778899));
    // Visibility, flags and priority in both cases.
    EXPECT_EQ(Number(layer, "Visible"), 0);
    EXPECT_EQ(Number(layer, "Priority"), 30);
    EXPECT_EQ(Flags(layer), "--L-");
    EXPECT_EQ(Flags(Property(131076)), "--L-");

    SetLayerField(4, "Style = 0, Priority = NULL");
    refprops::UpdateLayerReferenceProperty(id);
    // Clearing the style must both reset the attribute type and bring back the row's colours,
    // which were skipped while the style was in force.
    EXPECT_EQ(Long(layer, "RenderingAttrType"), 0);
    EXPECT_EQ(Long(layer, "Color"), Kept(0x112233));
    EXPECT_EQ(Long(layer, "FillForeColor"), Kept(0x778899));
    EXPECT_EQ(Number(layer, "Priority"), 0);  // Null taken as 0

    // A Null style is no style either.
    SetLayerField(4, "Style = NULL, Color = 255");
    refprops::UpdateLayerReferenceProperty(id);
    EXPECT_EQ(Long(layer, "RenderingAttrType"), 0);
    EXPECT_EQ(Long(layer, "Color"), Kept(255));
}

TEST_F(RefProps, UpdatesTouchOnlyPropertiesThatExistAndIgnoreMissingRows) {
    AddLayer({.id = 8});
    std::int32_t id = 8;
    // Updating before anything was created must not register the layer or its copy; only the
    // create functions do that.
    refprops::UpdateLayerReferenceProperty(id);
    EXPECT_FALSE(Registered(refprops::MakeRef(1, 8)));
    EXPECT_FALSE(Registered(refprops::MakeRef(2, 8)));

    refprops::CreateLayerReferencePropertyFor(id);
    const Late layer = Property(refprops::MakeRef(1, 8));
    ASSERT_TRUE(layer);
    // A colour found in no row marks the property, so an update for another id that wrongly wrote
    // to it would be noticed.
    layer.put("Color", Variant(std::int32_t{99}));
    std::int32_t missing = 9;
    EXPECT_EQ(raisedError([&] { refprops::UpdateLayerReferenceProperty(missing); }), 0);
    EXPECT_EQ(Long(layer, "Color"), Kept(99));
    EXPECT_FALSE(Registered(refprops::MakeRef(1, 9)));

    // The current-row forms work on wherever the recordset stands.
    auto& layers = *DBMGR_MODULE::LayersTable;
    // The search for row 9 found nothing, so the position is set again before the form without an
    // id is used. Layer 8 is the only row.
    layers.move_first();
    refprops::UpdateLayerRefProp();
    EXPECT_EQ(Long(layer, "Color"), Kept(0x112233));
}

TEST_F(RefProps, ReadOnlyModeMasksEveryLayerAndLeavesTheLockedCopies) {
    AddLayer({.id = 1, .selectable = true, .hitable = true, .locked = false, .snapRequired = false});
    AddLayer({.id = 2, .selectable = false, .hitable = false, .locked = true, .snapRequired = true});
    AddLayer({.id = 3});  // no properties: none are made
    // Layer 3 is left out on purpose, to show that the walk skips layers without properties.
    for (std::int32_t id : {1, 2}) refprops::CreateLayerReferencePropertyFor(id);
    const Late one = Property(65537), two = Property(65538), copyOne = Property(131073);
    ASSERT_TRUE(one && two && copyOne);
    ASSERT_EQ(Flags(one), "SH--");
    ASSERT_EQ(Flags(two), "--LR");
    // The copy would otherwise read "-HL-", exactly what the mask produces. Setting it to "SH--"
    // makes any write by the read-only walk visible.
    copyOne.call("SetFlags", {Variant(true), Variant(true), Variant(false), Variant(false)});

    // The document's own reason: the user's would store the configuration too.
    TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonDocument, 1);
    EXPECT_TRUE(TREVAST_MODULE::DocumentReadOnly);
    // The mask turns selectable off and locked on and leaves the other two alone: "SH--" becomes
    // "-HL-", while layer 2, already "--LR", looks the same.
    EXPECT_EQ(Flags(one), "-HL-");
    EXPECT_EQ(Flags(two), "--LR");
    EXPECT_EQ(Flags(copyOne), "SH--");
    EXPECT_FALSE(Registered(65539));
    // Failures in the walk are reported in a message box rather than raised, so an empty list
    // shows that it ran through.
    EXPECT_TRUE(boxes().boxes().empty());

    // A layer set up while read-only is masked too.
    std::int32_t id = 3;
    refprops::CreateLayerReferencePropertyFor(id);
    EXPECT_EQ(Flags(Property(65539)), "-HL-");

    // A second reason keeps the mode when the first goes.
    TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonArea, 1);
    TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonDocument, 0);
    EXPECT_EQ(Flags(one), "-HL-");
    TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonArea, 0);
    EXPECT_FALSE(TREVAST_MODULE::DocumentReadOnly);
    // Leaving the mode brings back each row's own flags rather than undoing the mask blindly:
    // layer 1 is selectable again, layer 2 stays locked.
    EXPECT_EQ(Flags(one), "SH--");
    EXPECT_EQ(Flags(two), "--LR");
    EXPECT_EQ(Flags(Property(65539)), "SH--");
}

TEST_F(RefProps, ReadOnlyFailuresAreShownAndStopTheWalk) {
    AddLayer({.id = 1});
    // Names sort as text, so "Layer 2147483647" falls between "Layer 1" and "Layer 3". In id order
    // it would come last and layer 3 would be masked before the failure.
    AddLayer({.id = 2147483647});  // its reference number overflows
    AddLayer({.id = 3});
    for (std::int32_t id : {1, 3}) refprops::CreateLayerReferencePropertyFor(id);
    // In name order the failing row stands between the other two.
    DBMGR_MODULE::LayersTable->set_index("NameIDX");
    boxes().expect(1);
    EXPECT_EQ(raisedError([] { TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonDocument, 1); }), 0);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(boxes().boxes()[0].text.rfind("Error in UpdatePropertiesForReadOnly: ", 0), 0u) << boxes().boxes()[0].text;
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    EXPECT_EQ(Flags(Property(65537)), "-HL-");
    // The walk stopped at the failing row, so layer 3 keeps its unmasked flags although the mode
    // is on.
    EXPECT_EQ(Flags(Property(65539)), "SH--");

    // Without a document: the message, no error.
    boxes().expect(1);
    // Saved and put back below, because the mode is still on and the teardown needs the document
    // to leave it.
    const auto document = TREVAST_MODULE::MapDocument;
    TREVAST_MODULE::MapDocument = {};
    EXPECT_EQ(raisedError([] { refprops::UpdatePropertiesForReadOnly(); }), 0);
    TREVAST_MODULE::MapDocument = document;
    // The boxes add up over the test: one from the overflow and one from the missing document.
    EXPECT_EQ(boxes().boxes().size(), 2u);
    // The teardown leaves read-only mode and walks the layers again; with this row still there it
    // would overflow and show a box that no test expects.
    DBMGR_MODULE::TrevastDB->execute("DELETE FROM Layers WHERE LayerID = 2147483647");
}

TEST_F(RefProps, CreateAllMakesColoursForLoadedAreasAndEveryLayer) {
    AddArea(1, true);
    AddArea(2, false);
    AddArea(3, true);
    AddLayer({.id = 5});
    AddLayer({.id = 6, .color = 42});
    refprops::CreateLayerReferenceProperties();

    // 262143 is kind 3 with id -1, and 196608 below is kind 3 with id 0. The two deletion colours
    // depend on no row.
    EXPECT_EQ(Long(Property(262143), "Color"), 0);
    EXPECT_EQ(Long(Property(196608), "Color"), Kept(8421504));
    EXPECT_TRUE(Registered(refprops::MakeRef(4, 1)));
    EXPECT_FALSE(Registered(refprops::MakeRef(4, 2)));
    EXPECT_TRUE(Registered(refprops::MakeRef(4, 3)));
    for (std::int32_t id : {5, 6}) {
        EXPECT_TRUE(Registered(refprops::MakeRef(1, id))) << id;
        EXPECT_TRUE(Registered(refprops::MakeRef(2, id))) << id;
    }
    // Read from the copy, so it also shows that the copy was taken after the layer received its
    // row's colour.
    EXPECT_EQ(Long(Property(refprops::MakeRef(2, 6)), "Color"), Kept(42));
    // Both recordsets back on their first row.
    EXPECT_EQ(Variant((*DBMGR_MODULE::AreasTable)["AreaID"].value()).lVal, 1);
    EXPECT_EQ(Variant((*DBMGR_MODULE::LayersTable)["LayerID"].value()).lVal, 5);
}

TEST_F(RefProps, CreateAllOnEmptyTablesMakesOnlyTheDeletionColours) {
    // Going through the tables and returning to the first row must not raise an error when there
    // is no row.
    EXPECT_EQ(raisedError([] { refprops::CreateLayerReferenceProperties(); }), 0);
    EXPECT_TRUE(Registered(262143));
    EXPECT_TRUE(Registered(196608));
}

TEST_F(RefProps, TheChangeColourFollowsTheCurrentArea) {
    AREAS_MODULE::CurrentAreaID = 2;
    if (AREAS_MODULE::GetCurrentArea() != 2) GTEST_SKIP() << "the area module's current area is not in yet";
    // Unlike the layer update, this one registers the property if it is not there yet. It needs no
    // Areas row either, as the setup emptied that table.
    refprops::UpdateAreaReferenceProperty(1);
    refprops::UpdateAreaReferenceProperty(2);
    EXPECT_EQ(Long(Property(262145), "Color"), Kept(8421504));
    EXPECT_EQ(Long(Property(262146), "Color"), Kept(255));
    AREAS_MODULE::CurrentAreaID = 1;
    // Both areas are updated after the switch: the former current area has to fall back to 8421504
    // as area 1 takes 255.
    refprops::UpdateAreaReferenceProperty(1);
    refprops::UpdateAreaReferenceProperty(2);
    EXPECT_EQ(Long(Property(262145), "Color"), Kept(255));
    EXPECT_EQ(Long(Property(262146), "Color"), Kept(8421504));
}

TEST_F(RefProps, WithoutADocumentOrTablesTheCallerGetsTheError) {
    // Here the error reaches the caller, whereas UpdatePropertiesForReadOnly shows a message for
    // the same missing document.
    TREVAST_MODULE::MapDocument = {};
    EXPECT_EQ(raisedError([] { refprops::UpdateDeletionsReferenceProperty(); }), 91);
    EXPECT_EQ(raisedError([] { refprops::UpdateAreaReferenceProperty(1); }), 91);
    // The document is put back first, so that the errors below come from the closed tables alone.
    TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::query(control_->Document().object(), com::IID_IDispatch);
    DBMGR_MODULE::CloseDocumentTables();
    std::int32_t id = 1;
    EXPECT_EQ(raisedError([&] { refprops::UpdateLayerReferenceProperty(id); }), 91);
    EXPECT_EQ(raisedError([] { refprops::CreateLayerReferenceProperties(); }), 91);
}

}  // namespace
