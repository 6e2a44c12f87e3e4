// The map server's two requests: a view's window drawn into a metafile for another process,
// and where a set of areas, the view or the selection lies. Both talk through the clipboard.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/AREA.h"
#include "core/storage/DATASET.h"
#include "core/view/COREVIEW.h"
#include "core/view/COREVIEW_internal.h"
#include "core/view/RENDERER.h"
#include "core/view/SURFACE.h"
#include "orbel/BASEKITS.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/printer.h"
#include "platform/win/clipboard.h"

namespace gdi = platform::gdi;
namespace win = platform::win;
using coreview::RoundedPixel;

// Moving or resizing a member ahead of these stops the build instead of silently shifting the
// record's layout.
static_assert(offsetof(clsCoreView::clsViewRequest, scale) == 8);
static_assert(offsetof(clsCoreView::clsViewRequest, rotation) == 56);
static_assert(offsetof(clsCoreView::clsPenRecord, bitmapFactor) == 4);

namespace {

// The clipboard's text as it stands (empty when there is none or it is held elsewhere).
std::string ClipboardText(win::HWND owner) {
    // The clipboard object lives only for this call, so it is not kept through the drawing that
    // follows in RenderView.
    auto clipboard = win::Clipboard::open(owner);
    return clipboard ? clipboard->text() : std::string();
}

// The ";"-separated decimal IDs of the text; pieces that are not numbers are skipped.
std::vector<std::int32_t> AreaIDsOf(std::string_view text) {
    std::vector<std::int32_t> ids;
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        // strtol needs a terminated string, which a view into the text is not, hence the copy. For
        // "12;x;7" the result is 12 and 7; "12abc" counts as 12.
        const std::string piece(text.substr(0, end));
        char* stop = nullptr;
        const long id = std::strtol(piece.c_str(), &stop, 10);
        if (stop != piece.c_str()) ids.push_back(static_cast<std::int32_t>(id));
        // The last piece has no separator. Without this break, end + 1 would wrap to 0, nothing
        // would be removed and the loop would not end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return ids;
}

// Degrees as a 32-bit binary angle: wrapped into (-180, 180], half a turn being 2^31. The
// peer's value that is no number of degrees turns nothing (it would cast to half a turn).
BinaryAngle BinaryAngleOfDegrees(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    // Work is done in half turns: 270 degrees gives 1.5, which becomes -0.5 and then -1073741824,
    // the same direction as -90.
    double half = std::fmod(degrees / 180.0, 2.0);
    if (half > 1.0) half -= 2.0;
    if (half <= -1.0) half += 2.0;
    const double v = std::round(half * 2147483648.0);
    // +180 degrees is the one value past the top: the same turn as -180.
    return v >= 2147483648.0 ? INT32_MIN : static_cast<BinaryAngle>(v);
}

// Micro-units per pixel of the device across and down.
void PixelSizes(const gdi::DeviceContext& dc, double* x, double* y) {
    *x = dc.GetDeviceCaps(gdi::HORZSIZE) * 1000.0 / dc.GetDeviceCaps(gdi::HORZRES);
    *y = dc.GetDeviceCaps(gdi::VERTSIZE) * 1000.0 / dc.GetDeviceCaps(gdi::VERTRES);
}

}  // namespace

bool clsCoreView::RenderView(clsViewRequest* request, const clsOutputRequest& output, clsPenRecord* pen) {
    if (!request || !pen || !m_pDoc) return false;
    clsViewRequest& req = *request;
    // The document measures in micro-units and the request in millimetres, hence the factors of
    // 1000 throughout.
    const clsDPoint viewCentre = GetCentre();
    // One unset coordinate is enough to replace both. The centre, scale and any resized extent are
    // written into the caller's request, so the caller can read back what was drawn.
    if (req.centreX == REQUEST_CENTRE_UNSET || req.centreY == REQUEST_CENTRE_UNSET) {
        if (req.selector != 0 && req.scale != 0) {
            // The size is converted from the request's scale to the view's: with a zoom of 10000
            // and a scale of 5000, a width of 100 becomes 200. This must precede the assignment to
            // scale below.
            req.width *= GetZoom() / req.scale;
            req.height *= GetZoom() / req.scale;
        }
        req.scale = GetZoom();
        req.centreX = viewCentre.x / 1000.0;
        req.centreY = viewCentre.y / 1000.0;
        CORE_REPORT(CORE_NOTE, "Set initial centre!");
    }
    const double width = req.width * 1000.0, height = req.height * 1000.0;
    // Half the size in micro-units is the millimetre size times 500: a centre of 100 and a width
    // of 40 span 80000 to 120000.
    const Rectangle window(req.centreX * 1000.0 - req.width * 500.0, req.centreY * 1000.0 - req.height * 500.0, width,
                           height);

    // The reference device: the screen, or the default printer's information context.
    std::unique_ptr<gdi::DeviceContext> printer;
    // Both refusals below come before any of the view's drawing state is changed, so they have
    // nothing to restore.
    if (output.referenceDevice == 1) {
        printer = gdi::CreateIC("", gdi::defaultPrinterName());
        if (!printer) return false;
    } else if (output.referenceDevice != 0) {
        return false;
    }
    // The screen is needed even when the printer is the reference, because the symbol ratio below
    // compares their pixel sizes.
    const std::unique_ptr<gdi::DeviceContext> screen = gdi::DeviceContext::display();
    double pixelX = 0, pixelY = 0, screenX = 0, screenY = 0;
    PixelSizes(printer ? *printer : *screen, &pixelX, &pixelY);
    PixelSizes(*screen, &screenX, &screenY);

    // From here on the view's own transform and the renderer's settings are borrowed for the run.
    // A return added before the restoring steps would have to put them back too.
    const clsViewTransform savedTransform = m_Transform;
    SetOutputInProgress(true);
    // The window's top left corner becomes the origin, and the negative vertical unit makes y grow
    // downwards as on the device.
    m_Transform.SetOrigin(clsDPoint(window.MinX(), window.MaxY(), UNASSIGNED_DOUBLE, 3));
    m_Transform.SetUnitSizes(1.0 / pixelX, -1.0 / pixelY);
    m_Transform.SetScale(req.scale);

    // The frame is the unrotated window in the device's pixels, in 0.01 mm.
    const Rectangle device = MapRectToView(window);
    // One hundredth of a millimetre is 10 micro-units, hence the division: 400 pixels of 250
    // micro-units are 100000, or 10000 in the frame, which is 100 mm.
    const gdi::RectL frame{RoundedPixel(device.MinX() * pixelX / 10), RoundedPixel(device.MinY() * pixelY / 10),
                           RoundedPixel(device.MaxX() * pixelX / 10), RoundedPixel(device.MaxY() * pixelY / 10)};
    std::unique_ptr<gdi::DeviceContext> recording =
        gdi::CreateEnhMetaFile(printer.get(), &frame, "OrbelGIS Data Server\0\0");
    auto surface = std::make_unique<clsGdiSurface>(recording->handle());
    surface->SetPixelWidthMode(true);
    surface->SetGeometricPens(true);
    surface->SetIdentity();
    // The extra pixel each way keeps the right and bottom edges inside the clip.
    surface->SetClipRect(Rectangle(device.MinX(), device.MinY(), device.Width() + 1, device.Height() + 1));
    {
        const gdi::Handle brush = gdi::CreateSolidBrush(m_pDoc->GetBackgroundColor());
        recording->FillRect({RoundedPixel(device.MinX()), RoundedPixel(device.MinY()), RoundedPixel(device.MaxX()),
                             RoundedPixel(device.MaxY())},
                            brush);
        gdi::DeleteObject(brush);
    }

    // Pens and symbols as thick on the device as on the screen.
    clsMapRenderer& r = *Renderer();
    const std::int32_t savedLineWidth = r.GetDefaultLineWidth();
    const std::int16_t savedSymbolFactor = r.GetSymbolSizeFactor(), savedBitmapFactor = r.GetBitmapFactor();
    // The width arrives in hundredths of a millimetre and is passed on as a negative number of
    // pixels: 25 on pixels of 100 micro-units gives -2.5, cut to -2.
    r.SetDefaultLineWidth(static_cast<std::int32_t>(std::trunc(-pen->lineWidth / 100.0 / (pixelX / 1000.0))));
    // Screen pixels of 250 and printer pixels of 42 micro-units give 5.95, rounded to 6; with the
    // screen as reference it is 1. It only replaces factors of zero, and the caller sees the
    // values used in its pen record.
    const auto ratio = static_cast<std::int16_t>(std::round(screenX / pixelX));
    if (pen->symbolSizeFactor == 0) pen->symbolSizeFactor = ratio;
    if (pen->bitmapFactor == 0) pen->bitmapFactor = ratio;
    r.SetSymbolSizeFactor(pen->symbolSizeFactor);
    r.SetBitmapFactor(pen->bitmapFactor);

    // With a list of area IDs only those areas show for the run.
    std::optional<std::vector<clsAreaPropertyEntry>> ownAreas;
    // The text must be read before DrawMap, which leaves its own area list on the clipboard.
    const std::string filter = ClipboardText(GetWindow());
    if (req.selector == 0 && !filter.empty()) {
        // The optional tells a table that was empty from one that was not touched; only the latter
        // is left alone afterwards.
        ownAreas.emplace();
        for (std::int32_t i = 0; i < m_AreaProperties.GetCount(); ++i) {
            clsAreaPropertyEntry entry;
            if (m_AreaProperties.GetAt(i, &entry) == LIST_DONE) ownAreas->push_back(entry);
        }
        ClearAreaProperties();
        clsAreaProperty hidden;
        hidden.SetVisible(false);
        // The record under the default key hides the areas that have none of their own. The loop
        // below passes over that key, since a listed ID equal to it would replace the hidden
        // record.
        SetAreaProperty(DEFAULT_AREA_PROPERTY, hidden);
        for (const std::int32_t id : AreaIDsOf(filter))
            if (id != DEFAULT_AREA_PROPERTY) SetAreaProperty(id, clsAreaProperty{});
    }

    const BinaryAngle angle = BinaryAngleOfDegrees(req.rotation);
    // The turn is about the window's centre, while the metafile's frame stays that of the
    // unrotated window.
    SetOutputRotation(angle, window.Centre());
    SetAreaListRequest(true);
    const std::int32_t savedFastMode = RendererFastDrawingMode;
    // Fast drawing is switched off for a turned map only; the saved mode returns after the run.
    if (angle != 0) RendererFastDrawingMode = 0;

    DrawMap(surface.get(), nullptr, req.visibilityScale);

    SetOutputRotation(0, clsDPoint());
    SetAreaListRequest(false);
    RendererFastDrawingMode = savedFastMode;
    m_Transform = savedTransform;
    r.SetSymbolSizeFactor(savedSymbolFactor);
    r.SetBitmapFactor(savedBitmapFactor);
    r.SetDefaultLineWidth(savedLineWidth);
    // Clearing first removes the temporary records, including the hidden default, before the saved
    // ones go back.
    if (ownAreas) {
        ClearAreaProperties();
        for (const clsAreaPropertyEntry& entry : *ownAreas) SetAreaProperty(entry.AreaID, entry.Property);
    }
    // The surface draws through the recording's handle, so it goes before the recording is closed.
    surface.reset();

    // Beside the area list the drawing left there: the clipboard is not emptied.
    const gdi::Handle metafile = gdi::CloseEnhMetaFile(std::move(recording));
    if (const gdi::Metafile* m = gdi::metafileOf(metafile)) {
        const std::vector<std::uint8_t> bytes = m->serialise();
        if (auto clipboard = win::Clipboard::open(GetWindow()))
            clipboard->setMetafile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {});
    }
    // The clipboard was given serialised bytes and not this handle, so deleting it remains this
    // method's task.
    gdi::DeleteEnhMetaFile(metafile);
    SetOutputInProgress(false);
    return true;
}

bool clsCoreView::RunClipboardRequest(std::int32_t kind, clsClipboardResult* result) {
    if (!result || !m_pDoc || kind < 0 || kind > 2) return false;
    // The text is read for all three kinds: it names the areas for kind 0, and whether it is empty
    // decides below if an area list is written.
    const std::string text = ClipboardText(GetWindow());
    Rectangle r;
    if (kind == 0) {
        if (text.empty()) {
            m_pDoc->GetExtent(&r);
        } else {
            // IDs the document does not know are passed over, and the rest are joined into one
            // rectangle.
            for (const std::int32_t id : AreaIDsOf(text))
                if (const clsArea* area = m_pDoc->GetArea(id)) r.Union(area->GetSheetBounds());
        }
    } else if (kind == 1) {
        r = GetViewExtent();
    } else if (clsSelection* selection = m_pDoc->GetActiveSelection()) {
        // Without an active selection the rectangle keeps its initial state and the result is
        // still filled in from it.
        selection->GetBounds(&r);
    }
    const clsDPoint centre = r.Centre();
    result->centreX = centre.x / 1000.0;
    result->centreY = centre.y / 1000.0;
    // The origin is the corner of least x and y: a rectangle from 80000 to 120000 across gives an
    // origin of 80, a centre of 100 and a width of 40.
    result->originX = r.MinX() / 1000.0;
    result->originY = r.MinY() / 1000.0;
    result->width = r.Width() / 1000.0;
    result->height = r.Height() / 1000.0;
    // Text already on the clipboard is not overwritten, so a list of IDs survives the request.
    // Without a world data source the list written is empty.
    if (text.empty()) {
        std::string list;
        clsDataset* world = m_pDoc->GetWorldDataSource();
        for (clsArea* area = world ? world->GetNextArea(nullptr) : nullptr; area; area = world->GetNextArea(area))
            coreview::AppendAreaListEntry(list, *area);
        PutAreaListOnClipboard(list);
    }
    return true;
}

void clsCoreView::PutAreaListOnClipboard(const std::string& text) {
    // When the clipboard cannot be opened the list is dropped without a report.
    if (auto clipboard = win::Clipboard::open(GetWindow())) clipboard->set(win::CF_TEXT, text);
}
