// The document's areas: making, unloading and emptying them, the areas at a point or in a
// rectangle, the keys file, the extent and IDs, the import batch and merging areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/IDPOOL.h"
#include "core/storage/QUERY.h"
#include "core/storage/TVXFILE.h"
#include "platform/testing/testing.h"

namespace areas {
namespace {

using memworld::MemoryWorld;

// Holds copies of the notice's values, because the tests read them after the call that raised the
// notice has returned.
struct Heard {
    std::int32_t code;
    std::string name;
    std::int32_t area;
};

// The document under test stands on an in-memory world and is the application's current document
// while a test runs. The handler files what it hears in heard and progress, and passes requests to
// answer, which a test sets when it wants to play the host.
struct Areas : ::testing::Test {
    // The handler is added in the body, when heard, progress and answer have been constructed;
    // Hear writes to them as soon as a notice arrives.
    Areas() : previous(GetCoreApp()->SetDoc(&doc)) { doc.AddHandler(this, &Areas::Hear); }
    // Runs before the members are destroyed, so the document is still alive when the handler
    // leaves it, and the application does not keep a pointer to a document that is about to go.
    ~Areas() override {
        doc.RemoveHandler(this);
        GetCoreApp()->SetDoc(previous);
    }
    // The fixture comes in as the context, so the same function can also serve other documents, as
    // it does in the merging test.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Areas*>(context);
        // The type behind parameter depends on the code, so each cast is made only under the codes
        // that carry that type.
        if (code == NOTIFY_AREA_UNLOADED || code == NOTIFY_SYSTEM_AREA_UNLOADED || code == NOTIFY_AREA_EMPTIED) {
            auto* notice = static_cast<clsAreaNotice*>(parameter);
            self->heard.push_back({code, notice->name, notice->areaID});
        }
        if (code == NOTIFY_DOCUMENT_PROGRESS) self->progress.push_back(static_cast<clsProgressNotice*>(parameter)->percent);
        // The request is passed by reference: an answer replies by changing its feature list or
        // its operation. Without an answer the request goes back as it came.
        if (code == NOTIFY_DOCUMENT_REQUEST && self->answer) self->answer(*static_cast<clsValidationRequest*>(parameter));
    }
    clsArea* Area(std::int32_t id, const Rectangle& sheet, const char* name = "") {
        clsArea* area = world.MakeArea(id);
        area->SetSheetBounds(sheet);
        area->SetSheetName(name);
        return area;
    }
    clsSymbol* Symbol(std::int32_t area, std::int32_t id, const clsDPoint& at) {
        auto* s = new clsSymbol(id, at);
        s->SetAreaID(area);
        // EXPECT rather than ASSERT, because the fatal checks of GoogleTest return without a value
        // and cannot be used in a function that returns one.
        EXPECT_EQ(doc.AddFeature(s, nullptr), DOC_DONE);
        return s;
    }
    // Keeps the order of the list, so the comparisons in the tests check the order of the areas as
    // well as which ones are there.
    static std::vector<std::int32_t> IDs(const clsList& list) {
        std::vector<std::int32_t> out(static_cast<std::size_t>(list.GetCount()));
        for (std::int32_t i = 0; i < list.GetCount(); ++i) list.GetAt(i, &out[static_cast<std::size_t>(i)]);
        return out;
    }

    // Declared before world, which is built on it; members are destroyed in reverse order, so the
    // world goes first.
    clsCoreDoc doc;
    MemoryWorld world{doc, UNASSIGNED_LONG};
    clsCoreDoc* previous;
    std::vector<Heard> heard;
    std::vector<std::int16_t> progress;
    std::function<void(clsValidationRequest&)> answer;
};

// Takes the lowest corner and the size in millimetres, at 1000 units each: Mm(100, 0, 100, 100)
// runs from x = 100000 to x = 200000.
Rectangle Mm(double x, double y, double w, double h) { return Rectangle(x * 1000, y * 1000, w * 1000, h * 1000); }

}  // namespace

// NewArea answers a taken number with null, while NewAreaIn returns a status and hands the area
// back through its last argument.
TEST_F(Areas, NewAreasComeFromTheWorld) {
    clsArea* area = doc.NewArea("North", 7);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetAreaID(), 7);
    EXPECT_EQ(doc.GetArea(7), area);
    EXPECT_EQ(doc.NewArea("Again", 7), nullptr) << "the number is taken";

    clsArea* out = area;
    // out still points to area 7 here, so the null found afterwards must have been written by the
    // failing call.
    const std::int32_t taken = doc.NewAreaIn("Again", 0, 7, &out);
    EXPECT_NE(taken, DS_OK);
    EXPECT_EQ(out, nullptr) << "cleared first";
    world.Dataset(1);
    EXPECT_EQ(doc.NewAreaIn("East", 1, 4, &out), DS_OK);
    ASSERT_NE(out, nullptr);
    // The ID carries the source in its upper 16 bits and the area's number below: source 1 and
    // number 4 give 65536 + 4 = 65540. For source 0 the ID equals the number, as with 7 above.
    EXPECT_EQ(out->GetAreaID(), (1 << 16) | 4);
    // The refused requests left nothing in the list, and the base area, number 1, is part of it.
    EXPECT_EQ(IDs(*doc.GetAreaIDs()), (std::vector<std::int32_t>{1, 7, (1 << 16) | 4}));
}

// Unloading an area reaches further than the area: the base area's bounds shrink, the undo steps
// go, and handlers are told the name and ID of what is no longer there.
TEST_F(Areas, UnloadingTellsAndShrinksTheBaseArea) {
    clsArea* base = doc.GetArea(SYSTEM_AREA_ID);
    Area(2, Mm(0, 0, 100, 100), "Sheet 2");
    Symbol(2, 1, P(10, 10));
    // Gives the base area a feature of its own outside sheet 2, so that its bounds have something
    // definite to shrink to.
    Symbol(SYSTEM_AREA_ID, 0, P(-5, -5));
    doc.RecomputeBaseBounds();
    EXPECT_TRUE(base->GetSheetBounds().Encloses(Mm(0, 0, 100, 100)));
    // Puts something on the undo stack; the count of 0 after the unload would prove nothing on an
    // empty one.
    doc.GetUndoManager().AddAsTransaction(UNDO_FEATURE_CHANGE, nullptr);
    doc.GetUndoManager().Begin(UNDO_FEATURE_CHANGE);
    doc.GetUndoManager().End();
    ASSERT_GT(doc.GetUndoManager().GetCount(), 0);

    ASSERT_EQ(doc.UnloadArea(2), DS_OK);
    EXPECT_EQ(doc.GetArea(2), nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, NOTIFY_AREA_UNLOADED);
    EXPECT_EQ(heard[0].name, "Sheet 2");
    EXPECT_EQ(heard[0].area, 2);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 0);
    // Only area 1's own features are left to cover.
    const Rectangle left = base->GetSheetBounds();
    EXPECT_EQ(left.MinX(), base->GetFeatureBounds().MinX());
    EXPECT_EQ(left.MaxX(), base->GetFeatureBounds().MaxX());
    // Sheet 2 reached to 100 mm and its symbol stood at 10, so a right edge below that shows that
    // neither counts any more.
    EXPECT_LT(left.MaxX(), P(10, 10).x);

    // The system area: unloaded, then told as such, with one notice.
    heard.clear();
    ASSERT_EQ(doc.UnloadArea(SYSTEM_AREA_ID), DS_OK);
    // The general notice comes first and the special one second, so a handler that listens to both
    // hears of the system area twice.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].code, NOTIFY_AREA_UNLOADED);
    EXPECT_EQ(heard[1].code, NOTIFY_SYSTEM_AREA_UNLOADED);
    EXPECT_EQ(heard[1].area, SYSTEM_AREA_ID);
    Rectangle extent;
    doc.GetExtent(&extent);
    EXPECT_TRUE(extent.MinX() == 0 && extent.MinY() == 0 && extent.IsEmpty()) << "no base area, no extent";

    // An area that is not there: the world's answer, nothing told.
    heard.clear();
    // Asking for an unknown area is an ordinary failure: the status says so and no handler hears
    // of it.
    EXPECT_NE(doc.UnloadArea(99), DS_OK);
    EXPECT_NE(doc.EmptyArea(99), DS_OK);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Areas, EmptyingTellsOnlyWhenItWorked) {
    Area(2, Mm(0, 0, 100, 100), "Two");
    Symbol(2, 1, P(10, 10));
    Symbol(2, 2, P(20, 10));
    doc.GetUndoManager().AddAsTransaction(UNDO_FEATURE_CHANGE, nullptr);
    // Makes the dataset refuse to empty the area, which separates what depends on success, the
    // notice, from what happens either way, the clearing of the undo steps.
    world.Dataset(0).failEmpty = true;
    EXPECT_NE(doc.EmptyArea(2), DS_OK);
    EXPECT_TRUE(heard.empty()) << "hosts drop the area's records on the notice";
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 0) << "the undo steps are cleared all the same";
    EXPECT_EQ(doc.GetFeatureCount(), 2);

    world.Dataset(0).failEmpty = false;
    ASSERT_EQ(doc.EmptyArea(2), DS_OK);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, NOTIFY_AREA_EMPTIED);
    EXPECT_EQ(heard[0].name, "Two");
    EXPECT_EQ(doc.GetFeatureCount(), 0);
    // Emptying takes the features only; the area stays in the document, unlike after an unload.
    EXPECT_NE(doc.GetArea(2), nullptr);
}

// The two sheets share the edge at x = 100000, and only the right half of sheet 3 is covered. Each
// expected list ends with the base area.
TEST_F(Areas, AreasAtAPointOrInARectangle) {
    Area(2, Mm(0, 0, 100, 100));
    clsArea* covered = Area(3, Mm(100, 0, 100, 100));
    memworld::SetRectangleRegion(covered->GetCoverage(), Mm(150, 0, 50, 100));
    struct Case {
        const char* what;
        // Kept as a function, so that one table can hold three different look-ups; nothing is
        // asked until the loop below.
        std::function<std::unique_ptr<clsList>()> ask;
        std::vector<std::int32_t> expected;
    } const cases[] = {
        {"a rectangle over both", [&] { return doc.AreasIntersecting(Mm(50, 50, 100, 10)); }, {2, 3, 1}},
        {"a rectangle touching a sheet's edge only",
         [&] { return doc.AreasIntersecting(Mm(-50, 0, 50, 10)); }, {1}},
        {"a point on a sheet's corner", [&] { return doc.AreasContaining(0, 0); }, {2, 1}},
        {"a point on the shared edge", [&] { return doc.AreasContaining(100000, 50000); }, {2, 3, 1}},
        {"coverage: a sheet without one", [&] { return doc.AreaCoveragesContaining(50000, 50000); }, {2, 1}},
        {"coverage: inside the sheet, outside its coverage",
         [&] { return doc.AreaCoveragesContaining(120000, 50000); }, {1}},
        {"coverage: inside both", [&] { return doc.AreaCoveragesContaining(170000, 50000); }, {3, 1}},
    };
    // The list returned by ask lives until the end of the full expression, long enough for IDs to
    // copy it.
    for (const Case& c : cases) EXPECT_EQ(IDs(*c.ask()), c.expected) << c.what;
}

// Compares the document's look-ups with a plain loop over 200 random sheets, which would show an
// area that a faster search misses or reports wrongly.
TEST_F(Areas, AreasAtPointsAgreeWithAScanOfEverySheet) {
    // The fixed seed makes a failure repeatable with the same standard library. Another library
    // may draw other numbers from the distribution, but the scan uses the same rectangles, so the
    // comparison still holds.
    std::mt19937 random(47);
    std::uniform_int_distribution<int> at(0, 1000);
    struct Sheet {
        std::int32_t id;
        Rectangle sheet;
        Rectangle coverage;  // empty: none
    };
    std::vector<Sheet> sheets;
    for (std::int32_t i = 0; i < 200; ++i) {
        // The integer division gives 0 to 100 and the added 1 keeps every side between 1 and 101
        // mm, so no sheet is empty.
        const Rectangle sheet = Mm(at(random), at(random), 1 + at(random) / 10, 1 + at(random) / 10);
        Rectangle coverage(0, 0, 0, 0);
        clsArea* area = Area(10 + i, sheet);
        // Every second sheet has its left half as coverage; the others keep the empty rectangle,
        // which the scan reads as no restriction.
        if (i % 2) {
            coverage = Rectangle(sheet.MinX(), sheet.MinY(), sheet.Width() / 2, sheet.Height());
            memworld::SetRectangleRegion(area->GetCoverage(), coverage);
        }
        sheets.push_back({10 + i, sheet, coverage});
    }
    for (int probe = 0; probe < 300; ++probe) {
        // Sheet edges lie on multiples of 1000 and the halved coverage edges on multiples of 500,
        // so the quarter unit keeps each probe off all edges. That lets the scan use inclusive
        // comparisons for sheets and strict ones for coverages without either choice changing the
        // result.
        const double x = at(random) * 1000.0 + 0.25, y = at(random) * 1000.0 + 0.25;
        const Rectangle r = Mm(at(random), at(random), at(random) / 5.0, at(random) / 5.0);
        std::vector<std::int32_t> crossing, covering;
        for (const Sheet& s : sheets) {
            // Strict, to match the rule that a rectangle which only touches a sheet does not cross
            // it.
            if (s.sheet.OverlapsStrictly(r)) crossing.push_back(s.id);
            const bool onSheet = x >= s.sheet.MinX() && x <= s.sheet.MaxX() && y >= s.sheet.MinY() && y <= s.sheet.MaxY();
            const bool inCoverage = s.coverage.IsEmpty() || (x > s.coverage.MinX() && x < s.coverage.MaxX() &&
                                                               y > s.coverage.MinY() && y < s.coverage.MaxY());
            if (onSheet && inCoverage) covering.push_back(s.id);
        }
        // The base area is not among the scanned sheets, yet it is expected at the end of both
        // answers. The sheets were stored by rising ID, so that order is demanded as well.
        crossing.push_back(SYSTEM_AREA_ID);
        covering.push_back(SYSTEM_AREA_ID);
        EXPECT_EQ(IDs(*doc.AreasIntersecting(r)), crossing) << probe;
        EXPECT_EQ(IDs(*doc.AreaCoveragesContaining(x, y)), covering) << probe;
    }
}

TEST_F(Areas, DumpIDsWritesAFeatureIdFile) {
    namespace fs = std::filesystem;
    const std::string path = (platform::testing::testHome() / "ids.fid").string();
    Area(2, Mm(0, 0, 100, 100));
    for (std::int32_t id : {1, 2, 3}) Symbol(2, id, P(10.0 * id, 10));
    doc.DumpIDs(2, path.c_str());
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::vector<std::uint8_t> golden = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, golden);
    clsFeatureIDFile file(path);
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    // Reading the file back with clsFeatureIDFile checks that writer and reader agree: each
    // feature comes out paired with its area.
    clsFeatureIDPair pair{};
    while (file.Next(&pair) == clsFeatureIDFile::PAIR_DONE) pairs.emplace_back(pair.areaID, pair.featureID);
    EXPECT_EQ(pairs, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}, {2, 2}, {2, 3}}));

    doc.DumpIDs(55, path.c_str());
    // The file held three features a moment ago, so size 0 also shows that the old content is cut
    // off for an unknown area.
    EXPECT_EQ(fs::file_size(path), 0u) << "no such area: an empty file";
}

TEST_F(Areas, ExtentBoundsAndIDs) {
    Area(2, Mm(0, 0, 10, 10));
    // Lies far outside the sheet of 10 by 10 mm; the bounds grow without any feature being added.
    doc.ExtendBounds(Mm(500, 500, 1, 1), 2);
    EXPECT_TRUE(doc.GetArea(2)->GetFeatureBounds().Encloses(Mm(500, 500, 1, 1)));
    Rectangle extent;
    doc.GetExtent(&extent);
    EXPECT_TRUE(extent.Encloses(Mm(500, 500, 1, 1))) << "the base area grows with it";
    EXPECT_EQ(doc.NextFeatureID(2), 1);
    // Each call uses up a number although no feature was made, so a caller must not ask just to
    // look.
    EXPECT_EQ(doc.NextFeatureID(2), 2);
    // An area that the document lacks gives the unassigned value instead of a number.
    EXPECT_EQ(doc.NextFeatureID(42), UNASSIGNED_LONG);
    EXPECT_EQ(doc.GetAreaByID(2), doc.GetArea(2));
}

// Imported features wait in a batch of the document until EndImport hands them to their areas or
// AbortImport destroys them. Both take one area ID, or UNASSIGNED_LONG for everything that waits.
TEST_F(Areas, TheImportBatchHandsFeaturesToTheirAreas) {
    Area(3, Mm(0, 0, 100, 100));
    Area(5, Mm(0, 0, 100, 100));
    auto imported = [&](std::int32_t area, std::int32_t id) {
        auto* s = new clsSymbol(id, P(id, id));
        s->SetAreaID(area);
        EXPECT_EQ(doc.AddToImportList(s), 0);
        return s;
    };
    clsSymbol* first = imported(3, 1);
    imported(5, 1);
    imported(3, 2);
    EXPECT_EQ(doc.FindImportedFeature(3, 1), first);
    EXPECT_EQ(doc.TryFindFeature(1, 3, nullptr), first) << "the document's look-up finds it in the batch";
    doc.EndImport(UNASSIGNED_LONG);
    // Each pair is an area and the number of features it received. The features came in as 3, 5,
    // 3, but area 3 gets its two in a single import.
    EXPECT_EQ(world.Dataset(0).imports, (std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 2}, {5, 1}}));
    EXPECT_EQ(doc.GetImportCount(), 0);
    EXPECT_EQ(doc.GetFeatureCount(), 3);
    EXPECT_EQ(doc.FindImportedFeature(3, 1), nullptr);

    // An area with nothing waiting gets an empty list.
    doc.EndImport(3);
    EXPECT_EQ(world.Dataset(0).imports.back(), (std::pair<std::int32_t, std::int32_t>{3, 0}));

    // Aborting destroys what waits; an area the document lacks keeps its features waiting.
    bool gone = false;
    // Reports its own destruction through the flag, as the pointer cannot be examined once the
    // feature is gone.
    struct Tracked : clsSymbol {
        Tracked(bool* g) : clsSymbol(9, P(1, 1)), g(g) {}
        ~Tracked() override { *g = true; }
        bool* g;
    };
    auto* doomed = new Tracked(&gone);
    doomed->SetAreaID(5);
    doc.AddToImportList(doomed);
    imported(77, 1);
    // The expected message is queued before the call that shows it.
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "Imported features for area 77, which the document does not have");
    doc.EndImport(77);
    // The doomed symbol of area 5 and the one for area 77; the failed EndImport took neither away.
    EXPECT_EQ(doc.GetImportCount(), 2);
    doc.AbortImport(5);
    EXPECT_TRUE(gone);
    EXPECT_EQ(doc.GetImportCount(), 1);
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "Imported features for area 77, which the document does not have");
    doc.EndImport(UNASSIGNED_LONG);
    EXPECT_EQ(doc.GetImportCount(), 1) << "the lacking area's feature still waits";
    // A feature without an area joins the one for area 77. AbortImport(77) then removes only the
    // latter, which leaves this one for the last call to stumble on.
    imported(UNASSIGNED_LONG, 4);
    doc.AbortImport(77);
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "Imported features contain invalid area IDs");
    doc.AbortImport(UNASSIGNED_LONG);
    EXPECT_EQ(doc.GetImportCount(), 1) << "an unassigned area stops the walk";
}

// Merges area 2, with features 1 and 2, into area 3, which has a feature 1 of its own. A request
// lists one feature for a plain move and two when the ID is already taken in the destination. What
// the answer leaves in the list decides what happens.
TEST_F(Areas, MergingAskesTheHostAboutEachFeature) {
    struct Case {
        const char* what;
        std::function<void(clsValidationRequest&)> answer;
        std::vector<std::int32_t> destination;  // IDs in the destination afterwards
        bool clashKept;                         // the destination's feature 1 is the original
    } const cases[] = {
        {"no receiver: all move, renumbered", nullptr, {1, 2, 3}, true},
        {"list emptied: none moves", [](clsValidationRequest& r) { r.features->RemoveAll(); }, {1}, true},
        {"no answer (operation 0): all move", [](clsValidationRequest& r) { r.operation = 0; r.features->RemoveAll(); },
         {1, 2, 3}, true},
        {"clash trimmed to the source: it replaces the clash under its ID",
         [](clsValidationRequest& r) {
             if (r.features->GetCount() == 2) {
                 clsDrawnObject* clash = nullptr;
                 r.features->GetAt(1, &clash);
                 // Both features are collected before any is removed, since a removal would shift
                 // the positions that GetAt counts by.
                 std::vector<clsDrawnObject*> both;
                 for (std::int32_t i = 0; i < 2; ++i) {
                     clsDrawnObject* f = nullptr;
                     r.features->GetAt(i, &f);
                     both.push_back(f);
                 }
                 for (clsDrawnObject* f : both)
                     if (f->GetAreaID() == 3) r.features->Remove(f);
             }
         },
         {1, 2}, false},
        {"clash list emptied: the clashing one stays, the others move",
         [](clsValidationRequest& r) {
             if (r.features->GetCount() == 2) r.features->RemoveAll();
         },
         {1, 2}, true},
    };
    // Every case gets a document and world of its own, as a merge changes the destination for
    // good.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsCoreDoc fresh;
        MemoryWorld freshWorld{fresh, UNASSIGNED_LONG};
        clsCoreDoc* before = GetCoreApp()->SetDoc(&fresh);
        // The context is still the fixture, so this document's requests and progress arrive in the
        // same members.
        fresh.AddHandler(this, &Areas::Hear);
        for (std::int32_t id : {2, 3}) freshWorld.MakeArea(id)->SetSheetBounds(Mm(0, 0, 100, 100));
        for (std::int32_t id : {1, 2}) {
            auto* s = new clsSymbol(id, P(10.0 * id, 10));
            s->SetAreaID(2);
            ASSERT_EQ(fresh.AddFeature(s, nullptr), DOC_DONE);
        }
        // Placed away from the source's feature 1 at (10, 10), so that the position tells which of
        // the two holds the ID afterwards.
        auto* original = new clsSymbol(1, P(90, 90));
        original->SetAreaID(3);
        ASSERT_EQ(fresh.AddFeature(original, nullptr), DOC_DONE);
        // Set after the features are in place, so that the answer and the cleared progress concern
        // the merge alone.
        answer = c.answer;
        progress.clear();
        EXPECT_EQ(fresh.MergeAreas(2, 3), DOC_DONE);
        std::vector<std::int32_t> ids;
        for (std::int32_t id = 1; id < 10; ++id)
            if (fresh.TryFindFeature(id, 3, nullptr)) ids.push_back(id);
        EXPECT_EQ(ids, c.destination);
        // By position: a copy may reuse the address of the feature it replaced.
        clsDrawnObject* one = fresh.TryFindFeature(1, 3, nullptr);
        ASSERT_NE(one, nullptr);
        clsDPoint at;
        one->GetPosition(&at);
        EXPECT_EQ(at == P(90, 90), c.clashKept);
        // The percentage is told before each feature: 0 * 100 / 2 = 0 and 1 * 100 / 2 = 50. No 100
        // follows at the end.
        EXPECT_EQ(progress, (std::vector<std::int16_t>{0, 50}));
        // Merging copies, so the two source features still count: 2 + 3 = 5 when all of them move.
        EXPECT_EQ(fresh.GetFeatureCount(), static_cast<std::int32_t>(2 + ids.size())) << "the source keeps its own";
        // Handler and current document are put back before fresh is destroyed at the end of the
        // loop body.
        fresh.RemoveHandler(this);
        GetCoreApp()->SetDoc(before);
        answer = nullptr;
    }
}

TEST_F(Areas, AFailedInsertionEndsTheMergeWithAFailure) {
    // Area 2 of source 1, which is 65538. The destination then lies in another dataset than the
    // source, and the failure can be set for it alone.
    constexpr std::int32_t ELSEWHERE = (1 << 16) | 2;
    world.MakeArea(2);
    world.MakeArea(ELSEWHERE);
    for (std::int32_t id : {1, 2}) Symbol(2, id, P(id, id));
    world.Dataset(1).failAdd = true;
    EXPECT_EQ(doc.MergeAreas(2, ELSEWHERE), DOC_FAILED);
    EXPECT_EQ(progress.size(), 1u) << "the walk ended at the first failure";
    // Both source features are still there and nothing arrived in the destination.
    EXPECT_EQ(doc.GetFeatureCount(), 2);
}

// The read-only document answers without examining a single feature. The second run, with the same
// query and the document writable again, shows that the filter does let the symbol through.
TEST_F(Areas, AQueryForEditableObjectsFindsNothingInAReadOnlyDocument) {
    Area(2, Mm(0, 0, 100, 100));
    Symbol(2, 1, P(1, 1));
    struct Counting : clsQuery {
        bool Examine(clsDrawnObject*) override {
            ++seen;
            return false;
        }
        int seen = 0;
    } query;
    query.GetContext().SetEditableFilter(1);
    doc.SetReadOnly(true);
    EXPECT_EQ(doc.RunQuery(&query, 0), 0);
    EXPECT_EQ(query.seen, 0);
    doc.SetReadOnly(false);
    doc.RunQuery(&query, 0);
    EXPECT_EQ(query.seen, 1);
}

}  // namespace areas
