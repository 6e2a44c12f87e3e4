// The annotation: a text that belongs to another drawn object, its target, and follows it.
// It finds the target by key, listens to it and places itself again whenever the target
// moves or changes shape; when the target leaves the document or drops its annotation, the
// annotation marks itself deleted and waits on the document's pending list; when the
// document replaces the target by a feature of another kind, it moves over to the new one.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/TEXT.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsWrapperBase;
class clsWrapperPool;

// Position flags the annotation tests itself; the others are AutoPosition's.
inline constexpr std::uint32_t ANNOTATION_AUTO_ALIGN = 0x0001;
inline constexpr std::uint32_t ANNOTATION_ALONG_SEGMENT = 0xF000;
inline constexpr std::uint32_t ANNOTATION_DEFAULT_FLAGS = 1057;

class ORBEL_API clsAnnotation : public clsText {
public:
    // Empty text, no target, offset empty, flags 1057.
    clsAnnotation();
    // As stored: the text's stored geometry and style, then the target key, flags and
    // offset. Nothing is registered: ReconnectAnnotation does that.
    clsAnnotation(std::int32_t areaID, std::int32_t id, std::int32_t count, const clsDPoint* points,
                  const Rectangle& bounds, const char* text, const char* fontName, std::int32_t fontCode,
                  const clsTextStyle& style, double spacing, std::int8_t charSize, const clsObjectKey& target,
                  std::uint32_t flags, const clsDPoint& offset);
    // For a target (clsDrawnObject::Annotate): italic, the flags resolved for the target,
    // the alignment they give, then attached and placed.
    clsAnnotation(std::int32_t id, clsDrawnObject* target, const char* text, const char* fontName, double fontSize,
                  std::uint32_t flags, const clsDPoint& offset);
    ~clsAnnotation() override;

    // ---- Replaced operations ----
    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    // Leaves the target: stops listening, key unassigned.
    void Detach() override;
    // Registers once with the target it finds, then the drawn object's own reconnection.
    void ReconnectAnnotation() override;
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) override;
    // Ignored while the alignment follows the flags (ANNOTATION_AUTO_ALIGN).
    void SetAlignment(std::int32_t vertical, std::int32_t horizontal) override;
    // Ignored while the text sits along a segment (any of ANNOTATION_ALONG_SEGMENT).
    void SetAngle(BinaryAngle angle) override;

    // ---- Annotation operations ----
    using clsText::CopyFrom;
    // Target key, flags and offset, then the text's copy. The copy listens to nothing.
    virtual clsAnnotation* CopyFrom(const clsAnnotation* other);

    // The target, or null: exactly by key, or else through a search hint around the text.
    clsDrawnObject* GetTarget(bool exact) const;
    // Attaches to the object and places the text at it; nothing when it is the target
    // already. 0, or -1 for no object.
    std::int32_t SetTarget(clsDrawnObject* object);
    // The flags; the offset copied out when asked (IMapAnnotation PositionFlags and Delta).
    // Named apart from the drawn object's GetPosition, which answers a point.
    std::uint32_t GetPositionFlags(clsDPoint* offset) const;
    // Without a target nothing happens; else both stored, resolved for the target, and the
    // text aligned and placed again.
    void SetPosition(std::uint32_t flags, const clsDPoint& offset);
    // Once: the mark, the current document's pending list and NOTIFY_DIMENSION_DELETED (DIM.h),
    // the code a dimension marked for deletion sends.
    void MarkDeleted();
    bool IsMarkedDeleted() const { return m_bDeleted != 0; }

    const clsObjectKey& GetTargetKey() const { return m_Target; }

private:
    // Listens to the object and holds a core reference on it; once, however often asked.
    void Connect(clsDrawnObject* object);
    // Lets go of the object listened to (listener and reference together).
    void Disconnect();
    // Stops listening to an object that may not be the one connected.
    void StopListening(clsDrawnObject* object);
    // Moves the text relative to the object with the stored flags and offset.
    void PlaceAt(clsDrawnObject* object);
    // The target as connected, else as found.
    clsDrawnObject* CurrentTarget() const;
    bool IsTarget(const clsDrawnObject* object) const { return object && object->GetKey() == m_Target; }
    // The flags and offset resolved for the target (kept so, so that later placements read
    // them resolved), then the alignment they give, set past the guard.
    void ResolveAndAlign(const clsDrawnObject* target);

    clsObjectKey m_Target;
    std::uint32_t m_nFlags = ANNOTATION_DEFAULT_FLAGS;
    clsDPoint m_Offset;
    std::uint8_t m_bDeleted = 0;
    // The object listened to and referenced; null when none.
    clsDrawnObject* m_pConnected = nullptr;
    // Set while the annotation places itself, so that its own alignment and angle pass.
    bool m_bPlacing = false;
};
