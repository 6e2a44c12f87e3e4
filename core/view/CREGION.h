// The clip region: the geometric questions the document's protection checks ask about one
// writeable region (does a polyline, rectangle or feature lie inside it, cross its boundary
// or stay outside; does it touch it), the clipping of a polyline feature to it, and two
// rectangle clips for drawing.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/objects/AREA.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/GEORECT.h"

class clsDrawnObject;
class clsFeatureList;
class clsPolyRegion;

// Answers of the containment tests.
inline constexpr std::int32_t CLIP_UNSUPPORTED = -2;  // the object's kind is not supported
inline constexpr std::int32_t CLIP_NO_REGION = -1;
inline constexpr std::int32_t CLIP_OUTSIDE = 0;
inline constexpr std::int32_t CLIP_INSIDE = 1;
inline constexpr std::int32_t CLIP_CROSSES = 2;
// ClipFeature without a current document to take the pieces: nothing is changed.
inline constexpr std::int32_t CLIP_NO_DOCUMENT = -3;

// The undo label of a clip that changes its feature.
inline constexpr std::int32_t UNDO_CLIP_FEATURE = 10004;

// A crossing finder comparing one test run (active) with the rings of a region (passive):
// only meetings of the test run with a ring count, and only the record on the test run is
// kept, so the records come in order along the test run.
class ORBEL_API clsRegionSweep : public clsCoverageSweep {
public:
    static constexpr std::int32_t REGION_RUN = 0;
    static constexpr std::int32_t TEST_RUN = 1;

    clsRegionSweep();
    // Begins a batch with every ring of the region, closed, then the test points; ends it and
    // resolves every meeting, touches included. Answers the number of records kept.
    std::int32_t Run(const clsPolyRegion& region, const clsDPoint* points, std::int32_t count, bool closed);
    const std::vector<clsSweepSegment>& GetRecords() const { return m_Records; }

protected:
    std::int32_t Classify(const clsSweepEvent& a, const clsSweepEvent& b) override;

private:
    // The test run's box and the coarsest step of its points (at least a millimetre, as the
    // sweep's own reach).
    struct NearBox {
        double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
        double reach = PrecisionStep[DEFAULT_PRECISION];
        void Take(const clsDPoint& p);
        bool Reaches(const clsDPoint& a, const clsDPoint& b) const;
    };
    // The ring whole when every segment of it is within reach (reaching: their numbers,
    // rising), else each stretch of it that is, open.
    void AddNear(const PointRun& ring, const std::vector<std::int32_t>& reaching);

    std::vector<clsSweepSegment> m_Records;
};

// The region is the caller's (not owned); none means no region. Made on the stack around one
// region for one question. The boundary belongs to the region: a point on it counts as inside
// (within the point's precision step, as clsPolyRegion::ContainsPointInclusive).
class ORBEL_API clsClipRegion {
public:
    explicit clsClipRegion(const clsPolyRegion* region);

    const clsPolyRegion* GetRegion() const { return m_pRegion; }

    // CLIP_NO_REGION; CLIP_OUTSIDE for a region without rings, bounds that miss the region's,
    // or points that stay outside (touching the boundary from outside gives CLIP_CROSSES:
    // the line meets the region); CLIP_INSIDE when every part lies inside or on the
    // boundary; CLIP_CROSSES otherwise.
    std::int32_t PolylineInUpdateRegion(const PointRun& points, std::uint8_t closed) const;
    // The rectangle's ring (bottom-left, top-left, top-right, bottom-right) as a closed
    // polyline. One lying in the region round a hole answers CLIP_CROSSES, as it holds ground
    // the region leaves out; one round the whole region is CLIP_OUTSIDE and does not touch it.
    std::int32_t RectInUpdateRegion(const Rectangle& r) const;
    // Texts and symbols by their position (the boundary counts as inside), polylines by their
    // points; CLIP_UNSUPPORTED (reported) for any other kind.
    std::int32_t FeatureInUpdateRegion(const clsDrawnObject* feature) const;
    bool RectTouchesRegion(const Rectangle& r) const;
    bool FeatureTouchesRegion(const clsDrawnObject* feature) const;

    // Clips a polyline feature of the current document to the region, keeping the parts
    // inside as features: CLIP_NO_REGION, CLIP_UNSUPPORTED for anything but a polyline,
    // CLIP_NO_DOCUMENT (reported) without a current document; CLIP_OUTSIDE when nothing lay
    // inside (the feature is deleted as an undoable step); CLIP_INSIDE when the feature is
    // kept whole or only opened; CLIP_CROSSES when points were cut off. Every inside part but
    // the last becomes a new feature of the document; the last is the feature itself. A part
    // that is a single point (the line only touches the region there) is left out, reported.
    // The list (not owning), when given, is emptied and gets every kept feature.
    std::int32_t ClipFeature(clsDrawnObject* feature, clsFeatureList* list) const;

private:
    // Where a run of points lies against the region.
    std::int32_t Classify(const clsDPoint* points, std::int32_t count, bool closed) const;
    // Whether some stretch of the run between its meetings with the boundary (the region
    // sweep's records, in order along the run) lies inside (or on it) and some outside.
    void Stretches(const clsDPoint* points, std::int32_t count, bool closed,
                   const std::vector<clsSweepSegment>& records, bool* in, bool* out) const;
    bool InsideOrOn(const clsDPoint& p) const;
    bool BoundsMiss(const Rectangle& bounds) const;
    // Some ring of the region lies strictly inside the rectangle.
    bool RegionInside(const Rectangle& r) const;

    const clsPolyRegion* m_pRegion;
};

// The process-wide point buffer of the feature tests (made by the first clip region,
// capacity 250 at first, kept for the life of the module). Freeing it is the library end's;
// the next clip region makes it again.
ORBEL_API std::int32_t GetClipRegionBufferCapacity();
ORBEL_API void FreeClipRegionBuffer();

// out = r. 1 when the clip rectangle encloses r (edges included); otherwise out becomes the
// overlap: 0 when it is empty (no width and no height, or none at all), else 2 (an overlap
// along an edge, of no width but some height, counts).
ORBEL_API std::int32_t ClipRectToRect(const Rectangle& clip, const Rectangle& r, Rectangle* out);

// Clips a ring (taken as closed; a last point equal to the first is left out) to the
// rectangle by the Liang-Barsky polygon algorithm, keeping the window corners it adds. The
// points go into out, whose array (AllocPointArray; count in = its capacity) is reused and
// grown by 100 points whenever it is full; count out = the points written. Always 2.
ORBEL_API std::int32_t ClipRingToRect(const Rectangle& clip, const PointRun& ring, PointRun* out);
