/*
 * Ties a text to a target object and places it again when that object changes. The link has two
 * parts: m_Target, a key looked up in the current document, and m_pConnected, a counted reference
 * to the object this text is registered with. SetTarget and ReconnectAnnotation make the
 * connection, and the target's notices then reach OnNotify, which re-places the text, follows a
 * replacement object or marks the text deleted. Placement reads m_nFlags and m_Offset, so
 * ResolveAndAlign has to settle them before PlaceAt runs.
 */
#include "core/objects/ANNOT.h"

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/DIM.h"
#include "core/objects/NTPOLY.h"
#include "core/view/COREAPP.h"

namespace {

// The half-size square the search hint grows by, in micro-units.
constexpr double HINT_MARGIN = 10.0;

}  // namespace

// ---- Construction ----

clsAnnotation::clsAnnotation() = default;

// Stores the key without looking it up or registering; ReconnectAnnotation makes the connection
// later.
clsAnnotation::clsAnnotation(std::int32_t areaID, std::int32_t id, std::int32_t count, const clsDPoint* points,
                             const Rectangle& bounds, const char* text, const char* fontName, std::int32_t fontCode,
                             const clsTextStyle& style, double spacing, std::int8_t charSize,
                             const clsObjectKey& target, std::uint32_t flags, const clsDPoint& offset)
    : clsText(areaID, id, count, points, bounds, text, fontName, fontCode, style, spacing, charSize),
      m_Target(target),
      m_nFlags(flags),
      m_Offset(offset) {}

clsAnnotation::clsAnnotation(std::int32_t id, clsDrawnObject* target, const char* text, const char* fontName,
                             double fontSize, std::uint32_t flags, const clsDPoint& offset)
    : m_nFlags(flags), m_Offset(offset) {
    SetID(id);
    SetFont(fontName);
    SetFontSize(fontSize);
    SetFontItalic(1);
    SetText(text);
    // Comes before SetTarget, which places the text at once from the resolved flags and offset.
    // With a null target the alignment still follows the flags, and SetTarget changes nothing.
    ResolveAndAlign(target);
    SetTarget(target);
}

clsAnnotation::~clsAnnotation() {
    if (m_pConnected) {
        Disconnect();
    } else if (clsDrawnObject* target = GetTarget(true)) {
        // Registered by the target's own reconnection only.
        target->RemoveHandler(this);
    }
    // Written only while still zero, so the ID set by a more derived destructor, which runs
    // earlier, is kept.
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_ANNOTATION;
}

// ---- Replaced operations ----

clsWrapperBase* clsAnnotation::CreateWrapper() { return NewMapAnnotationWrapper(); }

clsWrapperPool* clsAnnotation::GetWrapperPool() { return GetAnnotationWrapperPool(); }

void clsAnnotation::Detach() {
    // The lookup needs the key, so the key is cleared afterwards.
    StopListening(GetTarget(true));
    m_Target = clsObjectKey();
}

void clsAnnotation::ReconnectAnnotation() {
    // Connects without placing, so the text keeps its stored position until the target sends a
    // notice.
    if (clsDrawnObject* target = GetTarget(false)) Connect(target);
    clsText::ReconnectAnnotation();
}

clsDrawnObject* clsAnnotation::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsAnnotation();
    // A target that is not an annotation receives just the text part.
    if (auto* annotation = dynamic_cast<clsAnnotation*>(target))
        annotation->CopyFrom(this);
    else
        clsText::Clone(target);
    return target;
}

std::int32_t clsAnnotation::GetClassID() const { return CLASSID_ANNOTATION; }

bool clsAnnotation::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_ANNOTATION || clsText::IsKindOf(classID);
}

void clsAnnotation::OnNotify(std::int32_t code, void* parameter, void*, bool* stop) {
    // Once marked deleted, the annotation ignores further notices and no longer answers
    // NOTIFY_FIND_ANNOTATION.
    if (m_bDeleted) return;
    clsDrawnObject* object = nullptr;
    switch (code) {
    case NOTIFY_REMOVING:
    case NOTIFY_LEAVE_TARGET:
        object = static_cast<clsDrawnObject*>(parameter);
        if (!IsTarget(object)) return;
        // Sets the deleted flag first, so notices arriving during the steps below return at the
        // top.
        MarkDeleted();
        StopListening(object);
        m_Target = clsObjectKey();
        Notify(NOTIFY_EFFECTS_CHANGED, this);
        return;
    case NOTIFY_WRAPPER_REATTACH: {
        auto* replacement = static_cast<clsObjectReplacement*>(parameter);
        if (!replacement || !IsTarget(replacement->oldObject)) return;
        StopListening(replacement->oldObject);
        // With the key cleared, SetTarget does not look up the old object again, and a null
        // replacement leaves the annotation without a target.
        m_Target = clsObjectKey();
        SetTarget(replacement->newObject);
        return;
    }
    case NOTIFY_COMMITTED:
    case NOTIFY_MOVED:
    case NOTIFY_TRANSFORMED:
        object = static_cast<clsDrawnObject*>(parameter);
        break;
    case NOTIFY_POINT_MOVED:
    case NOTIFY_POINTS_ADDED:
    case NOTIFY_POINTS_REMOVED:
    case NOTIFY_REBIND:
        // A record that names no object is not taken for one: it is a record.
        if (parameter) object = static_cast<clsFeatureChangeRecord*>(parameter)->object;
        break;
    case NOTIFY_NTPOLYGON_MERGED:
        if (parameter) object = static_cast<clsNTPolygonMergeRecord*>(parameter)->polygon;
        break;
    case NOTIFY_FIND_ANNOTATION:
        if (parameter) *static_cast<clsDrawnObject**>(parameter) = this;
        if (stop) *stop = true;
        return;
    default:
        return;
    }
    // Notices about objects other than the target end here without effect.
    if (IsTarget(object)) PlaceAt(object);
}

void clsAnnotation::SetAlignment(std::int32_t vertical, std::int32_t horizontal) {
    // Under automatic alignment the placement decides, so outside calls are dropped; PlaceAt
    // raises m_bPlacing to let its own through.
    if (!m_bPlacing && (m_nFlags & ANNOTATION_AUTO_ALIGN)) return;
    clsText::SetAlignment(vertical, horizontal);
}

void clsAnnotation::SetAngle(BinaryAngle angle) {
    if (!m_bPlacing && (m_nFlags & ANNOTATION_ALONG_SEGMENT)) return;
    clsText::SetAngle(angle);
}

// ---- Annotation operations ----

clsAnnotation* clsAnnotation::CopyFrom(const clsAnnotation* other) {
    if (!other || other == this) return this;
    // Copies the key but not the connection: a fresh copy hears nothing until ReconnectAnnotation
    // or SetTarget registers it.
    m_Target = other->m_Target;
    m_nFlags = other->m_nFlags;
    m_Offset = other->m_Offset;
    clsText::CopyFrom(static_cast<const clsText*>(other));
    return this;
}

clsDrawnObject* clsAnnotation::GetTarget(bool exact) const {
    if (m_Target.IsUnassigned()) return nullptr;
    if (exact) return TryFindFeatureInCurrentDoc(m_Target.GetID(), m_Target.GetAreaID());
    // The target lies near the text, less the offset, and on the side the alignment turns
    // the text away from.
    Rectangle hint;
    GetBounds(&hint);
    const clsDPoint origin = hint.Origin();
    hint.Union(Rectangle(origin.x - HINT_MARGIN, origin.y - HINT_MARGIN, HINT_MARGIN, HINT_MARGIN));
    double x = hint.Origin().x - m_Offset.x;
    double y = hint.Origin().y - m_Offset.y;
    // Example: a grown hint with origin (100, 200), width 60 and height 40, offset (5, 8), aligned
    // top and left, moves to x = 100 - 5 - 30 = 65 and y = 200 - 8 + 20 = 212. Alignments not
    // tested here add no shift.
    if (m_nFlags & ANNOTATION_AUTO_ALIGN) {
        const std::int32_t vertical = GetVAlignment();
        const std::int32_t horizontal = GetHAlignment();
        if (vertical == TEXT_VALIGN_TOP) y += hint.Height() / 2;
        if (vertical == TEXT_VALIGN_DESCENDER) y -= hint.Height() / 2;
        if (horizontal == TEXT_HALIGN_LEFT) x -= hint.Width() / 2;
        if (horizontal == TEXT_HALIGN_RIGHT) x += hint.Width() / 2;
    }
    hint.SetOrigin(x, y);
    if (clsDrawnObject* found = TryFindFeatureInCurrentDoc(m_Target.GetID(), m_Target.GetAreaID(), &hint))
        return found;
    // The hint is an estimate, so a miss is followed by a search without it.
    return TryFindFeatureInCurrentDoc(m_Target.GetID(), m_Target.GetAreaID(), nullptr);
}

std::int32_t clsAnnotation::SetTarget(clsDrawnObject* object) {
    if (!object) return -1;
    // Both must match: after loading or copying, the key can be equal while nothing is connected
    // yet.
    if (object->GetKey() == m_Target && object == m_pConnected) return 0;
    // Must run before the key is overwritten, since the old target is found through it.
    if (!m_Target.IsUnassigned()) StopListening(GetTarget(false));
    m_Target = object->GetKey();
    Connect(object);
    PlaceAt(object);
    return 0;
}

std::uint32_t clsAnnotation::GetPositionFlags(clsDPoint* offset) const {
    if (offset) *offset = m_Offset;
    return m_nFlags;
}

void clsAnnotation::SetPosition(std::uint32_t flags, const clsDPoint& offset) {
    clsDrawnObject* target = CurrentTarget();
    // Without a target the new flags and offset are not stored.
    if (!target) return;
    m_nFlags = flags;
    m_Offset = offset;
    ResolveAndAlign(target);
    PlaceAt(target);
}

void clsAnnotation::MarkDeleted() {
    // Repeated calls neither queue the annotation nor send the notice twice.
    if (m_bDeleted) return;
    m_bDeleted = 1;
    AddPendingToCurrentDoc(this);
    // The code a dimension marked for deletion sends too.
    Notify(NOTIFY_DIMENSION_DELETED, this);
}

// ---- Listening ----

void clsAnnotation::Connect(clsDrawnObject* object) {
    if (!object) return;
    if (object == m_pConnected) {
        // Registered once, however often the target or the annotation reconnects.
        object->RemoveHandler(this);
        object->AddHandler(this, GetNotifyCallback());
        return;
    }
    Disconnect();
    object->RemoveHandler(this);
    object->AddHandler(this, GetNotifyCallback());
    // The reference keeps m_pConnected valid until Disconnect releases it.
    object->AddRef();
    m_pConnected = object;
}

void clsAnnotation::Disconnect() {
    clsDrawnObject* object = m_pConnected;
    if (!object) return;
    // Cleared before the calls below, so a nested Disconnect finds nothing and the reference is
    // released once.
    m_pConnected = nullptr;
    object->RemoveHandler(this);
    object->Release();
}

void clsAnnotation::StopListening(clsDrawnObject* object) {
    // The object may be registered without being the connected one; the connection is dropped in
    // either case, even for null.
    if (object && object != m_pConnected) object->RemoveHandler(this);
    Disconnect();
}

clsDrawnObject* clsAnnotation::CurrentTarget() const {
    // The connected object serves only while it still matches the key; otherwise the key is looked
    // up.
    if (m_pConnected && IsTarget(m_pConnected)) return m_pConnected;
    return GetTarget(false);
}

void clsAnnotation::ResolveAndAlign(const clsDrawnObject* target) {
    if (target) {
        // The resolved flags are written back, and the offset is passed by address so that
        // resolving can adjust it too.
        const std::int32_t flags = ResolvePositionFlags(target, static_cast<std::int32_t>(m_nFlags), &m_Offset);
        m_nFlags = static_cast<std::uint32_t>(flags);
    }
    std::int32_t vertical = 0, horizontal = 0;
    AlignmentFromFlags(static_cast<std::int32_t>(m_nFlags), &vertical, &horizontal);
    // The qualified call bypasses this class's override, which would refuse the change under
    // automatic alignment.
    clsText::SetAlignment(vertical, horizontal);
}

void clsAnnotation::PlaceAt(clsDrawnObject* object) {
    if (!object) return;
    // The placement sets the alignment and, along a segment, the angle: both pass the guards.
    const bool wasPlacing = m_bPlacing;
    m_bPlacing = true;
    AutoPosition(object, static_cast<std::int32_t>(m_nFlags), m_Offset);
    // Restores the earlier value rather than false, so a nested placement does not close the
    // guards on the outer one.
    m_bPlacing = wasPlacing;
}
