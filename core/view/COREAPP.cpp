#include "core/view/COREAPP.h"

#include <algorithm>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/GENPLIST.h"
#include "core/view/TIMERS.h"

// ---- Compaction queue ----

clsCompactionQueue::clsCompactionQueue(std::int32_t lower, std::int32_t upper)
    : m_nLower(std::max(lower, 1)),
      m_nUpper(std::max(upper, std::max(lower, 1))),
      m_Entries(static_cast<std::int16_t>(sizeof(clsPointList*)), nullptr) {
    m_Entries.Reserve(m_nUpper);
}

std::int32_t clsCompactionQueue::Add(clsPointList* list) {
    if (m_Entries.GetCount() >= m_nUpper && CompactOldest() != LIST_DONE) return LIST_FAILED;
    return m_Entries.Add(&list) == LIST_DONE ? LIST_DONE : LIST_FAILED;
}

std::int32_t clsCompactionQueue::CompactOldest() {
    clsPointList* oldest = nullptr;
    if (m_Entries.GetAt(0, &oldest) != LIST_DONE) return LIST_FAILED;
    m_Entries.RemoveAt(0);
    // The list may replace and delete itself: its pointer is not used afterwards.
    if (oldest) oldest->Compact();
    return LIST_DONE;
}

std::int32_t clsCompactionQueue::CompactIdle() {
    if (m_Entries.GetCount() > m_nLower) return CompactOldest();
    return LIST_FAILED;
}

std::int32_t clsCompactionQueue::Remove(clsPointList* list) { return m_Entries.Remove(&list); }

// ---- Core application ----

namespace {
clsCoreApp* g_pCoreApp = nullptr;
}  // namespace

clsCoreApp::clsCoreApp()
    : m_CompactionQueue(COMPACTION_LOWER_MARK, COMPACTION_UPPER_MARK),
      m_pModuleManager(std::make_unique<clsModuleManager>()),
      m_pTimerScheduler(std::make_unique<clsTimerScheduler>()) {
    if (!g_pCoreApp) g_pCoreApp = this;
}

clsCoreApp::~clsCoreApp() {
    if (g_pCoreApp == this) g_pCoreApp = nullptr;
}

void clsCoreApp::SuspendTimers() {
    ++m_nTimerSuspensions;
    m_pTimerScheduler->Stop();
}

void clsCoreApp::ResumeTimers() {
    if (m_nTimerSuspensions == 0) return;
    if (--m_nTimerSuspensions == 0) m_pTimerScheduler->Reschedule();
}

// Made when the module loads; lists destroyed after it is gone find no queue to leave.
static clsCoreApp TheCoreApp;

clsCoreApp* GetCoreApp() { return g_pCoreApp; }

clsModuleManager* GetModuleManager() {
    clsCoreApp* app = GetCoreApp();
    return app ? app->GetModuleManager() : nullptr;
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
