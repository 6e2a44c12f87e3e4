// What the document's member files share with one another and nothing else calls.
#pragma once

#include <cstdint>
#include <vector>

class clsCoreDoc;
class clsDrawnObject;
class clsList;
class clsProperty;

namespace coredoc {

// The objects of a list of drawn-object pointers, none left out but null ones: a snapshot,
// so that a walk survives what its calls do to the list. Empty for a list of other elements.
std::vector<clsDrawnObject*> ObjectsOf(const clsList* list);

// The largest distance from a polyline's first point to any of its vertices, over the
// polylines among the features; 0 without one.
double PolylineExtent(const std::vector<clsDrawnObject*>& features);
// Puts one question to the host: true when it set either answer flag.
bool HostAccepts(clsCoreDoc* doc, std::int32_t kind, double value1, double value2);
// The feature's effective property of the set, refreshed by the host first when it belongs
// to another sequence than the set's current one.
const clsProperty* CurrentProperty(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t propertySet);

}  // namespace coredoc
