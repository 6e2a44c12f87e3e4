// The features a drag takes out of the document's drawing while the view keeps what stays
// as its backdrop.
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"

void clsCoreDoc::HideForDrag(clsDrawnObject* feature) {
    const std::vector<clsDrawnObject*> features =
        feature ? std::vector<clsDrawnObject*>{feature} : SelectedFeatures();
    Rectangle place;
    bool any = false;
    for (clsDrawnObject* hidden : features) {
        if (!hidden || !m_HiddenForDrag.insert(hidden).second) continue;
        Rectangle bounds;
        place.Union(*hidden->GetBounds(&bounds));
        any = true;
    }
    if (any) Notify(NOTIFY_REDRAW, &place);
}

bool clsCoreDoc::IsHiddenForDrag(const clsDrawnObject* feature) const {
    return !m_HiddenForDrag.empty() && m_HiddenForDrag.count(feature) != 0;
}
