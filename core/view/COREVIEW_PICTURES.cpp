// The view as pictures for its hosts: a bitmap or metafile of the picture bounds at the view's
// scale, and one shape fitted into a small bitmap (symbol palettes).
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/document/COREDOC.h"
#include "core/objects/SHAPE.h"
#include "core/view/COREVIEW.h"
#include "core/view/COREVIEW_internal.h"
#include "core/view/RENDERER.h"
#include "core/view/SURFACE.h"
#include "orbel/LINE.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"

namespace gdi = platform::gdi;
namespace win = platform::win;
using coreview::RoundedPixel;

namespace {

// Draws into memory instead of the window and returns a handle that then belongs to the caller, or
// 0 when there is no document or size to work with. The two map pictures point m_Transform at the
// picture bounds, run DrawMap and put the transform back. The shape picture takes its sizes,
// ground and shape from an earlier SetShapePictureInfo and drives the renderer directly with a
// transform of its own.
constexpr gdi::Colour ANCHOR_COLOUR = 0x0000FF;

// A device context like the window's: the window's own when there is one, else the screen's.
// The window's goes back to it with the holder.
struct ScreenLike {
    explicit ScreenLike(win::HWND window) : window(window) {
        if (window) dc = win::GetDC(window);
        // With dc at 0 the destructor releases nothing and get() answers with the display context,
        // which the holder frees itself.
        if (!gdi::DeviceContext::fromHandle(dc)) {
            dc = 0;
            display = gdi::DeviceContext::display();
        }
    }
    ~ScreenLike() {
        if (dc) win::ReleaseDC(window, dc);
    }
    const gdi::DeviceContext* get() const { return display ? display.get() : gdi::DeviceContext::fromHandle(dc); }
    win::HWND window;
    win::HDC dc = 0;
    std::unique_ptr<gdi::DeviceContext> display;
};

// A bitmap compatible with the screen, selected into a memory context and filled with the colour.
struct MemoryBitmap {
    MemoryBitmap(win::HWND window, int width, int height, std::uint32_t colour) {
        {
            // The screen's context is needed only for the two creations and goes back at the end
            // of this block. The bitmap must match it and not the memory context, which starts
            // with a monochrome bitmap and would yield another.
            const ScreenLike screen(window);
            bitmap = gdi::CreateCompatibleBitmap(screen.get(), width, height);
            dc = gdi::DeviceContext::memory(screen.get());
        }
        old = dc->SelectObject(bitmap);
        const gdi::Handle brush = gdi::CreateSolidBrush(colour);
        dc->FillRect({0, 0, width, height}, brush);
        gdi::DeleteObject(brush);
    }
    // The bitmap, deselected: the caller's.
    gdi::Handle Release() {
        dc->SelectObject(old);
        dc.reset();
        return bitmap;
    }
    gdi::Handle bitmap = 0, old = 0;
    std::unique_ptr<gdi::DeviceContext> dc;
};

Rectangle Normalised(Rectangle r) {
    r.Normalize();
    return r;
}

}  // namespace

void clsCoreView::SetShapePictureInfo(std::int32_t width, std::int32_t height, std::int32_t border,
                                      std::uint32_t background, const char* shapeName, std::int32_t dictionary) {
    clsShapeDictionary* shapes = m_pDoc ? m_pDoc->GetShapeDictionary(dictionary) : nullptr;
    m_nShapeInnerWidth = width;
    m_nShapeInnerHeight = height;
    // An inner width of 32 with a border of 4 gives an outer width of 40.
    m_nShapeOuterWidth = width + 2 * border;
    m_nShapeOuterHeight = height + 2 * border;
    // The dictionary keeps the shape; this is only a pointer to it. An unknown name leaves it
    // null, and the picture is then plain background.
    m_pPictureShape = shapes && shapeName ? shapes->Find(shapeName) : nullptr;
    m_nShapeBackground = background;
}

// Map y runs up and picture y down, so the origin is the corner with the smallest x and largest y.
// The scale stays the view's. The caller saves m_Transform first and puts it back.
void clsCoreView::SetPictureTransform() {
    const Rectangle bounds = Normalised(m_PictureBounds);
    m_Transform.SetOrigin(clsDPoint(bounds.MinX(), bounds.MaxY(), UNASSIGNED_DOUBLE, 3));
    SetScreenUnitSizes();
}

std::intptr_t clsCoreView::MakeMapBitmap() {
    if (!m_pDoc || m_nPictureWidth <= 0 || m_nPictureHeight <= 0) return 0;
    MemoryBitmap picture(GetWindow(), m_nPictureWidth, m_nPictureHeight, m_pDoc->GetBackgroundColor());
    const clsViewTransform saved = m_Transform;
    SetPictureTransform();
    {
        // In a block of its own so that the surface is gone before Release() takes the bitmap out
        // of the context.
        clsGdiSurface surface(picture.dc->handle());
        DrawMap(&surface, nullptr, 0);
    }
    m_Transform = saved;
    return picture.Release();
}

std::intptr_t clsCoreView::MakeMapMetafile() {
    if (!m_pDoc) return 0;
    // Without a file name the metafile stays in memory. The description is two strings, each ended
    // by a null, with one more null after the last, as Windows expects.
    std::unique_ptr<gdi::DeviceContext> recording = gdi::CreateEnhMetaFile(nullptr, nullptr, "OrbelGIS\0View\0\0");
    const clsViewTransform saved = m_Transform;
    SetPictureTransform();
    {
        const Rectangle view = MapRectToView(Normalised(m_PictureBounds));
        clsGdiSurface surface(recording->handle());
        surface.SetIdentity();
        // One more pixel each way, since a clip leaves out its right and bottom edges.
        surface.SetClipRect(Rectangle(view.MinX(), view.MinY(), view.Width() + 1, view.Height() + 1));
        const gdi::Handle brush = gdi::CreateSolidBrush(m_pDoc->GetBackgroundColor());
        recording->FillRect(
            {RoundedPixel(view.MinX()), RoundedPixel(view.MinY()), RoundedPixel(view.MaxX()), RoundedPixel(view.MaxY())},
            brush);
        gdi::DeleteObject(brush);
        DrawMap(&surface, nullptr, 0);
    }
    m_Transform = saved;
    return gdi::CloseEnhMetaFile(std::move(recording));
}

std::intptr_t clsCoreView::MakeShapePicture() {
    if (m_nShapeOuterWidth <= 0 || m_nShapeOuterHeight <= 0) return 0;
    MemoryBitmap picture(GetWindow(), m_nShapeOuterWidth, m_nShapeOuterHeight, m_nShapeBackground);
    clsShape* shape = m_pPictureShape;
    if (!shape || !m_pDoc) return picture.Release();

    // Fitted into the inner size less a pixel, centred in the outer one, y up.
    clsTransform place;
    clsDPoint offset(0, 0);
    if (shape->GetClassID() == CLASSID_BITMAP_SHAPE) {
        // Whole-number division: an outer width of 41 puts the centre at 20.
        offset = clsDPoint(m_nShapeOuterWidth / 2, m_nShapeOuterHeight / 2);
    } else {
        const Rectangle bounds = Normalised(shape->GetBounds());
        double sw = bounds.Width(), sh = bounds.Height();
        // A straight line has no width or no height; borrowing the other side avoids a division by
        // zero. A shape with neither is left unscaled and unmoved.
        if (sw == 0) sw = sh;
        if (sh == 0) sh = sw;
        if (sw != 0) {
            // Bounds of 100 by 50 in an inner 33 by 33 give the smaller of 0.32 and 0.64. The
            // shape becomes 32 by 16, and an outer size of 41 leaves 4.5 pixels at the sides and
            // 12.5 above and below.
            const double s = std::min((m_nShapeInnerWidth - 1) / sw, (m_nShapeInnerHeight - 1) / sh);
            place.Scale(s, -s);
            const Rectangle placed = place.TransformRect(bounds);
            offset = clsDPoint(-placed.MinX() + (m_nShapeOuterWidth - placed.Width()) / 2,
                               -placed.MinY() + (m_nShapeOuterHeight - placed.Height()) / 2);
        }
    }
    // The offset was worked out from the scaled rectangle, in pixels, so it has to follow the
    // scaling.
    place.Translate(offset);

    {
        clsGdiSurface surface(picture.dc->handle());
        surface.Set(place);
        surface.SetBackgroundColour(m_nShapeBackground);
        // Elements without a property of their own draw with the context's own pen: one
        // pixel, black.
        clsMapRenderer& r = *Renderer();
        BindRenderer();
        r.SetSurface(&surface);
        r.Begin();
        r.SetMinRenderSize(0);
        r.SetPropertyFilter(m_nPropertySet, m_pDoc->GetCurrentSequence(m_nPropertySet));
        r.RenderShape(shape, clsDPoint(0, 0), 1.0, 0, nullptr);
        r.End();
        // The renderer must let go of the surface before this block ends and destroys it.
        r.SetSurface(nullptr);
    }

    // A template shows where it is laid on: its anchor segment with an arrowhead at the end.
    if (shape->GetClassID() == CLASSID_TEMPLATE_SHAPE) {
        const clsSegment anchor = static_cast<const clsTemplateShape*>(shape)->GetAnchorSegment();
        const clsDPoint a = place.TransformPoint(anchor.GetStart()), b = place.TransformPoint(anchor.GetEnd());
        gdi::DeviceContext& dc = *picture.dc;
        // Style 0 is a solid pen, and width 0 draws one pixel wide.
        const gdi::Handle pen = gdi::CreatePen(0, 0, ANCHOR_COLOUR);
        const gdi::Handle brush = gdi::CreateSolidBrush(ANCHOR_COLOUR);
        const gdi::Handle oldPen = dc.SelectObject(pen), oldBrush = dc.SelectObject(brush);
        dc.MoveToEx(RoundedPixel(a.x), RoundedPixel(a.y));
        dc.LineTo(RoundedPixel(b.x), RoundedPixel(b.y));
        const double angle = std::atan2(b.y - a.y, b.x - a.x), c = std::cos(angle), s = std::sin(angle);
        // Offsets from the tip, along and across the line. For a segment running right and ending
        // at (50, 20) the corners are (42, 23), (50, 20) and (42, 16).
        const double head[3][2] = {{-8, 3}, {0, 0}, {-8, -4}};
        gdi::PointL points[3];
        for (int i = 0; i < 3; ++i)
            points[i] = {RoundedPixel(b.x + head[i][0] * c - head[i][1] * s),
                         RoundedPixel(b.y + head[i][0] * s + head[i][1] * c)};
        dc.Polygon(points, 3);
        // The old pen and brush go back first, because GDI objects must not be deleted while
        // selected.
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        gdi::DeleteObject(brush);
        gdi::DeleteObject(pen);
    }
    return picture.Release();
}
