// Property sets: the registry of sets and the views that show them, their sequences, the
// re-evaluation of objects' display properties and the committing of the property list.
#include <algorithm>
#include <memory>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/ATTRMAP.h"
#include "core/storage/DATASET.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

// The set whose views are not repainted when its sequence steps on: its properties (the
// lock among them) do not change what is drawn.
constexpr std::int32_t UNPAINTED_PROPERTY_SET = 2;
// The set that keeps an empty property in the class defaults.
constexpr std::int32_t CLASS_DEFAULT_PROPERTY_SET = 4;
// The set and sequence of the refresh of features paged in.
constexpr std::int32_t LOADED_FEATURES_SET = 5;
constexpr std::int16_t LOADED_FEATURES_SEQUENCE = 63;
constexpr std::uint16_t LAST_SEQUENCE = 62;

// The drawn-object classes whose class-default properties follow the property list.
constexpr std::int32_t kDrawnClasses[] = {
    CLASSID_DRAWN_OBJECT,   CLASSID_FEATURE,      CLASSID_POLYLINE,        CLASSID_SYMBOL,
    CLASSID_RASTER,         CLASSID_DIMENSION,    CLASSID_TEXT,            CLASSID_NETWORK_DIMENSION_BASE,
    CLASSID_OBSOLETE_CIRCLE, CLASSID_ANNOTATION,  CLASSID_CIRCULAR_ARC,    CLASSID_LINEAL_FEATURE,
    CLASSID_NETWORK_DIMENSION, CLASSID_USER_OBJECT, CLASSID_NT_POLYGON,
};

}  // namespace

std::int32_t clsCoreDoc::RegisterPropertySet(std::int32_t propertySet) {
    // Features take their lists from the property list: its shape is fixed once it has one.
    if (m_pPropertyMap && m_pPropertyMap->GetCount() > 0) return -1;
    if (m_PropertySetRegistry.count(propertySet)) return 0;
    m_Sequences[propertySet] = 1;
    m_PropertySetRegistry[propertySet];
    return 0;
}

clsList* clsCoreDoc::GetRegisteredPropertySets() const {
    auto* list = new clsList(static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr);
    for (const auto& entry : m_PropertySetRegistry) list->Add(&entry.first);
    return list;
}

std::int32_t clsCoreDoc::AddPropertySetView(std::int32_t propertySet, clsCoreView* view) {
    auto it = m_PropertySetRegistry.find(propertySet);
    if (it == m_PropertySetRegistry.end()) return LIST_NOT_FOUND;
    m_PropertySetViews.push_back(view);
    it->second.push_back(view);
    return 1;
}

std::int32_t clsCoreDoc::RemovePropertySetView(std::int32_t propertySet, clsCoreView* view) {
    auto all = std::find(m_PropertySetViews.begin(), m_PropertySetViews.end(), view);
    if (all != m_PropertySetViews.end()) m_PropertySetViews.erase(all);
    auto it = m_PropertySetRegistry.find(propertySet);
    if (it == m_PropertySetRegistry.end()) return LIST_NOT_FOUND;
    std::vector<clsCoreView*>& views = it->second;
    auto found = std::find(views.begin(), views.end(), view);
    if (found == views.end()) return LIST_NOT_FOUND;
    views.erase(found);
    // Nothing shows the set any more: what the selection shows in it is worked out afresh.
    if (views.empty()) {
        clsFeatureList* selection = SelectionForPropertyReset();
        if (selection && selection->GetCount() > 0) PropertyChanged(propertySet, selection, 1);
    }
    return 0;
}

clsCoreView* clsCoreDoc::GetPropertySetView(std::int32_t propertySet) const {
    auto it = m_PropertySetRegistry.find(propertySet);
    return it == m_PropertySetRegistry.end() || it->second.empty() ? nullptr : it->second.front();
}

std::int16_t clsCoreDoc::GetCurrentSequence(std::int32_t propertySet) const {
    auto it = m_Sequences.find(propertySet);
    return it == m_Sequences.end() ? UNKNOWN_SEQUENCE : static_cast<std::int16_t>(it->second);
}

void clsCoreDoc::SetCurrentSequence(std::int32_t propertySet, std::uint16_t sequence) {
    m_Sequences[propertySet] = static_cast<std::uint16_t>(sequence & PROPERTY_SEQUENCE_MASK);
}

std::int32_t clsCoreDoc::NextSequence(std::int32_t propertySet) {
    auto it = m_Sequences.find(propertySet);
    if (it == m_Sequences.end()) return LIST_NOT_FOUND;
    // 63 matches every sequence and 0 none: the cycle stays within 1 to 62.
    const std::uint16_t old = it->second;
    it->second = old >= 1 && old < LAST_SEQUENCE ? static_cast<std::uint16_t>(old + 1) : 1;
    return 0;
}

void clsCoreDoc::PropertyChanged(std::int32_t propertySet, clsFeatureList* list, std::uint8_t flag) {
    if (list) {
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
            clsDrawnObject* object = nullptr;
            if (list->GetAt(i, &object) != 0 || !object) continue;
            clsPropertyList* properties = object->GetPropertyRef();
            if (propertySet != 0)
                properties->SetEntrySequence(propertySet, 0, flag != 0);
            else
                properties->SetSequence(0, flag != 0);
        }
        return;
    }
    std::vector<std::int32_t> sets;
    if (propertySet == 0) {
        for (const auto& entry : m_PropertySetRegistry) sets.push_back(entry.first);
    } else {
        NextSequence(propertySet);
        if (m_PropertySetRegistry.count(propertySet)) sets.push_back(propertySet);
    }
    for (std::int32_t set : sets) {
        if (propertySet == 0) NextSequence(set);
        if (set == UNPAINTED_PROPERTY_SET) continue;
        // A copy: a repaint may register or leave views.
        const std::vector<clsCoreView*> views = m_PropertySetRegistry[set];
        for (clsCoreView* view : views) InvalidateView(view);
    }
}

void clsCoreDoc::PropertyChangedForObject(std::int32_t propertySet, clsDrawnObject* object, std::uint8_t flag) {
    if (!object) return;
    clsFeatureList list;
    list.Add(object);
    PropertyChanged(propertySet, &list, flag);
    list.RemoveAll();
}

void clsCoreDoc::RefreshProperties(std::int32_t propertySet, clsFeatureList* list) {
    if (!list || list->GetCount() == 0) return;
    if (propertySet != 0) {
        RefreshSet(propertySet, list);
        return;
    }
    std::vector<std::int32_t> sets;
    for (const auto& entry : m_PropertySetRegistry) sets.push_back(entry.first);
    for (std::int32_t set : sets) RefreshSet(set, list);
}

void clsCoreDoc::RefreshSet(std::int32_t propertySet, clsFeatureList* list) {
    // The host works the properties out for a view that shows the set; without one nobody
    // would look at them.
    clsCoreView* view = GetPropertySetView(propertySet);
    if (!view) return;
    DeliverRefresh({view, list, propertySet, GetCurrentSequence(propertySet)});
}

void clsCoreDoc::RefreshFeatureProperties(std::int32_t propertySet, clsDrawnObject* feature) {
    if (!feature) return;
    clsFeatureList list;
    list.Add(feature);
    RefreshProperties(propertySet, &list);
    list.RemoveAll();
}

void clsCoreDoc::RefreshLoadedFeatures(clsFeatureList* list) {
    if (!list || list->GetCount() == 0) return;
    DeliverRefresh({GetView(), list, LOADED_FEATURES_SET, LOADED_FEATURES_SEQUENCE});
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

void clsCoreDoc::CommitPropertySets() {
    clsProperty fallback = clsDrawnObject::DefaultProperty();
    fallback.SetColor(0x8080);
    fallback.SetLineThickness(-2);
    clsDrawnObject::SetDefaultProperty(fallback);
    // A second commit finds the list shaped: the view is not entered twice.
    const bool registered = RegisterPropertySet(LOCK_PROPERTY_SET) != -1;
    if (registered && GetView()) AddPropertySetView(LOCK_PROPERTY_SET, GetView());

    const auto n = static_cast<std::int16_t>(m_PropertySetRegistry.size());
    if (n == 0) return;
    std::vector<std::int32_t> ids;
    for (const auto& entry : m_PropertySetRegistry) ids.push_back(entry.first);
    clsPropertyList& list = *m_pPropertyMap;
    bool shaped = list.GetCount() == n;
    for (std::int32_t i = 0; shaped && i < n; ++i) shaped = list.EntryAt(i)->id == ids[static_cast<std::size_t>(i)];
    if (!shaped) {
        // Dropped quietly: a list of another shape is replaced, not lost by mistake.
        list.FreeEntries();
        list.SetSize(n, ids.data());
    }
    for (std::int32_t i = n - 1; i >= 0; --i) list.Set(ids[static_cast<std::size_t>(i)], nullptr);

    m_Taps.SetProperties(list);

    // The class defaults follow the list; set 4 keeps an empty property there.
    const bool hasSet4 = m_PropertySetRegistry.count(CLASS_DEFAULT_PROPERTY_SET) != 0;
    if (hasSet4) {
        const clsProperty empty;
        list.Set(CLASS_DEFAULT_PROPERTY_SET, &empty);
    }
    if (clsCoreApp* app = GetCoreApp()) {
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t id = 0;
            const clsProperty* property = list.GetAt(i, &id);
            if (!property || property->IsNull()) continue;
            for (std::int32_t classID : kDrawnClasses) app->SetClassProperty(classID, id, *property);
        }
    }
    if (hasSet4) list.Set(CLASS_DEFAULT_PROPERTY_SET, nullptr);

    if (!m_strIniFileName.empty()) LoadPropertyMap(m_strIniFileName.c_str(), nullptr);
    MakeDefaultSelection();
}

void clsCoreDoc::InvalidateView(clsCoreView*) {}

clsFeatureList* clsCoreDoc::SelectionForPropertyReset() { return m_pActiveSelection; }
