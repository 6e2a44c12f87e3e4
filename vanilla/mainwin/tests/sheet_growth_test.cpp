// New features and the areas they go into through the main window's relay on the real engine:
// the current area takes the user's features and its sheet grows to enclose them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Rect = std::array<double, 4>;

constexpr Rect kSheet = {1000, 1000, 500, 500};

class SheetGrowth : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Each change of the taps shows their distance in the user's unit.
        makeUnitsLibraryOnce();
        shownBefore = boxes().boxes().size();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        const Late made(document.call("NewAreaIn", {Variant::from_utf8("Survey"), Variant(std::int32_t{0}),
                                                    Variant(std::int32_t{65535})}));
        ASSERT_TRUE(made);
        area = vb::CLng(made.get("AreaID"));
        ASSERT_TRUE(window_->AreaReportOK);
    }
    // The boxes the set-up showed (the units' translations told once).
    std::size_t shownBefore = 0;
    void TearDown() override {
        if (m::ReadOnlyReasons() != 0) m::SetReadOnlyFlag(m::ReadOnlyReasons(), 0);
        if (AREAS_MODULE::GetCurrentArea() != 1) AREAS_MODULE::SetCurrentArea(1);
        document = {};
        MainWindowTest::TearDown();
    }
    Late Area(std::int32_t id) const { return ENGINECALL::ObjectOf(document.get("Area", {Variant(id)})); }
    void SetSheet(const Rect& r) const {
        const Late a = Area(area);
        a.put("SheetLeft", Variant(r[0]));
        a.put("SheetBottom", Variant(r[1]));
        a.put("SheetWidth", Variant(r[2]));
        a.put("SheetHeight", Variant(r[3]));
    }
    Rect Sheet() const {
        const Late a = Area(area);
        return {vb::CDbl(a.get("SheetLeft")), vb::CDbl(a.get("SheetBottom")), vb::CDbl(a.get("SheetWidth")),
                vb::CDbl(a.get("SheetHeight"))};
    }
    // A line from (x, y) 20 up and right, made as the user makes one: no area given.
    Late NewLine(double x, double y) const {
        const Variant made = document.call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const Late line = ENGINECALL::ObjectOf(made);
        for (double d : {0.0, 20.0}) line.call("AppendPoint", {Variant(x + d), Variant(y + d), Variant(0.0)});
        document.call("AddFeature", {made});
        return line;
    }
    bool Encloses(const Late& feature) const {
        const Late b = ENGINECALL::ObjectOf(feature.get("Bounds"));
        return vb::CBool(Area(area).call("SheetEncloses", {b.get("X"), b.get("Y"), b.get("W"), b.get("H")}));
    }
    bool InDocument(std::int32_t areaID, const Late& feature) const {
        return bool(ENGINECALL::ObjectOf(document.call("TryFindFeature", {Variant(areaID), feature.get("ID")})));
    }
    Late document;
    std::int32_t area = 0;
};

TEST_F(SheetGrowth, TheUsersNewFeatureGoesIntoTheCurrentAreaWhoseSheetGrows) {
    struct Case {
        const char* what;
        bool current;      // the new area is the current one (else the Default area is)
        bool readOnly;     // the document is read-only
        bool importing;    // a file import runs
        double x, y;
        bool intoArea;     // the feature lands in the new area (else in area 1)
        bool grows;
    } const cases[] = {
        {"the Default area current", false, false, false, 1200, 1200, false, false},
        {"inside the current area's sheet", true, false, false, 1200, 1200, true, false},
        {"across its edge", true, false, false, 1490, 1200, true, true},
        {"far from it", true, false, false, 8000, -3000, true, true},
        {"a read-only document refuses it", true, true, false, 8000, 8000, false, false},
        {"an import running", true, false, true, 8000, 8000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.current) AREAS_MODULE::SetCurrentArea(area);
        ASSERT_EQ(AREAS_MODULE::GetCurrentArea(), c.current ? area : 1);
        m::SetReadOnlyFlag(m::ReadOnlyReasonDocument, c.readOnly ? -1 : 0);
        SetSheet(kSheet);
        m::ImportRunning = c.importing;
        // With no area the engine refuses the feature and the window says why; AddFeature
        // tries a refused feature once more.
        for (int time = 0; c.readOnly && time < 2; ++time)
            boxes().expect(1, "The document is currently read only. Clear the Read-Only item on the File menu to "
                              "allow changes to be made.");
        const Late line = NewLine(c.x, c.y);
        m::ImportRunning = false;
        const std::int32_t landed = vb::CLng(line.get("AreaID"));
        if (c.readOnly) {
            EXPECT_EQ(boxes().pending(), 0u);
            EXPECT_FALSE(InDocument(1, line));
            EXPECT_EQ(Sheet(), kSheet);
            shownBefore += 2;
            continue;
        }
        EXPECT_EQ(landed, c.intoArea ? area : 1);
        EXPECT_TRUE(InDocument(landed, line));
        if (c.grows) {
            EXPECT_NE(Sheet(), kSheet);
            EXPECT_TRUE(Encloses(line));
        } else {
            EXPECT_EQ(Sheet(), kSheet);
        }
    }
    EXPECT_EQ(boxes().boxes().size(), shownBefore);
}

}  // namespace
