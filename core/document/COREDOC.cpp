#include "core/document/COREDOC.h"

#include <algorithm>

#include "core/automation/OABASE_LIVE.h"
#include "core/automation/OASINK.h"
#include "core/document/ACTX.h"
#include "core/document/FREEENDS.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/ATTRMAP.h"
#include "core/storage/CDFILE.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/QUERY.h"
#include "core/storage/WORLDDS.h"
#include "core/objects/SHAPE.h"
#include "core/view/BMPFILE.h"
#include "core/view/BUSY.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/COREVAR.h"

namespace {

// Only features count as changed in an operation; user objects do not.
bool CountsAsChanged(const clsDrawnObject* object) {
    return object && object->IsKindOf(CLASSID_FEATURE) && !object->IsKindOf(CLASSID_USER_OBJECT);
}

// The exit check's census: each object counts in the first of these classes it belongs to.
void ReportLeftOver(const char* text, const std::vector<clsDrawnObject*>& objects) {
    static constexpr std::int32_t kClasses[] = {CLASSID_DIMENSION, CLASSID_POLYLINE, CLASSID_TEXT,
                                                CLASSID_SYMBOL, CLASSID_USER_OBJECT};
    long counts[6] = {};
    for (const clsDrawnObject* object : objects) {
        std::size_t slot = 5;
        for (std::size_t i = 0; i < 5; ++i)
            if (object && object->IsKindOf(kClasses[i])) {
                slot = i;
                break;
            }
        ++counts[slot];
    }
    CORE_REPORT(CORE_WARNING, "%s\n0x%lx=%ld, 0x%lx=%ld, 0x%lx=%ld\n0x%lx=%ld, 0x%lx=%ld, 0x%lx=%ld", text,
                static_cast<long>(kClasses[0]), counts[0], static_cast<long>(kClasses[1]), counts[1],
                static_cast<long>(kClasses[2]), counts[2], static_cast<long>(kClasses[3]), counts[3],
                static_cast<long>(kClasses[4]), counts[4], 0L, counts[5]);
}

clsProperty GridProperty(std::uint16_t lineStyle) {
    return clsProperty(0, 0, lineStyle, 15, 0, 0, 0, clsPropertyFlags{true, true, true, false, false});
}

}  // namespace

bool DocumentShuttingDown = false;

clsGrid::clsGrid() : outline(0, -2, 0, 15, 0, 0, 0, clsPropertyFlags{}), major(GridProperty(0)), minor(GridProperty(2)) {}

void clsDatasetDeleter::operator()(clsDataset* dataset) const noexcept { delete dataset; }

// The lists, the attribute block and the liveness token are held through pointers, so that
// including COREDOC.h brings none of their classes.
clsCoreDoc::clsCoreDoc()
    : m_pDragCompanions(std::make_unique<clsFeatureList>()),
      m_pNewFeatures(std::make_unique<clsFeatureList>()),
      m_pChangedFeatures(std::make_unique<clsFeatureList>()),
      m_pUndo(std::make_unique<clsUndoManager>()),
      m_pDimensions(std::make_unique<clsDimensionList>()),
      m_pPropertyMap(std::make_unique<clsPropertyList>()),
      m_pAttributeBlock(std::make_unique<clsAttributeBlock>(clsAttributeBlock{nullptr, nullptr, 0, UNASSIGNED_LONG})),
      m_pLiveness(std::make_unique<clsLiveness>()) {
    m_pChangedFeatures->SetOwnsObjects(true);
    for (auto& picture : m_FillPictures) picture = std::make_unique<clsBitmapTriple>();
    m_pSystemPicture = std::make_unique<clsBitmapTriple>();
    auto* world = new clsWorldDataset(DATASET_ALLOCATE_ID);
    world->AddHandler(static_cast<clsNotifyObject*>(this), GetNotifyCallback());
    m_pWorld.reset(world);
    m_pUndo->AddHandler(static_cast<clsNotifyObject*>(this), GetNotifyCallback());
    m_Taps.AddHandler(static_cast<clsNotifyObject*>(this), GetNotifyCallback());
    m_pMarkStore = std::make_unique<clsMarkStore>();
    m_pMarkStore->AddHandler(static_cast<clsNotifyObject*>(this), GetNotifyCallback());
    // Only the colour: a reference property keeps what its style ID gives.
    if (!m_AreaAnnotationProperty.IsReference()) m_AreaAnnotationProperty.SetColor(0xAAAAAA);
    if (clsCoreApp* app = GetCoreApp()) app->RegisterDocument(this);
}

clsCoreDoc::~clsCoreDoc() {
    // A transfer over this document ends with it: nothing a format library holds may lead
    // back into it.
    if (clsFormatDll* transfer = GetFormatDll(); transfer->GetDoc() == this) {
        transfer->EndExport();
        transfer->Bind(nullptr);
    }
    m_pLiveness->Clear();
    DocumentShuttingDown = true;
    SetCoreGlobal(ReferenceReportMode, m_bCoreWarningsOnShutdown ? REFERENCE_REPORT_FIRST : REFERENCE_REPORT_NONE);
    m_pUndo->RemoveHandler(static_cast<clsNotifyObject*>(this));
    m_Taps.RemoveHandler(static_cast<clsNotifyObject*>(this));
    ResetOperationLists();
    // The selections hold references on features: they let go while the world is whole.
    ReleaseSelections();
    // While its features go, no document is current: what they hand to the current
    // document (a dependant marked deleted joins its pending list) must not reach this one,
    // whose world destroys it, nor another one, which would own it twice. Another current
    // document comes back at the end.
    clsCoreApp* app = GetCoreApp();
    clsCoreDoc* other = app ? app->SetDoc(nullptr) : nullptr;
    if (other == this) other = nullptr;
    // The world goes first, while the document is whole: the areas of its datasets leave a
    // document that is still there.
    ForgetWorldObjects();
    m_pWorld.reset();
    // Markers hold shapes of the document's dictionary: they go while it is still there.
    m_pMarkStore.reset();
    if (m_bCoreWarningsOnShutdown && !m_Pending.empty())
        ReportLeftOver("Deferred-destruction list non-empty on exit.", m_Pending);
    // Undo records may refer to the features: they go first.
    m_pUndo->ClearTransactions();
    m_pDimensions->RemoveAll();
    m_Operations.clear();
    if (!m_Connected.empty()) CORE_REPORT(CORE_WARNING, "Registered connections on exit!");
    m_Connected.clear();
    // Taken out first, so that a listener that asks the document while one goes finds the
    // list empty rather than half torn down.
    std::vector<clsDrawnObject*> pending = std::move(m_Pending);
    m_Pending.clear();
    for (clsDrawnObject* object : pending) delete object;
    // Features still waiting in the import batch are the document's.
    if (std::unique_ptr<clsList> batch = std::move(m_pImportList))
        for (std::int32_t i = 0; i < batch->GetCount(); ++i) {
            clsDrawnObject* feature = nullptr;
            if (batch->GetAt(i, &feature) == 0 && feature) ReleaseFeature(feature);
        }
    PurgeReferencedList();
    if (m_bCoreWarningsOnShutdown && !m_Referenced.empty())
        ReportLeftOver("Referenced-destruction list non-empty on exit.", m_Referenced);
    // What is still referenced belongs to whoever holds it now.
    m_Referenced.clear();
    if (app) {
        app->UnregisterDocument(this);
        if (other) app->SetDoc(other);
    }
    // The busy cursor a view of this document started ends with it (one level; none at rest).
    EndBusy();
    // The attribute maps are shaped after the property map of the document that was current
    // when they loaded; nothing holds them between imports (features copy their lists), so
    // they go with any document and the next import loads them for its own.
    FreeAttributeMapCache();
    ReleaseEndJunctions();
    SetCoreGlobal(ReferenceReportMode, REFERENCE_REPORT_ALL);
    DocumentShuttingDown = false;
}

// ---- Operation bracket ----

void clsCoreDoc::BeginOperation(std::int32_t code) {
    if (m_Operations.empty()) {
        std::int32_t copy = code;
        NotifySelf(NOTIFY_OPERATION_BEGUN, &copy);
        if (clsCoreApp* app = GetCoreApp()) app->BeginDbTransaction();
        ResetOperationLists();
    }
    m_Operations.push_back(code);
}

void clsCoreDoc::EndOperation() {
    if (m_Operations.empty()) {
        CORE_REPORT(CORE_ERROR, "EndOperation called without Begin");
        return;
    }
    std::int32_t code = m_Operations.back();
    m_Operations.pop_back();
    if (!m_Operations.empty()) return;
    NotifySelf(NOTIFY_OPERATION_ENDED, &code);
    if (clsCoreApp* app = GetCoreApp()) app->CommitDbTransaction();
}

void clsCoreDoc::ResetOperationLists() {
    m_pNewFeatures->RemoveAll();
    // The copies belong to the list.
    std::vector<clsDrawnObject*> copies;
    for (std::int32_t i = 0; i < m_pChangedFeatures->GetCount(); ++i) {
        clsDrawnObject* copy = nullptr;
        if (m_pChangedFeatures->GetAt(i, &copy) == 0 && copy) copies.push_back(copy);
    }
    m_pChangedFeatures->Clear();
    for (clsDrawnObject* copy : copies) {
        copy->Release();
        delete copy;
    }
}

std::vector<clsDrawnObject*> clsCoreDoc::DimensionsNow() const {
    std::vector<clsDrawnObject*> dimensions;
    for (std::int32_t i = 0; i < m_pDimensions->GetCount(); ++i) {
        clsDrawnObject* dimension = nullptr;
        if (m_pDimensions->GetAt(i, &dimension) == 0 && dimension) dimensions.push_back(dimension);
    }
    return dimensions;
}

void clsCoreDoc::NotifyDimensions(std::int32_t code, void* parameter) {
    // A snapshot: a dimension may leave the list while it hears the notification.
    for (clsDrawnObject* dimension : DimensionsNow()) {
        if (!HoldsFeature(dimension)) continue;
        bool stop = false;
        dimension->OnNotify(code, parameter, this, &stop);
    }
}


bool clsCoreDoc::InOperation(std::int32_t code) const {
    if (code == 0) return !m_Operations.empty();
    return std::find(m_Operations.begin(), m_Operations.end(), code) != m_Operations.end();
}

bool clsCoreDoc::IsChangedInOperation(const clsDrawnObject* feature) const {
    if (m_Operations.empty()) return false;
    if (!feature) return m_pNewFeatures->GetCount() > 0 || m_pChangedFeatures->GetCount() > 0;
    return m_pNewFeatures->ContainsKey(feature->GetID(), feature->GetAreaID()) ||
           m_pChangedFeatures->ContainsKey(feature->GetID(), feature->GetAreaID());
}

void clsCoreDoc::GetOperations(std::int32_t* outer, std::int32_t* inner) const {
    if (outer) *outer = m_Operations.empty() ? 0 : m_Operations.front();
    if (inner) *inner = m_Operations.empty() ? 0 : m_Operations.back();
}

void clsCoreDoc::AddToChangedFeatures(clsDrawnObject* feature) {
    if (m_Operations.empty()) {
        CORE_REPORT(CORE_ERROR, "AddToChangedFeatures called outside operation xaction!");
        return;
    }
    RecordChanged(feature);
}

void clsCoreDoc::RecordChanged(clsDrawnObject* feature) {
    if (m_Operations.empty() || !CountsAsChanged(feature)) return;
    const std::int32_t id = feature->GetID();
    const std::int32_t area = feature->GetAreaID();
    // A feature made in this operation has no earlier state; the first copy stays.
    if (m_pNewFeatures->ContainsKey(id, area) || m_pChangedFeatures->ContainsKey(id, area)) return;
    clsDrawnObject* copy = feature->CopyForUndo();
    if (copy && m_pChangedFeatures->Add(copy) == 0) return;
    CORE_REPORT(CORE_ERROR, "Failure to record changed feature %ld,%ld", static_cast<long>(area), static_cast<long>(id));
    delete copy;
}

void clsCoreDoc::AddToNewFeatures(clsDrawnObject* feature) {
    if (m_Operations.empty() || !feature || m_pNewFeatures->Contains(feature)) return;
    if (m_pNewFeatures->Add(feature) != 0)
        CORE_REPORT(CORE_ERROR, "Failure to record new feature %ld,%ld", static_cast<long>(feature->GetAreaID()),
                    static_cast<long>(feature->GetID()));
}

// ---- Features ----

void clsCoreDoc::AnnounceAdded(clsDrawnObject* feature) {
    clsFeatureAdded added{feature, nullptr};
    NotifySelf(NOTIFY_FEATURE_ADDED, &added);
}

void clsCoreDoc::ForgetWorldObjects() {
    ResetOperationLists();
    ForgetSelectedObjects(UNASSIGNED_LONG);
    // A pending object the world holds as well is the world's to destroy.
    std::erase_if(m_Pending, [this](const clsDrawnObject* object) { return HoldsFeature(object); });
    m_pDimensions->RemoveAll();
    // Its datasets go connected, without telling: their data sources go with them. Records
    // waiting for ConnectToNew are the document's and stay.
    std::erase_if(m_Connected, [this](const clsDatasource* source) { return !IsWaitingDatasource(source); });
}

void clsCoreDoc::SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter> world) {
    ForgetWorldObjects();
    m_pWorld = std::move(world);
}

clsWorldDataset* clsCoreDoc::World() const { return dynamic_cast<clsWorldDataset*>(m_pWorld.get()); }

std::int32_t clsCoreDoc::AddToWorld(clsDrawnObject* feature) {
    if (!feature || !m_pWorld || m_pWorld->AddFeature(feature) != DS_OK) return DOC_FAILED;
    if (feature->IsKindOf(CLASSID_DIMENSION) && !m_pDimensions->Contains(feature)) m_pDimensions->Add(feature);
    return DOC_DONE;
}

std::int32_t clsCoreDoc::RemoveFromWorld(clsDrawnObject* feature) {
    if (!HoldsFeature(feature) || m_pWorld->RemoveFeature(feature) != DS_OK) return DOC_FAILED;
    if (feature->IsKindOf(CLASSID_DIMENSION) && m_pDimensions->Contains(feature)) m_pDimensions->Remove(feature);
    return DOC_DONE;
}

std::int32_t clsCoreDoc::RemoveFromWorldByKey(std::int32_t areaID, std::int32_t id) {
    return RemoveFromWorld(TryFindFeature(id, areaID, nullptr));
}

void clsCoreDoc::ReleaseFeature(clsDrawnObject* object) {
    if (!object) return;
    if (object->GetRefCount() <= 0) {
        m_Referenced.erase(std::remove(m_Referenced.begin(), m_Referenced.end(), object), m_Referenced.end());
        delete object;
        return;
    }
    if (!IsParked(object)) m_Referenced.push_back(object);
}

void clsCoreDoc::PurgeReferencedList() {
    // A destructor may release further parked objects: walk a snapshot.
    std::vector<clsDrawnObject*> parked = m_Referenced;
    for (clsDrawnObject* object : parked) {
        if (object->GetRefCount() > 0 || !IsParked(object)) continue;
        m_Referenced.erase(std::remove(m_Referenced.begin(), m_Referenced.end(), object), m_Referenced.end());
        delete object;
    }
}

bool clsCoreDoc::IsParked(const clsDrawnObject* object) const {
    return std::find(m_Referenced.begin(), m_Referenced.end(), object) != m_Referenced.end();
}

void clsCoreDoc::FeaturePropertyChanged(std::int32_t, clsDrawnObject* feature, std::int32_t) { RecordChanged(feature); }

bool clsCoreDoc::AddPending(clsDrawnObject* object) {
    if (!object) return false;
    if (IsPending(object)) return true;
    m_Pending.push_back(object);
    return false;
}

bool clsCoreDoc::IsPending(const clsDrawnObject* object) const {
    return std::find(m_Pending.begin(), m_Pending.end(), object) != m_Pending.end();
}

clsDrawnObject* clsCoreDoc::TryFindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* location) const {
    if (!m_pWorld || id == UNASSIGNED_LONG || areaID == UNASSIGNED_LONG) return nullptr;
    const bool report = SetFeatureLookupReport(false);
    clsDrawnObject* found = m_pWorld->FindFeature(id, areaID, location);
    SetFeatureLookupReport(report);
    // A feature waiting in the import batch is found there.
    return found ? found : FindImportedFeature(areaID, id);
}

clsDrawnObject* clsCoreDoc::FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* location) const {
    if (!m_pWorld || id == UNASSIGNED_LONG || areaID == UNASSIGNED_LONG) return nullptr;
    clsDrawnObject* found = m_pWorld->FindFeature(id, areaID, location);
    return found ? found : FindImportedFeature(areaID, id);
}

bool clsCoreDoc::HoldsFeature(const clsDrawnObject* feature) const {
    if (!feature || !m_pWorld) return false;
    const bool report = SetFeatureLookupReport(false);
    const bool held = m_pWorld->FindFeatureResident(feature->GetID(), feature->GetAreaID(), nullptr) == feature;
    SetFeatureLookupReport(report);
    return held;
}

std::int32_t clsCoreDoc::GetFeatureCount() const {
    return m_pWorld ? std::max(0, m_pWorld->GetFeatureCount(UNASSIGNED_AREA_ID)) : 0;
}

clsArea* clsCoreDoc::GetArea(std::int32_t areaID) const { return m_pWorld ? m_pWorld->GetArea(areaID) : nullptr; }

bool clsCoreDoc::IsUndoing() const { return m_pUndo->IsUndoing(); }

bool clsCoreDoc::IsUndoOpen() { return m_pUndo->IsTransactionOpen(); }

// ---- The document's own values ----

void clsCoreDoc::SetBackgroundColor(std::uint32_t rgb) {
    m_nBackgroundColor = rgb;
    Notify(NOTIFY_COLOURS_CHANGED, nullptr);
}

void clsCoreDoc::SetReadOnlyColor(std::int32_t rgb) {
    m_nReadOnlyColor = rgb;
    Notify(NOTIFY_COLOURS_CHANGED, nullptr);
}

void clsCoreDoc::RefreshMarkup(std::int32_t level) {
    const auto l = static_cast<std::int16_t>(level);
    if (l < 0 || l >= 5) return;
    const unsigned shift = 5u * static_cast<unsigned>(l);
    std::uint32_t counter = ((m_nMarkupWord >> shift) & 0x1Fu) + 1;
    if (counter > 30) counter = 2;
    m_nMarkupWord = (m_nMarkupWord & ~(0x1Fu << shift)) | counter << shift;
    Notify(NOTIFY_REDRAW_ALL, nullptr);
}

void clsCoreDoc::SetMarkupFilterMask(std::uint32_t mask) {
    bool cameOn = false;
    for (unsigned level = 0; level < 5; ++level) {
        const std::uint32_t field = 0x1Fu << (5 * level);
        if (!(mask & field)) continue;
        mask |= field;
        if (!(m_nMarkupFilterMask & field)) cameOn = true;
    }
    m_nMarkupFilterMask = mask;
    if (cameOn) Notify(NOTIFY_REDRAW_ALL, nullptr);
}

clsBitmapTriple* clsCoreDoc::GetFillPicture(std::int32_t style) const {
    return style >= 0 && style < 32 ? m_FillPictures[style].get() : nullptr;
}

clsShape* clsCoreDoc::FindShape(const char* name) {
    clsShapeDictionary* shapes = name ? GetShapeDictionary() : nullptr;
    return shapes ? shapes->Find(name) : nullptr;
}

// ---- Queries and links ----

std::int32_t clsCoreDoc::RunQuery(clsQuery* query, std::int32_t flags) {
    if (!query) return 0;
    if (m_bLimitedToSelection) {
        std::int32_t result = 0;
        if (m_pSecondList && m_bUseSecondList) result = m_pSecondList->Query(query);
        if (m_pActiveSelection) result = m_pActiveSelection->Query(query);
        return result;
    }
    if (query->GetContext().TestReadOnly(this) != qryMatch) return 0;
    clsDataset* world = GetWorldDataSource();
    // One run: the datasets do not begin or end the query themselves.
    query->Begin();
    std::int32_t result = query->IsCancelled() ? DS_STOP : DS_OK;
    if (result == DS_OK && world) {
        const auto wordFlags = static_cast<std::int16_t>(flags);
        auto* worldDataset = dynamic_cast<clsWorldDataset*>(world);
        result = worldDataset ? worldDataset->RunQueryOverChildren(query, wordFlags) : world->AcceptQuery(query, wordFlags);
    }
    query->End();
    return result;
}

void clsCoreDoc::BuildImportOptions(clsNamedValueArray* options) {
    if (!options) return;
    options->SetValue(clsNamedVariant("UNITS", MakeDoubleVariant(m_dImportUnits)));
    options->SetValue(clsNamedVariant("READZ", MakeBoolVariant(true)));
    options->SetValue(clsNamedVariant("UNITSPERMETRE", MakeDoubleVariant(1000000.0)));
    options->SetValue(clsNamedVariant("EXPLODEDXFBLOCKS", MakeBoolVariant(m_bExplodeDXFBlocks)));
    options->SetValue(clsNamedVariant("INIFILEPATH", MakeOwnedTextVariant(m_strIniFileName.c_str())));
    options->SetValue(clsNamedVariant("USETRUEARCS", MakeBoolVariant(m_bTrueArcs)));
    if (!m_strHelmert.empty()) {
        options->SetValue(clsNamedVariant("HELMERTPARAMETERS", MakeOwnedTextVariant(m_strHelmert.c_str())));
        m_strHelmert.clear();
    }
}

void clsCoreDoc::CollectLinkedFeatures(clsDrawnObject* feature, std::int32_t value,
                                       std::vector<clsFeatureStamp>* out) {
    if (!feature || !out) return;
    const std::int32_t areaID = feature->GetAreaID();
    const std::int32_t id = feature->GetID();
    std::vector<std::int32_t> triplets{areaID, id, value};
    clsLinkedFeatureRequest request{REQUEST_LINKED_FEATURES, nullptr, &triplets};
    Notify(NOTIFY_DOCUMENT_REQUEST, &request);
    // A list the host left in any other shape says nothing reliable about any triplet.
    if (triplets.size() % 3 != 0) return;
    for (std::size_t i = 0; i < triplets.size(); i += 3) {
        if (triplets[i] == areaID && triplets[i + 1] == id) continue;
        clsDrawnObject* linked = TryFindFeature(triplets[i + 1], triplets[i], nullptr);
        if (linked) out->push_back(clsFeatureStamp{linked, triplets[i + 2], linked->GetTimestamp().GetValue()});
    }
}
