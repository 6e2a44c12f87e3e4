// The map view: its document, its own undo manager (zooms and pans), the view transform
// between map micro-units and window pixels, zoom, pan, centre and extent, the conversions
// (magnifier-aware where they say so), the magnifier and the scroll positions. The window
// half is clsMapWindow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "core/view/MAPWIN.h"
#include "core/view/RENDERER.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "platform/com/safearray.h"

class clsArea;
class clsAreaIterator;
class clsCoreDoc;
class clsDrawnObject;
class clsFeatureList;
class clsMapRenderer;
class clsMarkStore;
class clsPointRing;
class clsProperty;
class clsRaster;
class clsRendererCollection;
class clsSelectionHandles;
class clsShape;
class clsTapStack;
class clsUndoManager;
struct clsGrid;

// The document's settings give every view its undo stack size (parameter: the address of
// the 32-bit size).
inline constexpr std::int32_t NOTIFY_VIEW_UNDO_STACK_SIZE = 0x20009;
// What the view tells its own receivers: the extent changed (a clsViewExtentChange), the
// scale changed (a clsViewScaleChange), a document was attached (no parameter).
inline constexpr std::int32_t NOTIFY_VIEW_EXTENT_CHANGED = 0x30001;
inline constexpr std::int32_t NOTIFY_VIEW_SCALE_CHANGED = 0x30002;
inline constexpr std::int32_t NOTIFY_VIEW_DOCUMENT_ATTACHED = 0x20008;
// The undo labels of a zoom and a pan.
inline constexpr std::int32_t UNDO_ZOOM = 10100;
inline constexpr std::int32_t UNDO_PAN = 10101;

struct clsViewExtentChange {
    Rectangle oldExtent;
    Rectangle newExtent;
    std::uint8_t final;  // 0 while a scroll-bar drag is under way
};

// What the view broadcasts through its document after a paint for each markup band that
// holds features (parameter: the band).
inline constexpr std::int32_t NOTIFY_MARKUP_BAND_PAINTED = 0x890001;
// The code of a query run cut short by the interrupt keys.
inline constexpr std::int32_t QUERY_INTERRUPTED = static_cast<std::int32_t>(0xF78DFFFF);
// The feature query's flags of a drawing run, and of one while a view renders for output.
inline constexpr std::int32_t DRAW_QUERY_FLAGS = 0xC1;
inline constexpr std::int32_t OUTPUT_QUERY_FLAGS = 0x81;
// The banner of an interrupted run (string resource).
inline constexpr std::int32_t STRING_INTERRUPTED = 513;

// Process-wide: set while the quadtree pages in and while the core error box is shown;
// no view paints meanwhile.
extern ORBEL_API bool ViewPaintLock;

struct clsViewScaleChange {
    double newScale;
    double oldScale;
};

class ORBEL_API clsCoreView : public clsMapWindow {
public:
    static constexpr double MIN_ZOOM = 1e-30;
    static constexpr double MAX_ZOOM = 1e30;
    // The size of a view's undo stack until the settings say otherwise.
    static constexpr std::int32_t UNDO_STACK_SIZE = 30;
    // What the view tells itself when it is given a document (parameter 0).
    static constexpr std::int32_t NOTIFY_DOCUMENT_SET = 3;
    // The scale a view takes with a document.
    static constexpr double DOCUMENT_SCALE = 2000.0;
    // The property set of a view that was given none.
    static constexpr std::int32_t NO_PROPERTY_SET = 0x7fffffff;
    // Where a scroll bar stands when the document has no width or height to scroll over.
    static constexpr std::int32_t SCROLL_MIDDLE = 16384;

    clsCoreView();
    // Leaves its document, which goes when this was its last view.
    ~clsCoreView() override;

    // Leaves the document it has (stops hearing it, leaves its property set's views,
    // detaches: the last view's detach destroys it), then attaches to the new one and hears
    // it; with a document the view shows its top-left corner at scale 2000 on the screen's
    // unit sizes. None leaves it without one.
    virtual void SetDocument(clsCoreDoc* doc);
    clsCoreDoc* GetDocument() const { return m_pDoc; }
    // The view has a document and is its primary view (the first attached while it had
    // none); the control fires the document's events only from that one.
    bool IsPrimaryView() const;
    clsUndoManager& GetUndoManager() { return *m_pUndo; }
    // The token the automation objects over this view (MapView) link to; cleared first thing
    // in the destructor, so a MapView a host keeps answers as detached from then on.
    clsLiveness& GetLiveness() { return m_Liveness; }
    // What the document and the view's undo manager tell the view.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

    std::int32_t GetPropertySet() const { return m_nPropertySet; }
    // Moves the view from the old set's views to the new one's and repaints.
    void SetPropertySet(std::int32_t propertySet);

    // ---- Transform, zoom and pan ----
    const clsViewTransform& GetTransform() const { return m_Transform; }
    double GetZoom() const { return m_Transform.GetScale(); }
    std::int32_t GetIntegerZoom() const { return static_cast<std::int32_t>(GetZoom()); }
    // Values whose size lies outside MIN_ZOOM to MAX_ZOOM, and values that are not numbers,
    // are ignored. Keeps the top-left corner; repaints the whole window.
    void SetZoom(double zoom);
    // One undo step (UNDO_ZOOM) of the scale and centre before, then the scale and the centre.
    void ZoomTo(double zoom, const clsDPoint& centre);
    // Puts the middle of the window on the point, keeping the scale. With recordUndo the move
    // is one transaction (UNDO_PAN) whose undo puts the scale and the centre back. A point
    // that is not finite changes nothing.
    void PanTo(const clsDPoint& centre, bool recordUndo);
    void CentreOn(const clsDPoint& centre, bool force);
    // Moves the top-left corner to the whole pixel nearest the point (to a multiple of 8
    // pixels across with ByteAlign), at whole micro-units. Without force a move by less than
    // the extent scrolls the window and paints the strips uncovered (the magnifier goes
    // off); otherwise the whole window is repainted.
    void SetOrigin(const clsDPoint& origin, bool force);
    // The saved view state's access: the transform's origin as it stands, and a move to
    // exactly the point (flag 0 scrolls where the shift allows, any other flag repaints).
    clsDPoint GetReferencePoint() const { return m_Transform.GetOrigin(); }
    void MoveReferencePoint(const clsDPoint& point, std::int32_t redraw);
    bool GetByteAlign() const { return m_bByteAlign; }
    void SetByteAlign(bool on) { m_bByteAlign = on; }
    void SetSelectionOnly(bool on) { m_bSelectionOnly = on; }
    bool GetSelectionOnly() const { return m_bSelectionOnly; }
    double GetMinRenderSize() const { return m_dMinRenderSize; }
    void SetMinRenderSize(double size) { m_dMinRenderSize = size; }
    std::int32_t GetPenMode() const { return m_nPenMode; }
    void SetPenMode(std::int32_t mode) { m_nPenMode = mode; }

    // The map point at the middle of the window, and the map rectangle of its client area
    // (through the view transform alone).
    clsDPoint GetCentre() const;
    Rectangle GetViewExtent() const;

    // ---- Conversions ----
    // View point to map point by the transform the point lies under (the magnifier's inside it).
    clsDPoint ToMapAt(const clsDPoint& view) const;
    // Absolute map size of a view size through the view transform alone.
    clsDSize ToMapSize(const clsDSize& size) const;
    clsDSize ToMapSizeAt(const clsDPoint& view, const clsDSize& size) const;
    // The magnified transform when any corner lies in the magnifier.
    Rectangle ToMapRect(const Rectangle& view) const;
    // Map point to view point: by the magnified transform when the point lies in the map
    // rectangle the magnifier shows, else FromMapUnmagnified.
    clsDPoint FromMap(const clsDPoint& map) const;
    // Through the view transform alone.
    clsDPoint FromMapUnmagnified(const clsDPoint& map) const;
    // Through the view transform alone: a map rectangle as a view rectangle of positive
    // height, a view rectangle as a map rectangle, and the view rectangle spanned by the
    // images of a map rectangle's two opposite corners.
    Rectangle MapRectToView(const Rectangle& map) const;
    Rectangle ViewRectToMap(const Rectangle& view) const;
    Rectangle MapRectToViewByCorners(const Rectangle& map) const;
    std::int32_t ScaleAtViewPt(const clsDPoint& view) const;
    // The document's hit size (pixels) in map units at the point; 0 x 0 without a document.
    clsDSize HitWidthAtViewPt(const clsDPoint& view) const;

    // ---- Magnifier ----
    clsViewTransform GetMagnifiedTransform() const;
    // Normalised: origin at the left and top, positive width and height.
    Rectangle GetMagnifierRect() const;
    bool IsPointInMagnifier(const clsDPoint& view) const;
    double GetMagnification() const { return m_dMagnification; }
    // 0 switches it off; a negative value is the magnifier's own scale.
    void SetMagnification(double magnification);
    clsDPoint GetMagnifierCentre() const { return m_MagnifierCentre; }
    void MagnifyAt(const clsDPoint& centre);
    void MagnifyAtPointer();
    bool GetMagnifierFollowsPointer() const { return m_bMagnifierFollows; }
    // The pointer in the window's client pixels (precision 3).
    clsDPoint GetPointerPosition() const;

    // Scroll positions from the view centre within the document's extent.
    void UpdateScrollBars();

    // ---- Window handlers (COREVIEW_WINDOW.cpp) ----
    // Hides the snap marker first for the messages that paint, scroll or press (so that no
    // XOR marker is left behind), then the base dispatch.
    std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    // A line is a fifth of the view; a page four fifths across, a whole height up or down;
    // the thumb follows the document's extent, live only with full-window dragging. Not held
    // to the extent. One gesture is one view-state undo (UNDO_PAN) and one final notice.
    void OnHScroll(std::int32_t code, std::int32_t position) override;
    void OnVScroll(std::int32_t code, std::int32_t position) override;
    // The size itself is read from the window.
    void OnSize(const clsDSize& size) override;
    // Ends a drag under way, releasing the capture only when this window holds it.
    void OnLButtonUp(const clsDPoint& point) override;
    // The magnifier follows the pointer, the snap marker previews, a drag takes its step.
    void OnMouseMove(const clsDPoint& point) override;
    // The scroll-undo anchor: the centre when the scroll gesture began, and a count raised
    // by every scroll message (read as 16 bits). While it is active the extent notices are
    // not final.
    void BeginAnchor(const clsDPoint& centre);
    bool IsAnchorActive() const { return static_cast<std::int16_t>(m_nAnchorCount) > 0; }
    clsDPoint GetAnchorPoint() const { return m_AnchorPoint; }
    void ResetAnchor() { m_nAnchorCount = 0; }
    // Tells the view's receivers (NOTIFY_VIEW_EXTENT_CHANGED).
    void NotifyExtentChanged(const Rectangle& oldExtent, const Rectangle& newExtent, bool final);
    // A drag step's scale factor is held within these.
    static constexpr double MIN_DRAG_SCALE = 0.05;
    static constexpr double MAX_DRAG_SCALE = 20.0;

private:
    void OnScroll(bool vertical, std::int32_t code, std::int32_t position);
    // One view-state undo of the scale and the centre as a transaction of its own.
    void RecordViewStateUndo(std::int32_t code, const clsDPoint& centre);
    // Moves the magnifier's centre and repaints where it was and where it is.
    void MoveMagnifierTo(const clsDPoint& centre);
    // Advances the drag state to the pointer's map point; false when no drag moves.
    bool DragStep(const clsDPoint& map);
    // While a drag step moves the selection's members, their repaint is gathered here and the
    // handles follow once at the end: recomputing the selection's bounds per member made a
    // step quadratic in the selection's size.
    bool m_bGatheringMoves = false;
    std::int32_t m_nGatheredMoves = 0;
    Rectangle m_GatheredMoves;
    // Repaints the region with the handles' bounds before and after their update.
    void RepaintWithHandles(Rectangle region);
    clsDPoint m_AnchorPoint{0, 0, UNASSIGNED_DOUBLE, 3};
    std::int32_t m_nAnchorCount = 0;

public:
    // ---- end of window handlers ----
    // Updates the window now, twice: what the first paint leaves invalid the second paints.
    void Paint(std::int32_t timeout);
    // A new surface over the window's device context under a copy of the view transform,
    // the caller's until ReleaseWindowSurface; none without a window.
    clsGdiSurface* GetWindowSurface();
    // Deletes the surface and gives its device context back to the window.
    void ReleaseWindowSurface(clsGdiSurface* surface);

    // ---- Drawing (COREVIEW_DRAW.cpp) ----
    // Draws the document's map onto the surface: the area passes, the features (only the
    // listed ones with a list) and the overlays. A visibility scale of 0 takes the view's.
    void DrawMap(clsGdiSurface* surface, clsFeatureList* list, double visibilityScale);
    // Paints the invalid part of the window through the device context.
    void PaintDC(std::intptr_t dc);
    // A window paint goes through PaintDC.
    void OnPaint() override;
    // The main map and the magnifier into the surface's clip rectangle.
    void PaintRegion(clsGdiSurface* surface, clsFeatureList* list);
    // Mode 0 draws the listed features as they are, mode 1 in the background colour.
    void DrawFeaturesHighlighted(clsFeatureList* list, std::int32_t mode);
    // Inverts the feature twice per count, waiting delay ms after each inversion.
    void BlinkFeature(std::int32_t areaID, std::int32_t featureID, std::int32_t delay, std::int32_t count);
    // The view rectangle of the map rectangle, grown by the margin in pixels (vertically
    // by the sign of its height), invalidated with erase; with magnifier the whole
    // magnifier too while it is on.
    void InvalidateMapRect(const Rectangle& map, bool magnifier, double margin = 18);
    clsMapRenderer* GetRenderer() const { return m_pRenderer.get(); }

    // The overlay steps of a drawing run (virtual so that tests see the passes). The two
    // area passes answer the number of areas they handed to the renderer.
    virtual void DrawTapOverlay(clsTapStack* taps);
    virtual void DrawMarkerOverlay(clsMarkStore* store);
    virtual std::int32_t DrawAreaFrames(clsAreaIterator* areas, const clsGrid& grid);
    virtual std::int32_t ShadeReadOnlyAreas(clsAreaIterator* areas, std::uint32_t colour);
    // The selection handles (while shown and no drag is under way) and the transformation
    // point, on the surface of the drawing run (COREVIEW_TAP.cpp).
    virtual void DrawSelectionHandles(clsGdiSurface* surface);
    // The area list a map-server request asks for: "file;id;R" (type 2) or "file;id;V" per
    // area met by the map rectangle, separated by "|".
    std::string AreaListText(const Rectangle& query) const;

    // The last paint scale: -1 for none, when the current scale stands.
    double GetPaintScale() const { return m_dPaintScale != -1.0 ? m_dPaintScale : GetZoom(); }
    void SetPaintScale(double scale) { m_dPaintScale = scale; }
    // Set while the view renders for a map-server request.
    bool GetOutputInProgress() const { return m_bOutputInProgress; }
    void SetOutputInProgress(bool on) { m_bOutputInProgress = on; }
    // Set while a drag keeps the selection handles out of the picture, and by the redraw
    // request of a selection.
    bool GetDragFlag() const { return m_bDragFlag; }
    // The view's records of the 256 marker groups (visible, hitable, no scale range and no
    // shape at first; group 255, the points of interest, hidden once a document is given).
    // A record is changed in place; a shape set in one is borrowed, not held.
    static constexpr std::int32_t MARKER_GROUP_COUNT = 256;
    const clsMarkerProperty* GetMarkerGroupRecords() const { return m_pMarkerGroups.get(); }
    // None outside 0..255.
    clsMarkerProperty* GetMarkerGroupRecord(std::int32_t group);
    // Process-wide, set by the map server for one output: the rotation of the output about
    // its centre (0: none), and the request that the area list go to the clipboard.
    static void SetOutputRotation(BinaryAngle angle, const clsDPoint& centre);
    static void SetAreaListRequest(bool on);

    // ---- Map-server output and the view's pictures (COREVIEW_SERVER.cpp, COREVIEW_PICTURES.cpp) ----
    // The map server's records as the peer lays them out (automation units: millimetres).
    struct clsViewRequest {
        std::int32_t selector = 0;  // 0 the view with the clipboard's area filter, 1 without
        std::int32_t reserved = 0;
        double scale = 0, visibilityScale = 0;
        double centreX = 0, centreY = 0;  // 1e308: not set
        double width = 0, height = 0, rotation = 0;
    };
    struct clsOutputRequest {
        std::int32_t kind = 1;
        std::int32_t referenceDevice = 0;  // 0 the screen, 1 the default printer
    };
    struct clsPenRecord {
        std::int16_t lineWidth = 0;  // 0.01 mm
        std::int16_t symbolSizeFactor = 0, bitmapFactor = 0;  // 0: filled in from the devices
    };
    struct clsClipboardResult {
        double centreX = 0, centreY = 0, originX = 0, originY = 0, width = 0, height = 0;
    };
    static constexpr double REQUEST_CENTRE_UNSET = 1e308;
    // Draws the request's window into a metafile left on the clipboard beside the drawn areas'
    // list (not emptied first). False, nothing drawn, for an unknown reference device.
    bool RenderView(clsViewRequest* request, const clsOutputRequest& output, clsPenRecord* pen);
    // Kind 0 the listed areas (all without a list, whose list then goes on the clipboard), 1
    // the view, 2 the selection; false for any other.
    bool RunClipboardRequest(std::int32_t kind, clsClipboardResult* result);
    void SetPictureBounds(const Rectangle& bounds) { m_PictureBounds = bounds; }
    const Rectangle& GetPictureBounds() const { return m_PictureBounds; }
    void SetPictureSize(std::int32_t width, std::int32_t height) {
        m_nPictureWidth = width;
        m_nPictureHeight = height;
    }
    // Looks the shape up in the document's dictionary of that kind (none when not found).
    void SetShapePictureInfo(std::int32_t width, std::int32_t height, std::int32_t border, std::uint32_t background,
                             const char* shapeName, std::int32_t dictionary);
    clsShape* GetShapePictureShape() const { return m_pPictureShape; }
    // New gdi objects, the caller's: the picture bounds at the view's scale as a bitmap of the
    // picture size and as a metafile, and the shape fitted into a bitmap. 0 without a document.
    std::intptr_t MakeMapBitmap();
    std::intptr_t MakeMapMetafile();
    std::intptr_t MakeShapePicture();

private:
    // The view transform for the screen with the picture bounds' top-left corner at (0, 0).
    void SetPictureTransform();
    Rectangle m_PictureBounds;
    std::int32_t m_nPictureWidth = 0, m_nPictureHeight = 0;
    std::int32_t m_nShapeInnerWidth = 0, m_nShapeInnerHeight = 0;
    std::int32_t m_nShapeOuterWidth = 0, m_nShapeOuterHeight = 0;
    clsShape* m_pPictureShape = nullptr;  // the dictionary's
    std::uint32_t m_nShapeBackground = 0xFFFFFF;

public:
    // ---- end of map-server output and pictures ----

    // ---- Raster markup, shape rendering and renderer access (COREVIEW_MARKUP.cpp) ----
    // Draws the listed features into the raster's loaded tiles, pixel for pixel (tiles not
    // loaded are skipped, none is loaded here); those tiles are marked changed and the raster
    // tells its views (NOTIFY_GEOMETRY_CHANGED). Without a raster the first one met by the
    // list's bounds in the current document is taken. 0, or -1 when there is none.
    std::int32_t MarkupRaster(clsFeatureList* list, const Rectangle* region, clsRaster* raster);
    // The named shape of the document's shape dictionary drawn by the renderer on its current
    // surface at the map point, rotated by degrees. Only with map units; otherwise nothing.
    void RenderShape(const char* shapeName, double x, double y, double scale, double rotation, bool mapUnits,
                     const clsProperty* property);
    // The property's pen and brush on the renderer's current surface; nothing without one.
    void ApplyPropertyToSurface(const clsProperty& property);
    // The renderer's external renderer collection (the renderer holds it).
    clsRendererCollection* GetRenderers() const;
    // ---- end of raster markup ----

    // ---- Taps, selection and hit tests (COREVIEW_TAP.cpp) ----
    // View points and rectangles are in client pixels (a rectangle's origin its top-left
    // corner). With useFlagsPS the searches pass property set 2 (the flags set) and then the
    // view's own set for visibility; without, the view's own set alone.
    // Records a tap at the point, snapped by the document's tap snapping modes (snap is
    // not read: callers always ask for snapping). A preview only moves the snap marker.
    // 0.0, or the negative magnifier scale that would tell apart candidates spread too far
    // for one tap (the magnifier is then centred on them and no tap is recorded).
    double TapAt(const clsDPoint& view, bool snap, bool useFlagsPS, bool preview);
    // Hit features join the active selection; the modification object stays when hit, else
    // the first hit becomes it (none for no hit). The number of features hit.
    std::int32_t SelectAt(const clsDPoint& view, bool useFlagsPS);
    // The features lying wholly inside join the active selection; their number.
    std::int32_t SelectIn(const Rectangle& view, bool useFlagsPS);
    // The features of which every vertex lies inside the ring of map points; their number.
    std::int32_t SelectInLasso(const clsPointRing& ring, bool useFlagsPS);
    // New lists, the caller's: the features hit by the rectangle, by the hit square round
    // the point, lying inside the rectangle, whose bounds meet it, hit within the hit
    // rectangle of tap n (0 the newest; a tap not on the stack finds nothing).
    std::unique_ptr<clsFeatureList> FeaturesIn(const Rectangle& view, bool useFlagsPS);
    std::unique_ptr<clsFeatureList> FeaturesAt(const clsDPoint& view, bool useFlagsPS);
    std::unique_ptr<clsFeatureList> FeaturesContained(const Rectangle& view, bool useFlagsPS);
    std::unique_ptr<clsFeatureList> FeaturesIntersecting(const Rectangle& view, bool useFlagsPS);
    std::unique_ptr<clsFeatureList> FeaturesNearTap(std::int32_t tap, bool useFlagsPS);
    // 1 the modification object is hit and stays; -1 the next hit after it (or the first)
    // becomes it, so repeated calls cycle through overlapping features; 0 nothing hit.
    std::int32_t SelectModObjAt(const clsDPoint& view, bool useFlagsPS);
    // Among the selected features: 2 a vertex of the modification object lies in the hit
    // square, 1 the modification object is hit elsewhere, -1 another one is hit, 0 none.
    std::int32_t IsSelectionHitAt(const clsDPoint& view);
    // The number of the handle hit; 0 while the document hides the handles.
    std::int32_t IsSelectionHandlesHitAt(const clsDPoint& view);
    // Whether the shown transformation point lies in the hit square (edges included).
    bool IsTransformationPointHitAt(const clsDPoint& view);
    // The serial of the last marker hit in the search order; 0 when none.
    std::uint32_t IsMarkerHitAt(const clsDPoint& view);
    // Empties the document's active selection; nothing without a document.
    void DeselectAll();
    // Shows the document's transformation point at the point, or without one at the
    // centre of the view; hides it.
    void SetTransformationPoint(const clsDPoint* point);
    void HideTransformationPoint();
    // The snap marker, a cross-hair drawn in XOR on the window (twice restores the pixels):
    // hidden while its x is 0.0 exactly. Moving it removes the old one and draws the new.
    void MoveSnapMarker(const clsDPoint& point);
    const clsDPoint& GetSnapMarker() const { return m_SnapMarker; }

    // ---- Dragging (COREVIEW_DRAG.cpp) ----
    // The drag's modes, what DragAt answers.
    static constexpr std::int32_t DRAG_NONE = 0;
    static constexpr std::int32_t DRAG_VERTEX = 1;
    static constexpr std::int32_t DRAG_NOTHING = 4;  // pressed on empty map: dragging, moves nothing
    static constexpr std::int32_t DRAG_SELECTION = 8;
    static constexpr std::int32_t DRAG_ROTATE = 24;
    static constexpr std::int32_t DRAG_SCALE = 40;
    static constexpr std::int32_t DRAG_SCALE_ROTATE = 72;
    static constexpr std::int32_t DRAG_TRANSFORMATION_POINT = 128;
    // The document operation a drag brackets, by what it moves.
    static constexpr std::int32_t OPERATION_DRAG_TRANSFORMATION_POINT = 0x191;
    static constexpr std::int32_t OPERATION_DRAG_VERTEX = 0x192;
    static constexpr std::int32_t OPERATION_DRAG_SELECTION = 0x193;
    static constexpr std::int32_t OPERATION_DRAG_ROTATE = 0x194;
    static constexpr std::int32_t OPERATION_DRAG_SCALE = 0x195;
    static constexpr std::int32_t OPERATION_DRAG_SCALE_ROTATE = 0x196;
    // Undo labels of the drags (a transformation-point drag records none).
    static constexpr std::int32_t UNDO_DRAG_VERTEX = 10102;
    static constexpr std::int32_t UNDO_DRAG_SELECTION = 10215;
    static constexpr std::int32_t UNDO_DRAG_SCALE = 10207;
    static constexpr std::int32_t UNDO_DRAG_ROTATE = 10208;
    static constexpr std::int32_t UNDO_DRAG_SCALE_ROTATE = 10209;

    // A vertex that moves with the dragged one.
    struct clsDragVertex {
        clsDrawnObject* feature = nullptr;
        std::int32_t vertex = UNASSIGNED_LONG;
    };
    // One drag, from DragAt to EndDrag. The pointer motion reads mode, feature, vertex,
    // coDragged, pivot and grabOffset, and advances lastPoint and transform.
    struct clsDragState {
        std::int32_t mode = DRAG_NONE;
        clsDrawnObject* feature = nullptr;  // the vertex drag's feature
        std::int32_t vertex = UNASSIGNED_LONG;
        clsDPoint grabOffset{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 3};
        clsDPoint lastPoint{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 3};
        clsDPoint pivot{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 3};
        Rectangle bounds;
        clsForwardTransform transform;  // accumulated since DragAt, identity at first
        std::vector<std::uint32_t> timestamps;  // of the dragged features as the drag began
        std::vector<clsDragVertex> coDragged;
        void Reset() { *this = clsDragState(); }
        // Lets go of the time stamps a snapshot carries.
        void ReleaseTimestamps() { std::vector<std::uint32_t>().swap(timestamps); }
    };
    // A copy of the state, time stamps included.
    using clsDragSnapshot = clsDragState;

    // Decides from the view point what the drag moves, checks it may change, opens its undo
    // transaction and operation and keeps the backdrop: the mode, 0 when refused.
    std::int32_t DragAt(const clsDPoint& view);
    // Applies and commits the drag, or puts it back; nothing unless dragging.
    void EndDrag();
    // The drag's undo transaction with the state of what it moves; true.
    bool BeginDragUndos();
    bool IsDragging() const { return m_Drag.mode != DRAG_NONE; }
    // The state the pointer motion advances.
    clsDragState& GetDragState() { return m_Drag; }
    const clsDragState& GetDragState() const { return m_Drag; }
    clsDragSnapshot SnapshotDrag() const { return m_Drag; }

private:
    // The vertex drag's put-backs and checks at the release; false when refused.
    bool ApplyVertexMove();
    // Takes what is dragged out of the picture and keeps the rest as the backdrop.
    void CaptureDragBackdrop();
    clsDragState m_Drag;

public:
    // ---- end of dragging ----

protected:
    // The selection-handle object's answers (SELHANDLE.cpp): its kind (0 none, 1 corner
    // handles, 2 a drag bar) with its two defining points (the bounds' bottom-left and
    // top-right corners, or the bar's ends), and its hit test at a view point.
    virtual std::int32_t GetSelectionHandleGeometry(clsDPoint* first, clsDPoint* second) const;
    virtual std::int32_t HitTestSelectionHandles(const clsDPoint& view) const;

private:
    // The map square of the document's hit size round a view point, magnifier-aware.
    Rectangle HitSquareAt(const clsDPoint& view) const;
    clsDPoint m_SnapMarker{0, 0, UNASSIGNED_DOUBLE, 3};
    // ---- end of taps, selection and hit tests ----

public:
    // ---- Selection handles (SELHANDLE.cpp) ----
    // The handle object, of the document's handle style; none without a document. Made
    // when a document is given, recomputed on a zoom, replaced when the document's handle
    // style or the handles' visibility says so.
    clsSelectionHandles* GetSelectionHandles() const { return m_pHandles.get(); }

private:
    // A new handle object of the document's style, updated; none without a document.
    void RemakeSelectionHandles();
    std::unique_ptr<clsSelectionHandles> m_pHandles;
    // ---- end of selection handles ----

public:
    // ---- Display records and client data (COREVIEW_RECORDS.cpp) ----
    // The key of the area record that stands for every area without one of its own.
    static constexpr std::int32_t DEFAULT_AREA_PROPERTY = 0x7FFFFFFF;
    // A copy of the data source's (area's) record into out, which is answered. One that is
    // not there yet joins the table with the defaults first, so later look-ups find it.
    clsDatasourceProperty* FindDatasourceProperty(clsDatasourceProperty* out, std::uint16_t sourceID);
    clsAreaProperty* FindAreaProperty(clsAreaProperty* out, std::int32_t areaID);
    // Replaces the record of the key, or adds it in key order.
    void SetDatasourceProperty(std::uint16_t sourceID, const clsDatasourceProperty& record);
    void SetAreaProperty(std::int32_t areaID, const clsAreaProperty& record);
    // Every area record goes, the default one included.
    void ClearAreaProperties();
    // After a marker-group record changed: the largest shape width and height of the
    // visible groups with a shape, then the whole view redrawn through NOTIFY_MARKERS_CHANGED.
    void SetMarkerGroupProperty();
    const clsDSize& GetMaxMarkerSize() const { return m_MaxMarkerSize; }
    // The client data list becomes the array's first count elements (32-bit values), and
    // the view is redrawn. An array that does not validate
    // leaves the list empty (the filter off) and the view as it is.
    void SetClientDataArray(SAFEARRAY* array, std::int16_t count);
    // Non-empty: only objects whose client data is listed, or who have none, are drawn and found.
    const clsSortedList& GetClientDataList() const { return m_ClientData; }
    const clsSortedTable& GetDatasourcePropertyTable() const { return m_DatasourceProperties; }
    const clsSortedTable& GetAreaPropertyTable() const { return m_AreaProperties; }
    // Lends the two tables and the client data list to a query context (every query the
    // view runs), its cached area verdicts forgotten.
    void LendDisplayRecords(clsQueryContext& context) const;
    // The active selection's bounds, worked out now, to the selection's receivers as
    // NOTIFY_SELECTION_REGION (the end of a drag); nothing without a selection.
    void RedrawSelection();

private:
    clsSortedTable m_DatasourceProperties{static_cast<std::int16_t>(sizeof(clsDatasourcePropertyEntry)),
                                          CompareDatasourcePropertyEntries};
    clsSortedTable m_AreaProperties{static_cast<std::int16_t>(sizeof(clsAreaPropertyEntry)),
                                    CompareAreaPropertyEntries};
    clsSortedList m_ClientData{static_cast<std::int16_t>(sizeof(std::int32_t)), CompareClientData};
    clsDSize m_MaxMarkerSize{0, 0};
    static int CompareClientData(const void* a, const void* b, std::intptr_t context);
    // ---- end of display records ----

private:
    static void Hear(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);
    // Makes the point the transform's origin and brings the window up to date.
    void ShiftOrigin(const clsDPoint& origin, bool force);
    clsViewTransform TransformAt(const clsDPoint& view) const;
    void SetScreenUnitSizes();
    // The magnifier's rectangle as InvalidateRect takes it (origin left and bottom).
    Rectangle MagnifierInvalidRect() const;

    clsCoreDoc* m_pDoc = nullptr;
    clsLiveness m_Liveness;
    clsViewTransform m_Transform;
    std::unique_ptr<clsUndoManager> m_pUndo;
    std::int32_t m_nPropertySet = NO_PROPERTY_SET;
    bool m_bByteAlign = false;
    bool m_bSelectionOnly = false;
    clsDPoint m_MagnifierCentre{0, 0, UNASSIGNED_DOUBLE, 3};
    std::int32_t m_nMagnifierWidth = 150;
    std::int32_t m_nMagnifierHeight = 150;
    double m_dMagnification = 0;
    bool m_bMagnifierFollows = false;
    std::int32_t m_nPenMode = 3;
    double m_dMinRenderSize = 3.0;
    // Drawing.
    struct RendererTables;
    // The view's one renderer, made with the view over its transform.
    std::unique_ptr<clsMapRenderer> m_pRenderer = std::make_unique<clsMapRenderer>(this, &m_Transform);
    std::shared_ptr<RendererTables> m_pTables;
    std::int32_t m_nViewID;
    double m_dPaintScale = -1.0;
    bool m_bOutputInProgress = false;
    bool m_bDragFlag = false;
    std::unique_ptr<clsMarkerProperty[]> m_pMarkerGroups;
    // The renderer's binding to the document for one run.
    clsMapRenderer* Renderer() const { return m_pRenderer.get(); }
    void BindRenderer();
    void DrawInterruptedBanner(clsGdiSurface* surface);
    void PutAreaListOnClipboard(const std::string& text);
    // The drawn extent of an object as the renderer works it out.
    Rectangle DrawnExtent(clsDrawnObject* object);
    // The map rectangle of the selection handles (empty without a handle object).
    Rectangle HandleBounds() const;
    // The part of a notification's table that is the view's own.
    void ActOn(std::int32_t code, void* parameter, void* sender);
    // Draws an empty list at once (the taps and markers), magnifier included.
    void DrawTapsNow();
    // The parts of the magnifier outside the clip box that are visible on the screen.
    void InvalidateMagnifierRest(const Rectangle& clip);
};
