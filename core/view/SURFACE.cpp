#include "core/view/SURFACE.h"

#include <utility>

namespace {

ViewSurfaceMaker& Maker() {
    static ViewSurfaceMaker maker;
    return maker;
}

}  // namespace

ViewSurfaceMaker SetViewSurfaceMaker(ViewSurfaceMaker maker) { return std::exchange(Maker(), std::move(maker)); }

std::unique_ptr<clsViewSurface> NewViewSurface(clsCoreView* view) {
    if (!view || !Maker()) return nullptr;
    return Maker()(view);
}
