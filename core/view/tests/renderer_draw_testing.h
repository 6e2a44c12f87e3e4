// The renderer's drawing tests: a 400 x 300 memory device context under a view transform of
// one pixel a millimetre, with points given in device pixels, and small bitmaps of one colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/memory_world.h"
#include "core/storage/DATASRC.h"
#include "core/storage/WORLDDS.h"
#include "core/view/BMPFILE.h"
#include "core/view/COREVIEW.h"
#include "core/view/RENDERER.h"
#include "core/view/SURFACE.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "platform/gdi/tests/gdi_testing.h"

namespace renderdraw {

namespace gdi = platform::gdi;

inline constexpr int kWidth = 400;
inline constexpr int kHeight = 300;

// The map point (micro-units, y up) that the view shows at device pixel (x, y).
inline clsDPoint Px(double x, double y) { return clsDPoint(x * 1000.0, (kHeight - y) * 1000.0); }

// The view transform of the scenes: the top-left corner at the origin of the canvas.
inline void SetUpView(clsViewTransform& view) {
    view.SetUnitSizes(0.001, -0.001);
    view.SetScale(1.0);
    view.SetOrigin(clsDPoint(0, kHeight * 1000.0));
}

// A renderer drawing onto the canvas; its query rectangle is the whole canvas.
struct Scene {
    gdi_testing::Canvas canvas{kWidth, kHeight};
    clsViewTransform view;
    clsGdiSurface surface{canvas->handle()};
    clsMapRenderer renderer{nullptr, &view};

    Scene() {
        SetUpView(view);
        surface.Set(view.GetTransform());
        renderer.SetSurface(&surface);
        renderer.SetRect(Rectangle(0, 0, kWidth * 1000.0, kHeight * 1000.0));
    }
    gdi::Colour At(int x, int y) const { return canvas->GetPixel(x, y); }
    // Pixels of the colour inside the device rectangle [x0, x1) x [y0, y1).
    int Count(gdi::Colour colour, int x0 = 0, int y0 = 0, int x1 = kWidth, int y1 = kHeight) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += canvas->GetPixel(x, y) == colour;
        return n;
    }
};

// The memory dataset of a source with an editable, enabled, visible and active data-source
// record, which the renderer asks for before it draws a dataset; writeable everywhere.
class SourceDataset : public memworld::MemoryDataset {
public:
    explicit SourceDataset(std::uint16_t sourceID) : MemoryDataset(sourceID) {
        m_Record.SetSourceID(sourceID);
        m_Record.SetAttributes(static_cast<std::uint16_t>(dsrcAttrEditable));
        m_Record.SetEnabled(true);
        m_Record.SetVisible(true);
        m_Record.SetActive(true);
        m_Record.SetDepthOrdered(true);
        memworld::SetRectangleRegion(WriteableRegion(), memworld::Plane());
    }
    clsDatasource* GetNextDatasource(clsDatasource* source) override { return source ? nullptr : &m_Record; }
    clsDatasource& Record() { return m_Record; }

private:
    clsDatasource m_Record;
};

// A property of the colour, thickness and styles; visible, no node bitmaps.
inline clsProperty Prop(std::uint32_t colour, std::uint16_t fillStyle = PROPERTY_NO_FILL, std::int16_t thickness = 0,
                        std::uint16_t lineStyle = 0) {
    return clsProperty(colour, thickness, lineStyle, fillStyle, 0, 0, 0, clsPropertyFlags{});
}

// A new holder of a width x height bitmap of one colour (a white corner pixel, when asked,
// lets what lies below show there).
inline clsBitmapTriple* Solid(gdi::Colour colour, int width = 4, int height = 4) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width * height * 4), 0);
    for (int i = 0; i < width * height; ++i) {
        bits[i * 4 + 0] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
        bits[i * 4 + 1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
        bits[i * 4 + 2] = static_cast<std::uint8_t>(colour & 0xFF);
    }
    auto* triple = new clsBitmapTriple;
    triple->Attach(gdi::CreateBitmap(width, height, 1, 32, bits.data()));
    return triple;
}

// ---- What a drawing asks of its surface and renderer ----

// Records what the renderer asks of the surface that tells its objects apart: pen colours,
// fonts, alignments, text colours, texts and rectangles, in order.
class RecordingSurface : public clsGdiSurface {
public:
    using clsGdiSurface::clsGdiSurface;
    void SetPen(std::int16_t style, std::int32_t width, std::uint32_t colour) override {
        pens.push_back(colour);
        clsGdiSurface::SetPen(style, width, colour);
    }
    void SetFont(const SurfaceFontDescription& font) override {
        fonts.push_back(font);
        clsGdiSurface::SetFont(font);
    }
    void SetTextAlignment(std::int32_t vertical, std::int32_t horizontal) override {
        alignments.push_back({vertical, horizontal});
        clsGdiSurface::SetTextAlignment(vertical, horizontal);
    }
    void SetTextColour(std::uint32_t colour) override {
        textColours.push_back(colour);
        clsGdiSurface::SetTextColour(colour);
    }
    void DrawText(clsDPoint* end, const char* text, const clsDPoint& at, double spacing) override {
        texts.push_back(text);
        textPoints.push_back(at);
        clsGdiSurface::DrawText(end, text, at, spacing);
    }
    void DrawRectangle(const Rectangle& rect) override {
        rectangles.push_back(rect);
        clsGdiSurface::DrawRectangle(rect);
    }

    std::vector<std::uint32_t> pens;
    std::vector<SurfaceFontDescription> fonts;
    std::vector<std::pair<std::int32_t, std::int32_t>> alignments;
    std::vector<std::uint32_t> textColours;
    std::vector<std::string> texts;
    std::vector<clsDPoint> textPoints;
    std::vector<Rectangle> rectangles;
};

// A renderer that notes the ID of every object it draws, annotations included, in order.
class LoggingRenderer : public clsMapRenderer {
public:
    explicit LoggingRenderer(clsCoreView* view = nullptr, const clsViewTransform* transform = nullptr)
        : clsMapRenderer(view, transform) {}
    bool DrawObject(clsDrawnObject* object) override {
        drawn.push_back(object->GetID());
        return clsMapRenderer::DrawObject(object);
    }
    std::vector<std::int32_t> drawn;
};

// Gives the document's world a source that draws (a SourceDataset) under the ID.
inline void AttachDrawingSource(clsCoreDoc& doc, std::uint16_t source) {
    auto* world = static_cast<clsWorldDataset*>(doc.GetWorldDataSource());
    auto* dataset = new SourceDataset(source);
    world->AttachDataset(dataset);
    world->SetSourceDataset(source, dataset);
}

// A view of width x height pixels over the document at a pixel a millimetre, showing the
// set, with its top-left pixel at the map point (0, height mm).
inline std::unique_ptr<clsCoreView> NewMillimetreView(clsCoreDoc* doc, int width, int height, std::int32_t set) {
    auto view = std::make_unique<clsCoreView>();
    view->SetClientSize(width, height);
    view->SetDocument(doc);
    view->SetPropertySet(set);
    view->SetZoom(1000.0 * view->GetTransform().GetUnitX());
    view->MoveReferencePoint(clsDPoint(0, height * 1000.0), 1);
    return view;
}

}  // namespace renderdraw
