#include "vanilla/themes/THEMES_MODULE.h"

#include <string>

namespace THEMES_MODULE {

std::map<std::int32_t, std::shared_ptr<clsThematicMapper>> ThemeMappers;
std::map<std::string, std::shared_ptr<clsLayerAnnotator>> LayerAnnotators;

void ShowLegend() {}

std::shared_ptr<clsThematicMapper> GetThemeMapper(std::int32_t areaID) {
    const auto found = ThemeMappers.find(areaID);
    return found == ThemeMappers.end() ? nullptr : found->second;
}

std::shared_ptr<clsLayerAnnotator> GetLayerAnnotator(std::int32_t layerID) {
    const auto found = LayerAnnotators.find(std::to_string(layerID) + "X");
    return found == LayerAnnotators.end() ? nullptr : found->second;
}

void EndThemeAccess() {
    for (const auto& [area, mapper] : ThemeMappers)
        if (mapper) mapper->EndAccess();
}

void EndAnnotationAccess() {
    for (const auto& [key, annotator] : LayerAnnotators)
        if (annotator) annotator->EndAccess();
}

}  // namespace THEMES_MODULE
