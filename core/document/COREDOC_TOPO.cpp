// The document's topology edits: structuring a list of lines and polygons.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/STRCTRER.h"
#include "core/storage/DATASET.h"

namespace {

std::vector<clsDrawnObject*> ObjectsOf(const clsFeatureList* list) {
    std::vector<clsDrawnObject*> out;
    if (!list) return out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        if (list->GetAt(i, &object) == 0 && object) out.push_back(object);
    }
    return out;
}

}  // namespace

std::int32_t clsCoreDoc::StructureFeatures(clsFeatureList* features, double cleanTolerance) {
    if (!features || !(cleanTolerance >= 0.0) || !std::isfinite(cleanTolerance)) return DOC_FAILED;
    clsStructurer structurer(this, cleanTolerance);
    structurer.Structure({}, ObjectsOf(features));
    return DOC_DONE;
}

std::int32_t clsCoreDoc::StructureFeaturesWithExisting(clsFeatureList* features, double cleanTolerance) {
    if (!features || !(cleanTolerance >= 0.0) || !std::isfinite(cleanTolerance)) return DOC_FAILED;
    const std::vector<clsDrawnObject*> given = ObjectsOf(features);
    // The held lines and polygons near the given ones: their bounds meet the union of the
    // given bounds grown by the tolerance.
    Rectangle reach;
    bool any = false;
    for (clsDrawnObject* object : given) {
        if (!clsStructurer::Takes(object)) continue;
        Rectangle bounds;
        object->GetBounds(&bounds);
        if (!any) reach = bounds;
        else reach.Union(bounds);
        any = true;
    }
    // The structurer passes over those that are given as well.
    std::vector<clsDrawnObject*> existing;
    if (any) {
        reach.Inflate(cleanTolerance, cleanTolerance);
        if (clsDataset* world = GetWorldDataSource()) {
            struct Near {
                Rectangle reach;
                std::vector<clsDrawnObject*>* out;
            } near{reach, &existing};
            world->ForEachFeature(
                [](clsDrawnObject* object, void* context) -> std::int32_t {
                    auto* n = static_cast<Near*>(context);
                    if (!clsStructurer::Takes(object)) return 0;
                    Rectangle bounds;
                    object->GetBounds(&bounds);
                    if (n->reach.Touches(bounds)) n->out->push_back(object);
                    return 0;
                },
                &near, reach, -1);
        }
    }
    clsStructurer structurer(this, cleanTolerance);
    structurer.Structure(existing, given);
    return DOC_DONE;
}
