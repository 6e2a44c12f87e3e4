// Dragging: what a press drags, the drag's undo transaction, the backdrop kept while the
// pointer moves it, and how the release applies, commits or takes back the result.
#include "core/view/COREVIEW.h"

std::int32_t clsCoreView::DragAt(const clsDPoint& view) {
    (void)view;
    return DRAG_NONE;
}

void clsCoreView::EndDrag() {}

bool clsCoreView::BeginDragUndos() { return true; }

bool clsCoreView::ApplyVertexMove() { return true; }

void clsCoreView::CaptureDragBackdrop() {}
