// Network dimensions: dimensions that measure along features rather than straight across.
// The base class walks one feature from a start vertex to an end vertex the way that passes
// a via vertex; the network dimension walks a chain of features, one run of references per
// feature, passing from one feature to the next at junctions (coinciding vertices), and
// holds its rebuilding back while a document operation runs.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/objects/DIM.h"

// Where a path passes from one feature to the next: the two vertices lie on the same point
// while the junction holds.
struct clsDimensionJunction {
    clsDrawnObject* object = nullptr;
    std::int32_t vertex = 0;
    clsDrawnObject* next = nullptr;
    std::int32_t nextVertex = 0;
};

// One step of a path: a vertex of an object.
struct clsDimensionPathStep {
    clsDrawnObject* object = nullptr;
    std::int32_t vertex = 0;
};

class ORBEL_API clsNetworkDimensionBase : public clsDimension {
public:
    // A default dimension with a third, unattached reference (start, via, end).
    clsNetworkDimensionBase();
    // The three references (listening to their object), then the path walked.
    clsNetworkDimensionBase(std::int32_t id, const clsFeaturePointRef& start, const clsFeaturePointRef& via,
                            const clsFeaturePointRef& end);
    ~clsNetworkDimensionBase() override;

    // ---- Replaced operations ----
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    // The crossings and the probe along every segment of the path (FindCrossing,
    // ProbeSegment): 0 or -3.
    std::int32_t IntersectSegment(clsSegmentProbe* probe) override;
    std::int32_t IntersectObject(clsSegmentProbe* probe) override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) override;
    // The feature's vertices from the start to the end, the way that passes the via vertex.
    void RebuildGeometry() override;
    // One object for all three, the via vertex apart from both ends, one ring of an NT
    // polygon.
    bool IsValid() const override;
    // A network dimension's targets are set through its references only: -1.
    std::int32_t SetStartTarget(clsDrawnObject* object, std::int32_t vertex) override;
    std::int32_t SetEndTarget(clsDrawnObject* object, std::int32_t vertex) override;
    // The horizontal line through the first point, pointing along +x.
    clsLine GetLine() const override;
    // Neither length nor direction can be set along a path: nothing happens.
    void SetLength(double length) override;
    void SetBearing(BinaryAngle angle) override;
    // Type 0 (equal points) as a plain dimension; every other type -1.
    std::int32_t Divide(std::int32_t count, std::int32_t type, const char* shapeName) override;
    // Without taps the end goes to the far end of the feature (round to the start on a
    // closed one); with a tap on the feature, to the tapped vertex, inserted when needed.
    // 0, or -1 when the tap misses the feature or there is no feature.
    std::int32_t MoveEnd() override;

    // ---- Network operations ----
    // CopyFrom, returning this dimension.
    virtual clsNetworkDimensionBase* Assign(const clsDimension* other);
    // The three references stored; the path walked again.
    void SetRefs(const clsFeaturePointRef& start, const clsFeaturePointRef& via, const clsFeaturePointRef& end);

protected:
    // The points become the steps' vertex points, each once where neighbours are equal;
    // nothing is sent meanwhile.
    void SetPathPoints(const std::vector<clsDimensionPathStep>& steps);
};

class ORBEL_API clsNetworkDimension : public clsNetworkDimensionBase {
public:
    // Deferred while the current document has an operation open.
    clsNetworkDimension();
    // The references in path order (runs per feature, junction vertices shared by
    // consecutive runs), listened to; the path built unless deferred.
    clsNetworkDimension(std::int32_t id, const std::vector<clsFeaturePointRef>& references);
    ~clsNetworkDimension() override;

    // ---- Replaced operations ----
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) override;
    // While deferred only marks the rebuild pending. A path that cannot be built leaves the
    // points as they were and sends nothing.
    void RebuildGeometry() override;
    // True while deferred; otherwise every junction of the references holds.
    bool IsValid() const override;
    bool IsValidNow() override;
    std::int32_t MoveEnd() override;
    // Squares the path's points as one open run and moves every path vertex, and the vertices
    // linked to the ends that move, to them (the square of a plain dimension when the path
    // stays on one object). -1 when the path cannot be built or a feature's edit is refused.
    std::int32_t Square(std::int32_t flags, const clsDPoint* reference1, const clsDPoint* reference2) override;
    using clsNetworkDimensionBase::Assign;
    // The base's Assign: the deferral, the pending flag and the junctions stay this one's.
    virtual clsNetworkDimension* Assign(const clsNetworkDimension* other);

    // ---- Network operations ----
    // Not built: reports so and does nothing.
    void SetNodes();
    // The steps along every run and the junctions between runs; false when a run has fewer
    // than two distinct vertices or cannot be walked (the steps gathered so far are kept).
    static bool BuildPath(const std::vector<clsFeaturePointRef>& references, std::vector<clsDimensionPathStep>* steps,
                          std::vector<clsDimensionJunction>* junctions);
    // The steps of one run on the start's object; false without an object or a walkable
    // ring.
    static bool AppendRun(std::vector<clsDimensionPathStep>* steps, const clsFeaturePointRef& start,
                          const clsFeaturePointRef& via, const clsFeaturePointRef& end);

    bool IsDeferred() const { return m_bDeferred != 0; }
    bool IsRebuildPending() const { return m_bRebuildPending != 0; }
    // The junctions of the last path built.
    const std::vector<clsDimensionJunction>& GetJunctions() const { return m_Junctions; }

private:
    void FollowSplit(void* parameter);
    void EndDeferral();

    std::uint8_t m_bDeferred = 0;
    std::uint8_t m_bRebuildPending = 0;
    std::vector<clsDimensionJunction> m_Junctions;
};
