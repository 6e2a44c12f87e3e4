/*
 * Tests clsDrawnObject alone and inside a document, then the date and time text of clsTimestamp.
 * The early tests work on objects no document holds: they attach a NotificationLog, make one
 * change and compare the codes heard. The edit tests put objects into a document and take them
 * through BeginChange, EndChange and ChangeID, checking the undo records, the keys and what a
 * refusal leaves behind. Dialog texts are announced to the scripted prompter before the call that
 * raises them. The report mode and the application's current document are global state, so a test
 * that switches documents must put the former one back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

// Two legs of 10 m meeting in a left turn. Expected counts, the last index 2 and the first and
// last points in the tests below are worked out from these three points.
const std::vector<clsDPoint> kThree = {M(0, 0), M(10, 0), M(10, 10)};

// The object gets ID 0, no area and no document, so the caller owns it and the unique_ptr deletes
// it.
std::unique_ptr<clsDrawnObject> Drawn(const std::vector<clsDPoint>& points, bool closed = false) {
    return std::make_unique<clsDrawnObject>(0, static_cast<std::int32_t>(points.size()), points.data(), closed);
}

// The geometry's stored bytes after compaction.
Bytes StoredBytes(clsDrawnObject* object) {
    EXPECT_EQ(object->CompactPoints(), 0);
    const void* data = nullptr;
    const std::size_t size = object->GetPointBuffer(&data);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied out, so a result taken before an edit can still be compared after the
    // object has changed, as the refused commit test does.
    return Bytes(bytes, bytes + size);
}

}  // namespace

// Each change has to send exactly one pair of codes: NOTIFY_GEOMETRY_CHANGING first, then the
// closing code. The whole list is compared, so a method that sent a pair for each of several
// points would fail.
TEST(DrawnObject, GeometryChangesAreBracketedAndStampTheTime) {
    const clsDPoint extra[2] = {M(20, 0), M(30, 0)};
    clsPointListHolder otherHolder;
    otherHolder.Create(2, extra);
    const clsTransform shift(1, 0, 0, 1, 1e6, 0);
    struct Case {
        const char* what;
        std::function<void(clsDrawnObject&)> change;
        // Points left of the original three. RemovePoints(0, 1) leaves 1, since its arguments are
        // the first and last index and both are removed; they are not an index and a count.
        std::int32_t count;
        // Second code of the pair. Transform sends NOTIFY_GEOMETRY_CHANGED when given 0, and
        // otherwise the code it was given in its place.
        std::int32_t afterCode;
    };
    const Case cases[] = {
        {"RoundToPrecision", [](clsDrawnObject& o) { o.RoundToPrecision(); }, 3, NOTIFY_GEOMETRY_CHANGED},
        {"MoveTo", [](clsDrawnObject& o) { o.MoveTo(M(5, 5)); }, 3, NOTIFY_GEOMETRY_CHANGED},
        {"RemovePoint", [](clsDrawnObject& o) { o.RemovePoint(1); }, 2, NOTIFY_GEOMETRY_CHANGED},
        {"RemovePoints", [](clsDrawnObject& o) { o.RemovePoints(0, 1); }, 1, NOTIFY_GEOMETRY_CHANGED},
        {"RemoveAllPoints", [](clsDrawnObject& o) { o.RemoveAllPoints(); }, 0, NOTIFY_GEOMETRY_CHANGED},
        {"SetPoint", [](clsDrawnObject& o) { o.SetPoint(1, M(3, 3)); }, 3, NOTIFY_GEOMETRY_CHANGED},
        {"AddPoint", [](clsDrawnObject& o) { o.AddPoint(M(20, 20)); }, 4, NOTIFY_GEOMETRY_CHANGED},
        {"AddPoints", [&](clsDrawnObject& o) { o.AddPoints(2, extra); }, 5, NOTIFY_GEOMETRY_CHANGED},
        {"AddPointList", [&](clsDrawnObject& o) { o.AddPointList(&otherHolder); }, 5, NOTIFY_GEOMETRY_CHANGED},
        {"AddPointListReversed", [&](clsDrawnObject& o) { o.AddPointListReversed(&otherHolder); }, 5,
         NOTIFY_GEOMETRY_CHANGED},
        {"InsertPoints", [&](clsDrawnObject& o) { o.InsertPoints(1, extra, 2, 1); }, 5, NOTIFY_GEOMETRY_CHANGED},
        {"InsertPoint", [](clsDrawnObject& o) { o.InsertPoint(0, M(-5, 0)); }, 4, NOTIFY_GEOMETRY_CHANGED},
        {"ReversePoints", [](clsDrawnObject& o) { EXPECT_EQ(o.ReversePoints(), 0); }, 3, NOTIFY_GEOMETRY_CHANGED},
        {"SetClosed", [](clsDrawnObject& o) { o.SetClosed(true); }, 3, NOTIFY_GEOMETRY_CHANGED},
        {"Transform", [&](clsDrawnObject& o) { o.Transform(shift, 0); }, 3, NOTIFY_GEOMETRY_CHANGED},
        {"Transform with a code", [&](clsDrawnObject& o) { o.Transform(shift, NOTIFY_COMMITTED); }, 3,
         NOTIFY_COMMITTED},
    };
    for (const Case& c : cases) {
        auto object = Drawn(kThree);
        // Set to 0, the unset time, so that the nonzero value checked at the end can only come
        // from the change itself. The log is attached afterwards and hears nothing of this set-up.
        object->SetTimestamp(clsTimestamp(0));
        NotificationLog log(object.get());
        c.change(*object);
        EXPECT_EQ(object->GetCount(), c.count) << c.what;
        ASSERT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, c.afterCode})) << c.what;
        for (const Heard& h : log.heard) {
            EXPECT_EQ(h.parameter, object.get()) << c.what;
            EXPECT_EQ(h.sender, object.get()) << c.what;
        }
        EXPECT_NE(object->GetTimestamp().GetValue(), 0u) << c.what;
    }
}

// Two kinds of silence are covered. ReplacePoint and RotatePoints work on the points without
// telling listeners, while SetClosed with the current value and ReversePoints on a closed object
// have nothing to change. The latter returns 1 instead of 0 to say so.
TEST(DrawnObject, SomeChangesSendNothing) {
    struct Case {
        const char* what;
        bool closed;
        std::function<void(clsDrawnObject&)> change;
    };
    const Case cases[] = {
        {"ReplacePoint", false, [](clsDrawnObject& o) { EXPECT_EQ(o.ReplacePoint(M(1, 1), 0), 0); }},
        {"RotatePoints", false, [](clsDrawnObject& o) { o.RotatePoints(1); }},
        {"SetClosed to the current value", false, [](clsDrawnObject& o) { o.SetClosed(false); }},
        {"ReversePoints of a closed object", true, [](clsDrawnObject& o) { EXPECT_EQ(o.ReversePoints(), 1); }},
    };
    for (const Case& c : cases) {
        auto object = Drawn(kThree, c.closed);
        NotificationLog log(object.get());
        c.change(*object);
        EXPECT_TRUE(log.heard.empty()) << c.what;
    }
    // The closed object kept its order.
    auto closed = Drawn(kThree, true);
    closed->ReversePoints();
    clsDPoint first;
    closed->GetFirstPoint(&first);
    // A reversal would have brought M(10, 10) to the front; M(0, 0) shows the order was left
    // alone.
    EXPECT_EQ(first, kThree[0]);
}

// UNASSIGNED_LONG asks for the last point whatever the count: here index 2, M(10, 10). An empty
// object has no last point, so the same index gives PL_NOT_FOUND instead of 0.
TEST(DrawnObject, GetPointTakesTheLargestIndexAsTheLastPoint) {
    auto object = Drawn(kThree);
    clsDPoint p;
    EXPECT_EQ(object->GetPoint(UNASSIGNED_LONG, &p), 0);
    EXPECT_EQ(p, kThree[2]);
    auto empty = Drawn({});
    EXPECT_EQ(empty->GetPoint(UNASSIGNED_LONG, &p), PL_NOT_FOUND);
}

// A single reference counts as the ordinary holder, so codes are sent only when the count crosses
// between 1 and 2: NOTIFY_REFERENCED on the way up, NOTIFY_UNREFERENCED on the way down. Going
// from 0 to 1, or from 1 to 0, is silent.
TEST(DrawnObject, ReferenceCountsTellWhenOthersHoldTheObject) {
    auto object = Drawn(kThree);
    NotificationLog log(object.get());
    const std::vector<std::pair<std::function<std::int32_t()>, std::vector<std::int32_t>>> steps = {
        {[&] { return object->AddRef(); }, {}},
        {[&] { return object->AddRef(); }, {NOTIFY_REFERENCED}},
        {[&] { return object->AddRef(); }, {}},
        {[&] { return object->Release(); }, {}},
        {[&] { return object->Release(); }, {NOTIFY_UNREFERENCED}},
        {[&] { return object->Release(); }, {}},
    };
    // Runs parallel to the steps above, one count for each call; a step added there needs its
    // count here at the same index.
    const std::int32_t counts[] = {1, 2, 3, 2, 1, 0};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        log.Clear();
        EXPECT_EQ(steps[i].first(), counts[i]) << "step " << i;
        EXPECT_EQ(log.Codes(), steps[i].second) << "step " << i;
    }
    // Below 0 it is reported and stays negative.
    scriptedPrompter().expect(1, "Drawn-Object Feature 2147483647:0 reference count = -1");
    // The report names the object by area and then ID. Drawn passed ID 0 and set no area, hence
    // 2147483647:0 in the text.
    EXPECT_EQ(object->Release(), -1);
    EXPECT_EQ(object->GetRefCount(), -1);
}

TEST(DrawnObject, DestructionReportNamesTheClassAndFollowsTheMode) {
    auto& prompter = scriptedPrompter();
    CoreGlobalScope mode(ReferenceReportMode, REFERENCE_REPORT_ALL);
    // Every referenced object is reported, under its own class.
    auto* feature = new clsFeature(7);
    feature->SetAreaID(2);
    feature->AddRef();
    // The report is raised in ~clsDrawnObject, where C++ has already reduced the object to its
    // base class, yet it must show the feature's type 0x60000 and not 0x50000.
    // ClassIDBeingDestroyed carries the derived class that far and has to be 0 again afterwards,
    // or the next report would name the wrong class.
    prompter.expect(1, "Feature 2:7 ref'd on destruction\nType=0x60000 RefCount=1 COMRefCount=0\nIn ~clsDrawnObject");
    delete feature;
    EXPECT_EQ(ClassIDBeingDestroyed, 0);
    // Reporting in the ALL mode leaves the mode as it is, unlike the FIRST mode tested below.
    EXPECT_EQ(GetCoreGlobal(ReferenceReportMode), REFERENCE_REPORT_ALL);

    // An unreferenced feature leaves no class behind for the next report.
    delete new clsFeature(8);
    EXPECT_EQ(ClassIDBeingDestroyed, 0);

    // The first report switches to none, after which nothing is reported.
    SetCoreGlobal(ReferenceReportMode, REFERENCE_REPORT_FIRST);
    auto* first = new clsDrawnObject(1);
    first->AddRef();
    prompter.expect(1, "Type=0x50000 RefCount=1");
    delete first;
    EXPECT_EQ(GetCoreGlobal(ReferenceReportMode), REFERENCE_REPORT_NONE);
    auto* second = new clsDrawnObject(2);
    second->AddRef();
    delete second;
    // One box for feature 7 and one for the first plain object. Feature 8 had no reference, and
    // the second plain object was destroyed after the mode had become none.
    EXPECT_EQ(prompter.boxes().size(), 2u);
}

// A wrapper handed out by GetInterface can outlive its object. The wrapper's reference shows in
// the destruction report, and afterwards the wrapper must answer E_FAIL instead of handing out a
// pointer to the deleted feature.
TEST(DrawnObject, DestroyedFeatureReportsItsClientAndLeavesTheWrapperFailing) {
    CoreGlobalScope mode(ReferenceReportMode, REFERENCE_REPORT_ALL);
    auto* feature = new clsFeature(3);
    void* out = nullptr;
    ASSERT_EQ(feature->GetInterface(IID_IUnknown, &out), S_OK);
    // The void pointer holds an IUnknown pointer, so it is cast back to exactly that type before
    // the downcast. Casting straight to the wrapper would skip any pointer adjustment between the
    // two types.
    auto* wrapper = static_cast<clsObjectWrapper*>(static_cast<IUnknown*>(out));
    EXPECT_EQ(feature->GetRefCount(), 1);
    scriptedPrompter().expect(1, "Type=0x60000 RefCount=1 COMRefCount=2");
    delete feature;
    clsDrawnObject* attached = nullptr;
    EXPECT_EQ(wrapper->ObjectOrFail(&attached), E_FAIL);
    // The wrapper is reference counted separately from the feature, so the reference obtained from
    // GetInterface is still given back here, after the feature is gone.
    wrapper->Release();
}

TEST(DrawnObject, ListenerThatStopsEndsTheDelivery) {
    auto object = Drawn(kThree);
    NotificationLog first(object.get());
    {
        NotificationLog stopper(object.get(), true);  // added last, called first
        // Notify returns true when a listener stopped the delivery and false when it ran to the
        // end, as it does below once the stopper's scope has closed.
        EXPECT_TRUE(object->Notify(NOTIFY_REDRAW, nullptr));
        EXPECT_EQ(stopper.heard.size(), 1u);
        EXPECT_TRUE(first.heard.empty());
    }
    EXPECT_FALSE(object->Notify(NOTIFY_REDRAW, nullptr));
    EXPECT_EQ(first.heard.size(), 1u);
    // A suspended notifier drops what comes; it keeps nothing for later.
    object->SuspendNotifications();
    // MoveTo would normally add two codes to the log. The count stays at 1 both during the
    // suspension and after the resume.
    object->MoveTo(M(1, 1));
    object->ResumeNotifications();
    EXPECT_EQ(first.heard.size(), 1u);
}

namespace {

// An effect that answers with a property of its own and remembers what it was asked.
struct MarkingEffect : clsDisplayEffect {
    clsProperty shown;
    const clsDrawnObject* askedObject = nullptr;
    const clsProperty* askedProperty = nullptr;
    std::int32_t askedIndex = 0;
    const clsProperty* GetEffectProperty(const clsDrawnObject* object, const clsProperty* property,
                                         std::int32_t index) override {
        askedObject = object;
        askedProperty = property;
        askedIndex = index;
        // Returns the address of its own member, so a test can tell by pointer comparison that the
        // effect's answer was used.
        return &shown;
    }
};

std::vector<clsDisplayEffect*> EffectsOf(const clsDrawnObject& object) {
    std::vector<clsDisplayEffect*> out;
    // Starts at the head, so the result lists the latest effect first.
    for (const clsEffectEntry* e = object.GetEffects(); e; e = e->next) out.push_back(e->effect);
    return out;
}

}  // namespace

// Adding an effect that is already listed moves it to the head instead of listing it twice: after
// a, b, a the order goes from {a} to {b, a} to {a, b}. Each of the three adds sends
// NOTIFY_EFFECTS_CHANGED, and the refused null sends nothing.
TEST(DrawnObject, EffectsStandOnceWithTheLatestAtTheHead) {
    MarkingEffect a, b, stranger;
    auto object = Drawn(kThree);
    NotificationLog log(object.get());
    object->AddEffect(&a);
    object->AddEffect(&b);
    object->AddEffect(&a);
    object->AddEffect(nullptr);  // refused: nothing to ask
    EXPECT_EQ(EffectsOf(*object), (std::vector<clsDisplayEffect*>{&a, &b}));
    EXPECT_EQ(log.Codes(), std::vector<std::int32_t>(3, NOTIFY_EFFECTS_CHANGED));

    log.Clear();
    object->RemoveEffect(&stranger);  // not there: still told, the list not being empty
    object->RemoveEffect(&b);
    object->RemoveEffect(&a);
    object->RemoveEffect(&a);  // empty list: nothing
    EXPECT_TRUE(EffectsOf(*object).empty());
    // Four removals give three codes. The unknown effect is told because b and a are still listed,
    // while the last call finds the list empty and stays silent.
    EXPECT_EQ(log.Codes(), std::vector<std::int32_t>(3, NOTIFY_EFFECTS_CHANGED));
}

TEST(DrawnObject, EffectivePropertyFallsBackFromOwnToClassToDefault) {
    auto object = Drawn(kThree);
    const std::int32_t sets[] = {5, 6};
    // Gives the object entries for sets 5 and 6 only. Sets 7 and 8 have none, so they show the
    // next two stages: the class default, and then DefaultProperty.
    object->GetPropertyRef()->SetSize(2, sets);
    clsProperty own;
    own.SetStyle(11);
    const clsProperty* stored = object->SetReferenceProperty(5, own);
    ASSERT_NE(stored, nullptr);
    clsProperty classDefault;
    classDefault.SetStyle(22);
    // Set through an object but kept for its class; the clsFeature further down does not see it
    // and gets DefaultProperty for the same set.
    object->SetClassProperty(7, classDefault);
    object->SetReferenceProperty(6, clsProperty(0x12345u));  // a reference

    EXPECT_EQ(object->GetEffectiveProperty(-1), &clsDrawnObject::MinusOneProperty());
    EXPECT_EQ(object->GetEffectiveProperty(5), stored);
    EXPECT_EQ(object->GetEffectiveProperty(7)->GetStyle(), 22u);
    EXPECT_EQ(object->GetEffectiveProperty(8), &clsDrawnObject::DefaultProperty());
    // Set 6 holds a reference. The lookup hands out what it resolves to, so a caller never has to
    // follow a reference itself.
    const clsProperty* resolved = object->GetEffectiveProperty(6);
    EXPECT_EQ(resolved, object->GetOwnProperty(6)->Resolve());
    EXPECT_FALSE(resolved->IsReference());
    // Another class has its own defaults.
    clsFeature feature(1);
    EXPECT_EQ(feature.GetEffectiveProperty(7), &clsDrawnObject::DefaultProperty());

    // The head effect decides what is shown, given the property chosen.
    MarkingEffect effect;
    object->AddEffect(&effect);
    EXPECT_EQ(object->GetEffectiveProperty(5), &effect.shown);
    EXPECT_EQ(effect.askedObject, object.get());
    EXPECT_EQ(effect.askedProperty, stored);
    EXPECT_EQ(effect.askedIndex, 5);
    // Index -1 is answered before effects are asked, so it gives the same fixed property with an
    // effect attached.
    EXPECT_EQ(object->GetEffectiveProperty(-1), &clsDrawnObject::MinusOneProperty());
    // The effect is declared after the object and is therefore destroyed first. It must leave the
    // list here, or the object would still point at it during its own destruction.
    object->RemoveEffect(&effect);
}

// The call returns the object's own entry, not a copy. An entry that was still empty is filled on
// the way and takes the given sequence, here 9.
TEST(DrawnObject, GetPropertiesFillsAnEmptyEntryWithTheSequence) {
    auto object = Drawn(kThree);
    const std::int32_t sets[] = {4};
    object->GetPropertyRef()->SetSize(1, sets);
    clsProperty* property = object->GetProperties(4, 9);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property, object->GetOwnProperty(4));
    EXPECT_EQ(property->GetSequence(), 9);
    EXPECT_FALSE(property->IsNull());
    // A set the list has no entry for gives none.
    EXPECT_EQ(object->GetProperties(12, 9), nullptr);
}

TEST(DrawnObject, RingRangeCoversTheWholeObjectForPositionsOnIt) {
    struct Case {
        double position;
        bool closed;
        std::int32_t first, last;
        std::uint8_t expectClosed;
    };
    const Case cases[] = {
        {2.5, true, 0, 2, 1},  {0.0, false, 0, 2, 0}, {3.0, false, 0, 2, 0},
        {-0.5, true, UNASSIGNED_LONG, UNASSIGNED_LONG, 0}, {3.5, true, UNASSIGNED_LONG, UNASSIGNED_LONG, 0},
    };
    for (const Case& c : cases) {
        auto object = Drawn(kThree, c.closed);
        clsRingSpan range;
        object->GetRingRange(&range, c.position);
        EXPECT_EQ(range.first, c.first) << c.position;
        EXPECT_EQ(range.last, c.last) << c.position;
        EXPECT_EQ(range.closed, c.expectClosed) << c.position;
    }
}

// Angles are in units of 2^32 to the full circle, so a quarter turn is 2^30 = 1073741824. Each
// single turn is wrapped to signed 32 bits, which is why a half turn comes out as -2^31. The sum
// is not wrapped: the closed square adds two quarter turns to +2^31, one more than a signed 32-bit
// integer can hold.
TEST(DrawnObject, TurningAngleCountsLeftTurnsPositive) {
    struct Case {
        const char* what;
        std::vector<clsDPoint> points;
        bool closed;
        double angle;
    };
    const Case cases[] = {
        {"two points", {M(0, 0), M(10, 0)}, false, 0.0},
        {"right turn", {M(0, 0), M(10, 0), M(10, -10)}, false, -1073741824.0},
        {"left turn", {M(0, 0), M(10, 0), M(10, 10)}, false, 1073741824.0},
        {"repeated points add nothing", {M(0, 0), M(10, 0), M(10, 0), M(10, 10), M(10, 10)}, false, 1073741824.0},
        {"back and forth wraps to a half turn", {M(0, 0), M(10, 0), M(0, 0)}, false, -2147483648.0},
        // The turns add up past 32 bits; the turn back to the start is not counted.
        {"closed square", {M(0, 0), M(10, 0), M(10, 10), M(0, 10)}, true, 2147483648.0},
    };
    for (const Case& c : cases) {
        auto object = Drawn(c.points, c.closed);
        EXPECT_EQ(object->TurningAngle(), c.angle) << c.what;
    }
}

// Several predicates can hold at once, and one relation is reported. Touching is set in the first
// four cases and wins only in the fourth, where intersecting, containing and being contained are
// all false.
TEST(DrawnObject, RelationshipIsTheFirstThatHolds) {
    struct Shape : clsDrawnObject {
        bool contains = false, intersects = false, touches = false;
        const clsDrawnObject* containedBy = nullptr;
        // Being contained is asked in the other direction, through b.Contains(a). Comparing the
        // pointer makes b answer true for a alone.
        bool Contains(const clsDrawnObject* o) const override { return contains || o == containedBy; }
        bool Intersects(const clsDrawnObject*) const override { return intersects; }
        bool Touches(const clsDrawnObject*) const override { return touches; }
    };
    Shape a, b;
    struct Case {
        bool contains, intersects, touches, containedBy;
        std::int32_t relation;
    };
    const Case cases[] = {
        {false, true, true, false, REL_INTERSECTS}, {true, false, true, false, REL_CONTAINS},
        {false, false, true, true, REL_CONTAINED_BY}, {false, false, true, false, REL_TOUCHES},
        {false, false, false, false, REL_DISJOINT},
    };
    for (const Case& c : cases) {
        a.contains = c.contains;
        a.intersects = c.intersects;
        a.touches = c.touches;
        b.containedBy = c.containedBy ? &a : nullptr;
        EXPECT_EQ(a.Relationship(&b), c.relation);
        // Disjoint is the exception: RelationshipHolds answers false for it even when the two
        // objects are disjoint.
        EXPECT_EQ(a.RelationshipHolds(&b, c.relation), c.relation != REL_DISJOINT);
        EXPECT_FALSE(a.RelationshipHolds(&b, ~c.relation));
    }
}

TEST(DrawnObject, StateRecordsOfTheBase) {
    auto& prompter = scriptedPrompter();
    clsFeature feature(0, 9, 0, nullptr, 0, Rectangle(), false, 12);
    feature.SetTimestamp(clsTimestamp(0x01020304));

    prompter.expect(1, "GetState() called in clsDrawnObject");
    clsTrevastObjectState given;
    clsTrevastObjectState* out = &given;
    EXPECT_EQ(feature.GetState(&out, nullptr), E_FAIL);
    // A failed call also clears the caller's pointer, so the address of the given state does not
    // survive as if it were a result.
    EXPECT_EQ(out, nullptr);
    prompter.expect(1, "FreeState() called in clsDrawnObject");
    EXPECT_EQ(feature.FreeState(nullptr), E_FAIL);

    clsTrevastObjectState state;
    clsTrevastObjectState* pState = &state;
    clsTrevastObjectState* none = nullptr;
    IUnknown* renderer = reinterpret_cast<IUnknown*>(&state);  // never called
    EXPECT_EQ(feature.GetRenderState(nullptr, &pState), E_INVALIDARG);
    EXPECT_EQ(feature.GetRenderState(renderer, nullptr), E_INVALIDARG);
    // GetRenderState fills a state the caller supplies. A null renderer, a null slot and a slot
    // holding null are each refused with E_INVALIDARG.
    EXPECT_EQ(feature.GetRenderState(renderer, &none), E_INVALIDARG);
    EXPECT_EQ(feature.GetRenderState(renderer, &pState), S_OK);
    EXPECT_EQ(state.areaID, 0);
    EXPECT_EQ(state.id, 9);

    // The header's key, time and char size at their byte offsets.
    clsTrevastObjectState header;
    feature.FillStateHeader(&header);
    unsigned char bytes[sizeof header];
    std::memcpy(bytes, &header, sizeof header);
    // Area 0, ID 9 and the time 0x01020304 take four bytes each, lowest byte first, followed by
    // the char size 12 in two bytes. That makes 14 bytes, compared from offset 24.
    const unsigned char expected[] = {0, 0, 0, 0, 9, 0, 0, 0, 4, 3, 2, 1, 12, 0};
    EXPECT_EQ(0, std::memcmp(bytes + 24, expected, sizeof expected));
    // A null header is accepted and ignored; the test is that the call returns.
    feature.FillStateHeader(nullptr);
}

// ---- Edits through the document ----

namespace {

// Writes both callbacks into one list of strings, so a single comparison checks their order, their
// number and their arguments.
struct Observer : clsChangeObserver {
    std::vector<std::string> calls;
    void BeforeChange(std::int32_t id, std::int32_t areaID, std::int32_t reserved) override {
        calls.push_back("before " + std::to_string(id) + " " + std::to_string(areaID) + " " + std::to_string(reserved));
    }
    void AfterChange(clsDrawnObject* object) override {
        calls.push_back("after " + std::to_string(object->GetID()));
    }
};

}  // namespace

using DrawnObjectEdit = DocumentTest;

// An object without a place in the document is stored by EndChange alone, with no BeginChange
// before it. It gets its area there, and the undo transaction's label follows from the class ID.
TEST_F(DrawnObjectEdit, EndChangeAssignsNewObjectsUnderTheirClassLabel) {
    struct Case {
        std::int32_t classID;
        std::int32_t label;
    };
    const Case cases[] = {
        {CLASSID_TEXT, 10400}, {CLASSID_CIRCULAR_ARC, 10319}, {CLASSID_POLYLINE, 10200}, {CLASSID_FEATURE, 10200},
    };
    for (const Case& c : cases) {
        // Once EndChange has stored the object the document holds it, so the test does not delete
        // it.
        clsDrawnObject* object = new StraightFeature(kThree, false, c.classID);
        EXPECT_EQ(clsDrawnObject::EndChange(&object, nullptr, nullptr), 0);
        EXPECT_TRUE(m_pDoc->HoldsFeature(object)) << c.classID;
        EXPECT_EQ(object->GetAreaID(), 2);
        ASSERT_NE(m_pDoc->GetUndoManager().GetNewest(), nullptr);
        EXPECT_EQ(m_pDoc->GetUndoManager().GetNewest()->GetLabel(), c.label) << c.classID;
    }
    scriptedPrompter().expect(1, "EndChange called for OBSOLETE cidCircle class");
    clsDrawnObject* circle = new StraightFeature(kThree, false, CLASSID_OBSOLETE_CIRCLE);
    EXPECT_EQ(clsDrawnObject::EndChange(&circle, nullptr, nullptr), 0);
    // The obsolete class is reported, but the object is stored all the same.
    EXPECT_TRUE(m_pDoc->HoldsFeature(circle));

    clsDrawnObject* none = nullptr;
    EXPECT_EQ(clsDrawnObject::EndChange(&none, nullptr, nullptr), -1);
    EXPECT_EQ(clsDrawnObject::EndChange(nullptr, nullptr, nullptr), -1);
}

TEST_F(DrawnObjectEdit, EachBeginChangeOfAStoredObjectKeepsOneCopy) {
    clsDrawnObject* object = Held(new StraightFeature(kThree));
    clsUndoManager& undo = m_pDoc->GetUndoManager();
    const std::int32_t before = undo.GetCount();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(clsDrawnObject::BeginChange(&object, nullptr, false), 0);
        // Asserted rather than expected, because the lines below read the newest transaction and
        // its first record. Without a new transaction they would look at an older one.
        ASSERT_EQ(undo.GetCount(), before + i);
        const clsUndoTransaction* t = undo.GetNewest();
        EXPECT_EQ(t->GetLabel(), UNDO_FEATURE_CHANGE);
        ASSERT_EQ(t->GetCount(), 1);
        auto* copy = dynamic_cast<clsFeatureChangeUndo*>(t->GetAt(0));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetCopy()->GetKey(), object->GetKey());
    }
    // BeginChange closes its own transaction before it returns, so the second call starts another
    // instead of adding to the first.
    EXPECT_FALSE(undo.IsTransactionOpen());
    // A new object has nothing to copy.
    clsDrawnObject* fresh = new StraightFeature(kThree);
    EXPECT_EQ(clsDrawnObject::BeginChange(&fresh, nullptr, false), 0);
    EXPECT_EQ(undo.GetCount(), before + 2);
    // BeginChange did not hand the new object to the document, so it is still the test's to
    // delete.
    delete fresh;
}

TEST_F(DrawnObjectEdit, EndChangeCommitsAndClosesTheFiredOperation) {
    clsDrawnObject* object = Held(new StraightFeature(kThree));
    const std::int32_t id = object->GetID();
    Observer observer;
    NotificationLog log(object);
    // The true argument opens an OPERATION_FIRE_EVENTS operation that stays open while the object
    // is edited. EndChange closes it, which the depth of 0 shows afterwards.
    ASSERT_EQ(clsDrawnObject::BeginChange(&object, &observer, true), 0);
    std::int32_t outer = 0, inner = 0;
    m_pDoc->GetOperations(&outer, &inner);
    EXPECT_EQ(inner, OPERATION_FIRE_EVENTS);
    object->AddPoint(M(20, 20));
    ASSERT_EQ(clsDrawnObject::EndChange(&object, &observer, nullptr), 0);
    EXPECT_EQ(log.Codes().back(), NOTIFY_COMMITTED);
    EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);
    EXPECT_EQ(object->GetCount(), 4);
    // The observer is told the ID first, then the area, here 2, then the reserved value 0.
    const std::string key = std::to_string(id) + " 2 0";
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"before " + key, "after " + std::to_string(id)}));
}

TEST(DrawnObjectEditRefused, RefusedCommitPutsTheCopyBack) {
    struct RefusingDoc : clsCoreDoc {
        std::int32_t CommitFeatureChange(clsDrawnObject*, std::int32_t) override { return DOC_REFUSED; }
    };
    auto* doc = new RefusingDoc;
    auto world = std::make_unique<memworld::MemoryWorld>(*doc);
    clsCoreDoc* previous = GetCoreApp()->SetDoc(doc);
    clsDrawnObject* object = new StraightFeature(kThree);
    ASSERT_EQ(AddToDoc(*doc, *world, object), 0);
    const Bytes before = StoredBytes(object);

    ASSERT_EQ(clsDrawnObject::BeginChange(&object, nullptr, false), 0);
    object->AddPoint(M(20, 20));
    object->SetPoint(0, M(-1, -1));
    // A refused commit still returns 0. The caller learns of the refusal only from the object,
    // which is back in its state before BeginChange.
    EXPECT_EQ(clsDrawnObject::EndChange(&object, nullptr, nullptr), 0);
    EXPECT_EQ(object->GetCount(), 3);
    // The count of 3 shows only that the added point is gone. Comparing the bytes also proves that
    // the moved first point was put back.
    EXPECT_EQ(StoredBytes(object), before);
    EXPECT_TRUE(doc->HoldsFeature(object));
    // The world was built on the document, so it goes first. The object belongs to the document
    // and is not deleted here.
    world.reset();
    delete doc;
    GetCoreApp()->SetDoc(previous);
}

TEST_F(DrawnObjectEdit, ChangeIDRekeysTheObjectAndTellsTheOldKey) {
    clsDrawnObject* object = Held(new StraightFeature(kThree));
    const std::int32_t oldID = object->GetID();
    const std::int32_t transactions = m_pDoc->GetUndoManager().GetCount();
    struct KeyLog {
        clsKeyChange change{};
        int calls = 0;
        // Hears all of the object's codes and keeps only the key change. The record is copied so
        // it can be checked once ChangeID has returned.
        static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code != NOTIFY_KEY_CHANGED) return;
            auto* self = static_cast<KeyLog*>(context);
            self->change = *static_cast<clsKeyChange*>(parameter);
            ++self->calls;
        }
    } keys;
    object->AddHandler(&keys, &KeyLog::Callback);
    // ChangeID and clsObjectKey take the area before the ID, while TryFindFeature takes the ID
    // before the area: area 2, ID 500 is looked up below as (500, 2).
    EXPECT_EQ(clsDrawnObject::ChangeID(&object, nullptr, 2, 500), 0);
    // Removed before the later ChangeID calls, so that only this one key change is counted, and
    // before the log goes out of scope.
    object->RemoveHandler(&keys);
    EXPECT_EQ(object->GetKey(), clsObjectKey(2, 500));
    EXPECT_EQ(m_pDoc->TryFindFeature(500, 2, nullptr), object);
    EXPECT_EQ(m_pDoc->TryFindFeature(oldID, 2, nullptr), nullptr);
    ASSERT_EQ(keys.calls, 1);
    EXPECT_EQ(keys.change.object, object);
    EXPECT_EQ(keys.change.oldAreaID, 2);
    EXPECT_EQ(keys.change.oldID, oldID);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), transactions + 1);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetNewest()->GetLabel(), UNDO_FEATURE_CHANGE);

    // A key another feature has, or one of no area, is refused: the object stays filed as it was.
    clsDrawnObject* other = Held(new StraightFeature(kThree));
    const clsObjectKey otherKey = other->GetKey();
    for (const clsObjectKey& taken : {otherKey, clsObjectKey(77, 1)}) {
        EXPECT_EQ(clsDrawnObject::ChangeID(&object, nullptr, taken.GetAreaID(), taken.GetID()), -1);
        EXPECT_EQ(object->GetKey(), clsObjectKey(2, 500));
        EXPECT_EQ(m_pDoc->TryFindFeature(500, 2, nullptr), object);
        EXPECT_EQ(m_pDoc->TryFindFeature(otherKey.GetID(), 2, nullptr), other);
    }

    // A key in an area whose writeable region the line is outside: the edit is refused and
    // the line is found under its old key again.
    constexpr std::int32_t READ_ONLY = memworld::MemoryWorld::READ_ONLY_AREA;
    m_pWorld->MakeArea(READ_ONLY);
    clsDrawnObject* line = Held(NewLine(kThree));
    const clsObjectKey lineKey = line->GetKey();
    // This refusal returns 0, unlike the -1 for a taken key, because it comes from the commit of
    // the edit. Only the unchanged key and the lookups reveal it.
    EXPECT_EQ(clsDrawnObject::ChangeID(&line, nullptr, READ_ONLY, 9), 0);
    EXPECT_EQ(line->GetKey(), lineKey);
    EXPECT_EQ(m_pDoc->TryFindFeature(lineKey.GetID(), 2, nullptr), line);
    EXPECT_EQ(m_pDoc->TryFindFeature(9, READ_ONLY, nullptr), nullptr);
}

TEST_F(DrawnObjectEdit, LockAndUpdatabilityFollowTheDocument) {
    m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
    clsDrawnObject* writable = Held(new StraightFeature(kThree));
    EXPECT_FALSE(writable->IsLocked());
    EXPECT_TRUE(writable->IsUpdatable());
    EXPECT_EQ(writable->Reassign(0), 0);

    // A line: the writeable region is tested on lines and symbols, not on any feature.
    clsDrawnObject* readOnly = NewLine(kThree);
    readOnly->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
    readOnly->SetID(1);
    EXPECT_FALSE(readOnly->IsUpdatable());

    const std::int32_t sets[] = {LOCK_PROPERTY_SET};
    clsDrawnObject* annotation = new StraightFeature(kThree);
    annotation->SetAreaID(SYSTEM_AREA_ID);
    annotation->GetPropertyRef()->SetSize(1, sets);
    clsProperty locked;
    locked.SetLocked(true);
    // The entry for LOCK_PROPERTY_SET has to exist first, which SetSize above provides. IsLocked
    // then follows from the locked property stored in it.
    annotation->SetReferenceProperty(LOCK_PROPERTY_SET, locked);
    EXPECT_TRUE(annotation->IsLocked());
    EXPECT_FALSE(annotation->IsUpdatable());

    // Without a document nothing is locked and everything may change.
    GetCoreApp()->SetDoc(nullptr);
    EXPECT_FALSE(annotation->IsLocked());
    EXPECT_TRUE(annotation->IsUpdatable());
    EXPECT_EQ(annotation->Reassign(0), -1);
    clsDrawnObject* slot = annotation;
    EXPECT_EQ(clsDrawnObject::BeginChange(&slot, nullptr, false), -1);
    GetCoreApp()->SetDoc(m_pDoc);
    // These two were never stored in the document, so the test deletes them; the writable object
    // is held by the document.
    delete readOnly;
    delete annotation;
}

TEST(Timestamp, StampsAreFixedWidthDigitsOfTheLocalTime) {
    struct Case {
        // Zone strings in POSIX form, where the number is what is added to local time to get UTC:
        // JST-9 is nine hours east, EST5 five hours west. With EST5, second 1 is therefore 19:00
        // on 31 December 1969.
        const char* zone;
        // Unsigned seconds since 1970. Midnight UTC on 1 January 2000 is 946684800, and 32700
        // seconds more, 9 hours and 5 minutes, give 946717500. Read as signed, 0x80000000 would
        // fall before 1970 instead of in 2038.
        std::uint32_t seconds;
        const char* yyyymmdd;
        const char* yymmdd;
        const char* hhmm;
    } cases[] = {
        {"UTC", 946717500, "20000101", "000101", "0905"},   // 1 January 2000, 09:05
        {"JST-9", 946685100, "20000101", "000101", "0905"},  // the same local time nine hours east
        {"UTC", 946684740, "19991231", "991231", "2359"},
        {"JST-9", 946684740, "20000101", "000101", "0859"},  // one instant, another local day
        {"EST5", 1, "19691231", "691231", "1900"},          // a set time west of Greenwich
        {"UTC", 0, "00000000", "000000", "0000"},            // 0 counts as unset, not as 1970
        {"EST5", 0, "00000000", "000000", "0000"},
        {"UTC", 0x80000000u, "20380119", "380119", "0314"},  // past the signed 32-bit seconds
        {"UTC", 0xFFFFFFFFu, "21060207", "060207", "0628"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
        platform::testing::PinnedZone zone(c.zone);
        const clsTimestamp stamp(c.seconds);
        EXPECT_EQ(stamp.IsTimeUnset(), c.seconds == 0);
        char date[clsTimestamp::YYYYMMDD_SIZE];
        char shortDate[clsTimestamp::YYMMDD_SIZE];
        char time[clsTimestamp::HHMM_SIZE];
        // The formatter returns the buffer it was given, which lets the calls below be used
        // directly as string arguments.
        EXPECT_EQ(stamp.FormatYYYYMMDD(date, sizeof date), date);
        EXPECT_STREQ(date, c.yyyymmdd);
        EXPECT_STREQ(stamp.FormatYYMMDD(shortDate, sizeof shortDate), c.yymmdd);
        EXPECT_STREQ(stamp.FormatHHMM(time, sizeof time), c.hhmm);
    }
}

TEST(Timestamp, ClearLeavesNoTime) {
    for (std::uint32_t seconds : {946717500u, 1u, 0xFFFFFFFFu}) {
        clsTimestamp stamp(seconds);
        stamp.Clear();
        EXPECT_TRUE(stamp.IsTimeUnset()) << seconds;
        EXPECT_EQ(stamp.GetValue(), 0u);
    }
}

TEST(Timestamp, StampsAreCutToASmallerBuffer) {
    platform::testing::PinnedZone zone("UTC");
    // Filled beforehand, so a formatter that wrote nothing or left out the terminator would show
    // as leftover x characters.
    char small[5] = "xxxx";
    // The size includes the terminator: 5 bytes keep four digits of 20000101, 3 bytes keep two,
    // and 1 byte leaves an empty string. A null buffer is returned as null whatever size is given
    // with it.
    EXPECT_STREQ(clsTimestamp(946717500).FormatYYYYMMDD(small, sizeof small), "2000");
    EXPECT_STREQ(clsTimestamp(0).FormatYYMMDD(small, 3), "00");
    EXPECT_STREQ(clsTimestamp(946717500).FormatHHMM(small, 1), "");
    EXPECT_EQ(clsTimestamp(946717500).FormatHHMM(nullptr, 5), nullptr);
}
