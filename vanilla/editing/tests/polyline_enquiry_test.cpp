// The line enquiry on the real main window and document: opened by a double tap on a line,
// its geometry and layer changed and applied as the user does; what lands in the document,
// the area's table and the undo list read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "vanilla/editing/frmPolylineEnquiry.h"
#include "vanilla/editing/tests/enquiry_testing.h"

namespace {

using namespace enquiry_testing;
namespace m = TREVAST_MODULE;

class PolylineEnquiry : public EnquiryWindowTest {
protected:
    void TearDown() override {
        m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
        EnquiryWindowTest::TearDown();
    }
    // A line across the view at the height, enquired by the user's double tap on it.
    Late LineAt(double y, bool closed, std::int32_t layer = 0) {
        return Line({{5000 - 60 * pixel, y}, {5000 + 60 * pixel, y}, {5000 + 60 * pixel, y + 20 * pixel}}, closed, layer);
    }
    frmPolylineEnquiry& Open(const Late& line, double y) {
        DoubleTap(5000, y);
        frmPolylineEnquiry* form = WindowOf<frmPolylineEnquiry>(line);
        EXPECT_NE(form, nullptr);
        return *form;
    }
    static bool Closed(const Late& line) { return vb::CBool(line.get("ClosedFlag")); }
    static void PickLayer(frmPolylineEnquiry& form, std::int32_t layer) {
        forms::ComboBox& list = form.cmbLayer();
        for (std::int16_t i = 0; i < list.ListCount(); ++i)
            if (list.ItemData(i) == layer) list.setListIndex(i);
        ASSERT_EQ(list.ItemData(list.ListIndex()), layer);
    }
    static std::vector<bool> Enabled(frmPolylineEnquiry& form) {
        return {form.cmdApply().Enabled(), form.cmdApplyClose().Enabled(), form.Frame3D1().Enabled(),
                form.cmbLayer().Enabled(), form.optGeometry()(0).Enabled(), form.optGeometry()(1).Enabled()};
    }
};

// What the window shows of open and closed lines, each line in a window of its own.
TEST_F(PolylineEnquiry, ShowsTheLineItsLayerAndWhetherItIsClosed) {
    const std::int32_t fences = Layer("Fences");
    double y = 5000 - 120 * pixel;
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        y += 60 * pixel;
        const Late line = LineAt(y, closed, fences);
        line.put("Timestamp", Variant::from_date(0.0));
        frmPolylineEnquiry& form = Open(line, y);
        EXPECT_EQ(form.Caption(), "Line Feature (" + AREAS_MODULE::GetAreaName(Area(line)) + ")");
        EXPECT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), fences);
        EXPECT_EQ(form.lblID().Caption(), std::to_string(Id(line)));
        EXPECT_EQ(form.lblTimestamp().Caption(), "Not set");
        EXPECT_EQ(form.optGeometry()(1).Value(), closed);
        EXPECT_EQ(form.optGeometry()(0).Value(), !closed);
        EXPECT_EQ(Enabled(form), std::vector<bool>(6, true));
        EXPECT_FALSE(form.LayerChanged || form.GeometryChanged);
    }
    int open = 0;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) open += loaded.Item(i).Name() == "frmPolylineEnquiry";
    EXPECT_EQ(open, 2) << "one window per line";
}

// Apply as the user applies: the geometry switched, the layer alone, both, and the refusals;
// each change one "Change Line" step that one Undo reverses, the flag written also when only
// the layer changed.
TEST_F(PolylineEnquiry, ApplyWritesGeometryAndLayerInOneChangeLineStep) {
    const std::int32_t fences = Layer("Fences"), walls = Layer("Walls"), fenced = Layer("Fenced");
    LockLayer(fenced, true);
    struct Case {
        const char* what;
        bool closedBefore;
        int pick;              // -1: no option clicked, else the option index clicked
        std::int32_t layer;    // 0: the layer left alone
        bool lockedFeature;
        const char* message;   // the refusal, null for none
        bool closedAfter;
        std::int32_t storedLayer;
    };
    const Case cases[] = {
        {"open to closed", false, 1, 0, false, nullptr, true, fences},
        {"closed to open", true, 0, 0, false, nullptr, false, fences},
        {"only the layer, the flag as it was", true, -1, walls, false, nullptr, true, walls},
        {"both", false, 1, walls, false, nullptr, true, walls},
        {"a locked layer refuses the move", false, 1, fenced, false, "since it is currently locked", false, fences},
        {"a locked line", false, 1, walls, true, kLocked, false, fences},
    };
    double y = 5000 - 150 * pixel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        y += 40 * pixel;
        const Late line = LineAt(y, c.closedBefore, fences);
        frmPolylineEnquiry& form = Open(line, y);
        if (c.pick >= 0) form.optGeometry()(static_cast<std::int16_t>(c.pick)).setValue(true);
        if (c.layer) PickLayer(form, c.layer);
        if (c.lockedFeature) Lock(line, fences, true);
        const std::int32_t serial = UndoSerial();
        if (c.message) Prompter().expect(1, c.message);
        form.cmdApply().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(Closed(line), c.closedAfter);
        EXPECT_EQ(StoredLayer(line), c.storedLayer);
        EXPECT_EQ(form.optGeometry()(1).Value(), c.closedAfter) << "the window shows the line again";
        EXPECT_EQ(form.cmbLayer().ItemData(form.cmbLayer().ListIndex()), c.storedLayer);
        EXPECT_FALSE(form.LayerChanged || form.GeometryChanged);
        if (c.message) {
            EXPECT_EQ(UndoSerial(), serial) << "nothing applied";
        } else {
            EXPECT_GT(UndoSerial(), serial);
            EXPECT_EQ(UndoCaption(), "Undo Change Line");
            const std::int32_t after = UndoSerial();
            form.cmdApply().setValue(true);
            EXPECT_EQ(UndoSerial(), after) << "nothing changed, nothing applied";
            W().mnuEditUndo().click();
            EXPECT_EQ(Closed(line), c.closedBefore) << "one step undoes it all";
            EXPECT_EQ(StoredLayer(line), fences);
        }
        if (c.lockedFeature) Lock(line, fences, false);
        CloseForms();
    }
}

// Apply & Close applies, then the window goes in every case, its place kept as "Enquiry" for
// the next.
TEST_F(PolylineEnquiry, ApplyAndCloseAppliesThenCloses) {
    const bool keptLayout = m::SaveLayout;
    m::SaveLayout = true;
    const Late line = LineAt(5000, false);
    frmPolylineEnquiry& form = Open(line, 5000);
    form.Move(600, 900);
    form.optGeometry()(1).setValue(true);
    form.cmdApplyClose().setValue(true);
    EXPECT_FALSE(form.loaded());
    EXPECT_FALSE(form.Feature);
    EXPECT_TRUE(Closed(line));
    // Nothing to apply: it still closes; it opened where the last one was.
    frmPolylineEnquiry& again = Open(line, 5000);
    EXPECT_EQ(again.Left(), 600);
    EXPECT_EQ(again.Top(), 900);
    again.cmdApplyClose().setValue(true);
    EXPECT_FALSE(again.loaded());
    m::SaveLayout = keptLayout;
}

// In a read-only document every control is off; READONLY sets them again afterwards.
TEST_F(PolylineEnquiry, AReadOnlyLineShowsEveryControlDisabled) {
    const Late line = LineAt(5000, false);
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 1);
    frmPolylineEnquiry& form = Open(line, 5000);
    EXPECT_EQ(Enabled(form), std::vector<bool>(6, false));
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, 0);
    form.Signal().setText("readonly");
    EXPECT_EQ(Enabled(form), std::vector<bool>(6, true));
}

// A window opened on a feature that is no polyline shows nothing of it and goes at the next
// word it is told; an unknown word is passed on and changes nothing.
TEST_F(PolylineEnquiry, AFeatureThatIsNoPolylineClosesItsWindowAtTheNextWord) {
    const Late text = Text(5000, 5000, "Gate");
    FORMMGR_MODULE::SetFormNameForFeature(text, Area(text), Id(text), "PolylineEnquiry");
    DoubleTapText(5000, 5000);
    auto* form = WindowOf<frmPolylineEnquiry>(text);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->NotAPolyline);
    EXPECT_EQ(form->lblID().Caption(), "");
    EXPECT_EQ(form->lblTimestamp().Caption(), "00:00:00 1/1/70");
    form->Signal().setText("Refresh");
    EXPECT_FALSE(form->loaded());

    const Late line = LineAt(5000 + 40 * pixel, true);
    frmPolylineEnquiry& lineForm = Open(line, 5000 + 40 * pixel);
    lineForm.Signal().setText("Wobble");
    EXPECT_TRUE(lineForm.loaded());
    EXPECT_EQ(lineForm.Signal().Text(), "");
}

// A double tap on a line opens its window as the user sees it.
TEST_F(PolylineEnquiry, TheWindowLooksAsItsGolden) {
    const Late line = LineAt(5000, true, Layer("Fences"));
    line.put("Timestamp", Variant::from_date(43894.5451041667));
    frmPolylineEnquiry& form = Open(line, 5000);
    form.Move(0, 0);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(form.widget()), "polyline_enquiry"));
}

}  // namespace
