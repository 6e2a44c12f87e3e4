// The selection: a named feature list of picked objects that keeps its members informed (it
// listens to each and is each one's display effect), tells its listeners what to redraw and
// how the count changed, and drives the blink effect with a thread timer; see
// core/document/README.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/export.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/PROPERTY.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"

class clsCoreDoc;
class clsSelection;

// The display effects (MapSelectionEffect).
inline constexpr std::int32_t sfxNone = 1;
inline constexpr std::int32_t sfxBlink = 2;
inline constexpr std::int32_t sfxMarch = 4;
inline constexpr std::int32_t sfxBlinkOverride = 8;

// What a selection tells its listeners, itself as sender: a region to redraw (the address of
// a Rectangle); the count of an active selection changed, or it was activated or
// deactivated (a clsSelectionCounts); the host asked for a redraw (0).
inline constexpr std::int32_t NOTIFY_SELECTION_REGION = 0x570001;
inline constexpr std::int32_t NOTIFY_SELECTION_COUNT = 0x570002;
inline constexpr std::int32_t NOTIFY_SELECTION_REDRAW = 0x570003;
struct clsSelectionCounts {
    std::int32_t before;
    std::int32_t after;
};

// The document's selection notices, the document as sender: the selection handles were
// shown or hidden (the address of the active selection's extent); a selection's blink asks
// for a redraw of its members (a clsSelectionPhase: 1 on, 0 off).
inline constexpr std::int32_t NOTIFY_SELECTION_HANDLES = 0x2000B;
inline constexpr std::int32_t NOTIFY_SELECTION_PHASE = 0x20004;
struct clsSelectionPhase {
    clsSelection* selection;
    std::int32_t phase;
};
// The modes of clsCoreDoc::TapsSelect.
inline constexpr std::int32_t TAPS_DESELECT = 0;
inline constexpr std::int32_t TAPS_SELECT_ONLY = 1;
inline constexpr std::int32_t TAPS_SELECT = 2;
inline constexpr std::int32_t TAPS_TOGGLE = 3;

// Effective properties handed out by GetEffectProperty live in a ring of this many slots.
inline constexpr std::int32_t SELECTION_PROPERTY_RING = 20;

// The mask the blink look overrides: colour, line style, fill colour, node bitmap, priority.
inline constexpr std::uint32_t BLINK_OVERRIDE_MASK = omColor | omLineStyle | omFillForeColor | omNodeBitmap | omPriority;

class ORBEL_API clsSelection : public clsFeatureList, public clsDisplayEffect {
public:
    // The placeholder a document starts with: no name, no override tables.
    explicit clsSelection(clsCoreDoc* document);
    // A named selection with both override tables over the document's property list.
    clsSelection(clsCoreDoc* document, const char* name);
    // Kills its timer, leaves the document's map, makes "Default" the document's active
    // selection, and lets go of the members still held (listener and effect).
    ~clsSelection() override;

    // ---- Membership (overrides, in slot order) ----
    using clsFeatureList::Add;
    using clsFeatureList::Remove;
    using clsFeatureList::Replace;
    // The selection itself: RemoveAll. Otherwise the last removal's answer.
    std::int32_t RemoveList(clsList* other) override;
    std::int32_t RemoveAll() override;
    // 0 added; the list's 2 when an object of the same key is a member (only the timer is
    // checked then).
    std::int32_t Add(clsDrawnObject* object) override;
    // 2 for the selection itself (nothing done); -1 for no list; else 0.
    std::int32_t AddList(clsList* other) override;
    // 0 removed; -1 when no member has the object's key.
    std::int32_t Remove(clsDrawnObject* object) override;
    // The new object takes the place of the member under the old one's key: 0; -3 when the
    // keys differ; -1 when no member has that key. The count does not change.
    std::int32_t Replace(clsDrawnObject* oldObject, clsDrawnObject* newObject) override;
    // From the members: one leaves (0x60002), one is replaced (0x6000E), a count (0x570002).
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* listener, bool* stop);

    // ---- State ----
    // The union of the members' bounds, worked out now; the extent.
    Rectangle* GetBounds(Rectangle* out);
    void Activate();
    void Deactivate();
    bool IsActive() const { return m_bActive; }
    const std::string& GetName() const { return m_strName; }
    clsCoreDoc* GetDocument() const { return m_pDoc; }
    // Adds a focus object that is no member; answers the previous focus object.
    clsDrawnObject* SetFocusObject(clsDrawnObject* object);
    clsDrawnObject* GetFocusObject() const { return m_pFocus; }

    // ---- Display ----
    // A ring slot holding the member's property with the focus or member overrides of the
    // set applied; good for twenty further calls. Without tables the property as given.
    const clsProperty* GetEffectProperty(const clsDrawnObject* object, const clsProperty* property,
                                         std::int32_t index) override;
    bool GetEffectOn() const { return m_bEffectOn; }
    void SetEffectOn(bool on);
    // The setters store only: a running timer keeps the effect and periods it started with.
    std::int32_t GetEffect() const { return m_nEffect; }
    void SetEffect(std::int32_t effect) { m_nEffect = effect; }
    std::uint32_t GetEffectParameter1() const { return m_nParameter1; }
    void SetEffectParameter1(std::uint32_t ms) { m_nParameter1 = ms; }
    std::uint32_t GetEffectParameter2() const { return m_nParameter2; }
    void SetEffectParameter2(std::uint32_t ms) { m_nParameter2 = ms; }
    std::uint8_t GetPhase() const { return m_nPhase; }
    // 0 (none running), else below 0x10000.
    std::uint32_t GetTimerID() const { return m_nTimerID; }
    // Masks of the member and focus tables; 0 without tables, false for a set they lack.
    std::uint32_t GetOverrideMask(std::int32_t set) const;
    bool SetOverrideMask(std::int32_t set, std::uint32_t mask);
    std::uint32_t GetFocusOverrideMask(std::int32_t set) const;
    bool SetFocusOverrideMask(std::int32_t set, std::uint32_t mask);
    clsPropertyOverrides* GetMemberOverrides() { return m_pMemberOverrides.get(); }
    clsPropertyOverrides* GetFocusOverrides() { return m_pFocusOverrides.get(); }
    // The look of "Default": blue dashes and fill, priority 0, node bitmap 0 (focus 1),
    // blinking 500 ms on and off.
    void SetDefaultBlinkAppearance();
    // Starts or kills the timer as members and the effect-on flag allow.
    void UpdateEffectTimer();
    // One tick of the effect; a tick of another timer is ignored.
    void OnEffectTimer(std::uint16_t timerID);
    // The thread timer's callback: the document dispatches the tick to its named selections.
    static void SelectionTimerProc(clsCoreDoc* document, std::uintptr_t timerID);
    // 0x570003 with 0.
    void ReDraw() { Notify(NOTIFY_SELECTION_REDRAW, nullptr); }

    // ---- Listeners ----
    void AddHandler(void* listener, ::NotifyCallback callback) { m_Notifier.AddHandler(listener, callback); }
    void RemoveHandler(void* listener) { m_Notifier.RemoveHandler(listener); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }

private:
    void Listen(clsDrawnObject* object);
    // Stops listening, drops the focus when it is the object, takes the effect off.
    void LetGo(clsDrawnObject* object);
    void NotifyRegion(const Rectangle& region);
    void NotifyCounts(std::int32_t before);
    void StartTimer(std::uint32_t period);
    void KillTimer();

    clsCoreDoc* m_pDoc;
    std::string m_strName;
    bool m_bActive = false;
    bool m_bEffectOn = true;
    Rectangle m_Extent;
    clsDrawnObject* m_pFocus = nullptr;
    std::unique_ptr<clsPropertyOverrides> m_pMemberOverrides;
    std::unique_ptr<clsPropertyOverrides> m_pFocusOverrides;
    std::int32_t m_nEffect = sfxNone;
    std::uint32_t m_nTimerID = 0;
    std::uint32_t m_nParameter1 = 0;
    std::uint32_t m_nParameter2 = 0;
    std::uint8_t m_nPhase = 0;
    // What the running timer was started with.
    std::int32_t m_nRunningEffect = sfxNone;
    std::uint32_t m_nRunningParameter1 = 0;
    std::uint32_t m_nRunningParameter2 = 0;
    clsNotifier m_Notifier;
};
