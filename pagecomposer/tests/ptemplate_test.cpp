// The template document: unique names, selection notices, draw order, alignment,
// duplication, transforms, its files, and its automation objects outliving what they
// stand for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/PGRAPHIC.h"
#include "pagecomposer/PTEMPLATE.h"
#include "pagecomposer/TEMRW.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/loader.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/faults.h"
#include "platform/sys/file.h"
#include "platform/testing/testing.h"

using namespace pagecomposer;
using namespace pagecomposer_testing;
using platform::com::BStr;
using platform::com::Ptr;

namespace {

// Builds the strings from the literals by iterator range, so that case tables can be compared
// directly with what drawOrder returns.
std::vector<std::string> names(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

std::string filePath(const std::string& name) { return (platform::testing::testHome() / name).string(); }

std::string fileBytes(const std::string& path) {
    std::string bytes;
    platform::sys::readWholeFile(path, bytes);
    return bytes;
}

// What the stand-in writer puts in a file.
std::string g_written = "Begin Template\nEnd\n";
// Ignores the page, grid and graphics and writes g_written, so a test decides the file's content
// by changing that global. A FileException becomes false, the same answer WriteFails gives, so a
// disk fault and a refusing writer both reach the template as a failed write.
bool WriteStandIn(platform::sys::File& file, const clsPage*, const clsPlotGrid*, const clsGraphicList*) {
    try {
        file.Write(g_written.data(), static_cast<std::uint32_t>(g_written.size()));
    } catch (const platform::sys::FileException&) {
        return false;
    }
    return true;
}
// Leaves four bytes behind before refusing, so a save that wrote straight into the target would be
// seen to damage it.
bool WriteFails(platform::sys::File& file, const clsPage*, const clsPlotGrid*, const clsGraphicList*) {
    file.Write("half", 4);
    return false;
}

// Installs a writer for one test.
class WriterScope {
public:
    // SetTemplateWriter hands back the writer it replaces, and the destructor puts that one back.
    // Scopes can therefore nest: an inner one ends by restoring the outer one's writer, not the
    // default.
    explicit WriterScope(TemplateWriter writer) : m_Old(SetTemplateWriter(writer)) {}
    ~WriterScope() { SetTemplateWriter(m_Old); }

private:
    TemplateWriter m_Old;
};

Rectangle extentOf(const clsGraphic* g) {
    Rectangle r;
    g->GetExtent(&r);
    return r;
}

}  // namespace

// A name is changed only when it clashes, ignoring case. The digits at its end are taken off to
// give a stem, and the new number is one above the largest that follows that stem in the names
// held. "Box7" has the stem "Box" and the largest number 7, so it becomes "Box8"; "RECT" meets
// "Rect" with no number and becomes "RECT1", keeping the spelling of the added name.
TEST(PlotTemplate, AddingMakesClashingNamesUnique) {
    struct Case {
        std::vector<std::string> held;
        const char* added;
        const char* expected;
    };
    const Case cases[] = {
        {names({"Rect", "rect2", "Rect10x"}), "Rect", "Rect11"},  // 10 from Rect10x is the largest
        {names({"Box7"}), "Box7", "Box8"},
        {names({"12", "5"}), "12", "13"},  // an empty stem matches every name
        {names({"Rect"}), "RECT", "RECT1"},
        {names({"Box"}), "Other", "Other"},
    };
    for (const Case& c : cases) {
        // Each case needs its own template, since names left from an earlier case would take part
        // in the numbering.
        auto tpl = openTemplate();
        for (const std::string& n : c.held) ASSERT_NE(addRect(*tpl, n, 0, 0), nullptr);
        clsRectGraphic* added = addRect(*tpl, c.added, 0, 0);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetName(), c.expected) << c.added;
        EXPECT_EQ(tpl->GetGraphics()->At(0), added) << "the new graphic is the topmost";
    }
}

// A refused graphic still answers S_OK, so the refusal shows only in the count and in the missing
// ntGraphicAdded. The second argument says whether a clashing name may be changed.
TEST(PlotTemplate, AddGraphicRefusesQuietlyThroughItsAutomationFace) {
    auto tpl = openTemplate();
    addRect(*tpl, "Rect", 0, 0);
    NoticeRecorder notices(tpl->GetNotifier());
    Ptr<IPlotGraphic> clash = Ptr<IPlotGraphic>::adopt(WrapGraphic(new clsRectGraphic("rect"), true));
    // "rect" clashes with "Rect" and may not be renamed, so nothing is added. The wrapper keeps
    // its graphic, which is why the same object can be offered again below.
    EXPECT_EQ(tpl->AddGraphic(clash.get(), VARIANT_FALSE), S_OK);
    EXPECT_EQ(tpl->GetGraphics()->GetCount(), 1);
    EXPECT_EQ(notices.count(ntGraphicAdded), 0);
    EXPECT_EQ(tpl->AddGraphic(clash.get(), VARIANT_TRUE), S_OK);
    EXPECT_THAT(drawOrder(*tpl), ::testing::ElementsAre("rect1", "Rect"));
    EXPECT_EQ(notices.count(ntGraphicAdded), 1);
    EXPECT_TRUE(tpl->IsSaveNeeded());

    // A graphic another template holds stays there.
    auto other = openTemplate();
    // Gets a wrapper for a graphic that tpl already holds; offering it to the other template must
    // not give one graphic two holders.
    Ptr<IPlotGraphic> held;
    ASSERT_EQ(tpl->FindGraphic(BStr(u"Rect").get(), held.put()), S_OK);
    EXPECT_EQ(other->AddGraphic(held.get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(other->GetGraphics()->GetCount(), 0);

    // Objects that are no graphic of this module are refused; nothing is added.
    IUnknown* notAGraphic = static_cast<IPlotTemplate*>(tpl.get());
    // The pointer has the type IPlotGraphic but points at a template object, so the call relies on
    // the object being asked what it is before any IPlotGraphic member is used. AddGraphic answers
    // E_NOINTERFACE here, where Select and put_Focus answer E_FAIL.
    EXPECT_EQ(tpl->AddGraphic(reinterpret_cast<IPlotGraphic*>(notAGraphic), VARIANT_TRUE), E_NOINTERFACE);
    EXPECT_EQ(tpl->Select(notAGraphic, smAdd), E_FAIL);
    EXPECT_EQ(tpl->Select(nullptr, smAdd), E_FAIL);
    EXPECT_EQ(tpl->put_Focus(nullptr), E_FAIL);
    EXPECT_EQ(tpl->GetGraphics()->GetCount(), 2);
}

// However many graphics an operation touches, listeners get one pair, and none when the selection
// and the focus end as they began. Replacing B by A is one pair, not one for the removal and
// another for the addition.
TEST(PlotTemplate, EachSelectionChangeSendsOneChangingAndOneChanged) {
    struct Case {
        const char* name;
        // before sets up the selection without being counted; change is the one operation
        // measured. Both get the template and the graphics A, B and C, and before may be empty.
        std::function<void(PlotTemplate&, clsGraphic*, clsGraphic*, clsGraphic*)> before, change;
        int notices;  // pairs expected
    };
    using G = clsGraphic*;
    const Case cases[] = {
        {"select", {}, [](PlotTemplate& t, G a, G, G) { t.Select(a, smAdd); }, 1},
        {"select with replace", [](PlotTemplate& t, G, G b, G) { t.Select(b, smAdd); },
         [](PlotTemplate& t, G a, G, G) { t.Select(a, smReplace); }, 1},
        {"select the selected", [](PlotTemplate& t, G a, G, G) { t.Select(a, smAdd); },
         [](PlotTemplate& t, G a, G, G) { t.Select(a, smReplace); }, 0},
        {"select a list", {}, [](PlotTemplate& t, G, G, G) { t.SelectAll(); }, 1},
        {"deselect the focus", [](PlotTemplate& t, G, G b, G) { t.SetFocus(b, nullptr); },
         [](PlotTemplate& t, G, G b, G) { t.Deselect(b); }, 1},
        {"clear with a focus", [](PlotTemplate& t, G, G, G) { t.SelectAll(); },
         [](PlotTemplate& t, G, G, G) { t.ClearSelection(); }, 1},
        {"clear nothing", {}, [](PlotTemplate& t, G, G, G) { t.ClearSelection(); }, 0},
        {"focus another", [](PlotTemplate& t, G a, G, G) { t.Select(a, smAdd); },
         [](PlotTemplate& t, G, G, G c) { t.SetFocus(c, nullptr); }, 1},
        {"focus the focus", [](PlotTemplate& t, G, G, G c) { t.SetFocus(c, nullptr); },
         [](PlotTemplate& t, G, G, G c) { t.SetFocus(c, nullptr); }, 0},
        {"select at a miss", {}, [](PlotTemplate& t, G, G, G) { t.SelectAt(Rectangle(150, 150, 1, 1), smReplace); }, 0},
        {"select in", {}, [](PlotTemplate& t, G, G, G) { t.SelectIn(Rectangle(-1, -1, 100, 100), smAdd); }, 1},
    };
    for (const Case& c : cases) {
        auto tpl = openTemplate();
        G a = addRect(*tpl, "A", 0, 0), b = addRect(*tpl, "B", 20, 0), cc = addRect(*tpl, "C", 40, 0);
        // An empty std::function throws when called, so cases that need no preparation are skipped
        // here.
        if (c.before) c.before(*tpl, a, b, cc);
        // The recorder is attached after the preparation, so the notices sent by addRect and
        // before stay out of the counts.
        NoticeRecorder notices(tpl->GetNotifier());
        c.change(*tpl, a, b, cc);
        EXPECT_EQ(notices.count(ntSelectionChanging), c.notices) << c.name;
        EXPECT_EQ(notices.count(ntSelectionChanged), c.notices) << c.name;
        // With no pair expected the list of codes may be empty, and front() on an empty vector is
        // undefined.
        if (c.notices) {
            EXPECT_EQ(notices.codes.front(), ntSelectionChanging) << c.name;
        }
    }
}

TEST(PlotTemplate, SelectAllFocusesTheTopmostAndReplaceKeepsAnAlreadySelectedSet) {
    auto tpl = openTemplate();
    clsGraphic* a = addRect(*tpl, "A", 0, 0);
    clsGraphic* b = addRect(*tpl, "B", 20, 0);
    clsGraphic* c = addRect(*tpl, "C", 40, 0);
    ASSERT_EQ(tpl->SelectAll(), S_OK);
    // C was added last and so lies on top, which makes it the focus.
    EXPECT_EQ(tpl->GetFocus(), c);
    EXPECT_EQ(tpl->GetSelection()->GetCount(), 3);

    Ptr<IPlotGraphic> wrapper = Ptr<IPlotGraphic>::adopt(WrapGraphic(b));
    // B is already among the three selected, so replace changes nothing; it does not narrow the
    // selection to B alone.
    EXPECT_EQ(tpl->Select(wrapper.get(), smReplace), S_OK);
    EXPECT_EQ(tpl->GetSelection()->GetCount(), 3);

    // Picking through the automation face answers how many are selected; the pick lies on
    // A's right side, since a click inside an unfilled box misses it.
    tpl->ClearSelection();
    // Starts at a value no count can have, so the zero expected next must have been written by the
    // call.
    std::int32_t count = -1;
    EXPECT_EQ(tpl->SelectAt(5, 5, smAdd, &count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tpl->SelectAt(9.5, 5, smAdd, &count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tpl->GetSelection()->At(0), a);
    // A is still selected from the pick above. Replacing with all three graphics gives 3, so A is
    // not counted twice.
    EXPECT_EQ(tpl->SelectIn(-1, -1, 100, 20, smReplace, &count), S_OK);
    EXPECT_EQ(count, 3);
}

namespace {

enum class Op { Raise, Lower, Front, Back, Left, Centre, Right, Top, Middle, Bottom };

// Lets the case tables name an operation as data. There is no default label, so a compiler that
// checks switches over enums can point out an Op added without a case; the E_FAIL after the switch
// is reached only by a value that is no enumerator.
HRESULT call(IPlotTemplate& t, Op m) {
    switch (m) {
        case Op::Raise: return t.SelectionRaise();
        case Op::Lower: return t.SelectionLower();
        case Op::Front: return t.SelectionFront();
        case Op::Back: return t.SelectionBack();
        case Op::Left: return t.SelectionAlignLeft();
        case Op::Centre: return t.SelectionAlignCentre();
        case Op::Right: return t.SelectionAlignRight();
        case Op::Top: return t.SelectionAlignTop();
        case Op::Middle: return t.SelectionAlignMiddle();
        case Op::Bottom: return t.SelectionAlignBottom();
    }
    return E_FAIL;
}

}  // namespace

// Selected graphics keep their order among themselves, whatever order they were selected in.
// Raising 0 and 2 leaves G0 at the top and swaps G2 with G1; raising 0 and 1 moves nothing,
// because G1 may not pass G0. Lowering 0 and 3 puts G0 under G1 and G3 under G4.
TEST(PlotTemplate, ReorderingMovesTheSelectionWithoutPassingAndWithoutNeedingASave) {
    struct Case {
        const char* name;
        std::vector<int> selected;  // indices, 0 the topmost
        Op member;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"raise 0 and 2", {0, 2}, Op::Raise, names({"G0", "G2", "G1", "G3", "G4"})},
        {"raise 0 and 1", {0, 1}, Op::Raise, names({"G0", "G1", "G2", "G3", "G4"})},
        {"raise 3", {3}, Op::Raise, names({"G0", "G1", "G3", "G2", "G4"})},
        {"lower 2 and 4", {2, 4}, Op::Lower, names({"G0", "G1", "G3", "G2", "G4"})},
        {"lower 0 and 3", {3, 0}, Op::Lower, names({"G1", "G0", "G2", "G4", "G3"})},
        {"front 1 and 3", {3, 1}, Op::Front, names({"G1", "G3", "G0", "G2", "G4"})},
        {"back 0 and 2", {2, 0}, Op::Back, names({"G1", "G3", "G4", "G0", "G2"})},
        {"nothing selected", {}, Op::Front, names({"G0", "G1", "G2", "G3", "G4"})},
    };
    WriterScope writer(&WriteStandIn);
    for (const Case& c : cases) {
        // New is given a file name here because the Save below needs one.
        auto tpl = PlotTemplate::Create();
        ASSERT_TRUE(tpl->New(filePath("order.lpt")));
        std::vector<clsGraphic*> g;
        // Each new graphic goes on top, so adding from G4 down to G0 leaves G0 topmost. Inserting
        // at the front of g makes g[i] the graphic Gi, matching the indices in the table.
        for (int i = 4; i >= 0; --i) g.insert(g.begin(), addRect(*tpl, "G" + std::to_string(i), i * 5.0, 0));
        // Adding graphics makes a save necessary. Saving first clears that state, so the last
        // check of the loop tells whether the reordering alone raised it.
        ASSERT_TRUE(tpl->Save());
        for (int i : c.selected) tpl->Select(g[static_cast<std::size_t>(i)], smAdd);
        NoticeRecorder notices(tpl->GetNotifier());
        EXPECT_EQ(call(*tpl, c.member), S_OK);
        EXPECT_EQ(drawOrder(*tpl), c.order) << c.name;
        // The notice depends on there being a selection, not on a change of order: "raise 0 and 1"
        // leaves the order as it was and still sends one.
        EXPECT_EQ(notices.count(ntOrderChanged), c.selected.empty() ? 0 : 1) << c.name;
        EXPECT_FALSE(tpl->IsSaveNeeded()) << c.name;
    }
}

// The target is the edge or middle line of the union of the selected extents, with y growing
// upwards. The union's centre is (12, 18): centring puts A at 12 - 5 = 7 and B at 12 - 2 = 10, and
// middle puts them at 18 - 5 = 13 and 18 - 3 = 15. Top aligns to 36, giving A 36 - 10 = 26 and
// leaving B at 30.
TEST(PlotTemplate, AlignmentMovesEachGraphicToTheUnionsEdge) {
    struct Case {
        Op member;
        double ax, ay, bx, by;  // origins afterwards
    };
    // A (0, 0) 10 by 10 and B (20, 30) 4 by 6: the union runs from (0, 0) to (24, 36).
    const Case cases[] = {
        {Op::Left, 0, 0, 0, 30},  {Op::Centre, 7, 0, 10, 30}, {Op::Right, 14, 0, 20, 30},
        {Op::Top, 0, 26, 20, 30}, {Op::Middle, 0, 13, 20, 15}, {Op::Bottom, 0, 0, 20, 0},
    };
    for (const Case& c : cases) {
        // The second round selects B only, so both graphics must stay where they were.
        for (bool both : {true, false}) {
            auto tpl = openTemplate();
            clsGraphic* a = addRect(*tpl, "A", 0, 0, 10, 10);
            clsGraphic* b = addRect(*tpl, "B", 20, 30, 4, 6);
            tpl->Select(b, smAdd);
            if (both) tpl->Select(a, smAdd);
            EXPECT_EQ(call(*tpl, c.member), S_OK);
            // One graphic alone is not aligned.
            const Rectangle ra = extentOf(a), rb = extentOf(b);
            EXPECT_DOUBLE_EQ(ra.MinX(), both ? c.ax : 0);
            EXPECT_DOUBLE_EQ(ra.MinY(), both ? c.ay : 0);
            EXPECT_DOUBLE_EQ(rb.MinX(), both ? c.bx : 20);
            EXPECT_DOUBLE_EQ(rb.MinY(), both ? c.by : 30);
            // Aligning moves a graphic and never stretches it to the edge; B keeps its width of 4.
            EXPECT_DOUBLE_EQ(rb.Width(), 4);
        }
    }
}

// The copies keep the order of their originals, so C1 lies above A1 and both lie above everything
// that was there. The selection passes to the copies, and the one made from the focus becomes the
// new focus.
TEST(PlotTemplate, DuplicatesLieOnTopRenamedAndTheFocusCopyHasTheFocus) {
    auto tpl = openTemplate();
    clsGraphic* a = addRect(*tpl, "A", 0, 0);
    addRect(*tpl, "B", 20, 0);
    clsGraphic* c = addRect(*tpl, "C", 40, 0);
    tpl->Select(a, smAdd);
    // SelectList gives the focus to the first graphic of the list it gets. Passing C alone with
    // smAdd moves the focus to C while A stays selected.
    clsGraphicList focusFirst;
    focusFirst.Append(c);
    tpl->SelectList(focusFirst, smAdd);  // C takes the focus
    ASSERT_EQ(tpl->GetFocus(), c);

    NoticeRecorder notices(tpl->GetNotifier());
    EXPECT_EQ(tpl->SelectionDuplicate(5, 2), S_OK);
    EXPECT_THAT(drawOrder(*tpl), ::testing::ElementsAre("C1", "A1", "C", "B", "A"));
    EXPECT_EQ(notices.count(ntGraphicCreated), 2);
    clsGraphic* c1 = tpl->FindGraphic("C1");
    clsGraphic* a1 = tpl->FindGraphic("A1");
    ASSERT_TRUE(c1 && a1);
    EXPECT_EQ(tpl->GetFocus(), c1);
    // Two selected graphics means that the originals, A and C, are no longer among them.
    EXPECT_EQ(tpl->GetSelection()->GetCount(), 2);
    EXPECT_TRUE(tpl->GetSelection()->Holds(a1));
    // C starts at x 40 and is copied with an offset of 5; A starts at y 0 and is copied with an
    // offset of 2.
    EXPECT_DOUBLE_EQ(extentOf(c1).MinX(), 45);
    EXPECT_DOUBLE_EQ(extentOf(a1).MinY(), 2);
}

// The centre is that of the selection's extent, (5, 5) for the 10 by 10 box at the origin. Angles
// are in degrees, anticlockwise.
TEST(PlotTemplate, RotationAndScalingAboutTheSelectionsCentre) {
    auto tpl = openTemplate();
    auto* rect = static_cast<clsRectGraphic*>(addRect(*tpl, "R", 0, 0, 10, 10));
    tpl->Select(rect, smAdd);
    // Listens to the graphic itself and not to the template, so an operation that has no effect
    // must not even announce a change of geometry.
    NoticeRecorder notices(rect->GetNotifier());

    // A full turn, a factor of 1 and values that are not numbers are accepted with S_OK and leave
    // the graphic untouched.
    EXPECT_EQ(tpl->SelectionRotate(360), S_OK);
    EXPECT_EQ(tpl->SelectionScale(1.0), S_OK);
    EXPECT_EQ(tpl->SelectionScale(std::nan("")), S_OK);
    EXPECT_EQ(tpl->SelectionRotate(std::nan("")), S_OK);
    EXPECT_TRUE(notices.codes.empty());
    // 450 degrees and a huge angle turn at once, without stepping round.
    EXPECT_EQ(tpl->SelectionRotate(450), S_OK);
    // Takes back the turn and a quarter made just before.
    EXPECT_EQ(tpl->SelectionRotate(-450), S_OK);
    EXPECT_EQ(tpl->SelectionRotate(1e300), S_OK);
    // The turns above sent notices of their own; clearing them leaves only those of the quarter
    // turn for the exact comparison below.
    notices.clear();
    // The quarter turn is checked by absolute coordinates, so the corner must be back at x 0
    // before it starts.
    ASSERT_NEAR(rect->Corner(0).x, 0, 1e-6);

    // A quarter turn anticlockwise about (5, 5) takes the bottom-left corner to (10, 0).
    EXPECT_EQ(tpl->SelectionRotate(90), S_OK);
    // Measured from the centre the corner is at (-5, -5). A quarter turn takes (x, y) to (-y, x),
    // giving (5, -5), which is (10, 0) on the page.
    EXPECT_NEAR(rect->Corner(0).x, 10, 1e-9);
    EXPECT_NEAR(rect->Corner(0).y, 0, 1e-9);
    EXPECT_EQ(notices.codes, (std::vector<std::int32_t>{ntGeometryChanging, ntGraphicChanged}));

    // 0.01 is held at 0.1.
    EXPECT_EQ(tpl->SelectionScale(0.01), S_OK);
    const Rectangle r = extentOf(rect);
    // The width of 10 times the least factor 0.1 is 1. Around the unmoved centre 5 that leaves
    // half a unit on each side, so the box starts at 4.5.
    EXPECT_NEAR(r.Width(), 1.0, 1e-9);
    EXPECT_NEAR(r.MinX(), 4.5, 1e-9);
    EXPECT_NEAR(r.MinY(), 4.5, 1e-9);
}

// Every graphic to be drawn comes before any handles, so no graphic covers a handle.
TEST(PlotTemplate, DrawsFromTheBottomWhatTheClipTouchesAndHandlesOnlyInDesign) {
    auto tpl = openTemplate();
    std::vector<std::string> log;
    for (const char* name : {"Low", "Away", "Top"}) {
        // "Away" starts at x 150, outside both the clip and the probes used below.
        const double x = std::string(name) == "Away" ? 150 : 0;
        // The template takes over the new graphic when the call succeeds; the log is shared by all
        // three, so it records the order between them.
        ASSERT_TRUE(tpl->AddGraphic(new RecordingGraphic(name, Rectangle(x, 0, 10, 10), &log), false));
    }
    tpl->Select(tpl->FindGraphic("Top"), smAdd);
    tpl->Select(tpl->FindGraphic("Away"), smAdd);
    DrawContext context;
    context.clip = Rectangle(0, 0, 50, 50);
    tpl->Draw(context);
    // "Away" is not drawn, since the clip does not touch it, yet its handles are: handles follow
    // the selection and not the clip. The context's mode was left at its default, which shows
    // them.
    EXPECT_THAT(log, ::testing::ElementsAre("draw Low", "draw Top", "handles Top", "handles Away"));
    log.clear();
    context.mode = vmPreview;
    tpl->Draw(context);
    EXPECT_THAT(log, ::testing::ElementsAre("draw Low", "draw Top"));

    // What lies wholly inside a probe, from the top, in a list the enumerator owns.
    Ptr<IPlotGraphics> inside;
    ASSERT_EQ(tpl->GraphicsIn(-1, -1, 20, 20, inside.put()), S_OK);
    std::int32_t count = 0;
    EXPECT_EQ(inside->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    Ptr<IPlotGraphic> first;
    // Reading starts at the first entry without a call to First, and the first entry is the
    // topmost graphic.
    ASSERT_EQ(inside->Next(first.put()), S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(first->get_Name(&name), S_OK);
    // adopt takes over the string that get_Name allocated, so it is freed with the temporary.
    EXPECT_EQ(BStr::adopt(name).utf8(), "Top");
    // A probe 5 high only cuts through the boxes, which are 10 high, so none lies wholly inside.
    ASSERT_EQ(tpl->GraphicsIn(-1, -1, 20, 5, inside.put()), S_OK);
    EXPECT_EQ(inside->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST(PlotTemplate, MovingAndDeletingTheSelection) {
    auto tpl = openTemplate();
    clsGraphic* a = addRect(*tpl, "A", 0, 0);
    clsGraphic* b = addRect(*tpl, "B", 20, 0);
    addRect(*tpl, "C", 40, 0);
    tpl->Select(a, smAdd);
    tpl->Select(b, smAdd);

    // Selecting the selection itself with replace keeps it.
    Ptr<IPlotGraphics> selection;
    ASSERT_EQ(tpl->get_Selection(selection.put()), S_OK);
    // The argument is an enumerator over the very list being replaced. Clearing the selection
    // before reading the argument would leave nothing to select.
    EXPECT_EQ(tpl->Select(selection.get(), smReplace), S_OK);
    EXPECT_EQ(tpl->GetSelection()->GetCount(), 2);

    NoticeRecorder notices(tpl->GetNotifier());
    // A move by nothing and offsets that are not finite answer S_OK without a notice, and the
    // duplicate adds no copy; one bad coordinate is enough to drop the whole operation.
    EXPECT_EQ(tpl->SelectionMove(0, 0), S_OK);
    EXPECT_EQ(tpl->SelectionMove(std::nan(""), 1), S_OK);
    EXPECT_EQ(tpl->SelectionDuplicate(1, INFINITY), S_OK);
    EXPECT_TRUE(notices.codes.empty());
    EXPECT_EQ(tpl->GetGraphics()->GetCount(), 3);
    EXPECT_EQ(tpl->SelectionMove(1.5, -2), S_OK);
    EXPECT_DOUBLE_EQ(extentOf(a).MinX(), 1.5);
    EXPECT_DOUBLE_EQ(extentOf(b).MinY(), -2);
    EXPECT_EQ(notices.count(ntGraphicChanged), 2);

    // Wrapped before the deletion, to show what a holder of the object is left with afterwards.
    Ptr<IPlotGraphic> kept = Ptr<IPlotGraphic>::adopt(WrapGraphic(a));
    notices.clear();
    EXPECT_EQ(tpl->SelectionDelete(), S_OK);
    EXPECT_THAT(drawOrder(*tpl), ::testing::ElementsAre("C"));
    EXPECT_EQ(notices.count(ntGraphicDeleting), 2);
    EXPECT_EQ(notices.count(ntSelectionChanged), 1);
    // The change of selection is announced once and last, after the deleting notices of both
    // graphics.
    EXPECT_EQ(notices.codes.back(), ntSelectionChanged);
    std::int32_t count = -1;
    // This enumerator was fetched before the deletion and follows the live selection, so it now
    // counts none.
    EXPECT_EQ(selection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    std::int32_t cid = -1;
    EXPECT_EQ(kept->get_ClassID(&cid), S_OK);
    EXPECT_EQ(cid, 0) << "an emptied wrapper";
}

TEST(PlotTemplate, DeletingTheFocusByNameClearsItAndTellsListeners) {
    auto tpl = openTemplate();
    addRect(*tpl, "A", 0, 0);
    clsGraphic* b = addRect(*tpl, "B", 20, 0);
    tpl->SetFocus(b, nullptr);
    NoticeRecorder notices(tpl->GetNotifier());
    // Deleting by name ignores case: "b" removes "B".
    EXPECT_EQ(tpl->DeleteGraphic(BStr(u"b").get()), S_OK);
    EXPECT_EQ(tpl->GetFocus(), nullptr);
    EXPECT_EQ(tpl->GetSelection()->GetCount(), 0);
    EXPECT_THAT(drawOrder(*tpl), ::testing::ElementsAre("A"));
    EXPECT_EQ(notices.count(ntGraphicDeleting), 1);
    EXPECT_TRUE(tpl->IsSaveNeeded());
}

// There are two ways to look up a name. A request sent through a graphic's ntFindGraphic notice
// needs the exact spelling, while the template's own FindGraphic ignores case.
TEST(PlotTemplate, PassesGraphicNoticesOnAndFindsGraphicsByExactName) {
    auto tpl = openTemplate();
    clsGraphic* box = addRect(*tpl, "Box", 0, 0);
    clsGraphic* other = addRect(*tpl, "Other", 20, 0);
    NoticeRecorder notices(tpl->GetNotifier());
    FindGraphicRequest exact{"Box"}, otherCase{"box"};
    // The question is put to one graphic about another. The template that holds both answers by
    // filling in result, and a true return says that something was found.
    EXPECT_TRUE(other->Notify(ntFindGraphic, &exact));
    EXPECT_EQ(exact.result, box);
    EXPECT_FALSE(other->Notify(ntFindGraphic, &otherCase));
    EXPECT_EQ(otherCase.result, nullptr);
    box->Changed();
    // Two requests were sent but listeners saw only one ntFindGraphic, so not every request is
    // passed on.
    EXPECT_EQ(notices.codes, (std::vector<std::int32_t>{ntFindGraphic, ntGraphicChanged}));
    EXPECT_EQ(tpl->FindGraphic("OTHER"), other);
}

TEST(PlotTemplate, CreateGraphicMakesOnlyTextFramesOutsideTheTemplate) {
    auto tpl = openTemplate();
    // Set before the text frame is made, because the defaults are taken over at creation.
    ASSERT_EQ(tpl->put_DefaultLineColour(0x123456), S_OK);
    Ptr<IPlotGraphic> none;
    // A class that cannot be made here is no error: the call answers S_OK and leaves the pointer
    // empty, so callers must test the pointer.
    EXPECT_EQ(tpl->CreateGraphic(cidRect, none.put()), S_OK);
    EXPECT_FALSE(none);

    Ptr<IPlotGraphic> text;
    ASSERT_EQ(tpl->CreateGraphic(cidText, text.put()), S_OK);
    ASSERT_TRUE(text);
    std::int32_t cid = 0;
    EXPECT_EQ(text->get_ClassID(&cid), S_OK);
    EXPECT_EQ(cid, cidText);
    clsGraphic* graphic = GraphicOf(text.get());
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->GetName(), "Text");
    EXPECT_EQ(graphic->GetStyle().LineColour, 0x123456u);
    EXPECT_EQ(static_cast<clsTextGraphic*>(graphic)->GetFontSpec(), "") << "only the style defaults";
    EXPECT_EQ(tpl->GetGraphics()->GetCount(), 0);

    // Adding moves the ownership from the wrapper to the template. Releasing the wrapper below
    // must then leave the graphic alive, which the lookup by name confirms by comparing addresses.
    EXPECT_EQ(tpl->AddGraphic(text.get(), VARIANT_TRUE), S_OK);
    text.reset();  // the template holds it now
    EXPECT_EQ(tpl->FindGraphic("Text"), graphic);

    // One never added goes with its wrapper.
    Ptr<IPlotGraphic> dropped;
    ASSERT_EQ(tpl->CreateGraphic(cidText, dropped.put()), S_OK);
    dropped.reset();
    EXPECT_EQ(tpl->GetGraphics()->GetCount(), 1);

    // A graphic made by the tools takes the font defaults too.
    auto* made = new clsTextGraphic(Rectangle(0, 0, 5, 5), "Label");
    NoticeRecorder notices(tpl->GetNotifier());
    // AddNewGraphic fills in font and alignment besides the style, and it announces
    // ntGraphicCreated, where AddGraphic announces ntGraphicAdded.
    ASSERT_TRUE(tpl->AddNewGraphic(made, true));
    EXPECT_EQ(made->GetFontSpec(), "Times New Roman, 16");
    EXPECT_EQ(made->GetTextAlign(), taCentre);
    EXPECT_EQ(notices.count(ntGraphicCreated), 1);
}

// Through the automation face the outcome of a file operation is in the VARIANT_BOOL; the HRESULT
// is S_OK for failures too.
TEST(PlotTemplate, FileEdgesThatWriteNothing) {
    auto tpl = PlotTemplate::Create();
    VARIANT_BOOL ok = VARIANT_TRUE;
    // New with no name opens the template but cannot save it.
    EXPECT_EQ(tpl->New(BStr(u"").get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_TRUE(tpl->IsOpen());
    EXPECT_FALSE(tpl->Save());

    WriterScope writer(&WriteStandIn);
    // Saving into a folder that does not exist fails and keeps the name.
    const std::string unreachable = filePath("missing/plan.lpt");
    EXPECT_EQ(tpl->SaveAs(platform::com::BStr::from_utf8(unreachable).get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // The name passed to SaveAs becomes the template's name even though nothing could be written
    // under it.
    EXPECT_EQ(tpl->GetFilename(), unreachable);

    // The open file's name, in other letters, is not read again.
    const std::string plan = filePath("Plan.lpt");
    ASSERT_TRUE(tpl->Save(&plan));
    EXPECT_EQ(fileBytes(plan), g_written);
    // Makes an unsaved change that reading the file again would wipe out, so its survival shows
    // that Open did nothing.
    addRect(*tpl, "Kept", 0, 0);
    NoticeRecorder notices(tpl->GetNotifier());
    EXPECT_TRUE(tpl->Open(filePath("PLAN.LPT")));
    EXPECT_TRUE(notices.codes.empty());
    EXPECT_THAT(drawOrder(*tpl), ::testing::ElementsAre("Kept"));

    // Left, right, top and bottom cover the page and every graphic.
    addRect(*tpl, "Far", 200, 290, 30, 20);
    // Each variable starts at a value other than the expected one, so a getter that wrote nothing
    // would be noticed.
    double right = 0, top = 0, left = 1, bottom = 1;
    tpl->get_Right(&right), tpl->get_Top(&top), tpl->get_Left(&left), tpl->get_Bottom(&bottom);
    // "Far" reaches 200 + 30 = 230 and 290 + 20 = 310, beyond the paper, and so sets the right and
    // top. No graphic goes below 0, so left and bottom stay at the page's own corner.
    EXPECT_DOUBLE_EQ(right, 230);
    EXPECT_DOUBLE_EQ(top, 310);
    EXPECT_DOUBLE_EQ(left, 0);
    EXPECT_DOUBLE_EQ(bottom, 0);
}

// ---- reading through the structured file reader ----

namespace {

// Both graphics have the same name, as a file may contain, so the template has to make the names
// unique after the reading. The x origins 0 and 10 tell them apart once they are renamed.
bool ReadTwoBoxes(structread::IStructuredFileReader* reader, clsPage*, clsPlotGrid*, clsGraphicList* graphics) {
    if (!reader) return false;
    graphics->Append(new clsRectGraphic(Rectangle(0, 0, 5, 5), "Box"));
    graphics->Append(new clsRectGraphic(Rectangle(10, 0, 5, 5), "Box"));
    return true;
}
// Fails after it has already appended a graphic, so the template must throw away a partly filled
// list.
bool ReadOneThenFail(structread::IStructuredFileReader*, clsPage*, clsPlotGrid*, clsGraphicList* graphics) {
    graphics->Append(new clsRectGraphic(Rectangle(0, 0, 5, 5), "Half"));
    return false;
}

class ReaderScope {
public:
    // Keeps the reader that SetTemplateReader returns and puts it back at the end of the scope,
    // just as WriterScope does for writers.
    explicit ReaderScope(TemplateReader reader) : m_Old(SetTemplateReader(reader)) {}
    ~ReaderScope() { SetTemplateReader(m_Old); }

private:
    TemplateReader m_Old;
};

// Loads the reader's module and registers its server before each test. A fatal failure in SetUp
// keeps the test body from running, so the bodies can take the module and the file for granted.
class TemplateReading : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto* module = platform::com::ModuleLoader::load(STRUCTREAD_MODULE, &error);
        ASSERT_NE(module, nullptr) << error;
        auto registerServer = module->function<HRESULT (*)()>("DllRegisterServer");
        ASSERT_TRUE(registerServer && registerServer() == S_OK);
        file_ = filePath("plan.lpt");
        ASSERT_EQ(platform::sys::replaceFileAtomically(file_, "Begin Template\nEnd\n"), 0);
    }
    std::string file_;
};

}  // namespace

TEST_F(TemplateReading, ReadGraphicsKeepTheFilesOrderWithUniqueNames) {
    ReaderScope reader(&ReadTwoBoxes);
    auto tpl = PlotTemplate::Create();
    // Attached before Open, since ntFileChanging is sent at its start.
    NoticeRecorder notices(tpl->GetNotifier());
    ASSERT_TRUE(tpl->Open(file_));
    // The file's last graphic keeps the name "Box" and the first becomes "Box1", so names are made
    // unique from the bottom up. The renaming does not make the template need a save.
    EXPECT_THAT(drawOrder(*tpl), ::testing::ElementsAre("Box1", "Box"));
    EXPECT_DOUBLE_EQ(extentOf(tpl->GetGraphics()->At(0)).MinX(), 0) << "the file's first graphic is the topmost";
    EXPECT_EQ(tpl->GetFilename(), file_);
    EXPECT_FALSE(tpl->IsSaveNeeded());
    EXPECT_EQ(notices.codes.front(), ntFileChanging);
    EXPECT_EQ(notices.codes.back(), ntTemplateReset);
}

TEST_F(TemplateReading, AFailedReadingLeavesTheTemplateClosed) {
    // The cast gives both entries one type; a bare nullptr would keep the list's element type from
    // being deduced.
    for (TemplateReader read : {TemplateReader(nullptr), &ReadOneThenFail}) {
        ReaderScope reader(read);  // null stands for the product's reader
        // A graphic read whole, then an end at the outer level: the product's reader fails.
        ASSERT_EQ(platform::sys::replaceFileAtomically(file_, "Begin Rectangle 'Box'\nEnd\nEnd\n"), 0);
        // Starts open and with content, so the checks show that a failed Open also gives up what
        // was there before.
        auto tpl = openTemplate();
        addRect(*tpl, "Old", 0, 0);
        EXPECT_FALSE(tpl->Open(file_));
        EXPECT_FALSE(tpl->IsOpen());
        EXPECT_EQ(tpl->GetFilename(), "");
        // A closed template has no list at all, not an empty one.
        EXPECT_EQ(tpl->GetGraphics(), nullptr);
    }
    auto tpl = openTemplate();
    // A file that is not there ends the same way: the open template is closed.
    EXPECT_FALSE(tpl->Open(filePath("absent.lpt")));
    EXPECT_FALSE(tpl->IsOpen());
}

// ---- what a failure must not lose ----

TEST(PlotTemplate, AFailedSaveLeavesTheOldFileAndStillNeedsASave) {
    WriterScope writer(&WriteStandIn);
    const std::string plan = filePath("plan.lpt");
    auto tpl = PlotTemplate::Create();
    ASSERT_TRUE(tpl->New(plan));
    // New has already written the file once, which is why there are old bytes to protect.
    const std::string before = fileBytes(plan);
    ASSERT_EQ(before, g_written);
    addRect(*tpl, "Changed", 0, 0);
    ASSERT_TRUE(tpl->IsSaveNeeded());

    // Longer than the old content and different from it, so even a partial overwrite would show in
    // the comparison.
    g_written = std::string(4096, 'x');
    {
        // The disk fills while the new file is written.
        platform::sys::FaultPlan plan;
        plan.failAt = 1;
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::write);
        plan.cut = true;
        plan.crash = false;
        // The faults last as long as this object. The block ends before the file is read back and
        // saved again.
        platform::sys::ScopedFaults faults(plan);
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(tpl->Save(&ok), S_OK);
        EXPECT_EQ(ok, VARIANT_FALSE);
        // Confirms that the planned fault did occur, so the failed save is not due to something
        // else.
        EXPECT_TRUE(faults.plan.faulted);
    }
    EXPECT_EQ(fileBytes(plan), before);
    VARIANT_BOOL needed = VARIANT_FALSE;
    EXPECT_EQ(tpl->get_IsSaveNeeded(&needed), S_OK);
    EXPECT_EQ(needed, VARIANT_TRUE);

    // A writer that fails half way leaves the file alone too.
    {
        // Nested in the outer scope: at the end of the block WriteStandIn is the writer again,
        // which the successful save below needs.
        WriterScope failing(&WriteFails);
        EXPECT_FALSE(tpl->Save());
    }
    EXPECT_EQ(fileBytes(plan), before);
    EXPECT_TRUE(tpl->IsSaveNeeded());
    // The new content is first written under a name ending in .tmp. After both failures that file
    // must be gone as well.
    for (const auto& entry : std::filesystem::directory_iterator(platform::testing::testHome()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << "left behind: " << entry.path();

    // Once the disk has room the new file replaces the old one.
    EXPECT_TRUE(tpl->Save());
    EXPECT_EQ(fileBytes(plan), g_written);
    EXPECT_FALSE(tpl->IsSaveNeeded());
    // g_written is shared with other tests. Between its change and this line there are only EXPECT
    // checks, which do not leave the function, so a failed check does not skip the reset.
    g_written = "Begin Template\nEnd\n";
}

// Two kinds of objects are followed past their targets. Page and grid objects answer E_FAIL once
// detached, while enumerators and graphic wrappers go on answering S_OK with nothing in them.
TEST(PlotTemplate, ObjectsHandedOutLetGoOnceTheirTargetsAreGone) {
    auto tpl = openTemplate();
    addRect(*tpl, "A", 0, 0);
    addRect(*tpl, "B", 20, 0);
    tpl->SelectAll();
    Ptr<IPlotGraphics> graphics, selection;
    Ptr<IPlotPage> page;
    Ptr<IPlotGrid> grid;
    Ptr<IPlotGraphic> a;
    Ptr<IPlotGraphics> inside;  // owns its list of graphics the template owns
    ASSERT_EQ(tpl->GraphicsIn(-1, -1, 100, 100, inside.put()), S_OK);
    ASSERT_EQ(tpl->get_Graphics(graphics.put()), S_OK);
    ASSERT_EQ(tpl->get_Selection(selection.put()), S_OK);
    ASSERT_EQ(tpl->get_Page(page.put()), S_OK);
    ASSERT_EQ(tpl->get_Grid(grid.put()), S_OK);
    ASSERT_EQ(tpl->FindGraphic(BStr(u"A").get(), a.put()), S_OK);
    std::int32_t count = 0;
    double width = 0;
    std::int32_t colour = 0;
    EXPECT_EQ(graphics->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(page->get_PaperWidth(&width), S_OK);
    EXPECT_DOUBLE_EQ(width, 210);
    EXPECT_EQ(grid->get_Colour(&colour), S_OK);
    EXPECT_EQ(colour, 0xC0C0C0);
    Ptr<IPlotGraphic> first;
    // The first entry is the topmost graphic, B. It is deleted below, so this wrapper is emptied
    // before the template is closed.
    EXPECT_EQ(graphics->Next(first.put()), S_OK);
    ASSERT_TRUE(first);

    // A live list's changes show in its enumerator; a list taken once drops what is deleted.
    addRect(*tpl, "C", 40, 0);
    EXPECT_EQ(graphics->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(tpl->DeleteGraphic("B"));
    EXPECT_EQ(inside->get_Count(&count), S_OK);
    // The list was taken with A and B in it: C was added later and does not appear, and B has
    // dropped out.
    EXPECT_EQ(count, 1);
    // This is a new graphic under an old name. Neither the list taken earlier nor the wrapper in
    // first is tied to it.
    addRect(*tpl, "B", 20, 0);

    VARIANT_BOOL closed = VARIANT_FALSE;
    ASSERT_EQ(tpl->Close(&closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);

    for (IPlotGraphics* list : {graphics.get(), selection.get(), inside.get()}) {
        count = -1;
        EXPECT_EQ(list->get_Count(&count), S_OK);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(list->First(), S_OK);
        Ptr<IPlotGraphic> next;
        EXPECT_EQ(list->Next(next.put()), S_OK);
        EXPECT_FALSE(next);
    }
    EXPECT_EQ(page->get_PaperWidth(&width), E_FAIL);
    EXPECT_EQ(page->SetPaperExtent(100, 100), E_FAIL);
    EXPECT_EQ(grid->get_Colour(&colour), E_FAIL);
    EXPECT_EQ(grid->put_MajorCount(3), E_FAIL);
    // A wrapper whose graphic is gone is empty: its members answer S_OK and read nothing.
    BSTR name = nullptr;
    EXPECT_EQ(a->get_Name(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(first->put_Name(BStr(u"X").get()), S_OK);
    EXPECT_EQ(tpl->Select(a.get(), smAdd), E_FAIL);
    // An emptied enumerator is still a valid list, so selecting it succeeds with nothing to do,
    // whereas the emptied wrapper just above is refused.
    EXPECT_EQ(tpl->Select(inside.get(), smReplace), S_OK);

    // A new template: the old objects stay dead, the new ones live.
    ASSERT_FALSE(tpl->New(""));
    // The old page object is not attached to the new page; a caller has to fetch another one.
    EXPECT_EQ(page->get_PaperWidth(&width), E_FAIL);
    Ptr<IPlotPage> fresh;
    ASSERT_EQ(tpl->get_Page(fresh.put()), S_OK);
    EXPECT_EQ(fresh->get_PaperWidth(&width), S_OK);
}

// Asking one of these objects for its own class ID gives the implementation pointer without the
// AddRef that QueryInterface normally makes. Such a pointer must not be released, and it is good
// only while the caller holds the object in some other way.
TEST(PlotTemplate, RecognisesItsOwnObjectsWithoutAReference) {
    auto tpl = openTemplate();
    clsGraphic* rect = addRect(*tpl, "R", 0, 0);
    Ptr<IPlotGraphic> wrapper = Ptr<IPlotGraphic>::adopt(WrapGraphic(rect));
    Ptr<IPlotGraphics> list;
    ASSERT_EQ(tpl->get_Graphics(list.put()), S_OK);
    struct Case {
        IUnknown* object;
        const platform::com::CLSID* clsid;
    };
    for (Case c : {Case{static_cast<IPlotTemplate*>(tpl.get()), &CLSID_PlotTemplate},
                   Case{wrapper.get(), &CLSID_PlotGraphic}, Case{list.get(), &CLSID_PlotGraphics}}) {
        // Release returns the count that is left, so an AddRef followed by a Release reads the
        // count without changing it.
        c.object->AddRef();
        const ULONG before = c.object->Release();
        void* impl = nullptr;
        EXPECT_EQ(c.object->QueryInterface(*c.clsid, &impl), S_OK);
        EXPECT_NE(impl, nullptr);
        c.object->AddRef();
        EXPECT_EQ(c.object->Release(), before) << "no reference added";
    }
    EXPECT_EQ(PlotTemplate::FromUnknown(static_cast<IPlotTemplate*>(tpl.get())), tpl.get());
    EXPECT_EQ(GraphicOf(wrapper.get()), rect);
    void* impl = nullptr;
    // Only an object's own class ID is recognised; a graphic's wrapper does not answer to the
    // template's.
    EXPECT_EQ(wrapper->QueryInterface(CLSID_PlotTemplate, &impl), E_NOINTERFACE);
}

TEST(PlotTemplate, NamesCrossTheAutomationFaceAsWindows1252) {
    auto tpl = openTemplate();
    // "Café" arrives as UTF-16 and is kept as one byte a character.
    ASSERT_EQ(tpl->put_DefaultFontSpec(BStr(u"Caf\u00E9, 12").get()), S_OK);
    // In Windows-1252 the character U+00E9 is the single byte E9. The comma ends the hex escape,
    // since it is no hex digit.
    EXPECT_EQ(tpl->GetDefaultFontSpec(), "Caf\xE9, 12");
    BSTR font = nullptr;
    ASSERT_EQ(tpl->get_DefaultFontSpec(&font), S_OK);
    // bstr_view only looks at the string, so the caller still has to free it.
    EXPECT_EQ(platform::com::bstr_view(font), u"Caf\u00E9, 12");
    platform::com::SysFreeString(font);
}
