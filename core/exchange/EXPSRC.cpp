/*
 * Runs an export by passing this object to filter modules and serving their calls while they write
 * the file. RunExport stores the feature list, total and time filter, collects the matching
 * modules, and calls Export on each until one succeeds. During that call the filter asks for the
 * other interfaces through QueryInterface, and their face objects forward to the Do... methods,
 * which read the stored list and m_pDoc. Progress goes out through m_Notifier, while status texts
 * and messages go to the reporting functions. DoNextFeature therefore yields features only after
 * RunExport has set the list.
 */
#include "core/exchange/EXPSRC.h"

#include <algorithm>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/storage/IDPOOL.h"
#include "core/view/COREAPP.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::int32_t NO_AREA = 0x7fffffff;

// One value for every source of the engine.
std::int16_t g_nLastProgress = 0;

// Clamping comes before the narrowing, so the cast to 16 bits cannot change the value: -5 gives 0
// and 250 gives 100.
std::int16_t ClampedPercent(std::int32_t percent) {
    return static_cast<std::int16_t>(std::clamp(percent, 0, 100));
}

}  // namespace

struct clsExportSource::SourceFace final : clsTransferFace<clsExportSource, IMapExportSource> {
    using clsTransferFace::clsTransferFace;
    HRESULT NextFeature(IUnknown** out) override { return m_pOwner->DoNextFeature(out); }
    HRESULT GetArea(std::int32_t areaID, void** out) override { return m_pOwner->DoGetArea(areaID, out); }
};

struct clsExportSource::StatusFace final : clsTransferFace<clsExportSource, IMapImportStatus> {
    using clsTransferFace::clsTransferFace;
    HRESULT SetProgress(std::int16_t percent) override { return m_pOwner->DoSetProgress(percent); }
    HRESULT ShowStatus(const char* text) override { return m_pOwner->DoShowStatus(text); }
    HRESULT ReportMessage(const char* text, std::int32_t level) override {
        return m_pOwner->DoReportMessage(text, level);
    }
};

struct clsExportSource::RecordsetFace final : clsTransferFace<clsExportSource, IMapRecordsetSource> {
    using clsTransferFace::clsTransferFace;
    HRESULT OpenRecordset(const char* table, IUnknown** out) override {
        return OpenRecordsetOfListeners(m_pOwner->m_Notifier, m_pOwner, table, out);
    }
};

// The document is borrowed. It may still be null when there is no current one either, so the
// methods that use m_pDoc test it first.
clsExportSource::clsExportSource(clsCoreDoc* doc)
    : m_pSourceFace(new SourceFace(this)),
      m_pStatusFace(new StatusFace(this)),
      m_pRecordsetFace(new RecordsetFace(this)),
      m_pDoc(doc ? doc : GetCurrentDoc()) {
    m_cRef = 1;
}

clsExportSource::~clsExportSource() {
    // Left to themselves, members are destroyed in reverse order of declaration, which would take
    // m_Notifier before the faces. Resetting here lets the faces go while the rest of the source
    // is still intact.
    m_pSourceFace.reset();
    m_pStatusFace.reset();
    m_pRecordsetFace.reset();
}

HRESULT clsExportSource::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered by the source itself, not by a face, so that a client comparing
    // IUnknown pointers sees one object, as COM requires. The casts matter because the caller
    // reads the void pointer as exactly the interface it asked for.
    if (iid == IID_IUnknown)
        *out = static_cast<IUnknown*>(this);
    else if (iid == IID_IMapExportSource)
        *out = static_cast<IMapExportSource*>(m_pSourceFace.get());
    else if (iid == IID_IMapImportStatus)
        *out = static_cast<IMapImportStatus*>(m_pStatusFace.get());
    else if (iid == IID_IMapRecordsetSource)
        *out = static_cast<IMapRecordsetSource*>(m_pRecordsetFace.get());
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

void clsExportSource::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    static_cast<clsExportSource*>(context)->OnNotify(code, parameter, sender, stop);
}

// Passes a notice on to this source's own handlers, with this source as the sender. The stop flag
// is only ever raised, so a stop that another handler set earlier survives.
void clsExportSource::OnNotify(std::int32_t code, void* parameter, void*, bool* stop) {
    if (Notify(code, parameter) && stop) *stop = true;
}

std::int16_t clsExportSource::GetLastProgress() { return g_nLastProgress; }

std::int32_t clsExportSource::RunExport(const char* path, clsFeatureIDFile* features, std::int32_t total,
                                        std::uint32_t timeFilter, clsNamedValueArray* options) {
    const std::string file = path ? path : "";
    const std::string extension = LowerExtension(file);
    m_pFeatures = features;
    m_nTotal = total;
    m_nDelivered = 0;
    m_nTimeFilter = timeFilter;

    clsModuleManager* manager = GetModuleManager();
    if (!manager) return -1;
    std::vector<clsModule*> matching;
    clsModule* module = nullptr;
    // The search runs to its end before any filter is created, so filter code never runs in the
    // middle of it. The null pointer starts the search.
    while (manager->FindModule("Export", &module)) {
        const std::string formats = platform::sys::lowerAscii(module->GetRegistryValue("FileFormats"));
        // The test for an empty extension is needed because searching for an empty string succeeds
        // at position 0, which would make every module match.
        if (!extension.empty() && formats.find(extension) != std::string::npos) matching.push_back(module);
    }

    std::int32_t result = -1;
    AddRef();  // the source's own IUnknown, held while filters run
    for (clsModule* filterModule : matching) {
        IMapExportFilter* filter = nullptr;
        if (FAILED(filterModule->CreateInstance(IID_IMapExportFilter, reinterpret_cast<void**>(&filter))) || !filter)
            continue;
        // Options are set before Export, on every filter tried. Each call gets a newly built
        // record because the callee owns what it receives, while the array must still serve the
        // next filter.
        if (options)
            for (std::int32_t i = 0; i < options->GetCount(); ++i) filter->SetOption(clsNamedValue(options->ElementAt(i)));
        const HRESULT hr = filter->Export(file.c_str(), total, static_cast<IUnknown*>(this));
        filter->Release();
        // Only S_OK ends the search. Another success code such as S_FALSE counts as a refusal, and
        // the next module is tried.
        if (hr == S_OK) {
            result = 0;
            break;
        }
    }
    Release();
    return result;
}

// Loops until a feature can be handed out, the list ends or reading fails. Entries whose feature
// is missing, or too old for the time filter, are passed over inside the loop, so the filter never
// sees a gap.
HRESULT clsExportSource::DoNextFeature(IUnknown** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!m_pFeatures) return S_FALSE;
    for (;;) {
        clsFeatureIDPair pair{};
        const std::int32_t read = m_pFeatures->Next(&pair);
        if (read == clsFeatureIDFile::PAIR_END) return S_FALSE;
        if (read == clsFeatureIDFile::PAIR_FAILED) return E_FAIL;
        if (read != clsFeatureIDFile::PAIR_DONE) continue;
        clsDrawnObject* feature = m_pDoc ? m_pDoc->TryFindFeature(pair.featureID, pair.areaID, nullptr) : nullptr;
        if (!feature) {
            CORE_REPORT(CORE_ERROR, "Feature Not Found during export");
            continue;
        }
        ++m_nDelivered;
        // A total of 0 would divide by zero, so no progress is sent then. The product is formed in
        // 64 bits since 30,000,000 * 100 exceeds the 32-bit range. With 50 of 200 found the value
        // is 25, and finding more than the total stays at 100.
        if (m_nTotal != 0) {
            // Counted by features found, whatever the time filter keeps; the shared last
            // value of SetProgress is neither read nor changed.
            std::int16_t percent = ClampedPercent(static_cast<std::int32_t>(
                static_cast<std::int64_t>(m_nDelivered) * 100 / m_nTotal));
            Notify(IMPORT_NOTIFY_PROGRESS, &percent);
        }
        // An equal timestamp is skipped too: with a filter of 1000, a feature stamped 1000 is left
        // out and one stamped 1001 is delivered.
        if (m_nTimeFilter != 0 && feature->GetTimestamp().GetValue() <= m_nTimeFilter) continue;
        return feature->GetInterface(IID_IUnknown, reinterpret_cast<void**>(out)) == S_OK && *out ? S_OK : E_FAIL;
    }
}

HRESULT clsExportSource::DoGetArea(std::int32_t areaID, void** out) {
    if (areaID == NO_AREA || !out) return E_INVALIDARG;
    *out = nullptr;
    clsArea* area = m_pDoc ? m_pDoc->GetArea(areaID) : nullptr;
    if (!area) return E_FAIL;
    return area->QueryInterface(IID_IMapTransferArea, out);
}

HRESULT clsExportSource::DoSetProgress(std::int16_t percent) {
    // Values are compared after clamping, so 150 following 100 sends nothing. Handlers get the
    // address of the local copy and cannot alter the remembered value.
    std::int16_t clamped = ClampedPercent(percent);
    if (clamped == g_nLastProgress) return S_OK;
    g_nLastProgress = clamped;
    Notify(IMPORT_NOTIFY_PROGRESS, &clamped);
    return S_OK;
}

HRESULT clsExportSource::DoShowStatus(const char* text) {
    if (!text) return E_INVALIDARG;
    ReportFilterStatus(text);
    return S_OK;
}

HRESULT clsExportSource::DoReportMessage(const char* text, std::int32_t level) {
    if (!text) return E_INVALIDARG;
    ReportFilterMessage(text, level);
    return S_OK;
}
