// The fill palette: eight cells showing the fill styles the plot page draws (none, solid
// white and the six hatches). A press, drag and release picks a fill style; it goes to every
// selected graphic, in selection order, or, with nothing selected, becomes the template's
// default. Esc closes the palette without a pick.
#pragma once

#include <cstdint>

#include "plot/PALETTEFORM.h"

namespace platform::forms {
class Shape;
template <class C>
class ControlArray;
}  // namespace platform::forms

namespace plot {

class frmFillPalette : public clsPaletteForm {
public:
    explicit frmFillPalette(platform::forms::Module& module);
    // Registers the palette with the designer's shell under its form name.
    static void Register();

    static constexpr int kCells = 8;
    // The fill value of each cell (its Tag).
    static constexpr std::int32_t kFills[kCells] = {0, 2, 4, 6, 1, 3, 5, 7};

    platform::forms::ControlArray<platform::forms::Shape>& shpFill();

    // The first cell holding the point strictly inside; -1 none.
    std::int16_t HitTest(double x, double y);

protected:
    void createControls() override;
    std::int16_t designBorderStyle() const override { return 0; }
    void Form_Activate() override;

private:
    std::int16_t HitAt(double x, double y) override { return HitTest(x, y); }
    void Choose(std::int16_t cell) override;
    void Apply() override;

    platform::forms::ControlArray<platform::forms::Shape>* shpFill_ = nullptr;
};

}  // namespace plot
