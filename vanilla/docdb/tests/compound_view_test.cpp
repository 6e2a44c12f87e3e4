// Compound objects where the map is concerned: class ids, the leaf list, bounds with the area
// filter, blinking, and a compound object made from the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
namespace cm = COMPOUND_MODULE;
using com::Variant;
using vanilla_testing::raisedError;

// ---- stand-ins reached by member name ----

struct ViewRect {
    // The lower left corner and the size, not the opposite corner: {20, 5, 10, 10} runs from 20 to
    // 30 across and from 5 to 15 up. The tests fill it by position, so the order of these fields
    // matters.
    double left, bottom, width, height;
};

// A rectangle whose Union encloses the other one.
class ViewStandInRect : public com::ObjectBase<ViewStandInRect, com::DispatchImpl<ViewStandInRect>> {
public:
    explicit ViewStandInRect(ViewRect r) : r_(r) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ViewStandInRect, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        // Left, Bottom, Width and Height share this one return parameter, while Union takes an
        // object and returns nothing: its result is the changed rectangle itself.
        static constexpr com::ParamDesc ret[] = {{"pVal", com::VT_R8, com::PARAM_RETVAL}};
        static constexpr com::ParamDesc other[] = {{"Other", com::VT_DISPATCH}};
        static const com::Member members[] = {
            {"Left", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret, Get<&ViewRect::left>},
            {"Bottom", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret, Get<&ViewRect::bottom>},
            {"Width", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret, Get<&ViewRect::width>},
            {"Height", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret, Get<&ViewRect::height>},
            {"Union", com::DISPID_AUTO, com::INVOKE_FUNC, other,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 // A reference, so that the union is written into this object and the caller finds
                 // it by reading the four properties again.
                 auto& me = static_cast<ViewStandInRect*>(self)->r_;
                 // The other rectangle is read by member name, so it may be of any class that
                 // answers Left, Bottom, Width and Height.
                 const com::Late o(c.dispatch(0));
                 const double l = vb::CDbl(o.get("Left")), b = vb::CDbl(o.get("Bottom"));
                 // The right and top edges are worked out before left and bottom are overwritten,
                 // because they need the old corner with the old size. {0, 0, 10, 10} joined with
                 // {20, 5, 10, 10} gives right 30 and top 15, and so {0, 0, 30, 15}.
                 const double r = std::max(me.left + me.width, l + vb::CDbl(o.get("Width")));
                 const double t = std::max(me.bottom + me.height, b + vb::CDbl(o.get("Height")));
                 me.left = std::min(me.left, l);
                 me.bottom = std::min(me.bottom, b);
                 // Taken from the new left edge, so a rectangle that grows to the left gets wider
                 // although its right edge stays where it was.
                 me.width = r - me.left;
                 me.height = t - me.bottom;
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }

private:
    // One getter serves all four properties: the field to read is a template argument, so each
    // table entry gets its own plain function.
    template <double ViewRect::*M>
    static com::HRESULT Get(void* self, const com::Call& c) {
        c.return_r8(static_cast<ViewStandInRect*>(self)->r_.*M);
        return com::S_OK;
    }
    ViewRect r_;
};

struct ViewStandInFeatureData {
    // Handed out unchanged as ClassID. The bounds tests leave it 0, as they only compare
    // rectangles.
    std::int32_t classID;
    ViewRect bounds;
};

// Answers just ClassID and Bounds, by name, from its own copy of the data. Changing the document's
// map afterwards does not alter a feature already handed out.
class ViewStandInFeature : public com::ObjectBase<ViewStandInFeature, com::DispatchImpl<ViewStandInFeature>> {
public:
    explicit ViewStandInFeature(ViewStandInFeatureData d) : d_(d) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ViewStandInFeature, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        // Declared as a variant because both properties share it: ClassID returns a number and
        // Bounds an object.
        static constexpr com::ParamDesc ret[] = {{"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
        static const com::Member members[] = {
            {"ClassID", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 c.return_i4(static_cast<ViewStandInFeature*>(self)->d_.classID);
                 return com::S_OK;
             }},
            {"Bounds", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 // Each read makes a new rectangle from a copy of the bounds. Union changes the
                 // rectangle it is called on, so sharing one would let a union alter the feature's
                 // own bounds and spoil later reads.
                 auto rect = com::make_object<ViewStandInRect>(static_cast<ViewStandInFeature*>(self)->d_.bounds);
                 c.return_dispatch(rect.get());
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }

private:
    ViewStandInFeatureData d_;
};

// A map document holding the features of `features`; others are not found.
class ViewStandInDocument : public com::ObjectBase<ViewStandInDocument, com::DispatchImpl<ViewStandInDocument>> {
public:
    // Keyed by area and then id, the order of the arguments of Feature and TryFindFeature. Tests
    // fill it directly, and an entry is seen by the next lookup.
    std::map<std::pair<std::int32_t, std::int32_t>, ViewStandInFeatureData> features;
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ViewStandInDocument, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        // Both lookups use the same parameters and the same function, so a missing feature looks
        // alike whichever name the caller uses.
        static constexpr com::ParamDesc key[] = {{"AreaID", com::VT_I4}, {"ID", com::VT_I4}};
        static const com::Member members[] = {
            {"Feature", com::DISPID_AUTO, com::INVOKE_FUNC, key, Find},
            {"TryFindFeature", com::DISPID_AUTO, com::INVOKE_FUNC, key, Find},
        };
        static const com::MemberTable table(members);
        return table;
    }

private:
    static com::HRESULT Find(void* self, const com::Call& c) {
        auto& d = *static_cast<ViewStandInDocument*>(self);
        const auto it = d.features.find({c.i4(0), c.i4(1)});
        if (it == d.features.end()) {
            // Not found is a null object with a success code, not a failure, so the caller has to
            // test the object and no error is raised here.
            c.return_dispatch(nullptr);
            return com::S_OK;
        }
        auto feature = com::make_object<ViewStandInFeature>(it->second);
        c.return_dispatch(feature.get());
        return com::S_OK;
    }
};

// A view that counts its blinks as "area,id,delay,count".
class ViewBlinkCounter : public com::ObjectBase<ViewBlinkCounter, com::DispatchImpl<ViewBlinkCounter>> {
public:
    // One string for each BlinkFeature call, in call order, so a test can check the order of the
    // calls as well as their number.
    std::vector<std::string> calls;
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ViewBlinkCounter, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::ParamDesc args[] = {
            {"AID", com::VT_I4}, {"FID", com::VT_I4}, {"Delay", com::VT_I4}, {"Count", com::VT_I4}};
        static const com::Member members[] = {
            {"BlinkFeature", com::DISPID_AUTO, com::INVOKE_FUNC, args,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 // A blink of feature 10 in area 1 with delay 250 and count 1 is kept as
                 // "1,10,250,1".
                 static_cast<ViewBlinkCounter*>(self)->calls.push_back(
                     std::to_string(c.i4(0)) + "," + std::to_string(c.i4(1)) + "," + std::to_string(c.i4(2)) + "," +
                     std::to_string(c.i4(3)));
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }
};

// A selection handing out features with ids (AreaID, ID) in order; Count may say more than it holds.
class ViewSelectedFeature : public com::ObjectBase<ViewSelectedFeature, com::DispatchImpl<ViewSelectedFeature>> {
public:
    ViewSelectedFeature(std::int32_t area, std::int32_t id) : area_(area), id_(id) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ViewSelectedFeature, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::ParamDesc ret[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};
        static const com::Member members[] = {
            {"AreaID", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 c.return_i4(static_cast<ViewSelectedFeature*>(self)->area_);
                 return com::S_OK;
             }},
            {"ID", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 c.return_i4(static_cast<ViewSelectedFeature*>(self)->id_);
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }

private:
    std::int32_t area_, id_;
};

// A forward cursor over items: First rewinds, Next hands out one feature and moves on, and Count
// is answered apart from the cursor, so reading it does not disturb a walk.
class ViewSelection : public com::ObjectBase<ViewSelection, com::DispatchImpl<ViewSelection>> {
public:
    std::vector<std::pair<std::int32_t, std::int32_t>> items;
    // Any value from 0 up is reported instead of the real number. With 5 set and three items held,
    // Count says 5 while the fourth Next already returns null.
    std::int32_t count = -1;  // -1: the number of items
    // Index of the item that Next hands out; it stays at the end until First sets it back to 0.
    std::size_t next = 0;
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ViewSelection, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        static constexpr com::ParamDesc ret[] = {{"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
        static const com::Member members[] = {
            {"First", com::DISPID_AUTO, com::INVOKE_FUNC, {},
             [](void* self, const com::Call&) -> com::HRESULT {
                 static_cast<ViewSelection*>(self)->next = 0;
                 return com::S_OK;
             }},
            {"Count", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, ret,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 auto& s = *static_cast<ViewSelection*>(self);
                 c.return_i4(s.count >= 0 ? s.count : static_cast<std::int32_t>(s.items.size()));
                 return com::S_OK;
             }},
            {"Next", com::DISPID_AUTO, com::INVOKE_FUNC, ret,
             [](void* self, const com::Call& c) -> com::HRESULT {
                 auto& s = *static_cast<ViewSelection*>(self);
                 // Past the end the answer is a null object with success, however large Count
                 // claims to be. A caller looping up to Count must therefore check each object.
                 if (s.next >= s.items.size()) {
                     c.return_dispatch(nullptr);
                     return com::S_OK;
                 }
                 // The pair is copied out and the cursor moves on in the same step, so the next
                 // call gets the following item.
                 const auto [area, id] = s.items[s.next++];
                 auto feature = com::make_object<ViewSelectedFeature>(area, id);
                 c.return_dispatch(feature.get());
                 return com::S_OK;
             }},
        };
        static const com::MemberTable table(members);
        return table;
    }
};

// ---- fixture ----

class CompoundView : public docdb_testing::DocDbTest {
protected:
    // The base fixture is set up first, and the new document's tables are opened on top of it.
    void SetUp() override {
        DocDbTest::SetUp();
        OpenNewDocumentTables();
    }
    void TearDown() override {
        // The map document and the leaf list are globals that outlive the test. Without the reset
        // the next test would find this one's document, or a leaf list already grown to 16. The
        // base fixture is taken down last, after the references are dropped.
        TREVAST_MODULE::MapDocument = {};
        document = {};
        cm::LeafFeatures = cm::LeafList{};
        DocDbTest::TearDown();
    }
    static void Exec(const std::string& sql) { DBMGR_MODULE::TrevastDB->execute(sql); }
    // Reads the database by its path instead of through the open TrevastDB object, so the checks
    // do not depend on the tables the code under test holds open.
    static std::string Cli(const std::string& sql) { return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, sql); }
    // The child comes first and its parent second. In these tests negative ids are compound
    // objects and positive ids are features. The row goes straight into ObjectTree, so neither
    // needs to exist anywhere else.
    static void Link(std::int32_t area, std::int32_t id, std::int32_t parentArea, std::int32_t parentID) {
        Exec("INSERT INTO ObjectTree (AreaID, FeatureID, ParentAreaID, ParentID) VALUES (" + std::to_string(area) +
             ", " + std::to_string(id) + ", " + std::to_string(parentArea) + ", " + std::to_string(parentID) + ")");
    }
    // The stand-in document as the open map document.
    ViewStandInDocument& StandInDocument() {
        // Made on the first call and returned again by later ones, so a test can call this
        // repeatedly and keep adding to the same document.
        if (!document) {
            document = com::make_object<ViewStandInDocument>();
            // The global and the fixture's member refer to the same object, so features added
            // through the returned reference are visible to the code under test at once.
            TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::query(document.get(), com::IID_IDispatch);
        }
        return *document;
    }
    // The leaf list's entries in use as "area,id" by blanks.
    static std::string Leaves() {
        std::string out;
        // Runs to count, not to capacity: a list with 10 entries has room for 16, and the rest are
        // not in use.
        for (std::int16_t i = 0; i < cm::LeafFeatures.count; ++i) {
            const cm::LeafEntry& e = cm::LeafFeatures.entries[static_cast<std::size_t>(i)];
            out += (out.empty() ? "" : " ") + std::to_string(e.AreaID) + "," + std::to_string(e.ID);
        }
        return out;
    }
    // Keeps the typed pointer, as the global only offers IDispatch. It stays null in tests that
    // never ask for the document.
    com::Ptr<ViewStandInDocument> document;
};

// ---- class ids and the leaf list ----

TEST_F(CompoundView, AClassIdIsTheFeaturesOrMinusOneForAnObjectOrZeroWhenMissing) {
    // Only feature 10 exists. Id 11 is looked up and missed, which gives 0, while -3 gives -1
    // although it has neither an entry here nor a row in ObjectTree.
    StandInDocument().features[{1, 10}] = {0xA0000, {}};
    EXPECT_EQ(cm::FeatureClassID(1, 10), 0xA0000);
    EXPECT_EQ(cm::FeatureClassID(1, 11), 0);
    EXPECT_EQ(cm::FeatureClassID(1, -3), -1);
}

TEST_F(CompoundView, TheLeafListHoldsTheFeaturesBelowAnObjectDepthFirst) {
    // -1 holds 10, -2 (holding 11 of area 2, then 12) and 13.
    Link(1, 10, 1, -1);
    // A nested object is a member like any other. Its own leaves take its place in the list,
    // between 10 and 13, and -2 itself is not listed.
    Link(1, -2, 1, -1);
    // A member may lie in another area than its parent, so the list has to carry each leaf's own
    // area.
    Link(2, 11, 1, -2);
    Link(1, 12, 1, -2);
    Link(1, 13, 1, -1);
    cm::CollectLeafFeatures(1, -1);
    EXPECT_EQ(Leaves(), "1,10 2,11 1,12 1,13");
    // Depth counts the nested calls under way. Back at 0, it lets the next call count as an
    // outermost one and start a new list.
    EXPECT_EQ(cm::LeafFeatures.depth, 0);
    EXPECT_EQ(cm::LeafFeatures.capacity, 8);
    // An outermost call starts afresh; a feature alone lists itself.
    cm::CollectLeafFeatures(3, 7);
    EXPECT_EQ(Leaves(), "3,7");
    cm::CollectLeafFeatures(1, -9);
    EXPECT_EQ(Leaves(), "") << "an object without members";
}

TEST_F(CompoundView, TheLeafListGrowsByEightKeepingItsEntries) {
    std::string expected;
    // Ten members, two more than the first block of eight holds. The ninth makes the list grow to
    // 16, and the comparison of all ten shows that the first eight came along in order.
    for (std::int32_t id = 100; id < 110; ++id) {
        Link(1, id, 1, -4);
        expected += (expected.empty() ? "" : " ") + std::string("1,") + std::to_string(id);
    }
    cm::CollectLeafFeatures(1, -4);
    EXPECT_EQ(cm::LeafFeatures.count, 10);
    EXPECT_EQ(cm::LeafFeatures.capacity, 16);
    EXPECT_EQ(Leaves(), expected);
}

TEST_F(CompoundView, AWalkThatFailsLeavesTheNextCallAnOutermostOne) {
    // Twelve nested objects need more child walks than there are at once.
    for (std::int32_t id = -1; id > -12; --id) Link(1, id - 1, 1, id);
    // The loop above linked -2 below -1 and so on down to -12 below -11. This feature sits at the
    // very bottom, so reaching it would need all twelve walks open at the same time.
    Link(1, 50, 1, -12);
    // Has to be set before the walk, since the message is expected while the walk is running.
    answerNextMessage(1, "No more iterators available");
    EXPECT_NE(raisedError([] { cm::CollectLeafFeatures(1, -1); }), 0);
    // The error leaves from deep inside nested calls, and each level must still take back its
    // count. Otherwise the next call would pass for a nested one and add to the broken list.
    EXPECT_EQ(cm::LeafFeatures.depth, 0);
    cm::CollectLeafFeatures(1, 60);
    EXPECT_EQ(Leaves(), "1,60");
    // Starts at a value other than the expected 0, so the check below proves that the iterator
    // really set it.
    std::int16_t context = -1;
    cm::CompoundChildrenIterate(context, 1, -1);
    EXPECT_EQ(context, 0) << "every walk gave its slot back";
    // Gives the slot back, because the slots are shared and a walk left open would be missing for
    // whatever runs next.
    cm::CompoundChildrenStop(context);
}

// ---- bounds ----

TEST_F(CompoundView, BoundsOfAnObjectJoinTheFeaturesTheAreaFilterTakes) {
    auto& doc = StandInDocument();
    // Areas 0x0301 and 0x0302 share their upper bits and 0x0401 does not, so the three features
    // tell the kinds of filter apart.
    doc.features[{0x0301, 1}] = {0, {0, 0, 10, 10}};
    doc.features[{0x0302, 2}] = {0, {20, 5, 10, 10}};
    doc.features[{0x0401, 3}] = {0, {-10, -20, 5, 5}};
    Link(0x0301, 1, 0x0301, -1);
    Link(0x0302, 2, 0x0301, -1);
    Link(0x0401, 3, 0x0301, -1);
    Link(0x0301, 4, 0x0301, -1);  // not in the map
    struct Case {
        const char* what;
        // Leaving the filter out is not the same as passing 0: the first takes the object's own
        // area, the second takes every area.
        std::optional<std::int32_t> filter;
        // For filter 0 the edges are left -10, bottom -20, right 30 and top 15, hence {-10, -20,
        // 40, 35}. For 0x0302 the object's own area does not count at all, although it was the one
        // asked for.
        ViewRect expected;
    } cases[] = {
        {"omitted: the object's area", std::nullopt, {0, 0, 10, 10}},
        {"0x0300: areas sharing the upper bits", 0x0300, {0, 0, 30, 15}},
        {"0: every area", 0, {-10, -20, 40, 35}},
        {"0x0302: that area alone", 0x0302, {20, 5, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from -1 shows up an output that was never written. The exact comparison below
        // works because these small whole numbers have no rounding.
        double l = -1, b = -1, w = -1, h = -1;
        EXPECT_TRUE(cm::GetFeatureBounds(0x0301, -1, l, b, w, h, c.filter));
        EXPECT_EQ(std::vector<double>({l, b, w, h}),
                  std::vector<double>({c.expected.left, c.expected.bottom, c.expected.width, c.expected.height}));
    }
}

TEST_F(CompoundView, BoundsNotFoundAreFalseWithFourZeros) {
    auto& doc = StandInDocument();
    doc.features[{1, 5}] = {0, {3, 4, 5, 6}};
    // Features 8 and 9 have rows in the tree but no entry in the document, so object -1 has
    // members and still no bounds.
    Link(1, 8, 1, -1);
    Link(1, 9, 1, -1);
    Link(1, 5, 1, -2);
    struct Case {
        const char* what;
        std::int32_t id;
        // Filter 7 shuts out area 1, where feature 5 lies. Object -2 then has no bounds although
        // its member is in the map.
        std::optional<std::int32_t> filter;
        bool found;
    } cases[] = {{"an object none of whose features is in the map", -1, std::nullopt, false},
                 {"a feature not in the map", 8, std::nullopt, false},
                 {"an object whose features the filter leaves out", -2, 7, false},
                 {"a feature", 5, std::nullopt, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The -1 values matter most when nothing is found: the four zeros must be written by the
        // call, not merely left over.
        double l = -1, b = -1, w = -1, h = -1;
        EXPECT_EQ(cm::GetFeatureBounds(1, c.id, l, b, w, h, c.filter), c.found);
        const std::vector<double> expected = c.found ? std::vector<double>{3, 4, 5, 6} : std::vector<double>{0, 0, 0, 0};
        EXPECT_EQ(std::vector<double>({l, b, w, h}), expected);
    }
}

// ---- blinking ----

TEST_F(CompoundView, BlinkingCallsTheViewOncePerFeatureAndPass) {
    Link(1, 10, 1, -1);
    Link(2, 11, 1, -1);
    Link(1, 12, 1, -1);
    // Kept as a typed pointer to read the calls back, while the Late below is what the code under
    // test receives.
    const com::Ptr<ViewBlinkCounter> view = com::make_object<ViewBlinkCounter>();
    const com::Late late(com::Ptr<com::IDispatch>::query(view.get(), com::IID_IDispatch));
    struct Case {
        std::int32_t id;
        // The number of passes over the leaves. The view is told to blink once per call, so two
        // passes over three features make six calls, pass by pass and not feature by feature. Zero
        // and negative counts make none.
        std::int16_t count;
        std::vector<std::string> calls;
    } cases[] = {
        {-1, 0, {}},
        {-1, -1, {}},
        {-1, 2, {"1,10,250,1", "2,11,250,1", "1,12,250,1", "1,10,250,1", "2,11,250,1", "1,12,250,1"}},
        {10, 3, {"1,10,250,1", "1,10,250,1", "1,10,250,1"}},
        {-7, 2, {}},  // no members
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " x" + std::to_string(c.count));
        // All cases share one view, so the calls of the case before must be dropped first.
        view->calls.clear();
        cm::BlinkFeature(late, 1, c.id, 250, c.count);
        EXPECT_EQ(view->calls, c.calls);
    }
}

// ---- from the selection ----

class CompoundFromSelection : public CompoundView {
protected:
    void SetUp() override {
        CompoundView::SetUp();
        // NextObjectID is -1, which is the id the tests expect the first new object to get.
        Exec("INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('A1', 1, -1, -1, 0)");
        for (std::int32_t id : {10, 11, 12, 13})
            DBMGR_MODULE::WorkDB->execute("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (" +
                                          std::to_string(id) + ", 1, 0)");
        // 12 belongs to an object already.
        Exec("INSERT INTO CompoundObjects (AreaID, ObjectID, LastChanged) VALUES (1, -20, '01/01/2000 00:00:00')");
        // Gives 12 a parent, so a selection that contains it must leave it where it is. The
        // features 10, 11 and 13 start without one.
        Link(1, 12, 1, -20);
        // The test changes the selection through this typed pointer, and held is the late-bound
        // reference to the same object that is passed on.
        selection = com::make_object<ViewSelection>();
        held = com::Late(com::Ptr<com::IDispatch>::query(selection.get(), com::IID_IDispatch));
    }
    // One "area,id>parentArea,parentID" for each row, sorted by child, so the order of the
    // selection does not affect the text. Since group_concat over no rows gives NULL, ifnull turns
    // an empty table into an empty text.
    static std::string Tree() {
        return Cli("SELECT ifnull(group_concat(r, ' '), '') FROM (SELECT AreaID || ',' || FeatureID || '>' || "
                   "ParentAreaID || ',' || ParentID AS r FROM ObjectTree ORDER BY AreaID, FeatureID)");
    }
    // Sorted as numbers, so -20 comes before -1.
    static std::string Objects() {
        return Cli("SELECT ifnull(group_concat(ObjectID, ' '), '') FROM (SELECT ObjectID FROM CompoundObjects ORDER BY "
                   "ObjectID)");
    }
    com::Ptr<ViewSelection> selection;
    com::Late held;
};

TEST_F(CompoundFromSelection, TheSelectedFeaturesWithoutAParentBecomeOneObject) {
    // Feature 12 stands between the two free ones, so passing over it must not end the walk. It
    // keeps its parent -20 while 10 and 11 go below the new -1.
    selection->items = {{1, 11}, {1, 12}, {1, 10}};
    selection->count = 5;  // more than it hands out: the walk stops at the end
    cm::CreateCompoundFromSelection(held);
    EXPECT_EQ(Tree(), "1,10>1,-1 1,11>1,-1 1,12>1,-20");
    EXPECT_EQ(Objects(), "-20 -1");
    EXPECT_FALSE(held) << "the selection is let go";
}

TEST_F(CompoundFromSelection, ASelectionWhoseFeaturesAllHaveParentsMakesNothing) {
    selection->items = {{1, 12}};
    cm::CreateCompoundFromSelection(held);
    // The second case is an empty selection, whose Count is 0 because count is still -1. No object
    // may be made in either case, not even one without members.
    selection->items = {};
    cm::CreateCompoundFromSelection(held);
    EXPECT_EQ(Tree(), "1,12>1,-20");
    EXPECT_EQ(Objects(), "-20");
}

TEST_F(CompoundFromSelection, WhenTheObjectCannotBeMadeNoMemberIsAddedAndTheErrorIsRaised) {
    struct Case {
        const char* what;
        // Run just before the call, once the selection is filled, so that only the making of the
        // object meets the broken state.
        std::function<void()> breakIt;
        std::int32_t error;
    } cases[] = {
        {"the current area has no Areas row", [] { AREAS_MODULE::CurrentAreaID = 77; }, vb::err::ObjectError},
        {"the object table is not open", [] { cm::CompoundObjectsTable.reset(); },
         vb::err::ObjectNotSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selection->items = {{1, 10}, {1, 11}};
        c.breakIt();
        EXPECT_EQ(raisedError([&] { cm::CreateCompoundFromSelection(held); }), c.error);
        EXPECT_EQ(Tree(), "1,12>1,-20");
        EXPECT_EQ(Objects(), "-20");
        // After a failure the selection is still held, unlike after a success, and the next case
        // passes it again.
        EXPECT_TRUE(held);
        // Undoes the first case only. The closed object table of the second stays closed, so a
        // case added after it would fail for that reason too.
        AREAS_MODULE::CurrentAreaID = 1;
    }
}

// ---- with the engine ----

class CompoundViewWithEngine : public CompoundView {
protected:
    void SetUp() override {
        CompoundView::SetUp();
        WithMapDocument();
        docdb_testing::CreateMapDocument(map->Document());
    }
    // A line handed to the document; its area and id.
    std::pair<std::int32_t, std::int32_t> NewLine(double x0, double y0, double x1, double y1) {
        const com::Late doc = map->Document();
        const Variant made = doc.call("NewFeature", {Variant(std::int32_t{0xA0000})});
        // The new feature arrives inside a variant. It is asked for IDispatch to call its members
        // by name, while the variant itself is later passed to AddFeature.
        const com::Late line(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        line.call("AppendPoint", {Variant(x0), Variant(y0), Variant(0.0)});
        line.call("AppendPoint", {Variant(x1), Variant(y1), Variant(0.0)});
        doc.call("AddFeature", {made});
        // Read only after AddFeature, so that they are the ids under which the document holds the
        // line.
        return {vb::CLng(line.get("AreaID")), vb::CLng(line.get("ID"))};
    }
    static std::vector<double> Bounds(std::int32_t area, std::int32_t id) {
        double l = 0, b = 0, w = 0, h = 0;
        // EXPECT and not ASSERT, because ASSERT macros need a function that returns void. A failed
        // lookup is reported and the zeros are returned.
        EXPECT_TRUE(cm::GetFeatureBounds(area, id, l, b, w, h));
        return {l, b, w, h};
    }
};

TEST_F(CompoundViewWithEngine, AnObjectsBoundsAreTheEnginesUnionOfItsFeatures) {
    const auto a = NewLine(100, 100, 200, 150);
    const auto b = NewLine(300, 50, 350, 400);
    EXPECT_EQ(cm::FeatureClassID(a.first, a.second), 0xA0000);
    Link(a.first, a.second, a.first, -1);
    // Bounds passes no filter, so only members in the object's own area count; the union therefore
    // relies on both lines lying in the same area.
    Link(b.first, b.second, a.first, -1);
    const std::vector<double> ra = Bounds(a.first, a.second), rb = Bounds(b.first, b.second);
    // Guards against an empty pass: with sizes of zero the union check below could succeed without
    // proving anything.
    ASSERT_GT(ra[2], 0);
    ASSERT_GT(rb[3], 0);
    // The expected box is built from the bounds the engine reports, not from the points drawn, so
    // it holds even if the engine's boxes are not exactly the span of the points.
    const double left = std::min(ra[0], rb[0]), bottom = std::min(ra[1], rb[1]);
    const double right = std::max(ra[0] + ra[2], rb[0] + rb[2]), top = std::max(ra[1] + ra[3], rb[1] + rb[3]);
    const std::vector<double> joined = Bounds(a.first, -1);
    // Compared with a tolerance of a few units in the last place, since width and height come from
    // subtractions that may round differently in the engine.
    EXPECT_DOUBLE_EQ(joined[0], left);
    EXPECT_DOUBLE_EQ(joined[1], bottom);
    EXPECT_DOUBLE_EQ(joined[2], right - left);
    EXPECT_DOUBLE_EQ(joined[3], top - bottom);
    // The features' own bounds are untouched by the union.
    EXPECT_EQ(Bounds(a.first, a.second), ra);
}

}  // namespace
