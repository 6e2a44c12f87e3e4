// The graphic base class and the list of graphics.
#include "pagecomposer/GRAPHIC.h"

#include <cmath>
#include <utility>

#include "orbel/BASEKITS.h"
#include "pagecomposer/TOOLS.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"

namespace pagecomposer {

std::int32_t PenWidthTenths(const GraphicStyle& style) {
    return style.LineStyle < lsSolidMin ? 1 : style.LineStyle - (lsSolidMin - 1);
}

bool HasShadow(const GraphicStyle& style) { return style.ShadowColour != kNoColour; }

// ---- clsGraphic ----

clsGraphic::clsGraphic(std::string name) : m_strName(std::move(name)) {}

clsGraphic::clsGraphic(const clsGraphic& other) : m_strName(other.m_strName), m_Style(other.m_Style) {}

clsGraphic::~clsGraphic() { m_Live.Clear(); }

bool clsGraphic::Notify(std::int32_t code, void* argument) { return m_Notifier.Notify(code, argument, this); }

void clsGraphic::SetName(const std::string& text) {
    std::string old = std::exchange(m_strName, text);
    GraphicRenamePair pair{&old, &m_strName};
    Notify(ntGraphicRenamed, &pair);
}

void clsGraphic::Changed() { Notify(ntGraphicChanged, this); }

NotifyCallback clsGraphic::GetNotifyCallback() {
    return [](std::int32_t code, void* argument, void* sender, void* context, bool* stop) {
        static_cast<clsGraphic*>(context)->OnNotify(code, argument, sender, stop);
    };
}

void clsGraphic::NotifyDeleting() { Notify(ntGraphicDeleting, this); }

clsGraphic* clsGraphic::Clone() const {
    CORE_REPORT(CORE_ERROR, "Clone method called for abstact clsGraphic");
    return nullptr;
}

clsGraphic& clsGraphic::CopyFrom(const clsGraphic& other) {
    m_strName = other.m_strName;
    m_Style = other.m_Style;
    return *this;
}

// A graphic's handles are dragged one by one.
clsTool* clsGraphic::CreateEditTool(clsPlotView* view) { return new clsHandleDragTool(view, this); }

bool clsGraphic::IsKindOf(std::int32_t cid) const { return cid == cidGraphic; }

void clsGraphic::ApplyDefaults(const GraphicStyle& style) { m_Style = style; }

void clsGraphic::GetDrawExtent(Rectangle* out) const {
    GetExtent(out);
    const double w = PenWidthTenths(m_Style) / 10.0 * 0.75;
    *out = Rectangle(out->MinX() - w, out->MinY() - w, out->Width() + 2 * w, out->Height() + 2 * w);
    if (HasShadow(m_Style))
        *out = Rectangle(out->MinX() - 2.0, out->MinY() - 2.0, out->Width() + 4.0, out->Height() + 4.0);
}

void clsGraphic::GetOrigin(clsDPoint* out) const {
    Rectangle extent;
    GetExtent(&extent);
    *out = extent.Origin();
}

bool clsGraphic::Intersects(const Rectangle& probe) const {
    Rectangle extent;
    GetExtent(&extent);
    return extent.Overlaps(probe);
}

std::int16_t clsGraphic::HandleAt(const Rectangle& probe) const {
    const std::int16_t count = HandleCount();
    for (std::int16_t i = 0; i < count; ++i) {
        clsDPoint point;
        if (GetHandle(i, &point) && probe.Contains(point)) return i;
    }
    return -1;
}

void clsGraphic::DrawHandles(DrawContext& context) {
    if (!context.dc) return;
    const std::int16_t count = HandleCount();
    for (std::int16_t i = 0; i < count; ++i) {
        clsDPoint point;
        if (!GetHandle(i, &point)) continue;
        const clsDPoint device = context.paperToDevice.TransformPoint(point);
        // Truncated towards zero; a point no device can show is left out.
        if (!(std::fabs(device.x) < 1e9 && std::fabs(device.y) < 1e9)) continue;
        const int x = static_cast<int>(device.x), y = static_cast<int>(device.y);
        context.dc->PatBlt(x - 3, y - 3, 7, 7, platform::gdi::DSTINVERT);
    }
}

void clsGraphic::MoveBy(const clsDPoint& delta) {
    clsDPoint origin;
    GetOrigin(&origin);
    MoveTo(origin + delta);
}

// ---- clsGraphicList ----

clsGraphicList::clsGraphicList() : clsList(static_cast<std::int16_t>(sizeof(clsGraphic*)), nullptr) {}

clsGraphicList::~clsGraphicList() {
    m_Live.Clear();
    if (!m_bOwnsGraphics) return;
    // Taken out before each is deleted, so no graphic is seen twice.
    while (GetCount() > 0) {
        clsGraphic* graphic = At(GetCount() - 1);
        RemoveAt(GetCount() - 1);
        delete graphic;
    }
}

clsGraphic* clsGraphicList::At(std::int32_t index) const {
    clsGraphic* graphic = nullptr;
    if (index < 0 || index >= GetCount() || GetAt(index, &graphic) != LIST_DONE) return nullptr;
    return graphic;
}

std::int32_t clsGraphicList::IndexOf(const clsGraphic* graphic) const {
    std::int32_t index = -1;
    return Find(&graphic, &index) == LIST_DONE ? index : -1;
}

bool clsGraphicList::Take(const clsGraphic* graphic) {
    const std::int32_t index = IndexOf(graphic);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
}

Rectangle GetUnionExtent(const clsGraphicList& list) {
    Rectangle out;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        Rectangle extent;
        list.At(i)->GetExtent(&extent);
        out.Union(extent);
    }
    return out;
}

}  // namespace pagecomposer
