// A raster brought into place by pairs of taps: an image point, then where it belongs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/OBJKEY.h"

namespace {

// The factor that makes the image distance a the map distance b along one axis; the signs
// are dropped, so a pair pointing the other way does not mirror the image.
double AxisScale(double a, double b) { return a == 0.0 ? 1.0 : std::fabs(b / a); }

}  // namespace

std::int32_t clsCoreDoc::AlignRaster() {
    const std::int32_t c = TapCount();
    if (c != 2 && c != 4) return ALIGN_TAP_COUNT;
    const clsDPoint s1 = TapsRetrieve(c - 1);
    const clsDPoint d1 = TapsRetrieve(c - 2);

    clsFeatureList results;
    clsHitQuery query(&results, 1);
    coredtap::FindUnderRect(this, &query, TapsGetHitRectangle(c - 1));
    query.KeepResultsOfClass(CLASSID_RASTER);
    clsDrawnObject* raster = nullptr;
    if (results.GetAt(0, &raster) != 0 || !raster) return ALIGN_NO_RASTER;

    // No edit check: a raster of a read-only source is moved like any other.
    m_pUndo->Begin(UNDO_ALIGN_RASTER);
    m_pUndo->Add(new clsFeatureChangeUndo(this, raster, 1));
    clsArea* area = GetAreaByID(raster->GetAreaID());
    auto redrawArea = [this, area] {
        if (!area) return;
        Rectangle bounds = area->GetFeatureBounds();
        Notify(NOTIFY_REDRAW, &bounds);
    };
    redrawArea();

    double sx = 1.0, sy = 1.0;
    if (c == 4) {
        const clsDPoint s2 = TapsRetrieve(1);
        const clsDPoint d2 = TapsRetrieve(0);
        sx = AxisScale(s1.x - s2.x, d2.x - d1.x);
        sy = AxisScale(s1.y - s2.y, d2.y - d1.y);
    }
    // Every corner keeps its place relative to S1, scaled, with S1 landing on D1. A raster
    // read with fewer than four corners moves those it has.
    const std::int32_t corners = std::min<std::int32_t>(4, raster->GetCount());
    for (std::int32_t i = 0; i < corners; ++i) {
        clsDPoint p;
        raster->GetVertex(i, &p);
        p.x = d1.x + sx * (p.x - s1.x);
        p.y = d1.y + sy * (p.y - s1.y);
        clsFeaturePointRef corner;
        corner.Set(p, raster->GetAreaID(), raster->GetID(), i);
        static_cast<clsFeature*>(raster)->MovePointTo(corner);
    }
    if (area) {
        Rectangle sheet = area->GetSheetBounds();
        Rectangle moved;
        raster->GetBounds(&moved);
        sheet.Union(moved);
        area->SetSheetBounds(sheet);
    }
    m_pUndo->End();
    redrawArea();
    return DOC_DONE;
}
