// A control's container changed at run time, and whether an array element is loaded.
#include "platform/forms/control.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace {
constexpr std::int32_t kInvalidObjectUse = 425;

[[noreturn]] void invalidObjectUse() { throw vb::VbError(kInvalidObjectUse, {}, "Invalid object use"); }
}  // namespace

void Control::setContainer(Control& container) {
    const std::string kind = container.typeName();
    if ((kind != "Frame" && kind != "PictureBox" && kind != "SSTab") || &container.form_ != &form_ || !container.clientArea())
        invalidObjectUse();
    // A control cannot hold itself, nor go into a container it holds.
    for (const Control* c = &container; c; c = c->container_)
        if (c == this) invalidObjectUse();
    moveInto(&container);
}

void Control::setContainer(Form& form) {
    if (&form != &form_) invalidObjectUse();
    moveInto(nullptr);
}

void Control::moveInto(Control* container) {
    const double left = Left(), top = Top();
    container_ = container;
    left_ = left * scale();
    top_ = top * scale();
    if (widget_) {
        widget_->setParent(parentArea());
        widget_->setVisible(visible_);
        applyGeometry();
    }
}

bool IsElementLoaded(const ControlArrayBase& array, std::int16_t index) { return array.exists(index); }

}  // namespace platform::forms
