// The line graphic: a list of paper points drawn as an open polyline or, closed, as a
// polygon that can be filled. Straight lines are polylines of two points; the ellipse keeps
// its outline in one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pagecomposer/GRAPHIC.h"

class clsList;

namespace pagecomposer {

class clsLineGraphic : public clsGraphic {
public:
    explicit clsLineGraphic(std::string name = std::string());
    // The points of a list of clsDPoint values, in list order.
    clsLineGraphic(const clsList& points, bool closed, std::string name);

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidLine; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidLine || clsGraphic::IsKindOf(cid); }
    void GetExtent(Rectangle* out) const override;
    bool IsClosed() const override { return m_bClosed; }
    // Closes three points or more; sends ntGraphicChanged when it closed.
    void Close() override;
    void Open() override;
    // -1 a miss, 1 near a segment (or across a filled polygon's edge), 2 inside a filled one.
    std::int16_t HitTest(const Rectangle& probe) const override;
    std::int16_t HandleCount() const override { return m_nCount; }
    bool GetHandle(std::int16_t index, clsDPoint* out) const override;
    void Draw(DrawContext& context) override;
    void MoveHandle(std::int16_t index, const clsDPoint& to) override;
    void MoveTo(const clsDPoint& point) override;
    void Transform(const clsTransform& transform) override;

    using clsGraphic::CopyFrom;
    // The points, closed flag and cached extent, then the base's name and style.
    clsLineGraphic& CopyFrom(const clsLineGraphic& other);

    // Room for n points (blocks of ten; never shrinks); the count becomes n (0 to 32767).
    void SetPointCount(std::int32_t n);
    // SetPointCount(n) and the points copied; no notice.
    void SetPoints(const clsDPoint* points, std::int32_t n);
    std::int16_t GetPointCount() const { return m_nCount; }
    const clsDPoint* GetPoints() const { return m_pPoints.get(); }
    std::int32_t GetCapacity() const { return m_nCapacity; }

protected:
    // The points moved or transformed without notices (the ellipse keeps its outline so).
    void OffsetPoints(double dx, double dy);
    void TransformPoints(const clsTransform& transform);
    // Closes without the three-point test or a notice.
    void SetClosed(bool closed) { m_bClosed = closed; }

private:
    std::unique_ptr<clsDPoint[]> m_pPoints;
    std::int32_t m_nCapacity = 0;
    std::int16_t m_nCount = 0;
    bool m_bClosed = false;
    mutable Rectangle m_Extent;
    mutable bool m_bExtentStale = true;
};

}  // namespace pagecomposer
