/*
 * Places a shared shape on the map as a feature with one point: the shape supplies the drawing,
 * and the symbol adds an insertion point, two scales and an angle. The point lives in the base
 * feature's point list at index 0, while the shape is held by a counted reference that changes
 * hands in TakeShape. Geometry queries read the shape through GetShape, scale and turn it about
 * the shape's origin, then move it to the insertion point. The setters, Transform and MovePointTo
 * open a bracket with BeginGeometryChange before the first write and end with a notification.
 * GetState hands out a record that has to come back through FreeState.
 */
#include "core/objects/SYMBOL.h"

#include <cmath>
#include <cstdint>

#include "core/automation/OAWRAP.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

inline constexpr std::int32_t SYMBOL_STATE_VERSION = 256;
// How far along its angle the mirrored direction is measured.
inline constexpr double DIRECTION_PROBE = 100000.0;

// Angle sums are done in unsigned 32-bit arithmetic, where overflow is defined and drops full
// turns, and come back through here.
BinaryAngle Wrap(std::uint32_t value) { return static_cast<BinaryAngle>(value); }

// The comparison is exact on purpose: a placing that only moves the shape skips the transform and
// the rounding it brings.
bool IsNeutral(double scaleX, double scaleY, BinaryAngle angle) {
    return scaleX == 1.0 && scaleY == 1.0 && angle == 0;
}

// The list stores pointers, not objects, so Add and GetAt take the address of a pointer variable.
clsList* NewFeatureList() { return new clsList(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr); }

}  // namespace

// ---- Construction ----

clsSymbol::clsSymbol() : clsSymbol(0, clsDPoint(DEFAULT_PRECISION)) {}

clsSymbol::clsSymbol(std::int32_t id, const clsDPoint& point) : clsSymbol(id, point, nullptr, 1.0, 1.0, 0) {}

clsSymbol::clsSymbol(std::int32_t id, const clsDPoint& point, clsShape* shape, double scaleX, double scaleY,
                     BinaryAngle angle)
    : clsFeature(id, 1, &point, false), m_dScaleX(scaleX), m_dScaleY(scaleY), m_nAngle(angle) {
    // A null shape is replaced by the default one here, before a reference is taken.
    TakeShape(shape ? shape : ::GetDefaultShape());
    CompactPoints();
}

clsSymbol::~clsSymbol() {
    // Destructors run from the derived class to the base, so an ID already set by a more derived
    // class is kept.
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_SYMBOL;
    DropShape();
}

// The new reference is taken before the old one goes, so that a shape set again over
// itself is never let go of.
void clsSymbol::TakeShape(clsShape* shape) {
    if (shape) shape->CoreAddRef();
    clsShape* old = m_pShape;
    m_pShape = shape;
    if (old) clsShape::ReleaseAndDestroy(old);
}

void clsSymbol::DropShape() { TakeShape(nullptr); }

clsDPoint clsSymbol::InsertionPoint() const {
    clsDPoint p;
    GetPosition(&p);
    return p;
}

// ---- Own operations ----

clsShape* clsSymbol::GetShape() const {
    if (!m_pShape || m_pShape->GetClassID() == CLASSID_UNRESOLVED_SHAPE) return ::GetDefaultShape();
    return m_pShape;
}

void clsSymbol::SetShape(clsShape* shape) {
    BeginGeometryChange();
    // The file and line shown are fixed, not this source's: users know the report by them.
    if (!shape) CoreError("SYMBOL", 292, CORE_ERROR, "Shape set to NULL");
    TakeShape(shape);
    NotifyChange(NOTIFY_SYMBOL_CHANGED);
}

void clsSymbol::SetAngle(BinaryAngle angle) {
    BeginGeometryChange();
    m_nAngle = angle;
    NotifyChange(NOTIFY_SYMBOL_CHANGED);
}

void clsSymbol::SetScales(double scaleX, double scaleY) {
    BeginGeometryChange();
    m_dScaleX = scaleX;
    m_dScaleY = scaleY;
    NotifyChange(NOTIFY_SYMBOL_CHANGED);
}

std::int32_t clsSymbol::TranslateBy(double dx, double dy, double dz) {
    return clsFeature::TranslateBy(clsDPoint(dx, dy, dz));
}

// Scaling and turning come before the move, so they act about the shape's origin. With scales 2
// and 3, angle 0 and the insertion point at (10, 5), shape point (1, 1) goes to (12, 8); moving
// first would scale the position too and give (22, 18).
clsTransform clsSymbol::GetPlacingTransform() const {
    clsTransform t;
    t.ScaleRotate(m_dScaleX, m_dScaleY, m_nAngle);
    t.Translate(InsertionPoint());
    return t;
}

std::int32_t clsSymbol::GetElementPoints(const clsDrawnObject* element, clsDPoint** buffer,
                                         std::int32_t* capacity) const {
    if (!element || !buffer || !capacity || !element->IsKindOf(CLASSID_POLYLINE)) return 0;
    const std::int32_t count = element->CopyPointsOut(buffer, capacity);
    // Only the copied points are placed; the element belongs to the shape, which other symbols may
    // share, and stays as it is.
    if (count > 0) GetPlacingTransform().TransformPointsInPlace(*buffer, count);
    return count;
}

clsList* clsSymbol::ToPointPolyline() const {
    const clsDPoint p = InsertionPoint();
    auto* line = new clsPolyline(0, 1, &p, false);
    GiveIdentityTo(line);
    clsList* list = NewFeatureList();
    clsFeature* feature = line;
    list->Add(&feature);
    return list;
}

clsSymbol* clsSymbol::CopyFrom(const clsSymbol* other) {
    if (!other || other == this) return this;
    // The reference is taken on the stored shape, so both symbols share it and each holds its own
    // count.
    TakeShape(other->m_pShape);
    m_dScaleX = other->m_dScaleX;
    m_dScaleY = other->m_dScaleY;
    m_nAngle = other->m_nAngle;
    m_SparePoint = other->m_SparePoint;
    clsFeature::CopyFrom(static_cast<const clsFeature*>(other));
    return this;
}

clsList* clsSymbol::Explode() const {
    clsShape* shape = GetShape();
    if (!shape) return nullptr;
    // Works on clones, because transforming the shape's own elements would alter it for every
    // symbol using it. The list and its elements go to the caller.
    clsList* list = shape->CloneElements();
    if (!list) return nullptr;
    const clsTransform placing = GetPlacingTransform();
    const std::int32_t n = list->GetCount();
    for (std::int32_t i = 0; i < n; ++i) {
        clsDrawnObject* element = nullptr;
        list->GetAt(i, &element);
        if (!element) continue;
        element->Transform(placing, NOTIFY_TRANSFORMED);
        element->RoundToPrecision();
    }
    return list;
}

// ---- Replaced operations ----

clsWrapperBase* clsSymbol::CreateWrapper() { return NewMapSymbolWrapper(); }

clsWrapperPool* clsSymbol::GetWrapperPool() { return GetSymbolWrapperPool(); }

clsDrawnObject* clsSymbol::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsSymbol();
    auto* symbol = dynamic_cast<clsSymbol*>(target);
    if (!symbol) return clsFeature::Clone(target);
    symbol->CopyFrom(this);
    return target;
}

std::int32_t clsSymbol::GetClassID() const { return CLASSID_SYMBOL; }

bool clsSymbol::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_SYMBOL || clsFeature::IsKindOf(classID);
}

// The box is built around the shape's origin and moved last. Shape bounds from (0, 0) to (4, 2)
// with both scales 2, angle 0 and the anchor inside give (0, 0) to (8, 4); at insertion point (10,
// 5) the result runs from (10, 5) to (18, 9).
Rectangle* clsSymbol::GetBounds(Rectangle* out) const {
    const clsDPoint at = InsertionPoint();
    const clsShape* shape = GetShape();
    if (!shape) {
        *out = Rectangle(at.x, at.y, 0.0, 0.0);
        return out;
    }
    Rectangle r = shape->GetBounds();
    const int precision = GetPrecision();
    if (!IsNeutral(m_dScaleX, m_dScaleY, m_nAngle)) {
        clsTransform t;
        t.ScaleRotate(m_dScaleX, m_dScaleY, m_nAngle);
        r = t.TransformRect(r);
        r.SnapToPrecision(precision);
    }
    const clsDPoint anchor = shape->GetAnchor();
    if (!r.Contains(anchor)) {
        r.Union(Rectangle(anchor.x, anchor.y, 1.0, 1.0));
        r.SnapToPrecision(precision);
    }
    r.SetOrigin(r.MinX() + at.x, r.MinY() + at.y);
    *out = r;
    return out;
}

void clsSymbol::Transform(const clsTransform& transform, std::int32_t afterCode) {
    // One bracket around the whole change: listeners see the scales and angle from before.
    BeginGeometryChange();
    const clsShape* shape = GetShape();
    // A shape that is not scaleable keeps its scales and angle; only its insertion point follows
    // the transform.
    if (shape && shape->IsScaleable()) {
        const double a = transform.A(), b = transform.B(), c = transform.C(), d = transform.D();
        // The roots are the lengths that unit steps along x and y get, so they are never negative
        // and a sign already in the scale survives.
        m_dScaleX *= std::sqrt(a * a + b * b);
        m_dScaleY *= std::sqrt(c * c + d * d);
        if (a < 0.0 || d < 0.0) {
            const clsDPoint at = InsertionPoint();
            const double radians = BinaryAngleToRadians(m_nAngle);
            const clsDPoint ahead(at.x + DIRECTION_PROBE * std::cos(radians),
                                  at.y + DIRECTION_PROBE * std::sin(radians), UNASSIGNED_DOUBLE, at.precision);
            // The new direction is measured between two transformed points. For a half turn (a and
            // d both -1) from angle 0 it comes out as a half turn, the step below adds another,
            // giving 0, and both scales change sign: the same picture.
            m_nAngle = transform.TransformPoint(at).BinaryAngleTo(transform.TransformPoint(ahead));
            if (a < 0.0) {
                m_dScaleX = -m_dScaleX;
                m_nAngle = Wrap(static_cast<std::uint32_t>(m_nAngle) + 0x80000000u);
            }
            if (d < 0.0) m_dScaleY = -m_dScaleY;
        } else {
            m_nAngle = Wrap(static_cast<std::uint32_t>(m_nAngle) +
                            static_cast<std::uint32_t>(BinaryAngleOfVector(transform)));
        }
    }
    MutableList()->Transform(transform);
    // These general codes are reported as a transform; any other code reaches the listeners
    // unchanged.
    if (afterCode == 0 || afterCode == NOTIFY_GEOMETRY_CHANGED || afterCode == NOTIFY_COMMITTED)
        afterCode = NOTIFY_TRANSFORMED;
    NotifyChange(afterCode);
}

bool clsSymbol::Contains(const clsDrawnObject*) const { return false; }

bool clsSymbol::Intersects(const clsDrawnObject*) const { return false; }

bool clsSymbol::Touches(const clsDrawnObject* other) const {
    if (!other) return false;
    // Two symbols are compared directly, before the static flag below, which all symbols share.
    if (other->GetClassID() == CLASSID_SYMBOL)
        return InsertionPoint() == static_cast<const clsSymbol*>(other)->InsertionPoint();
    // The other object decides; one that hands the question back gets no answer twice.
    static bool asking = false;
    if (asking) return false;
    asking = true;
    const bool touches = other->Touches(this);
    asking = false;
    return touches;
}

HRESULT clsSymbol::GetState(clsTrevastObjectState** out, const GUID* stateType) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (stateType && !stateType->is_null() && *stateType != SYMBOL_STATE_TYPE) return E_FAIL;
    clsShape* shape = GetShape();
    IMapTransferShape* transfer = nullptr;
    if (!shape || FAILED(shape->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&transfer))) ||
        !transfer)
        return E_FAIL;
    // Allocated after the last failure exit, so a failed call leaves nothing to free and a null in
    // out.
    auto* state = new clsSymbolState;
    state->header.version = SYMBOL_STATE_VERSION;
    state->header.size = static_cast<std::int32_t>(sizeof(clsSymbolState));
    state->header.stateType = SYMBOL_STATE_TYPE;
    FillStateHeader(&state->header);
    state->position = InsertionPoint();
    state->angle = m_nAngle;
    state->scaleX = m_dScaleX;
    state->scaleY = m_dScaleY;
    GetBounds(&state->bounds);
    // The reference gained from QueryInterface passes to the record, and FreeState releases it.
    state->shape = transfer;
    *out = &state->header;
    return S_OK;
}

HRESULT clsSymbol::FreeState(clsTrevastObjectState* state) {
    if (!state) return E_INVALIDARG;
    // The type is checked before the cast, since the header alone does not show which record
    // surrounds it.
    if (state->stateType != SYMBOL_STATE_TYPE) return E_FAIL;
    auto* record = reinterpret_cast<clsSymbolState*>(state);
    if (record->shape) record->shape->Release();
    delete record;
    return S_OK;
}

clsSegment* clsSymbol::GetBaseline(clsSegment* out) const {
    const clsDPoint at = InsertionPoint();
    const clsShape* shape = GetShape();
    if (!shape) {
        out->Set(at, at);
        return out;
    }
    // The bottom corners are taken from the unturned bounds and then transformed, so the baseline
    // turns with the symbol; the bottom of GetBounds would stay level.
    const Rectangle r = shape->GetBounds();
    clsDPoint left = r.BottomLeft(), right = r.BottomRight();
    if (!IsNeutral(m_dScaleX, m_dScaleY, m_nAngle)) {
        clsTransform t;
        t.ScaleRotate(m_dScaleX, m_dScaleY, m_nAngle);
        left = t.TransformPoint(left);
        right = t.TransformPoint(right);
    }
    out->Set(clsDPoint(left.x + at.x, left.y + at.y, at.z, at.precision),
             clsDPoint(right.x + at.x, right.y + at.y, at.z, at.precision));
    return out;
}

void clsSymbol::IndexOfNearest(clsPointPair* query, std::int32_t) const {
    const clsDPoint at = InsertionPoint();
    query->distance = at.Distance(query->target);
    query->found = at;
    query->index = 0;
}

std::int32_t clsSymbol::MovePointTo(const clsFeaturePointRef& ref) {
    // Leaves before the bracket is opened, so a wrong index causes no notification.
    if (ref.GetVertexIndex() != 0) return PL_NOT_FOUND;
    BeginGeometryChange();
    MutableList()->SetPoint(0, ref.GetPoint());
    NotifyPoints(NOTIFY_POINT_MOVED, 0, 1);
    return 0;
}

std::int32_t clsSymbol::IndexOf(clsFeaturePointRef* ref, std::int32_t start) const {
    // With a single point, a search can only start at 0 or at the unassigned value; any later
    // start finds nothing.
    if ((start != 0 && start != UNASSIGNED_LONG) || !(ref->GetPoint() == InsertionPoint())) return PL_NOT_FOUND;
    ref->SetVertexIndex(0);
    return 0;
}

clsList* clsSymbol::ToPolylines(std::int32_t) { return ToPointPolyline(); }
