#include "core/document/COREDOC.h"

#include <algorithm>

#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/ATTRMAP.h"
#include "core/storage/DATASET.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/QUERY.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "orbel/COREVAR.h"

namespace {

bool IsFreshID(std::int32_t id) { return id == 0 || id == UNASSIGNED_LONG; }

// What the world data source tells the document: the areas its datasets announce join or
// leave the document; every notice then reaches the document's own receivers.
void HearWorld(std::int32_t code, void* parameter, void*, void* context, bool* stop) {
    auto* doc = static_cast<clsCoreDoc*>(context);
    if ((code == DSN_AREA_ADDED || code == DSN_AREA_DROPPED) && parameter) {
        auto* area = static_cast<clsArea*>(static_cast<clsDatasetPair*>(parameter)->second);
        if (code == DSN_AREA_ADDED)
            AddAreaToDoc(doc, area);
        else
            RemoveAreaFromDoc(doc, area);
    }
    if (doc->Notify(code, parameter) && stop) *stop = true;
}

// Only features count as changed in an operation; user objects do not.
bool CountsAsChanged(const clsDrawnObject* object) {
    return object && object->IsKindOf(CLASSID_FEATURE) && !object->IsKindOf(CLASSID_USER_OBJECT);
}

}  // namespace

clsCoreDoc::clsCoreDoc()
    : m_ChangedFeatures(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr),
      m_pUndo(std::make_unique<clsUndoManager>()),
      m_pDimensions(std::make_unique<clsDimensionList>()),
      m_pPropertyMap(std::make_unique<clsPropertyList>()) {
    m_Areas[SYSTEM_AREA_ID] = true;
    m_pMarkStore = std::make_unique<clsMarkStore>();
    m_pMarkStore->AddHandler(this, [](std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_MARKERS_CHANGED) static_cast<clsCoreDoc*>(context)->Notify(code, parameter);
    });
    auto* world = new clsWorldDataset(DATASET_ALLOCATE_ID);
    world->AddHandler(this, &HearWorld);
    m_pWorld.reset(world);
}

clsCoreDoc::~clsCoreDoc() {
    // The world goes first, while the document is whole and still current: the areas and
    // features of its datasets leave a document that is still there.
    m_pWorld.reset();
    clsCoreApp* app = GetCoreApp();
    // While its features go, no document is current: what they hand to the current
    // document (a dependant marked deleted joins its pending list) must not reach another
    // one, which would own it twice. Another current document comes back at the end.
    clsCoreDoc* other = app ? app->SetDoc(nullptr) : nullptr;
    if (other == this) other = nullptr;
    // Markers hold shapes of the document's dictionary: they go while it is still there.
    m_pMarkStore.reset();
    // Undo records may refer to the features: they go first.
    m_pUndo->ClearTransactions();
    m_pDimensions->RemoveAll();
    m_ChangedFeatures.RemoveAll();
    m_ChangedSet.clear();
    m_Operations.clear();
    // Taken out first, so that a listener that asks the document while a feature goes finds
    // it empty rather than half torn down.
    std::map<Key, clsDrawnObject*> features = std::move(m_Features);
    std::vector<clsDrawnObject*> pending = std::move(m_Pending);
    m_Features.clear();
    m_KeyOf.clear();
    m_Pending.clear();
    // Every feature is told it leaves before any goes, so that its dependants (annotation,
    // dimensions) let go of their targets while all of them still live, whatever their keys'
    // order.
    for (auto& [key, feature] : features) feature->NotifyRemoved();
    for (auto& [key, feature] : features) {
        feature->Release();
        pending.erase(std::remove(pending.begin(), pending.end(), feature), pending.end());
        delete feature;
    }
    for (clsDrawnObject* object : pending) delete object;
    if (other) app->SetDoc(other);
    // The attribute maps are shaped after the property map of the document that was current
    // when they loaded; nothing holds them between imports (features copy their lists), so
    // they go with any document and the next import loads them for its own.
    FreeAttributeMapCache();
}

// ---- Areas ----

std::int32_t clsCoreDoc::AddArea(std::int32_t areaID, bool writable) {
    if (areaID <= 0 || areaID == UNASSIGNED_LONG || m_Areas.count(areaID)) return DOC_FAILED;
    m_Areas[areaID] = writable;
    return DOC_DONE;
}

bool clsCoreDoc::HasArea(std::int32_t areaID) const { return m_Areas.count(areaID) != 0; }

bool clsCoreDoc::IsAreaWritable(std::int32_t areaID) const {
    auto it = m_Areas.find(areaID);
    return it != m_Areas.end() && it->second;
}

// ---- Operation bracket ----

void clsCoreDoc::BeginOperation(std::int32_t code) {
    if (m_Operations.empty()) {
        std::int32_t copy = code;
        NotifyDimensions(NOTIFY_OPERATION_BEGUN, &copy);
        Notify(NOTIFY_OPERATION_BEGUN, &copy);
        m_ChangedFeatures.RemoveAll();
        m_ChangedSet.clear();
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
    NotifyDimensions(NOTIFY_OPERATION_ENDED, &code);
    Notify(NOTIFY_OPERATION_ENDED, &code);
    // Listeners read the list while the end is broadcast; kept longer, it would point at
    // features that may since have been deleted.
    m_ChangedFeatures.RemoveAll();
    m_ChangedSet.clear();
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

void clsCoreDoc::ResortDimensions() {
    // The list is ordered by key: a dimension whose key changed is filed again. The
    // document's own hold keeps each alive while the list lets go.
    const std::vector<clsDrawnObject*> dimensions = DimensionsNow();
    m_pDimensions->RemoveAll();
    for (clsDrawnObject* dimension : dimensions) m_pDimensions->Add(dimension);
}

bool clsCoreDoc::InOperation(const clsDrawnObject* feature) const {
    if (m_Operations.empty()) return false;
    if (!feature) return !m_ChangedFeatures.IsEmpty();
    return m_ChangedSet.count(feature) != 0;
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
    if (m_Operations.empty() || !CountsAsChanged(feature) || m_ChangedSet.count(feature)) return;
    if (m_ChangedFeatures.Add(&feature) == LIST_DONE)
        m_ChangedSet.insert(feature);
    else
        CORE_REPORT(CORE_ERROR, "Failure to record changed feature %ld,%ld", static_cast<long>(feature->GetAreaID()),
                    static_cast<long>(feature->GetID()));
}

// ---- Features ----

std::int32_t clsCoreDoc::NextFreeID(std::int32_t areaID) const {
    // The walk starts where the last one ended: every ID below that is still taken.
    auto hint = m_FreeIDHint.find(areaID);
    std::int32_t id = hint == m_FreeIDHint.end() ? 1 : hint->second;
    for (auto it = m_Features.lower_bound({areaID, id}); it != m_Features.end() && it->first.first == areaID; ++it) {
        if (it->first.second != id) break;
        ++id;
    }
    m_FreeIDHint[areaID] = id;
    return id;
}

void clsCoreDoc::ReleaseID(std::int32_t areaID, std::int32_t id) {
    auto hint = m_FreeIDHint.find(areaID);
    if (hint != m_FreeIDHint.end() && id < hint->second) hint->second = std::max(id, 1);
}

std::int32_t clsCoreDoc::Enter(clsDrawnObject* feature, std::int32_t areaID, bool skipProtection) {
    if (!feature || HoldsFeature(feature)) return DOC_FAILED;
    if (!HasArea(areaID)) return DOC_REFUSED;
    if (areaID != SYSTEM_AREA_ID && !skipProtection && !IsAreaWritable(areaID)) return DOC_REFUSED;
    std::int32_t id = feature->GetID();
    if (IsFreshID(id)) {
        id = NextFreeID(areaID);
    } else if (m_Features.count({areaID, id})) {
        return DOC_FAILED;
    }
    feature->SetAreaID(areaID);
    feature->SetID(id);
    m_Features[{areaID, id}] = feature;
    m_KeyOf[feature] = {areaID, id};
    m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), feature), m_Pending.end());
    feature->AddRef();
    if (feature->IsKindOf(CLASSID_DIMENSION)) m_pDimensions->Add(feature);
    RecordChanged(feature);
    return DOC_DONE;
}

std::int32_t clsCoreDoc::AddFeature(clsDrawnObject* feature, std::int32_t) {
    if (!feature) return DOC_FAILED;
    const std::int32_t area = feature->GetAreaID() == UNASSIGNED_LONG ? m_nDefaultArea : feature->GetAreaID();
    return Enter(feature, area, false);
}

std::int32_t clsCoreDoc::AssignFeatureUndoable(clsDrawnObject* feature, std::int32_t areaHint, std::int32_t undoLabel,
                                               std::int32_t flag) {
    if (!feature) return DOC_FAILED;
    m_pUndo->Begin(undoLabel);
    std::int32_t area = feature->GetAreaID();
    if (area == UNASSIGNED_LONG) area = HasArea(areaHint) ? areaHint : m_nDefaultArea;
    const std::int32_t result = Enter(feature, area, flag != 0);
    if (result == DOC_REFUSED) {
        m_pUndo->Abort();
        feature->SetID(UNASSIGNED_LONG);
        AddPending(feature);
        // Still part of the operation: the bracket a change opened must see it to close.
        RecordChanged(feature);
    }
    m_pUndo->End();
    if (result != DOC_DONE && result != DOC_REFUSED) m_pUndo->Undo();
    return result;
}

std::int32_t clsCoreDoc::ReassignFeature(clsDrawnObject* feature, std::int32_t skipProtection) {
    auto held = feature ? m_KeyOf.find(feature) : m_KeyOf.end();
    if (held == m_KeyOf.end()) return DOC_FAILED;
    const std::int32_t area = feature->GetAreaID();
    if (!HasArea(area)) return DOC_REFUSED;
    if (area != SYSTEM_AREA_ID && !skipProtection && !IsAreaWritable(area)) return DOC_REFUSED;
    const Key oldKey = held->second;
    std::int32_t id = feature->GetID();
    if (Key{area, id} != oldKey) {
        m_Features.erase(oldKey);
        ReleaseID(oldKey.first, oldKey.second);
        // Two features never share a key: a taken or missing ID is replaced.
        if (IsFreshID(id) || m_Features.count({area, id})) id = NextFreeID(area);
        feature->SetID(id);
        m_Features[{area, id}] = feature;
        held->second = {area, id};
        if (feature->IsKindOf(CLASSID_DIMENSION)) ResortDimensions();
    }
    RecordChanged(feature);
    return DOC_DONE;
}

bool clsCoreDoc::RemoveFeatureForEdit(clsDrawnObject* feature, const Rectangle& affected, bool cancel) {
    bool allowed = false;
    if (feature) {
        // Offered for a change inside an operation: it counts as changed, refused or not.
        RecordChanged(feature);
        if (feature->GetAreaID() == SYSTEM_AREA_ID)
            allowed = CanModifyFeature(feature, 1) > 0;
        else
            allowed = CheckFeatureUpdatable(feature, affected, 1, 1) == DOC_DONE;
    }
    if (!allowed && cancel) m_pUndo->Undo();
    return allowed;
}

bool clsCoreDoc::RemoveFeatureForEdit(clsDrawnObject* feature, std::int32_t vertex, const clsDPoint& oldPoint,
                                      const clsDPoint& newPoint, bool cancel) {
    Rectangle affected;
    if (feature) {
        const std::int32_t count = feature->GetCount();
        const bool closed = feature->IsClosed();
        clsDPoint around[4] = {oldPoint, newPoint, oldPoint, oldPoint};
        if (count > 0) {
            const std::int32_t last = count - 1;
            const std::int32_t before = vertex > 0 ? vertex - 1 : (closed ? last : 0);
            const std::int32_t after = vertex < last ? vertex + 1 : (closed ? 0 : last);
            feature->GetPoint(before, &around[2]);
            feature->GetPoint(after, &around[3]);
        }
        affected = Rectangle(around, 4);
    }
    return RemoveFeatureForEdit(feature, affected, cancel);
}

std::int32_t clsCoreDoc::CommitFeatureChange(clsDrawnObject* feature, std::int32_t skipProtection) {
    m_pUndo->Begin(UNDO_REASSIGN_FEATURE);
    const std::int32_t result = ReassignFeature(feature, skipProtection);
    if (result != DOC_DONE) m_pUndo->Abort();
    m_pUndo->End();
    return result;
}

std::int32_t clsCoreDoc::CanModifyFeature(clsDrawnObject* feature, std::int32_t) {
    if (!feature) return 0;
    const clsProperty* property = feature->GetEffectiveProperty(LOCK_PROPERTY_SET);
    return (property && property->IsLocked()) ? 0 : 1;
}

std::int32_t clsCoreDoc::CheckFeatureUpdatable(clsDrawnObject* feature, const Rectangle&, std::int32_t lockCheck,
                                               std::int32_t report) {
    if (!feature) return DOC_REFUSED;
    if (lockCheck && CanModifyFeature(feature, report) <= 0) return DOC_REFUSED;
    return IsAreaWritable(feature->GetAreaID()) ? DOC_DONE : DOC_REFUSED;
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

clsDrawnObject* clsCoreDoc::TryFindFeature(std::int32_t id, std::int32_t areaID, const Rectangle*) const {
    auto it = m_Features.find({areaID, id});
    return it == m_Features.end() ? nullptr : it->second;
}

bool clsCoreDoc::HoldsFeature(const clsDrawnObject* feature) const { return m_KeyOf.count(feature) != 0; }

bool clsCoreDoc::IsUndoOpen() const { return m_pUndo->IsUndoing(); }

// ---- Queries and links ----

std::int32_t clsCoreDoc::RunQuery(clsQuery* query, std::int32_t flags) {
    if (!query) return 0;
    clsDataset* world = GetWorldDataSource();
    // A snapshot: a query's visit must not see the table change under it. A held object
    // that the world's datasets hold as well is theirs to offer, so it is offered once.
    std::vector<clsDrawnObject*> objects;
    objects.reserve(m_Features.size());
    {
        // Asking the datasets about a feature they do not hold is no fault to report.
        const bool report = SetFeatureLookupReport(false);
        for (const auto& entry : m_Features) {
            clsDrawnObject* object = entry.second;
            if (world && world->FindFeatureResident(object->GetID(), object->GetAreaID(), nullptr) == object) continue;
            objects.push_back(object);
        }
        SetFeatureLookupReport(report);
    }
    // One run: the datasets do not begin or end the query themselves.
    query->Begin();
    std::int32_t result = DS_OK;
    for (clsDrawnObject* object : objects) {
        if (query->IsCancelled() || query->Examine(object)) {
            result = DS_STOP;
            break;
        }
    }
    if (result == DS_OK && query->IsCancelled()) result = DS_STOP;
    if (result == DS_OK && world) {
        const auto wordFlags = static_cast<std::int16_t>(flags);
        auto* worldDataset = dynamic_cast<clsWorldDataset*>(world);
        result = worldDataset ? worldDataset->RunQueryOverChildren(query, wordFlags) : world->AcceptQuery(query, wordFlags);
    }
    query->End();
    return result;
}

std::int16_t clsCoreDoc::GetCurrentSequence(std::int32_t propertySet) const {
    auto it = m_Sequences.find(propertySet);
    return it == m_Sequences.end() ? UNKNOWN_SEQUENCE : static_cast<std::int16_t>(it->second);
}

void clsCoreDoc::SetCurrentSequence(std::int32_t propertySet, std::uint16_t sequence) {
    m_Sequences[propertySet] = static_cast<std::uint16_t>(sequence & PROPERTY_SEQUENCE_MASK);
}

void clsCoreDoc::RefreshProperties(std::int32_t propertySet, clsFeatureList* list) {
    if (!list || list->GetCount() == 0) return;
    DeliverRefresh({list, propertySet, GetCurrentSequence(propertySet)});
}

void clsCoreDoc::AnnounceFeatures(clsFeatureList* list) {
    if (!list || list->GetCount() == 0) return;
    DeliverRefresh({list, 5, 63});
}

void clsCoreDoc::DeliverRefresh(clsPropertyRefresh refresh) {
    if (clsDataset* world = GetWorldDataSource()) {
        world->Lock();
        world->Notify(NOTIFY_REFRESH_PROPERTIES, &refresh);
        world->Unlock();
    } else {
        Notify(NOTIFY_REFRESH_PROPERTIES, &refresh);
    }
}

void clsCoreDoc::FlushPendingFeatures() {}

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

void clsCoreDoc::CollectLinkedFeatures(clsDrawnObject* feature, std::int32_t vertex,
                                       std::vector<clsLinkedVertex>* out) const {
    clsDPoint at;
    if (!feature || !out || feature->GetPoint(vertex, &at) != 0) return;
    for (const auto& entry : m_Features) {
        clsDrawnObject* other = entry.second;
        if (other == feature || !other->IsKindOf(CLASSID_FEATURE)) continue;
        const std::int32_t n = other->GetCount();
        for (std::int32_t i = 0; i < n; ++i) {
            clsDPoint q;
            if (other->GetPoint(i, &q) == 0 && q == at) out->push_back(clsLinkedVertex{other, i});
        }
    }
}
