/*
 * Exercises a container dataset through small in-memory children: its maps from area and source
 * numbers to children, the notices that edit those maps, and its most-recently-used list. The maps
 * are filled directly with SetAreaDataset and SetSourceDataset, or through OnNotify with a
 * clsDatasetPair, and are then read back as sorted keys or by lookup. An area number carries its
 * source number in the high 16 bits, which ties the two maps together. MRU results go through
 * MRUOrder, which walks the links both ways, so a list broken in one direction also fails.
 */
#include "core/storage/CNTNRDS.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/storage/DATASRC.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"

using dstest::TestContainer;
using dstest::TestDataset;
using stgtest::QuietReports;

namespace {

// A child with a chosen type name and bounds.
class NamedDataset : public TestDataset {
public:
    // Keeps the pointer, not a copy of the text, so the name has to outlive the dataset. The tests
    // pass string literals.
    NamedDataset(const char* name, std::uint32_t id) : TestDataset(id), m_pName(name) {}
    const char* GetTypeName() const override { return m_pName; }
    Rectangle GetBounds() override { return bounds; }
    Rectangle bounds;

private:
    const char* m_pName;
};

// Counts the hook's calls.
class CountingContainer : public TestContainer {
public:
    // Rises on a touch that leaves the order as it was too, but not on a refused removal; the MRU
    // tests below count on both.
    int changes = 0;

protected:
    void OnMRUChanged() override { ++changes; }
};

// Reads the entries by position, so the result shows the map's stored order and not just its
// contents. The qualified call selects the positional GetAt of the list base.
std::vector<std::uint32_t> Keys(clsDatasetMap& map) {
    std::vector<std::uint32_t> keys;
    for (std::int32_t i = 0; i < map.GetCount(); ++i) {
        clsDatasetMapEntry entry{};
        map.clsList::GetAt(i, &entry);
        keys.push_back(entry.key);
    }
    return keys;
}

// The MRU list from head to tail, checked against the walk from tail to head.
std::vector<clsDataset*> MRUOrder(const clsContainerDataset& c) {
    std::vector<clsDataset*> forward;
    for (clsDataset* d = c.GetMRUHead(); d; d = clsContainerDataset::OlderInMRU(d)) forward.push_back(d);
    std::vector<clsDataset*> backward;
    // Inserting at the front turns the tail-to-head walk round, so both vectors read from newest
    // to oldest and can be compared directly.
    for (clsDataset* d = c.GetMRUTail(); d; d = clsContainerDataset::NewerInMRU(d)) backward.insert(backward.begin(), d);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<std::size_t>(c.GetMRUCount()), forward.size());
    return forward;
}

// Returns the address of the caller's record, so the record must live as long as the pair that
// points to it.
clsDatasource* SourceWithID(clsDatasource& record, std::uint16_t id) {
    record.SetSourceID(id);
    return &record;
}

}  // namespace

TEST(ContainerDataset, TypeAndDefaults) {
    TestContainer c(1);
    EXPECT_STREQ(c.GetTypeName(), "DSCntnr");
    EXPECT_EQ(c.GetTypeID(), DSCLASS_CONTAINER);
    EXPECT_TRUE(c.IsKindOf(DSCLASS_CONTAINER));
    EXPECT_TRUE(c.IsKindOf(DSCLASS_ROOT));
    EXPECT_FALSE(c.IsKindOf(DSCLASS_WORLD));
    // The largest 32-bit signed value, where the plain dataset base answers the smallest.
    EXPECT_EQ(c.GetIdlePriority(), 0x7fffffff);
}

// A storage name is up to five characters of the type name followed by the ID as three base-36
// digits. ID 40 is 1*36+4, giving "014", and 1295 is 35*36+35, giving "0ZZ". Three digits hold
// 46656 values, so larger IDs wrap: 46656 becomes "000" and 0xFFFFFFFF leaves 2559, which is
// 1*1296+35*36+3, or "1Z3". Children of one type whose IDs lie 46656 apart therefore get the same
// name.
TEST(ContainerDataset, StorageNamesOfChildren) {
    struct Case {
        const char* typeName;
        std::uint32_t id;
        const char* expected;
    };
    const Case cases[] = {
        {"DSNative", 10, "DSNat00A"}, {"DSDMgr", 40, "DSDMg014"},   {"DSDLVec", 1295, "DSDLV0ZZ"},
        {"DSDLVec", 46655, "DSDLVZZZ"}, {"DSDLVec", 46656, "DSDLV000"}, {"DSDLVec", 0xFFFFFFFF, "DSDLV1Z3"},
        {"DSX", 1, "DSX001"},
    };
    for (const Case& c : cases) {
        NamedDataset child(c.typeName, c.id);
        EXPECT_EQ(clsContainerDataset::MakeStorageName(&child), c.expected) << c.typeName << " " << c.id;
    }
}

// Area numbers are passed as signed integers but ordered as unsigned ones. A signed comparison
// would put 0xFFFF0001, which is -65535, ahead of 0x00000001, and the range operations on sources
// above 0x7FFF would then look in the wrong place.
TEST(ContainerDataset, MapsOrderKeysAsUnsignedValues) {
    TestContainer c(1);
    TestDataset a(2), b(3);
    // Keys on both sides of the sign bit, added out of order.
    const std::uint32_t keys[] = {0xFFFF0001u, 0x00010001u, 0x80000001u, 0x7FFF0001u, 0x00000001u};
    // Keys with the top bit set go to b and the others to a, so a lookup that lands on the wrong
    // side of the sign bit returns the wrong child.
    for (std::uint32_t key : keys) c.SetAreaDataset(static_cast<std::int32_t>(key), (key & 0x80000000u) ? &b : &a);
    EXPECT_EQ(Keys(c.GetAreaMap()),
              (std::vector<std::uint32_t>{0x00000001u, 0x00010001u, 0x7FFF0001u, 0x80000001u, 0xFFFF0001u}));
    for (std::uint32_t key : keys)
        EXPECT_EQ(c.FindDatasetOfArea(static_cast<std::int32_t>(key)), (key & 0x80000000u) ? &b : &a) << key;
    // This key is absent but falls between two present ones, so a search that settles for the
    // nearest entry would fail here.
    EXPECT_EQ(c.FindDatasetOfArea(0x00020001), nullptr);
    EXPECT_EQ(c.GetAreaCount(), 5);

    // Setting a key again replaces its entry.
    c.SetAreaDataset(0x00010001, &b);
    EXPECT_EQ(c.FindDatasetOfArea(0x00010001), &b);
    EXPECT_EQ(c.GetAreaCount(), 5);
    c.RemoveAreaDataset(0x00010001);
    EXPECT_EQ(c.FindDatasetOfArea(0x00010001), nullptr);

    // 0xFFFF is the highest 16-bit source number. Source 1 is set twice and ends with the later
    // child, so three calls leave two entries.
    c.SetSourceDataset(0xFFFF, &a);
    c.SetSourceDataset(1, &b);
    c.SetSourceDataset(1, &a);
    EXPECT_EQ(c.FindDatasetOfSource(0xFFFF), &a);
    EXPECT_EQ(c.FindDatasetOfSource(1), &a);
    EXPECT_EQ(c.GetSourceMap().GetCount(), 2);
}

// The range of source n runs from n<<16 up to n<<16 | 0xFFFF. For source 3 that is 0x30000 to
// 0x3FFFF, so 0x2FFFF and 0x40000, its direct neighbours, must survive.
TEST(ContainerDataset, DroppingASourceDropsItsWholeRangeOfAreaNumbers) {
    struct Case {
        std::uint16_t source;
        std::vector<std::uint32_t> remaining;
    };
    // 0x37FFF and 0x38000 lie on both sides of the low half's sign bit. The last two keys belong
    // to source 0xFFFF, where computing an exclusive end as start + 0x10000 would wrap to 0 in 32
    // bits.
    const std::vector<std::uint32_t> all = {0x2FFFFu, 0x30000u, 0x30001u, 0x37FFFu, 0x38000u, 0x3FFFFu,
                                            0x40000u, 0xFFFF0000u, 0xFFFFFFFEu};
    const Case cases[] = {
        {3, {0x2FFFFu, 0x40000u, 0xFFFF0000u, 0xFFFFFFFEu}},
        {0xFFFF, {0x2FFFFu, 0x30000u, 0x30001u, 0x37FFFu, 0x38000u, 0x3FFFFu, 0x40000u}},
        {5, all},
    };
    for (const Case& k : cases) {
        TestContainer c(1);
        TestDataset child(2);
        for (std::uint32_t key : all) c.SetAreaDataset(static_cast<std::int32_t>(key), &child);
        clsDatasource record;
        // The pair names the child first and the source second; the source's ID selects the range
        // to drop.
        clsDatasetPair pair{&child, SourceWithID(record, k.source)};
        c.OnNotify(DSN_SOURCE_AREAS_DROPPED, &pair, &child, nullptr);
        EXPECT_EQ(Keys(c.GetAreaMap()), k.remaining) << k.source;
    }

    // Named by the container itself: every area goes.
    TestContainer c(1);
    for (std::uint32_t key : all) c.SetAreaDataset(static_cast<std::int32_t>(key), &c);
    // The pair has no source here, so the dataset member alone tells the container to empty the
    // map.
    clsDatasetPair self{&c, nullptr};
    c.OnNotify(DSN_SOURCE_AREAS_DROPPED, &self, &c, nullptr);
    EXPECT_EQ(c.GetAreaCount(), 0);
}

TEST(ContainerDataset, ConnectionNoticesKeepTheSourceMap) {
    TestContainer c(1);
    TestDataset a(2), b(3);
    // Registers the container as listener of a, so a.Notify reaches c.OnNotify by way of the
    // callback. The notice for b goes to OnNotify directly, which covers both ways in.
    a.AddHandler(&c, clsDataset::GetNotifyCallback());
    clsDatasource ra, rb;
    clsDatasetPair pa{&a, SourceWithID(ra, 4)};
    clsDatasetPair pb{&b, SourceWithID(rb, 9)};
    a.Notify(DSN_SOURCE_CONNECTED, &pa);
    c.OnNotify(DSN_SOURCE_CONNECTED, &pb, &b, nullptr);
    EXPECT_EQ(c.FindDatasetOfSource(4), &a);
    EXPECT_EQ(c.FindDatasetOfSource(9), &b);

    // A disconnection removes the entry of that dataset only.
    clsDatasetPair wrong{&b, &ra};
    c.OnNotify(DSN_SOURCE_DISCONNECTED, &wrong, &b, nullptr);
    EXPECT_EQ(c.FindDatasetOfSource(4), &a);
    a.Notify(DSN_SOURCE_DISCONNECTED, &pa);
    EXPECT_EQ(c.FindDatasetOfSource(4), nullptr);
    EXPECT_EQ(c.FindDatasetOfSource(9), &b);
    a.RemoveHandler(&c);
}

namespace {

// The context is the address of the caller's map pointer, and the notice's parameter is stored
// there. Other codes leave it untouched.
void KeepMap(std::int32_t code, void* parameter, void*, void* context, bool*) {
    if (code == DSN_EXCHANGE_AREA_MAPS) *static_cast<clsDatasetMap**>(context) = static_cast<clsDatasetMap*>(parameter);
}

}  // namespace

TEST(ContainerDataset, AreaMapsAreExchangedAsOneBlock) {
    TestContainer c(1);
    TestDataset child(2);
    c.SetAreaDataset(0x10001, &child);
    c.SetAreaDataset(0x50001, &child);

    // A request: the container hands its own map to its listeners.
    clsDatasetMap* handed = nullptr;
    c.AddHandler(&handed, &KeepMap);
    // A null parameter makes this notice a request. The answer comes back as a notice of the same
    // code carrying the address of the live map, not of a copy.
    c.OnNotify(DSN_EXCHANGE_AREA_MAPS, nullptr, &child, nullptr);
    EXPECT_EQ(handed, &c.GetAreaMap());
    c.RemoveHandler(&handed);

    // A map that fits between two entries goes in whole; one that straddles an entry not at all.
    clsDatasetMap fits;
    clsDatasetMap straddles;
    // Both keys fall in the gap between 0x10001 and 0x50001.
    for (std::uint32_t key : {0x20001u, 0x30001u}) {
        clsDatasetMapEntry e{key, &child};
        fits.Add(&e);
    }
    // The existing 0x50001 lies between these two keys, so the block cannot go in as one piece and
    // neither key may appear afterwards.
    for (std::uint32_t key : {0x40001u, 0x60001u}) {
        clsDatasetMapEntry e{key, &child};
        straddles.Add(&e);
    }
    c.OnNotify(DSN_EXCHANGE_AREA_MAPS, &fits, &child, nullptr);
    c.OnNotify(DSN_EXCHANGE_AREA_MAPS, &straddles, &child, nullptr);
    EXPECT_EQ(Keys(c.GetAreaMap()), (std::vector<std::uint32_t>{0x10001u, 0x20001u, 0x30001u, 0x50001u}));
}

// Two answers come from one pass: the child that holds all the features, and the area they all
// share. They are independent: areas 0x10001 and 0x10002 share child a but no area, while a lone
// feature in the unheld 0x30001 has an area but no child.
TEST(ContainerDataset, CommonDatasetOfAList) {
    TestContainer c(1);
    TestDataset a(2), b(3);
    c.SetAreaDataset(0x10001, &a);
    c.SetAreaDataset(0x10002, &a);
    c.SetAreaDataset(0x20001, &b);

    struct Case {
        std::vector<std::int32_t> areas;  // one feature in each
        clsDataset* expected;
        std::int32_t expectedArea;
    };
    const Case cases[] = {
        {{}, nullptr, UNASSIGNED_AREA_ID},
        {{0x10001, 0x10001}, &a, 0x10001},
        {{0x10001, 0x10002}, &a, UNASSIGNED_AREA_ID},
        {{0x10001, 0x20001}, nullptr, UNASSIGNED_AREA_ID},
        {{0x30001}, nullptr, 0x30001},
        {{0x10001, 0x30001}, nullptr, UNASSIGNED_AREA_ID},
    };
    for (const Case& k : cases) {
        clsFeatureList list;
        // Makes the list responsible for the features allocated below, so they go with it at the
        // end of each case.
        list.SetOwnsObjects(true);
        std::int32_t id = 1;
        for (std::int32_t area : k.areas) {
            auto* feature = new clsFeature(id++);
            feature->SetAreaID(area);
            list.Add(static_cast<clsDrawnObject*>(feature));
        }
        std::int32_t areaID = 0;
        EXPECT_EQ(c.CommonDatasetOf(&list, &areaID), k.expected) << k.areas.size();
        EXPECT_EQ(areaID, k.expectedArea);
        // The area argument is optional; passing null must not change the dataset found.
        EXPECT_EQ(c.CommonDatasetOf(&list, nullptr), k.expected);
    }
}

TEST(ContainerDataset, AreaBoundsComeFromTheHintOrTheHoldingChild) {
    TestContainer c(1);
    NamedDataset full("DSNative", 2), empty("DSNative", 3);
    // The arguments are x, y, width and height, so the right edge is at 40 and not 30.
    full.bounds = Rectangle(10, 20, 30, 40);
    c.SetAreaDataset(0x10001, &full);
    c.SetAreaDataset(0x20001, &empty);

    Rectangle out(1, 1, 1, 1);
    const Rectangle hint(5, 6, 7, 8);
    // The hint wins over the holding child, whose bounds would have given 10 and 30 in the checks
    // below.
    c.GetAreaBounds(&out, 0x10001, &hint);
    EXPECT_EQ(out.MinX(), 5);
    EXPECT_EQ(out.Width(), 7);
    c.GetAreaBounds(&out, 0x10001, nullptr);
    EXPECT_EQ(out.MinY(), 20);
    EXPECT_EQ(out.Height(), 40);
    // The first area is held by a child with default bounds and the second by nobody. Both must
    // overwrite the nonzero rectangle with zeros and not leave it as it was.
    for (std::int32_t area : {0x20001, 0x30001}) {
        out = Rectangle(1, 1, 1, 1);
        c.GetAreaBounds(&out, area, nullptr);
        EXPECT_TRUE(out.MinX() == 0 && out.MinY() == 0 && out.Width() == 0 && out.Height() == 0) << area;
    }
}

// Passing null starts the walk and passing the last area continues it; null ends it. The areas are
// given out of order, yet 0x80000001 comes last, since the walk follows the map's unsigned order.
TEST(ContainerDataset, NextAreaWalksTheAreaMap) {
    TestContainer c(1);
    c.GiveArea(0x10001);
    c.GiveArea(0x80000001);
    c.GiveArea(0x20001);
    for (std::int32_t key : {0x10001, static_cast<std::int32_t>(0x80000001u), 0x20001}) c.SetAreaDataset(key, &c);

    std::vector<clsArea*> walked;
    for (clsArea* area = c.GetNextArea(nullptr); area; area = c.GetNextArea(area)) walked.push_back(area);
    EXPECT_EQ(walked, (std::vector<clsArea*>{c.GetArea(0x10001), c.GetArea(0x20001),
                                             c.GetArea(static_cast<std::int32_t>(0x80000001u))}));
    EXPECT_TRUE(c.HasArea(0x20001));
    EXPECT_FALSE(c.HasArea(0x30001));
    EXPECT_EQ(TestContainer(2).GetNextArea(nullptr), nullptr);
}

TEST(ContainerDataset, MostRecentlyUsedList) {
    CountingContainer c;
    TestDataset a(2), b(3), d(4);

    // Touching hands the dataset back, so a caller can touch and use it in one expression.
    EXPECT_EQ(c.TouchMRU(&a), &a);
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&a}));
    c.TouchMRU(&b);
    c.TouchMRU(&d);
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&d, &b, &a}));
    c.TouchMRU(&a);  // the tail moves to the front
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&a, &d, &b}));
    c.TouchMRU(&d);  // from the middle
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&d, &a, &b}));
    c.TouchMRU(&d);  // the head stays
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&d, &a, &b}));
    // Six touches have been made, and the one on the dataset already at the head counts as well.
    EXPECT_EQ(c.changes, 6);

    // The removals take a middle entry, then the head, then the sole entry, which has to clear
    // both ends of the list.
    c.RemoveFromMRU(&a);
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&d, &b}));
    c.RemoveFromMRU(&d);
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&b}));
    c.RemoveFromMRU(&b);
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{}));
    EXPECT_EQ(c.GetMRUHead(), nullptr);
    EXPECT_EQ(c.GetMRUTail(), nullptr);
    EXPECT_EQ(c.changes, 9);

    // A removed child can come back.
    c.TouchMRU(&a);
    c.TouchMRU(&b);
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&b, &a}));
}

TEST(ContainerDataset, RemovingAChildNotInTheListIsReportedAndChangesNothing) {
    CountingContainer c;
    TestDataset a(2), never(3);
    c.TouchMRU(&a);
    // Taken after the touch, so the last check sees just what the failed removal does: the hook
    // must stay silent.
    const int changes = c.changes;
    QuietReports reports;
    c.RemoveFromMRU(&never);
    // Stops the test here if there is no report, because the next line reads the first one.
    ASSERT_EQ(reports.Texts().size(), 1u);
    EXPECT_NE(reports.Texts()[0].find("Dataset is not in MRU list!"), std::string::npos);
    EXPECT_EQ(MRUOrder(c), (std::vector<clsDataset*>{&a}));
    EXPECT_EQ(c.changes, changes);
}

// The container finds the child through its area map and returns that child's own list pointer. An
// area held by no child gives null.
TEST(ContainerDataset, FeatureIDsOfAnAreaComeFromItsChild) {
    class Listing : public TestDataset {
    public:
        using TestDataset::TestDataset;
        clsList* GetAreaFeatureIDs(std::int32_t areaID) override {
            asked = areaID;
            return &ids;
        }
        clsList ids{4, nullptr};
        std::int32_t asked = 0;
    };
    TestContainer c(1);
    Listing child(2);
    c.SetAreaDataset(0x10001, &child);
    EXPECT_EQ(c.GetAreaFeatureIDs(0x10001), &child.ids);
    // The area number reaches the child unchanged.
    EXPECT_EQ(child.asked, 0x10001);
    EXPECT_EQ(c.GetAreaFeatureIDs(0x20001), nullptr);
}
