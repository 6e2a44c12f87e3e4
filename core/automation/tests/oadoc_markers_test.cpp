// The document's markers and points of interest as scripts see them: created, changed,
// aimed, listed, searched and removed through the MapDocument, late-bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/FEATURE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/tests/memory_world.h"
#include "core/storage/MARKSTG.h"
#include "orbel/BASEKITS.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/safearray.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace oadoc_markers_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using tapmembers::CurrentScope;

// The memory world is opened on this area and Line() assigns its features to it, so a tracking
// marker can name its target by this area plus the feature's ID.
constexpr std::int32_t TRACK_AREA = 7;
// A full turn is 2^32 units, so 45 degrees is 2^29 and -90 degrees is -2^30. 180 degrees comes to
// 2^31, which a signed 32-bit value holds as INT32_MIN; the tables below expect exactly that.
constexpr BinaryAngle QUARTER_TURN = 0x40000000;  // 2^30
constexpr std::int32_t LAST = -1;                 // the end of the serial range

// These helpers fix the variant's type through their parameter type: V(0) is a double and L(0) a
// long, although both are written with the same literal. A bare 0 would leave the type to overload
// resolution.
Variant V(double value) { return Variant(value); }
Variant L(std::int32_t value) { return Variant(value); }
Variant S(std::int16_t value) { return Variant(value); }
Variant T(std::u16string_view text) { return Variant(text); }

// A record array of the test's, destroyed with it.
struct Records {
    // The descriptor comes first because element size and bounds are written into it, and the data
    // block is allocated last because its size follows from them.
    Records(std::size_t elementSize, std::int32_t lower, std::uint32_t count, UINT dims = 1) {
        if (SafeArrayAllocDescriptor(dims, &array) != S_OK) return;
        // A descriptor is made for one dimension only: other counts stop above.
        array->cbElements = static_cast<ULONG>(elementSize);
        array->rgsabound[0].lLbound = lower;
        array->rgsabound[0].cElements = count;
        // With a count of 0 the array keeps its descriptor but gets no data block, so at() must
        // not be used on it.
        if (count > 0) SafeArrayAllocData(array);
    }
    ~Records() { SafeArrayDestroy(array); }
    // Copying is forbidden because both copies would destroy the same descriptor.
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    // Counts from zero whatever the lower bound is: in an array with a lower bound of 2, at(0) is
    // the record a client numbers 2. R has to be the type whose size the constructor was given,
    // and i has to be below the count.
    template <class R>
    R& at(std::size_t i) {
        return static_cast<R*>(array->pvData)[i];
    }
    // The handle as a late-bound client passes it.
    Variant Handle() const { return V(static_cast<double>(reinterpret_cast<std::intptr_t>(array))); }
    SAFEARRAY* array = nullptr;
};

// A current document with a memory world and a marker dictionary of "Marker1" (2 by 1 mm),
// "Big" (20 by 20 mm) and the bitmap shape "Picture", behind a late-bound MapDocument.
class MarkerMembers : public ::testing::Test {
protected:
    void SetUp() override {
        // MM() multiplies millimetres by 1000 to get the expected positions. With another unit
        // factor the comparisons would fail for a reason that has nothing to do with markers, so
        // the fixture stops here.
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        // Marker shapes are looked up by name in this dictionary. The one returned without an
        // argument is a different dictionary, and "Vector" is put there to show that names do not
        // leak across.
        clsShapeDictionary* markers = doc.GetShapeDictionary(2);
        // Bounds are x, y, width and height in core units. Both vector shapes are centred on the
        // origin: Big runs from -10000 to -10000 + 20000 = 10000, so it reaches 10 mm to each side
        // of its marker's point.
        marker1 = Shape(markers, new clsVectorShape("Marker1"), Rectangle(-1000, -500, 2000, 1000));
        big = Shape(markers, new clsVectorShape("Big"), Rectangle(-10000, -10000, 20000, 20000));
        picture = Shape(markers, new clsBitmapShape("Picture"), Rectangle(0, 0, 16, 16));
        // A vector symbol of a marker's name is no marker shape.
        Shape(doc.GetShapeDictionary(), new clsVectorShape("Vector"), Rectangle(0, 0, 1, 1));
        // The new MapDocument already carries a reference, which adopt takes over without adding
        // another.
        face = Late(Ptr<com::IDispatch>::adopt(NewMapDocument(&doc)));
    }
    // Hands back the pointer it was given, so that tests can check a marker's shape by identity
    // and not merely by name.
    static clsShape* Shape(clsShapeDictionary* dictionary, clsShape* shape, const Rectangle& bounds) {
        shape->SetBounds(bounds);
        dictionary->Add(shape);
        return shape;
    }

    clsMarkStore& store() { return *doc.GetMarkStore(); }
    // Serials cross the automation boundary as signed longs while the store keeps them unsigned.
    // The cast keeps the bits, so a point of interest that arrives as a negative number is found
    // under 0xFF000001.
    clsMarker* Find(std::int32_t serial) { return store().FindMarker(static_cast<std::uint32_t>(serial)); }
    // The type is checked because lVal is one member of a union and means nothing for another
    // type. EXPECT is used since a fatal assertion cannot stand in a function that returns a
    // value.
    std::int32_t Long(const char* member, std::initializer_list<Variant> args) {
        const Variant got = face.call(member, args);
        EXPECT_EQ(got.vt, com::VT_I4) << member;
        return got.lVal;
    }
    // Compares with zero because an automation true is -1, not 1.
    bool Bool(const char* member, std::initializer_list<Variant> args) {
        const Variant got = face.call(member, args);
        EXPECT_EQ(got.vt, com::VT_BOOL) << member;
        return got.boolVal != 0;
    }
    // The serials of an Integers collection, walked late-bound.
    static std::vector<std::int32_t> SerialsOf(const Variant& integers) {
        // An answer that is not a collection is recorded as a failure by the type check, so a
        // member that returned an empty variant for "nothing found" would not pass as an empty
        // list.
        std::vector<std::int32_t> out;
        EXPECT_EQ(integers.vt, com::VT_DISPATCH);
        Late(integers).for_each([&](const Variant& v) { out.push_back(v.lVal); });
        return out;
    }
    // Without arguments the member is read as a property, as with Markers; with arguments it is
    // called as a method, as with MarkersIn.
    std::vector<std::int32_t> Listed(const char* member, std::initializer_list<Variant> args = {}) {
        return SerialsOf(args.size() == 0 ? face.get(member) : face.call(member, args));
    }
    // Takes core units, usually from MM(). The area is set before the line is added, and callers
    // then pass TRACK_AREA and the line's GetID() to aim a marker at it.
    clsFeature* Line(std::vector<clsDPoint> points) {
        auto* line = new clsFeature(0, static_cast<std::int32_t>(points.size()), points.data(), false);
        line->SetAreaID(TRACK_AREA);
        EXPECT_EQ(doc.AddFeature(line), DOC_DONE);
        return line;
    }

    // The order of these members matters. The world and the current-document scope are built on
    // doc, so doc has to come first; destruction runs backwards, so the face goes before them and
    // doc goes last.
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc, TRACK_AREA};
    CurrentScope current{&doc};
    clsShape* marker1 = nullptr;
    clsShape* big = nullptr;
    clsShape* picture = nullptr;
    Late face;
};

// A point on the millimetre grid in core units.
clsDPoint MM(double x, double y) { return clsDPoint(x * 1000, y * 1000, UNASSIGNED_DOUBLE, 3); }

// Every creating member gives the store's serial of a marker of its kind, at its point
// (interface units), with its shape from the marker dictionary; refused serials give 0.
TEST_F(MarkerMembers, CreatingMembersMakeMarkersOfTheirKind) {
    // Vertices are counted from zero: index 1 is (200, 0), where the tracking marker created below
    // has to stand.
    clsFeature* line = Line({MM(100, 0), MM(200, 0), MM(300, 50)});
    struct Case {
        const char* what;
        // The call is wrapped so that it runs in the loop, inside the trace of its own row, and
        // not while the table is being built.
        std::function<std::int32_t()> create;
        std::uint32_t serial;  // 0: the store's choice, only checked non-zero
        std::int32_t classID;
        clsShape* shape;  // null: none
        clsDPoint at;
        double scale;
        BinaryAngle angle;
    };
    // The rows share one store and their markers stay in it, which the refusals after the loop
    // rely on. A requested serial with zero low 24 bits gets a number within its group, so
    // 0x03000000 becomes 0x03000001, while 0x05000007 is taken as it is. A point of interest asked
    // for with 0 lands in the group 0xFF.
    const Case cases[] = {
        {"Mark", [&] { return Long("Mark", {V(10), V(20), T(u"Big")}); }, 0, CLASSID_SHAPED_MARKER,
         big, MM(10, 20), 1, 0},
        {"MarkAt takes Marker1", [&] { return Long("MarkAt", {V(1), V(2)}); }, 0, CLASSID_SHAPED_MARKER,
         marker1, MM(1, 2), 1, 0},
        {"Mark of an unknown name", [&] { return Long("Mark", {V(3), V(3), T(u"Vector")}); }, 0,
         CLASSID_SHAPED_MARKER, nullptr, MM(3, 3), 1, 0},
        {"CreateMark", [&] { return Long("CreateMark", {L(0x05000007), V(3), V(4), T(u"Big")}); }, 0x05000007,
         CLASSID_SHAPED_MARKER, big, MM(3, 4), 1, 0},
        {"CreateExtendedMark",
         [&] { return Long("CreateExtendedMark", {L(0), V(5), V(6), V(2.5), V(90), T(u"Marker1")}); }, 0,
         CLASSID_EXTENDED_MARKER, marker1, MM(5, 6), 2.5, QUARTER_TURN},
        {"CreateExtendedMark, -90 degrees",
         [&] { return Long("CreateExtendedMark", {L(0), V(5), V(6), V(1), V(-90), T(u"Marker1")}); }, 0,
         CLASSID_EXTENDED_MARKER, marker1, MM(5, 6), 1, -QUARTER_TURN},
        {"CreateTrackingMark",
         [&] {
             // The arguments after the serial are the area, the feature's ID and the vertex index.
             return Long("CreateTrackingMark", {L(0), L(TRACK_AREA), L(line->GetID()), L(1), S(0), T(u"Big")});
         },
         0, CLASSID_TRACKING_MARKER, big, MM(200, 0), 1, 0},
        {"CreateSimpleMarker", [&] { return Long("CreateSimpleMarker", {L(0x03000000), V(7), V(8)}); }, 0x03000001,
         CLASSID_MARKER, nullptr, MM(7, 8), 1, 0},
        {"CreatePointOfInterest", [&] { return Long("CreatePointOfInterest", {L(0), V(9), V(10), L(0x21), L(77)}); },
         0xFF000001, CLASSID_POINT_OF_INTEREST, nullptr, MM(9, 10), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t serial = c.create();
        // Where the store chooses the serial the table cannot predict it, and the lookup below
        // does the checking: the returned number has to lead to a marker.
        if (c.serial) {
            EXPECT_EQ(static_cast<std::uint32_t>(serial), c.serial);
        }
        clsMarker* marker = Find(serial);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetClassID(), c.classID);
        EXPECT_EQ(marker->GetShape(), c.shape);
        EXPECT_TRUE(marker->GetPosition() == c.at);
        // Kinds that carry no scale or angle still answer here, with 1 and 0, so one comparison
        // serves every row.
        EXPECT_DOUBLE_EQ(marker->GetScale(), c.scale);
        EXPECT_EQ(marker->GetAngle(), c.angle);
    }
    // The last row left its point under this serial and the loop has checked its class, which is
    // what the downcast rests on.
    auto* poi = static_cast<clsPointOfInterest*>(Find(static_cast<std::int32_t>(0xFF000001u)));
    EXPECT_EQ(poi->GetMarkupFilter(), 0x21) << "the filter is kept as given";
    EXPECT_EQ(poi->GetTag(), 77);

    // Nothing is made for a serial in use or in the points' group, or at a point that is no number.
    const std::int32_t before = store().GetMarkerCount();
    EXPECT_EQ(Long("CreateMark", {L(0x05000007), V(0), V(0), T(u"Big")}), 0);
    // 0xFF000005 is free, so this refusal comes from the group alone; the next call uses the right
    // kind and is refused because its serial is taken.
    EXPECT_EQ(Long("CreateSimpleMarker", {L(static_cast<std::int32_t>(0xFF000005u)), V(0), V(0)}), 0);
    EXPECT_EQ(Long("CreatePointOfInterest", {L(static_cast<std::int32_t>(0xFF000001u)), V(0), V(0), L(0), L(0)}), 0);
    EXPECT_EQ(Long("CreateSimpleMarker", {L(0), V(std::nan("")), V(0)}), 0);
    EXPECT_EQ(store().GetMarkerCount(), before);
}

// Scale and angle change only the kinds that carry them; a simple or plainly shaped marker
// stays as it was. Shapes come from the marker dictionary; an unknown name leaves none.
TEST_F(MarkerMembers, ChangesReachTheKindsThatCarryThem) {
    struct State {
        double scale;
        BinaryAngle angle;
        clsShape* shape;
        clsDPoint at;
    };
    // Starts at scale 2 and 45 degrees, so the first row of the table can tell a kept angle (2^29)
    // from one reset to 0.
    const std::int32_t extended = Long("CreateExtendedMark", {L(0), V(1), V(1), V(2), V(45), T(u"Marker1")});
    const std::int32_t shaped = Long("CreateMark", {L(0), V(1), V(1), T(u"Marker1")});
    const std::int32_t simple = Long("CreateSimpleMarker", {L(0), V(1), V(1)});
    const BinaryAngle eighth = QUARTER_TURN / 2;
    struct Case {
        const char* what;
        std::int32_t serial;
        const char* member;
        std::vector<Variant> args;  // after the serial
        State after;
    };
    // The rows build on each other and must stay in this order. The extended marker goes from
    // scale 2 to 3, then turns to 90 degrees, then takes 0.5 and 180 degrees together, then
    // changes its shape and finally moves; each row expects what the earlier ones left behind.
    const Case cases[] = {
        {"ScaleMark keeps the angle", extended, "ScaleMark", {V(3)}, {3, eighth, marker1, MM(1, 1)}},
        {"RotateMark by 90 degrees stores 2^30", extended, "RotateMark", {V(90)}, {3, QUARTER_TURN, marker1, MM(1, 1)}},
        {"ScaleAndRotateMark", extended, "ScaleAndRotateMark", {V(0.5), V(180)}, {0.5, INT32_MIN, marker1, MM(1, 1)}},
        {"ScaleMark on a shaped marker", shaped, "ScaleMark", {V(3)}, {1, 0, marker1, MM(1, 1)}},
        {"RotateMark on a shaped marker", shaped, "RotateMark", {V(90)}, {1, 0, marker1, MM(1, 1)}},
        {"ScaleMark on a simple marker", simple, "ScaleMark", {V(3)}, {1, 0, nullptr, MM(1, 1)}},
        {"ScaleAndRotateMark on a simple marker", simple, "ScaleAndRotateMark", {V(3), V(90)}, {1, 0, nullptr, MM(1, 1)}},
        {"ChangeMark", shaped, "ChangeMark", {T(u"Big")}, {1, 0, big, MM(1, 1)}},
        {"ChangeMark to a vector symbol's name", shaped, "ChangeMark", {T(u"Vector")}, {1, 0, nullptr, MM(1, 1)}},
        {"ChangeMark keeps scale and angle", extended, "ChangeMark", {T(u"Big")}, {0.5, INT32_MIN, big, MM(1, 1)}},
        {"PositionMark", extended, "PositionMark", {V(-4), V(6.5)}, {0.5, INT32_MIN, big, MM(-4, 6.5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Variant> args{L(c.serial)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // These members answer nothing, even where the marker's kind ignores the change, so a
        // script cannot tell from the call whether it took effect.
        EXPECT_EQ(face.call(c.member, args).vt, com::VT_EMPTY);
        const clsMarker* marker = Find(c.serial);
        ASSERT_NE(marker, nullptr);
        EXPECT_DOUBLE_EQ(marker->GetScale(), c.after.scale);
        EXPECT_EQ(marker->GetAngle(), c.after.angle);
        EXPECT_EQ(marker->GetShape(), c.after.shape);
        EXPECT_TRUE(marker->GetPosition() == c.after.at);
    }
    // The moved marker is found where it now is, and no longer where it was.
    EXPECT_EQ(Listed("MarkersIn", {V(-5), V(6), V(2), V(1)}), std::vector<std::int32_t>{extended});
    // The rectangle runs from 5 to 6 mm. Before the move the marker stood at (1, 1) with Big at
    // scale 0.5, which is 10 mm wide, and so reached from -4 to 6 and would have been found. At
    // (-4, 6.5) it ends at x = 1. The other two markers have no shape by now and count only at
    // their point.
    EXPECT_EQ(Listed("MarkersIn", {V(5), V(5), V(1), V(1)}), std::vector<std::int32_t>{});

    // Unknown serials change nothing and are no error.
    for (const char* member : {"ScaleMark", "RotateMark", "UnMark", "UntargetMark"}) {
        SCOPED_TRACE(member);
        std::vector<Variant> args{L(0x0A000001)};
        // Scaling and rotating need a value after the serial; the other two members take the
        // serial alone.
        if (std::string(member) == "ScaleMark" || std::string(member) == "RotateMark") args.push_back(V(2));
        EXPECT_EQ(com::failure_of([&] { face.call(member, args); }), S_OK);
    }
    EXPECT_EQ(com::failure_of([&] { face.call("PositionMark", {L(0x0A000001), V(0), V(0)}); }), S_OK);
    EXPECT_EQ(com::failure_of([&] { face.call("ChangeMark", {L(0x0A000001), T(u"Big")}); }), S_OK);
    // The three markers made at the top are still there and no call created one for the unknown
    // serial.
    EXPECT_EQ(store().GetMarkerCount(), 3);
}

// The question is put to a shape name, so no marker is needed. A vector shape can be scaled and a
// bitmap cannot; a name the marker dictionary does not hold also gives false, so false alone does
// not prove that the shape exists.
TEST_F(MarkerMembers, IsMarkScaleableAsksTheMarkerShape) {
    const struct {
        const char16_t* name;
        bool scaleable;
    } cases[] = {{u"Marker1", true}, {u"Picture", false}, {u"Vector", false}, {u"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Bool("IsMarkScaleable", {T(c.name)}), c.scaleable) << com::utf8_from_utf16(c.name);
}

// A tracking marker takes the vertex it is aimed at; untargeted it stays where it is and
// follows no feature. Markers of other kinds cannot be aimed.
TEST_F(MarkerMembers, TargetingMovesTrackingMarkersOnly) {
    clsFeature* first = Line({MM(0, 0), MM(10, 0), MM(20, 0)});
    clsFeature* second = Line({MM(0, 50), MM(10, 60)});
    const std::int32_t tracker =
        Long("CreateTrackingMark", {L(0), L(TRACK_AREA), L(first->GetID()), L(0), S(0), T(u"Marker1")});
    const std::int32_t shaped = Long("Mark", {V(5), V(5), T(u"Marker1")});
    // The store gives no target for an untargeted tracking marker and none for other kinds, and
    // both become nullopt. The key is read only after GetTarget has succeeded.
    auto targetOf = [&](std::int32_t serial) -> std::optional<std::int32_t> {
        clsObjectKey key;
        if (!store().GetTarget(Find(serial), &key)) return std::nullopt;
        return key.GetID();
    };
    struct Case {
        const char* what;
        std::function<void()> call;
        std::int32_t serial;
        clsDPoint at;
        std::optional<std::int32_t> target;
    };
    // The rows run in sequence on the same two markers. Index 9 on the three-vertex line is cut
    // back to vertex 2, at (20, 0). After UntargetMark the tracker stays at (10, 60), and a later
    // TargetMarkIndex has no feature to take a vertex from, so it moves nothing.
    const Case cases[] = {
        {"placed on its vertex", [] {}, tracker, MM(0, 0), first->GetID()},
        {"TargetMarkIndex", [&] { face.call("TargetMarkIndex", {L(tracker), L(2), S(0)}); }, tracker, MM(20, 0),
         first->GetID()},
        {"TargetMarkIndex past the end takes the last vertex",
         [&] { face.call("TargetMarkIndex", {L(tracker), L(9), S(0)}); }, tracker, MM(20, 0), first->GetID()},
        {"TargetMark on another feature",
         [&] { face.call("TargetMark", {L(tracker), L(TRACK_AREA), L(second->GetID()), L(1), S(0)}); }, tracker,
         MM(10, 60), second->GetID()},
        {"UntargetMark", [&] { face.call("UntargetMark", {L(tracker)}); }, tracker, MM(10, 60), std::nullopt},
        {"TargetMarkIndex without a target",
         [&] { face.call("TargetMarkIndex", {L(tracker), L(0), S(0)}); }, tracker, MM(10, 60), std::nullopt},
        {"TargetMark of a shaped marker",
         [&] { face.call("TargetMark", {L(shaped), L(TRACK_AREA), L(first->GetID()), L(1), S(0)}); }, shaped,
         MM(5, 5), std::nullopt},
        {"UntargetMark of a shaped marker", [&] { face.call("UntargetMark", {L(shaped)}); }, shaped, MM(5, 5),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        ASSERT_NE(Find(c.serial), nullptr);
        EXPECT_TRUE(Find(c.serial)->GetPosition() == c.at);
        EXPECT_EQ(targetOf(c.serial), c.target);
    }
    // The tracker lost its target in the table and the shaped marker never got one, so none may be
    // left in the store's tracking count.
    EXPECT_EQ(store().GetTrackingCount(), 0);
}

// Markers lists every serial, the points of interest too; ranges compare serials unsigned,
// so -1 is the end; removal takes exactly what it names.
TEST_F(MarkerMembers, RangesListAndRemoveBySerial) {
    EXPECT_EQ(Listed("Markers"), std::vector<std::int32_t>{}) << "an empty store";
    EXPECT_FALSE(Bool("MarkExists", {L(1)}));
    const std::int32_t a = Long("CreateSimpleMarker", {L(0x00000005), V(0), V(0)});
    const std::int32_t b = Long("CreateSimpleMarker", {L(0x01000001), V(0), V(0)});
    const std::int32_t c = Long("CreateSimpleMarker", {L(0x01000002), V(0), V(0)});
    const std::int32_t d = Long("CreateSimpleMarker", {L(0x7F000000), V(0), V(0)});
    const std::int32_t poi = Long("CreatePointOfInterest", {L(0), V(0), V(0), L(0), L(0)});
    using Serials = std::vector<std::int32_t>;
    // The list comes in ascending unsigned order. The point's serial, 0xFF000001, is negative as a
    // long and still stands last; a signed sort would put it first.
    EXPECT_EQ(Listed("Markers"), (Serials{a, b, c, d, poi}));
    EXPECT_TRUE(Bool("MarkExists", {L(c)}));
    EXPECT_FALSE(Bool("MarkExists", {L(0x01000003)}));
    // The first bound is inclusive: the range from 0x01000002 begins with c itself. A range whose
    // first serial lies after its last, such as c to b, is empty and no error, and 0 to 4 ends
    // just below the smallest serial, 5.
    const struct {
        std::int32_t first, last;
        Serials found;
    } ranges[] = {
        {1, LAST, {a, b, c, d, poi}},
        {0x01000000, 0x01FFFFFF, {b, c}},
        {0x01000002, 0x7F000001, {c, d}},
        {0x7F000002, LAST, {poi}},
        {c, b, {}},
        {0, 4, {}},
    };
    for (const auto& r : ranges) EXPECT_EQ(Listed("MarkersInRange", {L(r.first), L(r.last)}), r.found) << r.first;

    face.call("UnmarkRange", {L(0x01000000), L(0x01FFFFFF)});
    EXPECT_EQ(Listed("Markers"), (Serials{a, d, poi}));
    face.call("UnmarkRange", {L(d), L(a)});  // first after last: nothing
    face.call("UnMark", {L(a)});
    // The serial is already gone, so the repeated call must leave the remaining markers alone.
    face.call("UnMark", {L(a)});
    EXPECT_EQ(Listed("Markers"), (Serials{d, poi}));
    // Removal up to the end of the range takes the point of interest along with the marker.
    face.call("UnmarkRange", {L(1), L(LAST)});
    EXPECT_EQ(Listed("Markers"), Serials{});
    EXPECT_EQ(store().GetMarkerCount(), 0);
}

// The search meets what is drawn: a symbol that reaches into the rectangle is found though
// its point lies outside, a marker without a shape only at its point.
TEST_F(MarkerMembers, MarkersInFindsWhatReachesIntoTheRectangle) {
    // 20 mm square round its point; twice that scaled.
    const std::int32_t symbol = Long("Mark", {V(0), V(0), T(u"Big")});
    // Scaled by 2 the symbol is 40 mm wide and covers x from 20 to 60. Unscaled it would begin at
    // 30, so the search from 21 to 23 proves that the scale is taken into account.
    const std::int32_t turned = Long("CreateExtendedMark", {L(0), V(40), V(0), V(2), V(0), T(u"Big")});
    const std::int32_t dot = Long("CreateSimpleMarker", {L(0), V(1), V(1)});
    using Serials = std::vector<std::int32_t>;
    // The first symbol covers -10 to 10 in both directions: a rectangle starting at -9.5 meets its
    // corner and one starting at 10.5 misses it by half a millimetre. The dot at (1, 1) lies
    // inside 0.5 to 1.5 but outside the rectangle at (5, 5).
    const struct {
        double x, y, width, height;
        Serials found;
    } cases[] = {
        {5, 5, 2, 2, {symbol}},
        {-9.5, -9.5, 1, 1, {symbol}},
        {10.5, 10.5, 1, 1, {}},
        {0.5, 0.5, 1, 1, {symbol, dot}},
        {21, -1, 2, 2, {turned}},  // only the doubled symbol reaches this far left of its point
        {-100, -100, 200, 200, {symbol, turned, dot}},
        {500, 500, 10, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Serials found = Listed("MarkersIn", {V(c.x), V(c.y), V(c.width), V(c.height)});
        // MarkersIn is not held to an order, so both sides are sorted before they are compared.
        std::sort(found.begin(), found.end());
        Serials expected = c.found;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
    // And over the edge of the store's grid cells, a kilometre wide round the first marker.
    const std::int32_t edge = Long("Mark", {V(499995), V(0), T(u"Big")});
    // The symbol's point is at 499995, short of the cell's edge at 500000, but its right side
    // reaches 500005. The search from 500001 to 500003 lies wholly in the next cell and must still
    // find it.
    EXPECT_EQ(Listed("MarkersIn", {V(500001), V(-1), V(2), V(2)}), std::vector<std::int32_t>{edge});
}

// Record arrays come as host array handles. The store reads the first Count records (16
// bits of it) from the lower bound on and writes each serial back; an array of other
// records is reported as the store reports and nothing of it is read.
TEST_F(MarkerMembers, RecordArraysMakeMarkersAndMalformedOnesAreReported) {
    // The records hold the bare string pointer, so this string has to live as long as the calls
    // that read them.
    const com::BStr bigName = com::BStr::from_utf8("Big");
    Records marks(sizeof(MARK_INFO), 2, 3);
    marks.at<MARK_INFO>(0) = MARK_INFO{0, CLASSID_SHAPED_MARKER, 1, 2, bigName.get(), 0, 0, 0, 0, 0, 0, 0};
    marks.at<MARK_INFO>(1) = MARK_INFO{0, CLASSID_EXTENDED_MARKER, 3, 4, bigName.get(), 0, 0, 0, 0, 0, 2, 90};
    marks.at<MARK_INFO>(2) = MARK_INFO{0, CLASSID_MARKER, 5, 6, nullptr, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Long("CreateMarks", {marks.Handle(), L(0x10002)}), 2) << "the count's low 16 bits";
    // The serial was written into the caller's own record, so the array leads straight to the new
    // marker.
    const clsMarker* shaped = Find(static_cast<std::int32_t>(marks.at<MARK_INFO>(0).serial));
    ASSERT_NE(shaped, nullptr);
    EXPECT_EQ(shaped->GetShape(), big) << "from the marker dictionary";
    EXPECT_TRUE(shaped->GetPosition() == MM(1, 2));
    const clsMarker* extended = Find(static_cast<std::int32_t>(marks.at<MARK_INFO>(1).serial));
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->GetAngle(), QUARTER_TURN);
    EXPECT_EQ(marks.at<MARK_INFO>(2).serial, 0u) << "past the count";
    // The count of 50 is cut to the three records present. The first two now carry the serials
    // written back by the previous call, which are in use and refused, so only the third makes a
    // marker.
    EXPECT_EQ(Long("CreateMarks", {marks.Handle(), L(50)}), 1) << "no further than the array";

    Records points(sizeof(POI_INFO), 0, 2);
    points.at<POI_INFO>(0) = POI_INFO{0, 7, 8, 0x42, 9};
    points.at<POI_INFO>(1) = POI_INFO{4, 9, 10, 0, 0};
    EXPECT_EQ(Long("CreatePointsOfInterest", {points.Handle(), L(2)}), 2);
    // The requested 4 is moved into the points' group: 0xFF000000 + 4.
    EXPECT_EQ(points.at<POI_INFO>(1).serial, 0xFF000004u);
    const std::int32_t made = store().GetMarkerCount();
    // Two markers from the first call, one from the second and two points.
    ASSERT_EQ(made, 5);
    EXPECT_EQ(Long("CreateMarks", {marks.Handle(), L(0)}), 0) << "a count of 0 reads nothing";

    const std::uint32_t kept = marks.at<MARK_INFO>(2).serial;
    ASSERT_NE(kept, 0u);
    // Each of these differs from a usable marker array in one respect: element size, no records,
    // an upper bound of 32767 + 2 - 1 = 32768, or the number of dimensions.
    Records wrongSize(sizeof(POI_INFO), 0, 2), empty(sizeof(MARK_INFO), 0, 0), high(sizeof(MARK_INFO), 32767, 2),
        square(sizeof(MARK_INFO), 0, 2, 2);
    const Variant none = V(0);
    struct Case {
        const char* what;
        const char* member;
        Variant handle;
        const char* report;
    };
    const Case cases[] = {
        {"point records as markers", "CreateMarks", wrongSize.Handle(), "NewMarkersFromHAD: Array access error!"},
        {"no records", "CreateMarks", empty.Handle(), "NewMarkersFromHAD: Array access error!"},
        {"bounds past 32767", "CreateMarks", high.Handle(), "NewMarkersFromHAD: Array access error!"},
        {"two dimensions", "CreateMarks", square.Handle(), "NewMarkersFromHAD: Array access error!"},
        {"no handle", "CreateMarks", none, "NewMarkersFromHAD: Array access error!"},
        {"marker records as points", "CreatePointsOfInterest", marks.Handle(),
         "NewPointsOfInterestFromHAD: Array access error!"},
        {"no handle, points", "CreatePointsOfInterest", none, "NewPointsOfInterestFromHAD: Array access error!"},
    };
    platform::ui::ScriptedPrompter& prompter = platform::testing::scriptedPrompter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t boxes = prompter.boxes().size();
        // The answer has to be scripted before the call, because the report is put up while the
        // call is still running.
        prompter.expect(platform::ui::IDOK, c.report);
        EXPECT_EQ(Long(c.member, {c.handle, L(2)}), 0);
        // Exactly one box per refused call; the check also guards the access to the last box
        // below.
        ASSERT_EQ(prompter.boxes().size(), boxes + 1);
        EXPECT_EQ(prompter.boxes().back().caption, CORE_ERROR_CAPTION);
        EXPECT_EQ(store().GetMarkerCount(), made);
    }
    EXPECT_EQ(marks.at<MARK_INFO>(2).serial, kept) << "a refused array is left as it was";

    // A handle that is no address cannot cross.
    for (const double handle : {-8.0, 0.5, 1e300, std::nan("")})
        EXPECT_EQ(com::failure_of([&] { face.call("CreateMarks", {V(handle), L(1)}); }), E_INVALIDARG) << handle;
}

// A face can be made without a document, and its members then fail before they look at their
// arguments: CreateMarks with a handle of 0 gives the error code here, where a face with a
// document would report the array.
TEST(MarkerMembersWithoutDocument, AnswerInvalidObject) {
    const Late face(Ptr<com::IDispatch>::adopt(NewMapDocument(nullptr)));
    const struct {
        const char* member;
        std::vector<Variant> args;
    } cases[] = {
        {"MarkAt", {V(0), V(0)}},
        {"UnMark", {L(1)}},
        {"MarkersInRange", {L(1), L(LAST)}},
        {"CreateMarks", {V(0), L(1)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(com::failure_of([&] { face.call(c.member, c.args); }), E_INVALID_OBJECT) << c.member;
    // Markers is a property and is therefore read with get, apart from the method calls above.
    EXPECT_EQ(com::failure_of([&] { face.get("Markers"); }), E_INVALID_OBJECT);
}

}  // namespace
}  // namespace oadoc_markers_test

