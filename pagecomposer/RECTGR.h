// The rectangle graphic: four corners running anticlockwise (c0 bottom-left, c1
// bottom-right, c2 top-right, c3 top-left when made from an axis-aligned rectangle), eight
// handles (corners and side midpoints), drawn as a framed box: shadow, fill, outline.
// Rotation and transformation keep the four corners, so the box may lie at any angle.
#pragma once

#include <string>

#include "orbel/LINE.h"
#include "pagecomposer/GRAPHIC.h"

namespace pagecomposer {

// The four sides of a box: top c3 to c2, bottom c0 to c1, left c0 to c3, right c1 to c2.
struct BoxSides {
    clsSegment top, bottom, left, right;
};

class clsRectGraphic : public clsGraphic {
public:
    explicit clsRectGraphic(std::string name);
    // Corners from the rectangle, then NormaliseCorners.
    clsRectGraphic(const Rectangle& rect, std::string name);

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidRect; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidRect || clsGraphic::IsKindOf(cid); }
    void GetExtent(Rectangle* out) const override;
    bool IsClosed() const override { return true; }
    // -1 a miss, 1 the border (one to three probe corners inside), 2 inside a filled box.
    std::int16_t HitTest(const Rectangle& probe) const override;
    std::int16_t HandleCount() const override { return 8; }
    bool GetHandle(std::int16_t index, clsDPoint* out) const override;
    void Draw(DrawContext& context) override;
    // A side or corner moves only while it stays more than 1 mm from the opposite side;
    // dragged further past it, the box flips.
    void MoveHandle(std::int16_t index, const clsDPoint& to) override;
    void MoveTo(const clsDPoint& point) override;
    void Transform(const clsTransform& transform) override;

    using clsGraphic::CopyFrom;
    // The corners, then the base's name and style.
    clsRectGraphic& CopyFrom(const clsRectGraphic& other);
    bool ContainsPoint(const clsDPoint& p) const;
    // DrawFill paints the shadow first.
    void DrawFill(DrawContext& context);
    void DrawOutline(DrawContext& context);
    void DrawShadow(DrawContext& context);

    const clsDPoint& Corner(int k) const { return m_Corners[k & 3]; }
    // Reverses the corners when c2 is not strictly left of c0 to c1.
    void NormaliseCorners();
    // The corners in the order NormaliseCorners would give them; the graphic stays as it is.
    void GetNormalisedCorners(clsDPoint (&out)[4]) const;
    // The four corners as given, with the geometry notices, then NormaliseCorners.
    void SetCorners(const clsDPoint (&corners)[4]);
    BoxSides GetSides() const;
    // Width the bottom side's length, height the left side's.
    void GetBoxSize(double* width, double* height) const;
    // A width or height of 1 mm or less leaves that dimension as it was. A box of no size
    // grows from its corner to the right and up.
    void SetBoxSize(double width, double height);

protected:
    clsDPoint m_Corners[4];

private:
    void DrawCorners(DrawContext& context, const clsDPoint (&corners)[4], int what);
};

}  // namespace pagecomposer
