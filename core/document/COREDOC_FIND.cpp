// The document's spatial questions about its features: in, inside or across a rectangle, in a
// region, ending at a point, and how many have a vertex at a point.
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/FQUERY.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PREGION.h"
#include "core/view/CREGION.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

namespace {

// Half the side of FeatureEndsAt's search square, in map units.
constexpr double END_SEARCH_HALF_SIDE = 20000.0;

// The caller's filter is the one chosen after Begin, which the document's RunQuery calls:
// kept, so that no property set (0x7fffffff) restricts nothing rather than becoming set 2.
void RunFiltered(clsCoreDoc* doc, clsQuery* query, const Rectangle& rect, std::int32_t propertySet) {
    query->SetDocument(doc);
    query->SetRect(rect);
    query->KeepPropertyFilter(propertySet, doc->GetCurrentSequence(propertySet));
    doc->RunQuery(query, -1);
}

// The class hit query's shape test decides every mode alike, so the bounds of a contained
// search are checked afterwards.
void DropNotEnclosed(clsFeatureList* results, const Rectangle& rect) {
    std::vector<clsDrawnObject*> leaving;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results->GetAt(i, &object) == 0; ++i) {
        Rectangle bounds;
        object->GetBounds(&bounds);
        if (!rect.Encloses(bounds)) leaving.push_back(object);
    }
    for (clsDrawnObject* object : leaving) results->Remove(object);
}

clsFeatureList* ClassHits(clsCoreDoc* doc, const Rectangle& rect, std::int32_t propertySet, std::int32_t classID,
                          std::int16_t mode) {
    auto* results = new clsFeatureList;
    clsClassHitQuery query(classID, results, mode);
    RunFiltered(doc, &query, rect, propertySet);
    if (mode == FQ_BOUNDS_ENCLOSED) DropNotEnclosed(results, rect);
    return results;
}

}  // namespace

clsFeatureList* clsCoreDoc::FeaturesIn(const Rectangle& rect, std::int32_t propertySet, std::int32_t classID) {
    return ClassHits(this, rect, propertySet, classID, FQ_BOUNDS_MEET);
}

clsFeatureList* clsCoreDoc::FeaturesIntersecting(const Rectangle& rect, std::int32_t propertySet,
                                                 std::int32_t classID) {
    return ClassHits(this, rect, propertySet, classID, FQ_BOUNDS_MEET);
}

clsFeatureList* clsCoreDoc::FeaturesContained(const Rectangle& rect, std::int32_t propertySet, std::int32_t classID) {
    return ClassHits(this, rect, propertySet, classID, FQ_BOUNDS_ENCLOSED);
}

clsFeatureList* clsCoreDoc::FeaturesInRegion(const clsPolyRegion& region, std::int32_t propertySet,
                                             std::int32_t classID) {
    // A region without rings covers nothing; its all-zero bounds would still meet whatever
    // touches the origin.
    if (region.IsEmpty()) return new clsFeatureList;
    clsFeatureList* results = ClassHits(this, region.GetBounds(), propertySet, classID, FQ_BOUNDS_MEET);
    // Lines and symbols have a test of their own; other classes keep the verdict of the box.
    const clsClipRegion test(&region);
    std::vector<clsDrawnObject*> outside;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results->GetAt(i, &object) == 0; ++i) {
        const std::int32_t classOf = object->GetClassID();
        if ((classOf == CLASSID_POLYLINE || classOf == CLASSID_SYMBOL) &&
            test.FeatureInUpdateRegion(object) == CLIP_OUTSIDE)
            outside.push_back(object);
    }
    for (clsDrawnObject* gone : outside) results->Remove(gone);
    return results;
}

clsFeatureList* clsCoreDoc::FeatureEndsAt(const clsDPoint& point, std::int32_t propertySet) {
    auto* results = new clsFeatureList;
    clsEndPointQuery query(results, point);
    const Rectangle square(point.x - END_SEARCH_HALF_SIDE, point.y - END_SEARCH_HALF_SIDE, 2 * END_SEARCH_HALF_SIDE,
                           2 * END_SEARCH_HALF_SIDE);
    RunFiltered(this, &query, square, propertySet);
    return results;
}

std::int32_t clsCoreDoc::CoincidentDataPoints(double x, double y) {
    clsDPoint point(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    point.RoundToPrecision();
    const double step = point.GetPrecisionStep();
    clsFeatureList found;
    clsFeatureQuery query(&found, FQ_VERTEX_INSIDE);
    query.SetDocument(this);
    query.SetRect(Rectangle(point.x - step, point.y - step, 2 * step, 2 * step));
    RunQuery(&query, -1);
    if (query.KeepResultsOfClass(CLASSID_FEATURE) != 0) return 0;
    std::int32_t count = 0;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; found.GetAt(i, &object) == 0; ++i) {
        const auto* feature = dynamic_cast<const clsFeature*>(object);
        clsFeaturePointRef ref(point, nullptr);
        if (feature && feature->IndexOf(&ref, 0) == PL_DONE) ++count;
    }
    return count;
}
