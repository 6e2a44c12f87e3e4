// The circular arc: a feature defined by a centre, a radius, a start angle and a
// counter-clockwise sweep (0 for a full circle). Its point list always starts at the arc's
// start point and ends at its end point, with any points between lying within the arc's
// range; measuring, moving, transforming and converting follow the circle rather than the
// stored points. Beside it, the binary-angle conversions the engine shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/objects/FEATURE.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/com.h"

// ---- Binary angles (2^32 to the full turn, counter-clockwise from east) ----
// The conversions both ways between binary angles and degrees or radians are orbel's
// (orbel/DPOINT.h), so that orbel's geometry uses the same ones.

// Into [0, 2 pi); a value that is not finite comes back as it is.
ORBEL_API double NormalizeRadians(double x);
// Into [0, 360); a value that is not finite comes back as it is.
ORBEL_API double NormalizeDegrees(double x);

// ---- State record ----

inline constexpr std::int32_t CIRCULAR_ARC_STATE_VERSION = 256;
inline constexpr GUID CIRCULAR_ARC_STATE_TYPE{0xF062D9AD, 0xB693, 0x2D2A, {0x5B, 0x7F, 0x71, 0xBE, 0x76, 0x08, 0x41, 0xFE}};

// Handed out by GetState, freed by FreeState.
struct ORBEL_API clsCircularArcState {
    clsTrevastObjectState header;
    clsDPoint centre;
    double radius = 0.0;
    BinaryAngle start = 0;
    std::uint32_t sweep = 0xFFFFFFFFu;
    Rectangle bounds;
};
static_assert(offsetof(clsCircularArcState, centre) == 40);
static_assert(offsetof(clsCircularArcState, radius) == 72);
static_assert(offsetof(clsCircularArcState, start) == 80);
static_assert(offsetof(clsCircularArcState, sweep) == 84);
static_assert(offsetof(clsCircularArcState, bounds) == 88);
static_assert(sizeof(clsCircularArcState) == 136);

// Point counts CopyGeometryTo hands on: never fewer than the arc conversions make, never
// more than the arc routines write.
inline constexpr std::int32_t ARC_GEOMETRY_MIN_POINTS = 4;
inline constexpr std::int32_t ARC_GEOMETRY_MAX_POINTS = 32767;
// Points of the ring AsPolyRegion makes.
inline constexpr std::int32_t ARC_RING_POINTS = 100;

class ORBEL_API clsCircularArc : public clsFeature {
public:
    // A full circle about (0, 0) of one precision step's radius (1000 microns).
    clsCircularArc();
    clsCircularArc(std::int32_t id, const clsDPoint& centre, double radius, BinaryAngle start, std::uint32_t sweep);
    ~clsCircularArc() override;

    // ---- Own operations ----
    void GetAngles(BinaryAngle* start, std::uint32_t* sweep) const;
    // Brings the points in line with the angles: point 0 at the start, the last at the end,
    // interior points outside the range removed; the radius is then read from point 0.
    void SetAngles(BinaryAngle start, std::uint32_t sweep);
    clsDPoint GetCentre() const { return m_Centre; }
    void SetCentre(const clsDPoint& centre);
    double GetRadius() const { return m_dRadius; }
    // Scales about the centre; 0 or not a number is ignored; a negative radius turns the arc
    // by a half turn.
    void SetRadius(double radius);
    bool IsCircle() const { return m_nSweep == 0; }
    bool IsSweepUnderHalfTurn() const { return m_nSweep <= 0x7FFFFFFFu; }
    // The counter-clockwise arc from p1 or p3 through p2; false (unchanged) for points on a line.
    bool FitToPoints(const clsDPoint& p1, const clsDPoint& p2, const clsDPoint& p3);
    using clsFeature::CopyFrom;
    virtual clsCircularArc* CopyFrom(const clsCircularArc* other);

    // ---- Replaced drawn-object and feature operations ----
    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    void RoundToPrecision() override;
    void MoveTo(const clsDPoint& point) override;
    clsDPoint* GetPosition(clsDPoint* out) const override;
    Rectangle* GetBounds(Rectangle* out) const override;
    double GetLength() const override;
    // Along the arc from vertex `from` to vertex `to`, by their directions from the centre.
    double GetLengthBetween(std::int32_t from, std::int32_t to) const override;
    double Area(std::uint8_t includeOpen) const override;
    void CopyGeometryTo(clsPointListHolder* holder, double tolerance) const override;
    // Index -1 is the centre.
    std::int32_t GetPoint(std::int32_t index, clsDPoint* out) const override;
    void Transform(const clsTransform& transform, std::int32_t afterCode) override;
    clsPolyRegion* AsPolyRegion() const override;
    HRESULT GetState(clsTrevastObjectState** out, const GUID* stateType) override;
    HRESULT FreeState(clsTrevastObjectState* state) override;
    void IndexOfNearest(clsPointPair* query, std::int32_t excluded) const override;
    std::int32_t MovePointTo(const clsFeaturePointRef& ref) override;
    std::int32_t MovePositionTo(const clsDPoint& point) override;
    std::int32_t TranslateBy(const clsDPoint& offset) override;
    void OffsetBy(const clsDPoint& offset) override;
    std::int32_t IndexOf(clsFeaturePointRef* ref, std::int32_t start) const override;
    clsFeature* ToRectilinear(std::uint8_t closed, const BinaryAngle* baseDirection) override;
    clsList* ToCircles() override;
    clsFeature* ToArc() override;
    // One ring of 100 points along the arc (round the whole circle for a full one).
    clsFeature* ToNTPolygon() override;
    clsList* ToPolylines(std::int32_t curvePoints) override;

    // The point count CopyGeometryTo takes for a tolerance, within the limits above.
    std::int32_t GeometryPointCount(double tolerance) const;

private:
    // The point of the circle in the direction (z null, precision 3 offset).
    clsDPoint PointAt(BinaryAngle direction) const;
    // Count points along the arc (the whole circle for a full one).
    std::vector<clsDPoint> PointsAlong(std::int32_t count) const;
    void ScaleAndTurn(double factor, BinaryAngle turn);

    BinaryAngle m_nStart = 0;
    std::uint32_t m_nSweep = 0;
    clsDPoint m_Centre;
    double m_dRadius = 0.0;
};
