#include "core/view/RENDERER.h"

#include "core/objects/FLIST.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/GEORECT.h"

namespace {

constexpr std::int16_t POINTER_SIZE = static_cast<std::int16_t>(sizeof(clsRingTreeNode*));

}  // namespace

clsRingTreeNode::clsRingTreeNode() : m_Children(POINTER_SIZE), m_bOwnsPoints(0), m_bRoot(true) {}

clsRingTreeNode::clsRingTreeNode(clsDPoint* points, std::int32_t count, std::int32_t index, bool ownsPoints)
    : m_pPoints(points), m_nCount(count), m_nIndex(index), m_Children(POINTER_SIZE),
      m_bOwnsPoints(ownsPoints ? 1 : 0) {}

clsRingTreeNode::~clsRingTreeNode() {
    if (m_bOwnsPoints) delete[] m_pPoints;
}

clsRingTreeNode* clsRingTreeNode::GetChild(std::int32_t i) const {
    clsRingTreeNode* child = nullptr;
    return m_Children.GetAt(i, &child) ? child : nullptr;
}

bool clsRingTreeNode::AddChild(clsRingTreeNode* node) {
    if (!m_Children.Add(&node)) return false;
    node->m_pParent = this;
    return true;
}

bool clsRingTreeNode::Encloses(const clsDPoint* points, std::int32_t count) const {
    if (m_bRoot) return true;
    PointRun ring{m_pPoints, m_nCount};
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t place = ClassifyPointInRing(&ring, points[i]);
        if (place == RING_BOUNDARY) {
            // A shared vertex says nothing; the middle of the edge from it does.
            const clsDPoint& next = points[i + 1 < count ? i + 1 : 0];
            clsDPoint middle = points[i].Interpolate(next, 0.5);
            place = ClassifyPointInRing(&ring, middle);
        }
        if (place == RING_OUTSIDE) return false;
    }
    return true;
}

bool clsRingTreeNode::Insert(clsRingTreeNode* node) {
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        if (GetChild(i)->Insert(node)) return true;
    }
    if (!Encloses(node->m_pPoints, node->m_nCount)) return false;
    // Room first, so that no node is ever left unlinked half-way.
    if (!m_Children.Reserve(GetChildCount() + 1)) return false;
    for (std::int32_t i = 0; i < GetChildCount();) {
        clsRingTreeNode* child = GetChild(i);
        if (node->Insert(child)) {
            m_Children.RemoveAt(i);  // the next child moved into place i
        } else {
            ++i;
        }
    }
    return AddChild(node);
}

void clsRingTreeNode::DeleteTree(clsRingTree* holder, clsRingTreeNode* node) {
    if (!node) return;
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) DeleteTree(holder, node->GetChild(i));
    if (holder && holder->m_pRoot == node) holder->m_pRoot = nullptr;
    delete node;
}

clsRingTree::~clsRingTree() { DeleteNodes(); }

bool clsRingTree::Insert(clsRingTreeNode* node) {
    if (!node) return false;
    if (!m_pRoot) m_pRoot = new clsRingTreeNode();
    return m_pRoot->Insert(node);
}

void clsRingTree::DeleteNodes() { clsRingTreeNode::DeleteTree(this, m_pRoot); }

// ---- The map renderer ----

std::int32_t RendererDrawGeneration = 0;
std::int32_t RendererObjectCounter = 0;
std::uint8_t RendererDrawInOrder = 0;
std::int32_t RendererFastDrawingMode = 1;

clsMarkupBand::clsMarkupBand() : objects(std::make_unique<clsFeatureList>()) {}
clsMarkupBand::~clsMarkupBand() = default;

void clsMarkupBand::Clear() {
    if (objects) objects->RemoveAll();
    points.clear();
}

platform::com::InterfaceMap clsRendererMessageFilter::interface_map() {
    static constexpr platform::com::InterfaceEntry map[] = {
        platform::com::own<clsRendererMessageFilter, platform::com::IMessageFilter>(platform::com::IID_IMessageFilter)};
    return map;
}

platform::com::DWORD clsRendererMessageFilter::HandleInComingCall(platform::com::DWORD, platform::com::HTASK,
                                                                  platform::com::DWORD,
                                                                  platform::com::INTERFACEINFO*) {
    return platform::com::SERVERCALL_ISHANDLED;
}

platform::com::DWORD clsRendererMessageFilter::RetryRejectedCall(platform::com::HTASK, platform::com::DWORD,
                                                                 platform::com::DWORD) {
    return platform::com::RETRY_CANCEL;
}

platform::com::DWORD clsRendererMessageFilter::MessagePending(platform::com::HTASK, platform::com::DWORD,
                                                              platform::com::DWORD) {
    return platform::com::PENDINGMSG_WAITNOPROCESS;
}

clsRendererMessageFilter* GetRendererMessageFilter() { return nullptr; }

clsMapRenderer::clsMapRenderer(clsCoreView* view, const clsViewTransform* transform)
    : clsDrawQuery(nullptr), m_pView(view), m_pViewTransform(transform) {}

clsMapRenderer::~clsMapRenderer() { delete[] m_pPoints; }

void clsMapRenderer::SetMarkerStore(clsMarkStore* store) { m_pMarkerStore = store; }
void clsMapRenderer::SetMinRenderSize(double size) { m_dMinRenderSize = size; }
void clsMapRenderer::SetSurface(clsGdiSurface* surface) {
    m_pSurface = surface;
    SetQuerySurface(surface);
}
void clsMapRenderer::ClearMarkupBands() {
    for (clsMarkupBand& band : m_Bands) band.Clear();
}
bool clsMapRenderer::CheckInterrupt() { return false; }
void clsMapRenderer::Begin() { clsDrawQuery::Begin(); }
void clsMapRenderer::End() { clsDrawQuery::End(); }
std::int32_t clsMapRenderer::QueryDataset(clsDataset*, std::int16_t) { return 0; }
bool clsMapRenderer::Accept(clsDrawnObject*) { return false; }
bool clsMapRenderer::DrawObject(clsDrawnObject*) { return false; }
bool clsMapRenderer::DrawUserObject(clsDrawnObject*, const clsProperty*) { return false; }
void clsMapRenderer::DrawAreaName(const char*, const clsDPoint&, std::int32_t, std::int32_t, double,
                                  const clsProperty&) {}
Rectangle clsMapRenderer::GetObjectExtent(clsDrawnObject*) { return Rectangle(); }
bool clsMapRenderer::EnsurePoints(std::int32_t) { return false; }
void clsMapRenderer::ApplyPen(const clsProperty&) {}
void clsMapRenderer::ApplyBrush(const clsProperty&) {}
const clsBitmapTriple* clsMapRenderer::SystemBitmap(std::int32_t) const { return nullptr; }
void clsMapRenderer::DrawDefault(clsDrawnObject*, const clsProperty*) {}
std::int32_t clsMapRenderer::UpdateMarkupBands(std::int32_t markup, std::int32_t, clsDrawnObject*,
                                               clsPointOfInterest*) {
    return markup;
}
