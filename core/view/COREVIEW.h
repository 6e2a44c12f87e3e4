// The map view: its document, its own undo manager (zooms and pans), the scale and
// reference point that the document's saved view state reads and writes, and the extent its
// window shows. There is no window behind it yet, so bringing the window up to date after a
// move is left to it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsCoreDoc;
class clsUndoManager;

// The document's settings give every view its undo stack size (parameter: the address of
// the 32-bit size).
inline constexpr std::int32_t NOTIFY_VIEW_UNDO_STACK_SIZE = 0x20009;
// The undo label of a pan.
inline constexpr std::int32_t UNDO_PAN = 10101;

class clsCoreView;
// The window base of the view by the name the control knows: its document half is the view's.
using clsMapWindow = clsCoreView;

class ORBEL_API clsCoreView {
public:
    static constexpr double MIN_ZOOM = 1e-30;
    static constexpr double MAX_ZOOM = 1e30;
    // The size of a view's undo stack until the settings say otherwise.
    static constexpr std::int32_t UNDO_STACK_SIZE = 30;
    // What the view tells itself when it is given a document (parameter 0).
    static constexpr std::int32_t NOTIFY_DOCUMENT_SET = 3;

    clsCoreView();
    // Leaves its document, which goes when this was its last view.
    virtual ~clsCoreView();
    clsCoreView(const clsCoreView&) = delete;
    clsCoreView& operator=(const clsCoreView&) = delete;

    // Leaves the document it has (stops hearing it, detaches: the last view's detach
    // destroys it), then attaches to the new one and hears it; none leaves it without one.
    void SetDocument(clsCoreDoc* doc);
    clsCoreDoc* GetDocument() const { return m_pDoc; }
    // The view has a document and is its primary view (the first attached while it had
    // none); the control fires the document's events only from that one.
    bool IsPrimaryView() const;
    clsUndoManager& GetUndoManager() { return *m_pUndo; }
    // What the document and the view's undo manager tell the view.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

    double GetZoom() const { return m_dZoom; }
    // Values outside MIN_ZOOM to MAX_ZOOM, and values that are not numbers, are ignored.
    void SetZoom(double zoom);
    // A copy of the world point the view's transform holds as its reference point.
    clsDPoint GetReferencePoint() const { return m_ReferencePoint; }
    // Makes the point the reference point. Flag 0 would scroll the window by the shift where
    // it can; any other flag redraws it.
    void MoveReferencePoint(const clsDPoint& point, std::int32_t redraw);

    // The size of the view's window in pixels (negative sizes count as 0); 0 x 0 until a
    // window gives one.
    void SetClientSize(std::int32_t width, std::int32_t height);
    // The map rectangle the window shows: the reference point is its top-left corner, and a
    // pixel covers zoom x 25,400 / dpi micro-units (1/dpi inch of the display profile at the
    // scale 1 : zoom). Without a window, the empty rectangle at the reference point.
    Rectangle GetViewExtent() const;
    // Puts the middle of the window on the point, keeping the scale. With recordUndo the move
    // is one transaction (UNDO_PAN) of the view's undo manager, whose undo puts the scale and
    // the centre back. A point that is not finite changes nothing.
    void PanTo(const clsDPoint& centre, bool recordUndo);

private:
    static void Hear(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);

    clsCoreDoc* m_pDoc = nullptr;
    std::unique_ptr<clsUndoManager> m_pUndo;
    // The window's size in map units.
    clsDSize ExtentSize() const;

    double m_dZoom = 1.0;
    clsDPoint m_ReferencePoint;
    std::int32_t m_nClientWidth = 0;
    std::int32_t m_nClientHeight = 0;
};
