// "Run-Time Resources": a form never shown, holding the five small pictures that the
// attribute forms put on their field buttons (counting up, counting down, no counting, a
// date, a date and time).
#pragma once

#include <cstdint>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmResources : public platform::forms::Form {
public:
    explicit frmResources(platform::forms::Module& module);

    // Each touches the form (loading it).
    platform::forms::Image& imgAutoInc();
    platform::forms::Image& imgAutoDec();
    platform::forms::Image& imgAutoNone();
    platform::forms::Image& imgDate();
    platform::forms::Image& imgDateTime();

    // The pictures' size in pixels.
    static constexpr int kPictureSize = 15;

protected:
    void createControls() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    struct Made {
        platform::forms::Image* imgAutoInc = nullptr;
        platform::forms::Image* imgAutoDec = nullptr;
        platform::forms::Image* imgAutoNone = nullptr;
        platform::forms::Image* imgDate = nullptr;
        platform::forms::Image* imgDateTime = nullptr;
    } c_;
};
