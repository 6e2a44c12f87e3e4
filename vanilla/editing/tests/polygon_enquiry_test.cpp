// The polygon enquiry on the real main window and document: polygons made from taps as the
// Taps menu makes them, enquired by a double tap on their outline, their layer changed as the
// user does; the layer read back from the area's table, the polygon and the undo list from
// the engine.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/editing/frmPolygonEnquiry.h"
#include "vanilla/editing/tests/enquiry_testing.h"

namespace {

using namespace enquiry_testing;
namespace m = TREVAST_MODULE;

constexpr std::int32_t kPolygonClass = 0x940000;

class PolygonEnquiry : public EnquiryWindowTest {
protected:
    void SetUp() override {
        EnquiryWindowTest::SetUp();
        forms_testing::ClassForm(kPolygonClass, "PolygonEnquiry");
    }
    void TearDown() override {
        m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
        EnquiryWindowTest::TearDown();
    }
    static std::set<std::pair<std::int32_t, std::int32_t>> Keys(const Late& document) {
        std::set<std::pair<std::int32_t, std::int32_t>> keys;
        for (const Late& f : mainwin_testing::DocumentFeatures(document, kPolygonClass)) keys.insert({Area(f), Id(f)});
        return keys;
    }
    // A square 40 pixels wide whose bottom edge is centred on (x, y), made from taps on the
    // layer (the current one when 0).
    Late Square(double x, double y, std::int32_t layer = 0) {
        const std::int32_t current = LAYERS_MODULE::CurrentLayerID;
        if (layer != 0) LAYERS_MODULE::CurrentLayerID = layer;
        const auto before = Keys(document);
        const double h = 20 * pixel;
        document.call("TapsClear");
        for (const auto& [px, py] : {std::pair{x - h, y}, {x + h, y}, {x + h, y + 2 * h}, {x - h, y + 2 * h}})
            document.call("TapAt", {Variant(px), Variant(py), Variant(0.0)});
        EXPECT_EQ(vb::CLng(document.call("TapsToNTPolygon")), 0);
        document.call("TapsClear");
        LAYERS_MODULE::CurrentLayerID = current;
        Late made;
        for (const Late& f : mainwin_testing::DocumentFeatures(document, kPolygonClass))
            if (!before.count({Area(f), Id(f)})) made = f;
        EXPECT_TRUE(made);
        return made;
    }
    // The user's double tap on the square's bottom edge.
    frmPolygonEnquiry& Open(const Late& polygon, double x, double y) {
        DoubleTap(x, y);
        frmPolygonEnquiry* form = WindowOf<frmPolygonEnquiry>(polygon);
        EXPECT_NE(form, nullptr);
        return *form;
    }
    static std::vector<bool> Enabled(frmPolygonEnquiry& form) {
        return {form.cmdApply().Enabled(), form.cmdApplyClose().Enabled(), form.cmbLayer().Enabled()};
    }
};

// What the window shows: the title with the area, the layer, the serial number (with its
// prefix on the constructions layer) and the last change.
TEST_F(PolygonEnquiry, ShowsThePolygonsLayerSerialNumberAndLastChange) {
    const std::int32_t parcels = Layer("Parcels");
    struct Case {
        const char* what;
        std::int32_t layer;  // 0: the constructions layer
        bool neverChanged;
        bool construction;
    };
    const Case cases[] = {
        {"a parcel never changed", parcels, true, false},
        {"a parcel changed", parcels, false, false},
        {"a construction", 0, false, true},
        {"a construction never changed", 0, true, true},
    };
    double y = 5000 - 150 * pixel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 60 * pixel;
        const std::int32_t layer = c.construction ? LAYERS_MODULE::ConstructionsLayerID : c.layer;
        const Late polygon = Square(5000, y, layer);
        ASSERT_EQ(StoredLayer(polygon), layer);
        polygon.put("Timestamp", Variant::from_date(c.neverChanged ? 0.0 : 43894.5451041667));
        frmPolygonEnquiry& form = Open(polygon, 5000, y);
        EXPECT_EQ(form.Caption(), "Polygon Feature (" + AREAS_MODULE::GetAreaName(Area(polygon)) + ")");
        EXPECT_EQ(ShownLayer(form), layer);
        const std::string id = std::to_string(Id(polygon));
        EXPECT_EQ(form.lblID().Caption(), c.construction ? "Construction " + id : id);
        if (c.neverChanged)
            EXPECT_EQ(form.lblTimestamp().Caption(), "Not set");
        else
            EXPECT_NE(form.lblTimestamp().Caption().find("2020"), std::string::npos) << form.lblTimestamp().Caption();
        EXPECT_EQ(Enabled(form), std::vector<bool>(3, true));
        EXPECT_FALSE(form.LayerChanged);
        CloseForms();
    }
}

// Apply as the user applies: nothing picked, the same layer again, another layer, into the
// constructions layer, and the refusals; a move is the recode's one undo step.
TEST_F(PolygonEnquiry, ApplyMovesThePolygonToThePickedLayer) {
    const std::int32_t parcels = Layer("Parcels"), roads = Layer("Roads"), fenced = Layer("Fenced");
    LockLayer(fenced, true);
    struct Case {
        const char* what;
        std::int32_t pick;  // 0: the combo left alone; -1: the constructions layer
        bool lockedFeature;
        const char* message;  // the refusal, null for none
        std::int32_t storedLayer;
    };
    const Case cases[] = {
        {"the combo left alone: nothing happens", 0, false, nullptr, parcels},
        {"the same layer again: no move, shown again", parcels, false, nullptr, parcels},
        {"another layer", roads, false, nullptr, roads},
        {"to the constructions layer", -1, false, nullptr, -1},
        {"a locked layer refuses the move", fenced, false, "since it is currently locked", parcels},
        {"a locked polygon", roads, true, kLocked, parcels},
    };
    double y = 5000 - 150 * pixel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 50 * pixel;
        const std::int32_t pick = c.pick == -1 ? LAYERS_MODULE::ConstructionsLayerID : c.pick;
        const std::int32_t stored = c.storedLayer == -1 ? LAYERS_MODULE::ConstructionsLayerID : c.storedLayer;
        const Late polygon = Square(5000, y, parcels);
        frmPolygonEnquiry& form = Open(polygon, 5000, y);
        if (pick) PickLayer(form, pick);
        EXPECT_EQ(form.LayerChanged, pick != 0);
        if (c.lockedFeature) Lock(polygon, parcels, true);
        // Changed behind the window's back: a showing of the polygon says so (a move stamps
        // it again).
        polygon.put("Timestamp", Variant::from_date(0.0));
        const std::string shownBefore = form.lblTimestamp().Caption();
        const std::int32_t serial = UndoSerial();
        if (c.message) Prompter().expect(1, c.message);
        form.cmdApply().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(StoredLayer(polygon), stored);
        EXPECT_EQ(vb::CLng(ENGINECALL::ObjectOf(document.call("Feature", {Variant(Area(polygon)), Variant(Id(polygon))}))
                               .get("ClassID")),
                  kPolygonClass);
        EXPECT_FALSE(form.LayerChanged);
        ASSERT_TRUE(form.loaded());
        const bool stampless = vb::CDbl(polygon.get("Timestamp")) == 0;
        if (pick == 0) {
            EXPECT_EQ(form.lblTimestamp().Caption(), shownBefore) << "nothing shown again";
            EXPECT_EQ(UndoSerial(), serial);
        } else {
            EXPECT_EQ(ShownLayer(form), stored) << "the window shows the real layer";
            EXPECT_EQ(form.lblTimestamp().Caption() == "Not set", stampless) << "shown again";
            EXPECT_EQ(stampless, stored == parcels) << "stamped again only by a move";
        }
        if (stored == parcels) {
            EXPECT_EQ(UndoSerial(), serial) << "no move";
        } else {
            EXPECT_GT(UndoSerial(), serial);
            EXPECT_EQ(form.lblID().Caption().starts_with("Construction "), stored == LAYERS_MODULE::ConstructionsLayerID);
            W().mnuEditUndo().click();
            EXPECT_EQ(StoredLayer(polygon), parcels) << "one step undoes the move";
        }
        if (c.lockedFeature) Lock(polygon, parcels, false);
        CloseForms();
    }
}

// Apply & Close applies, then the window goes in every case: also when the polygon is locked,
// after the lock message. Its place is kept as "Enquiry" for the next.
TEST_F(PolygonEnquiry, ApplyAndCloseClosesAlsoAfterARefusal) {
    const bool keptLayout = m::SaveLayout;
    m::SaveLayout = true;
    const std::int32_t parcels = Layer("Parcels"), roads = Layer("Roads");
    const Late polygon = Square(5000, 5000, parcels);
    frmPolygonEnquiry& form = Open(polygon, 5000, 5000);
    form.Move(600, 900);
    PickLayer(form, roads);
    form.cmdApplyClose().setValue(true);
    EXPECT_FALSE(form.loaded());
    EXPECT_FALSE(form.Feature);
    EXPECT_EQ(StoredLayer(polygon), roads);

    frmPolygonEnquiry& again = Open(polygon, 5000, 5000);
    EXPECT_EQ(again.Left(), 600);
    EXPECT_EQ(again.Top(), 900);
    PickLayer(again, parcels);
    Lock(polygon, roads, true);
    Prompter().expect(1, kLocked);
    again.cmdApplyClose().setValue(true);
    EXPECT_EQ(Prompter().pending(), 0u);
    EXPECT_FALSE(again.loaded());
    EXPECT_EQ(StoredLayer(polygon), roads);
    Lock(polygon, roads, false);
    m::SaveLayout = keptLayout;
}

// Two windows of two polygons: each shows and moves its own.
TEST_F(PolygonEnquiry, TwoWindowsEachHoldTheirOwnPolygon) {
    const std::int32_t parcels = Layer("Parcels"), roads = Layer("Roads");
    const double y1 = 5000 - 60 * pixel, y2 = 5000 + 60 * pixel;
    const Late first = Square(5000, y1, parcels), second = Square(5000, y2, parcels);
    frmPolygonEnquiry& one = Open(first, 5000, y1);
    frmPolygonEnquiry& two = Open(second, 5000, y2);
    ASSERT_NE(&one, &two);
    EXPECT_EQ(one.lblID().Caption(), std::to_string(Id(first)));
    EXPECT_EQ(two.lblID().Caption(), std::to_string(Id(second)));
    PickLayer(two, roads);
    two.cmdApply().setValue(true);
    EXPECT_EQ(StoredLayer(first), parcels);
    EXPECT_EQ(StoredLayer(second), roads);
    one.Signal().setText("Refresh");
    EXPECT_EQ(ShownLayer(one), parcels);
    EXPECT_EQ(ShownLayer(two), roads);
}

// In a read-only document the layer list and both buttons are off; READONLY sets them again.
TEST_F(PolygonEnquiry, AReadOnlyPolygonCannotBeMoved) {
    const Late polygon = Square(5000, 5000);
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 1);
    frmPolygonEnquiry& form = Open(polygon, 5000, 5000);
    EXPECT_EQ(Enabled(form), std::vector<bool>(3, false));
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
    form.Signal().setText("readonly");
    EXPECT_EQ(Enabled(form), std::vector<bool>(3, true));
}

// The words: a polygon that has become a line closes its window after the word; an unknown
// word changes nothing; a layer made meanwhile comes with "RefreshLayers".
TEST_F(PolygonEnquiry, SignalWordsRefreshTheWindowAndCloseItForAPolygonNoLonger) {
    const Late polygon = Square(5000, 5000, Layer("Parcels"));
    frmPolygonEnquiry& form = Open(polygon, 5000, 5000);
    form.Signal().setText("Wobble");
    EXPECT_TRUE(form.loaded());
    EXPECT_EQ(form.Signal().Text(), "");
    const std::int32_t later = Layer("Later");
    form.Signal().setText("RefreshLayers");
    bool offered = false;
    for (std::int16_t i = 0; i < form.cmbLayer().ListCount(); ++i) offered |= form.cmbLayer().ItemData(i) == later;
    EXPECT_TRUE(offered);
    EXPECT_TRUE(form.loaded());

    polygon.call("Mutate", {Variant(kPolylineClass)});
    polygon.call("EndChange");  // the replacement goes into the world
    ASSERT_EQ(vb::CLng(polygon.get("ClassID")), kPolylineClass);
    if (form.loaded()) form.Signal().setText("Refresh");
    EXPECT_FALSE(form.loaded());
    EXPECT_FALSE(form.Feature);
}

// A deleted polygon's list holds "Deletions" and the layer it had.
TEST_F(PolygonEnquiry, ADeletedPolygonsListIsTheDeletionAwareOne) {
    const std::int32_t parcels = Layer("Parcels");
    const Late polygon = Square(5000, 5000, parcels);
    RECODE_MODULE::RecodeToDeleted(polygon, Id(polygon), Area(polygon), parcels);
    FORMMGR_MODULE::GetFormForFeature(Area(polygon), Id(polygon));
    auto* form = dynamic_cast<frmPolygonEnquiry*>(m::aForm);
    ASSERT_NE(form, nullptr);
    std::vector<std::int32_t> listed;
    for (std::int16_t i = 0; i < form->cmbLayer().ListCount(); ++i) listed.push_back(form->cmbLayer().ItemData(i));
    EXPECT_EQ(listed, (std::vector<std::int32_t>{LAYERS_MODULE::DeletionsLayerID, parcels}));
    EXPECT_EQ(ShownLayer(*form), LAYERS_MODULE::DeletionsLayerID);
}

// A double tap on a polygon opens its window as the user sees it.
TEST_F(PolygonEnquiry, TheWindowLooksAsItsGolden) {
    const Late polygon = Square(5000, 5000, Layer("Parcels"));
    polygon.put("Timestamp", Variant::from_date(43894.5451041667));
    frmPolygonEnquiry& form = Open(polygon, 5000, 5000);
    form.Move(0, 0);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()), "polygon_enquiry"));
}

}  // namespace
