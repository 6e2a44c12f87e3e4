// The MapDocument members that make features and collections, hand callers' features to the
// document, delete and destroy them, and make, find, list, empty and unload areas.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/OAAREA.h"
#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/collections_testing.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/view/MAPOBJ.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/testing/testing.h"

namespace oadocfeatures_test {
namespace {

namespace com = platform::com;
using com::Ptr;
using collectionstest::ValuesOf;
using tapmembers::Omitted;

constexpr std::int32_t DEFAULT_AREA = memworld::MemoryWorld::DEFAULT_AREA;
// The AddObjectFlags value that asks to leave the undo step out.
constexpr std::int32_t mapSuppressUndo = 1;

// The payload member has to match vt. Types other than VT_I2 and VT_R8 go to lVal, so pass only
// 32-bit integer types beyond those two. VT_R8 with 3 holds 3.0, and VT_I2 keeps just the low 16
// bits of n.
com::VARIANT Value(com::VARTYPE vt, std::int32_t n) {
    com::VARIANT v;
    com::VariantInit(&v);
    v.vt = vt;
    if (vt == com::VT_I2) v.iVal = static_cast<std::int16_t>(n);
    else if (vt == com::VT_R8) v.dblVal = n;
    else v.lVal = n;
    return v;
}

// The face AddObject takes; an object without it goes as it is, since the member asks its
// argument only for the engine's identity.
IMapObject* AsMapObject(IUnknown* wrapper, Ptr<IMapObject>* hold) {
    // The reference gained by the query stays in hold and the returned pointer is borrowed from
    // it, so hold has to outlive the call that uses the result.
    if (SUCCEEDED(SafeQueryInterface(wrapper, IID_IMapObject, hold->put_void()))) return hold->get();
    // The cast converts nothing: through this pointer only the three IUnknown methods may be
    // called.
    return reinterpret_cast<IMapObject*>(wrapper);
}

struct AreaSeen {
    std::int32_t id = 0;
    std::string name;
};

// Copies the ID and name out, so the result stays usable after the area is released. A null area
// gives nullopt, which is why the tests assert on Seen() before they read through it.
std::optional<AreaSeen> Seen(IMapArea* area) {
    if (!area) return std::nullopt;
    AreaSeen seen;
    EXPECT_EQ(area->get_AreaID(&seen.id), S_OK);
    BSTR name = nullptr;
    EXPECT_EQ(area->get_SheetName(&name), S_OK);
    // The getter hands the string over to the caller, so it is converted first and then freed.
    seen.name = com::bstr_to_utf8(name);
    com::SysFreeString(name);
    return seen;
}

// A document with property sets 2 and 3 (2 the lock set), reached through its MapDocument.
class FeatureMembers : public DocumentTest {
protected:
    // The base runs first because m_pDoc comes from it. The property sets go in before any feature
    // is made, since new features take their property count from the document.
    void SetUp() override {
        DocumentTest::SetUp();
        const std::int32_t sets[] = {2, 3};
        m_pDoc->GetPropertyMap()->SetSize(2, sets);
        face = Ptr<IMapDocument>::adopt(NewMapDocument(m_pDoc));
        ASSERT_TRUE(face);
    }
    void TearDown() override {
        // The face lets go of the document while the document still exists.
        face.reset();
        // The document's list holds a plain pointer to the fixture's own source, so the entry is
        // taken out before the base tears the document down. In tests that never connected the
        // source this removes nothing.
        std::erase_if(m_pDoc->GetConnectedDatasources(),
                      [this](const clsDatasource* s) { return s == &source; });
        DocumentTest::TearDown();
    }
    // A new feature of the class through the face: its wrapper, which takes the object with
    // it unless the document has taken it by then.
    Ptr<IUnknown> New(std::int32_t classID) {
        // NewFeature hands back a reference the caller owns, and adopt takes it over without
        // adding another.
        IUnknown* made = nullptr;
        EXPECT_EQ(face->NewFeature(classID, &made), S_OK);
        return Ptr<IUnknown>::adopt(made);
    }
    // Counts the undo steps now held. Tests clear the transactions first, so the number covers
    // only the calls made since.
    std::int32_t Steps() const { return m_pDoc->GetUndoManager().GetCount(); }

    Ptr<IMapDocument> face;
    clsDatasource source;  // connected by the tests that name it
};

// Each class of the table comes back empty and of no area, with the document's properties;
// the obsolete circle and an unknown class are reported at level 2.
TEST_F(FeatureMembers, NewFeatureMakesEachClassEmptyAndReportsTheOthers) {
    struct Case {
        const char* name;
        std::int32_t classID;
        std::function<void(clsDrawnObject*)> check;
    };
    // Empty does not mean the same for each class: a symbol has its one point from the start, a
    // polyline has none, and an NT polygon has no rings.
    const Case cases[] = {
        {"symbol", CLASSID_SYMBOL, [](clsDrawnObject* o) { EXPECT_EQ(o->GetCount(), 1); }},
        {"polyline", CLASSID_POLYLINE, [](clsDrawnObject* o) { EXPECT_EQ(o->GetCount(), 0); }},
        {"text", CLASSID_TEXT,
         [](clsDrawnObject* o) {
             EXPECT_EQ(o->GetID(), UNASSIGNED_LONG);
             EXPECT_EQ(static_cast<clsText*>(o)->GetText(), "");
             clsDPoint at;
             o->GetPoint(0, &at);
             EXPECT_EQ(at.precision, DEFAULT_PRECISION);
         }},
        {"circular arc", CLASSID_CIRCULAR_ARC,
         [](clsDrawnObject* o) {
             const auto* arc = static_cast<clsCircularArc*>(o);
             // A new arc is a full circle whose radius is one step of the default precision rather
             // than zero.
             EXPECT_TRUE(arc->IsCircle());
             EXPECT_EQ(arc->GetRadius(), clsDPoint(DEFAULT_PRECISION).GetPrecisionStep());
         }},
        {"NT polygon", CLASSID_NT_POLYGON,
         [](clsDrawnObject* o) { EXPECT_EQ(static_cast<clsNTPolygon*>(o)->GetRingCount(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapper is released at the end of each turn, and as the document does not hold the
        // object, the object goes with it.
        const Ptr<IUnknown> made = New(c.classID);
        clsDrawnObject* object = FeatureBehind(made.get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassID(), c.classID);
        EXPECT_EQ(object->GetAreaID(), UNASSIGNED_LONG);
        // Two is the number of property sets that SetUp gave the document.
        EXPECT_EQ(object->GetPropertyRef()->GetCount(), 2);
        EXPECT_FALSE(m_pDoc->HoldsFeature(object));
        c.check(object);
    }
    struct Refused {
        std::int32_t classID;
        const char* text;
    };
    const Refused refused[] = {{CLASSID_OBSOLETE_CIRCLE, "OBSOLETE call with cidCircle; use cidCircularArc"},
                               {0x123456, "MapDocument::NewFeature() - Unknown feature class"}};
    platform::ui::ScriptedPrompter& prompter = platform::testing::scriptedPrompter();
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.text);
        // The expected box is scripted before the call because NewFeature raises it while it runs.
        prompter.expect(platform::ui::IDOK, r.text);
        // A pointer that is not null beforehand shows that the refusal itself writes null to the
        // out parameter.
        IUnknown* made = reinterpret_cast<IUnknown*>(1);
        // S_FALSE counts as success for SUCCEEDED, so a caller has to look at the pointer to learn
        // that nothing was made.
        EXPECT_EQ(face->NewFeature(r.classID, &made), S_FALSE);
        EXPECT_EQ(made, nullptr);
        // Asserted, since back() on an empty list is undefined.
        ASSERT_FALSE(prompter.boxes().empty());
        EXPECT_NE(prompter.boxes().back().text.find("In file: OADOC "), std::string::npos);
        EXPECT_EQ(prompter.boxes().back().caption, CORE_ERROR_CAPTION);
    }
}

// A script's new feature that no document took goes with the script's last reference (the
// leak and sanitizer runs see it gone once); one the document took stays with the document.
TEST_F(FeatureMembers, ANewFeatureNobodyTookGoesWithItsLastReference) {
    // The returned wrapper is a temporary, so its only reference is gone at the end of the
    // statement and the new object goes with it.
    New(CLASSID_POLYLINE);
    New(CLASSID_TEXT);
    // Declared outside the block so that the object can still be examined after its wrapper is
    // released.
    clsDrawnObject* line = nullptr;
    {
        const Ptr<IUnknown> made = New(CLASSID_POLYLINE);
        line = FeatureBehind(made.get());
        const std::vector<clsDPoint> points = {M(1, 1), M(2, 2)};
        line->AddPoints(2, points.data());
        // From here the document owns the line, which keeps the raw pointer valid past the end of
        // the block.
        ASSERT_EQ(face->AddFeature(made.get(), Omitted()), S_OK);
    }
    ASSERT_TRUE(m_pDoc->HoldsFeature(line));
    EXPECT_EQ(m_pDoc->TryFindFeature(line->GetID(), line->GetAreaID(), nullptr), line);
    EXPECT_EQ(line->GetCount(), 2);
}

// How a caller's feature goes in: one of no area as the undo step "Create Feature" (flags
// or not), one of an area with its area's next ID, one with a key under that key; the
// document takes each. Anything but the engine's own object is refused.
TEST_F(FeatureMembers, AddFeatureAndAddObjectPlaceByWhatTheFeatureHas) {
    // Area 5 has to exist before the rows that give it to their features.
    m_pWorld->MakeArea(5);
    const std::vector<clsDPoint> points = {M(1, 1), M(2, 2)};
    enum How { FEATURE, OBJECT, OBJECT_SUPPRESS_UNDO };
    struct Case {
        const char* name;
        How how;
        std::int32_t areaID, id;  // given before the hand-over
        std::int32_t keyArea, keyID;  // the key it is held under
        bool undoStep;
    };
    // The rows share one world and depend on their order. The three without an area take IDs 1, 2
    // and 3 in the default area, and the next two take 1 and 2 in area 5. An ID of 0 and an
    // unassigned one both count as no ID, while 40 is kept as given.
    const Case cases[] = {
        {"no area", FEATURE, UNASSIGNED_LONG, 0, DEFAULT_AREA, 1, true},
        {"no area, as an object", OBJECT, UNASSIGNED_LONG, 0, DEFAULT_AREA, 2, true},
        {"no area, undo suppressed", OBJECT_SUPPRESS_UNDO, UNASSIGNED_LONG, 0, DEFAULT_AREA, 3, true},
        {"an area, no ID", FEATURE, 5, 0, 5, 1, false},
        {"an area, unassigned ID", OBJECT, 5, UNASSIGNED_LONG, 5, 2, false},
        {"a key", FEATURE, 5, 40, 5, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ptr<IUnknown> made = New(CLASSID_POLYLINE);
        clsDrawnObject* line = FeatureBehind(made.get());
        ASSERT_NE(line, nullptr);
        line->AddPoints(static_cast<std::int32_t>(points.size()), points.data());
        line->SetAreaID(c.areaID);
        line->SetID(c.id);
        // Cleared for each row, so Steps() counts only this row's hand-over.
        m_pDoc->GetUndoManager().ClearTransactions();
        Ptr<IMapObject> hold;
        // Starts as a failure, so a row that matches none of the branches below cannot pass.
        HRESULT hr = E_UNEXPECTED;
        if (c.how == FEATURE) hr = face->AddFeature(made.get(), Omitted());
        if (c.how == OBJECT) hr = face->AddObject(AsMapObject(made.get(), &hold), Omitted());
        // The flag is accepted but the row still expects a step: a feature without an area is
        // recorded either way.
        if (c.how == OBJECT_SUPPRESS_UNDO)
            hr = face->AddObject(AsMapObject(made.get(), &hold), Value(com::VT_I4, mapSuppressUndo));
        EXPECT_EQ(hr, S_OK);
        EXPECT_TRUE(m_pDoc->HoldsFeature(line));
        EXPECT_EQ(line->GetAreaID(), c.keyArea);
        EXPECT_EQ(line->GetID(), c.keyID);
        EXPECT_EQ(m_pDoc->TryFindFeature(c.keyID, c.keyArea, nullptr), line);
        // Only features without an area leave a step; those that brought an area or a full key go
        // in with none.
        EXPECT_EQ(Steps(), c.undoStep ? 1 : 0);
        if (c.undoStep) {
            EXPECT_EQ(m_pDoc->GetUndoManager().GetText(), "Create Feature");
        }
    }
    // A feature already held stays as it is: no second entry, no step.
    clsDrawnObject* held = Held(NewLine(points, false, 60));
    m_pDoc->GetUndoManager().ClearTransactions();
    // Taken after the line went in, so a second entry for it would show as one more.
    const std::int32_t count = m_pWorld->Dataset(0).GetFeatureCount(UNASSIGNED_AREA_ID);
    IUnknown* again = nullptr;
    // Asks for an interface on an object the document already owns; the reference that comes back
    // is adopted on the next line.
    GetObjectInterface(held, com::IID_IUnknown, reinterpret_cast<void**>(&again));
    const Ptr<IUnknown> heldAgain = Ptr<IUnknown>::adopt(again);
    EXPECT_EQ(face->AddFeature(again, Omitted()), S_OK);
    EXPECT_EQ(m_pWorld->Dataset(0).GetFeatureCount(UNASSIGNED_AREA_ID), count);
    EXPECT_EQ(m_pDoc->TryFindFeature(60, DEFAULT_AREA, nullptr), held);
    EXPECT_EQ(Steps(), 0);
    // Not the engine's objects.
    const Ptr<IMapPoints> points2 = Ptr<IMapPoints>::adopt(NewOwnedMapPoints({}));
    Ptr<IMapObject> hold;
    EXPECT_EQ(face->AddFeature(points2.get(), Omitted()), E_FAIL);
    EXPECT_EQ(face->AddFeature(nullptr, Omitted()), E_FAIL);
    EXPECT_EQ(face->AddObject(AsMapObject(points2.get(), &hold), Omitted()), E_FAIL);
    EXPECT_EQ(face->AddObject(nullptr, Omitted()), E_FAIL);
}

// A feature outside the writeable region is refused (S_OK all the same) and waits as the
// document's; handed over again once the region takes it, however it goes in then, it stays
// held when the waiting features are disposed of.
TEST_F(FeatureMembers, AFeatureRefusedThenAddedAgainIsNotDisposedOf) {
    struct Case {
        const char* name;
        std::int32_t areaID, id;  // given between the two hand-overs
    };
    // The three rows reach the three ways in: without an area the document assigns a whole key,
    // with an area only it assigns the ID, and with area and ID 70 it inserts under that key. Each
    // has to clear the pending entry by itself.
    const Case cases[] = {
        {"assigned again", UNASSIGNED_LONG, UNASSIGNED_LONG},
        {"added to the area it was given", DEFAULT_AREA, UNASSIGNED_LONG},
        {"inserted under the key it was given", DEFAULT_AREA, 70},
    };
    const std::vector<clsDPoint> points = {M(1, 1), M(2, 2)};
    struct Refusals {
        // A static function, as the document takes a plain function pointer. The counter's address
        // arrives as context, and the same address is the handle that removes the handler.
        static void Heard(std::int32_t code, void*, void*, void* context, bool*) {
            if (code == NOTIFY_OUTSIDE_WRITEABLE) ++*static_cast<int*>(context);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line's points lie outside this rectangle, so the first hand-over is refused. It is
        // set again on each turn because the previous one ended with the whole plane writeable.
        memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), Rectangle(50e6, 50e6, 10e6, 10e6));
        m_pDoc->GetUndoManager().ClearTransactions();
        const Ptr<IUnknown> made = New(CLASSID_POLYLINE);
        clsDrawnObject* line = FeatureBehind(made.get());
        ASSERT_NE(line, nullptr);
        line->AddPoints(2, points.data());
        int refusals = 0;
        m_pDoc->AddHandler(&refusals, &Refusals::Heard);
        EXPECT_EQ(face->AddFeature(made.get(), Omitted()), S_OK);
        // Removed before the second hand-over, so only the first one is counted, and before the
        // counter it points to goes out of scope.
        m_pDoc->RemoveHandler(&refusals);
        EXPECT_EQ(refusals, 2) << "tried once more under a fresh ID";
        // S_OK alone does not mean the feature went in; HoldsFeature tells the two outcomes apart.
        EXPECT_FALSE(m_pDoc->HoldsFeature(line));
        EXPECT_TRUE(m_pDoc->IsPending(line));
        EXPECT_EQ(Steps(), 0);
        // The region is opened before the line is offered again, otherwise it would be refused a
        // second time.
        memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), memworld::Plane());
        // Both parts of the key are written afresh, so nothing the refused attempt left on the
        // line decides how it goes in now.
        line->SetAreaID(c.areaID);
        line->SetID(c.id);
        EXPECT_EQ(face->AddFeature(made.get(), Omitted()), S_OK);
        EXPECT_TRUE(m_pDoc->HoldsFeature(line));
        EXPECT_FALSE(m_pDoc->IsPending(line));
        // Disposes of whatever is still pending. Had the line stayed on that list, it would be
        // destroyed here while the dataset holds it.
        m_pDoc->FlushPendingFeatures();
        EXPECT_TRUE(m_pDoc->HoldsFeature(line));
        EXPECT_EQ(FeatureBehind(made.get()), line);
    }
}

// Deleting one feature or a collection: one step "Delete Features"; a locked feature stays,
// S_OK all the same; a feature destroyed by key leaves no step.
TEST_F(FeatureMembers, DeleteAndDestroyFeatures) {
    // The y value keeps the four lines apart; all are held before the transactions are cleared, so
    // placing them does not count as a step.
    auto held = [&](double y) { return Held(NewLine({M(0, y), M(10, y)})); };
    clsDrawnObject* a = held(1);
    clsDrawnObject* b = held(2);
    clsDrawnObject* locked = held(3);
    clsDrawnObject* c = held(4);
    clsProperty lock;
    lock.SetLocked(true);
    // The flag locks the feature because it is put in the document's lock set; the feature's other
    // set stays as it was.
    locked->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &lock);
    // Returns an owned reference. In calls such as wrapper(a).get() the temporary lives until the
    // end of the full expression, so the pointer is good for the whole call.
    auto wrapper = [](clsDrawnObject* f) {
        IUnknown* out = nullptr;
        GetObjectInterface(f, com::IID_IUnknown, reinterpret_cast<void**>(&out));
        return Ptr<IUnknown>::adopt(out);
    };
    m_pDoc->GetUndoManager().ClearTransactions();

    // Tried while the count is zero, to show that a deletion that removes nothing leaves no empty
    // step behind.
    EXPECT_EQ(face->DeleteFeature(wrapper(locked).get()), S_OK);
    EXPECT_TRUE(m_pDoc->HoldsFeature(locked));
    EXPECT_EQ(Steps(), 0);

    EXPECT_EQ(face->DeleteFeature(wrapper(a).get()), S_OK);
    EXPECT_FALSE(m_pDoc->HoldsFeature(a));
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetText(), "Delete Features");

    IMapFeatures* list = nullptr;
    ASSERT_EQ(face->NewFeatureList(&list), S_OK);
    const Ptr<IMapFeatures> features = Ptr<IMapFeatures>::adopt(list);
    ASSERT_EQ(features->AddFeature(Ptr<IMapFeature>::query(wrapper(b).get(), IID_IMapFeature).get()), S_OK);
    ASSERT_EQ(features->AddFeature(Ptr<IMapFeature>::query(wrapper(locked).get(), IID_IMapFeature).get()), S_OK);
    // The list mixes a free and a locked feature: b goes, the locked one stays, and the call adds
    // a single step, taking the count from 1 to 2.
    EXPECT_EQ(face->DeleteFeatures(features.get()), S_OK);
    EXPECT_FALSE(m_pDoc->HoldsFeature(b));
    EXPECT_TRUE(m_pDoc->HoldsFeature(locked));
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetText(), "Delete Features");

    // The key is copied before the call, since c must not be read once it has been destroyed.
    const std::int32_t key[] = {c->GetAreaID(), c->GetID()};
    EXPECT_EQ(face->DestroyFeature(key[0], key[1]), S_OK);
    EXPECT_EQ(m_pDoc->TryFindFeature(key[1], key[0], nullptr), nullptr);
    EXPECT_EQ(face->DestroyFeature(key[0], key[1]), S_OK) << "an unknown key does nothing";
    EXPECT_EQ(Steps(), 2);

    // Not the engine's objects.
    EXPECT_EQ(face->DeleteFeature(features.get()), E_FAIL);
    EXPECT_EQ(face->DeleteFeature(nullptr), E_FAIL);
    EXPECT_EQ(face->DeleteFeatures(nullptr), E_FAIL);
    EXPECT_TRUE(m_pDoc->HoldsFeature(locked));
}

// NewArea makes an area of source 0, or answers the one already there; NewAreaIn resolves
// its source by ID or name and leaves the core's status in the error status.
TEST_F(FeatureMembers, NewAreaAndNewAreaInResolveTheirSourceAndKeepTheStatus) {
    const com::BStr sheet(u"Sheet 7"), again(u"Again"), name(u"N");
    IMapArea* made = nullptr;
    // An area ID carries its source in the high 16 bits, so for source 0 the ID is simply the
    // number, here 7.
    ASSERT_EQ(face->NewArea(sheet.get(), 7, &made), S_OK);
    const Ptr<IMapArea> seven = Ptr<IMapArea>::adopt(made);
    ASSERT_TRUE(Seen(made));
    EXPECT_EQ(Seen(made)->id, 7);
    EXPECT_EQ(Seen(made)->name, "Sheet 7");
    // The new name is ignored: the call still answers S_OK, and the area keeps "Sheet 7".
    ASSERT_EQ(face->NewArea(again.get(), 7, &made), S_OK);
    const Ptr<IMapArea> existing = Ptr<IMapArea>::adopt(made);
    ASSERT_TRUE(Seen(made)) << "the area already there";
    EXPECT_EQ(Seen(made)->name, "Sheet 7");

    // Source 3 is connected under the name "Sheets".
    ASSERT_TRUE(source.SetSourceName("Sheets"));
    ASSERT_TRUE(source.SetSourceID(3));
    // The list takes a pointer to the fixture's member, which TearDown removes again.
    m_pDoc->GetConnectedDatasources().push_back(&source);
    m_pWorld->Dataset(3);
    const com::Variant byName(std::u16string_view(u"sheets")), unknown(std::u16string_view(u"nowhere"));
    BSTR sheetsText = com::SysAllocString(u"SHEETS");
    // The by-reference values point at locals of this test, so sheetsText, three and held3 have to
    // stay alive and unchanged until the last row has run.
    com::VARIANT byRef;
    com::VariantInit(&byRef);
    byRef.vt = com::VT_BYREF | com::VT_BSTR;
    byRef.pbstrVal = &sheetsText;
    std::int32_t three = 3;
    com::VARIANT longByRef;
    com::VariantInit(&longByRef);
    longByRef.vt = com::VT_BYREF | com::VT_I4;
    longByRef.plVal = &three;
    // The value inside is a short, so this row follows the reference first and then reads a 16-bit
    // ID.
    com::VARIANT held3 = Value(com::VT_I2, 3);
    com::VARIANT variantByRef;
    com::VariantInit(&variantByRef);
    variantByRef.vt = com::VT_BYREF | com::VT_VARIANT;
    variantByRef.pvarVal = &held3;
    // The constant is above the largest signed 32-bit value, so the cast turns it into the
    // negative number that the status getter returns.
    constexpr std::int32_t UNKNOWN_SOURCE = static_cast<std::int32_t>(0xF78CFFFFu);
    struct Case {
        const char* name;
        VARIANT source;
        std::int32_t group;
        // Empty where the call is expected to make no area.
        std::optional<std::int32_t> areaID;
        std::int32_t status;
    };
    // Expected IDs are the source shifted by 16 bits plus the number: source 3 with 9 gives
    // 0x30009, or 196617. Order matters. Once 9, 2, 4 and 5 are taken, 65535 picks 1; then -1
    // picks 3, as 1 and 2 are in use; then asking for 2 fails. Source 0 is unknown here because it
    // has no connected record, although NewArea uses it. 0x10003 must not be cut to 16 bits, which
    // would make it source 3.
    const Case cases[] = {
        {"source 3 as a short", Value(com::VT_I2, 3), 9, (3 << 16) | 9, DS_OK},
        {"a source with no record", Value(com::VT_I4, 0), 9, std::nullopt, UNKNOWN_SOURCE},
        {"source 3 as a long", Value(com::VT_I4, 3), 2, (3 << 16) | 2, DS_OK},
        {"by name, any case", byName, 4, (3 << 16) | 4, DS_OK},
        {"by reference to a name", byRef, 5, (3 << 16) | 5, DS_OK},
        {"the next free number", Value(com::VT_I4, 3), 65535, (3 << 16) | 1, DS_OK},
        {"-1 as 16 bits: the next free number", Value(com::VT_I4, 3), -1, (3 << 16) | 3, DS_OK},
        {"a number taken", Value(com::VT_I4, 3), 2, std::nullopt, DS_AREA_NUMBER_IN_USE},
        {"an unknown name", unknown, 6, std::nullopt, UNKNOWN_SOURCE},
        {"a double names no source", Value(com::VT_R8, 3), 7, std::nullopt, UNKNOWN_SOURCE},
        {"an ID beyond 16 bits", Value(com::VT_I4, 0x10003), 8, std::nullopt, UNKNOWN_SOURCE},
        {"by reference to a long", longByRef, 10, (3 << 16) | 10, DS_OK},
        {"by reference to a VARIANT", variantByRef, 11, (3 << 16) | 11, DS_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no row expects, so each call has to write its own status, success included.
        m_pDoc->SetErrorStatus(12345);
        IMapArea* area = reinterpret_cast<IMapArea*>(1);
        // The result is S_OK even when no area is made; the failure shows in the null area and the
        // document's error status.
        EXPECT_EQ(face->NewAreaIn(name.get(), c.source, c.group, &area), S_OK);
        const Ptr<IMapArea> held = Ptr<IMapArea>::adopt(area);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status);
        if (c.areaID) {
            ASSERT_TRUE(Seen(area));
            EXPECT_EQ(Seen(area)->id, *c.areaID);
        } else {
            EXPECT_EQ(area, nullptr);
        }
    }
    // Freed only after the loop, because byRef points at this string.
    com::SysFreeString(sheetsText);
}

// The area members by ID, and a MapArea whose area is unloaded.
TEST_F(FeatureMembers, AreaMembersByID) {
    // IDs 4 and 6 leave a gap at 5, so the checks on the next ID show that it follows the highest
    // ID rather than filling the gap.
    Held(NewLine({M(0, 0), M(1, 1)}, false, 4));
    Held(NewLine({M(0, 1), M(1, 2)}, false, 6));
    m_pWorld->MakeArea(9)->SetSheetName("Nine");
    IMapArea* made = nullptr;
    ASSERT_EQ(face->get_Area(9, &made), S_OK);
    const Ptr<IMapArea> nine = Ptr<IMapArea>::adopt(made);
    EXPECT_EQ(Seen(made)->name, "Nine");
    made = reinterpret_cast<IMapArea*>(1);
    // An unknown area is not an error: the call answers S_OK and sets the pointer to null.
    EXPECT_EQ(face->get_Area(77, &made), S_OK);
    EXPECT_EQ(made, nullptr);

    IIntegers* values = nullptr;
    ASSERT_EQ(face->get_Areas(&values), S_OK);
    Ptr<IIntegers> held = Ptr<IIntegers>::adopt(values);
    // Area 1 is listed although this test does not make it. The comparison covers the order as
    // well as the values.
    EXPECT_EQ(ValuesOf(values), (std::vector<std::int32_t>{1, DEFAULT_AREA, 9}));
    // The memory datasets keep no lists of IDs.
    values = reinterpret_cast<IIntegers*>(1);
    ASSERT_EQ(face->AreaFIDs(DEFAULT_AREA, &values), S_OK);
    EXPECT_EQ(values, nullptr);

    std::int32_t next = 0;
    EXPECT_EQ(face->get_NextID(DEFAULT_AREA, &next), S_OK);
    EXPECT_EQ(next, 7);
    EXPECT_EQ(face->get_NextID(DEFAULT_AREA, &next), S_OK);
    EXPECT_EQ(next, 8) << "each read takes its ID";
    // For an area that does not exist the answer is the largest 32-bit integer, again with S_OK,
    // so callers have to check for it before using it as an ID.
    EXPECT_EQ(face->get_NextID(77, &next), S_OK);
    EXPECT_EQ(next, 0x7fffffff);

    std::int32_t status = -1;
    // Emptied before the merge below; area 9 never had a feature, so neither area has anything to
    // move.
    EXPECT_EQ(face->EmptyArea(DEFAULT_AREA, &status), S_OK);
    EXPECT_EQ(status, DS_OK);
    EXPECT_EQ(m_pDoc->TryFindFeature(4, DEFAULT_AREA, nullptr), nullptr);
    std::int32_t merged = -1;
    EXPECT_EQ(face->MergeAreas(9, DEFAULT_AREA, &merged), S_OK);
    EXPECT_EQ(merged, 0) << "nothing to move";
    // Done while nine still refers to the area, which sets up the check on a wrapper that outlives
    // what it wraps.
    EXPECT_EQ(face->UnloadArea(9, &status), S_OK);
    EXPECT_EQ(status, DS_OK);
    EXPECT_EQ(m_pDoc->GetArea(9), nullptr);
    // The MapArea over the unloaded area no longer reaches it.
    std::int32_t id = 0;
    EXPECT_EQ(nine->get_AreaID(&id), E_INVALID_OBJECT);
    // A second unloading finds no area and reports that through status, not through the HRESULT.
    EXPECT_EQ(face->UnloadArea(9, &status), S_OK);
    EXPECT_NE(status, DS_OK);
}

// The four new collections are empty, own their lists and take what is added.
TEST_F(FeatureMembers, NewListsAreEmptyOwnedCollections) {
    // Starts at -1 so that a count of 0 has to come from the call.
    std::int32_t count = -1;
    IMapPoints* points = nullptr;
    ASSERT_EQ(face->NewPointList(&points), S_OK);
    const Ptr<IMapPoints> heldPoints = Ptr<IMapPoints>::adopt(points);
    EXPECT_EQ(points->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);

    IStrings* strings = nullptr;
    ASSERT_EQ(face->NewStringList(&strings), S_OK);
    const Ptr<IStrings> heldStrings = Ptr<IStrings>::adopt(strings);
    EXPECT_EQ(strings->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    const com::BStr word(u"word");
    EXPECT_EQ(strings->Add(word.get()), S_OK);
    EXPECT_EQ(strings->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);

    IMapFeatures* features = nullptr;
    ASSERT_EQ(face->NewFeatureList(&features), S_OK);
    Ptr<IMapFeatures> heldFeatures = Ptr<IMapFeatures>::adopt(features);
    EXPECT_EQ(features->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    const Ptr<IUnknown> line = New(CLASSID_POLYLINE);
    // The line is given an area but no ID and is never handed to the document; the list accepts it
    // all the same.
    FeatureBehind(line.get())->SetAreaID(5);
    EXPECT_EQ(features->AddFeature(Ptr<IMapFeature>::query(line.get(), IID_IMapFeature).get()), S_OK);
    EXPECT_EQ(features->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    // Kept by key, and not owned: the features outlive the list, and go with their wrappers.
    const Ptr<IUnknown> first = New(CLASSID_POLYLINE);
    // Area 2 sorts before area 5, so this feature lands at index 0 although it was added second.
    FeatureBehind(first.get())->SetAreaID(2);
    EXPECT_EQ(features->AddFeature(Ptr<IMapFeature>::query(first.get(), IID_IMapFeature).get()), S_OK);
    IMapFeature* item = nullptr;
    ASSERT_EQ(features->ItemByIndex(0, &item), S_OK);
    const Ptr<IMapFeature> heldItem = Ptr<IMapFeature>::adopt(item);
    // Compares the objects behind the interfaces, because the pointers themselves are of different
    // interface types.
    EXPECT_EQ(FeatureBehind(item), FeatureBehind(first.get()));
    heldFeatures.reset();
    // heldItem is still alive here, yet the object counts one reference: neither the list nor the
    // item fetched from it adds one to the object.
    EXPECT_EQ(FeatureBehind(first.get())->GetRefCount(), 1) << "the wrapper's own";

    IIntegers* integers = nullptr;
    ASSERT_EQ(face->NewIntegerList(&integers), S_OK);
    const Ptr<IIntegers> heldIntegers = Ptr<IIntegers>::adopt(integers);
    EXPECT_EQ(ValuesOf(integers), std::vector<std::int32_t>{});
    EXPECT_EQ(integers->Add(-3), S_OK);
    EXPECT_EQ(ValuesOf(integers), std::vector<std::int32_t>{-3});
    EXPECT_EQ(integers->Add(-5), S_OK);
    // Unlike the feature list, integers are not sorted: -5 stays behind -3.
    EXPECT_EQ(ValuesOf(integers), (std::vector<std::int32_t>{-3, -5})) << "in the order added";
}

// Scripts reach the members by name.
TEST_F(FeatureMembers, ScriptsReachTheMembersByName) {
    const com::Late late(Ptr<com::IDispatch>::retain_raw(face.get()));
    // Through late binding the out parameter becomes the call's return value. The variant keeps
    // the wrapper alive, so line may be used for the rest of the test.
    const com::Variant made = late.call("NewFeature", {com::Variant(CLASSID_POLYLINE)});
    ASSERT_EQ(made.vt, com::VT_UNKNOWN);
    clsDrawnObject* line = FeatureBehind(made.punkVal);
    ASSERT_NE(line, nullptr);
    const clsDPoint points[] = {M(1, 1), M(2, 2)};
    line->AddPoints(2, points);
    // The second argument is simply left out, which has the same effect as passing Omitted() in
    // the direct calls.
    late.call("AddFeature", {made});
    EXPECT_TRUE(m_pDoc->HoldsFeature(line));
    const std::int32_t id = line->GetID();
    // The line took the latest ID, so the next one is id + 1; reading the property uses that ID
    // up.
    EXPECT_EQ(late.get("NextID", {com::Variant(DEFAULT_AREA)}).lVal, id + 1);
    const com::Variant area = late.get("Area", {com::Variant(DEFAULT_AREA)});
    ASSERT_EQ(area.vt, com::VT_DISPATCH);
    EXPECT_EQ(com::Late(area).get("AreaID").lVal, DEFAULT_AREA);
    const com::Variant areas = late.get("Areas");
    ASSERT_EQ(areas.vt, com::VT_DISPATCH);
    EXPECT_EQ(com::Late(areas).get("Count").lVal, 2);
    // An unknown source raises no exception in a script: the result is an object variant holding
    // null, and the reason is in the document's error status.
    const com::Variant none = late.call("NewAreaIn", {com::Variant(std::u16string_view(u"N")),
                                                      com::Variant(std::u16string_view(u"nowhere")), com::Variant(3)});
    EXPECT_EQ(none.vt, com::VT_DISPATCH);
    EXPECT_EQ(none.pdispVal, nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), static_cast<std::int32_t>(0xF78CFFFFu));
    const com::Variant list = late.call("NewFeatureList");
    ASSERT_EQ(list.vt, com::VT_DISPATCH);
    // The list refers to the line that the document already holds, so DeleteFeatures removes it
    // from the document.
    com::Late(list).call("AddFeature", {made});
    late.call("DeleteFeatures", {list});
    EXPECT_FALSE(m_pDoc->HoldsFeature(line));
    try {
        // The area is a valid object argument, so it gets as far as the member, which refuses it
        // with E_FAIL. Late binding turns that into a ComError, and the failure line below is
        // reached only if nothing was thrown.
        late.call("DeleteFeatures", {com::Variant(area)});
        ADD_FAILURE() << "an area is no collection";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), E_FAIL);
    }
}

// Without its document every member answers "Invalid object" and runs nothing.
TEST_F(FeatureMembers, MembersOfADocumentThatIsGoneAreInvalid) {
    // A null document gives a working wrapper whose members find nothing behind them.
    const Ptr<IMapDocument> orphan = Ptr<IMapDocument>::adopt(NewMapDocument(nullptr));
    IUnknown* feature = nullptr;
    IMapArea* area = nullptr;
    IIntegers* values = nullptr;
    std::int32_t n = -1;
    EXPECT_EQ(orphan->NewFeature(CLASSID_POLYLINE, &feature), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->get_Area(DEFAULT_AREA, &area), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->get_Areas(&values), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->get_NextID(DEFAULT_AREA, &n), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->DestroyFeature(DEFAULT_AREA, 1), E_INVALID_OBJECT);
    // The sentinel is intact, so the failing call left its out parameter alone.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(feature, nullptr);
}

// ---- Kept past the document ----

// The number lists the hosted control's document hands out are the client's own copies: kept
// past a destroyed feature and past the document, every member answers as before.
class KeptNumbers : public collectionstest::KeptObjectsTest {};

TEST_P(KeptNumbers, TheAreas) {
    // S_OK is expected from each IIntegers member even when the document is gone, because the list
    // shares nothing with it.
    const collectionstest::WhenGone answering{collectionstest::EveryMemberAnswering(IID_IIntegers, S_OK)};
    // The list is passed as a callable that fetches it from the document, so the helper decides
    // when it is obtained.
    TryEveryMember(IID_IIntegers, [&] { return document.get("Areas"); }, {}, answering);
}

// Runs the test once for each kept state, with the state's name in the test name; a parameterized
// suite runs nothing until it is instantiated.
INSTANTIATE_TEST_SUITE_P(States, KeptNumbers, ::testing::ValuesIn(collectionstest::kKeptStates),
                         collectionstest::KeptStateName);

}  // namespace
}  // namespace oadocfeatures_test
