// The north arrow: its target, its box and the arrow turned with the target's rotation.
#include "pagecomposer/NARROW.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "orbel/DXFORM.h"
#include "pagecomposer/STYLEDRAW.h"
#include "pagecomposer/VIEWFRAME.h"

namespace pagecomposer {
namespace gdi = platform::gdi;
namespace {

// In arrow units, 20 from foot to head: the shaft with its cross bar and the head at the
// top, then the N beside the upper half of the shaft.
constexpr double kArrow[9][2] = {{0, -10}, {0, 0}, {4, 0}, {-4, 0}, {0, 0}, {0, 10}, {2, 6}, {0, 10}, {-2, 6}};
constexpr double kLetter[4][2] = {{2, 2}, {2, 6}, {4, 2}, {4, 6}};

}  // namespace

clsNorthArrowGraphic::clsNorthArrowGraphic(std::string name) : clsRectGraphic(std::move(name)) {}

clsNorthArrowGraphic::clsNorthArrowGraphic(const Rectangle& rect, std::string name)
    : clsRectGraphic(rect, std::move(name)) {}

// Following null leaves the target's notifier, so a later notice from the frame cannot reach a
// destroyed arrow.
clsNorthArrowGraphic::~clsNorthArrowGraphic() {
    m_Target.Follow(this, nullptr);
}

clsGraphic* clsNorthArrowGraphic::Clone() const {
    auto* copy = new clsNorthArrowGraphic(std::string("NorthArrow"));
    copy->CopyFrom(*this);
    return copy;
}

clsNorthArrowGraphic& clsNorthArrowGraphic::CopyFrom(const clsNorthArrowGraphic& other) {
    // The copy follows the same view frame in its own name, so it gets that frame's notices
    // independently of the arrow it was copied from.
    m_Target.Follow(this, other.GetTarget());
    clsRectGraphic::CopyFrom(other);
    return *this;
}

void clsNorthArrowGraphic::ApplyDefaults(const GraphicStyle& style) {
    // The base call comes first because it applies the given style; the three settings below would
    // be overwritten if they ran before it.
    clsRectGraphic::ApplyDefaults(style);
    GetStyle().FillStyle = fsSolid;
    GetStyle().LineStyle = lsSolid;
    GetStyle().ShadowColour = kNoColour;
}

clsViewFrameGraphic* clsNorthArrowGraphic::GetTarget() const { return m_Target.Get(); }

void clsNorthArrowGraphic::SetTarget(clsViewFrameGraphic* target) {
    m_Target.Follow(this, target);
    Changed();
}

void clsNorthArrowGraphic::OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) {
    clsViewFrameGraphic* target = GetTarget();
    // The argument arrives as an untyped pointer, so the target is converted to clsGraphic before
    // the comparison: a base part may sit at another address than the whole object.
    if (target && argument == static_cast<clsGraphic*>(target)) {
        if (code == ntGraphicChanged) {
            Changed();
        } else if (code == ntGraphicDeleting) {
            m_Target.Follow(this, nullptr);
            Changed();
        }
    }
    clsRectGraphic::OnNotify(code, argument, sender, stop);
}

void clsNorthArrowGraphic::Draw(DrawContext& context) {
    // A Draw that re-enters while the box is being painted returns at once. The flag covers the
    // box and the target lookup and is cleared before the arrow is stroked.
    if (m_bDrawing) return;
    m_bDrawing = true;
    if (m_bOutline) {
        DrawFill(context);
        DrawOutline(context);
    }
    const clsViewFrameGraphic* target = GetTarget();
    m_bDrawing = false;
    if (!target) return;

    Rectangle extent;
    GetExtent(&extent);
    // Paper units per arrow unit. For a 40 by 30 box this is 30 / 1.414 / 20, about 1.06, so the
    // arrow is about 21.2 long. No figure point lies more than 10 arrow units from the centre, so
    // it stays in the box at any angle.
    const double k = std::min(extent.Width(), extent.Height()) / std::sqrt(2.0) / 20.0;
    clsTransform t;
    // The figures are laid out around (0, 0), so scaling and turning come before the move to the
    // box's centre; the other order would swing the arrow away from it.
    t.ScaleRotate(k, k, DegreesToBinaryAngle(-target->GetViewRotation()));
    t.Translate(extent.Centre());
    auto stroke = [&](const double (*figure)[2], int count) {
        // Both buffers hold nine points, the length of kArrow, the longest figure; a longer one
        // needs larger buffers.
        clsDPoint paper[9];
        for (int i = 0; i < count; ++i)
            paper[i] = t.TransformPoint(clsDPoint(figure[i][0], figure[i][1], UNASSIGNED_DOUBLE, 0));
        gdi::PointL device[9];
        PaperToDevicePoints(context, paper, device, count);
        StrokeFigure(context, GetStyle(), device, static_cast<std::int16_t>(count), false);
    };
    stroke(kArrow, 9);
    if (!m_strLetter.empty()) stroke(kLetter, 4);
}

}  // namespace pagecomposer
