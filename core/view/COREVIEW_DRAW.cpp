// The view's drawing run: the renderer's set-up, the area passes, the feature query and
// the overlays, in the one order every output shares.
#include <array>
#include <cmath>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/storage/AREAITER.h"
#include "core/storage/DATASET.h"
#include "core/storage/MARKSTG.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/COREVIEW_internal.h"
#include "core/view/GLOBALS.h"
#include "core/view/RENDERER.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/win/metrics.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

// Set by the map server for one output.
BinaryAngle OutputRotation = 0;
clsDPoint OutputRotationCentre;
bool AreaListRequested = false;

// The area's kind that the area list and the shading tell apart.
constexpr std::int32_t RASTER_AREA_TYPE = AREA_TILE_RASTER;
// The area iterator's flags of the two area passes.
constexpr std::int32_t SHADING_AREAS = AREA_SKIP_WRITABLE;
constexpr std::int32_t FRAMED_AREAS = AREA_SKIP_NOT_DRAWING;

}  // namespace

// The document's pictures by the numbers the renderer draws them by: 0 the hot point (text
// anchors, symbols that scale), 1 to 3 the node marks that display properties name, 4 the
// network dimension's mark, and from 5 the first, middle and last taps (the tap stack's
// node marks 1 to 3).
constexpr clsCoreDoc::SystemBitmap RENDERER_BITMAPS[] = {
    clsCoreDoc::sbHotpoint, clsCoreDoc::sbNode1,    clsCoreDoc::sbNode2,   clsCoreDoc::sbNode3,
    clsCoreDoc::sbNetDimension, clsCoreDoc::sbFirstTap, clsCoreDoc::sbBodyTap, clsCoreDoc::sbLastTap};

// The document's tables as the renderer reads them: pointers by number.
struct clsCoreView::RendererTables {
    std::array<const clsBitmapTriple*, std::size(RENDERER_BITMAPS)> bitmaps{};
    std::array<clsShape*, 4> marks{};
    std::array<const clsBitmapTriple*, 32> patterns{};

    explicit RendererTables(const clsCoreDoc& doc) {
        for (std::size_t i = 0; i < bitmaps.size(); ++i) bitmaps[i] = doc.GetSystemBitmap(RENDERER_BITMAPS[i]);
        for (int i = 0; i < 4; ++i) marks[i] = doc.GetMarkShape(i);
        for (int i = 0; i < 32; ++i) patterns[i] = doc.GetFillPicture(i);
    }
};

void clsCoreView::SetOutputRotation(BinaryAngle angle, const clsDPoint& centre) {
    OutputRotation = angle;
    OutputRotationCentre = centre;
}

void clsCoreView::SetAreaListRequest(bool on) { AreaListRequested = on; }

void clsCoreView::BindRenderer() {
    clsMapRenderer& r = *Renderer();
    r.SetDocument(m_pDoc);
    if (!m_pTables) m_pTables = std::make_shared<RendererTables>(*m_pDoc);
    else *m_pTables = RendererTables(*m_pDoc);
    r.SetSystemBitmaps(m_pTables->bitmaps.data(), static_cast<std::int32_t>(m_pTables->bitmaps.size()));
    r.SetNodeMarkShapes(m_pTables->marks.data(), static_cast<std::int32_t>(m_pTables->marks.size()));
    r.SetFillPatterns(m_pTables->patterns.data());
    // The document keeps no greeking picture: greeked text is filled grey.
    r.SetGreekingPattern(nullptr);
    r.SetMarkerStore(m_pDoc->GetMarkStore());
    r.SetClientDataSet(&m_ClientData);
    r.SetViewID(m_nViewID);
}

void clsCoreView::DrawMap(clsGdiSurface* surface, clsFeatureList* list, double visibilityScale) {
    if (!surface || !m_pDoc) return;
    clsMapRenderer& r = *Renderer();

    // Set-up.
    const bool selectionOnly = list != nullptr || m_bSelectionOnly;
    const clsGrid grid = m_pDoc->GetGrid();
    BindRenderer();
    const std::int32_t savedLineWidth = r.GetDefaultLineWidth();

    // The surface's transform, background and pattern origin.
    clsTransform transform = m_Transform.GetTransform();
    if (OutputRotation != 0) {
        clsDPoint pivot;
        m_Transform.WorldToDevice(&pivot, OutputRotationCentre);
        transform.Multiply(clsTransform(1.0, 1.0, OutputRotation, pivot));
    }
    surface->Set(transform);
    surface->SetBackgroundColour(m_pDoc->GetBackgroundColor());
    {
        clsDPoint zero;
        m_Transform.WorldToDevice(&zero, clsDPoint(0, 0));
        gdi::PointL origin{};
        if (auto* dc = gdi::DeviceContext::fromHandle(surface->GetDC())) dc->GetWindowOrgEx(&origin);
        // Rounded half away from zero.
        surface->SetBrushOrigin(static_cast<std::int32_t>(std::round(zero.x - origin.x)),
                                static_cast<std::int32_t>(std::round(zero.y - origin.y)));
    }

    // What the run queries: the clip rectangle in map units.
    Rectangle clip;
    surface->GetClipRect(&clip);
    const Rectangle query = OutputRotation != 0 ? transform.InverseTransformRect(clip) : ViewRectToMap(clip);
    r.SetRect(query);

    // Culling, the limits of the document's query, the lock and the scale.
    const double minPixels = SuppressRedrawDropout ? 0.5 : m_dMinRenderSize;
    const double minRenderSize = ToMapSize(clsDSize(0, minPixels)).Height();
    m_pDoc->SetQueryLimits(m_bSelectionOnly, true);
    clsDataset* world = m_pDoc->GetWorldDataSource();
    if (world) world->Lock();
    r.SetSurface(surface);
    r.Begin();
    r.SetMinRenderSize(minRenderSize);
    const double scale = visibilityScale != 0 ? visibilityScale : GetPaintScale();
    clsQueryContext& context = r.GetContext();
    context.SetScale(static_cast<std::int32_t>(scale));
    r.SetZoom(GetZoom());
    context.SetScaleFilter(1);
    context.SetOrder(-1);
    LendDisplayRecords(context);
    r.SetViewExtent(GetViewExtent());
    r.SetPropertyFilter(m_nPropertySet, m_pDoc->GetCurrentSequence(m_nPropertySet));
    r.SetMarkupValue(static_cast<std::int32_t>(m_pDoc->GetMarkupWord()));
    r.SetMarkupMask(static_cast<std::int32_t>(m_pDoc->GetMarkupFilterMask()));

    if (AreaListRequested) PutAreaListOnClipboard(AreaListText(query));

    // The area frames go behind the features, or in front of them when the grid says so.
    const auto frameAreas = [&] {
        clsAreaIterator areas;
        CreateAreaIterator(m_pDoc, &areas, query, FRAMED_AREAS);
        DrawAreaFrames(&areas, grid);
    };
    if (!selectionOnly) {
        const auto readOnly = static_cast<std::uint32_t>(m_pDoc->GetReadOnlyColor());
        if (readOnly != 0xFFFFFFFFu) {
            clsAreaIterator areas;
            CreateAreaIterator(m_pDoc, &areas, query, SHADING_AREAS);
            ShadeReadOnlyAreas(&areas, readOnly);
        }
        if (!grid.drawAtFront) frameAreas();
    }

    // The features.
    std::int32_t result = 0;
    if (!list)
        result = m_pDoc->RunQuery(&r, m_bOutputInProgress ? OUTPUT_QUERY_FLAGS : DRAW_QUERY_FLAGS);
    else
        result = list->Query(&r);
    const bool interrupted = result == QUERY_INTERRUPTED || r.IsStopped();
    r.End();

    if (!interrupted) {
        if (grid.drawAtFront && !selectionOnly) frameAreas();
        const std::int32_t savedMode = surface->GetDrawMode();
        if (savedMode != -1) surface->SetDrawMode(SURFACE_DRAW_PLAIN);
        DrawMarkerOverlay(m_pDoc->GetMarkStore());
        if (!list || m_bSelectionOnly) DrawSelectionHandles(surface);
        if (!m_bSelectionOnly) DrawTapOverlay(m_pDoc->GetTapStack());
        if (savedMode != -1) surface->SetDrawMode(savedMode);
    } else {
        DrawInterruptedBanner(surface);
    }

    m_pDoc->SetQueryLimits(false, true);
    if (world) world->Unlock();
    r.SetDefaultLineWidth(savedLineWidth);
}

void clsCoreView::DrawInterruptedBanner(clsGdiSurface* surface) {
    if (auto* dc = gdi::DeviceContext::fromHandle(surface->GetDC())) {
        gdi::LogFont face;
        face.lfHeight = 16;
        face.lfFaceName = "MS Serif";
        const gdi::Handle font = gdi::CreateFontIndirect(face);
        const gdi::Handle oldFont = dc->SelectObject(font);
        const gdi::Colour oldText = dc->SetTextColor(0);
        const gdi::Colour oldBack = dc->SetBkColor(0xFFFFFF);
        const int oldMode = dc->SetBkMode(gdi::OPAQUE);
        const unsigned oldAlign = dc->SetTextAlign(0);
        const char* text = LoadResourceString(STRING_INTERRUPTED);
        if (text) dc->TextOut(0, 0, text);
        dc->SetTextAlign(oldAlign);
        dc->SetBkMode(oldMode);
        dc->SetBkColor(oldBack);
        dc->SetTextColor(oldText);
        dc->SelectObject(oldFont);
        gdi::DeleteObject(font);
    }
    win::MessageBeep(0xFFFFFFFFu);
}

// ---- Overlay steps ----

void clsCoreView::DrawTapOverlay(clsTapStack* taps) {
    if (taps) Renderer()->DrawTapStack(taps);
}

void clsCoreView::DrawMarkerOverlay(clsMarkStore* store) {
    if (!store) return;
    clsMapRenderer& r = *Renderer();
    // A selection drawn on its own (a drag) shows the markers kept apart from the grid, all
    // of them; the search goes however the drawing ends.
    const std::unique_ptr<clsMarkerSearch> search =
        m_bSelectionOnly ? store->SearchSeparateMarkers() : store->SearchMarkers(r.GetRect());
    if (search) r.DrawMarkers(search.get(), m_pMarkerGroups.get());
}

std::int32_t clsCoreView::DrawAreaFrames(clsAreaIterator* areas, const clsGrid& grid) {
    std::int32_t framed = 0;
    clsArea* area = nullptr;
    while (areas && areas->Next(&area) == 0) {
        if (area->IsSystemArea()) continue;
        Renderer()->DrawAreaFrame(area, &grid);
        ++framed;
    }
    return framed;
}

std::int32_t clsCoreView::ShadeReadOnlyAreas(clsAreaIterator* areas, std::uint32_t colour) {
    if (colour == 0xFFFFFFFFu) return 0;
    std::int32_t shaded = 0;
    clsArea* area = nullptr;
    while (areas && areas->Next(&area) == 0) {
        if (area->IsSystemArea() || !area->IsReadOnly() || area->GetTileKind() == RASTER_AREA_TYPE) continue;
        Renderer()->DrawAreaShade(area, colour);
        ++shaded;
    }
    return shaded;
}

// ---- The area list of a map-server request ----

std::string clsCoreView::AreaListText(const Rectangle& query) const {
    std::string text;
    if (!m_pDoc) return text;
    // With area records, the listed areas whose features meet the rectangle; else every
    // area met.
    std::vector<clsArea*> met;
    if (m_AreaProperties.IsEmpty()) {
        clsAreaIterator areas;
        CreateAreaIterator(m_pDoc, &areas, query, 0);
        clsArea* area = nullptr;
        while (areas.Next(&area) == 0) met.push_back(area);
    }
    for (std::int32_t i = 0; i < m_AreaProperties.GetCount(); ++i) {
        clsAreaPropertyEntry entry;
        if (m_AreaProperties.GetAt(i, &entry) != LIST_DONE || entry.AreaID == DEFAULT_AREA_PROPERTY) continue;
        clsArea* area = m_pDoc->GetArea(entry.AreaID);
        if (area && area->GetFeatureBounds().Overlaps(query)) met.push_back(area);
    }
    for (clsArea* area : met) coreview::AppendAreaListEntry(text, *area);
    return text;
}

void coreview::AppendAreaListEntry(std::string& list, const clsArea& area) {
    if (!list.empty()) list += '|';
    list += area.GetFileName();
    list += ';';
    list += std::to_string(area.GetAreaID());
    list += ';';
    list += area.GetTileKind() == RASTER_AREA_TYPE ? 'R' : 'V';
}
