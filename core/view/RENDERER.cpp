/*
 * Draws map datasets onto a GDI surface, and keeps polygon rings in a tree by which ring lies
 * inside which. A drawing run is bracketed by Begin and End; in between, QueryDataset runs the
 * query, Accept culls and filters each object offered to it, and DrawObject settles the property
 * and passes the object to an external renderer or to DrawBuiltIn. The drawing methods share one
 * point buffer, so its contents last only until the next object uses it. The object counter and
 * the draw-in-order flag are process-wide, so they are common to every renderer.
 */
#include "core/view/RENDERER.h"

#include <algorithm>
#include <cstdlib>

#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/FMAP.h"
#include "core/view/GLOBALS.h"
#include "core/view/RENDERER_EXT.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/GEORECT.h"

namespace {

// The child lists hold node pointers by value and are handed the address of a pointer, so the
// element size is that of a pointer and not of a node.
constexpr std::int16_t POINTER_SIZE = static_cast<std::int16_t>(sizeof(clsRingTreeNode*));

namespace gdi = platform::gdi;

constexpr std::int32_t MARKUP_BAND_BITS = 31;
constexpr std::int32_t MARKUP_BAND_WIDTH = 5;
// The low 25 bits, which is five bands of five bits; any higher bits of a markup value are left
// alone.
constexpr std::int32_t ALL_MARKUP_BANDS = 0x1FFFFFF;
constexpr std::int32_t MAX_COORDINATE_LIMIT = 0x6000;
constexpr double SECOND_CULL_FACTOR = 12.0;
constexpr std::uint32_t DEBUG_BOUNDS_COLOUR = 0xFF0000;
constexpr std::uint32_t SHEET_NAME_COLOUR = 0x0000FF;
constexpr double SHEET_NAME_HEIGHT = 90.0 * 1000000.0;
constexpr platform::com::DWORD NOT_RESPONDING_MS = 8000;

// The process-wide counters wrap rather than overflow.
std::int32_t RaisedCounter(std::int32_t counter) {
    // The sum is made unsigned because signed overflow is undefined: 2147483647 goes to
    // -2147483648. The remainder test in PollInterrupt compares with zero only, so negative counts
    // do no harm there.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

}  // namespace

// The root stands for the whole plane: it has no ring of its own, and its flag makes Encloses
// accept every ring.
clsRingTreeNode::clsRingTreeNode() : m_Children(POINTER_SIZE), m_bOwnsPoints(0), m_bRoot(true) {}

// With ownsPoints set, the array must come from new[], since the destructor gives it back with
// delete[]; otherwise it must outlive the node.
clsRingTreeNode::clsRingTreeNode(clsDPoint* points, std::int32_t count, std::int32_t index, bool ownsPoints)
    : m_pPoints(points), m_nCount(count), m_nIndex(index), m_Children(POINTER_SIZE),
      m_bOwnsPoints(ownsPoints ? 1 : 0) {}

// Frees the points only. The children are deleted by DeleteSubtree, so deleting a node directly
// would leave them behind.
clsRingTreeNode::~clsRingTreeNode() {
    if (m_bOwnsPoints) delete[] m_pPoints;
}

clsRingTreeNode* clsRingTreeNode::GetChild(std::int32_t i) const {
    clsRingTreeNode* child = nullptr;
    return m_Children.GetAt(i, &child) ? child : nullptr;
}

// The parent link is set only once the list has taken the node, so a failed add leaves the node as
// it was.
bool clsRingTreeNode::AddChild(clsRingTreeNode* node) {
    if (!m_Children.Add(&node)) return false;
    node->m_pParent = this;
    return true;
}

// A ring counts as enclosed unless one of its tested points lies outside, so an identical ring is
// enclosed, and so is a run of no points. Only the vertices are tested, plus the middles of edges
// that start on the boundary.
bool clsRingTreeNode::Encloses(const clsDPoint* points, std::int32_t count) const {
    if (m_bRoot) return true;
    PointRun ring{m_pPoints, m_nCount};
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t place = ClassifyPointInRing(&ring, points[i]);
        if (place == RING_BOUNDARY) {
            // A shared vertex says nothing; the middle of the edge from it does.
            const clsDPoint& next = points[i + 1 < count ? i + 1 : 0];
            // The ring closes on itself: with four points, the edge from point 3 runs to point 0.
            clsDPoint middle = points[i].Interpolate(next, 0.5);
            place = ClassifyPointInRing(&ring, middle);
        }
        if (place == RING_OUTSIDE) return false;
    }
    return true;
}

// Places the node under the deepest ring that encloses it, by offering it to the children first.
// If a small ring is already under the root and a larger one around it arrives, the larger one
// takes the small one over and then goes under the root itself. On false the node is not linked,
// so the tree will not delete it and it stays with the caller.
bool clsRingTreeNode::Insert(clsRingTreeNode* node) {
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        if (GetChild(i)->Insert(node)) return true;
    }
    if (!Encloses(node->m_pPoints, node->m_nCount)) return false;
    // Room first, so that no node is ever left unlinked half-way.
    if (!m_Children.Reserve(GetChildCount() + 1)) return false;
    for (std::int32_t i = 0; i < GetChildCount();) {
        clsRingTreeNode* child = GetChild(i);
        // A successful Insert has already given the child its new parent; removing it here only
        // takes the pointer out of the old list, and the child itself lives on.
        if (node->Insert(child)) {
            m_Children.RemoveAt(i);  // the next child moved into place i
        } else {
            ++i;
        }
    }
    return AddChild(node);
}

// Takes the node out of its parent's list before deleting it, or the parent would keep a pointer
// to freed memory. The tree passed as holder may be null.
void clsRingTreeNode::DeleteTree(clsRingTree* holder, clsRingTreeNode* node) {
    if (!node) return;
    if (clsRingTreeNode* parent = node->m_pParent) {
        for (std::int32_t i = 0; i < parent->GetChildCount(); ++i) {
            if (parent->GetChild(i) != node) continue;
            parent->m_Children.RemoveAt(i);
            break;
        }
    }
    DeleteSubtree(holder, node);
}

void clsRingTreeNode::DeleteSubtree(clsRingTree* holder, clsRingTreeNode* node) {
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) DeleteSubtree(holder, node->GetChild(i));
    // Clearing the tree's root pointer lets DeleteNodes run twice, and lets a later Insert start
    // again with a fresh root.
    if (holder && holder->m_pRoot == node) holder->m_pRoot = nullptr;
    delete node;
}

clsRingTree::~clsRingTree() { DeleteNodes(); }

// The root is made on the first insertion. As it encloses everything, false means a null node or a
// child list that could not grow.
bool clsRingTree::Insert(clsRingTreeNode* node) {
    if (!node) return false;
    if (!m_pRoot) m_pRoot = new clsRingTreeNode();
    return m_pRoot->Insert(node);
}

void clsRingTree::DeleteNodes() { clsRingTreeNode::DeleteTree(this, m_pRoot); }

// ---- The map renderer ----

std::int32_t RendererDrawGeneration = 0;
// Counts calls of PollInterrupt and not objects: an object drawn straight from Accept is counted
// there and again in DrawObject.
std::int32_t RendererObjectCounter = 0;
// Set by QueryDataset for each matching dataset and read by Accept: nonzero draws an object at
// once, zero queues it by priority.
std::uint8_t RendererDrawInOrder = 0;
std::int32_t RendererFastDrawingMode = 1;

clsMarkupBand::clsMarkupBand() : objects(std::make_unique<clsFeatureList>()) {}
clsMarkupBand::~clsMarkupBand() = default;

// The band's mask stays, as the constructor sets it only once. The points are borrowed pointers
// and are not deleted here.
void clsMarkupBand::Clear() {
    if (objects) objects->RemoveAll();
    points.clear();
}

platform::com::InterfaceMap clsRendererMessageFilter::interface_map() {
    static constexpr platform::com::InterfaceEntry map[] = {
        platform::com::own<clsRendererMessageFilter, platform::com::IMessageFilter>(platform::com::IID_IMessageFilter)};
    return map;
}

// Calls coming in while an object draws itself are let through, none is refused or put off.
platform::com::DWORD clsRendererMessageFilter::HandleInComingCall(platform::com::DWORD, platform::com::HTASK,
                                                                  platform::com::DWORD,
                                                                  platform::com::INTERFACEINFO*) {
    return platform::com::SERVERCALL_ISHANDLED;
}

platform::com::DWORD clsRendererMessageFilter::RetryRejectedCall(platform::com::HTASK callee,
                                                                 platform::com::DWORD elapsedMs,
                                                                 platform::com::DWORD rejectType) {
    // The busy answer is the platform's own filter's.
    static const platform::com::Ptr<platform::com::CallFilter> platformDefault =
        platform::com::make_object<platform::com::CallFilter>(false, true);
    return platformDefault->RetryRejectedCall(callee, elapsedMs, rejectType);
}

platform::com::DWORD clsRendererMessageFilter::MessagePending(platform::com::HTASK, platform::com::DWORD elapsedMs,
                                                              platform::com::DWORD) {
    // Below 8000 ms the dialog is not asked at all. From then on each pending message may ask it,
    // and only the answer -1 cancels the call; any other answer goes on to OnMessagePending.
    if (elapsedMs >= NOT_RESPONDING_MS && OnNotRespondingDialog() == -1) return platform::com::PENDINGMSG_CANCELCALL;
    return OnMessagePending() ? platform::com::PENDINGMSG_WAITDEFPROCESS : platform::com::PENDINGMSG_WAITNOPROCESS;
}

// One filter serves the whole process, made on the first call. The static keeps the reference, so
// the returned pointer is borrowed and must not be released.
clsRendererMessageFilter* GetRendererMessageFilter() {
    static const platform::com::Ptr<clsRendererMessageFilter> filter =
        platform::com::make_object<clsRendererMessageFilter>();
    return filter.get();
}

clsMapRenderer::clsMapRenderer(clsCoreView* view, const clsViewTransform* transform)
    : clsDrawQuery(nullptr), m_pView(view), m_pViewTransform(transform),
      m_pProxyShapes(std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(clsShape*)), nullptr)) {
    SetRect(Rectangle());
    m_pPoints = AllocPointArray(RENDERER_POINT_BUFFER);
    // The capacity is recorded only for a buffer that was really allocated, as EnsurePoints relies
    // on it.
    if (m_pPoints) m_nPointCapacity = RENDERER_POINT_BUFFER;
    // Each band gets its own five bits: band 0 has 0x1F, band 1 has 0x3E0.
    for (std::int32_t i = 0; i < MARKUP_BANDS; ++i) m_Bands[i].mask = MARKUP_BAND_BITS << (MARKUP_BAND_WIDTH * i);
    // The renderer holds one counted reference, which the destructor gives back with Release; the
    // collection must not be deleted directly.
    m_pCollection = new clsRendererCollection;
    m_pCollection->AddRef();
}

clsMapRenderer::~clsMapRenderer() {
    // A client may still hold the collection; its renderers go with its last reference.
    m_pCollection->Release();
    FreePointArray(m_pPoints);
}

void clsMapRenderer::SetMarkerStore(clsMarkStore* store) { m_pMarkerStore = store; }

// Sets two limits that belong together: a minimum size of 2 also sets the scale to 24.
void clsMapRenderer::SetMinRenderSize(double size) {
    m_dMinRenderSize = size;
    SetScale(size * SECOND_CULL_FACTOR);
}

void clsMapRenderer::SetSurface(clsGdiSurface* surface) {
    m_pSurface = surface;
    SetQuerySurface(surface);
    auto* dc = surface ? gdi::DeviceContext::fromHandle(surface->GetDC()) : nullptr;
    // The limit is 32 times the larger device dimension, held at 24576 but never below that
    // dimension. A 1920 by 1080 screen gives 61440, cut to 24576; a 500 by 400 bitmap gives 16000;
    // a device 30000 wide keeps 30000.
    const std::int32_t n =
        dc ? std::max(std::abs(dc->GetDeviceCaps(gdi::HORZRES)), std::abs(dc->GetDeviceCaps(gdi::VERTRES))) : 0;
    // Without a device there is nothing to measure: the surface's own 16-bit range holds.
    m_nCoordinateLimit = n > 0 ? std::max(n, std::min(32 * n, MAX_COORDINATE_LIMIT)) : SURFACE_DEVICE_MAX;
}

void clsMapRenderer::ClearMarkupBands() {
    for (clsMarkupBand& band : m_Bands) band.Clear();
}

bool clsMapRenderer::CheckInterrupt() {
    if (!IsInterruptKeyDown()) return false;
    Cancel();
    return true;
}

// The key is looked at only when the counter reaches a multiple of the interval, to keep the cost
// per object low. The count carries on from earlier runs, so the first look may come sooner than a
// full interval. True means the run has just been cancelled.
bool clsMapRenderer::PollInterrupt() {
    RendererObjectCounter = RaisedCounter(RendererObjectCounter);
    return RendererObjectCounter % INTERRUPT_POLL_INTERVAL == 0 && CheckInterrupt();
}

void clsMapRenderer::Begin() {
    RendererDrawGeneration = RaisedCounter(RendererDrawGeneration);
    clsDrawQuery::Begin();
    ClearCancelled();
    m_pOverrides = nullptr;
    // The shape and its extent are forgotten together, so a run does not start with an extent from
    // an earlier one.
    m_pLastMarkerShape = nullptr;
    m_LastMarkerExtent = Rectangle();
    GetContext().SetVisibleFilter(1);
}

void clsMapRenderer::End() {
    // An interrupted run draws nothing more.
    if (IsCancelled()) SetNoFinish(true);
    clsDrawQuery::End();
}

// Returns 0 without a data source, the query's own result on a match, and qryNoMatch after sheet
// names were drawn. Any other verdict of the context goes back unchanged.
std::int32_t clsMapRenderer::QueryDataset(clsDataset* dataset, std::int16_t flags) {
    clsDatasource* source = dataset ? dataset->GetNextDatasource(nullptr) : nullptr;
    if (!source) return 0;
    const std::int32_t code = GetContext().ProcessQuery(source);
    if (code == qryMatch) {
        // This must be set before RunQuery, since Accept reads it for each object. A depth-ordered
        // source has its objects queued by priority; from other sources they are drawn as they
        // arrive.
        RendererDrawInOrder = source->IsDepthOrdered() ? 0 : 1;
        const std::int32_t result = dataset->RunQuery(this, flags);
        // Without GlobalDrawOrder the dataset is finished before the next one starts. With it, the
        // objects queued by Accept are left waiting here. A cancelled run is not finished.
        if (!GlobalDrawOrder && !IsCancelled()) Finish();
        m_pOverrides = nullptr;
        return result;
    }
    if (code != qryOverview) return code;
    // Only the names of the data source's sheets.
    clsProperty property(SHEET_NAME_COLOUR, 0, 0, PROPERTY_NO_FILL, 0, 0, 0, clsPropertyFlags{});
    const Rectangle rect = GetRect();
    std::unique_ptr<clsDatasetCursor> cursor(dataset->NewAreaCursor(&rect));
    clsArea* area = nullptr;
    while (cursor && cursor->Next(&area) == 0 && area) {
        const Rectangle sheet = area->GetSheetBounds();
        // The cursor selects areas by the view rectangle, but the name goes to the centre of the
        // sheet, so the sheet's own bounds are tested as well.
        if (!sheet.Overlaps(rect)) continue;
        DrawAreaName(area->GetSheetName().c_str(), sheet.Centre(), 2, 1, SHEET_NAME_HEIGHT, property);
    }
    return qryNoMatch;
}

// Exempt are symbols without a shape, with a shape that does not scale, or with a character size
// of zero or more. Objects of any other class are never exempt.
bool clsMapRenderer::IsCullExempt(clsDrawnObject* object) {
    auto* symbol = object->GetClassID() == CLASSID_SYMBOL ? dynamic_cast<clsSymbol*>(object) : nullptr;
    if (!symbol) return false;
    const clsShape* shape = symbol->GetShape();
    return !shape || !shape->IsScaleable() || symbol->GetCharSize() >= 0;
}

// The tests run in a fixed order, and several have effects of their own. False covers both an
// object that was drawn and one that was passed over; true reports an interrupt, or is what
// AddByPriority returned.
bool clsMapRenderer::Accept(clsDrawnObject* object) {
    if (!object) return false;
    // What a drag took out of the picture is drawn only with the selection alone (asked
    // first: the drag's steps draw the selection alone, and the hidden list is searched).
    if (const clsCoreDoc* doc = GetDocument();
        doc && !(m_pView && m_pView->GetSelectionOnly()) && doc->IsHiddenForDrag(object))
        return false;
    if (PollInterrupt()) return true;
    // This comes before the tests below, so it is called even for objects that are then rejected.
    if (m_pMarkerStore) m_pMarkerStore->PlacePending(object);
    if (TestArea(object->GetAreaID()) == qryNoMatch) return false;
    Rectangle extent = GetObjectExtent(object);
    if (!extent.Overlaps(GetRect())) return false;
    // Annotations come with their targets.
    if (object->GetClassID() == CLASSID_ANNOTATION) return false;
    // Raising the height of this local copy to the minimum makes the next test fail, because that
    // test asks for less than the minimum. The overlap test above has already used the real
    // extent.
    if (IsCullExempt(object)) extent.SetHeight(m_dMinRenderSize);
    if (std::abs(extent.Width()) < m_dMinRenderSize && std::abs(extent.Height()) < m_dMinRenderSize) return false;
    const std::int32_t set = GetPropertyFilter();
    const clsProperty* property = object->GetEffectiveProperty(set);
    const std::int32_t verdict = TestProperty(object);
    if (verdict == qryNoMatch) return false;
    if (verdict == qryOtherSequence) {
        AddUnmatched(object);
        return false;
    }
    if (RendererDebugBounds && m_pSurface) {
        m_pSurface->SetPen(SURFACE_PEN_SOLID, 0, DEBUG_BOUNDS_COLOUR);
        m_pSurface->SetBrush(DEBUG_BOUNDS_COLOUR, PROPERTY_NO_FILL, m_pFillPatterns, rgbTransparent, rgbTransparent);
        m_pSurface->DrawRectangle(extent);
    }
    const std::int32_t data = object->GetClientData();
    // The filter works only on objects that carry client data, and only while the set has entries;
    // an object with none assigned passes. The debug rectangle above is drawn before this test, so
    // it also appears around objects dropped here.
    if (data != UNASSIGNED_LONG && m_pClientDataSet && m_pClientDataSet->GetCount() > 0 &&
        !m_pClientDataSet->Contains(&data))
        return false;
    if (RendererDrawInOrder) return DrawObject(object);
    // The order is turned round: priority 0, which also stands for an object without a property,
    // goes into the highest slot, and higher priorities into lower ones.
    return AddByPriority(DRAWING_PRIORITIES - 1 - (property ? property->GetPriority() : 0), object);
}

// Reports the object or point in each selected band whose value differs from the renderer's, and
// returns the markup with that band brought up to date. With 3 in band 1 (0x60) and 7 as the
// renderer's value there, the object joins band 1 and the result is 0xE0, so the next call with
// the same value reports nothing. A band value of 0 is never reported.
std::int32_t clsMapRenderer::UpdateMarkupBands(std::int32_t markup, std::int32_t mask, clsDrawnObject* object,
                                               clsPointOfInterest* point) {
    if ((markup & ALL_MARKUP_BANDS & mask) == 0) return markup;
    for (std::int32_t i = 0; i < MARKUP_BANDS; ++i) {
        clsMarkupBand& band = m_Bands[i];
        if ((band.mask & mask) == 0 || (band.mask & markup) == 0) continue;
        const std::int32_t shift = MARKUP_BAND_WIDTH * i;
        const std::int32_t value = (markup >> shift) & MARKUP_BAND_BITS;
        const std::int32_t current = (m_nMarkupValue >> shift) & MARKUP_BAND_BITS;
        if (value == 0 || value == current) continue;
        if (object) band.objects->Add(object);
        if (point) band.points.push_back(point);
        // 31 asks for the report in every run.
        if (value != MARKUP_BAND_BITS) markup = (markup & ~band.mask) | (current << shift);
    }
    return markup;
}

bool clsMapRenderer::DrawObject(clsDrawnObject* object) {
    if (!object) return false;
    if (PollInterrupt()) return true;
    std::int16_t sequence = 0;
    const std::int32_t set = GetPropertyFilter(&sequence);
    const clsProperty* effective = object->GetEffectiveProperty(set);
    // A copy, so that neither the overrides nor the fallback colour reach the property stored with
    // the object.
    clsProperty property = effective ? *effective : clsProperty();
    if (m_pOverrides) m_pOverrides->Apply(&property, set);
    // The updated markup is written back to the object, so drawing changes the object itself and
    // decides what later runs report.
    object->SetMarkupFilter(UpdateMarkupBands(object->GetMarkupFilter(), m_nMarkupMask, object, nullptr));
    if (property.GetStyle() != 0) {
        // A rendered object's annotation is the renderer's business.
        if (DrawExternal(object, property)) return false;
        // A style nothing could draw shows in magenta.
        property = clsProperty();
        property.SetSequence(static_cast<std::uint16_t>(sequence));
        property.SetColor(UNCLAIMED_STYLE_COLOUR);
    }
    DrawBuiltIn(object, property);
    if (object->IsAnnotated()) {
        // Accept passes annotations over, so they are drawn from here. The comparison stops an
        // object that is its own annotation from recursing without end. The result can be dropped
        // because an interrupt has already cancelled the run by itself.
        if (clsDrawnObject* annotation = object->GetAnnotation(); annotation && annotation != object)
            DrawObject(annotation);
    }
    return false;
}

// A class number that does not fit the object's real type makes the cast fail, and the object is
// then drawn by DrawDefault, as are unlisted classes and user objects that cannot draw themselves.
void clsMapRenderer::DrawBuiltIn(clsDrawnObject* object, const clsProperty& property) {
    const clsProperty* p = &property;
    switch (object->GetClassID()) {
    case CLASSID_TEXT:
    case CLASSID_ANNOTATION:
        if (auto* text = dynamic_cast<clsText*>(object)) return DrawTextObject(text, p);
        break;
    case CLASSID_SYMBOL:
        if (auto* symbol = dynamic_cast<clsSymbol*>(object)) return DrawSymbol(symbol, p);
        break;
    case CLASSID_POLYLINE:
        return DrawPolylineObject(object, p);
    case CLASSID_NT_POLYGON:
        if (auto* polygon = dynamic_cast<clsNTPolygon*>(object)) return DrawNTPolygon(polygon, p);
        break;
    case CLASSID_CIRCULAR_ARC:
        if (auto* arc = dynamic_cast<clsCircularArc*>(object)) return DrawArcObject(arc, p);
        break;
    case CLASSID_RASTER:
        if (auto* raster = dynamic_cast<clsRaster*>(object)) return DrawRasterObject(raster, p);
        break;
    case CLASSID_DIMENSION:
    case CLASSID_NETWORK_DIMENSION_BASE:
    case CLASSID_NETWORK_DIMENSION:
        return DrawDimension(object, p);
    case CLASSID_USER_OBJECT:
        if (DrawUserObject(object, p)) return;
        break;
    default:
        break;
    }
    DrawDefault(object, p);
}

void clsMapRenderer::DrawDefault(clsDrawnObject* object, const clsProperty* property) {
    if (!m_pSurface || !property) return;
    // The call gets the addresses of both buffer and capacity and may replace them, so no copy of
    // the pointer may be kept across it.
    const std::int32_t n = object->CopyPointsOut(&m_pPoints, &m_nPointCapacity);
    if (n >= 2) {
        ApplyPen(*property);
        m_pSurface->DrawPolyline(m_pPoints, n, false);
    } else if (n == 1) {
        // A single point has no line to draw and is marked with system bitmap 1 instead; without
        // that bitmap, or without points, nothing appears.
        if (const clsBitmapTriple* bitmap = SystemBitmap(1))
            m_pSurface->DrawMaskedBitmap(*bitmap, m_pSurface->ToDevicePoint(m_pPoints[0]), m_nBitmapFactor);
    }
}

void clsMapRenderer::ApplyPen(const clsProperty& property) {
    if (!m_pSurface) return;
    const std::uint16_t style = property.GetLineStyleOnly();
    std::int32_t width = property.GetLineThickness();
    // The default width stands in only for a plain line of thickness 0; with any other line style,
    // 0 is passed on as it is.
    if (width == 0 && style == 0) width = m_nDefaultLineWidth;
    m_pSurface->SetPen(static_cast<std::int16_t>(style), width, property.GetColor());
}

void clsMapRenderer::ApplyBrush(const clsProperty& property) {
    if (!m_pSurface) return;
    m_pSurface->SetBrush(property.GetColor(), property.GetFillStyle(), m_pFillPatterns, property.GetFillForeColor(),
                         property.GetFillBackColor());
}

const clsBitmapTriple* clsMapRenderer::SystemBitmap(std::int32_t index) const {
    if (!m_pSystemBitmaps || index < 0 || index >= m_nSystemBitmaps) return nullptr;
    return m_pSystemBitmaps[index];
}

// Lets the object draw itself, preferring the newer interface and asking for the older one only if
// that is missing. False makes DrawBuiltIn fall back on DrawDefault.
bool clsMapRenderer::DrawUserObject(clsDrawnObject* object, const clsProperty* property) {
    auto* user = dynamic_cast<clsUserObject*>(object);
    if (!user || !property || !m_pSurface) return false;
    IMapSelfRender2* render2 = user->GetSelfRender2();
    IMapSelfRender* render = render2 ? nullptr : user->GetSelfRender();
    if (!render2 && !render) return false;
    ApplyPen(*property);
    ApplyBrush(*property);
    // Only the older interface receives these points, as an address and a count. They lie in the
    // shared buffer, so they are good only during that call.
    const std::int32_t n = object->ToDevicePoints(*m_pSurface, &m_pPoints, &m_nPointCapacity, m_nCoordinateLimit);
    // The services point at this drawing's objects: they are cut off them after the call,
    // whatever the object keeps.
    auto transform = platform::com::Ptr<IMapTransform>::adopt(NewMapTransform(m_pSurface, m_dZoom));
    if (!transform) return false;
    if (render2) {
        auto view = platform::com::Ptr<IMapView>::adopt(NewMapView(m_pView));
        if (!view) return false;
        // The property service points at this local copy, so it has to be detached before the
        // block ends.
        clsProperty shown(*property);
        auto prop = platform::com::Ptr<IMapProperty>::adopt(NewMapProperty(&shown));
        {
            // The filter is in force for this one call only; the inner braces end it before the
            // services are detached.
            platform::com::CallFilterScope filter(GetRendererMessageFilter());
            render2->Draw(m_pSurface->GetDC(), transform.get(), view.get(), prop.get());
        }
        DetachRenderService(view.get());
        DetachRenderService(prop.get());
    } else {
        render->Draw(m_pSurface->GetDC(), transform.get(), reinterpret_cast<std::intptr_t>(m_pPoints), n, m_nViewID);
    }
    DetachRenderService(transform.get());
    return true;
}

void clsMapRenderer::DrawAreaName(const char* text, const clsDPoint& at, std::int32_t horizontal,
                                  std::int32_t vertical, double height, const clsProperty& property) {
    if (!m_pSurface || !text) return;
    SurfaceFontDescription font;
    font.face = "Courier New";
    font.height = static_cast<std::int32_t>(height / FONT_SIZE_SCALE);
    font.weight = 2;
    m_pSurface->SetFont(font);
    // The surface takes the vertical alignment first, the reverse of this method's own parameter
    // order.
    m_pSurface->SetTextAlignment(vertical, horizontal);
    m_pSurface->SetTextColour(property.GetColor());
    m_pSurface->DrawText(nullptr, text, at, 0.0);
}

Rectangle clsMapRenderer::GetObjectExtent(clsDrawnObject* object) {
    if (object->GetClassID() == CLASSID_SYMBOL)
        if (auto* symbol = dynamic_cast<clsSymbol*>(object)) return GetSymbolExtent(symbol);
    Rectangle bounds;
    object->GetBounds(&bounds);
    return bounds;
}

// Makes room for count points without keeping the old ones, so it must be called before the buffer
// is filled. On failure the old buffer and its capacity stay valid.
bool clsMapRenderer::EnsurePoints(std::int32_t count) {
    if (count <= m_nPointCapacity) return true;
    clsDPoint* larger = AllocPointArray(count);
    if (!larger) return false;
    FreePointArray(m_pPoints);
    m_pPoints = larger;
    m_nPointCapacity = count;
    return true;
}
