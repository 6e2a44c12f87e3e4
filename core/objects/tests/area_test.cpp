/*
 * Checks an area's lifetime, feature IDs, neighbour queries, annotation tile mask and transfer
 * interfaces. Neighbour queries find other areas through the application's current document, so
 * those tests build a CurrentDocAreas, add areas by ID with their sheet rectangles and ask one
 * area about another. That helper swaps its own document in and puts the old one back, which keeps
 * the tests independent of each other. AddSquare grows a coverage region where the result depends
 * on covered ground, and Areas turns a result list into a vector that can be compared whole.
 */
#include "core/objects/AREA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/tests/area_testing.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/INFOBLK.h"
#include "core/view/COREAPP.h"

namespace {

// A document made current for the scope, its world holding the areas added.
struct CurrentDocAreas {
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc, UNASSIGNED_LONG};
    // Declared last, so doc and world are already built when the constructor makes doc current.
    // SetDoc returns the document it replaces.
    clsCoreDoc* previous;
    CurrentDocAreas() : previous(GetCoreApp()->SetDoc(&doc)) {}
    // Runs before world and doc are destroyed, so the application is not left pointing at a dead
    // document.
    ~CurrentDocAreas() { GetCoreApp()->SetDoc(previous); }
    clsArea* Add(std::int32_t id, const Rectangle& sheet) {
        clsArea* a = world.MakeArea(id);
        a->SetSheetBounds(sheet);
        return a;
    }
};

// GetAt copies the stored pointer into a. List order is kept, so comparing the result also checks
// the order of the areas.
std::vector<clsArea*> Areas(clsList* list) {
    std::vector<clsArea*> out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsArea* a = nullptr;
        list->GetAt(i, &a);
        out.push_back(a);
    }
    return out;
}

// Gives the ring its four corners without repeating the first. A fatal assertion here leaves only
// this helper, not the calling test, which then goes on with the region as it is.
void AddSquare(clsPolyRegion& region, double x0, double y0, double x1, double y1) {
    clsDPoint pts[4] = {clsDPoint(x0, y0), clsDPoint(x0, y1), clsDPoint(x1, y1), clsDPoint(x1, y0)};
    PointRun run{pts, 4};
    ASSERT_TRUE(region.UnionRing(run));
}

// Answers the typed-part request with a part of another type than the info-block container.
class OtherInfo : public clsUnknown, public clsInfoBlock {
public:
    // Starts with one reference, which belongs to the code that creates the object.
    OtherInfo() : clsInfoBlock(0x123) { m_cRef = 1; }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // The cast picks the clsInfoBlock part, whose address can differ from that of the
        // clsUnknown part; a void pointer could not be corrected later.
        if (iid == IID_TypedInfoBlock) {
            *out = static_cast<clsInfoBlock*>(this);
            return S_OK;
        }
        return clsUnknown::QueryInterface(iid, out);
    }
};

}  // namespace

TEST(Area, ConstructionSetsTheFieldsAndStampsTheTime) {
    // The clock is read on both sides of the construction, so the check holds even when a second
    // ticks over in between: before 99, stamp 100, after 100.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    auto* area = new clsArea("sheet.dat", 7, false);
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_EQ(area->GetFileName(), "sheet.dat");
    EXPECT_EQ(area->GetAreaID(), 7);
    EXPECT_FALSE(area->IsSystemArea());
    EXPECT_EQ(area->GetScale(), 1);  // set before any loader does
    EXPECT_TRUE(area->GetCoverage().IsEmpty());
    EXPECT_FALSE(area->HasFeatureIDPool());
    EXPECT_TRUE(area->GetDrawsOutlineAndGrid());
    EXPECT_EQ(AnnotationOf(*area), (AreaAnnotation{"", 1, 1, 20 * METRE, 1.0}));
    EXPECT_EQ(area->GetNUSLAnnotation(), "");
    EXPECT_GE(area->GetTimestamp().GetValue(), before);
    EXPECT_LE(area->GetTimestamp().GetValue(), after);
    area->SetTimestamp(clsTimestamp(0));
    EXPECT_EQ(area->GetTimestamp().GetValue(), 0u);
    // Release returns the number of references left. Zero means construction's reference was the
    // last, so area must not be touched after this.
    EXPECT_EQ(area->Release(), 0u);

    // An area built with ID 1 is the system area. This one lives on the stack, so it is not
    // released.
    clsArea system("s", 1, false);
    EXPECT_TRUE(system.IsSystemArea());
    system.SetAreaID(2);  // decided at construction only
    EXPECT_TRUE(system.IsSystemArea());
}

// Automation objects over an area find it gone once its last reference is released.
TEST(Area, TheLastReleaseEndsTheWeakLinks) {
    auto* area = new clsArea("a", 2, false);
    // The link adds no reference of its own. Construction and AddRef make two, so the first
    // Release leaves the area alive and the second ends it.
    const clsWeakLink<clsArea> link(area);
    area->AddRef();
    area->Release();
    EXPECT_EQ(link.Get(), area) << "still referenced";
    EXPECT_EQ(area->Release(), 0u);
    EXPECT_EQ(link.Get(), nullptr);
}

TEST(AreaFeatureIDs, CounterStartsAtOneAndOnlyRises) {
    clsArea area("a", 2, false);
    // Until the first ID is handed out, peeking gives NO_FEATURE_ID, although the next call
    // returns 1.
    EXPECT_EQ(area.PeekNextFeatureID(), clsArea::NO_FEATURE_ID);
    EXPECT_EQ(area.NextFeatureID(), 1u);
    EXPECT_EQ(area.NextFeatureID(), 2u);
    area.SetNextFeatureID(1);  // lower: ignored
    // IDs 1 and 2 are in use and the counter stands at 3; going back to 1 would hand out
    // duplicates.
    EXPECT_EQ(area.PeekNextFeatureID(), 3u);
    area.SetNextFeatureID(50);
    EXPECT_EQ(area.NextFeatureID(), 50u);
    area.ResetNextFeatureID();
    EXPECT_EQ(area.PeekNextFeatureID(), clsArea::NO_FEATURE_ID);
    area.SetNextFeatureID(5);  // any value after a reset
    EXPECT_EQ(area.NextFeatureID(), 5u);
}

TEST(AreaFeatureIDs, PoolHandsOutWhatACounterWouldUntilIDsAreTakenElsewhere) {
    clsArea pooled("a", 2, true);
    clsArea counted("b", 3, false);
    ASSERT_TRUE(pooled.HasFeatureIDPool());
    for (int i = 0; i < 100; ++i) {
        // The two kinds differ only before the first ID: a fresh pool already peeks 1, a fresh
        // counter NO_FEATURE_ID.
        ASSERT_EQ(pooled.PeekNextFeatureID(), i == 0 ? 1u : counted.PeekNextFeatureID());
        ASSERT_EQ(pooled.NextFeatureID(), counted.NextFeatureID());
    }
    // The pool skips IDs taken by others; the counter would not.
    ASSERT_TRUE(pooled.GetFeatureIDPool()->Take(101));
    // The loop used up IDs 1 to 100 and 101 was taken directly, so the lowest free one is 102.
    EXPECT_EQ(pooled.NextFeatureID(), 102u);
    pooled.SetNextFeatureID(5000);  // no effect with a pool
    EXPECT_EQ(pooled.PeekNextFeatureID(), 103u);
    ASSERT_TRUE(pooled.GetFeatureIDPool()->Release(7));
    // A released ID is used again before higher ones: 7 comes ahead of 103.
    EXPECT_EQ(pooled.NextFeatureID(), 7u);
    pooled.ResetNextFeatureID();
    EXPECT_EQ(pooled.NextFeatureID(), 1u);
    EXPECT_EQ(pooled.NextFeatureID(), 2u);
}

TEST(AreaNeighbours, EdgeFlagsFromBothSides) {
    const Rectangle sheet(0, 0, 100 * METRE, 100 * METRE);
    struct Case {
        const char* name;
        Rectangle other;
        std::int16_t mine, theirs;
    };
    // Rectangles are x, y, width and height, with north towards larger y. A flag needs a shared
    // stretch of side: the first case starts at y = 100 m, where the sheet ends, and shares x from
    // 50 m to 100 m. The corner case shares a single point, the gap case misses by one core unit
    // and the overlapping sheets have no sides that coincide, so these three give 0 both ways.
    const Case cases[] = {
        {"above, overlapping in x", Rectangle(50 * METRE, 100 * METRE, 100 * METRE, 100 * METRE), noNorth, noSouth},
        {"stacked exactly above", Rectangle(0, 100 * METRE, 100 * METRE, 100 * METRE), noNorth, noSouth},
        {"below", Rectangle(0, -100 * METRE, 100 * METRE, 100 * METRE), noSouth, noNorth},
        {"left", Rectangle(-100 * METRE, 20 * METRE, 100 * METRE, 10 * METRE), noWest, noEast},
        {"right", Rectangle(100 * METRE, -50 * METRE, 100 * METRE, 100 * METRE), noEast, noWest},
        {"corner only", Rectangle(100 * METRE, 100 * METRE, 100 * METRE, 100 * METRE), 0, 0},
        {"gap", Rectangle(0, 100 * METRE + 1, 100 * METRE, 100 * METRE), 0, 0},
        {"overlapping sheets", Rectangle(50 * METRE, 50 * METRE, 100 * METRE, 100 * METRE), 0, 0},
    };
    for (const Case& c : cases) {
        // A new document for each case lets IDs 2 and 3 be used again.
        CurrentDocAreas docs;
        clsArea* a = docs.Add(2, sheet);
        clsArea* b = docs.Add(3, c.other);
        EXPECT_EQ(a->IsNeighbourOf(3), c.mine) << c.name;
        EXPECT_EQ(b->IsNeighbourOf(2), c.theirs) << c.name;
    }
}

TEST(AreaNeighbours, NoAnswerForItselfTheSystemAreaMissingAreasOrNoDocument) {
    const Rectangle sheet(0, 0, 100 * METRE, 100 * METRE);
    const Rectangle above(0, 100 * METRE, 100 * METRE, 100 * METRE);
    {
        CurrentDocAreas docs;
        clsArea* a = docs.Add(2, sheet);
        // Lies exactly above the sheet, so only its ID of 1 keeps it from being the north
        // neighbour.
        docs.Add(1, above);
        EXPECT_EQ(a->IsNeighbourOf(2), 0);
        EXPECT_EQ(a->IsNeighbourOf(1), 0);
        EXPECT_EQ(a->IsNeighbourOf(99), 0);
        // Given no list, the method makes one, which the caller owns.
        std::unique_ptr<clsList> list(a->NeighboursOf(noNorth, nullptr));
        EXPECT_TRUE(list->IsEmpty());
    }
    // The old document must be put back at the end, or later tests would run without one. The
    // checks in between are EXPECT, not ASSERT, so a failure cannot skip that step.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    clsArea lone("a", 2, false);
    lone.SetSheetBounds(sheet);
    EXPECT_EQ(lone.IsNeighbourOf(3), 0);
    std::unique_ptr<clsList> list(lone.NeighboursOf(15, nullptr));
    EXPECT_TRUE(list->IsEmpty());
    GetCoreApp()->SetDoc(previous);
}

TEST(AreaNeighbours, ListsTheAreasOnTheSidesAskedOnceEach) {
    CurrentDocAreas docs;
    clsArea* a = docs.Add(2, Rectangle(0, 0, 100 * METRE, 100 * METRE));
    clsArea* north = docs.Add(3, Rectangle(0, 100 * METRE, 100 * METRE, 100 * METRE));
    clsArea* west = docs.Add(4, Rectangle(-100 * METRE, 0, 100 * METRE, 100 * METRE));
    clsArea* east = docs.Add(5, Rectangle(100 * METRE, 0, 100 * METRE, 100 * METRE));
    docs.Add(6, Rectangle(500 * METRE, 500 * METRE, 10 * METRE, 10 * METRE));  // far away

    std::unique_ptr<clsList> all(a->NeighboursOf(noNorth | noSouth | noEast | noWest, nullptr));
    // The areas come in the order they were added, which is also ID order here. The south side is
    // asked for too, but nothing lies there.
    EXPECT_EQ(Areas(all.get()), (std::vector<clsArea*>{north, west, east}));

    clsList given(sizeof(clsArea*), nullptr);
    given.Add(&a);  // emptied first
    EXPECT_EQ(a->NeighboursOf(noEast | noSouth, &given), &given);
    EXPECT_EQ(Areas(&given), (std::vector<clsArea*>{east}));
    // With no side asked for, the list is still emptied and handed back.
    EXPECT_EQ(a->NeighboursOf(0, &given), &given);
    EXPECT_TRUE(given.IsEmpty());
}

TEST(AreaTileMask, EmptyCoverageCountsEveryTile) {
    clsArea area("a", 2, false);
    // One bit stands for one tile, 32 to a word. While the coverage is empty whole words are
    // filled, so bits beyond the single default tile are set as well.
    const std::uint32_t* one = area.GetAnnotationTileMask();
    EXPECT_EQ(area.GetAnnotationTileMaskWords(), 1);
    EXPECT_EQ(one[0], 0xFFFFFFFFu);
    area.SetAnnotation("t", 8, 4, 1.0, 0.5);
    const std::uint32_t* two = area.GetAnnotationTileMask();
    // 8 x 4 tiles would just fit one word, yet there are two. The count behaves like tiles / 32 +
    // 1: 1 for one tile, 2 for 32, and 1 for none.
    ASSERT_EQ(area.GetAnnotationTileMaskWords(), 2);
    EXPECT_EQ(two[0], 0xFFFFFFFFu);
    EXPECT_EQ(two[1], 0xFFFFFFFFu);
    area.SetAnnotation("t", 0, -3, 1.0, 0.5);  // no tiles: one word, nothing read past it
    // Once something is covered, the rule that counts every tile stops applying; with no tiles to
    // test, the one word stays 0.
    AddSquare(area.GetCoverage(), 0, 0, 10 * METRE, 10 * METRE);
    ASSERT_EQ(area.GetAnnotationTileMaskWords(), 1);
    EXPECT_EQ(area.GetAnnotationTileMask()[0], 0u);
}

TEST(AreaTileMask, BitsFollowTheCoverageRowsFromTheTopAndFollowItsChanges) {
    clsArea area("a", 2, false);
    area.SetSheetBounds(Rectangle(0, 0, 400 * METRE, 200 * METRE));
    // Cuts the sheet into tiles of 100 m by 100 m, with bit number row * 4 + column.
    area.SetAnnotation("", 4, 2, 1.0, 1.0);
    // The top-left tile (row 0 is the top) and the bottom-right one.
    AddSquare(area.GetCoverage(), 0, 100 * METRE, 100 * METRE, 200 * METRE);
    AddSquare(area.GetCoverage(), 300 * METRE, 0, 400 * METRE, 100 * METRE);
    // The bottom-right tile is row 1, column 3, so bit 1 * 4 + 3 = 7. Tiles that only touch a
    // covered square along a side stay clear.
    EXPECT_EQ(area.GetAnnotationTileMask()[0], (1u << 0) | (1u << 7));
    const std::uint32_t* cached = area.GetAnnotationTileMask();
    // With nothing changed in between, the same storage is returned.
    EXPECT_EQ(cached, area.GetAnnotationTileMask());

    AddSquare(area.GetCoverage(), 100 * METRE, 0, 300 * METRE, 200 * METRE);  // the middle columns too
    // Columns 1 and 2 add bits 1, 2, 5 and 6. Only the top-right tile (3) and the bottom-left one
    // (4) stay clear, which makes 0xE7. The region was changed through GetCoverage alone, so the
    // area has to notice the change by itself.
    EXPECT_EQ(area.GetAnnotationTileMask()[0], 0xFFu & ~((1u << 3) | (1u << 4)));
}

TEST(AreaTransfer, QueryInterfaceAndTheNameAndBounds) {
    clsArea* area = new clsArea("file.dat", 4, false);
    void* out = nullptr;
    ASSERT_EQ(area->QueryInterface(IID_IMapTransferArea, &out), S_OK);
    auto* transfer = static_cast<IMapTransferArea*>(out);
    ASSERT_EQ(area->QueryInterface(IID_MapTransferObject, &out), S_OK);
    // COM tells objects apart by their IUnknown address, so each way of asking for it must give
    // the same pointer.
    EXPECT_EQ(out, static_cast<IUnknown*>(static_cast<clsUnknown*>(area)));
    ASSERT_EQ(transfer->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(static_cast<clsUnknown*>(area)));
    const IID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // Set to something beforehand, so the check below proves that a refusal clears the pointer.
    out = area;
    EXPECT_EQ(area->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    const char* name = nullptr;
    ASSERT_EQ(transfer->GetName(&name), S_OK);
    EXPECT_STREQ(name, "file.dat");
    transfer->SetName("other.dat");
    EXPECT_EQ(area->GetFileName(), "other.dat");
    transfer->SetAreaID(9);
    std::int32_t id = 0;
    transfer->GetAreaID(&id);
    EXPECT_EQ(id, 9);
    transfer->SetSheetBounds(Rectangle(1, 2, 3, 4));
    Rectangle r;
    transfer->GetSheetBounds(&r);
    // The rectangle holds y = 2 and height 4, so its upper edge is at 6.
    EXPECT_EQ(r.MaxY(), 6);
    EXPECT_EQ(transfer->GetSheetBounds(nullptr), E_POINTER);

    // Three references taken above, one from construction.
    EXPECT_EQ(transfer->Release(), 3u);
    area->Release();
    area->Release();
    EXPECT_EQ(area->Release(), 0u);
}

TEST(AreaTransfer, InfoObjectIsHeldByReferenceAndAnsweredByType) {
    clsArea area("a", 2, false);
    // Starts non-null to show that the failing call clears it.
    void* out = &area;
    EXPECT_EQ(area.GetInfoObject(&out), E_FAIL);  // none yet
    EXPECT_EQ(out, nullptr);

    auto* blocks = new clsInfoBlocks();  // the giver's reference
    ASSERT_EQ(area.SetInfoObject(static_cast<IMapInfoBlocks*>(blocks)), S_OK);
    EXPECT_EQ(area.GetInfoBlocks(), static_cast<clsTypeTag*>(blocks));
    EXPECT_EQ(blocks->GetRefCount(), 2u);  // and the area's own
    ASSERT_EQ(area.SetInfoObject(static_cast<IMapInfoBlocks*>(blocks)), S_OK);  // the same again: kept
    EXPECT_EQ(blocks->GetRefCount(), 2u);
    EXPECT_EQ(blocks->Release(), 1u);  // the giver lets go; the area's block lives on
    ASSERT_EQ(area.GetInfoObject(&out), S_OK);
    EXPECT_EQ(out, static_cast<IMapInfoBlocks*>(blocks));
    EXPECT_EQ(blocks->GetRefCount(), 2u);  // the caller's reference
    static_cast<IMapInfoBlocks*>(out)->Release();

    auto* other = new OtherInfo();  // replaces the container, whose last reference goes
    ASSERT_EQ(area.SetInfoObject(other), S_OK);
    out = &area;
    // An object is held, but it is not the info-block container, so the request fails just as with
    // no object at all.
    EXPECT_EQ(area.GetInfoObject(&out), E_FAIL);
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(area.SetInfoObject(nullptr), S_OK);  // deletes it, keeps none
    EXPECT_EQ(area.GetInfoBlocks(), nullptr);
}

TEST(AreaCoverageNeighbours, CoveragesThatTouchOrCrossMeetThoseApartDoNot) {
    CurrentDocAreas docs;
    clsArea* a = docs.Add(2, Rectangle(0, 0, 100 * METRE, 100 * METRE));
    clsArea* touching = docs.Add(3, Rectangle(100 * METRE, 0, 100 * METRE, 100 * METRE));
    // Has the same sheet as touching, but its coverage starts 50 m further east. This shows that
    // coverages decide here, not sheets.
    clsArea* apart = docs.Add(4, Rectangle(100 * METRE, 0, 100 * METRE, 100 * METRE));
    clsArea* crossing = docs.Add(5, Rectangle(0, 100 * METRE, 100 * METRE, 100 * METRE));
    clsArea* system = docs.Add(1, Rectangle(0, 0, 100 * METRE, 100 * METRE));
    AddSquare(a->GetCoverage(), 0, 0, 100 * METRE, 100 * METRE);
    AddSquare(touching->GetCoverage(), 100 * METRE, 20 * METRE, 200 * METRE, 80 * METRE);
    AddSquare(apart->GetCoverage(), 150 * METRE, 0, 200 * METRE, 100 * METRE);
    // Reaches beyond its own sheet and overlaps the top 10 m of a's coverage.
    AddSquare(crossing->GetCoverage(), 50 * METRE, 90 * METRE, 150 * METRE, 200 * METRE);
    // The same ground as a, so only the system area's ID keeps it out of the results.
    AddSquare(system->GetCoverage(), 0, 0, 100 * METRE, 100 * METRE);

    EXPECT_TRUE(a->IsNeighbourOfCoverage(3));
    EXPECT_TRUE(touching->IsNeighbourOfCoverage(2));
    EXPECT_FALSE(a->IsNeighbourOfCoverage(4));
    EXPECT_TRUE(a->IsNeighbourOfCoverage(5));
    EXPECT_FALSE(a->IsNeighbourOfCoverage(2));
    EXPECT_FALSE(a->IsNeighbourOfCoverage(1));
    EXPECT_FALSE(a->IsNeighbourOfCoverage(99));

    std::unique_ptr<clsList> list(a->NeighboursOfCoverage(nullptr));
    // Looked up with std::find below, so the order of the list does not matter here.
    std::vector<clsArea*> found = Areas(list.get());
    EXPECT_NE(std::find(found.begin(), found.end(), touching), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), crossing), found.end());
    for (clsArea* f : found) {
        EXPECT_NE(f, apart);
        EXPECT_NE(f, system);
    }

    // The edges of the touching coverage lie on the shared side, x = 100 m.
    std::unique_ptr<clsList> edges(a->NeighboursOfCoverageEdges(3, nullptr));
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_GT(edges->GetCount(), 0);
    for (std::int32_t i = 0; i < edges->GetCount(); ++i) {
        clsSegment s;
        edges->GetAt(i, &s);
        // One end on the shared side is enough, so an edge that runs away from it also passes.
        EXPECT_TRUE(s.GetStart().x == 100 * METRE || s.GetEnd().x == 100 * METRE);
    }
    std::unique_ptr<clsList> all(a->NeighboursOfCoverageEdges(clsArea::ALL_AREAS, nullptr));
    // ALL_AREAS also brings in the edges of the crossing area, so there must be more than from
    // area 3 alone.
    EXPECT_GT(all->GetCount(), edges->GetCount());
    std::unique_ptr<clsList> none(a->NeighboursOfCoverageEdges(4, nullptr));
    EXPECT_TRUE(none->IsEmpty());
    EXPECT_TRUE(std::unique_ptr<clsList>(a->NeighboursOfCoverageEdges(1, nullptr))->IsEmpty());

    // As above, only non-fatal checks may stand between this and the restoring call.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    EXPECT_FALSE(a->IsNeighbourOfCoverage(3));
    EXPECT_TRUE(std::unique_ptr<clsList>(a->NeighboursOfCoverage(nullptr))->IsEmpty());
    GetCoreApp()->SetDoc(previous);
}
