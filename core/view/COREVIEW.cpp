#include "core/view/COREVIEW.h"

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"

clsCoreView::clsCoreView() : m_pUndo(std::make_unique<clsUndoManager>(UNDO_STACK_SIZE)) {
    m_pUndo->AddHandler(this, &Hear);
}

clsCoreView::~clsCoreView() {
    m_pUndo->RemoveHandler(this);
    SetDocument(nullptr);
}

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
