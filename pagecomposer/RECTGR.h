// The rectangle graphic: four corners running anticlockwise (c0 bottom-left, c1
// bottom-right, c2 top-right, c3 top-left when made from an axis-aligned rectangle), eight
// handles (corners and side midpoints). Its drawing and style painters come with the
// page's drawing; this holds the geometry the template works with.
#pragma once

#include <string>

#include "pagecomposer/GRAPHIC.h"

namespace pagecomposer {

class clsRectGraphic : public clsGraphic {
public:
    explicit clsRectGraphic(std::string name);
    clsRectGraphic(const Rectangle& rect, std::string name);

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidRect; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidRect || clsGraphic::IsKindOf(cid); }
    void GetExtent(Rectangle* out) const override;
    bool IsClosed() const override { return true; }
    std::int16_t HitTest(const Rectangle& probe) const override;
    std::int16_t HandleCount() const override { return 8; }
    bool GetHandle(std::int16_t index, clsDPoint* out) const override;
    void Draw(DrawContext& context) override;
    void MoveHandle(std::int16_t index, const clsDPoint& to) override;
    void MoveTo(const clsDPoint& point) override;
    void Transform(const clsTransform& transform) override;

    using clsGraphic::CopyFrom;
    // The corners, then the base's name and style.
    clsRectGraphic& CopyFrom(const clsRectGraphic& other);
    const clsDPoint& Corner(int k) const { return m_Corners[k & 3]; }

protected:
    clsDPoint m_Corners[4];
};

}  // namespace pagecomposer
