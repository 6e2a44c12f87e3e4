/*
 * Checks IMapObject, the automation face of a drawn object's wrapper, against the core object
 * behind it. FaceOf fetches the face for direct calls, and Script turns the same face into a
 * late-bound caller that works by member name, so many members are tried both ways. Effects are
 * then read from the core object, from the document's index and undo manager, or from the
 * notifications that ObjectNotices counts. The unit factor and the time zone are process-wide, so
 * small guards put them back when a test ends.
 */
#include "core/view/MAPOBJ.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/document/tests/notice_recorder.h"
#include "core/exchange/IMPSINK.h"
#include "core/objects/ANNOT.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace {

namespace com = platform::com;
using com::ComError;
using com::Late;
using com::Ptr;
using com::Variant;

// The object's IMapObject, as a client asks its drawn object for it.
Ptr<IMapObject> FaceOf(clsDrawnObject& object) {
    // The returned pointer owns the reference that GetInterface hands out. A refusal is reported
    // as a test failure and gives an empty pointer.
    Ptr<IMapObject> face;
    EXPECT_EQ(object.GetInterface(IID_IMapObject, face.put_void()), S_OK);
    return face;
}

// The cast picks the IDispatch part of this very face. Querying for IID_IDispatch would not do,
// because feature wrappers answer that with their feature face.
Late Script(const Ptr<IMapObject>& face) { return Late(static_cast<IDispatch*>(face.get())); }

// Automation's form for an optional argument that was left out: an error variant holding
// DISP_E_PARAMNOTFOUND. It is not the same as an empty variant.
Variant Missing() {
    Variant v;
    v.vt = com::VT_ERROR;
    v.scode = com::DISP_E_PARAMNOTFOUND;
    return v;
}

// An object argument as a script passes it.
Variant Object(IUnknown* object) {
    Variant v;
    v.vt = com::VT_UNKNOWN;
    v.punkVal = object;
    // A variant owns the reference it carries, so one is added for it and the caller keeps its
    // own. A null object is allowed and travels as VT_UNKNOWN with a null pointer.
    if (object) object->AddRef();
    return v;
}

using com::failure_of;

// The codes the object sends to its listeners while the recorder lives.
struct ObjectNotices : noticetest::Recorder {
    // The object keeps a pointer to this recorder until the destructor takes it off again. The
    // recorder must therefore be destroyed before the object.
    explicit ObjectNotices(clsDrawnObject& object) : m_Object(object) { object.AddHandler(this, &Hear); }
    ~ObjectNotices() { m_Object.RemoveHandler(this); }
    clsDrawnObject& m_Object;
};

// Puts the interface unit factor back after the test.
struct UnitFactorKept {
    // Read when the guard is constructed, so the guard has to be declared before the test sets a
    // factor.
    double factor = GetUnitFactor();
    ~UnitFactorKept() { SetUnitFactor(factor); }
};

// TZ pinned for the test, then put back as it was.
class TimeZonePinned {
public:
    explicit TimeZonePinned(const char* zone) {
        // The text is copied, because setenv may invalidate what getenv returned. An empty
        // optional means TZ was not set at all, which differs from being set to empty text.
        if (const char* was = std::getenv("TZ")) m_Previous = was;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // tzset is needed after each change of TZ, for the C library to work out its zone data again.
    ~TimeZonePinned() {
        if (m_Previous) ::setenv("TZ", m_Previous->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_Previous;
};

using MapObjectTest = DocumentTest;

}  // namespace

// Starts from each wrapper's IUnknown and checks that the face is one lasting part of the wrapper:
// same pointer on every query, same identity, same reference count.
TEST_F(MapObjectTest, EveryWrapperAnswersOneIMapObjectFaceOfItsOwn) {
    // A plain object, a feature and a polyline: the three wrapper classes.
    std::unique_ptr<clsDrawnObject> objects[] = {std::make_unique<clsDrawnObject>(),
                                                 std::make_unique<clsFeature>(1),
                                                 std::unique_ptr<clsDrawnObject>(NewLine(kFive))};
    for (auto& object : objects) {
        SCOPED_TRACE(object->GetClassID());
        Ptr<IUnknown> wrapper;
        ASSERT_EQ(object->GetInterface(IID_IUnknown, wrapper.put_void()), S_OK);
        Ptr<IMapObject> face = Ptr<IMapObject>::query(wrapper.get(), IID_IMapObject);
        ASSERT_TRUE(face);
        // A second query must give the same pointer, so the face is not made anew for each client.
        EXPECT_EQ(Ptr<IMapObject>::query(wrapper.get(), IID_IMapObject), face);
        // IDispatch is this face on the plain wrapper; the feature kinds answer it with their feature face.
        const bool plain = &object == &objects[0];
        EXPECT_EQ(Ptr<IDispatch>::query(wrapper.get(), com::IID_IDispatch).get() == static_cast<IDispatch*>(face.get()),
                  plain);
        // The face belongs to the wrapper: its identity and its class identifiers are the wrapper's.
        EXPECT_EQ(Ptr<IUnknown>::query(face.get(), IID_IUnknown), wrapper);
        void* core = nullptr;
        // Asked for the class identifier in place of an interface, QueryInterface answers with the
        // core object itself.
        EXPECT_EQ(face->QueryInterface(CLSID_MapObject, &core), S_OK);
        EXPECT_EQ(core, object.get());
        // Counting through the face counts the wrapper.
        const ULONG count = static_cast<clsWrapperBase*>(wrapper.get())->GetRefCount();
        face->AddRef();
        EXPECT_EQ(static_cast<clsWrapperBase*>(wrapper.get())->GetRefCount(), count + 1);
        face->Release();
    }
}

TEST_F(MapObjectTest, TheFaceFollowsItsWrapperToTheNextObject) {
    clsDrawnObject first(1), second(2);
    // A bare pointer, kept for comparison only. It must not hold a reference, or the wrapper would
    // not return to its pool when the block ends.
    IMapObject* kept = nullptr;
    {
        Ptr<IMapObject> face = FaceOf(first);
        kept = face.get();
    }
    // The wrapper parked in its pool comes back for the next object, face and all.
    Ptr<IMapObject> face = FaceOf(second);
    // The rest proves something only if the wrapper really was reused. The face must then report
    // ID 2 and not the 1 of the object it served before.
    ASSERT_EQ(face.get(), kept);
    std::int32_t id = 0;
    EXPECT_EQ(face->get_ID(&id), S_OK);
    EXPECT_EQ(id, 2);
}

TEST_F(MapObjectTest, ADetachedWrapperFailsEveryMemberWithoutErrorInformation) {
    clsDrawnObject object(5);
    Ptr<IMapObject> face = FaceOf(object);
    object.NotifyRemoved();  // the wrapper lets go, the client keeps it
    // Clears any record left by earlier work, so that one found after the calls must have come
    // from them.
    com::set_error_info(nullptr);

    // A value no call would produce here. Finding 7 afterwards shows that a failing get leaves the
    // caller's variable alone.
    std::int32_t value = 7;
    double date = 0;
    VARIANT_BOOL flag = 0;
    GUID clsid{};
    Ptr<IMapPoint> point;
    Ptr<IMapObject> annotation;
    // The calls are made while this array is being filled, in the order written, and their results
    // are compared afterwards.
    const std::pair<const char*, HRESULT> answers[] = {
        {"ID get", face->get_ID(&value)},
        {"ID put", face->put_ID(9)},
        {"AreaID put", face->put_AreaID(9)},
        {"Reassign", face->Reassign()},
        {"ChangeID", face->ChangeID(2, 9)},
        {"Timestamp get", face->get_Timestamp(&date)},
        {"Touch", face->Touch(Missing())},
        {"BeginChange", face->BeginChange()},
        {"EndChange", face->EndChange()},
        {"IsLocked", face->get_IsLocked(&flag)},
        {"Annotation", face->get_Annotation(annotation.put())},
        {"MoveTo", face->MoveTo(1, 2)},
        {"Position get", face->get_Position(point.put())},
        {"GetType", face->GetType(&clsid)},
        {"FreeState", face->FreeState(nullptr)},
    };
    for (auto [name, hr] : answers) EXPECT_EQ(hr, E_FAIL) << name;
    EXPECT_FALSE(com::take_error_info()) << "no error record";
    EXPECT_EQ(value, 7);
    // The object still exists, so this shows that put_ID(9) and ChangeID(2, 9) did not reach it
    // through the detached wrapper.
    EXPECT_EQ(object.GetID(), 5);

    // Late-bound the failure is the member's own code, with no description.
    try {
        Script(face).get("ID");
        ADD_FAILURE() << "no failure";
    } catch (const ComError& error) {
        EXPECT_EQ(error.hr(), E_FAIL);
        EXPECT_EQ(error.description(), "");
    }
}

// Touch sends one of two notifications: committed for a number or flag that is not zero, geometry
// changed for anything else. Text counts as anything else, even "yes", because it is not
// converted.
TEST_F(MapObjectTest, TouchSendsCommittedOnlyForATrueNumberOrFlag) {
    clsPolyline* line = Held(NewLine(kFive));
    Ptr<IMapObject> face = FaceOf(*line);
    Variant text(std::u16string_view(u"yes"));
    Variant i4zero(std::int32_t{0}), i4five(std::int32_t{5}), i2three(std::int16_t{3});
    Variant yes, no;
    // The type is set by hand: VARIANT_TRUE is a 16-bit integer, and built from its value alone
    // the variant would be a number and not a flag.
    yes.vt = no.vt = com::VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    no.boolVal = VARIANT_FALSE;
    Variant empty;
    const struct {
        const char* what;
        const Variant* notify;  // null: no argument at all (late-bound)
        bool committed;
    } cases[] = {
        {"omitted", nullptr, false}, {"empty", &empty, false}, {"False", &no, false},
        {"a string", &text, false},  {"VT_I4 0", &i4zero, false}, {"True", &yes, true},
        {"VT_I4 5", &i4five, true},  {"VT_I2 3", &i2three, true},
    };
    for (const auto& c : cases) {
        for (const bool late : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (late ? " late" : " early"));
            line->GetTimestamp();
            // Made anew for each call, so the counts start at zero and belong to that call.
            ObjectNotices notices(*line);
            if (late) {
                if (c.notify) Script(face).call("Touch", {*c.notify});
                else Script(face).call("Touch");
            } else {
                // An early-bound call cannot leave the argument out, so the omitted case passes
                // the missing-argument variant here, while the late call above passes nothing.
                EXPECT_EQ(face->Touch(c.notify ? *c.notify : Missing()), S_OK);
            }
            EXPECT_EQ(notices.Count(NOTIFY_COMMITTED), c.committed ? 1 : 0);
            EXPECT_EQ(notices.Count(NOTIFY_GEOMETRY_CHANGED), c.committed ? 0 : 1);
        }
    }
}

TEST_F(MapObjectTest, GetTypeNamesTheFourClassesAndZeroesTheRest) {
    // One object for each of the four kinds that have a class identifier, then a feature and an
    // annotation, which have none and must give E_FAIL with a zeroed identifier.
    std::unique_ptr<clsDrawnObject> text = std::make_unique<clsText>(1, "t", P(0, 0));
    std::unique_ptr<clsDrawnObject> arc = std::make_unique<clsCircularArc>(2, P(0, 0), 1000.0, 0, 0x40000000u);
    std::unique_ptr<clsDrawnObject> symbol = std::make_unique<clsSymbol>(3, P(0, 0));
    std::unique_ptr<clsDrawnObject> line(NewLine(kFive));
    std::unique_ptr<clsDrawnObject> feature = std::make_unique<clsFeature>(5);
    std::unique_ptr<clsDrawnObject> annotation = std::make_unique<clsAnnotation>();
    const struct {
        clsDrawnObject* object;
        const CLSID* clsid;  // null: zeros and E_FAIL
    } cases[] = {
        {text.get(), &CLSID_MapText},         {arc.get(), &CLSID_MapCircularArc},
        {symbol.get(), &CLSID_MapSymbol},     {line.get(), &CLSID_MapPolyline},
        {feature.get(), nullptr},             {annotation.get(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.object->GetClassID());
        Ptr<IMapObject> face = FaceOf(*c.object);
        // Filled with a pattern, so that zeros written by the call can be told from a buffer it
        // never touched.
        GUID clsid{0xABABABAB, 0xABAB, 0xABAB, {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}};
        EXPECT_EQ(face->GetType(&clsid), c.clsid ? S_OK : E_FAIL);
        EXPECT_EQ(clsid, c.clsid ? *c.clsid : GUID{});
        // Late-bound the identifier's first 32 bits come back through the long.
        std::int32_t data1 = -1;
        // A variant by reference points at data1, so the late-bound call writes straight into it.
        // The starting -1 makes a written 0 visible.
        Variant byref;
        byref.vt = com::VT_BYREF | com::VT_I4;
        byref.plVal = &data1;
        // failure_of gives the code of the ComError a call throws, or S_OK if it throws nothing,
        // so late results compare like early ones.
        const HRESULT late = failure_of([&] { Script(face).call("GetType", {byref}); });
        EXPECT_EQ(late, c.clsid ? S_OK : E_FAIL);
        EXPECT_EQ(static_cast<std::uint32_t>(data1), c.clsid ? c.clsid->Data1 : 0u);
    }
    EXPECT_EQ(FaceOf(*line)->GetType(nullptr), com::E_POINTER);
}

TEST_F(MapObjectTest, StateRecordsArePassedOnEarlyAndRefusedLate) {
    clsPolyline* line = Held(NewLine(kFive));
    Ptr<IMapObject> face = FaceOf(*line);
    clsTrevastObjectState* state = nullptr;
    const HRESULT hr = face->GetState(&state, nullptr);
    clsTrevastObjectState* direct = nullptr;
    // The face must give the same result as the core, whichever that is, so the test does not
    // depend on this object having a state record.
    EXPECT_EQ(hr, line->GetState(&direct, nullptr)) << "the core's answer";
    // Each record goes back the way it was obtained, the first through the face and the second
    // through the core, and both releases must agree.
    if (state) EXPECT_EQ(face->FreeState(state), line->FreeState(direct));
    else if (direct) line->FreeState(direct);

    std::int32_t address = 0;
    Variant byref;
    byref.vt = com::VT_BYREF | com::VT_I4;
    byref.plVal = &address;
    // The late-bound forms are refused outright, even though the arguments have a plausible shape.
    EXPECT_EQ(failure_of([&] { Script(face).call("GetState", {byref, byref}); }), com::E_NOTIMPL);
    EXPECT_EQ(failure_of([&] { Script(face).call("FreeState", {byref}); }), com::E_NOTIMPL);
}

TEST_F(MapObjectTest, AnnotationIsSFalseAndNullUntilAnnotateMakesOneInFontUnits) {
    clsPolyline* line = Held(NewLine(kFive));
    Ptr<IMapObject> face = FaceOf(*line);
    Ptr<IMapObject> none;
    // S_FALSE is a success code, so a caller that tests only for failure must also check the
    // pointer for null. Late-bound, the same case is a null object and not an error.
    EXPECT_EQ(face->get_Annotation(none.put()), S_FALSE);
    EXPECT_FALSE(none);
    EXPECT_TRUE(Script(face).get("Annotation").pdispVal == nullptr);
    EXPECT_EQ(Script(face).get("IsAnnotated").boolVal, VARIANT_FALSE);

    UnitFactorKept kept;
    SetUnitFactor(10);  // not used: the annotation is in font units
    // Size and offset are multiplied by this factor: 4 becomes 10, and the offset 10, -6 becomes
    // 25, -15. With the unit factor the size would have been 40.
    m_pDoc->SetFontUnits(2.5);
    Ptr<IMapObject> made;
    const BSTR text = com::SysAllocString(u"Main St");
    const BSTR font = com::SysAllocString(u"Arial");
    ASSERT_EQ(face->Annotate(text, font, 4.0, 0x12, 10.0, -6.0, made.put()), S_OK);
    com::SysFreeString(text);
    com::SysFreeString(font);
    ASSERT_TRUE(made);
    void* core = nullptr;
    made->QueryInterface(CLSID_MapObject, &core);
    // The pointer arrives as void, so it has to be cast back to clsAutomationLink, the type it was
    // handed out as, before going down to the drawn object. The dynamic cast then checks that it
    // is an annotation.
    auto* annotation = dynamic_cast<clsAnnotation*>(static_cast<clsDrawnObject*>(static_cast<clsAutomationLink*>(core)));
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->GetText(), "Main St");
    EXPECT_DOUBLE_EQ(annotation->GetFontSize(), 10.0);
    clsDPoint offset;
    EXPECT_EQ(annotation->GetPositionFlags(&offset) & 0xFFu, 0x12u) << "the placement bits the annotation resolves aside";
    EXPECT_DOUBLE_EQ(offset.x, 25.0);
    EXPECT_DOUBLE_EQ(offset.y, -15.0);

    Ptr<IMapObject> found;
    EXPECT_EQ(face->get_Annotation(found.put()), S_OK);
    // The getter finds the existing annotation and gives the same face, not a new wrapper for it.
    EXPECT_EQ(found, made);
    EXPECT_EQ(Script(face).get("IsAnnotated").boolVal, VARIANT_TRUE);

    // Late-bound again: the same annotation is changed in place.
    Variant again = Script(face).call("Annotate", {Variant(std::u16string_view(u"Elm St")),
                                                   Variant(std::u16string_view(u"Arial")), Variant(2.0),
                                                   Variant(std::int16_t{0}), Variant(0.0), Variant(0.0)});
    ASSERT_EQ(again.vt, com::VT_DISPATCH);
    EXPECT_EQ(again.pdispVal, static_cast<IDispatch*>(made.get()));
    EXPECT_EQ(annotation->GetText(), "Elm St");
    // The new size is 2 times the font factor 2.5. The old annotation pointer is still good
    // because the object was changed, not replaced.
    EXPECT_DOUBLE_EQ(annotation->GetFontSize(), 5.0);

    EXPECT_EQ(face->Unannotate(), S_OK);
    EXPECT_EQ(Script(face).get("IsAnnotated").boolVal, VARIANT_FALSE);
}

TEST_F(MapObjectTest, IDPutKeepsTheIndexWhileChangeIDMovesIt) {
    clsPolyline* line = Held(NewLine(kFive));
    // Kept from before any change, because the index is searched under the old key after the
    // object's ID has moved on.
    const std::int32_t area = line->GetAreaID(), id = line->GetID();
    Ptr<IMapObject> face = FaceOf(*line);

    Script(face).put("ID", Variant(std::int32_t{id + 100}));
    EXPECT_EQ(line->GetID(), id + 100);
    EXPECT_EQ(m_pDoc->TryFindFeature(id, area, nullptr), line) << "still filed under its old key";
    EXPECT_EQ(m_pDoc->TryFindFeature(id + 100, area, nullptr), nullptr);
    // Brings the object back in line with the key it is filed under before ChangeID is tried.
    EXPECT_EQ(face->put_ID(id), S_OK);

    // Created after the two ID puts, so the single key notification counted below belongs to
    // ChangeID.
    ObjectNotices notices(*line);
    EXPECT_EQ(face->ChangeID(area, id + 200), S_OK);
    EXPECT_EQ(Script(face).get("ID").lVal, id + 200);
    EXPECT_EQ(m_pDoc->TryFindFeature(id + 200, area, nullptr), line);
    EXPECT_EQ(m_pDoc->TryFindFeature(id, area, nullptr), nullptr);
    EXPECT_EQ(notices.Count(NOTIFY_KEY_CHANGED), 1);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_FEATURE_CHANGE);

    // A key that is taken: the core refuses, the member still answers S_OK.
    clsPolyline* other = Held(NewLine(kSquare, true));
    Script(face).call("ChangeID", {Variant(other->GetAreaID()), Variant(other->GetID())});
    EXPECT_EQ(line->GetID(), id + 200);
    EXPECT_EQ(m_pDoc->TryFindFeature(other->GetID(), other->GetAreaID(), nullptr), other);
}

TEST_F(MapObjectTest, TimestampCrossesAsALocalAutomationDate) {
    clsDrawnObject object;
    Ptr<IMapObject> face = FaceOf(object);
    // Automation dates count days from 30 December 1899. Day 36526 less 25569, the day of 1
    // January 1970, is 10957 days, or 946684800 seconds. Local midnight in EST5 comes five hours
    // later in universal time and in JST-9 nine hours earlier, hence the added and subtracted
    // hours.
    const struct {
        const char* zone;
        double date;           // 2000-01-01 00:00 local, 1970-01-01 00:00 local
        std::uint32_t seconds;
    } cases[] = {
        {"UTC0", 36526.0, 946684800u},
        {"EST5", 36526.0, 946684800u + 5 * 3600},
        {"JST-9", 36526.0, 946684800u - 9 * 3600},
        {"UTC0", 25569.0, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.date);
        TimeZonePinned zone(c.zone);
        // Built on the spot with its type set by hand, so that the number crosses as a date and
        // not as a plain double.
        Script(face).put("Timestamp", [&] {
            Variant v;
            v.vt = com::VT_DATE;
            v.dblVal = c.date;
            return v;
        }());
        EXPECT_EQ(object.GetTimestamp().GetValue(), c.seconds);
        double back = -1;
        EXPECT_EQ(face->get_Timestamp(&back), S_OK);
        // The stamp 0 means no date, so day 25569 in UTC is stored but reads back as 0.0.
        EXPECT_DOUBLE_EQ(back, c.seconds ? c.date : 0.0) << "0 seconds reads as no date";
        Variant late = Script(face).get("Timestamp");
        EXPECT_EQ(late.vt, com::VT_DATE);
    }
    // Dates the stamp cannot hold are refused, the stamp kept: 1 Jan 1900, 1 Jan 2200.
    const std::uint32_t kept = object.GetTimestamp().GetValue();
    // The stamp counts seconds from 1970 in 32 unsigned bits. Day 1 would be negative, and day
    // 109574 would need about 7.26 billion, above the limit of about 4.29 billion.
    for (const double outside : {1.0, 109574.0}) {
        EXPECT_EQ(face->put_Timestamp(outside), E_INVALIDARG) << outside;
        EXPECT_EQ(object.GetTimestamp().GetValue(), kept);
    }
}

TEST_F(MapObjectTest, PositionAndMoveToCrossInInterfaceUnits) {
    UnitFactorKept kept;
    // The core holds interface values times this factor, so MoveTo(4, 5) puts the vertex at 4000,
    // 5000.
    SetUnitFactor(1000);
    std::unique_ptr<clsDrawnObject> symbol = std::make_unique<clsSymbol>(3, P(1, 2));
    Ptr<IMapObject> face = FaceOf(*symbol);

    EXPECT_EQ(face->MoveTo(4, 5), S_OK);
    EXPECT_DOUBLE_EQ(Vertex(symbol.get(), 0).x, 4000);
    EXPECT_DOUBLE_EQ(Vertex(symbol.get(), 0).y, 5000);

    // adopt takes over the reference NewMapPoint returns without adding another. The point carries
    // interface units, so its 7 is stored as 7000 in the core and read back as 7.
    Ptr<IMapPoint> point = Ptr<IMapPoint>::adopt(NewMapPoint(P(7, 8)));
    Script(face).put("Position", Object(point.get()));
    Ptr<IMapPoint> got;
    ASSERT_EQ(face->get_Position(got.put()), S_OK);
    double x = 0, y = 0;
    got->get_X(&x);
    got->get_Y(&y);
    EXPECT_DOUBLE_EQ(x, 7);
    EXPECT_DOUBLE_EQ(y, 8);

    // Anything that is no MapPoint cannot be read: E_FAIL, the object stays.
    EXPECT_EQ(face->put_Position(nullptr), E_FAIL);
    // The object's own face is a valid object of the wrong kind, so it fails like null does. The
    // vertex stays at the 7000 set before.
    EXPECT_EQ(failure_of([&] { Script(face).put("Position", Object(face.get())); }),
              E_FAIL);
    EXPECT_DOUBLE_EQ(Vertex(symbol.get(), 0).x, 7000);

    Variant late = Script(face).get("Bounds");
    EXPECT_EQ(late.vt, com::VT_UNKNOWN);
    EXPECT_NE(late.punkVal, nullptr);
}

TEST_F(MapObjectTest, ChangeBracketRecordsAndCommitsThroughTheDocument) {
    clsPolyline* line = Held(NewLine(kFive));
    Ptr<IMapObject> face = FaceOf(*line);
    Late script = Script(face);
    // The change is made directly on the core object, between two calls through the face.
    // EndChange still leaves it recorded as a feature change.
    script.call("BeginChange");
    line->MoveTo(P(100, 100));
    script.call("EndChange");
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_FEATURE_CHANGE);

    // A new object, unkeyed, is added as a creation.
    clsPolyline* fresh = NewLine(kSquare, true);
    Ptr<IMapObject> made = FaceOf(*fresh);
    EXPECT_EQ(made->BeginChange(), S_OK);
    EXPECT_EQ(made->EndChange(), S_OK);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_CREATE_FEATURE);
    // The key is read from the object only now, after EndChange, because the object had none
    // before.
    EXPECT_EQ(m_pDoc->TryFindFeature(fresh->GetID(), fresh->GetAreaID(), nullptr), fresh);

    EXPECT_EQ(script.get("IsUpdatable").vt, com::VT_BOOL);
    EXPECT_EQ(script.get("IsLocked").boolVal, VARIANT_FALSE);
    // Set late-bound, then read from the core and again late-bound, so both directions of the
    // property are covered.
    script.put("MarkupFilter", Variant(std::int32_t{6}));
    EXPECT_EQ(line->GetMarkupFilter(), 6);
    EXPECT_EQ(script.get("MarkupFilter").lVal, 6);
    EXPECT_EQ(script.get("Is3D").boolVal, VARIANT_FALSE);
}

TEST_F(MapObjectTest, LateBoundCallsReachTheCoreOperationOfTheirName) {
    // Property set 5 is registered and committed before the line is made. Set 6 is never
    // registered, and asking for it below must fail.
    m_pDoc->RegisterPropertySet(5);
    m_pDoc->CommitPropertySets();
    clsPolyline* line = Held(NewLine(kFive));
    Ptr<IMapObject> face = FaceOf(*line);
    // Each name is paired with a notification its core operation sends, so a call routed to the
    // wrong member would show as a missing count.
    const struct {
        const char* name;
        std::vector<Variant> args;
        std::int32_t code;  // the notification the object sends
    } cases[] = {
        {"Changed", {}, NOTIFY_REDRAW},
        {"DestroyTrackingMarks", {Variant(std::int16_t{3})}, NOTIFY_TRACKING_MARKS},
        {"MoveTo", {Variant(1.0), Variant(2.0)}, NOTIFY_GEOMETRY_CHANGING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectNotices notices(*line);
        EXPECT_EQ(failure_of([&] { Script(face).call(c.name, c.args); }), S_OK);
        EXPECT_EQ(notices.Count(c.code), 1);
    }
    // A property set the object has no entry for gives no property.
    EXPECT_EQ(failure_of([&] { Script(face).call("Properties", {Variant(std::int32_t{6}), Variant(std::int16_t{0})}); }),
              E_FAIL);
    // Asks for set 5 with 2 as the second argument, which becomes the sequence number of the
    // object's own property, as the core confirms below.
    Variant property = Script(face).call("Properties", {Variant(std::int32_t{5}), Variant(std::int16_t{2})});
    EXPECT_EQ(property.vt, com::VT_UNKNOWN);
    EXPECT_TRUE(Ptr<IMapProperty>::query(property.punkVal, IID_IMapProperty));
    EXPECT_EQ(line->GetOwnProperty(5)->GetSequence(), 2);
    const std::int32_t area = line->GetAreaID();
    EXPECT_EQ(Script(face).get("AreaID").lVal, area);
    Script(face).put("AreaID", Variant(std::int32_t{0x7FFFFFFF}));
    EXPECT_EQ(line->GetAreaID(), 0x7FFFFFFF);
    EXPECT_EQ(m_pDoc->TryFindFeature(line->GetID(), area, nullptr), line) << "the field only";
    // Gives the object back the area it is still filed under, so that it leaves the test in step
    // with the document's index.
    line->SetAreaID(area);
}

// Needs no document: it compares static tables only. Size and address must both match, so the type
// library describes the interface with the very table checked here and not a copy of it.
TEST(MapObjectTable, EntriesAgreeWithTheRegisteredDescription) {
    const com::InterfaceDesc* itf = FindOrbelCoreInterface(IID_IMapObject);
    ASSERT_NE(itf, nullptr);
    EXPECT_EQ(itf->members.size(), mapobject::kMemberCount);
    EXPECT_EQ(itf->members.data(), MapObjectFuncDescs().data());
    const auto& lib = OrbelCoreTypeLib();
    bool coclass = false;
    // Goes through all the classes and remembers whether one matched, as the order of the entries
    // does not matter.
    for (const com::CoClassDesc& c : lib.coclasses) coclass |= c.clsid == CLSID_MapObject;
    EXPECT_TRUE(coclass);
}
