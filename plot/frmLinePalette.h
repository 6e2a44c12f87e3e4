// The line palette: eleven sample lines, one a row, and the focus frame around the chosen
// one. A press, drag and release picks a line style; it goes to every selected graphic, in
// selection order, or, with nothing selected, becomes the template's default. Esc closes
// the palette without a pick.
#pragma once

#include <cstdint>

#include "plot/PALETTEFORM.h"

namespace platform::forms {
class LineShape;
class Shape;
template <class C>
class ControlArray;
}  // namespace platform::forms

namespace plot {

class frmLinePalette : public clsPaletteForm {
public:
    explicit frmLinePalette(platform::forms::Module& module);
    // Registers the palette with the designer's shell under its form name.
    static void Register();

    static constexpr int kLines = 11;
    // The style value of each entry (its line's Tag).
    static constexpr std::int32_t kStyles[kLines] = {0, 100, 2, 1, 3, 4, 110, 120, 130, 140, 150};

    platform::forms::ControlArray<platform::forms::LineShape>& lnLine();
    platform::forms::Shape& shpFocus();

    // The first entry whose line lies within half the focus frame's height of y; -1 none.
    std::int16_t HitTest(double y);

protected:
    void createControls() override;
    std::int16_t designBorderStyle() const override { return 0; }
    void Form_Activate() override;

private:
    std::int16_t HitAt(double, double y) override { return HitTest(y); }
    void Choose(std::int16_t cell) override;
    void Apply() override;

    platform::forms::ControlArray<platform::forms::LineShape>* lnLine_ = nullptr;
    platform::forms::Shape* shpFocus_ = nullptr;
};

}  // namespace plot
