// The one affine transform of the engine, with its inverse kept current; the forward-only
// variant; and the view's world-to-device transform built from an origin, a scale and
// unit sizes. Only x and y of a point change; z and the precision index pass through.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/export.h"

// The unit points that GetScaleRotation maps: (0, 1) and (1, 0), z null, precision 3.
extern ORBEL_CORE_API const clsDPoint UnitPointY;
extern ORBEL_CORE_API const clsDPoint UnitPointX;

// Halves X and Y together (arithmetic shift) until |X|, then |Y|, is within the limit, so
// the pair keeps its direction from the origin; -1 and 0 stay as they are.
ORBEL_CORE_API void LimitDevicePoint(std::int32_t* x, std::int32_t* y, std::int32_t limit);

// x' = a x + b y + tx, y' = c x + d y + ty; the inverse in the same roles.
class ORBEL_CORE_API clsTransform {
public:
    // The identity.
    clsTransform();
    clsTransform(double a, double b, double c, double d, double tx, double ty);
    // All twelve coefficients copied as they stand.
    clsTransform(const clsTransform& other);
    // T(p) = R(angle) S (p + offset).
    clsTransform(const clsDPoint& offset, double sx, double sy, BinaryAngle angle);
    // T(p) = pivot + S R(angle) (p - pivot).
    clsTransform(double sx, double sy, BinaryAngle angle, const clsDPoint& pivot);
    virtual ~clsTransform() = default;

    // ---- Coefficients ----
    void SetCoefficients(double a, double b, double c, double d, double tx, double ty);
    // Copies the six forward coefficients and recomputes the inverse.
    clsTransform& Set(const clsTransform& other);
    clsTransform& operator=(const clsTransform& other) { return Set(other); }
    // All twelve, as they stand (also the invertible flag).
    void CopyCoefficients(const clsTransform& other);
    void SetIdentity();
    // Recomputes the inverse. A singular mapping (or one with non-finite coefficients)
    // gets the all-zero inverse and IsInvertible() false: no non-finite value is handed out.
    virtual void ComputeInverse();
    // False when the last ComputeInverse found no inverse.
    bool IsInvertible() const { return m_bInvertible; }

    double A() const { return m_a; }
    double B() const { return m_b; }
    double C() const { return m_c; }
    double D() const { return m_d; }
    double Tx() const { return m_tx; }
    double Ty() const { return m_ty; }
    double IA() const { return m_ia; }
    double IB() const { return m_ib; }
    double IC() const { return m_ic; }
    double ID() const { return m_id; }
    double ITx() const { return m_itx; }
    double ITy() const { return m_ity; }

    // ---- Changes (each ends with ComputeInverse unless it changes nothing) ----
    void Translate(const clsDPoint& by);
    // Scales the whole mapping; nothing at all when sx = sy = 1.
    void Scale(double sx, double sy);
    // Scales the linear part only.
    void ScaleLinear(double sx, double sy);
    // Turns the whole mapping counter-clockwise; nothing when the angle is 0.
    void Rotate(BinaryAngle angle);
    // Turns the linear part only.
    void RotateLinear(BinaryAngle angle);
    // Scale then rotate in one step; nothing when sx = sy = 1 and the angle is 0.
    void ScaleRotate(double sx, double sy, BinaryAngle angle);
    void ScaleRotateAbout(double sx, double sy, BinaryAngle angle, const clsDPoint& pivot);
    // This := other after this.
    void Multiply(const clsTransform& other);
    // Swaps the mapping and its inverse.
    void Invert();

    // ---- Points ----
    void TransformPoint(clsDPoint* out, const clsDPoint& p) const;
    clsDPoint TransformPoint(const clsDPoint& p) const;
    // Whole parts (towards zero) of the mapped x and y, then LimitDevicePoint. Values
    // beyond the integer range saturate before the halving; a non-number gives 0.
    void ToDevicePoint(const clsDPoint& p, std::int32_t* x, std::int32_t* y, std::int32_t limit) const;
    clsLPoint ToDevicePoint(const clsDPoint& p, std::int32_t limit) const;
    // The same whole parts cut to their low 16 bits, sign-extended.
    void ToShortPoint(const clsDPoint& p, std::int32_t out[2]) const;
    // The scale of the x axis.
    double GetScale() const;
    // Source and destination may be the same array.
    void TransformPoints(const clsDPoint* source, clsDPoint* destination, std::int32_t count) const;
    void TransformPointsInPlace(clsDPoint* points, std::int32_t count) const;
    void InverseTransformPoints(const clsDPoint* source, clsDPoint* destination,
                                std::int32_t count) const;

    // ---- Rectangles and sizes ----
    // Box of the four mapped corners (origin z null, precision 3).
    void TransformRect(Rectangle* out, const Rectangle& r) const;
    Rectangle TransformRect(const Rectangle& r) const;
    void InverseTransformRect(Rectangle* out, const Rectangle& r) const;
    Rectangle InverseTransformRect(const Rectangle& r) const;
    // Box of the four corners mapped back, by value.
    Rectangle InverseTransformRectCopy(const Rectangle& r) const { return InverseTransformRect(r); }
    // TransformRect with the origin moved to the top edge and a negated height.
    void TransformRectFlipY(Rectangle* out, const Rectangle& r) const;
    Rectangle TransformRectFlipY(const Rectangle& r) const;
    // Width and height of the mapped rectangle (0, 0, w, h).
    void TransformSize(clsDSize* out, const clsDSize& size) const;
    clsDSize TransformSize(const clsDSize& size) const;
    void InverseTransformSize(clsDSize* out, const clsDSize& size) const;
    clsDSize InverseTransformSize(const clsDSize& size) const;

    // The mapping's linear part as a scale of each axis and a rotation (scale first);
    // sy is negative for a mirroring mapping. The translation does not take part.
    void GetScaleRotation(double* sx, double* sy, BinaryAngle* angle) const;

protected:
    double m_a, m_b, m_c, m_d, m_tx, m_ty;
    double m_ia, m_ib, m_ic, m_id, m_itx, m_ity;
    bool m_bInvertible = true;

private:
    // The algebra every scale and turn goes through; the inverse is left to the caller.
    // Rows (a, b, tx) and (c, d, ty) times sx and sy; the translation only when asked.
    void ScaleRows(double sx, double sy, bool withTranslation);
    // Columns (a, c), (b, d) and, when asked, (tx, ty) turned counter-clockwise as vectors.
    void TurnColumns(BinaryAngle angle, bool withTranslation);
};

// The turn of the transform's first row (a, b): atan2(-b, a) as a binary angle, rounded as
// HalfTurnsToBinaryAngle does, so that a pure Rotate(angle) gives the angle back and a half
// turn is -2^31. A row of zeros or of non-numbers gives 0.
ORBEL_CORE_API BinaryAngle BinaryAngleOfVector(const clsTransform& transform);

// A transform only ever applied forwards: the inverse stays the one of its construction.
class ORBEL_CORE_API clsForwardTransform : public clsTransform {
public:
    clsForwardTransform() = default;
    clsForwardTransform(double a, double b, double c, double d, double tx, double ty)
        : clsTransform(a, b, c, d, tx, ty) {}
    clsForwardTransform(const clsForwardTransform& other) = default;
    explicit clsForwardTransform(const clsTransform& other) : clsTransform(other) {}
    clsForwardTransform(const clsDPoint& offset, double sx, double sy, BinaryAngle angle)
        : clsTransform(offset, sx, sy, angle) {}
    clsForwardTransform(double sx, double sy, BinaryAngle angle, const clsDPoint& pivot)
        : clsTransform(sx, sy, angle, pivot) {}
    clsForwardTransform& operator=(const clsTransform& other) { Set(other); return *this; }
    clsForwardTransform& operator=(const clsForwardTransform& other) { Set(other); return *this; }

    void ComputeInverse() override {}
};

// World to device for a view: device = ((x - origin.x) / ratioX, (y - origin.y) / ratioY)
// with ratio = scale / unit size.
class ORBEL_CORE_API clsViewTransform {
public:
    clsViewTransform();
    virtual ~clsViewTransform() = default;

    virtual void DeviceToWorld(clsDPoint* out, const clsDPoint& p) const;
    virtual void WorldToDevice(clsDPoint* out, const clsDPoint& p) const;

    void UpdateRatios();
    void SetOrigin(const clsDPoint& origin);
    // A scale or unit size that is zero or not finite is refused (reported, nothing changes).
    void SetScale(double scale);
    void SetUnitSizes(double unitX, double unitY);
    void Rebuild();

    const clsDPoint& GetOrigin() const { return m_origin; }
    double GetScale() const { return m_scale; }
    double GetUnitX() const { return m_unitX; }
    double GetUnitY() const { return m_unitY; }
    double GetRatioX() const { return m_ratioX; }
    double GetRatioY() const { return m_ratioY; }
    const clsTransform& GetTransform() const { return m_transform; }

private:
    clsDPoint m_origin;
    double m_scale = 1.0;
    double m_unitX = 1.0;
    double m_unitY = 1.0;
    double m_ratioX = 1.0;
    double m_ratioY = 1.0;
    [[maybe_unused]] std::int32_t m_spare = 0;  // kept for the record's shape; nothing uses it
    clsTransform m_transform;
};
