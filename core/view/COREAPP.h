// The core application of the engine: one per module, made at load, with the compaction
// queue of expanded point lists, the current document, the class-default display
// properties and the serial counter of undo transactions.
#pragma once

#include <cfenv>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/export.h"
#include "core/objects/PROPERTY.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DRECT.h"

class clsPointList;
class clsCoreDoc;
class clsDrawnObject;
class clsSymbol;
class clsNTPolygon;
class clsModuleManager;
class clsTimerScheduler;
class clsGdiSurface;
class clsPropertyList;
namespace platform::sys {
class File;
}
namespace platform::dao {
class Engine;
}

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

    // The names the idle slice and the application know these by.
    std::int32_t EvictOldest() { return CompactOldest(); }
    std::int32_t TrimOne() { return CompactIdle(); }
    // Compacts until the queue is empty or a compaction fails.
    void EvictAll();

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Entries.size()); }
    bool Contains(clsPointList* list) const;
    std::int32_t GetLowerMark() const { return m_nLower; }
    std::int32_t GetUpperMark() const { return m_nUpper; }

private:
    std::int32_t m_nLower;
    std::int32_t m_nUpper;
    // A plain array: every expanded list that goes looks itself up here, so the search is
    // on the path of each change of a stored geometry.
    std::vector<clsPointList*> m_Entries;
};

using clsPointBufferPool = clsCompactionQueue;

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
    // The change-log database's transaction pair on workspace 0 of the database engine: only
    // while database transactions are on (a change-log database is open); nothing
    // otherwise. A transaction the engine refuses is reported and not counted. Commit
    // answers the depth left.
    void SetDbTransactionsEnabled(bool on) { m_bDbTransactions = on; }
    void BeginDbTransaction();
    std::int32_t CommitDbTransaction();
    std::int32_t GetDbTransactionDepth() const { return m_nDbDepth; }
    // The process's database engine, taken when the application is made.
    platform::dao::Engine* GetDbEngine() const { return m_pDbEngine; }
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

    // ---- Holders, logging, class property lists ----
    // Map controls that hold the application (AcquireCoreApp, ReleaseCoreApp).
    std::int32_t GetRefCount() const { return m_nRefCount; }
    // Set once the idle slice is scheduled.
    bool IsStarted() const { return m_bStarted; }
    // The reference surface over the display, made on first use (owned).
    clsGdiSurface* GetDisplaySurface();

    // The change logs "Trevast.log" and "TrevastA.log" in the data folder. Switching on the
    // first time creates (empties) both; a failure of the first is reported and leaves the
    // state as never switched on, so the next switch-on tries again. Answers whether logging
    // was on.
    bool SetLogging(bool on);
    // -1 never switched on, 0 off, 1 on.
    std::int32_t GetLogState() const { return m_nLogState; }
    // Appends the text to the first log while logging is on; a log that does not open is
    // passed over.
    void WriteLogLine(const char* text);
    void WriteLogNewline() { WriteLogLine("\n"); }

    // For each class of the fixed list: a list sized like the template, every entry's
    // sequence 63 (not forced), replacing the class's earlier list.
    void BuildClassProperties(const clsPropertyList& templateList);
    // The class's list entry for the set (the class defaults stored by class and set when
    // the class has no list); none without either.
    const clsProperty* FindClassProperty(std::int32_t set, std::int32_t classID) const;
    // Stores into the class's list (none switches the entry's override off): 1, or 0 when
    // the class has no list.
    std::int32_t SetClassProperty(std::int32_t set, std::int32_t classID, const clsProperty* property);
    const clsPropertyList* GetClassPropertyList(std::int32_t classID) const;
    // The stored class property of the pair, for a script to change in place: the class's
    // list entry for the set (also one that overrides nothing), else the one stored by
    // class and set, made with the defaults when there is none. Never none.
    clsProperty* TakeClassProperty(std::int32_t set, std::int32_t classID);

    // The normal scale of text, handed over by the document's settings loader; it is the
    // reference surface's text scale, which the font maps measure with.
    float GetTextNormScale() const { return m_fTextNormScale; }
    void SetTextNormScale(float scale);

private:
    // Declared in the order the application is made: the class lists, the compaction
    // queue, the timer scheduler, the database engine, the logs, the holders; then (in the
    // constructor) the OLE run time and the module manager. The destructor lets go in its
    // own order.
    std::map<std::int32_t, std::unique_ptr<clsPropertyList>> m_ClassLists;
    std::map<std::pair<std::int32_t, std::int32_t>, clsProperty> m_ClassProperties;
    clsCompactionQueue m_CompactionQueue;
    std::unique_ptr<clsTimerScheduler> m_pTimerScheduler;
    platform::dao::Engine* m_pDbEngine = nullptr;  // the process's, not owned
    std::int32_t m_nLogState = -1;
    std::unique_ptr<platform::sys::File> m_pLog;
    std::unique_ptr<platform::sys::File> m_pLogA;
    bool m_bStarted = false;
    std::int32_t m_nRefCount = 0;
    std::int32_t m_nSerial = 0;
    std::unique_ptr<clsGdiSurface> m_pDisplaySurface;  // made on first use
    clsCoreDoc* m_pDoc = nullptr;
    std::int32_t m_nTimerSuspensions = 0;
    std::unique_ptr<clsModuleManager> m_pModuleManager;
    std::int32_t m_nDbDepth = 0;
    bool m_bDbTransactions = false;
    std::vector<clsCoreDoc*> m_Documents;
    float m_fTextNormScale = 1250.0f;

    friend void AcquireCoreApp();
    friend void ReleaseCoreApp();
};

// The module's application gains a holder (a map control's first view request); the first
// holder schedules the idle slice. Made when there is none.
ORBEL_API void AcquireCoreApp();
// One holder fewer. The last one deletes the application (with its idle slice and timers)
// and frees the process-wide scratch objects (the interrupt keys); a new application, not
// started, takes its place at once, as every engine unit reaches one, holders or none. The
// document is not deleted here: it goes with its last view.
ORBEL_API void ReleaseCoreApp();

// Library start: the application map, the pen link (InitPen) and the module's application in
// it (at load). Library
// end: every application deleted, the map gone, the interrupt keys freed (at unload; tests
// end and start again). Each does nothing when it has been done.
ORBEL_API void CoreLibraryStart();
ORBEL_API void CoreLibraryEnd();

// The engine's own type library ("OrbelCore"), which its DllRegisterServer registers and its
// DllUnregisterServer leaves.
namespace platform::com {
struct TypeLibDesc;
class ModuleState;
}
ORBEL_API const platform::com::TypeLibDesc& GetCoreTypeLibrary();
// The engine module's state: its objects (the map controls among them) count on it.
ORBEL_API platform::com::ModuleState& GetCoreModuleState();

// Whether the desktop drags whole windows: the user's "DragFullWindows" under
// "Control Panel\Desktop" is the text "1". Read once per process.
ORBEL_API bool IsDragFullWindows();
// Forgets the answer read (tests).
ORBEL_API void ResetDragFullWindows();

// The change logs' names in the data folder.
inline constexpr const char* CHANGE_LOG_NAME = "Trevast.log";
inline constexpr const char* CHANGE_LOG_NAME_A = "TrevastA.log";


// The process-wide scratch objects, made on first use (the probe when an application is
// made) and freed with the last application (ReleaseCoreApp) and at library end: the probe
// feature lists look keys up with (ID 0, area ID 0, no geometry), the renderer's scratch
// symbol and the automation layer's scratch polygon. Callers set what they need each time.
ORBEL_API clsDrawnObject* GetProbeObject();
ORBEL_API clsSymbol* GetScratchSymbol();
ORBEL_API clsNTPolygon* GetScratchNTPolygon();

// The module's core application; null before it is made and after it is gone.
ORBEL_API clsCoreApp* GetCoreApp();
// The document of the core application, or null.
ORBEL_API clsCoreDoc* GetCurrentDoc();
// The current document's property map (one entry per property set it knows), or null.
ORBEL_API clsPropertyList* GetCurrentPropertyMap();
// The module manager of the core application, or null.
ORBEL_API clsModuleManager* GetModuleManager();
// The module name of record number index (from 0) of the category (case ignored) in that
// registry; empty when there is none or without a registry.
ORBEL_API std::string GetModuleNameOf(const char* category, std::int32_t index);
// Every record's module name followed by ";", in the registry's order; empty without one.
ORBEL_API std::string GetLoadedModulesText();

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
// The object with that key in the current document, a miss reported by the feature index as
// its report switch stands; null without a document. Note the order: area, then feature.
ORBEL_API clsDrawnObject* FindFeatureInCurrentDoc(std::int32_t areaID, std::int32_t id, const Rectangle* hint = nullptr);
// The current document's look-up with the miss report switched off for the call.
ORBEL_API clsDrawnObject* FindFeatureQuietInCurrentDoc(std::int32_t id, std::int32_t areaID,
                                                       const Rectangle* hint = nullptr);
// Paged-in quadrants of every paged quadtree of the process.
ORBEL_API std::int32_t GetPagedInQuadrantCount();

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
// holds it returns, so a host never sees the engine's flags; with ActivateFPClear off the
// status is left as the call made it.
class clsFPGuard {
public:
    clsFPGuard() = default;
    ~clsFPGuard() {
        if (ActivateFPClear) std::feclearexcept(FE_ALL_EXCEPT);
    }
    clsFPGuard(const clsFPGuard&) = delete;
    clsFPGuard& operator=(const clsFPGuard&) = delete;
};
// The renderer's debug switch (the document's debug command 4): the bounds of each object
// drawn are outlined in red.
extern ORBEL_API bool RendererDebugBounds;
