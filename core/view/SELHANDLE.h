// The selection handles a view draws over the active selection and hit-tests before a drag:
// the corner box round the selection's bounds, and the drag bar along the baseline of one
// selected text or symbol. The view holds one, of the kind the document's handle style
// asks for.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsBitmapTriple;
class clsCoreDoc;
class clsCoreView;
class clsFeature;

// The kinds the handle objects answer.
inline constexpr std::int32_t SELECTION_HANDLES_NONE = 0;
inline constexpr std::int32_t SELECTION_HANDLES_BOX = 1;
inline constexpr std::int32_t SELECTION_HANDLES_DRAG_BAR = 2;

class ORBEL_API clsSelectionHandles {
public:
    explicit clsSelectionHandles(clsCoreView* view) : m_pView(view) {}
    virtual ~clsSelectionHandles() = default;
    clsSelectionHandles(const clsSelectionHandles&) = delete;
    clsSelectionHandles& operator=(const clsSelectionHandles&) = delete;

    // The kind, one of SELECTION_HANDLES_.
    virtual std::int32_t GetKind() const { return SELECTION_HANDLES_NONE; }
    // Reads the selection again, then recomputes.
    virtual void Update() { Recompute(); }
    // The number of the handle at the view point; 0 for none.
    virtual std::int32_t HitTest(const clsDPoint& view) const {
        (void)view;
        return 0;
    }
    // Works the bounds out again (the view's scale may have changed).
    virtual void Recompute() {}

    // The map rectangle the handles cover.
    const Rectangle& GetBounds() const { return m_Bounds; }
    clsCoreView* GetView() const { return m_pView; }

    // A new object of the style (2 a drag bar, any other a corner box), updated.
    static std::unique_ptr<clsSelectionHandles> Make(clsCoreView* view, std::int32_t style);

protected:
    clsCoreDoc* Document() const;

    clsCoreView* m_pView;  // the view owns the object
    Rectangle m_Bounds;
};

// Four handles diagonally outside the corners of the active selection's bounds.
class ORBEL_API clsSelectionBox : public clsSelectionHandles {
public:
    using clsSelectionHandles::clsSelectionHandles;
    std::int32_t GetKind() const override { return SELECTION_HANDLES_BOX; }
    // 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left (on the screen), tested in that
    // order; each handle reaches w + 2 pixels out and w - 2 in across (h likewise down),
    // w and h being the size of the corner's bitmap. None while the bounds are empty, as
    // nothing is drawn then.
    std::int32_t HitTest(const clsDPoint& view) const override;
    // The active selection's bounds; empty without one.
    void Recompute() override;

    // The bitmap of the corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) in
    // the set the document's selection mode chooses: scale, rotation, rotate-and-scale.
    // None before the document loaded it.
    static const clsBitmapTriple* CornerBitmap(const clsCoreDoc* doc, std::int32_t corner);
};

// A line along the baseline of the one selected text or symbol, its length set by the
// settings' [DragBar] section (read when the bar is made).
class ORBEL_API clsDragBar : public clsSelectionHandles {
public:
    static constexpr double HIT_DISTANCE = 4.0;  // pixels

    explicit clsDragBar(clsCoreView* view);
    std::int32_t GetKind() const override { return SELECTION_HANDLES_DRAG_BAR; }
    // Keeps the active selection's only member when it is a text or a symbol, else none.
    void Update() override;
    // 1 when the view point lies nearer than HIT_DISTANCE pixels to the bar; 0 without one
    // or for a bar of no length.
    std::int32_t HitTest(const clsDPoint& view) const override;
    // The bar from the feature's baseline: starting at its start (a centred text at the
    // middle, a right-aligned one at the end), as long as the fixed pixel length, or the
    // baseline times the multiplier within the minimum and maximum pixel lengths.
    void Recompute() override;

    clsFeature* GetFeature() const { return m_pFeature; }
    const clsDPoint& GetStart() const { return m_P1; }
    const clsDPoint& GetEnd() const { return m_P2; }
    // The [DragBar] settings as read.
    std::int32_t GetFixedLength() const { return m_nFixedLength; }
    double GetLengthMultiplier() const { return m_dLengthMultiplier; }
    std::int16_t GetMinLength() const { return m_nMinLength; }
    std::int16_t GetMaxLength() const { return m_nMaxLength; }

private:
    clsFeature* m_pFeature = nullptr;  // a member of the active selection, not owned
    clsDPoint m_P1{0, 0};
    clsDPoint m_P2{0, 0};
    std::int32_t m_nFixedLength;
    double m_dLengthMultiplier;
    std::int16_t m_nMinLength;
    std::int16_t m_nMaxLength;
};
