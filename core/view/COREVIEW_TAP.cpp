// The view's taps, selections, feature searches and hit tests: how each sets up the
// document's queries (rectangle, property filter, scale) and what it does with the answers;
// the snap marker, the selection handles and the transformation point.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/document/FQUERY.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/PREGION.h"
#include "core/storage/MARKSTG.h"
#include "core/view/BMPFILE.h"
#include "core/view/COREVIEW.h"
#include "core/view/COREVIEW_internal.h"
#include "core/view/SELHANDLE.h"
#include "core/view/SURFACE.h"
#include "orbel/GEORECT.h"

using coreview::Centred;
using coreview::RoundOrdinate;

namespace {

// The flags property set, which the searches pass with useFlagsPS.
constexpr std::int32_t FLAGS_PROPERTY_SET = 2;
// Candidates spread this far apart in both directions (micro-units) call for the magnifier.
constexpr double MAGNIFY_SPREAD = 5000.0;
// The snap marker: its XOR pen colour, brush colour and size in pixels.
constexpr std::uint32_t SNAP_MARKER_COLOUR = 0x00FFFF;
constexpr std::uint32_t SNAP_MARKER_BRUSH = 0xFF;
constexpr std::int32_t SNAP_MARKER_SIZE = 5;
// The surface's draw mode of the XOR pen.
constexpr std::int32_t XOR_PEN_MODE = 3;
// The drag bar: blue, two pixels wide.
constexpr std::uint32_t DRAG_BAR_COLOUR = 0xFF0000;
constexpr std::int32_t DRAG_BAR_WIDTH = -2;

bool IsHidden(const clsDPoint& marker) { return marker.x == 0.0; }

// The objects of the list, in its order.
std::vector<clsDrawnObject*> ObjectsIn(const clsList* list) {
    std::vector<clsDrawnObject*> out;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; list && list->GetAt(i, &object) == 0; ++i)
        if (object) out.push_back(object);
    return out;
}

// The hits in hit order that are features still among the results (the view query takes
// out of the results what fails its own filter after the run).
std::vector<clsDrawnObject*> FeatureHits(clsHitQuery& query) {
    std::vector<clsDrawnObject*> out;
    const clsFeatureList* results = query.GetResults();
    for (clsDrawnObject* object : ObjectsIn(query.GetObjectList()))
        if (object->IsKindOf(CLASSID_FEATURE) && results && results->Contains(object) &&
            std::find(out.begin(), out.end(), object) == out.end())
            out.push_back(object);
    return out;
}

// The cross-hair of the snap marker, its arms size pixels long; the centre is drawn once,
// so that a second drawing in XOR restores every pixel.
void DrawPointMarker(clsGdiSurface* surface, const clsLPoint& at, std::int32_t size) {
    const SurfaceDevicePoint across[2] = {{at.x - size, at.y}, {at.x + size + 1, at.y}};
    const SurfaceDevicePoint above[2] = {{at.x, at.y - size}, {at.x, at.y}};
    const SurfaceDevicePoint below[2] = {{at.x, at.y + 1}, {at.x, at.y + size + 1}};
    surface->DrawDevicePolyline(across, 2, false);
    surface->DrawDevicePolyline(above, 2, false);
    surface->DrawDevicePolyline(below, 2, false);
}

std::int32_t WholePixel(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// ---- Query set-up ----

// The query itself, or the target a view query feeds.
clsQuery& InnerQuery(clsQuery& query) {
    auto* wrapper = dynamic_cast<clsViewQuery*>(&query);
    return wrapper && wrapper->GetTarget() ? *wrapper->GetTarget() : query;
}

// What every search of the view gives its query: the document, the rectangle, the property
// filter at the set's current sequence, the view's display records (to the view query and
// its target alike) and the view transform for symbol and text extents.
void SetUpSearch(clsQuery& query, const clsCoreView& owner, const Rectangle& rect, std::int32_t set) {
    clsCoreDoc* doc = owner.GetDocument();
    query.SetDocument(doc);
    query.SetRect(rect);
    query.SetPropertyFilter(set, doc->GetCurrentSequence(set));
    for (clsQuery* q : {&query, &InnerQuery(query)}) owner.LendDisplayRecords(q->GetContext());
    if (auto* features = dynamic_cast<clsFeatureQuery*>(&InnerQuery(query)))
        features->SetViewTransform(&owner.GetTransform().GetTransform());
    // A hit query records the order of its hits only once its list is asked for.
    if (auto* hits = dynamic_cast<clsHitQuery*>(&InnerQuery(query))) hits->GetObjectList();
}

// The display scale and the scale-range filter, for the view query and its target alike.
void SetScale(clsQuery& query, std::int32_t scale) {
    for (clsQuery* q : {&query, &InnerQuery(query)}) {
        q->GetContext().SetScale(scale);
        q->GetContext().SetScaleFilter(1);
    }
}

// Offers the list's objects to one run of the query.
void RunOver(clsQuery& query, clsFeatureList* list) {
    query.Begin();
    if (list) list->Query(&query);
    query.End();
}

// The second pass: the view's own set at its current sequence, visible objects only.
void Refilter(clsFeatureQuery& query, clsCoreDoc* doc, std::int32_t set) {
    query.SetPropertyFilter(set, doc->GetCurrentSequence(set));
    query.RefilterResults();
}

}  // namespace

Rectangle clsCoreView::HitSquareAt(const clsDPoint& view) const {
    return Centred(ToMapAt(view), HitWidthAtViewPt(view));
}

// ---- Taps ----

double clsCoreView::TapAt(const clsDPoint& view, bool snap, bool useFlagsPS, bool preview) {
    (void)snap;
    if (!m_pDoc) return 0.0;
    const double hit = m_pDoc->GetHitSize();
    const double snapSide = m_pDoc->GetSnapSize();
    // The transform the point lies under: the magnifier's inside it.
    const clsDPoint m = ToMapAt(view);
    const clsDSize hitSize = ToMapSizeAt(view, clsDSize(hit, hit));
    const clsDSize snapSize = ToMapSizeAt(view, clsDSize(snapSide, snapSide));

    // The query raises the process-wide snapping flag around its own run.
    clsTapSnapQuery query;
    const std::int32_t set = useFlagsPS ? FLAGS_PROPERTY_SET : m_nPropertySet;
    SetUpSearch(query, *this, Centred(m, hitSize), set);
    query.SetSnappingModes(m_pDoc->GetTapSnappingModes());
    query.SetSnapRect(Centred(m, snapSize));
    clsDPoint s = m;
    const std::int32_t r = query.Snap(m, &s);

    const clsDPoint hidden(0, 0, UNASSIGNED_DOUBLE, 3);
    if (preview) {
        const bool moved = s.x != m.x || s.y != m.y;
        MoveSnapMarker(moved && r != SNAP_NONE ? s : hidden);
        return 0.0;
    }
    MoveSnapMarker(hidden);
    if (r == SNAP_NONE) return 0.0;
    if (r == SNAP_MANY) {
        const Rectangle* bounds = query.GetCandidateBounds();
        if (!bounds) return 0.0;
        if (bounds->Height() >= MAGNIFY_SPREAD && bounds->Width() >= MAGNIFY_SPREAD) {
            MagnifyAt(bounds->Centre());
            return -std::max(bounds->Width() / m_nMagnifierWidth, bounds->Height() / m_nMagnifierHeight) / 200.0;
        }
    }
    clsDPoint tap = s;
    tap.x = RoundOrdinate(tap.x);
    tap.y = RoundOrdinate(tap.y);
    tap.z = RoundOrdinate(tap.z);
    // A point the document refuses records nothing; the answer stays 0.
    m_pDoc->TapAt(tap, hitSize);
    return 0.0;
}

// ---- Selections ----

std::int32_t clsCoreView::SelectAt(const clsDPoint& view, bool useFlagsPS) {
    if (!m_pDoc) return 0;
    clsFeatureList results;
    clsTapHitQuery hits(&results);
    clsViewQuery query(&hits);
    SetUpSearch(query, *this, HitSquareAt(view), useFlagsPS ? FLAGS_PROPERTY_SET : m_nPropertySet);
    SetScale(query, ScaleAtViewPt(view));
    m_pDoc->RunQuery(&query, -1);
    const std::vector<clsDrawnObject*> hit = FeatureHits(hits);

    clsFeatureList selected;
    for (clsDrawnObject* feature : hit) selected.Add(feature);
    m_pDoc->AddToActiveSelection(&selected);
    clsDrawnObject* current = m_pDoc->GetModObject();
    if (!current || std::find(hit.begin(), hit.end(), current) == hit.end())
        m_pDoc->SetModObject(hit.empty() ? nullptr : hit.front());
    return static_cast<std::int32_t>(hit.size());
}

namespace {

// The features of an enclosed-mode search over the document through a view query.
std::unique_ptr<clsFeatureList> EnclosedFeatures(const clsCoreView& owner, const Rectangle& rect, std::int32_t set) {
    auto results = std::make_unique<clsFeatureList>();
    clsFeatureQuery features(results.get(), FQ_BOUNDS_ENCLOSED);
    clsViewQuery query(&features);
    SetUpSearch(query, owner, rect, set);
    owner.GetDocument()->RunQuery(&query, -1);
    features.KeepResultsOfClass(CLASSID_FEATURE);
    return results;
}

}  // namespace

std::int32_t clsCoreView::SelectIn(const Rectangle& view, bool useFlagsPS) {
    if (!m_pDoc) return 0;
    // The same ground with its origin at the bottom-left.
    const clsDSize size = ToMapSize(clsDSize(view.Width(), view.Height()));
    clsDPoint origin = ToMapAt(view.Origin());
    origin.y -= size.Height();
    const std::unique_ptr<clsFeatureList> found =
        EnclosedFeatures(*this, Rectangle(origin, size.Width(), size.Height()),
                         useFlagsPS ? FLAGS_PROPERTY_SET : m_nPropertySet);
    m_pDoc->AddToActiveSelection(found.get());
    return found->GetCount();
}

std::int32_t clsCoreView::SelectInLasso(const clsPointRing& ring, bool useFlagsPS) {
    if (!m_pDoc) return 0;
    const std::unique_ptr<clsFeatureList> found =
        EnclosedFeatures(*this, Rectangle(ring.points, ring.count), useFlagsPS ? FLAGS_PROPERTY_SET : m_nPropertySet);
    clsFeatureList inside;
    for (clsDrawnObject* feature : ObjectsIn(found.get())) {
        // A ring of fewer than three points holds no vertex.
        bool all = ring.count >= 3;
        for (std::int32_t i = 0; all && i < feature->GetCount(); ++i) {
            clsDPoint vertex;
            feature->GetVertex(i, &vertex);
            all = PointInPolygon(&ring, vertex);
        }
        if (all) inside.Add(feature);
    }
    m_pDoc->AddToActiveSelection(&inside);
    return inside.GetCount();
}

std::int32_t clsCoreView::SelectModObjAt(const clsDPoint& view, bool useFlagsPS) {
    if (!m_pDoc) return 0;
    const Rectangle square = HitSquareAt(view);
    const std::int32_t set = useFlagsPS ? FLAGS_PROPERTY_SET : m_nPropertySet;
    std::vector<clsDrawnObject*> hit;
    // The document first, then the members of the active selection, each run on its own.
    for (const bool members : {false, true}) {
        clsFeatureList results;
        clsTapHitQuery hits(&results);
        clsViewQuery query(&hits);
        SetUpSearch(query, *this, square, set);
        SetScale(query, ScaleAtViewPt(view));
        if (members)
            RunOver(query, m_pDoc->GetActiveSelection());
        else
            m_pDoc->RunQuery(&query, -1);
        for (clsDrawnObject* feature : FeatureHits(hits))
            if (std::find(hit.begin(), hit.end(), feature) == hit.end()) hit.push_back(feature);
    }
    if (hit.empty()) return 0;
    clsDrawnObject* current = m_pDoc->GetModObject();
    const auto at = std::find(hit.begin(), hit.end(), current);
    clsDrawnObject* next = !current || at == hit.end() ? hit.front() : hit[(at - hit.begin() + 1) % hit.size()];
    if (next == current) return 1;
    m_pDoc->SetModObject(next);
    return -1;
}

void clsCoreView::DeselectAll() {
    if (m_pDoc) m_pDoc->ClearSelection();
}

// ---- Feature searches ----

namespace {

template <class Query>
std::unique_ptr<clsFeatureList> RunSearch(const clsCoreView& owner, std::int16_t mode, const Rectangle& rect,
                                          bool useFlagsPS, const std::int32_t* scale) {
    auto results = std::make_unique<clsFeatureList>();
    clsCoreDoc* doc = owner.GetDocument();
    if (!doc) return results;
    const std::int32_t viewSet = owner.GetPropertySet();
    Query query(results.get(), mode);
    SetUpSearch(query, owner, rect, useFlagsPS ? FLAGS_PROPERTY_SET : viewSet);
    if (scale) SetScale(query, *scale);
    doc->RunQuery(&query, -1);
    Refilter(query, doc, viewSet);
    return results;
}

}  // namespace

std::unique_ptr<clsFeatureList> clsCoreView::FeaturesIn(const Rectangle& view, bool useFlagsPS) {
    return RunSearch<clsHitQuery>(*this, FQ_BOUNDS_MEET, ToMapRect(view), useFlagsPS, nullptr);
}

std::unique_ptr<clsFeatureList> clsCoreView::FeaturesAt(const clsDPoint& view, bool useFlagsPS) {
    const double s = m_pDoc ? m_pDoc->GetHitSize() : 0.0;
    return FeaturesIn(Rectangle(view.x - s / 2, view.y - s / 2, s, s), useFlagsPS);
}

std::unique_ptr<clsFeatureList> clsCoreView::FeaturesContained(const Rectangle& view, bool useFlagsPS) {
    return RunSearch<clsFeatureQuery>(*this, FQ_BOUNDS_ENCLOSED, ToMapRect(view), useFlagsPS, nullptr);
}

std::unique_ptr<clsFeatureList> clsCoreView::FeaturesIntersecting(const Rectangle& view, bool useFlagsPS) {
    return RunSearch<clsFeatureQuery>(*this, FQ_BOUNDS_MEET, ToMapRect(view), useFlagsPS, nullptr);
}

std::unique_ptr<clsFeatureList> clsCoreView::FeaturesNearTap(std::int32_t tap, bool useFlagsPS) {
    clsTap record;
    // A tap that is not on the stack finds nothing, rather than what lies at the origin.
    if (!m_pDoc || m_pDoc->GetTapStack()->GetAt(tap, &record) != 0) return std::make_unique<clsFeatureList>();
    const std::int32_t scale = ScaleAtViewPt(FromMapUnmagnified(record.GetPoint()));
    return RunSearch<clsHitQuery>(*this, FQ_BOUNDS_MEET, record.GetHitRectangle(), useFlagsPS, &scale);
}

// ---- Hit tests ----

std::int32_t clsCoreView::IsSelectionHitAt(const clsDPoint& view) {
    if (!m_pDoc) return 0;
    const Rectangle square = HitSquareAt(view);
    clsFeatureList results;
    clsTapHitQuery hits(&results);
    clsViewQuery query(&hits);
    SetUpSearch(query, *this, square, FLAGS_PROPERTY_SET);
    RunOver(query, m_pDoc->GetActiveSelection());
    const std::vector<clsDrawnObject*> hit = FeatureHits(hits);
    clsDrawnObject* current = m_pDoc->GetModObject();
    if (current && std::find(hit.begin(), hit.end(), current) != hit.end()) {
        const auto* feature = dynamic_cast<const clsFeature*>(current);
        clsPointPair nearest;
        nearest.target = ToMapAt(view);
        if (feature) feature->IndexOfNearest(&nearest, -1);
        return nearest.index != UNASSIGNED_LONG && square.Contains(nearest.found) ? 2 : 1;
    }
    return hit.empty() ? 0 : -1;
}

std::int32_t clsCoreView::IsSelectionHandlesHitAt(const clsDPoint& view) {
    if (!m_pDoc || !m_pDoc->GetSelectionHandlesVisible()) return 0;
    return HitTestSelectionHandles(view);
}

bool clsCoreView::IsTransformationPointHitAt(const clsDPoint& view) {
    clsDPoint point;
    if (!m_pDoc || !m_pDoc->GetTransformationPoint(&point)) return false;
    return HitSquareAt(view).Contains(point);
}

std::uint32_t clsCoreView::IsMarkerHitAt(const clsDPoint& view) {
    clsMarkStore* store = m_pDoc ? m_pDoc->GetMarkStore() : nullptr;
    if (!store) return 0;
    const Rectangle square = HitSquareAt(view);
    clsHitQuery query;
    SetUpSearch(query, *this, square, m_nPropertySet);
    SetScale(query, ScaleAtViewPt(view));
    query.GetContext().SetVisibleFilter(1);
    query.GetContext().SetHitableFilter(1);
    const std::unique_ptr<clsMarkerSearch> search = store->SearchMarkers(square);
    return query.HitTestMarkers(search.get(), m_pMarkerGroups.get());
}

// ---- The transformation point ----

void clsCoreView::SetTransformationPoint(const clsDPoint* point) {
    if (!m_pDoc) return;
    m_pDoc->SetTransformationPoint(true, point ? Rectangle(*point, 0, 0) : GetViewExtent());
}

void clsCoreView::HideTransformationPoint() {
    if (m_pDoc) m_pDoc->SetTransformationPoint(false, Rectangle(0, 0, 0, 0));
}

// ---- The snap marker ----

void clsCoreView::MoveSnapMarker(const clsDPoint& point) {
    if (IsHidden(m_SnapMarker) && IsHidden(point)) return;
    clsGdiSurface* surface = GetWindowSurface();
    if (surface) {
        surface->SetPixelWidthMode(true);
        surface->SetDrawMode(XOR_PEN_MODE);
        surface->SetPen(SURFACE_PEN_SOLID, 0, SNAP_MARKER_COLOUR);
        surface->SetBrush(SNAP_MARKER_BRUSH, 0, nullptr, 0xFF000000u, 0xFF000000u);
    }
    const auto draw = [this, surface](const clsDPoint& at) {
        if (!surface || IsHidden(at)) return;
        const bool magnified = IsPointInMagnifier(FromMapUnmagnified(at));
        surface->Set((magnified ? GetMagnifiedTransform() : m_Transform).GetTransform());
        DrawPointMarker(surface, surface->ToDevicePoint(at), SNAP_MARKER_SIZE);
    };
    // Drawn again in XOR, the old marker goes.
    draw(m_SnapMarker);
    m_SnapMarker = point;
    draw(m_SnapMarker);
    ReleaseWindowSurface(surface);
}

// ---- Selection handles ----

void clsCoreView::DrawSelectionHandles(clsGdiSurface* surface) {
    if (!surface || !m_pDoc) return;
    clsDPoint first(0, 0, 0), second(0, 0, 0);
    std::int32_t kind = SELECTION_HANDLES_NONE;
    if (m_pDoc->GetSelectionHandlesVisible() && !m_bDragFlag) kind = GetSelectionHandleGeometry(&first, &second);
    const bool differ = first.x != second.x || first.y != second.y;
    if (kind == SELECTION_HANDLES_DRAG_BAR && differ) {
        surface->SetPen(SURFACE_PEN_SOLID, DRAG_BAR_WIDTH, DRAG_BAR_COLOUR);
        const clsDPoint bar[2] = {first, second};
        surface->DrawPolyline(bar, 2, false);
    } else if (kind == SELECTION_HANDLES_BOX && differ) {
        const clsDPoint a = surface->TransformPoint(first);
        const clsDPoint b = surface->TransformPoint(second);
        const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        for (std::int32_t corner = 0; corner < 4; ++corner) {
            const clsBitmapTriple* bitmap = clsSelectionBox::CornerBitmap(m_pDoc, corner);
            if (!bitmap) continue;
            const double w = bitmap->GetRect().Width() / 2, h = bitmap->GetRect().Height() / 2;
            const double x = corner == 0 || corner == 3 ? left - w : right + w;
            const double y = corner < 2 ? top - h : bottom + h;
            surface->DrawMaskedBitmap(*bitmap, clsLPoint(WholePixel(x), WholePixel(y), 0), 1);
        }
    }
    clsDPoint pivot;
    if (!m_pDoc->GetTransformationPoint(&pivot)) return;
    if (pivot.x == 0 && pivot.y == 0 && IsNullOrdinate(pivot.z)) return;
    const clsBitmapTriple* bitmap = m_pDoc->GetSystemBitmap(clsCoreDoc::sbRotationPoint);
    if (!bitmap) return;
    const clsDPoint at = surface->TransformPoint(pivot);
    surface->DrawMaskedBitmap(*bitmap, clsLPoint(WholePixel(at.x), WholePixel(at.y), 0), 1);
}
