/*
 * Maps points by x' = a x + b y + tx and y' = c x + d y + ty, and keeps six more coefficients for
 * the way back. A change alters the forward set and then calls ComputeInverse, while Invert just
 * swaps the two sets; each added step acts on the output of those before it. Points, rectangles
 * and sizes use the set that fits their direction. Limited device points are also cut to integers
 * and halved until they fit the limit. The view transform rebuilds such a map from its origin,
 * scale and unit sizes.
 */
#include "orbel/DXFORM.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

const clsDPoint UnitPointY(0.0, 1.0);
const clsDPoint UnitPointX(1.0, 0.0);

namespace {

// Cosine and sine of a binary angle, exact at the quarter turns so that right-angle
// rotations keep whole coordinates whole.
void CosSin(BinaryAngle angle, double* co, double* si) {
    switch (angle) {
    case 0: *co = 1; *si = 0; return;
    case BINARY_ANGLE_NORTH: *co = 0; *si = 1; return;
    case BINARY_ANGLE_WEST: *co = -1; *si = 0; return;
    case BINARY_ANGLE_SOUTH: *co = 0; *si = -1; return;
    default: break;
    }
    // Signed units give -pi up to just under pi: 0x20000000 is 2^29 units, or pi / 4.
    const double radians = angle * RADIANS_PER_BINARY_UNIT;
    *co = std::cos(radians);
    *si = std::sin(radians);
}

// Device ordinates are worked in 64 bits: a mapped value beyond them saturates, a
// non-number is 0. 2^62 leaves room for the halving to work without overflow.
constexpr double DEVICE_SATURATION = 4611686018427387904.0;

// Whole parts of a mapped pair. A pair beyond the 64-bit working range is first brought
// into it along its own direction, so the halving below still points the same way.
void WholeParts(double x, double y, std::int64_t* wx, std::int64_t* wy) {
    // The ordinary case, cut towards zero: 12.9 gives 12 and -12.9 gives -12.
    if (std::fabs(x) < DEVICE_SATURATION && std::fabs(y) < DEVICE_SATURATION) {  // (no NaN either)
        *wx = static_cast<std::int64_t>(x);
        *wy = static_cast<std::int64_t>(y);
        return;
    }
    if (std::isnan(x)) x = 0;
    if (std::isnan(y)) y = 0;
    // An infinite ordinate outweighs a finite one, so (inf, 500) becomes (2^62, 0). This must come
    // before the scaling, where the factor would be 0 and infinity times 0 is not a number.
    if (std::isinf(x) || std::isinf(y)) {
        x = std::isinf(x) ? std::copysign(DEVICE_SATURATION, x) : 0;
        y = std::isinf(y) ? std::copysign(DEVICE_SATURATION, y) : 0;
    }
    const double largest = std::max(std::fabs(x), std::fabs(y));
    if (largest > DEVICE_SATURATION) {
        // One factor for both keeps the direction: (2^63, 2^62) becomes (2^62, 2^61). The clamp
        // takes off any excess from rounding.
        const double f = DEVICE_SATURATION / largest;
        x = std::clamp(x * f, -DEVICE_SATURATION, DEVICE_SATURATION);
        y = std::clamp(y * f, -DEVICE_SATURATION, DEVICE_SATURATION);
    }
    *wx = static_cast<std::int64_t>(x);  // towards zero
    *wy = static_cast<std::int64_t>(y);
}

// -1 and 0 are ruled out because a right shift leaves them as they are, so with a negative limit
// the halving loops would never end. Callers keep v within 2^62 in size, so the negation cannot
// overflow.
bool Beyond(std::int64_t v, std::int64_t limit) { return (v < 0 ? -v : v) > limit && v != -1 && v != 0; }

// Halvings that the loop below would certainly make, done in one shift: a value of bit
// length L stays above a limit of bit length l for at least L - l - 1 halvings.
void SkipCertainHalvings(std::int64_t lead, std::int64_t* x, std::int64_t* y, std::int32_t limit) {
    // A limit of 0 or below is left to the plain loop, as the bit length of a negative limit would
    // say nothing about its size.
    if (limit <= 0 || !Beyond(lead, limit)) return;
    const auto magnitude = static_cast<std::uint64_t>(lead < 0 ? -lead : lead);
    // For 1000 and limit 100 the bit lengths are 10 and 7, so the shift is 2 and gives 250; the
    // loop then goes on to 125 and 62, just as single halvings would.
    const int shift = std::bit_width(magnitude) - std::bit_width(static_cast<std::uint32_t>(limit)) - 1;
    if (shift > 0) {
        *x >>= shift;
        *y >>= shift;
    }
}

// Both ordinates are halved together so that the pair keeps its direction, apart from rounding.
// The y pass can only bring x nearer to zero, so x needs no second check. With limit 1000, (1000,
// 3000) ends as (250, 750).
void LimitDevicePoint64(std::int64_t* x, std::int64_t* y, std::int32_t limit) {
    SkipCertainHalvings(*x, x, y, limit);
    while (Beyond(*x, limit)) {
        *x >>= 1;
        *y >>= 1;
    }
    SkipCertainHalvings(*y, x, y, limit);
    while (Beyond(*y, limit)) {
        *x >>= 1;
        *y >>= 1;
    }
}

// After LimitDevicePoint64 a value is within the 32-bit range unless the limit was
// negative, and then it is 0 or -1.
std::int32_t Narrow(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void LimitDevicePoint(std::int32_t* x, std::int32_t* y, std::int32_t limit) {
    // Widened first, so that the size of INT32_MIN can be taken without overflow.
    std::int64_t wx = *x, wy = *y;
    LimitDevicePoint64(&wx, &wy, limit);
    *x = Narrow(wx);
    *y = Narrow(wy);
}

// ---- clsTransform: construction ----

clsTransform::clsTransform() { SetIdentity(); }

clsTransform::clsTransform(double a, double b, double c, double d, double tx, double ty)
    : m_a(a), m_b(b), m_c(c), m_d(d), m_tx(tx), m_ty(ty) {
    ComputeInverse();
}

clsTransform::clsTransform(const clsTransform& other) { CopyCoefficients(other); }

// The offset goes in first and is therefore scaled and turned as well: offset (10, 0), factors of
// 2 and a quarter turn send (0, 0) to (0, 20).
clsTransform::clsTransform(const clsDPoint& offset, double sx, double sy, BinaryAngle angle) {
    SetIdentity();
    Translate(offset);
    Scale(sx, sy);
    Rotate(angle);
}

// Turns first and scales after, the reverse of ScaleRotate, so unequal factors stretch along the
// output axes. With factors of 2, no turn and pivot (10, 0), tx becomes 10 - 20 = -10, and 10 maps
// to 20 - 10 = 10.
clsTransform::clsTransform(double sx, double sy, BinaryAngle angle, const clsDPoint& pivot) {
    SetIdentity();
    TurnColumns(angle, false);
    ScaleRows(sx, sy, false);
    // The translation takes back what the linear part moves the pivot by, so the pivot
    // maps onto itself.
    m_tx = pivot.x - (m_a * pivot.x + m_b * pivot.y);
    m_ty = pivot.y - (m_c * pivot.x + m_d * pivot.y);
    ComputeInverse();
}

// ---- Coefficients ----

void clsTransform::SetCoefficients(double a, double b, double c, double d, double tx, double ty) {
    m_a = a; m_b = b; m_c = c; m_d = d; m_tx = tx; m_ty = ty;
    ComputeInverse();
}

// Unlike the copy constructor, this derives the inverse afresh, even on self-assignment, so a map
// without one is reported again.
clsTransform& clsTransform::Set(const clsTransform& other) {
    if (this != &other) {
        m_a = other.m_a; m_b = other.m_b; m_c = other.m_c;
        m_d = other.m_d; m_tx = other.m_tx; m_ty = other.m_ty;
    }
    ComputeInverse();
    return *this;
}

// Takes over the inverse and its flag as they stand, with no new calculation and no report.
void clsTransform::CopyCoefficients(const clsTransform& other) {
    m_a = other.m_a; m_b = other.m_b; m_c = other.m_c;
    m_d = other.m_d; m_tx = other.m_tx; m_ty = other.m_ty;
    m_ia = other.m_ia; m_ib = other.m_ib; m_ic = other.m_ic;
    m_id = other.m_id; m_itx = other.m_itx; m_ity = other.m_ity;
    m_bInvertible = other.m_bInvertible;
}

void clsTransform::SetIdentity() {
    m_a = m_d = m_ia = m_id = 1.0;
    m_b = m_c = m_tx = m_ty = 0.0;
    m_ib = m_ic = m_itx = m_ity = 0.0;
    m_bInvertible = true;
}

// Swaps and negates the linear part over its determinant, then solves for the offset that undoes
// the translation. With a = 2, d = 4, tx = 6 and ty = 8 the inverse has ia = 0.5, id = 0.25, itx =
// -3 and ity = -2, so (1, 1) goes to (8, 12) and back.
void clsTransform::ComputeInverse() {
    const double det = m_a * m_d - m_b * m_c;
    // The division comes before the test: a zero determinant, or one so small that this overflows,
    // is caught below together with coefficients that are not finite.
    const double k = 1.0 / det;
    const double ia = m_d * k, ib = -m_b * k, ic = -m_c * k, id = m_a * k;
    const double itx = (m_b * m_ty - m_tx * m_d) * k, ity = (m_tx * m_c - m_a * m_ty) * k;
    if (det == 0.0 || !std::isfinite(ia) || !std::isfinite(ib) || !std::isfinite(ic) ||
        !std::isfinite(id) || !std::isfinite(itx) || !std::isfinite(ity)) {
        // Back-transforming through a mapping without inverse has no answer; hand out a
        // finite one and say so rather than spread infinities.
        CORE_REPORT(CORE_NOTE, "clsTransform::ComputeInverse - transform has no inverse");
        // With zeros throughout, a finite point sent back lands on (0, 0).
        m_ia = m_ib = m_ic = m_id = m_itx = m_ity = 0.0;
        m_bInvertible = false;
        return;
    }
    m_ia = ia; m_ib = ib; m_ic = ic; m_id = id; m_itx = itx; m_ity = ity;
    m_bInvertible = true;
}

// ---- Changes ----

void clsTransform::Translate(const clsDPoint& by) {
    // Added in output units, so factors already in the map do not scale it.
    m_tx += by.x;
    m_ty += by.y;
    ComputeInverse();
}

// Multiplies each output row by its factor, which scales after the existing map. The inverse is
// left out of date, so the caller must run ComputeInverse afterwards.
void clsTransform::ScaleRows(double sx, double sy, bool withTranslation) {
    m_a *= sx; m_b *= sx;
    m_c *= sy; m_d *= sy;
    if (withTranslation) {
        m_tx *= sx;
        m_ty *= sy;
    }
}

// Each column is the image of a unit vector, and the last one is the offset; turning them
// counter-clockwise turns the whole output. As with ScaleRows, the caller must bring the inverse
// up to date.
void clsTransform::TurnColumns(BinaryAngle angle, bool withTranslation) {
    double co, si;
    CosSin(angle, &co, &si);
    auto turn = [co, si](double& x, double& y) {
        // The old x is kept because the new y still needs it: a quarter turn takes (1, 0) to (0,
        // 1).
        const double u = x;
        x = co * u - si * y;
        y = co * y + si * u;
    };
    turn(m_a, m_c);
    turn(m_b, m_d);
    if (withTranslation) turn(m_tx, m_ty);
}

void clsTransform::Scale(double sx, double sy) {
    if (sx == 1 && sy == 1) return;
    ScaleRows(sx, sy, true);
    ComputeInverse();
}

// The offset stays, so (0, 0) keeps its image: with tx = 5 and a factor of 2, tx is still 5, where
// Scale would make it 10.
void clsTransform::ScaleLinear(double sx, double sy) {
    ScaleRows(sx, sy, false);
    ComputeInverse();
}

void clsTransform::Rotate(BinaryAngle angle) {
    if (angle == 0) return;
    TurnColumns(angle, true);
    ComputeInverse();
}

void clsTransform::RotateLinear(BinaryAngle angle) {
    TurnColumns(angle, false);
    ComputeInverse();
}

// Scales, then turns, with a single inverse at the end. The order matters for unequal factors:
// with sx = 2 and a quarter turn, (1, 0) goes to (2, 0) and then to (0, 2).
void clsTransform::ScaleRotate(double sx, double sy, BinaryAngle angle) {
    if (sx == 1 && sy == 1 && angle == 0) return;
    ScaleRows(sx, sy, true);
    TurnColumns(angle, true);
    ComputeInverse();
}

// The pivot is in output coordinates: it is moved to zero, where scaling and turning leave it
// fixed, and then moved back. About (10, 0) with factors of 2, an image at x = 12 goes to 2, 4 and
// then 14.
void clsTransform::ScaleRotateAbout(double sx, double sy, BinaryAngle angle, const clsDPoint& pivot) {
    Translate(clsDPoint(-pivot.x, -pivot.y));
    ScaleRotate(sx, sy, angle);
    Translate(pivot);
}

// The other map acts after this one: a scaling by 2 multiplied by a shift of 5 gives 2x + 5. All
// six results are worked out before any is stored, since each needs the old values and o may be
// this same object.
void clsTransform::Multiply(const clsTransform& o) {
    const double a = o.m_a * m_a + o.m_b * m_c;
    const double b = o.m_a * m_b + o.m_b * m_d;
    const double c = o.m_c * m_a + o.m_d * m_c;
    const double d = o.m_c * m_b + o.m_d * m_d;
    const double tx = o.m_a * m_tx + o.m_b * m_ty + o.m_tx;
    const double ty = o.m_c * m_tx + o.m_d * m_ty + o.m_ty;
    m_a = a; m_b = b; m_c = c; m_d = d; m_tx = tx; m_ty = ty;
    ComputeInverse();
}

// Nothing is recalculated, so a second call restores the coefficients exactly. The flag stays; for
// a map without inverse the forward set becomes zeros while the old one waits on the other side.
void clsTransform::Invert() {
    std::swap(m_a, m_ia);
    std::swap(m_b, m_ib);
    std::swap(m_c, m_ic);
    std::swap(m_d, m_id);
    std::swap(m_tx, m_itx);
    std::swap(m_ty, m_ity);
}

// ---- Points ----

void clsTransform::TransformPoint(clsDPoint* out, const clsDPoint& p) const {
    // Both are read before anything is written, so out may point to p itself.
    const double x = p.x, y = p.y;
    out->z = p.z;
    out->precision = p.precision;
    out->x = m_a * x + m_b * y + m_tx;
    out->y = m_c * x + m_d * y + m_ty;
}

clsDPoint clsTransform::TransformPoint(const clsDPoint& p) const {
    clsDPoint out;
    TransformPoint(&out, p);
    return out;
}

// Maps, cuts to whole numbers and then halves both until they fit the limit. Under the identity
// with limit 1000, (3000.7, -500.2) is cut to (3000, -500) and comes out as (750, -125).
void clsTransform::ToDevicePoint(const clsDPoint& p, std::int32_t* x, std::int32_t* y,
                                 std::int32_t limit) const {
    std::int64_t wx, wy;
    WholeParts(m_a * p.x + m_b * p.y + m_tx, m_c * p.x + m_d * p.y + m_ty, &wx, &wy);
    LimitDevicePoint64(&wx, &wy, limit);
    *x = Narrow(wx);
    *y = Narrow(wy);
}

clsLPoint clsTransform::ToDevicePoint(const clsDPoint& p, std::int32_t limit) const {
    clsLPoint out;
    ToDevicePoint(p, &out.x, &out.y, limit);
    return out;
}

// Applies no limit and keeps only the low 16 bits, read as signed: 40000 comes out as -25536.
void clsTransform::ToShortPoint(const clsDPoint& p, std::int32_t out[2]) const {
    std::int64_t wx, wy;
    WholeParts(m_a * p.x + m_b * p.y + m_tx, m_c * p.x + m_d * p.y + m_ty, &wx, &wy);
    out[0] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(wx)));
    out[1] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(wy)));
}

// The length of the first row, which is the scale only if both factors have the same size: factors
// (2, 3) followed by a quarter turn give a = 0 and b = -3, hence 3.
double clsTransform::GetScale() const { return std::sqrt(m_a * m_a + m_b * m_b); }

namespace {
// x' = a x + b y + tx, y' = c x + d y + ty over a run; z and precision are carried along.
void MapPoints(double a, double b, double c, double d, double tx, double ty, const clsDPoint* source,
               clsDPoint* destination, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        // Copied out first, as source and destination may be the same run. Runs that overlap with
        // a shift forward would read points already mapped.
        const double x = source[i].x, y = source[i].y;
        if (destination != source) {
            destination[i].z = source[i].z;
            destination[i].precision = source[i].precision;
        }
        destination[i].x = a * x + b * y + tx;
        destination[i].y = c * x + d * y + ty;
    }
}
}  // namespace

void clsTransform::TransformPoints(const clsDPoint* source, clsDPoint* destination,
                                   std::int32_t count) const {
    MapPoints(m_a, m_b, m_c, m_d, m_tx, m_ty, source, destination, count);
}

void clsTransform::TransformPointsInPlace(clsDPoint* points, std::int32_t count) const {
    TransformPoints(points, points, count);
}

void clsTransform::InverseTransformPoints(const clsDPoint* source, clsDPoint* destination,
                                          std::int32_t count) const {
    MapPoints(m_ia, m_ib, m_ic, m_id, m_itx, m_ity, source, destination, count);
}

// ---- Rectangles and sizes ----

namespace {

// A turned rectangle is no longer parallel to the axes, so the result is the box around its four
// mapped corners: a 10 by 10 square turned by 45 degrees gives about 14.14 each way. Mapping that
// box back therefore need not return the original. Negative sizes come out positive, and the
// origin gets a null z and precision 3.
Rectangle BoxOfMappedCorners(const Rectangle& r, double a, double b, double c, double d, double tx,
                             double ty) {
    const double xs[4] = {r.MinX(), r.MaxX(), r.MaxX(), r.MinX()};
    const double ys[4] = {r.MinY(), r.MinY(), r.MaxY(), r.MaxY()};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = a * xs[i] + b * ys[i] + tx, y = c * xs[i] + d * ys[i] + ty;
        // The first corner sets all four bounds; otherwise the starting zeros would stretch the
        // box to the origin.
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    return Rectangle(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

void clsTransform::TransformRect(Rectangle* out, const Rectangle& r) const {
    *out = BoxOfMappedCorners(r, m_a, m_b, m_c, m_d, m_tx, m_ty);
}

Rectangle clsTransform::TransformRect(const Rectangle& r) const {
    return BoxOfMappedCorners(r, m_a, m_b, m_c, m_d, m_tx, m_ty);
}

void clsTransform::InverseTransformRect(Rectangle* out, const Rectangle& r) const {
    *out = BoxOfMappedCorners(r, m_ia, m_ib, m_ic, m_id, m_itx, m_ity);
}

Rectangle clsTransform::InverseTransformRect(const Rectangle& r) const {
    return BoxOfMappedCorners(r, m_ia, m_ib, m_ic, m_id, m_itx, m_ity);
}

void clsTransform::TransformRectFlipY(Rectangle* out, const Rectangle& r) const {
    *out = TransformRectFlipY(r);
}

// Puts the origin on the upper edge with a negative height, covering the same area: y from 0 to 10
// becomes origin 10 and height -10.
Rectangle clsTransform::TransformRectFlipY(const Rectangle& r) const {
    Rectangle out = TransformRect(r);
    out.SetOriginY(out.MinY() + out.Height());
    out.SetHeight(-out.Height());
    return out;
}

void clsTransform::TransformSize(clsDSize* out, const clsDSize& size) const { *out = TransformSize(size); }

// The translation shifts all corners alike and drops out of the extent. A quarter turn makes 2 by
// 1 into 1 by 2.
clsDSize clsTransform::TransformSize(const clsDSize& size) const {
    const Rectangle box = TransformRect(Rectangle(0, 0, size.Width(), size.Height()));
    return clsDSize(std::fabs(box.Width()), std::fabs(box.Height()));
}

void clsTransform::InverseTransformSize(clsDSize* out, const clsDSize& size) const {
    *out = InverseTransformSize(size);
}

clsDSize clsTransform::InverseTransformSize(const clsDSize& size) const {
    const Rectangle box = InverseTransformRect(Rectangle(0, 0, size.Width(), size.Height()));
    return clsDSize(std::fabs(box.Width()), std::fabs(box.Height()));
}

// Measures the images of the two unit points. sx is never negative, so a mirror in x shows as a
// half turn with a negative sy: factors (-2, 3) come back as 2, -3 and -2^31.
void clsTransform::GetScaleRotation(double* sx, double* sy, BinaryAngle* angle) const {
    // The unit points go through the linear part only: with the translation in, the
    // images would measure the offset rather than the scale.
    const clsDPoint pair[2] = {UnitPointY, UnitPointX};
    clsDPoint image[2];
    for (int i = 0; i < 2; ++i) {
        image[i] = pair[i];
        image[i].x = m_a * pair[i].x + m_b * pair[i].y;
        image[i].y = m_c * pair[i].x + m_d * pair[i].y;
    }
    // Less a quarter turn, the y image gives the same angle as the x image when nothing is
    // mirrored.
    const BinaryAngle ry = HalfTurnsToBinaryAngle((std::atan2(image[0].y, image[0].x) - HALF_PI) / PI);
    const BinaryAngle rx = DirectionToBinaryAngle(image[1].x, image[1].y);
    const double ly = std::sqrt(image[0].x * image[0].x + image[0].y * image[0].y);
    const double lx = std::sqrt(image[1].x * image[1].x + image[1].y * image[1].y);
    // Apart by the short way round the circle, in 32-bit wrap.
    const auto apart = static_cast<std::int32_t>(static_cast<std::uint32_t>(rx) - static_cast<std::uint32_t>(ry));
    // Widened because the size of -2^31 does not fit 32 bits. Factors (2, -3) give exactly that
    // difference, which is above the quarter turn tested below, so sy is -3.
    const std::int64_t distance = std::llabs(static_cast<std::int64_t>(apart));
    *sx = lx;
    *sy = distance >= 0x40000000 ? -ly : ly;
    *angle = rx;
}

// Reads the turn from the first row, which for equal positive factors s is (s cos, -s sin). A
// quarter turn has a = 0 and b = -1, giving half a half turn, or 2^30.
BinaryAngle BinaryAngleOfVector(const clsTransform& transform) {
    // In half turns, atan2 / pi lies in [-1, 1]; the fold sends +1 to -1, so the half turn
    // comes out as -2^31 whichever sign the zero of b has.
    return HalfTurnsToBinaryAngle(std::atan2(-transform.B(), transform.A()) / PI);
}

// ---- clsViewTransform ----

clsViewTransform::clsViewTransform() { UpdateRatios(); }

// Must run before Rebuild whenever the scale or a unit size changes, because Rebuild divides by
// these ratios.
void clsViewTransform::UpdateRatios() {
    m_ratioX = m_scale / m_unitX;
    m_ratioY = m_scale / m_unitY;
}

// The ratios do not depend on the origin, so only the map is renewed.
void clsViewTransform::SetOrigin(const clsDPoint& origin) {
    m_origin = origin;
    Rebuild();
}

namespace {

// Zero would end up as a divisor in the ratios or in Rebuild. Negative factors pass and mirror the
// axis.
bool UsableFactor(double v) { return v != 0.0 && std::isfinite(v); }

}  // namespace

void clsViewTransform::SetScale(double scale) {
    if (!UsableFactor(scale)) {
        CORE_REPORT(CORE_WARNING, "clsViewTransform::SetScale - unusable scale %g", scale);
        return;
    }
    m_scale = scale;
    UpdateRatios();
    Rebuild();
}

void clsViewTransform::SetUnitSizes(double unitX, double unitY) {
    // Both are tested before either is stored, so a refused call leaves the view as it was.
    if (!UsableFactor(unitX) || !UsableFactor(unitY)) {
        CORE_REPORT(CORE_WARNING, "clsViewTransform::SetUnitSizes - unusable unit sizes %g, %g", unitX, unitY);
        return;
    }
    m_unitX = unitX;
    m_unitY = unitY;
    UpdateRatios();
    Rebuild();
}

// Starts from the identity because changes add up. The shift comes before the scaling so that the
// view origin lands on (0, 0): with scale 100 and unit 4 the ratio is 25, and a point 50 from the
// origin maps to 2.
void clsViewTransform::Rebuild() {
    m_transform.SetIdentity();
    m_transform.Translate(clsDPoint(-m_origin.x, -m_origin.y));
    m_transform.Scale(1.0 / m_ratioX, 1.0 / m_ratioY);
}

void clsViewTransform::WorldToDevice(clsDPoint* out, const clsDPoint& p) const {
    m_transform.TransformPoint(out, p);
}

// A run of one point through the inverse set; out may be p itself.
void clsViewTransform::DeviceToWorld(clsDPoint* out, const clsDPoint& p) const {
    m_transform.InverseTransformPoints(&p, out, 1);
}
