// The features a drag takes out of the document's drawing while the view keeps what stays
// as its backdrop.
#include <algorithm>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"

void clsCoreDoc::HideForDrag(clsDrawnObject* feature) {
    const std::vector<clsDrawnObject*> features =
        feature ? std::vector<clsDrawnObject*>{feature} : SelectedFeatures();
    Rectangle place;
    bool any = false;
    for (clsDrawnObject* hidden : features) {
        if (!hidden || IsHiddenForDrag(hidden)) continue;
        m_HiddenForDrag.push_back(hidden);
        Rectangle bounds;
        place.Union(*hidden->GetBounds(&bounds));
        any = true;
    }
    if (any) Notify(NOTIFY_REDRAW, &place);
}

bool clsCoreDoc::IsHiddenForDrag(const clsDrawnObject* feature) const {
    return std::find(m_HiddenForDrag.begin(), m_HiddenForDrag.end(), feature) != m_HiddenForDrag.end();
}
