// The line whose vertex a tap would delete, asked before the host deletes it, and the arc
// the view's arc construction makes from two angles.
#include <cstdint>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/SELECTN.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"

clsDrawnObject* clsCoreDoc::FeatureForPointDeletion(std::int32_t tap) {
    clsFeatureList results;
    clsHitQuery query(&results, 1);
    coredtap::FindUnderRect(this, &query, TapsGetHitRectangle(tap));
    query.KeepResultsOfClass(CLASSID_POLYLINE);
    clsFeaturePoint vertex(TapsRetrieve(tap));
    if (query.FindCoincidentVertex(&vertex, true) != 0 || !vertex.feature) return nullptr;
    clsDrawnObject* line = vertex.feature;
    if (vertex.flag) {
        // Several lines share the vertex: a selected one is meant.
        query.KeepResultsInList(GetActiveSelection());
        clsFeaturePoint selected(TapsRetrieve(tap));
        if (query.FindCoincidentVertex(&selected, false) == 0 && selected.feature) line = selected.feature;
    }
    // The line must keep two points once the vertex is gone.
    return line->GetCount() > 2 ? line : nullptr;
}

clsFeature* clsCoreDoc::MakeArcByAngles(const clsDPoint& centre, double radius, std::int32_t high, std::int32_t low) {
    const std::uint32_t beyond = static_cast<std::uint32_t>(low) - static_cast<std::uint32_t>(high);
    return NewArc(centre, radius, low, high, beyond < 0x80000000u ? 1 : 0);
}
