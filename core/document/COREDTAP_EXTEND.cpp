// Extending or cutting back a line end: the user taps the end, then another feature; the end
// vertex moves along the direction of the line's end segment to where that meets the feature.
#include <cstdint>
#include <limits>
#include <memory>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDOC_internal.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DRECT.h"

namespace {

// The mode the document asks of a line's extension.
constexpr std::int32_t EXTEND_MODE = 1;

// Every point a double can name.
Rectangle UnlimitedRectangle() {
    const double low = std::numeric_limits<double>::lowest();
    const double high = std::numeric_limits<double>::max();
    return Rectangle(clsDPoint(low, low), clsDPoint(high, high));
}

// The exploded symbol's parts in an owning feature list. The parts carry no key of their own,
// so each gets its place as its ID: under one key the list would keep only the first. The
// exploded list itself goes.
std::unique_ptr<clsFeatureList> PartsOwned(clsList* exploded) {
    auto parts = std::make_unique<clsFeatureList>();
    parts->SetOwnsObjects(true);
    for (clsDrawnObject* part : coredoc::ObjectsOf(exploded)) {
        part->SetID(parts->GetCount() + 1);
        if (parts->Add(part) != 0) delete part;
    }
    delete exploded;
    return parts;
}

// The part under the tap's rectangle: the one the search narrows to, else the first still hit
// when it cannot narrow to one; none when no part is hit.
clsDrawnObject* PartUnderTap(clsFeatureList* parts, const Rectangle& tapRect, clsDrawnObject* line) {
    clsFeatureList hits;
    clsHitQuery query(&hits);
    query.SetRect(tapRect);
    query.Begin();
    parts->Query(&query);
    query.End();
    clsHitSearch search;
    search.exclude = line;
    search.count = 1;
    query.Search(&search);
    clsDrawnObject* part = search.found;
    if (!part) hits.GetAt(0, &part);
    return part;
}

}  // namespace

clsDrawnObject* clsCoreDoc::ExtendCutback(bool nearestToTap) {
    if (TapCount() < 2) {
        SetErrorStatus(CAPTURE_TOO_FEW);
        return nullptr;
    }

    // The line: the one editable open line that ends at the earlier tap.
    clsFeatureList lines;
    clsTapHitQuery lineQuery(&lines);
    coredtap::FindLinesUnderTap(this, &lineQuery, 1);
    clsFeaturePoint end(TapsRetrieve(1));
    lineQuery.FindCoincidentEndVertex(&end);
    if (!end.feature || end.flag) {
        SetErrorStatus(EXTEND_NO_LINE_END);
        return nullptr;
    }
    clsDrawnObject* line = end.feature;
    const std::int32_t endIndex = end.index;
    // The vertex as the line holds it (its height too), not the tap, is what undo puts back.
    clsDPoint oldEnd;
    line->GetPoint(endIndex, &oldEnd);

    // The target: the one feature under the newest tap, other than the line; failing that,
    // the one line there.
    const Rectangle tapRect = TapsGetHitRectangle(0);
    clsFeatureList targets;
    clsHitQuery targetQuery(&targets);
    coredtap::FindEditableUnderTap(this, &targetQuery, 0);
    clsHitSearch search;
    search.exclude = line;
    if (targetQuery.Search(&search) != 0) {
        targetQuery.KeepResultsOfClass(CLASSID_POLYLINE);
        targetQuery.SetRect(tapRect);
        search = clsHitSearch();
        search.exclude = line;
        if (targetQuery.Search(&search) != 0 || !search.found) {
            SetErrorStatus(EXTEND_NO_TARGET);
            return nullptr;
        }
    }
    clsDrawnObject* target = search.found;

    // A symbol that gives its drawn parts: the part under the tap is the target. The parts
    // live until the meeting point is known, and go on every way out.
    std::unique_ptr<clsFeatureList> parts;
    if (target->IsKindOf(CLASSID_SYMBOL)) {
        if (clsList* exploded = static_cast<clsSymbol*>(target)->Explode()) {
            parts = PartsOwned(exploded);
            target = PartUnderTap(parts.get(), tapRect, line);
            if (!target) {
                SetErrorStatus(EXTEND_NO_TARGET);
                return nullptr;
            }
        }
    }

    clsExtendCutbackRequest request;
    request.mode = EXTEND_MODE;
    request.endIndex = endIndex;
    request.target = target;
    request.rect = UnlimitedRectangle();
    if (nearestToTap) request.point = TapsRetrieve(0);
    const std::int32_t answer = line->ExtendCutback(&request);
    parts.reset();
    if (answer != 0) {
        SetErrorStatus(answer == -3 ? EXTEND_MISSES_TARGET : DOC_FAILED);
        return nullptr;
    }
    const clsDPoint newEnd = request.point;

    const double unit = GetUnitFactor();
    if (!coredoc::HostAccepts(this, QUERY_EXTEND_CUT_BACK, request.distanceFromNeighbour / unit,
                              request.distanceFromEnd / unit)) {
        SetErrorStatus(EXTEND_REFUSED_BY_HOST);
        return nullptr;
    }
    const clsDPoint ends[2] = {oldEnd, newEnd};
    if (!CheckFeatureEditable(line, Rectangle(ends, 2), false)) {
        SetErrorStatus(DOC_REFUSED);
        return nullptr;
    }

    BeginOperation(OPERATION_EXTEND_CUTBACK);
    m_pUndo->Begin(UNDO_EXTEND_CUTBACK);
    m_pUndo->Add(new clsPointUndo(this, line, oldEnd, endIndex));
    AddToChangedFeatures(line);
    clsFeaturePointRef moved;
    moved.Set(newEnd, line->GetAreaID(), line->GetID(), endIndex);
    if (line->IsKindOf(CLASSID_FEATURE))
        static_cast<clsFeature*>(line)->MovePointTo(moved);
    else
        line->SetPoint(endIndex, newEnd);
    // The line may now belong to other areas, and be another object there.
    CommitFeatureChange(line, 1);
    m_pUndo->End();
    EndOperation();

    // The line found again at its new end, the tap's rectangle centred there.
    targets.RemoveAll();
    targetQuery.SetRect(Rectangle(clsDPoint(newEnd.x - tapRect.Width() / 2, newEnd.y - tapRect.Height() / 2),
                                  tapRect.Width(), tapRect.Height()));
    RunQuery(&targetQuery, -1);
    targetQuery.KeepResultsOfClass(CLASSID_POLYLINE);
    clsFeaturePoint found(newEnd);
    targetQuery.FindCoincidentEndVertex(&found);
    SetErrorStatus(DOC_DONE);
    return found.feature && !found.flag ? found.feature : nullptr;
}
