// The document's settings: reading the settings file it is given, and the storage objects
// made from the storage types it names. The document's notification handler and its
// outside notification sinks.
#include <algorithm>
#include <charconv>
#include <string>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SYMBOL.h"
#include "core/storage/DATASET.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/CDFILE.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/sys.h"

std::uint32_t CoreTraceFlags = 0;
bool CheckQuadtreeDuringUnload = true;
bool DestroyWaitingDuringUnload = false;
bool UseDCFontMeasurement = false;
bool RemeasurePagedText = false;
bool QuickZipTest = false;

namespace {

// A setting is on when its 16-bit value is not 0.
bool IsOn(const char* section, const char* key, std::int16_t defaultValue, const char* file) {
    return ReadProfileInt(section, key, defaultValue, file) != 0;
}

// The leading whole number of the text (after blanks, with a sign), held between the
// limits; the default when there is none.
std::int32_t ClampedNumber(const std::string& text, std::int32_t defaultValue, std::int32_t low, std::int32_t high) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    long long value = 0;
    const char* end = p + std::char_traits<char>::length(p);
    auto [next, error] = std::from_chars(p, end, value);
    if (next == p) value = defaultValue;
    else if (error == std::errc::result_out_of_range) value = (*p == '-') ? low : high;
    if (value < low) return low;
    if (value > high) return high;
    return static_cast<std::int32_t>(value);
}

// An unopened storage of the type named by the setting; none for "none" where allowed, and
// none with the report for a type that is not known.
std::unique_ptr<clsStorage> StorageOfType(const std::string& type, bool noneAllowed, const char* unknownMessage) {
    if (noneAllowed && platform::sys::equalsNoCase(type, "none")) return nullptr;
    std::unique_ptr<clsStorage> storage = cdfile::MakeStorage(type.c_str());
    if (!storage) CORE_REPORT(CORE_ERROR, "%s", unknownMessage);
    return storage;
}

}  // namespace

void clsCoreDoc::SetIniFileName(const char* fileName) {
    m_strIniFileName = fileName ? fileName : "";
    const char* file = m_strIniFileName.c_str();

    // The working directory of this moment is what "$app" stands for.
    SetAppFolder(GetWorkingFolder());

    std::uint32_t trace = 0;
    if (IsOn("Debug", "OLETrace", 0, file)) trace |= TRACE_OLE;
    if (IsOn("Debug", "OLETraceArgs", 0, file)) trace |= TRACE_OLE_ARGS;
    if (IsOn("Debug", "Paging", 0, file)) trace |= TRACE_PAGING;
    if (IsOn("Debug", "Storage", 0, file)) trace |= TRACE_STORAGE;
    if (IsOn("Debug", "NoTracing", 0, file)) trace |= TRACE_NO_TRACING;
    CoreTraceFlags = trace;
    QDFNewStreamReclaimOK = IsOn("Debug", "QDFNewStreamReclaimOK", 1, file);
    CheckQuadtreeDuringUnload = IsOn("Debug", "CheckQuadtreeDuringUnload", 1, file);
    DestroyWaitingDuringUnload = IsOn("Debug", "DestroyWaitingDuringUnload", 0, file);

    m_bPreDatasetVB = IsOn("Compatibility", "PreDatasetVB", 1, file);

    UseDCFontMeasurement = IsOn("General", "UseDCFontMeasurement", 0, file);
    RemeasurePagedText = IsOn("General", "RemeasurePagedText", 0, file);
    m_bSavePointsOfInterest = IsOn("General", "SavePointsOfInterest", 1, file);
    QuickZipTest = IsOn("General", "QuickZipTest", 0, file);
    m_nCopyBufferSize =
        ClampedNumber(GetConfigString("General", "CopyBufferSize", "16384", file), 16384, COPY_BUFFER_MIN, COPY_BUFFER_MAX);
    m_bDontCheckDLDFiles = IsOn("General", "DLDDontCheckFilesExist", 0, file);
    m_bAllowImportIfNotEmpty = IsOn("General", "AllowImportIfNotEmpty", 0, file);
    m_bDLDRastersAreICFs = IsOn("General", "DLDRastersAreICFs", 0, file);

    // Paths are written with '/'; an empty state folder stays empty, so that the storages
    // are named relative to the working directory rather than the root.
    m_strStateFolder = platform::sys::normalizeSeparators(GetConfigString("Paths", "State", "", file));
    if (!m_strStateFolder.empty() && m_strStateFolder.back() != '/') m_strStateFolder += '/';
    m_strWorkStoragePath =
        m_strStateFolder + platform::sys::normalizeSeparators(GetConfigString("General", "WorkStorageName", "WORK.STG", file));
    m_strCheckpointStoragePath =
        m_strStateFolder +
        platform::sys::normalizeSeparators(GetConfigString("General", "CheckpointStorageName", "CHKPT.STG", file));

    m_pWorkStorage = StorageOfType(GetConfigString("General", "WorkStorageType", "filesystem", file), true,
                                   "Unknown storage type specified for work storage");
    m_pCheckpointStorage = StorageOfType(GetConfigString("General", "CheckpointStorageType", "filesystem", file), true,
                                         "Unknown storage type specified for checkpoint");
    m_pDocumentStorage = StorageOfType(GetConfigString("General", "DocumentStorageType", "filesystem", file), false,
                                       "Unknown storage type specified for document");
}

// ---- Notifications ----

namespace {

// Codes of the table below that have no name elsewhere.
constexpr std::int32_t NOTIFY_CONTROL_6 = 6;
constexpr std::int32_t NOTIFY_CONTROL_7 = 7;
constexpr std::int32_t NOTIFY_AREA_NOTICE = 0x20002;
constexpr std::int32_t NOTIFY_DOCUMENT_CHANGED = 0x20006;
constexpr std::int32_t NOTIFY_DOCUMENT_CHANGED_2 = 0x20065;
constexpr std::int32_t NOTIFY_AREA_BOUNDS_SET = 0x2000D;
constexpr std::int32_t NOTIFY_FEATURE_NOTICE_19 = NOTIFY_MARKUP_FILTER_CHANGED;
constexpr std::int32_t NOTIFY_SELECTION_FIRST = 0x570001;
constexpr std::int32_t NOTIFY_SELECTION_LAST = 0x570003;
constexpr std::int32_t NOTIFY_REQUEST_1 = 0x3D0001;
constexpr std::int32_t NOTIFY_REQUEST_2 = 0x3D0002;
constexpr std::int32_t NOTIFY_REQUEST_FIRST = 0x3D0005;
constexpr std::int32_t NOTIFY_REQUEST_LAST = 0x3D000B;

// The feature a notification is about: the parameter itself, the object of its record, or
// the new object of a replacement.
clsDrawnObject* FeatureOf(std::int32_t code, void* parameter) {
    if (!parameter) return nullptr;
    switch (code) {
        case NOTIFY_FEATURE_ADDED:
            return static_cast<clsFeatureAdded*>(parameter)->feature;
        case NOTIFY_POINT_MOVED:
        case NOTIFY_POINTS_ADDED:
        case NOTIFY_POINTS_REMOVED:
        case NOTIFY_REBIND:
        case NOTIFY_REVERSED:
        case NOTIFY_ROTATED:
        case NOTIFY_CLOSED_CHANGED:
            return static_cast<clsFeatureChangeRecord*>(parameter)->object;
        case NOTIFY_KEY_CHANGED:
            return static_cast<clsKeyChange*>(parameter)->object;
        case NOTIFY_NTPOLYGON_MERGED:
            return static_cast<clsNTPolygonMergeRecord*>(parameter)->polygon;
        case NOTIFY_WRAPPER_REATTACH:
            return static_cast<clsObjectReplacement*>(parameter)->newObject;
        case NOTIFY_REMOVING:
        case NOTIFY_COMMITTED:
        case NOTIFY_MOVED:
        case NOTIFY_TRANSFORMED:
        case NOTIFY_SYMBOL_CHANGED:
            return static_cast<clsDrawnObject*>(parameter);
        default:
            return nullptr;
    }
}

using SinkMethod = HRESULT (IMapNotificationSink::*)(IMapObject*);

// The sink method of a code; none for the symbol change. False for a code sinks never hear.
bool SinkMethodOf(std::int32_t code, SinkMethod* method) {
    switch (code) {
        case NOTIFY_FEATURE_ADDED: *method = &IMapNotificationSink::FeatureAdded; return true;
        case NOTIFY_REMOVING: *method = &IMapNotificationSink::FeatureRemoved; return true;
        case NOTIFY_POINTS_ADDED:
        case NOTIFY_REBIND: *method = &IMapNotificationSink::FeaturePointsAdded; return true;
        case NOTIFY_POINTS_REMOVED: *method = &IMapNotificationSink::FeaturePointsDeleted; return true;
        case NOTIFY_POINT_MOVED: *method = &IMapNotificationSink::FeaturePointsMoved; return true;
        case NOTIFY_REVERSED: *method = &IMapNotificationSink::FeaturePointsReversed; return true;
        case NOTIFY_ROTATED: *method = &IMapNotificationSink::FeaturePointsCycled; return true;
        case NOTIFY_CLOSED_CHANGED: *method = &IMapNotificationSink::FeatureClosedFlagChanged; return true;
        case NOTIFY_COMMITTED:
        case NOTIFY_MOVED:
        case NOTIFY_WRAPPER_REATTACH:
        case NOTIFY_KEY_CHANGED:
        case NOTIFY_TRANSFORMED:
        case NOTIFY_NTPOLYGON_MERGED: *method = &IMapNotificationSink::FeatureChanged; return true;
        case NOTIFY_SYMBOL_CHANGED: *method = nullptr; return true;
        default: return false;
    }
}

// What the document does with a code besides its own bookkeeping.
struct Actions {
    bool bounds = false;      // grow the bounds of the feature
    bool markStore = false;   // the marker store follows the feature
    bool sinks = false;       // ExternalNotify
    bool rebroadcast = true;  // on to the document's receivers
};

}  // namespace

void clsCoreDoc::OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) {
    Actions act;
    switch (code) {
        case NOTIFY_CONTROL_6:
        case NOTIFY_CONTROL_7:
        case NOTIFY_REDRAW:
        case NOTIFY_AREA_NOTICE:
        case NOTIFY_DOCUMENT_CHANGED:
        case NOTIFY_DOCUMENT_CHANGED_2:
        case NOTIFY_GEOMETRY_CHANGED:
        case NOTIFY_EFFECTS_CHANGED:
        case NOTIFY_CHAR_SIZE_CHANGED:
        case NOTIFY_REFERENCED:
        case NOTIFY_UNREFERENCED:
        case NOTIFY_POLYLINE_PIECE:
        case NOTIFY_REMOVED:
        case NOTIFY_FEATURE_NOTICE_19:
        case QTN_FEATURE_ADDED:
        case QTN_FEATURE_REMOVED:
        case NOTIFY_UNDO_CHANGED:
        case NOTIFY_UNDO_BEGUN:
        case NOTIFY_UNDO_UNDOING:
        case NOTIFY_DIMENSION_CHANGED:
        case NOTIFY_TAPS_REFRESH:
        case NOTIFY_TAPS_COUNT:
        case NOTIFY_TAP_REMOVED:
        case NOTIFY_TAP_ADDED:
        case NOTIFY_REQUEST_1:
        case NOTIFY_REQUEST_2:
        // Not among the document's codes, but RefreshProperties sends its request through the
        // world, which passes it back here: the receivers (the host) compute the properties.
        case NOTIFY_REFRESH_PROPERTIES:
        case NOTIFY_FIND_ANNOTATION:
        case NOTIFY_LEAVE_TARGET:
        case NOTIFY_MARKERS_CHANGED:
            break;
        case NOTIFY_AREA_BOUNDS_SET:
            RecomputeBaseBounds();
            break;
        case NOTIFY_DRAG_BEGIN:
        case NOTIFY_POINTS_HANDED_OVER:
        case NOTIFY_POINTS_TAKEN_OVER:
        case NOTIFY_DIMENSION_DELETED:
            act.rebroadcast = false;
            break;
        case NOTIFY_GEOMETRY_CHANGING:
            // What an undo changes back is not a change of the operation.
            if (!m_Operations.empty() && !IsUndoing()) RecordChanged(static_cast<clsDrawnObject*>(parameter));
            break;
        case NOTIFY_FEATURE_ADDED:
            if (parameter && !m_Operations.empty()) AddToNewFeatures(static_cast<clsFeatureAdded*>(parameter)->feature);
            act.bounds = act.markStore = act.sinks = true;
            break;
        case NOTIFY_REMOVING:
            if (auto* object = static_cast<clsDrawnObject*>(parameter)) {
                m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), object), m_Pending.end());
                if (m_NewFeatures.Contains(object)) m_NewFeatures.Remove(object);
                // However it leaves the world, a dimension leaves the list with it.
                if (object->IsKindOf(CLASSID_DIMENSION) && m_pDimensions->Contains(object))
                    m_pDimensions->Remove(object);
                RecordChanged(object);
            }
            act.markStore = act.sinks = true;
            break;
        case NOTIFY_POINT_MOVED:
        case NOTIFY_POINTS_ADDED:
        case NOTIFY_POINTS_REMOVED:
        case NOTIFY_REBIND:
        case NOTIFY_COMMITTED:
        case NOTIFY_MOVED:
        case NOTIFY_TRANSFORMED:
        case NOTIFY_SYMBOL_CHANGED:
        case NOTIFY_NTPOLYGON_MERGED:
        case NOTIFY_WRAPPER_REATTACH:
        case NOTIFY_KEY_CHANGED:
            act.bounds = act.markStore = act.sinks = true;
            break;
        case NOTIFY_REVERSED:
        case NOTIFY_ROTATED:
        case NOTIFY_CLOSED_CHANGED:
            act.markStore = act.sinks = true;
            break;
        case NOTIFY_TRACKING_MARKS:
            act.markStore = true;
            act.rebroadcast = false;
            break;
        case DSN_SOURCE_CONNECTED:
        case DSN_SOURCE_DISCONNECTED:
            if (auto* pair = static_cast<clsDatasetPair*>(parameter); pair && pair->second) {
                auto* source = static_cast<clsDatasource*>(pair->second);
                if (code == DSN_SOURCE_CONNECTED) {
                    if (std::find(m_Connected.begin(), m_Connected.end(), source) == m_Connected.end())
                        m_Connected.push_back(source);
                } else {
                    m_Connected.erase(std::remove(m_Connected.begin(), m_Connected.end(), source), m_Connected.end());
                }
            }
            act.rebroadcast = false;
            break;
        case QTN_STORAGE_REQUEST:
            CORE_REPORT(CORE_ERROR, "CoreDoc asked for storgage manager!");
            act.rebroadcast = false;
            break;
        case NOTIFY_OPERATION_BEGUN:
        case NOTIFY_OPERATION_ENDED:
            NotifyDimensions(code, parameter);
            break;
        default:
            if ((code >= NOTIFY_REQUEST_FIRST && code <= NOTIFY_REQUEST_LAST) ||
                (code >= NOTIFY_SELECTION_FIRST && code <= NOTIFY_SELECTION_LAST))
                break;
            CORE_REPORT(CORE_ERROR, "Unexpected notification to Core Document:%lx",
                        static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
            break;
    }
    if (act.bounds) ExtendBoundsForObject(FeatureOf(code, parameter));
    if (act.markStore && m_pMarkStore) m_pMarkStore->OnFeatureNotify(code, parameter);
    if (act.sinks) ExternalNotify(code, parameter);
    if (act.rebroadcast && Notify(code, parameter) && stop) *stop = true;
    clsNotifyObject::OnNotify(code, parameter, sender, stop);
}

void clsCoreDoc::ExtendBoundsForObject(clsDrawnObject* object) {
    if (!object) return;
    Rectangle bounds;
    object->GetBounds(&bounds);
    ExtendBounds(bounds, object->GetAreaID());
}

void clsCoreDoc::ExternalNotify(std::int32_t code, void* parameter) {
    if (m_Sinks.empty()) return;
    SinkMethod method = nullptr;
    if (!SinkMethodOf(code, &method)) {
        CORE_REPORT(CORE_ERROR, "Unknown notification code in ExternalNotify");
        return;
    }
    if (!method) return;
    // One reference on the face for the whole call.
    void* face = nullptr;
    if (FAILED(GetObjectInterface(FeatureOf(code, parameter), IID_IMapObject, &face))) face = nullptr;
    // A sink may deregister itself or another while it is called: the sinks of this moment,
    // each held meanwhile, are called.
    const std::vector<platform::com::Ptr<IMapNotificationSink>> sinks = m_Sinks;
    for (const auto& sink : sinks) (sink.get()->*method)(static_cast<IMapObject*>(face));
    if (face) static_cast<IUnknown*>(face)->Release();
}

HRESULT clsCoreDoc::RegisterNotificationSink(IUnknown* object) {
    if (!object) return E_POINTER;
    platform::com::Ptr<IMapNotificationSink> sink;
    const HRESULT hr = object->QueryInterface(IID_IMapNotificationSink, sink.put_void());
    if (FAILED(hr)) return hr;
    if (!sink) return E_NOINTERFACE;
    // Held already: the reference just taken goes with `sink`.
    if (std::find(m_Sinks.begin(), m_Sinks.end(), sink) == m_Sinks.end()) m_Sinks.push_back(std::move(sink));
    return S_OK;
}

HRESULT clsCoreDoc::DeregisterNotificationSink(IUnknown* object) {
    if (!object) return E_POINTER;
    platform::com::Ptr<IMapNotificationSink> sink;
    const HRESULT hr = object->QueryInterface(IID_IMapNotificationSink, sink.put_void());
    if (FAILED(hr)) return hr;
    if (!sink) return E_NOINTERFACE;
    auto it = std::find(m_Sinks.begin(), m_Sinks.end(), sink);
    if (it == m_Sinks.end()) return S_OK;
    // Out of the list before the stored reference goes: its Release may reach back here.
    platform::com::Ptr<IMapNotificationSink> stored = std::move(*it);
    m_Sinks.erase(it);
    return S_OK;
}
