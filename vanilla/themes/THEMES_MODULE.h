// Theme management as the rest of the program reaches it: the legend's refresh, the areas'
// thematic mappers and the layers' annotators. A mapper or an annotator is configured by
// putting it in its collection; without one, the look-ups answer nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/com/late.h"

// Maps an area's features to pseudo-layers by an attribute value.
class clsThematicMapper {
public:
    virtual ~clsThematicMapper() = default;
    // Opens the mapper's table (index "FeatureUIDIDX") when it is not yet open.
    virtual void BeginAccess() {}
    // The pseudo-layer id of the feature's attribute value; 0 when the feature has no mapping.
    virtual std::int32_t LookupFeature(std::int32_t /*areaID*/, std::int32_t /*featureID*/) { return 0; }
    // Ends the table access BeginAccess opened.
    virtual void EndAccess() {}
};

// Writes the annotation text of one layer's features.
class clsLayerAnnotator {
public:
    virtual ~clsLayerAnnotator() = default;
    // Opens the annotator's table.
    virtual void BeginAccess() {}
    // Writes the feature's annotation.
    virtual void AnnotateFeature(const platform::com::Late& /*feature*/) {}
    // Ends the table access BeginAccess opened.
    virtual void EndAccess() {}
};

namespace THEMES_MODULE {

// Refreshes the legend window when it is open. There is no legend window yet, so there is
// nothing to refresh.
void ShowLegend();

// The thematic mappers by area id, and the layer annotators by the layer id followed by "X".
extern std::map<std::int32_t, std::shared_ptr<clsThematicMapper>> ThemeMappers;
extern std::map<std::string, std::shared_ptr<clsLayerAnnotator>> LayerAnnotators;
// The area's mapper; none when the area has no theme.
std::shared_ptr<clsThematicMapper> GetThemeMapper(std::int32_t areaID);
// The layer's annotator; none when the layer is not annotated.
std::shared_ptr<clsLayerAnnotator> GetLayerAnnotator(std::int32_t layerID);
// Ends the table access of every thematic mapper, and of every layer annotator.
void EndThemeAccess();
void EndAnnotationAccess();

}  // namespace THEMES_MODULE
