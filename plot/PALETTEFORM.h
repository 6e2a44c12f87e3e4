// What the designer's palettes share: a press picks the cell under the pointer, a drag
// follows it and the release applies the cell last picked; Esc closes without a pick. A pick
// goes to every selected graphic in selection order, or, with nothing selected, to the
// template's defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pagecomposer/PCLIB.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"

namespace plot {

class clsPaletteForm : public platform::forms::Form {
public:
    // The chosen cell (-1 none) and whether a press inside the palette is being tracked.
    std::int16_t Chosen() const { return chosen_; }
    bool Tracking() const { return tracking_; }

protected:
    clsPaletteForm(const std::string& name, platform::forms::Module& module, std::int16_t chosen)
        : Form(name, module), chosen_(chosen) {}

    // The cell at the point (the form's twips); -1 none.
    virtual std::int16_t HitAt(double x, double y) = 0;
    // Marks the cell as the chosen one.
    virtual void Choose(std::int16_t cell) = 0;
    // The chosen cell's value written where it goes; the palette then unloads.
    virtual void Apply() = 0;

    void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) override;
    void Form_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) override;
    void Form_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
    void Form_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) override;

    // Each selected graphic handed to `each` in selection order; false, with nothing handed,
    // when none is selected (or there is no template).
    static bool ForSelection(pagecomposer::IPlotTemplate* tpl,
                             const std::function<void(const platform::com::Ptr<pagecomposer::IPlotGraphic>&)>& each);

    std::int16_t chosen_;
    bool tracking_ = false;

private:
    void Track(double x, double y);
};

}  // namespace plot
