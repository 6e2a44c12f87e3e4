// The line palette: eleven sample lines, one a row, and the focus frame around the chosen
// one. A press, drag and release picks a line style; it goes to every selected graphic, in
// selection order, or, with nothing selected, becomes the template's default. Esc closes
// the palette without a pick.
#pragma once

#include <cstdint>

#include "platform/forms/form.h"

namespace platform::forms {
class LineShape;
class Shape;
template <class C>
class ControlArray;
}  // namespace platform::forms

namespace plot {

class frmLinePalette : public platform::forms::Form {
public:
    explicit frmLinePalette(platform::forms::Module& module);
    // Registers the palette with the designer's shell under its form name.
    static void Register();

    static constexpr int kLines = 11;
    // The style value of each entry (its line's Tag).
    static constexpr std::int32_t kStyles[kLines] = {0, 100, 2, 1, 3, 4, 110, 120, 130, 140, 150};

    platform::forms::ControlArray<platform::forms::LineShape>& lnLine();
    platform::forms::Shape& shpFocus();

    // The chosen entry (-1 none) and whether a press inside the palette is being tracked.
    std::int16_t Chosen() const { return chosen_; }
    bool Tracking() const { return tracking_; }
    // The first entry whose line lies within half the focus frame's height of y; -1 none.
    std::int16_t HitTest(double y);

protected:
    void createControls() override;
    std::int16_t designBorderStyle() const override { return 0; }
    void Form_Activate() override;
    void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) override;
    void Form_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) override;
    void Form_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
    void Form_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override;

private:
    void Choose(std::int16_t entry);
    void Track(double y);
    void Apply();

    platform::forms::ControlArray<platform::forms::LineShape>* lnLine_ = nullptr;
    platform::forms::Shape* shpFocus_ = nullptr;
    std::int16_t chosen_ = 0;
    bool tracking_ = false;
};

}  // namespace plot
