// The view's taps with snapping, its selections, feature searches and hit tests, the snap
// marker and the selection handles, over a document of lines on a window where a pixel is
// a millimetre.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "platform/window/widget.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPSTACK.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/PREGION.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/MARKSTG.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/SURFACE.h"
#include "core/view/tests/view_document_testing.h"
#include "platform/testing/testing.h"
#include "platform/win/display.h"

namespace taptest {
namespace {

using namespace viewtest;

// Which of the two sets show a feature (visible and hitable there).
struct Shown {
    bool flags = true;
    bool view = true;
};

// A view whose handle object answers what the test sets.
class HandledView : public clsCoreView {
public:
    // In these tests 0 leaves the selection without handles, 1 makes first and second opposite
    // corners of a handle rectangle, and 2 makes them the ends of a drag bar.
    std::int32_t kind = 0;
    clsDPoint first, second;
    // Not 0, so that an answer passed on from the handles differs from the 0 the view gives while
    // they are hidden.
    std::int32_t handleHit = 3;

protected:
    std::int32_t GetSelectionHandleGeometry(clsDPoint* a, clsDPoint* b) const override {
        *a = first;
        *b = second;
        return kind;
    }
    // The point is ignored, so what a test sees change between two calls at one place comes from
    // the view and not from the handles.
    std::int32_t HitTestSelectionHandles(const clsDPoint&) const override { return handleHit; }
};

// Tests reach the document, its memory world and the view through the base class. Map coordinates
// are micro-units with y running up, while pixels run down: pixel (x, y) lies at (1000 x, 1000
// (100 - y)), so pixel (0, 100) is the map origin.
class ViewTaps : public ViewOverDocument<HandledView> {
protected:
    // Gives the feature a property in both sets before it goes into the document, then returns the
    // same pointer with its own type, so that tests can compare it with what a search finds.
    template <class T>
    T* Add(T* feature, Shown shown = {}) {
        const std::int32_t sets[] = {FLAGS_SET, VIEW_SET};
        feature->GetPropertyRef()->SetSize(2, sets);
        for (const std::int32_t set : sets) {
            // Shown{false, true} thus hides the feature in FLAGS_SET and shows it in VIEW_SET;
            // visible and hitable always change together here.
            const bool on = set == FLAGS_SET ? shown.flags : shown.view;
            clsProperty* property = feature->GetProperties(set, 3);
            property->SetVisible(on);
            property->SetHitable(on);
        }
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a pointer cannot compile.
        EXPECT_EQ(AddToDoc(*doc, *world, feature), 0);
        return feature;
    }
    clsPolyline* AddLine(const std::vector<clsDPoint>& points, Shown shown = {}) { return Add(NewLine(points), shown); }
    static bool Holds(const clsFeatureList& list, const clsDrawnObject* object) { return list.Contains(object); }
    // Returns a reference to the window's image, so a test that compares pixels across a draw must
    // take a copy() first.
    const QImage& Window() const { return win::Window::fromHandle(view->GetWindow())->clientImage(); }

};

}  // namespace

// Each case adds its lines, taps once at the same pixel and deletes the lines again, so that the
// next case has only its own vertices as candidates.
TEST_F(ViewTaps, TapsSnapAsTheModesAndCandidatesSay) {
    // The pointer at pixel (100, 50), map (100 mm, 50 mm); the snap square reaches 5 mm.
    const clsDPoint m = At(100, 50);
    // Offsets are micro-units from the pointer with y up: off(2000, 1000) is 2 mm right and 1 mm
    // up, which is pixel (102, 49).
    const auto off = [&m](double dx, double dy) { return clsDPoint(m.x + dx, m.y + dy); };
    struct Case {
        const char* name;
        std::vector<std::vector<clsDPoint>> lines;
        std::int32_t modes;
        // What TapAt returns: 0 whether or not a tap was put on, and a negative scale when the
        // candidates lie too far apart to choose and the magnifier is wanted.
        double answer;
        bool tapped;
        clsDPoint tap;
    };
    // The ends at 30000 lie 30 mm off and only complete their line. Of the two close in y, one is
    // about 3.2 mm away and the other about 2.2 mm, so the second wins. 5500 falls just outside
    // the 5 mm reach. For the magnifier, 6001 / 150 is about 40 micro-units a pixel, and dividing
    // by the 200 of a pixel at scale 1 gives about -0.2.
    const std::vector<Case> cases = {
        {"a vertex in the snap square", {{off(2000, 1000), off(30000, 30000)}}, snapVertex, 0.0, true, off(2000, 1000)},
        {"the nearer of two close in y", {{off(-3000, -1000), off(2000, 1000)}}, snapVertex, 0.0, true,
         off(2000, 1000)},
        {"vertices outside the snap square", {{off(5500, 5500), off(30000, 30000)}}, snapVertex, 0.0, false, {}},
        {"outside, but snapFree: the pointer itself", {{off(5500, 5500), off(30000, 30000)}}, snapVertex | snapFree,
         0.0, true, m},
        {"nothing near and no snapFree", {}, snapVertex, 0.0, false, {}},
        // Candidate bounds 6001 x 6001 (each a 1 x 1 square), the magnifier 150 pixels.
        {"two spread apart both ways: the magnifier", {{off(-3000, -3000), off(3000, 3000)}}, snapVertex,
         -6001.0 / 150 / 200, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<clsPolyline*> added;
        for (const auto& points : c.lines) added.push_back(AddLine(points));
        doc->SetTapSnappingModes(c.modes);
        // Taps outlive a case; without this the count below would include those of earlier cases.
        doc->ClearTaps();
        EXPECT_DOUBLE_EQ(view->TapAt(Pixel(100, 50), true, false, false), c.answer);
        // Fatal, because the lines below read tap 0 and it must exist.
        ASSERT_EQ(doc->TapCount(), c.tapped ? 1 : 0);
        if (c.tapped) {
            EXPECT_EQ(doc->TapsRetrieve(0).x, c.tap.x);
            EXPECT_EQ(doc->TapsRetrieve(0).y, c.tap.y);
        }
        // The 1 x 1 squares at -3000 and 3000 together span -3000 to 3001 each way, so their
        // middle, where the magnifier is centred, lies 0.5 past the pointer.
        if (c.answer < 0) {
            EXPECT_DOUBLE_EQ(view->GetMagnifierCentre().x, m.x + 0.5);
            EXPECT_DOUBLE_EQ(view->GetMagnifierCentre().y, m.y + 0.5);
        }
        EXPECT_EQ(view->GetSnapMarker().x, 0.0) << "a tap hides the marker";
        for (clsPolyline* line : added) doc->DeleteFeature(line);
    }
}

// Pixel row 50.0004 is 49999.6 micro-units up the map, so the tap must hold 50000; column 100.3 is
// 100300 as it stands.
TEST_F(ViewTaps, ATapOffTheGridIsRoundedToWholeMicroUnits) {
    doc->SetTapSnappingModes(snapFree);
    view->TapAt(Pixel(100.3, 50.0004), true, false, false);
    ASSERT_EQ(doc->TapCount(), 1);
    EXPECT_EQ(doc->TapsRetrieve(0).x, 100300);
    EXPECT_EQ(doc->TapsRetrieve(0).y, std::round(At(100.3, 50.0004).y));
}

// The last argument of TapAt asks for a preview: the snapping runs as for a tap, but its result
// goes to the marker and the tap stack stays empty.
TEST_F(ViewTaps, APreviewMovesTheMarkerOnlyToASnappedPointAndNeverTaps) {
    // The first vertex is 2 mm right of and 1 mm above the pointer used first, so it is in reach;
    // both vertices are tens of millimetres from the second pointer.
    AddLine({At(102, 49), At(150, 20)});
    doc->SetTapSnappingModes(snapVertex | snapFree | snapPreview);
    EXPECT_EQ(view->TapAt(Pixel(100, 50), true, false, true), 0.0);
    EXPECT_EQ(view->GetSnapMarker().x, At(102, 49).x);
    EXPECT_EQ(view->GetSnapMarker().y, At(102, 49).y);
    // Nothing to snap to: snapFree gives the pointer itself, and the marker hides.
    view->TapAt(Pixel(40, 80), true, false, true);
    EXPECT_EQ(view->GetSnapMarker().x, 0.0);
    EXPECT_EQ(doc->TapCount(), 0);
}

// Whole window images are compared, so a single pixel left behind by the marker fails the test.
// The pixels at 65 across and 35 down show that its arms reach at least 5 pixels from the centre.
TEST_F(ViewTaps, TheSnapMarkerDrawnTwiceRestoresEveryPixel) {
    const QImage before = Window().copy();
    view->MoveSnapMarker(At(60, 40));
    const QImage shown = Window().copy();
    EXPECT_NE(shown, before);
    EXPECT_NE(shown.pixel(60, 40), before.pixel(60, 40)) << "the centre is drawn";
    EXPECT_NE(shown.pixel(65, 40), before.pixel(65, 40));
    EXPECT_NE(shown.pixel(60, 35), before.pixel(60, 35));
    // Moving it takes it away from its old place.
    view->MoveSnapMarker(At(120, 60));
    EXPECT_EQ(Window().pixel(60, 40), before.pixel(60, 40));
    // A marker position of (0, 0) stands for hidden, which is why the tests read x == 0 as no
    // marker.
    view->MoveSnapMarker(clsDPoint(0, 0, UNASSIGNED_DOUBLE, 3));
    EXPECT_EQ(Window(), before);
    EXPECT_EQ(view->GetSnapMarker().x, 0.0);
}

// The three lines cross at pixel (100, 50). SelectModObjAt returns -1 when it makes another
// feature the modification object, 1 when the only feature hit is that object already, and 0 when
// nothing is hit.
TEST_F(ViewTaps, SelectModObjAtCyclesThroughOverlappingFeatures) {
    const std::vector<clsPolyline*> lines = {AddLine({At(80, 50), At(120, 50)}), AddLine({At(100, 30), At(100, 70)}),
                                             AddLine({At(80, 30), At(120, 70)})};
    std::vector<clsDrawnObject*> seen;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view->SelectModObjAt(Pixel(100, 50), false), -1);
        seen.push_back(doc->GetModObject());
    }
    // The order of the cycle is left open; what counts is that three taps reach all three lines
    // and the fourth comes back to the first.
    for (clsPolyline* line : lines) EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end());
    EXPECT_EQ(view->SelectModObjAt(Pixel(100, 50), false), -1);
    EXPECT_EQ(doc->GetModObject(), seen.front()) << "round again";
    // A miss keeps the modification object, unlike SelectAt, which clears it.
    EXPECT_EQ(view->SelectModObjAt(Pixel(10, 90), false), 0);
    EXPECT_EQ(doc->GetModObject(), seen.front());

    // Over a single feature that already is the modification object.
    doc->SetModObject(lines[1]);
    // At row 35 only the upright line is near: the level one is 15 mm away and the slanting one
    // about 10.6 mm.
    EXPECT_EQ(view->SelectModObjAt(Pixel(100, 35), false), 1);
    EXPECT_EQ(doc->GetModObject(), lines[1]);
}

TEST_F(ViewTaps, SelectAtAddsTheHitsAndKeepsAModificationObjectAmongThem) {
    clsPolyline* across = AddLine({At(80, 50), At(120, 50)});
    clsPolyline* down = AddLine({At(100, 30), At(100, 70)});
    clsPolyline* away = AddLine({At(10, 10), At(20, 10)});
    doc->SetModObject(down);
    // The result counts the features hit, here the two that cross at this pixel. The modification
    // object is one of them, so it stays.
    EXPECT_EQ(view->SelectAt(Pixel(100, 50), false), 2);
    EXPECT_EQ(doc->GetModObject(), down);
    clsSelection* selection = doc->GetActiveSelection();
    EXPECT_TRUE(selection->Contains(across));
    EXPECT_TRUE(selection->Contains(down));
    EXPECT_FALSE(selection->Contains(away));

    // This object is not among the next hits, so it has to give way to one that is.
    doc->SetModObject(away);
    EXPECT_EQ(view->SelectAt(Pixel(100, 35), false), 1);
    EXPECT_EQ(doc->GetModObject(), down) << "the first hit";
    // With no hit there is nothing to hand the role to, so the modification object becomes null.
    EXPECT_EQ(view->SelectAt(Pixel(50, 90), false), 0);
    EXPECT_EQ(doc->GetModObject(), nullptr);

    // The selection pointer fetched earlier is read again afterwards: DeselectAll empties that
    // same selection.
    view->DeselectAll();
    EXPECT_EQ(selection->GetCount(), 0);
}

// The rectangle covers pixels 20 to 80 both ways. Every vertex of the first line falls within it,
// while the second runs on to column 150 and is left out.
TEST_F(ViewTaps, SelectInTakesWhatLiesWhollyInsideAndALassoEveryVertex) {
    clsPolyline* inside = AddLine({At(30, 30), At(60, 40), At(50, 60)});
    clsPolyline* across = AddLine({At(30, 50), At(150, 50)});
    doc->SetModObject(across);
    EXPECT_EQ(view->SelectIn(Rectangle(20, 20, 60, 60), false), 1);
    EXPECT_TRUE(doc->GetActiveSelection()->Contains(inside));
    EXPECT_EQ(doc->GetActiveSelection()->GetCount(), 2) << "the modification object was in already";
    EXPECT_EQ(doc->GetModObject(), across) << "untouched";
    view->DeselectAll();

    // A ring holding every vertex of the one, and of the other all but its last.
    clsPolyline* almost = AddLine({At(35, 70), At(40, 72), At(45, 74), At(90, 95)});
    // The right edge slants from (80, 20) to (50, 90). At row 60 it is at column 62.9, so the
    // vertex (50, 60) is inside; at row 74 it is at 56.9, so (45, 74) is inside too, and only (90,
    // 95) keeps the other line out.
    const clsDPoint ring[] = {At(20, 20), At(80, 20), At(50, 90), At(20, 90)};
    struct Case {
        const char* name;
        // How many points of the same ring array are used; the first two alone enclose no area.
        std::int32_t points;
        std::int32_t selected;
    } cases[] = {{"the ring", 4, 1}, {"two points hold nothing", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the selection for each case; otherwise the line taken by the ring would still be
        // selected when the two-point case checks that it is not.
        view->DeselectAll();
        EXPECT_EQ(view->SelectInLasso(clsPointRing(ring, c.points), false), c.selected);
        EXPECT_EQ(doc->GetActiveSelection()->Contains(inside), c.selected == 1);
        EXPECT_FALSE(doc->GetActiveSelection()->Contains(almost));
    }
}

// The answers are 2 for a vertex of the modification object, 1 for the rest of it, -1 for another
// selected feature and 0 for anything else. The third case lies on a vertex and still gives -1, as
// vertices are told apart on the modification object alone.
TEST_F(ViewTaps, IsSelectionHitAtTellsTheModificationObjectsVertexFromTheRest) {
    clsPolyline* focus = AddLine({At(100, 50), At(180, 50)});
    clsPolyline* other = AddLine({At(20, 20), At(20, 80)});
    AddLine({At(60, 10), At(60, 90)});  // not selected
    doc->SelectFeature(focus);
    doc->SelectFeature(other);
    doc->SetModObject(focus);
    struct Case {
        const char* name;
        clsDPoint at;
        std::int32_t answer;
    } cases[] = {
        {"a vertex of the modification object", Pixel(103, 52), 2},
        {"the modification object between its vertices", Pixel(140, 50), 1},
        {"another selected feature, on its vertex", Pixel(20, 20), -1},
        {"a feature not selected", Pixel(60, 50), 0},
        {"nothing", Pixel(150, 90), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view->IsSelectionHitAt(c.at), c.answer);
    }
}

TEST_F(ViewTaps, HandlesAndTheTransformationPointAnswerOnlyWhileShown) {
    doc->SetSelectionHandlesVisible(false);
    // The same pixel is asked before and after showing the handles, so visibility alone makes the
    // difference.
    EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(50, 50)), 0);
    doc->SetSelectionHandlesVisible(true);
    EXPECT_EQ(view->IsSelectionHandlesHitAt(Pixel(50, 50)), 3) << "the handle object's answer";

    EXPECT_FALSE(view->IsTransformationPointHitAt(Pixel(0, 100))) << "hidden, even over (0, 0)";
    const clsDPoint pivot = At(70, 30);
    view->SetTransformationPoint(&pivot);
    // The hit area is a square reaching 6 pixels each way. (76, 36) is about 8.5 pixels from the
    // point and still a hit, while (77, 30), only 7 away but along one axis, is a miss.
    EXPECT_TRUE(view->IsTransformationPointHitAt(Pixel(75, 30))) << "within half the hit size";
    EXPECT_TRUE(view->IsTransformationPointHitAt(Pixel(76, 36))) << "edges included";
    EXPECT_FALSE(view->IsTransformationPointHitAt(Pixel(77, 30)));
    view->HideTransformationPoint();
    EXPECT_FALSE(view->IsTransformationPointHitAt(Pixel(70, 30)));
    // Without a point: the centre of the view.
    view->SetTransformationPoint(nullptr);
    // A null point does not hide it: the view of 200 x 100 pixels then answers at its middle,
    // (100, 50).
    EXPECT_TRUE(view->IsTransformationPointHitAt(Pixel(100, 50)));
}

// All three lines pass through pixel (50, 50), so only their properties decide. The view's own set
// must always show the feature; with useFlagsPS the flags set must show it as well.
TEST_F(ViewTaps, FeatureSearchesPassTheFlagsSetThenTheViewsOwn) {
    clsPolyline* both = AddLine({At(40, 50), At(60, 50)});
    clsPolyline* viewOnly = AddLine({At(50, 40), At(50, 60)}, Shown{false, true});
    clsPolyline* flagsOnly = AddLine({At(40, 40), At(60, 60)}, Shown{true, false});
    struct Case {
        bool useFlagsPS;
        std::vector<clsDrawnObject*> found;
    } cases[] = {{false, {both, viewOnly}}, {true, {both}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useFlagsPS);
        const std::unique_ptr<clsFeatureList> found = view->FeaturesAt(Pixel(50, 50), c.useFlagsPS);
        EXPECT_EQ(found->GetCount(), static_cast<std::int32_t>(c.found.size()));
        for (clsDrawnObject* f : c.found) EXPECT_TRUE(Holds(*found, f));
        EXPECT_FALSE(Holds(*found, flagsOnly));
    }
}

// The slanting line passes about 3.5 mm from the rectangle's corner at pixel (50, 50), although
// its bounds, 45 to 60 both ways, overlap the rectangle. That separates a search by hit from one
// by bounds.
TEST_F(ViewTaps, RectangleSearchesByHitBoundsAndContainment) {
    clsPolyline* inside = AddLine({At(30, 30), At(40, 40)});
    clsPolyline* crossing = AddLine({At(10, 35), At(90, 35)});
    // Its bounds meet the rectangle but the line passes by its corner.
    clsPolyline* byTheCorner = AddLine({At(45, 60), At(60, 45)});
    const Rectangle r(20, 20, 30, 30);  // pixels 20..50 both ways
    struct Case {
        const char* name;
        std::unique_ptr<clsFeatureList> found;
        std::vector<clsDrawnObject*> expected;
    };
    // A plain array, since a std::vector filled from braces copies its elements and these hold a
    // unique_ptr. The searches run here, while the array is built.
    Case cases[] = {
        {"hit", view->FeaturesIn(r, false), {inside, crossing}},
        {"contained", view->FeaturesContained(r, false), {inside}},
        {"bounds meet", view->FeaturesIntersecting(r, false), {inside, crossing, byTheCorner}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An equal count together with each expected member found means that nothing else was
        // found.
        EXPECT_EQ(c.found->GetCount(), static_cast<std::int32_t>(c.expected.size()));
        for (clsDrawnObject* f : c.expected) EXPECT_TRUE(Holds(*c.found, f));
    }
}

TEST_F(ViewTaps, FeaturesNearATapNotOnTheStackIsEmptyEvenOverTheOrigin) {
    // A text is hit by its bounds alone; this one's are centred on the map origin.
    Rectangle probe;
    // This text serves only to measure the bounds at anchor (0, 0). Shifting the anchor by minus
    // their centre puts the centre of the real text's bounds on the origin.
    clsText(0, "ORIGIN", clsDPoint(0, 0)).GetBounds(&probe);
    clsText* atOrigin = Add(new clsText(0, "ORIGIN", clsDPoint(-probe.Centre().x, -probe.Centre().y)));
    // A line far from the origin, and a tap on it.
    clsPolyline* there = AddLine({clsDPoint(1e8, 1e8), clsDPoint(1e8 + 20000, 1e8)});
    ASSERT_EQ(doc->TapAt(clsDPoint(1e8 + 10000, 1e8), clsDSize(4000, 4000)), 0);
    const std::unique_ptr<clsFeatureList> near = view->FeaturesNearTap(0, false);
    EXPECT_EQ(near->GetCount(), 1);
    EXPECT_TRUE(Holds(*near, there));
    // One tap is on the stack, so index 1 is just past the end, -1 is below it and 0x7fffffff is
    // the largest index. Were such a tap read as lying at (0, 0), the text would be found and the
    // count would be 1.
    for (const std::int32_t tap : {1, -1, 0x7fffffff}) {
        SCOPED_TRACE(tap);
        EXPECT_EQ(view->FeaturesNearTap(tap, false)->GetCount(), 0);
    }
    // The text is there to be found at the origin.
    EXPECT_TRUE(Holds(*view->FeaturesIn(Rectangle(0, 99, 2, 2), false), atOrigin));
}

TEST_F(ViewTaps, AMarkerIsHitWhereItLies) {
    clsMarkStore* store = doc->GetMarkStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->CreateSimpleMarker(41, At(30, 30)), 41u);
    ASSERT_EQ(store->CreateSimpleMarker(42, At(150, 60)), 42u);
    // Markers count only in groups made hitable.
    EXPECT_EQ(view->IsMarkerHitAt(Pixel(150, 60)), 0u);
    // Or-ing the flag in keeps the group's other flags. The group takes in both markers, as each
    // is hit from here on.
    view->GetMarkerGroupRecord(0)->FlagWord |= MARKER_HITABLE;
    EXPECT_EQ(view->IsMarkerHitAt(Pixel(32, 31)), 41u);
    EXPECT_EQ(view->IsMarkerHitAt(Pixel(150, 60)), 42u);
    EXPECT_EQ(view->IsMarkerHitAt(Pixel(90, 45)), 0u);
}

// Covers hits, conversions and snapping in turn, as each must use the magnifier's scale inside it
// and the view's outside.
TEST_F(ViewTaps, InsideTheMagnifierPointsMapByItsTransformAndHitWidth) {
    // Ten times finer: inside the magnifier a pixel is 0.1 mm.
    view->MagnifyAt(At(100, 50));
    view->SetMagnification(10);
    clsPolyline* fine = AddLine({clsDPoint(At(100, 50).x + 1000, At(100, 50).y - 2000),
                                 clsDPoint(At(100, 50).x + 1000, At(100, 50).y + 2000)});
    // Ten magnified pixels right of the centre: one millimetre.
    EXPECT_TRUE(Holds(*view->FeaturesAt(Pixel(110, 50), false), fine));
    // Pixel 130 is the map at 103 mm, 2 mm from the line. The magnified square reaches 0.6 mm and
    // misses; at the view's own scale 12 pixels would reach 6 mm and hit.
    EXPECT_FALSE(Holds(*view->FeaturesAt(Pixel(130, 50), false), fine)) << "1.2 mm is a hit square of 12 pixels";
    const clsDPoint shown = view->FromMap(clsDPoint(At(100, 50).x + 1000, At(100, 50).y));
    EXPECT_NEAR(shown.x, 110, 1e-6);
    EXPECT_NEAR(shown.y, 50, 1e-6);
    // Outside the ground the magnifier shows: the view transform, as FromMapUnmagnified.
    const clsDPoint far = At(30, 20);
    // The magnifier's 150 pixels show 15 mm of ground, 7.5 mm either side of its centre; this
    // point is 70 mm to the left.
    EXPECT_NEAR(view->FromMap(far).x, 30, 1e-6);
    EXPECT_EQ(view->FromMap(far).x, view->FromMapUnmagnified(far).x);
    EXPECT_NEAR(view->FromMapUnmagnified(clsDPoint(At(100, 50).x + 1000, 0)).x, 101, 1e-6);

    // A tap inside snaps within the magnifier's 10 pixels, a millimetre: the vertex 2 mm
    // off is out of reach there, and in reach once the magnifier is off.
    AddLine({clsDPoint(At(100, 50).x - 2000, At(100, 50).y), At(60, 10)});
    // Without snapFree a tap that finds no vertex puts nothing on the stack, so the count tells
    // whether the vertex was in reach.
    doc->SetTapSnappingModes(snapVertex);
    view->TapAt(Pixel(100, 50), true, false, false);
    EXPECT_EQ(doc->TapCount(), 0);
    view->SetMagnification(0);
    view->TapAt(Pixel(100, 50), true, false, false);
    ASSERT_EQ(doc->TapCount(), 1);
    // With the magnifier off, the ends of the fine line are in reach too, about 2.24 mm away; the
    // vertex at 2 mm is nearer and wins.
    EXPECT_EQ(doc->TapsRetrieve(0).x, At(100, 50).x - 2000);
}

TEST_F(ViewTaps, TheDragBarAndNothingElseWithoutHandles) {
    // Repaints the whole window at once and counts the pure blue pixels, the colour of the drag
    // bar, so each call sees only what the present state draws.
    const auto drawn = [this] {
        view->InvalidateAll(true);
        win::UpdateWindow(view->GetWindow());
        const QImage& image = Window();
        int blue = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) blue += image.pixel(x, y) == qRgb(0, 0, 255);
        return blue;
    };
    EXPECT_EQ(drawn(), 0);
    view->kind = 2;
    view->first = At(40, 50);
    view->second = At(140, 50);
    const int bar = drawn();
    // The bar runs from column 40 to 140, so two pixels of width give about 200 blue pixels; the
    // bounds leave room for how its ends and edges are drawn.
    EXPECT_GE(bar, 2 * 99) << "two pixels wide";
    EXPECT_LT(bar, 4 * 102);
    // The geometry still describes a bar here; hiding the handles alone must suppress it.
    doc->SetSelectionHandlesVisible(false);
    EXPECT_EQ(drawn(), 0);
    doc->SetSelectionHandlesVisible(true);
    view->second = view->first;
    EXPECT_EQ(drawn(), 0) << "two equal points draw nothing";
}

TEST_F(ViewTaps, CornerHandlesAndTheTransformationPointDrawTheirBitmaps) {
    // One-pixel bitmaps, so that each lands exactly on its corner: red for scaling, green
    // for the transformation point.
    const std::filesystem::path bitmaps = symtest::BitmapFolder();
    // The low byte of these colours is red, so 0x0000FF appears in the window as qRgb(255, 0, 0).
    symtest::WriteOnePixelBmp(bitmaps / "red.bmp", 0x0000FF);
    symtest::WriteOnePixelBmp(bitmaps / "green.bmp", 0x00FF00);
    const std::string settings = (platform::testing::testHome() / "doc.ini").string();
    // The stream is a temporary, closed at the end of this statement, so the settings are fully
    // written before the document is given the file's name.
    std::ofstream(settings, std::ios::binary)
        << symtest::WithSymbolFiles("[SystemBitmaps]\nScale=red.bmp\nRotationPoint=green.bmp\n");
    doc->SetIniFileName(settings.c_str());
    // Fatal, since without the loaded bitmap the pixel checks below would say nothing about where
    // it is drawn.
    ASSERT_NE(doc->GetSystemBitmap(clsCoreDoc::sbScale), nullptr);

    view->kind = 1;
    // Only two opposite corners are given; the view works out the other two, pixels (40, 20) and
    // (140, 70).
    view->first = At(40, 70);    // bottom-left
    view->second = At(140, 20);  // top-right
    // The middle of the handle rectangle, (40 + 140) / 2 and (20 + 70) / 2, well away from the
    // corner bitmaps.
    const clsDPoint pivot = At(90, 45);
    view->SetTransformationPoint(&pivot);
    view->InvalidateAll(true);
    win::UpdateWindow(view->GetWindow());
    const QImage& shown = Window();
    for (const auto& [x, y] : {std::pair{40, 20}, {140, 20}, {140, 70}, {40, 70}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(shown.pixel(x, y), qRgb(255, 0, 0));
    }
    EXPECT_EQ(shown.pixel(90, 45), qRgb(0, 255, 0));
    // The middle of the top edge, where a handle on the sides would show.
    EXPECT_NE(shown.pixel(90, 20), qRgb(255, 0, 0)) << "only the corners";
}

}  // namespace taptest
