// The core application of the engine: one per module, made at load, with the compaction
// queue of expanded point lists, the current document, the class-default display
// properties and the serial counter of undo transactions.
#pragma once

#include <cfenv>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/export.h"
#include "core/objects/PROPERTY.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DRECT.h"

class clsPointList;
class clsCoreDoc;
class clsDrawnObject;
class clsModuleManager;
class clsTimerScheduler;

// Expanded (generic) point lists waiting to be compacted again, oldest first. A list
// enters when a read-only list expands into it and leaves when it is compacted or
// destroyed; the queue never holds more than the upper mark.
class ORBEL_API clsCompactionQueue {
public:
    // lower at least 1, upper at least lower.
    clsCompactionQueue(std::int32_t lower, std::int32_t upper);

    // At the upper mark the oldest list is compacted first (-1, nothing added, when that
    // fails); then the list is appended. 0 done.
    std::int32_t Add(clsPointList* list);
    // Takes the oldest entry out and compacts its list: 0, or -1 when the queue is empty.
    std::int32_t CompactOldest();
    // CompactOldest while above the lower mark, else -1.
    std::int32_t CompactIdle();
    // Takes the list out (by value); -3 when it is not there.
    std::int32_t Remove(clsPointList* list);

    std::int32_t GetCount() const { return m_Entries.GetCount(); }
    bool Contains(clsPointList* list) const { return m_Entries.Contains(&list); }
    std::int32_t GetLowerMark() const { return m_nLower; }
    std::int32_t GetUpperMark() const { return m_nUpper; }

private:
    std::int32_t m_nLower;
    std::int32_t m_nUpper;
    clsList m_Entries;  // of clsPointList*
};

inline constexpr std::int32_t COMPACTION_LOWER_MARK = 50;
inline constexpr std::int32_t COMPACTION_UPPER_MARK = 75;

class ORBEL_API clsCoreApp {
public:
    clsCoreApp();
    ~clsCoreApp();
    clsCoreApp(const clsCoreApp&) = delete;
    clsCoreApp& operator=(const clsCoreApp&) = delete;

    // The application's document; null while there is none.
    clsCoreDoc* GetDoc() const { return m_pDoc; }
    // Makes the document current (null: none) and answers the one it replaces. The
    // application does not own it; a document forgets itself here when it is destroyed.
    clsCoreDoc* SetDoc(clsCoreDoc* doc);
    // The documents of the module; a document registers when it is made and leaves when
    // it is destroyed. The list does not own them; a current document that leaves is
    // current no more.
    void RegisterDocument(clsCoreDoc* doc);
    void UnregisterDocument(clsCoreDoc* doc);
    const std::vector<clsCoreDoc*>& GetDocuments() const { return m_Documents; }
    // The change-log database's transaction pair: counted only while database
    // transactions are on (a change-log database is open); nothing otherwise.
    void SetDbTransactionsEnabled(bool on) { m_bDbTransactions = on; }
    void BeginDbTransaction() {
        if (m_bDbTransactions) ++m_nDbDepth;
    }
    void CommitDbTransaction() {
        if (m_nDbDepth > 0) --m_nDbDepth;
    }
    std::int32_t GetDbTransactionDepth() const { return m_nDbDepth; }
    clsCompactionQueue& GetCompactionQueue() { return m_CompactionQueue; }
    // The application's module registry (owned).
    clsModuleManager* GetModuleManager() const { return m_pModuleManager.get(); }

    // Class-default display properties by class ID and property-set index: the stored
    // property, or none.
    const clsProperty* GetClassProperty(std::int32_t classID, std::int32_t index) const;
    // Stores a copy (replacing an earlier one).
    void SetClassProperty(std::int32_t classID, std::int32_t index, const clsProperty& property);

    // The next serial of the process (1 first); undo transactions take theirs from here.
    std::int32_t NextSerial() { return ++m_nSerial; }

    // ---- Timers ----
    // Imports and exports hold the application's timers while they run. Counted: suspending
    // stops the scheduler, and the last resume re-arms it (a resume without a suspension
    // changes nothing).
    void SuspendTimers();
    void ResumeTimers();
    // The application's timer scheduler (owned).
    clsTimerScheduler* GetTimerScheduler() const { return m_pTimerScheduler.get(); }
    std::int32_t GetTimerSuspensions() const { return m_nTimerSuspensions; }
    bool AreTimersSuspended() const { return m_nTimerSuspensions > 0; }

    // The normal scale of text, handed over by the document's settings loader.
    float GetTextNormScale() const { return m_fTextNormScale; }
    void SetTextNormScale(float scale) { m_fTextNormScale = scale; }

private:
    clsCoreDoc* m_pDoc = nullptr;
    std::vector<clsCoreDoc*> m_Documents;
    bool m_bDbTransactions = false;
    std::int32_t m_nDbDepth = 0;
    clsCompactionQueue m_CompactionQueue;
    std::map<std::pair<std::int32_t, std::int32_t>, clsProperty> m_ClassProperties;
    std::int32_t m_nSerial = 0;
    float m_fTextNormScale = 1250.0f;
    std::unique_ptr<clsModuleManager> m_pModuleManager;
    std::int32_t m_nTimerSuspensions = 0;
    std::unique_ptr<clsTimerScheduler> m_pTimerScheduler;
};


// The module's core application; null before it is made and after it is gone.
ORBEL_API clsCoreApp* GetCoreApp();
// The document of the core application, or null.
ORBEL_API clsCoreDoc* GetCurrentDoc();
// The current document's property map (one entry per property set it knows), or null.
ORBEL_API clsPropertyList* GetCurrentPropertyMap();
// The module manager of the core application, or null.
ORBEL_API clsModuleManager* GetModuleManager();

// The core application's timers suspended for as long as it lives, whichever way its
// scope is left; nothing without an application.
class clsTimersSuspended {
public:
    clsTimersSuspended() : m_pApp(GetCoreApp()) {
        if (m_pApp) m_pApp->SuspendTimers();
    }
    ~clsTimersSuspended() {
        if (m_pApp) m_pApp->ResumeTimers();
    }
    clsTimersSuspended(const clsTimersSuspended&) = delete;
    clsTimersSuspended& operator=(const clsTimersSuspended&) = delete;

private:
    clsCoreApp* m_pApp;
};

// The current document takes the feature (clsCoreDoc::AddFeature): 0, or -1 without a
// document or when it refuses.
ORBEL_API std::int32_t AddFeatureToCurrentDoc(clsDrawnObject* feature, std::int32_t flag);
// Adds the object to the current document's pending list unless it is there; nothing
// without a document.
ORBEL_API void AddPendingToCurrentDoc(clsDrawnObject* object);
// The object with that key in the current document, or null; a miss is not reported. The
// hint rectangle may be null.
ORBEL_API clsDrawnObject* TryFindFeatureInCurrentDoc(std::int32_t id, std::int32_t areaID, const Rectangle* hint);
// The exact form: the key alone, in the document's feature table.
ORBEL_API clsDrawnObject* TryFindFeatureInCurrentDoc(std::int32_t id, std::int32_t areaID);

// Module-wide: the renderer sets it while it draws point lists; the packed decoder tries
// its integer device path only while it is set.
extern ORBEL_API std::uint8_t FastDrawingSwitch;

// ---- Drawing switches ----
// Process-wide, set by the document's settings loader from [Debug] and [General] (the last
// file loaded wins); the view, the renderer and the automation calls read them.
extern ORBEL_API bool ActivateFPClear;           // clear the floating-point status after each call
extern ORBEL_API double MaxMagPixSize;           // largest pixel size the view magnifies up to
extern ORBEL_API bool MagScaleMode;
extern ORBEL_API bool OutlinePolygons;           // polygons drawn as outlines
extern ORBEL_API bool GlobalDrawOrder;           // one drawing order, not one per data source
extern ORBEL_API bool SuppressRedrawDropout;     // printing uses the fixed factor 0.5
extern ORBEL_API std::int32_t MinFastDrawScale;  // fast drawing at or below this scale
extern ORBEL_API std::int32_t MaxFastDrawPoints; // most points drawn the fast way
extern ORBEL_API bool EnableGreeking;            // small text drawn as placeholders
// Clears the floating-point status when the automation call or exported entry point that
// holds it returns, so a host never sees the engine's flags.
class clsFPGuard {
public:
    clsFPGuard() = default;
    ~clsFPGuard() { std::feclearexcept(FE_ALL_EXCEPT); }
    clsFPGuard(const clsFPGuard&) = delete;
    clsFPGuard& operator=(const clsFPGuard&) = delete;
};
// The renderer's debug switch (the document's debug command 4): the bounds of each object
// drawn are outlined in red.
extern ORBEL_API bool RendererDebugBounds;
