// The ellipse graphic: a centre, two radii and the direction of the first axis, drawn and
// hit-tested through a closed 64-point outline kept in its line graphic base.
#pragma once

#include <string>

#include "pagecomposer/LINEGRAPH.h"

namespace pagecomposer {

class clsEllipseGraphic : public clsLineGraphic {
public:
    explicit clsEllipseGraphic(std::string name = "Ellipse");
    // The ellipse inscribed in the rectangle; an upright one has its first axis upwards.
    clsEllipseGraphic(const Rectangle& rect, std::string name);

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidEllipse; }
    // Not a line graphic for any test by class.
    bool IsKindOf(std::int32_t cid) const override { return cid == cidEllipse || cid == cidGraphic; }
    void GetExtent(Rectangle* out) const override;
    bool IsClosed() const override { return true; }
    void Close() override {}
    void Open() override {}
    std::int16_t HitTest(const Rectangle& probe) const override;
    std::int16_t HandleCount() const override { return 4; }
    // 0 and 1 the ends of the first axis, 2 and 3 those of the second.
    bool GetHandle(std::int16_t index, clsDPoint* out) const override;
    void Draw(DrawContext& context) override;
    // An axis end sets that radius to the distance along the axis; the centre and angle stay.
    void MoveHandle(std::int16_t index, const clsDPoint& to) override;
    void MoveTo(const clsDPoint& point) override;
    // The centre transformed, the radii scaled by the first row's length, the rotation added.
    void Transform(const clsTransform& transform) override;

    using clsLineGraphic::CopyFrom;
    clsEllipseGraphic& CopyFrom(const clsEllipseGraphic& other);

    // The 64 outline points computed again (closing the outline the first time).
    void RegeneratePoints();

    const clsDPoint& GetCentre() const { return m_Centre; }
    double GetRadiusA() const { return m_dRadiusA; }
    double GetRadiusB() const { return m_dRadiusB; }
    BinaryAngle GetAngle() const { return m_nAngle; }
    bool IsOutlineStale() const { return m_bStale; }
    // The file's reader: the outline is made again at first need.
    void SetGeometry(const clsDPoint& centre, double a, double b, BinaryAngle angle);

private:
    // The outline is a cache of the geometry: computing it is no change of the ellipse.
    void EnsureOutline() const;
    // Unit vectors of the first and second axes.
    void Axes(double* ax, double* ay, double* bx, double* by) const;

    clsDPoint m_Centre{0.0, 0.0, UNASSIGNED_DOUBLE, 0};
    double m_dRadiusA = 0.0;
    double m_dRadiusB = 0.0;
    BinaryAngle m_nAngle = 0;
    bool m_bStale = true;
};

}  // namespace pagecomposer
