// MapSelection called as a script calls it: the collection members over the selection itself,
// the selection's own members (name, activation, focus, bounds, redraw, overrides, effect
// settings), the blink effect they feed on the manual clock, and a selection that goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OASEL.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/collections_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/MAPOBJ.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"

namespace oasel_test {
namespace {

namespace com = platform::com;
using com::failure_of;
using com::Late;
using com::Ptr;
using com::Variant;
using platform::win::MessageLoop;

Variant L(std::int32_t v) { return Variant(v); }

// The drawn object behind a handed-out feature; null for none.
clsDrawnObject* CoreOf(const Variant& v) {
    return v.vt == com::VT_DISPATCH && v.pdispVal ? FeatureBehind(v.pdispVal) : nullptr;
}

// Nothing, as a script passes it.
Variant Nothing() { return Variant::adopt(static_cast<com::IDispatch*>(nullptr)); }

// A feature as a script holds it: its IMapFeature in a VT_DISPATCH.
Variant FeatureArg(clsDrawnObject* object) {
    IMapFeature* face = nullptr;
    EXPECT_EQ(HandOutMapFeature(object, &face), S_OK);
    return Variant::adopt(static_cast<com::IDispatch*>(face));
}

// The current document (property sets 2 and 3, a memory world) with a named selection "S"
// and its MapSelection; the manual clock drives the blink timer.
class MapSelectionTest : public SelectionTest {
protected:
    void SetUp() override {
        MessageLoop::useManualClock(true);
        SelectionTest::SetUp();
        m_pDoc->MakeDefaultSelection();
        sel = m_pDoc->NewSelection("S");
        ASSERT_NE(sel, nullptr);
        face = Ptr<IMapSelection>::adopt(NewMapSelection(sel));
        ASSERT_TRUE(face);
        late = Late(Ptr<com::IDispatch>::retain_raw(face.get()));
        sel->AddHandler(&log, &SelectionLog::Callback);
    }
    void TearDown() override {
        if (m_pDoc->FindSelection("S")) sel->RemoveHandler(&log);
        late = Late();
        face.reset();
        SelectionTest::TearDown();
        MessageLoop::useManualClock(false);
    }
    // Held lines 100 m apart, in key order.
    std::vector<clsDrawnObject*> Lines(int n) {
        std::vector<clsDrawnObject*> out;
        for (int i = 0; i < n; ++i) out.push_back(HeldLine(100.0 * i, 0));
        return out;
    }
    std::vector<clsDrawnObject*> Members() const {
        std::vector<clsDrawnObject*> out;
        clsDrawnObject* object = nullptr;
        for (std::int32_t i = 0; sel->GetAt(i, &object) == LIST_DONE; ++i) out.push_back(object);
        return out;
    }
    // The selection's redraws in phase order since the last call: "ms:phase".
    std::vector<std::string> Redraws() {
        std::vector<std::string> out;
        const auto phases = docLog.Of(NOTIFY_SELECTION_PHASE);
        for (std::size_t i = seen; i < phases.size(); ++i)
            if (phases[i].phase.selection == sel) out.push_back(std::to_string(phases[i].phase.phase));
        seen = phases.size();
        return out;
    }
    void Blink(std::int32_t effect, std::int32_t first, std::int32_t second) {
        late.put("Effect", L(effect));
        late.put("EffectParameter1", L(first));
        late.put("EffectParameter2", L(second));
    }

    clsSelection* sel = nullptr;
    Ptr<IMapSelection> face;
    Late late;
    SelectionLog log;
    std::size_t seen = 0;
};

using Strings = std::vector<std::string>;

// ---- Identity and the type library ----

TEST(MapSelectionFace, IsRegisteredWithEveryMemberInOrderAndAgreesWithItsDescription) {
    const com::InterfaceDesc* itf = FindOrbelCoreInterface(IID_IMapSelection);
    const com::InterfaceDesc* features = FindOrbelCoreInterface(IID_IMapFeatures);
    ASSERT_NE(itf, nullptr);
    ASSERT_NE(features, nullptr);
    ASSERT_EQ(itf->members.size(), features->members.size() + 22);
    // IMapFeatures' members first, with their identifiers.
    for (std::size_t i = 0; i < features->members.size(); ++i) {
        EXPECT_STREQ(itf->members[i].name, features->members[i].name);
        EXPECT_EQ(com::member_dispid(itf->members, i), com::member_dispid(features->members, i));
    }
    EXPECT_STREQ(itf->members[features->members.size()].name, "Name");
    EXPECT_STREQ(itf->members.back().name, "EffectOn");
    EXPECT_EQ(itf->members.back().kind, com::INVOKE_PROPERTYPUT);
    for (const clsOrbelCoreInterface& entry : OrbelCoreInterfaces()) {
        if (entry.itf != itf) continue;
        ASSERT_NE(entry.members, nullptr);
        EXPECT_TRUE(com::member_table_differences(entry.members(), *itf).empty());
    }

    const com::TypeLibDesc& lib = OrbelCoreTypeLib();
    std::vector<std::pair<std::string, std::int32_t>> effects, flags;
    for (const com::EnumDesc& e : lib.enums) {
        if (std::string(e.name) == "MapSelectionEffect")
            for (const com::EnumValue& v : e.values) effects.emplace_back(v.name, v.value);
        if (std::string(e.name) == "OverrideFlags")
            for (const com::EnumValue& v : e.values) flags.emplace_back(v.name, v.value);
    }
    EXPECT_EQ(effects, (std::vector<std::pair<std::string, std::int32_t>>{
                           {"sfxNone", 1}, {"sfxBlink", 2}, {"sfxMarch", 4}, {"sfxBlinkOverride", 8}}));
    ASSERT_GE(flags.size(), 14u);
    EXPECT_EQ(flags[0], (std::pair<std::string, std::int32_t>{"omStyleID", 1}));
    EXPECT_EQ(flags[13], (std::pair<std::string, std::int32_t>{"omSnapRequired", 8192}));
}

TEST_F(MapSelectionTest, AnswersItsFacesButNotItsClassIdentifier) {
    for (const IID* iid : {&IID_IMapSelection, &IID_IMapFeatures, &com::IID_IDispatch}) {
        void* out = nullptr;
        ASSERT_EQ(face->QueryInterface(*iid, &out), S_OK);
        EXPECT_EQ(out, static_cast<void*>(face.get()));
        face->Release();
    }
    void* out = nullptr;
    EXPECT_EQ(face->QueryInterface(CLSID_MapSelection, &out), com::E_NOINTERFACE);
    // Nor is it a MapFeatures for the members that take a collection's list.
    EXPECT_EQ(MapFeaturesList(face.get()), nullptr);
    EXPECT_EQ(MapSelectionTarget(face.get()), sel);

    auto info = Ptr<com::ISupportErrorInfo>::query(face.get(), com::IID_ISupportErrorInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IMapSelection), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IMapFeatures), com::S_FALSE);
}

// ---- The collection members over the selection ----

// Add looks the key up in the document and adds the feature itself, resetting the cursor;
// AddFeature and AddObject add the object behind the face, keeping the cursor; Remove and
// the filters go through the selection, so the members they drop lose its effect.
TEST_F(MapSelectionTest, CollectionEditsChangeTheSelectionItself) {
    const auto lines = Lines(3);
    late.call("Add", {L(lines[0]->GetAreaID()), L(lines[0]->GetID())});
    late.call("Add", {L(lines[0]->GetAreaID()), L(999999)});  // no such feature: nothing
    EXPECT_EQ(Members(), (std::vector<clsDrawnObject*>{lines[0]}));
    EXPECT_NE(lines[0]->GetEffects(), nullptr) << "a member shows the selection's effect";

    EXPECT_EQ(CoreOf(late.call("Next")), lines[0]);
    late.call("AddFeature", {FeatureArg(lines[1])});
    IMapObject* object = nullptr;
    ASSERT_EQ(GetObjectInterface(lines[2], IID_IMapObject, reinterpret_cast<void**>(&object)), S_OK);
    late.call("AddObject", {Variant::adopt(static_cast<com::IDispatch*>(object))});
    EXPECT_EQ(Members(), lines) << "the objects themselves, no copies";
    EXPECT_EQ(late.get("Bookmark").lVal, 0) << "AddObject and AddFeature keep the cursor";
    EXPECT_EQ(failure_of([&] { late.call("AddFeature", {Nothing()}); }), E_FAIL);

    late.call("Next");
    late.call("Remove", {L(lines[1]->GetAreaID()), L(lines[1]->GetID())});
    EXPECT_EQ(Members(), (std::vector<clsDrawnObject*>{lines[0], lines[2]}));
    EXPECT_EQ(lines[1]->GetEffects(), nullptr);
    EXPECT_EQ(late.get("Bookmark").lVal, -1) << "Remove resets the cursor";

    late.call("RemoveFeature", {FeatureArg(lines[2])});
    late.call("RemoveAll");
    EXPECT_EQ(sel->GetCount(), 0);
    EXPECT_EQ(lines[0]->GetEffects(), nullptr);
}

// The filters narrow the selection the document holds.
TEST_F(MapSelectionTest, NarrowingNarrowsTheDocumentsSelection) {
    const auto lines = Lines(2);
    auto* label = Held(new clsText(0, "label", M(5, 5)));
    for (clsDrawnObject* f : {lines[0], lines[1], static_cast<clsDrawnObject*>(label)}) sel->Add(f);
    late.call("Next");
    late.call("SelectByClass", {L(CLASSID_POLYLINE)});
    EXPECT_EQ(m_pDoc->FindSelection("S")->GetCount(), 2);
    EXPECT_EQ(label->GetEffects(), nullptr);
    EXPECT_EQ(late.get("Bookmark").lVal, -1);
    late.call("RejectByAreaID", {L(lines[0]->GetAreaID())});
    EXPECT_EQ(late.get("Count").lVal, 0);
    EXPECT_EQ(sel->GetCount(), 0);
}

// Bookmark put sets the cursor: the next Next gives the element after it, nothing past the
// end (S_FALSE).
TEST_F(MapSelectionTest, BookmarkPlacesTheCursor) {
    const auto lines = Lines(5);
    for (clsDrawnObject* f : lines) sel->Add(f);
    late.put("Bookmark", L(2));
    EXPECT_EQ(CoreOf(late.call("Next")), lines[3]);
    late.put("Bookmark", L(7));
    IMapFeature* next = reinterpret_cast<IMapFeature*>(1);
    EXPECT_EQ(face->Next(&next), com::S_FALSE);
    EXPECT_EQ(next, nullptr);
    late.put("Bookmark", L(-1));
    EXPECT_EQ(CoreOf(late.call("Next")), lines[0]);
}

// Lookups, the enumerator and the searches read the selection as it is now.
TEST_F(MapSelectionTest, LookupsAndSearchesWalkTheSelection) {
    const auto lines = Lines(3);
    for (clsDrawnObject* f : lines) sel->Add(f);
    EXPECT_EQ(late.get("Count").lVal, 3);
    EXPECT_EQ(CoreOf(late.call("Item", {L(lines[1]->GetAreaID()), L(lines[1]->GetID())})), lines[1]);
    EXPECT_EQ(CoreOf(late.call("ItemByIndex", {L(2)})), lines[2]);
    std::vector<clsDrawnObject*> walked;
    late.for_each([&](const Variant& v) { walked.push_back(v.pdispVal ? DrawnObjectBehind(v.pdispVal) : nullptr); });
    EXPECT_EQ(walked, lines);
    // 200 m along the x axis, in interface units (millimetres).
    EXPECT_EQ(CoreOf(late.call("FindNearestVertex", {Variant(200001.0), Variant(0.0)})), lines[2]);
    sel->Remove(lines[2]);
    EXPECT_EQ(CoreOf(late.call("FindNearestVertex", {Variant(200001.0), Variant(0.0)})), lines[1]);
    EXPECT_EQ(late.call("IncludesFeature", {L(lines[2]->GetAreaID()), L(lines[2]->GetID())}).boolVal,
              com::VARIANT_FALSE);
}

// A MapFeatures keeps what a selection holds, and the other way round.
TEST_F(MapSelectionTest, SelectFromTakesASelectionEitherWay) {
    const auto lines = Lines(3);
    for (clsDrawnObject* f : lines) sel->Add(f);
    clsFeatureList some;
    some.Add(lines[1]);
    const Variant other = Variant::adopt(static_cast<com::IDispatch*>(NewMapFeatures(&some, false, 1)));
    late.call("SelectFrom", {other});
    EXPECT_EQ(Members(), (std::vector<clsDrawnObject*>{lines[1]}));

    some.Add(lines[0]);
    const Variant mine = Variant::adopt(static_cast<com::IDispatch*>(NewMapSelection(sel)));
    Late(other).call("SelectFrom", {mine});
    EXPECT_EQ(some.GetCount(), 1);
    some.RemoveAll();
}

// ---- The selection's own members ----

TEST_F(MapSelectionTest, NameActivationFocusBoundsAndRedraw) {
    EXPECT_EQ(com::bstr_to_utf8(late.get("Name").bstrVal), "S");
    EXPECT_EQ(late.call("IsActive").boolVal, com::VARIANT_FALSE);
    late.call("Activate");
    EXPECT_EQ(late.call("IsActive").boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(m_pDoc->GetActiveSelection(), sel);
    late.call("DeActivate");
    EXPECT_EQ(late.call("IsActive").boolVal, com::VARIANT_FALSE);
    EXPECT_EQ(m_pDoc->GetActiveSelection(), m_pDoc->FindSelection("Default"));

    // No focus: Nothing with S_FALSE. A feature that is no member joins as the focus.
    IMapFeature* focus = reinterpret_cast<IMapFeature*>(1);
    EXPECT_EQ(face->get_FocusObject(&focus), com::S_FALSE);
    EXPECT_EQ(focus, nullptr);
    const auto lines = Lines(2);
    sel->Add(lines[0]);
    late.put("FocusObject", FeatureArg(lines[1]));
    EXPECT_EQ(late.get("Count").lVal, 2);
    EXPECT_EQ(CoreOf(late.get("FocusObject")), lines[1]);
    EXPECT_EQ(failure_of([&] { late.put("FocusObject", Nothing()); }), E_FAIL);
    const Variant point = Variant::adopt(static_cast<com::IDispatch*>(NewMapPoint(clsDPoint(0, 0))));
    EXPECT_EQ(failure_of([&] { late.put("FocusObject", point); }), E_FAIL) << "no feature";
    EXPECT_EQ(sel->GetFocusObject(), lines[1]);

    // The two lines run from (0, 0) to (110, 0) metres: millimetres at the interface.
    const Late bounds(late.get("Bounds"));
    EXPECT_EQ(bounds.get("Left").dblVal, 0.0);
    EXPECT_EQ(bounds.get("Width").dblVal, 110000.0);

    log.heard.clear();
    late.call("ReDraw");
    EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_SELECTION_REDRAW}));
}

// Override properties and masks by property set: a set the tables lack gives no member
// property, a focus property object over nothing, a mask of 0 and a refused mask.
TEST_F(MapSelectionTest, OverridePropertiesAndMasks) {
    const Late member(late.call("GetProperty", {L(2)}));
    ASSERT_TRUE(member);
    member.put("Color", L(0x00FF00));
    EXPECT_EQ(sel->GetMemberOverrides()->GetProperty(2)->GetColor(), 0x00FF00u);
    const Late focus(late.call("GetFocusProperty", {L(3)}));
    focus.put("Color", L(0x0000FF));
    EXPECT_EQ(sel->GetFocusOverrides()->GetProperty(3)->GetColor(), 0x0000FFu);

    IMapProperty* none = reinterpret_cast<IMapProperty*>(1);
    EXPECT_EQ(face->GetProperty(99, &none), S_OK);
    EXPECT_EQ(none, nullptr);
    const Late nothing(late.call("GetFocusProperty", {L(99)}));
    ASSERT_TRUE(nothing);
    EXPECT_EQ(failure_of([&] { nothing.get("Color"); }), E_INVALID_OBJECT);

    late.call("SetOverrideMask", {L(2), L(omColor | omLineStyle)});
    late.call("SetFocusOverrideMask", {L(3), L(omVisible)});
    EXPECT_EQ(late.call("GetOverrideMask", {L(2)}).lVal, static_cast<std::int32_t>(omColor | omLineStyle));
    EXPECT_EQ(late.call("GetFocusOverrideMask", {L(3)}).lVal, static_cast<std::int32_t>(omVisible));
    EXPECT_EQ(late.call("GetFocusOverrideMask", {L(2)}).lVal, 0);
    EXPECT_EQ(failure_of([&] { late.call("SetOverrideMask", {L(99), L(omColor)}); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { late.call("SetFocusOverrideMask", {L(99), L(omColor)}); }), E_FAIL);
    EXPECT_EQ(late.call("GetOverrideMask", {L(99)}).lVal, 0);

    // The property objects live in the selection's tables: they go with it.
    ASSERT_EQ(m_pDoc->DestroySelection(sel), 0);
    EXPECT_EQ(failure_of([&] { member.get("Color"); }), E_INVALID_OBJECT);
    EXPECT_EQ(failure_of([&] { focus.put("Color", L(1)); }), E_INVALID_OBJECT);
}

// The effect settings are stored as given, whatever their value.
TEST_F(MapSelectionTest, EffectSettingsAreStoredUnchanged) {
    const struct {
        const char* name;
        std::int32_t value;
    } kCases[] = {{"Effect", sfxBlinkOverride}, {"Effect", 3},       {"Effect", -7},
                  {"EffectParameter1", 250},   {"EffectParameter1", 0}, {"EffectParameter2", 1234},
                  {"EffectParameter2", -1}};
    for (const auto& c : kCases) {
        late.put(c.name, L(c.value));
        EXPECT_EQ(late.get(c.name).lVal, c.value) << c.name;
    }
    EXPECT_EQ(late.get("EffectOn").boolVal, com::VARIANT_TRUE);
    late.put("EffectOn", L(0));
    EXPECT_EQ(late.get("EffectOn").boolVal, com::VARIANT_FALSE);
    EXPECT_FALSE(sel->GetEffectOn());
    late.put("EffectOn", L(5));
    EXPECT_TRUE(sel->GetEffectOn());
}

// ---- The blink effect on the manual clock ----

// On an active, non-empty selection with no effect, setting the blink starts nothing; the
// effect switched off and on again starts it, as does a new member.
TEST_F(MapSelectionTest, SettingTheEffectStartsNoTimer) {
    const auto lines = Lines(2);
    Blink(sfxNone, 300, 700);
    late.call("Activate");
    sel->Add(lines[0]);
    EXPECT_EQ(sel->GetTimerID(), 0u);
    late.put("Effect", L(sfxBlink));
    EXPECT_EQ(sel->GetTimerID(), 0u);
    MessageLoop::advance(1000);
    EXPECT_TRUE(Redraws().empty());
    late.put("EffectOn", Variant(false));
    late.put("EffectOn", Variant(true));
    EXPECT_NE(sel->GetTimerID(), 0u);

    late.put("EffectOn", Variant(false));
    late.put("EffectOn", Variant(true));
    late.call("RemoveAll");
    EXPECT_EQ(sel->GetTimerID(), 0u);
    late.call("AddFeature", {FeatureArg(lines[1])});
    EXPECT_NE(sel->GetTimerID(), 0u) << "a new member starts it";
}

// Blink alternates its intervals: 300 to the first tick (phase on), 700 to the next (off).
// A parameter of 0 never starts a timer, deactivation stops a running one, and an effect
// outside the enumeration runs a timer whose ticks redraw nothing.
TEST_F(MapSelectionTest, BlinkStartsAndStopsByItsRules) {
    const auto lines = Lines(1);
    Blink(sfxBlink, 300, 700);
    late.call("Activate");
    sel->Add(lines[0]);
    Strings stamps;
    for (int t = 10; t <= 2400; t += 10) {
        MessageLoop::advance(10);
        for (const std::string& phase : Redraws()) stamps.push_back(std::to_string(t) + ":" + phase);
    }
    EXPECT_EQ(stamps, (Strings{"300:1", "1000:0", "1300:1", "2000:0", "2300:1"}));

    late.call("DeActivate");
    EXPECT_EQ(sel->GetTimerID(), 0u);
    MessageLoop::advance(2000);
    EXPECT_TRUE(Redraws().empty());

    const struct {
        std::int32_t effect, first, second;
        bool runs;
    } kCases[] = {
        {sfxBlink, 300, 0, false}, {sfxBlink, 0, 300, false}, {sfxNone, 300, 300, false}, {3, 300, 300, true}};
    for (const auto& c : kCases) {
        Blink(c.effect, c.first, c.second);
        late.put("EffectOn", Variant(true));
        EXPECT_EQ(sel->GetTimerID() != 0, c.runs) << c.effect << " " << c.first << " " << c.second;
        MessageLoop::advance(2000);
        EXPECT_TRUE(Redraws().empty());
        late.put("EffectOn", Variant(false));
    }
}

// Blink override: the first tick after parameter 1, every later one after parameter 2; the
// tick that turns the phase off redraws with both override tables switched off, then on.
TEST_F(MapSelectionTest, BlinkOverrideSwitchesTheOverridesOffAndOn) {
    const auto lines = Lines(1);
    late.call("SetOverrideMask", {L(2), L(omColor)});
    late.call("SetFocusOverrideMask", {L(2), L(omLineStyle)});
    // The masks as the redraw of each tick sees them.
    struct Seen {
        clsSelection* sel;
        std::vector<std::string> masks;
        static void Heard(std::int32_t code, void*, void*, void* context, bool*) {
            auto* self = static_cast<Seen*>(context);
            if (code == NOTIFY_SELECTION_PHASE)
                self->masks.push_back(std::to_string(self->sel->GetOverrideMask(2)) + "/" +
                                      std::to_string(self->sel->GetFocusOverrideMask(2)));
        }
    } seenMasks{sel, {}};
    m_pDoc->AddHandler(&seenMasks, &Seen::Heard);
    Blink(sfxBlinkOverride, 300, 700);
    late.call("Activate");
    sel->Add(lines[0]);
    Strings stamps;
    for (int t = 10; t <= 2500; t += 10) {
        MessageLoop::advance(10);
        for (const std::string& phase : Redraws()) stamps.push_back(std::to_string(t) + ":" + phase);
    }
    m_pDoc->RemoveHandler(&seenMasks);
    EXPECT_EQ(stamps, (Strings{"300:0", "1000:0", "1700:0", "2400:0"}));
    EXPECT_EQ(seenMasks.masks, (Strings{"2/4", "0/0", "2/4", "0/0"}));
    EXPECT_EQ(late.call("GetOverrideMask", {L(2)}).lVal, static_cast<std::int32_t>(omColor));
}

// ---- Gone or never there ----

// A MapSelection over nothing, or over a selection its document took with it, answers
// "Invalid object" from every member and writes nothing.
TEST(MapSelectionGone, EveryMemberAnswersInvalidObject) {
    auto doc = std::make_unique<clsCoreDoc>();
    const Late kept(Ptr<com::IDispatch>::adopt(NewMapSelection(doc->NewSelection("Kept"))));
    const Late none(Ptr<com::IDispatch>::adopt(NewMapSelection(nullptr)));
    EXPECT_EQ(kept.get("Count").lVal, 0);
    doc.reset();

    const struct {
        const char* name;
        com::WORD kind;
        std::vector<Variant> args;
    } kCalls[] = {
        {"Count", com::INVOKE_PROPERTYGET, {}},
        {"Next", com::INVOKE_FUNC, {}},
        {"Add", com::INVOKE_FUNC, {L(1), L(1)}},
        {"SelectByClass", com::INVOKE_FUNC, {L(CLASSID_POLYLINE)}},
        {"FindNearestVertex", com::INVOKE_FUNC, {Variant(0.0), Variant(0.0)}},
        {"Name", com::INVOKE_PROPERTYGET, {}},
        {"IsActive", com::INVOKE_FUNC, {}},
        {"Activate", com::INVOKE_FUNC, {}},
        {"DeActivate", com::INVOKE_FUNC, {}},
        {"FocusObject", com::INVOKE_PROPERTYGET, {}},
        {"Bounds", com::INVOKE_PROPERTYGET, {}},
        {"ReDraw", com::INVOKE_FUNC, {}},
        {"GetProperty", com::INVOKE_FUNC, {L(2)}},
        {"GetFocusProperty", com::INVOKE_FUNC, {L(2)}},
        {"GetOverrideMask", com::INVOKE_FUNC, {L(2)}},
        {"SetOverrideMask", com::INVOKE_FUNC, {L(2), L(1)}},
        {"GetFocusOverrideMask", com::INVOKE_FUNC, {L(2)}},
        {"SetFocusOverrideMask", com::INVOKE_FUNC, {L(2), L(1)}},
        {"Effect", com::INVOKE_PROPERTYGET, {}},
        {"Effect", com::INVOKE_PROPERTYPUT, {L(2)}},
        {"EffectParameter1", com::INVOKE_PROPERTYGET, {}},
        {"EffectParameter1", com::INVOKE_PROPERTYPUT, {L(2)}},
        {"EffectParameter2", com::INVOKE_PROPERTYGET, {}},
        {"EffectParameter2", com::INVOKE_PROPERTYPUT, {L(2)}},
        {"EffectOn", com::INVOKE_PROPERTYGET, {}},
        {"EffectOn", com::INVOKE_PROPERTYPUT, {Variant(true)}},
    };
    for (const Late* object : {&kept, &none}) {
        for (const auto& c : kCalls) {
            const HRESULT hr = failure_of([&] {
                if (c.kind == com::INVOKE_PROPERTYPUT) object->put(c.name, c.args[0]);
                else if (c.kind == com::INVOKE_PROPERTYGET) object->get(c.name);
                else object->call(c.name, c.args);
            });
            EXPECT_EQ(hr, E_INVALID_OBJECT) << c.name;
        }
    }
    try {
        kept.get("Name");
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.description(), "Invalid object");
    }

    // Direct calls write nothing either.
    auto direct = Ptr<IMapSelection>::adopt(NewMapSelection(nullptr));
    std::int32_t effect = 42;
    EXPECT_EQ(direct->get_Effect(&effect), E_INVALID_OBJECT);
    EXPECT_EQ(effect, 42);
}

// ---- Kept past the document ----

// Selections a script keeps while the hosted control's document lives, loses its first line
// (selected) and goes: every member, each on an object of its own. With the document gone
// every member answers "Invalid object" and touches nothing freed.
class KeptSelections : public collectionstest::KeptObjectsTest {
protected:
    void SetUp() override {
        KeptObjectsTest::SetUp();
        doc->MakeDefaultSelection();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto [area, id] = Key(i);
            document.call("SelectFeature", {area, id});
        }
        ASSERT_EQ(doc->GetActiveSelection()->GetCount(), 3);
    }
};

TEST_P(KeptSelections, TheDocumentsSelectionAsACollection) {
    TryEveryMember(IID_IMapFeatures, [&] { return document.get("Selection"); }, CollectionArguments());
}

TEST_P(KeptSelections, TheActiveSelection) {
    TryEveryMember(IID_IMapSelection, [&] { return document.get("ActiveSelection"); }, CollectionArguments());
}

TEST_P(KeptSelections, NamedSelectionsTheScriptFilled) {
    int made = 0;
    TryEveryMember(
        IID_IMapSelection,
        [&] {
            const std::string text = "Kept" + std::to_string(made++);
            const std::u16string name(text.begin(), text.end());
            const Variant selection = document.call("NewSelection", {Variant(std::u16string_view(name))});
            for (std::size_t i = 0; i < lines.size(); ++i) Late(selection).call("AddFeature", {FaceOfLine(i)});
            return selection;
        },
        CollectionArguments());
}

INSTANTIATE_TEST_SUITE_P(States, KeptSelections, ::testing::ValuesIn(collectionstest::kKeptStates),
                         collectionstest::KeptStateName);

}  // namespace
}  // namespace oasel_test
