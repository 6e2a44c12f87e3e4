// The construction members of MapDocument driven late-bound: symbols at taps and at a given
// point (partly refused outside the symbol region), dimensions, the crossing point, extending
// a line end and aligning a raster with too few taps, the obsolete members, and their undo
// steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/memory_world.h"
#include "core/storage/RASTER.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"
#include "platform/com/late.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace oadocconstruct_test {
namespace {

namespace com = platform::com;
using namespace tapmembers;

// Passed to ClearTaps as a count larger than the number of taps set in these tests, so one call
// empties the list whatever it holds.
constexpr std::int32_t EVERY_TAP = 0x7fffffff;
// CreateSymbols and AlignRaster answer with these codes directly. The members that hand out a
// feature or a point leave them in the document's error status instead, so the tests look in both
// places.
constexpr std::int32_t NOT_ENOUGH_TAPS = -15;
constexpr std::int32_t NO_DIMENSION = -21;
constexpr std::int32_t REFUSED = -22;
constexpr std::int32_t ALIGN_TAP_COUNT = -37;
constexpr std::int32_t ALIGN_NO_RASTER = -38;

com::Variant Text(std::u16string_view s) { return com::Variant(s); }

// Calls go through the late-bound wrapper as a script would make them, while the results are
// judged on the document itself: what was added, what it still holds and how many taps are left.
class ConstructMembers : public TapMembers {
protected:
    com::Late Late() const { return com::Late(com::Ptr<com::IDispatch>::retain_raw(face.get())); }
    // The drawn object behind a member's feature result; null for an empty result.
    static clsDrawnObject* Behind(const com::Variant& v) {
        // The feature may arrive as IDispatch or as IUnknown, and both are accepted. Any other
        // type, such as a plain status number, counts as no feature.
        if (v.vt != com::VT_DISPATCH && v.vt != com::VT_UNKNOWN) return nullptr;
        return v.vt == com::VT_DISPATCH ? FeatureBehind(v.pdispVal) : FeatureBehind(v.punkVal);
    }
    // Lists the symbols in the order they were added, so the tests can check the order in which
    // taps are used. The class ID is tested before the cast, and a symbol the document no longer
    // holds is left out.
    std::vector<clsSymbol*> Symbols() const {
        std::vector<clsSymbol*> out;
        for (clsDrawnObject* f : added.features)
            if (f->GetClassID() == CLASSID_SYMBOL && doc.HoldsFeature(f)) out.push_back(static_cast<clsSymbol*>(f));
        return out;
    }
    static std::pair<double, double> At(const clsDrawnObject* f) { return VerticesOf(f).at(0); }
};

// Rotation 90 degrees, scales 2 and 3 in every call.
TEST_F(ConstructMembers, SymbolsGoToTheTapsOrTheGivenPoint) {
    using Args = std::vector<com::Variant>;
    using V = std::vector<std::pair<double, double>>;
    // One row per call. The two members report differently, so returnsFeature decides whether
    // status is compared with the returned number or with the document's error status.
    struct Case {
        const char* what;
        std::vector<XY> taps;
        const char* member;
        Args position;  // X, Y, Z after the common arguments (CreateASymbol only)
        bool returnsFeature;
        std::int32_t status;  // the answer of CreateSymbols, else the error status
        V made;               // positions of the symbols made, in interface units
        std::int32_t tapsLeft;
    } const cases[] = {
        {"three taps, newest first", {{0, 0}, {10, 0}, {20, 5}}, "CreateSymbols", {}, false, 0,
         {{20, 5}, {10, 0}, {0, 0}}, 0},
        {"no tap", {}, "CreateSymbols", {}, false, NOT_ENOUGH_TAPS, {}, 0},
        {"X without Y: the newest tap", {{0, 0}, {10, 0}}, "CreateASymbol", {com::Variant(50.0)}, true, 0,
         {{10, 0}}, 1},
        {"Y not a number: the newest tap", {{0, 0}, {10, 0}}, "CreateASymbol",
         {com::Variant(50.0), Text(u"north")}, true, 0, {{10, 0}}, 1},
        {"X and Y given: the taps stay", {{0, 0}}, "CreateASymbol", {com::Variant(50.0), com::Variant(60.0)}, true,
         0, {{50, 60}}, 1},
        {"no position, no tap", {}, "CreateASymbol", {}, true, NOT_ENOUGH_TAPS, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CreateASymbol takes at most one tap, so the taps a case leaves over must go before the
        // next case lays out its own.
        doc.ClearTaps(EVERY_TAP);
        // The document is shared by all cases and its symbols pile up. Those from this index on
        // belong to the current case.
        const std::size_t before = Symbols().size();
        Tap(c.taps);
        Args args{Text(u""), com::Variant(2.0), com::Variant(3.0), com::Variant(90.0)};
        // Position arguments a case does not list are not passed at all, which is how the cases
        // reach the member with X alone or with no position.
        args.insert(args.end(), c.position.begin(), c.position.end());
        const com::Variant r = Late().call(c.member, com::Late::Args(args));
        if (c.returnsFeature) {
            clsDrawnObject* made = Behind(r);
            EXPECT_EQ(made != nullptr, !c.made.empty());
            if (made) {
                // The feature handed out is the very object the document now holds, not a copy of
                // it.
                EXPECT_EQ(made, Symbols().back());
            }
            EXPECT_EQ(doc.GetErrorStatus(), c.status);
        } else {
            EXPECT_EQ(r.lVal, c.status);
        }
        const std::vector<clsSymbol*> all = Symbols();
        // The loop below reads all[before + i] for each expected symbol, so a wrong count has to
        // end the test here.
        ASSERT_EQ(all.size() - before, c.made.size());
        for (std::size_t i = 0; i < c.made.size(); ++i) {
            const clsSymbol* s = all[before + i];
            EXPECT_EQ(At(s), c.made[i]);
            EXPECT_EQ(s->GetScaleX(), 2.0);
            EXPECT_EQ(s->GetScaleY(), 3.0);
            // The call passes 90.0 degrees, while the symbol keeps its angle in binary units,
            // where that direction is BINARY_ANGLE_NORTH.
            EXPECT_EQ(s->GetAngle(), BINARY_ANGLE_NORTH);
        }
        if (!c.made.empty()) {
            EXPECT_EQ(UndoTextOf(*face), "Create Symbol");
        }
        // With taps (0, 0) and (10, 0) and no usable position, CreateASymbol uses (10, 0) and one
        // tap is left. With X and Y given it uses none, and CreateSymbols uses them all.
        EXPECT_EQ(Count(), c.tapsLeft);
    }
}

// The name crosses as the engine's text; a name the dictionary lacks gives the default shape.
TEST_F(ConstructMembers, TheSymbolTakesTheNamedShapeOrTheDefault) {
    // The shape's name is held as UTF-8 bytes, and the calls pass the same name as UTF-16. The
    // lookup succeeds only if the member converts between the two.
    auto* church = new clsVectorShape("Kirch\xc3\xa9");
    ASSERT_EQ(doc.GetShapeDictionary()->Add(church), 0);
    const struct {
        const char* member;
        bool atPoint;
        std::u16string_view name;
        clsShape* shape;
    } cases[] = {
        {"CreateSymbols", false, u"Kirch\u00e9", church},
        {"CreateSymbols", false, u"Nowhere", doc.GetDefaultShape()},
        {"CreateASymbol", false, u"Kirch\u00e9", church},
        {"CreateASymbol", true, u"Kirch\u00e9", church},
        {"CreateASymbol", true, u"Nowhere", doc.GetDefaultShape()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + (c.atPoint ? " at a point" : " at a tap"));
        // A tap is set even for the cases with a given point, so those cases run with both
        // positions available.
        Tap({{5, 5}});
        std::vector<com::Variant> args{Text(c.name), com::Variant(1.0), com::Variant(1.0), com::Variant(0.0)};
        if (c.atPoint) {
            args.push_back(com::Variant(1.0));
            args.push_back(com::Variant(2.0));
        }
        Late().call(c.member, com::Late::Args(args));
        ASSERT_FALSE(Symbols().empty());
        EXPECT_EQ(Symbols().back()->GetShape(), c.shape);
        // A call with a given point leaves the tap in place. Without this it would still be there
        // when the next case taps.
        doc.ClearTaps(EVERY_TAP);
    }
}

// Z is taken in core units, unscaled (and rounded to the point's millimetre like X and Y).
TEST_F(ConstructMembers, AGivenZIsKeptAsGiven) {
    // X = 1 and Y = 2 are interface units and become 1000 and 2000 in core units. Z = 7000 comes
    // out as 7000.
    const com::Variant r = Late().call("CreateASymbol", {Text(u""), com::Variant(1.0), com::Variant(1.0),
                                                         com::Variant(0.0), com::Variant(1.0), com::Variant(2.0),
                                                         com::Variant(7000.0)});
    clsDrawnObject* made = Behind(r);
    ASSERT_NE(made, nullptr);
    clsDPoint p;
    made->GetPoint(0, &p);
    EXPECT_EQ(p.x, 1000.0);
    EXPECT_EQ(p.y, 2000.0);
    EXPECT_EQ(p.z, 7000.0);
    EXPECT_TRUE(doc.HoldsFeature(made));
}

// Symbols may go only where x < 25 mm.
TEST_F(ConstructMembers, ASymbolOutsideTheSymbolRegionIsRefusedWhileTheOthersStand) {
    // The rectangle is given as corner, width and height in core units: x runs from -100000 to
    // -100000 + 125000 = 25000, which is the 25 mm limit.
    memworld::SetRectangleRegion(world.Dataset(0).TextAndSymbolRegion(),
                                 Rectangle(-100000, -100000, 125000, 200000));
    // Taps are used newest first, so the order is (10, 0), (50, 0), (0, 0). The refused one falls
    // in the middle, which shows that a refusal does not end the run.
    Tap({{0, 0}, {50, 0}, {10, 0}});
    const com::Variant status = Late().call(
        "CreateSymbols", {Text(u""), com::Variant(1.0), com::Variant(1.0), com::Variant(0.0)});
    EXPECT_EQ(status.lVal, REFUSED);
    EXPECT_EQ(doc.GetErrorStatus(), REFUSED);
    const std::vector<clsSymbol*> held = Symbols();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(At(held[0]), std::make_pair(10.0, 0.0));
    EXPECT_EQ(At(held[1]), std::make_pair(0.0, 0.0));
    // The refused tap is used up together with the two that gave symbols.
    EXPECT_EQ(Count(), 0);

    // No tap is left here, so the position can come only from the arguments. X = 50 lies beyond
    // the limit of 25.
    const com::Variant none = Late().call("CreateASymbol", {Text(u""), com::Variant(1.0), com::Variant(1.0),
                                                            com::Variant(0.0), com::Variant(50.0), com::Variant(0.0)});
    EXPECT_EQ(Behind(none), nullptr);
    EXPECT_EQ(doc.GetErrorStatus(), REFUSED);
    EXPECT_EQ(Symbols().size(), 2u);
    EXPECT_FALSE(doc.InOperation(0)) << "the operation is closed after a refusal";
}

TEST_F(ConstructMembers, ADimensionNeedsTwoTapsAndIsNotMadeTwice) {
    Tap({{0, 0}});
    EXPECT_EQ(Behind(Late().call("CreateDimension", {com::Variant(0)})), nullptr);
    EXPECT_EQ(doc.GetErrorStatus(), NOT_ENOUGH_TAPS);

    // The first tap survived the failed call, so one more makes the two that a dimension needs.
    Tap({{40, 0}});
    clsDrawnObject* dimension = Behind(Late().call("CreateDimension", {com::Variant(0)}));
    ASSERT_NE(dimension, nullptr);
    EXPECT_EQ(dimension->GetClassID(), CLASSID_DIMENSION);
    EXPECT_EQ(doc.GetErrorStatus(), 0);
    EXPECT_EQ(UndoTextOf(*face), "Create dimension");

    // The taps stay after a dimension is made. This call therefore finds the same two points and
    // fails on the equal dimension, not on the tap count.
    EXPECT_EQ(Behind(Late().call("CreateDimension", {com::Variant(0)})), nullptr) << "an equal one stands";
    EXPECT_EQ(doc.GetErrorStatus(), NO_DIMENSION);
}

// Without usable taps nothing changes and the code stays in the error status.
TEST_F(ConstructMembers, TooFewTapsForTheCrossingExtendingOrAligning) {
    // Without taps the member still hands out a point object, with X and Y at 0 and Z unassigned.
    // A caller has to read the error status to tell this from a real crossing at the origin.
    const com::Variant point = Late().call("Intersect", {com::Variant(2)});
    ASSERT_EQ(point.vt, com::VT_UNKNOWN);
    ASSERT_NE(point.punkVal, nullptr);
    const com::Late p(com::Ptr<com::IDispatch>::query(point.punkVal, com::IID_IDispatch));
    EXPECT_EQ(p.get("X").dblVal, 0.0);
    EXPECT_EQ(p.get("Y").dblVal, 0.0);
    EXPECT_EQ(p.get("Z").dblVal, UNASSIGNED_DOUBLE);
    EXPECT_EQ(doc.GetErrorStatus(), NOT_ENOUGH_TAPS);

    Tap({{0, 0}});
    for (const char* member : {"ExtendCutback", "ExtendCutbackToNearest"}) {
        SCOPED_TRACE(member);
        // Intersect has just left the same code in the status. Resetting it proves that each of
        // these members sets it anew.
        doc.SetErrorStatus(0);
        EXPECT_EQ(Behind(Late().call(member)), nullptr);
        EXPECT_EQ(doc.GetErrorStatus(), NOT_ENOUGH_TAPS);
        EXPECT_EQ(Count(), 1);
    }

    // The document holds no raster in either case. Three taps still answer with the tap count
    // code, so the count is checked before a raster is looked for.
    struct Case {
        std::vector<XY> taps;
        std::int32_t status;
    } const aligns[] = {{{{0, 0}, {5, 5}, {9, 9}}, ALIGN_TAP_COUNT}, {{{0, 0}, {5, 5}}, ALIGN_NO_RASTER}};
    for (const Case& c : aligns) {
        SCOPED_TRACE(c.status);
        doc.ClearTaps(EVERY_TAP);
        Tap(c.taps);
        EXPECT_EQ(Late().call("AlignRaster").lVal, c.status);
        EXPECT_EQ(Count(), static_cast<std::int32_t>(c.taps.size()));
    }
    EXPECT_TRUE(added.features.empty());
}

// The end of a line from (0, 0) to (10, 0) runs on to a zigzag that its direction meets at
// x = 22 and x = 26; the second tap lies on the zigzag nearer the farther meeting point.
TEST_F(ConstructMembers, ALineEndRunsOnToTheMeetingPointTheMemberAsksFor) {
    // Whatever the members ask the host while they run is answered with yes, so no question stops
    // the edit.
    doc.SetHostQueryHandler([](clsQueryInfo& q) { q.answer1 = q.answer2 = true; });
    const struct {
        const char* member;
        double endX;
    } cases[] = {{"ExtendCutback", 26}, {"ExtendCutbackToNearest", 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // The zigzag crosses y = 0 halfway along each of its two segments: between x = 20 and 24
        // at 22, and between 24 and 28 at 26.
        const std::vector<XY> lines[] = {{{0, 0}, {10, 0}}, {{20, -10}, {24, 10}, {28, -10}}};
        for (const std::vector<XY>& line : lines) {
            Tap(line);
            std::int32_t made = 99;
            ASSERT_EQ(face->TapsToPolyline(&made), S_OK);
            ASSERT_EQ(made, 0);
            doc.ClearTaps(EVERY_TAP);
        }
        // The line to extend was added first and the zigzag second, so it is the second to last
        // entry.
        clsDrawnObject* edited = added.features.at(added.features.size() - 2);
        // The first tap marks the end to move, the second the line to meet. (25.8, 1) is about 1
        // from the crossing at 26 and about 4 from the one at 22, while 22 is nearer to the line's
        // end at 10.
        Tap({{10, 0}, {25.8, 1}});
        clsDrawnObject* changed = Behind(Late().call(c.member));
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(doc.GetErrorStatus(), 0);
        EXPECT_EQ(VerticesOf(changed).back(), std::make_pair(c.endX, 0.0));
        // The extended line keeps its ID, so a key held by a caller still finds it.
        EXPECT_EQ(changed->GetID(), edited->GetID());
        EXPECT_EQ(UndoTextOf(*face), "Extend/Cutback");
        doc.ClearTaps(EVERY_TAP);
        // The lines of this case must go, or the next case would meet two zigzags in the same
        // place. Entries the document no longer holds are skipped.
        for (clsDrawnObject* f : added.features)
            if (doc.HoldsFeature(f)) doc.DestroyFeature(f->GetAreaID(), f->GetID());
        added.features.clear();
    }
    doc.SetHostQueryHandler(nullptr);
}

// The raster under the first tap moves by the step to the second.
TEST_F(ConstructMembers, TwoTapsMoveTheRasterUnderTheFirst) {
    const clsDPoint corners[4] = {clsDPoint(0, 0), clsDPoint(100000, 0), clsDPoint(100000, 100000),
                                  clsDPoint(0, 100000)};
    auto* raster = new clsRaster(0, 4, corners, "aerial.tif");
    ASSERT_EQ(doc.AssignFeature(raster, nullptr, 1), 0);
    // The step is (10, 20) in interface units, so the corner at (0, 0) ends at (10000, 20000) in
    // core units.
    Tap({{50, 50}, {60, 70}});
    EXPECT_EQ(Late().call("AlignRaster").lVal, 0);
    clsDPoint first;
    raster->GetVertex(0, &first);
    EXPECT_EQ(first.x, 10000.0);
    EXPECT_EQ(first.y, 20000.0);
    EXPECT_EQ(UndoTextOf(*face), "Align Raster");
    EXPECT_EQ(Count(), 2) << "the taps stay";
}

TEST_F(ConstructMembers, TheObsoleteMembersOnlyReport) {
    Tap({{0, 0}, {10, 0}, {10, 10}});
    const std::string undoBefore = UndoTextOf(*face);
    platform::ui::ScriptedPrompter& prompter = platform::testing::scriptedPrompter();
    const struct {
        const char* member;
        const char* text;
    } cases[] = {{"CreateCircle", "OBSOLETE Call: CreateCircle"},
                 {"DestroyDimensions", "Doc.DestroyDimensions method is no longer supported"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const std::size_t boxes = prompter.boxes().size();
        // The answer has to be queued before the call, since the box opens and closes while the
        // member runs.
        prompter.expect(platform::ui::IDOK, c.text);
        // The members report through the message box alone; a script that still calls them gets no
        // error.
        EXPECT_EQ(com::failure_of([&] { Late().call(c.member); }), S_OK);
        ASSERT_EQ(prompter.boxes().size(), boxes + 1);
        EXPECT_EQ(prompter.boxes().back().caption, CORE_ERROR_CAPTION);
        EXPECT_NE(prompter.boxes().back().text.find(c.text), std::string::npos);
    }
    EXPECT_EQ(Count(), 3);
    EXPECT_TRUE(added.features.empty());
    EXPECT_EQ(UndoTextOf(*face), undoBefore);
}

TEST(ConstructMembersDetached, ADeletedDocumentMakesEveryMemberAnInvalidObject) {
    // The document lives on the heap so that it can be destroyed while the automation object made
    // for it lives on.
    auto gone = std::make_unique<clsCoreDoc>();
    const com::Ptr<IMapDocument> orphan = com::Ptr<IMapDocument>::adopt(NewMapDocument(gone.get()));
    gone.reset();
    std::int32_t r = 99;
    IMapFeature* feature = nullptr;
    IMapPoint* point = nullptr;
    EXPECT_EQ(orphan->CreateDimension(0, &feature), E_INVALID_OBJECT);
    // The null name is not looked at: the lost document is noticed first.
    EXPECT_EQ(orphan->CreateSymbols(nullptr, 1, 1, 0, &r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->CreateASymbol(nullptr, 1, 1, 0, Omitted(), Omitted(), Omitted(), &feature), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->CreateCircle(), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->Intersect(2, &point), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->ExtendCutback(&feature), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->ExtendCutbackToNearest(&feature), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->AlignRaster(&r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->DestroyDimensions(), E_INVALID_OBJECT);
    // The value set at the start is still there, so a failing member leaves its output alone.
    EXPECT_EQ(r, 99);
}

}  // namespace
}  // namespace oadocconstruct_test
