#include "core/document/COREDOC.h"

#include "core/document/UNDO.h"
#include "core/view/COREAPP.h"

// Bodies that need the drawn object's interface are filled in once it is in.

clsCoreDoc::clsCoreDoc()
    : m_ChangedFeatures(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr),
      m_pUndo(std::make_unique<clsUndoManager>()) {
    m_Areas[SYSTEM_AREA_ID] = true;
}

clsCoreDoc::~clsCoreDoc() {
    clsCoreApp* app = GetCoreApp();
    if (app && app->GetDoc() == this) app->SetDoc(nullptr);
}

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

void clsCoreDoc::BeginOperation(std::int32_t code) { m_Operations.push_back(code); }
void clsCoreDoc::EndOperation() {
    if (!m_Operations.empty()) m_Operations.pop_back();
}
bool clsCoreDoc::InOperation(const clsDrawnObject*) const { return false; }
void clsCoreDoc::GetOperations(std::int32_t* outer, std::int32_t* inner) const {
    if (outer) *outer = m_Operations.empty() ? 0 : m_Operations.front();
    if (inner) *inner = m_Operations.empty() ? 0 : m_Operations.back();
}
void clsCoreDoc::AddToChangedFeatures(clsDrawnObject*) {}
std::int32_t clsCoreDoc::AddFeature(clsDrawnObject*, std::int32_t) { return DOC_FAILED; }
std::int32_t clsCoreDoc::AssignFeatureUndoable(clsDrawnObject*, std::int32_t, std::int32_t, std::int32_t) {
    return DOC_FAILED;
}
std::int32_t clsCoreDoc::ReassignFeature(clsDrawnObject*, std::int32_t) { return DOC_FAILED; }
bool clsCoreDoc::RemoveFeatureForEdit(clsDrawnObject*, const Rectangle&, bool) { return false; }
bool clsCoreDoc::RemoveFeatureForEdit(clsDrawnObject*, std::int32_t, const clsDPoint&, const clsDPoint&, bool) {
    return false;
}
std::int32_t clsCoreDoc::CommitFeatureChange(clsDrawnObject*, std::int32_t) { return DOC_FAILED; }
std::int32_t clsCoreDoc::CanModifyFeature(clsDrawnObject*, std::int32_t) { return 1; }
std::int32_t clsCoreDoc::CheckFeatureUpdatable(clsDrawnObject*, const Rectangle&, std::int32_t, std::int32_t) {
    return DOC_REFUSED;
}
void clsCoreDoc::FeaturePropertyChanged(std::int32_t, clsDrawnObject*, std::int32_t) {}
bool clsCoreDoc::AddPending(clsDrawnObject*) { return false; }
bool clsCoreDoc::IsPending(const clsDrawnObject*) const { return false; }
clsDrawnObject* clsCoreDoc::TryFindFeature(std::int32_t, std::int32_t, const Rectangle*) const { return nullptr; }
bool clsCoreDoc::HoldsFeature(const clsDrawnObject*) const { return false; }
bool clsCoreDoc::IsUndoOpen() const { return m_pUndo->IsUndoing(); }
std::int32_t clsCoreDoc::NextFreeID(std::int32_t) const { return 1; }
void clsCoreDoc::RecordChanged(clsDrawnObject*) {}
