// Tap snapping: the query the view runs when it records a tap. It finds the features whose
// bounds meet the query rectangle, collects the candidates the snapping modes allow
// (vertices, crossings of lines and rings, nearest points and midpoints of segments) and
// takes the one nearest the tap; the accept rectangle decides whether the view may use it.
#pragma once

#include <cstdint>

#include "core/document/FQUERY.h"
#include "core/export.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsDrawnObject;

// The tap snapping modes (the document's TapSnappingModes), a bit set.
inline constexpr std::int32_t snapFree = 1;           // no candidate accepted: the tap itself
inline constexpr std::int32_t snapVertex = 2;         // vertices, an arc's centre, grid crossings
inline constexpr std::int32_t snapMidpoint = 4;       // the midpoint of the nearest segment
inline constexpr std::int32_t snapSegment = 8;        // the nearest point of a feature
inline constexpr std::int32_t snapIntersection = 16;  // crossings of polylines and polygon rings
inline constexpr std::int32_t snapPreview = 256;      // the view's own; the query ignores it

// Answers of Snap.
inline constexpr std::int32_t SNAP_ONE = 0;    // one candidate in the accept rectangle
inline constexpr std::int32_t SNAP_MANY = 1;   // several; the nearest is in the accept rectangle
inline constexpr std::int32_t SNAP_NONE = 2;   // nothing, or the nearest lies outside it

struct ORBEL_API clsSnapCandidate {
    clsDPoint point;
    clsDrawnObject* feature = nullptr;  // the feature it lies on (the query's result)
};

class ORBEL_API clsSnapQuery : public clsFeatureQuery {
public:
    // A feature query of its own result list in mode 0; no modes, no candidates.
    clsSnapQuery();
    ~clsSnapQuery() override;

    void SetSnapModes(std::int32_t modes) { m_nSnapModes = modes; }
    std::int32_t GetSnapModes() const { return m_nSnapModes; }
    void SetAcceptRect(const Rectangle& rect) { m_AcceptRect = rect; }
    const Rectangle& GetAcceptRect() const { return m_AcceptRect; }
    // The view's names for the two.
    void SetSnappingModes(std::int32_t modes) { SetSnapModes(modes); }
    void SetSnapRect(const Rectangle& rect) { SetAcceptRect(rect); }

    // Runs the query over its document, or the current one without (with the process-wide
    // snapping flag raised), and collects the candidates afresh; snapped gets the candidate
    // nearest the tap (the first of equally near ones), or the tap itself under snapFree when
    // none lies in the accept rectangle. SNAP_ONE, SNAP_MANY or SNAP_NONE (snapped then holds whatever the
    // query's snapped point held).
    std::int32_t Snap(const clsDPoint& tap, clsDPoint* snapped);

    // The union of the squares of side 1 whose lower left corner is a candidate; none
    // without candidates.
    const Rectangle* GetCandidateBounds();
    // The snapped point, set to the first candidate; none without candidates.
    const clsDPoint* TakeFirstCandidate();

    // The candidates of the last Snap, in the order found.
    const clsList& GetCandidates() const { return m_Candidates; }
    std::int32_t GetCandidateCount() const { return m_Candidates.GetCount(); }
    clsSnapCandidate GetCandidate(std::int32_t i) const;
    const clsDPoint& GetTapPoint() const { return m_TapPoint; }

private:
    void AddVertexCandidates();
    void AddIntersectionCandidates();
    void AddEdgeCandidates();
    bool HasCandidateOn(const clsDrawnObject* feature) const;
    void AddCandidate(const clsDPoint& point, clsDrawnObject* feature);

    std::int32_t m_nSnapModes = 0;
    clsList m_Candidates;
    clsDPoint m_SnappedPoint{DEFAULT_PRECISION};
    clsDPoint m_TapPoint{DEFAULT_PRECISION};
    Rectangle m_AcceptRect{0, 0, 0, 0};
    Rectangle m_CandidateBounds{0, 0, 0, 0};
};

// The view's name for it.
using clsTapSnapQuery = clsSnapQuery;
