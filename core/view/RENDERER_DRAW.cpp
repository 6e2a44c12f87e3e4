// The built-in drawing of the object kinds, markers and the tap stack.
#include "core/view/RENDERER.h"

#include "core/objects/SYMBOL.h"

void clsMapRenderer::DrawTextObject(clsText*, const clsProperty*) {}
void clsMapRenderer::DrawSymbol(clsSymbol*, const clsProperty*) {}
void clsMapRenderer::DrawPolylineObject(clsDrawnObject*, const clsProperty*) {}
void clsMapRenderer::DrawNTPolygon(clsNTPolygon*, const clsProperty*) {}
void clsMapRenderer::DrawArcObject(clsCircularArc*, const clsProperty*) {}
void clsMapRenderer::DrawRasterObject(clsRaster*, const clsProperty*) {}
void clsMapRenderer::DrawDimension(clsDrawnObject*, const clsProperty*) {}
void clsMapRenderer::DrawPointList(clsPointList*, const clsProperty*, const clsBitmapTriple* const*, std::int32_t) {}
void clsMapRenderer::DrawNodeBitmaps(clsDrawnObject*, const clsProperty*) {}
void clsMapRenderer::DrawNodeMarks(clsPointList*, const clsProperty*) {}
void clsMapRenderer::DrawShape(clsSymbol*, const clsProperty*, const clsTransform&) {}
void clsMapRenderer::RenderShape(clsShape*, const clsDPoint&, double, BinaryAngle, const clsProperty*) {}
void clsMapRenderer::DrawRegion(clsPolyRegion*, const clsProperty*) {}
void clsMapRenderer::DrawRingOutline(const clsDPoint*, std::int32_t, bool) {}
Rectangle clsMapRenderer::GetSymbolExtent(clsSymbol* symbol) {
    Rectangle bounds;
    symbol->GetBounds(&bounds);
    return bounds;
}
Rectangle clsMapRenderer::GetMarkerExtent(clsMarker*, const clsMarkerProperty*) { return Rectangle(); }
void clsMapRenderer::DrawMarkers(clsMarkerSearch*, const clsMarkerProperty*) {}
void clsMapRenderer::DrawTapStack(clsTapStack*) {}
