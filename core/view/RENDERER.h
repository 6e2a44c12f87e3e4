// The map renderer: the drawing query that the view runs over its document. It decides for
// every object offered whether it is drawn, in which order and by whom, and holds the
// built-in drawing of every object kind, of markers and of the tap stack.
//
// The ring nesting tree: which of a set of loose closed rings lies inside which. The root
// holds no ring and contains everything; every other node holds one ring, hangs below the
// smallest ring found to contain it and has the rings directly inside it as children, so
// a node's depth tells an outer boundary (odd) from a hole (even).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "core/view/SURFACE.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "platform/com/callfilter.h"

class clsArea;
class clsBitmapTriple;
class clsCircularArc;
class clsCoreView;
class clsDataset;
class clsDimension;
class clsDrawnObject;
class clsFeatureList;
struct clsGrid;
class clsList;
class clsMarker;
class clsMarkerSearch;
class clsMarkStore;
class clsNTPolygon;
class clsPointList;
class clsPointOfInterest;
class clsPolyline;
class clsPolyRegion;
class clsProperty;
class clsPropertyOverrides;
class clsRaster;
class clsRendererCollection;
struct clsRenderAttributes;
class clsRingTree;
class clsShape;
class clsSortedList;
class clsSymbol;
class clsTapStack;
class clsText;
class clsUserObject;

class ORBEL_API clsRingTreeNode {
public:
    // The root: no ring.
    clsRingTreeNode();
    // A ring node. When it owns the points it frees them with delete[] when destroyed. The
    // index is the caller's own number for the ring (0 unless given).
    clsRingTreeNode(clsDPoint* points, std::int32_t count, std::int32_t index = 0, bool ownsPoints = true);
    // Frees the ring's points when owned; the children are DeleteTree's business.
    ~clsRingTreeNode();
    clsRingTreeNode(const clsRingTreeNode&) = delete;
    clsRingTreeNode& operator=(const clsRingTreeNode&) = delete;

    // Places the node below this one when this ring contains it: as deep as it goes, with
    // the rings it contains moved below it. False (nothing changed) when this ring does not
    // contain it. The root contains every ring.
    bool Insert(clsRingTreeNode* node);
    // No point of the other ring lies outside this one; a point on this ring's boundary is
    // judged by the midpoint of its edge to the next point instead. The root encloses all.
    bool Encloses(const clsDPoint* points, std::int32_t count) const;
    // Deletes the node's subtree, children first; clears the holder's root when the node is
    // it. A subtree deleted on its own leaves its parent first, so the rest of the tree
    // never holds a deleted node.
    static void DeleteTree(clsRingTree* holder, clsRingTreeNode* node);

    bool IsRoot() const { return m_bRoot; }
    clsDPoint* GetPoints() const { return m_pPoints; }
    std::int32_t GetCount() const { return m_nCount; }
    std::int32_t GetIndex() const { return m_nIndex; }
    void SetIndex(std::int32_t index) { m_nIndex = index; }
    clsRingTreeNode* GetParent() const { return m_pParent; }
    std::int32_t GetChildCount() const { return m_Children.GetCount(); }
    clsRingTreeNode* GetChild(std::int32_t i) const;
    bool OwnsPoints() const { return m_bOwnsPoints != 0; }
    void SetOwnsPoints(bool owns) { m_bOwnsPoints = owns ? 1 : 0; }

private:
    bool AddChild(clsRingTreeNode* node);
    // DeleteTree below the node that left its parent.
    static void DeleteSubtree(clsRingTree* holder, clsRingTreeNode* node);

    clsDPoint* m_pPoints = nullptr;
    std::int32_t m_nCount = 0;
    std::int32_t m_nIndex = 0;   // the ring's index in whatever the caller took it from
    clsRingTreeNode* m_pParent = nullptr;
    clsBlockArray m_Children;    // clsRingTreeNode* elements
    std::uint8_t m_bOwnsPoints = 1;
    bool m_bRoot = false;
};

// The tree held by its root.
class ORBEL_API clsRingTree {
public:
    clsRingTree() = default;
    // Deletes every node left.
    ~clsRingTree();
    clsRingTree(const clsRingTree&) = delete;
    clsRingTree& operator=(const clsRingTree&) = delete;

    // Makes the empty root on first use, then places the node under the innermost ring that
    // contains it. False only when the node could not be stored (out of memory); the node
    // then stays the caller's.
    bool Insert(clsRingTreeNode* node);
    // Destroys every node, the root included.
    void DeleteNodes();
    clsRingTreeNode* GetRoot() const { return m_pRoot; }

private:
    friend class clsRingTreeNode;
    clsRingTreeNode* m_pRoot = nullptr;
};

// ---- The map renderer ----

inline constexpr std::int32_t MAP_RENDERER_CLASS_ID = DRAW_QUERY_TYPE;
inline constexpr std::int32_t RENDERER_POINT_BUFFER = 500;
inline constexpr std::int32_t RENDERER_GREEKING_THRESHOLD = 7;
inline constexpr std::int32_t MARKUP_BANDS = 5;
// Every band 2, the markup value a renderer starts with.
inline constexpr std::int32_t DEFAULT_MARKUP_VALUE = 0x210842;
// The colour that shows a style nothing claims.
inline constexpr std::uint32_t UNCLAIMED_STYLE_COLOUR = 0xFF00FF;
// The objects between two interrupt polls.
inline constexpr std::int32_t INTERRUPT_POLL_INTERVAL = 50;

// One 5-bit band of the markup words: its mask, the objects drawn whose band value differed
// from the renderer's and the points of interest likewise (references held).
struct ORBEL_API clsMarkupBand {
    clsMarkupBand();
    ~clsMarkupBand();
    clsMarkupBand(const clsMarkupBand&) = delete;
    clsMarkupBand& operator=(const clsMarkupBand&) = delete;
    void Clear();

    std::int32_t mask = 0;
    std::unique_ptr<clsFeatureList> objects;
    std::vector<clsPointOfInterest*> points;
};

// The module's message filter while a self-drawing object draws: window messages stay in the
// queue and a call that stops answering is cancelled.
class ORBEL_API clsRendererMessageFilter final
    : public platform::com::ObjectBase<clsRendererMessageFilter, platform::com::IMessageFilter> {
public:
    static platform::com::InterfaceMap interface_map();

    // The four answers of the filter.
    bool OnMessagePending() const { return false; }
    bool IsSignificantMessage() const { return false; }
    std::int32_t OnNotRespondingDialog() const { return -1; }
    std::int32_t OnBusyDialog() const { return 0; }  // the platform's default: retry

    platform::com::DWORD HandleInComingCall(platform::com::DWORD callType, platform::com::HTASK caller,
                                            platform::com::DWORD tickCount,
                                            platform::com::INTERFACEINFO* info) override;
    platform::com::DWORD RetryRejectedCall(platform::com::HTASK callee, platform::com::DWORD elapsedMs,
                                           platform::com::DWORD rejectType) override;
    platform::com::DWORD MessagePending(platform::com::HTASK callee, platform::com::DWORD elapsedMs,
                                        platform::com::DWORD pendingType) override;
};
// The module's one filter, made on first use.
ORBEL_API clsRendererMessageFilter* GetRendererMessageFilter();

// ---- Process-wide renderer state ----
// Raised by one at every Begin of any renderer.
extern ORBEL_API std::int32_t RendererDrawGeneration;
// Raised for every object accepted or drawn; every 50th polls the interrupt keys.
extern ORBEL_API std::int32_t RendererObjectCounter;
// Set while the current data source is not depth-ordered: objects are drawn as they come.
extern ORBEL_API std::uint8_t RendererDrawInOrder;
// 1 normally; 0 while a rotated output draws (normal device conversion only).
extern ORBEL_API std::int32_t RendererFastDrawingMode;

class ORBEL_API clsMapRenderer : public clsDrawQuery {
public:
    clsMapRenderer(clsCoreView* view, const clsViewTransform* transform);
    ~clsMapRenderer() override;

    // ---- Set-up ----
    void SetSystemBitmaps(const clsBitmapTriple* const* bitmaps, std::int32_t count) {
        m_pSystemBitmaps = bitmaps;
        m_nSystemBitmaps = count;
    }
    void SetNodeMarkShapes(clsShape* const* shapes, std::int32_t count) {
        m_pNodeMarkShapes = shapes;
        m_nNodeMarkShapes = count;
    }
    void SetFillPatterns(const clsBitmapTriple* const* patterns) { m_pFillPatterns = patterns; }
    void SetGreekingPattern(const clsBitmapTriple* pattern) { m_pGreekingPattern = pattern; }
    // Kept only when the store is valid; otherwise none.
    void SetMarkerStore(clsMarkStore* store);
    void SetClientDataSet(const clsSortedList* set) { m_pClientDataSet = set; }
    void SetViewID(std::int32_t id) { m_nViewID = id; }
    // Also the base query's second cull size, 12 times as large.
    void SetMinRenderSize(double size);
    double GetMinRenderSize() const { return m_dMinRenderSize; }
    void SetZoom(double zoom) { m_dZoom = zoom; }
    double GetZoom() const { return m_dZoom; }
    void SetViewExtent(const Rectangle& extent) { m_ViewExtent = extent; }
    void SetDefaultLineWidth(std::int32_t width) { m_nDefaultLineWidth = width; }
    std::int32_t GetDefaultLineWidth() const { return m_nDefaultLineWidth; }
    void SetMarkupValue(std::int32_t value) { m_nMarkupValue = value; }
    std::int32_t GetMarkupValue() const { return m_nMarkupValue; }
    void SetMarkupMask(std::int32_t mask) { m_nMarkupMask = mask; }
    std::int32_t GetMarkupMask() const { return m_nMarkupMask; }
    // The current dataset's property overrides (none: the properties as they are); a
    // dataset sets them for its own run, and they are forgotten after it.
    void SetPropertyOverrides(const clsPropertyOverrides* overrides) { m_pOverrides = overrides; }
    void SetExcludedRaster(const clsRaster* raster) { m_pExcludedRaster = raster; }
    void SetSymbolSizeFactor(std::int16_t factor) { m_nSymbolSizeFactor = factor; }
    std::int16_t GetSymbolSizeFactor() const { return m_nSymbolSizeFactor; }
    void SetBitmapFactor(std::int16_t factor) { m_nBitmapFactor = factor; }
    std::int16_t GetBitmapFactor() const { return m_nBitmapFactor; }
    // Stores the surface (not owned) and works out the device coordinate limit from its
    // device's resolution.
    void SetSurface(clsGdiSurface* surface);
    clsGdiSurface* GetSurface() const { return m_pSurface; }
    std::int32_t GetCoordinateLimit() const { return m_nCoordinateLimit; }
    bool IsStopped() { return IsCancelled(); }
    // Made with the renderer, which holds one reference for its life.
    clsRendererCollection* GetRendererCollection() const { return m_pCollection; }
    clsMarkupBand* GetMarkupBands() { return m_Bands; }
    void ClearMarkupBands();
    clsCoreView* GetView() const { return m_pView; }
    // The property's own pen (no pen rule) and its brush on the current surface.
    void ApplyPropertyToSurface(const clsProperty& property) {
        if (!m_pSurface) return;
        SetPlainPen(property);
        ApplyBrush(property);
    }
    const clsViewTransform* GetViewTransform() const { return m_pViewTransform; }
    std::int32_t GetGreekingThreshold() const { return m_nGreekingThreshold; }

    // ---- The query run (the base query's operations) ----
    std::int32_t GetClassID() const { return MAP_RENDERER_CLASS_ID; }
    // Polls the interrupt keys; a key down sets the stop flag.
    virtual bool CheckInterrupt();
    void Begin() override;
    void End() override;
    std::int32_t RunOn(clsDataset* dataset, std::int16_t flags) override { return QueryDataset(dataset, flags); }
    bool Examine(clsDrawnObject* object) override { return Accept(object); }
    bool Deliver(clsDrawnObject* object) override { return DrawObject(object); }
    // The dataset's own query result, or the data source's code when it is not drawn.
    virtual std::int32_t QueryDataset(clsDataset* dataset, std::int16_t flags);
    // True stops the run.
    virtual bool Accept(clsDrawnObject* object);
    virtual bool DrawObject(clsDrawnObject* object);
    // An object bound to an outside self-drawing object; false when it draws nothing itself.
    bool DrawUserObject(clsDrawnObject* object, const clsProperty* property);
    // ---- External renderers (RENDERER_EXT.cpp) ----
    // Draws an object whose property has a style ID through the first renderer claiming it,
    // node bitmaps and node marks on top. False, nothing drawn, when the object has no render
    // face, no renderer claims the style or its Draw fails.
    bool DrawExternal(clsDrawnObject* object, const clsProperty& property);
    // The record a renderer's Draw gets for the property.
    clsRenderAttributes RenderAttributesOf(const clsProperty& property) const;

    void DrawAreaName(const char* text, const clsDPoint& at, std::int32_t horizontal, std::int32_t vertical,
                      double height, const clsProperty& property);
    Rectangle GetObjectExtent(clsDrawnObject* object);

    // ---- Built-in drawing of the object kinds (RENDERER_DRAW.cpp) ----
    void DrawTextObject(clsText* text, const clsProperty* property);
    void DrawSymbol(clsSymbol* symbol, const clsProperty* property);
    void DrawPolylineObject(clsDrawnObject* object, const clsProperty* property);
    void DrawNTPolygon(clsNTPolygon* polygon, const clsProperty* property);
    void DrawArcObject(clsCircularArc* arc, const clsProperty* property);
    void DrawRasterObject(clsRaster* raster, const clsProperty* property);
    void DrawDimension(clsDrawnObject* dimension, const clsProperty* property);
    void DrawPointList(clsPointList* list, const clsProperty* property, const clsBitmapTriple* const* bitmaps,
                       std::int32_t bitmapCount);
    void DrawNodeBitmaps(clsDrawnObject* object, const clsProperty* property);
    void DrawNodeMarks(clsPointList* list, const clsProperty* property);
    void DrawShape(clsSymbol* symbol, const clsProperty* property, const clsTransform& transform);
    void RenderShape(clsShape* shape, const clsDPoint& at, double scale, BinaryAngle angle,
                     const clsProperty* property);
    void DrawRegion(clsPolyRegion* region, const clsProperty* property);
    void DrawRingOutline(const clsDPoint* points, std::int32_t count, bool closed);
    Rectangle GetSymbolExtent(clsSymbol* symbol);
    Rectangle GetMarkerExtent(clsMarker* marker, const clsMarkerProperty* groups);
    void DrawMarkers(clsMarkerSearch* search, const clsMarkerProperty* groups);
    void DrawTapStack(clsTapStack* stack);
    // ---- Area frames, the map grid and read-only shading (RENDERER_AREA.cpp) ----
    // The area's tiled annotation, the grid's lines and references over the area's sheet
    // and its outline; false always.
    bool DrawAreaFrame(clsArea* area, const clsGrid* grid);
    // Tints a read-only area in the colour; nothing while a raster is excluded. False always.
    bool DrawAreaShade(clsArea* area, std::uint32_t colour);
    // Whether a grid line at that position is a major one: at or just past a multiple of
    // the major step (one-sided, 0.0001 of a step).
    static bool IsMajorGridPosition(double position, double majorStep);

protected:
    // The point buffer holds at least count points (its contents are not kept when it grows).
    bool EnsurePoints(std::int32_t count);
    // The property's pen (the pen rule) and brush (the brush rule).
    void ApplyPen(const clsProperty& property);
    void ApplyBrush(const clsProperty& property);
    // The system bitmap of that number, or none.
    const clsBitmapTriple* SystemBitmap(std::int32_t index) const;
    // Raises the object counter; every 50th object polls the interrupt keys.
    bool PollInterrupt();
    // Symbols whose shape keeps its size on screen are never culled.
    static bool IsCullExempt(clsDrawnObject* object);
    // The built-in drawing by class.
    void DrawBuiltIn(clsDrawnObject* object, const clsProperty& property);
    // The default drawing: a polyline of the points, or system bitmap 1 at a single point.
    void DrawDefault(clsDrawnObject* object, const clsProperty* property);
    // The point list an object's geometry holds, as the list drawing routines take it.
    static clsPointList* PointListOf(const clsDrawnObject& object);
    // The property's own line style, thickness and colour as the pen, with no pen rule.
    void SetPlainPen(const clsProperty& property);
    // The surface's clip rectangle grown by that many device units on every side, in map units.
    Rectangle GrownClipInMap(double grow) const;
    // The markup bands of a markup word (only the bands of mask); answers the updated word.
    std::int32_t UpdateMarkupBands(std::int32_t markup, std::int32_t mask, clsDrawnObject* object,
                                   clsPointOfInterest* point);

    // ---- What the drawing of the object kinds adds (RENDERER_DRAW.cpp) ----
    // Map and device units through the surface (the view's transform while there is none);
    // ViewDeviceToMap always through the view's transform.
    clsDPoint MapToDevice(const clsDPoint& point) const;
    clsDPoint DeviceToMap(const clsDPoint& point) const;
    clsDPoint ViewDeviceToMap(const clsDPoint& device) const;
    Rectangle DeviceRectToMap(const Rectangle& device) const;
    // The pen rule, in black for a closed area of fill style 0 while OutlinePolygons is set.
    void ApplyOutlinePen(const clsProperty& property, bool closed);
    // DrawShape with the shape given (a proxy's choice or a nested symbol's) and the nesting
    // depth so far; one element of a vector shape; the symbol's extent drawn with the shape.
    void DrawShapeOf(clsShape* shape, clsSymbol* symbol, const clsProperty* property, const clsTransform& transform,
                     std::int32_t depth);
    void DrawShapeElement(clsDrawnObject* element, const clsProperty* property, const clsTransform& transform,
                          std::int32_t depth);
    Rectangle ShapeExtent(clsSymbol* symbol, clsShape* shape);
    // The marker cache's other keys: the position, scale and angle of its marker.
    clsDPoint m_LastMarkerPosition;
    double m_dLastMarkerScale = 1.0;
    BinaryAngle m_nLastMarkerAngle = 0;

    // The current dataset's overrides (none outside a dataset run).
    const clsPropertyOverrides* m_pOverrides = nullptr;
    clsGdiSurface* m_pSurface = nullptr;
    double m_dZoom = 0.0;
    clsCoreView* m_pView;
    const clsViewTransform* m_pViewTransform;
    Rectangle m_ViewExtent;
    // Map points, reused as device points by the drawing routines.
    clsDPoint* m_pPoints = nullptr;
    std::int32_t m_nPointCapacity = 0;
    double m_dMinRenderSize = 0.0;
    const clsBitmapTriple* const* m_pSystemBitmaps = nullptr;
    std::int32_t m_nSystemBitmaps = 0;
    clsShape* const* m_pNodeMarkShapes = nullptr;
    std::int32_t m_nNodeMarkShapes = 0;
    const clsBitmapTriple* const* m_pFillPatterns = nullptr;
    const clsBitmapTriple* m_pGreekingPattern = nullptr;
    std::int32_t m_nGreekingThreshold = RENDERER_GREEKING_THRESHOLD;
    std::int32_t m_nDefaultLineWidth = 0;
    std::int16_t m_nSymbolSizeFactor = 1;
    std::int16_t m_nBitmapFactor = 1;
    std::int32_t m_nCoordinateLimit = SURFACE_DEVICE_MAX;
    clsMarkStore* m_pMarkerStore = nullptr;
    clsMarkupBand m_Bands[MARKUP_BANDS];
    std::int32_t m_nMarkupValue = DEFAULT_MARKUP_VALUE;
    std::int32_t m_nMarkupMask = 0;
    // The marker drawing's cache: the last marker shape and its extent.
    clsShape* m_pLastMarkerShape = nullptr;
    Rectangle m_LastMarkerExtent;
    // Receives the shapes a proxy shape chooses.
    std::unique_ptr<clsList> m_pProxyShapes;
    clsRendererCollection* m_pCollection = nullptr;
    const clsRaster* m_pExcludedRaster = nullptr;
    const clsSortedList* m_pClientDataSet = nullptr;
    std::int32_t m_nViewID = 0;
};
