// Helpers shared by the object-model tests: points on the millimetre grid, point and
// bounds comparisons, builders of point runs, squares, lines and polygons, the point-limit
// guard, the compaction queue, and packed streams.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/random_walk.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DRECT.h"

inline constexpr double NUL = UNASSIGNED_DOUBLE;
inline constexpr double METRE = 1e6;  // map units
inline constexpr double MILLIMETRE = 1000;
inline constexpr BinaryAngle QUARTER = 0x40000000;

// ---- Points and bounds ----

// A point on the millimetre grid, so that rounding to precision 3 keeps it as it is.
inline clsDPoint P(double xmm, double ymm, double z = UNASSIGNED_DOUBLE) {
    return clsDPoint(xmm * 1000, ymm * 1000, z);
}

// A point in metres, on the micron grid.
inline clsDPoint M(double xm, double ym) { return clsDPoint(xm * 1e6, ym * 1e6); }

// The list's points as its iterator yields them.
inline std::vector<clsDPoint> PointsOf(const clsPointList* list) {
    std::vector<clsDPoint> out;
    clsPointIterator it = list->GetIterator();
    clsDPoint p;
    while (it.Next(&p) == PL_DONE) out.push_back(p);
    return out;
}

// The list holds exactly these points, x and y compared exactly.
inline ::testing::AssertionResult SamePoints(const clsPointList* list, const std::vector<clsDPoint>& expected) {
    const auto got = PointsOf(list);
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "count " << got.size() << " instead of " << expected.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].x != expected[i].x || got[i].y != expected[i].y)
            return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y
                                                 << ") instead of (" << expected[i].x << ", " << expected[i].y << ")";
    return ::testing::AssertionSuccess();
}

// The points are the expected ones, each equal by the precision rule.
inline ::testing::AssertionResult Same(const std::vector<clsDPoint>& got, const std::vector<clsDPoint>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " points, not " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i]))
            return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y << ")";
    return ::testing::AssertionSuccess();
}

inline void ExpectBounds(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.MinX(), x);
    EXPECT_DOUBLE_EQ(r.MinY(), y);
    EXPECT_DOUBLE_EQ(r.Width(), w);
    EXPECT_DOUBLE_EQ(r.Height(), h);
}

inline void ExpectSameRect(const Rectangle& a, const Rectangle& b) {
    ExpectBounds(a, b.MinX(), b.MinY(), b.Width(), b.Height());
}

// ---- Builders ----

// Points from x, y pairs in units of `unit` map units (METRE for metres).
inline std::vector<clsDPoint> PointsOf(const std::vector<std::pair<double, double>>& xy, double unit = 1.0) {
    std::vector<clsDPoint> points;
    for (auto [x, y] : xy) points.emplace_back(x * unit, y * unit);
    return points;
}

// The object's vertices, in order.
inline std::vector<clsDPoint> PointsOf(const clsDrawnObject& object) {
    std::vector<clsDPoint> points(static_cast<std::size_t>(object.GetCount()));
    if (!points.empty()) object.GetPoints(points.data(), 0, object.GetCount());
    return points;
}
inline std::vector<clsDPoint> PointsOf(const clsDrawnObject* object) { return PointsOf(*object); }

// A square ring, counter-clockwise from its lower-left corner (x, y), in units of `unit` map
// units.
inline std::vector<clsDPoint> Square(double x, double y, double side, double unit = 1.0) {
    return {clsDPoint(x * unit, y * unit), clsDPoint((x + side) * unit, y * unit),
            clsDPoint((x + side) * unit, (y + side) * unit), clsDPoint(x * unit, (y + side) * unit)};
}

// A box as a closed run of x, y pairs: clockwise from (x0, y0), which comes again at the end.
inline std::vector<std::pair<double, double>> ClosedBox(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

// Shapes in metres: an open zigzag of five points, and a square of ten metres.
inline const std::vector<clsDPoint> kFive = {M(0, 0), M(10, 0), M(20, 0), M(20, 10), M(30, 10)};
inline const std::vector<clsDPoint> kSquare = {M(0, 0), M(10, 0), M(10, 10), M(0, 10)};

// A polyline through the points, the test's own.
inline std::unique_ptr<clsPolyline> Line(const std::vector<clsDPoint>& points, bool closed = false,
                                         std::int32_t id = 0) {
    return std::make_unique<clsPolyline>(id, static_cast<std::int32_t>(points.size()), points.data(), closed);
}

// A polyline through the points, for a shape, a list or a document to take.
inline clsPolyline* NewLine(const std::vector<clsDPoint>& points, bool closed = false, std::int32_t id = 0) {
    return Line(points, closed, id).release();
}

// A polygon of the rings, the first the exterior.
inline std::unique_ptr<clsNTPolygon> Polygon(const std::vector<std::vector<clsDPoint>>& rings) {
    auto polygon = std::make_unique<clsNTPolygon>();
    for (const auto& ring : rings) polygon->AddRingPoints(ring.data(), static_cast<std::int32_t>(ring.size()));
    return polygon;
}

// Degrees as a binary angle.
inline BinaryAngle Deg(double degrees) { return HalfTurnsToBinaryAngle(degrees / 180.0); }

// The object's vertex at the index.
inline clsDPoint Vertex(const clsDrawnObject* object, std::int32_t index) {
    clsDPoint point;
    object->GetPoint(index, &point);
    return point;
}

// A reference to the object's vertex, as a dimension or a constraint holds it.
inline clsFeaturePointRef Ref(clsDrawnObject* object, std::int32_t vertex) {
    clsDPoint point;
    EXPECT_EQ(object->GetPoint(vertex, &point), 0);
    clsFeaturePointRef ref;
    ref.Set(point, object, vertex);
    return ref;
}

// A field of a state record, read at its byte offset.
template <typename T>
T At(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

// ---- Point limit and compaction queue ----

// Lowers the generic list's point limit for one test, so that the change into a big list
// shows without a billion points; the previous limit comes back at the end of the scope.
class PointLimit {
public:
    explicit PointLimit(double limit) : m_previous(clsGenericPointList::SetPointLimit(limit)) {}
    ~PointLimit() { clsGenericPointList::SetPointLimit(m_previous); }
    PointLimit(const PointLimit&) = delete;
    PointLimit& operator=(const PointLimit&) = delete;
    double Previous() const { return m_previous; }

private:
    double m_previous;
};

inline clsCompactionQueue& Queue() { return GetCoreApp()->GetCompactionQueue(); }

// Compacts whatever earlier code left in the queue.
struct QueueDrain {
    QueueDrain() {
        while (Queue().CompactOldest() == PL_DONE) {}
    }
};

// Point-list tests start with the core application up and its queue empty, and end with
// the standard point-array allocator.
class PointListTest : public ::testing::Test {
protected:
    // The corners of a square, counter-clockwise.
    static inline const clsDPoint A = P(1, 1), B = P(2, 1), C = P(2, 2), D = P(1, 2);

    void SetUp() override {
        ASSERT_NE(GetCoreApp(), nullptr);
        ASSERT_EQ(Queue().GetCount(), 0);
    }
    void TearDown() override { SetPointArrayAllocator(nullptr); }

    // A holder whose list is a generic list of these points.
    static void MakeGeneric(clsPointListHolder& holder, const std::vector<clsDPoint>& points) {
        holder.Create(0, nullptr);
        holder.GetMutableList()->AddPoints(static_cast<std::int32_t>(points.size()), points.data(), false);
    }
    // A free-standing generic list of these points.
    static std::unique_ptr<clsGenericPointList> Generic(const std::vector<clsDPoint>& points) {
        auto list = std::make_unique<clsGenericPointList>();
        list->AddPoints(static_cast<std::int32_t>(points.size()), points.data(), false);
        return list;
    }
};

// ---- Packed streams ----

using Bytes = std::vector<std::uint8_t>;

struct StreamDeleter {
    void operator()(std::uint8_t* p) const { FreePackedStream(p); }
};
using Stream = std::unique_ptr<std::uint8_t, StreamDeleter>;

inline Stream Encode(const std::vector<clsDPoint>& points) {
    return Stream(EncodeCoordinateStream(points.data(), static_cast<std::int32_t>(points.size())));
}

inline Bytes BytesOf(const Stream& s) { return Bytes(s.get(), s.get() + PackedStreamBlockSize(s.get())); }

// Bytes from hexadecimal digit pairs; spaces between pairs are ignored.
inline Bytes Hex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}


// ---- Drawn objects and features ----

// Two points agree in x and y within the tolerance (map units).
inline ::testing::AssertionResult NearPoint(const clsDPoint& got, const clsDPoint& want, double tolerance) {
    if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") instead of (" << want.x << ", "
                                         << want.y << ")";
}

// Two points less than a map unit apart in x and in y.
inline ::testing::AssertionResult Near(const clsDPoint& got, const clsDPoint& want) {
    if (std::fabs(got.x - want.x) < 1.0 && std::fabs(got.y - want.y) < 1.0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") instead of (" << want.x << ", "
                                         << want.y << ")";
}

// The drawn objects a list of object pointers holds, in order; the list stays the caller's.
inline std::vector<clsDrawnObject*> ObjectsOf(const clsList* list) {
    std::vector<clsDrawnObject*> out;
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        list->GetAt(i, &object);
        out.push_back(object);
    }
    return out;
}

// Codes whose parameter is a clsFeatureChangeRecord.
inline bool CarriesChangeRecord(std::int32_t code) {
    switch (code) {
        case NOTIFY_POINT_MOVED:
        case NOTIFY_POINTS_ADDED:
        case NOTIFY_POINTS_REMOVED:
        case NOTIFY_REVERSED:
        case NOTIFY_ROTATED:
        case NOTIFY_REBIND:
        case NOTIFY_CLOSED_CHANGED: return true;
        default: return false;
    }
}

struct Heard {
    std::int32_t code;
    void* parameter;
    void* sender;
    clsFeatureChangeRecord record{};  // a copy, for the codes that carry one
};

// Listens to one object for its lifetime (declare it after the object); may stop every
// delivery it gets.
class NotificationLog {
public:
    explicit NotificationLog(clsDrawnObject* object, bool stop = false) : m_pObject(object), m_bStop(stop) {
        object->AddHandler(this, &Callback);
    }
    ~NotificationLog() { m_pObject->RemoveHandler(this); }
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    std::vector<std::int32_t> Codes() const {
        std::vector<std::int32_t> codes;
        for (const Heard& h : heard) codes.push_back(h.code);
        return codes;
    }
    void Clear() { heard.clear(); }

    std::vector<Heard> heard;

private:
    static void Callback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
        auto* self = static_cast<NotificationLog*>(context);
        Heard h{code, parameter, sender};
        if (CarriesChangeRecord(code) && parameter) h.record = *static_cast<clsFeatureChangeRecord*>(parameter);
        self->heard.push_back(h);
        if (self->m_bStop) *stop = true;
    }

    clsDrawnObject* m_pObject;
    bool m_bStop;
};

// A feature of straight segments, so that the segment searches of the feature base have
// answers to work with; a class ID of choice stands in for the feature classes.
class StraightFeature : public clsFeature {
public:
    StraightFeature(const std::vector<clsDPoint>& points, bool closed = false,
                    std::int32_t classID = CLASSID_FEATURE)
        : clsFeature(0, static_cast<std::int32_t>(points.size()), points.data(), closed), m_nClassID(classID) {}

    std::int32_t GetClassID() const override { return m_nClassID; }
    bool IsKindOf(std::int32_t classID) const override {
        return classID == m_nClassID || clsFeature::IsKindOf(classID);
    }
    clsDPoint* NearestPointOnSegment(clsDPoint* out, std::int32_t segment, const clsDPoint& p) const override {
        clsDPoint a, b;
        if (!Ends(segment, &a, &b)) {
            *out = clsDPoint(DEFAULT_PRECISION);
            return out;
        }
        double t = 0.0;
        Along(a, b, p, &t);
        *out = a.Interpolate(b, t);
        return out;
    }
    double DistanceToSegment(std::int32_t segment, const clsDPoint& p) const override {
        clsDPoint foot;
        NearestPointOnSegment(&foot, segment, p);
        return Ends(segment, nullptr, nullptr) ? p.Distance(foot) : LARGEST_DOUBLE;
    }
    bool PositionOnSegment(std::int32_t segment, const clsDPoint& p, double* fraction) const override {
        clsDPoint a, b;
        double t = 0.0;
        *fraction = 0.0;
        if (!Ends(segment, &a, &b) || !Along(a, b, p, &t)) return false;
        if (p.Distance(a.Interpolate(b, t)) >= p.GetPrecisionStep()) return false;
        *fraction = t;
        return true;
    }

private:
    bool Ends(std::int32_t segment, clsDPoint* a, clsDPoint* b) const {
        const std::int32_t n = GetCount();
        const std::int32_t segments = IsClosed() ? n : n - 1;
        if (segment < 0 || segment >= segments) return false;
        if (a) GetVertex(segment, a);
        if (b) GetVertex((segment + 1) % n, b);
        return true;
    }
    // The fraction of the foot along a-b, clamped to 0..1; false when it had to be clamped.
    static bool Along(const clsDPoint& a, const clsDPoint& b, const clsDPoint& p, double* t) {
        const double dx = b.x - a.x, dy = b.y - a.y, d2 = dx * dx + dy * dy;
        const double raw = d2 == 0.0 ? 0.0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / d2;
        *t = raw < 0.0 ? 0.0 : raw > 1.0 ? 1.0 : raw;
        return *t == raw;
    }

    std::int32_t m_nClassID;
};

// The core application's current document for a scope; the previous one comes back after.
// Its world holds the base area and area 2 in memory, area 2 the default area.
struct CurrentDoc {
    CurrentDoc() : previous(GetCoreApp()->SetDoc(&doc)) {}
    ~CurrentDoc() { GetCoreApp()->SetDoc(previous); }
    CurrentDoc(const CurrentDoc&) = delete;
    CurrentDoc& operator=(const CurrentDoc&) = delete;

    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};
    clsCoreDoc* previous;
};

// Holds one core reference on a shape until the end of the test.
struct HeldShape {
    explicit HeldShape(clsShape* s) : shape(s) { shape->CoreAddRef(); }
    ~HeldShape() { clsShape::ReleaseAndDestroy(shape); }
    HeldShape(const HeldShape&) = delete;
    HeldShape& operator=(const HeldShape&) = delete;
    clsShape* shape;
};

// Sets a core global for one scope and puts the old value back, so that a test leaves no
// setting behind for the tests after it in the same process.
class CoreGlobalScope {
public:
    CoreGlobalScope(std::int32_t index, std::int32_t value) : m_nIndex(index), m_nPrevious(GetCoreGlobal(index)) {
        SetCoreGlobal(index, value);
    }
    ~CoreGlobalScope() { SetCoreGlobal(m_nIndex, m_nPrevious); }
    CoreGlobalScope(const CoreGlobalScope&) = delete;
    CoreGlobalScope& operator=(const CoreGlobalScope&) = delete;

private:
    std::int32_t m_nIndex;
    std::int32_t m_nPrevious;
};

// Stores the feature in its own area, or in the default area of the document's memory world
// when it has none; the document's answer.
inline std::int32_t AddToDoc(clsCoreDoc& doc, memworld::MemoryWorld& world, clsDrawnObject* feature) {
    if (feature && feature->GetAreaID() == UNASSIGNED_LONG) feature->SetAreaID(world.GetDefaultArea());
    return doc.AddFeature(feature, nullptr);
}

// Answers the document's question about linked features (REQUEST_LINKED_FEATURES) as a host
// that keeps the topology would: with every vertex of another held feature equal to the
// vertex the value names, each as the triplet (area ID, ID, vertex index). Listens for its
// lifetime.
class CoincidentLinks {
public:
    explicit CoincidentLinks(clsCoreDoc* doc) : m_pDoc(doc) { doc->AddHandler(this, &Answer); }
    ~CoincidentLinks() { m_pDoc->RemoveHandler(this); }
    CoincidentLinks(const CoincidentLinks&) = delete;
    CoincidentLinks& operator=(const CoincidentLinks&) = delete;

    std::int32_t asked = 0;

private:
    static void Answer(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* request = static_cast<clsLinkedFeatureRequest*>(parameter);
        if (code != NOTIFY_DOCUMENT_REQUEST || !request || request->operation != REQUEST_LINKED_FEATURES) return;
        auto* self = static_cast<CoincidentLinks*>(context);
        ++self->asked;
        std::vector<std::int32_t>& triplets = *request->words;
        clsDrawnObject* feature = self->m_pDoc->TryFindFeature(triplets[1], triplets[0], nullptr);
        clsDPoint at;
        if (!feature || feature->GetPoint(triplets[2], &at) != 0) return;
        struct Walk {
            clsDrawnObject* feature;
            clsDPoint at;
            std::vector<std::int32_t>* out;
        } walk{feature, at, &triplets};
        self->m_pDoc->GetWorldDataSource()->ForEachFeature(
            [](clsDrawnObject* other, void* c) -> std::int32_t {
                auto* w = static_cast<Walk*>(c);
                if (other == w->feature) return 0;
                for (std::int32_t i = 0; i < other->GetCount(); ++i) {
                    clsDPoint q;
                    if (other->GetPoint(i, &q) == 0 && q == w->at)
                        w->out->insert(w->out->end(), {other->GetAreaID(), other->GetID(), i});
                }
                return 0;
            },
            &walk, Rectangle(at.x - 1, at.y - 1, 2, 2), -1);
    }

    clsCoreDoc* m_pDoc;
};

// The core application's current document for one test, its world in memory with a
// writable area 2 as the default area for new features.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(GetCoreApp(), nullptr);
        m_pDoc = new clsCoreDoc;
        m_pWorld = std::make_unique<memworld::MemoryWorld>(*m_pDoc);
        m_pPrevious = GetCoreApp()->SetDoc(m_pDoc);
    }
    void TearDown() override {
        m_pWorld.reset();
        delete m_pDoc;
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    // The document takes the object into area 2 (or its own area); its key is then assigned.
    template <class T>
    T* Held(T* object) {
        EXPECT_EQ(AddToDoc(*m_pDoc, *m_pWorld, object), 0);
        return object;
    }

    clsCoreDoc* m_pDoc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> m_pWorld;
    clsCoreDoc* m_pPrevious = nullptr;
};
