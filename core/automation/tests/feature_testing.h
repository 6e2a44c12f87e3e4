// The feature tests' shared pieces: a drawn object's faces as a script holds them, the
// document's operation brackets as they are heard, a current document that scripts edit and
// undo, and polygons drawn in metres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFTR.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace featuretest {

// The face a script gets for the object: its wrapper's IDispatch.
inline platform::com::Late FaceOf(clsDrawnObject* object) {
    void* out = nullptr;
    EXPECT_EQ(object->GetInterface(platform::com::IID_IDispatch, &out), platform::com::S_OK);
    return platform::com::Late(
        platform::com::Ptr<platform::com::IDispatch>::adopt(static_cast<platform::com::IDispatch*>(out)));
}

// The object's feature face, whichever wrapper its class gives, late-bound.
inline platform::com::Late FeatureFace(clsDrawnObject* object) {
    void* out = nullptr;
    EXPECT_EQ(object->GetInterface(IID_IMapFeature, &out), platform::com::S_OK);
    return platform::com::Late(platform::com::Ptr<platform::com::IDispatch>::adopt(static_cast<IMapFeature*>(out)));
}

// What the document tells of its operations, in order: "begin N" / "end N" with the
// outermost operation's code.
class OperationLog {
public:
    explicit OperationLog(clsCoreDoc& doc) : m_Doc(doc) { doc.AddHandler(this, &Heard); }
    ~OperationLog() { m_Doc.RemoveHandler(this); }
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;
    std::vector<std::string> events;

private:
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<OperationLog*>(context);
        const std::int32_t op = parameter ? *static_cast<std::int32_t*>(parameter) : -1;
        if (code == NOTIFY_OPERATION_BEGUN) self->events.push_back("begin " + std::to_string(op));
        if (code == NOTIFY_OPERATION_ENDED) self->events.push_back("end " + std::to_string(op));
    }
    clsCoreDoc& m_Doc;
};

// The current document of a memory world; features it holds are the document's.
struct HeldDocument {
    template <class T>
    T* Held(T* object) {
        EXPECT_EQ(AddToDoc(current.doc, current.world, object), 0);
        return object;
    }

    CurrentDoc current;
};

// The same with its automation face; undoing goes as a script's does, through the
// document's undo object.
struct ScriptedDocument : HeldDocument {
    ScriptedDocument() : face(platform::com::Ptr<IMapDocument>::adopt(NewMapDocument(&current.doc))) {}

    clsUndoManager& Stack() { return current.doc.GetUndoManager(); }
    void UndoByScript() {
        IUndoManager* undo = nullptr;
        ASSERT_EQ(face->get_Undo(&undo), platform::com::S_OK);
        platform::com::Late(platform::com::Ptr<platform::com::IDispatch>::adopt(undo)).call("Undo");
    }

    platform::com::Ptr<IMapDocument> face;
};

// A ring of x, y pairs in metres; a box of its corners counter-clockwise from (x0, y0).
using MetreRing = std::vector<std::pair<double, double>>;
inline MetreRing Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A polygon of the rings (the first its exterior) in metres, owned by no document.
inline std::unique_ptr<clsNTPolygon> MetrePolygon(const std::vector<MetreRing>& rings) {
    std::vector<std::vector<clsDPoint>> points;
    for (const MetreRing& ring : rings) points.push_back(PointsOf(ring, METRE));
    return Polygon(points);
}

// A point as the ring tests show it: "x,y" in whole core units.
inline std::string Shown(const clsDPoint& p) { return std::to_string(long(p.x)) + "," + std::to_string(long(p.y)); }

// Vertices first … first + count − 1 of the object, shown.
inline std::vector<std::string> Vertices(const clsDrawnObject& object, std::int32_t first, std::int32_t count) {
    std::vector<std::string> out;
    for (std::int32_t i = first; i < first + count; ++i) {
        clsDPoint p;
        object.GetPoint(i, &p);
        out.push_back(Shown(p));
    }
    return out;
}

// The vertices of ring `ring` of the polygon, shown.
inline std::vector<std::string> RingOf(const clsNTPolygon& polygon, std::int32_t ring) {
    const clsRingRange r = polygon.GetRing(ring);
    return Vertices(polygon, r.first, r.count);
}

// Locks the feature: a locked own property of the lock set.
inline void Lock(clsDrawnObject* f) {
    const std::int32_t sets[] = {LOCK_PROPERTY_SET};
    clsProperty locked;
    locked.SetLocked(true);
    f->GetPropertyRef()->SetSize(1, sets);
    f->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &locked);
}

// The names and values of the OrbelCore enumeration, in published order; none when the type
// library has no enumeration of that name.
inline std::vector<std::pair<std::string, std::int32_t>> PublishedEnumeration(const std::string& name) {
    std::vector<std::pair<std::string, std::int32_t>> values;
    for (const platform::com::EnumDesc& e : OrbelCoreTypeLib().enums) {
        if (name != e.name) continue;
        for (const platform::com::EnumValue& v : e.values) values.emplace_back(v.name, v.value);
    }
    return values;
}

}  // namespace featuretest
