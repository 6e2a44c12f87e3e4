// The drawn symbol: the point feature that places a shape on the map at its one insertion
// point, scaled by an x and a y factor and turned by a binary angle. Shape coordinates are
// taken relative to the insertion point: placed = insertion point + rotate(scale(p)).
// The symbol holds a core reference on its shape; without one it stands for the current
// document's default shape.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/objects/FEATURE.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "platform/com/com.h"

class clsList;
class clsShape;
struct IMapTransferShape;

// Sent after the shape or the angle changed; the parameter is the symbol.
inline constexpr std::int32_t NOTIFY_SYMBOL_CHANGED = 0xB0001;

inline constexpr GUID SYMBOL_STATE_TYPE{0x8A070344, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};

// The export state record of a symbol, handed out by GetState and freed by FreeState. The
// shape interface is a counted COM reference that FreeState releases.
struct ORBEL_API clsSymbolState {
    clsTrevastObjectState header;
    clsDPoint position;
    BinaryAngle angle = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    Rectangle bounds;
    IMapTransferShape* shape = nullptr;
};
static_assert(offsetof(clsSymbolState, position) == 40);
static_assert(offsetof(clsSymbolState, angle) == 72);
static_assert(offsetof(clsSymbolState, scaleX) == 80);
static_assert(offsetof(clsSymbolState, bounds) == 96);
static_assert(offsetof(clsSymbolState, shape) == 144);

class ORBEL_API clsSymbol : public clsFeature {
public:
    // ID 0, one insertion point at (0, 0), the default shape (none without a document).
    clsSymbol();
    clsSymbol(std::int32_t id, const clsDPoint& point);
    // A null shape takes the default shape.
    clsSymbol(std::int32_t id, const clsDPoint& point, clsShape* shape, double scaleX, double scaleY,
              BinaryAngle angle = 0);
    // Releases the shape's core reference.
    ~clsSymbol() override;

    // ---- Own operations ----
    // The shape, or the current document's default shape when the symbol has none or holds
    // only the name of a shape the document lacks.
    clsShape* GetShape() const;
    // The shape as held, an unresolved one included (none when the symbol has none): what a
    // store writes, so that a missing shape's name is kept.
    clsShape* GetHeldShape() const { return m_pShape; }
    // Null is reported ("Shape set to NULL") and then stored: the symbol shows the default.
    void SetShape(clsShape* shape);
    double GetScaleX() const { return m_dScaleX; }
    double GetScaleY() const { return m_dScaleY; }
    // Both factors at once, then NOTIFY_SYMBOL_CHANGED; the single setters keep the other.
    void SetScales(double scaleX, double scaleY);
    void SetScaleX(double scaleX) { SetScales(scaleX, m_dScaleY); }
    void SetScaleY(double scaleY) { SetScales(m_dScaleX, scaleY); }
    BinaryAngle GetAngle() const { return m_nAngle; }
    void SetAngle(BinaryAngle angle);
    const clsDPoint& GetSparePoint() const { return m_SparePoint; }
    // The insertion point as an undo record stores it with its copy; nothing else reads it.
    void SetSparePoint(const clsDPoint& point) { m_SparePoint = point; }
    using clsFeature::TranslateBy;
    std::int32_t TranslateBy(double dx, double dy, double dz);
    // Scale by the two factors, turn by the angle, then move to the insertion point.
    clsTransform GetPlacingTransform() const;
    // A polyline element's points placed by the placing transform into the buffer (grown
    // as CopyPointsOut grows it); the count, 0 for other elements.
    std::int32_t GetElementPoints(const clsDrawnObject* element, clsDPoint** buffer, std::int32_t* capacity) const;
    // A new list (caller owns list and features) holding one one-point polyline at the
    // insertion point with this symbol's key, display properties and char size.
    clsList* ToPointPolyline() const;
    using clsFeature::CopyFrom;
    // Moves the core reference to the other's shape, copies scales, angle and the spare
    // point, then the feature base's copy.
    virtual clsSymbol* CopyFrom(const clsSymbol* other);
    // A new list (caller owns list and clones) of the shape's elements placed by the
    // placing transform and rounded to their precision; null when the shape has no
    // elements to clone.
    virtual clsList* Explode() const;

    // ---- Replaced drawn-object and feature operations ----
    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    // The shape's bounds placed by the scales, the angle and the insertion point, reaching
    // the shape's anchor.
    Rectangle* GetBounds(Rectangle* out) const override;
    void Transform(const clsTransform& transform, std::int32_t afterCode) override;
    bool Contains(const clsDrawnObject* other) const override;
    bool Intersects(const clsDrawnObject* other) const override;
    // Another symbol touches when the insertion points are equal; any other object decides.
    bool Touches(const clsDrawnObject* other) const override;
    HRESULT GetState(clsTrevastObjectState** out, const GUID* stateType) override;
    HRESULT FreeState(clsTrevastObjectState* state) override;
    clsSegment* GetBaseline(clsSegment* out) const override;
    void IndexOfNearest(clsPointPair* query, std::int32_t excluded) const override;
    // Only vertex 0 moves; another index gives -3.
    std::int32_t MovePointTo(const clsFeaturePointRef& ref) override;
    // 0 and vertex 0 when the point is the insertion point and the start is 0 or
    // 0x7fffffff; otherwise -3.
    std::int32_t IndexOf(clsFeaturePointRef* ref, std::int32_t start) const override;
    // ToPointPolyline.
    clsList* ToPolylines(std::int32_t curvePoints) override;

private:
    void TakeShape(clsShape* shape);
    void DropShape();
    clsDPoint InsertionPoint() const;

    clsShape* m_pShape = nullptr;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    BinaryAngle m_nAngle = 0;
    clsDPoint m_SparePoint;
};
