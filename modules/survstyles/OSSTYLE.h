// The other-styles renderer's one style type, MULTIPECK: a pattern of dashes, gaps and spikes
// measured in millimetres on the device, drawn along polylines with the layer's line colour,
// width and pen style; its section reader and the usage flags the layer dialog reads.
#pragma once

#include <cstdint>
#include <vector>

#include "modules/common/RENDERKIT.h"

namespace survstyles {

using renderkit::clsRendererStyle;
using renderkit::clsStyleDraw;

enum class PeckKind { Dash, Gap, Spike };

struct clsPeckElement {
    PeckKind kind = PeckKind::Dash;
    double length = 1.0;  // millimetres
    double angle = 0.0;   // read and kept; the drawing does not use it
    std::int32_t direction = 2;  // spikes: 0 left, 1 right, 2 across

    // Millimetres along the line: LENGTH for dashes and gaps (a negative one as 0), 0 for spikes.
    double Advance() const { return kind == PeckKind::Spike ? 0.0 : (length > 0.0 ? length : 0.0); }
    bool Draws() const { return kind != PeckKind::Gap; }
};

// A pattern holds at most this many elements.
inline constexpr std::size_t MAX_PECK_ELEMENTS = 100;
// The walk gives up on a pattern that would take more steps than this over the polyline.
inline constexpr double MAX_PECK_STEPS = 1'000'000.0;

// A MULTIPECK style (OSMapRenderStyle); it also answers IRendererStyle2.
class clsMultiPeckStyle final : public clsRendererStyle, public IRendererStyle2 {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsRendererStyle::AddRef(); }
    ULONG Release() override { return clsRendererStyle::Release(); }
    HRESULT GetUsage(clsStyleUsage* usage) override;
    // S_OK; E_FAIL when a position stops being a finite number or the arithmetic overflows,
    // which ends the drawing at once.
    HRESULT DrawLine(const clsStyleDraw& draw) override;

    std::vector<clsPeckElement> m_Pattern;
};

// The style of a STYLE section of type MULTIPECK (any case) with one reference; null for
// another type or a body that does not read.
clsRendererStyle* ReadStyleSection(structread::IStructuredFileReader* reader, const char* type);

}  // namespace survstyles
