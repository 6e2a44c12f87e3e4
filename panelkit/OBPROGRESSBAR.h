// A percentage bar with its value written in its middle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/usercontrol.h"

namespace panelkit {

class ObProgressBar : public platform::forms::UserControl {
public:
    ObProgressBar(platform::forms::Form& form, std::string name, platform::forms::Control* container);
    std::string typeName() const override { return "ObProgressBar"; }
    std::unique_ptr<platform::forms::Control> cloneElement(std::int16_t index) const override {
        return cloneAs<ObProgressBar>(index);
    }

    // Clamped to 0 ... 100; a change asks for a repaint.
    void Value(std::int16_t v);
    std::int16_t Value() const { return value_; }
    // The drawing surface, made on first use.
    platform::forms::PictureBox& picProgress();
    // Fits the surface to the control; the paint routine.
    void resize();
    void paint();
    // Repaints asked for so far.
    std::int32_t repaints = 0;

protected:
    void sizeChanged() override { resize(); }

private:
    platform::forms::Form& form_;
    platform::forms::PictureBox* pic_ = nullptr;
    std::int16_t value_ = 0;
    std::int16_t twipsX_ = platform::forms::kTwipsPerPixel, twipsY_ = platform::forms::kTwipsPerPixel;
};

}  // namespace panelkit
