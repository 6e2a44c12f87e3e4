#include "core/view/COREVIEW.h"

#include <algorithm>
#include <cmath>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "orbel/BASEKITS.h"
#include "platform/win/display.h"

namespace {

// What a pan changed: the view's scale and centre before it.
class clsViewStateUndo : public clsUndoRecord {
public:
    clsViewStateUndo(clsCoreView* view, double zoom, const clsDPoint& centre)
        : m_pView(view), m_dZoom(zoom), m_Centre(centre) {}
    std::int32_t Undo() override {
        m_pView->SetZoom(m_dZoom);
        m_pView->PanTo(m_Centre, false);
        return 0;
    }

private:
    clsCoreView* m_pView;  // the record lives in the view's own undo manager
    double m_dZoom;
    clsDPoint m_Centre;
};

}  // namespace

clsCoreView::clsCoreView() : m_pUndo(std::make_unique<clsUndoManager>(UNDO_STACK_SIZE)) {
    m_pUndo->AddHandler(this, &Hear);
}

clsCoreView::~clsCoreView() {
    m_pUndo->RemoveHandler(this);
    SetDocument(nullptr);
}

bool clsCoreView::IsPrimaryView() const { return m_pDoc && m_pDoc->GetView() == this; }

void clsCoreView::Hear(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    static_cast<clsCoreView*>(context)->OnNotify(code, parameter, sender, stop);
}

void clsCoreView::OnNotify(std::int32_t code, void* parameter, void*, bool*) {
    if (code == NOTIFY_VIEW_UNDO_STACK_SIZE && parameter)
        m_pUndo->SetStackSize(*static_cast<const std::int32_t*>(parameter));
}

void clsCoreView::SetDocument(clsCoreDoc* doc) {
    if (m_pDoc) {
        clsCoreDoc* old = m_pDoc;
        m_pDoc = nullptr;
        old->RemoveHandler(this);
        old->DetachView(this);
    }
    m_pDoc = doc;
    if (!doc) return;
    doc->AttachView(this);
    doc->AddHandler(this, &Hear);
    bool stop = false;
    OnNotify(NOTIFY_DOCUMENT_SET, nullptr, this, &stop);
}

void clsCoreView::SetZoom(double zoom) {
    if (!(zoom >= MIN_ZOOM && zoom <= MAX_ZOOM)) return;
    m_dZoom = zoom;
}

void clsCoreView::MoveReferencePoint(const clsDPoint& point, std::int32_t redraw) {
    (void)redraw;
    m_ReferencePoint = point;
}

void clsCoreView::SetClientSize(std::int32_t width, std::int32_t height) {
    m_nClientWidth = std::max(width, 0);
    m_nClientHeight = std::max(height, 0);
}

clsDSize clsCoreView::ExtentSize() const {
    const platform::win::DisplayProfile screen = platform::win::displayProfile();
    return clsDSize(m_nClientWidth * m_dZoom * MICRONS_PER_INCH / screen.dpiX,
                    m_nClientHeight * m_dZoom * MICRONS_PER_INCH / screen.dpiY);
}

Rectangle clsCoreView::GetViewExtent() const {
    const clsDSize size = ExtentSize();
    return Rectangle(m_ReferencePoint.x, m_ReferencePoint.y - size.Height(), size.Width(), size.Height());
}

void clsCoreView::PanTo(const clsDPoint& centre, bool recordUndo) {
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
    const clsDSize size = ExtentSize();
    if (recordUndo) {
        const Rectangle extent = GetViewExtent();
        m_pUndo->AddAsTransaction(UNDO_PAN, new clsViewStateUndo(this, m_dZoom, extent.Centre()));
    }
    MoveReferencePoint(clsDPoint(centre.x - size.Width() / 2, centre.y + size.Height() / 2), 0);
}
