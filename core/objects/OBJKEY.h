// Object keys, by which drawn objects refer to each other so that a reference survives the
// loading and unloading of objects, and feature point references, which tie a point to a
// vertex of an object and follow that object's change notifications.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"

class clsDrawnObject;
class clsFeature;
struct clsFeatureChangeRecord;
struct clsFeatureHandOverRecord;

// (area ID, ID); both UNASSIGNED_LONG when unassigned.
class ORBEL_API clsObjectKey {
public:
    clsObjectKey() = default;
    clsObjectKey(std::int32_t areaID, std::int32_t id) : m_nAreaID(areaID), m_nID(id) {}

    std::int32_t GetAreaID() const { return m_nAreaID; }
    std::int32_t GetID() const { return m_nID; }
    void Set(std::int32_t areaID, std::int32_t id) {
        m_nAreaID = areaID;
        m_nID = id;
    }
    // Either part unassigned.
    bool IsUnassigned() const { return m_nAreaID == UNASSIGNED_LONG || m_nID == UNASSIGNED_LONG; }

    bool operator==(const clsObjectKey& o) const { return m_nID == o.m_nID && m_nAreaID == o.m_nAreaID; }
    bool operator!=(const clsObjectKey& o) const { return !(*this == o); }

private:
    std::int32_t m_nAreaID = UNASSIGNED_LONG;
    std::int32_t m_nID = UNASSIGNED_LONG;
};

// Results of the point reference's notification handlers.
inline constexpr std::int32_t POINTREF_UNCHANGED = 0;
inline constexpr std::int32_t POINTREF_CHANGED = -2;   // the owner must update
inline constexpr std::int32_t POINTREF_LOST = -1;      // the owner detaches the reference

class ORBEL_API clsFeaturePointRef {
public:
    // Null point (every ordinate unassigned, precision 3), unattached.
    clsFeaturePointRef();
    clsFeaturePointRef(const clsDPoint& point, clsDrawnObject* object);

    void Set(const clsDPoint& point, clsDrawnObject* object, std::int32_t vertexIndex);
    // No lookup: the key is taken as given.
    void Set(const clsDPoint& point, std::int32_t areaID, std::int32_t id, std::int32_t vertexIndex);
    // Takes the object's key and finds the vertex that holds the point; a dimension or no
    // object leaves the reference unattached.
    void Attach(clsDrawnObject* object);

    const clsDPoint& GetPoint() const { return m_Point; }
    std::int32_t GetVertexIndex() const { return m_nVertexIndex; }
    // What a feature's IndexOf found.
    void SetVertexIndex(std::int32_t index) { m_nVertexIndex = index; }
    const clsObjectKey& GetKey() const { return m_Key; }
    bool IsUnattached() const { return m_Key.IsUnassigned(); }
    // The object in the current document, or null (unattached, no document, not found).
    clsDrawnObject* GetObject() const;

    // Handlers of the object's change notifications: 0 nothing to do, -2 the reference
    // changed, -1 it cannot follow.
    // Points added, reversed, rotated, and the explicit rebind request.
    std::int32_t RebindToNearest(const clsFeatureChangeRecord& record);
    std::int32_t OnPointsRemoved(const clsFeatureChangeRecord& record);
    std::int32_t OnPointsMoved(const clsFeatureChangeRecord& record);
    // A split: points in the record's range pass to its second object.
    std::int32_t OnPointsHandedOver(const clsFeatureHandOverRecord& record);
    // A merge: the record's object takes over the points of its second object.
    std::int32_t OnPointsTakenOver(const clsFeatureHandOverRecord& record);
    // After a change that names no points.
    std::int32_t Refresh(clsDrawnObject* object);

private:
    void FindVertexIn(const clsDrawnObject* object);
    // The stored vertex lies in the record's range of points.
    bool InRange(const clsFeatureChangeRecord& record) const;

    clsDPoint m_Point;
    std::int32_t m_nVertexIndex = UNASSIGNED_LONG;
    clsObjectKey m_Key;
};
