// The feature face as a script sees it: reached as the IDispatch of a feature's wrapper and
// driven by name. Identity, class tests, the time stamp and the change cycle against the
// document's operations, undo stack and world data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/tests/feature_testing.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPOBJ.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace oaftr_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

constexpr std::int32_t OPERATION_MUTATE = 14;

clsDPoint P(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); }

// The first point lies at the origin, and ARefusedCommitIsRolledBack relies on that to tell the
// restored line from the moved one. The caller owns the returned object until a document takes it.
clsPolyline* NewLine() {
    const clsDPoint points[] = {P(0, 0), P(1000, 0), P(1000, 1000)};
    return new clsPolyline(0, 3, points, false);
}
clsCircularArc* NewArc() { return new clsCircularArc(0, P(0, 0), 5000.0, 0, 0x40000000u); }
clsText* NewText() { return new clsText(0, "label", P(10, 10)); }

using featuretest::FaceOf;

// Turns the outcome of a call by name into its HRESULT and drops the result value. Tests that need
// the result, such as those of Duplicate and Reassign, use face.call directly.
HRESULT Calls(const Late& face, const char* name, std::initializer_list<Variant> args = {}) {
    return com::failure_of([&] { face.call(name, args); });
}

// Reads the 32-bit member without looking at the variant's type, so use it just where the face is
// known to answer with a long.
std::int32_t LongOf(const Variant& v) { return v.lVal; }

using featuretest::OperationLog;

// Tells whether the code was heard at least once, whatever its position and whatever else was
// heard. Where the exact list matters, compare Codes() as a whole, as the test of Changed and
// Touch does.
bool HeardCode(const NotificationLog& log, std::int32_t code) {
    return std::ranges::count(log.Codes(), code) > 0;
}

// A host that finds no area for any feature.
struct NoArea {
    // Emptying the candidate list in the notice is how a handler says that no area fits. The null
    // check comes before the cast because the same function receives other codes too.
    static void Answer(std::int32_t code, void* p, void*, void*, bool*) {
        if (code == NOTIFY_ASSIGN_FEATURE && p) static_cast<clsAssignmentNotice*>(p)->areas->RemoveAll();
    }
};

// The core application's current document with a world in memory (area 2 for new features).
class FeatureFaceTest : public ::testing::Test {
protected:
    // Returns its argument so that an object can be made, added and wrapped in one expression. The
    // check is an EXPECT because gtest's ASSERT macros return without a value and so cannot be
    // used here.
    clsDrawnObject* Held(clsDrawnObject* object) {
        EXPECT_EQ(AddToDoc(current.doc, current.world, object), 0);
        return object;
    }
    // Compares pointers, so another object filed under the same key does not count. The key is
    // read at the time of the call: after ChangeID the lookup uses the new ID.
    bool InWorld(const clsDrawnObject* object) {
        return current.doc.TryFindFeature(object->GetID(), object->GetAreaID(), nullptr) == object;
    }
    clsUndoManager& Undo() { return current.doc.GetUndoManager(); }

    // gtest builds a new fixture object for each test, so the member is set up afresh and a test
    // can clear the default area without restoring it.
    CurrentDoc current;
};

// ---- Interface sets ----

TEST_F(FeatureFaceTest, IDispatchOfFeatureKindsIsTheFeatureFaceAndMapObjectKeepsItsOwn) {
    // The feature flag decides both which interfaces must answer and which of the two faces
    // IDispatch must equal.
    struct Case {
        clsDrawnObject* object;
        bool feature;
        const char* what;
    };
    // The plain object's wrapper is made here: the shared pool may hold whatever other
    // tests parked in it.
    clsDrawnObject plain;
    clsWrapperBase* plainWrapper = NewMapObjectWrapper();
    plainWrapper->AttachObject(&plain);
    plainWrapper->AddRef();  // the attachment's
    const Case cases[] = {
        {Held(NewLine()), true, "polyline"},
        {Held(NewArc()), true, "arc (feature wrapper)"},
        {&plain, false, "plain drawn object"},
    };
    for (const Case& c : cases) {
        // All start as null so that the release loop below can skip the one that a refused request
        // leaves unfilled, which is the feature face of the plain object.
        void* dispatch = nullptr;
        void* feature = nullptr;
        void* object = nullptr;
        ASSERT_EQ(c.object->GetInterface(com::IID_IDispatch, &dispatch), S_OK) << c.what;
        EXPECT_EQ(c.object->GetInterface(IID_IMapFeature, &feature), c.feature ? S_OK : E_NOINTERFACE) << c.what;
        ASSERT_EQ(c.object->GetInterface(IID_IMapObject, &object), S_OK) << c.what;
        // For the plain object dispatch is set and feature is null, so the comparison is false, as
        // the flag says. The next line checks the reverse: there IDispatch must be the map object
        // face.
        EXPECT_EQ(dispatch == feature, c.feature) << c.what;
        EXPECT_EQ(dispatch == object, !c.feature) << c.what;
        // Asked again while held: the same face.
        void* again = nullptr;
        ASSERT_EQ(c.object->GetInterface(com::IID_IDispatch, &again), S_OK);
        EXPECT_EQ(again, dispatch) << c.what;
        // Each successful request handed out a reference of its own, even where two pointers are
        // equal, so each non-null pointer is released once: four times for a feature, three for
        // the plain object.
        for (void* p : {dispatch, feature, object, again})
            if (p) static_cast<IUnknown*>(p)->Release();
    }
    EXPECT_EQ(LongOf(FaceOf(cases[0].object).get("ClassID")), CLASSID_POLYLINE);
}

TEST(FeatureFaceTable, IsRegisteredWithEveryMemberInOrderAndAgreesWithItsDescription) {
    const com::InterfaceDesc* itf = FindOrbelCoreInterface(IID_IMapFeature);
    ASSERT_NE(itf, nullptr);
    // The count and the positions below pin the layout of the interface. Adding, dropping or
    // moving a member changes them, and callers bound to the old order would reach the wrong one.
    ASSERT_EQ(itf->members.size(), 206u);
    EXPECT_STREQ(itf->members.front().name, "ClassID");
    EXPECT_STREQ(itf->members[17].name, "Timestamp");
    // Entries carry a kind, so the two directions of a property are separate entries. This one is
    // the writing half of Timestamp.
    EXPECT_EQ(itf->members[17].kind, com::INVOKE_PROPERTYPUT);
    EXPECT_STREQ(itf->members.back().name, "MoveEnd");
    for (const clsOrbelCoreInterface& entry : OrbelCoreInterfaces()) {
        // Matches by address against the description found above, so just the feature interface's
        // own member table is compared here.
        if (entry.itf != itf) continue;
        ASSERT_NE(entry.members, nullptr);
        EXPECT_TRUE(com::member_table_differences(entry.members(), *itf).empty());
    }
}

// ---- Detached, dimension and later members ----

TEST_F(FeatureFaceTest, WithoutACoreObjectEveryMemberFailsAndLaterMembersAreNotImplemented) {
    clsDrawnObject* line = Held(NewLine());
    Late face = FaceOf(line);
    // Not for a line, or built later: not implemented while the object is there.
    EXPECT_EQ(com::failure_of([&] { face.put("Length", Variant(5.0)); }), com::E_NOTIMPL);
    EXPECT_EQ(Calls(face, "MoveEnd"), com::E_NOTIMPL);

    // Removed from the document: the wrapper detaches and the face has nothing to reach.
    line->NotifyRemoved();
    // Length and MoveEnd gave E_NOTIMPL while the line was there. MoveEnd is asked again in this
    // list and must now give E_FAIL, which shows that the missing object is noticed before the
    // member's own answer.
    const HRESULT fails[] = {
        com::failure_of([&] { face.get("ClassID"); }),
        com::failure_of([&] { face.get("ID"); }),
        com::failure_of([&] { face.put("AreaID", Variant(std::int32_t{4})); }),
        com::failure_of([&] { face.get("Timestamp"); }),
        Calls(face, "BeginChange"),
        Calls(face, "EndChange"),
        Calls(face, "Mutate", {Variant(CLASSID_NT_POLYGON)}),
        Calls(face, "Touch"),
        com::failure_of([&] { face.get("Count"); }),
        Calls(face, "MoveEnd"),
    };
    for (std::size_t i = 0; i < std::size(fails); ++i) EXPECT_EQ(fails[i], E_FAIL) << i;
}

TEST_F(FeatureFaceTest, AHeldFaceOfADestroyedFeatureFails) {
    auto* line = NewLine();
    Late face = FaceOf(line);
    // The message has to be expected before the delete, because the destructor itself raises it
    // when a wrapper still holds the object.
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "ref'd on destruction");
    delete line;
    // The face outlives the feature: the wrapper stays a valid COM object and answers with an
    // error instead of reaching for the deleted line.
    EXPECT_EQ(com::failure_of([&] { face.get("ID"); }), E_FAIL);
    EXPECT_EQ(Calls(face, "BeginChange"), E_FAIL);
}

TEST_F(FeatureFaceTest, ADimensionRefusesTheChangeMembersButAnswersItsIdentity) {
    auto* dimension = new clsDimension();
    // The ID is set on the object itself because the face refuses to do so, as the list below
    // shows. The dimension is in no document in this test.
    dimension->SetID(7);
    Late face = FaceOf(dimension);
    EXPECT_EQ(LongOf(face.get("ID")), 7);
    EXPECT_EQ(LongOf(face.get("ClassID")), dimension->GetClassID());
    const HRESULT refused[] = {
        com::failure_of([&] { face.put("ID", Variant(std::int32_t{8})); }),
        com::failure_of([&] { face.put("AreaID", Variant(std::int32_t{8})); }),
        Calls(face, "BeginChange"),
        Calls(face, "EndChange"),
        Calls(face, "EndImport"),
        Calls(face, "Duplicate"),
        Calls(face, "Mutate", {Variant(CLASSID_POLYLINE)}),
        Calls(face, "Reassign"),
        Calls(face, "ChangeID", {Variant(std::int32_t{2}), Variant(std::int32_t{9})}),
    };
    for (std::size_t i = 0; i < std::size(refused); ++i) EXPECT_EQ(refused[i], com::E_NOTIMPL) << i;
    // Both put ID with 8 and ChangeID with 9 were tried above, so a 7 here shows that the refusals
    // came before any change.
    EXPECT_EQ(dimension->GetID(), 7);
    EXPECT_EQ(Calls(face, "Touch"), S_OK);
    // The face must let go before the delete. An object destroyed while still referenced raises
    // the prompt seen in AHeldFaceOfADestroyedFeatureFails, and none is expected here.
    face = Late();
    delete dimension;
}

// ---- Class and identity ----

TEST_F(FeatureFaceTest, IsKindOfIsTrueForTheClassAndItsBases) {
    Late face = FaceOf(Held(NewLine()));
    // The polyline is its own class and derives from the feature class. Text and dimension are
    // classes it does not derive from.
    const std::pair<std::int32_t, bool> cases[] = {
        {CLASSID_POLYLINE, true}, {CLASSID_FEATURE, true}, {CLASSID_TEXT, false}, {CLASSID_DIMENSION, false}};
    // A COM boolean holds -1 for true, so the value is compared with zero and not with 1.
    for (auto [cid, kind] : cases)
        EXPECT_EQ(face.call("IsKindOf", {Variant(cid)}).boolVal != 0, kind) << std::hex << cid;
}

TEST_F(FeatureFaceTest, IdentityPutsSetTheFieldsOnlyAndReassignGivesTheStatus) {
    clsDrawnObject* line = Held(NewLine());
    Late face = FaceOf(line);
    const std::int32_t transactions = Undo().GetCount();
    // Attached after the line was added, so notices from the adding do not reach the log and an
    // empty log means that the puts were silent.
    NotificationLog codes(line);
    // A put of ID or AreaID writes the field with no notice and no undo step. ChangeID is the
    // member that records and announces a new key.
    face.put("ID", Variant(std::int32_t{41}));
    face.put("AreaID", Variant(std::int32_t{5}));
    EXPECT_EQ(line->GetID(), 41);
    EXPECT_EQ(line->GetAreaID(), 5);
    EXPECT_TRUE(codes.heard.empty());
    EXPECT_EQ(Undo().GetCount(), transactions);

    // A feature no area takes: the status in the result, the call itself succeeds.
    Late other = FaceOf(Held(NewLine()));
    // Both steps are needed to leave the feature without an area: the world's default is cleared
    // here, and the handler empties the list of candidates. The line above was added while the
    // default still stood.
    current.world.SetDefaultArea(UNASSIGNED_LONG);
    NoArea noArea;
    current.doc.AddHandler(&noArea, &NoArea::Answer);
    Variant status;
    EXPECT_EQ(com::failure_of([&] { status = other.call("Reassign"); }), S_OK);
    // The handler is registered under the address of a local object, so it has to be taken off
    // before that object goes out of scope.
    current.doc.RemoveHandler(&noArea);
    EXPECT_EQ(LongOf(status), -22);
}

TEST_F(FeatureFaceTest, ChangedAsksForARedrawAndTouchStampsTheChange) {
    const std::pair<const char*, std::int32_t> cases[] = {{"Changed", NOTIFY_REDRAW}, {"Touch", NOTIFY_GEOMETRY_CHANGED}};
    for (auto [member, code] : cases) {
        clsDrawnObject* line = Held(NewLine());
        // Starting from zero makes any other value afterwards proof that the member stamped the
        // feature. It is set before the log is attached.
        line->SetTimestamp(clsTimestamp(0));
        Late face = FaceOf(line);
        NotificationLog log(line);
        ASSERT_EQ(Calls(face, member), S_OK) << member;
        // The whole list is compared, so a second notice fails the test as surely as a wrong one.
        EXPECT_EQ(log.Codes(), std::vector<std::int32_t>{code}) << member;
        // Only Touch counts as a change of the feature.
        EXPECT_EQ(line->GetTimestamp().GetValue() != 0, code == NOTIFY_GEOMETRY_CHANGED) << member;
    }
}

TEST(FeatureFaceTime, TimestampReadsAndWritesLocalTime) {
    // The value is copied at once because setenv may invalidate the pointer getenv returned. The
    // pointer itself is then used just to tell an unset variable from an empty one.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", "EST5", 1);  // UTC-5 all year
    // The C library keeps the zone it last read, so the new TZ is loaded explicitly before any
    // conversion.
    tzset();
    clsPolyline line;
    Late face = FaceOf(&line);
    // Date zero, which COM reads as 30 Dec 1899, stands for a stamp of zero in both directions. It
    // is a special case: date 1.0, a day later, is refused below.
    face.put("Timestamp", Variant::from_date(0.0));
    EXPECT_EQ(line.GetTimestamp().GetValue(), 0u);
    EXPECT_EQ(face.get("Timestamp").date, 0.0);
    // 1 Jan 2020 00:00 local is 05:00 UTC.
    const double newYear = 43831.0;
    // COM dates count days from 30 Dec 1899, and 1 Jan 1970 is day 25569. 43831 - 25569 = 18262
    // days, times 86400 is 1577836800 seconds, and the five hours west of UTC add 18000 to give
    // 1577854800.
    face.put("Timestamp", Variant::from_date(newYear));
    EXPECT_EQ(line.GetTimestamp().GetValue(), 1577854800u);
    EXPECT_DOUBLE_EQ(face.get("Timestamp").date, newYear);
    // Dates the stamp cannot hold are refused, the stamp kept: 1 Jan 1900, 1 Jan 2200.
    for (const double outside : {1.0, 109574.0}) {
        // Day 1 lies 25568 days before 1970 and would give a negative count. Day 109574 lies 84005
        // days after it, which is 7258032000 seconds and more than 32 bits can count.
        EXPECT_EQ(com::failure_of([&] { face.put("Timestamp", Variant::from_date(outside)); }), E_INVALIDARG);
        EXPECT_EQ(line.GetTimestamp().GetValue(), 1577854800u);
    }
    face = Late();
    // The environment belongs to the whole process, so later tests would see the changed zone. A
    // failed EXPECT above does not leave the function, so this restore is still reached.
    if (saved) setenv("TZ", previous.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// ---- Change cycle ----

TEST_F(FeatureFaceTest, BeginChangeOpensOperation15WithAnUndoStepAndEndChangeClosesIt) {
    clsDrawnObject* line = Held(NewLine());
    Late face = FaceOf(line);
    OperationLog log(current.doc);
    NotificationLog codes(line);
    ASSERT_EQ(Calls(face, "BeginChange"), S_OK);
    // The undo step is taken when the change opens, before the script edits anything, so it holds
    // the state to go back to.
    EXPECT_EQ(Undo().GetCurrentCode(), UNDO_FEATURE_CHANGE);
    EXPECT_TRUE(current.doc.InOperation(OPERATION_FIRE_EVENTS));
    // While the change is open a lookup by the line's key does not find it. EndChange files it
    // again.
    EXPECT_FALSE(InWorld(line));
    ASSERT_EQ(Calls(face, "EndChange"), S_OK);
    EXPECT_TRUE(InWorld(line));
    EXPECT_FALSE(current.doc.InOperation(OPERATION_FIRE_EVENTS));
    EXPECT_TRUE(HeardCode(codes, NOTIFY_COMMITTED));
    // Exactly one operation is opened and closed, and the notices in between belong to it.
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 15", "end 15"}));

    // With False no operation is opened; the undo step and the world's entry go as before.
    log.events.clear();
    const std::int32_t transactions = Undo().GetCount();
    // The argument suppresses just the operation. EndChange is not told of it and must find out
    // for itself that there is no operation to close, which the empty log at the end confirms.
    ASSERT_EQ(Calls(face, "BeginChange", {Variant(false)}), S_OK);
    EXPECT_FALSE(current.doc.InOperation(OPERATION_FIRE_EVENTS));
    EXPECT_EQ(Undo().GetCount(), transactions + 1);
    EXPECT_FALSE(InWorld(line));
    ASSERT_EQ(Calls(face, "EndChange"), S_OK);
    EXPECT_TRUE(InWorld(line));
    EXPECT_TRUE(log.events.empty());
}

TEST_F(FeatureFaceTest, EndChangeOfANewFeatureAssignsItUnderItsKindsUndoCode) {
    struct Case {
        // A plain function pointer. The lambdas below capture nothing, so they convert to it, and
        // they spell out the base return type because the conversion needs that type to match
        // exactly.
        clsDrawnObject* (*make)();
        std::int32_t undo;
        const char* what;
    };
    const Case cases[] = {
        {[]() -> clsDrawnObject* { return NewText(); }, UNDO_CREATE_TEXT, "text"},
        {[]() -> clsDrawnObject* { return NewArc(); }, UNDO_CREATE_CIRCULAR_ARC, "arc"},
        {[]() -> clsDrawnObject* { return NewLine(); }, UNDO_CREATE_FEATURE, "polyline"},
    };
    for (const Case& c : cases) {
        clsDrawnObject* object = c.make();
        // The unassigned area marks the object as new to the document, so EndChange creates it
        // instead of committing a change.
        object->SetAreaID(UNASSIGNED_LONG);
        object->SetID(UNASSIGNED_LONG);
        Late face = FaceOf(object);
        OperationLog log(current.doc);
        ASSERT_EQ(Calls(face, "BeginChange"), S_OK) << c.what;
        ASSERT_EQ(Calls(face, "EndChange"), S_OK) << c.what;
        // The creation code is on top after EndChange. Text and arcs have codes of their own,
        // while the polyline gets the general one for features.
        EXPECT_EQ(Undo().GetCurrentCode(), c.undo) << c.what;
        EXPECT_EQ(object->GetAreaID(), memworld::MemoryWorld::DEFAULT_AREA) << c.what;
        EXPECT_TRUE(InWorld(object)) << c.what;
        EXPECT_EQ(log.events, (std::vector<std::string>{"begin 15", "end 15"})) << c.what;
    }
}

TEST_F(FeatureFaceTest, EndChangeHandsTheEngineFeatureInItsArgumentOnAsTheParent) {
    clsDrawnObject* parent = Held(NewLine());
    Late parentFace = FaceOf(parent);
    struct Seen {
        // Optional so that three outcomes stay apart: no notice at all, a notice with a null
        // parent, and a notice with a parent.
        std::optional<void*> parent;
    } seen;
    // The address of seen serves both as the context handed back to the handler and as the key for
    // RemoveHandler.
    current.doc.AddHandler(&seen, [](std::int32_t code, void* p, void*, void* context, bool*) {
        if (code == NOTIFY_FEATURE_ADDED && p) static_cast<Seen*>(context)->parent = static_cast<clsFeatureAdded*>(p)->parent;
    });
    // adopt takes over a reference without adding one, so AddRef runs first in the comma
    // expression. Without it, destroying the variant would drop the reference that parentFace
    // holds. The other two cases, a number and no argument, must give a null parent.
    const std::pair<std::optional<Variant>, void*> cases[] = {
        {Variant::adopt((parentFace.object()->AddRef(), parentFace.object())), parent},
        {Variant(std::int32_t{3}), nullptr},
        {std::nullopt, nullptr},
    };
    for (const auto& [argument, expected] : cases) {
        clsDrawnObject* line = NewLine();
        line->SetAreaID(UNASSIGNED_LONG);
        Late face = FaceOf(line);
        // Cleared for each case, so a notice left from the case before cannot pass for this one.
        seen.parent.reset();
        // EndChange is called here without BeginChange: for a new feature that is enough to add
        // it. The two calls differ because an omitted argument is not the same as an empty one.
        ASSERT_EQ(argument ? Calls(face, "EndChange", {*argument}) : Calls(face, "EndChange"), S_OK);
        ASSERT_TRUE(seen.parent.has_value());
        EXPECT_EQ(*seen.parent, expected);
    }
    current.doc.RemoveHandler(&seen);
}

// A document that refuses every commit, as a host's validation might.
class RefusingDoc : public clsCoreDoc {
public:
    std::int32_t CommitFeatureChange(clsDrawnObject*, std::int32_t) override { return -1; }
};

TEST(FeatureFaceCommit, ARefusedCommitIsRolledBack) {
    RefusingDoc doc;
    memworld::MemoryWorld world(doc);
    // SetDoc hands back the document it replaces, which is put back at the end. The inner block
    // makes the face release its wrapper while this document is still the current one.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(&doc);
    {
        clsDrawnObject* line = NewLine();
        ASSERT_EQ(AddToDoc(doc, world, line), 0);
        Late face = FaceOf(line);
        ASSERT_EQ(Calls(face, "BeginChange"), S_OK);
        // Gives the rollback something to undo: the first point leaves the origin.
        line->MoveTo(P(5000, 5000));
        // The refusal does not reach the script as an error. EndChange succeeds, and the restored
        // geometry is the visible sign of it.
        ASSERT_EQ(Calls(face, "EndChange"), S_OK);
        // The copy BeginChange took is back (the wrapper follows it when undo replaces it).
        clsDrawnObject* now = FeatureBehind(face.object());
        // The feature is fetched again through the face because undo may have put another object
        // in place of line, which is therefore not used after EndChange.
        ASSERT_NE(now, nullptr);
        clsDPoint first;
        now->GetPoint(0, &first);
        EXPECT_EQ(first.x, 0.0);
        EXPECT_EQ(first.y, 0.0);
        // The operation that BeginChange opened must be closed on the refused path as well.
        EXPECT_FALSE(doc.InOperation(OPERATION_FIRE_EVENTS));
    }
    GetCoreApp()->SetDoc(previous);
}

TEST_F(FeatureFaceTest, ChangeIDRenumbersWithAnUndoStepAndTellsTheHost) {
    clsDrawnObject* line = Held(NewLine());
    Late face = FaceOf(line);
    NotificationLog codes(line);
    const std::int32_t transactions = Undo().GetCount();
    // Counted after the face and the log exist, so whatever references they hold are in both
    // counts and just the world's can make a difference.
    const std::int32_t references = line->GetRefCount();
    const std::int32_t oldID = line->GetID();
    // The area comes first and the ID second.
    ASSERT_EQ(Calls(face, "ChangeID", {Variant(memworld::MemoryWorld::DEFAULT_AREA), Variant(std::int32_t{900})}),
              S_OK);
    EXPECT_EQ(line->GetID(), 900);
    EXPECT_EQ(Undo().GetCount(), transactions + 1);
    EXPECT_EQ(Undo().GetCurrentCode(), UNDO_FEATURE_CHANGE);
    // This notice is what sets ChangeID apart from a put of ID, which changes the same field
    // silently.
    EXPECT_TRUE(HeardCode(codes, NOTIFY_KEY_CHANGED));
    EXPECT_TRUE(InWorld(line));
    // Filed once under the new key: the world holds it as before.
    EXPECT_EQ(line->GetRefCount(), references);
    // The old key must be gone. An entry left under it would still lead to the line, now numbered
    // 900.
    EXPECT_EQ(current.doc.TryFindFeature(oldID, memworld::MemoryWorld::DEFAULT_AREA, nullptr), nullptr);
}

// ---- Duplicate and Mutate ----

TEST_F(FeatureFaceTest, DuplicateMakesANewFeatureOutsideEveryArea) {
    clsDrawnObject* line = Held(NewLine());
    Late face = FaceOf(line);
    // A copy no document takes goes with the client's last reference (clean under ASan).
    { Late dropped(face.call("Duplicate")); }
    Late copy(face.call("Duplicate"));
    ASSERT_TRUE(copy);
    clsDrawnObject* clone = FeatureBehind(copy.object());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, line);
    // The copy does not take over the line's identity. The unassigned area is what makes the later
    // EndChange treat it as a new feature.
    EXPECT_EQ(clone->GetAreaID(), UNASSIGNED_LONG);
    EXPECT_EQ(clone->GetID(), 0);
    EXPECT_EQ(LongOf(copy.get("ClassID")), CLASSID_POLYLINE);
    // It enters the document through the change cycle.
    ASSERT_EQ(Calls(copy, "BeginChange"), S_OK);
    ASSERT_EQ(Calls(copy, "EndChange"), S_OK);
    EXPECT_EQ(clone->GetAreaID(), memworld::MemoryWorld::DEFAULT_AREA);
    EXPECT_TRUE(InWorld(clone));
    // Both pointers are found by their own keys, so the copy was given a key different from the
    // line's.
    EXPECT_TRUE(InWorld(line));
}

TEST_F(FeatureFaceTest, MutateToItsOwnClassChangesNothing) {
    clsDrawnObject* arc = Held(NewArc());
    Late face = FaceOf(arc);
    const std::int32_t transactions = Undo().GetCount();
    EXPECT_EQ(Calls(face, "Mutate", {Variant(CLASSID_CIRCULAR_ARC)}), S_OK);
    EXPECT_EQ(Undo().GetCount(), transactions);
    // A real conversion would take the feature out of the world data set until EndChange, so being
    // found here shows that Mutate stopped early.
    EXPECT_TRUE(InWorld(arc));
}

// Alone, or between BeginChange and EndChange (where the feature is out of the world data
// set that the document replaces it in).
TEST_F(FeatureFaceTest, MutateOfAnArcToAPolylineKeepsTheIdentityAndTheHeldFaceFollows) {
    // Mutate opens an operation of its own just when none is open. Alone it logs 14, and inside a
    // change it works under the 15 that BeginChange opened.
    struct Case {
        bool inChange;
        std::vector<std::string> operations;
    };
    const Case cases[] = {
        {false, {"begin 14", "end 14"}},
        {true, {"begin 15", "end 15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inChange);
        clsDrawnObject* arc = Held(NewArc());
        // Read before Mutate, since the arc is replaced by another object and its pointer is not
        // used afterwards.
        const std::int32_t id = arc->GetID(), areaID = arc->GetAreaID();
        Late face = FaceOf(arc);
        OperationLog log(current.doc);
        if (c.inChange) {
            ASSERT_EQ(Calls(face, "BeginChange"), S_OK);
        }
        ASSERT_EQ(Calls(face, "Mutate", {Variant(CLASSID_POLYLINE)}), S_OK);
        EXPECT_EQ(Undo().GetCurrentCode(), UNDO_FEATURE_CHANGE);
        // The face already speaks for the polyline; so does a new request to the document.
        EXPECT_EQ(LongOf(face.get("ClassID")), CLASSID_POLYLINE);
        EXPECT_EQ(LongOf(face.get("ID")), id);
        EXPECT_EQ(LongOf(face.get("AreaID")), areaID);
        // Goes through the wrapper, which now stands for the replacement. The pointer is kept to
        // check later that the document files this very object.
        clsDrawnObject* polyline = FeatureBehind(face.object());
        ASSERT_NE(polyline, nullptr);
        EXPECT_EQ(polyline->GetClassID(), CLASSID_POLYLINE);
        // Out of the world data set until EndChange puts it back.
        EXPECT_FALSE(InWorld(polyline));
        // EndChange is needed in both cases. After Mutate alone it closes operation 14 and files
        // the polyline, so a script that stops after Mutate leaves the feature out of the world
        // data set.
        ASSERT_EQ(Calls(face, "EndChange"), S_OK);
        EXPECT_TRUE(InWorld(polyline));
        EXPECT_FALSE(current.doc.InOperation(OPERATION_FIRE_EVENTS));
        EXPECT_EQ(log.events, c.operations);
        clsDrawnObject* found = current.doc.FindFeature(id, areaID, nullptr);
        ASSERT_EQ(found, polyline);
        EXPECT_EQ(LongOf(FaceOf(found).get("ClassID")), CLASSID_POLYLINE);
    }
}

TEST_F(FeatureFaceTest, MutateOfAPolygonOfTwoRingsAddsTheSecondPolylineWithTheReplacementAsParent) {
    auto* polygon = new clsNTPolygon(0);
    const clsDPoint outer[] = {P(0, 0), P(100, 0), P(100, 100), P(0, 100)};
    const clsDPoint hole[] = {P(10, 10), P(20, 10), P(20, 20), P(10, 20)};
    // Each ring has four points and becomes a polyline of its own when the polygon is converted.
    polygon->AddRingPoints(outer, 4);
    polygon->AddRingPoints(hole, 4);
    Held(polygon);
    const std::int32_t id = polygon->GetID();
    Late face = FaceOf(polygon);
    struct Added {
        // Holds feature and parent as they come. They are judged after Mutate, because the
        // replacement is not known while the notices arrive.
        std::vector<std::pair<clsDrawnObject*, void*>> seen;
        static void Heard(std::int32_t code, void* p, void*, void* context, bool*) {
            auto* added = static_cast<clsFeatureAdded*>(p);
            if (code == NOTIFY_FEATURE_ADDED && added)
                static_cast<Added*>(context)->seen.emplace_back(added->feature, added->parent);
        }
    } added;
    current.doc.AddHandler(&added, &Added::Heard);
    const std::int32_t transactions = Undo().GetCount();
    ASSERT_EQ(Calls(face, "Mutate", {Variant(CLASSID_POLYLINE)}), S_OK);
    // Taken off before EndChange, so the list holds just what Mutate itself added.
    current.doc.RemoveHandler(&added);
    clsDrawnObject* replacement = FeatureBehind(face.object());
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->GetClassID(), CLASSID_POLYLINE);
    EXPECT_EQ(replacement->GetID(), id);
    // A single undo step covers the replacement and the added polyline, so one undo takes back the
    // whole conversion.
    EXPECT_EQ(Undo().GetCount(), transactions + 1);
    EXPECT_EQ(Undo().GetCurrentCode(), UNDO_FEATURE_CHANGE);
    // The replacement may be among the notices too, so it is skipped, and just a feature naming it
    // as parent counts as the second polyline.
    clsDrawnObject* second = nullptr;
    for (auto [feature, parent] : added.seen)
        if (feature != replacement && parent == replacement) second = feature;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetClassID(), CLASSID_POLYLINE);
    EXPECT_EQ(second->GetCount(), 4);
    // The added polyline is in the world data set straight away, while the replacement gets there
    // with EndChange below.
    EXPECT_TRUE(InWorld(second));
    ASSERT_EQ(Calls(face, "EndChange"), S_OK);
    EXPECT_TRUE(InWorld(replacement));
}

TEST_F(FeatureFaceTest, EndChangeClosesItsOperationWhenNoAreaTakesANewFeature) {
    current.world.SetDefaultArea(UNASSIGNED_LONG);
    NoArea noArea;
    current.doc.AddHandler(&noArea, &NoArea::Answer);
    clsDrawnObject* line = NewLine();
    line->SetAreaID(UNASSIGNED_LONG);
    Late face = FaceOf(line);
    OperationLog log(current.doc);
    ASSERT_EQ(Calls(face, "BeginChange"), S_OK);
    // The call succeeds although the feature found no area. What must still happen is the closing
    // of operation 15, or later work would run inside it.
    ASSERT_EQ(Calls(face, "EndChange"), S_OK);
    current.doc.RemoveHandler(&noArea);
    EXPECT_FALSE(current.doc.InOperation(OPERATION_FIRE_EVENTS));
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 15", "end 15"}));
}

TEST_F(FeatureFaceTest, MutateWithoutAConversionFails) {
    clsDrawnObject* text = Held(NewText());
    Late textFace = FaceOf(text);
    const std::int32_t transactions = Undo().GetCount();
    EXPECT_EQ(Calls(textFace, "Mutate", {Variant(CLASSID_NT_POLYGON)}), E_FAIL);
    EXPECT_EQ(Calls(textFace, "Mutate", {Variant(CLASSID_SYMBOL)}), E_FAIL);
    // A refused conversion leaves no undo step behind, so the user does not meet an undo that does
    // nothing.
    EXPECT_EQ(Undo().GetCount(), transactions);
    EXPECT_TRUE(InWorld(text));
    EXPECT_EQ(LongOf(textFace.get("ClassID")), CLASSID_TEXT);

    // A new feature is in no document that could replace it: nothing changes.
    clsDrawnObject* fresh = NewArc();
    fresh->SetAreaID(UNASSIGNED_LONG);
    Late freshFace = FaceOf(fresh);
    EXPECT_EQ(Calls(freshFace, "Mutate", {Variant(CLASSID_POLYLINE)}), E_FAIL);
    EXPECT_EQ(LongOf(freshFace.get("ClassID")), CLASSID_CIRCULAR_ARC);
    EXPECT_EQ(Undo().GetCount(), transactions);
    // The fresh arc is in no document, so the test deletes it itself, and the face has to release
    // it first.
    freshFace = Late();
    delete fresh;

    // A user object has no conversions to ask for.
    StraightFeature user({P(0, 0), P(10, 10)}, false, CLASSID_USER_OBJECT);
    Late userFace = FaceOf(&user);
    EXPECT_EQ(Calls(userFace, "Mutate", {Variant(CLASSID_POLYLINE)}), E_FAIL);

    // Between BeginChange and EndChange a refused Mutate leaves the feature out of the world
    // data set, and EndChange files it once.
    const std::int32_t references = text->GetRefCount();
    ASSERT_EQ(Calls(textFace, "BeginChange"), S_OK);
    EXPECT_EQ(Calls(textFace, "Mutate", {Variant(CLASSID_NT_POLYGON)}), E_FAIL);
    EXPECT_FALSE(InWorld(text));
    ASSERT_EQ(Calls(textFace, "EndChange"), S_OK);
    EXPECT_TRUE(InWorld(text));
    // An unchanged count shows that the refused Mutate did not file the text as well, which would
    // have left a second reference.
    EXPECT_EQ(text->GetRefCount(), references);
}

TEST(FeatureFaceNoDocument, TheChangeMembersSucceedAndChangeNothing) {
    // With no current document the members have nothing to work on. The old one is put back at the
    // end, after the inner block has released the face.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    {
        clsPolyline line(5, 0, nullptr, false);
        line.SetAreaID(2);
        Late face = FaceOf(&line);
        EXPECT_EQ(Calls(face, "BeginChange"), S_OK);
        EXPECT_EQ(Calls(face, "EndChange"), S_OK);
        EXPECT_EQ(Calls(face, "ChangeID", {Variant(std::int32_t{2}), Variant(std::int32_t{6})}), S_OK);
        // Unlike the change members, Mutate reports failure, because it needs a document to
        // replace the feature in.
        EXPECT_EQ(Calls(face, "Mutate", {Variant(CLASSID_NT_POLYGON)}), E_FAIL);
        EXPECT_EQ(line.GetClassID(), CLASSID_POLYLINE);
        // The status comes back as the result and the call itself does not fail, just as when no
        // area takes the feature.
        EXPECT_EQ(LongOf(face.call("Reassign")), -1);
    }
    GetCoreApp()->SetDoc(previous);
}

// ---- EndImport ----

TEST_F(FeatureFaceTest, EndImportReportsMissingIDsAndLeavesTheFeatureOutUnlessTheHostAssignsThem) {
    struct Case {
        std::int32_t areaID, id;
        const char* message;
    };
    const Case cases[] = {
        {UNASSIGNED_LONG, UNASSIGNED_LONG, "EndImport called for a feature with Unassigned Area and Feature IDs"},
        {UNASSIGNED_LONG, 3, "EndImport called for a feature with Unassigned Area ID"},
        {2, UNASSIGNED_LONG, "EndImport called for a feature with Unassigned Feature ID"},
    };
    platform::ui::ScopedScriptedPrompter prompter;
    for (const Case& c : cases) {
        clsPolyline line(0, 0, nullptr, false);
        line.SetAreaID(c.areaID);
        line.SetID(c.id);
        Late face = FaceOf(&line);
        // Two messages are expected in this order: first what is missing, then that the feature is
        // left out. The second appears because no handler has supplied the IDs in between.
        prompter->expect(platform::ui::IDOK, c.message);
        prompter->expect(platform::ui::IDOK, "Please Assign IDs! Not Adding this feature");
        const std::int32_t batch = current.doc.GetImportCount();
        EXPECT_EQ(Calls(face, "EndImport"), S_OK) << c.message;
        EXPECT_EQ(prompter->pending(), 0u) << c.message;
        // The import count is compared with its value just before the call, so the result does not
        // depend on what earlier cases batched.
        EXPECT_EQ(current.doc.GetImportCount(), batch) << c.message;
    }

    // A host that answers the feature-created notice with IDs gets the feature batched.
    struct Host {
        // Filling in the IDs during the notice is enough: EndImport looks at them again after the
        // handlers have run.
        static void Assign(std::int32_t code, void* p, void*, void*, bool*) {
            if (code != NOTIFY_FEATURE_ADDED || !p) return;
            clsDrawnObject* feature = static_cast<clsFeatureAdded*>(p)->feature;
            feature->SetAreaID(2);
            feature->SetID(77);
        }
    } host;
    current.doc.AddHandler(&host, &Host::Assign);
    // Made on the heap, unlike the lines above, because the import batch takes this one and still
    // holds it after the call.
    auto* line = NewLine();
    line->SetAreaID(UNASSIGNED_LONG);
    line->SetID(UNASSIGNED_LONG);
    Late face = FaceOf(line);
    // Just the first message is expected, given here by a part of its text. The one about not
    // adding the feature must stay away, since the host has assigned the IDs by then.
    prompter->expect(platform::ui::IDOK, "Unassigned Area and Feature IDs");
    const std::int32_t batch = current.doc.GetImportCount();
    EXPECT_EQ(Calls(face, "EndImport"), S_OK);
    current.doc.RemoveHandler(&host);
    EXPECT_EQ(prompter->pending(), 0u);
    EXPECT_EQ(current.doc.GetImportCount(), batch + 1);
    // Found under area 2 and ID 77, the values the host set, and as the same object and not a
    // copy.
    EXPECT_EQ(current.doc.FindImportedFeature(2, 77), line);
}

}  // namespace
}  // namespace oaftr_test
