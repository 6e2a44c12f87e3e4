#include "core/exchange/IMPSINK.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/RECORDSET.h"
#include "core/view/COREAPP.h"
#include "platform/dao/dao.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::int32_t NO_ID = 0x7fffffff;

// A record as the filter gave it: the smaller of our size and its size is taken, the rest
// keeps the defaults, so that a shorter record from an older filter still reads.
template <class Record>
Record CopyRecord(const clsTrevastObjectState* state) {
    static_assert(std::is_trivially_copyable_v<Record>);
    Record record;
    const std::size_t given = state->size > 0 ? static_cast<std::size_t>(state->size) : 0;
    std::memcpy(static_cast<void*>(&record), state, std::min(sizeof(Record), given));
    return record;
}

}  // namespace

std::string LowerExtension(const std::string& path) {
    return platform::sys::lowerAscii(std::filesystem::path(platform::sys::normalizeSeparators(path)).extension().string());
}

// ---- Faces ----


struct clsImportSink::SinkFace final : clsTransferFace<clsImportSink, IMapImportSink> {
    using clsTransferFace::clsTransferFace;
    HRESULT Query(clsNamedValue* values) override { return m_pOwner->DoQuery(values); }
    HRESULT CreateObject(CLSID classID, REFIID iid, void** out, const clsTrevastObjectState* state) override {
        return m_pOwner->DoCreateObject(classID, iid, out, state);
    }
    HRESULT AddObject(IUnknown* object, const char* text) override { return m_pOwner->DoAddObject(object, text); }
    HRESULT SetAreaDetails(const clsImportAreaDetails* details) override { return m_pOwner->DoSetAreaDetails(details); }
    HRESULT GetShape(const char* name, IUnknown** out) override { return m_pOwner->DoGetShape(name, out); }
    HRESULT Notify(clsNamedValue value) override { return m_pOwner->DoNotify(value); }
};

struct clsImportSink::AreaFace final : clsTransferFace<clsImportSink, IMapImportArea> {
    using clsTransferFace::clsTransferFace;
    HRESULT GetAreaID(std::int32_t* id) override { return m_pOwner->DoGetAreaID(id); }
};

struct clsImportSink::StatusFace final : clsTransferFace<clsImportSink, IMapImportStatus> {
    using clsTransferFace::clsTransferFace;
    HRESULT SetProgress(std::int16_t percent) override { return m_pOwner->DoSetProgress(percent); }
    HRESULT ShowStatus(const char* text) override { return m_pOwner->DoShowStatus(text); }
    HRESULT ReportMessage(const char* text, std::int32_t level) override {
        return m_pOwner->DoReportMessage(text, level);
    }
};

// Tables come from whichever listener opens them.
struct clsImportSink::RecordsetFace final : clsTransferFace<clsImportSink, IMapRecordsetSource> {
    using clsTransferFace::clsTransferFace;
    HRESULT OpenRecordset(const char* table, IUnknown** out) override {
        return OpenRecordsetOfListeners(m_pOwner->m_Notifier, m_pOwner, table, out);
    }
};

HRESULT OpenRecordsetOfListeners(clsNotifier& notifier, void* sender, const char* table, IUnknown** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    clsTableRequest request{table ? table : ""};
    notifier.Notify(IMPORT_NOTIFY_OPEN_TABLE, &request, sender);
    if (!request.recordset) return E_FAIL;
    IMapRecordset* recordset = CreateRecordsetAccess(std::unique_ptr<platform::dao::Recordset>(request.recordset));
    if (!recordset) return E_FAIL;
    *out = recordset;
    return S_OK;
}

// ---- The sink ----

clsImportSink::clsImportSink()
    : m_pSinkFace(new SinkFace(this)),
      m_pAreaFace(new AreaFace(this)),
      m_pStatusFace(new StatusFace(this)),
      m_pRecordsetFace(new RecordsetFace(this)),
      m_pCreated(new clsList(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr)),
      m_Translation(0.0, 0.0, UNASSIGNED_DOUBLE, 3),
      m_pDoc(GetCurrentDoc()) {
    m_cRef = 1;
    m_Progress.AddHandler(this, &clsImportSink::NotifyCallback);
}

clsImportSink::~clsImportSink() {
    m_Progress.RemoveHandler(this);
    DiscardUnadded();
    // What nobody took goes with the sink.
    const std::int32_t n = m_pCreated->GetCount();
    for (std::int32_t i = 0; i < n; ++i) {
        clsDrawnObject* object = nullptr;
        m_pCreated->GetAt(i, &object);
        if (!object) continue;
        if (!m_bReferencesReleased) object->Release();
        delete object;
    }
    m_pCreated.reset();
    m_pSinkFace.reset();
    m_pAreaFace.reset();
    m_pStatusFace.reset();
    m_pRecordsetFace.reset();
}

HRESULT clsImportSink::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown)
        *out = static_cast<IUnknown*>(this);
    else if (iid == IID_IMapImportSink)
        *out = static_cast<IMapImportSink*>(m_pSinkFace.get());
    else if (iid == IID_IMapImportArea)
        *out = static_cast<IMapImportArea*>(m_pAreaFace.get());
    else if (iid == IID_IMapImportStatus)
        *out = static_cast<IMapImportStatus*>(m_pStatusFace.get());
    else if (iid == IID_IMapRecordsetSource)
        *out = static_cast<IMapRecordsetSource*>(m_pRecordsetFace.get());
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

void clsImportSink::SetFileName(const char* path) { m_strFileName = path ? path : ""; }

std::string clsImportSink::GetFileTitle() const {
    return std::filesystem::path(platform::sys::normalizeSeparators(m_strFileName)).stem().string();
}

void clsImportSink::ReleaseCreatedObjects() {
    if (m_bReferencesReleased) return;
    m_bReferencesReleased = true;
    const std::int32_t n = m_pCreated->GetCount();
    for (std::int32_t i = 0; i < n; ++i) {
        clsDrawnObject* object = nullptr;
        m_pCreated->GetAt(i, &object);
        if (object) object->Release();
    }
}

void clsImportSink::DiscardCreatedFrom(std::int32_t first) {
    while (m_pCreated->GetCount() > first) {
        const std::int32_t last = m_pCreated->GetCount() - 1;
        clsDrawnObject* object = nullptr;
        m_pCreated->GetAt(last, &object);
        m_pCreated->RemoveAt(last);
        if (!object) continue;
        m_Added.erase(object);
        if (!m_bReferencesReleased) object->Release();
        delete object;
    }
    m_pLastObject = nullptr;
}

void clsImportSink::DiscardUnadded() {
    for (clsDrawnObject* object : m_Unadded) delete object;
    m_Unadded.clear();
}

void clsImportSink::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    static_cast<clsImportSink*>(context)->OnNotify(code, parameter, sender, stop);
}

void clsImportSink::OnNotify(std::int32_t code, void* parameter, void*, bool* stop) {
    if (Notify(code, parameter) && stop) *stop = true;
}

clsPropertyList* clsImportSink::PropertyMap() const {
    if (m_pPropertyMap) return m_pPropertyMap;
    return m_pDoc ? m_pDoc->GetPropertyMap() : nullptr;
}

std::int32_t clsImportSink::RunImport(clsArea* area, clsNamedValueArray* options, clsPropertyList* propertyMap) {
    const std::string extension = LowerExtension(m_strFileName);
    if (extension == ".icf") CORE_REPORT(CORE_ERROR, "clsImportSink - given ICF file!!!");

    m_strSheetName = area ? area->GetSheetName() : std::string();
    m_pArea = area;
    m_pLastObject = nullptr;
    m_pPropertyMap = propertyMap;

    clsModuleManager* manager = GetModuleManager();
    if (!manager) return -1;

    // Filters that name the extension (or any file) first, then the rest, each in list order.
    std::vector<clsModule*> matching;
    std::vector<clsModule*> others;
    clsModule* module = nullptr;
    while (manager->FindModule("Import", &module)) {
        const std::string formats = platform::sys::lowerAscii(module->GetRegistryValue("FileFormats"));
        const bool matches = (!extension.empty() && formats.find(extension) != std::string::npos) ||
                             formats.find("*.*") != std::string::npos;
        (matches ? matching : others).push_back(module);
    }
    matching.insert(matching.end(), others.begin(), others.end());

    std::int32_t result = -1;
    AddRef();  // the sink's own IUnknown, held while filters run
    for (clsModule* filterModule : matching) {
        m_Progress.Restart(100, 0, 66);
        IMapImportFilter* filter = nullptr;
        if (FAILED(filterModule->CreateInstance(IID_IMapImportFilter, reinterpret_cast<void**>(&filter))) || !filter)
            continue;
        if (options) {
            for (std::int32_t i = 0; i < options->GetCount(); ++i) {
                const clsNamedValue& option = options->ElementAt(i);
                const HRESULT hr = filter->SetOption(clsNamedValue(option));
                if (option.GetName() && platform::sys::equalsNoCase(option.GetName(), "TRANSLATE") &&
                    option.GetType() == CV_POINT) {
                    // A filter that takes the offset applies it itself; otherwise the sink does.
                    if (SUCCEEDED(hr))
                        m_Translation = clsDPoint(0.0, 0.0, UNASSIGNED_DOUBLE, 3);
                    else
                        m_Translation = option.Value.Point;
                }
            }
        }
        const std::int32_t before = m_pCreated->GetCount();
        const HRESULT hr = filter->Import(m_strFileName.c_str(), static_cast<IUnknown*>(this));
        filter->Release();
        DiscardUnadded();
        if (hr == S_OK) {
            result = 0;
            break;
        }
        // What a failed attempt added is not part of the import: the next filter starts clean.
        DiscardCreatedFrom(before);
        if (hr == E_ACCESSDENIED) {
            result = IMPORT_ACCESS_DENIED;
            break;
        }
    }
    Release();
    m_Added.clear();

    // The transform's parameters are for one import only.
    if (options) {
        for (std::int32_t i = 0; i < options->GetCount();) {
            clsNamedValue& option = options->ElementAt(i);
            if (option.GetName() && platform::sys::equalsNoCase(option.GetName(), "HELMERTPARAMETERS")) {
                // The record's own name and text go with this copy.
                clsNamedValue taken(std::move(option));
                options->RemoveAt(i);
                continue;
            }
            ++i;
        }
    }
    return result;
}

// ---- IMapImportSink ----

HRESULT clsImportSink::DoQuery(clsNamedValue* values) {
    if (!values) return E_INVALIDARG;
    const std::int32_t count = CountNamedValues(values);
    if (count == 0) return E_FAIL;
    const std::int32_t lastID = m_pLastObject ? m_pLastObject->GetID() : NO_ID;
    if (values[0].IsText()) {
        // An attribute row of the last object; its area ID filled in first.
        if (m_pArea) {
            for (std::int32_t i = 0; i < count; ++i)
                if (platform::sys::equalsNoCase(values[i].GetName(), "AreaID") && values[i].GetType() == CV_LONG)
                    values[i].Value.Long = m_pArea->GetAreaID();
        }
        const std::string table = values[0].GetText() ? values[0].GetText() : "";
        const std::string row = count > 1 ? FormatNamedValues(values + 1, -1, count - 1) : "";
        clsAttributeBlock block{table.c_str(), row.c_str(), 0, lastID};
        Notify(IMPORT_NOTIFY_ATTRIBUTES, &block);
        return S_OK;
    }
    if (values[0].GetType() != CV_LONG) return E_FAIL;
    if (values[0].Value.Long == 1) {
        const std::string row = count > 1 ? FormatNamedValues(values + 1, -1, count - 1) : "";
        clsAttributeBlock block{"Layers", row.c_str(), 0, NO_ID};
        Notify(IMPORT_NOTIFY_ATTRIBUTES, &block);
        return S_FALSE;
    }
    if (values[0].Value.Long == 2) {
        if (count < 2) return E_FAIL;
        // The object key: area ID, then feature ID.
        std::int32_t id = NO_ID;
        std::memcpy(&id, values[1].Value.Raw + 4, sizeof id);
        if (id == NO_ID) id = lastID;
        if (id == NO_ID) return E_FAIL;
        const std::string row = count > 2 ? FormatNamedValues(values + 2, -1, count - 2) : "";
        clsAttributeBlock block{"Layers", row.c_str(), 0, id};
        Notify(IMPORT_NOTIFY_ATTRIBUTES, &block);
        return S_FALSE;
    }
    return S_FALSE;
}

HRESULT clsImportSink::DoCreateObject(const CLSID& classID, REFIID iid, void** out,
                                      const clsTrevastObjectState* state) {
    if (!out) return E_POINTER;
    *out = nullptr;
    clsDrawnObject* object = nullptr;
    if (state) {
        const GUID& kind = state->stateType;
        if (kind == CLSID_MapPolyline) {
            const auto record = CopyRecord<clsPolylineState>(state);
            if (record.count < 0 || (record.count > 0 && !record.points)) return E_INVALIDARG;
            object = new clsPolyline(record.header.id, record.count, record.points, record.closed != 0);
        } else if (kind == CLSID_MapSymbol) {
            const auto record = CopyRecord<clsSymbolState>(state);
            clsShape* shape = nullptr;
            if (record.shape) {
                void* identity = nullptr;
                if (FAILED(record.shape->QueryInterface(IID_ShapeIdentity, &identity)) || !identity) return E_FAIL;
                shape = static_cast<clsShape*>(identity);
            }
            object = new clsSymbol(record.header.id, record.position, shape, record.scaleX, record.scaleY,
                                   record.angle);
        } else if (kind == CLSID_MapCircularArc) {
            const auto record = CopyRecord<clsCircularArcState>(state);
            object = new clsCircularArc(record.header.id, record.centre, record.radius, record.start, record.sweep);
        } else if (kind == CLSID_MapText) {
            const auto record = CopyRecord<clsTextState>(state);
            clsTextStyle style;
            style.angle = record.angle;
            style.vAlignment = record.vAlignment;
            style.hAlignment = record.hAlignment;
            style.fontSize = record.fontSizeAgain;
            style.fontWeight = record.fontWeight;
            style.italic = (record.flags & TEXT_ITALIC) ? 1 : 0;
            style.underline = (record.flags & TEXT_UNDERLINE) ? 1 : 0;
            style.strikeout = (record.flags & TEXT_STRIKEOUT) ? 1 : 0;
            auto* text = new clsText(record.header.id, record.text ? record.text : "", record.fontName,
                                     record.position, record.fontCode, style);
            if (record.width != 1e308) text->SetTextWidth(record.width);
            if (record.corner != 0) text->SetCorner(record.corner, record.position);
            object = text;
        } else {
            return E_FAIL;
        }
        object->SetAreaID(state->areaID);
        if (clsPropertyList* map = PropertyMap()) object->SetProperties(*map);
        if (state->timestamp != 1) object->SetTimestamp(clsTimestamp(state->timestamp));
    } else {
        if (classID == CLSID_MapPolyline)
            object = new clsPolyline();
        else if (classID == CLSID_MapSymbol)
            object = new clsSymbol();
        else if (classID == CLSID_MapCircularArc)
            object = new clsCircularArc();
        else if (classID == CLSID_MapText)
            object = new clsText();
        else
            return E_FAIL;
        clsCoreDoc* doc = GetCurrentDoc();
        if (doc && doc->GetPropertyMap()) object->SetProperties(*doc->GetPropertyMap());
    }
    if (FAILED(object->GetInterface(iid, out)) || !*out) {
        *out = nullptr;
        delete object;
        return E_NOINTERFACE;
    }
    m_Unadded.insert(object);
    return S_OK;
}

HRESULT clsImportSink::DoAddObject(IUnknown* object, const char* text) {
    if (!object) return E_INVALIDARG;
    clsDrawnObject* drawn = DrawnObjectBehind(object);
    if (!drawn) return E_FAIL;
    // Exploding a symbol into its shape's members is not offered.
    if (text && text[0] == 1 && drawn->IsKindOf(CLASSID_SYMBOL)) return E_NOTIMPL;
    // An object is added once: the list owns it.
    if (!m_Added.insert(drawn).second) return E_FAIL;
    m_Unadded.erase(drawn);
    if (m_pArea) {
        drawn->SetAreaID(m_pArea->GetAreaID());
        if (drawn->GetID() == NO_ID) drawn->SetID(static_cast<std::int32_t>(m_pArea->NextFeatureID()));
    }
    if ((m_Translation.x != 0.0 || m_Translation.y != 0.0) && drawn->IsKindOf(CLASSID_FEATURE))
        static_cast<clsFeature*>(drawn)->TranslateBy(m_Translation);
    if (m_bNotifyCreated) {
        clsNewFeatureNotice notice{drawn, 0};
        Notify(IMPORT_NOTIFY_NEW_FEATURE, &notice);
    }
    m_pCreated->Add(&drawn);
    m_pLastObject = drawn;
    drawn->AddRef();
    return S_OK;
}

HRESULT clsImportSink::DoSetAreaDetails(const clsImportAreaDetails* details) {
    if (!details) return E_INVALIDARG;
    if (!m_pArea) return E_FAIL;
    if (details->sheetName && *details->sheetName) m_pArea->SetSheetName(details->sheetName);
    if (details->sheetBounds.Width() != 0.0) m_pArea->SetSheetBounds(details->sheetBounds);
    if (details->characteristicSize != -999) m_pArea->SetCharacteristicSize(details->characteristicSize);
    return S_OK;
}

HRESULT clsImportSink::DoGetShape(const char* name, IUnknown** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    clsShape* shape = name ? FindShapeInCurrentDoc(name) : nullptr;
    if (!shape) return E_FAIL;
    if (FAILED(shape->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out))) || !*out) {
        *out = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT clsImportSink::DoNotify(const clsNamedValue& value) {
    if (value.GetName() && platform::sys::equalsNoCase(value.GetName(), "NOTIFYFEATURECREATED") &&
        value.GetType() == CV_BYTE) {
        m_bNotifyCreated = value.Value.Byte != 0;
        return S_OK;
    }
    return E_FAIL;
}

// ---- IMapImportArea, IMapImportStatus ----

HRESULT clsImportSink::DoGetAreaID(std::int32_t* id) {
    if (!id) return E_POINTER;
    if (!m_pArea) return E_FAIL;
    *id = m_pArea->GetAreaID();
    return S_OK;
}

HRESULT clsImportSink::DoSetProgress(std::int16_t percent) {
    m_Progress.SetPosition(percent);
    return S_OK;
}

HRESULT clsImportSink::DoShowStatus(const char* text) {
    ReportFilterStatus(text ? text : "");
    return S_OK;
}

HRESULT clsImportSink::DoReportMessage(const char* text, std::int32_t level) {
    ReportFilterMessage(text ? text : "", level);
    return S_OK;
}

void ReportFilterStatus(const char* text) { CORE_REPORT(CORE_NOTE, "%s", text); }

void ReportFilterMessage(const char* text, std::int32_t level) {
    if (level == 0)
        CORE_REPORT(CORE_WARNING, "%s", text);
    else if (level == 1)
        CORE_REPORT(CORE_ERROR, "%s", text);
}
