#include "core/objects/FLIST.h"

#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "core/storage/QUERY.h"
#include "orbel/STRLIST.h"

namespace {

clsDrawnObject* ObjectIn(const void* element) { return *static_cast<clsDrawnObject* const*>(element); }

// The signed reading of a 32-bit difference.
int KeyDifference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

bool HoldsObjects(const clsList* list) {
    return list && list->GetElementSize() == static_cast<std::int32_t>(sizeof(clsDrawnObject*));
}

// The objects of a list, so that a walk survives changes that its calls make to the list.
std::vector<clsDrawnObject*> ObjectsOf(const clsList* list) {
    std::vector<clsDrawnObject*> objects;
    if (!HoldsObjects(list)) return objects;
    objects.reserve(static_cast<std::size_t>(list->GetCount()));
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; list->GetAt(i, &object) == LIST_DONE; ++i) objects.push_back(object);
    return objects;
}

}  // namespace

int CompareObjectKeys(const void* a, const void* b, std::intptr_t) {
    const clsDrawnObject* first = ObjectIn(a);
    const clsDrawnObject* second = ObjectIn(b);
    const int byArea = KeyDifference(first->GetAreaID(), second->GetAreaID());
    return byArea != 0 ? byArea : KeyDifference(first->GetID(), second->GetID());
}

// ---- clsFeatureList ----

clsFeatureList::clsFeatureList() : clsSortedSet(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), &CompareObjectKeys) {}

clsFeatureList::~clsFeatureList() {
    m_Liveness.Clear();
    for (clsDrawnObject* object : ObjectsOf(this)) {
        if (m_bOwning) {
            object->SuspendNotifications();
            if (object->Release() != 0) object->ReportReferences("~clsFeatureList");
            delete object;
        } else {
            object->Release();
        }
    }
}

clsDrawnObject* clsFeatureList::ObjectAt(std::int32_t index) const {
    clsDrawnObject* object = nullptr;
    clsSortedSet::GetAt(index, &object);
    return object;
}

std::int32_t clsFeatureList::IndexOfKey(std::int32_t areaID, std::int32_t id, std::int32_t* index) const {
    // Binary search on the keys themselves: no search object needs to be made.
    std::int32_t low = 0, high = GetCount() - 1;
    while (low <= high) {
        const std::int32_t mid = low + (high - low) / 2;
        const clsDrawnObject* object = ObjectAt(mid);
        int order = KeyDifference(object->GetAreaID(), areaID);
        if (order == 0) order = KeyDifference(object->GetID(), id);
        if (order == 0) {
            *index = mid;
            return LIST_DONE;
        }
        if (order < 0) low = mid + 1;
        else high = mid - 1;
    }
    *index = low;
    return LIST_NOT_FOUND;
}

std::int32_t clsFeatureList::Add(const void* element) {
    return element ? Add(ObjectIn(element)) : LIST_FAILED;
}

std::int32_t clsFeatureList::Add(clsDrawnObject* object) {
    if (!object) return LIST_FAILED;
    const std::int32_t result = clsSortedSet::Add(&object);
    if (result != LIST_DONE) return result;
    object->AddRef();
    return LIST_DONE;
}

std::int32_t clsFeatureList::AddList(clsList* other) {
    for (clsDrawnObject* object : ObjectsOf(other)) Add(object);
    return LIST_DONE;
}

std::int32_t clsFeatureList::Remove(const void* element) {
    return element ? Remove(ObjectIn(element)) : LIST_FAILED;
}

std::int32_t clsFeatureList::Remove(clsDrawnObject* object) {
    if (!object) return LIST_FAILED;
    std::int32_t index = 0;
    if (IndexOfKey(object->GetAreaID(), object->GetID(), &index) != LIST_DONE) return LIST_FAILED;
    // The reference dropped is the one the list took: that of the object it held.
    clsDrawnObject* held = ObjectAt(index);
    const std::int32_t result = RemoveAt(index);
    if (result != LIST_DONE) return result;
    held->Release();
    return LIST_DONE;
}

std::int32_t clsFeatureList::RemoveList(clsList* other) {
    if (other == this) return RemoveAll();
    if (!HoldsObjects(other)) return LIST_FAILED;
    for (clsDrawnObject* object : ObjectsOf(other)) {
        const std::int32_t result = Remove(object);
        if (result != LIST_DONE) return result;
    }
    return LIST_DONE;
}

std::int32_t clsFeatureList::RemoveAll() {
    const std::vector<clsDrawnObject*> objects = ObjectsOf(this);
    clsSortedSet::RemoveAll();
    for (clsDrawnObject* object : objects) object->Release();
    return LIST_DONE;
}

std::int32_t clsFeatureList::RemoveByKey(std::int32_t id, std::int32_t areaID, clsDrawnObject** out) {
    clsDrawnObject* found = nullptr;
    std::int32_t result = Find(id, areaID, &found);
    if (result == LIST_DONE) result = Remove(found);
    if (out) *out = found;
    return result;
}

std::int32_t clsFeatureList::Replace(const void* oldElement, const void* newElement) {
    if (!oldElement || !newElement) return LIST_FAILED;
    return Replace(ObjectIn(oldElement), ObjectIn(newElement));
}

std::int32_t clsFeatureList::Replace(clsDrawnObject* oldObject, clsDrawnObject* newObject) {
    if (!oldObject || !newObject) return LIST_FAILED;
    std::int32_t index = 0, other = 0;
    if (IndexOfKey(oldObject->GetAreaID(), oldObject->GetID(), &index) != LIST_DONE) return LIST_FAILED;
    if (IndexOfKey(newObject->GetAreaID(), newObject->GetID(), &other) == LIST_DONE && other != index)
        return LIST_FAILED;
    clsDrawnObject* held = ObjectAt(index);
    if (RemoveAt(index) != LIST_DONE) return LIST_FAILED;
    if (clsSortedSet::Add(&newObject) != LIST_DONE) {
        clsSortedSet::Add(&held);  // back as it was
        return LIST_FAILED;
    }
    held->Release();
    newObject->AddRef();
    return LIST_DONE;
}

void clsFeatureList::Clear() { clsSortedSet::RemoveAll(); }

bool clsFeatureList::Contains(const clsDrawnObject* object) const {
    return object && ContainsKey(object->GetID(), object->GetAreaID());
}

bool clsFeatureList::ContainsKey(std::int32_t id, std::int32_t areaID) const {
    std::int32_t index = 0;
    return IndexOfKey(areaID, id, &index) == LIST_DONE;
}

bool clsFeatureList::ContainsKey(const clsObjectKey& key) const { return ContainsKey(key.GetID(), key.GetAreaID()); }

std::int32_t clsFeatureList::CountInArea(std::int32_t areaID) const {
    if (areaID == UNASSIGNED_LONG) return GetCount();
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < GetCount(); ++i)
        if (ObjectAt(i)->GetAreaID() == areaID) ++count;
    return count;
}

std::int32_t clsFeatureList::Find(std::int32_t id, std::int32_t areaID, clsDrawnObject** out) const {
    if (out) *out = nullptr;
    std::int32_t index = 0;
    if (IndexOfKey(areaID, id, &index) != LIST_DONE) return LIST_NOT_FOUND;
    if (out) *out = ObjectAt(index);
    return LIST_DONE;
}

clsDrawnObject* clsFeatureList::FindObject(std::int32_t id, std::int32_t areaID) const {
    clsDrawnObject* object = nullptr;
    Find(id, areaID, &object);
    return object;
}

std::int32_t clsFeatureList::GetAt(std::int32_t index, clsDrawnObject** out) const {
    if (!out) return LIST_FAILED;
    *out = nullptr;
    return clsSortedSet::GetAt(index, out);
}

void clsFeatureList::GetBounds(Rectangle* out) const {
    if (!out) return;
    *out = Rectangle();
    Rectangle bounds;
    for (std::int32_t i = 0; i < GetCount(); ++i) out->Union(*ObjectAt(i)->GetBounds(&bounds));
}

namespace {
int OfferToQuery(void* element, ListVisit* visit) {
    return static_cast<clsQuery*>(visit->userData)->Examine(ObjectIn(element)) ? 1 : 0;
}
}  // namespace

std::int32_t clsFeatureList::Query(clsQuery* query) {
    if (!query) return LIST_FAILED;
    ListVisit visit{this, query, 0, GetElementSize()};
    return ForEach(&OfferToQuery, &visit) == LIST_DONE ? LIST_DONE : LIST_FAILED;
}

void clsFeatureList::DetachAll() {
    for (clsDrawnObject* object : ObjectsOf(this)) object->Detach();
}

void clsFeatureList::DeleteAll() {
    // Emptied first, so that a listener told of the removal finds nothing left to release.
    const std::vector<clsDrawnObject*> objects = ObjectsOf(this);
    Clear();
    for (clsDrawnObject* object : objects) {
        object->Release();
        object->NotifyRemoved();
        delete object;
    }
}

template <class Match>
std::int32_t clsFeatureList::KeepMatching(Match match, bool invert) {
    if (GetCount() == 0) return LIST_END;
    clsFeatureList leaving;
    for (clsDrawnObject* object : ObjectsOf(this))
        if (match(object) == invert) leaving.Add(object);
    RemoveList(&leaving);
    return GetCount() > 0 ? LIST_DONE : LIST_END;
}

std::int32_t clsFeatureList::KeepClass(std::int32_t classID, bool invert) {
    return KeepMatching([classID](clsDrawnObject* object) { return object->IsKindOf(classID); }, invert);
}

std::int32_t clsFeatureList::KeepArea(std::int32_t areaID, bool invert) {
    return KeepMatching([areaID](clsDrawnObject* object) { return object->GetAreaID() == areaID; }, invert);
}

// ---- clsFeatureBag ----

clsFeatureBag::clsFeatureBag(const Rectangle& bounds, std::int16_t depth, std::int16_t cellsAcross,
                             std::int16_t cellsDown)
    : clsSpatialBag(bounds, depth, cellsAcross, cellsDown) {}

namespace {
std::vector<clsDrawnObject*> ObjectsOf(const clsSpatialBag& bag) {
    std::vector<clsDrawnObject*> objects;
    const clsSortedList& entries = bag.GetEntries();
    objects.reserve(static_cast<std::size_t>(entries.GetCount()));
    clsSpatialBagEntry entry;
    for (std::int32_t i = 0; entries.GetAt(i, &entry) == LIST_DONE; ++i)
        objects.push_back(static_cast<clsDrawnObject*>(entry.item));
    return objects;
}
}  // namespace

clsFeatureBag::~clsFeatureBag() {
    for (clsDrawnObject* object : ObjectsOf(*this)) {
        if (m_bOwning) {
            object->SuspendNotifications();
            if (object->Release() != 0) object->ReportReferences("~clsFeatureBag");
            delete object;
        } else {
            LetGo(object);
        }
    }
}

Rectangle& clsFeatureBag::GetItemBounds(Rectangle& out, void* item) {
    static_cast<clsDrawnObject*>(item)->GetBounds(&out);
    return out;
}

void clsFeatureBag::LetGo(clsDrawnObject* object) {
    object->Release();
    object->RemoveHandler(this);
}

std::int32_t clsFeatureBag::Add(clsDrawnObject* object) {
    if (!object || !clsSpatialBag::Add(object)) return LIST_FAILED;
    object->AddHandler(this, &NotifyCallback);
    object->AddRef();
    return LIST_DONE;
}

std::int32_t clsFeatureBag::Remove(clsDrawnObject* object) {
    if (!object || !clsSpatialBag::Remove(object)) return LIST_FAILED;
    LetGo(object);
    return LIST_DONE;
}

bool clsFeatureBag::RemoveByKey(void* item) {
    if (!item || !clsSpatialBag::RemoveByKey(item)) return false;
    LetGo(static_cast<clsDrawnObject*>(item));
    return true;
}

std::int32_t clsFeatureBag::RemoveByKey(std::int32_t id, std::int32_t areaID, const Rectangle* hint,
                                        clsDrawnObject** out) {
    clsDrawnObject* object = FindByKey(id, areaID, hint);
    if (!object) return LIST_NOT_FOUND;
    // Filed under another key than its bounds now give (it moved): the linear removal.
    if (!clsSpatialBag::RemoveByKey(object) && !clsSpatialBag::Remove(object)) return LIST_NOT_FOUND;
    LetGo(object);
    if (out) *out = object;
    return LIST_DONE;
}

// Appended, then sorted once: a sorted insert per object grows with the square of a long list.
std::int32_t clsFeatureBag::AddList(clsList* list) {
    std::int32_t result = LIST_DONE;
    for (clsDrawnObject* object : ObjectsOf(list)) {
        if (!object || !AppendItem(object)) {
            result = LIST_FAILED;
            continue;
        }
        object->AddHandler(this, &NotifyCallback);
        object->AddRef();
    }
    Resort();
    return result;
}

std::int32_t clsFeatureBag::RemoveList(clsList* list) {
    for (clsDrawnObject* object : ObjectsOf(list)) Remove(object);
    return LIST_DONE;
}

bool clsFeatureBag::RemoveAll() {
    const std::vector<clsDrawnObject*> objects = ObjectsOf(*this);
    const bool result = clsSpatialBag::RemoveAll();
    for (clsDrawnObject* object : objects) LetGo(object);
    return result;
}

std::int32_t clsFeatureBag::DeleteAll() {
    // Emptied first, so that a listener told of the removal finds nothing left to release.
    const std::vector<clsDrawnObject*> objects = ObjectsOf(*this);
    clsSpatialBag::RemoveAll();
    for (clsDrawnObject* object : objects) {
        object->RemoveHandler(this);
        object->Release();
        object->NotifyRemoved();
        delete object;
    }
    return LIST_DONE;
}

clsDrawnObject* clsFeatureBag::FindByKey(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    clsSpatialBagSearch search(this, hint, 0);
    clsSpatialBagEntry entry;
    while (search.Next(&entry) == LIST_DONE) {
        auto* object = static_cast<clsDrawnObject*>(entry.item);
        if (object->GetID() == id && object->GetAreaID() == areaID) return object;
    }
    return nullptr;
}

std::int32_t clsFeatureBag::Query(clsQuery* query, std::int16_t flags) {
    if (!query) return LIST_FAILED;
    const Rectangle rect = query->GetRect();
    double first = 0.0, second = 0.0;
    query->GetSizeLimits(&first, &second);
    clsSpatialBagSearch search(this, &rect, flags);
    search.SetFilter(first, second);
    clsSpatialBagEntry entry;
    while (search.Next(&entry) == LIST_DONE)
        if (query->Examine(static_cast<clsDrawnObject*>(entry.item))) return LIST_FAILED;
    return LIST_DONE;
}

void clsFeatureBag::OnNotify(std::int32_t code, void* parameter, void*, bool* stop) {
    if (Notify(code, parameter) && stop) *stop = true;
}

void clsFeatureBag::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* listener, bool* stop) {
    static_cast<clsFeatureBag*>(listener)->OnNotify(code, parameter, sender, stop);
}

// ---- Priority buckets of drawn objects ----

void ReleaseAllInBuckets(clsBucketArray* buckets) {
    if (!buckets) return;
    clsBucketArrayCursor cursor(buckets);
    clsDrawnObject* object = nullptr;
    while (cursor.Next(&object) == LIST_DONE) object->Release();
}
