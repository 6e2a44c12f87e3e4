#include "core/view/COREAPP.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SYMBOL.h"
#include "core/storage/QUADTREE.h"
#include "core/view/CREGION.h"
#include "core/view/IDLETASK.h"
#include "core/view/INTERRUPT.h"
#include "core/view/SURFACE.h"
#include "core/view/TIMERS.h"
#include "orbel/BASEKITS.h"
#include "orbel/PENLINK.h"
#include "platform/com/runtime.h"
#include "platform/dao/dao.h"
#include "platform/gdi/dc.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"
#include "platform/win/metrics.h"

// ---- Compaction queue ----

clsCompactionQueue::clsCompactionQueue(std::int32_t lower, std::int32_t upper)
    : m_nLower(std::max(lower, 1)), m_nUpper(std::max(upper, std::max(lower, 1))) {
    m_Entries.reserve(static_cast<std::size_t>(std::min(m_nUpper, 4096)));
}

std::int32_t clsCompactionQueue::Add(clsPointList* list) {
    if (GetCount() >= m_nUpper && CompactOldest() != LIST_DONE) return LIST_FAILED;
    m_Entries.push_back(list);
    return LIST_DONE;
}

std::int32_t clsCompactionQueue::CompactOldest() {
    if (m_Entries.empty()) return LIST_FAILED;
    clsPointList* oldest = m_Entries.front();
    m_Entries.erase(m_Entries.begin());
    // The list may replace and delete itself: its pointer is not used afterwards.
    if (oldest) oldest->Compact();
    return LIST_DONE;
}

std::int32_t clsCompactionQueue::CompactIdle() {
    if (GetCount() > m_nLower) return CompactOldest();
    return LIST_FAILED;
}

void clsCompactionQueue::EvictAll() {
    while (GetCount() > 0 && CompactOldest() == LIST_DONE) {}
}

std::int32_t clsCompactionQueue::Remove(clsPointList* list) {
    const auto at = std::find(m_Entries.begin(), m_Entries.end(), list);
    if (at == m_Entries.end()) return LIST_NOT_FOUND;
    m_Entries.erase(at);
    return LIST_DONE;
}

bool clsCompactionQueue::Contains(clsPointList* list) const {
    return std::find(m_Entries.begin(), m_Entries.end(), list) != m_Entries.end();
}

// ---- Core application ----

namespace {

// The application map: module key to the module's application. It lives from library
// start to library end; without it no application is found.
std::map<std::int32_t, clsCoreApp*>* g_pAppMap = nullptr;

// The same for every caller in this module: the low 16 bits of an address of its own,
// sign-extended.
std::int32_t ModuleKey() {
    static const char anchor = 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&anchor) & 0xFFFF));
}

// The scratch objects of the process (see GetProbeObject).
std::unique_ptr<clsDrawnObject> g_pProbe;
std::unique_ptr<clsSymbol> g_pScratchSymbol;
std::unique_ptr<clsNTPolygon> g_pScratchPolygon;

void FreeScratchObjects() {
    g_pProbe.reset();
    g_pScratchSymbol.reset();
    g_pScratchPolygon.reset();
}

clsCoreApp* EnterNewCoreApp() {
    auto* app = new clsCoreApp();
    (*g_pAppMap)[ModuleKey()] = app;
    return app;
}

}  // namespace

clsCoreApp::clsCoreApp()
    : m_CompactionQueue(COMPACTION_LOWER_MARK, COMPACTION_UPPER_MARK),
      m_pTimerScheduler(std::make_unique<clsTimerScheduler>()),
      m_pDbEngine(&platform::dao::Engine::instance()) {
    GetProbeObject();
    // The modules the manager loads are COM servers: OLE is up before it and down after it.
    OleInitialize(nullptr);
    // Objects that fall back on the shared property take part in every sequence.
    clsProperty fallback = clsDrawnObject::DefaultProperty();
    fallback.SetSequence(PROPERTY_ANY_SEQUENCE);
    clsDrawnObject::SetDefaultProperty(fallback);
    m_pModuleManager = std::make_unique<clsModuleManager>();
}

clsCoreApp::~clsCoreApp() {
    m_pModuleManager.reset();
    m_pDisplaySurface.reset();
    m_ClassLists.clear();
    OleUninitialize();
    m_pLog.reset();
    m_pLogA.reset();
    m_pDbEngine = nullptr;
    m_pTimerScheduler.reset();
}

void clsCoreApp::BeginDbTransaction() {
    if (!m_bDbTransactions) return;
    try {
        m_pDbEngine->workspace().begin();
        ++m_nDbDepth;
    } catch (const platform::dao::Error& e) {
        CORE_REPORT(CORE_ERROR, "%s", e.description().c_str());
    }
}

std::int32_t clsCoreApp::CommitDbTransaction() {
    if (!m_bDbTransactions || m_nDbDepth <= 0) return m_nDbDepth;
    try {
        m_pDbEngine->workspace().commit();
        --m_nDbDepth;
    } catch (const platform::dao::Error& e) {
        CORE_REPORT(CORE_ERROR, "%s", e.description().c_str());
    }
    return m_nDbDepth;
}

// ---- Holders ----

void AcquireCoreApp() {
    if (!g_pAppMap) return;
    clsCoreApp* app = GetCoreApp();
    if (!app) app = EnterNewCoreApp();
    if (!app->m_bStarted) {
        app->m_pTimerScheduler->AddTask(std::make_unique<clsIdleTask>());
        app->m_bStarted = true;
    }
    ++app->m_nRefCount;
}

void ReleaseCoreApp() {
    clsCoreApp* app = GetCoreApp();
    if (!app || --app->m_nRefCount >= 1) return;
    if (g_pAppMap->size() == 1) {
        FreeScratchObjects();
        ParseInterruptKeycodes(nullptr);
    }
    g_pAppMap->erase(ModuleKey());
    delete app;
    // Every unit reaches the module's application, holders or none: a new one, not started,
    // takes its place.
    EnterNewCoreApp();
}

// ---- Display surface ----

namespace {

// The reference surface owns its device context: the surface lets go of it before the
// context is deleted.
class clsDisplaySurface : public clsGdiSurface {
public:
    explicit clsDisplaySurface(std::unique_ptr<platform::gdi::DeviceContext> dc)
        : clsGdiSurface(dc ? dc->handle() : 0), m_pDC(std::move(dc)) {}
    ~clsDisplaySurface() override {
        Detach();
        m_pDC.reset();
    }
private:
    std::unique_ptr<platform::gdi::DeviceContext> m_pDC;
};

}  // namespace

clsGdiSurface* clsCoreApp::GetDisplaySurface() {
    if (!m_pDisplaySurface) {
        m_pDisplaySurface = std::make_unique<clsDisplaySurface>(platform::gdi::DeviceContext::display());
        m_pDisplaySurface->SetTextScale(m_fTextNormScale);
    }
    return m_pDisplaySurface.get();
}

void clsCoreApp::SetTextNormScale(float scale) {
    m_fTextNormScale = scale;
    if (m_pDisplaySurface) m_pDisplaySurface->SetTextScale(scale);
}

// ---- Change logs ----

namespace {

std::string LogPath(const char* name) { return (platform::sys::dataFolder() / name).string(); }

// Made (emptied) as a text file and closed again; null when it cannot be.
std::unique_ptr<platform::sys::File> CreateLog(const char* name) {
    auto file = std::make_unique<platform::sys::File>();
    using F = platform::sys::File;
    if (!file->Open(LogPath(name), F::modeCreate | F::modeWrite | F::typeText)) return nullptr;
    file->Close();
    return file;
}

}  // namespace

bool clsCoreApp::SetLogging(bool on) {
    const bool was = m_nLogState == 1;
    if (!on) {
        if (m_nLogState == 1) m_nLogState = 0;
    } else if (m_nLogState == 0) {
        m_nLogState = 1;
    } else if (m_nLogState == -1) {
        m_pLog = CreateLog(CHANGE_LOG_NAME);
        // The file and line shown are fixed, not this source's: users know the report by them.
        if (m_pLog) m_nLogState = 1;
        else CoreError("CORE", 237, CORE_WARNING, "Could not open log file");
        m_pLogA = CreateLog(CHANGE_LOG_NAME_A);
        // The file and line shown are fixed, not this source's: users know the report by them.
        if (!m_pLogA) CoreError("CORE", 239, CORE_WARNING, "Could not open log file");
    }
    return was;
}

void clsCoreApp::WriteLogLine(const char* text) {
    if (m_nLogState != 1 || !text) return;
    platform::sys::File file;
    using F = platform::sys::File;
    if (!file.Open(LogPath(CHANGE_LOG_NAME), F::modeCreate | F::modeNoTruncate | F::modeWrite | F::typeText)) return;
    try {
        file.SeekToEnd();
        file.Write(text, static_cast<std::uint32_t>(std::strlen(text)));
        file.Close();
    } catch (const platform::sys::FileException&) {
        file.Abort();
    }
}

// ---- Class property lists ----

namespace {
constexpr std::int32_t CLASS_PROPERTY_CLASSES[] = {0xA0000, 0x3E0000, 0xB0000, 0x60000, 0x50000, 0x290000,
                                                  0x410000, 0x900000, 0x510000, 0x520000, 0x530000};
}

void clsCoreApp::BuildClassProperties(const clsPropertyList& templateList) {
    for (std::int32_t classID : CLASS_PROPERTY_CLASSES) {
        auto list = std::make_unique<clsPropertyList>();
        list->Assign(templateList);
        list->SetSequence(63, false);
        m_ClassLists[classID] = std::move(list);
    }
}

const clsPropertyList* clsCoreApp::GetClassPropertyList(std::int32_t classID) const {
    auto it = m_ClassLists.find(classID);
    return it == m_ClassLists.end() ? nullptr : it->second.get();
}

const clsProperty* clsCoreApp::FindClassProperty(std::int32_t set, std::int32_t classID) const {
    if (const clsPropertyList* list = GetClassPropertyList(classID)) return list->Find(set);
    return GetClassProperty(classID, set);
}

std::int32_t clsCoreApp::SetClassProperty(std::int32_t set, std::int32_t classID, const clsProperty* property) {
    auto it = m_ClassLists.find(classID);
    if (it == m_ClassLists.end()) return 0;
    it->second->Set(set, property);
    return 1;
}

// ---- Desktop ----

namespace {
std::int32_t g_nDragFullWindows = -1;
}

bool IsDragFullWindows() {
    if (g_nDragFullWindows < 0) {
        std::int32_t on = 0;
        platform::win::SystemParametersInfo(platform::win::SPI_GETDRAGFULLWINDOWS, 0, &on, 0);
        g_nDragFullWindows = on ? 1 : 0;
    }
    return g_nDragFullWindows == 1;
}

void ResetDragFullWindows() { g_nDragFullWindows = -1; }

void clsCoreApp::SuspendTimers() {
    ++m_nTimerSuspensions;
    m_pTimerScheduler->Stop();
}

void clsCoreApp::ResumeTimers() {
    if (m_nTimerSuspensions == 0) return;
    if (--m_nTimerSuspensions == 0) m_pTimerScheduler->Reschedule();
}

clsCoreApp* GetCoreApp() {
    if (!g_pAppMap) return nullptr;
    auto it = g_pAppMap->find(ModuleKey());
    return it == g_pAppMap->end() ? nullptr : it->second;
}

// ---- Library start and end ----

void CoreLibraryStart() {
    if (g_pAppMap) return;
    // Made now, the key list outlives the library's end, which frees it.
    GetInterruptKeycodes();
    g_pAppMap = new std::map<std::int32_t, clsCoreApp*>();
    // The pen services' functions, bound by name (the stubs tell the user when there are none).
    InitPen();
    // Every unit reaches the module's application from load on.
    EnterNewCoreApp();
}

void CoreLibraryEnd() {
    if (!g_pAppMap) return;
    // The map goes first, so that what the applications' destruction frees finds none.
    std::map<std::int32_t, clsCoreApp*>* map = std::exchange(g_pAppMap, nullptr);
    for (auto& [key, app] : *map) delete app;
    delete map;
    FreeScratchObjects();
    ParseInterruptKeycodes(nullptr);
    FreeClipRegionBuffer();
}

namespace {

// The library's own start and end: at load and at unload. Lists destroyed after it find no
// queue to leave.
struct clsCoreLibrary {
    clsCoreLibrary() { CoreLibraryStart(); }
    ~clsCoreLibrary() { CoreLibraryEnd(); }
};
const clsCoreLibrary TheCoreLibrary;

}  // namespace

clsDrawnObject* GetProbeObject() {
    if (!g_pProbe) {
        g_pProbe = std::make_unique<clsDrawnObject>(0);
        g_pProbe->SetAreaID(0);
    }
    return g_pProbe.get();
}

clsSymbol* GetScratchSymbol() {
    if (!g_pScratchSymbol) g_pScratchSymbol = std::make_unique<clsSymbol>();
    return g_pScratchSymbol.get();
}

clsNTPolygon* GetScratchNTPolygon() {
    if (!g_pScratchPolygon) g_pScratchPolygon = std::make_unique<clsNTPolygon>();
    return g_pScratchPolygon.get();
}

clsModuleManager* GetModuleManager() {
    clsCoreApp* app = GetCoreApp();
    return app ? app->GetModuleManager() : nullptr;
}

std::string GetModuleNameOf(const char* category, std::int32_t index) {
    const clsModuleManager* registry = GetModuleManager();
    if (!registry || index < 0) return {};
    clsModule* module = nullptr;
    for (std::int32_t step = 0; step <= index; ++step)
        if (!registry->FindModule(category, &module)) return {};
    return module->GetModuleName();
}

std::string GetLoadedModulesText() {
    const clsModuleManager* registry = GetModuleManager();
    return registry ? registry->GetModuleListText() : std::string();
}

std::uint8_t FastDrawingSwitch = 0;

bool ActivateFPClear = true;
double MaxMagPixSize = 16.0;
bool MagScaleMode = false;
bool OutlinePolygons = false;
bool GlobalDrawOrder = false;
bool SuppressRedrawDropout = false;
std::int32_t MinFastDrawScale = 450;
std::int32_t MaxFastDrawPoints = 350;
bool EnableGreeking = true;
bool RendererDebugBounds = false;

clsCoreDoc* GetCurrentDoc() {
    clsCoreApp* app = GetCoreApp();
    return app ? app->GetDoc() : nullptr;
}

clsPropertyList* GetCurrentPropertyMap() {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetPropertyMap() : nullptr;
}

clsCoreDoc* clsCoreApp::SetDoc(clsCoreDoc* doc) {
    clsCoreDoc* previous = m_pDoc;
    m_pDoc = doc;
    return previous;
}

void clsCoreApp::RegisterDocument(clsCoreDoc* doc) {
    if (doc && std::find(m_Documents.begin(), m_Documents.end(), doc) == m_Documents.end()) m_Documents.push_back(doc);
}

void clsCoreApp::UnregisterDocument(clsCoreDoc* doc) {
    m_Documents.erase(std::remove(m_Documents.begin(), m_Documents.end(), doc), m_Documents.end());
    if (doc && m_pDoc == doc) m_pDoc = nullptr;
}

const clsProperty* clsCoreApp::GetClassProperty(std::int32_t classID, std::int32_t index) const {
    auto it = m_ClassProperties.find({classID, index});
    return it == m_ClassProperties.end() ? nullptr : &it->second;
}

void clsCoreApp::SetClassProperty(std::int32_t classID, std::int32_t index, const clsProperty& property) {
    m_ClassProperties.insert_or_assign({classID, index}, property);
}

clsProperty* clsCoreApp::TakeClassProperty(std::int32_t set, std::int32_t classID) {
    // A list entry that overrides nothing is still the one stored: looking past it would
    // make a second default over what a script has written there.
    if (auto it = m_ClassLists.find(classID); it != m_ClassLists.end()) {
        clsPropertyList& list = *it->second;
        for (std::int32_t i = 0; i < list.GetCount(); ++i)
            if (clsPropertyEntry* entry = list.EntryAt(i); entry->id == set) return &entry->property;
    }
    return &m_ClassProperties.try_emplace({classID, set}).first->second;
}

// ---- Current-document helpers ----

std::int32_t AddFeatureToCurrentDoc(clsDrawnObject* feature, std::int32_t) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return -1;
    return doc->AddFeature(feature, nullptr) == DOC_DONE ? 0 : -1;
}

void AddPendingToCurrentDoc(clsDrawnObject* object) {
    if (clsCoreDoc* doc = GetCurrentDoc()) doc->AddPending(object);
}

clsDrawnObject* TryFindFeatureInCurrentDoc(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->TryFindFeature(id, areaID, hint) : nullptr;
}

clsDrawnObject* TryFindFeatureInCurrentDoc(std::int32_t id, std::int32_t areaID) {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->TryFindFeature(id, areaID, nullptr) : nullptr;
}

clsDrawnObject* FindFeatureInCurrentDoc(std::int32_t areaID, std::int32_t id, const Rectangle* hint) {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->FindFeature(id, areaID, hint) : nullptr;
}

clsDrawnObject* FindFeatureQuietInCurrentDoc(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->TryFindFeature(id, areaID, hint) : nullptr;
}

std::int32_t GetPagedInQuadrantCount() {
    return clsQuadtree::GetPagedInQuadrantCount();
}
