/*
 * Keeps a set of picked objects and ties each member to the selection twice, as a listener for its
 * notices and as its display effect, so both ties are made on entry and undone on leaving.
 * Membership changes note the old extent and count first, alter the list, then send a region to
 * redraw and, while active, the counts, and finally recheck the timer. Drawing comes back through
 * GetEffectProperty, which picks the focus or member overrides by comparing with the focus
 * pointer. Timer ticks travel through the document to OnEffectTimer, which flips the phase and
 * asks for a redraw. The property ring is shared by all selections.
 */
#include "core/document/SELECTN.h"

#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDOC_internal.h"
#include "core/view/COREAPP.h"
#include "platform/win/timers.h"

namespace {

// Scratch for effective properties: handed out in turn, never allocated per call.
clsProperty EffectRing[SELECTION_PROPERTY_RING];
// Next slot to hand out. There is one index for all selections, so calls made by one selection use
// up the slots another was given.
std::uint16_t EffectRingIndex = 0;

// Tests only the element size, so a list of other pointers passes too. Callers must know that the
// list holds drawn objects.
bool HoldsObjects(const clsList* list) {
    return list && list->GetElementSize() == static_cast<std::int32_t>(sizeof(clsDrawnObject*));
}

Rectangle BoundsOf(const clsDrawnObject* object) {
    Rectangle bounds;
    object->GetBounds(&bounds);
    return bounds;
}

// Members are matched by area and ID together, so two different wrappers of the same object count
// as equal.
bool SameKey(const clsDrawnObject* a, const clsDrawnObject* b) {
    return a->GetAreaID() == b->GetAreaID() && a->GetID() == b->GetID();
}

void SetBlinkLook(clsPropertyOverrides* table, std::uint16_t nodeBitmap) {
    if (!table) return;
    for (std::int32_t i = 0; i < table->GetCount(); ++i) {
        std::int32_t set = 0;
        clsProperty* property = table->GetAt(i, &set);
        // A set without a property is skipped whole, its mask included.
        if (!property) continue;
        property->SetNull(false);
        property->SetColor(0xFF0000);
        property->SetLineStyle(1);
        property->SetFillForeColor(0xFF0000);
        property->SetNodeBitmap(nodeBitmap);
        property->SetPriority(0);
        table->SetMask(set, BLINK_OVERRIDE_MASK);
    }
}

}  // namespace

// Answers a copy of the pointers, so callers can remove members from the very list they are
// walking without upsetting the indexes. A null list or one of another element size gives an empty
// vector, the same as a list with nothing in it.
std::vector<clsDrawnObject*> coredoc::ObjectsOf(const clsList* list) {
    std::vector<clsDrawnObject*> objects;
    if (!HoldsObjects(list)) return objects;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; list->GetAt(i, &object) == LIST_DONE; ++i)
        if (object) objects.push_back(object);
    return objects;
}

clsSelection::clsSelection(clsCoreDoc* document) : m_pDoc(document) {}

clsSelection::clsSelection(clsCoreDoc* document, const char* name)
    : m_pDoc(document),
      m_strName(name ? name : ""),
      m_pMemberOverrides(std::make_unique<clsPropertyOverrides>(document ? document->GetPropertyMap() : nullptr)),
      m_pFocusOverrides(std::make_unique<clsPropertyOverrides>(document ? document->GetPropertyMap() : nullptr)) {}

// The timer goes first, then the document's knowledge of the selection, and only then the ties to
// the members.
clsSelection::~clsSelection() {
    GetLiveness().Clear();
    // A running timer would tick for a selection that is gone.
    KillTimer();
    if (m_pDoc) {
        // Forgotten before the active selection is reset, so that the document no longer has this
        // one on record when it settles on another.
        m_pDoc->ForgetSelection(this);
        m_pDoc->SetActiveSelection(nullptr);
    }
    // An owner that did not empty it first must not leave members showing a dead effect.
    for (clsDrawnObject* object : coredoc::ObjectsOf(this)) {
        object->RemoveHandler(this);
        object->RemoveEffect(this);
    }
    m_pFocus = nullptr;
}

// ---- Membership ----

void clsSelection::Listen(clsDrawnObject* object) { object->AddHandler(this, &NotifyCallback); }

// Called once the object is out of the list. It does not touch the list itself and sends no
// notice, so the caller does both.
void clsSelection::LetGo(clsDrawnObject* object) {
    object->RemoveHandler(this);
    if (m_pFocus == object) m_pFocus = nullptr;
    object->RemoveEffect(this);
}

void clsSelection::NotifyRegion(const Rectangle& region) {
    // Listeners get a pointer they could write through, so they are given a copy and the caller's
    // rectangle stays as it was.
    Rectangle copy = region;
    Notify(NOTIFY_SELECTION_REGION, &copy);
}

// The count before must be taken by the caller ahead of the change. An inactive selection stays
// silent, and an active one reports even when both counts are equal.
void clsSelection::NotifyCounts(std::int32_t before) {
    if (!m_bActive) return;
    clsSelectionCounts counts{before, GetCount()};
    Notify(NOTIFY_SELECTION_COUNT, &counts);
}

std::int32_t clsSelection::Add(clsDrawnObject* object) {
    if (!object) return LIST_FAILED;
    const std::int32_t before = GetCount();
    Rectangle noted;
    GetBounds(&noted);
    const std::int32_t result = clsFeatureList::Add(object);
    if (result == LIST_DONE) {
        Listen(object);
        object->AddEffect(this);
        Rectangle region = BoundsOf(object);
        // A member inside the old extent needs only its own area redrawn. One outside it stretches
        // the extent, so the whole new extent is sent: with members over 0 to 10, an object at 2
        // to 4 sends 2 to 4, while one at 12 to 14 sends 0 to 14.
        if (!noted.Encloses(region)) GetBounds(&region);
        NotifyRegion(region);
        NotifyCounts(before);
    }
    UpdateEffectTimer();
    return result;
}

// Works as Add for many objects but sends one region and one count for the whole batch. Objects
// the list refuses, such as duplicates, are passed over and do not change the answer.
std::int32_t clsSelection::AddList(clsList* other) {
    if (other == this) return 2;
    if (!other) return LIST_FAILED;
    const std::int32_t before = GetCount();
    Rectangle region;
    GetBounds(&region);
    for (clsDrawnObject* object : coredoc::ObjectsOf(other)) {
        if (clsFeatureList::Add(object) != LIST_DONE) continue;
        Listen(object);
        // Held back while the effect is attached, since the single region notice below covers
        // every new member.
        object->SuspendNotifications();
        object->AddEffect(this);
        object->ResumeNotifications();
    }
    Rectangle now;
    GetBounds(&now);
    // The extent before joined with the extent after, so the old outline is redrawn along with the
    // new members.
    region.Union(now);
    NotifyRegion(region);
    NotifyCounts(before);
    UpdateEffectTimer();
    return LIST_DONE;
}

std::int32_t clsSelection::Remove(clsDrawnObject* object) {
    if (!object) return LIST_FAILED;
    // The member under the key is the one listened to, whatever object names the key.
    clsDrawnObject* held = FindObject(object->GetID(), object->GetAreaID());
    if (!held) return LIST_FAILED;
    const std::int32_t before = GetCount();
    // Taken while the object is still a member. Afterwards the extent may have shrunk and would
    // miss the place it left.
    Rectangle noted;
    GetBounds(&noted);
    const std::int32_t result = clsFeatureList::Remove(held);
    if (result != LIST_DONE) return result;
    LetGo(held);
    NotifyRegion(noted);
    NotifyCounts(before);
    UpdateEffectTimer();
    return result;
}

std::int32_t clsSelection::RemoveList(clsList* other) {
    if (other == this) return RemoveAll();
    if (!HoldsObjects(other)) return LIST_FAILED;
    const std::int32_t before = GetCount();
    Rectangle noted;
    GetBounds(&noted);
    std::int32_t result = LIST_DONE;
    for (clsDrawnObject* object : coredoc::ObjectsOf(other)) {
        clsDrawnObject* held = FindObject(object->GetID(), object->GetAreaID());
        // Each pass overwrites the result, so a list whose first object is removed and whose last
        // is no member answers LIST_FAILED although the selection changed.
        result = held ? clsFeatureList::Remove(held) : LIST_FAILED;
        if (result == LIST_DONE) LetGo(held);
    }
    NotifyRegion(noted);
    NotifyCounts(before);
    UpdateEffectTimer();
    return result;
}

// The members are let go while the list can still name them, and the list is emptied after that.
// The focus is dropped once for all instead of member by member.
std::int32_t clsSelection::RemoveAll() {
    const std::int32_t before = GetCount();
    Rectangle noted;
    GetBounds(&noted);
    for (clsDrawnObject* object : coredoc::ObjectsOf(this)) {
        object->RemoveHandler(this);
        object->SuspendNotifications();
        object->RemoveEffect(this);
        object->ResumeNotifications();
    }
    m_pFocus = nullptr;
    const std::int32_t result = clsFeatureList::RemoveAll();
    NotifyRegion(noted);
    NotifyCounts(before);
    UpdateEffectTimer();
    return result;
}

// Listening moves from the old member to the new one around the change in the list. If the list
// refuses, the old member is listened to again and keeps its effect and focus, so a failure leaves
// the selection as it was.
std::int32_t clsSelection::Replace(clsDrawnObject* oldObject, clsDrawnObject* newObject) {
    if (!oldObject || !newObject) return LIST_FAILED;
    if (!SameKey(oldObject, newObject)) return -3;
    clsDrawnObject* held = FindObject(oldObject->GetID(), oldObject->GetAreaID());
    if (!held) return LIST_FAILED;
    Rectangle noted;
    GetBounds(&noted);
    const bool wasFocus = m_pFocus == held || m_pFocus == oldObject;
    held->RemoveHandler(this);
    if (clsFeatureList::Replace(held, newObject) != LIST_DONE) {
        Listen(held);
        return LIST_FAILED;
    }
    held->RemoveEffect(this);
    Listen(newObject);
    newObject->AddEffect(this);
    // The focus is compared by pointer when drawing, so it has to follow to the new object or the
    // focus look would be lost.
    if (wasFocus) m_pFocus = newObject;
    Rectangle region = BoundsOf(newObject);
    if (!noted.Encloses(region)) GetBounds(&region);
    NotifyRegion(region);
    return LIST_DONE;
}

void clsSelection::OnNotify(std::int32_t code, void* parameter, void* sender, bool*) {
    switch (code) {
        case NOTIFY_REMOVING: {
            // The leaving object may come as the parameter. Without one, the sender itself is the
            // object that leaves.
            auto* object = static_cast<clsDrawnObject*>(parameter ? parameter : sender);
            if (object) Remove(object);
            break;
        }
        case NOTIFY_WRAPPER_REATTACH: {
            auto* pair = static_cast<clsObjectReplacement*>(parameter);
            if (!pair || !pair->oldObject || !pair->newObject) break;
            // Replace goes by key, so this makes sure the member is the very object being replaced
            // and not another wrapper under the same key.
            if (FindObject(pair->oldObject->GetID(), pair->oldObject->GetAreaID()) == pair->oldObject)
                Replace(pair->oldObject, pair->newObject);
            break;
        }
        case NOTIFY_SELECTION_COUNT: Notify(NOTIFY_SELECTION_COUNT, parameter); break;
        default: break;
    }
}

void clsSelection::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* listener, bool* stop) {
    // The listener is the clsSelection pointer that Listen registered, so it must be cast back to
    // exactly that type.
    static_cast<clsSelection*>(listener)->OnNotify(code, parameter, sender, stop);
}

// ---- State ----

Rectangle* clsSelection::GetBounds(Rectangle* out) {
    clsFeatureList::GetBounds(&m_Extent);
    if (out) *out = m_Extent;
    return out;
}

void clsSelection::Activate() {
    if (m_bActive) return;
    // Set before the document is involved, so a nested call to Activate returns at once.
    m_bActive = true;
    if (m_pDoc) {
        clsSelection* current = m_pDoc->GetActiveSelection();
        if (current != this) {
            if (current) current->Deactivate();
            m_pDoc->SetActiveSelection(this);
        }
    }
    // Activation is reported as a change from nothing to the full count, and Deactivate reports
    // the reverse: three members give 0 to 3 here and 3 to 0 there.
    clsSelectionCounts counts{0, GetCount()};
    Notify(NOTIFY_SELECTION_COUNT, &counts);
    SetEffectOn(true);
}

void clsSelection::Deactivate() {
    if (!m_bActive) return;
    m_bActive = false;
    clsSelectionCounts counts{GetCount(), 0};
    Notify(NOTIFY_SELECTION_COUNT, &counts);
    if (m_pDoc) m_pDoc->SetActiveSelection(nullptr);
    SetEffectOn(false);
    // SetEffectOn returns early when the effect was already off, so the timer is stopped here in
    // either case.
    KillTimer();
}

clsDrawnObject* clsSelection::SetFocusObject(clsDrawnObject* object) {
    if (object == m_pFocus) return object;
    clsDrawnObject* previous = m_pFocus;
    std::vector<clsDrawnObject*> changed;
    if (previous) changed.push_back(previous);
    // Cleared before the search, so a null object simply leaves the selection without a focus.
    m_pFocus = nullptr;
    if (object) {
        if (clsDrawnObject* held = FindObject(object->GetID(), object->GetAreaID())) {
            // The member under the key is the one whose look the focus table decides.
            m_pFocus = held;
            changed.push_back(held);
        } else {
            // Set ahead of Add, because attaching the effect may already ask for the look and the
            // focus table should decide it. A failed Add takes it back.
            m_pFocus = object;
            if (Add(object) != LIST_DONE) m_pFocus = nullptr;
        }
    }
    if (!changed.empty()) {
        Rectangle region;
        for (clsDrawnObject* each : changed) region.Union(BoundsOf(each));
        NotifyRegion(region);
    }
    // The count may not have changed, and the notice goes out even for an inactive selection: it
    // tells listeners that the focus moved.
    clsSelectionCounts counts{GetCount(), GetCount()};
    Notify(NOTIFY_SELECTION_COUNT, &counts);
    UpdateEffectTimer();
    return previous;
}

// ---- Display ----

const clsProperty* clsSelection::GetEffectProperty(const clsDrawnObject* object, const clsProperty* property,
                                                   std::int32_t index) {
    if (!property || !m_pMemberOverrides || !m_pFocusOverrides) return property;
    clsProperty& slot = EffectRing[EffectRingIndex];
    // Wraps round at the ring size: after slot 19 comes (19 + 1) % 20 = 0, and the oldest result
    // is overwritten.
    EffectRingIndex = static_cast<std::uint16_t>((EffectRingIndex + 1) % SELECTION_PROPERTY_RING);
    slot = *property;
    // Assignment keeps the slot's own scale limits: the member's are wanted.
    slot.SetMinScale(property->GetMinScale());
    slot.SetMaxScale(property->GetMaxScale());
    (object == m_pFocus ? m_pFocusOverrides : m_pMemberOverrides)->Apply(&slot, index);
    return &slot;
}

void clsSelection::SetEffectOn(bool on) {
    if (on == m_bEffectOn) return;
    m_bEffectOn = on;
    UpdateEffectTimer();
}

std::uint32_t clsSelection::GetOverrideMask(std::int32_t set) const {
    return m_pMemberOverrides ? m_pMemberOverrides->GetMask(set) : 0;
}

bool clsSelection::SetOverrideMask(std::int32_t set, std::uint32_t mask) {
    return m_pMemberOverrides && m_pMemberOverrides->SetMask(set, mask);
}

std::uint32_t clsSelection::GetFocusOverrideMask(std::int32_t set) const {
    return m_pFocusOverrides ? m_pFocusOverrides->GetMask(set) : 0;
}

bool clsSelection::SetFocusOverrideMask(std::int32_t set, std::uint32_t mask) {
    return m_pFocusOverrides && m_pFocusOverrides->SetMask(set, mask);
}

// The two tables get the same look apart from the node bitmap, which is how the focus object
// stands out. Nothing is started here: the effect and periods are read when UpdateEffectTimer next
// starts a timer.
void clsSelection::SetDefaultBlinkAppearance() {
    SetBlinkLook(m_pMemberOverrides.get(), 0);
    SetBlinkLook(m_pFocusOverrides.get(), 1);
    m_nParameter1 = 500;
    m_nParameter2 = 500;
    m_nEffect = sfxBlink;
}

// ---- The effect timer ----

void clsSelection::StartTimer(std::uint32_t period) {
    // The callback captures the document and not the selection, so a late tick never reaches
    // through a pointer to a destroyed selection.
    clsCoreDoc* document = m_pDoc;
    const std::uintptr_t id = platform::win::startThreadTimer(
        period, [document](std::uintptr_t timer) { SelectionTimerProc(document, timer); }, m_nTimerID);
    m_nTimerID = static_cast<std::uint32_t>(id);
}

void clsSelection::KillTimer() {
    if (m_nTimerID == 0) return;
    platform::win::killThreadTimer(m_nTimerID);
    // Zero marks that no timer runs, which makes a second call harmless and lets UpdateEffectTimer
    // start a new one.
    m_nTimerID = 0;
}

// Can be called after any change. A timer already running is left alone, so adding members does
// not disturb the rhythm of the blink.
void clsSelection::UpdateEffectTimer() {
    if (GetCount() == 0 || !m_bEffectOn) {
        KillTimer();
        return;
    }
    if (m_nTimerID != 0 || m_nEffect == sfxNone || m_nParameter1 == 0 || m_nParameter2 == 0) return;
    // The settings of this run: changes apply from the next start.
    m_nRunningEffect = m_nEffect;
    m_nRunningParameter1 = m_nParameter1;
    m_nRunningParameter2 = m_nParameter2;
    StartTimer(m_nRunningParameter1);
}

void clsSelection::OnEffectTimer(std::uint16_t timerID) {
    // Ticks arrive cut to 16 bits, so the stored ID is cut the same way before comparing.
    if (m_nTimerID == 0 || timerID != (m_nTimerID & 0xFFFF)) return;
    // Phase 0 lasts parameter 1 and phase 1 lasts parameter 2. With 500 and 200, the first tick
    // comes after 500 ms and sets phase 1, the next comes 200 ms later and sets phase 0, and 500
    // ms follow again.
    if (m_nRunningEffect == sfxBlink) {
        if (m_nPhase) {
            m_nPhase = 0;
            if (m_pDoc) m_pDoc->RedrawSelectionPhase(this, 0);
            StartTimer(m_nRunningParameter1);
        } else {
            m_nPhase = 1;
            if (m_pDoc) m_pDoc->RedrawSelectionPhase(this, 1);
            StartTimer(m_nRunningParameter2);
        }
    } else if (m_nRunningEffect == sfxBlinkOverride) {
        if (m_nPhase) {
            m_nPhase = 0;
            // The tables are suspended only for the length of the redraw call. Drawing put off
            // until after it returns would find them in force again.
            if (m_pMemberOverrides) m_pMemberOverrides->Suspend(true);
            if (m_pFocusOverrides) m_pFocusOverrides->Suspend(true);
            if (m_pDoc) m_pDoc->RedrawSelectionPhase(this, 0);
            if (m_pMemberOverrides) m_pMemberOverrides->Suspend(false);
            if (m_pFocusOverrides) m_pFocusOverrides->Suspend(false);
        } else {
            m_nPhase = 1;
            if (m_pDoc) m_pDoc->RedrawSelectionPhase(this, 0);
            StartTimer(m_nRunningParameter2);
        }
    }
}

void clsSelection::SelectionTimerProc(clsCoreDoc* document, std::uintptr_t timerID) {
    // The selection's own document; one made without a document ticks for the current one.
    if (!document) document = GetCurrentDoc();
    if (document) document->DispatchSelectionTimer(static_cast<std::uint16_t>(timerID & 0xFFFF));
}
