// Snapping a placed vertex onto the nearest vertex of another feature, for styles that
// require their vertices to lie on other features.
#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDOC_internal.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/PROPERTY.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

namespace {

// The set whose style says whether snapping is required.
constexpr std::int32_t SNAP_PROPERTY_SET = 2;
constexpr std::int32_t SNAP_PRECISION = 3;

}  // namespace

bool clsCoreDoc::SnapFeatureVertex(clsDrawnObject* feature, std::int32_t index, const Rectangle& rect, bool undo) {
    if (!feature || index < 0 || index >= feature->GetCount()) return true;
    const clsProperty* property = coredoc::CurrentProperty(this, feature, SNAP_PROPERTY_SET);
    const bool required = property && property->IsSnapRequired();

    clsFeatureList results;
    clsTapHitQuery query(&results);
    query.SetDocument(this);
    query.SetRect(rect);
    RunQuery(&query, -1);

    clsDPoint p;
    feature->GetVertex(index, &p);
    const double cx = rect.MinX() + rect.Width() / 2;
    const double cy = rect.MinY() + rect.Height() / 2;
    std::vector<std::int32_t> words = {feature->GetAreaID(), feature->GetID(), index, 0, 0, 0};
    clsValidationRequest request{VALIDATE_SNAP, nullptr, &words};
    double best = 1e308;
    bool found = false;
    clsDPoint target;
    // The hosts' answers may change the results: walk a snapshot.
    for (clsDrawnObject* candidate : coredoc::ObjectsOf(&results)) {
        if (candidate == feature || !candidate->IsKindOf(CLASSID_FEATURE)) continue;
        bool asked = false;
        const std::int32_t count = candidate->GetCount();
        for (std::int32_t k = 0; k < count; ++k) {
            clsDPoint q;
            candidate->GetVertex(k, &q);
            const double d = (q.x - cx) * (q.x - cx) + (q.y - cy) * (q.y - cy);
            // The vertex it already lies on is no place to snap to.
            if ((q.x == p.x && q.y == p.y) || !(d < best)) continue;
            if (!asked) {
                asked = true;
                words[3] = candidate->GetAreaID();
                words[4] = candidate->GetID();
                words[5] = k;
                request.operation = VALIDATE_SNAP;
                Notify(NOTIFY_DOCUMENT_REQUEST, &request);
                if (request.operation == 0) break;
            }
            best = d;
            target = q;
            found = true;
        }
    }

    if (found && rect.Contains(target)) {
        const double z = feature->Is3D() ? p.z : UNASSIGNED_DOUBLE;
        feature->SetPoint(index, clsDPoint(target.x, target.y, z, SNAP_PRECISION));
        return true;
    }
    if (!required) return true;
    if (undo) m_pUndo->Undo();
    return false;
}
