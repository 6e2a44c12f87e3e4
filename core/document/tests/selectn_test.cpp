#include "core/document/SELECTN.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/FLIST.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"
#include "platform/win/timers.h"

using platform::win::MessageLoop;

namespace {

class SelectionObject : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        sel = m_pDoc->NewSelection("S");
        sel->AddHandler(&log, &SelectionLog::Callback);
    }
    void TearDown() override {
        sel->RemoveHandler(&log);
        SelectionTest::TearDown();
    }
    clsSelection* sel = nullptr;
    SelectionLog log;
};

}  // namespace

// Add, Remove and RemoveAll: the region (the object's bounds while the extent holds it, else
// the new extent; the old extent on removal), the counts only while active, the listener and
// the effect on each member; refused calls tell nothing.
TEST_F(SelectionObject, MembershipRegionsCountsAndEffects) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* inside = Held(NewLine({M(2, 0), M(4, 0)}));
    clsDrawnObject* far = HeldLine(100, 50);
    const std::int32_t farHandlers = far->GetNotifier().GetHandlerCount();

    // Inactive: regions only.
    EXPECT_EQ(sel->Add(a), 0);
    ASSERT_EQ(log.Codes(), std::vector<std::int32_t>{NOTIFY_SELECTION_REGION});
    EXPECT_TRUE(SameRegion(log.heard[0].region, RegionOf(a)));
    EXPECT_EQ(a->GetEffects()->effect, sel);

    sel->Activate();
    ASSERT_EQ(log.Of(NOTIFY_SELECTION_COUNT).size(), 1u);
    EXPECT_EQ(log.Of(NOTIFY_SELECTION_COUNT)[0].counts.before, 0);
    EXPECT_EQ(log.Of(NOTIFY_SELECTION_COUNT)[0].counts.after, 1);
    EXPECT_EQ(m_pDoc->GetActiveSelection(), sel);
    log.heard.clear();

    EXPECT_EQ(sel->Add(inside), 0);  // within the extent: its own bounds
    EXPECT_EQ(sel->Add(far), 0);     // beyond it: the new extent
    ASSERT_EQ(log.heard.size(), 4u);
    EXPECT_TRUE(SameRegion(log.heard[0].region, RegionOf(inside)));
    EXPECT_EQ(log.heard[1].counts.before, 1);
    EXPECT_EQ(log.heard[1].counts.after, 2);
    Rectangle all;
    sel->GetBounds(&all);
    EXPECT_TRUE(SameRegion(log.heard[2].region, all));
    EXPECT_EQ(log.heard[3].counts.after, 3);

    log.heard.clear();
    EXPECT_EQ(sel->Add(a), 2);  // same key: nothing told
    EXPECT_EQ(sel->Remove(Held(NewLine({M(0, 9), M(1, 9)}))), -1);
    EXPECT_TRUE(log.heard.empty());

    EXPECT_EQ(sel->Remove(far), 0);
    ASSERT_EQ(log.heard.size(), 2u);
    EXPECT_TRUE(SameRegion(log.heard[0].region, all));  // the extent before
    EXPECT_EQ(log.heard[1].counts.before, 3);
    EXPECT_EQ(log.heard[1].counts.after, 2);
    EXPECT_EQ(far->GetEffects(), nullptr);
    EXPECT_EQ(far->GetNotifier().GetHandlerCount(), farHandlers);

    // A member that leaves the document leaves the selection.
    a->NotifyRemoved();
    EXPECT_FALSE(sel->Contains(a));
    EXPECT_EQ(sel->RemoveAll(), 0);
    EXPECT_EQ(sel->GetCount(), 0);
    EXPECT_EQ(inside->GetEffects(), nullptr);
}

// AddList: the selection itself answers 2 and does nothing; a list is one region (old and new
// extent) and one count notice. RemoveList of the selection itself empties it.
TEST_F(SelectionObject, ListsAndTheSelectionItself) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(0, 20);
    sel->Activate();
    EXPECT_EQ(sel->Add(a), 0);
    log.heard.clear();

    EXPECT_EQ(sel->AddList(sel), 2);
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(sel->GetCount(), 1);

    clsFeatureList list;
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(sel->AddList(&list), 0);
    ASSERT_EQ(log.heard.size(), 2u);
    Rectangle both = RegionOf(a);
    both.Union(RegionOf(b));
    EXPECT_TRUE(SameRegion(log.heard[0].region, both));
    EXPECT_EQ(log.heard[1].counts.before, 1);
    EXPECT_EQ(log.heard[1].counts.after, 2);
    EXPECT_EQ(b->GetEffects()->effect, sel);

    EXPECT_EQ(sel->RemoveList(sel), 0);
    EXPECT_EQ(sel->GetCount(), 0);
    EXPECT_EQ(a->GetEffects(), nullptr);
    EXPECT_EQ(b->GetEffects(), nullptr);
}

// Replace: keys that differ answer -3 and change nothing; otherwise the new object is the
// member (listened to, with the effect, the focus when the old one was), the region is
// sent and the count is not. A member's replacement notice does the same.
TEST_F(SelectionObject, ReplaceKeepsTheKey) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(0, 20);
    sel->Activate();
    sel->Add(a);
    sel->Add(b);
    sel->SetFocusObject(a);
    log.heard.clear();

    EXPECT_EQ(sel->Replace(a, b), -3);
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(sel->FindObject(a->GetID(), a->GetAreaID()), a);

    std::unique_ptr<clsDrawnObject> copy(a->Clone(nullptr));
    copy->SetAreaID(a->GetAreaID());
    copy->SetID(a->GetID());
    EXPECT_EQ(sel->Replace(a, copy.get()), 0);
    EXPECT_EQ(log.Codes(), std::vector<std::int32_t>{NOTIFY_SELECTION_REGION});
    EXPECT_EQ(sel->FindObject(a->GetID(), a->GetAreaID()), copy.get());
    EXPECT_EQ(sel->GetFocusObject(), copy.get());
    EXPECT_EQ(a->GetEffects(), nullptr);
    EXPECT_EQ(copy->GetEffects()->effect, sel);

    // Back through the copy's own notice.
    clsObjectReplacement pair{copy.get(), a};
    copy->Notify(NOTIFY_WRAPPER_REATTACH, &pair);
    EXPECT_EQ(sel->FindObject(a->GetID(), a->GetAreaID()), a);
    EXPECT_EQ(copy->GetEffects(), nullptr);
    EXPECT_EQ(sel->GetCount(), 2);
}

// The focus: an object that is no member joins; the previous focus comes back; the count
// notice says the same count twice.
TEST_F(SelectionObject, FocusObjectJoins) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(0, 20);
    sel->Activate();
    sel->Add(a);
    log.heard.clear();
    EXPECT_EQ(sel->SetFocusObject(b), nullptr);
    EXPECT_TRUE(sel->Contains(b));
    EXPECT_EQ(sel->GetFocusObject(), b);
    const auto counts = log.Of(NOTIFY_SELECTION_COUNT);
    ASSERT_EQ(counts.size(), 2u);  // the Add's, then the focus's
    EXPECT_EQ(counts[1].counts.before, 2);
    EXPECT_EQ(counts[1].counts.after, 2);
    EXPECT_EQ(sel->SetFocusObject(a), b);
    EXPECT_EQ(sel->SetFocusObject(nullptr), a);
    sel->Remove(b);
    EXPECT_EQ(sel->GetFocusObject(), nullptr);
}

// Effective properties: the member table for members, the focus table for the focus, each
// through its mask for the set; a ring of twenty slots. A placeholder has no tables: masks
// read 0 and members show their own property.
TEST_F(SelectionObject, EffectPropertiesAndTheRing) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(0, 20);
    sel->GetMemberOverrides()->GetProperty(2)->SetColor(0x00FF00);
    sel->GetFocusOverrides()->GetProperty(2)->SetColor(0x0000FF);
    EXPECT_TRUE(sel->SetOverrideMask(2, omColor));
    EXPECT_TRUE(sel->SetFocusOverrideMask(2, omColor));
    EXPECT_FALSE(sel->SetOverrideMask(9, omColor));
    EXPECT_EQ(sel->GetOverrideMask(2), omColor);
    EXPECT_EQ(sel->GetFocusOverrideMask(3), 0u);
    sel->Add(a);
    sel->SetFocusObject(b);
    EXPECT_EQ(a->GetEffectiveProperty(2)->GetColor(), 0x00FF00u);
    EXPECT_EQ(b->GetEffectiveProperty(2)->GetColor(), 0x0000FFu);
    const std::uint32_t own = a->GetEffectiveProperty(3)->GetColor();
    EXPECT_NE(own, 0x00FF00u);  // no mask for set 3

    const clsProperty* first = a->GetEffectiveProperty(2);
    const clsProperty* second = a->GetEffectiveProperty(2);
    EXPECT_NE(first, second);
    for (int i = 0; i < 18; ++i) a->GetEffectiveProperty(2);
    EXPECT_EQ(a->GetEffectiveProperty(2), first);  // the 21st call

    clsSelection placeholder(m_pDoc);
    EXPECT_EQ(placeholder.GetOverrideMask(2), 0u);
    EXPECT_FALSE(placeholder.SetOverrideMask(2, omColor));
    const clsProperty mine;
    EXPECT_EQ(placeholder.GetEffectProperty(a, &mine, 2), &mine);
}

// The look of "Default": every set of both tables overrides colour, line style, fill colour,
// node bitmap and priority; blue dashes; the focus shows node bitmap 1; blink 500 / 500.
TEST_F(SelectionObject, DefaultBlinkAppearance) {
    clsSelection* def = m_pDoc->MakeDefaultSelection();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(m_pDoc->GetActiveSelection(), def);
    EXPECT_EQ(m_pDoc->FindSelection("Default"), def);
    EXPECT_EQ(m_pDoc->MakeDefaultSelection(), def);  // once
    for (std::int32_t set : {2, 3}) {
        EXPECT_EQ(def->GetOverrideMask(set), 0x24026u);
        EXPECT_EQ(def->GetFocusOverrideMask(set), 0x24026u);
        const clsProperty* member = def->GetMemberOverrides()->GetProperty(set);
        const clsProperty* focus = def->GetFocusOverrides()->GetProperty(set);
        EXPECT_EQ(member->GetColor(), 0xFF0000u);
        EXPECT_EQ(member->GetFillForeColor(), 0xFF0000u);
        EXPECT_EQ(member->GetLineStyleOnly(), 1);
        EXPECT_EQ(member->GetNodeBitmap(), 0);
        EXPECT_EQ(focus->GetNodeBitmap(), 1);
        EXPECT_EQ(member->GetPriority(), 0);
    }
    EXPECT_EQ(def->GetEffect(), sfxBlink);
    EXPECT_EQ(def->GetEffectParameter1(), 500u);
    EXPECT_EQ(def->GetEffectParameter2(), 500u);
    // A new named selection applies nothing yet.
    EXPECT_EQ(sel->GetOverrideMask(2), 0u);
    EXPECT_EQ(sel->GetEffect(), sfxNone);
}

// Destroying a named selection that is not the active one still makes "Default" active;
// activating another deactivates the active one.
TEST_F(SelectionObject, DestroyAndActivation) {
    clsSelection* def = m_pDoc->MakeDefaultSelection();
    clsSelection* other = m_pDoc->NewSelection("Other");
    EXPECT_EQ(m_pDoc->NewSelection("Other"), other);
    EXPECT_EQ(m_pDoc->ActivateSelection("Other"), 0);
    EXPECT_TRUE(other->IsActive());
    EXPECT_EQ(m_pDoc->GetActiveSelection(), other);
    EXPECT_EQ(m_pDoc->ActivateSelection("Nowhere"), -3);

    sel->Activate();  // "S" takes over from "Other"
    EXPECT_FALSE(other->IsActive());
    EXPECT_EQ(m_pDoc->GetActiveSelection(), sel);
    EXPECT_EQ(m_pDoc->DestroySelection(other), 0);
    EXPECT_EQ(m_pDoc->FindSelection("Other"), nullptr);
    EXPECT_EQ(m_pDoc->GetActiveSelection(), def);

    clsSelection stray(m_pDoc, "Stray");
    EXPECT_EQ(m_pDoc->DestroySelection(&stray), -3);
}

TEST_F(SelectionObject, AddingToTheActiveSelectionSkipsMembersAndActivatesIt) {
    m_pDoc->MakeDefaultSelection();
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(20, 0);
    sel->Add(a);
    m_pDoc->SetActiveSelection(sel);
    ASSERT_FALSE(sel->IsActive());
    log.heard.clear();
    clsFeatureList list;
    list.Add(a);
    list.Add(b);
    m_pDoc->AddToActiveSelection(&list);
    EXPECT_EQ(sel->GetCount(), 2);
    EXPECT_TRUE(sel->IsActive());
    EXPECT_EQ(b->GetEffects()->effect, sel);
    ASSERT_FALSE(log.Of(NOTIFY_SELECTION_REGION).empty());
    m_pDoc->AddToActiveSelection(nullptr);  // nothing
    EXPECT_EQ(sel->GetCount(), 2);
    list.RemoveAll();
}

// ---- The effect timer, on the manual clock ----

namespace {

class SelectionTimer : public SelectionObject {
protected:
    void SetUp() override {
        MessageLoop::useManualClock(true);
        SelectionObject::SetUp();
        start = platform::sys::tickCount64();
        a = HeldLine(0, 0);
    }
    void TearDown() override {
        SelectionObject::TearDown();
        MessageLoop::useManualClock(false);
    }
    void Run(clsSelection* s, std::int32_t effect, unsigned until) {
        s->SetEffect(effect);
        s->SetEffectParameter1(300);
        s->SetEffectParameter2(700);
        s->Add(a);
        stamps.clear();
        for (unsigned t = 0; t < until; t += 10) {
            const std::size_t before = docLog.Of(NOTIFY_SELECTION_PHASE).size();
            MessageLoop::advance(10);
            const auto phases = docLog.Of(NOTIFY_SELECTION_PHASE);
            for (std::size_t i = before; i < phases.size(); ++i)
                stamps.push_back(std::to_string(platform::sys::tickCount64() - start) + ":" +
                                 std::to_string(phases[i].phase.phase) + "/" + std::to_string(s->GetPhase()));
        }
    }
    std::uint64_t start = 0;
    clsDrawnObject* a = nullptr;
    std::vector<std::string> stamps;  // "ms:redraw phase/selection phase"
};

using Stamps = std::vector<std::string>;

}  // namespace

// Blink 300 / 700: the first tick at 300 turns the phase on (redraw in phase 1), the next
// 700 later off (phase 0), then 300, 700 ...
TEST_F(SelectionTimer, BlinkAlternatesItsPeriods) {
    Run(sel, sfxBlink, 2400);
    EXPECT_EQ(stamps, (Stamps{"300:1/1", "1000:0/0", "1300:1/1", "2000:0/0", "2300:1/1"}));
    EXPECT_LT(sel->GetTimerID(), 0x10000u);
}

// Blink override 300 / 700: the first tick after 300, every later one after 700; both
// redraws in phase 0, the off one with the tables suspended.
TEST_F(SelectionTimer, BlinkOverrideKeepsTheSecondPeriod) {
    sel->SetOverrideMask(2, omColor);
    Run(sel, sfxBlinkOverride, 2500);
    EXPECT_EQ(stamps, (Stamps{"300:0/1", "1000:0/0", "1700:0/1", "2400:0/0"}));
    EXPECT_EQ(sel->GetOverrideMask(2), omColor);  // not left suspended
}

// March runs a timer whose ticks change nothing; sfxNone runs none.
TEST_F(SelectionTimer, MarchTicksChangeNothing) {
    Run(sel, sfxMarch, 2000);
    EXPECT_NE(sel->GetTimerID(), 0u);
    EXPECT_TRUE(stamps.empty());
    EXPECT_EQ(sel->GetPhase(), 0);
    sel->RemoveAll();
    Run(sel, sfxNone, 1000);
    EXPECT_EQ(sel->GetTimerID(), 0u);
}

// No members, no timer; the first member starts it, the last one leaving kills it; effect
// settings changed while it runs wait for the next start (EffectOn off and on).
TEST_F(SelectionTimer, TimerFollowsMembersAndRestarts) {
    sel->SetEffect(sfxBlink);
    sel->SetEffectParameter1(300);
    sel->SetEffectParameter2(700);
    sel->SetEffectOn(false);
    sel->SetEffectOn(true);
    EXPECT_EQ(sel->GetTimerID(), 0u);
    sel->Add(a);
    const std::uint32_t id = sel->GetTimerID();
    EXPECT_NE(id, 0u);
    sel->SetEffectParameter1(100);
    sel->SetEffect(sfxMarch);
    MessageLoop::advance(300);
    EXPECT_EQ(sel->GetPhase(), 1);  // still the blink of 300
    sel->SetEffectOn(false);
    EXPECT_EQ(sel->GetTimerID(), 0u);
    sel->SetEffectOn(true);
    EXPECT_NE(sel->GetTimerID(), 0u);
    MessageLoop::advance(1000);
    EXPECT_EQ(sel->GetPhase(), 1);  // march now: the phase stays
    sel->Remove(a);
    EXPECT_EQ(sel->GetTimerID(), 0u);
    // A tick of another timer is not this selection's.
    sel->OnEffectTimer(static_cast<std::uint16_t>(id));
    EXPECT_EQ(sel->GetPhase(), 1);
}

// A selection deleted while it blinks, without being emptied first, kills its timer, lets
// go of its members (no effect left on them) and leaves the document's map.
TEST_F(SelectionTimer, DeletedWhileBlinkingLeavesNothingBehind) {
    clsSelection* blinking = m_pDoc->NewSelection("Blinking");
    blinking->SetEffect(sfxBlink);
    blinking->SetEffectParameter1(300);
    blinking->SetEffectParameter2(700);
    blinking->Add(a);
    const std::uint32_t id = blinking->GetTimerID();
    ASSERT_NE(id, 0u);
    delete blinking;
    EXPECT_FALSE(platform::win::killThreadTimer(id));
    EXPECT_EQ(a->GetEffects(), nullptr);
    EXPECT_EQ(m_pDoc->FindSelection("Blinking"), nullptr);
    MessageLoop::advance(2000);
    EXPECT_TRUE(docLog.Of(NOTIFY_SELECTION_PHASE).empty());
}
