#include "core/exchange/IMPSINK.h"

#include <algorithm>
#include <cctype>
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
#include "core/storage/INFOBLK.h"
#include "core/storage/RECORDSET.h"
#include "core/view/COREAPP.h"
#include "orbel/DXFORM.h"
#include "platform/com/runtime.h"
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

// The transform named by the option's text before its first comma, made in process and
// given the text after it; none without a comma or when it cannot be made.
IMapImportTransform* CreateTransform(clsNamedValueArray* options) {
    if (!options) return nullptr;
    const clsNamedValue* option = nullptr;
    for (std::int32_t i = 0; i < options->GetCount() && !option; ++i) {
        const clsNamedValue& candidate = options->ElementAt(i);
        if (candidate.GetName() && platform::sys::equalsNoCase(candidate.GetName(), "HELMERTPARAMETERS"))
            option = &candidate;
    }
    if (!option || !option->IsText() || !option->GetText()) return nullptr;
    const std::string text = option->GetText();
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return nullptr;
    const std::u16string progid = platform::com::utf16_from_utf8(text.substr(0, comma));
    CLSID clsid{};
    if (FAILED(platform::com::CLSIDFromProgID(progid.c_str(), &clsid))) return nullptr;
    IMapImportTransform* transform = nullptr;
    if (FAILED(platform::com::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IMapImportTransform,
                                               reinterpret_cast<void**>(&transform))) ||
        !transform)
        return nullptr;
    platform::com::BStr parameters = platform::com::BStr::from_utf8(text.substr(comma + 1));
    transform->SetParameters(parameters.get());
    return transform;
}

// Letters or digits: shape names compare on nothing else, so a name without any would
// stand for every other such name.
bool IsGoodShapeName(const char* name) {
    if (!name) return false;
    for (const char* c = name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) return true;
    return false;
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
    auto keeper = platform::com::Ptr<IUnknown>::adopt(request.keeper);
    if (!request.recordset) return E_FAIL;
    IMapRecordset* recordset =
        keeper ? CreateRecordsetAccess(request.recordset, std::move(keeper))
               : CreateRecordsetAccess(std::unique_ptr<platform::dao::Recordset>(request.recordset));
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
    for (auto& [address, link] : m_Unadded) {
        clsDrawnObject* object = link.Get();
        if (object && object->GetRefCount() == 0) delete object;
    }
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
    IMapImportTransform* transform = CreateTransform(options);
    IMapImportFilter* transformFilter = nullptr;
    if (transform && FAILED(transform->QueryInterface(IID_IMapImportFilter, reinterpret_cast<void**>(&transformFilter))))
        transformFilter = nullptr;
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
        // The transform stands in for the filter and feeds the sink what the filter gives it.
        IMapImportFilter* importer = filter;
        if (transformFilter && SUCCEEDED(transform->SetImporter(filter))) importer = transformFilter;
        const std::int32_t before = m_pCreated->GetCount();
        const HRESULT hr = importer->Import(m_strFileName.c_str(), static_cast<IUnknown*>(this));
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
    if (transformFilter) transformFilter->Release();
    if (transform) transform->Release();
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

namespace {

// A new counted object (a shape, a container) asked for the interface: the caller gets the
// one reference, else the object goes and the refusal is answered. An answer that adds no
// reference (an identity query) would leave the caller nothing to hold, so it is refused.
template <class Object, class Count>
HRESULT HandOutCounted(Object* object, Count count, REFIID iid, void** out, HRESULT refusal) {
    const auto before = count(object);
    void* face = nullptr;
    const HRESULT hr = object->QueryInterface(iid, &face);
    const bool counted = SUCCEEDED(hr) && face && count(object) > before;
    // The making reference goes: the caller holds the one asked for, or nobody holds the
    // object and it goes with it.
    object->Release();
    if (!counted) return refusal;
    *out = face;
    return S_OK;
}

HRESULT HandOutShape(clsShape* shape, REFIID iid, void** out, HRESULT refusal) {
    shape->AddRef();
    return HandOutCounted(shape, [](clsShape* s) { return s->GetCOMRefCount(); }, iid, out, refusal);
}

HRESULT HandOutContainer(clsInfoBlocks* blocks, REFIID iid, void** out, HRESULT refusal) {
    return HandOutCounted(blocks, [](clsInfoBlocks* b) { return b->GetRefCount(); }, iid, out, refusal);
}

}  // namespace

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
        } else if (kind == CLSID_MapInfoBlocks) {
            // Not a drawn object: no area, properties or time stamp.
            const auto record = CopyRecord<clsInfoBlocksState>(state);
            auto* blocks = new clsInfoBlocks;
            blocks->SetTypeName(record.typeName);
            blocks->SetTypeCode(record.typeCode);
            return HandOutContainer(blocks, iid, out, E_NOINTERFACE);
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
        else if (classID == CLSID_MapVectorShape)
            return HandOutShape(new clsVectorShape(), iid, out, E_FAIL);
        else if (classID == CLSID_MapUnresolvedShape)
            return HandOutShape(new clsUnresolvedShape(), iid, out, E_FAIL);
        else if (classID == CLSID_MapInfoBlocks)
            return HandOutContainer(new clsInfoBlocks, iid, out, E_FAIL);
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
    m_Unadded[object] = clsWeakLink<clsDrawnObject>(object);
    return S_OK;
}

HRESULT clsImportSink::DoAddObject(IUnknown* object, const char* text) {
    if (!object) return E_INVALIDARG;
    if (clsDrawnObject* drawn = DrawnObjectBehind(object)) {
        if (text && text[0] == 1 && drawn->IsKindOf(CLASSID_SYMBOL)) return ExplodeSymbol(static_cast<clsSymbol*>(drawn));
        return AddDrawn(drawn);
    }
    if (text) {
        if (clsShape* shape = clsShape::FromInterface(object)) return AddShape(shape, text);
    }
    void* typed = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_TypedInfoBlock, &typed)) && typed) {
        auto* blocks = dynamic_cast<clsInfoBlocks*>(static_cast<clsInfoBlock*>(typed));
        if (!blocks || blocks->GetType() != INFO_BLOCKS_TYPE || !m_pArea) return E_FAIL;
        // The area takes a reference of its own and lets go of the block it had.
        return m_pArea->SetInfoObject(object);
    }
    return E_FAIL;
}

HRESULT clsImportSink::AddDrawn(clsDrawnObject* drawn) {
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

HRESULT clsImportSink::ExplodeSymbol(clsSymbol* symbol) {
    clsShape* shape = symbol->GetShape();
    clsFeatureList* members = shape ? shape->GetFeatureList() : nullptr;
    if (!members) return S_OK;  // a shape without members places nothing
    auto* vectorShape = static_cast<clsVectorShape*>(shape);

    clsDPoint at;
    symbol->GetPoint(0, &at);
    const double scaleX = symbol->GetScaleX();
    const double scaleY = symbol->GetScaleY();
    const BinaryAngle angle = symbol->GetAngle();
    const bool moves = at.x != 0.0 || at.y != 0.0;
    const bool turns = !(angle == 0 && scaleX == 1.0 && scaleY == 1.0);
    clsTransform placing;
    placing.ScaleRotateAbout(scaleX, scaleY, angle, at);
    auto place = [&](clsDrawnObject* member) {
        if (moves) {
            if (member->IsKindOf(CLASSID_FEATURE))
                static_cast<clsFeature*>(member)->TranslateBy(at);
            else
                member->Transform(clsTransform(1.0, 0.0, 0.0, 1.0, at.x, at.y), NOTIFY_TRANSFORMED);
        }
        if (turns) member->Transform(placing, NOTIFY_TRANSFORMED);
        member->SetID(NO_ID);
        member->SetAreaID(NO_ID);
    };

    // Only the exploding symbol holds the shape: the filter made it for this import, and
    // its members become the import's. Any other holder (a dictionary, other symbols) keeps
    // the shape whole, and the import gets copies.
    if (shape->GetCoreRefCount() > 1) {
        std::unique_ptr<clsList> copies(shape->CloneElements());
        const std::int32_t n = copies ? copies->GetCount() : 0;
        for (std::int32_t i = 0; i < n; ++i) {
            clsDrawnObject* copy = nullptr;
            copies->GetAt(i, &copy);
            if (!copy) continue;
            place(copy);
            const HRESULT hr = AddDrawn(copy);
            if (FAILED(hr)) {
                for (std::int32_t j = i; j < n; ++j) {
                    clsDrawnObject* rest = nullptr;
                    copies->GetAt(j, &rest);
                    delete rest;
                }
                return hr;
            }
        }
        return S_OK;
    }

    std::vector<clsDrawnObject*> taken;
    for (std::int32_t i = 0; i < members->GetCount(); ++i) {
        clsDrawnObject* member = nullptr;
        if (members->GetAt(i, &member) == 0 && member) taken.push_back(member);
    }
    for (clsDrawnObject* member : taken) {
        // Out of the shape before its key changes (the list is ordered by key); a member the
        // shape cannot give up is not taken.
        if (vectorShape->RemoveElement(member) != 0) return E_FAIL;
        // A member the import holds already stays the import's alone.
        if (m_Added.count(member)) return E_FAIL;
        place(member);
        const HRESULT hr = AddDrawn(member);
        if (FAILED(hr)) {
            delete member;
            return hr;
        }
    }
    vectorShape->RecomputeBounds();
    return S_OK;
}

HRESULT clsImportSink::AddShape(clsShape* shape, const char* name) {
    clsShapeDictionary* dictionary = m_pDoc ? m_pDoc->GetVectorShapes() : nullptr;
    if (!dictionary || !IsGoodShapeName(name)) return E_FAIL;
    if (dictionary->Find(name)) return E_FAIL;
    // A shape the dictionary holds keeps its name: the dictionary is ordered by names.
    if (dictionary->Find(shape->GetName()) == shape) return E_FAIL;
    const std::string previous = shape->GetNameRef();
    shape->SetName(name);
    if (dictionary->Add(shape) != 0) {
        shape->SetName(previous.c_str());
        return E_FAIL;
    }
    if (shape->GetClassID() == CLASSID_VECTOR_SHAPE) static_cast<clsVectorShape*>(shape)->RecomputeBounds();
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
