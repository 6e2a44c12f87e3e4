// The colour palette: eighteen cells, the first standing for no colour (FF000000 hex). A
// press, drag and release picks a colour for the mode the opener stored in the shared colour
// mode: 1 text, 2 line, 3 shadow, 4 back, 5 fore colour of every selected graphic (in
// selection order) or, with nothing selected, the template's default of that colour; 6 the
// shared colour value a dialog reads back. Another mode shows "Bad colour property value" for
// each read or write and changes nothing. Esc closes the palette without a pick.
#pragma once

#include <cstdint>

#include "pagecomposer/PCLIB.h"
#include "plot/PALETTEFORM.h"

namespace platform::forms {
class LineShape;
class Shape;
template <class C>
class ControlArray;
}  // namespace platform::forms

namespace plot {

class frmColourPalette : public clsPaletteForm {
public:
    explicit frmColourPalette(platform::forms::Module& module);
    // Registers the palette with the designer's shell under its form name.
    static void Register();

    static constexpr int kCells = 18;
    // The colour of "no colour", cell 0.
    static constexpr std::int32_t kNoColour = static_cast<std::int32_t>(0xFF000000u);

    platform::forms::ControlArray<platform::forms::Shape>& shpFill();

    std::int16_t Mode() const { return mode_; }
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
    // The mode's colour of a graphic or of the template's defaults; a bad mode shows the
    // message and reads 0 or writes nothing.
    std::int32_t ReadColour(pagecomposer::IPlotGraphic* graphic, pagecomposer::IPlotTemplate* tpl);
    void WriteColour(pagecomposer::IPlotGraphic* graphic, pagecomposer::IPlotTemplate* tpl, std::int32_t value);

    platform::forms::ControlArray<platform::forms::Shape>* shpFill_ = nullptr;
    std::int16_t mode_ = 0;
};

}  // namespace plot
