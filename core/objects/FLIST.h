// The two containers of drawn objects that take part in reference counting: the feature
// list, a set of objects ordered by key (area ID, then ID), and the feature bag, a spatial
// bag of objects filed by their bounds that passes their notifications on to its own
// listeners. Each holds one core reference on every object it holds; either may own its
// objects and delete them when it goes.
#pragma once

#include <cstdint>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "orbel/SPATIALB.h"

class clsBucketArray;
class clsDrawnObject;
class clsObjectKey;
class clsQuery;

// Orders two elements (addresses of drawn-object pointers) by area ID, then ID, each a
// 32-bit difference read as a signed number.
ORBEL_API int CompareObjectKeys(const void* a, const void* b, std::intptr_t context);

class ORBEL_API clsFeatureList : public clsSortedSet {
public:
    clsFeatureList();
    // Owning: every object is released and deleted (reported when still referenced);
    // otherwise every object is released.
    ~clsFeatureList() override;

    // ---- The list operations, on element addresses (each names one object) ----
    std::int32_t Add(const void* element) override;
    std::int32_t RemoveList(clsList* other) override;
    std::int32_t Remove(const void* element) override;
    // Every object released, then emptied.
    std::int32_t RemoveAll() override;
    std::int32_t AddList(clsList* other) override;
    std::int32_t Replace(const void* oldElement, const void* newElement) override;

    // ---- The same on objects ----
    // 2 (and no reference taken) when an object with the same key is there; else the
    // object's AddRef and 0.
    virtual std::int32_t Add(clsDrawnObject* object);
    // Find, then Remove of the object found, which goes to the out address (null when
    // none); Find's -3 or Remove's result.
    virtual std::int32_t RemoveByKey(std::int32_t id, std::int32_t areaID, clsDrawnObject** out);
    // Takes out the object held under the object's key and releases it: 0, or -1 when no
    // object with that key is there.
    virtual std::int32_t Remove(clsDrawnObject* object);
    // The set's replacement under the old object's key: 0 with the old object released and
    // the new one referenced; -1 when the old key is absent or the new key is another
    // object's.
    virtual std::int32_t Replace(clsDrawnObject* oldObject, clsDrawnObject* newObject);

    // The token a collection over a list it does not own links to; cleared first when the
    // list goes.
    clsLiveness& GetLiveness() { return m_Liveness; }

    // Empties the set without releasing anything.
    void Clear();
    using clsSortedSet::Contains;
    bool Contains(const clsDrawnObject* object) const;
    bool ContainsKey(std::int32_t id, std::int32_t areaID) const;
    bool ContainsKey(const clsObjectKey& key) const;
    // The objects of that area; 0x7fffffff counts every object.
    std::int32_t CountInArea(std::int32_t areaID) const;
    // 0 with the object of that key, or -3 with null.
    std::int32_t Find(std::int32_t id, std::int32_t areaID, clsDrawnObject** out) const;
    using clsSortedSet::Find;
    clsDrawnObject* FindObject(std::int32_t id, std::int32_t areaID) const;
    using clsSortedSet::GetAt;
    // Null first, then the object at the index: 0, or -3 outside the list.
    std::int32_t GetAt(std::int32_t index, clsDrawnObject** out) const;
    // The union of the objects' bounds; the empty rectangle for an empty list.
    void GetBounds(Rectangle* out) const;
    // Offers every object in order to the query's Examine until it answers true (-1);
    // 0 when all were offered.
    std::int32_t Query(clsQuery* query);
    std::int32_t FindFirstInRect(clsQuery* query) { return Query(query); }
    // Every object's Detach, before an owning list goes.
    void DetachAll();
    // Whatever the owning flag: every object released, told it leaves (0x60002, 0x6000F)
    // and deleted; the list ends empty.
    void DeleteAll();
    // Keeps the objects of that class (IsKindOf), or with invert removes them: -4 when the
    // list is or ends empty, else 0.
    std::int32_t KeepClass(std::int32_t classID, bool invert);
    // The same by area ID.
    std::int32_t KeepArea(std::int32_t areaID, bool invert);
    std::int32_t AddObject(clsDrawnObject* object) { return Add(object); }

    void SetOwnsObjects(bool owning) { m_bOwning = owning; }
    bool OwnsObjects() const { return m_bOwning; }

private:
    std::int32_t IndexOfKey(std::int32_t areaID, std::int32_t id, std::int32_t* index) const;
    clsDrawnObject* ObjectAt(std::int32_t index) const;
    template <class Match>
    std::int32_t KeepMatching(Match match, bool invert);

    bool m_bOwning = false;
    clsLiveness m_Liveness;
};

// A spatial bag of drawn objects filed under their bounds. It listens to every object it
// holds and passes each notification on to its own listeners, with itself as sender.
class ORBEL_API clsFeatureBag : public clsSpatialBag {
public:
    clsFeatureBag(const Rectangle& bounds, std::int16_t depth, std::int16_t cellsAcross, std::int16_t cellsDown);
    // Owning (the default): every object released and deleted (reported when still
    // referenced); otherwise every object let go (listener and reference).
    ~clsFeatureBag() override;

    // The object's bounds.
    Rectangle& GetItemBounds(Rectangle& out, void* item) override;
    // Every object let go, then the spatial bag emptied; its answer.
    bool RemoveAll() override;
    // The spatial bag's own entry points keep references and listeners as the ones below.
    bool Add(void* item) override { return Add(static_cast<clsDrawnObject*>(item)) == 0; }
    bool Remove(void* item) override { return Remove(static_cast<clsDrawnObject*>(item)) == 0; }
    // Only while the object's bounds still give the key it was filed under.
    bool RemoveByKey(void* item) override;

    // 0, or -1 when the bag refuses it; then the bag listens to it and references it.
    std::int32_t Add(clsDrawnObject* object);
    // 0, or -1 when it is not there; then it is let go.
    std::int32_t Remove(clsDrawnObject* object);
    // 0 with the object let go (to the out address when one is given), or -3.
    std::int32_t RemoveByKey(std::int32_t id, std::int32_t areaID, const Rectangle* hint, clsDrawnObject** out);
    // Each object taken as Add takes it; 0, or -1 when the bag refused one (the others are in).
    std::int32_t AddList(clsList* list);
    std::int32_t RemoveList(clsList* list);
    // Every object let go, told it leaves (0x60002, 0x6000F) and deleted; 0.
    std::int32_t DeleteAll();
    // The first object with that key among the cells that meet the hint (every cell
    // without one), or null.
    clsDrawnObject* FindByKey(std::int32_t id, std::int32_t areaID, const Rectangle* hint);
    // Offers the objects in the cells that meet the query's rectangle (size-filtered by
    // its size limits) to its Examine until it answers true (-1); else 0.
    std::int32_t Query(clsQuery* query, std::int16_t flags);

    void AddHandler(void* listener, ::NotifyCallback callback) { m_Notifier.AddHandler(listener, callback); }
    void RemoveHandler(void* listener) { m_Notifier.RemoveHandler(listener); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }
    const clsNotifier& GetNotifier() const { return m_Notifier; }
    // A held object's notification, passed on; a listener of the bag that stops it stops it.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);
    static ::NotifyCallback GetNotifyCallback() { return &NotifyCallback; }
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* listener, bool* stop);

    void SetOwnsObjects(bool owning) { m_bOwning = owning; }
    bool OwnsObjects() const { return m_bOwning; }

private:
    void LetGo(clsDrawnObject* object);

    bool m_bOwning = true;
    clsNotifier m_Notifier;
};

// Releases every drawn object of a bucket table (bucket by bucket); the table keeps its
// pointers. The spatial queries' priority buckets call it before emptying.
ORBEL_API void ReleaseAllInBuckets(clsBucketArray* buckets);
