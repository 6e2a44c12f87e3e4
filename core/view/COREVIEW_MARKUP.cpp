// Drawing outside the repaint: vector features burnt into a raster's tiles, a named shape
// drawn through the renderer, a property's pen and brush on the renderer's surface, and the
// renderer collection handed out.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/SHAPE.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/RENDERER.h"
#include "core/view/RENDERER_EXT.h"
#include "core/view/SURFACE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

// The first raster of the current document met by the rectangle, as the view shows it.
clsRaster* FindRaster(const clsCoreView& view, const Rectangle& bounds) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return nullptr;
    clsFeatureList results;
    clsClassHitQuery query(CLASSID_RASTER, &results, FQ_BOUNDS_MEET);
    query.SetDocument(doc);
    query.SetRect(bounds);
    const std::int32_t set = view.GetPropertySet();
    query.SetPropertyFilter(set, doc->GetCurrentSequence(set));
    clsQueryContext& context = query.GetContext();
    context.SetScale(static_cast<std::int32_t>(std::trunc(view.GetZoom())));
    context.SetScaleFilter(1);
    context.SetVisibleFilter(1);
    context.SetHitableFilter(-1);
    view.LendDisplayRecords(context);
    doc->RunQuery(&query, -1);
    clsDrawnObject* first = nullptr;
    if (results.GetAt(0, &first) != 0 || !first || !first->IsKindOf(CLASSID_RASTER)) return nullptr;
    return static_cast<clsRaster*>(first);
}

// The tile's colour table as palette entries (its blue-green-red order turned round).
std::vector<gdi::PaletteEntry> PaletteOf(const gdi::Dib& dib) {
    std::vector<gdi::PaletteEntry> entries;
    entries.reserve(dib.colours.size());
    for (const gdi::Colour c : dib.colours) {
        gdi::PaletteEntry e{};
        e.peRed = static_cast<std::uint8_t>(c & 0xFF);
        e.peGreen = static_cast<std::uint8_t>((c >> 8) & 0xFF);
        e.peBlue = static_cast<std::uint8_t>((c >> 16) & 0xFF);
        e.peFlags = 0;
        entries.push_back(e);
    }
    return entries;
}

}  // namespace

std::int32_t clsCoreView::MarkupRaster(clsFeatureList* list, const Rectangle* /*region*/, clsRaster* raster) {
    if (!raster && list) {
        Rectangle bounds;
        list->GetBounds(&bounds);
        raster = FindRaster(*this, bounds);
    }
    if (!raster) return -1;

    clsMapRenderer& renderer = *Renderer();
    // The raster is not drawn onto itself.
    renderer.SetExcludedRaster(raster);
    const clsViewTransform saved = m_Transform;
    m_Transform.SetUnitSizes(1.0, -1.0);

    const win::HWND window = GetWindow();
    win::HDC windowDC = window ? win::GetDC(window) : 0;
    const gdi::DeviceContext* reference = gdi::DeviceContext::fromHandle(windowDC);
    std::unique_ptr<gdi::DeviceContext> memory = gdi::DeviceContext::memory(reference);

    gdi::Handle palette = 0, oldPalette = 0;
    for (clsRasterTile* tile : raster->GetTileList()) {
        // Only what the cache holds now is marked up; locking a tile without its image
        // would load it.
        if (!tile || !tile->HasImage() || !raster->LockTile(tile)) continue;
        gdi::Dib dib;
        if (!gdi::readPackedDib(tile->GetPackedImage(), dib) || dib.width() <= 0 || dib.height() <= 0) {
            raster->UnlockTile(tile);
            continue;
        }
        const int bits = dib.header.biBitCount;
        if (!palette && bits != 24 && !dib.colours.empty()) {
            palette = gdi::CreatePalette(PaletteOf(dib));
            oldPalette = memory->SelectPalette(palette, false);
            memory->RealizePalette();
        }
        const gdi::Handle bitmap = gdi::CreateDIBitmap(dib, false);
        if (!bitmap) {
            raster->UnlockTile(tile);
            continue;
        }

        // One device pixel is one pixel of this tile, its top-left corner the origin.
        Rectangle rect = raster->GetTileRect(tile);
        rect.Normalize();
        m_Transform.SetScale(rect.Height() / dib.height());
        m_Transform.SetOrigin(clsDPoint(rect.MinX(), rect.MaxY(), UNASSIGNED_DOUBLE, 3));
        const gdi::Handle old = memory->SelectObject(bitmap);
        {
            clsGdiSurface surface(memory->handle());
            DrawMap(&surface, list, 0);
        }
        memory->SelectObject(old);

        gdi::Dib drawn;
        if (gdi::GetDIBits(bitmap, bits, drawn, bits == 24 ? nullptr : &dib.colours) &&
            drawn.bits.size() == dib.bits.size()) {
            // The tile keeps its own header and table; only the rows change.
            dib.bits = std::move(drawn.bits);
            tile->Detach();
            tile->Attach(gdi::packedDib(dib));
            tile->SetDirty(true);
        }
        raster->UnlockTile(tile);
        gdi::DeleteObject(bitmap);
    }

    if (palette) {
        memory->SelectPalette(oldPalette, false);
        gdi::DeleteObject(palette);
    }
    memory.reset();
    if (windowDC) win::ReleaseDC(window, windowDC);
    m_Transform = saved;
    renderer.SetExcludedRaster(nullptr);
    raster->Notify(NOTIFY_GEOMETRY_CHANGED, raster);
    return 0;
}

void clsCoreView::RenderShape(const char* shapeName, double x, double y, double scale, double rotation,
                              bool mapUnits, const clsProperty* property) {
    if (!mapUnits || !m_pDoc || !shapeName) return;
    clsShapeDictionary* shapes = m_pDoc->GetShapeDictionary();
    clsShape* shape = shapes ? shapes->Find(shapeName) : nullptr;
    clsMapRenderer& renderer = *Renderer();
    if (!shape || !renderer.GetSurface()) return;
    renderer.RenderShape(shape, clsDPoint(x, y, UNASSIGNED_DOUBLE, 3), scale, ::DegreesToBinaryAngle(rotation),
                         property);
}

void clsCoreView::ApplyPropertyToSurface(const clsProperty& property) { Renderer()->ApplyPropertyToSurface(property); }

clsRendererCollection* clsCoreView::GetRenderers() const { return Renderer()->GetRendererCollection(); }
