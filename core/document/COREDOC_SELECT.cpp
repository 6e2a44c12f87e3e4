// The document's selections: the active one, the named ones, selecting by taps, the
// transformation point and what a drag moves along; see core/document/README.md.
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/HDETECT.h"
#include "core/storage/QUERY.h"

namespace {

constexpr const char* DEFAULT_SELECTION = "Default";

Rectangle MarkerAt(const clsDPoint& point) { return Rectangle(point, 1.0, 1.0); }

}  // namespace

// ---- The selections ----

clsSelection* clsCoreDoc::MakePlaceholderSelection() {
    auto* placeholder = new clsSelection(this);
    placeholder->AddHandler(static_cast<clsNotifyObject*>(this), GetNotifyCallback());
    m_pPlaceholderSelection = placeholder;
    return placeholder;
}

clsSelection* clsCoreDoc::NewSelection(const char* name) {
    if (!name) return nullptr;
    // A second selection under a name would be unreachable and never tick: the first stays.
    if (clsSelection* existing = FindSelection(name)) return existing;
    auto* selection = new clsSelection(this, name);
    m_Selections[name] = selection;
    selection->AddHandler(static_cast<clsNotifyObject*>(this), GetNotifyCallback());
    return selection;
}

clsSelection* clsCoreDoc::FindSelection(const char* name) const {
    if (!name) return nullptr;
    const auto found = m_Selections.find(name);
    return found == m_Selections.end() ? nullptr : found->second;
}

std::int32_t clsCoreDoc::DestroySelection(clsSelection* selection) {
    if (!selection || selection != FindSelection(selection->GetName().c_str())) return -3;
    selection->Deactivate();
    selection->RemoveAll();
    delete selection;  // leaves the map and makes "Default" active again
    return 0;
}

clsSelection* clsCoreDoc::MakeDefaultSelection() {
    if (clsSelection* existing = FindSelection(DEFAULT_SELECTION)) {
        m_pActiveSelection = existing;
        return existing;
    }
    if (clsSelection* placeholder = m_pPlaceholderSelection) {
        placeholder->RemoveHandler(static_cast<clsNotifyObject*>(this));
        placeholder->RemoveAll();
        delete placeholder;
    }
    clsSelection* selection = NewSelection(DEFAULT_SELECTION);
    selection->SetDefaultBlinkAppearance();
    m_pActiveSelection = selection;
    return selection;
}

void clsCoreDoc::SetActiveSelection(clsSelection* selection) {
    m_pActiveSelection = selection ? selection : FindSelection(DEFAULT_SELECTION);
}

void clsCoreDoc::AddToActiveSelection(clsFeatureList* list) {
    clsSelection* selection = GetActiveSelection();
    if (!selection || !list) return;
    selection->AddList(list);
    selection->Activate();
}

std::int32_t clsCoreDoc::ActivateSelection(const char* name) {
    clsSelection* selection = FindSelection(name);
    if (!selection) return -3;
    selection->Activate();
    return 0;
}

void clsCoreDoc::ForgetSelection(clsSelection* selection) {
    for (auto it = m_Selections.begin(); it != m_Selections.end();)
        it = it->second == selection ? m_Selections.erase(it) : std::next(it);
    if (m_pActiveSelection == selection) m_pActiveSelection = nullptr;
    if (m_pPlaceholderSelection == selection) m_pPlaceholderSelection = nullptr;
}

void clsCoreDoc::ForgetSelectedObjects(std::int32_t areaID) {
    std::vector<clsSelection*> all;
    for (auto& [name, selection] : m_Selections) all.push_back(selection);
    if (m_pPlaceholderSelection) all.push_back(m_pPlaceholderSelection);
    for (clsSelection* selection : all) {
        if (areaID == UNASSIGNED_LONG) {
            selection->RemoveAll();
            continue;
        }
        std::vector<clsDrawnObject*> leaving;
        for (std::int32_t i = 0; i < selection->GetCount(); ++i) {
            clsDrawnObject* member = nullptr;
            if (selection->GetAt(i, &member) == 0 && member && member->GetAreaID() == areaID) leaving.push_back(member);
        }
        for (clsDrawnObject* member : leaving) selection->Remove(member);
    }
}

void clsCoreDoc::ReleaseSelections() {
    std::vector<clsSelection*> named;
    for (auto& [name, selection] : m_Selections) named.push_back(selection);
    for (clsSelection* selection : named) {
        selection->Deactivate();
        selection->RemoveHandler(static_cast<clsNotifyObject*>(this));
        selection->RemoveAll();
    }
    // Out of the map first: none of them may come back as "Default" while the others go.
    m_Selections.clear();
    for (clsSelection* selection : named) delete selection;
    if (clsSelection* placeholder = m_pPlaceholderSelection) {
        placeholder->RemoveHandler(static_cast<clsNotifyObject*>(this));
        placeholder->RemoveAll();
        delete placeholder;
    }
    m_pActiveSelection = nullptr;
    m_pDragCompanions->RemoveAll();
}

void clsCoreDoc::DispatchSelectionTimer(std::uint16_t timerID) {
    std::vector<clsSelection*> named;
    for (auto& [name, selection] : m_Selections) named.push_back(selection);
    for (clsSelection* selection : named) selection->OnEffectTimer(timerID);
}

void clsCoreDoc::RedrawSelectionPhase(clsSelection* selection, std::int32_t phase) {
    if (!selection || selection->GetCount() == 0) return;
    clsSelectionPhase notice{selection, phase};
    Notify(NOTIFY_SELECTION_PHASE, &notice);
}

// ---- Selecting ----

void clsCoreDoc::ClearSelection() {
    if (m_pActiveSelection) m_pActiveSelection->RemoveAll();
}

void clsCoreDoc::SelectFeature(clsDrawnObject* feature) {
    if (!m_pActiveSelection || !feature) return;
    m_pActiveSelection->Add(feature);
    m_pActiveSelection->Activate();
}

void clsCoreDoc::DeselectFeature(clsDrawnObject* feature) {
    if (m_pActiveSelection && feature) m_pActiveSelection->Remove(feature);
}

void clsCoreDoc::SelectOnly(clsDrawnObject* feature, bool asFocus) {
    if (!m_pActiveSelection) return;
    m_pActiveSelection->RemoveAll();
    if (asFocus) m_pActiveSelection->SetFocusObject(feature);
    else if (feature) m_pActiveSelection->Add(feature);
    m_pActiveSelection->Activate();
}

void clsCoreDoc::SetModObject(clsDrawnObject* feature) {
    if (!m_pActiveSelection) return;
    m_pActiveSelection->SetFocusObject(feature);
    m_pActiveSelection->Activate();
}

clsDrawnObject* clsCoreDoc::GetModObject() const {
    return m_pActiveSelection ? m_pActiveSelection->GetFocusObject() : nullptr;
}

std::int32_t clsCoreDoc::TapsSelect(std::int32_t mode) {
    const std::int32_t count = TapCount();
    if (count == 0) return CAPTURE_TOO_FEW;
    if (mode == TAPS_SELECT_ONLY) ClearSelection();
    for (std::int32_t i = 0; i < count; ++i) {
        clsTap tap;
        if (m_Taps.GetAt(i, &tap) != 0) continue;
        clsFeatureList hits;
        clsTapHitQuery hit(&hits);
        clsViewQuery view(&hit);
        view.SetDocument(this);
        if (const std::int16_t sequence = GetCurrentSequence(2); sequence != UNKNOWN_SEQUENCE)
            view.SetPropertyFilter(2, sequence);
        view.SetRect(tap.GetHitRectangle());
        RunQuery(&view, -1);
        if (hits.GetCount() == 0) continue;
        clsHitSearch search;
        hit.Search(&search);
        clsDrawnObject* feature = nullptr;
        if (hits.GetAt(0, &feature) != 0 || !feature) continue;
        const bool selected = m_pActiveSelection && m_pActiveSelection->Contains(feature);
        const bool deselect = mode == TAPS_DESELECT || (mode == TAPS_TOGGLE && selected);
        if (deselect) {
            DeselectFeature(feature);
        } else if (mode == TAPS_SELECT_ONLY || mode == TAPS_SELECT || mode == TAPS_TOGGLE) {
            SelectFeature(feature);
            if (GetModObject() != feature) SetModObject(feature);
        }
    }
    return 0;
}

// ---- Mode, handles and the transformation point ----

void clsCoreDoc::SetSelectionMode(std::int32_t mode) {
    if (mode == m_nSelectionMode || mode < 0 || mode > 2) return;
    m_nSelectionMode = mode;
    Rectangle extent;
    if (m_pActiveSelection) m_pActiveSelection->GetBounds(&extent);
    Notify(NOTIFY_REDRAW, &extent);
}

void clsCoreDoc::SetSelectionHandlesVisible(bool visible) {
    if (visible == m_bSelectionHandlesVisible) return;
    m_bSelectionHandlesVisible = visible;
    Rectangle extent;
    if (m_pActiveSelection) m_pActiveSelection->GetBounds(&extent);
    Notify(NOTIFY_SELECTION_HANDLES, &extent);
}

void clsCoreDoc::SetTransformationPoint(bool shown, const Rectangle& rect) {
    if (m_bHasTransformationPoint) {
        Rectangle old = MarkerAt(m_TransformationPoint);
        Notify(NOTIFY_REDRAW, &old);
    }
    m_bHasTransformationPoint = shown;
    if (!shown) return;
    m_TransformationPoint = rect.Centre();
    Rectangle now = MarkerAt(m_TransformationPoint);
    Notify(NOTIFY_REDRAW, &now);
}

void clsCoreDoc::MoveTransformationPoint(const clsDPoint& point) {
    if (!m_bHasTransformationPoint) {
        m_TransformationPoint = point;
        return;
    }
    Rectangle region = MarkerAt(m_TransformationPoint);
    region.Union(MarkerAt(point));
    m_TransformationPoint = point;
    Notify(NOTIFY_REDRAW, &region);
}

clsDPoint* clsCoreDoc::GetTransformationOrigin(clsDPoint* out) const {
    if (!out) return out;
    if (m_bHasTransformationPoint) {
        *out = m_TransformationPoint;
        return out;
    }
    Rectangle extent;
    if (m_pActiveSelection) {
        clsDrawnObject* only = nullptr;
        if (m_pActiveSelection->GetCount() == 1 && m_pActiveSelection->GetAt(0, &only) == 0 && only &&
            (only->IsKindOf(CLASSID_SYMBOL) || only->IsKindOf(CLASSID_TEXT)) && only->GetPoint(0, out) == 0)
            return out;
        m_pActiveSelection->GetBounds(&extent);
    }
    *out = extent.Centre();
    return out;
}

// ---- What a drag moves along ----

void clsCoreDoc::SetDragCompanion(clsDrawnObject* object, bool clear) {
    if (clear) m_pDragCompanions->RemoveAll();
    if (object) m_pDragCompanions->Add(object);
}

void clsCoreDoc::AddAnnotationChain(clsDrawnObject* object) {
    // A chain that comes round to an object already listed ends there.
    for (clsDrawnObject* annotation = object->GetAnnotation(); annotation; annotation = annotation->GetAnnotation())
        if (m_pDragCompanions->Add(annotation) != LIST_DONE) break;
}

void clsCoreDoc::AddDragCompanionsOfList(clsFeatureList* list, bool clear) {
    if (clear) m_pDragCompanions->RemoveAll();
    if (!list) return;
    for (clsDrawnObject* object : DimensionsNow()) {
        auto* dimension = dynamic_cast<clsDimension*>(object);
        if (!dimension) continue;
        const clsFeaturePointRef start = dimension->GetStartRef();
        const clsFeaturePointRef end = dimension->GetEndRef();
        if ((!start.IsUnattached() && list->ContainsKey(start.GetKey())) ||
            (!end.IsUnattached() && list->ContainsKey(end.GetKey())))
            m_pDragCompanions->Add(dimension);
    }
    std::vector<clsDrawnObject*> objects;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; list->GetAt(i, &object) == 0; ++i) objects.push_back(object);
    for (clsDrawnObject* each : objects) AddAnnotationChain(each);
}

void clsCoreDoc::AddDragCompanionsOfFeature(clsDrawnObject* feature, bool clear) {
    if (clear) m_pDragCompanions->RemoveAll();
    if (!feature) return;
    for (clsDrawnObject* object : DimensionsNow()) {
        auto* dimension = dynamic_cast<clsDimension*>(object);
        if (!dimension) continue;
        for (const clsFeaturePointRef& reference : dimension->GetRefs()) {
            const clsObjectKey& key = reference.GetKey();
            if (!reference.IsUnattached() && key.GetAreaID() == feature->GetAreaID() && key.GetID() == feature->GetID()) {
                m_pDragCompanions->Add(dimension);
                break;
            }
        }
    }
    AddAnnotationChain(feature);
}
