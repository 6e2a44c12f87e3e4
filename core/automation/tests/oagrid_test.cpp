// The MapGrid a document hands out: the copy it works on, what reaches the document only
// through Changed and what at once, the legend text both ways, and the property objects it
// hands out, which keep it alive.
#include "core/automation/OAGRID.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/notice_recorder.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace oagrid_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// The red part sits in the lowest byte, as in a Windows COLORREF. The tests need it to differ from
// the grid's starting colours, or a change would not show.
constexpr std::uint32_t RED = 0x0000FF;

// The label fields of a grid, compared as one value.
struct Labels {
    // As stored in the grid, spacing is in core units and size is multiplied by the document's
    // font units; the legend text shows both divided back.
    double spacing;
    std::string font;
    double size;
    std::uint32_t colour;
    bool operator==(const Labels&) const = default;
};
Labels LabelsOf(const clsGrid& g) { return {g.labelSpacing, g.labelFont, g.labelSize, g.labelColour}; }
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Labels.
// It makes a failed comparison print the fields.
void PrintTo(const Labels& l, std::ostream* os) {
    *os << l.spacing << "," << l.font << "," << l.size << "," << l.colour;
}

// A document current for the test, which records its notifications, and a MapDocument over it.
class GridMembers : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        SetUnitFactor(1000);
        m_pDoc->AddHandler(&heard, &noticetest::Recorder::Hear);
        document = Ptr<IMapDocument>::adopt(NewMapDocument(m_pDoc));
        ASSERT_TRUE(document);
    }
    // Undoes SetUp: the MapDocument is released and the recorder taken off while the document
    // still exists, then the unit factor goes back before the base class cleans up.
    void TearDown() override {
        document = nullptr;
        m_pDoc->RemoveHandler(&heard);
        SetUnitFactor(factor);
        DocumentTest::TearDown();
    }
    // Reads the Grid member anew, which gives an object with its own copy of the document's grid
    // as it stands at that moment.
    Late NewGrid() const {
        const Variant grid = Late(document.get()).get("Grid");
        EXPECT_EQ(grid.vt, com::VT_DISPATCH);
        return Late(grid);
    }
    // The property objects come as IUnknown, so the tests use them through IMapProperty and not by
    // name.
    static Ptr<IMapProperty> PropertyOf(const Late& grid, const char* member) {
        const Variant property = grid.get(member);
        EXPECT_EQ(property.vt, com::VT_UNKNOWN);
        return Ptr<IMapProperty>::query(property.punkVal, IID_IMapProperty);
    }
    std::int32_t Redraws() const { return heard.Count(NOTIFY_REDRAW_ALL); }
    clsGrid& DocGrid() const { return m_pDoc->GetGrid(); }

    noticetest::Recorder heard;
    Ptr<IMapDocument> document;
    // Initialised when the fixture is constructed, which is before SetUp changes the global
    // factor, so it holds the value to restore.
    double factor = GetUnitFactor();
};

TEST_F(GridMembers, SpacingsAndTheFrontFlagReachTheDocumentOnlyThroughChanged) {
    Late grid = NewGrid();
    EXPECT_EQ(grid.get("Spacing").dblVal, 100000000.0) << "unconverted internal units";
    EXPECT_EQ(grid.get("MajorSpacing").iVal, 5);
    EXPECT_EQ(grid.get("DrawAtFront").boolVal, 0);

    // Values below 1 are stored as 1 and the rest are kept, up to the largest 16-bit number.
    const struct {
        std::int16_t put, read;
    } spacings[] = {{0, 1}, {-5, 1}, {1, 1}, {7, 7}, {32767, 32767}};
    for (const auto& c : spacings) {
        grid.put("MajorSpacing", Variant(c.put));
        EXPECT_EQ(grid.get("MajorSpacing").iVal, c.read) << c.put;
    }
    grid.put("MajorSpacing", Variant(std::int16_t{-5}));
    grid.put("Spacing", Variant(2500.5));
    Variant odd(true);
    odd.boolVal = 3;  // any non-zero value is true
    grid.put("DrawAtFront", odd);
    EXPECT_EQ(grid.get("DrawAtFront").boolVal, -1);
    // The document must still hold its starting values after several puts, and no redraw may have
    // been asked for.
    EXPECT_EQ(DocGrid().spacing, 100000000.0);
    EXPECT_EQ(DocGrid().majorSpacing, 5);
    EXPECT_FALSE(DocGrid().drawAtFront);
    EXPECT_EQ(Redraws(), 0);

    // One call carries over the three pending values and asks for a single redraw. The major
    // spacing arrives as 1, since -5 was already raised when it was put.
    grid.call("Changed");
    EXPECT_EQ(DocGrid().spacing, 2500.5);
    EXPECT_EQ(DocGrid().majorSpacing, 1);
    EXPECT_TRUE(DocGrid().drawAtFront);
    EXPECT_EQ(Redraws(), 1);
}

TEST_F(GridMembers, APropertyChangeReachesTheDocumentOnlyThroughChanged) {
    const std::uint32_t before = DocGrid().major.GetColor();
    ASSERT_NE(before, RED);
    Late grid = NewGrid();
    Ptr<IMapProperty> major = PropertyOf(grid, "MajorProperty");
    ASSERT_TRUE(major);
    ASSERT_EQ(major->put_Color(RED), S_OK);
    std::uint32_t read = 0;
    ASSERT_EQ(major->get_Color(&read), S_OK);
    EXPECT_EQ(read, RED);
    EXPECT_EQ(DocGrid().major.GetColor(), before);

    // A second object over the same grid hands out the copy it took, not the first's.
    Ptr<IMapProperty> other = PropertyOf(NewGrid(), "MajorProperty");
    ASSERT_EQ(other->get_Color(&read), S_OK);
    EXPECT_EQ(read, before);

    // The legend applies the copy at once, but not the pending property change.
    grid.put("GridLegend", Variant::from_utf8("5"));
    EXPECT_EQ(DocGrid().labelSpacing, 5000);
    EXPECT_EQ(DocGrid().major.GetColor(), before);

    grid.call("Changed");
    EXPECT_EQ(DocGrid().major.GetColor(), RED);
    // One redraw comes from putting the legend and one from Changed; setting the property's colour
    // asked for none.
    EXPECT_EQ(Redraws(), 2);
}

TEST_F(GridMembers, TheCopyIsTakenOnceAndChangedOverwritesLaterChanges) {
    Late grid = NewGrid();
    // Changes the document behind the grid's back. The outline property is fetched after this and
    // still shows the old thickness, so the copy dates from the grid's creation and not from the
    // first reading of a member.
    DocGrid().spacing = 42;
    DocGrid().outline.SetLineThickness(9);
    EXPECT_EQ(grid.get("Spacing").dblVal, 100000000.0);
    Ptr<IMapProperty> outline = PropertyOf(grid, "OutlineProperty");
    std::int16_t thickness = 0;
    ASSERT_EQ(outline->get_LineThickness(&thickness), S_OK);
    EXPECT_NE(thickness, 9);
    // The whole copy is written back, not just edited fields, so the 42 and the 9 set meanwhile
    // are lost.
    grid.call("Changed");
    EXPECT_EQ(DocGrid().spacing, 100000000.0);
    EXPECT_NE(DocGrid().outline.GetLineThickness(), 9);
}

TEST_F(GridMembers, TheLegendReadsAndWritesTheLabelFields) {
    const double units = m_pDoc->GetFontUnits();
    const Labels start{2000000, "Courier", 8 * units, 7};
    // The fields are spacing, font, size and colour. A run of commas counts as one separator, so
    // ",,12" sets the spacing to 12 * 1000 and "1.4,,,,2.6" makes "2.6" the font. Fields left off
    // the end keep their values, but an empty text clears all four. A fifth field is ignored, -1
    // wraps to 4294967295, and a spacing of 1.4 reads back as 1.
    const struct Case {
        const char* put;
        Labels stored;
        const char* read;
    } cases[] = {
        {"1000,Arial,10,255", {1000000, "Arial", 10 * units, 255}, "1000,Arial,10,255"},
        {",,12", {12000, "Courier", 8 * units, 7}, "12,Courier,8,7"},
        {"", {0, "", 0, 0}, "0,,0,0"},
        {"3,Times", {3000, "Times", 8 * units, 7}, "3,Times,8,7"},
        {"1.4,,,,2.6", {1400, "2.6", 8 * units, 7}, "1,2.6,8,7"},
        {"0,A,1,4294967295,9", {0, "A", units, 0xFFFFFFFFu}, "0,A,1,4294967295"},
        {"2,B,3,-1", {2000, "B", 3 * units, 0xFFFFFFFFu}, "2,B,3,4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        // The document's fields are reset before the grid is made, because the grid copies them
        // then; otherwise a case would start from the one before.
        DocGrid().labelSpacing = start.spacing;
        DocGrid().labelFont = start.font;
        DocGrid().labelSize = start.size;
        DocGrid().labelColour = start.colour;
        Late grid = NewGrid();
        const std::int32_t redraws = Redraws();
        grid.put("GridLegend", Variant::from_utf8(c.put));
        EXPECT_EQ(LabelsOf(DocGrid()), c.stored) << "applied at once";
        EXPECT_EQ(Redraws(), redraws + 1);
        EXPECT_EQ(com::bstr_to_utf8(grid.get("GridLegend").bstrVal), c.read);
    }

    // The numbers follow the unit and font factors of the moment they are read.
    Late grid = NewGrid();
    grid.put("GridLegend", Variant::from_utf8("1000,Arial,10,255"));
    // The stored spacing is 1000 * 1000, which a factor of 10 reads as 100000. The stored size is
    // 10 times the old font units, which doubled units read as 5.
    SetUnitFactor(10);
    m_pDoc->SetFontUnits(units * 2);
    EXPECT_EQ(com::bstr_to_utf8(grid.get("GridLegend").bstrVal), "100000,Arial,5,255");
}

TEST_F(GridMembers, APropertyObjectOutlivesItsGrid) {
    Ptr<IMapProperty> properties[3];
    {
        Late grid = NewGrid();
        properties[0] = PropertyOf(grid, "OutlineProperty");
        properties[1] = PropertyOf(grid, "MinorProperty");
        properties[2] = PropertyOf(grid, "MajorProperty");
    }
    // Only the property objects hold the grid now; what they act on must still be there.
    for (Ptr<IMapProperty>& property : properties) {
        ASSERT_TRUE(property);
        EXPECT_EQ(property->put_Color(RED), S_OK);
        EXPECT_EQ(property->put_LineThickness(3), S_OK);
        std::uint32_t colour = 0;
        EXPECT_EQ(property->get_Color(&colour), S_OK);
        EXPECT_EQ(colour, RED);
    }
    // With the outline and major objects gone, the minor one alone must keep the grid in place.
    properties[0] = nullptr;
    properties[2] = nullptr;
    std::int16_t thickness = 0;
    EXPECT_EQ(properties[1]->get_LineThickness(&thickness), S_OK);
    EXPECT_EQ(thickness, 3);
    EXPECT_NE(DocGrid().minor.GetColor(), RED) << "never applied";
}

TEST_F(GridMembers, TheDocumentsGridAnswersAsTheDocumentDoes) {
    // A MapDocument whose document is gone answers "Invalid object" for it too.
    Ptr<IMapDocument> orphan = Ptr<IMapDocument>::adopt(NewMapDocument(nullptr));
    EXPECT_EQ(com::failure_of([&] { Late(orphan.get()).get("Grid"); }), E_INVALID_OBJECT);

    // Without a current document the grid works on the defaults and applies nowhere.
    GetCoreApp()->SetDoc(nullptr);
    Ptr<IMapGrid> grid = Ptr<IMapGrid>::adopt(NewMapGrid());
    // The document is made current again before the fatal check, which could leave the test early
    // and would otherwise leave none current for the cleanup.
    GetCoreApp()->SetDoc(m_pDoc);
    ASSERT_TRUE(grid);
    GetCoreApp()->SetDoc(nullptr);
    EXPECT_EQ(grid->put_GridLegend(com::BStr::from_utf8("1,Arial,2,3").get()), S_OK);
    EXPECT_EQ(grid->Changed(), S_OK);
    GetCoreApp()->SetDoc(m_pDoc);
    EXPECT_EQ(Redraws(), 0);
    // Had the legend reached the document, its spacing would be 1 * 1000.
    EXPECT_EQ(DocGrid().labelSpacing, 0);

    const com::TypeLibDesc& library = OrbelCoreTypeLib();
    // Stays false if the library lists no MapGrid, so the check covers both its presence and its
    // not being creatable.
    bool described = false;
    for (const com::CoClassDesc& coclass : library.coclasses)
        if (std::string(coclass.name) == "MapGrid") described = !coclass.creatable;
    EXPECT_TRUE(described) << "a coclass no client can create";
    EXPECT_NE(FindOrbelCoreInterface(IID_IMapGrid), nullptr);
}

}  // namespace
}  // namespace oagrid_test
