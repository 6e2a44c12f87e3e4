// DrawEdge in the classic scheme: the outer part lit by the light grey and darkened by the
// dark shadow, the inner part by white and the shadow grey; sunken parts swap the pair.
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile_record.h"
#include "platform/gdi/syscolours.h"

namespace platform::gdi {

namespace {

struct PartColours {
    int topLeft;
    int bottomRight;
};

// A border part's colours (indexes); soft swaps the top-left colours of the two parts, so a
// soft raised edge has white outside, a soft sunken one the dark shadow outside.
PartColours partColours(bool outer, bool raised, bool soft) {
    const bool litOuter = outer != soft;
    if (raised) return {litOuter ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, outer ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW};
    return {litOuter ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, outer ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT};
}

}  // namespace

bool DeviceContext::DrawEdge(RectL* rect, unsigned edge, unsigned flags) {
    if (!rect) return false;
    RecordScope rec(*this);
    if (rec)
        rec.call(MetaOp::DrawEdge, {rect->left, rect->top, rect->right, rect->bottom,
                                    static_cast<std::int32_t>(edge), static_cast<std::int32_t>(flags)}, 2);
    RectL r = *rect;
    const struct {
        unsigned raised, sunken;
        bool outer;
    } parts[] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, true}, {BDR_RAISEDINNER, BDR_SUNKENINNER, false}};
    for (const auto& part : parts) {
        const bool raised = edge & part.raised;
        if (!raised && !(edge & part.sunken)) continue;
        if (r.right <= r.left || r.bottom <= r.top) break;
        const PartColours c = partColours(part.outer, raised, flags & BF_SOFT);
        // Brushes 1-31 are system colours plus one. Bottom and right go last: they own the
        // corners they share with top and left.
        if (flags & BF_TOP) FillRect({r.left, r.top, r.right, r.top + 1}, c.topLeft + 1);
        if (flags & BF_LEFT) FillRect({r.left, r.top, r.left + 1, r.bottom}, c.topLeft + 1);
        if (flags & BF_BOTTOM) FillRect({r.left, r.bottom - 1, r.right, r.bottom}, c.bottomRight + 1);
        if (flags & BF_RIGHT) FillRect({r.right - 1, r.top, r.right, r.bottom}, c.bottomRight + 1);
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    }
    if (flags & BF_ADJUST) *rect = r;
    return true;
}

}  // namespace platform::gdi
